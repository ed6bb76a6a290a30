// Field drag and drop (see fielddrag.h): the drag state in the frame, the
// drop rules of logic/fielddrop.h applied to the cards under the pointer,
// and the four transfers as record edits.
#include "contact/card/fielddrag.h"

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/fielddragres.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/logic/fielddrop.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/menurules.h"
#include "platform/cvnmsg.h"

namespace contact {

namespace {

constexpr int kRightModify = 13;

// Sets or clears the drag bit alone and leaves the frame's other flags as they are; a frame
// without state is skipped.
void SetDragBit(HWND frame, bool on) {
    if (FrameState* s = GetFrameState(frame)) s->flags = on ? (s->flags | kFrameFieldDrag) : (s->flags & ~kFrameFieldDrag);
}

bool Dragging(HWND frame) {
    FrameState* s = GetFrameState(frame);
    return s && (s->flags & kFrameFieldDrag);
}

// Clears the bit before releasing the capture, because ReleaseCapture sends WM_CAPTURECHANGED at
// once and that handler then finds no drag running. A capture that another window has taken
// meanwhile is left alone. The source card and field are lost here, so a caller that needs them
// must read them first.
void EndDrag(HWND frame) {
    SetDragBit(frame, false);
    if (GetCapture() == FrameGetClient(frame)) ReleaseCapture();
    Program().dragCard = nullptr;
    Program().dragField = -1;
}

int LevelOf(HWND card) { return static_cast<int>(CardWord(card, kSlotLevel)); }

// The result points into the card's buffer, so use it only between CardLockRecord and
// CardUnlockRecord.
FieldDropImages ImagesOf(HWND card, CardRecordBuffer* b) { return {&b->record, &b->contact, LevelOf(card)}; }

bool Refuse() {
    CVNREFUSEDKEY();
    return false;
}

// With confirmDragField off the answer is yes without a box. In the box only Yes counts; No and
// Cancel both refuse.
bool Confirm(HWND frame, UINT caption, UINT text) {
    if (!Program().confirmDragField) return true;
    return _MESSAGEBOXHELP(frame, Program().helpStack, 0, CVNMB_QUESTION | CVNMB_ADDCANCEL | CVNMB_YESNO,
                           TextLoad(caption), "%s", TextLoad(text)) == IDYES;
}

}  // namespace

// --- the drag --------------------------------------------------------------------------------

bool FieldDragStart(HWND frame, HWND card) {
    // All tests come before the first change of state, so a false return leaves no drag to end.
    if (!CardIsCardWindow(card) || !CardIsViewMode(card) || !CardHasRecord(card)) return false;
    const int field = CardGetCurrentField(card);
    if (!FieldInRange(field, LevelOf(card)) || FieldIsHiddenForCard(card, field)) return false;
    SetDragBit(frame, true);
    Program().dragCard = card;
    Program().dragField = field;
    // The MDI client takes the capture, not the card, so that moves and the button release arrive
    // in client coordinates over whichever card the pointer is. EndDrag compares with this same
    // window.
    SetCapture(FrameGetClient(frame));
    FieldDragCtrlCursor();
    FrameSetStatusText(frame, TextLoad(IDS_HINT_FIELDDRAG));
    return true;
}

void FieldDragSetCursor(HWND frame, WPARAM keyFlags) {
    // Cursor 0 stands for copy and 1 for move; with MK_CONTROL in the flags the index is 0.
    SetCursor(Program().dragCursors[FieldDropCopies(static_cast<unsigned>(keyFlags)) ? 0 : 1]);
    FrameSetStatusText(frame, TextLoad(IDS_HINT_FIELDDRAG));
}

void FieldDragCtrlCursor() {
    // GetKeyState sets the high bit while the key is down, which makes the SHORT negative.
    SetCursor(Program().dragCursors[GetKeyState(VK_CONTROL) < 0 ? 0 : 1]);
}

bool FieldDragCancel(HWND frame) {
    EndDrag(frame);
    FrameSetStatusText(frame, "");
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return true;
}

// Does nothing unless the card's frame is dragging. Digits map to sides counted from 0: Ctrl+3
// gives '3' - '1' = 2. Esc is taken from WM_CHAR, where its character code equals VK_ESCAPE.
void FieldDragKey(HWND card, UINT msg, WPARAM key) {
    HWND frame = CardGetFrame(card);
    if (!Dragging(frame)) return;
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && key == VK_CONTROL) FieldDragCtrlCursor();
    else if (msg == WM_KEYDOWN && key >= '1' && key <= '4' && GetKeyState(VK_CONTROL) < 0)
        CardShowSide(card, static_cast<int>(key - '1'));
    else if (msg == WM_CHAR && key == VK_ESCAPE) FieldDragCancel(frame);
}

// The source is the field the drag began on, also after Ctrl+1 to Ctrl+4
// showed another side of its card.
bool FieldDrop(HWND frame, WPARAM keyFlags, POINT pt) {
    // Source card and field are read before EndDrag, which resets them to null and -1.
    HWND source = Program().dragCard;
    const int s = Program().dragField;
    EndDrag(frame);
    FrameSetStatusText(frame, "");
    HWND client = FrameGetClient(frame);
    // The call returns the client itself when no child lies under the point and null when the
    // point is outside, so the next test excludes both.
    HWND target = ChildWindowFromPointEx(client, pt, CWP_SKIPINVISIBLE);
    FieldDropFacts f;
    // The source is tested too, since its window may have gone while the drag ran.
    f.targetCard = target && target != client && CardIsCardWindow(target) && CardIsCardWindow(source);
    f.modifyRight = HasRight(Program().rights, 0, kRightModify);
    // Zeroed because at.field is read below even when no hit test ran.
    Placement at = {};
    if (f.targetCard) {
        f.targetReadOnly = CardWord(target, kSlotReadOnly) != 0;
        f.targetHasRecord = CardHasRecord(target);
        f.targetViewMode = CardIsViewMode(target);
        // CardFieldAtPoint gets coordinates of the card: with the card's client area at (200,100)
        // in the MDI client, a drop at (250,130) becomes (50,30).
        POINT local = pt;
        MapWindowPoints(client, target, &local, 1);
        // The order matters: at.field counts only after the hit test succeeded. Each field is
        // checked against the level of its own card, as the two cards may differ.
        f.targetField = CardFieldAtPoint(target, local.x, local.y, &at) && FieldInRange(at.field, LevelOf(target)) &&
                        FieldInRange(s, LevelOf(source));
    }
    const int t = at.field;
    // These facts are gathered only once both field numbers are known to be in range.
    if (f.targetField) {
        f.sameCard = source == target;
        f.sameField = s == t;
        f.sourceDate = FieldIsDate(s);
        f.targetDate = FieldIsDate(t);
        f.targetHidden = FieldIsHiddenForCard(target, t);
        f.targetProtected = FieldIsProtectedForCard(target, t);
        // A copy only reads the source, so a read-only source matters just for a move. Within one
        // card targetReadOnly already covers it.
        f.moveFromReadOnly = !f.sameCard && !FieldDropCopies(static_cast<unsigned>(keyFlags)) &&
                             CardWord(source, kSlotReadOnly) != 0;
    }
    switch (FieldDropCheck(f)) {
    case FieldDropVerdict::kRefuse: return Refuse();
    case FieldDropVerdict::kSilent: return false;
    case FieldDropVerdict::kGo: break;
    }
    // Claimed before the question is asked, so the record stays claimed while the user answers.
    // From here on each way out has to release it.
    if (!CardClaimRecord(target)) return false;
    const bool copy = FieldDropCopies(static_cast<unsigned>(keyFlags));
    const bool between = source != target;
    // A move between two cards writes both records: the source is claimed
    // as well, before anything changes, and both are released at the end.
    if (!copy && between && !CardClaimRecord(source)) {
        // The second claim failed, so the first is given back before leaving.
        CardReleaseRecord(target);
        return false;
    }
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    bool done = false;
    if (copy) {
        // A refused confirmation stops at the && before a record is touched; the releases below
        // still run.
        done = ConfirmFieldCopy(frame) &&
               (between ? FieldCopyToCard(client, source, target, s, t) : FieldCopyOnCard(client, target, s, t));
    } else {
        done = ConfirmFieldMove(frame) &&
               (between ? FieldMoveToCard(client, source, target, s, t) : FieldMoveOnCard(client, target, s, t));
    }
    CardReleaseRecord(target);
    // Same condition as the claim of the source, so claim and release stay paired.
    if (!copy && between) CardReleaseRecord(source);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return done;
}

bool ConfirmFieldCopy(HWND frame) { return Confirm(frame, IDS_COPY_FIELD, IDS_CONFIRM_COPY); }
bool ConfirmFieldMove(HWND frame) { return Confirm(frame, IDS_MOVE_FIELD, IDS_CONFIRM_MOVE); }

// --- transfers -------------------------------------------------------------------------------

bool FieldTransferOnCard(HWND card, int source, int target, bool move) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return false;
    // One image serves as source and target, since both fields lie in the same buffer.
    const FieldDropImages im = ImagesOf(card, b);
    const bool ok = FieldDropTransfer(im, source, im, target, move);
    CardUnlockRecord(card);
    return ok;
}

// Both buffers stay locked during the transfer. If the second lock fails the first is undone, and
// the result is held in ok so that both unlocks run before the return.
bool FieldTransferBetweenCards(HWND from, HWND to, int source, int target, bool move) {
    CardRecordBuffer* a = CardLockRecord(from);
    if (!a) return false;
    CardRecordBuffer* b = CardLockRecord(to);
    if (!b) {
        CardUnlockRecord(from);
        return false;
    }
    const bool ok = FieldDropTransfer(ImagesOf(from, a), source, ImagesOf(to, b), target, move);
    CardUnlockRecord(to);
    CardUnlockRecord(from);
    return ok;
}

void CardShowFieldPart(HWND card, int field) {
    if (FieldInContact(field)) CardShowContactPart(card);
    else CardShowRecordPart(card);
}

namespace {

// One accepted edit of the card's record against its spare copy.
void DropOnCard(HWND card, int source, int target, bool move) {
    // The spare copy has to be taken before the transfer; afterwards it would already hold the new
    // value.
    CardSaveSpareCopy(card);
    FieldTransferOnCard(card, source, target, move);
    CardShowFieldPart(card, target);
    // A move changes the source field as well, and that field may belong to the other part of the
    // card.
    if (move) CardShowFieldPart(card, source);
    CardAcceptRecordEdit(card, kAnswerOk);
}

// The target's edit, and with move the source's; a move keeps both claims
// for the caller to release after the last write.
void DropToCard(HWND from, HWND to, int source, int target, bool move) {
    CardSaveSpareCopy(from);
    CardSaveSpareCopy(to);
    FieldTransferBetweenCards(from, to, source, target, move);
    // Each card is made active before its part is shown and its edit accepted. The source is
    // activated last, also after a copy, so it ends as the active card.
    CardActivate(to);
    CardShowFieldPart(to, target);
    // The last argument is true for a copy and false for a move, whose claim must outlast the
    // source's write below.
    CardAcceptRecordEdit(to, kAnswerOk, !move);
    CardActivate(from);
    if (!move) return;
    CardShowFieldPart(from, source);
    CardAcceptRecordEdit(from, kAnswerOk, false);
}

}  // namespace

bool FieldCopyOnCard(HWND, HWND card, int source, int target) {
    DropOnCard(card, source, target, false);
    return true;
}

bool FieldMoveOnCard(HWND, HWND card, int source, int target) {
    DropOnCard(card, source, target, true);
    return true;
}

bool FieldCopyToCard(HWND, HWND from, HWND to, int source, int target) {
    DropToCard(from, to, source, target, false);
    return true;
}

bool FieldMoveToCard(HWND, HWND from, HWND to, int source, int target) {
    DropToCard(from, to, source, target, true);
    return true;
}

}  // namespace contact
