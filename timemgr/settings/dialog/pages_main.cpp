// The Preferences pages General, Display, Editing, Merging and Docking
// (prefsdlg.h).
#include <windows.h>

#include <string>

#include "common/textload.h"
#include "controls/cvnctl_time.h"
#include "platform/cvntools.h"
#include "timemgr/settings/dialog/pagekit.h"
#include "timemgr/settings/dialog/prefsdlg.h"
#include "timemgr/settings/dialog/prefsdlg_res.h"

namespace timemgr {

namespace {

// Runs five Preferences pages as message handlers that share one working copy of the record. Each
// handler fetches that copy, fills its controls from it on WM_INITDIALOG and writes them back on
// TABPAGE_STORE; where a page has buttons or lists that act at once, WM_COMMAND handles them.
// Display and Docking show one entry of a longer set at a time, and the dialog state remembers
// which one, so the shown entry has to be stored before another takes its place. A handler without
// a working copy does nothing and returns 0, apart from the drawing of the Display page's colour
// lists.
constexpr DWORD kHelpDiary = 50;
constexpr DWORD kHelpLegend = 54;
constexpr DWORD kHelpDocking = 50;
constexpr int kDays = 7;

// Ties a check box to its field by member pointer, so that fill and store loop over the same table
// and cannot get out of step.
struct Check {
    int id;
    int16_t PrefRecord::* field;
};
// A separate type is needed because a pointer to a MergeOptions member cannot be held as a pointer
// to a PrefRecord member.
struct MergeCheck {
    int id;
    int16_t MergeOptions::* field;
};

// The notification code is tested as well as the id, since a control may send other notifications,
// such as focus changes, under the same id.
bool Clicked(WPARAM wParam, int id) { return LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED; }
// Windows sends CBN_SELCHANGE for a choice by the user and not for CB_SETCURSEL, so filling a list
// does not set off the change handlers.
bool Changed(WPARAM wParam, int id) { return LOWORD(wParam) == id && HIWORD(wParam) == CBN_SELCHANGE; }

// --- General ------------------------------------------------------------------

const int kDayLists[] = {PREF_WEEK_START, PREF_WORK_WEEK_START, PREF_WORK_WEEK_END};
// Entry t here belongs to entry t of kTimeValues; reorder or extend both together, along with the
// loop bound 4.
const int kTimeFields[] = {PREF_WORK_DAY_START, PREF_WORK_DAY_END, PREF_SIESTA_START, PREF_SIESTA_END};
// Matches kDayLists by index: the first list edits WeekStart, the second WorkWeekStart and the
// third WorkWeekEnd.
int16_t PrefRecord::* const kDayFields[] = {&PrefRecord::WeekStart, &PrefRecord::WorkWeekStart,
                                            &PrefRecord::WorkWeekEnd};
int16_t PrefRecord::* const kTimeValues[] = {&PrefRecord::WorkDayStart, &PrefRecord::WorkDayEnd,
                                             &PrefRecord::SiestaStart, &PrefRecord::SiestaEnd};

void FillGeneral(HWND dialog, const PrefRecord& rec) {
    // Sunday first: position i is the tools' day i - 1 (0 is Monday).
    char names[kDays][CVN_NAME_MAX];
    const char* texts[kDays];
    // Position 0 asks for day 6 and position 1 for day 0. The record keeps the position, so a
    // stored 0 means Sunday and 1 means Monday, unlike the numbering DAYNAME takes.
    for (int i = 0; i < kDays; ++i) texts[i] = DAYNAME(i == 0 ? 6 : i - 1, names[i]);
    for (int l = 0; l < 3; ++l) PrefFillList(dialog, kDayLists[l], texts, kDays, rec.*kDayFields[l]);
    // The time travels in the low word with a zero high word, so a field of -1 is sent as 65535
    // and not as a negative LPARAM.
    for (int t = 0; t < 4; ++t)
        SendDlgItemMessageA(dialog, kTimeFields[t], TIME_SETTIME, 0,
                            MAKELPARAM(static_cast<WORD>(rec.*kTimeValues[t]), 0));
    PrefFillRadio(dialog, PREF_VIEW_DAILY, PREF_VIEW_PEOPLE, PrefDefaultViewButton(rec.DefaultView));
    PrefFillText(dialog, PREF_DIARY, rec.DefaultDiary);
    PrefFillText(dialog, PREF_LEGEND, rec.DefaultLegend);
    PrefFillCheck(dialog, PREF_SAVE_ON_EXIT, rec.SaveOnExit);
}

void StoreGeneral(HWND dialog, PrefRecord& rec) {
    for (int l = 0; l < 3; ++l) PrefStoreList(dialog, kDayLists[l], &(rec.*kDayFields[l]));
    // The result is cut to 16 bits, which turns 65535 back into -1, the reverse of the fill.
    for (int t = 0; t < 4; ++t)
        rec.*kTimeValues[t] = static_cast<int16_t>(SendDlgItemMessageA(dialog, kTimeFields[t], TIME_GETTIME, 0, 0));
    const int view = PrefDefaultViewOfButton(PrefCheckedRadio(dialog, PREF_VIEW_DAILY, PREF_VIEW_PEOPLE));
    // A negative view means the checked button maps to no view; the field then keeps its earlier
    // value.
    if (view >= 0) rec.DefaultView = static_cast<int16_t>(view);
    PrefStoreText(dialog, PREF_DIARY, rec.DefaultDiary, sizeof rec.DefaultDiary);
    PrefStoreText(dialog, PREF_LEGEND, rec.DefaultLegend, sizeof rec.DefaultLegend);
    rec.SaveOnExit = PrefStoreCheck(dialog, PREF_SAVE_ON_EXIT);
}

// --- Display ------------------------------------------------------------------

const char* const kFontSizes[] = {"8", "10", "12"};
// Adding a row is enough to have a further box both filled and stored.
constexpr Check kDisplayChecks[] = {{PREF_WEEK_NUMBERS, &PrefRecord::ShowWeekNumbers},
                                    {PREF_TOOLBAR, &PrefRecord::Toolbar},
                                    {PREF_SAVE_LAYOUT, &PrefRecord::SaveLayout},
                                    {PREF_TABS_SHOWN, &PrefRecord::Tabs}};

void EnableTabControls(HWND dialog) {
    // Reads the box on screen rather than the record, because the record does not change until the
    // page is stored.
    PrefEnable(dialog, {381, 382, 383, 384, PREF_TAB_VIEW, PREF_TAB_COLOUR, PREF_TAB_BLACK, PREF_TAB_WHITE},
               IsDlgButtonChecked(dialog, PREF_TABS_SHOWN) == BST_CHECKED);
}

// Indexes the field tables without a range check, so view must lie in 0..kPrefTabViews-1; callers
// pass 0 or a position they have tested.
void ShowTabView(HWND dialog, const PrefRecord& rec, int view) {
    PrefFillNumbers(dialog, PREF_TAB_COLOUR, kPrefPaletteSize, rec.*kPrefTabColourFields[view]);
    PrefFillRadio(dialog, PREF_TAB_BLACK, PREF_TAB_WHITE, rec.*kPrefTabTextFields[view] ? PREF_TAB_WHITE : PREF_TAB_BLACK);
}

void StoreTabView(HWND dialog, PrefRecord& rec, int view) {
    if (view < 0 || view >= kPrefTabViews) return;
    PrefStoreList(dialog, PREF_TAB_COLOUR, &(rec.*kPrefTabColourFields[view]));
    // Reading the white button alone is enough: white stores 1, and black or no choice stores 0.
    rec.*kPrefTabTextFields[view] = PrefStoreCheck(dialog, PREF_TAB_WHITE);
}

void FillDisplay(HWND dialog, PrefDialogState& s, const PrefRecord& rec) {
    PrefFillNumbers(dialog, PREF_COLOUR, kPrefBackgrounds, rec.Colour);
    PrefFillNumbers(dialog, PREF_LINE_COLOUR, kPrefLineColours, rec.LineColour);
    // The field holds the position and not the size: 1 stands for "10". The count 3 must follow
    // the length of kFontSizes.
    PrefFillList(dialog, PREF_FONT_SIZE, kFontSizes, 3, rec.FontSize);
    for (const Check& c : kDisplayChecks) PrefFillCheck(dialog, c.id, rec.*c.field);
    PrefFillRadio(dialog, PREF_TABS_TOP, PREF_TABS_RIGHT, PrefTabPositionButton(rec.TabPosition));
    // The strings own the characters that texts points to, so they must last until the list has
    // been filled.
    std::string names[kPrefTabViews];
    const char* texts[kPrefTabViews];
    for (int i = 0; i < kPrefTabViews; ++i) {
        // Drops the ampersands that mark a shortcut letter, so a text such as "&Week" is listed as
        // "Week".
        for (const char* c = TextLoad(IDS_PREF_TAB_FIRST + i); *c; ++c)
            if (*c != '&') names[i] += *c;
        texts[i] = names[i].c_str();
    }
    PrefFillList(dialog, PREF_TAB_VIEW, texts, kPrefTabViews, 0);
    // Must agree with the position 0 just selected, since storing goes by tabView and not by the
    // list.
    s.tabView = 0;
    ShowTabView(dialog, rec, 0);
    // Comes after the check boxes are filled because it reads PREF_TABS_SHOWN from the dialog.
    EnableTabControls(dialog);
}

void StoreDisplay(HWND dialog, const PrefDialogState& s, PrefRecord& rec) {
    PrefStoreList(dialog, PREF_COLOUR, &rec.Colour);
    PrefStoreList(dialog, PREF_LINE_COLOUR, &rec.LineColour);
    PrefStoreList(dialog, PREF_FONT_SIZE, &rec.FontSize);
    for (const Check& c : kDisplayChecks) rec.*c.field = PrefStoreCheck(dialog, c.id);
    const int position = PrefTabPositionOfButton(PrefCheckedRadio(dialog, PREF_TABS_TOP, PREF_TABS_RIGHT));
    // With no usable button the position falls back to 3, whereas General keeps the old view in
    // the like case.
    rec.TabPosition = static_cast<int16_t>(position < 0 ? 3 : position);
    // Storing the view on screen is enough; views shown earlier were written to the record when
    // the user left them.
    StoreTabView(dialog, rec, s.tabView);
}

// The list 385 chose another view: the one before keeps what 386-388 show.
void OnTabViewChanged(HWND dialog, PrefDialogState& s, PrefRecord& rec) {
    // Has to run while tabView still names the old view. Moving it below the assignment would
    // write the old view's colours into the new one.
    StoreTabView(dialog, rec, s.tabView);
    const LRESULT at = SendDlgItemMessageA(dialog, PREF_TAB_VIEW, CB_GETCURSEL, 0, 0);
    // Without a valid selection tabView stays put, and the controls go on showing the view it
    // names.
    if (at < 0 || at >= kPrefTabViews) return;
    s.tabView = static_cast<int16_t>(at);
    ShowTabView(dialog, rec, s.tabView);
}

// --- Editing and Merging ---------------------------------------------------------

constexpr Check kEditingChecks[] = {
    {PREF_CONFLICTS, &PrefRecord::CheckConflicting},      {PREF_ALARM_NEW, &PrefRecord::AlarmNew},
    {PREF_DELEGATE_REMIND, &PrefRecord::DelegateRemind},   {PREF_RESCHEDULE_REMIND, &PrefRecord::RescheduleRemind},
    {PREF_DELEGATE_MAIL, &PrefRecord::DelegateMail},       {PREF_GROUP_MAIL, &PrefRecord::GroupMail},
    {PREF_LINK_COMPANY, &PrefRecord::LinkCompany},         {PREF_LINK_CONTACT, &PrefRecord::LinkContact},
    {PREF_LINK_ADDRESS, &PrefRecord::LinkAddress},         {PREF_LINK_PHONE, &PrefRecord::LinkPhone},
    {PREF_LINK_FAX, &PrefRecord::LinkFax},
};

// MergeUsers and MergePrecedence are missing here because they are radio pairs, which the page
// handler fills and stores itself.
constexpr MergeCheck kMergeChecks[] = {
    {PREF_MERGE_APPOINTS, &MergeOptions::MergeAppoints},     {PREF_MERGE_TASKS, &MergeOptions::MergeTasks},
    {PREF_MERGE_NOTES, &MergeOptions::MergeNotes},           {PREF_MERGE_DELEGATED, &MergeOptions::MergeDelegated},
    {PREF_MERGE_COMPLETE, &MergeOptions::MergeComplete},     {PREF_MERGE_CANCELLED, &MergeOptions::MergeCancelled},
    {PREF_MERGE_INCOMPLETE, &MergeOptions::MergeIncomplete}, {PREF_MERGE_GROUP, &MergeOptions::MergeGroup},
    {PREF_MERGE_REPEATING, &MergeOptions::MergeRepeating},
};

// --- Docking ----------------------------------------------------------------------

void EnableDocking(HWND dialog) {
    // PREF_DOCKING is left out of the list, so turning docking off does not disable the box that
    // turns it on again.
    PrefEnable(dialog, {PREF_DOCK_CATEGORY, PREF_DOCK_PATH, PREF_DOCK_BROWSE, PREF_DOCK_MERGE_LOCAL,
                        PREF_UNDOCK_NOTHING, PREF_UNDOCK_MERGE, PREF_UNDOCK_COPY},
               IsDlgButtonChecked(dialog, PREF_DOCKING) == BST_CHECKED);
}

void StoreDockPath(HWND dialog, PrefRecord& rec, int category) {
    // A category without a field is skipped. The size comes from the same category's row, so row
    // and field must describe the same buffer.
    if (char* field = PrefDockField(rec, category))
        PrefStoreText(dialog, PREF_DOCK_PATH, field, kPrefDockCategoryRows[category].size);
}

void FillDocking(HWND dialog, PrefDialogState& s, PrefRecord& rec) {
    PrefFillCheck(dialog, PREF_DOCKING, rec.Docking);
    std::string names[kPrefDockCategories];
    const char* texts[kPrefDockCategories];
    for (int i = 0; i < kPrefDockCategories; ++i) {
        // Copying the text means the pointers in texts do not depend on how long TextLoad's result
        // stays valid.
        names[i] = TextLoad(kPrefDockCategoryRows[i].text);
        texts[i] = names[i].c_str();
    }
    PrefFillList(dialog, PREF_DOCK_CATEGORY, texts, kPrefDockCategories, 0);
    // Keeps the state in step with the selected position 0 and with the path shown next.
    s.dockCategory = 0;
    PrefFillText(dialog, PREF_DOCK_PATH, PrefDockField(rec, 0));
    PrefFillCheck(dialog, PREF_DOCK_MERGE_LOCAL, rec.DockMergeLocal);
    PrefFillRadio(dialog, PREF_UNDOCK_NOTHING, PREF_UNDOCK_COPY, PrefUndockButton(rec.DockMergeNetwork));
    EnableDocking(dialog);
}

void StoreDocking(HWND dialog, const PrefDialogState& s, PrefRecord& rec) {
    rec.Docking = PrefStoreCheck(dialog, PREF_DOCKING);
    // Writes the path on screen into its category; paths typed for other categories were stored
    // when the list moved on.
    StoreDockPath(dialog, rec, s.dockCategory);
    rec.DockMergeLocal = PrefStoreCheck(dialog, PREF_DOCK_MERGE_LOCAL);
    const int undock = PrefUndockOfButton(PrefCheckedRadio(dialog, PREF_UNDOCK_NOTHING, PREF_UNDOCK_COPY));
    // If no undock button gives a value, 2 is stored.
    rec.DockMergeNetwork = static_cast<int16_t>(undock < 0 ? 2 : undock);
}

// The list 341 chose another category: the one before keeps the typed path.
void OnDockCategoryChanged(HWND dialog, PrefDialogState& s, PrefRecord& rec) {
    // The edit field still holds the old category's path here, so it must be saved before
    // dockCategory changes and the field is refilled.
    StoreDockPath(dialog, rec, s.dockCategory);
    const LRESULT at = SendDlgItemMessageA(dialog, PREF_DOCK_CATEGORY, CB_GETCURSEL, 0, 0);
    if (at < 0 || at >= kPrefDockCategories) return;
    s.dockCategory = static_cast<int16_t>(at);
    PrefFillText(dialog, PREF_DOCK_PATH, PrefDockField(rec, s.dockCategory));
}

void BrowseDockPath(HWND dialog, const PrefDialogState& s) {
    // The index is used unchecked; dockCategory is set to 0 by the fill and afterwards to
    // positions tested against kPrefDockCategories.
    const PrefDockCategory& c = kPrefDockCategoryRows[s.dockCategory];
    const std::string title = TextLoad(c.text);
    PrefBrowse(dialog, PREF_DOCK_PATH, title.c_str(), c.filter, c.describe, kHelpDocking, c.keepExtension);
}

// The swatch lists of the Display page.
INT_PTR DisplaySwatch(UINT msg, LPARAM lParam) {
    // Whatever is not WM_MEASUREITEM is taken as WM_DRAWITEM, so the caller must pass these two
    // messages and no others.
    if (msg == WM_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (m->CtlID != PREF_COLOUR && m->CtlID != PREF_LINE_COLOUR && m->CtlID != PREF_TAB_COLOUR) return 0;
        PrefMeasureSwatch(m);
        return 1;
    }
    // The three lists share one measure step but need their own drawing, as the same item number
    // means a different colour in each.
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    switch (d->CtlID) {
    case PREF_COLOUR: PrefDrawBackground(d); return 1;
    case PREF_LINE_COLOUR: PrefDrawLineColour(d); return 1;
    case PREF_TAB_COLOUR: PrefDrawPaletteColour(d); return 1;
    default: return 0;
    }
}

}  // namespace

INT_PTR PrefPageGeneral(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    // The copy must be attached before WM_INITDIALOG arrives, or the controls stay unfilled.
    PrefRecord* rec = PrefCopyOf(dialog);
    if (!rec) return 0;
    switch (msg) {
    case WM_INITDIALOG:
        FillGeneral(dialog, *rec);
        return 1;
    case TABPAGE_STORE:
        StoreGeneral(dialog, *rec);
        return 0;
    case WM_COMMAND:
        // The temporary string holding the title lives until the whole call has ended, so its
        // c_str stays valid while the file dialog is open.
        if (Clicked(wParam, PREF_DIARY_BROWSE))
            PrefBrowse(dialog, PREF_DIARY, std::string(TextLoad(IDS_PREF_DIARY_TITLE)).c_str(), "*.app", true,
                       kHelpDiary, false);
        else if (Clicked(wParam, PREF_LEGEND_BROWSE))
            PrefBrowse(dialog, PREF_LEGEND, std::string(TextLoad(IDS_PREF_LEGEND_TITLE)).c_str(), "*.app", true,
                       kHelpLegend, false);
        return 0;
    default:
        return 0;
    }
}

INT_PTR PrefPageDisplay(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    PrefDialogState* s = PrefStateOf(dialog);
    // Answered before the working copy is looked up: Windows can ask for the size of an
    // owner-drawn combo box while the dialog is still being created, ahead of WM_INITDIALOG.
    if (msg == WM_MEASUREITEM || msg == WM_DRAWITEM) return DisplaySwatch(msg, lParam);
    PrefRecord* rec = PrefCopyOf(dialog);
    if (!rec || !s) return 0;
    switch (msg) {
    case WM_INITDIALOG:
        FillDisplay(dialog, *s, *rec);
        return 1;
    case TABPAGE_STORE:
        StoreDisplay(dialog, *s, *rec);
        return 0;
    case WM_COMMAND:
        if (Clicked(wParam, PREF_TABS_SHOWN)) EnableTabControls(dialog);
        else if (Changed(wParam, PREF_TAB_VIEW)) OnTabViewChanged(dialog, *s, *rec);
        return 0;
    default:
        return 0;
    }
}

INT_PTR PrefPageEditing(HWND dialog, UINT msg, WPARAM, LPARAM) {
    PrefRecord* rec = PrefCopyOf(dialog);
    if (!rec) return 0;
    switch (msg) {
    case WM_INITDIALOG:
        PrefFillNumber(dialog, PREF_DURATION, rec->DefaultDuration);
        // Any nonzero unit selects hours. Storing reads the hours button, so a field of 5 would
        // come back as 1.
        PrefFillRadio(dialog, PREF_MINUTES, PREF_HOURS, rec->DefaultUnits ? PREF_HOURS : PREF_MINUTES);
        PrefFillNumber(dialog, PREF_ALARM_LEAD, rec->AlarmLead);
        for (const Check& c : kEditingChecks) PrefFillCheck(dialog, c.id, rec->*c.field);
        return 1;
    case TABPAGE_STORE:
        rec->DefaultDuration = PrefStoreNumber(dialog, PREF_DURATION);
        rec->DefaultUnits = PrefStoreCheck(dialog, PREF_HOURS);
        rec->AlarmLead = PrefStoreNumber(dialog, PREF_ALARM_LEAD);
        for (const Check& c : kEditingChecks) rec->*c.field = PrefStoreCheck(dialog, c.id);
        return 0;
    default:
        return 0;
    }
}

INT_PTR PrefPageMerging(HWND dialog, UINT msg, WPARAM, LPARAM) {
    PrefRecord* rec = PrefCopyOf(dialog);
    if (!rec) return 0;
    // A reference into the working copy, taken after the null test, so that stores below change
    // the record itself.
    MergeOptions& m = rec->merge;
    switch (msg) {
    case WM_INITDIALOG:
        for (const MergeCheck& c : kMergeChecks) PrefFillCheck(dialog, c.id, m.*c.field);
        PrefFillRadio(dialog, PREF_MERGE_CURRENT_USER, PREF_MERGE_ALL_USERS,
                      m.MergeUsers ? PREF_MERGE_ALL_USERS : PREF_MERGE_CURRENT_USER);
        PrefFillRadio(dialog, PREF_MERGE_INCOMING, PREF_MERGE_EXISTING,
                      m.MergePrecedence ? PREF_MERGE_EXISTING : PREF_MERGE_INCOMING);
        return 1;
    case TABPAGE_STORE:
        for (const MergeCheck& c : kMergeChecks) m.*c.field = PrefStoreCheck(dialog, c.id);
        // Each pair is stored from its second button: 1 for all users or existing entries, 0 for
        // the first button or none.
        m.MergeUsers = PrefStoreCheck(dialog, PREF_MERGE_ALL_USERS);
        m.MergePrecedence = PrefStoreCheck(dialog, PREF_MERGE_EXISTING);
        return 0;
    default:
        return 0;
    }
}

INT_PTR PrefPageDocking(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    PrefDialogState* s = PrefStateOf(dialog);
    PrefRecord* rec = PrefCopyOf(dialog);
    // The state is needed as well as the record, because it tells which category the path field
    // belongs to.
    if (!rec || !s) return 0;
    switch (msg) {
    case WM_INITDIALOG:
        FillDocking(dialog, *s, *rec);
        return 1;
    case TABPAGE_STORE:
        StoreDocking(dialog, *s, *rec);
        return 0;
    case WM_COMMAND:
        if (Clicked(wParam, PREF_DOCKING)) EnableDocking(dialog);
        else if (Changed(wParam, PREF_DOCK_CATEGORY)) OnDockCategoryChanged(dialog, *s, *rec);
        else if (Clicked(wParam, PREF_DOCK_BROWSE)) BrowseDockPath(dialog, *s);
        return 0;
    default:
        return 0;
    }
}

}  // namespace timemgr
