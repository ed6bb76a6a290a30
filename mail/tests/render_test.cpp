// The mail program's windows in this process paint whole: the Inbox with
// mail in its table, the Outbox, and a new note's item form.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "controls/cvnctl_table.h"
#include "mail/frame.h"
#include "mail/mailwindow.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "mail/tests/note.h"
#include "platform/cvnmail.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace zmail {
namespace {

// Runs the mail program's own frame inside the test process on a test installation and has the
// test support repaint its windows. SetUp signs a user in, starts the frame, sends notes through
// the frame's mailbox and has the program check for mail; the tests then take windows from the
// frame by message and check them. The user must be signed in before the frame starts. The script
// set in SetUp answers message boxes with IDOK, so none waits for a person.
int CALLBACK AnswerBoxes(const CvnMsgShown*, void*) { return IDOK; }

class MailRender : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the frame starts, so that a box shown during the start is answered too.
        CvnMsgSetScript(AnswerBoxes, nullptr);
        inst_.AddUser("A", "Anna", testsupport::AllRights());
        inst_.AddUser("B", "Bert", testsupport::AllRights());
        inst_.SignInAs("A");
        frame_ = MailStartInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
        ASSERT_NE(frame_, nullptr);
        testsupport::PumpMessages();
        // Mail to A for the Inbox, through the frame's mailbox; the check
        // of the mailbox lists it.
        const auto mb = static_cast<HMAILBOX>(SendMessageA(frame_, kFrameGetMailbox, 0, 0));
        ASSERT_NE(mb, HMAILBOX{});
        // The notes differ in subject, day and last number: i = 13 gives "Subject number 13",
        // TODAY() - 13 and 553.
        for (int i = 0; i < 14; ++i) {
            TestNote note("A", "Subject number " + std::to_string(i), TODAY() - i,
                          static_cast<int16_t>(540 + i));
            ASSERT_EQ(SEND_MAILITEM(mb, note.Header(), MAIL_HEADER_BUFFER, note.Body(), MAIL_BODY_BUFFER, nullptr, 0),
                      MAIL_OK);
        }
        // Sends the timer message directly, so the test need not wait for a timer to run out.
        for (HWND box : {Inbox(), Outbox()})
            if (box) SendMessageA(box, WM_TIMER, 1, 0);
        Front(Inbox());
        SendMessageA(frame_, WM_COMMAND, CMD_CHECK_MAILBOX, 0);
        testsupport::PumpMessages();
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT in SetUp, when frame_ may still be null.
        if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
        MailEndInstance(GetModuleHandleA(nullptr));
        MSG m;
        // Empties the queue so that no message reaches the next test. WM_QUIT is taken out but not
        // dispatched.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message != WM_QUIT) DispatchMessageA(&m);
        CvnMsgSetScript(nullptr, nullptr);
    }
    HWND Inbox() { return reinterpret_cast<HWND>(SendMessageA(frame_, kFrameGetInbox, 0, 0)); }
    HWND Outbox() { return reinterpret_cast<HWND>(SendMessageA(frame_, kFrameGetOutbox, 0, 0)); }
    HWND TableOf(HWND box) { return GetDlgItem(box, 1); }
    // Brings a mailbox window to the front, as a click on it would.
    void Front(HWND child) {
        // The parent of an MDI child is the MDI client window, which is the one that handles
        // WM_MDIACTIVATE.
        SendMessageA(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        testsupport::PumpMessages();
    }

    // Being a member, the installation is destroyed after TearDown, so it outlasts the frame that
    // works on it.
    testsupport::Installation inst_;
    HWND frame_ = nullptr;
};

TEST_F(MailRender, TheMailboxesAndTheirTablesPaintWhole) {
    for (HWND box : {Inbox(), Outbox()}) {
        ASSERT_NE(box, nullptr);
        Front(box);
        HWND table = TableOf(box);
        ASSERT_NE(table, nullptr);
        const bool inbox = box == Inbox();
        // An empty table could paint whole without drawing a single row, so the Inbox must have
        // some first.
        if (inbox) EXPECT_GT(SendMessageA(table, TBL_GETCOUNT, 0, 0), 0) << "rows to paint";
        EXPECT_TRUE(testsupport::RepaintsWhole(table, inbox ? "render-inbox-table" : "render-outbox-table"));
        EXPECT_TRUE(testsupport::RepaintsWhole(box, inbox ? "render-inbox" : "render-outbox"));
    }
    EXPECT_TRUE(testsupport::RepaintsWhole(frame_, "render-mail-frame"));
}

TEST_F(MailRender, ANewNotesFormShowsEveryControlAndPaintsWhole) {
    SendMessageA(frame_, WM_COMMAND, CMD_NEW_NOTE, 0);
    testsupport::PumpMessages();
    HWND form = MailActiveChild(frame_);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(testsupport::ShowsEveryControl(form));
    EXPECT_TRUE(testsupport::RepaintsWhole(form, "render-note-form"));
}

}  // namespace
}  // namespace zmail
