// The sample database as the engine reads it back, and MKSAMPLE.EXE's
// refusals and profile step.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvndb.h"
#include "tools/mksample/sample.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#endif

namespace {

using namespace cvndb;

// A fixed day number, so dates stored relative to today can be checked exactly: a card created 812
// days earlier has day 738188.
constexpr int32_t kToday = 739000;

// A folder that lives as long as the object. Declare it before any open database, so that the
// database is closed first when the scope ends.
class Scratch {
public:
    Scratch() {
        std::random_device rd;
        // Two random numbers in the name keep test processes running at the same time out of each
        // other's folders.
        path_ = std::filesystem::temp_directory_path() / ("mksample-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~Scratch() {
        // The overload with an error code is used because a destructor must not throw when a file
        // cannot be removed.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A slot that is completely full has no terminator, so the length is bounded by the slot size.
std::string Text(const char* slot) { return std::string(slot, strnlen(slot, kSlotSize)); }

// Closes the handle at the end of the scope, also when a failed ASSERT leaves the test early. A
// handle of 0 is left alone.
struct Db {
    HDB h;
    explicit Db(HDB db) : h(db) {}
    ~Db() {
        if (h) CLOSE_DB(h);
    }
};

mksample::Options TestOptions() {
    mksample::Options o;
    o.today = kToday;
    o.user = "ANNA";
    return o;
}

// The key is whatever follows the last blank. No "surname, initial" form is recognised, so "Smith,
// J." gives "J."; a name of blanks alone comes back unchanged.
TEST(Sample, SurnameKeyTakesTheLastWord) {
    EXPECT_EQ(mksample::SurnameKey("Tom Baxter"), "Baxter");
    EXPECT_EQ(mksample::SurnameKey("Karen O'Brien"), "O'Brien");
    EXPECT_EQ(mksample::SurnameKey("Smith, J."), "J.");
    EXPECT_EQ(mksample::SurnameKey("  "), "  ");
    EXPECT_EQ(mksample::SurnameKey("Cher"), "Cher");
}

TEST(Sample, WrittenDatabaseReadsBackThroughTheEngine) {
    Scratch dir;
    std::string base = dir.file("SAMPLE");
    std::string message;
    // The name is given with a lower-case extension but opened below without one, so this also
    // checks that the extension is not added twice.
    ASSERT_EQ(mksample::WriteSample(base + ".cvn", TestOptions(), &message), mksample::Outcome::kWritten)
        << message;
    mksample::Totals want = mksample::SampleTotals();
    // Bounds on the totals themselves, before the database is compared with them: one to three
    // contacts for a card, more than one on average, and at least two keywords on average.
    EXPECT_GE(want.cards, 20u);
    EXPECT_GT(want.contacts, want.cards);
    EXPECT_LE(want.contacts, 3 * want.cards);
    EXPECT_GE(want.keywords, 2 * want.cards);
    EXPECT_GT(want.notepads, 0u);

    Db db(OPEN_DB(base.c_str()));
    ASSERT_TRUE(db.h);
    EXPECT_EQ(COUNT_RECORDS(db.h), want.cards);
    EXPECT_EQ(COUNT_CONTACTS(db.h), want.contacts);
    EXPECT_EQ(COUNT_KEYWORDS(db.h), want.keywords);

    // The configuration of a new level-2 database.
    DbHeader* h = LOCK_DBHEADER(db.h);
    // The header may be used only between this lock and the unlock below; the test stops here
    // rather than read through a null pointer.
    ASSERT_TRUE(h);
    EXPECT_EQ(h->config.level, 2);
    EXPECT_STREQ(h->description, mksample::kDescription);
    EXPECT_EQ(h->password_length, 0);
    EXPECT_STREQ(h->config.fields[0].name, "Company name");
    EXPECT_STREQ(h->config.fields[2].name, "Contact name");
    EXPECT_STREQ(h->config.fields[8].name, "Office");
    EXPECT_STREQ(h->config.fields[40].name, "E-mail");
    EXPECT_STREQ(h->config.fields[75].name, "Contract ends");
    // Each field needs a name, including those not checked one by one above.
    for (int f = 0; f < kFields; ++f) EXPECT_NE(h->config.fields[f].name[0], 0) << f;
    EXPECT_TRUE(h->config.fields[0].options & kFieldIndexed);
    EXPECT_TRUE(h->config.fields[37].attributes & 0x08);  // the surname key is hidden
    EXPECT_STREQ(h->config.notepads[0].name, "General");
    // special maps a role to the number of the field that plays it, so the contact name's 2 agrees
    // with fields[2] above. -1 means that no field has the role.
    EXPECT_EQ(h->config.special[kCompany], 0);
    EXPECT_EQ(h->config.special[kContactName], 2);
    EXPECT_EQ(h->config.special[kPhone], 8);
    EXPECT_EQ(h->config.special[kEmail], 40);
    EXPECT_EQ(h->config.special[kAppointment], -1);
    UNLOCK_DBHEADER(db.h);

    // Every card has a company, a street address, 1-3 contacts (the first
    // primary, each with a name, phone and surname key), keywords and its
    // creation event.
    auto rec = std::make_unique<RecordImage>();
    auto con = std::make_unique<ContactImage>();
    std::set<std::string> companies;
    uint32_t notes = 0, events = 0, contacts = 0;
    // An address of 0 ends the walk. The address a also identifies the card to the contact,
    // keyword and history calls inside the loop.
    for (uint32_t a = FIRST_RECORD(db.h, rec.get()); a; a = NEXT_RECORD(db.h, rec.get(), a, 1)) {
        std::string company = Text(rec->slot[0]);
        SCOPED_TRACE(company);
        EXPECT_FALSE(company.empty());
        companies.insert(company);
        EXPECT_FALSE(Text(rec->slot[1]).empty());
        EXPECT_FALSE(Text(rec->slot[3]).empty());
        EXPECT_FALSE(Text(rec->slot[27]).empty());  // main phone, an extras slot
        int n = 0;
        // n is raised in the loop's step, so it is 0 while the first contact is checked and holds
        // the number of contacts afterwards.
        for (uint32_t c = FIRST_RECORDCONTACT(db.h, con.get(), a); c;
             c = NEXT_RECORDCONTACT(db.h, con.get(), a, 1), ++n) {
            EXPECT_EQ(con->owner, static_cast<int32_t>(a));
            // Both sides are compared as truth values: the first contact must be primary and each
            // later one secondary.
            EXPECT_EQ(con->secondary == 0, n == 0);
            EXPECT_FALSE(Text(con->slot[1]).empty());
            EXPECT_FALSE(Text(con->slot[2]).empty());
            // The stored key must equal the one computed from the stored name, or the surname
            // index would not find the contact.
            EXPECT_EQ(Text(con->slot[8]), mksample::SurnameKey(Text(con->slot[1])));
        }
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 3);
        contacts += static_cast<uint32_t>(n);
        KeywordImage kw;
        EXPECT_NE(FIRST_RECORDKEYWORD(db.h, &kw, a), 0u);
        // Room for the head and the largest data an event can have, so the first event fits
        // whatever its length.
        std::vector<uint8_t> ev(kHistoryHead + kHistoryMaxData);
        uint32_t e = FIRST_HISTORY(db.h, ev.data(), a, ev.size());
        ASSERT_NE(e, 0u);
        // The call above only proves that there is an event; the count adds all of the card's
        // events for the total below.
        events += COUNT_HISTORY(db.h, a);
        // -1 marks a notepad without text, so only cards that have a note are counted and read.
        if (rec->notepad[0] != -1) {
            ++notes;
            uint8_t blk[kNoteBlock];
            ASSERT_EQ(READ_NOTEBLOCK(db.h, blk, static_cast<uint32_t>(rec->notepad[0])), kDbOk);
            // The note block starts with the address of its card, which ties the note back to its
            // owner.
            EXPECT_EQ(codec::get_u32(blk, 0), a);
            EXPECT_GT(codec::get_u16(blk, 8), 0);
        }
    }
    // The set keeps equal names once, so two cards with the same company would make it smaller
    // than the number of cards.
    EXPECT_EQ(companies.size(), want.cards);  // no card twice
    EXPECT_EQ(contacts, want.contacts);
    EXPECT_EQ(notes, want.notepads);
    EXPECT_EQ(events, want.events);

    // One card field for field, found through the company index.
    uint32_t a = FIND_RECORD(db.h, rec.get(), "Harbour Print & Copy", 0);
    // The handle, image and address are reused below: a is the key for the contact, keyword and
    // history checks of this card.
    ASSERT_NE(a, 0u);
    EXPECT_EQ(Text(rec->slot[0]), "Harbour Print & Copy");
    EXPECT_EQ(Text(rec->slot[1]), "14 Kent Street");
    EXPECT_EQ(Text(rec->slot[3]), "Sydney");
    EXPECT_EQ(Text(rec->slot[4]), "NSW");
    EXPECT_EQ(Text(rec->slot[5]), "2000");
    EXPECT_EQ(Text(rec->slot[25]), "Australia");
    EXPECT_EQ(rec->created.day, kToday - 812);
    ASSERT_NE(READ_PRIMARYCONTACT(db.h, con.get(), a), 0u);
    EXPECT_EQ(Text(con->slot[1]), "Tom Baxter");
    EXPECT_EQ(Text(con->slot[8]), "Baxter");
    EXPECT_EQ(Text(con->slot[13]), "tom@harbourprint.example");
    // This slot holds a date as a 32-bit number, not text, so it is decoded from its bytes instead
    // of going through Text.
    EXPECT_EQ(static_cast<int32_t>(codec::get_u32(reinterpret_cast<uint8_t*>(con->slot[9]), 0)), kToday - 812);
    EXPECT_NE(FIND_RECORDKEYWORD(db.h, a, "PRINTING"), 0u);
    EXPECT_NE(FIND_RECORDKEYWORD(db.h, a, "CUSTOMER"), 0u);
    // A keyword the card does not have must give 0, which shows that the two hits above are not
    // simply the answer to any word.
    EXPECT_EQ(FIND_RECORDKEYWORD(db.h, a, "SUPPLIER"), 0u);
    EXPECT_EQ(SEARCH_NOTEPAD(db.h, static_cast<uint32_t>(rec->notepad[0]), "BROCHURES"), 1);
    std::vector<uint8_t> ev(kHistoryHead + kHistoryMaxData);
    std::vector<uint16_t> kinds;
    for (uint32_t e = FIRST_HISTORY(db.h, ev.data(), a, ev.size()); e;
         e = NEXT_HISTORY(db.h, ev.data(), a, ev.size(), 1)) {
        kinds.push_back(codec::get_u16(ev.data(), HistoryHead::kKind));
        EXPECT_STREQ(reinterpret_cast<const char*>(ev.data() + HistoryHead::kUser), "ANNA");
    }
    // Sorted so that the check does not depend on the order of the events; there must be exactly
    // one of kind 0 and one of kind 90.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<uint16_t>{0, 90}));

    // Contacts by surname through the contact index.
    EXPECT_NE(FIND_CONTACT(db.h, con.get(), "O'Brien", 2), 0u);
    EXPECT_EQ(Text(con->slot[1]), "Karen O'Brien");
}

TEST(Sample, AnExistingDatabaseIsNeverReplaced) {
    Scratch dir;
    std::string base = dir.file("SAMPLE");
    std::string message;
    ASSERT_EQ(mksample::WriteSample(base, TestOptions(), &message), mksample::Outcome::kWritten) << message;
    // The size of the record file is kept to show that the refused second call leaves it as it
    // was.
    std::uintmax_t size = std::filesystem::file_size(base + ".RDT");
    EXPECT_EQ(mksample::WriteSample(base, TestOptions(), &message), mksample::Outcome::kExists);
    EXPECT_NE(message.find("already exists"), std::string::npos) << message;
    EXPECT_EQ(std::filesystem::file_size(base + ".RDT"), size);
    // A set file alone (another program's half-written database) is kept too.
    std::string other = dir.file("OTHER");
    { std::ofstream(other + ".CVN") << "x"; }
    // The lone .CVN file is enough for a refusal, and its single byte must still be there
    // afterwards.
    EXPECT_EQ(mksample::WriteSample(other, TestOptions(), &message), mksample::Outcome::kExists);
    EXPECT_EQ(std::filesystem::file_size(other + ".CVN"), 1u);

    EXPECT_EQ(mksample::WriteSample("", TestOptions(), &message), mksample::Outcome::kBadPath);
    // Eighty letters on top of the folder's path go past the length allowed, which is reported as
    // a bad path and not as a failed write.
    EXPECT_EQ(mksample::WriteSample(dir.file(std::string(80, 'L')), TestOptions(), &message),
              mksample::Outcome::kBadPath);
    EXPECT_NE(message.find("too long"), std::string::npos) << message;
    // The path is well formed but its folder is missing, so the failure comes from the writing; no
    // set file may be left behind.
    EXPECT_EQ(mksample::WriteSample(dir.file("no/such/folder/S"), TestOptions(), &message),
              mksample::Outcome::kFailed);
    EXPECT_FALSE(std::filesystem::exists(dir.file("no/such/folder/S.CVN")));
}

#ifdef _WIN32

// Runs MKSAMPLE.EXE of the program directory; its exit code, -1 when it
// did not start.
int RunTool(const std::string& args) {
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    // A result as large as the buffer means the path was cut short, so it is treated as a failure
    // like 0.
    if (n == 0 || n >= sizeof exe) return -1;
    std::string path(exe, n);
    // Keeps the path up to and including the last backslash, so the tool is looked for beside the
    // test program.
    path = path.substr(0, path.find_last_of('\\') + 1) + "MKSAMPLE.EXE";
    std::string cmd = "\"" + path + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes the command line as a writable buffer, so it is held as characters with
    // its own terminator.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    // Wine's process start can fail now and then on a loaded machine; a
    // start is tried again, the failure reported.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        // Each try gets a fresh copy, in case the failed call before it altered its buffer.
        std::vector<char> copy = line;
        started = CreateProcessA(path.c_str(), copy.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        if (!started) {
            std::fprintf(stderr, "MKSAMPLE.EXE did not start (error %lu)\n", GetLastError());
            Sleep(200);
        }
    }
    if (!started) return -1;
    // The exit code is final only once the process has ended; before that the call would report it
    // as still active.
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    // The tests expect only 0, 1 and 2, so a larger code is printed in hexadecimal, the usual form
    // for a crash code such as 0xc0000005.
    if (code > 2) std::fprintf(stderr, "MKSAMPLE.EXE ended with 0x%08lx\n", code);
    // Process creation hands over both a thread and a process handle, and the caller has to close
    // each.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

// Reads a key of the "Contact Manager" section afresh on each call, so changes made by the tool
// are seen. A missing key gives an empty string.
std::string Profile(const char* key) {
    char out[MAX_PATH] = "";
    GETCVNPROFILESTRING("Contact Manager", key, "", out, sizeof out);
    return out;
}

TEST(SampleTool, WritesOnceAndNamesTheDefaultDatabase) {
    testsupport::Installation inst;
    std::string base = inst.sharedDir() + "\\SAMPLE";
    // The quotes keep a path with blanks together as one argument.
    ASSERT_EQ(RunTool("--default \"" + base + "\""), 0);
    EXPECT_TRUE(DB_EXISTS(base.c_str()));
    // The default database is stored with its extension, the database path as the folder alone.
    EXPECT_EQ(Profile("sDefaultDatabase"), base + ".CVN");
    EXPECT_EQ(Profile("sDatabasePath"), inst.sharedDir());
    {
        // The inner scope closes the database before the file is read as bytes and the tool is run
        // again.
        Db db(OPEN_DB(Profile("sDefaultDatabase").c_str()));
        ASSERT_TRUE(db.h);
        EXPECT_EQ(COUNT_RECORDS(db.h), mksample::SampleTotals().cards);
    }

    // A second run refuses and changes neither the database nor the profile.
    auto before = testsupport::Installation::ReadFileBytes(base + ".RDT");
    // A different default is set first, so that a refused run that still wrote the profile would
    // be noticed.
    inst.SetProfile("Contact Manager", "sDefaultDatabase", "C:\\ELSEWHERE.CVN");
    EXPECT_EQ(RunTool("--default \"" + base + ".CVN\""), 1);
    EXPECT_EQ(testsupport::Installation::ReadFileBytes(base + ".RDT"), before);
    EXPECT_EQ(Profile("sDefaultDatabase"), "C:\\ELSEWHERE.CVN");

    // Naming an existing database only writes the profile.
    EXPECT_EQ(RunTool("--name-default \"" + base + "\""), 0);
    EXPECT_EQ(Profile("sDefaultDatabase"), base + ".CVN");
    EXPECT_EQ(testsupport::Installation::ReadFileBytes(base + ".RDT"), before);
    // A database that does not exist cannot be named: the exit code is 1 and the earlier default
    // stays.
    EXPECT_EQ(RunTool("--name-default \"" + inst.sharedDir() + "\\NONE\""), 1);
    EXPECT_EQ(Profile("sDefaultDatabase"), base + ".CVN");

    // Exit code 2 is for a faulty command line: no path, two switches that exclude each other, or
    // an unknown switch.
    EXPECT_EQ(RunTool(""), 2);
    EXPECT_EQ(RunTool("--default --name-default X"), 2);
    EXPECT_EQ(RunTool("--bogus X"), 2);
}

TEST(SampleTool, WritesWithTheInstallationsStoreKey) {
    // The key scrambles only stored passwords; a database of the tool has
    // none, so this checks that a bad key is refused before anything is
    // written.
    testsupport::Installation inst;
    // A key of sixteen characters is refused, while the six characters set further down are
    // accepted.
    inst.SetProfile("Contact Manager", "sStoreKey", std::string(16, 'K'));
    std::string base = inst.sharedDir() + "\\SAMPLE";
    EXPECT_EQ(RunTool("\"" + base + "\""), 1);
    EXPECT_FALSE(DB_EXISTS(base.c_str()));
    inst.SetProfile("Contact Manager", "sStoreKey", "OTHERK");
    // The same path can be used again because the refused run created no database there.
    EXPECT_EQ(RunTool("\"" + base + "\""), 0);
    EXPECT_TRUE(DB_EXISTS(base.c_str()));
}

#endif

}  // namespace
