// The Preferences view pages: daily, weekly, monthly, yearly, free time,
// people and task list (prefsdlg.h). Each shares the item-type check boxes
// of its view and has its own further controls.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/settings/dialog/pagekit.h"
#include "timemgr/settings/dialog/prefsdlg.h"
#include "timemgr/settings/dialog/prefsdlg_res.h"

namespace timemgr {

namespace {

// Runs the seven view pages of the Preferences dialog through one shared message routine. Each
// page passes that routine its row of item-type check boxes and up to three steps of its own:
// fill, store and command. The routine fetches the working copy, handles the boxes first and then
// calls the page's step if there is one. Controls that depend on another button are enabled from
// what the dialog shows, both after a fill and after a click. The task list page also measures and
// draws its colour lists, ahead of the shared routine.
constexpr int kMonths = 12;
constexpr int kGroupWalkMax = 4096;  // bound of the walk over the world's groups

using PageFill = void (*)(HWND dialog, PrefRecord& rec);

// A zero id in the table marks a box that the page lacks; its field pointer is not used.
void FillBoxes(HWND dialog, const PrefRecord& rec, PrefViewPage page) {
    const PrefViewPageBoxes& b = kPrefViewPageBoxes[page];
    for (int i = 0; i < kPrefViewBoxes; ++i)
        if (b.ids[i]) PrefFillCheck(dialog, b.ids[i], rec.*b.fields[i]);
}

// Skips the same zero ids as the fill, so a field without a box on this page keeps its value.
void StoreBoxes(HWND dialog, PrefRecord& rec, PrefViewPage page) {
    const PrefViewPageBoxes& b = kPrefViewPageBoxes[page];
    for (int i = 0; i < kPrefViewBoxes; ++i)
        if (b.ids[i]) rec.*b.fields[i] = PrefStoreCheck(dialog, b.ids[i]);
}

// The shared part of every view page: the boxes, then the page's own
// fill, store and command steps.
struct ViewPageSteps {
    PrefViewPage page;
    // This step and the two after it may be null; a page with nothing beyond its boxes leaves them
    // out.
    PageFill fill;
    PageFill store;
    void (*command)(HWND dialog, WPARAM wParam);
};

// Returns 1 for WM_INITDIALOG once the page is filled, and 0 for the rest, including when there is
// no working copy.
INT_PTR RunViewPage(const ViewPageSteps& steps, HWND dialog, UINT msg, WPARAM wParam) {
    PrefRecord* rec = PrefCopyOf(dialog);
    if (!rec) return 0;
    switch (msg) {
    case WM_INITDIALOG:
        FillBoxes(dialog, *rec, steps.page);
        if (steps.fill) steps.fill(dialog, *rec);
        return 1;
    case TABPAGE_STORE:
        StoreBoxes(dialog, *rec, steps.page);
        if (steps.store) steps.store(dialog, *rec);
        return 0;
    case WM_COMMAND:
        if (steps.command) steps.command(dialog, wParam);
        return 0;
    default:
        return 0;
    }
}

bool Clicked(WPARAM wParam, int id) { return LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED; }

// --- the pages' own controls --------------------------------------------------------

void FillDaily(HWND dialog, PrefRecord& rec) { PrefFillNumber(dialog, PREF_DAY_INTERVAL, rec.DayInterval); }
// Goes through the interval conversion rather than the plain number one used for day counts, so
// the two kinds of field can follow different rules.
void StoreDaily(HWND dialog, PrefRecord& rec) { rec.DayInterval = PrefStoreInterval(dialog, PREF_DAY_INTERVAL); }

// DayColumns is a position in the list of choices, not a number of days; reordering
// kPrefDayChoiceTexts would change what saved records mean.
void FillWeekly(HWND dialog, PrefRecord& rec) {
    PrefFillList(dialog, PREF_WEEK_DAYS, kPrefDayChoiceTexts, kPrefDayChoices, rec.DayColumns);
}
void StoreWeekly(HWND dialog, PrefRecord& rec) { PrefStoreList(dialog, PREF_WEEK_DAYS, &rec.DayColumns); }

void FillYearly(HWND dialog, PrefRecord& rec) {
    char names[kMonths][CVN_NAME_MAX];
    const char* texts[kMonths];
    // Months are numbered from 0 in list order, so the stored position is also the number
    // MONTHNAME takes.
    for (int m = 0; m < kMonths; ++m) texts[m] = MONTHNAME(m, names[m]);
    PrefFillList(dialog, PREF_YEAR_FIRST_MONTH, texts, kMonths, rec.YearFirstMonth);
}
void StoreYearly(HWND dialog, PrefRecord& rec) { PrefStoreList(dialog, PREF_YEAR_FIRST_MONTH, &rec.YearFirstMonth); }

void FillFree(HWND dialog, PrefRecord& rec) {
    PrefFillList(dialog, PREF_FREE_DAYS, kPrefDayChoiceTexts, kPrefDayChoices, rec.FreeColumns);
    PrefFillNumber(dialog, PREF_FREE_INTERVAL, rec.FreeInterval);
}
void StoreFree(HWND dialog, PrefRecord& rec) {
    PrefStoreList(dialog, PREF_FREE_DAYS, &rec.FreeColumns);
    rec.FreeInterval = PrefStoreInterval(dialog, PREF_FREE_INTERVAL);
}

// Returns the group names in the order the world lists them.
std::vector<std::string> WorldGroups() {
    std::vector<std::string> names;
    GroupRecord g = {};
    // An id of 0 ends the walk. The bound also stops it after 4096 names, should the ids ever run
    // in a circle.
    for (int32_t id = FIRST_GROUP(&g); id && names.size() < kGroupWalkMax; id = NEXT_GROUP(id, &g)) {
        // Forces a terminator, so that a name filling the whole array is not read past its end.
        g.name[sizeof g.name - 1] = 0;
        names.emplace_back(g.name);
    }
    return names;
}

void EnableGroupList(HWND dialog) {
    PrefEnable(dialog, {PREF_PEOPLE_GROUP}, IsDlgButtonChecked(dialog, PREF_PEOPLE_GROUP_ONLY) == BST_CHECKED);
}

// The group is matched by name and not by position, so the saved choice survives groups being
// added or reordered.
void FillPeople(HWND dialog, PrefRecord& rec) {
    PrefFillRadio(dialog, PREF_PEOPLE_ALL, PREF_PEOPLE_GROUP_ONLY,
                  rec.PeopleViewUsers ? PREF_PEOPLE_ALL : PREF_PEOPLE_GROUP_ONLY);
    const std::vector<std::string> names = WorldGroups();
    // Holds pointers into names, which must not change or go away before the list is filled.
    std::vector<const char*> texts;
    for (const std::string& n : names) texts.push_back(n.c_str());
    PrefFillList(dialog, PREF_PEOPLE_GROUP, texts.data(), static_cast<int>(texts.size()),
                 PrefFindGroup(names, rec.PeopleViewOnlyGroup));
    EnableGroupList(dialog);
}

void StorePeople(HWND dialog, PrefRecord& rec) {
    rec.PeopleViewUsers = PrefStoreCheck(dialog, PREF_PEOPLE_ALL);
    const LRESULT at = SendDlgItemMessageA(dialog, PREF_PEOPLE_GROUP, CB_GETCURSEL, 0, 0);
    // Without a selection the earlier group name is kept, though the choice between everyone and
    // one group has already been stored.
    if (at == CB_ERR) return;
    const LRESULT length = SendDlgItemMessageA(dialog, PREF_PEOPLE_GROUP, CB_GETLBTEXTLEN, at, 0);
    // The length leaves out the terminator, so a name of exactly CVNWORLD_GROUPNAME_SIZE
    // characters would need one byte more than the buffer has. Such a name is not copied, and the
    // old one stays.
    if (length < 0 || length >= CVNWORLD_GROUPNAME_SIZE) return;
    char name[CVNWORLD_GROUPNAME_SIZE] = "";
    SendDlgItemMessageA(dialog, PREF_PEOPLE_GROUP, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(name));
    PrefPutText(rec.PeopleViewOnlyGroup, sizeof rec.PeopleViewOnlyGroup, name);
}

void PeopleCommand(HWND dialog, WPARAM wParam) {
    // Both buttons are watched because a click on either can change whether the group list
    // applies.
    if (Clicked(wParam, PREF_PEOPLE_ALL) || Clicked(wParam, PREF_PEOPLE_GROUP_ONLY)) EnableGroupList(dialog);
}

// The two limits are independent: each day count follows its own check box.
void EnableTaskDays(HWND dialog) {
    PrefEnable(dialog, {PREF_TASK_OLD_DAYS}, IsDlgButtonChecked(dialog, PREF_TASK_RESTRICT_OLD) == BST_CHECKED);
    PrefEnable(dialog, {PREF_TASK_NEW_DAYS}, IsDlgButtonChecked(dialog, PREF_TASK_RESTRICT_NEW) == BST_CHECKED);
}

struct TaskColour {
    int id;
    int16_t PrefRecord::* field;
};
// Serves the fill, the store and the owner-draw test alike, so a new colour list needs just a row
// here.
constexpr TaskColour kTaskColours[] = {{PREF_TASK_PAST_COLOUR, &PrefRecord::TaskPastColour},
                                       {PREF_TASK_CURRENT_COLOUR, &PrefRecord::TaskCurrentColour},
                                       {PREF_TASK_FUTURE_COLOUR, &PrefRecord::TaskFutureColour}};

void FillTasks(HWND dialog, PrefRecord& rec) {
    PrefFillCheck(dialog, PREF_TASK_RESTRICT_OLD, rec.TaskRestrictOld);
    PrefFillNumber(dialog, PREF_TASK_OLD_DAYS, rec.TaskOldDays);
    PrefFillCheck(dialog, PREF_TASK_RESTRICT_NEW, rec.TaskRestrictNew);
    PrefFillNumber(dialog, PREF_TASK_NEW_DAYS, rec.TaskNewDays);
    PrefFillRadio(dialog, PREF_TASK_BY_PRIORITY, PREF_TASK_BY_DATE,
                  rec.TaskSortedBy ? PREF_TASK_BY_DATE : PREF_TASK_BY_PRIORITY);
    PrefFillRadio(dialog, PREF_TASK_PRIORITY_DIGITS, PREF_TASK_PRIORITY_LETTERS,
                  rec.TaskPriorityFormat ? PREF_TASK_PRIORITY_LETTERS : PREF_TASK_PRIORITY_DIGITS);
    // The item number is the palette index, so the selected position can be stored as the colour.
    for (const TaskColour& c : kTaskColours) PrefFillNumbers(dialog, c.id, kPrefPaletteSize, rec.*c.field);
    // Runs last because it reads the two restrict boxes filled above.
    EnableTaskDays(dialog);
}

// Day counts are stored even while their boxes are off, so a typed number is still there when the
// limit is turned on again.
void StoreTasks(HWND dialog, PrefRecord& rec) {
    rec.TaskRestrictOld = PrefStoreCheck(dialog, PREF_TASK_RESTRICT_OLD);
    rec.TaskOldDays = PrefStoreNumber(dialog, PREF_TASK_OLD_DAYS);
    rec.TaskRestrictNew = PrefStoreCheck(dialog, PREF_TASK_RESTRICT_NEW);
    rec.TaskNewDays = PrefStoreNumber(dialog, PREF_TASK_NEW_DAYS);
    rec.TaskSortedBy = PrefStoreCheck(dialog, PREF_TASK_BY_DATE);
    rec.TaskPriorityFormat = PrefStoreCheck(dialog, PREF_TASK_PRIORITY_LETTERS);
    for (const TaskColour& c : kTaskColours) PrefStoreList(dialog, c.id, &(rec.*c.field));
}

void TasksCommand(HWND dialog, WPARAM wParam) {
    if (Clicked(wParam, PREF_TASK_RESTRICT_OLD) || Clicked(wParam, PREF_TASK_RESTRICT_NEW)) EnableTaskDays(dialog);
}

// The cast is there because CtlID is unsigned while the table keeps its ids as int.
bool IsTaskColourList(UINT id) {
    for (const TaskColour& c : kTaskColours)
        if (static_cast<UINT>(c.id) == id) return true;
    return false;
}

}  // namespace

INT_PTR PrefPageDaily(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    return RunViewPage({kPrefDaily, FillDaily, StoreDaily, nullptr}, dialog, msg, wParam);
}

INT_PTR PrefPageWeekly(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    return RunViewPage({kPrefWeekly, FillWeekly, StoreWeekly, nullptr}, dialog, msg, wParam);
}

INT_PTR PrefPageMonthly(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    // The monthly page has nothing but the shared boxes, hence the three null steps.
    return RunViewPage({kPrefMonthly, nullptr, nullptr, nullptr}, dialog, msg, wParam);
}

INT_PTR PrefPageYearly(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    return RunViewPage({kPrefYearly, FillYearly, StoreYearly, nullptr}, dialog, msg, wParam);
}

INT_PTR PrefPageFreeTime(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    return RunViewPage({kPrefFree, FillFree, StoreFree, nullptr}, dialog, msg, wParam);
}

INT_PTR PrefPagePeople(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    return RunViewPage({kPrefPeople, FillPeople, StorePeople, PeopleCommand}, dialog, msg, wParam);
}

INT_PTR PrefPageTaskList(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handled before RunViewPage, which gives up without a working copy; the size of an
    // owner-drawn list can be asked for before WM_INITDIALOG.
    if (msg == WM_MEASUREITEM) {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!IsTaskColourList(m->CtlID)) return 0;
        PrefMeasureSwatch(m);
        return 1;
    }
    if (msg == WM_DRAWITEM) {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Returning 0 reports the message as not handled, for a control outside the colour table.
        if (!IsTaskColourList(d->CtlID)) return 0;
        PrefDrawPaletteColour(d);
        return 1;
    }
    return RunViewPage({kPrefTasks, FillTasks, StoreTasks, TasksCommand}, dialog, msg, wParam);
}

}  // namespace timemgr
