// HALVORIXOWNER under Wine: dialog codes, input notices with their record,
// the parent's answers, values and drawing by the parent.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::Expected;
using testsupport::RecordingParent;

namespace {

// Creates owner controls under a recording parent, sends them messages directly, and compares what
// the parent was told with what the control returned. The fixture keeps the record behind an input
// notice as it arrives, so that Records() can read it afterwards, and answers notices with zero
// except for a key press, which gets answer_. Told() compares the control's own notices in order,
// system ones left out. Tests call parent_.Clear() before a step to drop what earlier steps
// produced.
constexpr int kId = 340;

// The control's own WM_PARENTNOTIFY notices; the system's notices of child
// creation and destruction left out.
bool OwnNotice(WPARAM w) { return LOWORD(w) != WM_CREATE && LOWORD(w) != WM_DESTROY; }
// The input notices, which carry a record.
bool InputNotice(WPARAM w) { return OwnNotice(w) && w != OWNERN_CREATE && w != OWNERN_DESTROY; }

Expected Notice(WPARAM code) { return {WM_PARENTNOTIFY, code}; }

class OwnerTest : public ::testing::Test {
protected:
    // The window class comes from the library, so it has to be loaded before Make() is called; the
    // handle is not kept and the library stays loaded.
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        // The filter limits the copying to notices whose lParam leads to a record; creation and
        // destruction notices have none to read.
        parent_.KeepBytes(WM_PARENTNOTIFY, sizeof(OwnerNotifyRecord), [](WPARAM w, LPARAM) { return InputNotice(w); });
        parent_.SetReply(WM_PARENTNOTIFY, [this](HWND, UINT, WPARAM w, LPARAM) -> LRESULT {
            // answer_ is read when the notice arrives, so a test can change it after the control
            // was made. Mouse and size notices get 0 whatever it holds.
            return w == WM_KEYDOWN ? answer_ : 0;
        });
    }
    HWND Make(DWORD style) { return parent_.CreateChild(OWNER_CLASS, "", style, 5, 5, 60, 30, kId); }
    ::testing::AssertionResult Told(const std::vector<Expected>& want) const {
        return parent_.Matches(want, [](const testsupport::RecordedMessage& m) {
            return m.msg == WM_PARENTNOTIFY && OwnNotice(m.wParam);
        });
    }
    // The records of the input notices, in order.
    std::vector<OwnerNotifyRecord> Records() const {
        std::vector<OwnerNotifyRecord> out;
        for (const auto& m : parent_.Messages(WM_PARENTNOTIFY)) {
            OwnerNotifyRecord r;
            // A notice whose bytes cannot be read is skipped, so the result may be shorter than
            // the list of notices; check its size before indexing.
            if (InputNotice(m.wParam) && m.Read(&r)) out.push_back(r);
        }
        return out;
    }

    RecordingParent parent_;
    LRESULT answer_ = 0;
};

TEST_F(OwnerTest, DialogCodeIsTheLowWordOfTheStyle) {
    // 0x81 is 0x80 (DLGC_WANTCHARS) plus 0x01 (DLGC_WANTARROWS), so the style comes back unchanged
    // as the dialog code. A zero style gives DLGC_STATIC instead.
    HWND wants = Make(0x81);
    EXPECT_EQ(SendMessageA(wants, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_WANTARROWS);
    HWND plain = Make(0);
    EXPECT_EQ(SendMessageA(plain, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(OwnerTest, InputReachesTheParentWithTheRecord) {
    HWND owner = Make(0);
    EXPECT_TRUE(Told({Notice(OWNERN_CREATE), Notice(WM_SIZE)}));  // the creation's own size message
    EXPECT_EQ(SendMessageA(owner, OWNER_SETVALUE, 0, 77), 0);
    // Setting returns the value held before: 0 for a new control, then 77 when 78 replaces it.
    EXPECT_EQ(SendMessageA(owner, OWNER_SETVALUE, 0, 78), 77);
    EXPECT_EQ(SendMessageA(owner, OWNER_GETVALUE, 0, 0), 78);
    parent_.Clear();
    SendMessageA(owner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    SendMessageA(owner, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    SendMessageA(owner, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 1));
    EXPECT_TRUE(Told({Notice(OWNERN_LBUTTONDOWN), Notice(WM_LBUTTONUP), Notice(OWNERN_RBUTTONDOWN)}));
    std::vector<OwnerNotifyRecord> records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, kId);
    EXPECT_EQ(records[0].window, owner);
    EXPECT_EQ(records[0].value, 78u);
    EXPECT_EQ(records[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(records[0].lParam, MAKELPARAM(3, 4));
    // The parent's answer to a key notice is the control's result.
    answer_ = 1;
    EXPECT_EQ(SendMessageA(owner, WM_KEYDOWN, VK_F5, 0), 1);
    EXPECT_EQ(Records().back().wParam, static_cast<WPARAM>(VK_F5));
    // A size change is told after the words are updated.
    parent_.Clear();
    SetWindowPos(owner, nullptr, 0, 0, 90, 40, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(Told({Notice(WM_SIZE)}));
    // Calling back() on an empty vector is undefined, so the test stops here if no record came.
    ASSERT_FALSE(Records().empty());
    EXPECT_EQ(Records().back().lParam, MAKELPARAM(90, 40));
    parent_.Clear();
    DestroyWindow(owner);
    EXPECT_TRUE(Told({Notice(OWNERN_DESTROY)}));
}

TEST_F(OwnerTest, TheParentDrawsIt) {
    HWND owner = Make(0);
    SendMessageA(owner, OWNER_SETVALUE, 0, 9);
    parent_.Clear();
    SendMessageA(owner, OWNER_REDRAW, 0, 0);
    SendMessageA(owner, WM_SETFOCUS, 0, 0);
    // The redraw message and the focus change each give one draw request, with the control's id as
    // wParam.
    EXPECT_TRUE(parent_.Matches({{WM_DRAWITEM, kId}, {WM_DRAWITEM, kId}}, testsupport::MessagesOf({WM_DRAWITEM})));
    auto draws = parent_.Messages(WM_DRAWITEM);
    ASSERT_EQ(draws.size(), 2u);
    DRAWITEMSTRUCT first = {}, second = {};
    ASSERT_TRUE(draws[0].Read(&first));
    ASSERT_TRUE(draws[1].Read(&second));
    EXPECT_EQ(first.CtlType, 0u);
    EXPECT_EQ(first.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(first.itemData, 9u);
    // The rectangle is the client area of the 60 by 30 control from Make(), so a change of size
    // there has to be followed here.
    EXPECT_EQ(first.rcItem.right, 60);
    EXPECT_EQ(first.rcItem.bottom, 30);
    EXPECT_EQ(second.itemAction, static_cast<UINT>(ODA_FOCUS));
}

}  // namespace
