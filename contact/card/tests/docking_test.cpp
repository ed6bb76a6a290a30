// Docking and undocking in this process between two throw-away databases,
// asked for through suite codes 8 and 9 as the docking window asks: the
// transfers, the answer (code 10), refusals in the wrong docking state, a
// failed copy, one database under two spellings, the participation query
// and the frame's title.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "contact/card/docking.h"
#include "contact/card/logic/dockplan.h"
#include "contact/card/tests/cardfixture.h"
#include "contact/records/logic/selcriteria.h"
#include "platform/cvndb.h"
#include "platform/cvndock.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {
namespace {

using namespace cardfixture;

// The window that asks: it keeps every code-10 record it is sent.
std::vector<std::vector<uint8_t>> g_answers;

// The copied bytes belong to the sender and are valid only while WM_COPYDATA is being handled, so
// an answer is copied into its own vector here. Any other suite message that decodes is swallowed
// with 0; everything else goes to the default handling.
LRESULT CALLBACK AskerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    suitemsg::Received in;
    if (m == WM_COPYDATA && suitemsg::Decode(wp, lp, &in)) {
        if (in.code == suitemsg::kDockAnswer) g_answers.emplace_back(in.data, in.data + in.size);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

HWND CreateAsker() {
    // The static initialiser registers the class on the first call and keeps the result. Each test
    // creates a new window, and registering the same class name a second time would fail.
    static const bool registered = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = AskerProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "DockTestAsker";
        return RegisterClassA(&wc) != 0;
    }();
    // A message-only window is invisible and gets no broadcasts, but it can still be sent
    // WM_COPYDATA by handle.
    return registered ? CreateWindowExA(0, "DockTestAsker", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleA(nullptr), nullptr)
                      : nullptr;
}

// The company names of a database's records, in order; {"<none>"} when it
// does not open.
std::vector<std::string> Companies(const std::string& base) {
    HDB db = OPEN_DB(base.c_str());
    if (!db) return {"<none>"};
    std::vector<std::string> out;
    auto r = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(r.get());
    // Address 0 ends the walk. The limit of 100 names stops a damaged record chain from looping
    // for ever. strnlen bounds the read because a name that fills its slot may have no terminating
    // zero.
    for (uint32_t a = FIRST_RECORD(db, r.get()); a && out.size() < 100; a = NEXT_RECORD(db, r.get(), a, 1))
        out.emplace_back(r->slot[0], strnlen(r->slot[0], cvndb::kSlotSize));
    CLOSE_DB(db);
    // Sorting makes the comparison independent of the order in which a transfer wrote the records,
    // so expected lists must be sorted too.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Holds the shared database (base_), a local one (local_) and a window that asks for the runs. A
// test writes its databases and criteria, picks actions with SetActions, sets the docking state
// where it matters, then calls Ask and compares the company names on both sides.
class Docking : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        g_answers.clear();
        // This is only a path, without an extension; no database exists there until a test calls
        // WriteLocal.
        local_ = inst_.localDir() + "\\LOCAL";
        Start();
        asker_ = CreateAsker();
        ASSERT_NE(asker_, nullptr);
        // The paths go straight into the running program's settings, so they must be set after
        // Start and before the first Ask.
        ContactSettings& s = Program().settings;
        std::strcpy(s.sharedDb, Set(base_).c_str());
        std::strcpy(s.localDb, Set(local_).c_str());
    }
    void TearDown() override {
        if (asker_) DestroyWindow(asker_);
        // The docking state is kept outside the fixture, so it is put back to 0, docking not in
        // use, for whichever test runs next.
        SETCVNDOCKSTATUS(0);
        CardsFixture::TearDown();
    }

    // Code 8 or 9 as the docking window sends it; the run's answer.
    std::vector<uint8_t> Ask(uint32_t code, bool withStatus) {
        uint8_t rec[suitemsg::DockRequest::kSize] = {};
        codec::put<suitemsg::DockRequest::Program>(rec, kProgramContact);
        codec::put<suitemsg::DockRequest::AskingWindow>(rec, suitemsg::WireWindow(asker_));
        // The status window decides whether the docking state is checked. With state 0 a request
        // that names one is refused, while the tests that pass false never set a state and still
        // get a real run.
        codec::put<suitemsg::DockRequest::StatusWindow>(rec, withStatus ? suitemsg::WireWindow(asker_) : 0);
        // Answers of earlier runs are dropped first, so that the count below covers this request
        // alone.
        g_answers.clear();
        EXPECT_TRUE(suitemsg::Send(frame_, code, rec, sizeof rec));
        // The queue is pumped before counting, so that work or an answer put off until after Send
        // returns is still seen. Exactly one answer is expected, whether the run succeeds, fails
        // or is refused.
        testsupport::PumpMessages();
        EXPECT_EQ(g_answers.size(), 1u);
        return g_answers.empty() ? std::vector<uint8_t>() : g_answers.back();
    }
    static int Result(const std::vector<uint8_t>& a) {
        // A missing or short answer gives -1 instead of a read past the end of the bytes.
        return a.size() >= suitemsg::DockAnswer::kSize ? static_cast<int>(codec::get<suitemsg::DockAnswer::Result>(a.data()))
                                                     : -1;
    }
    // The numbers mean different things in each direction. For undocking, 1 copies the whole
    // database and 2 the records chosen by DOCKING.URS. For docking, 1 takes the records chosen by
    // DOCKING.DRS and 2 those changed since the last docking. 0 is no action either way.
    void SetActions(int dock, int undock, bool merge) {
        ContactSettings& s = Program().settings;
        s.dockAction = static_cast<int16_t>(dock);
        s.undockAction = static_cast<int16_t>(undock);
        s.undockMerge = merge ? 1 : 0;
    }
    // A selection criteria file of the local data folder.
    void WriteCriteria(const char* name, void (*set)(uint8_t*)) {
        std::vector<uint8_t> c(SelCriteriaLayout::kMemorySize, 0);
        // The reset comes before the caller's change, so that a criteria file differs from the
        // defaults only in what set writes.
        SelResetCriteria(c.data());
        set(c.data());
        const std::vector<uint8_t> bytes = SelEncodeFile(c.data(), "docking");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a run reads it.
        std::ofstream(inst_.localDir() + "\\" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void WriteLocal(const std::vector<cardtest::TestCard>& cards, cardtest::Written* w = nullptr) {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(cardtest::WriteTestDatabase(local_, cards, w));
    }
    bool AsideLeft() const { return std::filesystem::exists(DockAsideName(local_) + ".CVN"); }

    std::string local_;
    HWND asker_ = nullptr;
};

// Lets through records that carry the keyword SUPPLIER. It is a plain function because
// WriteCriteria takes a function pointer.
void Suppliers(uint8_t* c) { SelSetKeyword(c, SelKeywordList::kIncludeAny, 0, "SUPPLIER"); }

// Each case starts from a local database holding only Old Local Stores. Without merging that
// record is replaced; with merging it stays beside the two suppliers, which gives three names.
TEST_F(Docking, UndockingFillsTheLocalDatabase) {
    const std::vector<std::string> shared = Companies(base_);
    const std::vector<std::string> suppliers = {"Adelaide Hills Bakery", "Swan Valley Computing"};
    struct Case {
        const char* what;
        int action;
        bool merge, criteriaFile;
        std::vector<std::string> local;
    };
    const Case cases[] = {
        {"selected records", 2, false, true, suppliers},
        {"selected records merged", 2, true, true, {"Adelaide Hills Bakery", "Old Local Stores", "Swan Valley Computing"}},
        {"no criteria file: every record", 2, false, false, shared},
        {"the whole database", 1, false, false, shared},
    };
    // A card the user works in on the shared database.
    HWND card = Open(base_);
    // The card stays open through all the cases, so each copy is made while the shared database is
    // in use.
    ASSERT_NE(card, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file left by the case before must go, or the third case would still select suppliers
        // instead of taking every record. Removing a file that does not exist is no error.
        std::filesystem::remove(inst_.localDir() + "\\DOCKING.URS");
        if (c.criteriaFile) WriteCriteria("DOCKING.URS", Suppliers);
        // Written afresh for each case, so that the result of one run is not the starting point of
        // the next.
        WriteLocal({{"Old Local Stores", {{"Ann Old", "1"}}, {"CUSTOMER"}, ""}});
        SetActions(0, c.action, c.merge);
        // The request below names a status window, so it is refused unless the state is docked.
        SETCVNDOCKSTATUS(kDockStateDocked);
        const std::vector<uint8_t> a = Ask(suitemsg::kUndock, true);
        ASSERT_EQ(Result(a), kDockDone);
        EXPECT_EQ(codec::get<suitemsg::DockAnswer::Program>(a.data()), kProgramContact);
        EXPECT_EQ(codec::get<suitemsg::DockAnswer::Frame>(a.data()), suitemsg::WireWindow(frame_));
        EXPECT_EQ(codec::get<suitemsg::DockAnswer::AskingWindow>(a.data()), suitemsg::WireWindow(asker_));
        EXPECT_EQ(codec::get_text<suitemsg::DockAnswer::Text>(a.data()), "");
        EXPECT_EQ(Companies(local_), c.local);
        // Undocking copies: the shared database must keep all its records.
        EXPECT_EQ(Companies(base_), shared);
        EXPECT_FALSE(AsideLeft());
        // The working cards are gone, and so is the frame's status window.
        EXPECT_EQ(FrameGetActiveChild(frame_), card);
        EXPECT_EQ(CardCount(frame_), 1);
        EXPECT_EQ(GetFrameState(frame_)->dockStatus, nullptr);
    }
}

// Of four local records two must travel. Perth Plumbing is stamped 740003, after the last docking
// on 740000, and Darwin Diving has a creation entry. Broome Pearls, stamped 739997, and Hobart
// Hats, given neither stamp nor entry, must stay behind.
TEST_F(Docking, DockingBringsBackTheRecordsChangedSinceTheLastDocking) {
    constexpr int32_t kLastDock = 740000;
    cardtest::Written w;
    WriteLocal({{"Perth Plumbing", {}, {}, ""},
                {"Darwin Diving", {}, {}, ""},
                {"Hobart Hats", {}, {}, ""},
                {"Broome Pearls", {}, {}, ""}},
               &w);
    {
        // The database is opened and closed within this block, so the changes are written and the
        // handle released before the run opens it.
        HDB db = OPEN_DB(Set(local_).c_str());
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(STAMP_RECORD(db, w.records[0], kLastDock + 3), cvndb::kDbOk);  // changed since
        ASSERT_EQ(STAMP_RECORD(db, w.records[3], kLastDock - 3), cvndb::kDbOk);  // changed before
        std::vector<uint8_t> e(cvndb::kHistoryHead, 0);                           // created since
        codec::put_u32(e.data(), cvndb::HistoryHead::kRecord, w.records[1]);
        // The entry is dated on the very day of the last docking, not after it. The record is
        // still expected to travel, so the comparison has to include that day.
        codec::put_i32(e.data(), cvndb::HistoryHead::kDate, kLastDock);
        codec::put_u16(e.data(), cvndb::HistoryHead::kKind, 0);
        ASSERT_EQ(ADD_HISTORY(db, e.data()), cvndb::kDbOk);
        CLOSE_DB(db);
    }
    // This stored date is what the run measures the stamps and history entries against.
    ProfileWriteDay("sLastDockDate", kLastDock);
    SetActions(2, 0, false);
    SETCVNDOCKSTATUS(kDockStateUndocked);
    std::vector<std::string> expected = Companies(base_);
    expected.push_back("Darwin Diving");
    expected.push_back("Perth Plumbing");
    ASSERT_EQ(Result(Ask(suitemsg::kDock, true)), kDockDone);
    EXPECT_EQ(Companies(base_), Sorted(expected));
    // The records are copied, not moved, so all four are still in the local database.
    EXPECT_EQ(Companies(local_).size(), 4u);
}

TEST_F(Docking, ARequestInTheWrongDockingStateIsRefusedAndTouchesNothing) {
    struct Case {
        uint32_t code;
        int state;
    };
    // Docking needs the undocked state and undocking the docked one. State 0 allows neither.
    const Case cases[] = {
        {suitemsg::kDock, kDockStateDocked},
        {suitemsg::kDock, 0},
        {suitemsg::kUndock, kDockStateUndocked},
        {suitemsg::kUndock, 0},
    };
    // Both directions have an action, so a refusal can come only from the docking state.
    SetActions(1, 1, false);
    const std::vector<std::string> shared = Companies(base_);
    for (const Case& c : cases) {
        // Code and state are packed into one number for the failure message: code 8 in state 0
        // shows as 80.
        SCOPED_TRACE(c.code * 10 + c.state);
        SETCVNDOCKSTATUS(c.state);
        EXPECT_EQ(Result(Ask(c.code, true)), kDockRefused);
        // This test never writes a local database, so one appearing here would mean that a copy
        // had started.
        EXPECT_EQ(DB_EXISTS(local_.c_str()), 0);
        EXPECT_EQ(Companies(base_), shared);
    }
    // A request addressed to another program is not ours.
    uint8_t rec[suitemsg::DockRequest::kSize] = {};
    codec::put<suitemsg::DockRequest::Program>(rec, kProgramMail);
    codec::put<suitemsg::DockRequest::AskingWindow>(rec, suitemsg::WireWindow(asker_));
    g_answers.clear();
    // Sent directly because Ask expects exactly one answer, and here there must be none.
    suitemsg::Send(frame_, suitemsg::kUndock, rec, sizeof rec);
    testsupport::PumpMessages();
    EXPECT_TRUE(g_answers.empty());
}

TEST_F(Docking, AFailedCopyLeavesTheOldLocalDatabaseWhole) {
    struct Case {
        const char* what;
        int undockAction;
    };
    const Case cases[] = {
        {"whole copy, a shared file held by another program", 1},
        {"selected records, no room for the new database", 2},
    };
    WriteCriteria("DOCKING.URS", Suppliers);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLocal({{"Old Local Stores", {{"Ann Old", "1"}}, {"CUSTOMER"}, ""}});
        SetActions(0, c.undockAction, false);
        HANDLE held = INVALID_HANDLE_VALUE;
        const std::string blocked = DockAsideName(local_) + ".CVN";
        if (c.undockAction == 1) {
            // Share mode 0 makes every later open of the file fail, even from this process, until
            // the handle is closed. The call itself would fail if something still had the file
            // open.
            held = CreateFileA((base_ + ".RDT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        } else {
            // A folder with the name of the aside set file keeps a file of that name from being
            // created.
            std::filesystem::create_directories(blocked);
        }
        EXPECT_EQ(Result(Ask(suitemsg::kUndock, false)), kDockFailed);
        // The handle must be closed before the test ends, or the database file could not be
        // deleted.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        std::filesystem::remove(blocked);
        EXPECT_EQ(Companies(local_), std::vector<std::string>{"Old Local Stores"});
        EXPECT_FALSE(AsideLeft());
    }
}

TEST_F(Docking, ASharedDatabaseThatDoesNotOpenIsNeverMadeAnew) {
    WriteCriteria("DOCKING.DRS", Suppliers);
    WriteLocal({{"Perth Plumbing", {{"Pat Pipe", "2"}}, {"SUPPLIER"}, ""}});
    SetActions(1, 0, false);
    // A set file that is not one.
    const std::string set = Set(base_);
    // The set file is overwritten with 200 bytes of x, so it exists but cannot be read as a
    // database. An open that fell back to creating a new one would replace these bytes or the
    // record file, and both are compared with their earlier state.
    std::vector<char> garbage(200, 'x');
    std::ofstream(set, std::ios::binary | std::ios::trunc).write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    const uintmax_t records = std::filesystem::file_size(base_ + ".RDT");
    EXPECT_EQ(Result(Ask(suitemsg::kDock, false)), kDockFailed);
    std::ifstream in(set, std::ios::binary);
    const std::vector<char> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, garbage);
    ASSERT_TRUE(std::filesystem::exists(base_ + ".RDT"));
    EXPECT_EQ(std::filesystem::file_size(base_ + ".RDT"), records);
}

TEST_F(Docking, OneDatabaseUnderTwoNamesIsLeftAlone) {
    // The shared database's name a second way: lower case, forward slashes
    // and a detour through its folder.
    std::string other = Data() + "\\.\\..\\DATA\\cards.cvn";
    // The result ends in /./../data/cards.cvn, which Windows resolves to the same file but which
    // differs from the shared path as text. The cast to unsigned char is needed because tolower is
    // undefined for negative values.
    std::transform(other.begin(), other.end(), other.begin(), [](char ch) {
        return ch == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    });
    std::strcpy(Program().settings.localDb, other.c_str());
    WriteCriteria("DOCKING.URS", Suppliers);
    WriteCriteria("DOCKING.DRS", Suppliers);
    const std::vector<std::string> shared = Companies(base_);
    // Guards against an empty or unopened database, for which the comparisons below would prove
    // nothing.
    ASSERT_EQ(shared.size(), 4u);
    struct Case {
        uint32_t code;
        int action;
    };
    const Case cases[] = {{suitemsg::kUndock, 1}, {suitemsg::kUndock, 2}, {suitemsg::kDock, 1}, {suitemsg::kDock, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 10 + c.action);
        SetActions(c.action, c.action, false);
        // The run reports success, not failure: with one database on both sides there is nothing
        // to transfer.
        EXPECT_EQ(Result(Ask(c.code, false)), kDockDone);
        EXPECT_EQ(Companies(base_), shared);
        // The aside name is built from base_ because both settings now lead to that database.
        EXPECT_FALSE(std::filesystem::exists(DockAsideName(base_) + ".CVN"));
    }
}

TEST_F(Docking, ARunOfTheDockingWindowFromTheFileMenu) {
    WriteCriteria("DOCKING.DRS", Suppliers);
    WriteLocal({{"Perth Plumbing", {{"Pat Pipe", "2"}}, {"SUPPLIER"}, ""}, {"Darwin Diving", {}, {"CUSTOMER"}, ""}});
    SetActions(1, 0, false);
    // Docking not in use: the item does nothing.
    Command(CMD_DOCKING);
    // No docking state has been set yet, so it is 0 and the menu command must not open a window.
    EXPECT_EQ(FindWindowA(CVNDOCK_WINDOW_CLASS, nullptr), nullptr);

    SETCVNDOCKSTATUS(kDockStateUndocked);
    Command(CMD_DOCKING);
    HWND dock = FindWindowA(CVNDOCK_WINDOW_CLASS, nullptr);
    ASSERT_NE(dock, nullptr);
    // Sends the command of the window's dock button, so the request, the answer and the change of
    // state pass through the real docking window instead of the asker.
    SendMessageA(dock, WM_COMMAND, CVNDOCK_ID_DOCK, 0);
    testsupport::PumpMessages();
    EXPECT_EQ(CVNDOCKSTATUS(), kDockStateDocked);
    // The supplier came back, the customer stayed out.
    const std::vector<std::string> shared = Companies(base_);
    // The four records of the shared database plus the one supplier.
    EXPECT_EQ(shared.size(), 5u);
    EXPECT_NE(std::find(shared.begin(), shared.end(), "Perth Plumbing"), shared.end());
    char title[128] = "";
    GetWindowTextA(frame_, title, sizeof title);
    EXPECT_STREQ(title, "Corvane Contact Manager [DOCKED]: ANNA");
    EXPECT_EQ(ProfileReadDay("sLastDockDate"), TODAY());
    // The window is destroyed here so that a later search for its class does not find it.
    DestroyWindow(dock);
}

TEST_F(Docking, TitleAndDockingItemFollowTheDockingState) {
    struct Case {
        int state;
        const char* title;
        bool itemEnabled;
        const char* dateKey;
    };
    const Case cases[] = {
        {kDockStateDocked, "Corvane Contact Manager [DOCKED]: ANNA", true, "sLastDockDate"},
        {kDockStateUndocked, "Corvane Contact Manager [UNDOCKED]: ANNA", true, "sLastUndockDate"},
        {0, "Corvane Contact Manager : ANNA", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Both dates are emptied for each case, because a date written by the case before would
        // otherwise still read as today. An empty entry reads as day 0.
        inst_.SetProfile("Contact Manager", "sLastDockDate", "");
        inst_.SetProfile("Contact Manager", "sLastUndockDate", "");
        SETCVNDOCKSTATUS(c.state);
        uint8_t rec[suitemsg::DockChanged::kSize] = {};
        codec::put<suitemsg::DockChanged::Program>(rec, kProgramContact);
        ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDockChanged, rec, sizeof rec));
        char title[128] = "";
        GetWindowTextA(frame_, title, sizeof title);
        EXPECT_STREQ(title, c.title);
        // The item is enabled or greyed when the menu is about to open, so this message has to
        // come before its state is read.
        SendMessageA(frame_, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame_)), 0);
        const UINT item = GetMenuState(GetMenu(frame_), CMD_DOCKING, MF_BYCOMMAND);
        EXPECT_EQ((item & MF_GRAYED) == 0, c.itemEnabled);
        // Only the date belonging to the new state may be written. The null test must come before
        // strcmp, as state 0 has no key and expects both dates to stay 0.
        EXPECT_EQ(ProfileReadDay("sLastDockDate"), c.dateKey && !std::strcmp(c.dateKey, "sLastDockDate") ? TODAY() : 0);
        EXPECT_EQ(ProfileReadDay("sLastUndockDate"), c.dateKey && !std::strcmp(c.dateKey, "sLastUndockDate") ? TODAY() : 0);
    }
    // Retitling (code 13) follows a state changed without code 12.
    SETCVNDOCKSTATUS(kDockStateDocked);
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kRetitle, nullptr, 0));
    char title[128] = "";
    GetWindowTextA(frame_, title, sizeof title);
    EXPECT_STREQ(title, "Corvane Contact Manager [DOCKED]: ANNA");
}

TEST_F(Docking, TakesPartOnlyWithADockingOrUndockingAction) {
    struct Case {
        int dock, undock;
        bool takesPart;
    };
    // An action in either direction is enough, and no docking state is set, so the answer depends
    // on the actions alone.
    const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, 2, true}};
    for (const Case& c : cases) {
        SetActions(c.dock, c.undock, false);
        uint8_t rec[suitemsg::DockQuery::kSize] = {};
        codec::put<suitemsg::DockQuery::Program>(rec, kProgramContact);
        suitemsg::Answer a;
        ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kDockQuery, rec, sizeof rec, &a));
        // Taking part is shown by the frame's own window in the reply. The record goes out with
        // that field zero, so no reply, a short one or an unfilled one all count as not taking
        // part.
        const bool filled = a.replied && a.reply.size() >= suitemsg::DockQuery::kSize &&
                            codec::get<suitemsg::DockQuery::Frame>(a.reply.data()) == suitemsg::WireWindow(frame_);
        EXPECT_EQ(filled, c.takesPart) << c.dock << c.undock;
    }
}

}  // namespace
}  // namespace contact
