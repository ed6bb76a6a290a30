// Paths, drives and program search; see dbconvert/paths.h.
#include "dbconvert/paths.h"

#include <cstring>
#include <vector>

#include "dbconvert/tui/boxes.h"

namespace conv {

namespace {

// Takes paths apart, expands and joins them, looks for program files, and keeps the table of
// drives that the drive tests read. PathSplit and PathDrive are the base of the other routines,
// and questions to the system go through c.fs. DriveTableRefresh must have filled c.drives before
// DriveSelectChecked or the tests for fixed and removable drives can succeed. Routines that build
// a path hold it to kPathMax and report false when it is longer.
bool is_name_char(char ch) {
    // strchr also finds the NUL that ends its list, so 0 has to be ruled out first. Small letters
    // are not in the set and end a name.
    return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || (ch != 0 && std::strchr("_^$~!#%&-{}()@'`", ch));
}

bool ends_in_separator(const std::string& s) { return !s.empty() && PathIsSeparator(s.back()); }


std::string drive_root(const Conv& c, int drive) {
    return std::string(1, static_cast<char>('A' + drive - 1)) + ":" + c.fs.separator();
}

bool on_drive(Conv& c, const std::string& path, uint16_t bit, bool set) {
    int d = PathDrive(path);
    // A path without a letter is judged by the current drive. Where that is 0 too, or the drive
    // does not exist, the answer is false whichever way the bit was asked for.
    if (d == 0) d = c.fs.currentDrive();
    if (d < 1 || d > kDrives) return false;
    const uint16_t e = c.drives[d - 1];
    return (e & kDriveExists) && ((e & bit) != 0) == set;
}

}  // namespace

bool PathIsSeparator(char ch) { return ch == '\\' || ch == '/'; }

void PathCapitals(const Conv& c, std::string& text) {
    if (!c.fs.ignoresCase()) return;
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
}

int PathDrive(const std::string& path) {
    if (path.size() < 2 || path[1] != ':') return 0;
    const char ch = path[0];
    if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 1;
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 1;
    return 0;
}

// C:\DB\OLD.DAT gives "C:", "\DB\" and "OLD.DAT". The directory keeps its last separator, so the
// three parts joined make the path again; without any separator the directory is empty.
PathParts PathSplit(const std::string& path) {
    PathParts p;
    size_t at = 0;
    if (PathDrive(path)) {
        p.drive = path.substr(0, 2);
        at = 2;
    }
    size_t last = std::string::npos;
    for (size_t i = at; i < path.size(); ++i)
        if (PathIsSeparator(path[i])) last = i;
    if (last != std::string::npos) {
        p.dir = path.substr(at, last + 1 - at);
        at = last + 1;
    }
    p.name = path.substr(at);
    return p;
}

// Works on the text alone and never asks the file system: C:\A\..\B\.\X is shown as C:\B\X.
std::string PathForDisplay(const std::string& path, size_t width) {
    size_t at = PathDrive(path) ? 2 : 0;
    std::string out = path.substr(0, at);
    if (at < path.size() && PathIsSeparator(path[at])) out += path[at++];
    const size_t root = out.size();
    // The parts, each with the separator after it (the last may have none).
    std::vector<std::string> parts;
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && !PathIsSeparator(path[end])) ++end;
        const std::string name = path.substr(at, end - at);
        const std::string part = path.substr(at, end < path.size() ? end + 1 - at : end - at);
        at = end < path.size() ? end + 1 : end;
        // An empty name comes from two separators in a row and is dropped like a point.
        if (name == "." || name.empty()) continue;
        const bool up = name == "..";
        // A ".." takes back the part before it, but not another "..", so ..\..\X keeps both steps
        // up.
        if (up && !parts.empty() && parts.back().rfind("..", 0) != 0) {
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    for (const std::string& p : parts) out += p;
    // A relative path whose parts cancel out, such as A\.., would otherwise show as nothing.
    if (out.empty() && root == 0 && !path.empty()) out = ".";
    if (out.size() <= width) return out;
    if (width <= 3) return out.substr(out.size() - width);
    // The end of the path is kept as the telling part: C:\DATA\CLIENTS at width 10 becomes
    // ...CLIENTS. At width 3 or less the points would leave no room for it.
    return "..." + out.substr(out.size() - (width - 3));
}

void PathAddBackslash(const Conv& c, std::string& text) {
    if (!text.empty() && !ends_in_separator(text)) text += c.fs.separator();
}

std::string PathBaseName(const std::string& path) {
    std::string name = PathSplit(path).name;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

// Looks in the current directory, then in the program's own, then along PATH, and the first hit
// wins. The result is the directory with its separator, without the file name.
bool PathSearchProgram(Conv& c, const std::string& ownPath, const std::string& fileName, std::string& result) {
    std::string current = c.fs.currentDir();
    if (current.empty()) return false;
    PathAddBackslash(c, current);
    std::vector<std::string> dirs{current};
    const PathParts own = PathSplit(ownPath);
    if (!own.dir.empty()) dirs.push_back(own.drive + own.dir);
    else if (!own.drive.empty()) dirs.push_back(own.drive + c.fs.separator());
    std::string path;
    if (c.fs.getEnv("PATH", path)) {
        size_t from = 0;
        // The equality lets an entry that is empty at the very end, or an empty PATH, run through
        // once; empty entries are then not added.
        while (from <= path.size()) {
            size_t to = path.find(c.fs.listSeparator(), from);
            if (to == std::string::npos) to = path.size();
            std::string dir = path.substr(from, to - from);
            PathAddBackslash(c, dir);
            if (!dir.empty()) dirs.push_back(dir);
            from = to + 1;
        }
    }
    for (const std::string& dir : dirs) {
        // A directory too long for the name is passed over, and the search goes on with the next.
        if (dir.size() + fileName.size() > kPathMax) continue;
        if (c.fs.exists(dir + fileName)) {
            result = dir;
            return true;
        }
    }
    return false;
}

// Replaces %NAME by its environment value and then the first + by the program's directory. The
// text changes only on success.
bool PathExpand(Conv& c, std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '%' || i + 1 >= text.size() || !is_name_char(text[i + 1])) {
            out += text[i++];
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && is_name_char(text[end])) ++end;
        std::string value;
        if (!c.fs.getEnv(text.substr(i + 1, end - i - 1), value)) {
            // An unknown name stays in the text as typed, with its percent sign.
            out += text.substr(i, end - i);
        } else if (out.size() + value.size() <= kPathMax) {
            out += value;
            if (ends_in_separator(value) && end < text.size() && PathIsSeparator(text[end])) ++end;
        }
        i = end;
    }
    // Searched after the variables are in, so a + that came from a value counts as well.
    const size_t plus = out.find('+');
    if (plus != std::string::npos) {
        size_t after = plus + 1;
        if (ends_in_separator(c.programDir) && after < out.size() && PathIsSeparator(out[after])) ++after;
        out = out.substr(0, plus) + c.programDir + out.substr(after);
    }
    if (out.size() > kPathMax) return false;
    // Capitals come last so that they cover the inserted values too.
    PathCapitals(c, out);
    text = out;
    return true;
}

bool PathExpandDir(Conv& c, std::string& text) {
    std::string t = text;
    if (!PathExpand(c, t)) return false;
    PathAddBackslash(c, t);
    // Checked again because the added separator can take a path of exactly kPathMax characters
    // over the limit.
    if (t.size() > kPathMax) return false;
    text = t;
    return true;
}

bool FileExists(Conv& c, const std::string& path) { return c.fs.exists(path); }

uint64_t FileSize(Conv& c, const std::string& path) {
    uint64_t n = 0;
    // An empty file and one that cannot be read both give 0; FileExists tells a missing file
    // apart.
    return c.fs.size(path, n) ? n : 0;
}

void DriveTableRefresh(Conv& c) {
    c.driveCount = 0;
    for (int d = 1; d <= kDrives; ++d) {
        const uint16_t kind = c.fs.driveKind(d);
        uint16_t& e = c.drives[d - 1];
        if (kind == 0) {
            e = 0;
            continue;
        }
        // New bits are added to those already there, so a bit once set stays until a refresh finds
        // the drive gone.
        e = static_cast<uint16_t>(e | kind | kDriveExists);
        ++c.driveCount;
    }
}

namespace {
uint64_t space_of(Conv& c, const std::string& path, bool percent, bool& asked) {
    uint64_t free = 0, total = 0;
    asked = c.fs.space(path, free, total);
    if (!asked) return 0;
    if (!percent) return free;
    // The product is formed in 128 bits because free * 100 can pass 64 bits on a very large
    // volume. The result is rounded down: 21,249 of 100,000 gives 21.
    return total ? static_cast<uint64_t>(static_cast<unsigned __int128>(free) * 100 / total) : 0;
}
}  // namespace

uint64_t DriveFreeSpace(Conv& c, int drive, bool percent) {
    // Drive 0 is allowed and means the current directory.
    if (drive < 0 || drive > kDrives) return 0;
    bool asked = false;
    return space_of(c, drive == 0 ? std::string() : drive_root(c, drive), percent, asked);
}

uint64_t PathFreeSpace(Conv& c, const std::string& path, bool percent) {
    const PathParts p = PathSplit(path);
    bool asked = false;
    const uint64_t n = space_of(c, p.drive + p.dir, percent, asked);
    // When the directory cannot be asked, for instance because it does not exist yet, the root of
    // the path's drive is asked instead. The asked flag keeps this apart from a volume that really
    // has 0 bytes free.
    if (asked || !PathDrive(path)) return n;
    return DriveFreeSpace(c, PathDrive(path), percent);
}

// Tries the drive until it can be read or the user gives up. A drive with no entry in the table is
// refused without a try or a question.
bool DriveSelectChecked(Conv& c, int drive) {
    if (drive < 1 || drive > kDrives || c.drives[drive - 1] == 0) return false;
    for (;;) {
        c.criticalError = false;
        if (!c.fs.selectDrive(drive)) c.criticalError = true;
        if (!c.criticalError) return true;
        std::string line = "Error accessing drive ?:";
        line[line.find('?')] = static_cast<char>('A' + drive - 1);
        tui::DlgButtonBoxText box;
        box.lines[1] = line.c_str();
        box.buttons[0] = "_Abort ";
        box.buttons[1] = "_Retry ";
        // Only button 1, Retry, goes round again; with any other answer criticalError stays set
        // for the caller to see.
        if (tui::DlgButtonBox(c.tui, box) != 1) return false;
    }
}

bool PathChangeDir(Conv& c, const std::string& path) {
    const PathParts p = PathSplit(path);
    if (!p.drive.empty() && !DriveSelectChecked(c, PathDrive(path))) return false;
    std::string dir = p.dir;
    // The last separator goes, except when it is the whole directory: "\DB\" becomes "\DB", but
    // "\" must stay to mean the root.
    if (dir.size() > 1) dir.pop_back();
    // A path with only a drive is done once the drive is selected.
    if (dir.empty()) return true;
    return c.fs.changeDir(p.drive + dir);
}

bool PathMakeFull(Conv& c, std::string& text) {
    const PathParts p = PathSplit(text);
    std::string drive = p.drive;
    // Without drive letters the current drive is 0 and nothing is put in front.
    if (drive.empty() && c.fs.currentDrive()) drive = drive_root(c, c.fs.currentDrive()).substr(0, 2);
    std::string out = drive + p.dir + PathBaseName(text);
    PathAddBackslash(c, out);
    if (out.size() > kPathMax) return false;
    PathCapitals(c, out);
    text = out;
    return true;
}

// With the base C:\DB\OLD.DAT, the name NEW.RDT gives C:\DB\NEW.RDT, SUB\NEW.RDT gives
// C:\DB\SUB\NEW.RDT and \T\NEW.RDT gives C:\T\NEW.RDT. A name without a file part clears the
// result, while a path that is too long leaves it alone.
bool PathCombine(const std::string& base, const std::string& name, std::string& result) {
    const PathParts b = PathSplit(base), n = PathSplit(name);
    if (n.name.empty()) {
        result.clear();
        return false;
    }
    std::string dir = n.dir;
    if (dir.empty()) dir = b.dir;
    else if (!PathIsSeparator(dir.front())) dir = b.dir + dir;
    const std::string out = (n.drive.empty() ? b.drive : n.drive) + dir + n.name;
    if (out.size() > kPathMax) return false;
    result = out;
    return true;
}

// Takes an index into the table, 0 for A, not a drive number from 1.
bool DriveIsFixed(const Conv& c, int index) {
    return index >= 0 && index < kDrives && (c.drives[index] & kDriveFixed) != 0;
}

bool DriveIsRemovable(const Conv& c, int index) {
    return index >= 0 && index < kDrives && (c.drives[index] & kDriveExists) && !(c.drives[index] & kDriveFixed);
}

bool PathIsOnFixedDrive(Conv& c, const std::string& path) { return on_drive(c, path, kDriveFixed, true); }

// Not simply the opposite of PathIsOnFixedDrive: both are false for a drive that is not in the
// table.
bool PathIsOnRemovableDrive(Conv& c, const std::string& path) { return on_drive(c, path, kDriveFixed, false); }

}  // namespace conv
