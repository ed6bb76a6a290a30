// ZMAIL.EXE driven from another process over its DDE service: command
// strings on COMMAND, macro calls, conversions and variables with their one
// reply on the topic's "return", recorded commands on CVNEVENT, and the
// contact program's hand-off strings.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/programs.h"
#include "common/suitemsg.h"
#include "common/talk.h"
#include "platform/cvndde.h"
#include "platform/cvnmail.h"
#include "platform/cvnspell.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

using testsupport::ProgramDir;
using testsupport::WaitFor;

// One advised block as the callback saw it. Tests compare the topic and item and parse the bytes,
// so all three are kept as copies.
struct Datum {
    std::string topic, item;
    std::vector<uint8_t> data;
};
// Global because ClientProc is a plain function with no pointer to the fixture. The entries stay
// in order of arrival, and SetUp empties the list, so an index taken in one test means nothing in
// the next.
std::vector<Datum> g_data;

LONG WINAPI ClientProc(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item, UINT, const void* data,
                       DWORD length) {
    // Advised data arrives here, while the thread pumps messages. The bytes are copied at once, so
    // an entry does not depend on the buffer the callback was handed.
    if (code == CVNDDE_DATA) {
        const auto* p = static_cast<const uint8_t*>(data);
        g_data.push_back({topic, item, std::vector<uint8_t>(p, p + length)});
    }
    return 1;
}

// Asked of the window with a bound: while the program waits in a DDE
// transaction with this process, the waits here must go on pumping.
std::string WindowText(HWND w) {
    char t[256] = "";
    DWORD_PTR got = 0;
    // A timeout leaves the text empty. A poll therefore sees a mismatch and tries again, but a
    // single check for "" cannot tell an empty window from a slow one. WM_GETTEXT also reads edit
    // controls of the other process, which Caption cannot do.
    SendMessageTimeoutA(w, WM_GETTEXT, sizeof t, reinterpret_cast<LPARAM>(t), SMTO_NORMAL, 200, &got);
    return t;
}

// A window's own caption as the window manager keeps it: no message is
// sent, so polling never waits on a program that is inside a DDE
// transaction with this process.
std::string Caption(HWND w) {
    char t[256] = "";
    // For a window of another process GetWindowText reads only the stored caption. It suits
    // buttons and frames; the contents of an edit field need WindowText.
    GetWindowTextA(w, t, sizeof t);
    return t;
}

std::vector<HWND> Children(HWND frame) {
    std::vector<HWND> out;
    // Without a frame window or an MDI client the search gives null, GetWindow then gives null
    // too, and the list comes back empty. Polls may therefore call this before the program is
    // ready.
    HWND client = FindWindowExA(frame, nullptr, "ZMAILMDICLIENT", nullptr);
    // Walks the direct children from the top of the Z order down. Owned windows are left out: in
    // an MDI client those are the icon titles of minimized children, which would spoil the counts.
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (!GetWindow(c, GW_OWNER)) out.push_back(c);
    return out;
}

HWND ChildTitled(HWND frame, const std::string& title) {
    // Asks each child for its text with WindowText's 200 ms bound, so a child that is busy counts
    // as not found in this round. If two children share a title, the upper one in the Z order is
    // taken.
    for (HWND c : Children(frame))
        if (WindowText(c) == title) return c;
    return nullptr;
}

// Children of the mail window kind (child message 1081).
int CountKind(HWND frame, int kind) {
    int n = 0;
    // Each comparison adds 0 or 1. In these tests notes and phone messages both answer 7 and merge
    // notes answer 8, so one note and one phone message give a count of 2 for kind 7. The message
    // carries plain numbers and so can cross the process boundary, but it waits without a time
    // limit.
    for (HWND c : Children(frame)) n += SendMessageA(c, 1081, 0, 0) == kind;
    return n;
}

// Base of the tests: an installation with two users, the mail program as a child process and this
// process as its DDE client. Start must come before any call that talks to the program. Advise
// must come before Ask on the same topic, because Ask reads its answer from the advised data.
class Automation : public ::testing::Test {
protected:
    void SetUp() override {
        inst_.AddUser("A", "Anna", testsupport::AllRights());
        inst_.AddUser("B", "Bert", testsupport::AllRights());
        inst_.SignInAs("A");
        // The list is shared by the whole process, and entries left by an earlier test would upset
        // the tests that count replies.
        g_data.clear();
        talkFormat_ = RegisterClipboardFormatA(talk::kClipboardFormat);
        me_ = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), nullptr, nullptr, 0, nullptr, ClientProc, nullptr);
        ASSERT_NE(me_, 0u);
    }
    void TearDown() override {
        // The conversations belong to the service, so they are closed before it is unregistered.
        for (auto& [topic, conv] : convs_) DDEDISCONNECT(conv);
        DDEUNREGISTERSERVICE(me_);
    }
    // ZMAIL.EXE of the program folder, or of another folder.
    void Start(const std::string& folder = "") {
        ASSERT_TRUE(folder.empty() ? mail_.Start("ZMAIL.EXE") : mail_.StartPath(folder + "\\ZMAIL.EXE"));
        ASSERT_TRUE(WaitFor([&] { return (frame_ = FindWindowA("ZmailWClass", nullptr)) != nullptr; }, 60000));
        // The conversation opened by this poll stays in convs_, and Execute and Status use the
        // same one later.
        ASSERT_TRUE(WaitFor([&] { return Conv("COMMAND") != 0; }, 60000));
        HWND client = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            client = FindWindowExA(frame_, nullptr, "ZMAILMDICLIENT", nullptr);
            return client && FindWindowExA(client, nullptr, "MailInboxWClass", nullptr);
        }, 60000));
        inbox_ = FindWindowExA(client, nullptr, "MailInboxWClass", nullptr);
    }
    void Stop() {
        // Posted, not sent, so this process is free to pump messages while the program shuts down.
        PostMessageA(frame_, WM_CLOSE, 0, 0);
        EXPECT_TRUE(mail_.Ended(30000));
    }
    // One conversation for each topic, opened on first use. A failed connect gives 0 and is not
    // stored, so the next call tries again; the wait in Start depends on that.
    CVNDDECONV Conv(const std::string& topic) {
        auto it = convs_.find(topic);
        if (it != convs_.end()) return it->second;
        CVNDDECONV c = DDECONNECT(me_, 1, "ZMAIL", topic.c_str(), 0);
        if (c) convs_[topic] = c;
        return c;
    }
    void Execute(const std::string& text) {
        // The length includes the closing NUL. CVNDDE_OK means the string was accepted, not that
        // it has run: a string that opens a dialog leaves the program "Busy" after this returns.
        // Tests wait for an empty Status or for the string's visible result.
        ASSERT_EQ(DDETRANSACTION(Conv("COMMAND"), CVNDDE_EXECUTE, "", CF_TEXT, const_cast<char*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1)),
                  CVNDDE_OK)
            << text;
    }
    std::string Status() {
        // An idle program answers with an empty text. The "?" keeps a request that wrote nothing
        // from looking like that answer, so a poll for an empty status goes on waiting.
        char text[64] = "?";
        DDETRANSACTION(Conv("COMMAND"), CVNDDE_REQUEST, "status", CF_TEXT, text, sizeof text);
        return text;
    }
    void Advise(const std::string& topic, const char* item) {
        // Asks for the item's data as it changes, in the registered clipboard format. Replies use
        // the item "return" and recorded commands use "function".
        ASSERT_EQ(DDETRANSACTION(Conv(topic), CVNDDE_ADVISE, item, talkFormat_, nullptr, 0), CVNDDE_OK) << topic;
    }
    // Pokes a block and waits for its reply; every reply seen so far is
    // counted in replies_ by topic.
    // `meanwhile` runs after the poke, before the wait.
    std::optional<talk::ReplyView> Ask(const std::string& topic, const char* item, const std::vector<uint8_t>& block,
                                       const std::function<void()>& meanwhile = {}) {
        // Taken before the poke, because the reply may be delivered while the transaction is still
        // running. The new reply is then the entry at this index.
        size_t before = g_data.size();
        EXPECT_EQ(DDETRANSACTION(Conv(topic), CVNDDE_POKE, item, talkFormat_, const_cast<uint8_t*>(block.data()),
                                 static_cast<DWORD>(block.size())),
                  CVNDDE_OK);
        if (meanwhile) meanwhile();
        // Waits up to 30 seconds and gives nullopt when no reply came. Such a request is not
        // counted in asked_, so the sum there equals the number of answered requests.
        if (!WaitFor([&] { return g_data.size() > before; }, 30000)) return std::nullopt;
        ++asked_[topic];
        // The raw bytes are kept as well, so that a later request for the topic's "return" can be
        // compared with them byte for byte.
        last_ = g_data[before].data;
        EXPECT_EQ(g_data[before].topic, topic);
        EXPECT_EQ(g_data[before].item, "return");
        return talk::ReadReply(last_);
    }
    // Builds a macro call from its id and typed arguments and pokes it as "perform". The program
    // echoes the id in its reply. Tables with their own argument vectors build the block
    // themselves, since this takes an initializer list.
    std::optional<talk::ReplyView> Call(uint16_t id, uint32_t function, std::initializer_list<talk::TypedValue> args) {
        talk::CallWriter w(id, function);
        for (const auto& a : args) w.Add(a);
        return Ask("FUNCTION", "perform", *w.Finish());
    }
    // Waits for a visible dialog the frame owns, cancels it and answers its
    // title ("" when none came).
    std::string CancelFrameDialog() {
        HWND dialog = nullptr;
        WaitFor([&] {
            // Goes through all top-level dialogs, since other programs may have some open, and
            // keeps one that is visible and owned by the mail frame.
            for (HWND w = FindWindowA("#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr))
                if (GetWindow(w, GW_OWNER) == frame_ && IsWindowVisible(w)) dialog = w;
            return dialog != nullptr;
        }, 30000);
        if (!dialog) return {};
        // Read before the cancel, because the window is gone afterwards.
        std::string title = WindowText(dialog);
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        WaitFor([&] { return !IsWindow(dialog); }, 30000);
        return title;
    }
    // A number travels as the 8 bytes of a double. Any other size gives -1, which no test expects
    // as an answer. Window handles travel the same way: they have 32 significant bits, which a
    // double holds exactly.
    static double NumberOf(const talk::ReplyView& r) { return r.value.data.size() == 8 ? talk::ReadDouble(r.value.data.data()) : -1; }
    // A new note by the macro call (id 1) after the start; nullptr when none came.
    HWND StartWithNote() {
        Start();
        Advise("FUNCTION", "return");
        // Uses call id 1 on the FUNCTION topic, so tests that start here count on from 2.
        auto r = Call(1, 1108, {});
        HWND note = r ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(NumberOf(*r))) : nullptr;
        return IsWindow(note) ? note : nullptr;
    }
    static talk::TypedValue Window(HWND w) {
        return talk::TypedValue::Number(static_cast<double>(reinterpret_cast<UINT_PTR>(w)));
    }
    // The lines mailhelper writes in `mode` for the user's Inbox, once
    // `done` holds for them (or after the wait).
    std::vector<std::string> InboxLines(const std::string& user, const std::string& mode,
                                        const std::function<bool(const std::vector<std::string>&)>& done) {
        std::vector<std::string> lines;
        // Mail reaches the other user some time after the send, so the helper is run again until
        // `done` accepts its lines. When the time runs out, the last lines read are returned, and
        // the caller's comparison shows the difference.
        WaitFor([&] {
            std::string file = inst_.root() + "\\" + mode + ".txt";
            // The helper works for whoever is signed in, so the user is switched for the run and
            // set back to A right after it, before the exit code is looked at. It goes back to A
            // even if the test had signed in someone else.
            inst_.SignInAs(user);
            testsupport::HelperProgram helper("\"" + ProgramDir() + "\\mailhelper.EXE\"", mode + " \"" + file + "\"");
            int rc = helper.WaitExit(120000);
            inst_.SignInAs("A");
            if (rc != 0) return false;
            std::ifstream in(file);
            // Each round starts from an empty list; otherwise the lines of earlier rounds would be
            // counted again.
            lines.clear();
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            return done(lines);
        }, 30000);
        return lines;
    }
    size_t CountInInbox(const std::string& user, const std::string& subject, size_t want) {
        auto count = [&](const std::vector<std::string>& lines) {
            return static_cast<size_t>(std::count(lines.begin(), lines.end(), subject));
        };
        // `want` only says when to stop waiting. The count found is what is returned, so a missing
        // message shows up in the caller's comparison. A line must equal the subject exactly.
        return count(InboxLines(user, "subjects", [&](const auto& lines) { return count(lines) == want; }));
    }
    // "subject:n" of each Inbox item of the user, n its To entries, sorted,
    // once `want` items are there.
    std::vector<std::string> InboxRecipients(const std::string& user, size_t want) {
        // `want` is the number of items in the whole Inbox, including those of earlier cases in
        // the same test, so callers add up as they go.
        std::vector<std::string> lines =
            InboxLines(user, "recipients", [&](const auto& lines) { return lines.size() == want; });
        // Sorted as text, not by number: "some:51" comes before "some:9". Expected lists must be
        // written in that order.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // mail_ is declared after inst_ and so is destroyed before it.
    testsupport::Installation inst_;
    testsupport::ProgramProcess mail_;
    CVNDDESERVICE me_ = 0;
    UINT talkFormat_ = 0;
    // Holds only conversations that were opened; TearDown closes each of them.
    std::map<std::string, CVNDDECONV> convs_;
    std::map<std::string, int> asked_;
    std::vector<uint8_t> last_;
    HWND frame_ = nullptr, inbox_ = nullptr;
};

TEST_F(Automation, CommandStringsOpenFoldersOnlyWithTheirArgumentsAndClearTheStatus) {
    Start();
    const std::string sales = inst_.root() + "\\sales";
    // The last argument of NewMailFolder is left empty but keeps its comma. The same string closes
    // the new window again, so the file on disk is the lasting sign that the folder was made.
    Execute("[NewMailFolder(" + sales + ",Sales,0,)][CloseMailWindow()]");
    ASSERT_TRUE(WaitFor([&] { return !ChildTitled(frame_, "Public Folder: Sales") && Status().empty(); }, 30000));
    EXPECT_TRUE(WaitFor([&] { return GetFileAttributesA((sales + ".fml").c_str()) != INVALID_FILE_ATTRIBUTES; }, 5000));
    // The number of windows with the folder closed, compared after the string with the missing
    // argument.
    const size_t windows = Children(frame_).size();

    Execute("[OpenMailFolder(" + sales + ")]");
    Execute("[CheckMail()");  // an open "[" still runs; it also shows the first string has run
    ASSERT_TRUE(WaitFor([&] { return Status().empty(); }, 30000));
    // Time for a window opened by mistake to appear. A check that nothing happened needs such a
    // pause, as there is no event to wait for.
    Sleep(300);
    EXPECT_EQ(Children(frame_).size(), windows) << "one argument: nothing";

    // The comma makes a second, empty argument, and that is enough for the folder to open. Without
    // it the command has one argument and is passed over.
    Execute("[OpenMailFolder(" + sales + ",)]");
    EXPECT_TRUE(WaitFor([&] { return ChildTitled(frame_, "Public Folder: Sales") != nullptr; }, 30000));

    // A name or an argument over 255 characters is refused and ends the string.
    Execute("[OpenMailFolder(" + std::string(300, 'x') + ",)][NewNoteItem()]");
    Execute("[" + std::string(300, 'N') + "()][NewNoteItem()]");
    ASSERT_TRUE(WaitFor([&] { return Status().empty(); }, 30000));
    Sleep(300);
    // Both refused strings went on with a NewNoteItem, so a note here would mean that the rest of
    // a string had run after the refusal.
    EXPECT_EQ(CountKind(frame_, 7), 0);

    // With all four arguments empty the command asks the user. The open dialog also holds the
    // string in the middle of its run, which makes the "Busy" below a steady state and not a race.
    Execute("[NewMailFolder(,,,)]");
    HWND dialog = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        for (HWND w = FindWindowA("#32770", nullptr); w; w = FindWindowExA(nullptr, w, "#32770", nullptr))
            if (GetWindow(w, GW_OWNER) == frame_) dialog = w;
        return dialog != nullptr;
    }, 30000)) << "the Open folder dialog";
    EXPECT_EQ(Status(), "Busy") << "while the string runs";
    if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 30000));
    EXPECT_TRUE(WaitFor([&] { return Status().empty(); }, 30000));

    // Item commands go to the active window, their arguments stripped; a
    // phone field on a note is passed over.
    Execute("[NewNoteItem()][AddMailItemToRecipient(0, B )][SetMailItemSubject(0, From a string )]"
            "[SetMailItemCaller(0,Ann)][SetMailItemText(0,Typed by a string)][SendMailItem(0)]");
    EXPECT_EQ(CountInInbox("B", "From a string", 1), 1u);
    EXPECT_EQ(CountKind(frame_, 7), 0) << "sent, the window closed";
    Stop();
}

TEST_F(Automation, MacroCallsGetOneReplyEachAndTheNoteArrives) {
    Start();
    // Each topic is advised by itself, because each sends its own "return". Without these the
    // replies to Ask would not arrive.
    Advise("FUNCTION", "return");
    Advise("OBJECT", "return");
    Advise("VARIABLE", "return");

    auto r = Call(1, 1108, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->callId, 1);
    EXPECT_EQ(r->code, talk::kDone);
    EXPECT_EQ(r->value.name, "MAILITEM");
    HWND note = reinterpret_cast<HWND>(static_cast<UINT_PTR>(NumberOf(*r)));
    ASSERT_TRUE(IsWindow(note));
    EXPECT_EQ(WindowText(note), "New Note Message");

    // One call for each row: the id to be echoed, the function number, its arguments and the
    // expected code.
    struct Step { uint16_t id; uint32_t function; std::vector<talk::TypedValue> args; uint16_t code; };
    // 1241 adds a recipient, 1246 sets the subject and 1247 the text. Rows 4 and 5 pass one
    // argument too few and one too many. Row 9 asks for 0x10000 + 1246 = 66782, whose low 16 bits
    // are 1246: cut to a word it would set the subject to "high word". Row 10 names a window that
    // is no mail item.
    const std::vector<Step> steps = {
        {2, 1241, {Window(note), talk::TypedValue::String("B")}, talk::kDone},
        {3, 1246, {Window(note), talk::TypedValue::String("By macro")}, talk::kDone},
        {4, 1246, {Window(note)}, talk::kBadCall},
        {5, 1246, {Window(note), talk::TypedValue::String("x"), talk::TypedValue::String("y")}, talk::kBadCall},
        {6, 1247, {Window(note), talk::TypedValue::String("Macro text")}, talk::kDone},
        {7, 1248, {Window(note), talk::TypedValue::String("Ann")}, talk::kDone},  // a note: nothing
        {8, 1115, {Window(note)}, talk::kBadCall},
        {9, 0x10000 + 1246, {Window(note), talk::TypedValue::String("high word")}, talk::kBadCall},
        {10, 1246, {Window(reinterpret_cast<HWND>(0x7FFF0)), talk::TypedValue::String("z")}, talk::kBadCall},
        {11, 1052, {talk::TypedValue::String("only one")}, talk::kBadCall},
    };
    for (const Step& s : steps) {
        talk::CallWriter w(s.id, s.function);
        for (const auto& a : s.args) w.Add(a);
        auto reply = Ask("FUNCTION", "perform", *w.Finish());
        ASSERT_TRUE(reply) << s.id;
        EXPECT_EQ(reply->callId, s.id);
        EXPECT_EQ(reply->code, s.code) << s.id;
    }
    // Still the subject from row 3, so none of the refused rows after it, "x", "high word" and
    // "z", got through.
    EXPECT_EQ(WindowText(GetDlgItem(note, 13)), "By macro");
    // 1230 reads back the subject that 1246 set, as a string value with its NUL.
    r = Call(12, 1230, {Window(note)});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->value.Is(talk::Type::kString));
    EXPECT_STREQ(reinterpret_cast<const char*>(r->value.data.data()), "By macro");
    r = Call(13, 1231, {Window(note)});
    ASSERT_TRUE(r);
    EXPECT_EQ(NumberOf(*r), 0.0);

    // Attachments by index: a file without a position, its kind and
    // description, and the file written out again.
    const std::string attached = inst_.root() + "\\attached.txt", detached = inst_.root() + "\\detached.txt";
    std::ofstream(attached, std::ios::binary) << "attached bytes";
    struct Attach { uint16_t id; uint32_t function; std::vector<talk::TypedValue> args; uint16_t code; };
    // Row 40 leaves the number out with a typed placeholder, which still counts as an argument.
    // Rows 41 and 42 pass an empty file name, row 43 an index past the one attachment. These are
    // calls of the right form that cannot be done, so they fail and are not reported as bad calls.
    const std::vector<Attach> attach = {
        {40, 1257, {Window(note), talk::TypedValue::Omitted("NUMBER"), talk::TypedValue::String(attached),
                    talk::TypedValue::String("The file")}, talk::kDone},
        {41, 1257, {Window(note), talk::TypedValue::Number(0), talk::TypedValue::String(""),
                    talk::TypedValue::String("none")}, talk::kFailed},
        {42, 1263, {Window(note), talk::TypedValue::Number(0), talk::TypedValue::String("")}, talk::kFailed},
        {43, 1263, {Window(note), talk::TypedValue::Number(3), talk::TypedValue::String(detached)}, talk::kFailed},
        {44, 1263, {Window(note), talk::TypedValue::Number(0), talk::TypedValue::String(detached)}, talk::kDone},
    };
    for (const Attach& s : attach) {
        talk::CallWriter w(s.id, s.function);
        for (const auto& a : s.args) w.Add(a);
        auto reply = Ask("FUNCTION", "perform", *w.Finish());
        ASSERT_TRUE(reply) << s.id;
        EXPECT_EQ(reply->code, s.code) << s.id;
    }
    std::ifstream back(detached, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "attached bytes");
    // One attachment: the refused row 41 added nothing.
    r = Call(45, 1260, {Window(note)});
    ASSERT_TRUE(r);
    EXPECT_EQ(NumberOf(*r), 1.0);
    // 1261 answers the kind of an attachment by its index from 0: 0 for a file here, 1 for a
    // contact and 2 for an appointment in the later tests.
    r = Call(46, 1261, {Window(note), talk::TypedValue::Number(0)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);
    EXPECT_EQ(NumberOf(*r), 0.0) << "a file";
    r = Call(47, 1262, {Window(note), talk::TypedValue::Number(0)});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->value.Is(talk::Type::kString));
    EXPECT_STREQ(reinterpret_cast<const char*>(r->value.data.data()), "The file");
    // With one attachment the index 1 is already past the end, so valid indexes run from 0 to the
    // count minus 1.
    r = Call(48, 1262, {Window(note), talk::TypedValue::Number(1)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kFailed);

    // An appointment clip file: its bytes are kept, so the attachment
    // outlives the hand-off file; it counts as an appointment.
    const std::string clip = inst_.root() + "\\appoint.clp", clipOut = inst_.root() + "\\appoint.out";
    // The length is given because of the NUL in the middle: taken as a C string the data would end
    // after the 4 bytes of "clip". All 10 bytes must come back below.
    std::ofstream(clip, std::ios::binary) << std::string("clip\0bytes", 10);
    // Row 50 passes the number 2 while there is one attachment, and the appointment still gets
    // index 1. An empty name or a missing file fails, and two arguments in place of four are a bad
    // call.
    const std::vector<Attach> appoint = {
        {50, 1259, {Window(note), talk::TypedValue::Number(2), talk::TypedValue::String(clip),
                    talk::TypedValue::String("Meeting")}, talk::kDone},
        {51, 1259, {Window(note), talk::TypedValue::Omitted("NUMBER"), talk::TypedValue::String(""),
                    talk::TypedValue::String("none")}, talk::kFailed},
        {52, 1259, {Window(note), talk::TypedValue::Number(0), talk::TypedValue::String(clip + ".gone"),
                    talk::TypedValue::String("none")}, talk::kFailed},
        {53, 1259, {Window(note), talk::TypedValue::String(clip)}, talk::kBadCall},
    };
    for (const Attach& s : appoint) {
        talk::CallWriter w(s.id, s.function);
        for (const auto& a : s.args) w.Add(a);
        auto reply = Ask("FUNCTION", "perform", *w.Finish());
        ASSERT_TRUE(reply) << s.id;
        EXPECT_EQ(reply->code, s.code) << s.id;
    }
    // Deleted before the attachment is written out, so the bytes compared below can only come from
    // the copy the note keeps.
    ASSERT_TRUE(DeleteFileA(clip.c_str()));
    r = Call(54, 1260, {Window(note)});
    ASSERT_TRUE(r);
    EXPECT_EQ(NumberOf(*r), 2.0);
    r = Call(55, 1261, {Window(note), talk::TypedValue::Number(1)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);
    EXPECT_EQ(NumberOf(*r), 2.0) << "an appointment";
    r = Call(56, 1262, {Window(note), talk::TypedValue::Number(1)});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->value.Is(talk::Type::kString));
    EXPECT_STREQ(reinterpret_cast<const char*>(r->value.data.data()), "Meeting");
    r = Call(57, 1263, {Window(note), talk::TypedValue::Number(1), talk::TypedValue::String(clipOut)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);
    std::ifstream clipBack(clipOut, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(clipBack), {}), std::string("clip\0bytes", 10));

    // 1119 sends the note. The reply may come before the window has gone, so the close is waited
    // for separately.
    r = Call(14, 1119, {Window(note)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(note); }, 30000)) << "sent, the window closes";
    EXPECT_EQ(CountInInbox("B", "By macro", 1), 1u);

    // A transport command is answered done whatever the interface says.
    r = Call(15, 1600, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);

    // Conversions: a folder window is an item window; 0 and other pairs fail.
    struct Convert { const char* from; const char* to; std::vector<uint8_t> value; uint16_t code; };
    auto number = [](double d) { return talk::TypedValue::Number(d).data; };
    // 4123 is just a number, not the handle of an open window, and comes back unchanged. The type
    // names match without regard to case. Zero, a value of 4 bytes and the opposite direction
    // fail.
    const std::vector<Convert> converts = {
        {"FOLDER", "MAILITEM", number(4123), talk::kDone},
        {"folder", "mailitem", number(4123), talk::kDone},
        {"FOLDER", "MAILITEM", number(0), talk::kFailed},
        {"FOLDER", "MAILITEM", {1, 2, 3, 4}, talk::kFailed},
        {"MAILITEM", "FOLDER", number(4123), talk::kFailed},
    };
    uint16_t id = 20;
    for (const Convert& c : converts) {
        talk::TypedValue v{c.from, c.value};
        auto reply = Ask("OBJECT", "convert", *talk::WriteConvert(id, v, c.to));
        ASSERT_TRUE(reply) << id;
        EXPECT_EQ(reply->callId, id);
        EXPECT_EQ(reply->code, c.code) << id;
        if (c.code == talk::kDone) EXPECT_EQ(NumberOf(*reply), 4123.0);
        else EXPECT_EQ(reply->value.type, talk::Type::kNone);
        ++id;
    }

    // Variable 110 answers the Inbox window, 111 the Outbox.
    auto v = Ask("VARIABLE", "value", talk::WriteVariable(30, 110));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->code, talk::kDone);
    // Compared as a handle with the Inbox window that Start found through the window tree.
    EXPECT_EQ(reinterpret_cast<HWND>(static_cast<UINT_PTR>(NumberOf(*v))), inbox_);
    v = Ask("VARIABLE", "value", talk::WriteVariable(31, 111));
    ASSERT_TRUE(v);
    // A prefix test: rfind at position 0 gives 0 only when the title starts with "Outbox", so
    // whatever follows in the title is left open.
    EXPECT_EQ(WindowText(reinterpret_cast<HWND>(static_cast<UINT_PTR>(NumberOf(*v)))).rfind("Outbox", 0), 0u);

    // The replies of a topic come back as its "return" when asked for.
    uint8_t asked[64] = {};
    ASSERT_EQ(DDETRANSACTION(Conv("VARIABLE"), CVNDDE_REQUEST, "return", talkFormat_, asked, sizeof asked), CVNDDE_OK);
    EXPECT_EQ(std::vector<uint8_t>(asked, asked + last_.size()), last_);

    // Time for a second reply to come in, if one were sent. The total of received blocks must then
    // equal the number of requests that Ask counted over the three topics.
    Sleep(500);
    size_t replies = 0;
    for (const auto& [topic, n] : asked_) replies += static_cast<size_t>(n);
    EXPECT_EQ(g_data.size(), replies) << "one reply for each request";
    Stop();
}

TEST_F(Automation, PrintFilterAndSpellCancelReachTheBoxFolderAndItemWindows) {
    Start();
    Advise("FUNCTION", "return");
    // The MDI client is needed to choose the active window. The print and filter calls take no
    // window argument and go to whichever child is active.
    HWND client = GetParent(inbox_);
    auto call = [&](uint16_t id, uint32_t function, std::vector<talk::TypedValue> args, std::string* dialog) {
        talk::CallWriter w(id, function);
        for (const auto& a : args) w.Add(a);
        // The dialog is cancelled in the hook between the poke and the wait. Nobody else answers
        // it, so a wait for the reply of a call that asks its user would run out of time.
        return Ask("FUNCTION", "perform", *w.Finish(), [&] { if (dialog) *dialog = CancelFrameDialog(); });
    };
    const std::string sales = inst_.root() + "\\sales";
    Execute("[NewMailFolder(" + sales + ",Sales,0,)]");
    HWND folder = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (folder = ChildTitled(frame_, "Public Folder: Sales")) != nullptr; }, 30000));

    // MailPrint asks with a nonzero flag; a cancelled dialog is done. Its
    // argument must be one number. FilterMailOn without a kind opens the
    // view filter dialog.
    struct Case { HWND window; uint32_t function; std::vector<talk::TypedValue> args; const char* dialog; uint16_t code; };
    // The Inbox and the folder get the same calls, since each window kind has to handle them
    // itself. A string "1" is not accepted as the number 1, and a wrong count or type of argument
    // is refused without a dialog. The four empty strings to 1144 stand for a filter without a
    // kind.
    const std::vector<Case> cases = {
        {inbox_, 1059, {talk::TypedValue::Number(1)}, "Mail Print", talk::kDone},
        {inbox_, 1059, {}, "", talk::kBadCall},
        {inbox_, 1059, {talk::TypedValue::String("1")}, "", talk::kBadCall},
        {inbox_, 1144, {talk::TypedValue::String(""), talk::TypedValue::String(""), talk::TypedValue::String(""),
                        talk::TypedValue::String("")}, "View Filter", talk::kDone},
        {folder, 1059, {talk::TypedValue::Number(1)}, "Mail Print", talk::kDone},
        {folder, 1059, {talk::TypedValue::Number(1), talk::TypedValue::Number(1)}, "", talk::kBadCall},
        {folder, 1144, {talk::TypedValue::String(""), talk::TypedValue::String(""), talk::TypedValue::String(""),
                        talk::TypedValue::String("")}, "View Filter", talk::kDone},
        {folder, 1144, {talk::TypedValue::Number(1)}, "", talk::kBadCall},
    };
    uint16_t id = 1;
    for (const Case& c : cases) {
        // Sent, so the window is active before the call goes out.
        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c.window), 0);
        std::string seen;
        auto reply = call(id, c.function, c.args, *c.dialog ? &seen : nullptr);
        ASSERT_TRUE(reply) << id;
        EXPECT_EQ(reply->code, c.code) << id;
        EXPECT_EQ(seen, c.dialog) << id;
        ++id;
    }

    // A filter of its own renames the folder window; the command strings
    // open the same dialogs in either window.
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(folder), 0);
    // A complete filter needs no dialog. The folder's title changes with it, so from here on the
    // window is reached by its handle and no longer by the title.
    auto filtered = call(id++, 1144, {talk::TypedValue::Number(3), talk::TypedValue::String("Budget"),
                                      talk::TypedValue::Number(0), talk::TypedValue::Number(0)}, nullptr);
    ASSERT_TRUE(filtered);
    EXPECT_EQ(filtered->code, talk::kDone);
    EXPECT_NE(WindowText(folder), "Public Folder: Sales");
    // The same two commands as strings, with blanks around the 1 that must be stripped. The empty
    // status is awaited before the next window is activated, as a string still running would act
    // on the wrong one.
    for (HWND w : {inbox_, folder}) {
        SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
        Execute("[MailPrint( 1 )]");
        EXPECT_EQ(CancelFrameDialog(), "Mail Print");
        Execute("[FilterMailOn()]");
        EXPECT_EQ(CancelFrameDialog(), "View Filter");
        ASSERT_TRUE(WaitFor([&] { return Status().empty(); }, 30000));
    }

    // MailItemSpellCheckCancel ends a running check and fails without one.
    auto r = call(id++, 1108, {}, nullptr);
    ASSERT_TRUE(r);
    HWND note = reinterpret_cast<HWND>(static_cast<UINT_PTR>(NumberOf(*r)));
    ASSERT_TRUE(IsWindow(note));
    // Two misspelled words, so that the check stops at a word and is still open when the cancel
    // call arrives.
    r = call(id++, 1247, {Window(note), talk::TypedValue::String("Teh wrod")}, nullptr);
    ASSERT_TRUE(r);
    r = call(id++, 1272, {Window(note)}, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);
    // The disabled frame is the sign of a running check. The DDE calls still get through to the
    // program, which is how the cancel reaches it.
    EXPECT_FALSE(IsWindowEnabled(frame_)) << "the check runs";
    r = call(id++, 1273, {Window(note)}, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);
    EXPECT_TRUE(IsWindowEnabled(frame_));
    // The first cancel ended the check, so the second finds none and fails.
    r = call(id++, 1273, {Window(note)}, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kFailed);
    // Sending the note is what closes it. A note left with unsaved text would put up its question
    // when Stop closes the frame.
    ASSERT_TRUE(call(id++, 1241, {Window(note), talk::TypedValue::String("B")}, nullptr));
    ASSERT_TRUE(call(id++, 1119, {Window(note)}, nullptr));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(note); }, 30000));
    Stop();
}

TEST_F(Automation, ARecordingClientHearsNewNoteAndSend) {
    Start();
    Advise("CVNEVENT", "function");
    // An empty text still has its NUL, hence the length of 1. The item name "record" is the
    // command here, and "stop" ends it below.
    ASSERT_EQ(DDETRANSACTION(Conv("COMMAND"), CVNDDE_POKE, "record", CF_TEXT, const_cast<char*>(""), 1), CVNDDE_OK);
    Sleep(300);
    // Driven by menu commands to the frame and not by macro calls, because the recording is about
    // what a user does.
    PostMessageA(frame_, WM_COMMAND, 221, 0);
    HWND note = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (note = ChildTitled(frame_, "New Note Message")) != nullptr; }, 30000));
    // The note can be found by its title before all its controls exist, so the text field is
    // awaited before the others are filled.
    ASSERT_TRUE(WaitFor([&] { return GetDlgItem(note, 21) != nullptr; }, 30000));
    // Windows carries the text of WM_SETTEXT across the process boundary, so a pointer of this
    // process may be passed.
    SendMessageA(GetDlgItem(note, 10), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("B"));
    SendMessageA(GetDlgItem(note, 13), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("recorded"));
    PostMessageA(frame_, WM_COMMAND, 232, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(note); }, 60000));
    ASSERT_TRUE(WaitFor([&] { return g_data.size() >= 2; }, 30000));
    std::vector<uint32_t> events;
    for (const Datum& d : g_data) {
        EXPECT_EQ(d.topic, "CVNEVENT");
        EXPECT_EQ(d.item, "function");
        auto e = talk::ReadEvent(d.data);
        ASSERT_TRUE(e);
        events.push_back(e->event);
    }
    // The events carry the function numbers of the matching macro calls: 1108 for a new note, 1119
    // for sending. Filling in the fields adds no events, and the order is that of the user's
    // actions.
    EXPECT_EQ(events, (std::vector<uint32_t>{1108, 1119}));

    ASSERT_EQ(DDETRANSACTION(Conv("COMMAND"), CVNDDE_POKE, "stop", CF_TEXT, const_cast<char*>(""), 1), CVNDDE_OK);
    Sleep(300);
    // The count after the stop. The new note below would add one more event if the recording still
    // ran.
    const size_t heard = g_data.size();
    PostMessageA(frame_, WM_COMMAND, 221, 0);
    ASSERT_TRUE(WaitFor([&] { return ChildTitled(frame_, "New Note Message") != nullptr; }, 30000));
    Sleep(300);
    EXPECT_EQ(g_data.size(), heard) << "nothing after stop";
    Stop();
}

TEST_F(Automation, HandOffsOpenTheirWindows) {
    Start();
    // FileClose and FileExit follow in the string as a word processor's own commands would;
    // neither closes a mail window nor ends the program, so the merge notes add up.
    Execute("[MailMerge()][FileClose()]");
    EXPECT_TRUE(WaitFor([&] { return CountKind(frame_, 8) == 1; }, 30000)) << "a merge note";
    Execute("[MailMerge()][FileExit()]");
    EXPECT_TRUE(WaitFor([&] { return CountKind(frame_, 8) == 2; }, 30000));
    EXPECT_TRUE(IsWindow(frame_)) << "FileExit does not end the program";

    // The hand-off calls run in this process and need its world first; it is destroyed after the
    // last of them.
    ASSERT_NE(CREATEWORLD(nullptr, "", 1), 0u);
    EXPECT_TRUE(COMPOSE_MAILITEM(nullptr, 0, 1));
    EXPECT_TRUE(WaitFor([&] { return CountKind(frame_, 7) == 1; }, 30000)) << "a note";
    EXPECT_TRUE(COMPOSE_MAILITEM(nullptr, 0, 2));
    // The phone message is counted under the same kind as the note, hence 2. The title awaited
    // next tells them apart.
    EXPECT_TRUE(WaitFor([&] { return CountKind(frame_, 7) == 2; }, 30000)) << "a phone message";
    EXPECT_TRUE(WaitFor([&] { return ChildTitled(frame_, "New Phone Message") != nullptr; }, 30000));
    EXPECT_TRUE(COMPOSE_MAILITEM(nullptr, 0, 4));
    // The third merge note, after the two opened by the strings above.
    EXPECT_TRUE(WaitFor([&] { return CountKind(frame_, 8) == 3; }, 30000)) << "a merge note";
    DESTROYWORLD(nullptr);
    // MailExit asks the frame to close after the string has run.
    Execute("[MailExit()][CheckMail()]");
    EXPECT_TRUE(mail_.Ended(30000));
}

// A stand-in for the contact program's CVNINFO topic: the current card's
// three fields, requested and advised. Item names are matched without
// regard to case, as the contact program matches them: DDE carries them as
// global atoms, which keep the spelling of whoever added them first.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return lstrcmpiA(a.c_str(), b.c_str()) < 0; }
};
std::map<std::string, std::string, NoCase> g_card;
// The item whose advise is turned down; while it is empty, no item of the card is refused.
std::string g_refusedAdvise;
// Holds the text that the last answer points to. It has to outlive CardAnswer, which hands out a
// pointer and not a copy, and stays valid until the next answer replaces it.
std::string g_answer;
// A request of g_card's item: its text.
LONG CardAnswer(LPCSTR item, UINT16* format, void* data) {
    auto it = g_card.find(item ? item : "");
    // 0 means that the item is unknown and the request is refused. For a known item the returned
    // length includes the NUL, so a list answer with NULs inside is passed whole.
    if (it == g_card.end()) return 0;
    g_answer = it->second;
    *format = CF_TEXT;
    *static_cast<const void**>(data) = g_answer.c_str();
    return static_cast<LONG>(g_answer.size() + 1);
}

LONG WINAPI ContactProc(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item, UINT16* format, void* data,
                        DWORD, DWORD, DWORD) {
    switch (code) {
    case CVNDDE_CONNECT: return lstrcmpiA(topic, "CVNINFO") == 0;
    // An advise is accepted for the items of the current card, except for the one the test has
    // chosen to refuse.
    case CVNDDE_ADVISE: return item && g_card.count(item) && lstrcmpiA(g_refusedAdvise.c_str(), item) != 0;
    case CVNDDE_REQUEST: return CardAnswer(item, format, data);
    default: return 1;
    }
}

TEST_F(Automation, ALinkedPhoneMessageFollowsTheCurrentCardUntilTheContactProgramEnds) {
    // Another program that spelled a name in lower case first, as the time
    // manager does: the names reach both sides in that spelling while its
    // atom lives (under Wine also after that program ended).
    struct HeldAtom {
        ATOM atom;
        explicit HeldAtom(const char* name) : atom(GlobalAddAtomA(name)) {}
        // Dropped in the destructor, so the atoms are released even when a failed ASSERT leaves
        // the test early.
        ~HeldAtom() { GlobalDeleteAtom(atom); }
    } lowerName("fieldinfoname"), lowerPhone("fieldinfophone");
    Start();
    static const LPCSTR topics[] = {"CVNINFO"};
    g_card = {{"FIELDINFONAME", "Ann Lee"}, {"FIELDINFOCOMPANY", "Lee Tools"}, {"FIELDINFOPHONE", "555 0101"}};
    // The phone field is refused while the name and the company would be accepted, to show that a
    // partial link is not kept.
    g_refusedAdvise = "FIELDINFOPHONE";
    CVNDDESERVICE contact = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "ZCONTACT", topics, 1, ContactProc, nullptr, nullptr);
    ASSERT_NE(contact, 0u);
    // The contact program's frame, which the link watches.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    // The class name comes from the suite's own table, so the window is found in the way the real
    // frame would be.
    wc.lpszClassName = suitemsg::FrameClassOf(kProgramContact)->className;
    RegisterClassA(&wc);
    HWND contactFrame = CreateWindowExA(0, wc.lpszClassName, "contact", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                        wc.hInstance, nullptr);
    ASSERT_NE(contactFrame, nullptr);
    Execute("[NewPhoneItem()]");
    HWND phone = nullptr;
    // Waits for the link button as well as the title, since the controls are looked up right after
    // this.
    ASSERT_TRUE(WaitFor([&] { return (phone = ChildTitled(frame_, "New Phone Message")) && GetDlgItem(phone, 31); }, 30000));
    HWND caller = GetDlgItem(phone, 14), company = GetDlgItem(phone, 15), number = GetDlgItem(phone, 16);
    HWND button = GetDlgItem(phone, 31);
    EXPECT_EQ(Caption(button), "Lin&k");

    // One advise refused: no link, the reason shown.
    PostMessageA(phone, WM_COMMAND, 31, 0);
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = FindWindowA("#32770", "Mail Manager")) != nullptr; }, 30000));
    // The box is recognized by its static text. The checks after it show that the refused link
    // left the button and the caller field as they were.
    EXPECT_NE(FindWindowExA(box, nullptr, "Static", "Could not establish link"), nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, 30000));
    EXPECT_EQ(Caption(button), "Lin&k");
    EXPECT_EQ(WindowText(caller), "");

    g_refusedAdvise.clear();
    PostMessageA(phone, WM_COMMAND, 31, 0);
    // Read with Caption, because the program is in DDE transactions with this process while the
    // link is made and a sent message could wait on it.
    EXPECT_TRUE(WaitFor([&] { return Caption(button) == "Unlin&k"; }, 30000));
    EXPECT_EQ(WindowText(caller), "Ann Lee");
    EXPECT_EQ(WindowText(company), "Lee Tools");
    EXPECT_EQ(WindowText(number), "555 0101");

    g_card = {{"FIELDINFONAME", "Bo Ray"}, {"FIELDINFOCOMPANY", "Ray Bakery"}, {"FIELDINFOPHONE", "555 0202"}};
    // The map is ordered by name, so the advises go out as company, name, phone. That is why
    // waiting for the new phone number is enough before the other two fields are checked.
    for (const auto& [item, text] : g_card) DDEPOSTADVISE(contact, "CVNINFO", item.c_str());
    EXPECT_TRUE(WaitFor([&] { return WindowText(number) == "555 0202"; }, 30000));
    EXPECT_EQ(WindowText(caller), "Bo Ray");
    EXPECT_EQ(WindowText(company), "Ray Bakery");

    // Both signs of the running contact program go, its service and its frame. The link must end
    // by itself, and the fields are not cleared with it.
    DDEUNREGISTERSERVICE(contact);
    DestroyWindow(contactFrame);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
    EXPECT_TRUE(WaitFor([&] { return Caption(button) == "Lin&k"; }, 30000)) << "the contact program ended";
    EXPECT_EQ(WindowText(caller), "Bo Ray") << "the fields keep their texts";
    PostMessageA(phone, WM_COMMAND, 234, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(phone); }, 30000));
    Stop();
}

// A stand-in for the time manager's COMMAND topic: the executes it takes,
// the bytes of the clip file each names at the time it arrives, and pokes.
std::vector<std::string> g_executes, g_clipBytes, g_pokes;
LONG WINAPI TimeProc(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item, UINT16*, void* data, DWORD length,
                     DWORD, DWORD) {
    switch (code) {
    case CVNDDE_CONNECT: return lstrcmpiA(topic, "COMMAND") == 0;
    case CVNDDE_EXECUTE: {
        // The search for the NUL is bounded by the length of the block, so a text without one is
        // not read past its end.
        std::string text(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), length));
        g_executes.push_back(text);
        size_t open = text.find("(\""), close = text.find("\")");
        std::string bytes;
        // Takes the path between (" and ") and reads the file while the execute is being handled,
        // so the test does not depend on the file staying there afterwards. A command without such
        // a path adds empty bytes, which keeps the two lists at equal length.
        if (open != std::string::npos && close != std::string::npos) {
            std::ifstream in(text.substr(open + 2, close - open - 2), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        g_clipBytes.push_back(bytes);
        return 1;
    }
    case CVNDDE_POKE: g_pokes.push_back(item ? item : ""); return 1;
    default: return 1;
    }
}

// Each text with its NUL, then one more NUL: a list answer of CVNINFO.
std::string ListAnswer(std::initializer_list<const char*> texts) {
    std::string out;
    for (const char* t : texts) out.append(t).push_back('\0');
    out.push_back('\0');
    return out;
}

TEST_F(Automation, ContactsComeFromTheContactProgramAndAppointmentsGoToTheTimeManager) {
    HWND note = StartWithNote();
    ASSERT_NE(note, nullptr);
    std::optional<talk::ReplyView> r;

    struct Step { uint16_t id; uint32_t function; std::vector<talk::TypedValue> args; uint16_t code; };
    // Pokes each step and checks its code. The ASSERT inside ends only this lambda, so the test
    // goes on with its later checks.
    auto run = [&](const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            talk::CallWriter w(s.id, s.function);
            for (const auto& a : s.args) w.Add(a);
            auto reply = Ask("FUNCTION", "perform", *w.Finish());
            ASSERT_TRUE(reply) << s.id;
            EXPECT_EQ(reply->code, s.code) << s.id;
        }
    };
    using V = talk::TypedValue;
    // No contact program yet.
    run({{2, 1258, {Window(note), V::Number(0), V::String("card"), V::Number(0), V::Number(0)}, talk::kFailed}});

    static const LPCSTR infoTopics[] = {"CVNINFO"};
    // Names and values are two lists matched by position. The Fax value is empty, and the id 70000
    // does not fit into 16 bits, so a program that cut it to a word would fail the comparison.
    g_card = {{"fieldname", ListAnswer({"Company", "Name", "Fax", "Phone"})},
              {"fieldinfo", ListAnswer({"Lee Tools", "Ann Lee", "", "555 0101"})},
              {"proid", std::string("70000")}, {"conid", std::string("7")}};
    CVNDDESERVICE contact =
        DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "ZCONTACT", infoTopics, 1, ContactProc, nullptr, nullptr);
    ASSERT_NE(contact, 0u);
    // A 0 for an id accepts whatever card is current. Row 4 names both ids rightly, rows 5 and 6
    // each get one wrong, 70001 for 70000 and 8 for 7, and fail. Row 7 has four arguments in place
    // of five.
    run({
        {3, 1258, {Window(note), V::Omitted("NUMBER"), V::String("Ann's card"), V::Number(0), V::Number(0)}, talk::kDone},
        {4, 1258, {Window(note), V::Number(0), V::Omitted("STRING"), V::Number(70000), V::Number(7)}, talk::kDone},
        {5, 1258, {Window(note), V::Number(0), V::String("x"), V::Number(70001), V::Number(0)}, talk::kFailed},
        {6, 1258, {Window(note), V::Number(0), V::String("x"), V::Number(0), V::Number(8)}, talk::kFailed},
        {7, 1258, {Window(note), V::Number(0), V::String("x"), V::Number(0)}, talk::kBadCall},
    });
    // Ended here on purpose: reading the attached cards below must work without the contact
    // program, and step 27 relies on its absence.
    DDEUNREGISTERSERVICE(contact);
    r = Call(8, 1260, {Window(note)});
    ASSERT_TRUE(r);
    EXPECT_EQ(NumberOf(*r), 2.0);
    r = Call(9, 1261, {Window(note), V::Number(0)});
    ASSERT_TRUE(r);
    EXPECT_EQ(NumberOf(*r), 1.0) << "a contact";
    // Index 0 is the card from row 3, which gave no number, although row 4 passed 0 after it. The
    // index follows the order in which the cards were added here.
    r = Call(10, 1262, {Window(note), V::Number(0)});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->value.Is(talk::Type::kString));
    EXPECT_STREQ(reinterpret_cast<const char*>(r->value.data.data()), "Ann's card");
    const std::string card = inst_.root() + "\\card.txt";
    run({{11, 1263, {Window(note), V::Number(1), V::String(card)}, talk::kDone}});
    std::ifstream cardIn(card, std::ios::binary);
    // The lines have 20, 15 and 17 bytes with their line ends, together 52, and the file ends with
    // one NUL. Fax has no value and so gets no line.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cardIn), {}),
              std::string("Company: Lee Tools\r\nName: Ann Lee\r\nPhone: 555 0101\r\n", 52) + '\0');

    // An appointment goes to the time manager as a clip file to merge.
    const std::string clip = inst_.root() + "\\appoint.clp";
    const std::string bytes("clip\0bytes", 10);
    std::ofstream(clip, std::ios::binary) << bytes;
    // Two contacts are there already, so the appointment becomes index 2. Step 21 runs before the
    // ZTIME service is registered and fails for that reason alone.
    run({
        {20, 1259, {Window(note), V::Number(0), V::String(clip), V::String("Meeting")}, talk::kDone},
        {21, 1265, {Window(note), V::Number(2), V::Flag(1)}, talk::kFailed},  // no time manager
    });
    static const LPCSTR commandTopics[] = {"COMMAND"};
    CVNDDESERVICE time =
        DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "ZTIME", commandTopics, 1, TimeProc, nullptr, nullptr);
    ASSERT_NE(time, 0u);
    // Index 2 is the appointment and works with the flag on or off. Index 0 is a contact and index
    // 5 is past the end, so both fail, and a missing flag is a bad call.
    run({
        {22, 1265, {Window(note), V::Number(2), V::Flag(1)}, talk::kDone},
        {23, 1265, {Window(note), V::Number(0), V::Flag(0)}, talk::kFailed},  // a contact
        {24, 1265, {Window(note), V::Number(5), V::Flag(0)}, talk::kFailed},
        {25, 1265, {Window(note), V::Number(2)}, talk::kBadCall},
        {26, 1265, {Window(note), V::Number(2), V::Flag(0)}, talk::kDone},
        // Putting a contact back needs the contact program; an appointment is no contact.
        {27, 1264, {Window(note), V::Number(0), V::Number(0), V::String(""), V::String("")}, talk::kFailed},
        {28, 1264, {Window(note), V::Number(2), V::Number(0), V::String(""), V::String("")}, talk::kFailed},
        {29, 1264, {Window(note), V::Number(0), V::Number(0), V::String("")}, talk::kBadCall},
    });
    DDEUNREGISTERSERVICE(time);
    // Only steps 22 and 26 reach the time manager. Each hands over a clip file with the full 10
    // bytes, the NUL included.
    ASSERT_EQ(g_executes.size(), 2u);
    for (size_t i = 0; i < g_executes.size(); ++i) {
        EXPECT_EQ(g_executes[i].rfind("[FileMerge(\"", 0), 0u) << g_executes[i];
        EXPECT_EQ(g_executes[i].substr(g_executes[i].size() - 3), "\")]") << g_executes[i];
        EXPECT_EQ(g_clipBytes[i], bytes) << i;
    }
    EXPECT_EQ(g_pokes, std::vector<std::string>{"activate"}) << "only the call with the flag";
}

// A stand-in for the contact program that takes a contact back: CVNINFO
// answers from g_card, IMPORT takes the pokes and leaves its "create"
// unanswered until the test posts the reply.
struct Import {
    std::vector<std::string> pokes;
    std::vector<uint8_t> reply;
};
Import g_import;
LONG WINAPI ImportProc(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item, UINT16* format, void* data,
                       DWORD, DWORD, DWORD) {
    const bool import = topic && lstrcmpiA(topic, "IMPORT") == 0;
    switch (code) {
    case CVNDDE_CONNECT: return import || lstrcmpiA(topic, "CVNINFO") == 0;
    case CVNDDE_ADVISE: return import;
    // Only noted down. No reply is posted from here, which leaves the caller waiting for as long
    // as the test needs.
    case CVNDDE_POKE: g_import.pokes.push_back(item ? item : ""); return 1;
    case CVNDDE_REQUEST:
        if (!import) return CardAnswer(item, format, data);
        *static_cast<const void**>(data) = g_import.reply.data();
        // Answers on IMPORT point into g_import.reply, so the vector must stay unchanged until the
        // mail program has read it.
        return static_cast<LONG>(g_import.reply.size());
    default: return 1;
    }
}

// While a contact goes back to the contact program, which may ask its user
// first, the frame stays enabled: closing the note from outside and ending
// the program are refused, and the note's own close follows the call.
TEST_F(Automation, ANoteStaysWhileItsContactGoesBack) {
    HWND note = StartWithNote();
    ASSERT_NE(note, nullptr);
    std::optional<talk::ReplyView> r;
    static const LPCSTR topics[] = {"CVNINFO", "IMPORT"};
    // Putting a card back also needs the field types, so this card has them in addition to the
    // names and values.
    g_card = {{"fieldname", ListAnswer({"Company", "Name"})}, {"fieldinfo", ListAnswer({"Lee Tools", "Ann Lee"})},
              {"fieldtype", ListAnswer({"text", "text"})}, {"proid", std::string("1")}, {"conid", std::string("2")}};
    g_import = {};
    CVNDDESERVICE contact = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "ZCONTACT", topics, 2, ImportProc, nullptr, nullptr);
    ASSERT_NE(contact, 0u);
    using V = talk::TypedValue;
    r = Call(2, 1258, {Window(note), V::Number(0), V::String("card"), V::Number(0), V::Number(0)});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->code, talk::kDone);

    talk::CallWriter w(3, 1264);
    for (const V& a : {Window(note), V::Number(0), V::Number(0), V::String(""), V::String("")}) w.Add(a);
    r = Ask("FUNCTION", "perform", *w.Finish(), [&] {
        // The "create" poke shows that the mail program has begun the import and is now waiting
        // for its answer. The closes must arrive in that state, which is why they are sent from
        // the hook.
        ASSERT_TRUE(WaitFor([&] { return !g_import.pokes.empty(); }, 60000));
        EXPECT_EQ(g_import.pokes.front(), "create");
        // If the refused close did not end the string, NewNoteItem would open a second note, and
        // the count at the end would show it.
        Execute("[CloseMailWindow()][NewNoteItem()]");
        Execute("[MailExit()]");
        // The window's own close is treated differently from the two strings: it is put off, not
        // dropped, and shows its question once the call is over.
        PostMessageA(note, WM_CLOSE, 0, 0);
        EXPECT_TRUE(IsWindowEnabled(frame_));
        g_import.reply = {0, 0};  // no card: the import fails
        DDEPOSTADVISE(contact, "IMPORT", "return");
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kFailed);
    // The close asked meanwhile comes now, with its question.
    HWND question = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND d = FindWindowA("#32770", nullptr); d; d = FindWindowExA(nullptr, d, "#32770", nullptr))
            if (GetWindow(d, GW_OWNER) == frame_ && GetDlgItem(d, 140)) question = d;
        return question != nullptr;
    }, 30000));
    PostMessageA(question, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(note); }, 30000));
    EXPECT_TRUE(IsWindow(frame_)) << "the exit was refused";
    EXPECT_EQ(CountKind(frame_, 7), 0) << "the walk stopped at the refused close";
    DDEUNREGISTERSERVICE(contact);
    Stop();
}

// While a note's close question is open, its close asked again, the
// program's end and a close from outside open no second question and are
// refused; the answer closes the note alone.
TEST_F(Automation, ClosesAskedWhileANotesQuestionIsOpenAreRefused) {
    HWND note = StartWithNote();
    ASSERT_NE(note, nullptr);
    std::optional<talk::ReplyView> r;
    // The text makes the note unsaved, so that closing it brings up the question.
    r = Call(2, 1247, {Window(note), talk::TypedValue::String("unsaved")});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->code, talk::kDone);
    // Collects all open close questions and not just the first, because the test has to prove that
    // there is exactly one.
    auto questions = [&] {
        std::vector<HWND> out;
        for (HWND d = FindWindowA("#32770", nullptr); d; d = FindWindowExA(nullptr, d, "#32770", nullptr))
            if (GetWindow(d, GW_OWNER) == frame_ && GetDlgItem(d, 140)) out.push_back(d);
        return out;
    };
    PostMessageA(note, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return questions().size() == 1; }, 30000));
    PostMessageA(note, WM_CLOSE, 0, 0);
    PostMessageA(frame_, WM_CLOSE, 0, 0);
    Execute("[CloseMailWindow()][NewNoteItem()]");
    // Serves as a marker: once its window is there, the closes posted before it have been handled,
    // and the questions can be counted without a pause.
    Execute("[NewPhoneItem()]");  // handled after all of the above
    ASSERT_TRUE(WaitFor([&] { return ChildTitled(frame_, "New Phone Message") != nullptr; }, 30000));
    const std::vector<HWND> open = questions();
    ASSERT_EQ(open.size(), 1u) << "one question for the note";
    // The first note and the new phone message. If the string had gone on after its refused close,
    // its note would make it 3.
    EXPECT_EQ(CountKind(frame_, 7), 2) << "the walk stopped at the refused close";
    PostMessageA(open[0], WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(note); }, 30000));
    EXPECT_TRUE(IsWindow(frame_)) << "the end was refused";
    // The phone message is still open, so the answer closed only the note it was asked for.
    EXPECT_EQ(CountKind(frame_, 7), 1);
    Stop();
}

#ifdef MAIL_TEST_CONTACT_PROGRAM
// ZCONTACT.EXE on the sample database: a linked phone message takes the
// current card's fields and follows the card, a note attaches the card, and
// the end of the contact program ends the link.
TEST_F(Automation, ALinkToTheContactProgramOnTheSampleDatabaseFollowsItsCurrentCard) {
    inst_.SetProfile("Contact Manager", "iIsZoomed", "0");
    CreateDirectoryA((inst_.sharedDir() + "\\DATA").c_str(), nullptr);
    const std::string base = inst_.sharedDir() + "\\DATA\\SAMPLE";
    std::string log;
    // Builds the sample database before the contact program starts. Its output is caught and shown
    // if the tool fails.
    ASSERT_EQ(testsupport::RunCaptured("\"" + ProgramDir() + "\\MKSAMPLE.EXE\" --default --workspace \"" + base + "\"",
                                       "", &log),
              0)
        << log;
    testsupport::ProgramProcess contact;
    ASSERT_TRUE(contact.Start("ZCONTACT.EXE"));
    HWND contactFrame = nullptr;
    // Waits for a card window inside the frame, not just the frame, since the requests below ask
    // for the current card.
    ASSERT_TRUE(WaitFor([&] {
        contactFrame = FindWindowA("CvnCardFrame", nullptr);
        HWND client = contactFrame ? FindWindowExA(contactFrame, nullptr, "CvnCardMDI", nullptr) : nullptr;
        return client && FindWindowExA(client, nullptr, "CvnCard", nullptr);
    }, 60000));
    CVNDDECONV info = 0, command = 0;
    ASSERT_TRUE(WaitFor([&] { return (info = DDECONNECT(me_, 1, "ZCONTACT", "CVNINFO", 0)) != 0; }, 30000));
    ASSERT_NE(command = DDECONNECT(me_, 1, "ZCONTACT", "COMMAND", 0), 0u);
    // What the contact program shows now, asked by this process.
    auto card = [&] {
        std::vector<std::string> out;
        for (const char* item : {"FIELDINFONAME", "FIELDINFOCOMPANY", "FIELDINFOPHONE"}) {
            char t[512] = "";
            EXPECT_EQ(DDETRANSACTION(info, CVNDDE_REQUEST, item, CF_TEXT, t, sizeof t), CVNDDE_OK) << item;
            out.push_back(t);
        }
        return out;
    };
    const std::vector<std::string> first = card();
    // The company tells the first card from the second below, so an empty one would make that
    // comparison worthless.
    ASSERT_FALSE(first[1].empty()) << "the sample's first card has a company";

    Start();
    Execute("[NewPhoneItem()]");
    HWND phone = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (phone = ChildTitled(frame_, "New Phone Message")) && GetDlgItem(phone, 31); }, 30000));
    const HWND fields[] = {GetDlgItem(phone, 14), GetDlgItem(phone, 15), GetDlgItem(phone, 16)};
    HWND button = GetDlgItem(phone, 31);
    auto shown = [&] {
        std::vector<std::string> out;
        for (HWND f : fields) out.push_back(WindowText(f));
        return out;
    };
    PostMessageA(phone, WM_COMMAND, 31, 0);
    ASSERT_TRUE(WaitFor([&] { return Caption(button) == "Unlin&k"; }, 30000));
    EXPECT_TRUE(WaitFor([&] { return shown() == first; }, 30000)) << shown()[0] << "/" << shown()[1];

    std::string next = "[NextRecord()]";
    ASSERT_EQ(DDETRANSACTION(command, CVNDDE_EXECUTE, "", CF_TEXT, next.data(), static_cast<DWORD>(next.size() + 1)),
              CVNDDE_OK);
    std::vector<std::string> second;
    // The execute returns before the move to the next record must have taken effect, so the
    // contact program is asked until the company differs. Only then are the fields of the phone
    // message compared.
    ASSERT_TRUE(WaitFor([&] { return (second = card())[1] != first[1]; }, 30000));
    EXPECT_TRUE(WaitFor([&] { return shown() == second; }, 30000)) << shown()[1] << " for " << second[1];

    // The current card as a note's contact attachment.
    Advise("FUNCTION", "return");
    auto r = Call(1, 1108, {});
    ASSERT_TRUE(r);
    HWND note = reinterpret_cast<HWND>(static_cast<UINT_PTR>(NumberOf(*r)));
    r = Call(2, 1258, {Window(note), talk::TypedValue::Number(0), talk::TypedValue::String("Card"),
                       talk::TypedValue::Number(0), talk::TypedValue::Number(0)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);
    const std::string attached = inst_.root() + "\\card.txt";
    r = Call(3, 1263, {Window(note), talk::TypedValue::Number(0), talk::TypedValue::String(attached)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);
    std::ifstream in(attached, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // Looks for the company as a whole value between ": " and the line end, so the test does not
    // depend on the field names of the sample.
    EXPECT_NE(text.find(": " + second[1] + "\r\n"), std::string::npos) << text;

    // Put back, the card becomes a new record of the database.
    auto records = [&] {
        char t[64] = "";
        DDETRANSACTION(info, CVNDDE_REQUEST, "norecs", CF_TEXT, t, sizeof t);
        // An unanswered request leaves the text empty, which counts as 0 records; the check for
        // more than 0 below catches that.
        return std::atoi(t);
    };
    const int before = records();
    ASSERT_GT(before, 0);
    r = Call(4, 1264, {Window(note), talk::TypedValue::Number(0), talk::TypedValue::Number(0),
                       talk::TypedValue::String(""), talk::TypedValue::String("")});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);
    EXPECT_TRUE(WaitFor([&] { return records() == before + 1; }, 30000)) << records() << " after " << before;

    // This process closes its own conversations first, so that they are out of the way when the
    // contact program is told to end.
    DDEDISCONNECT(info);
    DDEDISCONNECT(command);
    PostMessageA(contactFrame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(contact.Ended(30000));
    EXPECT_TRUE(WaitFor([&] { return Caption(button) == "Lin&k"; }, 30000)) << "the contact program ended";
    EXPECT_EQ(shown(), second) << "the fields keep their texts";
}
#endif

// A copy of the mail program and its libraries whose speller knows only
// `words`; the folder, "" when it could not be made.
std::string FolderWithWordList(const std::string& root, const std::string& words) {
    const std::string to = root + "\\SPELLING", from = ProgramDir();
    // Also fails when the folder exists already, so it can be made once under a given root.
    if (!CreateDirectoryA(to.c_str(), nullptr)) return "";
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((from + "\\*.DLL").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return "";
    bool ok = true;
    // After the first failed copy the && skips the rest, while the loop still runs to the end of
    // the search. The result is "" if any copy failed.
    do ok = ok && CopyFileA((from + "\\" + found.cFileName).c_str(), (to + "\\" + found.cFileName).c_str(), FALSE);
    while (FindNextFileA(h, &found));
    FindClose(h);
    ok = ok && CopyFileA((from + "\\ZMAIL.EXE").c_str(), (to + "\\ZMAIL.EXE").c_str(), FALSE);
    // The temporary stream is closed at the end of this statement, so the word list is complete
    // before the program starts from the folder.
    std::ofstream(to + "\\CVNSPELL.DIC", std::ios::binary) << words;
    return ok ? to : "";
}

// The speller's dialog of a process: its top-level window with the word box.
HWND SpellerOf(DWORD process) {
    struct Find { DWORD process; HWND found; } f{process, nullptr};
    // The callback is a plain function and captures nothing, so the process id and the result
    // travel through the pointer in LPARAM. Returning FALSE after the first match ends the
    // enumeration.
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Find*>(p);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == f->process && IsWindowVisible(w) && GetDlgItem(w, CVNSPELL_WORD)) f->found = w;
            return f->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// The check from a macro: the first and the last word are checked, single
// letters pass unchecked, and Change All changes the later occurrences
// too. The word list holds no single letters, and "zyxq", which no real
// list knows.
TEST_F(Automation, TheSpellingCheckWorksThroughTheTextAgainstItsWordList) {
    const std::string folder = FolderWithWordList(inst_.root(), "the\r\nzyxq\r\nand\r\ndog\r\nword\r\n");
    ASSERT_FALSE(folder.empty());
    Start(folder);
    Advise("FUNCTION", "return");
    auto r = Call(1, 1108, {});
    ASSERT_TRUE(r);
    HWND note = reinterpret_cast<HWND>(static_cast<UINT_PTR>(NumberOf(*r)));
    // Of the nine words, "teh" appears twice, "x" and "a" are single letters missing from the
    // list, and "wrod" is the last word. "zyxq" passes only if the list of this folder is the one
    // in use.
    r = Call(2, 1247, {Window(note), talk::TypedValue::String("teh x zyxq and teh dog a wrod")});
    ASSERT_TRUE(r);
    r = Call(3, 1272, {Window(note)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kDone);
    const DWORD pid = GetProcessId(mail_.handle());
    HWND speller = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (speller = SpellerOf(pid)) != nullptr; }, 30000));
    struct Step { const char* shown; const char* replacement; WPARAM command; };
    // 2201 changes all occurrences, 2200 the present one. After "teh" is changed everywhere, the
    // next word shown must be "wrod": a stop at the second "teh", at "x" or at "a" would fail the
    // wait.
    const Step steps[] = {{"teh", "the", 2201}, {"wrod", "word", 2200}};
    for (const Step& s : steps) {
        EXPECT_TRUE(WaitFor([&] { return WindowText(GetDlgItem(speller, CVNSPELL_WORD)) == s.shown; }, 30000))
            << WindowText(GetDlgItem(speller, CVNSPELL_WORD)) << " for " << s.shown;
        // The replacement is set before the command is posted, since the command takes whatever
        // the field then holds. The commands go to the note, not to the speller's dialog.
        SendMessageTimeoutA(GetDlgItem(speller, CVNSPELL_REPLACEMENT), WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(s.replacement), SMTO_NORMAL, 5000, nullptr);
        PostMessageA(note, WM_COMMAND, s.command, 0);
    }
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(speller); }, 30000)) << "the end of the text ends the check";
    EXPECT_EQ(WindowText(GetDlgItem(note, 21)), "the x zyxq and the dog a word");
}

// Without a running program the hand-off waits in the mailbox and runs at
// the start of the program it launched.
TEST_F(Automation, AHandOffWithoutTheProgramRunsAtItsStart) {
    // A mail program left running would take the hand-off itself, and the start from the mailbox
    // would not be tested.
    ASSERT_EQ(FindWindowA("ZmailWClass", nullptr), nullptr);
    ASSERT_NE(CREATEWORLD(nullptr, "", 1), 0u);
    EXPECT_TRUE(COMPOSE_MAILITEM(nullptr, 0, 4));
    DESTROYWORLD(nullptr);
    ASSERT_TRUE(WaitFor([&] { return (frame_ = FindWindowA("ZmailWClass", nullptr)) != nullptr; }, 60000));
    EXPECT_TRUE(WaitFor([&] { return CountKind(frame_, 8) == 1; }, 60000)) << "a merge note";
    // The hand-off launched this program, not mail_, so Stop cannot wait for its process. The end
    // is seen by the frame's disappearance.
    PostMessageA(frame_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return FindWindowA("ZmailWClass", nullptr) == nullptr; }, 30000));
}

// A stand-in for the contact program's RECSEL topic: "create" makes card
// 1, "first" and "next" walk a table of records, each step's 24-byte reply
// advised on "return" after the poke, "fieldinfoemail" the current
// record's address. Once the address of record `cancelAt` was asked for,
// the mail program's progress window gets a Cancel. The step to record
// `holdAt` is answered only when the test posts the reply itself.
struct RecSel {
    std::vector<std::string> addresses;
    // Index of the current record, from 0. An index equal to the number of addresses is the end of
    // the table.
    size_t at = 0;
    // Counted from 1, while holdAt is an index from 0: cancelAt 30 is the record with index 29.
    // SIZE_MAX switches either of them off.
    size_t cancelAt = SIZE_MAX;
    size_t holdAt = SIZE_MAX;
    // Set when the step is held back. It makes the hold happen once and tells the test that the
    // merge is now waiting.
    bool held = false;
    std::vector<uint8_t> reply;
    std::vector<std::string> pokes;
    std::string answer;
    CVNDDESERVICE service = 0;
    HWND poster = nullptr;
    // The result of the last connect attempt; it stays false if the mail program never tried the
    // topic.
    bool connected = false;
};
RecSel* g_recsel = nullptr;
// A private message that moves the advise out of the poke: the poster window handles it when the
// thread pumps next, after the callback has returned.
constexpr UINT kPostReturn = WM_APP + 7;

// A step's answer: byte 6 marks the end, and a record carries four words of 1, its number at 16
// and its contact number at 20, low byte first. Index 0 gives record 100 and contact 1100. At the
// end everything after byte 6 stays zero.
std::vector<uint8_t> StepReply(bool end, uint32_t record) {
    std::vector<uint8_t> r(24, 0);
    r[0] = 1;
    r[6] = end ? 1 : 0;
    if (!end) {
        r[8] = r[10] = r[12] = r[14] = 1;
        std::memcpy(&r[16], &record, 4);
        const uint32_t contact = record + 1000;
        std::memcpy(&r[20], &contact, 4);
    }
    return r;
}

LRESULT CALLBACK PosterProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Checks g_recsel first, because a message may still be waiting after TearDown has cleared it.
    if (msg == kPostReturn && g_recsel) {
        DDEPOSTADVISE(g_recsel->service, "RECSEL", "return");
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

LONG WINAPI RecSelProc(CVNDDESERVICE, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item, UINT16* format, void* data,
                       DWORD, DWORD, DWORD) {
    RecSel& r = *g_recsel;
    const std::string name = item ? item : "";
    switch (code) {
    // The assignment is intended: the answer to the connect is also kept for the test that expects
    // no contact at all.
    case CVNDDE_CONNECT: return r.connected = lstrcmpiA(topic, "RECSEL") == 0;
    case CVNDDE_ADVISE: return lstrcmpiA(name.c_str(), "return") == 0;
    case CVNDDE_POKE:
        r.pokes.push_back(name);
        if (lstrcmpiA(name.c_str(), "create") == 0) {
            r.reply = {1, 0};
        } else if (lstrcmpiA(name.c_str(), "first") == 0 || lstrcmpiA(name.c_str(), "next") == 0) {
            // "first" goes back to index 0 and "next" moves on by one. With an empty table the
            // very first step already reports the end.
            r.at = lstrcmpiA(name.c_str(), "first") == 0 ? 0 : r.at + 1;
            r.reply = StepReply(r.at >= r.addresses.size(), 100 + static_cast<uint32_t>(r.at));
        } else {
            return 1;  // destroy: no reply
        }
        // The reply is already stored when the step is held, so the test releases the merge by
        // posting kPostReturn and need not build anything.
        if (r.at == r.holdAt && !r.held) {
            r.held = true;
            return 1;
        }
        PostMessageA(r.poster, kPostReturn, 0, 0);
        return 1;
    case CVNDDE_REQUEST:
        if (lstrcmpiA(name.c_str(), "return") == 0) {
            *static_cast<const void**>(data) = r.reply.data();
            return static_cast<LONG>(r.reply.size());
        }
        if (lstrcmpiA(name.c_str(), "fieldinfoemail") != 0 || r.at >= r.addresses.size()) return 0;
        // The Cancel is posted while the address of that record is being answered. This address
        // still counts, so cancelAt 30 gives a message to 30 recipients.
        if (r.at + 1 == r.cancelAt)
            if (HWND progress = FindWindowA("CvnToolsStatusWindow", nullptr)) PostMessageA(progress, WM_COMMAND, IDCANCEL, 0);
        r.answer = r.addresses[r.at];
        // A record without an address refuses the request, in the same way as an unknown item. The
        // merge must pass over it and go on.
        if (r.answer.empty()) return 0;
        *format = CF_TEXT;
        *static_cast<const void**>(data) = r.answer.c_str();
        return static_cast<LONG>(r.answer.size() + 1);
    default: return 1;
    }
}

class MergeSend : public Automation {
protected:
    void SetUp() override {
        Automation::SetUp();
        // Set before the service is registered, as RecSelProc uses the pointer without a check.
        g_recsel = &recsel_;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PosterProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MergeSendPoster";
        RegisterClassA(&wc);
        // A message-only window, never shown, whose one task is to receive kPostReturn on this
        // thread.
        recsel_.poster = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        static const LPCSTR topics[] = {"RECSEL"};
        recsel_.service = DDEREGISTERSERVICE(GetModuleHandleA(nullptr), "ZCONTACT", topics, 1, RecSelProc, nullptr, nullptr);
        ASSERT_NE(recsel_.service, 0u);
    }
    void TearDown() override {
        // The service goes before the pointer is cleared, so no callback can arrive that finds it
        // null.
        DDEUNREGISTERSERVICE(recsel_.service);
        DestroyWindow(recsel_.poster);
        g_recsel = nullptr;
        Automation::TearDown();
    }
    // A merge note with the subject, its window.
    HWND OpenNote(const std::string& subject) {
        // Counted first, so that the wait is for one more merge note and an earlier one is not
        // taken for the new one.
        const int before = CountKind(frame_, 8);
        Execute("[MailMerge()]");
        HWND note = nullptr;
        WaitFor([&] {
            if (CountKind(frame_, 8) <= before) return false;
            for (HWND c : Children(frame_))
                if (SendMessageA(c, 1081, 0, 0) == 8 && GetDlgItem(c, 13)) note = c;
            return note != nullptr;
        }, 30000);
        if (note && !subject.empty())
            SendMessageA(GetDlgItem(note, 13), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(subject.c_str()));
        return note;
    }
    RecSel recsel_;
};

// Every address goes in batches of 51; the merge note closes after 515
// without a box; records without an address are passed over; a Cancel
// sends what was gathered.
TEST_F(MergeSend, SendsTheSelectionsAddressesInBatchesOf51) {
    Start();
    struct Case {
        const char* subject;
        std::vector<std::string> addresses;
        size_t cancelAt;
        std::vector<std::string> batches;  // B's Inbox: "subject:To entries"
    };
    std::vector<std::string> all(120, "B"), none(120, ""), some(120, "");
    // Every second record has an address, the even indexes, which makes 60 of 120.
    for (size_t i = 0; i < some.size(); i += 2) some[i] = "B";
    // 120 addresses make 51 + 51 + 18, and 60 make 51 + 9. Without any address nothing is sent,
    // yet the merge still counts as done. The batches are listed in text order, as InboxRecipients
    // sorts them.
    const std::vector<Case> cases = {
        {"all", all, SIZE_MAX, {"all:18", "all:51", "all:51"}},
        {"none", none, SIZE_MAX, {}},
        {"some", some, SIZE_MAX, {"some:51", "some:9"}},
        {"cancel", all, 30, {"cancel:30"}},
    };
    // B's Inbox grows from case to case, so the number to wait for adds up: 3, 3, 5 and 6. The
    // lines of the current case are then picked by their subject.
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        recsel_.addresses = c.addresses;
        recsel_.cancelAt = c.cancelAt;
        recsel_.pokes.clear();
        HWND note = OpenNote(c.subject);
        ASSERT_NE(note, nullptr);
        // 233 on the frame starts the merge for the active note.
        PostMessageA(frame_, WM_COMMAND, 233, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(note); }, 120000)) << "515: sent, the note closes";
        EXPECT_EQ(FindWindowA("#32770", "Mail Manager"), nullptr) << "no result box";
        ASSERT_FALSE(recsel_.pokes.empty());
        EXPECT_EQ(recsel_.pokes.front(), "create");
        // "create" and "destroy" frame the run in each case, also after a Cancel, so the card made
        // for the selection is removed again.
        EXPECT_EQ(recsel_.pokes.back(), "destroy");
        seen += c.batches.size();
        std::vector<std::string> inbox = InboxRecipients("B", seen), mine;
        for (const std::string& line : inbox)
            if (line.rfind(std::string(c.subject) + ":", 0) == 0) mine.push_back(line);
        EXPECT_EQ(mine, c.batches);
        EXPECT_EQ(FindWindowA("CvnToolsStatusWindow", nullptr), nullptr) << "the progress window went";
    }
    EXPECT_TRUE(IsWindowEnabled(frame_));
    Stop();
}

// An empty selection and a missing contact program end with their texts;
// the note stays open.
TEST_F(MergeSend, AnEmptySelectionOrNoContactProgramIsReported) {
    Start();
    struct Case {
        bool contactRuns;
        const char* text;
    };
    // The case with a running contact program comes first, because the service is not registered
    // again after it has been taken away.
    const Case cases[] = {
        {true, "Failed to access record in the Contact Manager"},
        {false, "Could not establish link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        recsel_.addresses.clear();
        recsel_.pokes.clear();
        if (!c.contactRuns) DDEUNREGISTERSERVICE(recsel_.service);
        HWND note = OpenNote("");
        ASSERT_NE(note, nullptr);
        PostMessageA(frame_, WM_COMMAND, 233, 0);
        HWND box = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (box = FindWindowA("#32770", "Mail Manager")) != nullptr; }, 60000));
        EXPECT_NE(FindWindowExA(box, nullptr, "Static", c.text), nullptr);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, 30000));
        EXPECT_TRUE(IsWindow(note));
        if (c.contactRuns) {
            // The first step already reports the end, so no "next" follows, but the card is still
            // destroyed.
            EXPECT_EQ(recsel_.pokes, (std::vector<std::string>{"create", "first", "destroy"}));
        }
        // 234 closes the message window, which the failed merge has left open.
        PostMessageA(note, WM_COMMAND, 234, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(note); }, 30000));
    }
    Stop();
}

// While the merge waits on the contact program, closing its note from
// outside is refused: the macro call fails, and the command string's walk
// stops. The merge then runs to its end and the note closes after it.
TEST_F(MergeSend, TheNoteOutlivesCloseCommandsWhileItsMergeWaits) {
    Start();
    Advise("FUNCTION", "return");
    recsel_.addresses = std::vector<std::string>(60, "B");
    // Indexes 0 to 19 are answered, and the step to index 20 is left open, in the middle of the
    // first batch of 51.
    recsel_.holdAt = 20;
    HWND note = OpenNote("held");
    ASSERT_NE(note, nullptr);
    PostMessageA(frame_, WM_COMMAND, 233, 0);
    ASSERT_TRUE(WaitFor([&] { return recsel_.held; }, 60000));
    Execute("[CloseMailWindow()][NewNoteItem()]");
    // 1185 closes a window by macro. The failed answer shows that DDE calls are still served while
    // the merge waits, and that this one was refused and not queued.
    auto r = Call(1, 1185, {Window(note)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kFailed);
    PostMessageA(note, WM_CLOSE, 0, 0);  // its own close waits for the merge
    r = Call(2, 1185, {Window(note)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kFailed);
    EXPECT_TRUE(IsWindow(note));
    EXPECT_EQ(CountKind(frame_, 7), 0) << "the walk stopped at the refused close";
    // Releases the held step. The merge goes on through all 60 addresses, so both batches arrive
    // complete in spite of the closes.
    PostMessageA(recsel_.poster, kPostReturn, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(note); }, 120000));
    ASSERT_FALSE(recsel_.pokes.empty());
    EXPECT_EQ(recsel_.pokes.back(), "destroy");
    EXPECT_EQ(InboxRecipients("B", 2), (std::vector<std::string>{"held:51", "held:9"}));
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_EQ(FindWindowA("#32770", "Mail Manager"), nullptr);
    Stop();
}

// MergeSendMailItem answers done only when the merge sent (515).
TEST_F(MergeSend, TheMacroCallAnswersTheMergesResult) {
    Start();
    Advise("FUNCTION", "return");
    recsel_.addresses = std::vector<std::string>(3, "B");
    struct Case {
        bool contactRuns;
        uint16_t code;
    };
    // Ordered so that the contact program is taken away only for the last case.
    const Case cases[] = {{true, talk::kDone}, {false, talk::kFailed}};
    uint16_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contactRuns);
        if (!c.contactRuns) DDEUNREGISTERSERVICE(recsel_.service);
        HWND note = OpenNote("answer");
        ASSERT_NE(note, nullptr);
        talk::CallWriter w(id++, 1120);
        w.Add(Window(note));
        auto r = Ask("FUNCTION", "perform", *w.Finish(), [&] {
            if (c.contactRuns) return;
            // The failed merge puts up its box and is answered here, in the hook, before the wait
            // for the reply starts.
            HWND box = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (box = FindWindowA("#32770", "Mail Manager")) != nullptr; }, 60000));
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->code, c.code);
        if (c.contactRuns) {
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(note); }, 60000)) << "515 closes the note";
        } else {
            EXPECT_TRUE(IsWindow(note));
            PostMessageA(note, WM_COMMAND, 234, 0);
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(note); }, 30000));
        }
    }
    Stop();
}

// Without the send right 233 does nothing and the macro call is refused;
// the contact program is never asked (the greyed menu is checked in the
// frame's own tests).
TEST_F(MergeSend, WithoutTheSendRightNothingIsAsked) {
    testsupport::RightsWords noSend = testsupport::AllRights();
    // The fourth word holds the send right. The user is added and signed in before Start, so the
    // program comes up with these rights.
    noSend[3] = 0;
    inst_.AddUser("C", "Carl", noSend);
    inst_.SignInAs("C");
    recsel_.addresses = std::vector<std::string>(10, "B");
    Start();
    HWND note = OpenNote("");
    ASSERT_NE(note, nullptr);
    PostMessageA(frame_, WM_COMMAND, 233, 0);
    Advise("FUNCTION", "return");
    auto r = Call(1, 1120, {Window(note)});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, talk::kFailed);
    EXPECT_TRUE(IsWindow(note));
    EXPECT_FALSE(recsel_.connected);
    EXPECT_TRUE(recsel_.pokes.empty());
    PostMessageA(note, WM_COMMAND, 234, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(note); }, 30000));
    Stop();
}

}  // namespace
