// Clip files: the header and the item stream byte for byte, uploads that
// make and append, downloads by the choices with new identifiers and the
// right keys, and a table of damaged files that end the download with
// the items before the damage kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "timemgr/items/tests/calfixture.h"
#include "timemgr/items/clipfile.h"
#include "timemgr/items/walk.h"

using namespace timemgr;

namespace {

namespace fs = std::filesystem;
// The day most items here are stored on. The key strings expected further down spell it out as
// 738000, so a change here has to be made there too.
constexpr uint32_t kJune3 = 738000;

// Binary mode keeps 0x1A and line-end bytes as they are. A file that cannot be opened gives an
// empty vector rather than an error, so check the size before indexing.
std::vector<uint8_t> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// The stream is flushed and closed when it goes out of scope, so the file is complete on disk
// before the caller opens it again.
void Put(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Lays out a member list as the calendar stores it: a count, then names in nine-byte fields. The
// format test finds name 0 at byte 8 and name 1 at byte 21, so bytes lie between the fields, and
// the zero fill gives them a known value. Two names make 43 bytes.
std::vector<uint8_t> Members(const std::vector<std::string>& names) {
    std::vector<uint8_t> l(AppUserList::SizeFor(names.size()), 0);
    codec::put<AppUserList::Count>(l.data(), static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) codec::put_text(l.data(), AppUserList::NameAt(i), 9, names[i]);
    return l;
}

// Returns the new record number, or 0 when the text could not be written, so callers only test for
// nonzero. The text is written before the record is added, and both calls get the same image, so
// whatever the first leaves in it is stored with the record.
uint32_t AddTask(HAPPDB cal, uint32_t due, const char* owner, const char* text) {
    AppImage t{};
    codec::put<TaskRecord::Due>(t.data(), due);
    codec::put<TaskRecord::Commence>(t.data(), due - 2);
    codec::put_text<TaskRecord::Owner>(t.data(), owner);
    AppNewId(t.data());
    if (!WRITE_TODONOTES(cal, t.data(), text)) return 0;
    return ADD_TODO(cal, t.data(), 1);
}

// Every (key user, record) of the calendar's appointment index.
std::vector<std::pair<std::string, AppImage>> AppKeys(HAPPDB cal) {
    std::vector<std::pair<std::string, AppImage>> out;
    AppImage r{};
    // An empty user, day 0 and the smallest 16-bit start sort before any real key, so the walk
    // misses nothing at the front, day notes with negative starts included.
    WalkKey k = AppWalkKey("", 0, -32768);
    ItemWalk(cal, WalkOrder::kAppointments, r.data(), k.data(), {}, [&](uint32_t, const uint8_t* rec, const uint8_t* key) {
        // The record is copied by value, so the pairs stay usable after the walk's own buffers are
        // gone. A group record turns up once per member key.
        AppImage img{};
        std::memcpy(img.data(), rec, img.size());
        out.emplace_back(codec::get_text<cvnappdb::AppIndexKey::User>(key) + "@" +
                             std::to_string(codec::get<cvnappdb::AppIndexKey::Date>(key)),
                         img);
        return true;
    });
    return out;
}

// The tests share one path through this fixture: fill from_, upload it to path_, then download
// path_ into to_. Nothing empties to_ between downloads, so counts taken after a second or third
// download in one test include the earlier ones.
class ClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(from_.Handle(), 0u);
        ASSERT_NE(to_.Handle(), 0u);
        // A random suffix keeps runs going on at the same time out of each other's directory.
        dir_ = fs::temp_directory_path() / ("clipfiles-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        path_ = (dir_ / "DIARY.ACL").string();
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a file still held open cannot turn
        // the cleanup into a test failure.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Three appointments of ANNA on 3 June (one a group of ANNA and BEN)
    // and two tasks, one of them BEN's.
    void Fill() {
        // Times are minutes from midnight, so 540 to 600 is 9:00 to 10:00. The three appointments
        // do not overlap, and their rising starts fix the order in which the upload is expected to
        // write them, the group item last.
        AppImage a = AppNewRecord(kJune3, 540, 600, 0, "ANNA", "ANNA");
        // The source items get identifiers of their own here, so that a download test can check
        // that none of them turns up in the target.
        AppNewId(a.data());
        ASSERT_NE(from_.Plain(a, "Dentist"), 0u);
        AppImage b = AppNewRecord(kJune3, 660, 720, 0, "ANNA", "ANNA");
        AppNewId(b.data());
        ASSERT_NE(from_.Plain(b), 0u);
        AppImage g = AppNewRecord(kJune3, 840, 900, 0, "ANNA", "ANNA");
        AppNewId(g.data());
        ASSERT_NE(from_.Group(g, {"ANNA", "BEN"}, "Board"), 0u);
        ASSERT_NE(AddTask(from_.Handle(), kJune3, "ANNA", "Report"), 0u);
        ASSERT_NE(AddTask(from_.Handle(), kJune3 + 1, "BEN", "Slides"), 0u);
    }
    // ClipUploadFile looks after the header and the choice between a new file and appending, and
    // the callback writes only the items. The description counts for a new file alone. On return n
    // holds the items of this upload, not the total in the file.
    ClipFileResult UploadApps(bool append, const ClipUploadOptions& o, uint32_t* n) {
        return ClipUploadFile(path_, append, "Sales", [&](std::FILE* f, bool* failed) {
            return ClipWriteApps(f, from_.Handle(), "ANNA", 0, o, failed);
        }, n);
    }
    // Does the caller's part of a download: it reads the header itself, which leaves the file at
    // the first item, and passes on the header's count. An empty keepOn means nobody is asked and
    // the run cannot be cancelled.
    ClipDownloadResult Download(int which, int whose, const std::string& user = "ANNA",
                                std::function<bool(int)> keepOn = {}) {
        std::FILE* f = std::fopen(path_.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        ClipHeader h{};
        EXPECT_EQ(std::fread(h.data(), 1, h.size(), f), h.size());
        // The bytes that remain after the header bound the items: one whose length runs past them
        // is reported as cut.
        const uint64_t left = fs::file_size(path_) - h.size();
        ClipDownloadResult r = ClipDownloadRun(f, left, to_.Handle(), which, whose, user,
                                               codec::get<ClipfileHeader::Count>(h.data()), keepOn);
        std::fclose(f);
        return r;
    }
    // Both ends of the range belong to it, so equal dates select one whole day.
    ClipUploadOptions Range() const {
        ClipUploadOptions o;
        o.from = o.to = kJune3;
        return o;
    }

    testcal::Calendar from_{"CLIPFROM"}, to_{"CLIPTO"};
    fs::path dir_;
    std::string path_;
};

}  // namespace

TEST(ClipFormat, HeaderIsTheSignatureVersionCountAndDescription) {
    ClipHeader h = ClipNewHeader("Sales");
    // The whole 130-byte header is compared, so each byte not set below must be zero, the item
    // count at 45 included.
    std::vector<uint8_t> want(130, 0);
    const char sig[] = "Corvane for Windows Time Manager Clipfile";
    // Copies the 41 characters without the closing NUL, because the byte after them, at 41, has to
    // be 0x1A.
    std::memcpy(want.data(), sig, 41);
    want[41] = 0x1A;
    // The version is stored low byte first: 00 01 reads as 0x0100, or 256, and the changed byte
    // below makes it 0x0102, or 258.
    want[43] = 0x00;
    want[44] = 0x01;
    std::memcpy(want.data() + 49, "Sales", 5);
    EXPECT_EQ(std::vector<uint8_t>(h.begin(), h.end()), want);
    EXPECT_TRUE(ClipHeaderValid(h.data()));

    ClipHeader bad = h;
    bad[43] = 0x02;  // version 258
    EXPECT_FALSE(ClipHeaderValid(bad.data()));
    bad = h;
    bad[41] = 0;  // the signature without its 0x1A
    EXPECT_FALSE(ClipHeaderValid(bad.data()));

    // A description is bounded whatever the file holds.
    ClipHeader full = h;
    // The field runs from 49 to the end of the header, 81 bytes, and is filled here without any
    // NUL. The reader must stop at 80 characters by itself; the last line checks that the writer
    // cuts 200 characters to the same 80.
    std::memset(full.data() + 49, 'x', 81);
    EXPECT_EQ(ClipHeaderDescription(full.data()), std::string(80, 'x'));
    EXPECT_EQ(ClipHeaderDescription(ClipNewHeader(std::string(200, 'd')).data()), std::string(80, 'd'));
}

TEST(ClipFormat, ItemIsKindLengthRecordTextAndList) {
    ClipEntry e;
    // The marks at record bytes 0 and 111 must come out at 6 and 117, which pins both ends of the
    // 112-byte record behind the six bytes of kind and length.
    e.kind = kClipTask;
    e.record[0] = 0xAB;
    e.record[111] = 0xCD;
    e.text = "Hi";
    std::vector<uint8_t> b = ClipEncodeItem(e);
    // The 116 is the 112-byte record plus two bytes each for the text length and the list length.
    // "Hi" with its NUL adds 3. The stored length is 119, as it leaves out the six bytes in front.
    ASSERT_EQ(b.size(), 6u + 116 + 3);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 6), (std::vector<uint8_t>{1, 0, 119, 0, 0, 0}));
    EXPECT_EQ(b[6], 0xAB);
    EXPECT_EQ(b[117], 0xCD);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 118, b.end()), (std::vector<uint8_t>{3, 0, 'H', 'i', 0, 0, 0}));

    e.kind = kClipApp;
    // An empty text is still written as one NUL, so its length is 1 and never 0. With that the
    // list length moves to 121 and the list itself to 123.
    e.text.clear();
    e.list = Members({"ANNA", "BEN"});
    b = ClipEncodeItem(e);
    ASSERT_EQ(b.size(), 6u + 116 + 1 + 43);
    EXPECT_EQ(codec::get_u32(b.data(), 2), 160u);
    EXPECT_EQ(b[118], 1);
    EXPECT_EQ(b[120], 0);
    EXPECT_EQ(codec::get_u16(b.data(), 121), 43u);
    EXPECT_EQ(codec::get_text(b.data(), 123 + 8, 9), "ANNA");
    EXPECT_EQ(codec::get_text(b.data(), 123 + 8 + 13, 9), "BEN");
}

TEST(ClipFormat, NameGetsTheExtensionUnlessItsOwnNameHoldsIt) {
    // The extension is looked for anywhere in the last part of the path. WEEK.ACL.BAK therefore
    // stays as it is, a directory called OLD.ACL does not count, and another extension is kept
    // with .ACL put after it.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"diary", "DIARY.ACL"},
        {"c:\\work\\diary.acl", "C:\\WORK\\DIARY.ACL"},
        {"C:\\OLD.ACL\\DIARY", "C:\\OLD.ACL\\DIARY.ACL"},
        {"week.acl.bak", "WEEK.ACL.BAK"},
        {"notes.txt", "NOTES.TXT.ACL"},
    };
    for (const auto& c : cases) EXPECT_EQ(ClipFileName(c.in), c.out) << c.in;
}

TEST_F(ClipFiles, UploadWritesThreeItemsThenAppendsTwoMore) {
    Fill();
    uint32_t n = 0;
    ASSERT_EQ(UploadApps(false, Range(), &n), ClipFileResult::kOk);
    EXPECT_EQ(n, 3u);
    std::vector<uint8_t> b = Bytes(path_);
    ASSERT_GE(b.size(), 130u);
    EXPECT_EQ(b[43], 0x00);
    EXPECT_EQ(b[44], 0x01);
    EXPECT_EQ(codec::get_u32(b.data(), 45), 3u);
    EXPECT_EQ(codec::get_text(b.data(), 49, 81), "Sales");
    // Walk the items by their lengths: the group item carries m = 43.
    std::vector<uint32_t> lists;
    size_t at = 130;
    // Steps from item to item by the stored length. "Dentist" has text length 8 and no list, so
    // its length is 116 + 8 = 124 and the next item starts at 130 + 6 + 124 = 260.
    while (at + 6 <= b.size()) {
        const uint32_t len = codec::get_u32(b.data(), at + 2);
        const uint16_t textLen = codec::get_u16(b.data(), at + 118);
        lists.push_back(codec::get_u16(b.data(), at + 120 + textLen));
        EXPECT_EQ(len, 116u + textLen + lists.back());
        at += 6 + len;
    }
    // Ending exactly on the file size shows that the lengths chain without a gap and that nothing
    // follows the last item.
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(lists, (std::vector<uint32_t>{0, 0, 43}));

    // The second upload: the tasks of every user, appended.
    ClipUploadOptions all;
    all.allUsers = true;
    // The description passed here must not reach the file: appending raises the header's count
    // from 3 to 5 and leaves "Sales" alone, while n reports only the two tasks.
    ASSERT_EQ(ClipUploadFile(path_, true, "ignored", [&](std::FILE* f, bool* failed) {
        return ClipWriteTasks(f, from_.Handle(), "ANNA", 0, all, failed);
    }, &n), ClipFileResult::kOk);
    EXPECT_EQ(n, 2u);
    b = Bytes(path_);
    EXPECT_EQ(codec::get_u32(b.data(), 45), 5u);
    EXPECT_EQ(codec::get_text(b.data(), 49, 81), "Sales");
}

TEST_F(ClipFiles, CurrentItemWritesOnlyTheSelectedRecord) {
    AppImage a = AppNewRecord(kJune3, 540, 600, 0, "ANNA", "ANNA");
    const uint32_t first = from_.Plain(a, "One");
    // Stored from the same image as the first, so day, time and owner are equal and only the
    // record number tells the two apart.
    ASSERT_NE(from_.Plain(a, "Two"), 0u);
    const uint32_t task = AddTask(from_.Handle(), kJune3, "ANNA", "Task");
    ASSERT_NE(task, 0u);
    ClipUploadOptions o;
    o.currentItem = o.itemAvailable = true;
    // Number 0 means nothing is selected, which writes nothing and is no failure. A number without
    // a record, 9999, writes nothing and sets failed.
    const struct {
        bool tasks;
        uint32_t selected;
        uint32_t written;
        bool failed;
    } cases[] = {{false, first, 1, false}, {false, 0, 0, false}, {false, 9999, 0, true}, {true, task, 1, false}};
    for (const auto& c : cases) {
        // Opened for writing from scratch in each case, and no header is written, so the item
        // starts at byte 0 and its text at 120.
        std::FILE* f = std::fopen(path_.c_str(), "w+b");
        ASSERT_NE(f, nullptr);
        bool failed = false;
        const uint32_t n = c.tasks ? ClipWriteTasks(f, from_.Handle(), "ANNA", c.selected, o, &failed)
                                   : ClipWriteApps(f, from_.Handle(), "ANNA", c.selected, o, &failed);
        std::fclose(f);
        EXPECT_EQ(n, c.written) << c.selected;
        EXPECT_EQ(failed, c.failed) << c.selected;
        if (n == 1 && !c.tasks) {
            const std::vector<uint8_t> b = Bytes(path_);
            ASSERT_EQ(b.size(), 6u + 116 + 4);
            EXPECT_EQ(codec::get_text(b.data(), 120, 4), "One");
        }
    }
}

TEST_F(ClipFiles, AppendToAForeignFileIsRefusedAndLeavesIt) {
    // At 200 bytes the file is longer than a header and has to be refused for its contents; the
    // three bytes further down are too short to hold a header at all.
    const std::vector<uint8_t> foreign(200, 'z');
    Put(path_, foreign);
    uint32_t n = 0;
    EXPECT_EQ(UploadApps(true, Range(), &n), ClipFileResult::kNotClipfile);
    EXPECT_EQ(Bytes(path_), foreign);
    Put(path_, {1, 2, 3});
    EXPECT_EQ(UploadApps(true, Range(), &n), ClipFileResult::kNotClipfile);
}

TEST_F(ClipFiles, DownloadByChoiceGivesNewIdentifiersAndKeys) {
    Fill();
    uint32_t n = 0;
    ClipUploadOptions all;
    all.allUsers = true;
    ASSERT_EQ(UploadApps(false, Range(), &n), ClipFileResult::kOk);
    ASSERT_EQ(ClipUploadFile(path_, true, "", [&](std::FILE* f, bool* failed) {
        return ClipWriteTasks(f, from_.Handle(), "ANNA", 0, all, failed);
    }, &n), ClipFileResult::kOk);

    // Tasks only, every owner: the two tasks and nothing else.
    ClipDownloadResult r = Download(kClipTasksOnly, kClipEachOwner);
    EXPECT_EQ(r.added, 2u);
    EXPECT_EQ(r.error, ClipItemError::kNone);
    EXPECT_EQ(COUNT_TODOS(to_.Handle()), 2u);
    EXPECT_EQ(COUNT_APPOINTMENTS(to_.Handle()), 0u);

    // Current user only: ANNA's two plain appointments and her task, not
    // the group item.
    r = Download(kClipBoth, kClipCurrentUser);
    EXPECT_EQ(r.added, 3u);
    EXPECT_EQ(COUNT_APPOINTMENTS(to_.Handle()), 2u);

    // Each for its owner: the group item keeps a key per member; every
    // identifier is new.
    r = Download(kClipAppsOnly, kClipEachOwner);
    EXPECT_EQ(r.added, 3u);
    // A multiset would show a key that was stored twice. The identifiers go into a plain set,
    // where the group record, met under two keys, counts once.
    std::multiset<std::string> keys;
    std::set<uint32_t> ids;
    std::set<uint32_t> sourceIds;
    for (const auto& [k, rec] : AppKeys(from_.Handle())) sourceIds.insert(codec::get<AppRecord::Id>(rec.data()));
    for (const auto& [k, rec] : AppKeys(to_.Handle())) {
        keys.insert(k + ":" + codec::get_text<AppRecord::Owner>(rec.data()));
        ids.insert(codec::get<AppRecord::Id>(rec.data()));
        EXPECT_EQ(sourceIds.count(codec::get<AppRecord::Id>(rec.data())), 0u);
    }
    // The keys carry the members' names while the record they lead to belongs to $$GROUP.
    EXPECT_EQ(keys.count("ANNA@738000:$$GROUP"), 1u);
    EXPECT_EQ(keys.count("BEN@738000:$$GROUP"), 1u);
    EXPECT_EQ(ids.size(), 5u);  // 2 + 3 appointments, each its own
}

TEST_F(ClipFiles, DownloadToCurrentUserKeepsGroupKeysAndRepeatingKey) {
    AppImage g = AppNewRecord(kJune3, 840, 900, 0, "ANNA", "ANNA");
    ASSERT_NE(from_.Group(g, {"ANNA", "BEN"}), 0u);
    AppImage rep = AppNewRecord(kJune3, 480, 500, 0, "BEN", "BEN");
    ASSERT_NE(from_.Repeating(rep, kRuleDaily, {0}), 0u);
    ClipUploadOptions all;
    all.allUsers = true;
    // The range starts at day 0 because a repeating appointment is keyed there and not under its
    // first day.
    all.from = 0;
    all.to = kJune3;
    uint32_t n = 0;
    ASSERT_EQ(UploadApps(false, all, &n), ClipFileResult::kOk);
    // Under ANNA's key, BEN's key and BEN's (0, 0) key; once each.
    ASSERT_EQ(n, 2u);
    ClipDownloadResult r = Download(kClipBoth, kClipToCurrentUser, "CARL");
    EXPECT_EQ(r.added, 2u);
    std::multiset<std::string> keys;
    for (const auto& [k, rec] : AppKeys(to_.Handle())) keys.insert(k + ":" + codec::get_text<AppRecord::Owner>(rec.data()));
    // The group item keeps its members' keys and only its owner becomes CARL. The repeating item
    // is keyed by its owner, so its key moves from BEN to CARL.
    EXPECT_EQ(keys, (std::multiset<std::string>{"ANNA@738000:CARL", "BEN@738000:CARL", "CARL@0:CARL"}));
}

TEST_F(ClipFiles, CancelKeepsWhatWasAdded) {
    Fill();
    uint32_t n = 0;
    ASSERT_EQ(UploadApps(false, Range(), &n), ClipFileResult::kOk);
    int asked = 0;
    // Asked before each item: the first answer is true and the second false, so one of the three
    // items is stored before the run stops.
    ClipDownloadResult r = Download(kClipBoth, kClipEachOwner, "ANNA", [&](int) { return ++asked <= 1; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.added, 1u);
    EXPECT_EQ(COUNT_APPOINTMENTS(to_.Handle()), 1u);
}

TEST_F(ClipFiles, DamagedItemEndsTheDownloadAndKeepsTheItemsBefore) {
    ClipEntry good;
    good.record = AppNewRecord(kJune3, 540, 600, 0, "ANNA", "ANNA");
    good.text = "Dentist";
    const std::vector<uint8_t> first = ClipEncodeItem(good);
    ClipEntry grp = good;
    grp.list = Members({"ANNA", "BEN"});
    codec::put<AppRecord::Kind>(grp.record.data(), cvnappdb::kItemGroup);
    const std::vector<uint8_t> second = ClipEncodeItem(grp);  // text at 120 (8 bytes), m at 128
    ClipHeader h = ClipNewHeader("");
    codec::put<ClipfileHeader::Count>(h.data(), 2);

    // Each change hits the second item, and offsets count from its start. Its length is 116 + 8 +
    // 43 = 167. Byte 127 is the last of the eight text bytes, the one holding the NUL. Bytes 130
    // and 131 start the list with its member count, so 3 there disagrees with a list sized for
    // two. A text length of 200 or a list length of 30 no longer adds up to 167.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        ClipItemError want;
    } cases[] = {
        {"cut item", [](std::vector<uint8_t>& b) { b.resize(b.size() - 5); }, ClipItemError::kCut},
        {"length past the end", [](std::vector<uint8_t>& b) { codec::put_u32(b.data(), 2, 100000); }, ClipItemError::kCut},
        {"n = 0", [](std::vector<uint8_t>& b) { codec::put_u16(b.data(), 118, 0); }, ClipItemError::kBadText},
        {"n over 30000", [](std::vector<uint8_t>& b) { codec::put_u16(b.data(), 118, 30001); }, ClipItemError::kBadText},
        {"text without NUL", [](std::vector<uint8_t>& b) { b[127] = 'x'; }, ClipItemError::kBadText},
        {"n past the item", [](std::vector<uint8_t>& b) { codec::put_u16(b.data(), 118, 200); }, ClipItemError::kBadLength},
        {"m not its count", [](std::vector<uint8_t>& b) { codec::put_u16(b.data(), 130, 3); }, ClipItemError::kBadList},
        {"m unlike the length", [](std::vector<uint8_t>& b) { codec::put_u16(b.data(), 128, 30); }, ClipItemError::kBadLength},
        {"kind 2", [](std::vector<uint8_t>& b) { codec::put_u16(b.data(), 0, 2); }, ClipItemError::kBadKind},
        {"length below the least", [](std::vector<uint8_t>& b) { codec::put_u32(b.data(), 2, 10); }, ClipItemError::kBadLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = second;
        c.damage(damaged);
        std::vector<uint8_t> file(h.begin(), h.end());
        file.insert(file.end(), first.begin(), first.end());
        file.insert(file.end(), damaged.begin(), damaged.end());
        Put(path_, file);
        // A new calendar for each case, so the one appointment counted at the end is this case's
        // undamaged first item.
        testcal::Calendar cal("CLIPDMG");
        std::FILE* f = std::fopen(path_.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // ClipDownloadRun starts wherever the file stands, so the header has to be skipped first.
        std::fseek(f, 130, SEEK_SET);
        ClipDownloadResult r = ClipDownloadRun(f, file.size() - 130, cal.Handle(), kClipBoth, kClipEachOwner, "ANNA", 2, {});
        std::fclose(f);
        EXPECT_EQ(r.error, c.want);
        EXPECT_EQ(r.added, 1u);
        EXPECT_EQ(COUNT_APPOINTMENTS(cal.Handle()), 1u);
    }
}
