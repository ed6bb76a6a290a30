// CVNWORLD.DLL under Wine: sign-in, users and rights, the shared profile,
// folders, docking status, launching, the launch menu and bar, history
// events and the alarm timer, within one program and between two.
#include <windows.h>

#include <functional>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

constexpr int kPasswordEdit = 1301;  // the password edit of CVNDLG's password dialog

using testsupport::ProgramDir;

using testsupport::AllRights;
using testsupport::Installation;
using testsupport::NoRights;

// --- password prompt script ---------------------------------------------------

std::vector<std::string> g_answers;  // "" entry = cancel
// Counts each call of ScriptedPrompt, also those that end in a cancel or find no answer left, so
// one prompt too many shows in the number.
int g_asked = 0;
std::string g_askedLogin;

// Stands in for the password dialog. Each call takes the first entry off g_answers; an empty list
// acts like a cancel, so an unexpected prompt ends the sign-in instead of waiting for a person.
BOOL CALLBACK ScriptedPrompt(HWND, LPCSTR login, LPCSTR, LPSTR password, int size) {
    ++g_asked;
    g_askedLogin = login;
    if (g_answers.empty()) return FALSE;
    std::string a = g_answers.front();
    g_answers.erase(g_answers.begin());
    if (a.empty()) return FALSE;
    // lstrcpynA copies at most size - 1 characters and adds the zero, so a long answer cannot run
    // past the caller's buffer.
    lstrcpynA(password, a.c_str(), size);
    return TRUE;
}

// Gives each test an Installation of its own, a scripted password prompt and a frame window to
// sign in with. Tests add users and profile values through inst_ first and call CREATEWORLD
// afterwards.
class World : public ::testing::Test {
protected:
    void SetUp() override {
        g_answers.clear();
        g_asked = 0;
        CVNSETPASSWORDPROMPT(ScriptedPrompt);
        frame_ = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    }
    // A failed ASSERT leaves a test before its own DESTROYWORLD, so the loop signs out until no
    // user is left. The frame is passed to DESTROYWORLD and therefore has to be destroyed after
    // the loop. The prompt is global to the process and is taken out again for the tests that
    // follow.
    void TearDown() override {
        while (CURRENT_USER() != 0) DESTROYWORLD(frame_);
        DestroyWindow(frame_);
        CVNSETPASSWORDPROMPT(nullptr);
    }
    // Returns the raw bytes of the users file as a string, so that a test can search it for
    // password text.
    std::string UsersFileText() {
        auto b = Installation::ReadFileBytes(inst_.usersPath());
        return std::string(b.begin(), b.end());
    }
    Installation inst_;
    HWND frame_ = nullptr;
};

// With no users added, the first sign-in creates one from the sign-in name: "desk" is stored as
// "DESK", gets all bits in each rights word and is not asked for a password. The lookup ignores
// case, and the count of worlds goes back to 0 after the sign-out.
TEST_F(World, FirstStartMakesTheDesktopUserWithEveryRight) {
    inst_.SignInAs("desk");
    ASSERT_NE(CREATEWORLD(frame_, "", 1), 0u);
    int32_t me = CURRENT_USER();
    ASSERT_NE(me, 0);
    char login[CVNWORLD_LOGIN_SIZE], full[CVNWORLD_FULLNAME_SIZE];
    ASSERT_TRUE(GETUSER(login, full));
    EXPECT_STREQ(login, "DESK");
    UserRightsRecord r;
    ASSERT_TRUE(USER_RIGHTS(me, &r));
    for (uint16_t w : r.words) EXPECT_EQ(w, 0xFFFF);
    EXPECT_EQ(g_asked, 0);
    EXPECT_EQ(FIND_USER("desk"), me);
    EXPECT_EQ(COUNTWORLDS(), 1);
    DESTROYWORLD(frame_);
    EXPECT_EQ(CURRENT_USER(), 0);
    EXPECT_EQ(COUNTWORLDS(), 0);
}

TEST_F(World, WithoutANameTheDesktopUserSignsIn) {
    char desk[256];
    DWORD size = sizeof desk;
    ASSERT_TRUE(GetUserNameA(desk, &size));
    // Builds the expected login as the first eight characters with a code above 32, in upper case:
    // "Anna Maria" would give "ANNAMARI". The full name is expected to be the desktop name
    // unchanged.
    std::string want;
    for (char c : std::string(desk)) {
        if (want.size() == 8) break;
        if (static_cast<unsigned char>(c) > 32) want += static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    ASSERT_NE(CREATEWORLD(frame_, "", 1), 0u);
    char login[CVNWORLD_LOGIN_SIZE], full[CVNWORLD_FULLNAME_SIZE];
    ASSERT_TRUE(GETUSER(login, full));
    EXPECT_EQ(std::string(login), want);
    EXPECT_STREQ(full, desk);
}

// The counterpart of the first start: as soon as the users file holds somebody, an unknown name
// gets 0 from CREATEWORLD instead of a new user.
TEST_F(World, AnUnknownUserIsNotSignedIn) {
    inst_.AddUser("ANNA", "Anna", AllRights());
    inst_.SignInAs("BOB");
    EXPECT_EQ(CREATEWORLD(frame_, "", 1), 0u);
    EXPECT_EQ(CURRENT_USER(), 0);
    EXPECT_EQ(FIND_USER("BOB"), 0);  // and none was made for it
}

TEST_F(World, PasswordIsAskedAndChecked) {
    inst_.AddUser("ANNA", "Anna Berg", NoRights(), "tulip7");
    inst_.SignInAs("ANNA");
    // The cases run one after the other on the same installation, so the last one also shows that
    // earlier refusals do not lock the user out. The wrong answers include one that differs only
    // in case and one that lacks the last character.
    struct Case {
        std::vector<std::string> answers;
        bool signedIn;
        int asked;
    } cases[] = {
        {{"wrong", "Tulip7", "tulip"}, false, 3},  // three wrong tries
        {{""}, false, 1},                          // cancelled
        {{"x", "tulip7"}, true, 2},
    };
    for (const Case& c : cases) {
        g_answers = c.answers;
        g_asked = 0;
        UINT w = CREATEWORLD(frame_, "", 1);
        EXPECT_EQ(w != 0, c.signedIn);
        // In the first case the list holds exactly three answers. A fourth prompt would find it
        // empty but still be counted, so 3 proves that the sign-in stopped by itself.
        EXPECT_EQ(g_asked, c.asked);
        EXPECT_EQ(g_askedLogin, "ANNA");
        if (w) DESTROYWORLD(frame_);
    }
    // The users file keeps no password text.
    EXPECT_EQ(UsersFileText().find("tulip7"), std::string::npos);
}

TEST_F(World, WithoutAnInstalledPromptThePasswordDialogAsks) {
    std::string dlg = ProgramDir() + "\\CVNDLG.DLL";
    if (GetFileAttributesA(dlg.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "CVNDLG.DLL not built";
    inst_.AddUser("ANNA", "Anna Berg", NoRights(), "tulip7");
    inst_.SignInAs("ANNA");
    // Takes out the prompt that SetUp installed; otherwise ScriptedPrompt would answer and the
    // dialog would not appear.
    CVNSETPASSWORDPROMPT(nullptr);
    testsupport::DialogDriver driver;
    // Both answers are typed into the same dialog: the first OK with a wrong password must leave
    // it open. That is why the check below expects one dialog shown and not two.
    driver.Expect("Sign in", [](testsupport::DialogControl& d) {
        d.SetText(kPasswordEdit, "tulip");
        d.Click(IDOK);
        d.SetText(kPasswordEdit, "tulip7");
        d.Click(IDOK);
    });
    ASSERT_NE(CREATEWORLD(frame_, "", 1), 0u);
    ASSERT_EQ(driver.shown().size(), 1u);
    EXPECT_TRUE(driver.shown()[0].StaticContains("Anna Berg"));
    DESTROYWORLD(frame_);

    // Three wrong answers end the dialog and the sign-in.
    driver.Expect("Sign in", [&](testsupport::DialogControl& d) {
        // The three wrong answers are a change of case, an empty field and one character too many.
        for (const char* typed : {"Tulip7", "", "tulip77"}) {
            d.SetText(kPasswordEdit, typed);
            d.Click(IDOK);
        }
    });
    EXPECT_EQ(CREATEWORLD(frame_, "", 1), 0u);
    EXPECT_EQ(CURRENT_USER(), 0);
    // No script may be left over. This shows that the second sign-in did open the dialog and was
    // not refused before it.
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(World, PasswordsAreStoredOnlyAsHashes) {
    // No users exist yet, so ADMIN becomes the first user with every right and may add others. It
    // has no password either, which the check on me further down relies on.
    inst_.SignInAs("ADMIN");
    ASSERT_NE(CREATEWORLD(frame_, "", 1), 0u);
    int32_t me = CURRENT_USER();
    UserRecord rec = {};
    lstrcpyA(rec.login, "carl");
    lstrcpyA(rec.fullName, "Carl Dahl");
    lstrcpyA(rec.password, "rose42");
    UserRightsRecord rights = {};
    rights.words[0] = 0x0400;
    int32_t carl = ADD_USER(&rec, &rights);
    ASSERT_NE(carl, 0);
    EXPECT_EQ(UsersFileText().find("rose42"), std::string::npos);

    UserRecord back;
    ASSERT_TRUE(READ_USER(carl, &back));
    EXPECT_STREQ(back.login, "CARL");
    // READ_USER hands out an empty password and reports only through hasPassword that there is
    // one. A record that is read and written back unchanged therefore carries an empty password,
    // which WRITE_USER has to take as no change.
    EXPECT_STREQ(back.password, "");
    EXPECT_EQ(back.hasPassword, 1);
    EXPECT_TRUE(CHECK_USER_PASSWORD(carl, "rose42"));
    EXPECT_FALSE(CHECK_USER_PASSWORD(carl, "rose4"));
    EXPECT_TRUE(USER_HASPASSWORD(carl));
    EXPECT_FALSE(USER_HASPASSWORD(me));

    // A new password through WRITE_USER; an empty one keeps the password.
    lstrcpyA(back.password, "daisy9");
    lstrcpyA(back.fullName, "Carl D.");
    ASSERT_TRUE(WRITE_USER(&back));
    EXPECT_TRUE(CHECK_USER_PASSWORD(carl, "daisy9"));
    back.password[0] = 0;
    ASSERT_TRUE(WRITE_USER(&back));
    EXPECT_TRUE(CHECK_USER_PASSWORD(carl, "daisy9"));
    // The last WRITE_USER carried the full name along with an empty password, so this shows that
    // the name is kept while the password stays as it was.
    char full[CVNWORLD_FULLNAME_SIZE];
    ASSERT_TRUE(USER_FULLNAME(carl, full));
    EXPECT_STREQ(full, "Carl D.");
    // The file is read again after the change, to search for the old password as well as the new
    // one.
    std::string file = UsersFileText();
    EXPECT_EQ(file.find("daisy9"), std::string::npos);
    EXPECT_EQ(file.find("rose42"), std::string::npos);

    // Removing the password.
    ASSERT_TRUE(SET_USER_PASSWORD(carl, ""));
    EXPECT_FALSE(USER_HASPASSWORD(carl));
    // For a user without a password the question succeeds without calling the prompt. g_asked is
    // still 0 for the whole test, since ADMIN signed in without one too.
    EXPECT_TRUE(ASK_USER_PASSWORD(frame_, carl));
    EXPECT_EQ(g_asked, 0);
}

// ANNA signs in with no rights and tries each way to change users: adding one, raising her own
// rights, and clearing, deleting or overwriting BOB. Reading his record is allowed, which is how
// she gets a filled record to try WRITE_USER with.
TEST_F(World, OnlyAUserWithTheRightManagesOthers) {
    int32_t anna = inst_.AddUser("ANNA", "Anna", NoRights());
    int32_t bob = inst_.AddUser("BOB", "Bob", NoRights(), "pw");
    inst_.SignInAs("ANNA");
    ASSERT_NE(CREATEWORLD(frame_, "", 1), 0u);
    UserRecord rec = {};
    lstrcpyA(rec.login, "EVE");
    EXPECT_EQ(ADD_USER(&rec, nullptr), 0);
    UserRightsRecord all;
    for (auto& w : all.words) w = 0xFFFF;
    EXPECT_FALSE(SET_USER_RIGHTS(anna, &all));
    EXPECT_FALSE(SET_USER_PASSWORD(bob, ""));
    EXPECT_FALSE(DELETE_USER(bob));
    ASSERT_TRUE(READ_USER(bob, &rec));
    lstrcpyA(rec.password, "mine");
    EXPECT_FALSE(WRITE_USER(&rec));
    // BOB's old password still works, so neither the refused clearing nor the refused write with
    // "mine" changed anything.
    EXPECT_TRUE(CHECK_USER_PASSWORD(bob, "pw"));
    // Her own password she may change.
    EXPECT_TRUE(SET_USER_PASSWORD(anna, "new1"));
    EXPECT_TRUE(CHECK_USER_PASSWORD(anna, "new1"));
}

TEST_F(World, UsersAndGroupsInFileOrder) {
    int32_t a = inst_.AddUser("ANNA", "Anna", AllRights());
    int32_t b = inst_.AddUser("BOB", "Bob", NoRights());
    int32_t c = inst_.AddUser("CARL", "Carl", NoRights());
    // The members are given as CARL, then ANNA, against both file order and alphabet, so the walk
    // below shows that a group keeps its own order.
    int32_t sales = inst_.AddGroup("SALES", "Sales team", {c, a});
    int32_t empty = inst_.AddGroup("EMPTY", "", {});
    inst_.SignInAs("anna");
    ASSERT_NE(CREATEWORLD(frame_, "", 1), 0u);

    std::vector<int32_t> ids;
    UserRecord u;
    // A walk passes the id just read to NEXT_USER and ends at 0, which is no user's id. The record
    // filled in has to belong to the id returned.
    for (int32_t id = FIRST_USER(&u); id != 0; id = NEXT_USER(id, &u)) {
        EXPECT_EQ(u.id, id);
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{a, b, c}));
    GroupRecord g;
    ASSERT_EQ(FIRST_GROUP(&g), sales);
    EXPECT_STREQ(g.text, "Sales team");
    EXPECT_EQ(NEXT_GROUP(sales, &g), empty);
    EXPECT_EQ(NEXT_GROUP(empty, &g), 0);
    EXPECT_EQ(FIND_GROUP("sales"), sales);
    EXPECT_EQ(FIRST_GROUP_MEMBER(sales), c);
    EXPECT_EQ(NEXT_GROUP_MEMBER(sales, c), a);
    EXPECT_EQ(NEXT_GROUP_MEMBER(sales, a), 0);
    EXPECT_EQ(FIRST_GROUP_MEMBER(empty), 0);
    char name[CVNWORLD_LOGIN_SIZE];
    ASSERT_TRUE(USER_NAME(b, name));
    EXPECT_STREQ(name, "BOB");
    // name still holds "BOB" from the call before. An unknown id must return FALSE and also empty
    // the buffer, so that a caller does not go on with the old name.
    EXPECT_FALSE(USER_NAME(999, name));
    EXPECT_STREQ(name, "");
    // The administrator changes membership.
    ASSERT_TRUE(ADD_GROUP_MEMBER(empty, b));
    EXPECT_FALSE(ADD_GROUP_MEMBER(empty, b));
    EXPECT_EQ(FIRST_GROUP_MEMBER(empty), b);
    // Deleting a user also takes it out of the groups: BOB was the only member of EMPTY, so the
    // walk of that group ends at once.
    ASSERT_TRUE(DELETE_USER(b));
    EXPECT_EQ(FIRST_GROUP_MEMBER(empty), 0);
}

TEST_F(World, ProfileValues) {
    inst_.SetProfile("Contact Manager", "sFontName", "Arial");
    char buf[64];
    // The return value is the number of characters copied without the closing zero: 5 for "Arial",
    // 4 for the default "HELV", and 3 when a buffer of 4 bytes has room for "Ari" only.
    EXPECT_EQ(GETCVNPROFILESTRING("Contact Manager", "sFontName", "HELV", buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Arial");
    EXPECT_EQ(GETCVNPROFILESTRING("Contact Manager", "sMissing", "HELV", buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "HELV");
    EXPECT_EQ(GETCVNPROFILESTRING("Contact Manager", "sFontName", "", buf, 4), 3);
    EXPECT_STREQ(buf, "Ari");

    ASSERT_TRUE(WRITECVNPROFILESTRING("Time Manager", "ToolbarName", "C:\\T\\ANNA.ATB"));
    // Section and key are found whatever their case. 13 is the full length of the path just
    // written.
    EXPECT_EQ(GETCVNPROFILESTRING("time manager", "toolbarname", "", buf, sizeof buf), 13);
    EXPECT_STREQ(buf, "C:\\T\\ANNA.ATB");
    ASSERT_TRUE(WRITECVNPROFILEINT("Time Manager", "DayInterval", -30));
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "DayInterval", 5), -30);
    // The default comes back whole even though it does not fit in 16 bits.
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "Missing", 123456789), 123456789);
    ASSERT_TRUE(WRITECVNPROFILESTRING("Time Manager", "Word", "abc"));
    // A value that is not a number gives the default, here 7, and not 0.
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "Word", 7), 7);
    EXPECT_TRUE(WRITECVNPROFILESTRING(nullptr, nullptr, nullptr));  // flush
    // A value can never add a line, and the installation's folders stay.
    EXPECT_FALSE(WRITECVNPROFILESTRING("Time Manager", "x", "1\r\n[Installation]\r\nSharedData=C:\\"));
    auto bytes = Installation::ReadFileBytes(inst_.profilePath());
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("SharedData=" + inst_.sharedDir()), std::string::npos);
    // The searched text ends in a carriage return, so it matches only a line that holds the bare
    // root. Without it, a real shared folder on drive C would match as well.
    EXPECT_EQ(text.find("SharedData=C:\\\r"), std::string::npos);
    // A null value removes the key. The next read uses 8 as its default where the earlier one used
    // 7, so the result can only be the new default.
    ASSERT_TRUE(WRITECVNPROFILESTRING("Time Manager", "Word", nullptr));
    EXPECT_EQ(GETCVNPROFILEINT("Time Manager", "Word", 8), 8);
}

// Checks the folders the installation gives, those taken from the shared folder by default
// (POSTOFF and GROUP), the program folder, and the docking status, which is kept between calls.
TEST_F(World, FoldersAndDockingStatus) {
    char buf[MAX_PATH];
    ASSERT_TRUE(GETCVNLOCALDATAPATH(buf, sizeof buf));
    EXPECT_STREQ(buf, inst_.localDir().c_str());
    ASSERT_TRUE(GETCVNSHAREDDATAPATH(buf, sizeof buf));
    EXPECT_STREQ(buf, inst_.sharedDir().c_str());
    ASSERT_TRUE(GETCVNPOSTOFFICEPATH(buf, sizeof buf));
    EXPECT_EQ(std::string(buf), inst_.sharedDir() + "\\POSTOFF");
    ASSERT_TRUE(GETCVNSHAREDGROUPPATH(buf, sizeof buf));
    EXPECT_EQ(std::string(buf), inst_.sharedDir() + "\\GROUP");
    ASSERT_TRUE(GETCVNPROGRAMPATH(buf, sizeof buf));
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    *strrchr(exe, '\\') = 0;
    // Compared without regard to case, since Windows paths that differ only in case name the same
    // folder.
    EXPECT_STRCASEEQ(buf, exe);
    // A folder that does not fit is refused, never cut.
    char small[8] = "xxxxxxx";
    // small is filled with x beforehand, so the empty string afterwards proves that the call
    // cleared it when it refused.
    EXPECT_FALSE(GETCVNLOCALDATAPATH(small, sizeof small));
    EXPECT_STREQ(small, "");
    // A relative folder is taken from the profile's folder.
    inst_.SetProfile("Installation", "PostOffice", "..\\mail");
    ASSERT_TRUE(GETCVNPOSTOFFICEPATH(buf, sizeof buf));
    EXPECT_EQ(std::string(buf), inst_.root() + "\\mail");

    EXPECT_EQ(CVNDOCKSTATUS(), 0);
    ASSERT_TRUE(SETCVNDOCKSTATUS(-1));
    EXPECT_EQ(CVNDOCKSTATUS(), -1);
    ASSERT_TRUE(SETCVNDOCKSTATUS(1));
    EXPECT_EQ(CVNDOCKSTATUS(), 1);
    // -1, 0 and 1 have been seen as valid by now; 2 is refused and the stored 1 stays.
    EXPECT_FALSE(SETCVNDOCKSTATUS(2));
    EXPECT_EQ(CVNDOCKSTATUS(), 1);
}

// --- launching ------------------------------------------------------------------

TEST_F(World, LaunchRefusesNamesFromOutside) {
    // The names cover a step to the parent folder, a full path, a bare name, device names with and
    // without an extension, a command with arguments, a wildcard and an empty name.
    // cvnworld_peer.EXE is started by other tests, so it is refused here for not being listed, not
    // for being absent.
    const char* names[] = {"..\\cvnworld_peer.EXE", "C:\\windows\\system32\\notepad.exe", "notepad",
                           "CON", "nul.exe", "cmd.exe /c echo", "cvnworld_peer.EXE",  // not a launch item
                           "*.exe", ""};
    for (const char* n : names) EXPECT_FALSE(CVNLAUNCH(n, "", SW_SHOWNORMAL)) << n;
    EXPECT_FALSE(CVNLAUNCH(MAKEINTRESOURCEA(7), "", SW_SHOWNORMAL));   // no such program
    EXPECT_FALSE(CVNLAUNCH(MAKEINTRESOURCEA(2), "", SW_SHOWNORMAL));   // ZWP.EXE not installed
    // This test sets no launch items, so even index 0 has nothing to start; a negative index is
    // refused as well.
    EXPECT_FALSE(LAUNCHFROMMENUUSER(0));
    EXPECT_FALSE(LAUNCHFROMMENUUSER(-1));
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// Makes a window of the given class so that a suite program seems to be running. More than one
// test uses the same class; a second registration fails, which does no harm, because the class
// from the first call is still there for CreateWindowExA.
HWND MakeFrame(const char* cls) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = cls;
    RegisterClassA(&wc);
    return CreateWindowExA(0, cls, "suite frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

TEST_F(World, ARunningProgramIsBroughtForward) {
    HWND time = MakeFrame("ZTIMEMainClass");
    // The window is minimized first, so that the later change of IsIconic shows the launch found
    // and restored this window.
    ShowWindow(time, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(time));
    EXPECT_TRUE(CVNLAUNCH(MAKEINTRESOURCEA(3), "", SW_SHOWNORMAL));
    EXPECT_FALSE(IsIconic(time));
    // By name too.
    ShowWindow(time, SW_MINIMIZE);
    EXPECT_TRUE(CVNLAUNCH("ztime", "", SW_SHOWNORMAL));
    EXPECT_FALSE(IsIconic(time));
    DestroyWindow(time);
}

TEST_F(World, LaunchItemStartsFromTheProgramDirectory) {
    std::string out = inst_.root() + "\\launched.txt";
    inst_.SetProfile("Launch Items", "Item1", "Bad|C:\\windows\\notepad.exe");
    // An item holds a label, a program name and its arguments, divided by bars. The arguments make
    // the peer run its report mode with section S and key K, and the output file proves that it
    // started.
    inst_.SetProfile("Launch Items", "Item2", "&Peer|cvnworld_peer.exe|report " + out + " S K");
    inst_.SignInAs("PEER");
    // The refused Item1 keeps its place in the count, so the peer in Item2 has index 1 and not 0.
    EXPECT_FALSE(LAUNCHFROMMENUUSER(0));  // the refused item
    ASSERT_TRUE(LAUNCHFROMMENUUSER(1));
    // LAUNCHFROMMENUUSER returns no process handle to wait on, so the test looks for the peer's
    // output file for up to 20 seconds.
    ASSERT_TRUE(testsupport::WaitFor([&] { return GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES; },
                                     20000));
    EXPECT_FALSE(LAUNCHFROMMENUUSER(2));
}

// A start the user asked for that fails names the program and the reason,
// once; a start that works, or a plain CVNLAUNCH, shows nothing.
TEST_F(World, AFailedStartNamesTheProgramAndTheReason) {
    inst_.SetProfile("Launch Items", "Item1", "&Notes|NOTES.EXE");
    testsupport::RecordingParent parent;
    LaunchBarEntry entries[] = {{2, 0}, {3, 0}};
    LaunchBarDesc desc = {100, 0, 2, entries};
    HWND bar = CREATELAUNCHBAR(GetModuleHandleA(nullptr), parent.hwnd(), 120, &desc);
    ASSERT_NE(bar, nullptr);
    // With this window program 3 counts as running while program 2 is not installed, which gives
    // each way of launching one case that works and one that fails.
    HWND time = MakeFrame("ZTIMEMainClass");
    // Buttons are 28 pixels apart from x = 2 on, and 10 more lands inside one: button 1 is clicked
    // at 2 + 28 + 10 = 40, within its span of 30 to 55. The launch needs the press and the release
    // on the same button.
    auto click = [&](int button) {
        LPARAM at = MAKELPARAM(2 + 28 * button + 10, 10);
        SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(bar, WM_LBUTTONUP, 0, at);
    };
    const std::string notInstalled = "it is not installed: its program file is not in ";
    // One row for each way to start a program. A bar click returns no result, so the bar rows
    // return the expected value themselves and are judged by the message box alone. A null message
    // means that no box may appear.
    struct Case {
        const char* what;
        std::function<BOOL()> launch;
        DWORD error;               // 0: it starts
        const char* message;       // expected start of the box's text
    } cases[] = {
        {"bar, not installed", [&] { click(0); return FALSE; }, ERROR_FILE_NOT_FOUND,
         "Unable to start Word Processor (ZWP.EXE): "},
        {"bar, running", [&] { click(1); return TRUE; }, 0, nullptr},
        {"menu, not installed", [] { return LAUNCHFROMMENU(0, 2); }, ERROR_FILE_NOT_FOUND,
         "Unable to start Word Processor (ZWP.EXE): "},
        {"menu, running", [] { return LAUNCHFROMMENU(0, 3); }, 0, nullptr},
        {"item, not installed", [] { return LAUNCHFROMMENUUSER(0); }, ERROR_FILE_NOT_FOUND,
         "Unable to start Notes (NOTES.EXE): "},
        {"no such item", [] { return LAUNCHFROMMENUUSER(5); }, ERROR_INVALID_INDEX, nullptr},
        {"by name", [&] { return CVNLAUNCHSAY(parent.hwnd(), "zwp", "", SW_SHOWNORMAL); }, ERROR_FILE_NOT_FOUND,
         "Unable to start Word Processor (ZWP.EXE): "},
        {"refused name", [&] { return CVNLAUNCHSAY(parent.hwnd(), "..\\x.exe", "", SW_SHOWNORMAL); },
         ERROR_INVALID_NAME, "Unable to start \"..\\x.exe\": it is not a program of this installation."},
        {"plain, silent", [] { return CVNLAUNCH(MAKEINTRESOURCEA(2), "", SW_SHOWNORMAL); }, ERROR_FILE_NOT_FOUND,
         nullptr},
        {"plain, unknown number", [] { return CVNLAUNCH(MAKEINTRESOURCEA(7), "", SW_SHOWNORMAL); },
         ERROR_INVALID_NAME, nullptr},
    };
    char dir[MAX_PATH];
    ASSERT_TRUE(GETCVNPROGRAMPATH(dir, sizeof dir));
    for (const Case& c : cases) {
        // A new driver for each case, so that shown() counts only the boxes of that case.
        testsupport::DialogDriver dialogs;
        SetLastError(0);
        BOOL ok = c.launch();
        // Read directly after the launch, before another call can change the last error.
        DWORD error = GetLastError();
        if (c.error == 0) {
            EXPECT_TRUE(ok) << c.what;
        } else {
            EXPECT_FALSE(ok) << c.what;
            // The bar rows are left out here: their launch happens inside a sent mouse message,
            // and the last error is not checked after it.
            if (std::string(c.what).rfind("bar", 0) != 0) {
                EXPECT_EQ(error, c.error) << c.what;
            }
        }
        if (c.message == nullptr) {
            EXPECT_TRUE(dialogs.shown().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), 1u) << c.what;
        std::string want = c.message;
        // For a missing program the table holds only the start of the text; the reason and the
        // program folder are added here, ending in a full stop. The refused name has its complete
        // text in the table.
        if (c.error == ERROR_FILE_NOT_FOUND) want += notInstalled + dir + ".";
        EXPECT_TRUE(dialogs.shown()[0].HasStatic(want)) << c.what << ": " << testing::PrintToString(dialogs.shown()[0].statics);
    }
    DestroyWindow(time);
    DestroyWindow(bar);
}

TEST_F(World, LaunchMenuHoldsProgramsSeparatorsAndItems) {
    inst_.SetProfile("Launch Items", "Item1", "&Notes|NOTES.EXE");
    inst_.SetProfile("Launch Items", "Item2", "Bad|..\\X.EXE");
    inst_.SetProfile("Launch Items", "Item3", "&Sums|SUMS.EXE");
    // Each entry starts with a command id and a program number and ends with the key text shown to
    // the right. The entry of zeros becomes a separator, and an empty key text gives a label
    // without a tab, as for the Global Clock.
    LaunchMenuEntry entries[] = {
        {1900, 2, 0, "F6"}, {1901, 3, 0, "F7"}, {1906, 4, 0, "Shift+F7"}, {0, 0, 0, nullptr},
        {1902, 5, 0, ""},   {1905, 6, 0, "Shift+F8"}, {1903, 8, 0, "F9"},
    };
    // 1920 is the id of the first launch item and 7 the number of entries. Item2 names a path
    // outside and is left out, yet its id stays reserved: Item1 gets 1920 and Item3 gets 1922.
    LaunchMenuDesc desc = {1920, 7, entries};
    HMENU menu = CREATELAUNCHMENU(0, 1, &desc);
    ASSERT_NE(menu, nullptr);
    struct Item {
        UINT id;
        const char* text;  // nullptr: separator
    } want[] = {
        {1900, "&Word Processor\tF6"}, {1901, "&Time Manager\tF7"}, {1906, "&Mail Manager\tShift+F7"},
        {0, nullptr},                  {1902, "&Global Clock"},     {1905, "&Dialer\tShift+F8"},
        {1903, "Ca&lculator\tF9"},     {0, nullptr},                {1920, "&Notes"},
        {1922, "&Sums"},
    };
    // Ten lines in all: the seven entries, a separator added before the launch items, and the two
    // items that were accepted.
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(std::size(want)));
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        // Filled anew for each item, because GetMenuItemInfoA overwrites cch with the length of
        // the text it returned.
        MENUITEMINFOA mi = {};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        mi.dwTypeData = text;
        mi.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &mi));
        if (want[i].text == nullptr) {
            EXPECT_TRUE(mi.fType & MFT_SEPARATOR) << i;
        } else {
            EXPECT_EQ(mi.wID, want[i].id) << i;
            EXPECT_STREQ(text, want[i].text) << i;
        }
    }
    DestroyMenu(menu);
}

TEST(LaunchBar, TellsTheHelpTextOfTheButtonUnderTheMouse) {
    testsupport::RecordingParent parent;
    LaunchBarEntry entries[] = {{2, 0}, {3, 0}, {4, 0}};
    // The bar is 160 pixels wide and has three buttons. The third ends at x = 2 + 56 + 25 = 83, so
    // the move to x = 150 below is on the bar but on no button.
    LaunchBarDesc desc = {160, 0, 3, entries};
    HWND bar = CREATELAUNCHBAR(GetModuleHandleA(nullptr), parent.hwnd(), 120, &desc);
    ASSERT_NE(bar, nullptr);
    RECT r;
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_EQ(r.bottom - r.top, CVNWORLD_LAUNCHBAR_HEIGHT);
    // Drops what the parent received while the bar was created, so that only the mouse moves
    // count.
    parent.Clear();
    SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(2 + 28 + 5, 10));  // the second button
    SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(2 + 28 + 6, 10));  // same button: nothing new
    SendMessageA(bar, WM_MOUSEMOVE, 0, MAKELPARAM(150, 10));         // no button
    std::vector<std::string> texts;
    for (const auto& m : parent.messages()) {
        // The help text arrives as WM_COMMAND, with the bar's id 120 in the low word of wParam and
        // a pointer to the text in lParam. Other messages to the parent are skipped.
        if (m.msg != WM_COMMAND) continue;
        EXPECT_EQ(LOWORD(m.wParam), 120);
        texts.push_back(reinterpret_cast<const char*>(m.lParam));
    }
    // Three moves give two texts: one on reaching the second button, none while staying on it, and
    // an empty one on leaving, which clears the help line.
    EXPECT_EQ(texts, (std::vector<std::string>{"Start or switch to the Time Manager", ""}));
    DestroyWindow(bar);
}

TEST(LaunchBar, PaintsRaisedButtonsAndAPressedOneSunken) {
    testsupport::RecordingParent parent;
    LaunchBarEntry entries[] = {{3, 0}, {4, 0}};
    LaunchBarDesc desc = {100, 0, 2, entries};
    HWND bar = CREATELAUNCHBAR(GetModuleHandleA(nullptr), parent.hwnd(), 120, &desc);
    ASSERT_NE(bar, nullptr);
    // Button i spans x = 2 + 28 i .. 2 + 28 i + 25, y = 2 .. height - 3.
    const int h = CVNWORLD_LAUNCHBAR_HEIGHT;
    testsupport::Canvas c(100, h);
    c.PrintClient(bar);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(c.Pixel(0, 0), face);
    // Button 0 ends at x = 27 and button 1 begins at x = 30, so x = 29 lies between them.
    EXPECT_EQ(c.Pixel(29, h / 2), face);   // gap between the buttons
    EXPECT_EQ(c.Pixel(80, h / 2), face);   // beyond the last button
    EXPECT_EQ(c.Pixel(2, 2), GetSysColor(COLOR_3DLIGHT));        // raised: light outer top-left
    EXPECT_EQ(c.Pixel(27, h - 3), GetSysColor(COLOR_3DDKSHADOW)); // dark outer bottom-right
    EXPECT_EQ(c.Pixel(30, 2), GetSysColor(COLOR_3DLIGHT));
    // The label is drawn inside the button.
    RECT inside = {4, 4, 26, h - 4};
    // The rectangle leaves out the two pixels of edge on each side, so a pixel in another colour
    // than the face can only come from the label.
    EXPECT_GT(c.CountOther(inside, face), 0);

    // Sent without a release, so the button is still held down when the bar is drawn again.
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    c.PrintClient(bar);
    EXPECT_EQ(c.Pixel(2, 2), GetSysColor(COLOR_3DSHADOW));  // sunken: shadow outer top-left
    EXPECT_EQ(c.Pixel(30, 2), GetSysColor(COLOR_3DLIGHT));  // the other stays raised
    // Released outside the button: nothing starts, it is raised again.
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(80, 10));
    // x = 80 is past the last button, which ends at 55, so this release gives up the click.
    c.PrintClient(bar);
    EXPECT_EQ(c.Pixel(2, 2), GetSysColor(COLOR_3DLIGHT));
    DestroyWindow(bar);
}

// --- alarm timer ------------------------------------------------------------------

TEST_F(World, KickStartPostsTheAlarmTimerAtOnce) {
    KICKSTARTTIMER(frame_);
    MSG m;
    // PeekMessageA does not wait, so it succeeds only if the timer message is there already and
    // not after a first interval.
    ASSERT_TRUE(PeekMessageA(&m, frame_, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(CVNWORLD_ALARMTIMER));
    // Stops the timer, so that it does not go on ticking for the frame during the rest of the
    // test.
    KillTimer(frame_, CVNWORLD_ALARMTIMER);
}

// --- two programs -----------------------------------------------------------------

struct Peer {
    PROCESS_INFORMATION pi = {};
    bool Start(const std::string& args) {
        // The program path is quoted because the folder may contain spaces; arguments with spaces
        // are quoted by the caller.
        std::string cmd = "\"" + ProgramDir() + "\\cvnworld_peer.EXE\" " + args;
        // The command line is passed as a writable copy with its own closing zero, as
        // CreateProcess takes a buffer it may change.
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back(0);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
    }
    // The exit code once it ended (pumping this thread's messages meanwhile).
    DWORD Finish() {
        DWORD code = 99;
        // Messages have to be handled while waiting: the peer may send WM_COPYDATA to a window of
        // this thread and stays blocked until it is answered. If the peer still runs after 30
        // seconds, the exit code reads as STILL_ACTIVE, which is not 0 and fails the caller's
        // check.
        testsupport::WaitFor([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 30000);
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        return code;
    }
};

// BOB is signed in here and the peer reports the same user, so the sign-in name reaches a started
// process as well. The value is written before the peer starts and read by it from the shared
// profile; then the direction is turned round.
TEST_F(World, TwoProgramsShareUsersAndProfile) {
    inst_.AddUser("ANNA", "Anna", AllRights());
    inst_.AddUser("BOB", "Bob", NoRights());
    inst_.SignInAs("BOB");
    ASSERT_NE(CREATEWORLD(frame_, "", 1), 0u);
    ASSERT_TRUE(WRITECVNPROFILESTRING("Mail Manager", "sSignature", "from one"));

    std::string out = inst_.root() + "\\peer.txt";
    Peer p;
    ASSERT_TRUE(p.Start("report " + out + " \"Mail Manager\" sSignature"));
    // The output file is read only after the peer has ended, when it is complete.
    ASSERT_EQ(p.Finish(), 0u);
    auto bytes = Installation::ReadFileBytes(out);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "user=BOB\nusers=ANNA,BOB,\nvalue=from one\n");

    // And what the other writes, this one reads.
    Peer w;
    ASSERT_TRUE(w.Start("write \"Mail Manager\" iCheckInterval 25"));
    ASSERT_EQ(w.Finish(), 0u);
    EXPECT_EQ(GETCVNPROFILEINT("Mail Manager", "iCheckInterval", 10), 25);
}

TEST_F(World, AnswerOfAnotherProcessComesBackWithTheRecord) {
    Peer time;
    ASSERT_TRUE(time.Start("answer"));
    // The peer needs time to make its window. A broadcast before that would find no frame and
    // return no answers.
    ASSERT_TRUE(testsupport::WaitFor([] { return !suitemsg::FindFrames(kProgramTimeManager).empty(); }, 20000));
    HWND peerFrame = suitemsg::FindFrames(kProgramTimeManager).front();
    uint8_t q[suitemsg::PresenceQuery::kSize] = {};
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramTimeManager);
    std::vector<suitemsg::Answer> answers = suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, 1);
    ASSERT_TRUE(answers[0].replied);
    // The peer copies the whole query into its reply, so the size has to be the same. The frame
    // handle has travelled as a number and is turned back before it is compared.
    ASSERT_EQ(answers[0].reply.size(), sizeof q);
    EXPECT_EQ(suitemsg::WindowFromWire(codec::get<suitemsg::PresenceQuery::Frame>(answers[0].reply.data())),
              peerFrame);
    EXPECT_EQ(codec::get<suitemsg::PresenceQuery::One>(answers[0].reply.data()), 1u);
    EXPECT_EQ(codec::get<suitemsg::PresenceQuery::Ready>(answers[0].reply.data()), 1u);
    // A query for the contact program goes unanswered.
    codec::put<suitemsg::PresenceQuery::Program>(q, kProgramContact);
    answers = suitemsg::Broadcast(suitemsg::kPresence, q, sizeof q);
    // The frame still receives this query, so there is one answer, but with result 0 and no reply.
    // The number of answers alone does not tell that a program is there.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].result, 0);
    EXPECT_FALSE(answers[0].replied);
    std::vector<uint8_t> ending = suitemsg::BuildProgramIdentity(kProgramContact, "ZCONTACT");
    // The peer's loop ends on this code, whichever program is named in the record. Without it the
    // peer would run into its timer and exit with 2, failing the next check.
    suitemsg::Send(peerFrame, suitemsg::kEnding, ending.data(), ending.size());
    EXPECT_EQ(time.Finish(), 0u);
}

// Three programs write 25 keys each into the same section at the same time. If one of them wrote
// back an old copy of the profile, keys of the others would vanish and read as -1 in the count.
TEST_F(World, WritesOfTwoProgramsAtOnceAreAllKept) {
    Peer a, b;
    ASSERT_TRUE(a.Start("writemany Race A 25"));
    ASSERT_TRUE(b.Start("writemany Race B 25"));
    for (int i = 1; i <= 25; ++i) WRITECVNPROFILEINT("Race", ("C" + std::to_string(i)).c_str(), i);
    // Both peers must have ended before the keys are counted; otherwise a key not yet written
    // would pass for a lost one.
    EXPECT_EQ(a.Finish(), 0u);
    EXPECT_EQ(b.Finish(), 0u);
    int missing = 0;
    for (const char* prefix : {"A", "B", "C"})
        for (int i = 1; i <= 25; ++i)
            if (GETCVNPROFILEINT("Race", (prefix + std::to_string(i)).c_str(), -1) != i) ++missing;
    EXPECT_EQ(missing, 0);
}

// Holds the last history event that ContactProc received. It is a copy, because the message's data
// is gone once the handler returns.
std::vector<uint8_t> g_received;
LRESULT CALLBACK ContactProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COPYDATA) {
        suitemsg::Received in;
        if (suitemsg::Decode(w, l, &in) && in.code == suitemsg::kHistoryEvent) {
            g_received.assign(in.data, in.data + in.size);
            return 0;
        }
    }
    return DefWindowProcA(h, m, w, l);
}

// The peer plays the contact program and writes the raw record to a file, which is compared with
// the event sent. With 1500 characters and a zero, the event is 63 + 1501 = 1564 bytes and the
// record 1570.
TEST_F(World, HistoryEventReachesTheContactProgramOfAnotherProcess) {
    inst_.SignInAs("ANNA");
    ASSERT_NE(CREATEWORLD(frame_, "", 1), 0u);
    std::string out = inst_.root() + "\\event.bin";
    Peer contact;
    ASSERT_TRUE(contact.Start("contact " + out));
    ASSERT_TRUE(testsupport::WaitFor([] { return !suitemsg::FindFrames(kProgramContact).empty(); }, 20000));

    std::string text(1500, 'h');
    std::vector<uint8_t> ev(63 + text.size() + 1, 0);
    codec::put<suitemsg::HistoryEventHeader::Record>(ev.data(), 1234);
    codec::put<suitemsg::HistoryEventHeader::Contact>(ev.data(), 56);
    codec::put<suitemsg::HistoryEventHeader::Date>(ev.data(), 726467);
    codec::put<suitemsg::HistoryEventHeader::Time>(ev.data(), 615);
    codec::put_text<suitemsg::HistoryEventHeader::User>(ev.data(), "ANNA");
    codec::put<suitemsg::HistoryEventHeader::Kind>(ev.data(), 23);
    codec::put<suitemsg::HistoryEventHeader::Program>(ev.data(), 4);
    codec::put<suitemsg::HistoryEventHeader::DataLength>(ev.data(), static_cast<uint32_t>(text.size() + 1));
    std::memcpy(ev.data() + 63, text.c_str(), text.size() + 1);
    // Not a real window. The handle is only carried along as a number, and the check below finds
    // the same 0x1234 in the record.
    HWND card = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    ASSERT_TRUE(HISTORYEVENT(card, ev.data()));
    ASSERT_EQ(contact.Finish(), 0u);

    auto got = Installation::ReadFileBytes(out);
    // Six bytes stand before the event: a two-byte 8, low byte first, and the card's handle in
    // four bytes. The event follows unchanged.
    ASSERT_EQ(got.size(), 6 + ev.size());
    EXPECT_EQ(got[0], 8);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(codec::get_u32(got.data(), 2), 0x1234u);
    EXPECT_TRUE(std::equal(ev.begin(), ev.end(), got.begin() + 6));
}

TEST_F(World, HistoryEventWithoutAContactProgramIsNotTaken) {
    // A contact frame left over from another test would take the event and turn the refusals below
    // into successes, so its absence is checked first.
    ASSERT_TRUE(suitemsg::FindFrames(kProgramContact).empty());
    // The smallest event with data: 63 bytes of header and one byte after it.
    std::vector<uint8_t> ev(63 + 1, 0);
    ev[61] = 1;
    EXPECT_FALSE(HISTORYEVENT(nullptr, ev.data()));
    EXPECT_FALSE(HISTORYEVENTTODB(std::string(200, 'D').c_str(), ev.data()));  // name too long
    EXPECT_FALSE(HISTORYEVENT(nullptr, nullptr));
}

// The roles are swapped here: this process owns the contact frame and the peer signs in and sends
// the event.
TEST_F(World, HistoryEventFromAnotherProcessArrivesWhole) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ContactProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "CvnCardFrame";
    RegisterClassA(&wc);
    HWND contact = CreateWindowExA(0, "CvnCardFrame", "contact", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                   nullptr, wc.hInstance, nullptr);
    ASSERT_NE(contact, nullptr);
    g_received.clear();
    inst_.SignInAs("ANNA");
    Peer p;
    ASSERT_TRUE(p.Start("history \"Meeting at ten\""));
    // Finish does more than wait: it handles this thread's messages, which lets ContactProc
    // receive the event while the peer is still inside HISTORYEVENT.
    ASSERT_EQ(p.Finish(), 0u);
    // Destroyed before the checks, so that a failed ASSERT does not leave a contact frame for
    // later tests to find.
    DestroyWindow(contact);
    suitemsg::HistoryRequest r;
    ASSERT_TRUE(suitemsg::ParseHistoryRequest(g_received.data(), g_received.size(), &r));
    // This 8 is the kind of the request around the event, a different field from the event's own
    // Kind, which is 21. The peer passed no card, and that arrives as 0.
    EXPECT_EQ(r.kind, 8);
    EXPECT_EQ(r.card, 0u);
    // 63 bytes of header and 15 of text: the 14 characters of "Meeting at ten" and the closing
    // zero, which the string comparison below depends on.
    ASSERT_EQ(r.eventSize, 63u + 15);
    EXPECT_EQ(codec::get<suitemsg::HistoryEventHeader::Record>(r.event), 77u);
    EXPECT_EQ(codec::get<suitemsg::HistoryEventHeader::Kind>(r.event), 21u);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.event + 63), "Meeting at ten");
}

}  // namespace
