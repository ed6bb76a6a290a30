// Suite message records (native and Windows) and the WM_COPYDATA carrier
// between windows (Windows).
#include "common/suitemsg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using suitemsg::HistoryEventHeader;

// A history event with a text of n characters (data length n + 1).
std::vector<uint8_t> MakeEvent(const std::string& text, uint16_t kind = 23) {
    // Zero fill covers the fields not set below, such as Contact and Subkind, and the NUL that
    // ends the text is counted in the size: "Hi" gives 63 + 3 = 66 bytes.
    std::vector<uint8_t> e(HistoryEventHeader::kSize + text.size() + 1, 0);
    codec::put<HistoryEventHeader::Record>(e.data(), 0x01020304);
    codec::put<HistoryEventHeader::Date>(e.data(), 726467);
    codec::put<HistoryEventHeader::Time>(e.data(), 600);
    codec::put_text<HistoryEventHeader::User>(e.data(), "ANNA");
    codec::put<HistoryEventHeader::Kind>(e.data(), kind);
    codec::put<HistoryEventHeader::Program>(e.data(), 4);
    codec::put<HistoryEventHeader::DataLength>(e.data(), static_cast<uint32_t>(text.size() + 1));
    std::memcpy(e.data() + HistoryEventHeader::kSize, text.c_str(), text.size() + 1);
    return e;
}

TEST(SuiteRecords, CardRequestBytes) {
    std::vector<uint8_t> ev = MakeEvent("Hi");
    std::vector<uint8_t> req;
    ASSERT_TRUE(suitemsg::BuildHistoryForCard(0xAABBCCDD, ev.data(), ev.size(), &req));
    // Two bytes of kind and four of card come before the event, so event offsets are shifted by 6
    // in the checks below.
    ASSERT_EQ(req.size(), 6u + 63 + 3);
    // Kind 8 as a 16-bit value, then the card low byte first; the last four bytes are already the
    // event's Record field, 0x01020304.
    const uint8_t head[] = {8, 0, 0xDD, 0xCC, 0xBB, 0xAA, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(0, std::memcmp(req.data(), head, sizeof head));
    // kind at event offset 23, program at 57, data length at 61, text at 63
    EXPECT_EQ(req[6 + 23], 23);
    EXPECT_EQ(req[6 + 57], 4);
    EXPECT_EQ(req[6 + 61], 3);
    EXPECT_EQ(0, std::memcmp(req.data() + 6 + 63, "Hi", 3));

    suitemsg::HistoryRequest r;
    ASSERT_TRUE(suitemsg::ParseHistoryRequest(req.data(), req.size(), &r));
    EXPECT_EQ(r.kind, 8);
    EXPECT_EQ(r.card, 0xAABBCCDDu);
    ASSERT_EQ(r.eventSize, ev.size());
    EXPECT_EQ(0, std::memcmp(r.event, ev.data(), ev.size()));
}

TEST(SuiteRecords, DatabaseRequest) {
    std::vector<uint8_t> ev = MakeEvent("x");
    std::vector<uint8_t> req;
    ASSERT_TRUE(suitemsg::BuildHistoryForDatabase("C:\\DATA\\SALES.CVN", ev.data(), ev.size(), &req));
    // The fixed part is 2 bytes of kind and a 144-byte name field, so the event starts at 146
    // however short the name is.
    EXPECT_EQ(req.size(), 146u + ev.size());
    EXPECT_EQ(req[0], 150);
    // 17 characters and the NUL: the comparison covers the end of the name as well.
    EXPECT_EQ(0, std::memcmp(req.data() + 2, "C:\\DATA\\SALES.CVN", 18));
    suitemsg::HistoryRequest r;
    ASSERT_TRUE(suitemsg::ParseHistoryRequest(req.data(), req.size(), &r));
    EXPECT_EQ(r.database, "C:\\DATA\\SALES.CVN");

    // A name that does not fit its 144 bytes is refused, never cut.
    EXPECT_FALSE(suitemsg::BuildHistoryForDatabase(std::string(144, 'A'), ev.data(), ev.size(), &req));
    // The longest name that fits: 143 characters and the NUL fill the 144 bytes.
    EXPECT_TRUE(suitemsg::BuildHistoryForDatabase(std::string(143, 'A'), ev.data(), ev.size(), &req));
}

// Starts from two requests built by the suite's own functions and breaks one property per case, so
// a refusal can be put down to that property. The label in Case names the broken property when a
// case fails.
TEST(SuiteRecords, DamagedRequestsAreRefused) {
    std::vector<uint8_t> ev = MakeEvent("hello");
    std::vector<uint8_t> good;
    ASSERT_TRUE(suitemsg::BuildHistoryForCard(0, ev.data(), ev.size(), &good));
    std::vector<uint8_t> goodDb;
    ASSERT_TRUE(suitemsg::BuildHistoryForDatabase("A.CVN", ev.data(), ev.size(), &goodDb));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {8}});
    // Kind and card are complete here, but not one byte of the event follows.
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 6)});
    // The event header still announces 6 bytes of text while 5 are left.
    cases.push_back({"event cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    {
        auto b = good;
        // The event must end exactly where the request ends; one surplus byte is enough for a
        // refusal.
        b.push_back(0);
        cases.push_back({"bytes beyond the event", b});
    }
    {
        auto b = good;
        b[6 + 61] = 0xFF;  // data length 255 with 6 bytes received
        cases.push_back({"data length beyond the bytes", b});
    }
    {
        auto b = good;
        // The builders above produce kinds 8 and 150; the rest of this request stays well formed.
        b[0] = 9;
        cases.push_back({"unknown kind", b});
    }
    {
        auto b = goodDb;
        std::memset(b.data() + 2, 'A', 144);  // name without its NUL
        cases.push_back({"database name without end", b});
    }
    {
        auto b = goodDb;
        // The field now holds a NUL in its first byte, so it is terminated but names no database.
        // The event behind it at 146 is untouched.
        std::memset(b.data() + 2, 0, 144);
        cases.push_back({"empty database name", b});
    }
    for (const Case& c : cases) {
        suitemsg::HistoryRequest r;
        EXPECT_FALSE(suitemsg::ParseHistoryRequest(c.bytes.data(), c.bytes.size(), &r)) << c.what;
    }
    suitemsg::HistoryRequest r;
    // A size that promises bytes does not help when the pointer is null; the parser has to refuse
    // before it reads the kind.
    EXPECT_FALSE(suitemsg::ParseHistoryRequest(nullptr, 10, &r));
}

TEST(SuiteRecords, ProgramIdentityAndFrameTable) {
    // 21 bytes are a 4-byte program number and 17 bytes for the name; what the name leaves over is
    // zero, which the short initialiser of want relies on.
    std::vector<uint8_t> id = suitemsg::BuildProgramIdentity(1, "ZCONTACT");
    ASSERT_EQ(id.size(), 21u);
    const uint8_t want[21] = {1, 0, 0, 0, 'Z', 'C', 'O', 'N', 'T', 'A', 'C', 'T'};
    EXPECT_EQ(0, std::memcmp(id.data(), want, 21));

    ASSERT_NE(suitemsg::FrameClassOf(1), nullptr);
    EXPECT_STREQ(suitemsg::FrameClassOf(1)->className, "CvnCardFrame");
    EXPECT_STREQ(suitemsg::FrameClassOf(3)->className, "ZTIMEMainClass");
    EXPECT_STREQ(suitemsg::FrameClassOf(4)->className, "ZmailWClass");
    EXPECT_STREQ(suitemsg::FrameClassOf(0)->className, "CvnMacroFrame");
    // Program 2 has no frame class, so a caller must test the result for null before using
    // className.
    EXPECT_EQ(suitemsg::FrameClassOf(2), nullptr);
    ASSERT_NE(suitemsg::FrameClassByName("cvncardframe"), nullptr);
    EXPECT_EQ(suitemsg::FrameClassByName("cvncardframe")->program, 1u);
    // Lookup ignores case but compares the whole name: a mere beginning of "CvnCardFrame" finds
    // nothing.
    EXPECT_EQ(suitemsg::FrameClassByName("CvnCard"), nullptr);
}

// Every record that holds a window, with its fields written through the
// named fields and compared with the bytes it must give.
TEST(SuiteRecords, WindowRecordsHaveTheirBytes) {
    using namespace suitemsg;
    // The blocks below add one built record and its literal bytes each, and the loop at the end
    // compares them. Comparing whole vectors checks kSize too, since a record of another length is
    // unequal. The buffers start zeroed, so an overlap or a gap between fields shows up as a wrong
    // byte.
    struct Case {
        const char* what;
        std::vector<uint8_t> got;
        std::vector<uint8_t> want;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> r(PresenceQuery::kSize, 0);
        // Program and Frame take four bytes each, One and Ready two each, 12 in all. The window
        // value 0x00A1B2C3 appears as C3 B2 A1 00.
        codec::put<PresenceQuery::Program>(r.data(), 3);
        codec::put<PresenceQuery::Frame>(r.data(), 0x00A1B2C3);
        codec::put<PresenceQuery::One>(r.data(), 1);
        codec::put<PresenceQuery::Ready>(r.data(), 1);
        cases.push_back({"code 0", r, {3, 0, 0, 0, 0xC3, 0xB2, 0xA1, 0, 1, 0, 1, 0}});
    }
    {
        std::vector<uint8_t> r(AddressedRecord::kSize, 0);
        codec::put<AddressedRecord::Program>(r.data(), 4);
        cases.push_back({"code 7", r, {4, 0, 0, 0}});
    }
    {
        std::vector<uint8_t> r(DockRequest::kSize, 0);
        codec::put<DockRequest::Program>(r.data(), 1);
        // The two windows get different values so that swapped fields would be noticed.
        codec::put<DockRequest::AskingWindow>(r.data(), 0x11223344);
        codec::put<DockRequest::StatusWindow>(r.data(), 0x55667788);
        cases.push_back({"codes 8, 9", r, {1, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}});
    }
    {
        std::vector<uint8_t> r(DockAnswer::kSize, 0);
        codec::put<DockAnswer::Program>(r.data(), 3);
        codec::put<DockAnswer::AskingWindow>(r.data(), 0x0102);
        codec::put<DockAnswer::Frame>(r.data(), 0x0304);
        codec::put<DockAnswer::StatusWindow>(r.data(), 0x0506);
        codec::put<DockAnswer::Result>(r.data(), 3);
        // The text starts at offset 18, behind four 32-bit fields and the 16-bit Result. Its 25
        // characters reach offset 43, and zeros fill the rest up to 82.
        ASSERT_TRUE(codec::put_text<DockAnswer::Text>(r.data(), "Corvane is already docked"));
        std::vector<uint8_t> want = {3, 0, 0, 0, 2, 1, 0, 0, 4, 3, 0, 0, 6, 5, 0, 0, 3, 0};
        std::string text = "Corvane is already docked";
        want.insert(want.end(), text.begin(), text.end());
        want.resize(82, 0);
        cases.push_back({"code 10", r, want});
    }
    {
        std::vector<uint8_t> r(DockQuery::kSize, 0);
        codec::put<DockQuery::Program>(r.data(), 4);
        codec::put<DockQuery::Frame>(r.data(), 0x00010002);
        cases.push_back({"code 11", r, {4, 0, 0, 0, 2, 0, 1, 0}});
    }
    {
        std::vector<uint8_t> r(DockChanged::kSize, 0);
        codec::put<DockChanged::Program>(r.data(), 1);
        codec::put<DockChanged::AskingWindow>(r.data(), 0x0A);
        codec::put<DockChanged::StatusWindow>(r.data(), 0x0B);
        // Refresh is two bytes wide, which makes this record 14 bytes long and not 16.
        codec::put<DockChanged::Refresh>(r.data(), 1);
        cases.push_back({"code 12", r, {1, 0, 0, 0, 0x0A, 0, 0, 0, 0x0B, 0, 0, 0, 1, 0}});
    }
    {
        std::vector<uint8_t> r(FreeLibraryRecord::kSize, 0);
        // The module handle travels as two 32-bit halves, low half first, so the eight bytes read
        // as the single little-endian value 0x00007FF800400000.
        codec::put<FreeLibraryRecord::ModuleLow>(r.data(), 0x00400000);
        codec::put<FreeLibraryRecord::ModuleHigh>(r.data(), 0x00007FF8);
        cases.push_back({"code 4", r, {0, 0, 0x40, 0, 0xF8, 0x7F, 0, 0}});
    }
    {
        std::vector<uint8_t> r(UnreadMail::kSize, 0);
        codec::put<UnreadMail::Answer>(r.data(), 1);
        cases.push_back({"code 15", r, {1, 0}});
    }
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(SuiteRecords, HistoryEventHeaderBytes) {
    // Room for the 63-byte header and the three bytes "ok" and NUL. Unlike MakeEvent, this test
    // sets Contact and Subkind too and compares the complete event.
    std::vector<uint8_t> e(HistoryEventHeader::kSize + 3, 0);
    uint8_t* p = e.data();
    // Negative values are stored as their two's complement bits, here FE FF FF FF; the signed
    // readers further down must give -2 and -1 back.
    codec::put<HistoryEventHeader::Record>(p, static_cast<uint32_t>(-2));
    codec::put<HistoryEventHeader::Contact>(p, 7);
    codec::put<HistoryEventHeader::Date>(p, 726467);
    codec::put<HistoryEventHeader::Time>(p, static_cast<uint16_t>(-1));
    ASSERT_TRUE(codec::put_text<HistoryEventHeader::User>(p, "ABCDEFGH"));
    // The refused write must also leave the field alone: the comparison below still expects the
    // eight characters of the call before it, with their NUL at offset 22.
    EXPECT_FALSE(codec::put_text<HistoryEventHeader::User>(p, "ABCDEFGHI"));  // 8 characters and NUL
    codec::put<HistoryEventHeader::Kind>(p, 24);
    codec::put<HistoryEventHeader::Subkind>(p, 2);
    codec::put<HistoryEventHeader::Program>(p, 1);
    codec::put<HistoryEventHeader::DataLength>(p, 3);
    std::memcpy(p + 63, "ok", 3);
    std::vector<uint8_t> want = {0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 0xC3, 0x15, 0x0B, 0, 0xFF, 0xFF,
                                 'A',  'B',  'C',  'D',  'E', 'F', 'G', 'H', 0, 24, 0, 2, 0};
    want.resize(57, 0);  // 30 zero bytes from 27
    want.insert(want.end(), {1, 0, 0, 0, 3, 0, 'o', 'k', 0});
    EXPECT_EQ(e, want);
    EXPECT_EQ(codec::get_i32(p, 0), -2);
    EXPECT_EQ(codec::get_i16(p, 12), -1);
    EXPECT_EQ(suitemsg::HistoryEventSize(p), 66u);
    EXPECT_TRUE(suitemsg::CheckHistoryEvent(p, e.size()));
    // One byte short of the header. The data length occupies offsets 61 and 62, so its second byte
    // would already lie outside the given size.
    EXPECT_FALSE(suitemsg::CheckHistoryEvent(p, 62));
}

#ifdef _WIN32

TEST(SuiteRecords, UnreadMailAnswerFromTheReplies) {
    // Builds an answer as a frame would have given it; an empty reply stands for no reply at all.
    // The replied flag is set before the vector is moved away, because afterwards its content
    // can't be relied on.
    auto answer = [](LRESULT result, std::vector<uint8_t> reply) {
        suitemsg::Answer a;
        a.delivered = true;
        a.result = result;
        a.replied = !reply.empty();
        a.reply = std::move(reply);
        return a;
    };
    struct Case {
        const char* what;
        std::vector<suitemsg::Answer> answers;
        bool busy;
    };
    // The reply counts as a 16-bit value: {0, 1} is 0x0100 and therefore busy, while a single byte
    // is too short to count. A nonzero result from one frame outweighs a reply of 1 from another.
    const Case cases[] = {
        {"nobody answered", {}, false},
        {"mail replied 0", {answer(0, {0, 0})}, false},
        {"mail replied 1", {answer(0, {}), answer(0, {1, 0})}, true},
        {"high byte set", {answer(0, {0, 1})}, true},
        {"a frame returned nonzero", {answer(1, {}), answer(0, {1, 0})}, false},
        {"short reply", {answer(0, {1})}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(suitemsg::MailCheckRunning(c.answers), c.busy) << c.what;
}

// A frame of the time manager's class that records what it received and
// answers presence queries for program 3.
struct Recorder {
    // codes and records grow together: the same index in both belongs to one received message.
    std::vector<uint32_t> codes;
    std::vector<std::vector<uint8_t>> records;
};
// The window procedure is a plain function without access to the fixture, so the recorder is
// reached through this pointer. It must be set before the window can receive WM_COPYDATA and stay
// set until the window is destroyed.
Recorder* g_rec = nullptr;

// The return values let a test tell the paths apart: 0 for a message that does not decode or a
// query not meant for program 3, 1 for an answered query, 7 for another code.
LRESULT CALLBACK TestFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COPYDATA: {
        suitemsg::Received in;
        if (!suitemsg::Decode(wParam, lParam, &in)) return 0;
        g_rec->codes.push_back(in.code);
        // The bytes are copied because WM_COPYDATA data is valid only while the message is being
        // handled. Recording comes before the checks below, so an unanswered query is recorded
        // too.
        g_rec->records.emplace_back(in.data, in.data + in.size);
        if (in.code == suitemsg::kPresence) {
            // The size is checked before a field is read, since the sender decides how many bytes
            // arrive.
            if (in.size < suitemsg::PresenceQuery::kSize) return 0;
            // The answer is built in a copy, as a receiver of WM_COPYDATA has to treat the data as
            // read-only.
            std::vector<uint8_t> r(in.data, in.data + in.size);
            if (codec::get<suitemsg::PresenceQuery::Program>(r.data()) != 3) return 0;
            codec::put<suitemsg::PresenceQuery::Frame>(r.data(), suitemsg::WireWindow(hwnd));
            codec::put<suitemsg::PresenceQuery::One>(r.data(), 1);
            codec::put<suitemsg::PresenceQuery::Ready>(r.data(), 1);
            suitemsg::Reply(in, r.data(), r.size());
            return 1;
        }
        return 7;
    }
    default:
        // Creation messages have to reach the default procedure; a zero returned for WM_NCCREATE
        // would make CreateWindowExA fail.
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

class Carrier : public ::testing::Test {
protected:
    void SetUp() override {
        // Set first, so the recorder is in place before the window exists.
        g_rec = &rec_;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TestFrameProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ZTIMEMainClass";
        // The class stays registered after a test, so in later tests of the same process this call
        // fails and the earlier registration, with the same procedure, is used. That is why the
        // result is not tested.
        RegisterClassA(&wc);
        // A top-level window without WS_VISIBLE: it can be found by its class but does not appear
        // on the screen.
        frame_ = CreateWindowExA(0, "ZTIMEMainClass", "t", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(frame_);
        g_rec = nullptr;
    }
    Recorder rec_;
    HWND frame_ = nullptr;
};

TEST_F(Carrier, RegistersBothMessagesByName) {
    ASSERT_TRUE(suitemsg::RegisterMessages());
    // Windows gives the same number for the same string within a session, so registering the name
    // again here shows which string was used.
    EXPECT_EQ(suitemsg::CvnMessage(), RegisterWindowMessageA("CVNMESSAGE"));
    EXPECT_EQ(suitemsg::CvnTimerMessage(), RegisterWindowMessageA("CVNTIMERMESSAGE"));
    EXPECT_NE(suitemsg::CvnMessage(), suitemsg::CvnTimerMessage());
}

TEST_F(Carrier, SendCarriesCodeAndWholeRecord) {
    // The event is 63 + 1501 = 1564 bytes and the request 1570, long enough to show that the
    // record arrives in one piece.
    std::vector<uint8_t> ev = MakeEvent(std::string(1500, 'q'));
    std::vector<uint8_t> req;
    ASSERT_TRUE(suitemsg::BuildHistoryForCard(0, ev.data(), ev.size(), &req));
    suitemsg::Answer a;
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kHistoryEvent, req.data(), req.size(), &a));
    EXPECT_TRUE(a.delivered);
    // The 7 is what TestFrameProc returns for codes other than presence, so the frame's own result
    // has come through.
    EXPECT_EQ(a.result, 7);
    EXPECT_FALSE(a.replied);
    ASSERT_EQ(rec_.codes.size(), 1u);
    EXPECT_EQ(rec_.codes[0], 5u);
    EXPECT_EQ(rec_.records[0], req);
}

TEST_F(Carrier, PresenceAnswerComesBackAsReply) {
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, 3);
    // The last argument limits the broadcast to the frame class of program 3, "ZTIMEMainClass".
    // The count of one needs a desktop with no other window of that class.
    std::vector<suitemsg::Answer> all = suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q, 3);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].frame, frame_);
    EXPECT_EQ(all[0].result, 1);
    ASSERT_TRUE(all[0].replied);
    ASSERT_EQ(all[0].reply.size(), sizeof q);
    EXPECT_EQ(suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(all[0].reply.data())), frame_);
    EXPECT_EQ(codec::get<suitemsg::PresenceQuery::Ready>(all[0].reply.data()), 1u);
    // The sender's own record is untouched: only the reply carries answers.
    EXPECT_EQ(codec::get<suitemsg::PresenceQuery::Frame>(q), 0u);

    // A query for another program gets no reply.
    codec::put<suitemsg::PresenceQuery::Program>(q, 1);
    suitemsg::Answer a;
    // Send addresses the window directly, so the query does arrive; it is the frame's check of the
    // Program field that yields 0 and no reply.
    ASSERT_TRUE(suitemsg::Send(frame_, suitemsg::kPresence, q, sizeof q, &a));
    EXPECT_EQ(a.result, 0);
    EXPECT_FALSE(a.replied);
}

TEST_F(Carrier, BroadcastFindsFramesByClassOnly) {
    // A top-level window of a foreign class, which the search must pass over.
    HWND other = CreateWindowExA(0, "STATIC", "x", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    std::vector<HWND> frames = suitemsg::FindFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), frame_), 1);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), other), 0);
    EXPECT_TRUE(suitemsg::FindFrames(kProgramContact).empty());
    EXPECT_TRUE(suitemsg::Broadcast(suitemsg::kLiveness, nullptr, 0, kProgramCalculator).empty());
    // Excluding the only frame leaves nobody.
    EXPECT_TRUE(suitemsg::Broadcast(suitemsg::kLiveness, nullptr, 0, suitemsg::kAnyProgram, frame_).empty());
    DestroyWindow(other);
}

TEST_F(Carrier, TimerMessageIsPostedToEveryFrameWithTheSender) {
    // The number must be known before the peeks below: with both filter values zero, PeekMessageA
    // would return messages of other kinds as well.
    ASSERT_TRUE(suitemsg::RegisterMessages());
    // Not a real window; the value is only compared with what arrives in wParam.
    HWND sender = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x4242));
    suitemsg::BroadcastTimerMessage(sender);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, frame_, suitemsg::CvnTimerMessage(), suitemsg::CvnTimerMessage(), PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<HWND>(m.wParam), sender);
    EXPECT_EQ(m.lParam, 0);
    // The first peek removed the message, so finding nothing now shows that it was posted to the
    // frame just once.
    EXPECT_FALSE(PeekMessageA(&m, frame_, suitemsg::CvnTimerMessage(), suitemsg::CvnTimerMessage(), PM_REMOVE));
}

TEST_F(Carrier, ForeignCopyDataIsNotASuiteMessage) {
    COPYDATASTRUCT cds = {};
    // Code 5 by itself is a valid message; with the reply flag it must not be taken for one.
    cds.dwData = suitemsg::kReplyFlag | 5;
    suitemsg::Received in;
    EXPECT_FALSE(suitemsg::Decode(0, reinterpret_cast<LPARAM>(&cds), &in));
    cds.dwData = 0x12345678;
    EXPECT_FALSE(suitemsg::Decode(0, reinterpret_cast<LPARAM>(&cds), &in));
    cds.dwData = 5;
    cds.cbData = 10;
    cds.lpData = nullptr;  // a length with no bytes
    EXPECT_FALSE(suitemsg::Decode(0, reinterpret_cast<LPARAM>(&cds), &in));
    EXPECT_FALSE(suitemsg::Decode(0, 0, &in));
}

#endif

}  // namespace
