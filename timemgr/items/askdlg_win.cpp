// The small question dialogs (askdlg_win.h). They share one form: centred
// on the owner, the block kept in a property named after the dialog, the
// help context pushed for the dialog's life, the block read back on OK.
#include "timemgr/items/askdlg_win.h"

#include <cstdio>

#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/items/editfields_win.h"

namespace timemgr {

namespace {

// Asks the user ten kinds of small question, each in a modal dialog, through one shared dialog
// procedure. A public function such as AlarmDialog hands the caller's block to Run, which passes
// it as the lParam of WM_INITDIALOG. The exported callback for that dialog does nothing but pick a
// constant Form and call FormProc. FormProc uses the form's set function to fill the controls and,
// on OK, its read function to copy them back. No block is held in a static, so a block must stay
// alive until its dialog ends.
enum : int {
    kAlarmCheck = 105, kAlarmLead = 106,
    kNewDate = 300, kNewTime = 301, kLeaveReminder = 302,
    kDelegateTo = 350, kNotifyMail = 122,
    kFromDate = 100, kToDate = 103, kSearchText = 400,
    kFreeMinutes = 450, kWorkingDay = 451, kWorkingWeek = 452,
    kFoundMinutes = 700, kFoundStart = 701, kFoundDate = 702, kFindNext = 703, kNextDay = 704,
    kByCommencement = 110, kByCompletion = 111,
    kViewDate = 182,
};

// One member of the family: its property, help context and how its
// controls are set from and read into the block. command handles the
// dialog's own buttons; it answers true for a notice it took.
struct Form {
    const char* prop;  // nullptr: the block is not kept
    DWORD help;
    // FormProc tests each of these three pointers before calling it, so a form can leave out what
    // it does not need: kFoundFree has no read, and most forms have no command.
    void (*set)(HWND dialog, void* block);
    void (*read)(HWND dialog, void* block);
    bool (*command)(HWND dialog, int id, int code);
};

// Undoes what WM_INITDIALOG set up, so every way out of a dialog must undo the same things. The
// property goes first, which means the block can no longer be fetched once this has run.
void End(HWND dialog, const Form& f, int result) {
    if (f.prop) RemovePropA(dialog, f.prop);
    PopHelp();
    EndDialog(dialog, result);
}

// The form supplies everything that differs between the dialogs. A null block is tolerated:
// nothing is set, nothing is read back, and OK still answers 1.
INT_PTR FormProc(const Form& f, HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        CENTRECHILDWINDOW(dialog);
        void* block = reinterpret_cast<void*>(lParam);
        if (f.prop) SetPropA(dialog, f.prop, block);
        PushHelp(f.help);
        // Runs after the property is stored and the help context pushed, so a set function finds
        // the dialog fully prepared.
        if (block && f.set) f.set(dialog, block);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    switch (id) {
    case IDOK:
        if (f.prop && f.read)
            if (void* block = GetPropA(dialog, f.prop)) f.read(dialog, block);
        // Must come after the read, because End removes the property that leads to the block. The
        // answer is 1 even when there was nothing to read.
        End(dialog, f, 1);
        return TRUE;
    case IDCANCEL: End(dialog, f, 0); return TRUE;
    case kEdHelp: ShowHelp(f.help); return TRUE;
    // Buttons and notices the shared code does not know go to the form. FALSE tells Windows that
    // the message was not handled.
    default: return f.command && f.command(dialog, id, HIWORD(wParam)) ? TRUE : FALSE;
    }
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// A number box read unsigned; what does not fit 16 bits reads as the most.
uint16_t GetNumber(HWND dialog, int id) {
    // An empty box gives 0, since no success flag is asked for. An entry of 70000 is cut to 65535;
    // a plain cast would have wrapped it to 4464.
    const UINT n = GetDlgItemInt(dialog, id, nullptr, FALSE);
    return static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
}

// The search, free-time and range templates all use the same two control numbers, so one helper
// serves them all.
void SetRange(HWND dialog, uint32_t from, uint32_t to) {
    SetDateField(dialog, kFromDate, from);
    SetDateField(dialog, kToDate, to);
}

// ALARM

void AlarmEnableLead(HWND dialog) { EnableWindow(GetDlgItem(dialog, kAlarmLead), Checked(dialog, kAlarmCheck)); }

// The check box has to be set before AlarmEnableLead runs, because that function decides from the
// state of the control and not from the block.
void AlarmSet(HWND dialog, void* block) {
    auto* b = static_cast<AlarmBlock*>(block);
    Check(dialog, kAlarmCheck, b->alarm != 0);
    SetDlgItemInt(dialog, kAlarmLead, b->lead, FALSE);
    AlarmEnableLead(dialog);
}
void AlarmRead(HWND dialog, void* block) {
    auto* b = static_cast<AlarmBlock*>(block);
    b->alarm = Checked(dialog, kAlarmCheck) ? 1 : 0;
    // Read even when the alarm is off and the box is disabled, so the lead time on show is kept
    // next to an alarm of 0.
    b->lead = GetNumber(dialog, kAlarmLead);
}
bool AlarmCommand(HWND dialog, int id, int) {
    if (id != kAlarmCheck) return false;
    // Any notice from the check box leads here; enabling is worked out afresh from its state, so
    // repeated notices do no harm to the result.
    AlarmEnableLead(dialog);
    return true;
}
// The first two values are the property name and the help context, which FormProc pushes at the
// start and shows for the help button.
constexpr Form kAlarm{"Alarm", 8, AlarmSet, AlarmRead, AlarmCommand};

// RESCHEDULE

void RescheduleSet(HWND dialog, void* block) {
    auto* b = static_cast<RescheduleBlock*>(block);
    SetDateField(dialog, kNewDate, b->date);
    SetTimeField(dialog, kNewTime, b->time);
    Check(dialog, kLeaveReminder, b->leaveReminder != 0);
}
void RescheduleRead(HWND dialog, void* block) {
    auto* b = static_cast<RescheduleBlock*>(block);
    b->date = GetDateField(dialog, kNewDate);
    b->time = GetTimeField(dialog, kNewTime);
    b->leaveReminder = Checked(dialog, kLeaveReminder) ? 1 : 0;
}
constexpr Form kReschedule{"Resched", 9, RescheduleSet, RescheduleRead, nullptr};

// DELEGATE

void DelegateSet(HWND dialog, void* block) {
    auto* b = static_cast<DelegateBlock*>(block);
    HWND box = GetDlgItem(dialog, kDelegateTo);
    UserRecord u = {};
    // User ids are never 0 inside this loop, since 0 ends the walk. The record u is filled again
    // at each step.
    for (int32_t id = FIRST_USER(&u); id; id = NEXT_USER(id, &u)) {
        // The owner is left out, with upper and lower case treated as equal: "ANNA" in the block
        // skips the login "anna".
        if (lstrcmpiA(u.login, b->owner.c_str()) == 0) continue;
        const LRESULT i = SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u.fullName[0] ? u.fullName : u.login));
        // The list shows a full name where there is one, so the text cannot serve as the login.
        // The user id is stored with the entry at the index just returned; a negative index means
        // that the entry was not added.
        if (i >= 0) SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(i), id);
    }
    // Preselects the first entry, so OK without a choice delegates to that user.
    SendMessageA(box, CB_SETCURSEL, 0, 0);
    Check(dialog, kNotifyMail, b->notify != 0);
    Check(dialog, kLeaveReminder, b->leaveReminder != 0);
}
void DelegateRead(HWND dialog, void* block) {
    auto* b = static_cast<DelegateBlock*>(block);
    HWND box = GetDlgItem(dialog, kDelegateTo);
    const LRESULT sel = SendMessageA(box, CB_GETCURSEL, 0, 0);
    char name[CVNWORLD_LOGIN_SIZE] = "";
    // Goes from the selection to the stored user id and from there to the login name. With an
    // empty list the selection is negative, the lookup is skipped and b->to keeps what the caller
    // put there.
    if (sel >= 0 && USER_NAME(static_cast<int32_t>(SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0)), name))
        b->to = name;
    b->notify = Checked(dialog, kNotifyMail) ? 1 : 0;
    b->leaveReminder = Checked(dialog, kLeaveReminder) ? 1 : 0;
}
constexpr Form kDelegate{"Delegate", 10, DelegateSet, DelegateRead, nullptr};

// SEARCHDESC

void SearchSet(HWND dialog, void* block) {
    auto* b = static_cast<SearchDescBlock*>(block);
    SetRange(dialog, b->from, b->to);
    // Only the value 1 disables the dates. They are still filled in above and read back on OK, so
    // a disabled range passes through the controls.
    EnableWindow(GetDlgItem(dialog, kFromDate), b->noRange != 1);
    EnableWindow(GetDlgItem(dialog, kToDate), b->noRange != 1);
    SendDlgItemMessageA(dialog, kSearchText, EM_LIMITTEXT, kSearchTextMax, 0);
    // EM_LIMITTEXT limits what the user types, not text set by the program, so a longer string is
    // cut to 79 characters here.
    SetDlgItemTextA(dialog, kSearchText, b->text.substr(0, kSearchTextMax).c_str());
}
void SearchRead(HWND dialog, void* block) {
    auto* b = static_cast<SearchDescBlock*>(block);
    b->from = GetDateField(dialog, kFromDate);
    b->to = GetDateField(dialog, kToDate);
    // 79 characters and the closing zero, which matches the limit set on the edit control.
    char text[kSearchTextMax + 1] = "";
    GetDlgItemTextA(dialog, kSearchText, text, sizeof text);
    b->text = text;
}
constexpr Form kSearch{"Search", 11, SearchSet, SearchRead, nullptr};

// FINDFREE

void FindFreeSet(HWND dialog, void* block) {
    auto* b = static_cast<FreeTimeRequest*>(block);
    SetRange(dialog, b->from, b->to);
    SetDlgItemInt(dialog, kFreeMinutes, b->minutes, FALSE);
    Check(dialog, kWorkingWeek, b->workingWeekOnly != 0);
    Check(dialog, kWorkingDay, b->workingHoursOnly != 0);
}
void FindFreeRead(HWND dialog, void* block) {
    auto* b = static_cast<FreeTimeRequest*>(block);
    b->from = GetDateField(dialog, kFromDate);
    b->to = GetDateField(dialog, kToDate);
    // GetNumber limits the length to 0 to 65535 minutes; an empty box asks for 0.
    b->minutes = GetNumber(dialog, kFreeMinutes);
    b->workingWeekOnly = Checked(dialog, kWorkingWeek) ? 1 : 0;
    b->workingHoursOnly = Checked(dialog, kWorkingDay) ? 1 : 0;
}
constexpr Form kFindFree{"FindFree", 12, FindFreeSet, FindFreeRead, nullptr};

// FOUNDFREE: shown only; its two further buttons answer 2 and 3.

void FoundSet(HWND dialog, void* block) {
    // The block arrives as const from FoundFreeDialog and Run casts that away, so this form must
    // only read it.
    const auto* b = static_cast<const FoundFreeBlock*>(block);
    char text[CVN_TEXT_MAX] = "";
    std::snprintf(text, sizeof text, "%d", b->minutes);
    SetDlgItemTextA(dialog, kFoundMinutes, text);
    // One buffer serves all three fields. That works because SetDlgItemTextA hands the text to the
    // control before the next call overwrites it.
    SetDlgItemTextA(dialog, kFoundStart, STRTIME(b->start, text));
    SetDlgItemTextA(dialog, kFoundDate, STRDATE(static_cast<int32_t>(b->date), text, DATE_FORM_LONG));
}
bool FoundCommand(HWND dialog, int id, int) {
    if (id != kFindNext && id != kNextDay) return false;
    // Ends the dialog without End, which takes only a form's usual result. The form keeps no
    // property, so popping the help context is all there is to undo.
    PopHelp();
    EndDialog(dialog, id == kFindNext ? kFoundFindNext : kFoundNextDay);
    return true;
}
// OK and Cancel still go through FormProc, and their 1 and 0 equal kFoundSet and kFoundDontSet.
constexpr Form kFoundFree{nullptr, 28, FoundSet, nullptr, FoundCommand};

// GETDATERANGE, GETAPPRANGE, GETTODORANGE

void RangeSet(HWND dialog, void* block) {
    auto* b = static_cast<DateRangeBlock*>(block);
    SetRange(dialog, b->from, b->to);
}
void RangeRead(HWND dialog, void* block) {
    auto* b = static_cast<DateRangeBlock*>(block);
    b->from = GetDateField(dialog, kFromDate);
    b->to = GetDateField(dialog, kToDate);
}
void TaskRangeSet(HWND dialog, void* block) {
    // Dates are handled as in the plain range dialogs; only the choice between commencement and
    // completion is added.
    RangeSet(dialog, block);
    const bool completion = static_cast<DateRangeBlock*>(block)->byCompletion != 0;
    // Checks one button and clears the other. The two ids must stay the ends of an unbroken run,
    // here 110 to 111.
    CheckRadioButton(dialog, kByCommencement, kByCompletion, completion ? kByCompletion : kByCommencement);
}
void TaskRangeRead(HWND dialog, void* block) {
    RangeRead(dialog, block);
    static_cast<DateRangeBlock*>(block)->byCompletion = Checked(dialog, kByCompletion) ? 1 : 0;
}
constexpr Form kDateRange{"DateRange", 30, RangeSet, RangeRead, nullptr};
// Shares the property name "Range" with kTaskRange. Properties belong to a window, so two dialogs
// with the same name do not see each other's block.
constexpr Form kAppRange{"Range", 34, RangeSet, RangeRead, nullptr};
constexpr Form kTaskRange{"Range", 35, TaskRangeSet, TaskRangeRead, nullptr};

// SELECTDATE

void DateSet(HWND dialog, void* block) { SetDateField(dialog, kViewDate, *static_cast<uint32_t*>(block)); }
// The block of this dialog is the bare date itself, with no struct around it.
void DateRead(HWND dialog, void* block) { *static_cast<uint32_t*>(block) = GetDateField(dialog, kViewDate); }
constexpr Form kSelectDate{"Date", 36, DateSet, DateRead, nullptr};

// Runs the template modally and does not return until EndDialog has been called, which is why
// callers may pass blocks from their own stack.
int Run(HWND owner, const char* templateName, DLGPROC proc, const void* block) {
    const INT_PTR r = DialogBoxParamA(ItemsInstance(), templateName, owner, proc,
                                      reinterpret_cast<LPARAM>(const_cast<void*>(block)));
    // DialogBoxParamA answers -1 when the dialog cannot be created; callers see that as 0, the
    // same as Cancel.
    return r < 0 ? 0 : static_cast<int>(r);
}

}  // namespace

extern "C" {
// A dialog procedure has no parameter for a form, so each dialog needs its own callback to bind
// one. A new dialog needs a Form, a callback here and a function that calls Run.
INT_PTR CALLBACK ALARM(HWND d, UINT m, WPARAM w, LPARAM l) { return FormProc(kAlarm, d, m, w, l); }
INT_PTR CALLBACK RESCHEDULE(HWND d, UINT m, WPARAM w, LPARAM l) { return FormProc(kReschedule, d, m, w, l); }
INT_PTR CALLBACK DELEGATE(HWND d, UINT m, WPARAM w, LPARAM l) { return FormProc(kDelegate, d, m, w, l); }
INT_PTR CALLBACK SEARCHDESC(HWND d, UINT m, WPARAM w, LPARAM l) { return FormProc(kSearch, d, m, w, l); }
INT_PTR CALLBACK FINDFREE(HWND d, UINT m, WPARAM w, LPARAM l) { return FormProc(kFindFree, d, m, w, l); }
INT_PTR CALLBACK FOUNDFREE(HWND d, UINT m, WPARAM w, LPARAM l) { return FormProc(kFoundFree, d, m, w, l); }
INT_PTR CALLBACK GETDATERANGE(HWND d, UINT m, WPARAM w, LPARAM l) { return FormProc(kDateRange, d, m, w, l); }
INT_PTR CALLBACK GETAPPRANGE(HWND d, UINT m, WPARAM w, LPARAM l) { return FormProc(kAppRange, d, m, w, l); }
INT_PTR CALLBACK GETTODORANGE(HWND d, UINT m, WPARAM w, LPARAM l) { return FormProc(kTaskRange, d, m, w, l); }
INT_PTR CALLBACK SELECTDATE(HWND d, UINT m, WPARAM w, LPARAM l) { return FormProc(kSelectDate, d, m, w, l); }
}

int AlarmDialog(HWND owner, AlarmBlock* b) { return Run(owner, "ALARM", ALARM, b); }
int RescheduleDialog(HWND owner, RescheduleBlock* b) { return Run(owner, "RESCHEDULE", RESCHEDULE, b); }
int DelegateDialog(HWND owner, DelegateBlock* b) { return Run(owner, "DELEGATE", DELEGATE, b); }
int SearchDescDialog(HWND owner, SearchDescBlock* b) { return Run(owner, "SEARCHDESC", SEARCHDESC, b); }
// The template name differs from that of the callback here, and also in DateRangeDialog; the
// string must match the resource.
int FindFreeDialog(HWND owner, FreeTimeRequest* b) { return Run(owner, "FINDFREETIME", FINDFREE, b); }
int FoundFreeDialog(HWND owner, const FoundFreeBlock& b) { return Run(owner, "FOUNDFREE", FOUNDFREE, &b); }
int DateRangeDialog(HWND owner, DateRangeBlock* b) { return Run(owner, "DATERANGE", GETDATERANGE, b); }
// The caller names the template, so the ordinary and the copy variant share one form. Both
// templates need the date controls 100 and 103.
int AppRangeDialog(HWND owner, const char* templateName, DateRangeBlock* b) {
    return Run(owner, templateName, GETAPPRANGE, b);
}
int TaskRangeDialog(HWND owner, const char* templateName, DateRangeBlock* b) {
    return Run(owner, templateName, GETTODORANGE, b);
}
int SelectDateDialog(HWND owner, uint32_t* date) { return Run(owner, "SELECTDATE", SELECTDATE, date); }

}  // namespace timemgr
