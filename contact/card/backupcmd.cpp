// Backup database and Restore database: the database's files go block by
// block into "<folder>CVN0001.BUP", "CVN0002.BUP", ... (one per disk, each
// disk asked for), and a set read back is checked disk by disk and written
// as a database only once the whole set was read.
#include "contact/card/backupcmd.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/backupres.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/dbopen.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/settings.h"
#include "contact/card/logic/backup.h"
#include "contact/notes/noteres.h"
#include "contact/records/records.h"
#include "platform/cvndb.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Longest database name taken, not counting the closing zero. The picker's buffer is one byte
// larger, a backup does not open a longer name, and a macro call with one fails before its worker
// starts.
constexpr size_t kNameMax = 80;     // a database name
// Limits what can be typed at the folder prompt, and stands in both rows of the macro table.
constexpr size_t kFolderMax = 127;  // a backup folder
// A disk's backup file read whole: far more than any disk of a set holds.
constexpr ULONGLONG kMaxDiskFile = 1ull << 30;

const char* Caption(bool restore) { return TextLoad(restore ? IDS_BK_RESTORE : IDS_BK_BACKUP); }

// Both ways to cancel, the progress window's button and the disk prompt's, come through this
// question. Only Yes counts; any other answer lets the run go on.
bool AskSure(HWND owner, bool restore) {
    return _MESSAGEBOXHELP(owner, Program().helpStack, HELP_BK_SURE, CVNMB_YESNO | CVNMB_QUESTION | CVNMB_HELP,
                           Caption(restore), "%s", TextLoad(IDS_BK_SURE)) == IDYES;
}

// The engine's base path of a database name: without its ".cvn".
std::string BaseOf(const std::string& name) {
    // The comparison ignores case, and a name needs more than four characters to lose its ending:
    // "Club.CVN" becomes "Club", while ".cvn" stays whole instead of turning into an empty base.
    if (name.size() > 4 && lstrcmpiA(name.c_str() + name.size() - 4, ".cvn") == 0)
        return name.substr(0, name.size() - 4);
    return name;
}

// Gives the letter shown in the disk prompt: "a:\sets" gives 'A', an empty folder a blank. Only
// the first character is looked at, so a network path gives a backslash.
char DriveOf(const std::string& folder) {
    char c[2] = {folder.empty() ? ' ' : folder[0], 0};
    CharUpperA(c);
    return c[0];
}

// A given folder is normalised here and an asked one already in DbAskBackupFolder, so both reach
// the caller after FIXPATH. When the prompt is cancelled, *out is left as it was.
bool FolderFrom(HWND owner, const char* given, bool restore, std::string* out) {
    char folder[MAX_PATH] = "";
    if (given) {
        lstrcpynA(folder, given, sizeof folder);
        FIXPATH(folder, sizeof folder);
    } else if (!DbAskBackupFolder(owner, folder, restore)) {
        return false;
    }
    *out = folder;
    return true;
}

// If any step fails the default stamp comes back, which SetFileStamp takes as "no stamp" and
// skips. A DOS stamp holds local time in steps of two seconds, hence the way from the file's UTC
// time through local time.
DosStamp StampOfFile(HANDLE file) {
    DosStamp s;
    FILETIME written, local;
    WORD date = 0, time = 0;
    if (GetFileTime(file, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
        FileTimeToDosDateTime(&local, &date, &time))
        s = {date, time};
    return s;
}

// The way back from StampOfFile: local DOS time to UTC, set as the last write time only. A failure
// is not reported; the file then just keeps the time it has.
void SetFileStamp(const std::string& path, DosStamp stamp) {
    if (stamp == DosStamp{}) return;
    FILETIME local, utc;
    if (!DosDateTimeToFileTime(stamp.date, stamp.time, &local) || !LocalFileTimeToFileTime(&local, &utc)) return;
    // FILE_WRITE_ATTRIBUTES is all SetFileTime needs, so no access to the data is asked for.
    HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    SetFileTime(f, nullptr, nullptr, &utc);
    CloseHandle(f);
}

// Owns one file handle and closes it when it goes out of scope. Copies are forbidden because two
// owners would close the same handle twice. The empty value is INVALID_HANDLE_VALUE, not null, as
// that is what CreateFileA returns on failure.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE v) : h(v) {}
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

// Critical-error boxes of the system stay away while a disk is read.
HANDLE OpenToRead(const std::string& path) {
    // The error mode belongs to the whole process, so the old one is put back right after the
    // open. While it is changed, an empty drive makes the open fail instead of raising a system
    // box.
    const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // Without write sharing the open would be refused while another handle has the file open for
    // writing, and a backup reads the files while the database itself is still open.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    SetErrorMode(old);
    return h;
}

// The progress of one run: the disk and file shown, the bar, the cancel.
class Run {
public:
    Run(HWND owner, bool restore) : owner_(owner), restore_(restore) {}
    // True once a cancel was confirmed; it stays.
    bool Cancelled() {
        // Once confirmed, the window is not polled again, so later callers get the same answer
        // without a second question.
        if (!cancelled_ && DbConfirmCancel(owner_, restore_)) cancelled_ = true;
        return cancelled_;
    }
    // Reads the flag without polling or asking, for the check after the run has ended.
    bool cancelled() const { return cancelled_; }
    // Both values are kept so that ShowFile and ShowDisk can change one and repeat the other: in a
    // backup the disk number comes from FolderMedia and the file name from FileSource.
    void Show(int disk, const std::string& file) {
        disk_ = disk;
        file_ = file;
        char text[512];
        CVNFORMATTEXT(text, sizeof text, TextLoad(restore_ ? IDS_BK_RESTORING : IDS_BK_BACKING_UP), disk_,
                      file_.c_str());
        ProgressSetText(owner_, text);
    }
    void ShowFile(const std::string& file) { Show(disk_, file); }
    void ShowDisk(int disk) { Show(disk, file_); }
    void Percent(uint64_t done, uint64_t total) {
        // The clamp keeps the bar at 100 if a file grew after it was measured, and a total of 0
        // shows 100 instead of dividing by zero. 300 of 1200 bytes gives 300 * 100 / 1200 = 25.
        ProgressSetPercent(owner_, total ? static_cast<int>(std::min<uint64_t>(done, total) * 100 / total) : 100);
    }
    HWND owner() const { return owner_; }
    bool restore() const { return restore_; }

private:
    HWND owner_;
    bool restore_;
    bool cancelled_ = false;
    int disk_ = 0;
    std::string file_;
};

// The prompt for a disk, with a beep after the first; false once the user
// confirmed a cancel (a cancel taken back asks again).
bool AskForDisk(Run& run, int disk, const std::string& folder) {
    const bool restore = run.restore();
    for (;;) {
        if (disk > 1) MessageBeep(MB_OK);
        const int answer = _MESSAGEBOXHELP(run.owner(), Program().helpStack,
                                           restore ? HELP_BK_RESTORE_DISK : HELP_BK_BACKUP_DISK,
                                           CVNMB_OKCANCEL | CVNMB_QUESTION | CVNMB_HELP, Caption(restore),
                                           TextLoad(restore ? IDS_BK_INSERT_RESTORE : IDS_BK_INSERT), disk,
                                           DriveOf(folder));
        // OK alone is not enough: Cancel may also have been pressed in the progress window, so
        // that is polled before the disk is used.
        if (answer == IDOK) return !run.Cancelled();
        // This way out does not set the run's cancelled flag. The callers learn of it from the
        // false alone: StartDisk returns no disk and ReadSet returns kBackupCancelled.
        if (AskSure(run.owner(), restore)) return false;
    }
}

// --- backup ---

class FileSource : public BackupSource {
public:
    // Takes over the file handle; run, done and total stay the caller's and must outlive the
    // source. The total comes as a pointer because the caller is still adding up sizes while it
    // makes the sources.
    FileSource(HANDLE file, std::string path, Run& run, uint64_t* done, const uint64_t* total)
        : file_(file), path_(std::move(path)), run_(run), done_(done), total_(total) {}
    int Read(uint8_t* out, int max) override {
        // All sources are made before the first is read, so the name is shown at the first read
        // and not at construction.
        if (!shown_) {
            run_.ShowFile(path_);
            shown_ = true;
        }
        // A cancel and a read error both give -1; DbBackupDatabase tells them apart by the run's
        // flag. At the end of the file the result is 0.
        if (run_.Cancelled()) return -1;
        DWORD got = 0;
        if (!ReadFile(file_.h, out, static_cast<DWORD>(max), &got, nullptr)) return -1;
        *done_ += got;
        // The count is shared by the sources of a run, so the bar runs once over the whole
        // database and does not start again with each file.
        run_.Percent(*done_, *total_);
        return static_cast<int>(got);
    }
private:
    Handle file_;
    std::string path_;
    Run& run_;
    uint64_t* done_;
    const uint64_t* total_;
    bool shown_ = false;
};

// A backup file in the folder; takes no more than the disk's capacity.
class FolderDisk : public BackupDisk {
public:
    FolderDisk(HANDLE file, size_t capacity) : file_(file), capacity_(capacity) {}
    size_t Append(const uint8_t* data, size_t n) override {
        // The inner min keeps the unsigned subtraction from wrapping, and capacity 0 means no
        // limit. With a capacity of 1000 and 900 written, n = 300 gives k = 100, and after that k
        // = 0.
        size_t k = capacity_ ? std::min(n, capacity_ - std::min(capacity_, written_)) : n;
        DWORD got = 0;
        if (k && !WriteFile(file_.h, data, static_cast<DWORD>(k), &got, nullptr) && got == 0) return 0;
        // Counts what really reached the file, which can be less than n; the caller has to go by
        // the returned number.
        written_ += got;
        return got;
    }
    // Leaves the file position just behind the header, so an Append after it would overwrite the
    // data there. Call it only when the disk's data is complete.
    bool RewriteHeader(const uint8_t* header, size_t n) override {
        DWORD got = 0;
        return SetFilePointer(file_.h, 0, nullptr, FILE_BEGIN) == 0 &&
               WriteFile(file_.h, header, static_cast<DWORD>(n), &got, nullptr) && got == n;
    }

private:
    Handle file_;
    size_t capacity_;
    size_t written_ = 0;
};

// Makes the disks of one set, all in the same folder. It works on its own copy of the header, so
// the disk number set in StartDisk does not reach the caller's header.
class FolderMedia : public BackupMedia {
public:
    FolderMedia(Run& run, std::string folder, const BackupHeader& set, size_t capacity)
        : run_(run), folder_(std::move(folder)), set_(set), capacity_(capacity) {}
    std::unique_ptr<BackupDisk> StartDisk(int disk) override {
        for (;;) {
            // Null means a confirmed cancel. The loop has no other way out than this and a file
            // that could be created.
            if (!AskForDisk(run_, disk, folder_)) return nullptr;
            // Earlier backup files go; any other file, and the disks of
            // this backup already in the folder, stay.
            set_.disk = disk;
            // Done before the new file is created, so that the room of older backup files is free
            // for it.
            RemoveOldBackupFiles(folder_, &set_);
            const std::string path = BackupFileName(folder_, disk);
            HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                // Asks for the same disk again, so the user can put in another one or cancel at
                // the prompt.
                _OOPS(TextLoad(IDS_CANT_CREATE_FILE), path.c_str());
                continue;
            }
            run_.ShowDisk(disk);
            // From here the FolderDisk owns the handle; the file is closed when the disk object is
            // destroyed.
            return std::make_unique<FolderDisk>(h, capacity_);
        }
    }

private:
    Run& run_;
    std::string folder_;
    BackupHeader set_;
    size_t capacity_;
};

// Closes the database on every way out of DbBackupDatabase, early returns included. A null db,
// from a refused or failed open, is skipped.
struct DbCloser {
    HDB db;
    ~DbCloser() {
        if (db) CLOSE_DB(db);
    }
};

// --- restore ---

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    Handle f(OpenToRead(path));
    if (!f.ok()) return false;
    LARGE_INTEGER size;
    // Tested before the buffer is allocated. The limit also keeps the byte count of each read
    // within a DWORD.
    if (!GetFileSizeEx(f.h, &size) || static_cast<ULONGLONG>(size.QuadPart) > kMaxDiskFile) return false;
    out->assign(static_cast<size_t>(size.QuadPart), 0);
    size_t at = 0;
    while (at < out->size()) {
        DWORD got = 0;
        // A read may bring less than was asked for, so the loop goes on from where it stopped.
        // Zero bytes before the expected end counts as a failure; otherwise the loop would never
        // finish.
        if (!ReadFile(f.h, out->data() + at, static_cast<DWORD>(out->size() - at), &got, nullptr) || got == 0)
            return false;
        at += got;
    }
    return true;
}

// Reads the disks in order until the set is complete; a disk that cannot
// be read or does not check is said and asked for again.
int ReadSet(Run& run, const std::string& folder, BackupReader* reader) {
    while (!reader->complete()) {
        // The number comes from the reader and not from a counter here, so after a refused disk
        // the loop asks for the same number again.
        const int disk = reader->disks() + 1;
        if (disk > 1) {
            ProgressSetPercent(run.owner(), 100);
            ProgressSetText(run.owner(), "");
        }
        if (!AskForDisk(run, disk, folder)) return kBackupCancelled;
        const std::string path = BackupFileName(folder, disk);
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(path, &bytes)) {
            _OOPS(TextLoad(IDS_CANT_OPEN_FILE), path.c_str());
            continue;
        }
        run.Show(disk, path);
        const BackupError e = reader->AddDisk(bytes.data(), bytes.size());
        if (e != BackupError::kNone) {
            _OOPS(TextLoad(IDS_BK_REFUSED), path.c_str(), BackupErrorText(e));
            continue;
        }
        // A disk is read in one go, so there are no steps to show; 1 of 1 sets the bar to 100.
        run.Percent(1, 1);
    }
    return kBackupDone;
}

// Makes two spellings of one database comparable, such as a relative and an absolute path. It adds
// ".cvn" itself, so pass a name that went through BaseOf. When the buffer is too small the call
// returns the size needed, hence the test n < sizeof full; the name is then used unexpanded.
std::string FullPathOf(const std::string& base) {
    char full[MAX_PATH] = "";
    const DWORD n = GetFullPathNameA((base + ".cvn").c_str(), sizeof full, full, nullptr);
    return n && n < sizeof full ? std::string(full) : base + ".cvn";
}

// A card of the program shows the database: its files stay as they are.
bool ShownInACard(const std::string& base) {
    const std::string wanted = FullPathOf(base);
    for (HWND c = CardEnumFirst(Program().frame, nullptr); c; c = CardEnumNext(Program().frame, nullptr)) {
        const std::string name = DbGetFileName(c);
        // A card without a file name is skipped, since its empty base would expand to ".cvn" in
        // the current folder. Case is ignored, as Windows does for file names.
        if (!name.empty() && lstrcmpiA(FullPathOf(BaseOf(name)).c_str(), wanted.c_str()) == 0) return true;
    }
    return false;
}

// The buffers have the sizes DbNewFileDialog asks for. The comma expression stores the name only
// after the dialog was confirmed; otherwise *name stays as it was.
bool AskRestoreName(HWND owner, std::string* name) {
    char file[MAX_PATH] = "";
    char description[41] = "";
    return DbNewFileDialog(owner, TextLoad(IDS_BK_RESTORE_TO), file, description) && (*name = file, true);
}

// --- macro functions ---

constexpr uint16_t kMacroDone = 0, kMacroFailed = 2, kMacroCancelled = 6;

// The two sets of numbers differ: a worker's cancelled is 2, which to a macro means failed, while
// cancelled is 6 there. A worker's result must therefore not be handed on unchanged.
uint16_t AnswerOf(int result) {
    return result == kBackupDone ? kMacroDone : result == kBackupCancelled ? kMacroCancelled : kMacroFailed;
}

// An empty text asks, as a left-out one does.
const char* Given(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

using DbTransfer = int (*)(HWND owner, HWND card, const char* name, const char* folder);

// The worker with its arguments: (name, folder) for a backup, (folder,
// name) for a restore.
template <DbTransfer run, size_t kName, size_t kFolder>
MacroAnswer Transfer(const MacroCall& c) {
    // These strings must live until the worker returns, because Given hands out pointers into
    // them.
    const std::string name = c.Text(kName, ""), folder = c.Text(kFolder, "");
    MacroAnswer a;
    a.code = name.size() > kNameMax ? kMacroFailed : AnswerOf(run(c.frame, c.card, Given(name), Given(folder)));
    return a;
}

// A function pointer carries no default arguments, so this wrapper supplies the disk options. A
// backup by macro therefore runs with capacity 0, without a size limit per disk.
int Backup(HWND owner, HWND card, const char* name, const char* folder) {
    return DbBackupDatabase(owner, card, name, folder);
}

// The last two template numbers are the places of name and folder among the macro's texts: a
// backup has the name first, a restore the folder. The workers record their events in the same
// order, so change both together.
constexpr CardMacroFunction kFunctions[] = {
    {1007, "MacroBackupDatabase", "ss", static_cast<int>(kFolderMax), Transfer<Backup, 0, 1>},
    {1008, "MacroRestoreDatabase", "ss", static_cast<int>(kFolderMax), Transfer<DbRestoreDatabase, 1, 0>},
};

}  // namespace

bool DbNewFileDialog(HWND owner, const char* caption, char* name, char* description) {
    char folder[MAX_PATH] = "";
    GETCVNPROFILESTRING(kContactSection, "sDatabasePath", "", folder, sizeof folder);
    // The type table is held only while the dialog runs. The answer is kept in a variable so that
    // the release follows a cancel as well.
    const FileTypeHandlers* type = DbTypeTableAcquire(Program().instance);
    const BOOL named = NEWFILE(owner, Program().helpStack, 0, caption, folder, name, description, 1, type);
    DbTypeTableRelease();
    return named != FALSE;
}

bool DbAskBackupFolder(HWND owner, char* folder, bool restore) {
    char typed[MAX_PATH] = "A:\\";
    if (!CVNGETSTR(owner, Program().helpStack, restore ? HELP_BK_RESTORE_PATH : HELP_BK_BACKUP_PATH,
                   TextLoad(IDS_BK_PATH_PROMPT), TextLoad(restore ? IDS_BK_FROM_PATH : IDS_BK_TO_PATH), typed,
                   static_cast<int>(kFolderMax), 0, TRUE))
        return false;
    // The work is done on the local buffer, so a cancelled prompt leaves the caller's folder
    // untouched.
    FIXPATH(typed, sizeof typed);
    lstrcpynA(folder, typed, MAX_PATH);
    return true;
}

bool DbConfirmCancel(HWND owner, bool restore) {
    // Nonzero means that no cancel is waiting, and no question is asked. ProgressResume is reached
    // only when the user took a cancel back.
    if (ProgressPoll(owner)) return false;
    if (AskSure(owner, restore)) return true;
    ProgressResume(owner);
    return false;
}

// The questions come first: database, password, folder. Then all files are opened and measured,
// and only after that does WriteBackup draw blocks from the sources and put them on the disks of
// the media.
int DbBackupDatabase(HWND owner, HWND card, const char* name, const char* folderGiven,
                     const BackupDiskOptions& disks) {
    std::string db;
    if (name) {
        db = name;
    } else {
        char picked[kNameMax + 1] = "";
        // The card's database is only a suggestion for the picker; it is cut to 80 characters to
        // fit the buffer.
        if (CardIsCardWindow(card)) lstrcpynA(picked, DbGetFileName(card).c_str(), sizeof picked);
        if (!SelDatabaseFile(owner, TextLoad(IDS_BK_SELECT), picked, HELP_BK_SELECT)) return kBackupCancelled;
        db = picked;
    }
    // A name that is too long is not opened and gets the same message as a failed open. Being
    // declared before the sources, this closes the database after their files.
    DbCloser open{db.size() <= kNameMax ? OPEN_DB(db.c_str()) : nullptr};
    if (!open.db) {
        _OOPS(TextLoad(IDS_CANNOT_OPEN), db.c_str());
        return kBackupFailed;
    }
    if (!DbAskPassword(owner, nullptr, open.db)) return kBackupCancelled;
    std::string folder;
    if (!FolderFrom(owner, folderGiven, false, &folder)) return kBackupCancelled;

    ProgressScope progress(owner, TRUE);
    if (!progress.window()) return kBackupFailed;
    ProgressShow(owner, TRUE);
    Run run(owner, false);

    BackupHeader header;
    header.base = db;
    // This size goes into the set's header; the total summed up below serves only the progress
    // bar.
    header.total_bytes = SIZE_DB(db.c_str());
    header.time = static_cast<uint32_t>(std::time(nullptr));

    const std::string base = BaseOf(db);
    // The sources keep pointers to both numbers, so these are declared first and outlive them.
    uint64_t total = 0, done = 0;
    std::vector<std::unique_ptr<FileSource>> sources;
    std::vector<BackupInput> inputs;
    for (int kind = 0; kind < kBackupFileKinds; ++kind) {
        const std::string path = BackupDatabaseFile(base, kBackupFiles[kind].extension);
        HANDLE h = OpenToRead(path);
        if (h == INVALID_HANDLE_VALUE) {
            // A missing optional file is left out of the set. Any other file that cannot be opened
            // ends the backup before the first disk is asked for.
            if (kBackupFiles[kind].optional) continue;
            _OOPS(TextLoad(IDS_CANT_OPEN_FILE), path.c_str());
            return kBackupFailed;
        }
        LARGE_INTEGER size = {};
        GetFileSizeEx(h, &size);
        total += static_cast<uint64_t>(size.QuadPart);
        const DosStamp stamp = StampOfFile(h);
        sources.push_back(std::make_unique<FileSource>(h, path, run, &done, &total));
        // The inputs hold plain pointers. These stay valid while the vector grows, because it
        // moves the unique_ptrs and not the sources themselves.
        inputs.push_back({kind, sources.back().get(), stamp});
    }
    FolderMedia media(run, folder, header, disks.capacity);
    const BackupError e = WriteBackup(header, inputs, media);
    // Tested before the other errors: a cancel during a read reaches WriteBackup as a plain -1,
    // and without the run's flag it would be shown as an error.
    if (run.cancelled() || e == BackupError::kCancelled) return kBackupCancelled;
    if (e != BackupError::kNone) {
        _OOPS("%s", BackupErrorText(e));
        return kBackupFailed;
    }
    // Recorded only after success and with the names the dialogs settled, so that a replay need
    // not ask for them.
    MacroRecordEvent(1007, "ss", db.c_str(), folder.c_str());
    return kBackupDone;
}

int DbRestoreDatabase(HWND owner, HWND, const char* name, const char* folderGiven) {
    std::string folder;
    if (!FolderFrom(owner, folderGiven, true, &folder)) return kBackupCancelled;
    // Declared outside the block below because the set it read is still needed for writing after
    // the progress window has gone.
    BackupReader reader;
    std::string dest;
    {
        // The inner block ends the progress window before the questions about the name and before
        // anything is written.
        ProgressScope progress(owner, TRUE);
        if (!progress.window()) return kBackupFailed;
        ProgressShow(owner, TRUE);
        Run run(owner, true);
        if (int r = ReadSet(run, folder, &reader); r != kBackupDone) return r;
    }
    if (name) {
        dest = name;
        // A name given by the caller has not passed the file dialog, so the question about
        // replacing is asked here.
        if (DB_EXISTS(dest.c_str()) &&
            _MESSAGEBOXHELP(owner, Program().helpStack, 0, CVNMB_YESNO | CVNMB_QUESTION, Caption(true),
                            TextLoad(IDS_BK_REPLACE), dest.c_str()) != IDYES)
            return kBackupCancelled;
    } else if (!AskRestoreName(owner, &dest)) {  // the dialog asks before it names an existing one
        return kBackupCancelled;
    }
    const std::string base = BaseOf(dest);
    // Comes after the name is settled and before the first write, and refuses even if the user
    // agreed to replace the database.
    if (ShownInACard(base)) {
        _OOPS(TextLoad(IDS_BK_IN_A_CARD), dest.c_str());
        return kBackupFailed;
    }
    const BackupError e = WriteRestoredFiles(reader, base);
    if (e != BackupError::kNone) {
        _OOPS(TextLoad(IDS_BK_NOT_RESTORED), dest.c_str(), BackupErrorText(e));
        return kBackupFailed;
    }
    // The stamps are set last, since writing to a file changes its last write time.
    for (const RestoredFile& f : reader.files())
        SetFileStamp(BackupDatabaseFile(base, kBackupFiles[f.kind].extension), f.stamp);
    MacroRecordEvent(1008, "ss", folder.c_str(), dest.c_str());
    return kBackupDone;
}

const CardMacroFunction* FindBackupMacroFunction(uint16_t number) {
    // The result points into the static table, so it stays valid and is not to be freed; a number
    // not in the table gives null.
    auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    return it != std::end(kFunctions) ? &*it : nullptr;
}

}  // namespace contact
