// PHONEACTIONS, the start (mode 1) and stop (mode 2) dialog of an action,
// and ACTNHISTORY, the viewer of an Action history event.
#include <windows.h>

#include <string>

#include "common/textload.h"
#include "contact/card/actions.h"
#include "contact/card/actionsres.h"
#include "contact/card/card.h"
#include "contact/card/logic/actions.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

constexpr int kModeStart = 1, kModeStop = 2;
constexpr int kNotesLimit = 30000;

// Lives on the stack of ActionRunDialog. The dialog is modal, so its pointer stays valid for as
// long as the dialog exists.
struct ActionDialogBlock {
    int mode = kModeStart;
    HWND card = nullptr;
};

ActionDialogBlock* BlockOf(HWND dialog) {
    return reinterpret_cast<ActionDialogBlock*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void ShowTime(HWND dialog, int id, int32_t ms) { SetDlgItemTextA(dialog, id, ActionFormatTime(ms).c_str()); }

// The two sums are a preview: stored time plus this action's elapsed time. Nothing is written to
// the record here; OnTimed does that on confirmation.
void ShowTimes(HWND dialog, HWND card, int32_t elapsed) {
    ShowTime(dialog, IDC_ACT_ELAPSED, elapsed);
    ShowTime(dialog, IDC_ACT_TODATE, ActionAddTime(CardGetActionTime(card, 1), elapsed));
    ShowTime(dialog, IDC_ACT_TOTAL, ActionAddTime(CardGetActionTime(card, 2), elapsed));
}

// GetDlgItemTextA counts the NUL in the size, so at most kActionTextMax characters come back.
std::string ItemText(HWND dialog, int id) {
    char text[kActionTextMax + 1] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The combo box's text becomes the card's action text; typed notes become
// its notes (an empty notes edit keeps those there are).
void TakeTextAndNotes(HWND dialog, HWND card) {
    ActionSetText(card, ItemText(dialog, IDC_ACT_TEXT));
    HWND edit = GetDlgItem(dialog, IDC_ACT_NOTES);
    const int n = GetWindowTextLengthA(edit);
    if (n <= 0) return;
    // Room for the NUL, which ActionSetNotes expects in the length: "call" gives n = 4, a buffer
    // of 5 and a length of 5.
    std::string notes(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(edit, notes.data(), n + 1);
    ActionSetNotes(card, notes.data(), static_cast<size_t>(n) + 1);
}

void OnInit(HWND dialog, ActionDialogBlock* block) {
    // Stored first, because filling the controls below can already send WM_COMMAND, and OnCommand
    // looks the block up.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(block));
    HWND card = block->card;
    SendDlgItemMessageA(dialog, IDC_ACT_NOTES, EM_LIMITTEXT, kNotesLimit, 0);
    std::string select;
    if (block->mode == kModeStart) {
        SetWindowTextA(dialog, TextLoad(IDS_ACT_START));
        EnableWindow(GetDlgItem(dialog, IDC_ACT_EDITTIME), FALSE);
        // Nothing has elapsed yet, so the sums appear as the record holds them.
        ShowTimes(dialog, card, 0);
    } else {
        SetWindowTextA(dialog, TextLoad(IDS_ACT_STOP));
        SetDlgItemTextA(dialog, IDC_ACT_TIMED, TextLoad(IDS_OK));
        EnableWindow(GetDlgItem(dialog, IDC_ACT_IMMEDIATE), FALSE);
        // The time of the moment the dialog opens is the one recorded.
        const int32_t elapsed = static_cast<int32_t>(ActionTimerElapsed(card));
        // Later steps work with this stored value and do not ask the timer again, so time spent in
        // the dialog is not counted. The timer itself runs on, which lets a cancelled stop
        // continue the action.
        ActionSetElapsed(card, elapsed);
        ShowTimes(dialog, card, elapsed);
        // Select stays empty in start mode, which makes ActionListLoad choose the first entry; a
        // stop shows the text given at the start.
        select = ActionGetText(card);
        SetDlgItemTextA(dialog, IDC_ACT_NOTES, ActionGetNotes(card).c_str());
    }
    ActionListLoad(card, GetDlgItem(dialog, IDC_ACT_TEXT), select.c_str(), true);
    CENTRECHILDWINDOW(dialog);
    SetFocus(GetDlgItem(dialog, IDC_ACT_NOTES));
}

// An action without a timer. The event and the note come before the release, since both save the
// record and need the reservation still in place.
void OnImmediate(HWND dialog, HWND card) {
    TakeTextAndNotes(dialog, card);
    ActionStoreHistoryEvent(card);
    ActionAppendNote(card, false);
    CardReleaseRecord(card);
    const std::string text = ActionGetText(card);
    // The 0 is the argument that the macro Start tests: replayed, it takes the immediate branch,
    // while the 1 recorded by OnTimed starts the timer.
    MacroRecordEvent(1920, "*?sS", 0, text.c_str(), nullptr);
    EndDialog(dialog, 1);
}

// A timed start ends with the record still reserved; the stop releases it. If the action is no
// longer running when a stop is confirmed, the dialog just closes.
void OnTimed(HWND dialog, const ActionDialogBlock& block) {
    HWND card = block.card;
    TakeTextAndNotes(dialog, card);
    const std::string text = ActionGetText(card);
    if (block.mode == kModeStart) {
        ActionTimerStart(card);
        CardSetActionTime(card, 0, 0);
        MacroRecordEvent(1920, "*?sS", 1, text.c_str(), nullptr);
    } else if (ActionIsRunning(card)) {
        // The sums are raised before the event and the note are made, so both show totals that
        // include this action.
        CardAddActionTime(card, ActionGetElapsed(card));
        ActionTimerStop(card);
        ActionStoreHistoryEvent(card);
        ActionAppendNote(card, true);
        CardReleaseRecord(card);
        MacroRecordEvent(1921, "*sS", text.c_str(), nullptr);
    }
    EndDialog(dialog, 1);
}

void OnCommand(HWND dialog, int id) {
    ActionDialogBlock* block = BlockOf(dialog);
    // The block is null for a command that arrives before WM_INITDIALOG has stored it.
    if (!block) return;
    HWND card = block->card;
    switch (id) {
    case IDCANCEL:
        // Cancelling a start gives back the claim made by ActionMayStart. Cancelling a stop must
        // not, because the action goes on and still needs its reservation.
        if (block->mode == kModeStart) CardReleaseRecord(card);
        EndDialog(dialog, 0);
        break;
    case IDC_ACT_EDITLIST:
        // The combo box is emptied and refilled after the list editor, so its text is parked in
        // the card and selected again from there.
        ActionSetText(card, ItemText(dialog, IDC_ACT_TEXT));
        ActionEditList(card, dialog);
        ActionListLoad(card, GetDlgItem(dialog, IDC_ACT_TEXT), ActionGetText(card).c_str(), true);
        break;
    case IDC_ACT_EDITTIME:
        if (block->mode == kModeStop && ActionEditTime(card, dialog)) ShowTimes(dialog, card, ActionGetElapsed(card));
        break;
    case IDC_ACT_IMMEDIATE:
        // The mode is tested here as well as by the disabled button, so that a stop cannot take
        // the immediate path.
        if (block->mode == kModeStart) OnImmediate(dialog, card);
        break;
    case IDC_ACT_TIMED: OnTimed(dialog, *block); break;
    case IDC_ACT_HELP: SHOWHELPCONTEXT(Program().helpStack, 0); break;
    default: break;
    }
}

INT_PTR CALLBACK ActionDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // FALSE keeps the focus that OnInit put on the notes edit; TRUE would let Windows move it to
    // the default control.
    case WM_INITDIALOG: OnInit(dialog, reinterpret_cast<ActionDialogBlock*>(lParam)); return FALSE;
    case WM_COMMAND: OnCommand(dialog, LOWORD(wParam)); return TRUE;
    default: return FALSE;
    }
}

// --- ACTNHISTORY -------------------------------------------------------------------

void OnHistoryInit(HWND dialog, const ActionEventValues& v) {
    SetWindowTextA(dialog, v.text.c_str());
    char text[CVN_TEXT_MAX] = "";
    SetDlgItemTextA(dialog, IDC_ACT_DATE, STRDATE(v.date, text, DATE_FORM_LONG));
    SetDlgItemTextA(dialog, IDC_ACT_TIME, STRTIME(v.time, text));
    ShowTime(dialog, IDC_ACT_ELAPSED, v.elapsed);
    ShowTime(dialog, IDC_ACT_TODATE, v.toDate);
    ShowTime(dialog, IDC_ACT_TOTAL, v.total);
    // The pointer is read as a C string, and an empty vector may have none to give.
    if (!v.notes.empty()) SetDlgItemTextA(dialog, IDC_ACT_NOTES, v.notes.data());
    CENTRECHILDWINDOW(dialog);
}

INT_PTR CALLBACK ActionHistoryDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: OnHistoryInit(dialog, *reinterpret_cast<const ActionEventValues*>(lParam)); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: EndDialog(dialog, 1); break;
        case IDCANCEL: EndDialog(dialog, 0); break;
        case IDC_ACT_HELP: SHOWHELPCONTEXT(Program().helpStack, 0); break;
        default: break;
        }
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// The end code 1 counts as done; cancel (0) and a dialog that could not open (-1) both become 0.
// For a start, the reservation must already be held on entry.
int ActionRunDialog(HWND card, int mode) {
    ActionDialogBlock block{mode, card};
    const INT_PTR r = ActionDialogRun("PHONEACTIONS", card, ActionDlgProc, reinterpret_cast<LPARAM>(&block),
                                mode == kModeStart ? 8402 : 8403);
    if (r == -1 && mode == kModeStart) CardReleaseRecord(card);  // no dialog: nothing stays reserved
    return r == 1 ? 1 : 0;
}

// An event that cannot be parsed is passed over without a message. The values stay in this local
// while the modal dialog shows them.
void ActionShowHistoryEntry(HWND frame, const uint8_t* event, size_t size) {
    ActionEventValues v;
    if (!ActionEventParse(event, size, &v)) return;
    MessageBeep(static_cast<UINT>(-1));
    ActionDialogRun("ACTNHISTORY", frame, ActionHistoryDlgProc, reinterpret_cast<LPARAM>(&v), 8408);
}

}  // namespace contact
