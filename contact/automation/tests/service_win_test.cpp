// The DDE service ZCONTACT in this process, on a throw-away installation:
// a client on a thread of its own (as another program is) talks to the
// frame's service while the test's thread dispatches the frame's messages.
// Topics and pokes, every CVNINFO item on a known card, advise links, and
// execute strings with the command table's checks, faults and the
// commands whose operations are not built yet.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/talk.h"
#include "contact/automation/logic/commandtable.h"
#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/dbopen.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/settings.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/records.h"
#include "platform/cvndb.h"
#include "platform/cvndde.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace contact {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }
// A text answer: the text and its NUL.
Bytes T(std::string_view s) {
    Bytes b = B(s);
    b.push_back(0);
    return b;
}

// What the client was advised, from its callback (the client's thread).
std::vector<std::pair<std::string, Bytes>>* g_advised = nullptr;

LONG WINAPI ClientProc(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR, LPCSTR item, UINT, const void* data,
                       DWORD length) {
    if (code == CVNDDE_DATA && g_advised) {
        const auto* p = static_cast<const uint8_t*>(data);
        g_advised->emplace_back(item, Bytes(p, p + length));
    }
    return 1;
}

// Work the client hands to the test's thread (which owns the frame).
struct MainCall {
    const std::function<void()>* fn = nullptr;
    std::atomic<bool> pending{false};
} g_main;

// A DDE client of its own; every call runs on the client's thread.
class Client {
public:
    Client() { me_ = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), nullptr, nullptr, 0, nullptr, ClientProc, nullptr); }
    ~Client() {
        for (auto& c : convs_) DDEDISCONNECT(c.second);
        if (me_) DDEUNREGISTERSERVICE(me_);
    }
    CVNDDECONV Topic(const std::string& topic) {
        auto it = convs_.find(topic);
        if (it != convs_.end()) return it->second;
        CVNDDECONV c = DDECONNECT(me_, 1, "ZCONTACT", topic.c_str(), 0);
        if (c) convs_[topic] = c;
        return c;
    }
    void Leave(const std::string& topic) {
        auto it = convs_.find(topic);
        if (it == convs_.end()) return;
        DDEDISCONNECT(it->second);
        convs_.erase(it);
    }
    // The answer, or nothing when the request was answered without data.
    std::optional<Bytes> Request(const std::string& item, UINT format = CF_TEXT, const std::string& topic = "CVNINFO") {
        if (DDETRANSACTION(Topic(topic), CVNDDE_REQUEST, item.c_str(), format, nullptr, 0) != CVNDDE_OK)
            return std::nullopt;
        // Room for the NUL the library puts behind a text that has none.
        Bytes b(DDELASTRESULT() + 1);
        b.resize(DDECOPYRESULT(b.data(), static_cast<DWORD>(b.size())));
        return b;
    }
    DWORD Execute(const std::string& text, const std::string& topic = "COMMAND") {
        return DDETRANSACTION(Topic(topic), CVNDDE_EXECUTE, nullptr, CF_TEXT, const_cast<char*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }
    DWORD Poke(const std::string& item, const std::string& topic = "COMMAND") {
        return DDETRANSACTION(Topic(topic), CVNDDE_POKE, item.c_str(), CF_TEXT, const_cast<char*>(""), 1);
    }
    DWORD Advise(const std::string& item, UINT format = CF_TEXT, const std::string& topic = "CVNINFO") {
        return DDETRANSACTION(Topic(topic), CVNDDE_ADVISE, item.c_str(), format, nullptr, 0);
    }
    DWORD PokeData(const std::string& topic, const std::string& item, UINT format, Bytes data) {
        return DDETRANSACTION(Topic(topic), CVNDDE_POKE, item.c_str(), format, data.data(),
                              static_cast<DWORD>(data.size()));
    }
    // Dispatches the client thread's messages until `done` or the bound.
    bool Until(const std::function<bool()>& done, DWORD bound_ms = 10000) {
        DWORD start = GetTickCount();
        for (;;) {
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
            if (done()) return true;
            if (GetTickCount() - start > bound_ms) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }

    // Runs fn on the test's thread and waits for it, dispatching meanwhile.
    void OnMain(const std::function<void()>& fn) {
        g_main.fn = &fn;
        g_main.pending = true;
        Until([] { return !g_main.pending; }, 30000);
    }

private:
    CVNDDESERVICE me_ = 0;
    std::map<std::string, CVNDDECONV> convs_;
};

// Runs `body` with a client on a thread of its own while this thread
// dispatches messages; true when the body ended within the bound.
bool WithClient(const std::function<void(Client&)>& body, DWORD bound_ms = 60000) {
    struct Job {
        const std::function<void(Client&)>* body;
    } job{&body};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            Client client;
            (*static_cast<Job*>(p)->body)(client);
            return 0;
        },
        &job, 0, nullptr);
    if (!thread) return false;
    DWORD start = GetTickCount();
    bool ended = false;
    while (!ended && GetTickCount() - start < bound_ms) {
        ended = MsgWaitForMultipleObjects(1, &thread, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0;
        testsupport::PumpMessages();
        if (g_main.pending) {
            (*g_main.fn)();
            g_main.pending = false;
        }
    }
    if (!ended) TerminateThread(thread, 1);
    CloseHandle(thread);
    testsupport::PumpMessages();
    return ended;
}

// Boxes of the message library.
std::vector<std::string> g_boxes;
int CALLBACK RecordBoxes(const CvnMsgShown* shown, void*) {
    if (shown->kind != CVNMSG_BEEP) g_boxes.push_back(shown->text ? shown->text : "");
    return IDOK;
}

// A history event of the test database: its 63-byte head and text.
Bytes Event(uint32_t record, uint32_t contact, int32_t day, const std::string& text) {
    Bytes e(cvndb::kHistoryHead + text.size() + 1, 0);
    codec::put_u32(e.data(), cvndb::HistoryHead::kRecord, record);
    codec::put_u32(e.data(), cvndb::HistoryHead::kContact, contact);
    codec::put_u32(e.data(), cvndb::HistoryHead::kDate, static_cast<uint32_t>(day));
    codec::put_u16(e.data(), cvndb::HistoryHead::kTime, 600);
    codec::put_text(e.data(), cvndb::HistoryHead::kUser, 9, "ANNA");
    codec::put_u16(e.data(), cvndb::HistoryHead::kKind, 90);
    codec::put_u32(e.data(), cvndb::HistoryHead::kProgram, 1);
    codec::put_u16(e.data(), cvndb::HistoryHead::kLength, static_cast<uint16_t>(text.size() + 1));
    std::memcpy(e.data() + cvndb::kHistoryHead, text.c_str(), text.size() + 1);
    return e;
}
// The answer of a history request: the u16 length and the event.
Bytes LengthPrefixed(const Bytes& b) {
    Bytes a(2);
    codec::put_u16(a.data(), 0, static_cast<uint16_t>(b.size()));
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kNoteText = std::string(200, 'a') + std::string(100, 'b');

class Service : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = RegisterContactClasses(GetModuleHandleA(nullptr));
        ASSERT_TRUE(registered);
        CvnMsgSetScript(RecordBoxes, nullptr);
        g_boxes.clear();
        inst_.SetProfile("Contact Manager", "iIsZoomed", "0");
        inst_.AddUser("ANNA", "Anna Berg", testsupport::AllRights());
        inst_.SignInAs("ANNA");
        CreateDirectoryA(Data().c_str(), nullptr);
        base_ = Data() + "\\CARDS";
        ASSERT_TRUE(cardtest::WriteTestDatabase(base_, cardtest::FourCompanies(), &w_));
        ASSERT_TRUE(AddExtras());
    }
    void TearDown() override {
        if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
        frame_ = nullptr;
        FrameExitInstance(GetModuleHandleA(nullptr));
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message != WM_QUIT) DispatchMessageA(&m);
        CvnMsgSetScript(nullptr, nullptr);
    }
    std::string Data() const { return inst_.sharedDir() + "\\DATA"; }
    std::string Set() const { return base_ + ".CVN"; }

    // Harbour Print gets a street address, a notepad of two blocks and two
    // history events; the header the special fields of the sample, a
    // composed-text name and a notepad name.
    bool AddExtras() {
        HDB db = OPEN_DB(base_.c_str());
        if (!db) return false;
        cvndb::DbHeader* h = LOCK_DBHEADER(db);
        std::strcpy(h->config.composed[0], "Full name");
        std::strcpy(h->config.notepads[0].name, "General");
        int16_t* sp = h->config.special;
        sp[cvndb::kCompany] = 0, sp[cvndb::kContactName] = 2, sp[cvndb::kPhone] = 8, sp[cvndb::kFax] = 9;
        sp[cvndb::kStreet1] = 3, sp[cvndb::kStreetCity] = 5, sp[cvndb::kStreetPostal] = 7, sp[cvndb::kMail1] = 21;
        UNLOCK_DBHEADER(db);
        bool ok = WRITE_DBHEADER(db, 1) == cvndb::kDbOk;
        auto rec = std::make_unique<cvndb::RecordImage>();
        const uint32_t r = w_.records[0];
        ok = ok && READ_RECORD(db, rec.get(), r, -1) == cvndb::kDbOk;
        ok = ok && PUT_RECORDFIELD(rec.get(), 1, "14 Kent Street") == cvndb::kDbOk;
        ok = ok && PUT_RECORDFIELD(rec.get(), 3, "Sydney") == cvndb::kDbOk;
        ok = ok && PUT_RECORDFIELD(rec.get(), 5, "2000") == cvndb::kDbOk;
        uint32_t blocks[2] = {ADD_NOTEBLOCK(db), ADD_NOTEBLOCK(db)};
        for (int i = 0; ok && i < 2; ++i) {
            uint8_t blk[cvndb::kNoteBlock] = {};
            codec::put_u32(blk, 0, r);
            codec::put_u32(blk, 4, i == 0 ? blocks[1] : 0xFFFFFFFFu);
            codec::put_u16(blk, 8, static_cast<uint16_t>(i == 0 ? 256 : 44));
            codec::put_u32(blk, 10, i == 0 ? 0xFFFFFFFFu : blocks[0]);
            std::memcpy(blk + 14, kNoteText.data() + 256 * i, i == 0 ? 256 : 44);
            ok = blocks[i] && WRITE_NOTEBLOCK(db, blk, blocks[i]) == cvndb::kDbOk;
        }
        rec->notepad[0] = static_cast<int32_t>(blocks[0]);
        ok = ok && WRITE_RECORD(db, r, rec.get()) == cvndb::kDbOk;
        events_ = {Event(r, w_.contacts[0][0], 100, "Phoned"), Event(r, w_.contacts[0][1], 101, "Quoted")};
        for (const Bytes& e : events_) ok = ok && ADD_HISTORY(db, e.data()) == cvndb::kDbOk;
        return CLOSE_DB(db) == cvndb::kDbOk && ok;
    }

    void Start() {
        testsupport::DialogDriver startup;  // a selection at start without cards is cancelled
        frame_ = FrameInitInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
        ASSERT_NE(frame_, nullptr);
        testsupport::PumpMessages();
    }
    // A card on the test database at a record and contact, active.
    HWND OpenAt(int record, int contact) {
        HWND card = CardOpenEmpty(frame_);
        if (!card || !DbOpenIntoCard(frame_, card, Set().c_str(), kOpenAllChecks, true)) return nullptr;
        int32_t r = static_cast<int32_t>(w_.records[record]);
        int32_t c = contact < 0 ? 0 : static_cast<int32_t>(w_.contacts[record][contact]);
        if (CardGotoPosition(card, CardPosition{Set(), r, c})) SearchGotoRecordCard(card, r, c);
        CardRefreshAll(card);
        CardActivate(card);
        return card;
    }
    std::string Field(HWND card, int field) {
        char text[256] = "";
        int32_t day = 0;
        return CardGetField(card, field, text, &day) ? text : "<none>";
    }
    int32_t Record(HWND card) {
        CardRecordBuffer* b = CardLockRecord(card);
        return b ? b->recordAddress : -1;
    }
    // An execute text from a client, run by the frame; true when it was taken.
    bool Run(const std::string& text) {
        bool taken = false;
        WithClient([&](Client& c) { taken = c.Execute(text) == CVNDDE_OK; });
        return taken;
    }
    // The company the database holds at a record address.
    std::string StoredCompany(uint32_t record) {
        HDB db = OPEN_DB(base_.c_str());
        auto rec = std::make_unique<cvndb::RecordImage>();
        std::string company = db && READ_RECORD(db, rec.get(), record, -1) == cvndb::kDbOk ? rec->slot[0] : "<none>";
        if (db) CLOSE_DB(db);
        return company;
    }

    testsupport::Installation inst_;
    std::string base_;
    cardtest::Written w_;
    std::vector<Bytes> events_;
    HWND frame_ = nullptr;
};

// In file order: 0 Harbour Print (Tom, Lisa), 1 Blue Gum (Greg), 2 Swan
// Valley (Mark, Olivia, Sam), 3 Adelaide Hills (no contact).

TEST_F(Service, TopicsPokesAndExecutesOnEveryTopic) {
    Start();
    HWND card = OpenAt(0, 0);
    ASSERT_NE(card, nullptr);
    std::vector<std::string> connected;
    std::optional<Bytes> commandRequest, systemRequest;
    DWORD bogus = 0, activate = 1, functionPoke = 0, infoPoke = 1, longText = 0, onSystem = 1, onInfo = 1;
    WithClient([&](Client& c) {
        for (const char* t : {"CVNINFO", "CVNEVENT", "COMMAND", "FUNCTION", "OBJECT", "VARIABLE", "RECSEL", "IMPORT",
                              "EXPORT", "SYSTEM"})
            if (c.Topic(t)) connected.push_back(t);
        commandRequest = c.Request("status", CF_TEXT, "COMMAND");
        systemRequest = c.Request("status", CF_TEXT, "SYSTEM");
        bogus = c.Poke("bogus");
        activate = c.Poke("Activate");
        functionPoke = c.Poke("return", "FUNCTION");
        infoPoke = c.Poke("timelink", "CVNINFO");
        // 256 characters are refused and nothing of them runs.
        longText = c.Execute("[NextRecord]" + std::string(244, ' '));
        onSystem = c.Execute("[NextRecord]", "SYSTEM");
        onInfo = c.Execute("[NextRecord]", "CVNINFO");
    });
    EXPECT_EQ(10u, connected.size());
    EXPECT_FALSE(commandRequest);
    EXPECT_FALSE(systemRequest);
    EXPECT_EQ(CVNDDE_ERR_REFUSED, bogus);
    EXPECT_EQ(CVNDDE_OK, activate);
    EXPECT_EQ(CVNDDE_ERR_REFUSED, functionPoke);
    EXPECT_EQ(CVNDDE_OK, infoPoke);
    EXPECT_EQ(CVNDDE_ERR_REFUSED, longText);
    EXPECT_EQ(CVNDDE_OK, onSystem);
    EXPECT_EQ(CVNDDE_OK, onInfo);
    testsupport::PumpMessages();
    // The two short ones ran (or the second replaced the first before the
    // frame ran it); the card moved on from Harbour Print in name order.
    EXPECT_NE(static_cast<int32_t>(w_.records[0]), Record(card));
}

TEST_F(Service, CvnInfoItemsOfAKnownCard) {
    Start();
    HWND card = OpenAt(0, 1);  // Harbour Print, Lisa Nguyen
    ASSERT_NE(card, nullptr);
    const std::string rec = std::to_string(w_.records[0]), con = std::to_string(w_.contacts[0][1]);

    // Every field: 0 company, 2 contact name, 3, 5 and 7 the street
    // address, 8 the office phone, 26 the account, 59 the main phone.
    std::map<int, std::string> values = {{0, "Harbour Print"}, {2, "Lisa Nguyen"}, {3, "14 Kent Street"},
                                         {5, "Sydney"},        {7, "2000"},        {8, "5550 4412"},
                                         {26, "ACC-Har"},      {59, "5550 4410"}};
    Bytes all;
    for (int f = 0; f < 76; ++f) {
        Bytes t = T(values.count(f) ? values[f] : "");
        all.insert(all.end(), t.begin(), t.end());
    }
    all.push_back(0);

    struct Case {
        std::string item;
        std::optional<Bytes> want;
    };
    std::vector<Case> cases = {
        {"fieldinfo", all},
        {"fieldinfo1", T("Harbour Print")},
        {"FIELDINFONAME", T("Lisa Nguyen")},
        {"fieldinfoCompany", T("Harbour Print")},
        {"fieldinfophone", T("5550 4412")},
        {"fieldinfofax", Bytes{0}},                 // the fax field (9) is empty
        {"fieldinfo0", Bytes{0}},
        {"fieldinfo77", Bytes{0}},
        {"fieldinfoaddress1", Bytes{0}},
        {"fieldname1", T("Company name")},
        {"fieldname27", T("Account")},
        {"fieldtype18", T("date")},
        {"fieldtype1", T("string")},
        {"cfieldinfo1", T("Lisa")},                 // composed texts of the contact's name
        {"cfieldinfo2", T("Nguyen")},
        {"CFIELDINFO3", T("L.")},
        {"cfieldinfo15", T("14 Kent Street")},      // the street address: no mail address
        {"cfieldinfo23", Bytes{0}},
        {"cfieldname1", T("Full name")},
        {"cfieldname23", Bytes{0}},
        {"address(<1/<C <P)", T("14 Kent Street\r\nSydney 2000")},
        {"address(Dear)", T(" ")},
        {"address", std::nullopt},
        {"firstkey", T("CUSTOMER")},
        {"nextkey", T("SYDNEY")},
        {"nextkey", Bytes{0}},
        {"firsthistory", LengthPrefixed(events_[0])},
        {"nexthistory", LengthPrefixed(events_[1])},
        {"nexthistory", Bytes{0, 0}},
        {"firstnote0", LengthPrefixed(B(kNoteText.substr(0, 256)))},
        {"nextnote", LengthPrefixed(B(kNoteText.substr(256)))},
        {"nextnote", Bytes{0, 0}},
        {"firstnote1", Bytes{0, 0}},                // notepad 2 is empty
        {"notename1", T("General")},                // counted from 1: notepad 1
        {"notename0", Bytes{0}},
        {"dbdesc", T("Test customers")},
        {"dbfile", T(LowerAscii(Set()))},
        {"dblink", T("cards")},
        {"prorecno", T(rec)},
        {"conrecno", T(con)},
        {"proid", T(rec)},                          // identities are addresses
        {"conid", T(con)},
        {"ispublictagged", T("0")},
        {"isusertagged", T("0")},
        {"isprimary", T("0")},                      // Lisa is not the primary contact
        {"dialnumbers", B(std::string_view("5550 4412\0" "5550 4410\0\0", 21))},
        {"norecs", T("4,6")},
        {"status", T("")},
        {"timelink", std::nullopt},
    };
    std::vector<std::optional<Bytes>> got;
    std::optional<Bytes> talkFormat;
    WithClient([&](Client& c) {
        for (const Case& k : cases) got.push_back(c.Request(k.item));
        talkFormat = c.Request("fieldinfo1", RegisterClipboardFormatA("CVNTALK"));
    });
    ASSERT_EQ(cases.size(), got.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].want, got[i]) << cases[i].item;
    EXPECT_FALSE(talkFormat);

    // A restricted card hides the hidden field's value but not its name;
    // the primary contact says so.
    SetCardWord(card, kSlotRestricted, 1);
    ASSERT_TRUE(ContactSelectPrevious(frame_, card));
    WithClient([&](Client& c) {
        got = {c.Request("fieldinfo27"), c.Request("fieldname27"), c.Request("isprimary"), c.Request("fieldinfoname")};
    });
    EXPECT_EQ((std::vector<std::optional<Bytes>>{Bytes{0}, T("Account"), T("1"), T("Tom Baxter")}), got);

    // Without a card: every value empty, the flags 0.
    CardCloseAll(frame_);
    ASSERT_EQ(0, CardCount(frame_));
    WithClient([&](Client& c) {
        got = {c.Request("fieldinfo1"), c.Request("fieldinfo"), c.Request("norecs"), c.Request("ispublictagged"),
               c.Request("address(<C)")};
    });
    EXPECT_EQ((std::vector<std::optional<Bytes>>{Bytes{0}, Bytes(77, 0), Bytes{0}, T("0"), std::nullopt}), got);
}

TEST_F(Service, AdviseLinksGetTheChangesOfTheCard) {
    Start();
    HWND card = OpenAt(0, 0);  // Harbour Print, Tom Baxter
    ASSERT_NE(card, nullptr);
    using Advised = std::vector<std::pair<std::string, Bytes>>;
    Advised advised, whole, field, database, contact;
    DWORD talk = CVNDDE_OK;
    ASSERT_TRUE(WithClient([&](Client& c) {
        g_advised = &advised;
        for (const char* item : {"fieldinfoname", "address(<1/<C)", "dbdesc", "fieldinfo9"}) c.Advise(item);
        talk = c.Advise("fieldinfo1", RegisterClipboardFormatA("CVNTALK"));
        auto take = [&](Advised* into, size_t count, const std::function<void()>& change) {
            advised.clear();
            c.OnMain(change);
            c.Until([&] { return advised.size() >= count; }, 5000);
            *into = advised;
        };
        take(&whole, 3, [&] { DdeAdviseFieldChange(card, -1); });
        take(&field, 1, [&] { DdeAdviseFieldChange(card, 8); });
        take(&database, 1, [&] { DdeAdviseDatabase(card); });
        take(&contact, 6, [&] { ContactSelectNext(frame_, card); });
        g_advised = nullptr;
    }));
    EXPECT_NE(CVNDDE_OK, talk);
    // The whole record: the listed items in their order.
    EXPECT_EQ((Advised{{"fieldinfoname", T("Tom Baxter")},
                       {"address(<1/<C)", T("14 Kent Street\r\nSydney")},
                       {"fieldinfo9", T("5550 4411")}}),
              whole);
    // Field 8: its number, then its role (phone); only the first is advised.
    EXPECT_EQ((Advised{{"fieldinfo9", T("5550 4411")}}), field);
    EXPECT_EQ((Advised{{"dbdesc", T("Test customers")}}), database);
    // A contact shown and then stepped to: announced twice.
    const Advised lisa = {{"fieldinfoname", T("Lisa Nguyen")},
                          {"address(<1/<C)", T("14 Kent Street\r\nSydney")},
                          {"fieldinfo9", T("5550 4412")}};
    Advised twice = lisa;
    twice.insert(twice.end(), lisa.begin(), lisa.end());
    EXPECT_EQ(twice, contact);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Service, ExecuteStringsRunInOrderAndStopAtTheFirstFailure) {
    Start();
    HWND card = OpenAt(0, 0);
    ASSERT_NE(card, nullptr);
    // Company order: Adelaide Hills, Blue Gum, Harbour Print, Swan Valley.
    struct Case {
        const char* text;
        const char* company;  // where the card stands after it
    } cases[] = {
        {"[NextRecord][Bogus][NextRecord]", "Swan Valley Computing"},
        {"[PreviousRecord] ", "Blue Gum Landscaping"},        // a blank behind is an unknown command
        {"[NextRe[PreviousRecord]", "Blue Gum Landscaping"},  // the second "[" drops what was collected
        {"nextrecord", "Swan Valley Computing"},              // no brackets, small letters
        {"[ NextRecord]", "Harbour Print"},                   // a blank in front: unknown
        {"[SetState][NextRecord]", "Harbour Print"},          // found, runs nothing, fails
        {"[][NextRecord]", "Harbour Print"},
        {"[NoteReturn]NextRecord", "Harbour Print"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(CardSetRecordByAddress(frame_, card, static_cast<int32_t>(w_.records[0]),
                                           static_cast<int32_t>(w_.contacts[0][0])));
        SearchGotoRecordCard(card, static_cast<int32_t>(w_.records[0]), static_cast<int32_t>(w_.contacts[0][0]));
        ASSERT_TRUE(Run(c.text)) << c.text;
        EXPECT_EQ(c.company, Field(card, 0)) << c.text;
        EXPECT_EQ("", DdeServiceStatus()) << c.text;
    }
}

TEST_F(Service, StatusIsBusyWhileAStringRuns) {
    Start();
    HWND card = OpenAt(0, 0);
    ASSERT_NE(card, nullptr);
    testsupport::DialogDriver driver;
    std::atomic<bool> seen{false};
    std::string during;
    driver.Expect("Pick a database", [&](testsupport::DialogControl& d) {
        during = DdeServiceStatus();
        testsupport::WaitFor([&] { return seen.load(); }, 20000);
        d.Click(IDCANCEL);
    });
    std::optional<Bytes> busy, after;
    ASSERT_TRUE(WithClient([&](Client& c) {
        c.Execute("[SelectDB(Pick a database)][NextRecord]");
        c.Until([&] { return (busy = c.Request("status")) == T("Busy"); }, 20000);
        seen = true;
        c.Until([&] { return (after = c.Request("status")) == T(""); }, 20000);
    }));
    EXPECT_EQ("Busy", during);
    EXPECT_EQ(T("Busy"), busy);
    EXPECT_EQ(T(""), after);
    EXPECT_EQ(0u, driver.PendingScripts());
    EXPECT_EQ("Harbour Print", Field(card, 0));  // the cancelled pick ended the run
}

TEST_F(Service, SetFieldWritesTheCardAndIsStoredWhenTheClientLeaves) {
    Start();
    HWND card = OpenAt(0, 0);
    ASSERT_NE(card, nullptr);
    std::optional<Bytes> seen;
    ASSERT_TRUE(WithClient([&](Client& c) {
        c.Execute("[SetField(1,Harbour Print and Copy)]");
        seen = c.Request("fieldinfo1");
        c.Leave("COMMAND");
        c.Leave("CVNINFO");
    }));
    EXPECT_EQ(T("Harbour Print and Copy"), seen);
    ASSERT_TRUE(testsupport::WaitFor([] { return !MacroEditIsPending(); }));
    EXPECT_EQ("Harbour Print and Copy", StoredCompany(w_.records[0]));

    // A value set and then another command: stored before that command runs.
    ASSERT_TRUE(Run("[SetField(1,Harbour Printers)][NextRecord]"));
    EXPECT_EQ("Harbour Printers", StoredCompany(w_.records[0]));
    EXPECT_EQ("Swan Valley Computing", Field(card, 0));

    // Date fields take a date text; one that is no date fails and keeps
    // the field; a field number out of range fails.
    HWND frame = frame_;
    auto day = [&] {
        int32_t d = -1;
        CardGetField(card, 17, nullptr, &d);
        return d;
    };
    EXPECT_TRUE(DdeExecuteCommand(frame, card, "SetField(18,+1)"));
    EXPECT_EQ(TODAY() + 1, day());
    EXPECT_FALSE(DdeExecuteCommand(frame, card, "SetField(18,no date)"));
    EXPECT_EQ(TODAY() + 1, day());
    EXPECT_TRUE(DdeExecuteCommand(frame, card, "SetField(18,)"));
    EXPECT_EQ(0, day());
    EXPECT_FALSE(DdeExecuteCommand(frame, card, "SetField(0,x)"));
    EXPECT_FALSE(DdeExecuteCommand(frame, card, "SetField(77,x)"));
    EXPECT_FALSE(DdeExecuteCommand(frame, nullptr, "SetField(1,x)"));
}

TEST_F(Service, CommandsCheckTheCardTheRightsAndWhatTheyRead) {
    Start();
    HWND card = OpenAt(0, 0);
    ASSERT_NE(card, nullptr);
    const std::string r2 = std::to_string(w_.records[2]), olivia = std::to_string(w_.contacts[2][1]);

    // MVSetRecord: a record or contact that cannot be read leaves the card
    // as it was.
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "MVSetRecord(999999,0,x)"));
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "MVSetRecord(" + r2 + ",999999,x)"));
    EXPECT_EQ(static_cast<int32_t>(w_.records[0]), Record(card));
    EXPECT_EQ("Tom Baxter", Field(card, 2));
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "MVSetRecord(" + r2 + "," + olivia + ",x)"));
    EXPECT_EQ("Swan Valley Computing", Field(card, 0));
    EXPECT_EQ("Olivia Brooks", Field(card, 2));

    // ActivateContactManager leaves the frame disabled only while a macro plays.
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "ActivateContactManager"));
    EXPECT_TRUE(IsWindowEnabled(frame_));
    Program().playing = true;
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "ActivateContactManager"));
    EXPECT_FALSE(IsWindowEnabled(frame_));
    Program().playing = false;
    EnableWindow(frame_, TRUE);

    // A command tests the rights of its menu command.
    const RightsWords rights = Program().rights;
    Program().rights[0] &= static_cast<uint16_t>(~(1u << 13));
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "SetField(1,No right)"));
    EXPECT_EQ("Swan Valley Computing", Field(card, 0));
    Program().rights[0] &= static_cast<uint16_t>(~(1u << 10));
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "OpenCard(" + Set() + ")"));
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "PreviousRecord"));
    Program().rights = rights;

    // Checks: V needs view mode on a card; a required text may not be empty.
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "ViewSide(2)"));
    EXPECT_EQ(1, CardWord(card, kSlotSide));
    EXPECT_FALSE(DdeExecuteCommand(frame_, nullptr, "ViewSide(1)"));
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "ViewSide(9)"));
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "OpenDatabase()"));

    // OpenCard opens a new card, and a name that cannot be opened leaves none.
    const int cards = CardCount(frame_);
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "OpenCard(" + Data() + "\\NOSUCH)"));
    EXPECT_EQ(cards, CardCount(frame_));
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "OpenCard(" + Set() + ")"));
    EXPECT_EQ(cards + 1, CardCount(frame_));
}

TEST_F(Service, RecordFindAndRecordGotoShowLinkedRecords) {
    Start();
    HWND card = OpenAt(0, 0);
    ASSERT_NE(card, nullptr);
    auto id = [](uint32_t v) { return std::to_string(v); };
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "RecordFind(cards," + id(w_.records[2]) + "," + id(w_.contacts[2][2]) + ")"));
    EXPECT_EQ("Swan Valley Computing", Field(card, 0));
    EXPECT_EQ("Sam Doyle", Field(card, 2));
    // The identities must belong together; the card stays where it was.
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "RecordFind(cards," + id(w_.records[1]) + "," + id(w_.contacts[2][0]) + ")"));
    EXPECT_EQ("Sam Doyle", Field(card, 2));
    // Another database's name does not find records of the card's own.
    EXPECT_FALSE(DdeExecuteCommand(frame_, card, "RecordFind(other," + id(w_.records[1]) + ",0)"));
    EXPECT_EQ("Swan Valley Computing", Field(card, 0));
    // Found in the folder of the default database.
    inst_.SetProfile("Contact Manager", "sDefaultDatabase", Set());
    EXPECT_TRUE(DdeExecuteCommand(frame_, card, "RecordGoto(CARDS," + id(w_.records[1]) + "," + id(w_.contacts[1][0]) + ")"));
    EXPECT_EQ("Greg Walker", Field(card, 2));
    EXPECT_EQ(1, CardCount(frame_));
    // Without a card a new one shows the record.
    CardCloseAll(frame_);
    EXPECT_TRUE(DdeExecuteCommand(frame_, nullptr, "RecordFind(cards," + id(w_.records[3]) + ",0)"));
    ASSERT_EQ(1, CardCount(frame_));
    HWND shown = FrameGetActiveChild(frame_);
    EXPECT_EQ("Adelaide Hills Bakery", Field(shown, 0));
    EXPECT_TRUE(g_boxes.empty());
}

// The commands whose operations later parts of the program bring fail as a
// command that could not run, and leave the card as it was.
TEST_F(Service, CommandsWhoseOperationsAreNotThereFail) {
    const std::set<std::string> notBuilt = {
        "CopyDB", "NewRecord", "DeleteRecord", "NewContact", "DeleteContact",
        "PrimaryContact", "PlaceBookmark", "GotoBookmark", "TagRecord", "UntagRecord",
        "UserTagRecord", "UserUntagRecord", "RecordEditStart",
        "GotoField", "FieldText", "FieldLastEntry", "FieldMenu", "FieldLeft", "FieldRight",
        "FieldBackspace", "FieldDelete", "FieldWordLeft", "FieldWordRight", "FieldStart", "FieldEnd", "FieldCopy",
        "FieldCut", "FieldPaste", "RecordEditEnd", "GroupEditEnd",
        "Import", "Export", "RecordTag",
        "RecordUntag", "RecordUserTag", "RecordUserUntag", "FieldGoto",
    };
    // The others run their operations (SetState and NoteReturn run nothing).
    const std::set<std::string> built = {
        "OpenCard", "CloseCard", "CloseAllCards", "SelectDatabase", "OpenDatabase", "FileOpen", "SetState",
        "ShowList", "SetField", "NextRecord", "PreviousRecord", "NextContact", "PreviousContact", "NoteReturn",
        "ViewSide", "CascadeCards", "ArrangeIcons", "ActivateContactManager", "MVSetRecord", "SelectDB", "LoadDB",
        "SearchUseList", "RecordGoto", "RecordFind", "MaximizeContactManager", "MinimizeContactManager",
        "RestoreContactManager", "RecSelEdit", "RecSelAll", "RecSelRestricted", "RecSelCurrent", "RecSelField",
        "RecSelKwdIncAll", "RecSelKwdIncAny", "RecSelKwdExcAll", "RecSelKwdExcAny", "RecSelNoteText",
        "RecSelNoteNo", "RecSelContents", "RecSelSortOrder", "RecSelTagged", "RecSelUserTagged", "RecSelReset",
        "RecSelLoad", "RecSelSave", "RecSelAllContacts", "RecSelPrimaryContacts", "RecSelSecondaryContacts",
        "ShowSortField", "ShowSelectedRecords", "ShowTagged", "ShowUserTagged", "ShowKeyword", "SearchSortField",
        "SearchSelected", "SearchTagged", "SearchUserTagged", "SearchKeyword", "ShowRepeat", "SearchOpenList",
        // The notepad's: they act on a card in notepad view (OpenNotepad on
        // any card, which this test leaves in view mode).
        "OpenNotepad", "CloseNotepad", "GotoNotepad", "NoteText", "NoteNewLine", "NoteStampInsert", "NoteStampEdit",
        "NoteDeleteEntry", "NoteViewFull", "NoteViewHalf", "NoteUp", "NoteDown", "NoteLeft", "NoteRight",
        "NoteBackspace", "NoteDelete", "NoteWordLeft", "NoteWordRight", "NoteStartLine", "NoteEndLine", "NotePgUp",
        "NotePgDn", "NoteStartFile", "NoteEndFile", "NoteTopView", "NoteEndView", "NoteSort", "NoteKeyword",
        "NoteCut", "NoteCopy", "NotePaste", "NoteRead", "NoteWrite", "NotePrint", "NoteSearch",
        "NoteSearchReplace", "NoteSpell",
        // A record's keywords and the group operations.
        "AddKeyword", "ChangeKeyword", "DeleteKeyword", "GroupEditStart", "GroupTag", "GroupUntag",
        "GroupInvertTags", "GroupUserTag", "GroupUserUntag", "GroupInvertUserTags", "GroupAddKeyword",
        "GroupChangeKeyword", "GroupDeleteKeyword", "GroupDelete",
        // The action timer's (their dialogs are the actions tests').
        "TimerStart", "TimerStop", "TimerReset",
        // The clip download's.
        "PasteRecord", "ClipfileDownload",
        // Backup and restore (their disks are the backup tests').
        "BackupDB", "RestoreDB",
        // The clip upload's (the clip upload program tests run them).
        "CutRecord", "CopyRecord", "ClipfileUpload", "ClipfileWipe",
        // The word-processor and mail hand-off's (the hand-off tests run them).
        "PrintReport", "PrintLetter", "PrintLabels", "PrintFax", "PrintEmail",
    };
    for (const auto& c : automation::CommandTable())
        EXPECT_NE(notBuilt.count(c.name), built.count(c.name)) << c.name;

    Start();
    HWND card = OpenAt(0, 0);
    ASSERT_NE(card, nullptr);
    const int32_t record = Record(card);
    for (const std::string& name : notBuilt) {
        EXPECT_FALSE(DdeExecuteCommand(frame_, card, name + "(1,1,1,1,1)")) << name;
        EXPECT_EQ(record, Record(card)) << name;
        EXPECT_EQ("Harbour Print", Field(card, 0)) << name;
        EXPECT_EQ(1, CardCount(frame_)) << name;
    }
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Service, PokesOfTheMacroManagerAndClose) {
    Start();
    ASSERT_NE(OpenAt(0, 0), nullptr);
    // "play", "record" and "stop" in the conversation of the macro manager,
    // which stays while they hold.
    struct Step {
        const char* item;
        std::function<bool()> holds;
    };
    const Step macro[] = {
        {"play", [&] { return Program().playing && !IsWindowEnabled(frame_); }},
        {"record", [&] { return Program().recording; }},
        {"stop", [&] { return !Program().playing && !Program().recording && IsWindowEnabled(frame_); }},
    };
    ASSERT_TRUE(WithClient([&](Client& c) {
        for (const Step& s : macro) {
            EXPECT_EQ(CVNDDE_OK, c.Poke(s.item)) << s.item;
            bool held = false;
            EXPECT_TRUE(c.Until([&] {
                c.OnMain([&] { held = s.holds(); });
                return held;
            })) << s.item;
        }
    }));
    // When that conversation ends without "stop" (the macro manager quit),
    // the play or recording ends and the frame is enabled.
    for (const Step& s : {macro[0], macro[1]}) {
        ASSERT_TRUE(WithClient([&](Client& c) {
            EXPECT_EQ(CVNDDE_OK, c.Poke(s.item));
            bool held = false;
            EXPECT_TRUE(c.Until([&] {
                c.OnMain([&] { held = s.holds(); });
                return held;
            })) << s.item;
        }));
        EXPECT_TRUE(testsupport::WaitFor(macro[2].holds)) << s.item;
    }
    const Step steps[] = {
        {"minimize", [&] { return IsIconic(frame_) != 0; }},
        {"restore", [&] { return !IsIconic(frame_); }},
        {"launch", [&] { return IsWindow(frame_) != 0; }},
    };
    for (const Step& s : steps) {
        DWORD r = 1;
        ASSERT_TRUE(WithClient([&](Client& c) { r = c.Poke(s.item); }));
        EXPECT_EQ(CVNDDE_OK, r) << s.item;
        EXPECT_TRUE(testsupport::WaitFor(s.holds)) << s.item;
    }
    // "close" is answered first; the frame closes once the callback returned.
    DWORD r = 1;
    ASSERT_TRUE(WithClient([&](Client& c) { r = c.Poke("close"); }));
    EXPECT_EQ(CVNDDE_OK, r);
    EXPECT_TRUE(testsupport::WaitFor([&] { return !IsWindow(frame_); }));
    frame_ = nullptr;
}

TEST_F(Service, RunsWithoutTheServiceWhenTheLibraryRefusesIt) {
    // The name is taken in this process, so the library refuses it.
    const char* topics[] = {"COMMAND"};
    CVNDDESERVICE taken = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "ZCONTACT", topics, 1, nullptr, nullptr, nullptr);
    ASSERT_NE(0u, taken);
    Start();
    DDEUNREGISTERSERVICE(taken);
    EXPECT_EQ(1, std::count(g_boxes.begin(), g_boxes.end(), "Can't initialise DDE."));
    HWND card = OpenAt(0, 0);
    ASSERT_NE(card, nullptr);
    // Nothing is announced without the service, and nothing complains.
    g_boxes.clear();
    EXPECT_TRUE(DdeAdviseFieldChange(card, -1));
    EXPECT_TRUE(DdeAdviseDatabase(card));
    EXPECT_TRUE(SearchGotoNext(frame_, card));
    EXPECT_TRUE(g_boxes.empty());
    bool reached = true;
    WithClient([&](Client& c) { reached = c.Topic("COMMAND") != 0; });
    EXPECT_FALSE(reached);
}

TEST_F(Service, AnnouncementsThatFailShowTheirErrors) {
    Start();
    HWND card = OpenAt(0, 0);
    ASSERT_NE(card, nullptr);
    DdeServiceState* s = Program().dde;
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(WithClient([&](Client& c) { c.Advise("fieldinfoname"); }));
    // A service handle the library no longer knows: every announcement fails.
    const CVNDDESERVICE handle = s->handle;
    s->handle = handle + 1000;
    g_boxes.clear();
    EXPECT_FALSE(DdeAdviseFieldChange(card, -1));  // "fieldinfo" fails first and ends it
    EXPECT_FALSE(DdeAdviseFieldChange(card, 2));   // "fieldinfo3" fails first and ends it
    EXPECT_FALSE(DdeAdviseDatabase(card));         // both are announced
    s->handle = handle;
    const std::string e = std::to_string(CVNDDE_ERR_HANDLE);
    EXPECT_EQ((std::vector<std::string>{"CvnDDEAdvise error: CVNCARD.FIELD.field (" + e + ")",
                                        "CvnDDEAdvise error: CVNCARD.FIELD.field# (" + e + ")",
                                        "CvnDDEAdvise error: CVNCARD.FIELD.field# (" + e + ")",
                                        "CvnDDEAdvise error: CVNCARD.FIELD.field# (" + e + ")"}),
              g_boxes);
    EXPECT_TRUE(DdeAdviseFieldChange(card, -1));
}

// The macro manager's calls, conversions and variables, each answered on
// "return" of its topic; a failed announcement shows its box.
TEST_F(Service, MacroTalkIsAnsweredOnReturn) {
    Start();
    HWND card = OpenAt(0, 0);
    ASSERT_NE(card, nullptr);
    std::vector<std::pair<std::string, Bytes>> advised;
    g_advised = &advised;
    const UINT talkFormat = RegisterClipboardFormatA(talk::kClipboardFormat);
    DWORD advise = 1, poke = 1, refused = 0;
    ASSERT_TRUE(WithClient([&](Client& c) {
        refused = c.PokeData("FUNCTION", "return", talkFormat, *talk::CallWriter(8, 1903).Finish());
        advise = c.Advise("return", talkFormat, "FUNCTION");
        poke = c.PokeData("FUNCTION", "perform", talkFormat, *talk::CallWriter(7, 1903).Add(talk::TypedValue::Omitted()).Finish());
        c.Until([&] { return !advised.empty(); });
    }));
    g_advised = nullptr;
    EXPECT_EQ(CVNDDE_OK, advise);
    EXPECT_EQ(CVNDDE_OK, poke);
    EXPECT_EQ(CVNDDE_ERR_REFUSED, refused);
    ASSERT_EQ(1u, advised.size());
    EXPECT_EQ("return", advised[0].first);
    EXPECT_EQ(*talk::WriteReply(7, talk::kDone, talk::TypedValue::String(DbGetDescription(card))), advised[0].second);
    EXPECT_TRUE(g_boxes.empty());
}

// Replies and events whose announcement fails show their boxes; a failed
// event is not waited for.
TEST_F(Service, TalkAnnouncementsThatFailShowTheirErrors) {
    Start();
    ASSERT_NE(OpenAt(0, 0), nullptr);
    DdeServiceState* s = Program().dde;
    ASSERT_NE(s, nullptr);
    const CVNDDESERVICE handle = s->handle;
    s->handle = handle + 1000;
    g_boxes.clear();
    s->call = *talk::CallWriter(1, 2003).Finish();
    DdeOnRunFunction(frame_);
    s->objectRequest = *talk::WriteConvert(2, talk::TypedValue::Card(1), "STRING");
    DdeOnRunObject(frame_);
    s->variableRequest = talk::WriteVariable(3, 100);
    DdeOnRunVariable(frame_);
    Program().recording = true;
    EXPECT_FALSE(MacroRecordEvent(1111, "*", {}));
    Program().recording = false;
    s->handle = handle;
    EXPECT_TRUE(IsWindowEnabled(frame_));
    const std::string e = std::to_string(CVNDDE_ERR_HANDLE);
    EXPECT_EQ((std::vector<std::string>{"CvnDDEAdvise error: CVNCARD.FUNCTION.return (" + e + ")",
                                        "CvnDDEAdvise error: CVNCARD.OBJECT.cvt-return (" + e + ")",
                                        "CvnDDEAdvise error: CVNCARD.VARIABLE.return (" + e + ")",
                                        "CvnDDEAdvise error: CVNCARD.CVNEVENT.function (" + e + ")"}),
              g_boxes);
    // The replies stay kept for a later request.
    EXPECT_EQ(talk::WriteReply(1, talk::kDone), s->functionReply.reply());
    EXPECT_EQ(talk::WriteReply(3, talk::kDone, talk::TypedValue::Number(1))->size(), s->variableReply.size());
}

// The dispatcher's own numbers: 2000 leaves the frame disabled only while a
// macro plays; 2004 answers the shown macro tool bar; a frame message
// without a stored call answers code 1 with the last call id.
TEST_F(Service, TheDispatchersOwnNumbers) {
    Start();
    ASSERT_NE(OpenAt(0, 0), nullptr);
    DdeServiceState* s = Program().dde;
    ASSERT_NE(s, nullptr);
    auto run = [&](uint16_t id, uint32_t number) {
        s->call = *talk::CallWriter(id, number).Finish();
        DdeOnRunFunction(frame_);
        return s->functionReply.reply();
    };
    EXPECT_EQ(talk::WriteReply(1, talk::kDone), run(1, 2000));
    EXPECT_TRUE(IsWindowEnabled(frame_));
    Program().playing = true;
    EXPECT_EQ(talk::WriteReply(2, talk::kDone), run(2, 2000));
    EXPECT_FALSE(IsWindowEnabled(frame_));
    Program().playing = false;
    EnableWindow(frame_, TRUE);
    FrameState* f = GetFrameState(frame_);
    ASSERT_NE(f, nullptr);
    uint16_t shown = 0;
    for (int i = 0; i < 4; ++i)
        if (f->toolbars[i] && f->toolbars[i] == f->shownToolbar) shown = static_cast<uint16_t>(i + 1);
    EXPECT_NE(0, shown);
    EXPECT_EQ(*talk::WriteReply(3, talk::kDone, talk::TypedValue::Toolbar(shown)), run(3, 2004));
    DdeOnRunFunction(frame_);
    EXPECT_EQ(talk::WriteReply(3, talk::kBadCall), s->functionReply.reply());
}

}  // namespace
}  // namespace contact
