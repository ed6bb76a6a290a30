// A server service on a thread of its own and a client service on the
// test's thread: what the server callback is told, in which order, and what
// the client gets back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cvndde.h"

namespace {

// ServerProc appends one of these for each callback, with the strings and bytes copied so that a
// test can examine them later. data is filled just for pokes and executes, and format is the value
// on entry, before the "wrongformat" answer overwrites it.
struct Call {
    UINT code;
    std::string topic;
    std::string item;
    UINT16 format;
    std::string data;
    CVNDDECONV conv;
};

// Holds both what ServerProc answers and what it was told. There is no lock: the tests change an
// answer or read calls once the transaction or sent message that led to the callback has returned,
// or after waiting on notice.
struct ServerState {
    std::vector<Call> calls;
    std::string answer = "answer text";
    std::vector<unsigned char> binary = {1, 2, 3, 4, 5, 6};
    UINT16 talk_format = 0;
    bool refuse_pokes = false;
    // Manual-reset, so the event stays signalled and a wait that begins after the notice has
    // arrived still succeeds.
    HANDLE notice = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // set by a code 2
    ~ServerState() { CloseHandle(notice); }
};
// ServerProc uses this without a null check. SetUp therefore sets it before the server thread
// starts, and TearDown clears it after that thread has ended.
ServerState* g_server;

// data is built from the pointer and length given to ClientProc, so a text keeps its NUL: "first"
// is recorded as 6 bytes.
struct ClientNotice {
    CVNDDECONV conv;
    std::string topic;
    std::string item;
    UINT format;
    std::string data;
    DWORD length;
};
std::vector<ClientNotice>* g_notices;

// Records the call, then answers it. The return value depends on the code: for a request it is the
// number of bytes in the answer, with 0 for no data; for an advise, poke or execute it is nonzero
// to accept and 0 to refuse. Answers point into g_server's own members, so nothing has to be freed
// when the request is done.
LONG WINAPI ServerProc(CVNDDESERVICE, CVNDDECONV conv, UINT code, LPCSTR topic, LPCSTR item, UINT16* format,
                       void* data, DWORD length, DWORD, DWORD) {
    // std::string cannot be built from a null pointer, so topic and item must be non-null here. An
    // execute, which the client sends without an item, arrives with an empty one.
    Call c{code, topic, item, *format, {}, conv};
    if ((code == CVNDDE_POKE || code == CVNDDE_EXECUTE) && data) {
        c.data.assign(static_cast<const char*>(data), length);
        EXPECT_EQ(static_cast<const char*>(data)[length], 0);  // a NUL after the data
    }
    // The record goes in before the event is set, because a test woken by the event reads the last
    // call at once.
    g_server->calls.push_back(c);
    if (code == CVNDDE_NOTICE) SetEvent(g_server->notice);
    switch (code) {
    case CVNDDE_CONNECT: return 1;
    case CVNDDE_REQUEST: {
        // For a request, data is no payload but the place to store the address of the answer.
        const void** out = static_cast<const void**>(data);
        if (lstrcmpiA(item, "text") == 0) {
            *out = g_server->answer.c_str();
            // The count includes the NUL: "answer text" has 11 characters, so 12 is returned.
            return static_cast<LONG>(g_server->answer.size() + 1);
        }
        // Offered in the registered format alone; the same item asked for as CF_TEXT falls through
        // to the 0 at the end.
        if (lstrcmpiA(item, "binary") == 0 && *format == g_server->talk_format) {
            *out = g_server->binary.data();
            return static_cast<LONG>(g_server->binary.size());
        }
        // Changes the format in place, so a request made in another format gets an answer that
        // does not match it.
        if (lstrcmpiA(item, "wrongformat") == 0) {
            *format = CF_TEXT;
            *out = g_server->answer.c_str();
            return 3;
        }
        return 0;
    }
    // lstrcmpiA gives nonzero for different strings, so each item but "refused", in any case, is
    // accepted.
    case CVNDDE_ADVISE: return lstrcmpiA(item, "refused") != 0;
    case CVNDDE_POKE: return g_server->refuse_pokes ? 0 : 1;
    // strcmp needs a terminator, which the client may not have sent; the NUL that is expected
    // after the data supplies it.
    case CVNDDE_EXECUTE: return std::strcmp(static_cast<const char*>(data), "[Refuse]") != 0;
    default: return 1;
    }
}

LONG WINAPI ClientProc(CVNDDESERVICE, CVNDDECONV conv, UINT code, LPCSTR topic, LPCSTR item, UINT format,
                       const void* data, DWORD length) {
    if (code == CVNDDE_DATA && g_notices) {
        const char* p = static_cast<const char*>(data);
        g_notices->push_back({conv, topic, item, format, std::string(p, length), length});
    }
    return 1;
}

// Dispatches what is queued for the calling thread and returns without waiting once the queue is
// empty. A test that expects something still on its way has to wait between calls.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

std::vector<UINT> Codes(const std::vector<Call>& calls) {
    std::vector<UINT> v;
    for (const Call& c : calls) v.push_back(c.code);
    return v;
}

// The server thread: registers the service and runs a message loop; its
// message-only window carries out requests of the test on that thread.
constexpr UINT kPostAdvise = WM_APP + 1;
constexpr UINT kUnregister = WM_APP + 2;

// Set name and user before Start, since Run reads them while registering. The object must stay in
// place until Stop has returned, because the thread works through a raw pointer to it.
struct ServerThread {
    std::string name;
    void* user = nullptr;
    CVNDDESERVICE service = 0;
    HWND window = nullptr;
    HANDLE ready = nullptr;
    HANDLE thread = nullptr;
    DWORD thread_id = 0;

    // Runs on the server thread, which owns the window. Messages that arrive while CreateWindowA
    // is still working find no user data, so t is null for them; the two private messages are the
    // ones that use t, and they are sent after Start.
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        ServerThread* t = reinterpret_cast<ServerThread*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        switch (msg) {
        case kPostAdvise: {
            // lp points to an array on the sender's stack, which stays valid because SendMessageA
            // does not return before this message is handled.
            const char* const* names = reinterpret_cast<const char* const*>(lp);
            return static_cast<LRESULT>(DDEPOSTADVISE(t->service, names[0], names[1]));
        }
        case kUnregister:
            DDEUNREGISTERSERVICE(t->service);
            // Zero tells Run that the service is already gone, so it is not unregistered again
            // after the message loop.
            t->service = 0;
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wp, lp);
        }
    }
    static DWORD WINAPI Run(void* p) {
        ServerThread* t = static_cast<ServerThread*>(p);
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CvnDdeTestServerThread";
        // When several tests run in one process, the class is still registered from the first.
        // Later calls then fail, the result is ignored, and CreateWindowA uses the existing class.
        RegisterClassA(&wc);
        t->window = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(t->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(t));
        const LPCSTR topics[] = {"COMMAND", "FUNCTION", "SYSTEM"};
        t->service = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), t->name.c_str(), topics, 3, ServerProc, nullptr,
                                        t->user);
        // Set whether or not the registration succeeded, so Start cannot hang on a refused name;
        // it tells the outcome by service.
        SetEvent(t->ready);
        // The loop ends on WM_QUIT, for which GetMessageA returns 0, and on an error, for which it
        // returns -1. Messages from SendMessageA are handed to WndProc inside GetMessageA and
        // never come back from it.
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        if (t->service) DDEUNREGISTERSERVICE(t->service);
        DestroyWindow(t->window);
        return 0;
    }
    // Waits until Run has stored window and service, so the calling thread can read both
    // afterwards. False means the service was not registered, but the thread is running all the
    // same and Stop is still needed.
    bool Start() {
        ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, Run, this, 0, &thread_id);
        WaitForSingleObject(ready, INFINITE);
        return service != 0;
    }
    void Stop() {
        // A thread message needs a queue on the receiving side; Run has one by now, as it creates
        // its window before it sets ready.
        PostThreadMessageA(thread_id, WM_QUIT, 0, 0);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(ready);
    }
    // Carries the DDEPOSTADVISE call over to the server thread and blocks until it is done, so
    // callbacks made during the call are already recorded when this returns.
    DWORD PostAdvise(const char* topic, const char* item) {
        const char* names[2] = {topic, item};
        return static_cast<DWORD>(SendMessageA(window, kPostAdvise, 0, reinterpret_cast<LPARAM>(names)));
    }
    // Ends the service but leaves the thread and its window running, so Stop must still follow.
    void Unregister() { SendMessageA(window, kUnregister, 0, 0); }
};

class DdeInProcess : public ::testing::Test {
protected:
    // The globals come first because ServerProc may run as soon as the service is registered. If
    // an assertion here fails, the test body is skipped but TearDown still runs and joins the
    // thread.
    void SetUp() override {
        g_server = &server_;
        g_notices = &notices_;
        server_.talk_format = static_cast<UINT16>(RegisterClipboardFormatA("CVNTALK"));
        // The process id keeps test processes that run at the same time from using the same
        // service name.
        name_ = "CVNDDEINPROC" + std::to_string(GetCurrentProcessId());
        user_word_ = 1234;
        thread_.name = name_;
        thread_.user = &user_word_;
        ASSERT_TRUE(thread_.Start());
        service_ = thread_.service;
        // A client needs no name, topics or server callback. It is registered on the test's own
        // thread, so that thread has to dispatch messages for it.
        client_ = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), nullptr, nullptr, 0, nullptr, ClientProc,
                                     nullptr);
        ASSERT_NE(client_, 0u);
    }
    void TearDown() override {
        DDEUNREGISTERSERVICE(client_);
        thread_.Stop();
        g_server = nullptr;
        g_notices = nullptr;
    }
    ServerThread thread_;
    ServerState server_;
    std::vector<ClientNotice> notices_;
    std::string name_;
    int user_word_ = 0;
    CVNDDESERVICE service_ = 0;
    CVNDDESERVICE client_ = 0;
};

TEST_F(DdeInProcess, RegistrationKeepsUserDataAndRefusesADuplicateName) {
    EXPECT_EQ(DDEGETUSERDATA(service_), &user_word_);
    EXPECT_EQ(DDEGETUSERDATA(0), nullptr);
    const LPCSTR topics[] = {"COMMAND"};
    std::string lower = name_;
    // Gives "cvnddeinproc" and the same digits, a name that differs from the registered one in
    // case alone.
    CharLowerA(lower.data());
    EXPECT_EQ(DDEREGISTERSERVICE(nullptr, lower.c_str(), topics, 1, ServerProc, nullptr, nullptr), 0u);
    std::string long_name(300, 'A');
    EXPECT_EQ(DDEREGISTERSERVICE(nullptr, long_name.c_str(), topics, 1, ServerProc, nullptr, nullptr), 0u);
}

TEST_F(DdeInProcess, ConnectMatchesServiceAndTopicWithoutCaseAndOnlyServedTopics) {
    std::string lower = name_;
    CharLowerA(lower.data());
    CVNDDECONV conv = DDECONNECT(client_, 1, lower.c_str(), "command", 0);
    ASSERT_NE(conv, 0u);
    ASSERT_FALSE(server_.calls.empty());
    EXPECT_EQ(server_.calls[0].code, CVNDDE_CONNECT);
    EXPECT_EQ(server_.calls[0].topic, "COMMAND");  // the registered spelling
    // ServerProc accepts each connect it is asked about, so this refusal has to come from the
    // topic list that Run registered.
    EXPECT_EQ(DDECONNECT(client_, 1, name_.c_str(), "RECSEL", 0), 0u);
    EXPECT_EQ(DDECONNECT(client_, 1, "NOSUCHSERVICEHERE", "COMMAND", 0), 0u);
    EXPECT_EQ(DDECONNECT(0, 1, name_.c_str(), "COMMAND", 0), 0u);
    DDEDISCONNECT(conv);
}

TEST_F(DdeInProcess, TransactionsReachTheServerInOrder) {
    CVNDDECONV conv = DDECONNECT(client_, 1, name_.c_str(), "FUNCTION", 0);
    ASSERT_NE(conv, 0u);
    // Drops the record of the connect, so that index 0 below is the execute.
    server_.calls.clear();

    const char cmd[] = "[RecordFind(db,1,2)]";
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_EXECUTE, nullptr, CF_TEXT, const_cast<char*>(cmd), sizeof cmd), 0u);
    // The zero in the middle shows that poke data travels by length and not as a text; the
    // literal's own NUL is left out by passing 3.
    char poke[] = "\x01\x00\x02";
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_POKE, "perform", server_.talk_format, poke, 3), 0u);
    char buf[64];
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_REQUEST, "text", CF_TEXT, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "answer text");

    struct Want {
        UINT code;
        const char* item;
    };
    // Three transactions make four calls, since a request is followed by a second call once its
    // answer is finished with.
    const Want want[] = {
        {CVNDDE_EXECUTE, ""},
        {CVNDDE_POKE, "perform"},
        {CVNDDE_REQUEST, "text"},
        {CVNDDE_REQUESTDONE, "text"},
    };
    ASSERT_EQ(server_.calls.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(server_.calls[i].code, want[i].code) << i;
        EXPECT_EQ(server_.calls[i].item, want[i].item) << i;
        EXPECT_EQ(server_.calls[i].topic, "FUNCTION") << i;
    }
    // Executes arrive as text whose length counts the NUL the client sent.
    EXPECT_EQ(server_.calls[0].data, std::string(cmd, sizeof cmd));
    // A registered format reaches the server as its 16-bit number.
    EXPECT_EQ(server_.calls[1].format, server_.talk_format);
    EXPECT_EQ(server_.calls[1].data, std::string("\x01\x00\x02", 3));

    DDEDISCONNECT(conv);
    // The test does not count on the notice having arrived when DDEDISCONNECT returns, and gives
    // the server thread up to ten seconds.
    ASSERT_EQ(WaitForSingleObject(server_.notice, 10000), WAIT_OBJECT_0);
    ASSERT_FALSE(server_.calls.empty());
    EXPECT_EQ(server_.calls.back().code, CVNDDE_NOTICE);
    // The notice comes under the SYSTEM topic, and its item is the topic of the conversation that
    // ended.
    EXPECT_EQ(server_.calls.back().topic, "SYSTEM");
    EXPECT_EQ(server_.calls.back().item, "FUNCTION");
    // The notice names the conversation that ended, as its transactions did.
    EXPECT_NE(server_.calls.back().conv, 0u);
    EXPECT_EQ(server_.calls.back().conv, server_.calls[1].conv);
}

TEST_F(DdeInProcess, RequestBuffersAndKeptResults) {
    CVNDDECONV conv = DDECONNECT(client_, 1, name_.c_str(), "COMMAND", 0);
    ASSERT_NE(conv, 0u);
    // A text longer than the buffer is cut and stays terminated.
    char small[5];
    // With the buffer full of x, the terminator found below must have been written by the call: 5
    // bytes take "answ" and a NUL.
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_REQUEST, "text", CF_TEXT, small, sizeof small), 0u);
    EXPECT_STREQ(small, "answ");
    // A binary answer that does not fit is reported.
    unsigned char two[2] = {0, 0};
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_REQUEST, "binary", server_.talk_format, two, sizeof two),
              CVNDDE_ERR_TOOLARGE);
    // The part that fits is copied even though the call reports an error.
    EXPECT_EQ(two[0], 1);
    EXPECT_EQ(two[1], 2);
    // A null buffer keeps the whole answer for DDECOPYRESULT.
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_REQUEST, "binary", server_.talk_format, nullptr, 0), 0u);
    EXPECT_EQ(DDELASTRESULT(), 6u);
    unsigned char all[8] = {};
    EXPECT_EQ(DDECOPYRESULT(all, sizeof all), 6u);
    EXPECT_EQ(all[5], 6);
    // A kept text comes back whole when it fits, else cut and terminated.
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_REQUEST, "text", CF_TEXT, nullptr, 0), 0u);
    EXPECT_EQ(DDELASTRESULT(), 12u);
    char whole[12];
    EXPECT_EQ(DDECOPYRESULT(whole, sizeof whole), 12u);
    EXPECT_STREQ(whole, "answer text");
    char cut[5];
    // A cut text is counted without its NUL, giving 4 for "answ", while the whole text above was
    // counted with it, giving 12.
    EXPECT_EQ(DDECOPYRESULT(cut, sizeof cut), 4u);
    EXPECT_STREQ(cut, "answ");
    // No data, or an answer in another format than the one asked for, fails.
    EXPECT_NE(DDETRANSACTION(conv, CVNDDE_REQUEST, "nothing", CF_TEXT, small, sizeof small), 0u);
    EXPECT_NE(DDETRANSACTION(conv, CVNDDE_REQUEST, "wrongformat", server_.talk_format, small, sizeof small),
              0u);
    // The server is told the request finished each time.
    size_t requests = 0, done = 0;
    // Failed requests count too, so an answer of no data must also be followed by a request-done
    // call. Each comparison adds 0 or 1.
    for (const Call& c : server_.calls) {
        requests += c.code == CVNDDE_REQUEST;
        done += c.code == CVNDDE_REQUESTDONE;
    }
    EXPECT_EQ(requests, done);
    DDEDISCONNECT(conv);
}

TEST_F(DdeInProcess, AdviseDeliversChangeNoticesToTheClientCallback) {
    CVNDDECONV conv = DDECONNECT(client_, 1, name_.c_str(), "COMMAND", 0);
    ASSERT_NE(conv, 0u);
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_ADVISE, "text", CF_TEXT, nullptr, 0), 0u);
    EXPECT_NE(DDETRANSACTION(conv, CVNDDE_ADVISE, "refused", CF_TEXT, nullptr, 0), 0u);

    server_.calls.clear();
    // Changed after the advise was set up, so the notice must carry data fetched at the time of
    // the post.
    server_.answer = "first";
    EXPECT_EQ(thread_.PostAdvise("COMMAND", "text"), 0u);
    // The server was asked for the data and told when it was copied.
    EXPECT_EQ(Codes(server_.calls), (std::vector<UINT>{CVNDDE_REQUEST, CVNDDE_REQUESTDONE}));
    // Waits in steps of at most 50 ms and dispatches messages between them, for about five seconds
    // in all, and stops as soon as a notice is recorded.
    for (int i = 0; i < 100 && notices_.empty(); ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].conv, conv);
    EXPECT_EQ(notices_[0].item, "text");
    EXPECT_EQ(notices_[0].format, static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(notices_[0].data, std::string("first", 6));

    // An item nobody advised is announced without error and reaches nobody.
    EXPECT_EQ(thread_.PostAdvise("COMMAND", "fieldinfo3"), 0u);
    EXPECT_EQ(DDEPOSTADVISE(0, "COMMAND", "text"), CVNDDE_ERR_HANDLE);

    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_UNADVISE, "text", CF_TEXT, nullptr, 0), 0u);
    // With the list emptied first, the check below proves that once the advise is gone the server
    // is not even asked for the data.
    server_.calls.clear();
    EXPECT_EQ(thread_.PostAdvise("COMMAND", "text"), 0u);
    EXPECT_TRUE(server_.calls.empty());
    DDEDISCONNECT(conv);
}

TEST_F(DdeInProcess, RequestsReleaseTheirItemNameOnce) {
    CVNDDECONV conv = DDECONNECT(client_, 1, name_.c_str(), "COMMAND", 0);
    ASSERT_NE(conv, 0u);
    // The item names travel as global atoms, counted: a request that let go
    // of its name twice would take this reference too, and a name another
    // transaction has just added with it.
    const ATOM held = GlobalAddAtomA("text");
    ASSERT_NE(held, 0);
    for (int i = 0; i < 10; ++i) {
        char buf[64];
        ASSERT_EQ(DDETRANSACTION(conv, CVNDDE_REQUEST, "text", CF_TEXT, buf, sizeof buf), 0u) << i;
        ASSERT_STREQ(buf, "answer text") << i;
        // The name is sure to be found under the same atom while the reference taken above counts;
        // one release too many per request would use it up within these rounds.
        ASSERT_EQ(GlobalFindAtomA("text"), held) << i;
    }
    // Global atoms are not released when a process ends, so the reference has to be given back
    // here.
    GlobalDeleteAtom(held);
    DDEDISCONNECT(conv);
}

TEST_F(DdeInProcess, RefusedAndInvalidTransactions) {
    CVNDDECONV conv = DDECONNECT(client_, 1, name_.c_str(), "COMMAND", 0);
    ASSERT_NE(conv, 0u);
    server_.refuse_pokes = true;
    char one[1] = {0};
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_POKE, "play", CF_TEXT, one, 1), CVNDDE_ERR_REFUSED);
    // The length of 8 passed below leaves out the NUL, so ServerProc can compare the text only
    // because one is placed after the data.
    char refuse[] = "[Refuse]";
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_EXECUTE, nullptr, CF_TEXT, refuse, 8), CVNDDE_ERR_REFUSED);
    // refuse_pokes is still set, yet the next three calls must report a bad argument and not a
    // refusal: an unknown code, a poke without an item, and a null pointer with a length of 5.
    EXPECT_EQ(DDETRANSACTION(conv, 42, "play", CF_TEXT, one, 1), CVNDDE_ERR_ARGUMENT);
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_POKE, nullptr, CF_TEXT, one, 1), CVNDDE_ERR_ARGUMENT);
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_POKE, "x", CF_TEXT, nullptr, 5), CVNDDE_ERR_ARGUMENT);
    // Data without a NUL of its own, and no data at all, reach the server as
    // texts that end inside what the callback is given.
    server_.refuse_pokes = false;
    server_.calls.clear();
    char abc[3] = {'a', 'b', 'c'};
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_POKE, "x", CF_TEXT, abc, 3), 0u);
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_POKE, "y", CF_TEXT, nullptr, 0), 0u);
    ASSERT_EQ(server_.calls.size(), 2u);
    EXPECT_EQ(server_.calls[0].data, "abc");
    EXPECT_EQ(server_.calls[1].data, "");
    DDEDISCONNECT(conv);
    EXPECT_EQ(DDETRANSACTION(conv, CVNDDE_POKE, "play", CF_TEXT, one, 1), CVNDDE_ERR_HANDLE);
    DDEDISCONNECT(conv);  // a second disconnect is harmless
    EXPECT_EQ(DDETRANSACTION(0, CVNDDE_POKE, "play", CF_TEXT, one, 1), CVNDDE_ERR_HANDLE);
}

TEST_F(DdeInProcess, UnregisteredServiceAnswersNoMore) {
    CVNDDECONV conv = DDECONNECT(client_, 1, name_.c_str(), "COMMAND", 0);
    ASSERT_NE(conv, 0u);
    // The conversation is still open on the client's side at this point. Stop in TearDown finds
    // service at 0 and does not unregister it again.
    thread_.Unregister();
    Pump();
    char buf[16];
    // Any error will do here; the test does not fix which one a vanished server gives.
    EXPECT_NE(DDETRANSACTION(conv, CVNDDE_REQUEST, "text", CF_TEXT, buf, sizeof buf), 0u);
    EXPECT_EQ(DDECONNECT(client_, 1, name_.c_str(), "COMMAND", 0), 0u);
    DDEDISCONNECT(conv);
}

}  // namespace
