// The docking window's run against a stand-in contact program frame, and
// its status line and Cancel as a participant sees them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "platform/cvndock.h"
#include "platform/cvnworld.h"
#include "testsupport/installation.h"
#include "testsupport/testsupport.h"

namespace {

// A frame of the contact program's class that takes part in docking.
struct FakeContact {
    // One decoded WM_COPYDATA. The bytes are copied out because the sender's block is valid just
    // while the message is being handled, and the tests look at them later.
    struct Seen {
        uint32_t code;
        std::vector<uint8_t> record;
    };
    // Proc is a plain callback with no object of its own, so it reaches the fake through this
    // pointer; two fakes alive at once would share it.
    static inline FakeContact* self = nullptr;
    HWND hwnd = nullptr;
    std::vector<Seen> seen;
    bool takes_part = true;
    uint16_t result = 0;       // the answer to code 8 / 9
    std::string text;
    bool answer_later = false;  // leave the answer to the test
    uint32_t reply_frame = 0;   // nonzero: the frame written into the code-11 reply
    uint32_t answer_frame = 0;  // nonzero: the frame written into the answer
    // Taken from the latest dock or undock request. Answer() sends to this window, so a request
    // must have arrived before it is called.
    HWND asking = nullptr;

    // The frame posts this to itself so that the answer leaves after the request's handler has
    // returned, not from inside it.
    static constexpr UINT kAnswer = WM_APP + 7;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_COPYDATA) {
            suitemsg::Received in;
            if (!suitemsg::Decode(wParam, lParam, &in)) return 0;
            // Recorded before takes_part is looked at, so Codes() shows a query even when the
            // frame stays silent.
            self->seen.push_back({in.code, std::vector<uint8_t>(in.data, in.data + in.size)});
            if (in.code == suitemsg::kDockQuery && self->takes_part) {
                // The reply is the query's own record with just the Frame field overwritten; a
                // reply_frame of 0 stands for this window.
                std::vector<uint8_t> rec(in.data, in.data + in.size);
                codec::put<suitemsg::DockQuery::Frame>(
                    rec.data(), self->reply_frame ? self->reply_frame : suitemsg::WireWindow(hwnd));
                suitemsg::Reply(in, rec.data(), rec.size());
            }
            // Dock and undock are served alike: remember the asker, write a text into the status
            // window the request names, then queue the answer. With answer_later set nothing is
            // queued, and the run stays open until the test calls Answer().
            if (in.code == suitemsg::kDock || in.code == suitemsg::kUndock) {
                self->asking = suitemsg::WindowFromWire(codec::get<suitemsg::DockRequest::AskingWindow>(in.data));
                HWND status = suitemsg::WindowFromWire(codec::get<suitemsg::DockRequest::StatusWindow>(in.data));
                SETDOCKSTATUSTEXT(status, "Copying records");
                if (!self->answer_later) PostMessageA(hwnd, kAnswer, 0, 0);
            }
            return 1;
        }
        if (msg == kAnswer) {
            self->Answer();
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Builds the answer from the fields as they stand at the call, so a test may change result,
    // text or answer_frame after the request has come in.
    void Answer() {
        uint8_t rec[suitemsg::DockAnswer::kSize] = {};
        codec::put<suitemsg::DockAnswer::Program>(rec, kProgramContact);
        codec::put<suitemsg::DockAnswer::AskingWindow>(rec, suitemsg::WireWindow(asking));
        codec::put<suitemsg::DockAnswer::Frame>(rec, answer_frame ? answer_frame : suitemsg::WireWindow(hwnd));
        codec::put<suitemsg::DockAnswer::StatusWindow>(rec, suitemsg::WireWindow(asking));
        codec::put<suitemsg::DockAnswer::Result>(rec, result);
        codec::put_text<suitemsg::DockAnswer::Text>(rec, text);
        suitemsg::Send(asking, suitemsg::kDockAnswer, rec, sizeof rec);
    }
    // self is set before CreateWindowA because Proc already receives messages while the window is
    // being created.
    FakeContact() {
        self = this;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CvnCardFrame";
        RegisterClassA(&wc);
        hwnd = CreateWindowA("CvnCardFrame", "contact", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                             wc.hInstance, nullptr);
    }
    // The window goes first, since a class cannot be unregistered while a window of it exists.
    // self is cleared last because DestroyWindow still sends messages through Proc.
    ~FakeContact() {
        DestroyWindow(hwnd);
        UnregisterClassA("CvnCardFrame", GetModuleHandleA(nullptr));
        self = nullptr;
    }
    std::vector<uint32_t> Codes() const {
        std::vector<uint32_t> v;
        for (const Seen& s : seen) v.push_back(s.code);
        return v;
    }
};

// A text above 255 characters would be cut to the buffer; a missing control gives an empty string.
std::string Text(HWND dock, int id) {
    char buf[256] = {};
    GetDlgItemTextA(dock, id, buf, sizeof buf);
    return buf;
}

class DockWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(suitemsg::RegisterMessages());
        // Back to undocked (-1) before the window is created, so a test that ended docked does not
        // colour the next one.
        ASSERT_TRUE(SETCVNDOCKSTATUS(-1));
        dock_ = CREATEDOCKWINDOW(contact_.hwnd, 0);
        ASSERT_NE(dock_, nullptr);
    }
    void TearDown() override {
        // Some tests close the window themselves. One left open would be handed back by the next
        // CREATEDOCKWINDOW instead of a fresh one.
        if (IsWindow(dock_)) DestroyWindow(dock_);
    }
    // Returns after the click has been handled. It goes straight to the dock window, so a disabled
    // button does not stop it.
    void Press(int id) { SendMessageA(dock_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    bool WaitStatus(const std::string& text) {
        return testsupport::WaitFor([&] { return Text(dock_, CVNDOCK_ID_STATUS) == text; });
    }
    testsupport::Installation inst_;
    // Destroyed after TearDown has run, so the frame still exists while the dock window is being
    // destroyed.
    FakeContact contact_;
    HWND dock_ = nullptr;
};

TEST_F(DockWindow, OneWindowShowsTheStateAndOffersTheStepThatFits) {
    EXPECT_EQ(CREATEDOCKWINDOW(contact_.hwnd, 0), dock_);
    EXPECT_EQ(Text(dock_, CVNDOCK_ID_STATE), "This workstation is undocked.");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dock_, CVNDOCK_ID_DOCK)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dock_, CVNDOCK_ID_UNDOCK)));
    EXPECT_TRUE(SETDOCKSTATUSTEXT(dock_, "Copying calendars"));
    EXPECT_EQ(Text(dock_, CVNDOCK_ID_STATUS), "Copying calendars");
    EXPECT_FALSE(SETDOCKSTATUSTEXT(contact_.hwnd, "x"));
    EXPECT_FALSE(DIDDOCKSTATUSWINDOWCANCEL(dock_));
    // With no run going, WM_CLOSE destroys the window; during a run the close button acts as
    // Cancel instead.
    SendMessageA(dock_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(dock_));
}

TEST_F(DockWindow, DockingAsksEachParticipantThenChangesTheState) {
    Press(CVNDOCK_ID_DOCK);
    ASSERT_TRUE(WaitStatus("Docking complete."));
    EXPECT_EQ(CVNDOCKSTATUS(), 1);
    // The request follows the frame's reply to the query, and the change notice follows its
    // answer. The indexes 1 and 2 below rest on this order.
    EXPECT_EQ(contact_.Codes(), (std::vector<uint32_t>{suitemsg::kDockQuery, suitemsg::kDock, suitemsg::kDockChanged}));
    const std::vector<uint8_t>& request = contact_.seen[1].record;
    ASSERT_EQ(request.size(), suitemsg::DockRequest::kSize);
    EXPECT_EQ(codec::get<suitemsg::DockRequest::Program>(request.data()), kProgramContact);
    EXPECT_EQ(codec::get<suitemsg::DockRequest::AskingWindow>(request.data()), suitemsg::WireWindow(dock_));
    EXPECT_EQ(codec::get<suitemsg::DockRequest::StatusWindow>(request.data()), suitemsg::WireWindow(dock_));
    const std::vector<uint8_t>& changed = contact_.seen[2].record;
    ASSERT_EQ(changed.size(), suitemsg::DockChanged::kSize);
    EXPECT_EQ(codec::get<suitemsg::DockChanged::Refresh>(changed.data()), 0u);
    EXPECT_EQ(Text(dock_, CVNDOCK_ID_STATE), "This workstation is docked.");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dock_, CVNDOCK_ID_DOCK)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dock_, CVNDOCK_ID_UNDOCK)));

    // Drops the docking run's messages so that the undocking run is compared on its own.
    contact_.seen.clear();
    Press(CVNDOCK_ID_UNDOCK);
    ASSERT_TRUE(WaitStatus("Undocking complete."));
    EXPECT_EQ(CVNDOCKSTATUS(), -1);
    EXPECT_EQ(contact_.Codes(),
              (std::vector<uint32_t>{suitemsg::kDockQuery, suitemsg::kUndock, suitemsg::kDockChanged}));
}

TEST_F(DockWindow, ARefusalEndsTheRunAndKeepsTheState) {
    // A refusal shows the participant's text after the colon, sends no kDockChanged and leaves the
    // status at -1.
    contact_.result = 3;
    contact_.text = "Corvane is already docked";
    Press(CVNDOCK_ID_DOCK);
    ASSERT_TRUE(WaitStatus("The contact manager refused: Corvane is already docked"));
    EXPECT_EQ(CVNDOCKSTATUS(), -1);
    EXPECT_EQ(contact_.Codes(), (std::vector<uint32_t>{suitemsg::kDockQuery, suitemsg::kDock}));
}

TEST_F(DockWindow, CancelIsSeenByTheParticipant) {
    contact_.answer_later = true;
    Press(CVNDOCK_ID_DOCK);
    testsupport::PumpMessages();
    EXPECT_EQ(Text(dock_, CVNDOCK_ID_STATUS), "Copying records");  // the participant's text
    EXPECT_EQ(Text(dock_, CVNDOCK_ID_CLOSE), "Cancel");
    // The run is open but nobody has pressed Cancel yet; the press below is what turns this answer
    // to true.
    EXPECT_FALSE(DIDDOCKSTATUSWINDOWCANCEL(dock_));
    Press(CVNDOCK_ID_CLOSE);
    EXPECT_TRUE(IsWindow(dock_));  // a run is not closed away
    EXPECT_TRUE(DIDDOCKSTATUSWINDOWCANCEL(dock_));
    // Result 2 is reported as a cancellation, unlike the 3 of the refusal test, but the state
    // stays undocked in both cases.
    contact_.result = 2;
    contact_.Answer();
    ASSERT_TRUE(WaitStatus("The contact manager was cancelled"));
    EXPECT_EQ(CVNDOCKSTATUS(), -1);
    EXPECT_EQ(Text(dock_, CVNDOCK_ID_CLOSE), "Close");
}

// The first press asks the participant to stop and waits for it, the second abandons the run and
// clears the cancel mark, and the third finds the button back at Close and destroys the window.
TEST_F(DockWindow, ASecondCancelGivesUpOnASilentParticipant) {
    contact_.answer_later = true;
    Press(CVNDOCK_ID_DOCK);
    Press(CVNDOCK_ID_CLOSE);
    EXPECT_EQ(Text(dock_, CVNDOCK_ID_STATUS), "Cancelling...");
    Press(CVNDOCK_ID_CLOSE);
    EXPECT_EQ(Text(dock_, CVNDOCK_ID_STATUS), "Docking was stopped.");
    EXPECT_EQ(CVNDOCKSTATUS(), -1);
    EXPECT_FALSE(DIDDOCKSTATUSWINDOWCANCEL(dock_));
    // Result 0 would complete a run that was still open, so the unchanged -1 shows that the answer
    // was dropped.
    contact_.result = 0;
    contact_.Answer();  // a late answer changes nothing
    testsupport::PumpMessages();
    EXPECT_EQ(CVNDOCKSTATUS(), -1);
    Press(CVNDOCK_ID_CLOSE);
    EXPECT_FALSE(IsWindow(dock_));
}

TEST_F(DockWindow, RequestsGoToTheFrameAskedNotToAWindowTheReplyNames) {
    contact_.reply_frame = 0x00001234;  // no window of ours
    Press(CVNDOCK_ID_DOCK);
    ASSERT_TRUE(WaitStatus("Docking complete."));
    EXPECT_EQ(contact_.Codes(), (std::vector<uint32_t>{suitemsg::kDockQuery, suitemsg::kDock, suitemsg::kDockChanged}));
    EXPECT_EQ(CVNDOCKSTATUS(), 1);
}

TEST_F(DockWindow, AnAnswerFromAnotherFrameIsIgnored) {
    contact_.answer_later = true;
    Press(CVNDOCK_ID_DOCK);
    testsupport::PumpMessages();
    // Answer() sends to this window, so the test stops here if the request did not arrive.
    ASSERT_NE(contact_.asking, nullptr);
    contact_.answer_frame = 0x00004321;
    contact_.Answer();  // names a frame that was not asked
    testsupport::PumpMessages();
    // A button that still reads Cancel shows the run is waiting. With answer_frame back at 0 the
    // next answer names the real frame and completes it.
    EXPECT_EQ(Text(dock_, CVNDOCK_ID_CLOSE), "Cancel");
    EXPECT_EQ(CVNDOCKSTATUS(), -1);
    contact_.answer_frame = 0;
    contact_.Answer();
    ASSERT_TRUE(WaitStatus("Docking complete."));
    EXPECT_EQ(CVNDOCKSTATUS(), 1);
}

TEST_F(DockWindow, WithoutParticipantsOnlyTheStateChanges) {
    // Without a reply to the query no kDock is sent, yet the silent frame still receives the
    // change notice.
    contact_.takes_part = false;
    Press(CVNDOCK_ID_DOCK);
    ASSERT_TRUE(WaitStatus("Docking complete."));
    EXPECT_EQ(CVNDOCKSTATUS(), 1);
    EXPECT_EQ(contact_.Codes(), (std::vector<uint32_t>{suitemsg::kDockQuery, suitemsg::kDockChanged}));
}

}  // namespace
