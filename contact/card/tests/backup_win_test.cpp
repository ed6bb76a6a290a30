// Backup and Restore in this process on folders of the installation: the
// sample database's backup file checked byte by byte and restored under a
// new name to equal files with their dates, a set over three disks, the
// files of the folder that are no earlier backup kept, every cancel asked,
// and damaged, reordered or truncated sets refused with the old database
// untouched.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "contact/card/backupcmd.h"
#include "contact/card/cardmacros.h"
#include "contact/card/frameutil.h"
#include "contact/card/tests/cardfixture.h"
#include "platform/cvnfile.h"
#include "tools/mksample/sample.h"

namespace contact {
namespace {

using namespace cardfixture;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

const char* const kExtensions[] = {"RDT", "RIX", "NDT", "KDT", "KIX", "CDT", "CIX", "MDT",
                                   "CVN", "HIX", "HDT", "XRM", "XCM", "XDT", "IDT", "EIX"};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string FileOf(const std::string& base, const char* ext) { return base + "." + Lower(ext); }

Bytes ReadBytes(const std::string& path) { return testsupport::Installation::ReadFileBytes(path); }
void WriteBytes(const std::string& path, const Bytes& b) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD got = 0;
    WriteFile(h, b.data(), static_cast<DWORD>(b.size()), &got, nullptr);
    CloseHandle(h);
}

// The MS-DOS date and time of a file's last change, local time; 0 when none.
uint32_t DosStampOf(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    FILETIME w, local;
    WORD date = 0, time = 0;
    GetFileTime(h, nullptr, nullptr, &w);
    CloseHandle(h);
    FileTimeToLocalFileTime(&w, &local);
    FileTimeToDosDateTime(&local, &date, &time);
    return static_cast<uint32_t>(date) | static_cast<uint32_t>(time) << 16;
}

uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }

// The answers of the message boxes: every box is recorded; the disk
// prompts take OK until `okPrompts` of them were seen, then Cancel; the
// question whether to cancel takes `sure`; any other question Yes.
struct Boxes {
    std::vector<std::string> texts;
    int okPrompts = 1000;
    int prompts = 0;
    int sure = IDYES;
    std::vector<int> sureAnswers;  // taken first, in order
    int replace = IDYES;
    std::function<void(int prompt)> onPrompt;  // runs as a disk prompt shows
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& t : texts) n += t.rfind(prefix, 0) == 0;
        return n;
    }
};
int CALLBACK Answer(const CvnMsgShown* shown, void* data) {
    auto* b = static_cast<Boxes*>(data);
    if (shown->kind == CVNMSG_BEEP) return 0;
    const std::string text = shown->text ? shown->text : "";
    b->texts.push_back(text);
    if (text.rfind("Insert ", 0) == 0) {
        ++b->prompts;
        if (b->onPrompt) b->onPrompt(b->prompts);
        return b->prompts <= b->okPrompts ? IDOK : IDCANCEL;
    }
    if (text == "Are you sure you want to cancel?") {
        if (!b->sureAnswers.empty()) {
            const int a = b->sureAnswers.front();
            b->sureAnswers.erase(b->sureAnswers.begin());
            return a;
        }
        return b->sure;
    }
    if (text.find("Replace it") != std::string::npos) return b->replace;
    return IDOK;
}

class BackupWin : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        CvnMsgSetScript(Answer, &boxes_);
        sample_ = Data() + "\\SAMPLE";
        mksample::Options options;
        options.today = TODAY();
        options.user = "ANNA";
        std::string message;
        ASSERT_EQ(mksample::WriteSample(sample_, options, &message), mksample::Outcome::kWritten) << message;
        // The engine's own files are there from the first open on.
        HDB db = OPEN_DB(Set(sample_).c_str());
        ASSERT_NE(db, nullptr);
        CLOSE_DB(db);
        folder_ = inst_.sharedDir() + "\\DISK\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        Start();
    }
    // The files of a database, by extension.
    static std::map<std::string, Bytes> Files(const std::string& base) {
        std::map<std::string, Bytes> out;
        for (const char* ext : kExtensions)
            if (fs::exists(FileOf(base, ext))) out[ext] = ReadBytes(FileOf(base, ext));
        return out;
    }
    static std::map<std::string, uint32_t> Stamps(const std::string& base) {
        std::map<std::string, uint32_t> out;
        for (const char* ext : kExtensions)
            if (fs::exists(FileOf(base, ext))) out[ext] = DosStampOf(FileOf(base, ext));
        return out;
    }
    // Names in the folder, sorted.
    std::vector<std::string> FolderNames(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Disk(int n) const {
        char name[16];
        snprintf(name, sizeof name, "CVN%.4d.BUP", n);
        return folder_ + name;
    }
    int Backup(size_t capacity = 0) {
        BackupDiskOptions disks;
        disks.capacity = capacity;
        return DbBackupDatabase(frame_, nullptr, Set(sample_).c_str(), folder_.c_str(), disks);
    }

    Boxes boxes_;
    std::string sample_, folder_;
};

// The backup file of a one-disk backup, field by field and block by
// block, then restored under a new name: the same bytes and dates.
TEST_F(BackupWin, SampleBackupIsByteExactAndRestoresEqualUnderANewName) {
    WriteBytes(folder_ + "NOTES.TXT", {'k', 'e', 'e', 'p'});
    WriteBytes(folder_ + "CVN0007.BUP", Bytes(3000, 1));  // an earlier backup's
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    ASSERT_EQ(Backup(), kBackupDone);
    const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_EQ(FolderNames(folder_), (std::vector<std::string>{"CVN0001.BUP", "NOTES.TXT"}));
    EXPECT_EQ(ReadBytes(folder_ + "NOTES.TXT"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(boxes_.Count("Insert disk (#1) in drive " + std::string(1, static_cast<char>(toupper(folder_[0]))) +
                           ":\nWARNING! This will delete all files in this directory."),
              1);
    EXPECT_EQ(boxes_.texts.size(), 1u);

    const std::map<std::string, Bytes> files = Files(sample_);
    const std::map<std::string, uint32_t> stamps = Stamps(sample_);
    ASSERT_TRUE(files.count("RDT") && files.count("CVN") && files.count("HDT"));
    const Bytes b = ReadBytes(Disk(1));
    ASSERT_GE(b.size(), 2048u);
    EXPECT_EQ(std::memcmp(b.data(), "ZWBUP Vers 1.0\x1a", 16), 0);
    EXPECT_EQ(U16(b, 16), 0x0110);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 18), Set(sample_).c_str());
    EXPECT_EQ(U32(b, 99), SIZE_DB(Set(sample_).c_str()));
    EXPECT_GE(U32(b, 103), before);
    EXPECT_LE(U32(b, 103), after);
    EXPECT_EQ(U16(b, 107), 1);
    EXPECT_EQ(U16(b, 109), 0xFFFF);
    for (int i = 0; i < 11; ++i) {
        const auto it = stamps.find(kExtensions[i]);
        EXPECT_EQ(U32(b, 111 + 4 * i), it == stamps.end() ? 0u : it->second) << kExtensions[i];
    }
    for (size_t i = 155; i < 2048; ++i) ASSERT_EQ(b[i], 0) << i;

    // The blocks: each file in order, 2,042 bytes a block, zeros after the count.
    size_t at = 2048, blocks = 0;
    for (const char* ext : kExtensions) {
        const auto it = files.find(ext);
        if (it == files.end()) continue;
        const Bytes& want = it->second;
        for (size_t off = 0; off < want.size(); off += 2042, at += 2048, ++blocks) {
            ASSERT_LE(at + 2048, b.size()) << ext;
            const size_t n = std::min<size_t>(2042, want.size() - off);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + at), 4), std::string(ext, 3) + '\0');
            ASSERT_EQ(U16(b, at + 4), n) << ext;
            EXPECT_EQ(std::memcmp(b.data() + at + 6, want.data() + off, n), 0) << ext << " at " << off;
            for (size_t z = 6 + n; z < 2048; ++z) ASSERT_EQ(b[at + z], 0) << ext;
        }
    }
    EXPECT_EQ(b.size(), 2048 + blocks * 2048);

    boxes_.texts.clear();
    const std::string copy = Data() + "\\RESTORED";
    ASSERT_EQ(DbRestoreDatabase(frame_, nullptr, (copy + ".cvn").c_str(), folder_.c_str()), kBackupDone);
    EXPECT_EQ(boxes_.Count("Insert backup disk (#1) in drive "), 1);
    EXPECT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(Files(copy), files);
    std::map<std::string, uint32_t> dated = stamps;
    for (const char* engine : {"XRM", "XCM", "XDT", "IDT", "EIX"}) dated.erase(engine);
    std::map<std::string, uint32_t> restored = Stamps(copy);
    for (const char* engine : {"XRM", "XCM", "XDT", "IDT", "EIX"}) restored.erase(engine);
    EXPECT_EQ(restored, dated);
    // It opens as a database with the sample's cards.
    HDB original = OPEN_DB(Set(sample_).c_str()), back = OPEN_DB((copy + ".cvn").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(COUNT_RECORDS(back), COUNT_RECORDS(original));
    CLOSE_DB(back);
    CLOSE_DB(original);
}

// Disks that take a third of the sample each: three prompts each way, all
// three disks in the one folder, and the restored files equal.
TEST_F(BackupWin, AThreeDiskBackupRestoresAfterThreePrompts) {
    size_t blocks = 0;
    for (const auto& [ext, bytes] : Files(sample_)) blocks += (bytes.size() + 2041) / 2042;
    ASSERT_GE(blocks, 6u);
    const size_t perDisk = (blocks + 2) / 3;
    ASSERT_EQ((blocks + perDisk - 1) / perDisk, 3u);
    ASSERT_EQ(Backup(2048 + perDisk * 2048 + 700), kBackupDone);
    EXPECT_EQ(FolderNames(folder_), (std::vector<std::string>{"CVN0001.BUP", "CVN0002.BUP", "CVN0003.BUP"}));
    EXPECT_EQ(boxes_.Count("Insert disk (#"), 3);
    for (int d = 1; d <= 3; ++d) {
        const Bytes b = ReadBytes(Disk(d));
        EXPECT_EQ(U16(b, 107), d);
        EXPECT_EQ(U16(b, 109), d == 3 ? 0xFFFF : 0);
        // A full disk ends in the part of a block that the next one repeats.
        EXPECT_EQ((b.size() - 2048) % 2048, d == 3 ? 0u : 700u) << d;
    }

    boxes_.texts.clear();
    const std::string copy = Data() + "\\THREE";
    ASSERT_EQ(DbRestoreDatabase(frame_, nullptr, copy.c_str(), folder_.c_str()), kBackupDone);
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(boxes_.Count("Insert backup disk (#" + std::to_string(d) + ")"), 1) << d;
    EXPECT_EQ(boxes_.texts.size(), 3u);
    EXPECT_EQ(Files(copy), Files(sample_));
}

// Sets that do not check are refused with the reason and the disk asked
// again; the user gives up, and the database restored over stays whole.
TEST_F(BackupWin, DamagedReorderedOrTruncatedSetsLeaveTheOldDatabase) {
    size_t blocks = 0;
    for (const auto& [ext, bytes] : Files(sample_)) blocks += (bytes.size() + 2041) / 2042;
    const size_t perDisk = (blocks + 2) / 3;
    ASSERT_EQ(Backup(2048 + perDisk * 2048), kBackupDone);
    const Bytes disks[3] = {ReadBytes(Disk(1)), ReadBytes(Disk(2)), ReadBytes(Disk(3))};
    const std::map<std::string, Bytes> old = Files(base_);
    ASSERT_FALSE(old.empty());

    struct Case {
        const char* name;
        std::function<void(Bytes*)> change[3];  // of each disk; null keeps it
        const char* reason;
    };
    auto swapWith = [&](int other) { return [&disks, other](Bytes* b) { *b = disks[other]; }; };
    const Case cases[] = {
        {"reordered", {swapWith(1), swapWith(0), nullptr}, "This is not the next disk of the backup."},
        {"truncated", {nullptr, nullptr, [](Bytes* b) { b->resize(b->size() - 100); }}, "The backup file is truncated."},
        {"signature", {nullptr, [](Bytes* b) { (*b)[3] = 'X'; }, nullptr}, "The file is not a backup file."},
        {"extension", {nullptr, nullptr, [](Bytes* b) { std::memcpy(b->data() + 2048, "EXE", 3); }},
         "The backup file holds a file of no database."},
        {"count", {[](Bytes* b) { (*b)[2048 + 4] = 0xFB, (*b)[2048 + 5] = 0x07; }, nullptr, nullptr},
         "The backup file is damaged."},
    };
    for (const Case& c : cases) {
        for (int d = 0; d < 3; ++d) {
            Bytes b = disks[d];
            if (c.change[d]) c.change[d](&b);
            WriteBytes(Disk(d + 1), b);
        }
        boxes_ = Boxes();
        boxes_.okPrompts = 4;  // the refused disk is asked again, then given up
        EXPECT_EQ(DbRestoreDatabase(frame_, nullptr, Set(base_).c_str(), folder_.c_str()), kBackupCancelled)
            << c.name;
        bool said = false;
        for (const std::string& t : boxes_.texts) said = said || t.find(c.reason) != std::string::npos;
        EXPECT_TRUE(said) << c.name;
        EXPECT_EQ(boxes_.Count("Are you sure you want to cancel?"), 1) << c.name;
        EXPECT_EQ(Files(base_), old) << c.name;
        for (const std::string& n : FolderNames(Data())) EXPECT_EQ(n.find(".new"), std::string::npos) << n;
    }

    // A whole set over an existing database: No to the question leaves it.
    for (int d = 0; d < 3; ++d) WriteBytes(Disk(d + 1), disks[d]);
    boxes_ = Boxes();
    boxes_.replace = IDNO;
    EXPECT_EQ(DbRestoreDatabase(frame_, nullptr, Set(base_).c_str(), folder_.c_str()), kBackupCancelled);
    EXPECT_EQ(boxes_.Count("The database " + Set(base_) + " exists."), 1);
    EXPECT_EQ(Files(base_), old);
    // Yes replaces it whole, the old files the set lacks included.
    boxes_ = Boxes();
    EXPECT_EQ(DbRestoreDatabase(frame_, nullptr, Set(base_).c_str(), folder_.c_str()), kBackupDone);
    EXPECT_EQ(Files(base_), Files(sample_));
}

// A database a card shows is not restored over: the card keeps working
// on the files it has.
TEST_F(BackupWin, ADatabaseOpenInACardIsNotReplaced) {
    ASSERT_EQ(Backup(), kBackupDone);
    HWND card = Open(base_);
    ASSERT_NE(card, nullptr);
    const std::map<std::string, Bytes> old = Files(base_);
    boxes_ = Boxes();
    EXPECT_EQ(DbRestoreDatabase(frame_, nullptr, Set(base_).c_str(), folder_.c_str()), kBackupFailed);
    EXPECT_EQ(boxes_.Count("The database " + Set(base_) + " is open in a card."), 1);
    EXPECT_EQ(Files(base_), old);
    EXPECT_EQ(COUNT_RECORDS(CardGetDatabase(card)), 4u);
}

// Every cancel is asked; No goes on. The macro functions answer 0, 6 or 2.
TEST_F(BackupWin, CancelsAreAskedAndTheMacroFunctionsAnswer) {
    boxes_.okPrompts = 0;
    boxes_.sureAnswers = {IDNO};
    // Cancel at the first prompt, No, then OK... until the script gives up:
    // the prompts after the first Cancel answer Cancel as well, the second
    // question takes Yes.
    EXPECT_EQ(Backup(), kBackupCancelled);
    EXPECT_EQ(boxes_.Count("Insert disk (#1)"), 2);
    EXPECT_EQ(boxes_.Count("Are you sure you want to cancel?"), 2);
    EXPECT_FALSE(fs::exists(Disk(1)));
    EXPECT_TRUE(IsWindowEnabled(frame_));

    const CardMacroFunction* backup = FindCardMacroFunction(1007);
    const CardMacroFunction* restore = FindCardMacroFunction(1008);
    ASSERT_TRUE(backup && restore);
    EXPECT_STREQ(backup->format, "ss");
    EXPECT_STREQ(restore->format, "ss");
    auto call = [&](const CardMacroFunction* f, const std::string& a, const std::string& b) {
        MacroCall c;
        c.frame = frame_;
        c.args.resize(2);
        c.args[0].present = c.args[1].present = true;
        c.args[0].text = a;
        c.args[1].text = b;
        return f->worker(c).code;
    };
    boxes_ = Boxes();
    EXPECT_EQ(call(backup, Set(sample_), folder_), 0);
    EXPECT_TRUE(fs::exists(Disk(1)));
    EXPECT_EQ(call(backup, Data() + "\\NONE.CVN", folder_), 2);
    boxes_.okPrompts = boxes_.prompts;  // the next prompt is cancelled
    EXPECT_EQ(call(restore, folder_, Data() + "\\MACRO"), 6);
    boxes_ = Boxes();
    EXPECT_EQ(call(restore, folder_, Data() + "\\MACRO"), 0);
    EXPECT_EQ(Files(Data() + "\\MACRO"), Files(sample_));
}

// Cancel of the progress window: No goes on and Cancel can be pressed
// again; Yes ends the backup as cancelled.
TEST_F(BackupWin, TheProgressWindowsCancelIsAskedAndCanBeTakenBack) {
    size_t blocks = 0;
    for (const auto& [ext, bytes] : Files(sample_)) blocks += (bytes.size() + 2041) / 2042;
    const size_t perDisk = (blocks + 2) / 3;
    auto pressCancel = [&](int) {
        HWND progress = ProgressWindowOf(frame_);
        ASSERT_NE(progress, nullptr);
        SendMessageA(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);
    };
    boxes_.onPrompt = pressCancel;
    boxes_.sureAnswers = {IDNO, IDNO, IDNO};
    EXPECT_EQ(Backup(2048 + perDisk * 2048), kBackupDone);
    EXPECT_EQ(boxes_.Count("Insert disk (#"), 3);
    EXPECT_EQ(boxes_.Count("Are you sure you want to cancel?"), 3);
    EXPECT_EQ(U16(ReadBytes(Disk(3)), 109), 0xFFFF);

    boxes_ = Boxes();
    boxes_.onPrompt = [&](int n) {
        if (n == 2) pressCancel(n);
    };
    EXPECT_EQ(Backup(2048 + perDisk * 2048), kBackupCancelled);
    EXPECT_EQ(boxes_.Count("Insert disk (#"), 2);
    EXPECT_EQ(boxes_.Count("Are you sure you want to cancel?"), 1);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_EQ(ProgressWindowOf(frame_), nullptr);
}

// The commands of the Database tools menu, with their dialogs.
TEST_F(BackupWin, MenuCommandsAskTheDatabaseTheFolderAndTheName) {
    HWND card = Open(sample_);
    ASSERT_NE(card, nullptr);
    {
        DialogDriver d;
        d.Expect("Select database to backup", [&](DialogControl& c) {
            c.SetText(1100, Set(sample_));
            c.Click(IDOK);
        });
        d.Expect("Backup to path", [&](DialogControl& c) {
            EXPECT_EQ(c.Text(CVNINPUT_EDIT), "A:\\");
            c.SetText(CVNINPUT_EDIT, folder_.substr(0, folder_.size() - 1));  // the separator is added
            c.Click(IDOK);
        });
        Command(CMD_DB_BACKUP);
        EXPECT_EQ(d.UnexpectedCount(), 0u);
        EXPECT_EQ(d.PendingScripts(), 0u);
    }
    ASSERT_TRUE(fs::exists(Disk(1)));
    const std::string copy = Data() + "\\BYMENU";
    {
        DialogDriver d;
        d.Expect("Restore from path", [&](DialogControl& c) {
            c.SetText(CVNINPUT_EDIT, folder_);
            c.Click(IDOK);
        });
        d.Expect("Restore database to", [&](DialogControl& c) {
            c.SetText(1100, copy);
            c.Click(IDOK);
        });
        Command(CMD_DB_RESTORE);
        EXPECT_EQ(d.UnexpectedCount(), 0u);
        EXPECT_EQ(d.PendingScripts(), 0u);
    }
    EXPECT_EQ(Files(copy), Files(sample_));
}

}  // namespace
}  // namespace contact
