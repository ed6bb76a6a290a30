/*
 * Tests Mailbox, Folder and AddressBook straight on files in a temporary directory, with no
 * PostOffice between. The tests add items, take some away and check that the remaining keys and
 * counts hold, in places through a second object opened on the same file, so that the state on
 * disk is what counts. Keys are the thread through it: a walk takes the last key and gives the
 * next, and a removed key still marks a place. The damage test writes altered bytes back behind
 * the class and so depends on the exact record layout.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/bytecodec.h"
#include "platform/cvnmail/addressbook.h"
#include "platform/cvnmail/folder.h"
#include "platform/cvnmail/mailbox.h"
#include "platform/cvnmail/tests/fakeworld.h"

using namespace mail;
using mailtest::Keys;
using mailtest::Note;

namespace {

// Mailbox refuses an item whose identity it already holds, so tests give each item its own tag, or
// repeat one to provoke the refusal.
Header WithIdentity(Header h, uint8_t tag) {
    h.identity[0] = tag;
    h.identity[1] = 0x5A;
    return h;
}

TEST(Mailbox, KeysStayAndAWalkResumesAfterADeletedKey) {
    mailtest::TempDir dir;
    Mailbox mb;
    ASSERT_EQ(mb.open(dir.file("ANNA.MBX"), true), MAIL_OK);
    std::vector<std::string> keys;
    for (uint8_t i = 1; i <= 5; ++i) {
        auto [h, b] = Note({"ANNA"}, "n" + std::to_string(i));
        std::string key;
        ASSERT_EQ(mb.add(kInbox, WithIdentity(h, i), b, &key), MAIL_OK);
        keys.push_back(key);
        EXPECT_EQ(key.rfind("MAIL:", 0), 0u);
    }
    // The same identity is held once.
    auto [h, b] = Note({"ANNA"}, "again");
    std::string dup;
    // The refusal still hands back a key, that of the item already held: tag 3 was the third item,
    // keys[2].
    EXPECT_EQ(mb.add(kInbox, WithIdentity(h, 3), b, &dup), MAIL_ERR_EXISTS);
    EXPECT_EQ(dup, keys[2]);
    // A walker at key 2 goes on after key 2 was deleted, and meets 3-5 once.
    ASSERT_EQ(mb.remove(kInbox, keys[1]), MAIL_OK);
    std::string next;
    ASSERT_EQ(mb.next(kInbox, keys[1], 0, nullptr, &next), MAIL_OK);
    EXPECT_EQ(next, keys[2]);
    EXPECT_EQ(Keys(mb), (std::vector<std::string>{keys[0], keys[2], keys[3], keys[4]}));
    // Compaction keeps every key and hands out no number twice.
    ASSERT_EQ(mb.remove(kInbox, keys[4]), MAIL_OK);
    ASSERT_EQ(mb.compact(), MAIL_OK);
    EXPECT_EQ(Keys(mb), (std::vector<std::string>{keys[0], keys[2], keys[3]}));
    std::string fresh;
    ASSERT_EQ(mb.add(kInbox, WithIdentity(h, 9), b, &fresh), MAIL_OK);
    // The item with the highest number was removed before compacting, so numbering that went on
    // from the survivors would hand out keys[4] again and fail here.
    EXPECT_GT(fresh, keys[4]);
    // Another opener of the same file sees the same.
    Mailbox other;
    ASSERT_EQ(other.open(dir.file("ANNA.MBX"), false), MAIL_OK);
    EXPECT_EQ(Keys(other), Keys(mb));
}

TEST(Mailbox, ReadModesViewsAndTheUnreadCount) {
    mailtest::TempDir dir;
    Mailbox mb, other;
    ASSERT_EQ(mb.open(dir.file("B.MBX"), true), MAIL_OK);
    // Opened before anything is added, so each count read through it shows that it picks up
    // changes made by the first opener.
    ASSERT_EQ(other.open(dir.file("B.MBX"), false), MAIL_OK);
    std::vector<std::string> keys;
    for (uint8_t i = 1; i <= 3; ++i) {
        auto [h, b] = Note({"B"}, "n");
        std::string key;
        ASSERT_EQ(mb.add(kInbox, WithIdentity(h, i), b, &key), MAIL_OK);
        keys.push_back(key);
    }
    auto unread = [&](Mailbox& m) {
        // n starts at -1, a value no recount gives, so a call that set nothing cannot pass for an
        // empty mailbox.
        int n = -1, r = 0, in = 0, out = 0;
        EXPECT_EQ(m.unread(&n), MAIL_OK);
        m.recount(&r, &in, &out);
        EXPECT_EQ(n, r) << "stored count differs from a recount";
        return n;
    };
    EXPECT_EQ(unread(other), 3);
    Header h;
    Body b;
    // Mode 5: 3 becomes 5 and the old status is handed out; still unread.
    ASSERT_EQ(mb.read(kInbox, keys[0], 5, &h, &b), MAIL_OK);
    EXPECT_EQ(h.status, MAIL_STATUS_NEW);
    ASSERT_EQ(mb.read(kInbox, keys[0], 0, &h, &b), MAIL_OK);
    EXPECT_EQ(h.status, MAIL_STATUS_UNREAD);
    EXPECT_EQ(unread(other), 3);
    // Mode 1: exactly one opener sees it unread.
    ASSERT_EQ(other.read(kInbox, keys[0], 1, &h, &b), MAIL_OK);
    EXPECT_EQ(h.status, MAIL_STATUS_UNREAD);
    ASSERT_EQ(mb.read(kInbox, keys[0], 1, &h, &b), MAIL_OK);
    EXPECT_EQ(h.status, MAIL_STATUS_READ);
    EXPECT_EQ(unread(mb), 2);
    EXPECT_EQ(Keys(mb, kInbox, MAIL_VIEW_READ), (std::vector<std::string>{keys[0]}));
    EXPECT_EQ(Keys(mb, kInbox, MAIL_VIEW_UNREAD), (std::vector<std::string>{keys[1], keys[2]}));
    ASSERT_EQ(other.remove(kInbox, keys[1]), MAIL_OK);
    EXPECT_EQ(unread(mb), 1);
    EXPECT_EQ(mb.read(kInbox, keys[1], 0, &h, &b), MAIL_ERR_NOTFOUND);
    // Settings slots: numbers and texts.
    ASSERT_EQ(mb.set_setting(57, true, 0, "25 20 55"), MAIL_OK);
    ASSERT_EQ(mb.set_setting(66, false, 1, ""), MAIL_OK);
    bool text = false;
    int32_t number = 0;
    std::string value;
    ASSERT_EQ(other.get_setting(57, &text, &number, &value), MAIL_OK);
    EXPECT_TRUE(text);
    EXPECT_EQ(value, "25 20 55");
    EXPECT_EQ(other.set_setting(1, true, 0, std::string(300, 'x')), MAIL_ERR_ARGUMENT);
}

TEST(Folder, ItemsKeysAndTheRecordByteForByte) {
    mailtest::TempDir dir;
    FolderBytes rec{};
    codec::put<FolderRec::Private>(rec.data(), 1);
    codec::put_text<FolderRec::Owner>(rec.data(), "ANNA");
    codec::put_text<FolderRec::Description>(rec.data(), "Sales");
    codec::put_text<FolderRec::FileName>(rec.data(), dir.file("SALES"));
    Folder f;
    ASSERT_EQ(f.create(FolderPath(rec.data()), rec), MAIL_OK);
    Folder again;
    EXPECT_EQ(again.create(FolderPath(rec.data()), rec), MAIL_ERR_EXISTS);
    auto [h, b] = Note({"ANNA"}, "kept");
    std::vector<uint8_t> ph = PackHeader(h), pb = PackBody(b);
    uint32_t k1 = 0, k2 = 0, k3 = 0;
    // Kind 1 is a body and kind 0 a header. The body goes in first so that the walk over headers
    // below has to step over its key.
    ASSERT_EQ(f.add(1, pb.data(), pb.size(), &k1), MAIL_OK);
    ASSERT_EQ(f.add(0, ph.data(), ph.size(), &k2), MAIL_OK);
    ASSERT_EQ(f.add(0, ph.data(), ph.size(), &k3), MAIL_OK);
    // This refused add must leave k3 alone, since the walk below still compares with the second
    // header's key.
    EXPECT_EQ(f.add(0, pb.data(), pb.size(), &k3), MAIL_ERR_DAMAGED) << "a body is no header";
    uint32_t key = 0;
    ASSERT_EQ(f.next(0, 0, &key), MAIL_OK);
    EXPECT_EQ(key, k2);
    ASSERT_EQ(f.remove(0, k2), MAIL_OK);
    ASSERT_EQ(f.next(0, k2, &key), MAIL_OK);
    EXPECT_EQ(key, k3);
    std::vector<uint8_t> back;
    ASSERT_EQ(f.read(1, k1, &back), MAIL_OK);
    EXPECT_EQ(back, pb);
    EXPECT_EQ(f.read(0, k1, &back), MAIL_ERR_NOTFOUND) << "the body's key is no header key";
    // The folder file holds the 183-byte record byte for byte.
    std::ifstream in(FolderPath(rec.data()), std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // std::equal reads rec.size() bytes from the offset, so a shorter file has to stop the test
    // here.
    ASSERT_GE(file.size(), LogFile::kOwnerOffset + rec.size());
    EXPECT_TRUE(std::equal(rec.begin(), rec.end(), file.begin() + LogFile::kOwnerOffset));
}

// A whole item in one change: the body's key lands in the header, file
// attachments are copied beside the folder and the body names the copies;
// a copy that fails leaves neither records nor copies, and a writer that
// died half-way (its marker left) has its unnamed copies swept by the next.
TEST(Folder, WholeItemsWithAttachmentCopiesAndTheirSweep) {
    mailtest::TempDir dir;
    FolderBytes rec{};
    codec::put_text<FolderRec::FileName>(rec.data(), dir.file("SALES"));
    Folder f;
    ASSERT_EQ(f.create(FolderPath(rec.data()), rec), MAIL_OK);
    // Copies and markers start with this stem, the folder's file name plus a tilde, as the names
    // chosen below do.
    EXPECT_EQ(f.copy_stem(), dir.file("SALES~"));
    { std::ofstream(dir.file("report.txt")) << "figures"; }
    auto [h, b] = Note({"ANNA"}, "with file");
    Attachment a;
    // The caller picks the copy's name and gives it twice, in the body's attachment and as the
    // target in the copy list; the two must agree or the body would name a file that is not there.
    a.fileName = dir.file("SALES~0000AAAA.txt");
    b.attachments.push_back(a);
    uint32_t key = 0;
    ASSERT_EQ(f.write_item(PackHeader(h), PackBody(b), {{dir.file("report.txt"), *a.fileName}},
                           dir.file("SALES~0000AAAB.PND"), &key), MAIL_OK);
    EXPECT_TRUE(std::filesystem::exists(*a.fileName));
    EXPECT_FALSE(std::filesystem::exists(dir.file("SALES~0000AAAB.PND"))) << "the marker goes with the change";
    std::vector<uint8_t> back;
    ASSERT_EQ(f.read(0, key, &back), MAIL_OK);
    auto stored = UnpackHeader(back.data(), back.size());
    ASSERT_TRUE(stored);
    // bodyKey was filled in by write_item(): the packed header it got was made before the body had
    // a key.
    ASSERT_EQ(f.read(1, stored->bodyKey, &back), MAIL_OK);
    // Bytes 4 to 7 of a packed body hold its checksum, and it has to match the record as stored.
    EXPECT_EQ(codec::get_u32(back.data(), 4), RecordChecksum(back.data(), back.size())) << "the body's check";
    auto storedBody = UnpackBody(back.data(), back.size());
    ASSERT_TRUE(storedBody);
    EXPECT_EQ(storedBody->attachments.at(0).fileName, a.fileName);

    // A source that cannot be read: nothing added, the copies made removed.
    uint32_t none = 0;
    // The first source can be copied and the second cannot, so there is a finished copy to take
    // back.
    EXPECT_EQ(f.write_item(PackHeader(h), PackBody(b),
                           {{dir.file("report.txt"), dir.file("SALES~0000BBBB.txt")},
                            {dir.file("missing.txt"), dir.file("SALES~0000BBBC.txt")}},
                           dir.file("SALES~0000BBBD.PND"), &none), MAIL_ERR_COPY);
    EXPECT_FALSE(std::filesystem::exists(dir.file("SALES~0000BBBB.txt")));
    uint32_t next = 0;
    // A walk that has no more items answers MAIL_OK with key 0, so 0 can be no item's key.
    ASSERT_EQ(f.next(0, key, &next), MAIL_OK);
    EXPECT_EQ(next, 0u) << "no second header";

    // A writer killed after copying: its marker and copy lie there; the next
    // writer removes the copy no item names and keeps the named one.
    { std::ofstream(dir.file("SALES~0000CCCC.txt")) << "stray"; }
    { std::ofstream(dir.file("SALES~0000CCCD.PND")); }
    auto [h2, b2] = Note({"ANNA"}, "plain");
    // This item has no attachments and passes no marker, yet its write does the sweep. next takes
    // its key, which is looked up again at the end.
    ASSERT_EQ(f.write_item(PackHeader(h2), PackBody(b2), {}, "", &next), MAIL_OK);
    EXPECT_FALSE(std::filesystem::exists(dir.file("SALES~0000CCCC.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("SALES~0000CCCD.PND")));
    EXPECT_TRUE(std::filesystem::exists(*a.fileName));

    // Header and body go together; a wrong pair removes nothing.
    EXPECT_EQ(f.remove_pair(key, key), MAIL_ERR_NOTFOUND);
    ASSERT_EQ(f.remove_pair(key, stored->bodyKey), MAIL_OK);
    EXPECT_EQ(f.read(1, stored->bodyKey, &back), MAIL_ERR_NOTFOUND);
    EXPECT_EQ(f.read(0, next, &back), MAIL_OK);
}

// The address book keeps one entry per address (without regard to case),
// refuses overlong texts, and keeps its entries and ids across openings.
TEST(AddressBook, OneEntryPerAddressKeptAcrossOpenings) {
    mailtest::TempDir dir;
    std::string path = dir.file("ANNA.ADB");
    AddressBook book;
    EXPECT_NE(book.open(path, false), MAIL_OK) << "no book yet and none made";
    ASSERT_EQ(book.open(path, true), MAIL_OK);
    BookEntry sam{0, 2, 0x100, "Sam", "sam@example.com", "SMTP"};
    bool added = false;
    ASSERT_EQ(book.add(sam, &added), MAIL_OK);
    EXPECT_TRUE(added);
    BookEntry again = sam;
    again.address = "SAM@EXAMPLE.COM";
    // A repeat is no error: the call answers MAIL_OK and only added tells that nothing was stored.
    ASSERT_EQ(book.add(again, &added), MAIL_OK);
    EXPECT_FALSE(added) << "the same address in other letters";
    BookEntry bert{0, 2, 0x100, "Bert", "bert@example.com", ""};
    ASSERT_EQ(book.add(bert, &added), MAIL_OK);
    BookEntry tooLong = bert;
    tooLong.address = std::string(AddressBook::kTextMax + 1, 'x');
    EXPECT_EQ(book.add(tooLong, &added), MAIL_ERR_ARGUMENT);
    std::vector<BookEntry> entries;
    ASSERT_EQ(book.list(&entries), MAIL_OK);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_LT(entries[0].id, entries[1].id);
    ASSERT_EQ(book.remove(entries[0].id), MAIL_OK);
    book.close();

    AddressBook reopened;
    ASSERT_EQ(reopened.open(path, false), MAIL_OK);
    ASSERT_EQ(reopened.list(&entries), MAIL_OK);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Bert");
    EXPECT_EQ(entries[0].address, "bert@example.com");
    // Sam's address is free again after the removal, so this adds an entry, with an id above
    // Bert's.
    ASSERT_EQ(reopened.add(sam, &added), MAIL_OK);
    ASSERT_EQ(reopened.list(&entries), MAIL_OK);
    EXPECT_GT(entries.back().id, entries.front().id) << "ids keep rising after a removal";
}

// Damaged files: each refused with an error within bounded reads, by the
// first call that reads the records (the unread count reads the header
// alone and refuses a damaged header).
TEST(Mailbox, DamagedFilesAreRefused) {
    mailtest::TempDir dir;
    const std::string path = dir.file("D.MBX");
    {
        Mailbox mb;
        ASSERT_EQ(mb.open(path, true), MAIL_OK);
        for (uint8_t i = 1; i <= 2; ++i) {
            auto [h, b] = Note({"D"}, "n");
            std::string key;
            ASSERT_EQ(mb.add(kInbox, WithIdentity(h, i), b, &key), MAIL_OK);
        }
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const uint32_t first = LogFile::kHeaderSize;
    // A record has a 12-byte head, with its kind at 0, the payload's length at 4 and the payload's
    // checksum at 8; the payload follows. The offsets in the cases below rest on this.
    const uint32_t firstLen = codec::get_u32(good.data(), first + 4);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool header = false;  // the header itself no longer checks
    };
    // Bytes 508 to 511 hold the checksum of the 508 before them. Renewing it lets a changed field
    // get past that check, so the refusal has to come from the field's own check.
    auto resealed = [](std::vector<uint8_t>& d) { codec::put_u32(d.data(), 508, journal::Crc32(d.data(), 508)); };
    const Case cases[] = {
        {"header checksum", [](auto& d) { d[100] ^= 1; }, true},
        {"cut inside the records", [&](auto& d) { d.resize(d.size() - 10); }, true},
        {"end past the file", [&](auto& d) { codec::put_u32(d.data(), 24, static_cast<uint32_t>(d.size() + 100)); resealed(d); }, true},
        {"record length past end", [&](auto& d) { codec::put_u32(d.data(), first + 4, 0x00FFFFFF); }},
        {"record payload changed", [&](auto& d) { d[first + 20] ^= 0x40; }},
        {"record kind 0", [&](auto& d) { codec::put_u16(d.data(), first, 0); }},
        {"second item reuses the first's number",
         [&](auto& d) {
             // The second record starts after the first one's head and payload. A payload opens
             // with the item's number; setting it to 1 and renewing the checksum leaves the reused
             // number as the only thing wrong.
             uint32_t second = first + 12 + firstLen;
             codec::put_u32(d.data(), second + 12, 1);
             uint32_t len = codec::get_u32(d.data(), second + 4);
             codec::put_u32(d.data(), second + 8, journal::Crc32(d.data() + second + 12, len));
         }},
        {"item header count too large",
         [&](auto& d) {
             // The count lies 78 bytes into the payload. The checksum is renewed here too, so only
             // a check of the count itself can refuse 500.
             codec::put_u16(d.data(), first + 12 + 34 + 44, 500);
             codec::put_u32(d.data(), first + 8, journal::Crc32(d.data() + first + 12, firstLen));
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
        }
        Mailbox mb;
        // Opening succeeds in each case, header damage included; the refusal comes with the first
        // use.
        ASSERT_EQ(mb.open(path, false), MAIL_OK);
        std::string key;
        // The walk refuses even when its first item is sound and the second is the damaged one, so
        // the records are checked as a whole before a key is given.
        EXPECT_EQ(mb.next(kInbox, "", 0, nullptr, &key), MAIL_ERR_DAMAGED) << c.what;
        int n = 0;
        EXPECT_EQ(mb.unread(&n), c.header ? MAIL_ERR_DAMAGED : MAIL_OK) << c.what;
    }
}

}  // namespace
