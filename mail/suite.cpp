// The frame's answers to the suite's messages (CVNMESSAGE through the
// carrier of common/suitemsg.h), dock and undock requests, and the F1
// filter of dialogs and menus.
#include <windows.h>

#include <cstring>
#include <vector>

#include "common/bytecodec.h"
#include "common/programs.h"
#include "common/suitemsg.h"
#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/framerules.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvnworld.h"

namespace zmail {

namespace {

using suitemsg::Received;

constexpr int kDockingPage = 4;

// The size test comes first, as the program number is read from the first four bytes. A message
// meant for another program is dropped by the callers.
bool ForUs(const Received& in) { return in.size >= 4 && codec::get_u32(in.data, 0) == kProgramMail; }

// Code 0: the frame, 1 and the ready flag.
LRESULT AnswerPresence(HWND frame, const Received& in) {
    if (in.size < suitemsg::PresenceQuery::kSize || !ForUs(in)) return 0;
    uint8_t answer[suitemsg::PresenceQuery::kSize];
    // The answer starts as a copy of the question, so the fields not overwritten below go back
    // just as the asking program sent them.
    std::memcpy(answer, in.data, sizeof answer);
    codec::put<suitemsg::PresenceQuery::Frame>(answer, suitemsg::WireWindow(frame));
    codec::put<suitemsg::PresenceQuery::One>(answer, 1);
    codec::put<suitemsg::PresenceQuery::Ready>(answer, Program().ready ? 1 : 0);
    suitemsg::Reply(in, answer, sizeof answer);
    return 1;
}

// Codes 8 and 9: handled after the sender's call returned (frame messages
// 1094 and 1095), with the asking window and the option word.
LRESULT PostDockRequest(HWND frame, const Received& in, bool undock) {
    if (in.size < suitemsg::DockRequest::kSize || !ForUs(in)) return 0;
    uint64_t asking = codec::get<suitemsg::DockRequest::AskingWindow>(in.data);
    uint64_t option = codec::get<suitemsg::DockRequest::StatusWindow>(in.data);
    // Two values share one parameter: the window in the upper 32 bits, the option in the lower.
    // Window 0x1234 with option 2 travels as 0x0000123400000002. This needs a 64-bit LPARAM, and
    // the handler of the frame message has to split it the same way.
    PostMessageA(frame, undock ? kFrameUndock : kFrameDock, 0, static_cast<LPARAM>((asking << 32) | option));
    return 0;
}

// Code 11: the frame takes part in docking when docking is on.
LRESULT AnswerDockQuery(HWND frame, MailFrameState& s, const Received& in) {
    // With docking off no reply is sent at all, so the asking program sees silence and not a
    // refusal.
    if (in.size < suitemsg::DockQuery::kSize || !ForUs(in) || !s.settings.dockingEnabled) return 0;
    uint8_t answer[suitemsg::DockQuery::kSize];
    std::memcpy(answer, in.data, sizeof answer);
    codec::put<suitemsg::DockQuery::Frame>(answer, suitemsg::WireWindow(frame));
    suitemsg::Reply(in, answer, sizeof answer);
    return 0;
}

// Code 12: a docking state changed: the title, then the queued mail and a
// refresh of both lists.
LRESULT OnDockChanged(HWND frame, MailFrameState& s, const Received& in) {
    if (in.size < suitemsg::DockChanged::kSize || !ForUs(in)) return 0;
    // A nonzero field ends the handling here: no new title, no sending and no refresh.
    if (codec::get<suitemsg::DockChanged::Refresh>(in.data) != 0) return 0;
    MailFrameSetTitle(frame);
    // Queued mail goes out only at dock status 1. Messages posted to one window arrive in order,
    // so the Outbox starts on its queue before it handles the refresh below.
    if (CVNDOCKSTATUS() == 1 && s.outbox) PostMessageA(s.outbox, kChildSendQueued, 0, 0);
    if (s.outbox) PostMessageA(s.outbox, kChildRefresh, 0, 0);
    if (s.inbox) PostMessageA(s.inbox, kChildRefresh, 0, 0);
    return 0;
}

// Code 15: 1 while the Inbox checks in the background.
LRESULT AnswerBusy(MailFrameState& s, const Received& in) {
    uint8_t answer[suitemsg::UnreadMail::kSize] = {};
    bool busy = s.inbox && SendMessageA(s.inbox, kChildChecking, 0, 0) != 0;
    codec::put<suitemsg::UnreadMail::Answer>(answer, busy ? 1 : 0);
    suitemsg::Reply(in, answer, sizeof answer);
    return 0;
}

}  // namespace

namespace {

constexpr uint16_t kMailEvent = 23;

// Code 6 for a mail item: a copy of the whole event for frame message 1092.
void CopyHandedItem(HWND frame, const suitemsg::Received& in) {
    // The event is checked as a whole before its kind is read, since the data comes from another
    // program.
    if (!suitemsg::CheckHistoryEvent(in.data, in.size) ||
        codec::get<suitemsg::HistoryEventHeader::Kind>(in.data) != kMailEvent)
        return;
    // The received data is valid only during the sender's call, while the posted message is
    // handled later, so the event needs a block of its own.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, in.size);
    if (!block) return;
    std::memcpy(GlobalLock(block), in.data, in.size);
    GlobalUnlock(block);
    // A successful post hands the block to the handler of the message, which then has to free it;
    // after a failed one it still belongs to this function.
    if (!PostMessageA(frame, kFrameOpenHandedItem, reinterpret_cast<WPARAM>(block), 0)) GlobalFree(block);
}

}  // namespace

// Broadcasts the program number and module name under the code given, so the caller chooses what
// is announced and the content stays the same.
void MailAnnounce(HWND frame, uint32_t code) {
    std::vector<uint8_t> id = suitemsg::BuildProgramIdentity(kProgramMail, kModule);
    suitemsg::Broadcast(code, id.data(), id.size(), suitemsg::kAnyProgram, frame);
}

// Answers travel in reply messages, not in the return value; of the codes handled here only an
// answered presence query returns 1. Copied data that doesn't decode goes to the default MDI frame
// procedure, which needs the client window.
LRESULT MailFrameSuiteMessage(HWND frame, MailFrameState& s, WPARAM wParam, LPARAM lParam) {
    Received in;
    if (!suitemsg::Decode(wParam, lParam, &in)) return DefFrameProcA(frame, s.mdiClient, WM_COPYDATA, wParam, lParam);
    switch (in.code) {
    case suitemsg::kPresence: return AnswerPresence(frame, in);
    case suitemsg::kDockPreferences:
        // Posted, so that the sender isn't held in its call while the preferences are open.
        if (ForUs(in)) PostMessageA(frame, kFramePreferences, 0, kDockingPage);
        return 0;
    case suitemsg::kDock: return PostDockRequest(frame, in, false);
    case suitemsg::kUndock: return PostDockRequest(frame, in, true);
    case suitemsg::kDockQuery: return AnswerDockQuery(frame, s, in);
    case suitemsg::kDockChanged: return OnDockChanged(frame, s, in);
    case suitemsg::kRetitle: MailFrameSetTitle(frame); return 0;
    case suitemsg::kOpenHistoryItem: CopyHandedItem(frame, in); return 0;
    case suitemsg::kUnreadMail: return AnswerBusy(s, in);
    // Code 6 opens an item another program hands over: with the mail windows.
    default: return 0;
    }
}

// Runs the docking or undocking to its end and then reports to the requester in a message of its
// own. The reply starts zeroed, so its text stays empty unless something went wrong.
void MailDockRequest(HWND frame, MailFrameState& s, bool undock, HWND requester, uint32_t option) {
    uint8_t reply[suitemsg::DockAnswer::kSize] = {};
    codec::put<suitemsg::DockAnswer::Program>(reply, kProgramMail);
    codec::put<suitemsg::DockAnswer::AskingWindow>(reply, suitemsg::WireWindow(requester));
    codec::put<suitemsg::DockAnswer::Frame>(reply, suitemsg::WireWindow(frame));
    codec::put<suitemsg::DockAnswer::StatusWindow>(reply, option);
    char local[81] = "", shared[81] = "";
    // Docking needs no path check and counts as having its paths. Undocking needs both group paths
    // to be found and not empty; the shared one is asked for only when the local one passed.
    bool paths = !undock || (GETCVNLOCALGROUPPATH(local, sizeof local) && local[0] &&
                             GETCVNSHAREDGROUPPATH(shared, sizeof shared) && shared[0]);
    int result;
    std::string text;
    if (!DockRequestAllowed(undock, CVNDOCKSTATUS(), paths)) {
        result = kDockRefused;
        text = MailLoadText(IDS_DOCK_INCONSISTENT, 0);
    } else {
        BOOL inbox = s.settings.dockInbox != 0, outbox = s.settings.dockOutbox != 0;
        int answer = undock ? UNDOCK_MAIL(s.mailbox, option, inbox, outbox) : DOCK_MAIL(s.mailbox, option, inbox, outbox);
        result = DockResultOf(answer);
        if (result != kDockDone) {
            // An operation that was merely not done asks for error text 0; other failures ask for
            // the text of the code the store returned.
            LPCSTR t = GET_MAILERRORTEXT(result == kDockNotDone ? 0 : answer);
            text = t ? t : "";
        }
    }
    codec::put<suitemsg::DockAnswer::Result>(reply, static_cast<uint32_t>(result));
    // At most 63 bytes of the text are sent: one of 80 loses its last 17.
    if (result != kDockDone) codec::put_text<suitemsg::DockAnswer::Text>(reply, text.substr(0, 63));
    // Without a requester the work above is still done, but nobody is told the result.
    if (requester) suitemsg::Send(requester, suitemsg::kDockAnswer, reply, sizeof reply);
}

// Windows passes a hook no context, so the frame is found through the program's state. Other
// codes, negative ones included, go on to the next hook.
extern "C" LRESULT CALLBACK ZMAILMSGFILTER(int code, WPARAM wParam, LPARAM lParam) {
    MailProgram& p = Program();
    MailFrameState* s = GetFrameState(p.frame);
    HHOOK hook = s ? s->helpHook : nullptr;
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if ((code == MSGF_DIALOGBOX || code == MSGF_MENU) && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        // Posted because the filter runs inside the modal loop of the dialog or menu. The code
        // goes along so that the handler can tell the two apart, and returning 1 keeps F1 from the
        // dialog or menu itself.
        if (p.frame) PostMessageA(p.frame, kFrameShowHelp, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(msg->hwnd));
        return 1;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

bool MailHelpHookStart(HWND frame, MailFrameState& s) {
    // The hook covers only the frame's thread, so the procedure can lie in this program and no
    // module is passed. Calling this again without MailHelpHookStop would overwrite the handle of
    // the first hook.
    s.helpHook = SetWindowsHookExA(WH_MSGFILTER, ZMAILMSGFILTER, nullptr,
                                   GetWindowThreadProcessId(frame, nullptr));
    return s.helpHook != nullptr;
}

void MailHelpHookStop(MailFrameState& s) {
    if (s.helpHook) UnhookWindowsHookEx(s.helpHook);
    // Clearing the handle makes a second stop harmless.
    s.helpHook = nullptr;
}

}  // namespace zmail
