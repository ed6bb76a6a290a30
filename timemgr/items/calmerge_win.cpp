// The merge commands and the docking merge and copy (calmerge_win.h).
#include "timemgr/items/calmerge_win.h"

#include <cstdio>

#include "common/textload.h"
#include "platform/cvndlg.h"
#include "platform/cvndock.h"
#include "platform/cvnlink.h"
#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/calname.h"
#include "timemgr/items/editfields_win.h"

namespace timemgr {

namespace {

using L = ContactLinkBlock;

constexpr DWORD kHelpMerge = 58;
constexpr DWORD kHelpMergeFile = 101;
constexpr UINT kOpenFailed = 2210, kNetworkOpenFailed = 2230, kLocalOpenFailed = 2231, kSameDiary = 2235;
constexpr UINT kMergeTitle = 2318, kCopying = 2380, kMergingApps = 2385, kMergingTasks = 2386;
constexpr char kOptionsProp[] = "Options";
constexpr char kCalendarFilter[] = "*.app\0\0\0";

// The link of a target item that an incoming one replaced follows it to
// its new record.
void MoveLink(const MergeReplaced& m) {
    const CVNLINKSTORE store = Items().linkStore;
    // The flag is read from the old record, so an item that had no link costs no search.
    if (!store || m.newNumber == m.oldNumber || !(codec::get<AppRecord::Flags>(m.oldRecord.data()) & cvnappdb::kFlagLinked))
        return;
    // Links are filed by kind, 0 for tasks and 1 for appointments, because the record number alone
    // does not tell the two apart.
    const uint16_t kind = m.task ? 0 : 1;
    std::array<uint8_t, L::kSize> link{};
    codec::put<L::ItemKind>(link.data(), kind);
    codec::put<L::ItemNumber>(link.data(), m.oldNumber);
    // The number is compared again after the search, so a link found for another item is left
    // alone.
    if (!CVNFIRSTLINK(store, link.data(), 1) || codec::get<L::ItemNumber>(link.data()) != m.oldNumber) return;
    // The whole block is copied and only the number changed, so the contact side of the link goes
    // along.
    std::array<uint8_t, L::kSize> moved = link;
    codec::put<L::ItemNumber>(moved.data(), m.newNumber);
    // The new link is added before the old one is deleted; if the store refuses it, the old link
    // stays.
    if (CVNADDLINK(store, moved.data())) CVNDELETELINK(store, link.data());
}

void Status(HWND dockStatus, const std::string& text) {
    // Merges started from the frame pass no status window, and the texts are then dropped.
    if (dockStatus) SETDOCKSTATUSTEXT(dockStatus, text.c_str());
}

// Both halves of a merge with the options given.
void MergeBoth(HWND dockStatus, HAPPDB target, HAPPDB source, const MergeOptions& o, const std::string& user) {
    Status(dockStatus, TextLoad(kMergingApps));
    // MoveLink is the hook for both halves; it tells them apart by the task flag in MergeReplaced.
    if (o.MergeAppoints) CalMergeApps(target, source, o, user, MoveLink);
    Status(dockStatus, TextLoad(kMergingTasks));
    if (o.MergeTasks) CalMergeTasks(target, source, o, user, MoveLink);
}

std::string TargetName(HAPPDB target) {
    char name[cvnappdb::kPathMax] = "";
    return APPOINT_FNAME(target, name) ? name : "";
}

// --- the options dialog ---------------------------------------------------

struct Switch {
    int id;
    int16_t MergeOptions::*field;
};
// One table drives both filling and reading the dialog, so a new on/off option needs just a row
// here. MergeUsers and MergePrecedence are radio pairs and MergeFrom is a date, so they are
// handled separately.
constexpr Switch kSwitches[] = {
    {kMergeApps, &MergeOptions::MergeAppoints},     {kMergeTasks, &MergeOptions::MergeTasks},
    {kMergeNotes, &MergeOptions::MergeNotes},       {kMergeDelegated, &MergeOptions::MergeDelegated},
    {kMergeComplete, &MergeOptions::MergeComplete}, {kMergeCancelled, &MergeOptions::MergeCancelled},
    {kMergeIncomplete, &MergeOptions::MergeIncomplete}, {kMergeGroup, &MergeOptions::MergeGroup},
    {kMergeRepeating, &MergeOptions::MergeRepeating},
};

void OptionsOnInit(HWND dialog, MergeOptions* o) {
    CENTRECHILDWINDOW(dialog);
    // Matched by the PopHelp in EndOptions.
    PushHelp(kHelpMerge);
    // Only WM_INITDIALOG brings the pointer, so it is kept as a window property for the OK
    // command.
    SetPropA(dialog, kOptionsProp, o);
    for (const Switch& s : kSwitches) CheckDlgButton(dialog, s.id, o->*s.field ? BST_CHECKED : BST_UNCHECKED);
    // CheckRadioButton clears the buttons from the first id to the last, so the ids of each pair
    // must stay in ascending order with no other button between them.
    CheckRadioButton(dialog, kMergeOwnUser, kMergeAllUsers, o->MergeUsers ? kMergeAllUsers : kMergeOwnUser);
    CheckRadioButton(dialog, kMergeIncoming, kMergeExisting, o->MergePrecedence ? kMergeExisting : kMergeIncoming);
    SetDateField(dialog, kMergeFrom, o->MergeFrom);
}

void OptionsOnOk(HWND dialog, MergeOptions* o) {
    for (const Switch& s : kSwitches) o->*s.field = IsDlgButtonChecked(dialog, s.id) == BST_CHECKED ? 1 : 0;
    o->MergeUsers = IsDlgButtonChecked(dialog, kMergeAllUsers) == BST_CHECKED ? 1 : 0;
    // 1 lets the target's item stay on a match; 0 lets the incoming one replace it.
    o->MergePrecedence = IsDlgButtonChecked(dialog, kMergeExisting) == BST_CHECKED ? 1 : 0;
    o->MergeFrom = GetDateField(dialog, kMergeFrom);
}

// Both ways out of the dialog pass through here, so the property and the help context are released
// once each.
void EndOptions(HWND dialog, INT_PTR result) {
    RemovePropA(dialog, kOptionsProp);
    PopHelp();
    EndDialog(dialog, result);
}

}  // namespace

extern "C" INT_PTR CALLBACK MERGEOPTIONS(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        OptionsOnInit(dialog, reinterpret_cast<MergeOptions*>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (auto* o = static_cast<MergeOptions*>(GetPropA(dialog, kOptionsProp))) OptionsOnOk(dialog, o);
            EndOptions(dialog, 1);
            return TRUE;
        case IDCANCEL:
            // Cancel leaves the caller's options untouched, because only OK reads the controls.
            EndOptions(dialog, 0);
            return TRUE;
        case kEdHelp:
            ShowHelp(kHelpMerge);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

int DlgMergeOptions(HWND owner, const PrefRecord& prefs, MergeOptions* out) {
    MergeOptions copy = prefs.merge;
    // The saved merge-from day is not offered; the dialog begins with day 0.
    copy.MergeFrom = 0;
    // DialogBoxParam gives 1 for OK, 0 for Cancel and -1 when the dialog could not be created; the
    // last two both leave *out unchanged.
    if (DialogBoxParamA(ItemsInstance(), "MERGE", owner, MERGEOPTIONS, reinterpret_cast<LPARAM>(&copy)) != 1) return 0;
    *out = copy;
    return 1;
}

int CalMergeDialog(HWND owner, HAPPDB target, const std::string& user) {
    const PrefRecord* prefs = Items().prefs;
    if (!prefs || !target) return 0;
    char path[MAX_PATH] = "";
    const std::string caption = TextLoad(kMergeTitle);
    FileDialogBlock b = {};
    b.title = caption.c_str();
    b.path = path;
    b.filters = kCalendarFilter;
    b.flags = CVNFD_PATHMUSTEXIST | CVNFD_FILEMUSTEXIST;
    b.describe = APPDESCRIPTION;
    b.help = SELFILEHELP;
    b.helpData = kHelpMergeFile;
    b.pathSize = sizeof path;
    if (!TYPEDFILEDIALOG(owner, &b) || !path[0]) return 0;
    // Checked before the source is opened, since a calendar must not be merged into itself.
    if (CalSameCalendar(path, TargetName(target))) {
        FrameReportError(kSameDiary);
        return 0;
    }
    const HAPPDB source = CalOpenAndCheck(owner, path, *prefs, 0, kOpenFailed);
    if (!source) return 0;
    MergeOptions o{};
    const int merged = DlgMergeOptions(owner, *prefs, &o);
    // Cancelling the options skips the merge but still reaches the close below. The target belongs
    // to the caller and stays open.
    if (merged) MergeBoth(nullptr, target, source, o, user);
    CLOSE_APPOINT(source);
    return merged;
}

int CalMergeByName(HWND owner, HAPPDB target, const std::string& name, const std::string& user) {
    const PrefRecord* prefs = Items().prefs;
    if (!prefs || !target || name.empty() || CalSameCalendar(name, TargetName(target))) return 0;
    // Fail text 0 means that a failed open is not reported, though an older calendar still brings
    // up the conversion question. The saved options are then used without a dialog, their
    // merge-from day included.
    const HAPPDB source = CalOpenAndCheck(owner, name, *prefs, 0, 0);
    if (!source) return 0;
    MergeBoth(nullptr, target, source, prefs->merge, user);
    CLOSE_APPOINT(source);
    return 1;
}

int CalMergeForDocking(HWND owner, HWND dockStatus, const PrefRecord& prefs, const std::string& first,
                       const std::string& second, int direction, const std::string& user) {
    // One calendar under both names leaves nothing to merge and counts as success here, whereas
    // CalMergeByName returns 0 for it.
    if (CalSameCalendar(first, second)) return 1;
    // `first` is the target and `second` the source. A nonzero direction means that the target is
    // the network calendar, so a failure to open it shows text 2230 and one of the source text
    // 2231; direction 0 swaps them.
    const UINT firstFails = direction ? kNetworkOpenFailed : kLocalOpenFailed;
    const UINT secondFails = direction ? kLocalOpenFailed : kNetworkOpenFailed;
    const HAPPDB target = CalOpenAndCheck(owner, first, prefs, 0, firstFails);
    if (!target) return 0;
    const HAPPDB source = CalOpenAndCheck(owner, second, prefs, 0, secondFails);
    if (!source) {
        // Both handles are opened here, so the target must be closed when the source can't be
        // opened.
        CLOSE_APPOINT(target);
        return 0;
    }
    MergeBoth(dockStatus, target, source, prefs.merge, user);
    CLOSE_APPOINT(source);
    CLOSE_APPOINT(target);
    return 1;
}

int CalCopyFiles(HWND dockStatus, const std::string& destination, const std::string& source) {
    const std::string format = TextLoad(kCopying);
    const CalCopyResult r = CalCopyCalendar(destination, source, [&](const std::string& file) {
        char text[MAX_PATH + 64];
        // The loaded text serves as the format and must take exactly one string, the file's name;
        // a longer result is cut to the buffer.
        std::snprintf(text, sizeof text, format.c_str(), file.c_str());
        Status(dockStatus, text);
    });
    // The different reasons for a failed copy are merged into 0, so a caller that needs them must
    // use CalCopyCalendar itself.
    return r == CalCopyResult::kOk ? 1 : 0;
}

}  // namespace timemgr
