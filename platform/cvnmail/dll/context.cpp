// The mail program's context (its DDE service ZMAIL), and the calls the
// other programs make: composing through the mail program, the start
// command, and the note list of ordinal 64.
#include <cstring>
#include <iterator>
#include <string>

#include "platform/cvndde.h"
#include "platform/cvnmail/dll/library.h"
#include "platform/cvnworld.h"

using namespace mail;


namespace {

// Carries commands that arrive over DDE to the mail program's frame, and sends such commands from
// other programs. ServiceProc copies the text to the heap and posts it to the context's relay
// window, so the DDE caller has its answer before RelayProc hands the text to the frame. Contexts
// are kept in Lib() by handle, while the service holds a bare pointer to its context. When
// COMPOSE_MAILITEM finds no running service it stores the command in a setting, which
// GET_STARTCOMMAND later reads.
constexpr UINT kRelayCommand = WM_APP + 1;  // lParam: a new std::string to hand on as 1080
constexpr UINT kRelayWord = WM_APP + 2;     // as 1078
constexpr UINT kFrameCommand = 1080;
constexpr UINT kFrameLauncher = 1078;
constexpr char kRelayClass[] = "CvnMailRelay";
constexpr char kService[] = "ZMAIL";
const char* const kLauncherWords[] = {"activate", "minimize", "restore", "close",
                                      "launch",   "play",     "record",  "stop"};

LRESULT CALLBACK RelayProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    if (MacroTalkRelay(window, msg, wp, lp) || ContactLinkTimer(window, msg, wp)) return 0;
    if (msg == kRelayCommand || msg == kRelayWord) {
        auto* text = reinterpret_cast<std::string*>(lp);
        HWND frame = reinterpret_cast<HWND>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // SendMessageA returns only after the frame has handled the text, so c_str() stays valid
        // throughout. The frame must copy what it wants to keep.
        if (frame && IsWindow(frame))
            SendMessageA(frame, msg == kRelayCommand ? kFrameCommand : kFrameLauncher, 0,
                         reinterpret_cast<LPARAM>(text->c_str()));
        // The relay owns the posted string and frees it even when the frame is gone.
        delete text;
        return 0;
    }
    return DefWindowProcA(window, msg, wp, lp);
}

// The comparison ignores case but wants the whole word: "Close" passes, "close all" does not.
bool IsLauncherWord(const char* item) {
    for (const char* w : kLauncherWords)
        if (lstrcmpiA(item, w) == 0) return true;
    return false;
}

LONG WINAPI ServiceProc(CVNDDESERVICE service, CVNDDECONV conv, UINT code, LPCSTR topic, LPCSTR item, UINT16* format,
                        void* data, DWORD length, DWORD, DWORD) {
    auto* ctx = static_cast<MailContext*>(DDEGETUSERDATA(service));
    if (ctx == nullptr) return 0;
    // A notice carries its topic in item, so the macro test and the call to MacroTalkServe both
    // pick the argument by code.
    if (IsMacroTopic(code == CVNDDE_NOTICE ? item : topic))
        return MacroTalkServe(*ctx, conv, code, code == CVNDDE_NOTICE ? item : topic, item, format, data, length);
    switch (code) {
    case CVNDDE_CONNECT:
        return 1;
    case CVNDDE_EXECUTE:
        if (lstrcmpiA(topic, "COMMAND") != 0 || data == nullptr) return 0;
        // The data need not end in a zero: strnlen stops at length, and the copy outlives the
        // caller's buffer.
        PostMessageA(ctx->relay, kRelayCommand, 0,
                     reinterpret_cast<LPARAM>(new std::string(static_cast<const char*>(data),
                                                              strnlen(static_cast<const char*>(data), length))));
        return 1;
    case CVNDDE_POKE:
        if (lstrcmpiA(topic, "COMMAND") != 0 || item == nullptr || !IsLauncherWord(item)) return 0;
        PostMessageA(ctx->relay, kRelayWord, 0, reinterpret_cast<LPARAM>(new std::string(item)));
        return 1;
    // Here data is the place for a pointer, not a buffer. It receives the address of the text
    // inside Lib().serverStatus, so that string must not change until the caller has read it. The
    // returned size counts the terminator.
    case CVNDDE_REQUEST:
        if (item == nullptr || lstrcmpiA(item, "status") != 0) return 0;
        *format = CF_TEXT;
        *static_cast<const void**>(data) = Lib().serverStatus.c_str();
        return static_cast<LONG>(Lib().serverStatus.size() + 1);
    default:
        return 0;
    }
}

}  // namespace

extern "C" {

// The relay window is made before the service is registered, because ServiceProc posts to
// ctx->relay. The service gets ctx.get() as its user data; moving the unique_ptr into the map
// later does not move the object, so that pointer stays good.
HMAILCONTEXT WINAPI CREATE_MAILCONTEXT(HINSTANCE instance, HWND frame) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RelayProc;
    wc.hInstance = Lib().module;
    wc.lpszClassName = kRelayClass;
    RegisterClassA(&wc);  // a second context finds it registered
    auto ctx = std::make_unique<MailContext>();
    ctx->frame = frame;
    ctx->relay = CreateWindowA(kRelayClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Lib().module, nullptr);
    if (ctx->relay == nullptr) return Fail(MAIL_ERR_FAILED), 0;
    SetWindowLongPtrA(ctx->relay, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
    static const LPCSTR topics[] = {"COMMAND", "SYSTEM", "FUNCTION", "OBJECT", "VARIABLE", "CVNEVENT"};
    ctx->service = DDEREGISTERSERVICE(instance, kService, topics, static_cast<int>(std::size(topics)), ServiceProc,
                                      MailClientProc, ctx.get());
    if (ctx->service == 0) {
        DestroyWindow(ctx->relay);
        return Fail(MAIL_ERR_FAILED), 0;
    }
    uint32_t h = Lib().nextHandle++;
    Lib().contexts[h] = std::move(ctx);
    return h;
}

void WINAPI DESTROY_MAILCONTEXT(HMAILCONTEXT context) {
    auto it = Lib().contexts.find(context);
    if (it == Lib().contexts.end()) return;
    // The service goes first, since its callbacks use both the context and the relay window.
    // Erasing the map entry last frees the context.
    DDEUNREGISTERSERVICE(it->second->service);
    DestroyWindow(it->second->relay);
    Lib().contexts.erase(it);
}

LPCSTR WINAPI GET_STARTCOMMAND(void) {
    IdleRelease release;
    Mailbox* m = nullptr;
    if (Lib().po.own(&m) != MAIL_OK) return nullptr;
    std::string value;
    if (m->take_setting(kStartCommandSlot, &value) != MAIL_OK || value.empty()) return nullptr;
    // The copy in Lib() keeps the returned pointer valid after this call; the next call that finds
    // a command overwrites it.
    Lib().startCommand = value;
    return Lib().startCommand.c_str();
}

// Kinds 1, 2 and 4 have a command; any other, 3 included, is refused. Once a conversation opens,
// its result is final: a failed transaction returns FALSE and does not fall back to the stored
// command.
BOOL WINAPI COMPOSE_MAILITEM(HWND frame, UINT, UINT kind) {
    const char* command = kind == 1 ? "[NewNoteItem()]" : kind == 2 ? "[NewPhoneItem()]" : kind == 4 ? "[MergeSendNote()]" : nullptr;
    if (command == nullptr) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    CVNDDESERVICE client = DDEREGISTERSERVICE(Lib().module, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    CVNDDECONV conv = client ? DDECONNECT(client, 1, kService, "COMMAND", 0) : 0;
    if (conv) {
        DWORD r = DDETRANSACTION(conv, CVNDDE_EXECUTE, "", CF_TEXT, const_cast<char*>(command),
                                 static_cast<DWORD>(std::strlen(command) + 1));
        DDEDISCONNECT(conv);
        DDEUNREGISTERSERVICE(client);
        return r == CVNDDE_OK;
    }
    if (client) DDEUNREGISTERSERVICE(client);
    // No mail program answers: the command waits for its start.
    IdleRelease release;
    Mailbox* m = nullptr;
    int r = Lib().po.own(&m);
    // The command is stored before the launch so that the starting program can find it. If storing
    // fails, nothing is launched.
    if (r == MAIL_OK) r = m->set_setting(kStartCommandSlot, true, 0, command);
    if (r != MAIL_OK) return Fail(r), FALSE;
    CVNLAUNCH(MAKEINTRESOURCEA(4), "", SW_SHOWNORMAL);
    (void)frame;
    return TRUE;
}

BOOL WINAPI SET_MACRORECORDING(BOOL on) {
    Lib().recording = on != 0;
    return TRUE;
}

BOOL WINAPI SET_MACROPLAYING(BOOL on) {
    Lib().playing = on != 0;
    return TRUE;
}

BOOL WINAPI GET_MACRORECORDING(void) { return Lib().recording; }

// The names lie one after another, each ended by a zero, with an empty name closing the list.
// "Ann\0Bob\0\0" is read at positions 0 and 4, and the empty name at 8 ends the loop.
int WINAPI SEND_NOTELIST(LPCSTR names, LPCSTR subject, LPCSTR body) {
    constexpr size_t kMaxList = 65536, kMaxNames = 1000;
    if (names == nullptr) return Fail(MAIL_ERR_ARGUMENT), 0;
    std::vector<std::string> list;
    size_t pos = 0;
    // The loop may take one name beyond kMaxNames, so a list of 1001 is noticed and refused below
    // rather than silently cut to 1000.
    while (list.size() <= kMaxNames) {
        size_t n = strnlen(names + pos, kMaxList - pos);
        if (pos + n >= kMaxList) return Fail(MAIL_ERR_ARGUMENT), 0;  // no end within bounds
        if (n == 0) break;
        list.emplace_back(names + pos, n);
        pos += n + 1;
    }
    if (list.empty() || list.size() > kMaxNames) return Fail(MAIL_ERR_NOADDRESSEE), 0;
    IdleRelease release;
    int r = Lib().po.send_note(list, subject ? subject : "", body ? body : "");
    Fail(r);
    return r == MAIL_OK ? 1 : 0;
}

}  // extern "C"
