// The help stack: contexts pushed and popped, and what WinHelp is asked.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cvntools.h"

namespace {

// Help requests are caught by a recorder installed in place of the real help call, so the tests
// can check what would have been asked without opening a help window. The fixture clears the
// record, installs the recorder and creates one stack for each test. Calls on the stack then
// append entries to the shared list, which the tests compare in order. The recorder has to outlive
// the stacks, because destroying a stack that has shown help makes one more call.
struct HelpCall {
    HWND frame;
    std::string file;
    UINT command;
    ULONG_PTR data;
};
// Global because the callback's signature has no parameter through which a fixture could be
// passed.
std::vector<HelpCall> g_calls;

BOOL CVNAPI RecordHelp(HWND frame, const char* file, UINT command, ULONG_PTR data) {
    g_calls.push_back({frame, file, command, data});
    return TRUE;
}

class HelpStackTest : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        SETWINHELPPROC(RecordHelp);
        // A made-up handle value: the recorder stores it and the test compares it, so no window is
        // needed.
        frame_ = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1234));
        stack_ = CREATEHELPSTACK(frame_, "ZTEST.HLP");
        ASSERT_NE(stack_, nullptr);
    }
    void TearDown() override {
        // The stack goes first, while the recorder is still installed, because this may send
        // HELP_QUIT.
        DESTROYHELPSTACK(stack_);
        SETWINHELPPROC(nullptr);
    }
    HWND frame_;
    HANDLE stack_;
};

TEST_F(HelpStackTest, PushPopAndShow) {
    EXPECT_EQ(GETHELPCONTEXT(stack_), 0u);
    EXPECT_TRUE(SHOWHELPCONTEXT(stack_, 0));  // nothing pushed: the contents
    EXPECT_TRUE(PUSHHELPCONTEXT(stack_, 8012));
    EXPECT_TRUE(PUSHHELPCONTEXT(stack_, 8424));
    EXPECT_TRUE(SHOWHELPCONTEXT(stack_, 0));
    // Pop returns the context uncovered, not the one removed: taking off 8424 gives 8012, and the
    // next pop gives 0 for an empty stack.
    EXPECT_EQ(POPHELPCONTEXT(stack_), 8012u);
    EXPECT_TRUE(SHOWHELPCONTEXT(stack_, 0));
    EXPECT_TRUE(SHOWHELPCONTEXT(stack_, 5));  // an explicit context
    EXPECT_EQ(POPHELPCONTEXT(stack_), 0u);
    EXPECT_EQ(POPHELPCONTEXT(stack_), 0u);  // popping an empty stack is harmless
    ASSERT_EQ(g_calls.size(), 4u);
    // Context 0 means the top of the stack, or the contents page when the stack is empty. That
    // explains the first three entries; the last comes from the explicit 5, which overrides the
    // then current 8012.
    const UINT commands[] = {HELP_CONTENTS, HELP_CONTEXT, HELP_CONTEXT, HELP_CONTEXT};
    const ULONG_PTR data[] = {0, 8424, 8012, 5};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_calls[i].frame, frame_);
        EXPECT_EQ(g_calls[i].command, commands[i]) << i;
        EXPECT_EQ(g_calls[i].data, data[i]) << i;
    }
    // A bare name is the help file of the program directory.
    std::string file = g_calls[0].file;
    // The tail compared below is 10 characters long, a backslash and the 9 of the name. The check
    // keeps the subtraction from wrapping on a shorter path.
    ASSERT_GT(file.size(), 10u);
    EXPECT_EQ(file.substr(file.size() - 10), "\\ZTEST.HLP");
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe);
    // Dropping only the 9 characters of the name keeps the trailing backslash, which the + 1 keeps
    // on the other side too.
    EXPECT_EQ(file.substr(0, file.size() - 9), dir.substr(0, dir.find_last_of('\\') + 1));
}

TEST_F(HelpStackTest, DestroyClosesHelpOnlyWhenShown) {
    HANDLE quiet = CREATEHELPSTACK(frame_, "C:\\help\\OTHER.HLP");
    DESTROYHELPSTACK(quiet);
    EXPECT_TRUE(g_calls.empty());
    HANDLE shown = CREATEHELPSTACK(frame_, "C:\\help\\OTHER.HLP");
    SHOWHELPCONTEXT(shown, 7);
    DESTROYHELPSTACK(shown);
    // One call to show and one to quit. The quiet stack added none, and a path that has a
    // directory is passed on unchanged.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].file, "C:\\help\\OTHER.HLP");
    EXPECT_EQ(g_calls[1].command, static_cast<UINT>(HELP_QUIT));
}

TEST_F(HelpStackTest, StaleAndForeignHandlesAreRefused) {
    HANDLE gone = CREATEHELPSTACK(frame_, "A.HLP");
    DESTROYHELPSTACK(gone);
    EXPECT_FALSE(PUSHHELPCONTEXT(gone, 1));
    EXPECT_FALSE(SHOWHELPCONTEXT(gone, 1));
    EXPECT_EQ(POPHELPCONTEXT(gone), 0u);
    DESTROYHELPSTACK(gone);  // a second destroy does nothing
    // The address of an ordinary variable stands for a non-null pointer that did not come from
    // CREATEHELPSTACK.
    int dummy;
    EXPECT_FALSE(PUSHHELPCONTEXT(&dummy, 1));
    EXPECT_FALSE(SHOWHELPCONTEXT(nullptr, 1));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(CREATEHELPSTACK(frame_, ""), nullptr);
    EXPECT_EQ(CREATEHELPSTACK(frame_, nullptr), nullptr);
    std::string tooLong(MAX_PATH + 5, 'x');
    EXPECT_EQ(CREATEHELPSTACK(frame_, tooLong.c_str()), nullptr);
}

TEST_F(HelpStackTest, DeepStacksKeepTheNewestContexts) {
    // Every push must succeed, however many came before. The checks afterwards look at the two
    // newest contexts, 1000 and then 999.
    for (DWORD c = 1; c <= 1000; ++c) ASSERT_TRUE(PUSHHELPCONTEXT(stack_, c));
    EXPECT_EQ(GETHELPCONTEXT(stack_), 1000u);
    EXPECT_EQ(POPHELPCONTEXT(stack_), 999u);
}

}  // namespace
