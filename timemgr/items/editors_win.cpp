// The appointment and task editors (editors_win.h).
#include "timemgr/items/editors_win.h"

#include "platform/cvntools.h"
#include "timemgr/items/contacttalk_win.h"
#include "timemgr/items/editfields_win.h"
#include "timemgr/items/links_win.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/logic/editrules.h"
#include "timemgr/items/priority_win.h"
#include "timemgr/items/smalldlg_win.h"
#include "timemgr/items/typelist_win.h"

namespace timemgr {

namespace {

// Runs the appointment and task dialogs on a working copy of the caller's block. RunOnCopy makes
// the copy and passes it with the calendar as the dialog's init parameter; the init handlers hang
// both on the window as properties, where later messages find them. Times, alarm, link and members
// go into the copy as they change, and the fields are read from the controls at OK. EndEditor
// closes the dialog, and its result decides how much RunOnCopy hands back.
constexpr DWORD kHelpAppointment = 1, kHelpTask = 2;
constexpr UINT kPassesMidnight = 2964;
constexpr char kTaskProp[] = "Todo";
constexpr int kPriorityControl = 270;

// What an editor is run on: its block and the calendar whose types it shows.
template <class Block>
struct EditorRun {
    Block* block;
    HAPPDB calendar;
};

int MemberCount(const std::vector<uint8_t>& list) {
    // A list too short for its fixed part, the empty one included, has no count to read and stands
    // for no members.
    if (list.size() < AppUserList::kFixed) return 0;
    const size_t count = codec::get<AppUserList::Count>(list.data());
    // The stored count is believed only when the list is long enough to hold that many entries;
    // otherwise it counts as 0.
    return AppUserList::SizeFor(count) <= list.size() ? static_cast<int>(count) : 0;
}

// Either identity alone makes a link. OK derives the linked flag from this test, not from the tick
// box.
bool LinkHasContact(const LinkBytes& link) {
    return codec::get<ContactLinkBlock::RecordId>(link.data()) != 0 ||
           codec::get<ContactLinkBlock::ContactId>(link.data()) != 0;
}

void ShowNames(HWND dialog, const char* setBy, const char* forUser) {
    SetDlgItemTextA(dialog, kEdSetBy, setBy);
    SetDlgItemTextA(dialog, kEdFor, forUser);
}

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void ShowLinked(HWND dialog, bool linked) { Check(dialog, kEdLinked, linked); }

// Linked...: a linked item is relinked only after the question. Link adds
// the contact's details to the text and tells the contact program; Unlink
// clears the link's identities.
template <class Block>
void OnLinked(HWND dialog, Block* b) {
    const bool wasLinked = b->linked != 0;
    if (wasLinked && !DlgAskRelink(dialog)) {
        // The click may already have changed the tick, so it is set back to match the unchanged
        // link.
        ShowLinked(dialog, true);
        return;
    }
    switch (DlgLinkContact(dialog, &b->link)) {
    case 1: {
        b->linked = 1;
        // Taken from the control, not from the block, whose text is not updated until OK; what the
        // user has typed so far would be lost otherwise.
        std::string text = GetItemText(dialog);
        AppAppendContactText(&text);
        SetItemText(dialog, text);
        DdePokeTimeLink();
        break;
    }
    case 2:
        b->linked = 0;
        // Both identities have to go: if one stayed, LinkHasContact would turn the linked flag on
        // again at OK.
        codec::put<ContactLinkBlock::RecordId>(b->link.data(), 0);
        codec::put<ContactLinkBlock::ContactId>(b->link.data(), 0);
        break;
    default: break;
    }
    ShowLinked(dialog, b->linked != 0);
}

template <class Block>
void OnGroup(HWND dialog, Block* b) {
    SelectMembersDialog(dialog, &b->members, false);
    // The tick follows the member list after the dialog, not the click, so a group left without
    // members shows unticked.
    Check(dialog, kEdGroup, MemberCount(b->members) > 0);
}

// WM_MEASUREITEM and WM_DRAWITEM of the type box.
INT_PTR OnTypeBoxItem(HWND dialog, UINT msg, LPARAM lParam) {
    if (msg == WM_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // FALSE leaves other owner-drawn controls to the default handling. This message can arrive
        // before WM_INITDIALOG, so the branch must not rely on the block or the calendar.
        if (m->CtlID != static_cast<UINT>(kEdType)) return FALSE;
        TypeListMeasure(m);
        return TRUE;
    }
    auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (d->CtlID != static_cast<UINT>(kEdType)) return FALSE;
    TypeListDraw(EditorCalendar(dialog), d);
    return TRUE;
}

// ------------------------------------------------------------ appointment

AppEditBlock* AppBlock(HWND dialog) { return static_cast<AppEditBlock*>(GetPropA(dialog, kBlockProp)); }

// These point into the working copy, so OnTimeNotice changes the block directly and b->start is
// current as soon as it returns.
TimeWords AppTimes(AppEditBlock* b) { return {&b->start, &b->length, &b->end}; }

void AppOnInit(HWND dialog, const EditorRun<AppEditBlock>* run) {
    CENTRECHILDWINDOW(dialog);
    // Paired with the PopHelp in EndEditor; a way of closing the dialog that went round EndEditor
    // would leave the context on the stack.
    PushHelp(kHelpAppointment);
    AppEditBlock* b = run->block;
    // Set before the type box is filled, because drawing its entries takes the calendar from these
    // properties.
    KeepEditorProps(dialog, kBlockProp, b, run->calendar);
    FillTypeBox(dialog, kEdType, b->type);
    SetDateField(dialog, kEdDate, b->date);
    SetTimeField(dialog, kEdFrom, b->start);
    SetTimeField(dialog, kEdTo, b->end);
    Check(dialog, kEdAlarm, b->alarm != 0);
    // The uint16_t cast stops a negative value from widening to 32 bits: -1 shows as 65535, and
    // the int16_t cast in AppOnOk makes it -1 again.
    SetDlgItemInt(dialog, kEdLead, static_cast<uint16_t>(b->lead), FALSE);
    SetItemText(dialog, b->text);
    Check(dialog, b->confirmed ? kEdConfirmed : kEdTentative, true);
    ShowLinked(dialog, b->linked != 0);
    FillLengthBoxes(dialog, b->lengthUnit, b->length);
    Check(dialog, kEdGroup, AppEditIsGroup(*b) > 0);
    EnableAlarm(dialog, b->start, b->alarm != 0);
    ShowNames(dialog, b->setBy, b->forUser);
    if (b->readOnly) EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
}

// Reads the controls into the working copy. Link and members are not read here, as their buttons
// have already changed them; the linked flag is worked out anew from the link.
void AppOnOk(HWND dialog, AppEditBlock* b) {
    b->date = GetDateField(dialog, kEdDate);
    b->start = GetTimeField(dialog, kEdFrom);
    b->length = GetLengthField(dialog);
    b->end = GetTimeField(dialog, kEdTo);
    b->alarm = Checked(dialog, kEdAlarm) ? 1 : 0;
    b->lead = static_cast<int16_t>(GetDlgItemInt(dialog, kEdLead, nullptr, FALSE));
    b->confirmed = Checked(dialog, kEdConfirmed) ? 1 : 0;
    b->type = static_cast<uint16_t>(GetTypeBox(dialog, kEdType));
    b->text = GetItemText(dialog);
    b->linked = LinkHasContact(b->link) ? 1 : 0;
}

// The properties go first, while the window is still there. The result becomes the return value of
// DialogBoxParamA, where RunOnCopy takes 1 alone as OK.
void EndEditor(HWND dialog, const char* prop, int result) {
    DropEditorProps(dialog, prop);
    PopHelp();
    EndDialog(dialog, result);
}

INT_PTR AppOnCommand(HWND dialog, int id, int code) {
    AppEditBlock* b = AppBlock(dialog);
    if (!b) {
        // Without a block OK and Cancel still close the dialog, but no control is read.
        if (id == IDOK || id == IDCANCEL) EndEditor(dialog, kBlockProp, id == IDOK ? 1 : 0);
        return TRUE;
    }
    if (OnTimeNotice(dialog, id, code, AppTimes(b))) {
        // OnTimeNotice has just stored the new start, and whether an alarm is possible depends on
        // it.
        if (id == kEdFrom && code == EN_CHANGE) EnableAlarm(dialog, b->start, b->alarm != 0);
        return TRUE;
    }
    switch (id) {
    case kEdAlarm:
        if (code != BN_CLICKED) return FALSE;
        // Stored at the click and not left until OK, because a later change of From passes
        // b->alarm to EnableAlarm.
        b->alarm = Checked(dialog, kEdAlarm) ? 1 : 0;
        EnableAlarm(dialog, GetTimeField(dialog, kEdFrom), b->alarm != 0);
        return TRUE;
    case kEdGroup: OnGroup(dialog, b); return TRUE;
    case kEdLinked: OnLinked(dialog, b); return TRUE;
    case kEdHelp: ShowHelp(kHelpAppointment); return TRUE;
    case IDOK:
        AppOnOk(dialog, b);
        // By now the working copy holds the new values, but the dialog stays open and the next OK
        // reads the controls again. A Cancel after this still drops the date, times and text.
        if (PassesMidnight({b->start, b->length, b->end})) {  // never cut the end without a word
            FrameReportError(kPassesMidnight);
            SetFocus(GetDlgItem(dialog, kEdLength));
            return TRUE;
        }
        EndEditor(dialog, kBlockProp, 1);
        return TRUE;
    case IDCANCEL: EndEditor(dialog, kBlockProp, 0); return TRUE;
    default: return FALSE;
    }
}

// ------------------------------------------------------------------ task

TaskEditBlock* TaskBlock(HWND dialog) { return static_cast<TaskEditBlock*>(GetPropA(dialog, kTaskProp)); }

void TaskOnInit(HWND dialog, const EditorRun<TaskEditBlock>* run) {
    CENTRECHILDWINDOW(dialog);
    PushHelp(kHelpTask);
    TaskEditBlock* b = run->block;
    // The task block hangs under its own property name, so the same name must be given to
    // EndEditor and used in TaskBlock.
    KeepEditorProps(dialog, kTaskProp, b, run->calendar);
    FillTypeBox(dialog, kEdType, b->type);
    SetDateField(dialog, kEdDate, b->commencement);
    SetDateField(dialog, kEdEndDate, b->completion);
    SetItemText(dialog, b->text);
    Check(dialog, b->confirmed ? kEdConfirmed : kEdTentative, true);
    HWND priority = GetDlgItem(dialog, kPriorityControl);
    SendMessageA(priority, PRM_SETRANGE, 0, MAKELPARAM(1, 4));
    // The block counts priorities from 0 and the control from 1, so 0 shows as 1 and 3 as 4.
    // TaskOnOk goes back through PriorityStored.
    SendMessageA(priority, PRM_SETVALUE, static_cast<WPARAM>(PriorityShown(b->priority)), 0);
    SendMessageA(priority, PRM_SETLETTERS, b->priorityLetters, 0);
    ShowLinked(dialog, b->linked != 0);
    Check(dialog, kEdGroup, TaskEditIsGroup(*b) > 0);
    ShowNames(dialog, b->setBy, b->forUser);
    if (b->readOnly) EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
}

void TaskOnOk(HWND dialog, TaskEditBlock* b) {
    b->commencement = GetDateField(dialog, kEdDate);
    b->completion = GetDateField(dialog, kEdEndDate);
    b->confirmed = Checked(dialog, kEdConfirmed) ? 1 : 0;
    b->type = static_cast<uint16_t>(GetTypeBox(dialog, kEdType));
    b->priority = PriorityStored(static_cast<int>(SendDlgItemMessageA(dialog, kPriorityControl, PRM_GETVALUE, 0, 0)));
    b->text = GetItemText(dialog);
    b->linked = LinkHasContact(b->link) ? 1 : 0;
}

INT_PTR TaskOnCommand(HWND dialog, int id, int code) {
    TaskEditBlock* b = TaskBlock(dialog);
    if (!b) {
        if (id == IDOK || id == IDCANCEL) EndEditor(dialog, kTaskProp, id == IDOK ? 1 : 0);
        return TRUE;
    }
    switch (id) {
    case kEdGroup: OnGroup(dialog, b); return TRUE;
    case kEdLinked: OnLinked(dialog, b); return TRUE;
    case kEdHelp: ShowHelp(kHelpTask); return TRUE;
    case IDOK:
        // A task has dates but no times of day, so OK needs no midnight check and closes at once.
        TaskOnOk(dialog, b);
        EndEditor(dialog, kTaskProp, 1);
        return TRUE;
    case IDCANCEL: EndEditor(dialog, kTaskProp, 0); return TRUE;
    default: (void)code; return FALSE;
    }
}

}  // namespace

// Gives the number of members, not just yes or no; 0 also stands for a list whose count does not
// fit its size.
int AppEditIsGroup(const AppEditBlock& block) { return MemberCount(block.members); }
int TaskEditIsGroup(const TaskEditBlock& block) { return MemberCount(block.members); }

extern "C" INT_PTR CALLBACK GETAPPOINT(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // The parameter is the EditorRun on RunOnCopy's stack. It stays valid because the dialog is
    // modal and RunOnCopy waits for it.
    case WM_INITDIALOG: AppOnInit(dialog, reinterpret_cast<const EditorRun<AppEditBlock>*>(lParam)); return TRUE;
    case WM_COMMAND: return AppOnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MEASUREITEM:
    case WM_DRAWITEM: return OnTypeBoxItem(dialog, msg, lParam);
    default: return FALSE;
    }
}

extern "C" INT_PTR CALLBACK GETTODO(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: TaskOnInit(dialog, reinterpret_cast<const EditorRun<TaskEditBlock>*>(lParam)); return TRUE;
    case WM_COMMAND: return TaskOnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MEASUREITEM:
    case WM_DRAWITEM: return OnTypeBoxItem(dialog, msg, lParam);
    default: return FALSE;
    }
}

namespace {

// The editor works on a copy: OK hands all of it back, Cancel only what
// the buttons changed at once (the link and the member list).
template <class Block>
int RunOnCopy(HWND owner, HAPPDB calendar, Block* block, const char* name, DLGPROC proc) {
    // A full copy, text and member list included, so edits cannot reach the caller's block before
    // the dialog has ended.
    Block work = *block;
    EditorRun<Block> run{&work, calendar};
    // A dialog that could not be created does not answer 1 and so counts as Cancel; the copy is
    // then unchanged, and handing parts of it back alters nothing.
    const bool ok = DialogBoxParamA(ItemsInstance(), name, owner, proc, reinterpret_cast<LPARAM>(&run)) == 1;
    if (ok) {
        *block = std::move(work);
        return 1;
    }
    block->link = work.link;
    block->linked = work.linked;
    block->members = std::move(work.members);
    return 0;
}

}  // namespace

int AppEditorRun(HWND owner, HAPPDB calendar, AppEditBlock* block) {
    // Template, procedure and block type must belong together. The procedure casts the init
    // parameter to its own EditorRun type, and the compiler cannot notice a mismatch.
    return RunOnCopy(owner, calendar, block, "APPOINTMENT", GETAPPOINT);
}

int TaskEditorRun(HWND owner, HAPPDB calendar, TaskEditBlock* block) {
    return RunOnCopy(owner, calendar, block, "TODO", GETTODO);
}

}  // namespace timemgr
