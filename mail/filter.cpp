// ZmailFilter: the modal dialog that edits a view filter record. The
// record's address stays with the dialog in the properties "DlgPropL" and
// "DlgPropH" (its low and high halves) from WM_INITDIALOG to OK or Cancel.
#include "mail/filter.h"

#include <string>

#include "controls/cvnctl_date.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/filterdlg.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvntools.h"

namespace zmail {

namespace {

constexpr char kPropLow[] = "DlgPropL";
constexpr char kPropHigh[] = "DlgPropH";
constexpr int kRadios[] = {kFilterDisabled, kFilterSender, kFilterRecipient, kFilterDate, kFilterSubject};

// Splits the address into two 32-bit halves: 0x12345678900 is kept as low 0x45678900 and high
// 0x123. The shift is done on 64 bits because shifting a 32-bit uintptr_t by 32 is undefined;
// there the high half is simply 0.
void KeepRecord(HWND dialog, uint8_t* record) {
    const auto at = reinterpret_cast<uintptr_t>(record);
    SetPropA(dialog, kPropLow, reinterpret_cast<HANDLE>(at & 0xFFFFFFFFu));
    SetPropA(dialog, kPropHigh, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(static_cast<uint64_t>(at) >> 32)));
}

// Joins the halves kept by KeepRecord. A property that is not set reads as 0, so the result is
// null once ForgetRecord has run.
uint8_t* RecordOf(HWND dialog) {
    const auto low = reinterpret_cast<uintptr_t>(GetPropA(dialog, kPropLow));
    const auto high = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(GetPropA(dialog, kPropHigh)));
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>((high << 32) | low));
}

void ForgetRecord(HWND dialog) {
    RemovePropA(dialog, kPropLow);
    RemovePropA(dialog, kPropHigh);
}

HANDLE HelpStackOf(HWND window) {
    return reinterpret_cast<HANDLE>(SendMessageA(window, kFrameGetHelpStack, 0, 0));
}

// Applies what FilterFieldsOf says for a radio: which inputs are enabled, the label of the text
// field and where the focus goes. A focus of 0 leaves it where it is.
void ShowFields(HWND dialog, int radio) {
    const FilterFields f = FilterFieldsOf(radio);
    EnableWindow(GetDlgItem(dialog, kFilterText), f.textEnabled);
    EnableWindow(GetDlgItem(dialog, kFilterStart), f.datesEnabled);
    EnableWindow(GetDlgItem(dialog, kFilterEnd), f.datesEnabled);
    SetDlgItemTextA(dialog, kFilterTextLabel, MailLoadText(f.label, 0));
    if (f.focus) SetFocus(GetDlgItem(dialog, f.focus));
}

int CheckedRadio(HWND dialog) {
    for (int id : kRadios)
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
    // No radio checked; Store passes this 0 on to FilterFromDialog.
    return 0;
}

void OnInit(HWND dialog, uint8_t* record) {
    KeepRecord(dialog, record);
    const ViewFilter f = ReadViewFilter(record);
    const int radio = FilterRadioOfKind(f.kind);
    for (int id : kRadios) CheckDlgButton(dialog, id, id == radio ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton sends no click, so the command is sent by hand. It runs OnCommand and
    // ShowFields before SendMessageA returns, and the fields then match the checked radio.
    SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(radio), 0);
    const auto [start, end] = FilterOpeningDays(f, TODAY());
    SendDlgItemMessageA(dialog, kFilterStart, DATE_SETDATE, 0, start);
    SendDlgItemMessageA(dialog, kFilterEnd, DATE_SETDATE, 0, end);
    SendDlgItemMessageA(dialog, kFilterText, EM_LIMITTEXT, kFilterTextMax, 0);
    if (!f.text.empty()) SetDlgItemTextA(dialog, kFilterText, f.text.c_str());
}

// Reads the text and both days whichever radio is checked, disabled fields included;
// FilterFromDialog gets them all together with the radio. The buffer has one character more than
// the edit limit, for the terminator.
void Store(HWND dialog, uint8_t* record) {
    char text[kFilterTextMax + 1] = "";
    GetDlgItemTextA(dialog, kFilterText, text, sizeof text);
    const auto start = static_cast<int32_t>(SendDlgItemMessageA(dialog, kFilterStart, DATE_GETDATE, 0, 0));
    const auto end = static_cast<int32_t>(SendDlgItemMessageA(dialog, kFilterEnd, DATE_GETDATE, 0, 0));
    WriteViewFilter(FilterFromDialog(CheckedRadio(dialog), start, end, text), record);
}

void OnCommand(HWND dialog, int id) {
    switch (id) {
    case kFilterSender: case kFilterRecipient: case kFilterSubject: case kFilterDate: case kFilterDisabled:
        ShowFields(dialog, id);
        break;
    case kFilterHelp:
        if (HANDLE stack = HelpStackOf(GetParent(dialog))) SHOWHELPCONTEXT(stack, 0);
        break;
    case IDOK:
        if (uint8_t* record = RecordOf(dialog)) Store(dialog, record);
        // The record is stored first, since RecordOf needs the properties removed here. They must
        // be gone before the window is destroyed.
        ForgetRecord(dialog);
        EndDialog(dialog, 1);
        break;
    case IDCANCEL:
        ForgetRecord(dialog);
        EndDialog(dialog, 2);
        break;
    default: break;
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK ZMAILFILTERDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        OnInit(dialog, reinterpret_cast<uint8_t*>(lParam));
        return TRUE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}

int MailRunFilterDialog(HWND owner, uint8_t* record) {
    HANDLE stack = HelpStackOf(owner);
    bool pushed = stack && PUSHHELPCONTEXT(stack, HELP_FILTER);
    // The dialog is modal, so the caller's record has to stay valid only until this call returns.
    INT_PTR result = DialogBoxParamA(Program().instance, "ZmailFilter", owner, ZMAILFILTERDLGPROC,
                                     reinterpret_cast<LPARAM>(record));
    if (pushed) POPHELPCONTEXT(stack);
    // DialogBoxParamA gives -1 or 0 when the dialog cannot be made; both become -1 here.
    return result == 1 || result == 2 ? static_cast<int>(result) : -1;
}

// Edits a local copy of the record, so Cancel or a failure leaves the chosen filter as it was.
// Only result 1 reads the copy back; -1 shows its message and then returns false as Cancel does.
bool MailChooseFilter(HWND frame, const ViewFilter& current, ViewFilter* chosen) {
    uint8_t record[kViewFilterSize];
    WriteViewFilter(current, record);
    int result = MailRunFilterDialog(frame, record);
    if (result == -1) MailFrameMessageBox(frame, IDS_NO_MEMORY, 0);
    if (result != 1) return false;
    *chosen = ReadViewFilter(record);
    return true;
}

}  // namespace zmail
