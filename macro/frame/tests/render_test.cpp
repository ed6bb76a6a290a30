// The macro manager's windows in this process paint whole: the frame, a
// macro window with lines in its code view, and the floating tool window.
#include <windows.h>

#include <gtest/gtest.h>

#include "macro/engine/document.h"
#include "macro/frame/frame.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "macro/frame/tests/test_frame.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace zmacro {
namespace {

// Starts the macro manager inside the test process and checks that its windows repaint completely.
// MacTestBegin must succeed before MacStartUp, because it registers the window classes and makes
// the installation the frame starts on; the pump then handles the messages left by start-up.
// TearDown runs even when SetUp fails, so MacTestEnd can be given a null frame.
class MacroRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(frametest::MacTestBegin(inst_).empty());
        frame_ = MacStartUp(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
        ASSERT_NE(frame_, nullptr);
        testsupport::PumpMessages();
    }
    void TearDown() override { frametest::MacTestEnd(frame_); }

    testsupport::Installation inst_;
    HWND frame_ = nullptr;
};

TEST_F(MacroRender, TheMacroWindowWithLinesPaintsWhole) {
    HWND window = MacFrameActiveWindow(frame_);
    ASSERT_NE(window, nullptr);
    MacroDocument& doc = *MacWindowDocument(window);
    // Each line goes in at index 0 and pushes the earlier ones down; a negative answer would mean
    // failure.
    for (int i = 0; i < 30; ++i) ASSERT_GE(MacDocInsertLine(doc, 0, ' ', 0, nullptr), 0);
    HWND view = GetMacroWindowState(window)->codeView;
    ASSERT_NE(view, nullptr);
    InvalidateRect(view, nullptr, TRUE);
    EXPECT_TRUE(testsupport::RepaintsWhole(view, "render-macro-view"));
    EXPECT_TRUE(testsupport::RepaintsWhole(window, "render-macro-window"));
    EXPECT_TRUE(testsupport::RepaintsWhole(frame_, "render-macro-frame"));
}

TEST_F(MacroRender, TheFloatingToolWindowShowsEveryButtonAndPaintsWhole) {
    FrameState* s = GetFrameState(frame_);
    ASSERT_TRUE(s && s->floating);
    // The window is created hidden, so it is shown for the checks, without taking the activation
    // from the frame.
    ShowWindow(s->floating, SW_SHOWNOACTIVATE);
    UpdateWindow(s->floating);
    EXPECT_TRUE(testsupport::ShowsEveryControl(s->floating));
    EXPECT_TRUE(testsupport::RepaintsWhole(s->floating, "render-macro-tools"));
    ShowWindow(s->floating, SW_HIDE);
}

}  // namespace
}  // namespace zmacro
