// The tabbed-page engine and the Preferences dialog in this process, on a
// throw-away installation with the frame started.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact/card/preferencesres.h"
#include "contact/card/tabpages.h"
#include "contact/card/tests/cardfixture.h"

namespace contact {
namespace {

using cardfixture::CardsFixture;

std::vector<UINT> g_pageCalls;
INT_PTR RecordingPage(HWND, UINT msg, WPARAM, LPARAM) {
    g_pageCalls.push_back(msg);
    return 0;
}

INT_PTR CALLBACK BareDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The control's own visible flag (the test dialog itself is never shown).
bool Visible(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }

std::string TextOf(HWND w) {
    char text[128] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
}

class TabPages : public CardsFixture {
protected:
    void SetUp() override {
        CardsFixture::SetUp();
        Start();
        dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), IDD_PREFERENCES, frame_, BareDialog, 0);
        ASSERT_NE(dialog_, nullptr);
        g_pageCalls.clear();
        table_[0].proc = RecordingPage;
        table_[0].templateId = IDD_PREF_DOCKING;
        table_[1].proc = RecordingPage;
        table_[1].templateId = IDD_PREF_SEARCH;
    }
    void TearDown() override {
        DlgFreeTabPages(table_);
        if (dialog_) DestroyWindow(dialog_);
        CardsFixture::TearDown();
    }
    HWND dialog_ = nullptr;
    TabPageEntry table_[3];
};

TEST_F(TabPages, BuildsAPageAtThePlaceholderWithTheDialogsFont) {
    ASSERT_TRUE(DlgBuildTabPage(dialog_, 0, table_));
    ASSERT_TRUE(table_[0].built);
    ASSERT_EQ(table_[0].controls.size(), 18u);
    EXPECT_EQ(table_[0].texts.size(), 18u);
    HWND shared = GetDlgItem(dialog_, IDC_PREF_SHARED);
    ASSERT_EQ(shared, table_[0].controls[1]);
    EXPECT_FALSE(Visible(shared));
    EXPECT_EQ(SendMessageA(shared, WM_GETFONT, 0, 0), SendMessageA(dialog_, WM_GETFONT, 0, 0));

    RECT origin = {10, 24, 0, 0}, item = {46, 2, 146 + 46, 2 + 12};
    MapDialogRect(dialog_, &origin);
    MapDialogRect(dialog_, &item);
    RECT got;
    GetWindowRect(shared, &got);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&got), 2);
    EXPECT_EQ(got.left, origin.left + item.left);
    EXPECT_EQ(got.top, origin.top + item.top);
    EXPECT_EQ(got.right - got.left, item.right - item.left);
    EXPECT_EQ(TextOf(table_[0].controls[2]), "B&rowse...");

    // Nothing for the end row, a negative page or a missing template.
    EXPECT_FALSE(DlgBuildTabPage(dialog_, 2, table_));
    EXPECT_FALSE(DlgBuildTabPage(dialog_, -1, table_));
    TabPageEntry missing[2];
    missing[0].templateId = 4321;
    EXPECT_FALSE(DlgBuildTabPage(dialog_, 0, missing));
    EXPECT_FALSE(missing[0].built);
    EXPECT_TRUE(g_pageCalls.empty());
}

TEST_F(TabPages, HidingKeepsEditAndPlainStaticTextsAndClearsTheRest) {
    DlgShowTabPage(1, dialog_, 0, table_);
    EXPECT_EQ(g_pageCalls, std::vector<UINT>({WM_INITDIALOG}));
    HWND shared = GetDlgItem(dialog_, IDC_PREF_SHARED);
    EXPECT_TRUE(Visible(shared));
    SetWindowTextA(shared, "c:\\net\\cards.cvn");
    CheckDlgButton(dialog_, IDC_PREF_UNDOCK_MERGE, BST_CHECKED);

    DlgShowTabPage(0, dialog_, 0, table_);
    EXPECT_EQ(g_pageCalls, std::vector<UINT>({WM_INITDIALOG, kTabPageStore}));
    struct Case {
        int id;
        const char* hidden;
        const char* shown;
    };
    const Case cases[] = {
        {IDC_PREF_SHARED, "c:\\net\\cards.cvn", "c:\\net\\cards.cvn"},
        {IDC_PREF_SHARED_BROWSE, "", "B&rowse..."},
        {IDC_PREF_UNDOCK_MERGE, "", "&Merge with existing"},
        {IDC_PREF_UNDOCK_CRITERIA, "", "Edit selection criteria"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Visible(GetDlgItem(dialog_, c.id))) << c.id;
        EXPECT_EQ(TextOf(GetDlgItem(dialog_, c.id)), c.hidden) << c.id;
    }
    EXPECT_EQ(TextOf(table_[0].controls[0]), "Network");  // SS_NOPREFIX
    EXPECT_EQ(TextOf(table_[0].controls[6]), "");         // group box
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_PREF_UNDOCK_MERGE), BST_CHECKED);

    DlgShowTabPage(1, dialog_, 0, table_);
    EXPECT_EQ(g_pageCalls.size(), 2u);  // built once, initialised once
    for (const Case& c : cases) EXPECT_EQ(TextOf(GetDlgItem(dialog_, c.id)), c.shown) << c.id;
    EXPECT_EQ(TextOf(table_[0].controls[6]), "On Undocking");

    // Revealing shows a built page again; a page not built stays unbuilt.
    ShowWindow(shared, SW_HIDE);
    DlgRevealTabPage(dialog_, 0, table_);
    EXPECT_TRUE(Visible(shared));
    DlgRevealTabPage(dialog_, 1, table_);
    EXPECT_FALSE(table_[1].built);
}

TEST_F(TabPages, FreeingForgetsEveryPageSoTheNextOpeningBuildsAgain) {
    DlgShowTabPage(1, dialog_, 0, table_);
    DlgShowTabPage(0, dialog_, 0, table_);
    DlgShowTabPage(1, dialog_, 1, table_);
    ASSERT_TRUE(table_[0].built && table_[1].built);
    DlgFreeTabPages(table_);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(table_[i].built);
        EXPECT_TRUE(table_[i].controls.empty());
        EXPECT_TRUE(table_[i].texts.empty());
    }
    DlgShowTabPage(1, dialog_, -1, table_);  // no page: nothing
    DlgShowTabPage(1, dialog_, 2, table_);   // the end row: nothing
    EXPECT_FALSE(table_[2].built);
}

}  // namespace
}  // namespace contact
