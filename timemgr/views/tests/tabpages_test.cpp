// Dialog pages built from windres templates: the first show creates the
// controls at the page origin, hiding empties the texts it should, a
// second show restores them without creating anything, and a freed table
// builds its pages again.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/testsupport.h"
#include "timemgr/items/tabpages_win.h"

using namespace timemgr;

namespace {

std::vector<std::pair<int, UINT>> g_calls;  // page, message

INT_PTR PageZero(HWND, UINT msg, WPARAM, LPARAM) {
    g_calls.push_back({0, msg});
    return 1;
}
INT_PTR PageOne(HWND, UINT msg, WPARAM, LPARAM) {
    g_calls.push_back({1, msg});
    return 1;
}

INT_PTR CALLBACK HostProc(HWND dialog, UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_INITDIALOG) return FALSE;
    (*reinterpret_cast<std::function<void(HWND)>*>(lParam))(dialog);
    EndDialog(dialog, 1);
    return TRUE;
}

void RunHost(std::function<void(HWND)> steps) {
    DialogBoxParamA(GetModuleHandleA(nullptr), "PAGEHOST", nullptr, HostProc, reinterpret_cast<LPARAM>(&steps));
}

// Shown, as its own style says (the dialog itself is not shown yet).
bool Shown(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }

std::string TextOf(HWND w) {
    char t[128] = "";
    GetWindowTextA(w, t, sizeof t);
    return t;
}

int Children(HWND dialog) {
    int n = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
}

class Pages : public ::testing::Test {
protected:
    void SetUp() override {
        controls_ = LoadLibraryA("CVNCTL.DLL");  // the time field of the extended page
        ASSERT_NE(controls_, nullptr);
        g_calls.clear();
        table_[0].proc = PageZero;
        table_[0].templateId = 700;
        table_[1].proc = PageOne;
        table_[1].templateId = 701;
        table_[2].proc = PageZero;
        table_[2].templateId = 799;  // no such template
    }
    void TearDown() override { FreeLibrary(controls_); }
    HMODULE controls_ = nullptr;
    TabPageEntry table_[4];
};

}  // namespace

TEST_F(Pages, FirstShowCreatesHidingEmptiesSecondShowRestores) {
    RunHost([&](HWND d) {
        const int before = Children(d);
        DlgShowTabPage(1, d, 0, table_);
        ASSERT_TRUE(table_[0].created);
        ASSERT_EQ(table_[0].controls.size(), 6u);
        EXPECT_EQ(Children(d), before + 6);
        EXPECT_EQ(g_calls, (std::vector<std::pair<int, UINT>>{{0, WM_INITDIALOG}}));
        // Placed from the origin control, in dialog units (each mapped on
        // its own: their pixels need not add up to those of the sum).
        RECT origin = {12, 44, 0, 0}, at = {4, 4, 0, 0};
        MapDialogRect(d, &origin);
        MapDialogRect(d, &at);
        RECT r;
        GetWindowRect(GetDlgItem(d, 105), &r);
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, origin.left + at.left);
        EXPECT_EQ(r.top, origin.top + at.top);
        for (HWND c : table_[0].controls) EXPECT_TRUE(Shown(c));

        CheckDlgButton(d, 105, BST_CHECKED);
        SetDlgItemTextA(d, 106, "typed");
        SetDlgItemTextA(d, 110, "combo");
        DlgShowTabPage(0, d, 0, table_);
        EXPECT_EQ(g_calls.back(), (std::pair<int, UINT>{0, TABPAGE_STORE}));
        for (HWND c : table_[0].controls) EXPECT_FALSE(Shown(c));
        const char* hidden[] = {"", "typed", "", "Keep this", "", "combo"};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(TextOf(table_[0].controls[i]), hidden[i]) << i;
        EXPECT_EQ(IsDlgButtonChecked(d, 105), BST_CHECKED);

        std::vector<HWND> first = table_[0].controls;
        DlgShowTabPage(1, d, 0, table_);
        EXPECT_EQ(table_[0].controls, first);
        EXPECT_EQ(Children(d), before + 6);
        EXPECT_EQ(TextOf(GetDlgItem(d, 105)), "&Alarm");
        EXPECT_EQ(TextOf(GetDlgItem(d, 107)), "&Lead time:");
        EXPECT_EQ(TextOf(GetDlgItem(d, 109)), std::string("A button whose text runs on for more than sixty-three characters in all").substr(0, 63));
        EXPECT_EQ(TextOf(GetDlgItem(d, 106)), "typed");
        EXPECT_EQ(IsDlgButtonChecked(d, 105), BST_CHECKED);

        // Revealing shows the built controls and calls nothing.
        for (HWND c : table_[0].controls) ShowWindow(c, SW_HIDE);
        const size_t calls = g_calls.size();
        DlgRevealTabPage(d, 0, table_);
        for (HWND c : table_[0].controls) EXPECT_TRUE(Shown(c));
        EXPECT_EQ(g_calls.size(), calls);
    });
}

TEST_F(Pages, NeverShownPagesEmptyIndexesAndMissingTemplates) {
    RunHost([&](HWND d) {
        // Hidden before it was ever shown: built, hidden, told to store.
        DlgShowTabPage(0, d, 1, table_);
        ASSERT_TRUE(table_[1].created);
        ASSERT_EQ(table_[1].controls.size(), 2u);
        char cls[32];
        GetClassNameA(table_[1].controls[1], cls, sizeof cls);
        EXPECT_STREQ(cls, "HALVORIXTIME");
        EXPECT_FALSE(Shown(table_[1].controls[0]));
        EXPECT_EQ(g_calls, (std::vector<std::pair<int, UINT>>{{1, TABPAGE_STORE}}));
        // No page, the end row and beyond: nothing at all.
        DlgShowTabPage(1, d, -1, table_);
        DlgShowTabPage(1, d, 3, table_);
        DlgShowTabPage(1, d, 4, table_);
        DlgRevealTabPage(d, -1, table_);
        EXPECT_EQ(g_calls.size(), 1u);
        // A template that is not there: no controls, the procedure still called.
        DlgShowTabPage(1, d, 2, table_);
        EXPECT_FALSE(table_[2].created);
        EXPECT_EQ(g_calls.back(), (std::pair<int, UINT>{0, WM_INITDIALOG}));
    });
    // The next run of the dialog builds its pages again.
    DlgFreeTabPages(table_);
    EXPECT_FALSE(table_[1].created);
    EXPECT_TRUE(table_[1].controls.empty());
    RunHost([&](HWND d) {
        DlgShowTabPage(1, d, 1, table_);
        ASSERT_EQ(table_[1].controls.size(), 2u);
        EXPECT_EQ(GetParent(table_[1].controls[0]), d);
    });
}
