// HALVORIXOWNER under Wine: dialog codes, input notices with their record,
// the parent's answers, values and drawing by the parent.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "controls/cvnctl.h"
#include "testsupport/testsupport.h"

using testsupport::RecordingParent;

namespace {

constexpr int kId = 340;

struct Notice {
    WPARAM code;
    OwnerNotifyRecord record;
};

class OwnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(LoadLibraryA("CVNCTL.DLL"), nullptr); }
    void SetUp() override {
        parent_.SetReply(WM_PARENTNOTIFY, [this](HWND, UINT, WPARAM w, LPARAM l) -> LRESULT {
            if (LOWORD(w) == WM_CREATE || LOWORD(w) == WM_DESTROY) return 0;  // the system's own notices
            Notice n = {w, {}};
            if (w != OWNERN_CREATE && w != OWNERN_DESTROY && l) n.record = *OwnerNoticeOf(l);
            notices_.push_back(n);
            return w == WM_KEYDOWN ? answer_ : 0;
        });
    }
    HWND Make(DWORD style) { return parent_.CreateChild(OWNER_CLASS, "", style, 5, 5, 60, 30, kId); }

    RecordingParent parent_;
    std::vector<Notice> notices_;
    LRESULT answer_ = 0;
};

TEST_F(OwnerTest, DialogCodeIsTheLowWordOfTheStyle) {
    HWND wants = Make(0x81);
    EXPECT_EQ(SendMessageA(wants, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_WANTARROWS);
    HWND plain = Make(0);
    EXPECT_EQ(SendMessageA(plain, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(OwnerTest, InputReachesTheParentWithTheRecord) {
    HWND owner = Make(0);
    ASSERT_FALSE(notices_.empty());
    EXPECT_EQ(notices_[0].code, static_cast<WPARAM>(OWNERN_CREATE));
    EXPECT_EQ(SendMessageA(owner, OWNER_SETVALUE, 0, 77), 0);
    EXPECT_EQ(SendMessageA(owner, OWNER_SETVALUE, 0, 78), 77);
    EXPECT_EQ(SendMessageA(owner, OWNER_GETVALUE, 0, 0), 78);
    notices_.clear();
    SendMessageA(owner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    SendMessageA(owner, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    SendMessageA(owner, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 1));
    ASSERT_EQ(notices_.size(), 3u);
    EXPECT_EQ(notices_[0].code, static_cast<WPARAM>(OWNERN_LBUTTONDOWN));
    EXPECT_EQ(notices_[0].record.id, kId);
    EXPECT_EQ(notices_[0].record.window, owner);
    EXPECT_EQ(notices_[0].record.value, 78u);
    EXPECT_EQ(notices_[0].record.wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(notices_[0].record.lParam, MAKELPARAM(3, 4));
    EXPECT_EQ(notices_[1].code, static_cast<WPARAM>(WM_LBUTTONUP));
    EXPECT_EQ(notices_[2].code, static_cast<WPARAM>(OWNERN_RBUTTONDOWN));
    // The parent's answer to a key notice is the control's result.
    answer_ = 1;
    EXPECT_EQ(SendMessageA(owner, WM_KEYDOWN, VK_F5, 0), 1);
    EXPECT_EQ(notices_.back().record.wParam, static_cast<WPARAM>(VK_F5));
    // A size change is told after the words are updated.
    notices_.clear();
    SetWindowPos(owner, nullptr, 0, 0, 90, 40, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_FALSE(notices_.empty());
    EXPECT_EQ(notices_.back().code, static_cast<WPARAM>(WM_SIZE));
    EXPECT_EQ(notices_.back().record.lParam, MAKELPARAM(90, 40));
    notices_.clear();
    DestroyWindow(owner);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].code, static_cast<WPARAM>(OWNERN_DESTROY));
}

TEST_F(OwnerTest, TheParentDrawsIt) {
    HWND owner = Make(0);
    SendMessageA(owner, OWNER_SETVALUE, 0, 9);
    std::vector<DRAWITEMSTRUCT> draws;
    parent_.SetReply(WM_DRAWITEM, [&](HWND, UINT, WPARAM w, LPARAM l) -> LRESULT {
        EXPECT_EQ(w, static_cast<WPARAM>(kId));
        draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
        return TRUE;
    });
    SendMessageA(owner, OWNER_REDRAW, 0, 0);
    SendMessageA(owner, WM_SETFOCUS, 0, 0);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].CtlType, 0u);
    EXPECT_EQ(draws[0].itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(draws[0].itemData, 9u);
    EXPECT_EQ(draws[0].rcItem.right, 60);
    EXPECT_EQ(draws[0].rcItem.bottom, 30);
    EXPECT_EQ(draws[1].itemAction, static_cast<UINT>(ODA_FOCUS));
}

}  // namespace
