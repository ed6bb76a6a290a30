// Suite messages (CVNMESSAGE through the carrier of common/suitemsg.h), the
// help hook and the link store.
#include "contact/card/suite.h"

#include <cstring>

#include "common/bytecodec.h"
#include "common/programs.h"
#include "contact/card/docking.h"
#include "contact/card/frame.h"
#include "contact/card/history.h"
#include "contact/card/preferences.h"
#include "contact/card/program.h"
#include "contact/card/toolbars.h"
#include "platform/cvnlink.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Connects the contact frame to the rest of the suite: it broadcasts the program's start and end,
// and sorts arriving messages by code, answering some here and handing docking and history to
// their own handlers. The help and link store functions keep their handles in the shared Program()
// state, where a null or zero handle means there is nothing to use or release. FrameCreateHelp has
// to run before FrameShowHelp can show anything. Help requests from the F1 hook reach the frame as
// posted messages.
constexpr char kModule[] = "ZCONTACT";

bool AddressedToUs(const suitemsg::Received& in) {
    // The size test comes first so that the four-byte program number is read only when the data
    // holds it.
    return in.size >= 4 && codec::get_u32(in.data, 0) == kProgramContact;
}

void Announce(HWND frame, uint32_t code) {
    std::vector<uint8_t> id = suitemsg::BuildProgramIdentity(kProgramContact, kModule);
    suitemsg::Broadcast(code, id.data(), id.size(), suitemsg::kAnyProgram, frame);
}

// Code 2: when the macro manager ends while it plays or records here, the
// play or record is over; the frame is enabled again.
void OnProgramEnding(HWND frame, const suitemsg::Received& in) {
    if (in.size < suitemsg::ProgramIdentity::kSize) return;
    if (codec::get<suitemsg::ProgramIdentity::Program>(in.data) != suitemsg::kProgramMacro) return;
    ContactProgram& p = Program();
    // When neither flag is set, the macro manager's end does not concern this frame and nothing is
    // changed.
    if (p.playing || p.recording) FrameMacroStopped(frame);
}

void OnFreeLibrary(const suitemsg::Received& in) {
    if (in.size < suitemsg::FreeLibraryRecord::kSize) return;
    uint64_t low = codec::get<suitemsg::FreeLibraryRecord::ModuleLow>(in.data);
    uint64_t high = codec::get<suitemsg::FreeLibraryRecord::ModuleHigh>(in.data);
    // The module handle travels as two 32-bit halves. Both are widened to 64 bits before the
    // shift, so low 0x10000000 and high 0x7FF8 give 0x7FF810000000.
    HMODULE module = reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(low | (high << 32)));
    FreeOwnLibrary(module);
}

}  // namespace

bool FrameRegisterMessages(HWND) { return suitemsg::RegisterMessages(); }

void FrameAnnounceStart(HWND frame) { Announce(frame, suitemsg::kStarted); }
void FrameAnnounceExit(HWND frame) { Announce(frame, suitemsg::kEnding); }

LRESULT FrameAnswerPresenceQuery(HWND frame, const suitemsg::Received& in) {
    if (in.size < suitemsg::PresenceQuery::kSize || !AddressedToUs(in)) return 0;
    uint8_t answer[suitemsg::PresenceQuery::kSize];
    // The answer starts as a copy of the query, so the fields not overwritten below go back as
    // they came. The size check above guarantees that the whole record can be copied.
    std::memcpy(answer, in.data, sizeof answer);
    codec::put<suitemsg::PresenceQuery::Frame>(answer, suitemsg::WireWindow(frame));
    codec::put<suitemsg::PresenceQuery::One>(answer, 1);
    codec::put<suitemsg::PresenceQuery::Ready>(answer, Program().ready ? 1 : 0);
    suitemsg::Reply(in, answer, sizeof answer);
    return 1;
}

LRESULT FrameOnSuiteMessage(HWND frame, const suitemsg::Received& in) {
    switch (in.code) {
    case suitemsg::kPresence: return FrameAnswerPresenceQuery(frame, in);
    case suitemsg::kEnding: OnProgramEnding(frame, in); return 0;
    case suitemsg::kFreeLibrary: OnFreeLibrary(in); return 0;
    case suitemsg::kDock:
    // Both codes share one handler, which gets the whole message and can tell them apart by
    // in.code.
    case suitemsg::kUndock: return FrameOnDockRequest(frame, in);
    case suitemsg::kDockQuery: return FrameAnswerDockQuery(frame, in);
    case suitemsg::kDockChanged: FrameOnDockChanged(frame, in); return 0;
    case suitemsg::kRetitle: FrameSetTitle(frame); return 0;
    case suitemsg::kLiveness: return 1;
    case suitemsg::kHistoryEvent: return HistoryOnEventMessage(frame, in.data, in.size);
    case suitemsg::kOpenHistoryItem: return FrameOnEventNotice(frame, in.data, in.size);
    case suitemsg::kDockPreferences:
        // Posted, not called, so the sender gets its result before the frame acts on the request.
        if (AddressedToUs(in)) PostMessageA(frame, kFrameDockingPreferences, 0, 0);
        return 0;
    default: return 0;
    }
}

// --- help ---------------------------------------------------------------------

extern "C" LRESULT CALLBACK HELPMSGFILTER(int code, WPARAM wParam, LPARAM lParam) {
    ContactProgram& p = Program();
    // The hook contract requires negative codes to be passed on without being handled.
    if (code < 0) return CallNextHookEx(p.helpHook, code, wParam, lParam);
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        if (p.frame) PostMessageA(p.frame, kFrameShowHelp, 0, 0);
        // A nonzero result swallows the F1 key, so the dialog or menu does not process it as well.
        return 1;
    }
    return 0;
}

int FrameAskUnreadMail(HWND frame, HMAILBOX mailbox) {
    uint8_t ask[suitemsg::UnreadMail::kSize] = {};
    const auto answers = suitemsg::Broadcast(suitemsg::kUnreadMail, ask, sizeof ask, suitemsg::kAnyProgram, frame);
    if (suitemsg::MailCheckRunning(answers)) return -1;
    return COUNT_UNREADMAIL(mailbox);
}

void FrameCreateHelp(HWND frame) {
    ContactProgram& p = Program();
    p.helpStack = CREATEHELPSTACK(frame, "ZCONTACT.HLP");
    if (!p.helpStack) return;
    // The hook is limited to the calling thread, so this must run on the thread that owns the
    // frame and its dialogs. Without a help stack no hook is set.
    p.helpHook = SetWindowsHookExA(WH_MSGFILTER, HELPMSGFILTER, nullptr, GetCurrentThreadId());
}

void FrameDestroyHelp() {
    ContactProgram& p = Program();
    if (p.helpHook) UnhookWindowsHookEx(p.helpHook);
    p.helpHook = nullptr;
    if (p.helpStack) DESTROYHELPSTACK(p.helpStack);
    // Clearing the handle makes a help request still waiting in the queue harmless, as
    // FrameShowHelp returns on null. A second destroy also does nothing.
    p.helpStack = nullptr;
}

void FrameShowHelp() {
    ContactProgram& p = Program();
    // The flag stops a second F1 from opening help again while the first call is still running.
    if (p.showingHelp || !p.helpStack) return;
    p.showingHelp = true;
    SHOWHELPCONTEXT(p.helpStack, 0);
    p.showingHelp = false;
}

// --- link store -----------------------------------------------------------------

void FrameOpenLinkStore() {
    char path[96];
    // At most 80 bytes are asked for, which leaves room for the rest: even 80 characters, a
    // backslash and the eight bytes of the name with its NUL make 89 of the 96.
    if (!GETCVNPOSTOFFICEPATH(path, 80)) return;
    size_t n = std::strlen(path);
    if (n == 0) return;
    if (path[n - 1] != '\\') path[n++] = '\\';
    // The backslash may have replaced the path's NUL, so the copy includes the NUL of the name.
    std::memcpy(path + n, "CORVANE", sizeof "CORVANE");
    ContactProgram& p = Program();
    p.linkStore = CVNOPENLINK(path);
    // A store is created only when none could be opened. If both fail, linkStore stays zero and
    // FrameCloseLinkStore skips it.
    if (!p.linkStore) p.linkStore = CVNCREATELINK(path);
}

void FrameCloseLinkStore() {
    ContactProgram& p = Program();
    if (p.linkStore) CVNCLOSELINK(p.linkStore);
    p.linkStore = 0;
}

}  // namespace contact
