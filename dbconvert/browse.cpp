// The browse dialog of the selection: subdirectories of the path text,
// ".." above a root, and the drives; see dbconvert/select.h.
#include <algorithm>

#include "dbconvert/paths.h"
#include "dbconvert/select.h"
#include "dbconvert/tui/dialog.h"

namespace conv {

namespace {

using namespace tui;

// These values index Browse::elements and name the neighbours in the DlgInitElement calls, so
// kElements must stay last to be the count.
enum : int { kTitle, kRule, kList, kOk, kCancel, kElements };

// The elements point at rule and list in this same object, so it must stay in place while the
// dialog is in use.
struct Browse {
    TuiDialog dialog;
    TuiElement elements[kElements];
    TuiLine rule{0, 31, 1};
    TuiListBox list;
};

// Drive 1 is A. The letter and colon must come first, because ConvBrowse cuts the entry to two
// characters to get the drive back.
std::string drive_text(Conv& c, int drive) {
    std::string t(1, static_cast<char>('A' + drive - 1));
    t += ':';
    if (c.drives[drive - 1] & kDriveRemote) t += " (Net)";
    return t;
}

// A directory counts when its directory bit is set and it is neither
// hidden nor system: Windows sets bits on directories that DOS did not.
bool is_plain_directory(const ConvDirEntry& e) {
    return (e.attributes & kAttrDirectory) && !(e.attributes & (kAttrHidden | kAttrSystem)) && e.name != "." &&
           e.name != "..";
}

}  // namespace

void ConvBrowseEntries(Conv& c, const std::string& pathText, ConvBrowseList& list) {
    DriveTableRefresh(c);
    std::vector<std::string> drives;
    for (int d = 1; d <= kDrives; ++d)
        if (c.drives[d - 1] & kDriveExists) drives.push_back(drive_text(c, d));
    // The drives always find room; directories take what is left.
    const int room = kBrowseMax - static_cast<int>(std::min<size_t>(drives.size(), kBrowseMax));
    std::vector<std::string> dirs;
    // The parent entry is added here and not taken from the listing, where is_plain_directory
    // drops it; a directory part of one character, such as a lone separator, gets none.
    if (PathSplit(pathText).dir.size() > 1) dirs.push_back("..");
    std::vector<ConvDirEntry> entries;
    if (c.fs.list(pathText, entries))
        for (const ConvDirEntry& e : entries)
            if (is_plain_directory(e)) dirs.push_back(e.name);
    std::sort(dirs.begin(), dirs.end());
    // Cutting after the sort drops the names that sort last, whatever order the file system listed
    // them in.
    if (static_cast<int>(dirs.size()) > room) dirs.resize(static_cast<size_t>(room));
    list.count = 0;
    for (const std::string& d : dirs) list.names[list.count++] = d;
    list.directories = list.count;
    for (const std::string& d : drives)
        if (list.count < kBrowseMax) list.names[list.count++] = d;
    // The pointers are taken once all names are stored, as assigning to a string can move its
    // text. They hold only while list.names is unchanged.
    for (int i = 0; i < list.count; ++i) list.items[i] = list.names[i].c_str();
}

void ConvBrowse(Conv& c, std::string& pathText) {
    tui::PoolBox<ConvBrowseList> list(c.tui.pool);
    if (!list) {
        DlgHookNoMemory(c.tui);
        return;
    }
    ConvBrowseEntries(c, pathText, *list);
    Browse b;
    b.list.rows = 8;
    b.list.width = 14;
    b.list.count = static_cast<uint16_t>(list->count);
    b.list.scrollBar = 1;
    b.list.items = list->items;
    auto text = [](const char* t) { return const_cast<char*>(t); };
    TuiElement* e = b.elements;
    DlgInitElement(e[kTitle], 0, -1, 1, 0, 0, KindHotText, text("BROWSE"), -1, -1, -1, -1);
    DlgInitElement(e[kRule], 1, 0, 1, 0, 0, KindLine, &b.rule, -1, -1, -1, -1);
    DlgInitElement(e[kList], 2, 1, 1, 0, 0, KindListBox, &b.list, -1, -1, -1, kOk);
    DlgInitElement(e[kOk], 6, 19, 1, 'O', -1, KindDefaultButton, text("  _Ok  "), -1, kCancel, kList, -1);
    DlgInitElement(e[kCancel], 9, 19, 1, 'C', -2, KindButton, text("_Cancel"), kOk, -1, kList, -1);
    DlgInitDialog(b.dialog, 6, 24, 12, 31, kDialogColours1, 1, kElements, kList, b.elements);
    if (!DlgOpen(c.tui, b.dialog, true, true)) return;
    const int answer = DlgRun(c.tui, b.dialog);
    DlgClose(c.tui, b.dialog);
    const int index = b.list.top + b.list.cursor;
    // Ok is set up with -1 and Cancel with -2, so any other answer than Ok's leaves pathText
    // alone. The index test also covers an empty list, where index 0 equals the count.
    if (answer != -1 || index >= list->count) return;

    std::string chosen = index < list->directories ? pathText + list->names[index] : list->names[index].substr(0, 2);
    PathAddBackslash(c, chosen);
    std::string remembered = c.fs.currentDir();
    PathAddBackslash(c, remembered);
    // Changing into the choice tests that it can be entered, and reading the current directory
    // back gives the path to keep. If either fails, pathText stays as it was.
    if (PathChangeDir(c, chosen)) {
        const std::string now = c.fs.currentDir();
        if (!now.empty()) pathText = now;
    }
    // The earlier current directory is restored whether or not the change worked.
    PathChangeDir(c, remembered);
}

}  // namespace conv
