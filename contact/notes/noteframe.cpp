// The notepad frame (class CvnNoteFrame): a captioned child laid over the
// card from its bottom edge up, holding the strip, an MDI client and up to
// ten note windows, one per notepad shown. Its state (NoteFrameState)
// lives from WM_NCCREATE to WM_NCDESTROY. The record stays reserved while
// the frame stands and is written (when a note save changed it) or
// released when the frame goes.
#include <cstdio>
#include <string>

#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/overlay.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "contact/notes/logic/noteframegeom.h"
#include "contact/notes/notes.h"
#include "platform/cvnmsg.h"

namespace contact {

namespace {

// Offset into the window's extra bytes, for which RegisterNoteClasses reserves one pointer in the
// frame class.
constexpr int kNoteFrameStateSlot = 0;
// Pixels kept free for the strip at the bottom of the frame; OnSize takes them off the MDI
// client's height.
constexpr int kStripHeight = 10;

// One per frame window, owned by it through the extra bytes. WM_NCCREATE makes it with null
// handles, and BuildFrame fills in card, tool and client only after CreateWindowExA has returned.
// Messages sent during creation therefore see a state with no card or client.
struct NoteFrameState {
    HWND card = nullptr;
    HWND client = nullptr;
    HWND tool = nullptr;
    notes::NoteFrameHeights heights;
    // Indexed by notepad from zero; null means that notepad has no window. CreateNoteWindow fills
    // a slot and NoteForgetWindow empties it.
    HWND notes[cvndb::kNotepads] = {};
    bool noQuestions = false;
    // True from the press on the caption until OnDragEnd; mouse moves are ignored otherwise.
    bool sizing = false;
    // Screen coordinates, since OnDragMove compares it with GetCursorPos. It follows the dragged
    // edge rather than staying at the first click.
    POINT dragStart = {};
    RECT dragRect = {};
};

// Null for a null window, before WM_NCCREATE has stored the state and after WM_NCDESTROY has
// cleared it. The slot is cast unchecked, so only windows of the frame class may be passed.
NoteFrameState* StateOf(HWND frame) {
    return frame ? reinterpret_cast<NoteFrameState*>(GetWindowLongPtrA(frame, kNoteFrameStateSlot)) : nullptr;
}

// Returns a copy, so the header can be unlocked before the name is used; the name is empty when
// the header cannot be locked. The caller must keep pad within 0 to kNotepads - 1.
std::string PadName(HWND card, int pad) {
    std::string name;
    if (cvndb::DbHeader* h = CardLockHeader(card)) name = h->config.notepads[pad].name;
    CardUnlockHeader(card);
    return name;
}

// Creates the window through the MDI client, which makes it the client's child, and enters it in
// the slot for pad. The caller checks that the slot is empty; a second window would overwrite the
// first handle.
HWND CreateNoteWindow(HWND frame, NoteFrameState* s, int pad) {
    std::string title = PadName(s->card, pad);
    MDICREATESTRUCTA mc = {};
    mc.szClass = kNoteClass;
    mc.szTitle = title.c_str();
    mc.hOwner = GetModuleHandleA(nullptr);
    mc.x = mc.y = mc.cx = mc.cy = CW_USEDEFAULT;
    mc.style = WS_CHILD | WS_VISIBLE | WS_MAXIMIZE | WS_VSCROLL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Carries the notepad's index to the new window, which can reach this structure through
    // lpCreateParams while it is being created.
    mc.lParam = pad;
    HWND note = reinterpret_cast<HWND>(SendMessageA(s->client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
    if (!note) {
        _OOPS("Can't open notepad window.");
        return nullptr;
    }
    // Entered only once creation is over, so until then NoteIndexOfWindow answers -1 for the new
    // window.
    s->notes[pad] = note;
    return note;
}

// Draws the caption over what the default procedure painted, in window coordinates where 0,0 is
// the frame's outer corner. With no active note, or one not yet in its slot, it leaves the default
// painting as it is.
void PaintCaption(HWND frame, NoteFrameState* s) {
    HWND active = NoteActiveNoteWindow(frame);
    int pad = NoteIndexOfWindow(frame, active);
    if (pad < 0) return;
    HDC dc = GetWindowDC(frame);
    RECT w;
    GetWindowRect(frame, &w);
    RECT strip = {0, 0, w.right - w.left, GetSystemMetrics(SM_CYCAPTION)};
    HBRUSH back = CreateSolidBrush(Program().colours[kClrCardBack]);
    FillRect(dc, &strip, back);
    DeleteObject(back);
    RECT edge = {strip.left + 2, strip.top + 2, strip.right - 2, strip.bottom - 2};
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    // A black triangle pointing right, 6 pixels wide and 12 high; the text starts 12 pixels from
    // the edge and so clears its tip at 10.
    POINT tri[3] = {{edge.left + 4, edge.top + 1}, {edge.left + 10, edge.top + 7}, {edge.left + 4, edge.top + 13}};
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, tri, 3);
    SelectObject(dc, oldBrush);
    std::string text = notes::NoteCaptionText(pad, PadName(s->card, pad));
    HGDIOBJ oldFont = SelectObject(dc, Program().fonts[kFontA]);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT t = {edge.left + 12, edge.top, edge.right, edge.bottom};
    DrawTextA(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The null brush keeps the two rectangles to outlines; a filled one would cover the caption
    // text just drawn.
    HGDIOBJ hollow = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, w.right - w.left, w.bottom - w.top);
    Rectangle(dc, 0, 0, w.right - w.left, strip.bottom);
    SelectObject(dc, hollow);
    // The pen has to be out of the device context before DeleteObject can free it.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    ReleaseDC(frame, dc);
}

// Takes the card out of notepad view. The note windows go first, while client and state still
// exist, so that anything they do to the record or to kSlotNotesChanged on closing counts in the
// test below. The record is written before it is released, and the card's words are reset before
// the display calls that may read them.
void OnDestroy(HWND frame, NoteFrameState* s) {
    if (!s) return;
    for (HWND& note : s->notes)
        if (note && IsWindow(note)) SendMessageA(s->client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(note), 0);
    HWND card = s->card;
    // From here on NoteFrameOfCard answers null, so nothing called below can reach the dying frame
    // through the card.
    SetCardWord(card, kSlotNotepad, 0);
    if (CardWord(card, kSlotNotesChanged)) CardSaveRecord(card);
    CardReleaseRecord(card);
    SetCardWord(card, kSlotNotesChanged, 0);
    SetCardWord(card, kSlotKind, kChildCardView);
    CardSyncDisplayCopy(card);
    CardRepaintIndicators(card);
    CardSyncViewTabs(card);
    FrameUpdateMenus(CardGetFrame(card));
    MacroRecordEvent(1151, "*");
}

// Puts the strip along the bottom and gives the client the rest: at a height of 200 the strip
// starts at 190 and the client is 190 high. Handles still null during creation are skipped.
void OnSize(HWND frame, NoteFrameState* s, int cx, int cy) {
    if (!s) return;
    if (s->tool && GetParent(s->tool) == frame) MoveWindow(s->tool, 0, cy - kStripHeight, cx, kStripHeight, TRUE);
    if (s->client && GetParent(s->client) == frame) MoveWindow(s->client, 0, 0, cx, cy - kStripHeight, TRUE);
}

void OnCaptionDown(HWND frame, NoteFrameState* s) {
    OverlayBeginDrag(frame, &s->dragStart, &s->dragRect);
    s->sizing = true;
}

// Moves the top edge of the outline with the cursor; the window itself is not resized until
// OnDragEnd.
void OnDragMove(NoteFrameState* s) {
    POINT p;
    GetCursorPos(&p);
    RECT r = s->dragRect;
    // With top 300, drag start 310 and cursor 250 the wanted top is 300 + (250 - 310) = 240.
    int top = notes::NoteFrameClampTop(r.top + (p.y - s->dragStart.y), r.bottom, s->heights);
    if (top == r.top) return;
    OverlayDrawDragRect(s->dragRect);
    // Advances only by what the clamp allowed. If 240 was clamped to 260, the start becomes 270,
    // so the edge stays put until the cursor has come back past 270 and the grip does not slip.
    s->dragStart.y += top - r.top;
    s->dragRect.top = top;
    OverlayDrawDragRect(s->dragRect);
}

// The flag is cleared first, so mouse messages arriving during the resize no longer count as a
// drag. The card is invalidated because a lower notepad uncovers part of it, and the active note
// places its view again for the new height.
void OnDragEnd(HWND frame, NoteFrameState* s) {
    s->sizing = false;
    OverlayEndDrag(frame, s->dragRect);
    RedrawWindow(frame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    InvalidateRect(s->card, nullptr, TRUE);
    if (HWND note = NoteActiveNoteWindow(frame)) {
        if (notes::NoteBuffer* b = NoteWindowBuffer(note)) notes::NoteBufferPlaceView(*b);
        NoteWindowUpdate(note);
    }
}

// Builds the frame for a reserved record; false when a window failed.
bool BuildFrame(HWND card) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    // When no layout rectangle comes back, the card's whole client area supplies the measures
    // instead.
    CardRect lay = CardCalcLayoutRect(CardUnitsNow(), 255);
    RECT client;
    GetClientRect(card, &client);
    int width = lay.Empty() ? client.right : lay.Width();
    int full = lay.Empty() ? client.bottom : lay.Height();
    int bottom = lay.Empty() ? client.bottom : lay.bottom;
    // Created hidden and with no height at the bottom edge; OverlaySizeTo gives it its real height
    // once the children exist.
    HWND frame = CreateWindowExA(0, kNoteFrameClass, "Notepad", WS_CHILD | WS_CAPTION | WS_CLIPCHILDREN,
                                 lay.left, bottom, width, 0, card, nullptr, inst, nullptr);
    if (!frame) {
        _OOPS("%s window not created.", "Notepad frame");
        return false;
    }
    // Not null here, because WM_NCCREATE ran inside CreateWindowExA and stored the state.
    NoteFrameState* s = StateOf(frame);
    s->card = card;
    s->heights = notes::NoteFrameHeightsOf(GetSystemMetrics(SM_CYCAPTION), full);
    SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    s->tool = CreateWindowExA(0, kNoteToolClass, "", WS_CHILD, 0, 0, 0, 0, frame,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNoteToolId)), inst, nullptr);
    CLIENTCREATESTRUCT ccs = {nullptr, kNoteFirstChildId};
    // The note windows keep their own scroll bar; the client has none.
    s->client = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                                nullptr, inst, &ccs);
    if (!s->tool || !s->client) {
        _OOPS("%s window not created.", s->tool ? "Notepad" : "Notepad tool-bar");
        DestroyWindow(frame);
        return false;
    }
    // The card learns of the frame only after both children exist, so code that finds it through
    // NoteFrameOfCard meets a complete one.
    SetCardWord(card, kSlotNotepad, reinterpret_cast<LONG_PTR>(frame));
    SetCardWord(card, kSlotKind, kChildNotepad);
    CardRepaintIndicators(card);
    CardSyncViewTabs(card);
    // Starts clean, so OnDestroy writes the record only for changes made while this frame stood.
    SetCardWord(card, kSlotNotesChanged, 0);
    OverlaySizeTo(frame, Program().settings.noteSize == 1 ? s->heights.full : s->heights.half);
    RECT fr;
    GetClientRect(frame, &fr);
    // Lays out strip and client explicitly, since both were created with no size.
    OnSize(frame, s, fr.right, fr.bottom);
    // The children are made visible before the frame, so it appears complete.
    ShowWindow(s->tool, SW_SHOW);
    ShowWindow(s->client, SW_SHOW);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    return true;
}

}  // namespace

// Registration stops at the first class that fails and does not undo the earlier ones. The extra
// bytes of the frame and note classes hold their state pointers and must not be dropped.
bool RegisterNoteClasses(HINSTANCE instance) {
    WNDCLASSA frame = {};
    frame.lpfnWndProc = NOTEFRAMEWNDPROC;
    frame.cbWndExtra = sizeof(LONG_PTR);
    frame.hInstance = instance;
    frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    frame.lpszClassName = kNoteFrameClass;
    WNDCLASSA tool = {};
    tool.lpfnWndProc = NOTETOOLWNDPROC;
    tool.hInstance = instance;
    tool.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    tool.lpszClassName = kNoteToolClass;
    WNDCLASSA note = {};
    note.style = CS_DBLCLKS;
    note.lpfnWndProc = NOTEWNDPROC;
    note.cbWndExtra = sizeof(LONG_PTR);
    note.hInstance = instance;
    note.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    note.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    note.lpszClassName = kNoteClass;
    return RegisterClassA(&frame) && RegisterClassA(&tool) && RegisterClassA(&note);
}

// Null unless the card is in notepad view: BuildFrame sets the word and OnDestroy clears it.
HWND NoteFrameOfCard(HWND card) { return reinterpret_cast<HWND>(CardWord(card, kSlotNotepad)); }

HWND NoteFrameCard(HWND noteFrame) {
    NoteFrameState* s = StateOf(noteFrame);
    return s ? s->card : nullptr;
}

HWND NoteActiveNoteWindow(HWND noteFrame) {
    NoteFrameState* s = StateOf(noteFrame);
    if (!s || !s->client) return nullptr;
    return reinterpret_cast<HWND>(SendMessageA(s->client, WM_MDIGETACTIVE, 0, 0));
}

int NoteIndexOfWindow(HWND noteFrame, HWND note) {
    NoteFrameState* s = StateOf(noteFrame);
    // A null note must be turned away here, or it would match the first empty slot.
    if (!s || !note) return -1;
    for (int i = 0; i < cvndb::kNotepads; ++i)
        if (s->notes[i] == note) return i;
    return -1;
}

// Has to be called when a note window goes; otherwise NoteGotoNotepad would try to activate the
// dead handle instead of creating a new window.
void NoteForgetWindow(HWND noteFrame, HWND note) {
    NoteFrameState* s = StateOf(noteFrame);
    int i = NoteIndexOfWindow(noteFrame, note);
    if (s && i >= 0) s->notes[i] = nullptr;
}

// --- the card's services -------------------------------------------------------

bool NoteOpenNotepad(HWND frame, HWND card) {
    // The record is claimed before anything is built, and the claim lasts as long as the frame,
    // until OnDestroy releases it.
    if (!CardIsCardWindow(card) || !CardHasRecord(card) || !CardIsViewMode(card)) return false;
    if (!CardClaimRecord(card)) return false;
    if (!BuildFrame(card)) {
        CardReleaseRecord(card);
        return false;
    }
    HWND notes = NoteFrameOfCard(card);
    // -1 shows the first notepad without recording a switch; replaying the open event brings up
    // that notepad anyway.
    NoteGotoNotepad(notes, -1);
    if (HWND note = NoteActiveNoteWindow(notes)) {
        UpdateWindow(note);
        SetFocus(note);
    }
    FrameUpdateMenus(frame);
    MacroRecordEvent(1150, "*");
    return true;
}

void NoteOpenNotepadNumber(HWND card, int notepad) {
    HWND notes = NoteFrameOfCard(card);
    // The range is tested here as well because NoteGotoNotepad records its event before its own
    // test; a wrong number thus leaves no event.
    if (!notes || notepad < 0 || notepad >= cvndb::kNotepads) return;
    NoteGotoNotepad(notes, notepad);
    NoteSetFocus(card);
}

// Brings a notepad to the front and creates its window on first use. Callers pass a zero-based
// number, while the event holds it from one: 4 is recorded as 5, the number GotoPad expects on
// replay. -1 means the first notepad, unrecorded.
void NoteGotoNotepad(HWND noteFrame, int notepad) {
    NoteFrameState* s = StateOf(noteFrame);
    if (!s) return;
    if (notepad == -1) notepad = 0;
    else MacroRecordEvent(1152, "*i", notepad + 1);
    if (notepad < 0 || notepad >= cvndb::kNotepads) return;
    HWND note = s->notes[notepad];
    InvalidateRect(s->tool, nullptr, TRUE);
    if (note) {
        if (NoteActiveNoteWindow(noteFrame) != note) SendMessageA(s->client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(note), 0);
    } else {
        note = CreateNoteWindow(noteFrame, s, notepad);
        if (!note) return;
    }
    CardSyncViewTabs(s->card);
    CardMarkNotepadTabs(s->card);
    // Nothing moves; SWP_FRAMECHANGED makes the caption be painted again, now with the name of the
    // notepad just activated.
    SetWindowPos(noteFrame, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // The MDI client of a child frame does not move the focus itself: the
    // keys would still go to the notepad now hidden behind this one.
    if (GetFocus() != note) SetFocus(note);
}

int NoteActivePadIndex(HWND noteFrame) { return NoteIndexOfWindow(noteFrame, NoteActiveNoteWindow(noteFrame)); }

// Works in passes so that a refusal comes before any window closes: first it asks and marks what
// to save, then it writes, and only then destroys the frame. True means the frame is gone or there
// was none; false means it still stands after Cancel or a failed save.
bool NoteCloseNotepad(HWND noteFrame, int ask) {
    NoteFrameState* s = StateOf(noteFrame);
    if (!s) return true;
    s->noQuestions = !ask;
    for (int pad = 0; pad < cvndb::kNotepads; ++pad) {
        HWND note = s->notes[pad];
        notes::NoteBuffer* b = note ? NoteWindowBuffer(note) : nullptr;
        if (!b) continue;
        // With ask 0 this is skipped, and each open note is marked for saving whether changed or
        // not.
        if (!s->noQuestions && b->changed) {
            // Brought to the front so the user sees the notepad that the question is about.
            NoteGotoNotepad(noteFrame, pad);
            SetFocus(note);
            std::string name = PadName(s->card, pad);
            int answer = _MESSAGEBOXHELP(note, nullptr, 8119, MB_YESNOCANCEL | MB_ICONQUESTION, "Notepad Save",
                                         "Notepad '%s' has changed.\nDo you want to save it?", name.c_str());
            if (answer == IDCANCEL) return false;
            if (answer == IDNO) continue;
        }
        b->save_on_close = true;
    }
    // Saved before anything closes: a notepad that cannot be written stays
    // open and changed, and so does the frame.
    for (int pad = 0; pad < cvndb::kNotepads; ++pad) {
        // On a failure the marks are taken back from all notes and the one that failed is shown.
        // Notepads written before it stay written.
        if (s->notes[pad] && !NoteWindowSave(s->notes[pad])) {
            for (HWND note : s->notes)
                if (notes::NoteBuffer* b = note ? NoteWindowBuffer(note) : nullptr) b->save_on_close = false;
            NoteGotoNotepad(noteFrame, pad);
            return false;
        }
    }
    // Runs OnDestroy and WM_NCDESTROY before it returns, so s is already deleted afterwards and
    // must not be touched.
    DestroyWindow(noteFrame);
    return true;
}

// An open note window is asked first, since its buffer may hold text the record does not have yet;
// the record answers for notepads without a window.
bool NoteHasText(HWND noteFrame, HWND card, int notepad) {
    if (notepad < 0 || notepad >= cvndb::kNotepads) return false;
    NoteFrameState* s = StateOf(noteFrame);
    if (s && CardGetKind(card) == kChildNotepad && s->notes[notepad]) {
        notes::NoteBuffer* b = NoteWindowBuffer(s->notes[notepad]);
        // A changed buffer counts as having text even when it has no first block.
        if (b) return b->head != notes::kNoBlock || b->changed;
    }
    CardRecordBuffer* rb = CardLockRecord(card);
    // Both kNoBlock and 0 stand for an empty notepad, and a record with no address has no notes at
    // all.
    bool text = rb && rb->recordAddress != 0 && rb->record.notepad[notepad] != notes::kNoBlock &&
                rb->record.notepad[notepad] != 0;
    CardUnlockRecord(card);
    return text;
}

void NoteSetFocus(HWND card) {
    if (HWND note = NoteActiveNoteWindow(NoteFrameOfCard(card))) SetFocus(note);
}

void NoteKillFocus(HWND) {}

void NoteFocusOnActivate(HWND card) {
    HWND note = NoteActiveNoteWindow(NoteFrameOfCard(card));
    if (note && GetFocus() != note) SetFocus(note);
}

// Events 1166 and 1167 are the numbers of the macro functions for the full and half view, so a
// recorded change can be played back.
void NoteShowSize(HWND noteFrame, bool full, bool record) {
    NoteFrameState* s = StateOf(noteFrame);
    if (!s) return;
    OverlaySizeTo(noteFrame, full ? s->heights.full : s->heights.half);
    if (record) MacroRecordEvent(full ? 1166 : 1167, "*");
}

// --- the window procedure --------------------------------------------------------------

extern "C" LRESULT CALLBACK NOTEFRAMEWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The state is fetched anew for each message and may be null, so handlers that need it test it
    // first.
    NoteFrameState* s = StateOf(frame);
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(frame, kNoteFrameStateSlot, reinterpret_cast<LONG_PTR>(new NoteFrameState));
        return DefWindowProcA(frame, msg, wParam, lParam);
    case WM_NCDESTROY:
        // The slot is cleared before the delete, so a later StateOf gets null and not a freed
        // pointer.
        SetWindowLongPtrA(frame, kNoteFrameStateSlot, 0);
        delete s;
        return DefWindowProcA(frame, msg, wParam, lParam);
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        OnDestroy(frame, s);
        return 0;
    case WM_SIZE:
        // The default handling fits the MDI client to the whole client area, so OnSize has to come
        // after it to win back the room for the strip.
        DefFrameProcA(frame, s ? s->client : nullptr, msg, wParam, lParam);
        OnSize(frame, s, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_NCPAINT:
        // The default painting goes first; done afterwards it would wipe out the notepad's own
        // caption.
        DefWindowProcA(frame, msg, wParam, lParam);
        if (s) PaintCaption(frame, s);
        return 0;
    case WM_NCACTIVATE:
        DefWindowProcA(frame, msg, wParam, lParam);
        if (s) PaintCaption(frame, s);
        // TRUE lets the change of activation go ahead.
        return TRUE;
    case WM_NCLBUTTONDOWN:
        if (s && wParam == HTCAPTION) {
            OnCaptionDown(frame, s);
            // Not passed on, because the default procedure would start its own move loop on the
            // caption.
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (s && s->sizing) OnDragMove(s);
        return 0;
    case WM_LBUTTONUP:
        if (s && s->sizing && GetCapture() == frame) OnDragEnd(frame, s);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are used by the system, so they are masked off before
        // comparing. Minimising and maximising are dropped, and the height changes only by the
        // size commands or a drag.
        if ((wParam & 0xFFF0) == SC_MINIMIZE || (wParam & 0xFFF0) == SC_MAXIMIZE) return 0;
        break;
    default:
        break;
    }
    return DefFrameProcA(frame, s ? s->client : nullptr, msg, wParam, lParam);
}

}  // namespace contact
