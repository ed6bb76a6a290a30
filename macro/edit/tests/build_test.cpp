// A macro built by hand in the macro manager: every statement kind put in
// with the keys and the scripted statement dialogs (a function with
// arguments, a calculation typed with digits, an operator button and a
// keypad key, If, While and Repeat branches with their Begin and End,
// Goto and Gosub to placed labels, comments, Stop, Pause, Return and a
// blank line), saved, and the file compared with one worked out by hand.
#include "macro/edit/tests/editor_fixture.h"

#include "controls/cvnctl_owner.h"
#include "macro/engine/macfile.h"

namespace zmacro::edittest {
namespace {

using namespace mtest;
using testsupport::kCtrl;
using testsupport::kShift;

Bytes Field(const std::string& text, size_t width) {
    Bytes b(width, 0);
    std::copy(text.begin(), text.end(), b.begin());
    return b;
}
Bytes U32(uint32_t v) { return cat({u16(static_cast<uint16_t>(v)), u16(static_cast<uint16_t>(v >> 16))}); }

// Selects the entry of an owner-drawn label list whose item data is `id`.
void PickLabel(testsupport::DialogControl& d, int16_t id) {
    HWND list = d.Item(IDC_LL_LIST);
    const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        if (static_cast<int16_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != id) continue;
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageA(d.hwnd(), WM_COMMAND, MAKEWPARAM(IDC_LL_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
}

// The lines of the macro, from the byte layout of code lines: variable
// Total is 1, the CVNMACRO module reference 1, labels Top 1 and Sub 2.
std::vector<Bytes> HandWorkedLines() {
    const Bytes total = expr(0, {var(':', 1)});
    return {
        line('!', cat({Field("Build", 5), {0}})),
        line('@', expr(0, {call(':', 9000, 1, {expr(0, {text(':', "Hello")}), expr(0, {text(':', "World")})})})),
        line('@', expr(1, {number(':', 12), number('+', 3), var('*', 1)})),
        line('>', branch('!', '?', 0, condition(0, '>', total, expr(0, {number(':', 100)})))),
        line('.'),
        line('>', branch('!', '*', 0, condition(0, '<', total, expr(0, {number(':', 50)})))),
        line(','),
        line('.'),
        line('>', branch('!', '#', 0, expr(0, {number(':', 3)}))),
        line(' '),
        line('.'),
        line('>', branch('<', '!', 2)),
        line('>', branch('>', '!', 1)),
        line('*'),
        line('!', cat({Field("Sub", 3), {0}})),
        line('<'),
    };
}

// The file: header, information block, counts, the module reference, the
// variable, the two labels, the line index and the code bytes.
Bytes HandWorkedFile() {
    const std::vector<Bytes> lines = HandWorkedLines();
    Bytes index, code;
    for (const Bytes& l : lines) {
        index = cat({index, U32(static_cast<uint32_t>(code.size()))});
        code = cat({code, l});
    }
    return cat({
        Field("ZWMAC Vers 1.0\x1A", 16), u16(512),
        Field("Built", 41), Field("", 61), Field("", 17),
        u16(1), u16(0), u16(2), u16(0), u16(1), u16(static_cast<uint16_t>(lines.size())),
        U32(static_cast<uint32_t>(code.size())),
        u16(1), u16(0), u16(1), Field("CVNMACRO", 9),                                    // module reference
        u16(1), u16(0), u16(4), Field("Total", 32), Field("NUMBER", 17),                 // variable
        u16(1), u16(0), u16(1), u16(0), Field("Top", 32),                                // label Top
        u16(2), u16(0), u16(1), u16(14), Field("Sub", 32),                               // label Sub
        index, code,
    });
}

TEST_F(Editor, AMacroOfEveryStatementKindBuiltWithKeysAndDialogsSavesAsWorkedOutByHand) {
    // 0: a comment (Space).
    TypeInto("Insert comment", "Build");
    Key(VK_SPACE);
    // 1: MessageBox("Hello", "World") (Ctrl+F), found by its first letters.
    std::string found;
    Expect("Insert function", [&](testsupport::DialogControl& d) {
        d.SetText(IDC_SF_SEARCH, "mes");
        const LRESULT i = SendMessageA(d.Item(IDC_SF_FUNCTIONS), LB_GETCURSEL, 0, 0);
        char name[64] = "";
        SendMessageA(d.Item(IDC_SF_FUNCTIONS), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
        found = name;
        d.Click(IDOK);
    });
    Expect("Function parameters & return value", [](testsupport::DialogControl& d) {
        EXPECT_FALSE(IsWindowEnabled(d.Item(IDC_FP_RESULT)));   // MessageBox returns nothing
        d.Click(IDC_FP_BUTTON1);
        d.Click(IDC_FP_BUTTON1 + 1);
        d.Click(IDOK);
    });
    ExpressionOf("Function parameter", IDC_EX_STRING, "Hello");
    ExpressionOf("Function parameter", IDC_EX_STRING, "World");
    Key('F', kCtrl);
    EXPECT_EQ(found, "MessageBox");

    // 2: Total := 12 + 3 x Total ('='): a new variable, then digits typed
    // into the display, the plus button, the keypad's '*' and the list.
    Expect("Store calculation result in variable", [](testsupport::DialogControl& d) {
        d.Click(IDC_VL_NEW);
        d.Click(IDOK);
    });
    Expect("New variable", [](testsupport::DialogControl& d) {
        EXPECT_TRUE(d.SelectString(IDC_VE_TYPES, "Number"));
        d.SetText(IDC_VE_NAME, "Total");
        d.Click(IDOK);
    });
    Expect("Insert calculation", [](testsupport::DialogControl& d) {
        HWND display = d.Item(IDC_EX_DISPLAY), number = d.Item(IDC_EX_NUMBER);
        SendMessageA(display, WM_CHAR, '1', 0);   // the display hands digits to the Number field
        EXPECT_EQ(GetFocus(), number);
        SendMessageA(number, WM_CHAR, '2', 0);
        d.Click(IDC_EX_PLUS);
        SendMessageA(display, WM_CHAR, '3', 0);
        SetForegroundWindow(d.hwnd());
        SetFocus(number);
        keybd_event(VK_MULTIPLY, 0, 0, 0);
        keybd_event(VK_MULTIPLY, 0, KEYEVENTF_KEYUP, 0);
        EXPECT_TRUE(testsupport::WaitFor([&] { return d.Text(IDC_EX_NUMBER).empty(); }, 5000));
        Sleep(50);
        testsupport::PumpMessages();
        EXPECT_TRUE(d.SelectString(IDC_EX_VARIABLES, "Total"));
        d.Click(IDC_EX_SELECT);
        d.Click(IDOK);
    });
    Char('=');

    // 3, 4: If (Total > 100) Begin ... End.
    auto condition = [this](int kind, int comparison, const std::string& right) {
        Expect("Insert branch", [=](testsupport::DialogControl& d) {
            d.Click(kind);
            d.Click(IDC_BR_LEFT);
            d.Click(comparison);
            d.Click(IDC_BR_RIGHT);
            d.Click(IDC_BR_BEGIN);
            d.Click(IDOK);
        });
        ExpressionVariable("Set condition expression", "Total");
        ExpressionOf("Set condition expression", IDC_EX_NUMBER, right);
        Key('B', kCtrl);
    };
    condition(IDC_BR_IF, IDC_BR_GT, "100");
    Key('E', kCtrl);
    // 5 .. 7: While (Total < 50) Begin, Pause, End.
    condition(IDC_BR_WHILE, IDC_BR_LT, "50");
    Key('A', kCtrl);
    Key('E', kCtrl);
    // 8 .. 10: Repeat (3) Begin, a blank line, End.
    Expect("Insert branch", [](testsupport::DialogControl& d) {
        d.Click(IDC_BR_REPEAT);
        d.Click(IDC_BR_COUNT);
        d.Click(IDC_BR_BEGIN);
        d.Click(IDOK);
    });
    ExpressionOf("Set number expression", IDC_EX_NUMBER, "3");
    Key('B', kCtrl);
    Key(VK_INSERT);
    Key('E', kCtrl);
    // 11, 12: a Gosub and a Goto, their labels set later; 13 .. 15: Stop,
    // the subroutine's comment and its Return.
    Expect("Insert branch", [](testsupport::DialogControl& d) {
        d.Click(IDC_BR_GOSUB);
        d.Click(IDOK);
    });
    Key('B', kCtrl);
    driver_.ExpectClick("Insert branch", IDOK);
    Key('B', kCtrl);
    Key('S', kCtrl);
    TypeInto("Insert comment", "Sub");
    Key(VK_SPACE);
    Key('R', kCtrl);
    ASSERT_EQ(Doc().line_count(), 16u);
    EXPECT_EQ(Doc().current_line, 16);

    // The labels: Top on line 0, Sub on line 14 (Ctrl+L), then Enter on the
    // Gosub and the Goto sets their labels through the label list.
    Key(VK_HOME);
    TypeInto("Label Name:", "Top");
    Key('L', kCtrl);
    for (int i = 0; i < 14; ++i) Key(VK_DOWN);
    TypeInto("Label Name:", "Sub");
    Key('L', kCtrl);
    for (int i = 0; i < 3; ++i) Key(VK_UP);
    auto setLabel = [this](int16_t id) {
        Expect("Insert branch", [](testsupport::DialogControl& d) {
            d.Click(IDC_BR_SETLABEL);
            d.Click(IDOK);
        });
        Expect("Set branch label", [id](testsupport::DialogControl& d) {
            PickLabel(d, id);
            d.Click(IDOK);
        });
        Key(VK_RETURN);
    };
    setLabel(2);   // Gosub {Sub}
    Key(VK_DOWN);
    setLabel(1);   // Goto {Top}
    EXPECT_EQ(driver_.PendingScripts(), 0u);
    EXPECT_EQ(driver_.UnexpectedCount(), 0u);
    EXPECT_EQ(Beeps(), 0u);
    EXPECT_EQ(Program().edit.keypadHook, nullptr);   // removed with the last expression dialog
    EXPECT_EQ(Program().edit.keypadUses, 0);
    EXPECT_TRUE(Shown().empty());

    // Save as (Shift+F2).
    Expect("Save macro file as", [this](testsupport::DialogControl& d) {
        d.SetText(kFileName, Path("BUILT"));
        d.SetText(kNewDescription, "Built");
        d.Click(IDOK);
    });
    driver_.ExpectClick("Macro information", IDOK);
    Key(VK_F2, kShift);
    EXPECT_EQ(driver_.PendingScripts(), 0u);
    const std::vector<Bytes> lines = HandWorkedLines();
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(LineHex(static_cast<int>(i)), hex(lines[i])) << "line " << i;
    EXPECT_EQ(hex(testsupport::Installation::ReadFileBytes(Path("BUILT.MAC"))), hex(HandWorkedFile()));
    EXPECT_FALSE(Doc().modified);
}

}  // namespace
}  // namespace zmacro::edittest
