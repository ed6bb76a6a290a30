// The DDE service CVNMACRO, the client side of macro talk (the
// conversations of runs and recordings with the modules' servers) and the
// suite messages the macro manager answers.
#include <cstring>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "common/talk.h"
#include "common/textload.h"
#include "macro/engine/catalogue.h"
#include "macro/engine/reftables.h"
#include "macro/frame/frame.h"
#include "macro/frame/program.h"
#include "macro/run/context.h"
#include "macro/run/run.h"
#include "macro/run/runres.h"
#include "platform/cvnfile_paths.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"

namespace zmacro {

namespace {

// The number of topics is also written out in MacroDdeRegister and has to change together with
// this list.
constexpr const char* kTopics[] = {"CVNINFO", "CVNEVENT", "COMMAND", "FUNCTION", "OBJECT", "VARIABLE"};
// Indexed by CatConversation, so the order must follow that enumeration.
constexpr const char* kConversationTopics[kConvCount] = {"COMMAND", "CVNEVENT", "FUNCTION", "OBJECT", "VARIABLE"};
// Advises and plain commands carry no content; they send this single zero byte, which a receiver
// reading text sees as an empty string.
const uint8_t kNul[1] = {0};

MacRunContext* ContextOf(HWND frame) {
    FrameState* s = GetFrameState(frame);
    return s ? s->run.get() : nullptr;
}

MacRunContext* ContextOfService(CVNDDESERVICE service) {
    // The user data is the address of the context's frame member, not the window handle itself, so
    // it must stay valid for as long as the service is registered.
    HWND* frame = static_cast<HWND*>(DDEGETUSERDATA(service));
    return frame ? ContextOf(*frame) : nullptr;
}

// A null on either side compares as different, so a callback may pass on a topic or item it did
// not get.
bool Same(const char* a, const char* b) { return a && b && MacCompareNoCase(a, b) == 0; }

CatConversation ConversationOf(MacTalkKind kind) {
    switch (kind) {
    case MacTalkKind::kFunction: return kConvFunction;
    case MacTalkKind::kObject: return kConvObject;
    case MacTalkKind::kVariable: return kConvVariable;
    }
    return kConvFunction;
}

// The catalogue keeps conversations as plain numbers; 0 means that none is open.
CVNDDECONV Conv(const CatModule& m, CatConversation which) { return static_cast<CVNDDECONV>(m.conversations[which]); }

// The error box of the program (the one every failing line shows).
void ShowError(HWND, const std::string& text) { Program().env.show(text); }

std::string Format(int id, const char* fallback, const std::string& a, const std::string& b = {}) {
    const char* f = TextLoad(id);
    char text[512];
    // A format with a single %s is fine: printf ignores the surplus argument. Longer texts are cut
    // to the buffer.
    std::snprintf(text, sizeof text, f && *f ? f : fallback, a.c_str(), b.c_str());
    return text;
}

bool IsOwn(const CatModule& m) { return MacCompareNoCase(m.service.c_str(), std::string(kMacOwnService).c_str()) == 0; }

// Opens a conversation; a server program just started gets a few seconds to
// register its service.
CVNDDECONV Connect(const MacRunContext& c, const CatModule& m, const char* topic, bool retry) {
    // With retry there are 100 attempts with 99 waits between them, each of at most 200 ms, so the
    // waits add up to less than 20 seconds. An arriving message ends a wait early, so a busy queue
    // shortens the total.
    for (int tries = retry ? 100 : 1; tries > 0; --tries) {
        if (CVNDDECONV conv = DDECONNECT(c.link.service, 1, m.service.c_str(), topic, 0)) return conv;
        if (tries > 1) {
            MsgWaitForMultipleObjectsEx(0, nullptr, 200, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            MSG msg;
            // DDE itself works through window messages, and the frame must go on painting, so the
            // queue is emptied between attempts.
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    // PeekMessageA has taken the quit message out of the queue; it is posted again
                    // for the outer message loop, and the connection counts as failed.
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    return 0;
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }
    return 0;
}

// Ends a conversation. The advise link on it ends with it: Wine's DDEML
// never answers an advise stop in a registered format, which would hold
// every tear-down for the transaction time-out.
void Close(CatModule& m, CatConversation which) {
    // Changes only the caller's copy of the module; the caller must follow with write_module, or
    // the catalogue keeps a dead handle.
    if (CVNDDECONV conv = Conv(m, which)) DDEDISCONNECT(conv);
    m.conversations[which] = 0;
}

// A conversation with its advise on `item`; false after saying why.
bool OpenAdvised(MacRunContext& c, CatModule& m, CatConversation which, const char* item, bool quiet) {
    const char* topic = kConversationTopics[which];
    CVNDDECONV conv = Connect(c, m, topic, false);
    if (!conv) {
        if (!quiet) ShowError(c.frame, Format(IDS_RUN_CONNECT, "Unable to connect to %s.%s", m.service, topic));
        return false;
    }
    // Stored before the advise is tried: if that fails, the conversation is in the module's record
    // and the caller's disconnect can end it.
    m.conversations[which] = conv;
    // With the advise in place the server's data arrives at MACRODDECLIENTPROC as CVNDDE_DATA
    // under this item.
    const DWORD e = DDETRANSACTION(conv, CVNDDE_ADVISE, item, c.link.format, const_cast<uint8_t*>(kNul), 1);
    if (e != 0) {
        if (!quiet) {
            ShowError(c.frame, "CvnDDESend(CVNDDE_ADVISE) error: " + m.service + "." + topic + "." + item + " (" +
                                   std::to_string(e) + ")");
        }
        return false;
    }
    return true;
}

void Poke(const CatModule& m, const MacRunContext& c, const char* item) {
    // Does nothing without a command conversation, and the result of the transaction is not looked
    // at, so a failed notice does not stop the caller.
    if (CVNDDECONV conv = Conv(m, kConvCommand))
        DDETRANSACTION(conv, CVNDDE_POKE, item, c.link.format, const_cast<uint8_t*>(kNul), 1);
}

// The catalogue module one of whose conversations is `conv`; 0 for none.
uint16_t ModuleOfConversation(CVNDDECONV conv, CatConversation* which) {
    const MacroCatalogue& cat = Program().catalogue;
    CatModule m;
    for (uint16_t n = cat.next_module(0, &m); n; n = cat.next_module(n, &m)) {
        for (int k = 0; k < kConvCount; ++k) {
            // The test of conv matters: conversations that are not open are stored as 0, and a 0
            // would match the first of them.
            if (conv && Conv(m, static_cast<CatConversation>(k)) == conv) {
                if (which) *which = static_cast<CatConversation>(k);
                return n;
            }
        }
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- the link

bool MacDdeLink::connected(uint16_t module, MacTalkKind kind) {
    CatModule m;
    return Program().catalogue.module(module, &m) && Conv(m, ConversationOf(kind)) != 0;
}

uint32_t MacDdeLink::poke(uint16_t module, MacTalkKind kind, const std::vector<uint8_t>& block) {
    // Indexed by MacTalkKind, so the order must follow that enumeration.
    static constexpr const char* kItems[kMacTalkKinds] = {"perform", "convert", "value"};
    CatModule m;
    if (!Program().catalogue.module(module, &m)) return CVNDDE_ERR_HANDLE;
    // The result tells only whether the block was delivered. The module's answer comes later,
    // through the advise on "return", to take_reply.
    return DDETRANSACTION(Conv(m, ConversationOf(kind)), CVNDDE_POKE, kItems[static_cast<int>(kind)], format,
                          const_cast<uint8_t*>(block.data()), static_cast<DWORD>(block.size()));
}

// ------------------------------------------------------ modules of a run

int MacRunConnectModule(MacRunContext& c, uint16_t module) {
    MacroCatalogue& cat = Program().catalogue;
    CatModule m;
    if (!cat.module(module, &m)) return 0;
    // The macro manager's own functions need no conversation, so its module counts as connected.
    if (IsOwn(m)) return 1;
    // One attempt without waiting finds a server that is already running; only when it fails is
    // the program started and the connection retried.
    CVNDDECONV command = Connect(c, m, "COMMAND", false);
    if (!command) {
        // A nonzero program number is passed in place of a name, as MAKEINTRESOURCE does for
        // resources; otherwise the file name is used. The program starts minimised without taking
        // the focus from the macro.
        const BOOL started = m.program != 0 ? CVNLAUNCH(MAKEINTRESOURCEA(m.program), "", SW_SHOWMINNOACTIVE)
                                            : CVNLAUNCH(m.program_file.c_str(), "", SW_SHOWMINNOACTIVE);
        if (!started) {
            ShowError(c.frame, Format(IDS_RUN_START, "Unable to start module %s", m.title));
            return 0;
        }
        command = Connect(c, m, "COMMAND", true);
        if (!command) {
            ShowError(c.frame, Format(IDS_RUN_CONNECT, "Unable to connect to %s.%s", m.service, "COMMAND"));
            return 0;
        }
    }
    m.conversations[kConvCommand] = command;
    bool ok = true;
    // Only the kinds of talk the module offers are opened, and the first failure skips the rest.
    if (ok && m.functions) ok = OpenAdvised(c, m, kConvFunction, "return", false);
    if (ok && m.objects) ok = OpenAdvised(c, m, kConvObject, "return", false);
    if (ok && m.variables) ok = OpenAdvised(c, m, kConvVariable, "return", false);
    // Written back even after a failure, because MacRunDisconnectModule reads the module afresh
    // and closes only what the catalogue holds.
    cat.write_module(module, m);
    if (!ok) {
        MacRunDisconnectModule(c, module);
        return 0;
    }
    // Sent last, when the links for replies already stand.
    Poke(m, c, "play");
    return 1;
}

void MacRunDisconnectModule(MacRunContext& c, uint16_t module) {
    MacroCatalogue& cat = Program().catalogue;
    CatModule m;
    if (!cat.module(module, &m)) return;
    // The stop travels over the command conversation, so it must go out before the loop below
    // closes it. CVNEVENT is not in that loop, as it belongs to recordings.
    if (Conv(m, kConvCommand)) Poke(m, c, "stop");
    for (CatConversation k : {kConvCommand, kConvFunction, kConvObject, kConvVariable}) Close(m, k);
    cat.write_module(module, m);
}

int MacRunSetUpModules(HWND frame, MacroDocument& doc) {
    MacRunContext* c = ContextOf(frame);
    if (!c) return 0;
    MacroCatalogue& cat = Program().catalogue;
    // Modules connected so far, kept so that a later failure can disconnect exactly these.
    std::vector<uint16_t> done;
    for (const MacModuleRef& ref : doc.modules) {
        if (ref.count == 0) continue;
        CatModule m;
        // A module missing from the catalogue is passed over here and does not prevent the run.
        if (!cat.module(ref.module, &m) || IsOwn(m)) continue;
        bool ok = true;
        if ((m.flags & 1) && CURRENT_USER() == 0) {
            ok = CREATEWORLD(frame, "", 1) != 0;
            // Remembered so that the run destroys only a world it created itself, never one that
            // existed before.
            if (ok) c->world_created = true;
        }
        if (ok && c->link.service == 0) {
            ShowError(frame, Format(IDS_RUN_CONNECT, "Unable to connect to %s.%s", m.service, "COMMAND"));
            ok = false;
        }
        if (ok) ok = MacRunConnectModule(*c, ref.module) != 0;
        if (!ok) {
            // The module that failed is not in the list; MacRunConnectModule has already cleaned
            // up after it. With modules A and B connected and C failing, B is disconnected first,
            // then A.
            for (auto it = done.rbegin(); it != done.rend(); ++it) MacRunDisconnectModule(*c, *it);
            if (c->world_created) DESTROYWORLD(frame);
            c->world_created = false;
            return 0;
        }
        done.push_back(ref.module);
    }
    return 1;
}

void MacRunTearDownModules(HWND frame, MacroDocument& doc) {
    MacRunContext* c = ContextOf(frame);
    if (!c) return;
    for (const MacModuleRef& ref : doc.modules)
        if (ref.count != 0) MacRunDisconnectModule(*c, ref.module);
    // The world goes last, after the modules that were connected under it.
    if (c->world_created) DESTROYWORLD(frame);
    c->world_created = false;
}

// ------------------------------------------------- modules of a recording

int MacRecordConnect(MacRunContext& c, uint16_t module) {
    MacroCatalogue& cat = Program().catalogue;
    CatModule m;
    if (!cat.module(module, &m)) return 0;
    if (IsOwn(m)) return 1;
    if (c.link.service == 0) return 0;
    // A command conversation that is already open is used again. Otherwise one attempt is made,
    // and no program is started for a recording.
    if (!Conv(m, kConvCommand)) {
        // Not running: the server joins when its program starts.
        m.conversations[kConvCommand] = Connect(c, m, "COMMAND", false);
        if (!m.conversations[kConvCommand]) return 0;
    }
    // Quiet, because a recording tries many modules and an error box for each would interrupt the
    // user.
    const bool ok = OpenAdvised(c, m, kConvEvent, "function", true);
    // The catalogue must hold both conversations before MacRecordDisconnect can find and close
    // them.
    cat.write_module(module, m);
    if (!ok) {
        MacRecordDisconnect(c, module);
        return 0;
    }
    Poke(m, c, "record");
    return 1;
}

void MacRecordDisconnect(MacRunContext& c, uint16_t module) {
    MacroCatalogue& cat = Program().catalogue;
    CatModule m;
    if (!cat.module(module, &m) || IsOwn(m)) return;
    // As after a run, the stop has to go out before its conversation is closed.
    if (Conv(m, kConvCommand)) Poke(m, c, "stop");
    Close(m, kConvCommand);
    Close(m, kConvEvent);
    cat.write_module(module, m);
}

// ------------------------------------------------------------ the service

namespace {

// The COMMAND pokes; the requests only queue what the frame carries out.
LONG CommandPoke(HWND frame, const char* item, const char* text) {
    if (Same(item, "activate")) {
        SetActiveWindow(frame);
        return 1;
    }
    if (Same(item, "record")) return MacRunRequestRecord(frame, text);
    if (Same(item, "play")) {
        // The macro's name must be a plain file name that names no device.
        std::string name(text);
        // The text may carry a tab and a tool-bar number: of "DAILY.MAC", tab, "3" only
        // "DAILY.MAC" is tested, and without a tab the whole text is. The test belongs here
        // because the frame later opens a file by this name.
        name = name.substr(0, name.find('\t'));
        if (!cvnfile::IsSafeName(name)) {
            CVNREFUSEDKEY();
            return 0;
        }
        return MacRunRequestPlay(frame, text);
    }
    if (Same(item, "stop")) return MacRunRequestStop(frame, text);
    return 1;   // "launch" and anything else
}

}  // namespace

extern "C" LONG WINAPI MACRODDESERVERPROC(CVNDDESERVICE service, CVNDDECONV, UINT code, LPCSTR topic, LPCSTR item,
                                          UINT16*, void* data, DWORD, DWORD, DWORD) {
    MacRunContext* c = ContextOfService(service);
    if (!c) return 0;
    if (code == CVNDDE_REQUEST) return 0;   // no data
    if (code != CVNDDE_POKE) return 1;
    // Missing data becomes an empty text, since the request functions answer 0 to a null one
    // without doing anything.
    if (Same(topic, "COMMAND")) return CommandPoke(c->frame, item, data ? static_cast<const char*>(data) : "");
    if (Same(topic, "CVNEVENT")) {
        CVNREFUSEDKEY();
        return 0;
    }
    // Pokes on the other topics are acknowledged but have no effect.
    return 1;
}

extern "C" LONG WINAPI MACRODDECLIENTPROC(CVNDDESERVICE service, CVNDDECONV conv, UINT code, LPCSTR topic,
                                          LPCSTR item, UINT, const void* data, DWORD length) {
    MacRunContext* c = ContextOfService(service);
    if (!c) return 1;
    if (code == CVNDDE_NOTICE) {
        // The server ended a conversation: a reply awaited on it fails its
        // line; a recording leaves the module out.
        CatConversation which = kConvCommand;
        // The handle alone identifies the module, so this works only while the catalogue still
        // holds the conversation.
        const uint16_t module = ModuleOfConversation(conv, &which);
        if (module == 0) return 1;
        c->server.conversation_ended(module);
        if (c->state.mode == kRunRecording && (which == kConvCommand || which == kConvEvent))
            MacRecordDisconnect(*c, module);
        return 1;
    }
    if (code != CVNDDE_DATA) return 1;
    // Null data gives an empty block, whatever length came with it.
    const std::span<const uint8_t> block(static_cast<const uint8_t*>(data), data ? length : 0);
    const MacroCatalogue& cat = Program().catalogue;
    // Function, object and variable replies share one path; the server object receives the block
    // without its topic.
    if (Same(item, "return") && (Same(topic, "FUNCTION") || Same(topic, "OBJECT") || Same(topic, "VARIABLE")))
        return c->server.take_reply(cat, block);
    if (Same(topic, "CVNEVENT") && Same(item, "function")) return MacRecordEvent(c->frame, conv, block);
    return 1;
}

bool MacroDdeRegister(HWND frame) {
    MacRunContext* c = ContextOf(frame);
    if (!c) return false;
    // Calling it again is harmless: the service is registered once and kept.
    if (c->link.service) return true;
    // Windows gives every process the same number for the same format name, so the modules'
    // servers and this program agree on it. It is set before any transaction can need it.
    c->link.format = RegisterClipboardFormatA(talk::kClipboardFormat);
    c->link.service = DDEREGISTERSERVICE(Program().instance ? Program().instance : GetModuleHandleA(nullptr),
                                         std::string(kMacOwnService).c_str(), kTopics, 6, MACRODDESERVERPROC,
                                         MACRODDECLIENTPROC, &c->frame);
    c->host.set_dde_service(c->link.service);
    return c->link.service != 0;
}

MacRunContext::~MacRunContext() {
    // The host lets go of the handle before the service is unregistered, so it cannot use one that
    // has ended.
    host.set_dde_service(0);
    if (link.service) DDEUNREGISTERSERVICE(link.service);
    link.service = 0;
}

uint16_t MacRecordModuleOf(CVNDDECONV conv) {
    // Starts as something other than kConvEvent, so an unknown conversation yields 0, as does a
    // module's command conversation.
    CatConversation which = kConvCommand;
    const uint16_t module = ModuleOfConversation(conv, &which);
    return which == kConvEvent ? module : 0;
}

// ---------------------------------------------------------- suite messages

LRESULT MacroSuiteMessage(HWND frame, const suitemsg::Received& in) {
    if (in.code == suitemsg::kPresence) {
        // The size is tested before any field is read; queries meant for another program get no
        // answer from here.
        if (in.size < suitemsg::PresenceQuery::kSize ||
            codec::get<suitemsg::PresenceQuery::Program>(in.data) != suitemsg::kProgramMacro)
            return 0;
        uint8_t answer[suitemsg::PresenceQuery::kSize];
        // The answer is a copy of the query with three fields replaced, so the asker gets its
        // other fields back unchanged.
        std::memcpy(answer, in.data, sizeof answer);
        codec::put<suitemsg::PresenceQuery::Frame>(answer, suitemsg::WireWindow(frame));
        codec::put<suitemsg::PresenceQuery::One>(answer, 1);
        codec::put<suitemsg::PresenceQuery::Ready>(answer, 1);
        suitemsg::Reply(in, answer, sizeof answer);
        return 1;
    }
    if (in.code != suitemsg::kStarted && in.code != suitemsg::kEnding) return 0;
    if (in.size < suitemsg::ProgramIdentity::kSize) return 0;
    // Copied out first, because the sender's data must not be relied on once ReplyMessage has let
    // it go on.
    const std::string name = codec::get_text<suitemsg::ProgramIdentity::Module>(in.data);
    // Frees the sender before the work below: connecting talks to the very program that may be
    // waiting in its send, and both would be stuck.
    ReplyMessage(0);
    MacRunContext* c = ContextOf(frame);
    if (!c) return 0;
    if (c->state.mode == kRunRecording) {
        // A program whose service is not in the catalogue gives 0 and is ignored.
        const uint16_t module = Program().catalogue.module_by_service(name);
        if (module && in.code == suitemsg::kStarted) MacRecordConnect(*c, module);
        if (module && in.code == suitemsg::kEnding) MacRecordDisconnect(*c, module);
        return 0;
    }
    // The macro manager, left alone untouched and minimised, ends with the
    // last other program of the suite.
    if (in.code == suitemsg::kEnding && c->state.mode == kRunIdle && Program().untouched && IsIconic(frame) &&
        COUNTWORLDS() == 1 && MacFrameCanClose(frame, false))
        DestroyWindow(frame);
    return 0;
}

}  // namespace zmacro
