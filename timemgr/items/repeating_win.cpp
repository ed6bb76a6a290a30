// The repeating-appointment editor (REPEATING, REPEATINGAPPOINT) and its
// four rule pages 520-523, built at the placeholder 999 (editors_win.h).
#include <cstdio>

#include "common/textload.h"
#include "timemgr/items/calfiles_win.h"
#include "platform/cvntools.h"
#include "timemgr/items/editfields_win.h"
#include "timemgr/items/editors_win.h"
#include "timemgr/items/logic/editrules.h"
#include "timemgr/items/tabpages_win.h"
#include "timemgr/items/typelist_win.h"

namespace timemgr {

namespace {

constexpr DWORD kHelpEditor = 1, kHelpButton = 59;
constexpr UINT kShowKindPage = WM_USER + 1;  // posted once the editor is up
// The order of the ids matters. A kind button is kKindFirst plus the rule kind, and OnInit adds
// the stored end kind to kEndCount, so 130, 131 and 132 must stay in the order of end kinds 0, 1
// and 2.
enum RepeatControl : int {
    kKindFirst = 170, kKindLast = 173, kEndCount = 130, kEndDateKind = 131, kEndForever = 132, kCount = 133,
    kCountUnit = 134, kWeekends = 135,
};
// Texts of the editor's lists.
constexpr UINT kUnitTexts = 2400, kWeekendTexts = 2450;
constexpr UINT kRepeatDayFault = 2960, kRepeatYearDayFault = 2961, kRepeatCountFault = 2962;

// One page's combo box: its id, the first text and the count.
struct PageList {
    int id;
    UINT firstText;
    int count;
};

// The editor's state: the block, the calendar, the pages and the page shown.
struct RepeatState {
    // Points at the working copy in RepeatEditorRun, not at the caller's block, so changes made
    // while the editor is open are lost on Cancel.
    RepeatEditBlock* block = nullptr;
    HAPPDB calendar = 0;
    // MakePages fills the first four, indexed by rule kind. The fifth keeps its default values;
    // the array is handed to the tab page calls without a count.
    TabPageEntry pages[5];
    int shown = -1;
};
constexpr char kStateProp[] = "RepeatState";

RepeatState* StateOf(HWND dialog) { return static_cast<RepeatState*>(GetPropA(dialog, kStateProp)); }
// The pages reach the block through this property and not through the state, which lets OnOk point
// them at another block for a moment.
RepeatEditBlock* BlockOf(HWND dialog) { return static_cast<RepeatEditBlock*>(GetPropA(dialog, kBlockProp)); }

void FillList(HWND dialog, int id, UINT first, int count, int selected) {
    HWND box = GetDlgItem(dialog, id);
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TextLoad(first + static_cast<UINT>(i))));
    // A stored value outside the list selects the first entry. Since ListChoice reads back the
    // bare index, the order of the texts is the meaning of the stored number.
    SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(selected >= 0 && selected < count ? selected : 0), 0);
}

uint16_t ListChoice(HWND dialog, int id) {
    const LRESULT sel = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers a negative number when nothing is selected; that is stored as the first
    // entry.
    return static_cast<uint16_t>(sel < 0 ? 0 : sel);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// ----------------------------------------------------------------- pages

constexpr PageList kDailyStep{501, 2660, 14}, kWeeklyDay{502, 2680, 13}, kWeeklyStep{503, 2700, 8};
constexpr UINT kNthTexts = 2720, kKindTexts = 2740;

// The day-or-nth half of the monthly and yearly pages.
struct ByNthControls {
    int byDay, byNth, day, nth, kind;
};
constexpr ByNthControls kMonthly{504, 505, 506, 507, 508}, kYearly{510, 511, 512, 513, 514};

void EnableByNth(HWND dialog, const ByNthControls& c) {
    // Reads the button rather than the block, so it serves both the first filling and a later
    // click.
    const bool nth = Checked(dialog, c.byNth);
    EnableWindow(GetDlgItem(dialog, c.day), !nth);
    EnableWindow(GetDlgItem(dialog, c.nth), nth);
    EnableWindow(GetDlgItem(dialog, c.kind), nth);
}

void InitByNth(HWND dialog, const ByNthControls& c, uint16_t byNth, uint16_t day, uint16_t nth, uint16_t kind) {
    Check(dialog, c.byNth, byNth != 0);
    Check(dialog, c.byDay, byNth == 0);
    SetDlgItemInt(dialog, c.day, day, FALSE);
    FillList(dialog, c.nth, kNthTexts, 6, nth);
    FillList(dialog, c.kind, kKindTexts, 10, kind);
    // Has to follow the two Check calls, because it enables the fields by the state of the
    // buttons.
    EnableByNth(dialog, c);
}

// Both halves are stored, the disabled one too, so the values of the choice not taken are kept. An
// empty or unreadable day field reads as 0.
void StoreByNth(HWND dialog, const ByNthControls& c, uint16_t* byNth, uint16_t* day, uint16_t* nth, uint16_t* kind) {
    *byNth = Checked(dialog, c.byNth) ? 1 : 0;
    *day = static_cast<uint16_t>(GetDlgItemInt(dialog, c.day, nullptr, FALSE));
    *nth = ListChoice(dialog, c.nth);
    *kind = ListChoice(dialog, c.kind);
}

INT_PTR ByNthCommand(HWND dialog, const ByNthControls& c, WPARAM wParam) {
    const int id = LOWORD(wParam);
    // A click on one of the two buttons is used up here; for another control the answer 0 says
    // that it was not handled.
    if (id != c.byDay && id != c.byNth) return 0;
    EnableByNth(dialog, c);
    return 1;
}

// A page procedure is called with the editor's own window, so page controls and editor controls
// are looked up in one dialog and their ids must differ. Like the other pages, it writes to the
// block on TABPAGE_STORE and not as the user changes a field.
INT_PTR RepeatDailyPage(HWND dialog, UINT msg, WPARAM, LPARAM) {
    RepeatEditBlock* b = BlockOf(dialog);
    if (!b) return 0;
    if (msg == WM_INITDIALOG) {
        FillList(dialog, kDailyStep.id, kDailyStep.firstText, kDailyStep.count, b->dailyStep);
        return 1;
    }
    if (msg == TABPAGE_STORE) b->dailyStep = ListChoice(dialog, kDailyStep.id);
    return 0;
}

INT_PTR RepeatWeeklyPage(HWND dialog, UINT msg, WPARAM, LPARAM) {
    RepeatEditBlock* b = BlockOf(dialog);
    if (!b) return 0;
    if (msg == WM_INITDIALOG) {
        FillList(dialog, kWeeklyDay.id, kWeeklyDay.firstText, kWeeklyDay.count, b->weeklyDay);
        FillList(dialog, kWeeklyStep.id, kWeeklyStep.firstText, kWeeklyStep.count, b->weeklyStep);
        return 1;
    }
    if (msg == TABPAGE_STORE) {
        b->weeklyDay = ListChoice(dialog, kWeeklyDay.id);
        b->weeklyStep = ListChoice(dialog, kWeeklyStep.id);
    }
    return 0;
}

INT_PTR RepeatMonthlyPage(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    RepeatEditBlock* b = BlockOf(dialog);
    if (!b) return 0;
    switch (msg) {
    case WM_INITDIALOG:
        InitByNth(dialog, kMonthly, b->monthlyByNth, b->monthlyDay, b->monthlyNth, b->monthlyKind);
        FillList(dialog, 509, 2760, 12, b->monthlyStep);
        return 1;
    case TABPAGE_STORE:
        StoreByNth(dialog, kMonthly, &b->monthlyByNth, &b->monthlyDay, &b->monthlyNth, &b->monthlyKind);
        // The step is stored as the list index, one less than the number of months, as MakeRun's
        // W4 + 1 expects.
        b->monthlyStep = ListChoice(dialog, 509);
        return 0;
    case WM_COMMAND: return ByNthCommand(dialog, kMonthly, wParam);
    default: return 0;
    }
}

INT_PTR RepeatYearlyPage(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    RepeatEditBlock* b = BlockOf(dialog);
    if (!b) return 0;
    switch (msg) {
    case WM_INITDIALOG:
        InitByNth(dialog, kYearly, b->yearlyByNth, b->yearlyDay, b->yearlyNth, b->yearlyKind);
        FillList(dialog, 515, 2780, 14, b->yearlyMonth);
        FillList(dialog, 516, 2800, 4, b->yearlyStep);
        return 1;
    case TABPAGE_STORE:
        StoreByNth(dialog, kYearly, &b->yearlyByNth, &b->yearlyDay, &b->yearlyNth, &b->yearlyKind);
        b->yearlyMonth = ListChoice(dialog, 515);
        b->yearlyStep = ListChoice(dialog, 516);
        return 0;
    case WM_COMMAND: return ByNthCommand(dialog, kYearly, wParam);
    default: return 0;
    }
}

void MakePages(RepeatState* s) {
    // The order is that of the rule kinds: ShowKind uses the kind as the index here, and the
    // page's template is 520 plus the kind.
    const TabPageProc procs[4] = {RepeatDailyPage, RepeatWeeklyPage, RepeatMonthlyPage, RepeatYearlyPage};
    for (int i = 0; i < 4; ++i) {
        s->pages[i].proc = procs[i];
        s->pages[i].templateId = static_cast<WORD>(520 + i);
    }
}

// ---------------------------------------------------------------- editor

void EnableEnd(HWND dialog) {
    const bool count = Checked(dialog, kEndCount);
    EnableWindow(GetDlgItem(dialog, kCount), count);
    EnableWindow(GetDlgItem(dialog, kCountUnit), count);
    EnableWindow(GetDlgItem(dialog, kEdEndDate), Checked(dialog, kEndDateKind));
}

void OnInit(HWND dialog, RepeatState* s) {
    CENTRECHILDWINDOW(dialog);
    PushHelp(kHelpEditor);
    RepeatEditBlock* b = s->block;
    KeepEditorProps(dialog, kBlockProp, b, s->calendar);
    // Both properties are set before the fields are filled, since filling an edit field sends
    // notices back to this dialog, and OnCommand finds its state and block through them.
    SetPropA(dialog, kStateProp, s);
    FillTypeBox(dialog, kEdType, b->type);
    SetDateField(dialog, kEdDate, b->firstDate);
    SetDateField(dialog, kEdEndDate, b->endDate);
    SetTimeField(dialog, kEdFrom, b->start);
    SetTimeField(dialog, kEdTo, b->end);
    SetItemText(dialog, b->text);
    FillLengthBoxes(dialog, b->lengthUnit, b->length);
    FillList(dialog, kCountUnit, kUnitTexts, 5, b->unit);
    SetDlgItemInt(dialog, kCount, b->count, FALSE);
    // An end kind above kEndNone is shown as no end. EnableEnd comes after this because it reads
    // the buttons.
    Check(dialog, kEndCount + (b->endKind <= kEndNone ? b->endKind : kEndNone), true);
    EnableEnd(dialog);
    FillList(dialog, kWeekends, kWeekendTexts, 4, b->weekends);
    PostMessageA(dialog, kShowKindPage, 0, 0);
}

void ShowKind(HWND dialog, RepeatState* s, int kind) {
    // Clicking the shown kind again must not rebuild its page, as that would fill the fields from
    // the block and lose what was typed.
    if (kind == s->shown) return;
    DlgShowTabPage(0, dialog, s->shown, s->pages);
    // Set before the new page is shown, so that messages arriving meanwhile go through ToPage to
    // the new page's procedure.
    s->shown = kind;
    DlgShowTabPage(1, dialog, kind, s->pages);
}

void EndEditor(HWND dialog, RepeatState* s, int result) {
    DropEditorProps(dialog, kBlockProp);
    // Removing the property only detaches the pointer; the state itself lives in RepeatEditorRun.
    // PopHelp answers the PushHelp of OnInit, so each way out has to come through here.
    RemovePropA(dialog, kStateProp);
    PopHelp();
    if (s) {
        DlgFreeTabPages(s->pages);
        s->shown = -1;
    }
    EndDialog(dialog, result);
}

// The rule as OK would store it; a rule that cannot happen is refused with
// the field named, and the editor stays open.
bool RuleAcceptable(HWND dialog, const RepeatEditBlock& b, int kind, int endKind, int count) {
    // The page's values come from the edited copy. The kind, end kind and count are passed apart
    // because OnOk has not yet put them into it.
    RepeatRuleFields r;
    r.kind = kind;
    r.endKind = endKind;
    r.count = count;
    r.monthlyByNth = b.monthlyByNth;
    r.monthlyDay = b.monthlyDay;
    r.yearlyByNth = b.yearlyByNth;
    r.yearlyDay = b.yearlyDay;
    r.yearlyMonth = b.yearlyMonth;
    switch (CheckRepeatRule(r)) {
    case RepeatFault::kNone: return true;
    case RepeatFault::kMonthlyDay: FrameReportError(kRepeatDayFault); return false;
    case RepeatFault::kYearlyDay: FrameReportError(kRepeatYearDayFault); return false;
    case RepeatFault::kCount: FrameReportError(kRepeatCountFault); return false;
    }
    return false;
}

void OnOk(HWND dialog, RepeatState* s) {
    RepeatEditBlock* b = s->block;
    // The shown page stores into a copy first, so that a refused rule
    // writes nothing.
    RepeatEditBlock edited = *b;
    // The page procedures write to whatever block the property holds. It points at the local copy
    // just for the store call and is set back before any return, as the copy dies with this
    // function.
    SetPropA(dialog, kBlockProp, &edited);
    if (s->shown >= 0 && s->pages[s->shown].proc) s->pages[s->shown].proc(dialog, TABPAGE_STORE, 0, 0);
    SetPropA(dialog, kBlockProp, b);
    // Yearly stands unless one of the buttons is found checked; the button's distance from
    // kKindFirst is the kind.
    int kind = kRuleYearly;
    for (int k = 0; k <= 3; ++k)
        if (Checked(dialog, kKindFirst + k)) kind = k;
    const int endKind = Checked(dialog, kEndCount) ? kEndDuration : Checked(dialog, kEndDateKind) ? kEndDate : kEndNone;
    // Kept as an int so that the check sees the number as typed: in 16 bits 70000 would already
    // have become 4464.
    const int count = static_cast<int>(GetDlgItemInt(dialog, kCount, nullptr, FALSE));
    if (!RuleAcceptable(dialog, edited, kind, endKind, count)) return;
    edited.kind = static_cast<uint16_t>(kind);
    edited.endKind = static_cast<uint16_t>(endKind);
    edited.firstDate = GetDateField(dialog, kEdDate);
    edited.endDate = GetDateField(dialog, kEdEndDate);
    edited.unit = ListChoice(dialog, kCountUnit);
    edited.count = static_cast<uint16_t>(count);
    edited.weekends = ListChoice(dialog, kWeekends);
    edited.start = GetTimeField(dialog, kEdFrom);
    edited.length = GetLengthField(dialog);
    edited.end = GetTimeField(dialog, kEdTo);
    edited.type = static_cast<uint16_t>(GetTypeBox(dialog, kEdType));
    edited.text = GetItemText(dialog);
    edited.lengthUnit = b->lengthUnit;
    *b = std::move(edited);
    EndEditor(dialog, s, 1);
}

INT_PTR ToPage(HWND dialog, RepeatState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Until kShowKindPage has been handled no page is shown, and messages for a page are answered
    // with FALSE.
    if (!s || s->shown < 0 || !s->pages[s->shown].proc) return FALSE;
    return s->pages[s->shown].proc(dialog, msg, wParam, lParam);
}

INT_PTR OnCommand(HWND dialog, RepeatState* s, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    RepeatEditBlock* b = BlockOf(dialog);
    if (!s || !b) {
        // With no state or block nothing can be stored, but OK and Cancel still close the dialog.
        if (id == IDOK || id == IDCANCEL) EndEditor(dialog, s, id == IDOK ? 1 : 0);
        return TRUE;
    }
    if (id >= kKindFirst && id <= kKindLast) {
        // The button must already be checked for the page to change, which is why kShowKindPage
        // checks it before sending the click.
        if (Checked(dialog, id)) ShowKind(dialog, s, id - kKindFirst);
        return ToPage(dialog, s, WM_COMMAND, wParam, lParam);
    }
    // The pointers lead into the working copy, so a time changed through them before OK does not
    // reach the caller.
    TimeWords t{&b->start, &b->length, &b->end};
    if (OnTimeNotice(dialog, id, code, t)) return TRUE;
    switch (id) {
    case kEndCount:
    case kEndDateKind:
    case kEndForever: EnableEnd(dialog); return TRUE;
    case kEdHelp: ShowHelp(kHelpButton); return TRUE;
    case IDOK: OnOk(dialog, s); return TRUE;
    case IDCANCEL: EndEditor(dialog, s, 0); return TRUE;
    default: return ToPage(dialog, s, WM_COMMAND, wParam, lParam);
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK REPEATINGAPPOINT(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The property does not exist until OnInit has run; on WM_INITDIALOG the state comes in lParam
    // instead.
    RepeatState* s = msg == WM_INITDIALOG ? nullptr : StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: OnInit(dialog, reinterpret_cast<RepeatState*>(lParam)); return TRUE;
    case kShowKindPage: {
        if (!s) return TRUE;
        // A stored kind beyond yearly opens as daily, since the kind is used as an index into the
        // pages.
        const int kind = s->block->kind <= kRuleYearly ? s->block->kind : kRuleDaily;
        CheckRadioButton(dialog, kKindFirst, kKindLast, kKindFirst + kind);
        // CheckRadioButton sends no click notice, so one is sent by hand and the first page comes
        // up on the same path as a user's choice.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kKindFirst + kind, BN_CLICKED), 0);
        return TRUE;
    }
    case WM_COMMAND: return OnCommand(dialog, s, wParam, lParam);
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (m->CtlID != static_cast<UINT>(kEdType)) return ToPage(dialog, s, msg, wParam, lParam);
        // Measuring takes no calendar and no state, as this message can arrive before
        // WM_INITDIALOG has set them.
        TypeListMeasure(m);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (d->CtlID != static_cast<UINT>(kEdType)) return ToPage(dialog, s, msg, wParam, lParam);
        TypeListDraw(EditorCalendar(dialog), d);
        return TRUE;
    }
    default: return ToPage(dialog, s, msg, wParam, lParam);
    }
}

int RepeatEditorRun(HWND owner, HAPPDB calendar, RepeatEditBlock* block) {
    // The editor works on a copy, handed back on OK only.
    RepeatEditBlock work = *block;
    // The state may live on the stack because DialogBoxParamA returns only when the dialog has
    // ended.
    RepeatState state;
    state.block = &work;
    state.calendar = calendar;
    MakePages(&state);
    // Cancel gives 0 and a dialog that could not be made gives -1 or 0; in these cases the
    // caller's block is left as it was.
    if (DialogBoxParamA(ItemsInstance(), "REPEATING", owner, REPEATINGAPPOINT, reinterpret_cast<LPARAM>(&state)) != 1)
        return 0;
    *block = std::move(work);
    return 1;
}

}  // namespace timemgr
