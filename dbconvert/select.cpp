// The selection dialog, the scan of a directory, the password prompt and
// the conversion of a batch; see dbconvert/select.h. The browse dialog is
// in browse.cpp.
#include "dbconvert/select.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dbconvert/btrieve.h"
#include "dbconvert/convert.h"
#include "dbconvert/paths.h"
#include "dbconvert/tui/boxes.h"
#include "dbconvert/tui/dialog.h"

namespace conv {

namespace {

using namespace tui;

constexpr int kPathField = 40;
constexpr int kFoundRows = 8;
constexpr int kBatchRows = 6;
// Cutting this many characters off a prospect file name leaves the base name: "CUSTA.DAT" gives
// "CUST".
constexpr size_t kProspectSuffix = 5;  // "A.DAT"
// The longest path a password prompt's title shows whole.
constexpr size_t kTitlePathMax = 56;

// Element indexes of the selection dialog.
enum : int {
    // The values index Selection::elements, and build also links neighbouring elements by them, so
    // a new element here needs its own DlgInitElement call there.
    kTitle,
    kRule,
    kPathLabel,
    kBatchLabel,
    kPath,
    kFound,
    kBatchBox,
    kBrowse,
    kAdd,
    kRemove,
    kReset,
    kStart,
    kQuit,
    kElements
};

// Exit codes of its buttons and of Enter in the path field.
enum : int { kExitPath = 1, kExitBrowse = 2, kExitAdd = 3, kExitRemove = 4, kExitReset = 5, kExitStart = 6 };

// strchr also finds the NUL that ends its set, so 0 is excluded first; otherwise a NUL in a name
// would pass as allowed. Characters outside ASCII are refused.
bool is_dos_name_char(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           (ch != 0 && std::strchr("_^$~!#%&-{}()@'`", ch));
}

// Folds only a to capitals, so b must already be in capitals: ".dat" matches ".DAT", not the other
// way round.
bool same_letters(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// Opens a record manager file read-only with an owner name (empty: none);
// closes it again when it opened. Answers the open's status.
int try_open(Conv& c, const std::string& file, const char* owner) {
    uint8_t position[recmgr::kRmPositionBlockSize] = {};
    std::vector<char> name(file.begin(), file.end());
    name.push_back('\0');
    // Has room for 15 characters and the NUL; snprintf cuts a longer owner name to that and still
    // ends it.
    char ownerBuffer[kPasswordMax + 1] = {};
    std::snprintf(ownerBuffer, sizeof ownerBuffer, "%s", owner);
    uint16_t length = static_cast<uint16_t>(std::strlen(ownerBuffer));
    const int status = ConvCallBtrieve(c, recmgr::kRmOpen, position, ownerBuffer, length, name.data(), name.size(),
                                       recmgr::kRmReadOnlyMode);
    // Wiped before the status is looked at, so the copy of the password goes whether or not the
    // open succeeded.
    ConvWipe(ownerBuffer, sizeof ownerBuffer);
    // The open is only a test. The position block it used is what the close needs, and a refused
    // open has nothing to close.
    if (status == recmgr::kRmOk) {
        uint16_t none = 0;
        ConvCallBtrieve(c, recmgr::kRmClose, position, nullptr, none, nullptr, 0, 0);
    }
    return status;
}

// The dialog and what its elements show.
struct Selection {
    // build stores the addresses of the members below in the elements and in the edit field, so a
    // Selection must stay where it is once built.
    TuiDialog dialog;
    TuiElement elements[kElements];
    TuiLine rule{0, 68, 1};
    TuiEditField path;
    TuiListBox found, batch;
    // The path field takes 40 characters; a longer path text (the program
    // directory, a directory reached by browsing) shows tidied with its
    // end kept (PathForDisplay) and is kept whole while the field is not
    // changed.
    char field[kPathField + 1] = {};
    // What show_path last put in field; take_path compares the two to tell an edited path from one
    // merely shown shortened.
    char shown[kPathField + 1] = {};
};

void show_path(Selection& s, const std::string& pathText) {
    std::snprintf(s.field, sizeof s.field, "%s", PathForDisplay(pathText, kPathField).c_str());
    std::memcpy(s.shown, s.field, sizeof s.shown);
    // The cursor goes behind the text but not past position 39, so a text that fills all 40
    // characters has it on the last one.
    s.path.cursor = static_cast<uint16_t>(std::min<size_t>(std::strlen(s.field), kPathField - 1));
}

// An untouched field still equals shown, and pathText keeps its full length; an edited one
// replaces the whole path text. Call it before show_path, which overwrites both buffers.
void take_path(const Selection& s, std::string& pathText) {
    if (std::strcmp(s.field, s.shown) != 0) pathText = s.field;
}

// Works on a copy, so a path that PathExpand refuses leaves pathText exactly as it was, without
// even the added separator.
void shape_path(Conv& c, std::string& pathText) {
    std::string t = pathText;
    PathAddBackslash(c, t);
    if (PathExpand(c, t)) pathText = t;
}

// Fits a list to a new count by scrolling back first and moving the cursor only when top is 0.
// With top 4, cursor 7 and the count down from 12 to 11, index 11 is gone; top drops to 3 and the
// cursor stands on index 10.
void refresh_list(TuiListBox& list, int count) {
    list.count = static_cast<uint16_t>(count);
    list.scrollBar = count > list.rows ? 1 : 0;
    if (count == 0) list.cursor = list.top = 0;
    // The item under the cursor stays one of the list's.
    while (list.top > 0 && list.top + list.cursor >= count) --list.top;
    while (list.cursor > 0 && list.top + list.cursor >= count) --list.cursor;
    DlgCentreListBox(list);
}

void build(Selection& s, ConvFoundList& found, ConvBatchList& batch) {
    s.path.editType = kEditText;
    s.path.width = kPathField;
    s.path.value = s.field;
    s.found = TuiListBox{};
    s.found.rows = kFoundRows;
    s.found.width = 15;
    s.found.fetch = ConvFormatFoundRow;
    // The list boxes keep plain pointers to the two lists and fetch their rows through them, so
    // both lists must outlive the dialog.
    s.found.owner = &found;
    s.batch = TuiListBox{};
    s.batch.rows = kBatchRows;
    s.batch.width = 40;
    s.batch.fetch = ConvFormatBatchRow;
    s.batch.owner = &batch;
    TuiElement* e = s.elements;
    auto text = [](const char* t) { return const_cast<char*>(t); };
    DlgInitElement(e[kTitle], 0, -1, 1, 0, 0, KindHotText, text("DATABASE SELECTION"), -1, -1, -1, -1);
    DlgInitElement(e[kRule], 1, 0, 1, 0, 0, KindLine, &s.rule, -1, -1, -1, -1);
    DlgInitElement(e[kPathLabel], 2, 1, 1, 0, 0, KindHotText, text("_Path:"), -1, -1, -1, -1);
    DlgInitElement(e[kBatchLabel], 4, 23, 1, 0, 0, KindHotText, text("_Databases to convert:"), -1, -1, -1, -1);
    // The last four arguments name neighbouring elements by their index, with -1 for none; they
    // must be kept consistent when an element is added or moved.
    DlgInitElement(e[kPath], 2, 7, 1, 'P', kExitPath, KindEdit, &s.path, -1, kFound, -1, kBatchBox);
    DlgInitElement(e[kFound], 3, 2, 1, 0, 0, KindFetchListBox, &s.found, kPath, kAdd, -1, kBatchBox);
    DlgInitElement(e[kBatchBox], 5, 22, 1, 0, 0, KindFetchListBox, &s.batch, kPath, kRemove, kFound, -1);
    DlgInitElement(e[kBrowse], 13, 1, 1, 'B', kExitBrowse, KindButton, text("_Browse"), kFound, -1, -1, kAdd);
    DlgInitElement(e[kAdd], 13, 12, 1, 'A', kExitAdd, KindDefaultButton, text("_Add ->"), kFound, -1, kBrowse,
                   kRemove);
    DlgInitElement(e[kRemove], 13, 24, 1, 'R', kExitRemove, KindButton, text("_Remove"), kBatchBox, -1, kAdd,
                   kReset);
    DlgInitElement(e[kReset], 13, 35, 1, 'E', kExitReset, KindButton, text("r_Eset "), kBatchBox, -1, kRemove,
                   kStart);
    DlgInitElement(e[kStart], 13, 46, 1, 'S', kExitStart, KindButton, text("_Start "), kBatchBox, -1, kReset, kQuit);
    // Quit answers -2 rather than one of the kExit codes; ConvSelectDatabases tests for it before
    // it touches the path.
    DlgInitElement(e[kQuit], 13, 57, 1, 'Q', -2, KindButton, text(" _Quit "), kBatchBox, -1, kStart, -1);
    DlgInitDialog(s.dialog, 4, 6, 16, 68, kDialogColours1, 1, kElements, kPath, s.elements);
}

// Must run again whenever a count changes, as ConvSelectDatabases does before each DlgRun.
void set_enabled(Selection& s, const ConvFoundList& found, const ConvBatchList& batch) {
    TuiElement* e = s.elements;
    e[kFound].enabled = found.count > 0;
    e[kBatchBox].enabled = batch.count > 0;
    e[kAdd].enabled = found.count > 0 && batch.count < kListMax;
    e[kRemove].enabled = e[kReset].enabled = e[kStart].enabled = batch.count > 0;
    // Comes last, because the element in focus may just have been disabled: removing the last
    // batch entry sets the focus to a batch box that is now empty.
    DlgFocusValid(s.dialog);
}

// Used after a path change or a browse. scanned records the directory the found list was read
// from, which pathText may leave behind when the user edits the field and then presses Add.
void rescan(Conv& c, Selection& s, std::string& pathText, std::string& scanned, ConvFoundList& found) {
    PathAddBackslash(c, pathText);
    PathCapitals(c, pathText);
    ConvScanDatabases(c, found, pathText);
    show_path(s, pathText);
    // A new directory starts at the top of the list; scanning the same one again keeps the user's
    // place as far as refresh_list can.
    if (pathText != scanned) {
        scanned = pathText;
        s.found.cursor = s.found.top = 0;
    }
    refresh_list(s.found, found.count);
}

// Takes the directory from scanned, not from the path text, because the names in found belong to
// the directory last scanned. A full batch, an empty found list, a database already in the batch
// or a cancelled password leaves the batch unchanged.
void add_database(Conv& c, Selection& s, const std::string& scanned, const ConvFoundList& found,
                  ConvBatchList& batch) {
    s.dialog.focus = kFound;
    if (found.count == 0 || batch.count >= kListMax) return;
    const int index = s.found.top + s.found.cursor;
    if (index >= found.count) return;
    const ConvFoundEntry& f = found.entries[index];
    for (int i = 0; i < batch.count; ++i)
        if (batch.entries[i].dir == scanned && std::strcmp(batch.entries[i].name, f.name) == 0) return;
    // The slot behind the last entry is filled before it is counted. Its password must be empty
    // here, since an unprotected database never sets it; remove_database, reset_batch and a
    // cancelled prompt all leave it wiped.
    ConvBatchEntry& e = batch.entries[batch.count];
    if (f.needsPassword && !ConvAskPassword(c, scanned, f.name, e.password)) return;
    e.dir = scanned;
    std::memcpy(e.name, f.name, sizeof e.name);
    ++batch.count;
    s.batch.top = 0;
    // With top 0 the cursor alone holds the new entry's index and can lie beyond the six rows; the
    // next refresh_list hands the list to DlgCentreListBox.
    s.batch.cursor = static_cast<uint16_t>(batch.count - 1);
}

// Closes the gap by copying later entries down one place: removing index 1 of 4 moves 2 and 3 to 1
// and 2, then clears slot 3.
void remove_database(Selection& s, ConvBatchList& batch) {
    const int index = s.batch.top + s.batch.cursor;
    if (index < batch.count) {
        for (int i = index; i + 1 < batch.count; ++i) {
            ConvBatchEntry& to = batch.entries[i];
            ConvBatchEntry& from = batch.entries[i + 1];
            to.dir = from.dir;
            std::memcpy(to.name, from.name, sizeof to.name);
            std::memcpy(to.password, from.password, sizeof to.password);
        }
        --batch.count;
        // After the shift this slot still holds a copy of the last entry. Without the wipe its
        // password would stay behind and be taken over by the next unprotected database added.
        ConvBatchEntry& last = batch.entries[batch.count];
        last.dir.clear();
        ConvWipe(last.name, sizeof last.name);
        ConvWipe(last.password, sizeof last.password);
    }
    if (s.batch.cursor > 0) --s.batch.cursor;
    s.dialog.focus = kBatchBox;
}

// Wipes the entries in use before the count is lost, so add_database finds empty passwords when it
// fills the slots again.
void reset_batch(Selection& s, ConvBatchList& batch) {
    for (int i = 0; i < batch.count; ++i) {
        batch.entries[i].dir.clear();
        ConvWipe(batch.entries[i].name, sizeof batch.entries[i].name);
        ConvWipe(batch.entries[i].password, sizeof batch.entries[i].password);
    }
    batch.count = 0;
    s.batch.cursor = s.batch.top = 0;
    s.dialog.focus = kFound;
}

std::string shortened_title(const std::string& path) {
    return "PASSWORD FOR " + PathForDisplay(path, kTitlePathMax);
}

}  // namespace

void ConvWipe(void* p, size_t n) {
    // The volatile pointer keeps the writes; plain ones to memory that is not read again could be
    // dropped as dead.
    volatile unsigned char* q = static_cast<volatile unsigned char*>(p);
    while (n--) *q++ = 0;
}

ConvBatchList::~ConvBatchList() {
    // Goes through all the slots, not just the first count, so a password in a slot not yet
    // counted is wiped too.
    for (ConvBatchEntry& e : entries) ConvWipe(e.password, sizeof e.password);
}

bool ConvIsProspectFileName(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos || name.find('.', dot + 1) != std::string::npos) return false;
    // The dot sits behind the base and its A, so 2 to 8 characters precede it: "CUSTA.DAT" has it
    // at 5 and passes, "A.DAT" has it at 1 and has no base.
    if (dot < 2 || dot > kBaseNameMax + 1 || !same_letters(name.substr(dot), ".DAT")) return false;
    if (name[dot - 1] != 'A' && name[dot - 1] != 'a') return false;
    return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot), is_dos_name_char);
}

int ConvTestDatabase(Conv& c, const std::string& fileName) {
    // Guarantees the five characters that the index and the cut below count back from the end.
    if (fileName.size() <= 4) return 0;
    const char letter = fileName[fileName.size() - kProspectSuffix];
    if (letter != 'A' && letter != 'a') return 0;
    const std::string base = fileName.substr(0, fileName.size() - kProspectSuffix);
    bool protectedFiles = false;
    // For "CUSTA.DAT" this tries CUSTA, CUSTB and CUSTC. One file that fails for another reason
    // than the owner name rules the database out; one that wants an owner name makes the whole
    // database protected.
    for (const char file : {'A', 'B', 'C'}) {
        const int status = try_open(c, base + file + ".DAT", "");
        if (status == recmgr::kRmOwnerWrong) protectedFiles = true;
        else if (status != recmgr::kRmOk) return 0;
    }
    return protectedFiles ? -1 : 1;
}

// Joins dir and file name directly, so dir must end in a separator. A directory that can't be
// listed gives an empty list, not an error.
int ConvScanDatabases(Conv& c, ConvFoundList& found, const std::string& dir) {
    found.count = 0;
    DlgHookBusyBegin(c.tui, "SORTING");
    std::vector<ConvDirEntry> entries;
    if (c.fs.list(dir, entries)) {
        for (const ConvDirEntry& e : entries) {
            if (e.attributes & (kAttrDirectory | kAttrHidden | kAttrSystem)) continue;
            if (!ConvIsProspectFileName(e.name)) continue;
            DlgHookBusyStep(c.tui);
            const int test = ConvTestDatabase(c, dir + e.name);
            // Once 128 are found, further ones are dropped in the order the directory lists them,
            // before the sort.
            if (test == 0 || found.count >= kListMax) continue;
            ConvFoundEntry& f = found.entries[found.count++];
            std::snprintf(f.name, sizeof f.name, "%s", e.name.substr(0, e.name.size() - kProspectSuffix).c_str());
            f.needsPassword = test < 0 ? 1 : 0;
        }
    }
    std::sort(found.entries, found.entries + found.count,
              [](const ConvFoundEntry& a, const ConvFoundEntry& b) { return std::strcmp(a.name, b.name) < 0; });
    DlgHookBusyEnd(c.tui);
    return found.count;
}

int ConvAskPassword(Conv& c, const std::string& dir, const std::string& name, char (&result)[kPasswordMax + 1]) {
    const std::string title = shortened_title(dir + name);
    ConvWipe(result, sizeof result);
    for (;;) {
        if (!DlgInputBox(c.tui, title.c_str(), "Password:", result, static_cast<int>(kPasswordMax), true)) {
            // Clears whatever was typed; add_database passes a batch slot here that must be empty
            // after a cancel.
            ConvWipe(result, sizeof result);
            return 0;
        }
        // The password is tried as owner name on the A file, and the prompt returns until that
        // opens or the user cancels.
        if (try_open(c, dir + name + "A.DAT", result) == recmgr::kRmOk) return 1;
        DlgErrorBox(c.tui, "Wrong password");
    }
}

void ConvFormatFoundRow(void* owner, int row, char* result) {
    const auto* found = static_cast<const ConvFoundList*>(owner);
    if (row < 0 || row >= found->count) return;
    // Pads or cuts to seven characters, the longest base name, so the rows are equally wide. A row
    // outside the list leaves result untouched.
    std::snprintf(result, kFetchBufferSize, "%-7.7s", found->entries[row].name);
}

void ConvFormatBatchRow(void* owner, int row, char* result) {
    const auto* batch = static_cast<const ConvBatchList*>(owner);
    if (row < 0 || row >= batch->count) return;
    std::snprintf(result, kFetchBufferSize, "%s",
                  ConvBatchRowText(batch->entries[row].dir + batch->entries[row].name).c_str());
}

std::string ConvBatchRowText(const std::string& path) {
    return PathForDisplay(path, kBatchRowWidth);
}

// Each pass enables and draws the elements, runs the dialog and acts on its exit code. The batch
// passes to the caller only on Start; the other ways out release it, which also wipes its
// passwords.
int ConvSelectDatabases(Conv& c, std::string& pathText, ConvBatch& batch) {
    tui::PoolBox<ConvFoundList> found(c.tui.pool);
    batch = ConvBatch(c.tui.pool);
    if (!found || !batch) {
        DlgHookNoMemory(c.tui);
        batch.reset();
        return kSelectNoMemory;
    }
    Selection s;
    build(s, *found, *batch);
    std::string scanned = pathText;
    // The first scan takes pathText as given, so the caller must pass a directory ending in a
    // separator; later scans go through rescan, which adds it.
    ConvScanDatabases(c, *found, pathText);
    show_path(s, pathText);
    refresh_list(s.found, found->count);
    refresh_list(s.batch, 0);
    if (!DlgOpen(c.tui, s.dialog, true, true)) {
        batch.reset();
        return kSelectNoMemory;
    }
    for (;;) {
        set_enabled(s, *found, *batch);
        refresh_list(s.batch, batch->count);
        DlgDrawElements(c.tui, s.dialog, true, true);
        const int code = DlgRun(c.tui, s.dialog);
        // Checked before the field is read, so an edit of the path is dropped when the user quits.
        if (code == -2) {
            DlgClose(c.tui, s.dialog);
            batch.reset();
            return kSelectQuit;
        }
        take_path(s, pathText);
        shape_path(c, pathText);
        show_path(s, pathText);
        // Cases that continue work on the lists as they stand; those that break, Enter in the path
        // field among them, go on to rescan. Code -1 counts as Add.
        switch (code) {
            case kExitAdd:
            case -1: add_database(c, s, scanned, *found, *batch); continue;
            case kExitRemove: remove_database(s, *batch); continue;
            case kExitReset: reset_batch(s, *batch); continue;
            case kExitStart:
                DlgClose(c.tui, s.dialog);
                // Start is enabled only while the batch has entries, which keeps this count apart
                // from kSelectQuit, which is 0.
                return batch->count;
            case kExitBrowse: ConvBrowse(c, pathText); break;
            default: break;
        }
        rescan(c, s, pathText, scanned, *found);
    }
}

std::array<std::string, 3> ConvOutcomeLines(const ConvOutcome& o) {
    const auto records = [](int n) { return std::to_string(n) + (n == 1 ? " record" : " records"); };
    switch (o.kind) {
    case ConvOutcome::kConverted: return {o.source + " converted to " + o.dest, records(o.records), ""};
    case ConvOutcome::kCancelled:
        return {o.source + " cancelled after " + records(o.records), "Nothing of it was kept.", ""};
    case ConvOutcome::kFailed: break;
    }
    // Reached for kFailed. The closing line is the outcome's own detail when it has one, since
    // that may differ from nothing having been kept.
    return {o.source + " not converted:", o.why, o.detail.empty() ? "Nothing of it was kept." : o.detail};
}

void ConvConvertBatch(Conv& c, ConvBatch& batch, int count) {
    c.outcomes.clear();
    if (batch) {
        // Declared outside the loop, because the second loop goes on from where a stop left it:
        // stopped at index 1 of 5, entries 2 to 4 are reported as not reached. After a full run i
        // is already past the end and nothing is added.
        int i = 0;
        for (; i < count && i < batch->count; ++i) {
            const ConvBatchEntry& e = batch->entries[i];
            std::string password = e.password;
            const int answer = ConvDatabase(c, e.dir + e.name, c.destDir, password);
            // The string is a further copy of the password, which the wipe in the batch's
            // destructor would not reach.
            ConvWipe(password.data(), password.size());
            if (answer == kConvStopBatch) break;
        }
        for (++i; i < count && i < batch->count; ++i)
            c.outcomes.push_back({ConvOutcome::kFailed, batch->entries[i].name, "", 0, "the batch stopped before it", ""});
    }
    if (c.tui.progress.open) DlgProgressClose(c.tui, c.tui.progress.savedScreen);
    // Released before the report, so the passwords are gone while the boxes wait for the user.
    batch.reset();
    // What became of each database.
    for (const ConvOutcome& o : c.outcomes) {
        const std::array<std::string, 3> lines = ConvOutcomeLines(o);
        DlgContinueBox(c.tui, lines[0].c_str(), lines[1].c_str(), lines[2].c_str());
    }
}

bool ConvSelectionLoop(Conv& c) {
    // Lives outside the loop, so the next selection opens in the directory where the last one
    // ended; the first starts in the program directory.
    std::string pathText = c.programDir;
    for (;;) {
        ConvBatch batch;
        const int count = ConvSelectDatabases(c, pathText, batch);
        if (count == kSelectNoMemory) return false;
        if (count == kSelectQuit) return true;
        ConvConvertBatch(c, batch, count);
    }
}

}  // namespace conv
