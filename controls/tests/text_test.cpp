/*
 * Drives the text field as a real window from CVNCTL.DLL. Each test creates children of a
 * recording parent, sends them messages and reads back the flags, text, selection or drawn pixels.
 * The DLL has to be loaded before the first window is created, since the window class comes from
 * it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Canvas;
using testsupport::RecordingParent;

namespace {

class TextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    HWND Make(DWORD style = 0) {
        // A single-line EDIT without ES_AUTOHSCROLL takes only as much typed text as fits its
        // width, so the style is always added.
        HWND h = parent_.CreateChild(TEXT_CLASS, "", style | ES_AUTOHSCROLL, 0, 0, 200, 24, 50);
        EXPECT_NE(h, nullptr);
        return h;
    }
    static std::string Text(HWND h) {
        char text[256] = {};
        GetWindowTextA(h, text, sizeof text);
        return text;
    }
    static void Type(HWND h, const std::string& chars) {
        // The cast to BYTE keeps a character above 127 from being sign-extended into a huge
        // WPARAM.
        for (char c : chars) SendMessageA(h, WM_CHAR, static_cast<BYTE>(c), 1);
    }
    RecordingParent parent_;
};

TEST_F(TextTest, FlagsFollowTheStyleAndCanBeReplaced) {
    EXPECT_EQ(SendMessageA(Make(), TEXT_GETFLAGS, 0, 0), TEXT_RULE_NONE);
    EXPECT_EQ(SendMessageA(Make(ES_LOWERCASE), TEXT_GETFLAGS, 0, 0), TEXT_RULE_LOWER);
    EXPECT_EQ(SendMessageA(Make(ES_PASSWORD), TEXT_GETFLAGS, 0, 0), TEXT_FLAG_PASSWORD);
    HWND upper = Make(ES_UPPERCASE);
    EXPECT_EQ(SendMessageA(upper, TEXT_GETFLAGS, 0, 0), TEXT_RULE_UPPER);
    EXPECT_EQ(SendMessageA(upper, TEXT_SETFLAGS, TEXT_RULE_NUMBERS, 0), 1);
    Type(upper, "12ab-3+");
    EXPECT_EQ(Text(upper), "12-3+");
}

// In "DR.WHO. yes" the D starts the text, the W follows a period and the y a blank, so those three
// become capitals and the other letters small. "3.14e-2" loses its period and its e, leaving
// "314-2".
TEST_F(TextTest, CaseRulesOnTypedText) {
    struct Case {
        unsigned flags;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {TEXT_RULE_WORDS, "john smith", "John Smith"},
        {TEXT_RULE_WORDS, "DR.WHO. yes", "Dr.Who. Yes"},
        {TEXT_RULE_LOWER, "MiXeD", "mixed"},
        {TEXT_RULE_UPPER, "abc 1", "ABC 1"},
        {TEXT_RULE_NUMBERS, "3.14e-2", "314-2"},
        {TEXT_RULE_NONE, "MiXeD", "MiXeD"},
    };
    for (const auto& c : cases) {
        HWND h = Make();
        SendMessageA(h, TEXT_SETFLAGS, c.flags, 0);
        Type(h, c.typed);
        EXPECT_EQ(Text(h), c.shown) << c.flags << " " << c.typed;
        DestroyWindow(h);
    }
    HWND h = Make();
    SendMessageA(h, TEXT_SETFLAGS, TEXT_RULE_WORDS, 0);
    Type(h, "ab");
    {
        // The Shift state holds only inside this block; c would become small after b, and Shift
        // alone makes it C.
        testsupport::KeyboardState shift(testsupport::kShift);
        Type(h, "c");
    }
    SendMessageA(h, TEXT_SETFLAGS, TEXT_RULE_LOWER, 0);
    {
        testsupport::KeyboardState shift(testsupport::kShift);
        Type(h, "d");
    }
    EXPECT_EQ(Text(h), "AbCD");
}

TEST_F(TextTest, RestrictedEditMessages) {
    HWND h = Make();
    SetWindowTextA(h, "hello");
    EXPECT_EQ(SendMessageA(h, EM_SETSEL, 1, 2), 1);
    // EDIT itself would select everything for 0 and -1; here the selection has to stay at 1 to 2.
    EXPECT_EQ(SendMessageA(h, EM_SETSEL, 0, -1), 1);  // a negative end is ignored
    DWORD start = 0, end = 0;
    SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 2u);
    SendMessageA(h, EM_SETSEL, 0, 32767);
    SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    // EDIT cuts an end of 32767 to the length of "hello".
    EXPECT_EQ(end, 5u);
    SendMessageA(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("bye"));
    EXPECT_EQ(Text(h), "bye");
    SendMessageA(h, EM_SETMODIFY, FALSE, 0);
    EXPECT_EQ(SendMessageA(h, EM_GETMODIFY, 0, 0), 0);
    SendMessageA(h, EM_SETMODIFY, TRUE, 0);
    EXPECT_NE(SendMessageA(h, EM_GETMODIFY, 0, 0), 0);
    // The answer of 1 does not mean the style changed: edit messages the field does not pass on
    // get 1 and have no effect, as with EM_UNDO below.
    EXPECT_EQ(SendMessageA(h, EM_SETREADONLY, TRUE, 0), 1);
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & ES_READONLY, 0);
    EXPECT_EQ(SendMessageA(h, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(h, EM_UNDO, 0, 0), 1);
    EXPECT_EQ(Text(h), "bye");
    EXPECT_EQ(SendMessageA(h, WM_USER + 40, 0, 0), 1);
    EXPECT_EQ(SendMessageA(h, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    SetWindowTextA(h, "");
    SendMessageA(h, EM_LIMITTEXT, 3, 0);
    Type(h, "abcdef");
    EXPECT_EQ(Text(h), "abc");
}

// Each ring is probed at the middle of a side, away from the corners where two colours meet.
TEST_F(TextTest, DrawsASunkenFrame) {
    HWND h = Make(WS_BORDER);
    RECT wr;
    GetWindowRect(h, &wr);
    const int w = wr.right - wr.left, ht = wr.bottom - wr.top;
    Canvas canvas(w, ht);
    canvas.PrintWindow(h);
    EXPECT_EQ(canvas.Pixel(0, ht / 2), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(canvas.Pixel(w / 2, 0), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(canvas.Pixel(w - 1, ht / 2), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(w / 2, ht - 1), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(1, ht / 2), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(w / 2, 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(w - 2, ht / 2), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(canvas.Pixel(w / 2, ht - 2), RGB(0xC0, 0xC0, 0xC0));
}

}  // namespace
