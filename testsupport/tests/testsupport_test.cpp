// Tests of the test support itself, with a small probe control.
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testsupport;

namespace {

const char kProbeClass[] = "TestSupportProbe";
// The kProbe messages make the probe act from inside its own window procedure. A test sends one
// with SendMessageA and gets back, as the call's value, whatever the probe's own call returned.
constexpr UINT kProbeNotify = WM_USER + 1;    // sends the parent code 7 and WM_NOTIFY
constexpr UINT kProbeAsk = WM_USER + 2;       // asks the parent WM_USER+50, returns its reply
constexpr UINT kProbeMessageBox = WM_USER + 3;
constexpr UINT kProbeDialog = WM_USER + 4;
constexpr int kProbeId = 42;

// One key message as the probe got it. The modifiers are sampled while the message is being
// handled, because SendKey holds them only for the length of its sequence.
struct KeySeen {
    UINT msg;
    WPARAM key;
    bool shift, ctrl, alt;
};
// Global because ProbeProc has no access to the fixture. SetUp empties it, so the indexes in a
// test count from that test's first key.
std::vector<KeySeen> g_keys;

// Packs the notice as a standard control does: id in the low word, code in the high word, the
// control's handle in lParam. For id 42 and code 7, wParam is 0x0007002A.
void Notify(HWND hwnd, int code) {
    SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

// A dialog template in memory: caption, one static, an edit (id 10), OK, Cancel.
std::vector<WORD> DialogTemplate() {
    std::vector<WORD> t;
    // Each dialog item must start on a DWORD boundary. An odd number of WORDs so far means one
    // WORD of padding: the header takes 11 WORDs and the caption 13, so the first item starts at
    // 24 unpadded; it takes 31, so the edit is moved from 55 to 56.
    auto align = [&] { if (t.size() % 2) t.push_back(0); };
    // Widens byte by byte, which gives correct UTF-16 for ASCII text only.
    auto text = [&](const char* s) { while (*s) t.push_back(static_cast<WORD>(*s++)); t.push_back(0); };
    auto dword = [&](DWORD v) { t.push_back(LOWORD(v)); t.push_back(HIWORD(v)); };
    // DS_SETFONT is not in the style, so no point size and typeface follow the caption. Adding
    // that style means adding those fields after the caption too.
    dword(WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_SYSMENU);
    dword(0);
    // Must equal the number of item() calls below, since the system reads that many items from the
    // block.
    t.push_back(4);  // items
    t.push_back(10); t.push_back(10); t.push_back(200); t.push_back(100);
    t.push_back(0); t.push_back(0);  // no menu, default class
    text("Probe dialog");
    // Writes the fields in the order the DLGITEMTEMPLATE layout demands. The 0xFFFF before cls
    // says that a predefined class number follows in place of a class name.
    auto item = [&](DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls, const char* s) {
        align();
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        t.push_back(static_cast<WORD>(x)); t.push_back(static_cast<WORD>(y));
        t.push_back(static_cast<WORD>(cx)); t.push_back(static_cast<WORD>(cy));
        t.push_back(id);
        t.push_back(0xFFFF); t.push_back(cls);
        text(s);
        // The size of the creation data: none. It is part of the item even when zero, and the next
        // item's alignment counts it.
        t.push_back(0);
    };
    item(SS_LEFT, 5, 5, 150, 10, 0xFFFF, 0x0082, "Name of the thing:");
    item(ES_LEFT | WS_BORDER, 5, 20, 150, 12, 10, 0x0081, "");
    item(BS_DEFPUSHBUTTON, 5, 60, 50, 14, IDOK, 0x0080, "OK");
    item(BS_PUSHBUTTON, 60, 60, 50, 14, IDCANCEL, 0x0080, "Cancel");
    return t;
}

// Carries the edit's text out of the dialog, whose controls are gone when the modal call returns.
// SetUp does not empty it, so read it only after a probe dialog has ended in the same test.
std::string g_dialog_name;

// Ends with the id of the button pressed, so the value of the modal call tells OK from Cancel. The
// text is stored for both, cut to 63 characters by the buffer.
INT_PTR CALLBACK ProbeDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        char buf[64] = {};
        GetDlgItemTextA(dlg, 10, buf, sizeof buf);
        g_dialog_name = buf;
        EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// A dialog procedure that takes no command: the default action must still
// end its dialog.
INT_PTR CALLBACK DeafDialogProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kProbeNotify: {
        // SendMessageA returns only after the parent has handled the notice, so the WM_COMMAND is
        // recorded before the WM_NOTIFY below.
        Notify(hwnd, 7);
        // Lives on this stack frame, so a test can look at it later only through the copy the
        // parent keeps.
        NMHDR nm = {hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), 99};
        SendMessageA(GetParent(hwnd), WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
        return 0;
    }
    case kProbeAsk:
        return SendMessageA(GetParent(hwnd), WM_USER + 50, wParam, lParam);
    case kProbeMessageBox:
        return MessageBoxA(hwnd, "Delete the thing?", "Probe", MB_YESNOCANCEL | MB_ICONQUESTION);
    case kProbeDialog: {
        // The template must outlive the modal call below, which returns only when the dialog has
        // ended.
        auto t = DialogTemplate();
        return DialogBoxIndirectParamA(GetModuleHandleA(nullptr),
                                       reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), hwnd,
                                       wParam ? DeafDialogProc : ProbeDialogProc, 0);
    }
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
        // GetKeyState is negative when the key is down, as the high bit of its result is set.
        g_keys.push_back({msg, wParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                          GetKeyState(VK_MENU) < 0});
        return 0;
    case WM_PRINTCLIENT: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // FillRect leaves out the right and bottom edges, so the box covers x 10 to 19 and y 10 to
        // 14: 50 pixels, the number the canvas test counts.
        RECT box = {10, 10, 20, 15};
        FillRect(dc, &box, red);
        DeleteObject(red);
        return 0;
    }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Each test gets a new parent and probe, so replies, kept-byte rules and records do not carry over
// from one test to the next.
class TestSupport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ProbeProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kProbeClass;
        RegisterClassA(&wc);
    }
    void SetUp() override {
        probe_ = parent_.CreateChild(kProbeClass, "", 0, 0, 0, 100, 40, kProbeId);
        ASSERT_NE(probe_, nullptr);
        // Creating a child sends the parent WM_PARENTNOTIFY, which it records by default. Without
        // this, the tests' message counts and indexes would be off.
        parent_.Clear();
        g_keys.clear();
    }
    RecordingParent parent_;
    HWND probe_ = nullptr;
};

TEST_F(TestSupport, RecordsCommandsAndNotificationsInOrder) {
    SendMessageA(probe_, kProbeNotify, 0, 0);
    EXPECT_TRUE(parent_.Matches({
        Expected::Command(kProbeId, 7, reinterpret_cast<LPARAM>(probe_)),
        {WM_NOTIFY, kProbeId},
    }));
    NMHDR nm = {};
    // The probe's own NMHDR went out of scope when its handler returned; this reads the parent's
    // copy.
    ASSERT_TRUE(parent_.messages()[1].Read(&nm)) << "the NMHDR is kept";
    EXPECT_EQ(nm.code, 99u);
    EXPECT_EQ(nm.hwndFrom, probe_);
    ASSERT_TRUE(parent_.LastCommand());
    EXPECT_EQ(parent_.LastCommand()->id, kProbeId);
    EXPECT_EQ(parent_.LastCommand()->code, 7);
    EXPECT_EQ(parent_.CountCommands(7), 1u);
    EXPECT_EQ(parent_.CountCommands(7, kProbeId + 1), 0u);
    // Messages below WM_USER that are not of the recorded kinds stay out.
    SendMessageA(parent_.hwnd(), WM_GETTEXTLENGTH, 0, 0);
    EXPECT_EQ(parent_.messages().size(), 2u);
    // A filter picks what the table is compared with.
    SendMessageA(parent_.hwnd(), WM_COMMAND, MAKEWPARAM(kProbeId + 1, 7), 0);
    // Three messages are recorded by now. The filter drops the WM_NOTIFY and the command from id
    // 43, leaving one to compare.
    EXPECT_TRUE(parent_.Matches({Expected::Command(kProbeId, 7)}, testsupport::NoticesOf(kProbeId)));
    EXPECT_TRUE(parent_.Matches({}, testsupport::NoticesOf(kProbeId, {8})));
    EXPECT_TRUE(parent_.Matches({{WM_NOTIFY}}, testsupport::MessagesOf({WM_NOTIFY})));
}

TEST_F(TestSupport, SequenceMismatchNamesTheEntry) {
    SendMessageA(probe_, kProbeNotify, 0, 0);
    auto wrong = parent_.Matches({Expected::Command(kProbeId, 8)});
    ASSERT_FALSE(wrong);
    std::string text = wrong.message();
    EXPECT_NE(text.find("differs at entry 0"), std::string::npos) << text;
    EXPECT_NE(text.find("code 8"), std::string::npos) << text;
    EXPECT_NE(text.find("WM_NOTIFY"), std::string::npos) << text;
    // The only entry matches the first message, but two were recorded, so the length alone makes
    // this fail.
    EXPECT_FALSE(parent_.Matches({Expected::Command(kProbeId, 7)}));  // too short
}

TEST_F(TestSupport, RepliesByMessageAndByCommandCode) {
    EXPECT_EQ(SendMessageA(probe_, kProbeAsk, 0, 0), 0);
    parent_.SetReply(WM_USER + 50, 1234);
    EXPECT_EQ(SendMessageA(probe_, kProbeAsk, 0, 0), 1234);
    parent_.SetReply(WM_USER + 50, [](HWND, UINT, WPARAM w, LPARAM l) -> LRESULT {
        return static_cast<LRESULT>(w) + l;
    });
    EXPECT_EQ(SendMessageA(probe_, kProbeAsk, 5, 6), 11);
    parent_.SetCommandReply(9, 77);
    parent_.SetReply(WM_COMMAND, 55);
    // Code 9 has a reply of its own, which wins although the general WM_COMMAND reply was set
    // later; code 10 falls back to 55.
    EXPECT_EQ(SendMessageA(parent_.hwnd(), WM_COMMAND, MAKEWPARAM(1, 9), 0), 77);
    EXPECT_EQ(SendMessageA(parent_.hwnd(), WM_COMMAND, MAKEWPARAM(1, 10), 0), 55);
    parent_.ClearReplies();
    EXPECT_EQ(SendMessageA(probe_, kProbeAsk, 5, 6), 0);
}

TEST_F(TestSupport, KeepsWhatPointersInLParamShowed) {
    // A control that passes a block in WM_COMMAND's lParam for code 5 only.
    parent_.KeepBytes(WM_COMMAND, 6, [](WPARAM w, LPARAM) { return HIWORD(w) == 5; });
    WORD notice[3] = {1, 0x1234, 0};
    SendMessageA(parent_.hwnd(), WM_COMMAND, MAKEWPARAM(3, 5), reinterpret_cast<LPARAM>(notice));
    // Here lParam is a window handle, not an address. The condition given to KeepBytes keeps the
    // parent from reading 6 bytes through it.
    SendMessageA(parent_.hwnd(), WM_COMMAND, MAKEWPARAM(3, 6), reinterpret_cast<LPARAM>(probe_));
    notice[1] = 0;  // the sender's block changes afterwards
    ASSERT_EQ(parent_.messages().size(), 2u);
    WORD kept[3] = {};
    ASSERT_TRUE(parent_.messages()[0].Read(&kept));
    EXPECT_EQ(kept[1], 0x1234);
    EXPECT_TRUE(parent_.messages()[1].bytes.empty());
    const WORD shown[3] = {1, 0x1234, 0};
    EXPECT_TRUE(parent_.Matches({Expected::Command(3, 5).Pointing(shown), Expected::Command(3, 6)}));
    // Pointing copies the block when it is called, so this entry expects the changed value 0 and
    // must not match the kept 0x1234.
    auto wrong = parent_.Matches({Expected::Command(3, 5).Pointing(notice), Expected::Command(3, 6)});
    ASSERT_FALSE(wrong);
    // The bytes appear in memory order, low byte first: 1 is 01 00 and 0x1234 is 34 12.
    EXPECT_NE(std::string(wrong.message()).find("[01 00 34 12 00 00]"), std::string::npos) << wrong.message();
    const char text[] = "payload";
    COPYDATASTRUCT cd = {42, sizeof text, const_cast<char*>(text)};
    SendMessageA(parent_.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd));
    const RecordedMessage& m = parent_.messages().back();
    // The size sent counts the terminating null, so the last kept byte is dropped before
    // comparing.
    EXPECT_EQ(m.copy_data_code, 42u);
    EXPECT_EQ(std::string(m.bytes.begin(), m.bytes.end() - 1), "payload");
}

TEST_F(TestSupport, MessageNames) {
    EXPECT_EQ(MessageName(WM_COMMAND), "WM_COMMAND");
    EXPECT_EQ(MessageName(WM_USER + 12), "WM_USER+12");
    EXPECT_EQ(MessageName(WM_CTLCOLORSTATIC), "WM_CTLCOLORSTATIC");
}

TEST_F(TestSupport, ScriptedMessageBoxIsRecordedAndAnswered) {
    // The driver must exist before the box comes up, since it hooks window creation. The send
    // below blocks until the box is closed, so the script has to be queued first.
    DialogDriver driver;
    driver.ExpectClick("Probe", IDNO);
    EXPECT_EQ(SendMessageA(probe_, kProbeMessageBox, 0, 0), IDNO);
    ASSERT_EQ(driver.shown().size(), 1u);
    const ShownDialog& box = driver.shown()[0];
    EXPECT_EQ(box.caption, "Probe");
    EXPECT_TRUE(box.HasStatic("Delete the thing?"));
    EXPECT_TRUE(box.HasButton(IDYES));
    EXPECT_TRUE(box.HasButton(IDNO));
    EXPECT_TRUE(box.HasButton(IDCANCEL));
    EXPECT_TRUE(box.scripted);
    EXPECT_EQ(driver.PendingScripts(), 0u);
}

TEST_F(TestSupport, UnexpectedBoxesAreClosedAndCounted) {
    DialogDriver driver;
    EXPECT_EQ(SendMessageA(probe_, kProbeMessageBox, 0, 0), IDCANCEL);
    EXPECT_EQ(SendMessageA(probe_, kProbeDialog, 0, 0), IDCANCEL);
    ASSERT_EQ(driver.shown().size(), 2u);
    EXPECT_EQ(driver.UnexpectedCount(), 2u);
    EXPECT_EQ(driver.shown()[1].caption, "Probe dialog");
    EXPECT_EQ(driver.shown()[1].closed_with, IDCANCEL);
    // A dialog that ignores the Cancel command is ended all the same.
    EXPECT_EQ(SendMessageA(probe_, kProbeDialog, 1, 0), IDCANCEL);
    EXPECT_EQ(driver.UnexpectedCount(), 3u);
}

TEST_F(TestSupport, ScriptFillsAndClicksADialog) {
    DialogDriver driver;
    std::string seen_caption;
    // Runs while the send below is still blocked in the modal dialog, so capturing locals by
    // reference works. The text has to be set before the click, because the dialog reads its edit
    // on IDOK.
    driver.Expect("Probe dialog", [&](DialogControl& d) {
        seen_caption = d.Caption();
        d.SetText(10, "Widget");
        d.Click(IDOK);
    });
    EXPECT_EQ(SendMessageA(probe_, kProbeDialog, 0, 0), IDOK);
    EXPECT_EQ(seen_caption, "Probe dialog");
    EXPECT_EQ(g_dialog_name, "Widget");
    ASSERT_EQ(driver.shown().size(), 1u);
    EXPECT_TRUE(driver.shown()[0].HasStatic("Name of the thing:"));
    EXPECT_EQ(driver.UnexpectedCount(), 0u);
}

TEST_F(TestSupport, CanvasReadsWhatTheWindowPrinted) {
    Canvas canvas(100, 40);
    // The canvas starts in its fill colour, so a spot the window left unpainted would not pass for
    // white.
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 0, 255));
    canvas.PrintClient(probe_);
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(19, 14), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(20, 14), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(100, 0), CLR_INVALID);
    EXPECT_EQ(canvas.Count(RGB(255, 0, 0)), 50);
    RECT half = {0, 0, 15, 40};
    // The half ends before x 15, so it holds 5 of the box's 10 columns: 5 by 5 is 25. The next
    // check finds the same 25 non-white pixels, so nothing there was left in the fill colour.
    EXPECT_EQ(canvas.Count(half, RGB(255, 0, 0)), 25);
    EXPECT_EQ(canvas.CountOther(half, RGB(255, 255, 255)), 25);
    canvas.Paint([](HDC dc) { SetPixel(dc, 50, 30, RGB(1, 2, 3)); });
    EXPECT_EQ(canvas.Pixel(50, 30), RGB(1, 2, 3));
}

TEST_F(TestSupport, KeysCarryTheModifierState) {
    SendKey(probe_, VK_DOWN, kShift | kCtrl);
    TypeText(probe_, "aB");
    SendKey(probe_, 'X', kAlt);
    // VK_DOWN makes no character and gives 2 messages (0 and 1), 'a' gives 3 (2 to 4), 'B' gives 3
    // (5 to 7), and Alt+X gives 2 (8 and 9).
    ASSERT_EQ(g_keys.size(), 10u);
    EXPECT_EQ(g_keys[0].msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(g_keys[0].key, static_cast<WPARAM>(VK_DOWN));
    EXPECT_TRUE(g_keys[0].shift && g_keys[0].ctrl && !g_keys[0].alt);
    EXPECT_EQ(g_keys[2].msg, static_cast<UINT>(WM_KEYDOWN));   // 'a'
    EXPECT_FALSE(g_keys[2].shift);
    EXPECT_EQ(g_keys[3].msg, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(g_keys[3].key, static_cast<WPARAM>('a'));
    EXPECT_TRUE(g_keys[6].shift);                               // 'B' holds Shift
    EXPECT_EQ(g_keys[6].key, static_cast<WPARAM>('B'));
    EXPECT_EQ(g_keys[8].msg, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_TRUE(g_keys[8].alt);
    // The former state is back afterwards.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    // Bits 30 and 31 are the previous key state and the transition state; a key-up message has
    // both set.
    EXPECT_EQ(KeyLParam('A', true, false) & (static_cast<LPARAM>(3) << 30), static_cast<LPARAM>(3) << 30);
}

TEST_F(TestSupport, WaitForPumpsPostedMessages) {
    // A posted message only waits in the queue. The parent records it once WaitFor dispatches it.
    PostMessageA(parent_.hwnd(), WM_USER + 9, 1, 2);
    EXPECT_TRUE(WaitFor([&] { return parent_.Count(WM_USER + 9) == 1; }));
    // A condition that never holds must end by the time limit, here kept to 20 ms so the test
    // stays quick.
    EXPECT_FALSE(WaitFor([] { return false; }, 20));
}

}  // namespace
