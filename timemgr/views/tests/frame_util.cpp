// The time manager's test fixture (frame_util.h).
#include "timemgr/views/tests/frame_util.h"

#include <fstream>

#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "testsupport/testsupport.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/planner.h"

namespace ztimetest {

namespace {

// The message box and help callbacks get no fixture pointer, so they reach the running test
// through this. It is set in SetUp and cleared in TearDown; while it is null they record nothing.
FrameTest* g_current = nullptr;

// Answers each box with OK at once, so none waits for a user. A missing text is kept as an empty
// string, so the number of boxes stays right.
int CALLBACK AnswerBoxes(const CvnMsgShown* shown, void*) {
    if (g_current) g_current->boxes_.push_back(shown->text ? shown->text : "");
    return IDOK;
}

BOOL CVNAPI RecordHelp(HWND, const char*, UINT command, ULONG_PTR data) {
    if (g_current) g_current->help_.push_back({command, data});
    return TRUE;
}

// Dispatches what is still queued but drops WM_QUIT, which would otherwise end the message loop of
// the next test in this process.
void DrainQuit() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message != WM_QUIT) DispatchMessageA(&m);
}

}  // namespace

// Window classes last as long as the process, so the static makes the registration run once and
// keeps its result for later tests.
bool RegisterClassesOnce() {
    static bool registered = timemgr::FrameRegisterPlannerClasses(GetModuleHandleA(nullptr));
    return registered;
}

// Takes over as listener and remembers the previous one, which the destructor puts back. Nested
// logs must therefore end in reverse order.
EventLog::EventLog() : before_(timemgr::MacroEvents().SetListener(this)) {}
EventLog::~EventLog() { timemgr::MacroEvents().SetListener(before_); }

bool EventLog::EventAnnounced(const std::vector<uint8_t>& block) {
    auto e = talk::ReadEvent(block);
    // A block that cannot be read counts as 0, so it still shows up in the comparison.
    numbers.push_back(e ? e->event : 0);
    return true;
}

bool MakeCalendar(const std::string& base, const char* description) {
    HAPPDB h = CREATE_APPOINT(base.c_str(), description, "", "");
    if (!h) return false;
    // The new calendar comes back open; left so, it would appear in OpenCalendars.
    CLOSE_APPOINT(h);
    return true;
}

void SetCalendarVersion(const std::string& base, uint16_t version) {
    // Opening for both reading and writing keeps the existing contents. The version goes in low
    // byte first: 256 is written as 0, 1.
    std::fstream f(base + ".APP", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(cvnappdb::CalendarHeader::Version::offset);
    const char bytes[2] = {static_cast<char>(version & 0xFF), static_cast<char>(version >> 8)};
    f.write(bytes, 2);
}

std::vector<std::string> OpenCalendars() {
    std::vector<std::string> open;
    // Tries the handles 1 to 399 and keeps those that have a file name. The last four characters,
    // ".APP", are cut off to match the paths the tests build.
    for (HAPPDB h = 1; h < 400; ++h) {
        char path[cvnappdb::kPathMax];
        if (APPOINT_FNAME(h, path)) open.push_back(std::string(path).substr(0, std::string(path).size() - 4));
    }
    return open;
}

void FrameTest::SetUp() {
    ASSERT_TRUE(RegisterClassesOnce());
    g_current = this;
    CvnMsgSetScript(AnswerBoxes, nullptr);
    SETWINHELPPROC(RecordHelp);
    diary_ = inst_.sharedDir() + "\\WORK";
    ASSERT_TRUE(MakeCalendar(diary_, "Work"));
    inst_.SetProfile("Time Manager", "DefaultDiary", diary_);
    inst_.SetProfile("Time Manager", "ToolbarName", inst_.root() + "\\ANNA.ATB");
    inst_.SetProfile("Time Manager", "AnniversaryPath", inst_.root() + "\\CORVANE.ANN");
    inst_.SetProfile("Time Manager", "WindowMaximised", "0");
}

void FrameTest::TearDown() {
    // A test may already have destroyed the frame. The scripts stay in place until the queue is
    // drained, so a late box is still answered.
    HWND f = timemgr::Planner().frame;
    if (f && IsWindow(f)) DestroyWindow(f);
    timemgr::FrameExitInstance(GetModuleHandleA(nullptr));
    DrainQuit();
    CvnMsgSetScript(nullptr, nullptr);
    SETWINHELPPROC(nullptr);
    g_current = nullptr;
}

void FrameTest::Start(const testsupport::RightsWords& rights, const char* commandLine) {
    inst_.AddUser("ANNA", "Anna Berg", rights);
    inst_.SignInAs("ANNA");
    ASSERT_TRUE(timemgr::FrameInitPlannerInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL))
        << (boxes_.empty() ? "" : boxes_.back());
    // Runs before the queue is pumped, so calendars named here are open before the posted start-up
    // messages are handled.
    if (commandLine) timemgr::FrameOpenCommandLine(frame(), commandLine);
    testsupport::PumpMessages();
}

HWND FrameTest::frame() const { return timemgr::Planner().frame; }
HWND FrameTest::Active() const { return timemgr::Planner().activeCalendar; }

std::vector<HWND> FrameTest::CalendarWindows() const {
    std::vector<HWND> out;
    HWND mdi = timemgr::Planner().mdiClient;
    // Lists the MDI client's children from the top of the stacking order down, not in order of
    // creation.
    for (HWND c = mdi ? GetWindow(mdi, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

void FrameTest::InitMenu() const { SendMessageA(frame(), WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame())), 0); }

bool FrameTest::Grey(UINT id) const {
    UINT s = GetMenuState(GetMenu(frame()), id, MF_BYCOMMAND);
    // An unknown item gives -1, in which every bit is set, so without the first test it would pass
    // for grey.
    return s != static_cast<UINT>(-1) && (s & MF_GRAYED);
}

bool FrameTest::Checked(UINT id) const {
    UINT s = GetMenuState(GetMenu(frame()), id, MF_BYCOMMAND);
    return s != static_cast<UINT>(-1) && (s & MF_CHECKED);
}

std::string FrameTest::Text(HWND w) const {
    char t[256] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

}  // namespace ztimetest
