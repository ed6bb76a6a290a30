// RecordingParent, message names and sequence comparison.
#include "testsupport/testsupport.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace testsupport {
namespace {

// Records the messages controls send to their parent window and compares them with an expected
// sequence. RecordingParent's window procedure finds its object through GWLP_USERDATA and passes
// messages to Handle, which stores the ones chosen for recording in messages_ and then answers
// from the reply tables or DefWindowProc. The query methods and SequenceMatches read the stored
// list afterwards, in order of arrival. Data behind a pointer is copied while the message is being
// handled, because the sender may free it once the call returns. PumpMessages and WaitFor run the
// thread's queue so that posted messages arrive too.
const char kParentClass[] = "TestSupportRecordingParent";

struct NamedMessage {
    UINT msg;
    const char* name;
};

const NamedMessage kNames[] = {
    {WM_NULL, "WM_NULL"}, {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"}, {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"}, {WM_GETTEXT, "WM_GETTEXT"}, {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"}, {WM_ERASEBKGND, "WM_ERASEBKGND"}, {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_SETCURSOR, "WM_SETCURSOR"}, {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_DRAWITEM, "WM_DRAWITEM"}, {WM_MEASUREITEM, "WM_MEASUREITEM"},
    {WM_DELETEITEM, "WM_DELETEITEM"}, {WM_VKEYTOITEM, "WM_VKEYTOITEM"},
    {WM_CHARTOITEM, "WM_CHARTOITEM"}, {WM_SETFONT, "WM_SETFONT"}, {WM_GETFONT, "WM_GETFONT"},
    {WM_COMPAREITEM, "WM_COMPAREITEM"}, {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}, {WM_COPYDATA, "WM_COPYDATA"},
    {WM_NOTIFY, "WM_NOTIFY"}, {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"}, {WM_NCHITTEST, "WM_NCHITTEST"}, {WM_NCPAINT, "WM_NCPAINT"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"}, {WM_GETDLGCODE, "WM_GETDLGCODE"},
    {WM_KEYDOWN, "WM_KEYDOWN"}, {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"}, {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_INITDIALOG, "WM_INITDIALOG"}, {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_TIMER, "WM_TIMER"}, {WM_HSCROLL, "WM_HSCROLL"},
    {WM_VSCROLL, "WM_VSCROLL"}, {WM_INITMENU, "WM_INITMENU"},
    {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"}, {WM_MENUSELECT, "WM_MENUSELECT"},
    {WM_CTLCOLORMSGBOX, "WM_CTLCOLORMSGBOX"}, {WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT"},
    {WM_CTLCOLORLISTBOX, "WM_CTLCOLORLISTBOX"}, {WM_CTLCOLORBTN, "WM_CTLCOLORBTN"},
    {WM_CTLCOLORDLG, "WM_CTLCOLORDLG"}, {WM_CTLCOLORSCROLLBAR, "WM_CTLCOLORSCROLLBAR"},
    {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"}, {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    {WM_MDIACTIVATE, "WM_MDIACTIVATE"}, {WM_PRINT, "WM_PRINT"},
    {WM_PRINTCLIENT, "WM_PRINTCLIENT"},
};

std::string Hex(uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
    return buf;
}

std::string Describe(const RecordedMessage& m) {
    std::string s = MessageName(m.msg) + " w=" + Hex(m.wParam) + " l=" + Hex(static_cast<uint64_t>(m.lParam));
    if (m.msg == WM_COMMAND) {
        // The id is in the low word and the notification code in the high word: w=0x3000C reads as
        // id 12, code 3.
        s += " (id " + std::to_string(LOWORD(m.wParam)) + ", code " + std::to_string(HIWORD(m.wParam)) + ")";
    }
    return s;
}

std::string Bytes(const std::vector<uint8_t>& bytes) {
    std::string s;
    for (uint8_t b : bytes) {
        char buf[4];
        // Four chars are exactly a space, two hex digits and the terminator.
        std::snprintf(buf, sizeof buf, " %02X", b);
        s += buf;
    }
    // Drops the space before the first byte: 01 AB gives " [01 AB]". An empty vector gives " []",
    // and the test on s keeps substr from starting past the end.
    return " [" + s.substr(s.empty() ? 0 : 1) + "]";
}

std::string Describe(const RecordedMessage& m, bool withBytes) {
    std::string s = Describe(m);
    return withBytes ? s + Bytes(m.bytes) : s;
}

std::string Describe(const Expected& e) {
    std::string s = MessageName(e.msg);
    // A field the test left open is shown as "*", just as EntryMatches accepts any value for it.
    s += " w=" + (e.wParam ? Hex(*e.wParam) : std::string("*"));
    s += " l=" + (e.lParam ? Hex(static_cast<uint64_t>(*e.lParam)) : std::string("*"));
    if (e.msg == WM_COMMAND && e.wParam) {
        s += " (id " + std::to_string(LOWORD(*e.wParam)) + ", code " + std::to_string(HIWORD(*e.wParam)) + ")";
    }
    if (e.bytes) s += Bytes(*e.bytes);
    return s;
}

// Message numbers must be equal; wParam, lParam and bytes count only where the expectation sets
// them. Bytes are compared whole, so a snapshot of another length does not match.
bool EntryMatches(const RecordedMessage& g, const Expected& w) {
    return g.msg == w.msg && (!w.wParam || *w.wParam == g.wParam) && (!w.lParam || *w.lParam == g.lParam) &&
           (!w.bytes || *w.bytes == g.bytes);
}

}  // namespace

std::string MessageName(UINT msg) {
    for (const auto& n : kNames) {
        if (n.msg == msg) return n.name;
    }
    // Names the private ranges by offset: 0x8005 becomes "WM_APP+5" and 0x0402 "WM_USER+2".
    // Numbers from 0xC000 up, where registered messages lie, and system messages not in the table
    // fall through to hex.
    if (msg >= WM_APP && msg < 0xC000) return "WM_APP+" + std::to_string(msg - WM_APP);
    if (msg >= WM_USER && msg < WM_APP) return "WM_USER+" + std::to_string(msg - WM_USER);
    return Hex(msg);
}

Expected Expected::Command(int id, int code, std::optional<LPARAM> lParam) {
    // The casts to WORD keep a negative id or code from spilling into the other half: id -1 is
    // stored as 0xFFFF, as it is in a real WM_COMMAND.
    return Expected{WM_COMMAND,
                    static_cast<WPARAM>(MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code))),
                    lParam};
}

MessageFilter NoticesOf(int id, std::vector<int> codes) {
    return [id, codes = std::move(codes)](const RecordedMessage& m) {
        // LOWORD gives 0 to 65535, so an id outside that range, -1 for one, matches nothing here.
        if (m.msg != WM_COMMAND || LOWORD(m.wParam) != id) return false;
        // An empty list of codes lets every notification of the control through.
        return codes.empty() || std::find(codes.begin(), codes.end(), HIWORD(m.wParam)) != codes.end();
    };
}

MessageFilter MessagesOf(std::vector<UINT> msgs) {
    return [msgs = std::move(msgs)](const RecordedMessage& m) {
        return std::find(msgs.begin(), msgs.end(), m.msg) != msgs.end();
    };
}

::testing::AssertionResult SequenceMatches(const std::vector<RecordedMessage>& all,
                                           const std::vector<Expected>& want, const MessageFilter& filter) {
    // Only messages the filter accepts take part, and entry numbers in the report count these. An
    // empty filter keeps them all.
    std::vector<RecordedMessage> got;
    for (const RecordedMessage& m : all)
        if (!filter || filter(m)) got.push_back(m);
    // SIZE_MAX means that no difference has been found yet.
    size_t bad = SIZE_MAX;
    size_t n = got.size() < want.size() ? got.size() : want.size();
    for (size_t i = 0; i < n && bad == SIZE_MAX; ++i) {
        if (!EntryMatches(got[i], want[i])) bad = i;
    }
    if (bad == SIZE_MAX && got.size() == want.size()) return ::testing::AssertionSuccess();
    // The common part agrees but the lengths do not, so the first surplus or absent entry is the
    // bad one: 3 got and 5 expected, all 3 alike, gives entry 3.
    if (bad == SIZE_MAX) bad = n;
    std::ostringstream out;
    out << "message sequence differs at entry " << bad << " (got " << got.size() << ", expected "
        << want.size() << " entries)\n";
    size_t rows = got.size() > want.size() ? got.size() : want.size();
    for (size_t i = 0; i < rows; ++i) {
        // Recorded bytes are printed only in rows whose expectation names bytes, which keeps the
        // other rows short.
        bool withBytes = i < want.size() && want[i].bytes;
        out << (i == bad ? "=> " : "   ") << i << ": got ";
        out << (i < got.size() ? Describe(got[i], withBytes) : std::string("(nothing)"));
        out << "\n      expected " << (i < want.size() ? Describe(want[i]) : std::string("(nothing)")) << "\n";
    }
    return ::testing::AssertionFailure() << out.str();
}

// ---------------------------------------------------------------- parent

bool RecordingParent::IsRecordedByDefault(UINT msg) {
    switch (msg) {
    case WM_COMMAND: case WM_NOTIFY: case WM_PARENTNOTIFY: case WM_DRAWITEM:
    case WM_MEASUREITEM: case WM_COMPAREITEM: case WM_DELETEITEM: case WM_VKEYTOITEM:
    case WM_CHARTOITEM: case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
    case WM_HSCROLL: case WM_VSCROLL: case WM_COPYDATA: case WM_TIMER:
        return true;
    default:
        // Takes in WM_USER, WM_APP and registered messages, so private notifications are recorded
        // without asking.
        return msg >= WM_USER;
    }
}

RecordingParent::RecordingParent(int width, int height, DWORD style) {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    // The window class stays registered for the process, so only the first parent registers it;
    // later ones find it here.
    if (!GetClassInfoA(inst, kParentClass, &wc)) {
        wc.lpfnWndProc = Proc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        // Windows takes a system colour index plus one in place of a brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kParentClass;
        RegisterClassA(&wc);
    }
    // The object's address travels as the create parameter; Proc picks it up in WM_NCCREATE, so
    // creation messages from then on can already be recorded.
    hwnd_ = CreateWindowExA(0, kParentClass, "Recording parent", style, 0, 0, width, height,
                            nullptr, nullptr, inst, this);
}

RecordingParent::~RecordingParent() {
    if (hwnd_ && IsWindow(hwnd_)) {
        // Cuts the link first, so the messages DestroyWindow sends go to DefWindowProc and neither
        // record nor call reply handlers while the object is going away.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    // Clears what is still queued for this thread, so it does not turn up in the next test.
    PumpMessages();
}

HWND RecordingParent::CreateChild(const char* class_name, const char* text, DWORD style, int x,
                                  int y, int width, int height, int id, void* create_param,
                                  DWORD ex_style) {
    // For a child window the menu parameter carries the control id, which comes back in the low
    // word of its WM_COMMAND. The caller's style need not name WS_CHILD or WS_VISIBLE.
    return CreateWindowExA(ex_style, class_name, text, style | WS_CHILD | WS_VISIBLE, x, y, width,
                           height, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), create_param);
}

LRESULT CALLBACK RecordingParent::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A window can get messages before WM_NCCREATE, WM_GETMINMAXINFO for one; self is still null
    // then and they take the default path.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<RecordingParent*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
    return self->Handle(hwnd, msg, wParam, lParam);
}

void RecordingParent::Snapshot(RecordedMessage& m) const {
    // Some messages may carry no structure; there is nothing to copy then and bytes stays empty.
    if (!m.lParam) return;
    const auto* p = reinterpret_cast<const uint8_t*>(m.lParam);
    size_t size = 0;
    auto k = keep_.find(m.msg);
    if (k != keep_.end()) {
        // A KeepBytes rule comes before the built-in sizes. When its condition says no, the
        // message is still recorded but without bytes.
        if (k->second.when && !k->second.when(m.wParam, m.lParam)) return;
        size = k->second.size;
    } else if (m.msg == WM_NOTIFY) {
        // Only the common header is kept, since the full size depends on the notification; a test
        // that needs more sets it with KeepBytes.
        size = sizeof(NMHDR);
    } else if (m.msg == WM_DRAWITEM) {
        size = sizeof(DRAWITEMSTRUCT);
    } else if (m.msg == WM_MEASUREITEM) {
        size = sizeof(MEASUREITEMSTRUCT);
    } else if (m.msg == WM_COPYDATA) {
        // Here the data the structure points to is kept, not the structure itself, whose pointer
        // would mean nothing later.
        const auto* cd = reinterpret_cast<const COPYDATASTRUCT*>(m.lParam);
        m.copy_data_code = cd->dwData;
        if (cd->lpData && cd->cbData) {
            const auto* d = static_cast<const uint8_t*>(cd->lpData);
            m.bytes.assign(d, d + cd->cbData);
        }
        return;
    }
    m.bytes.assign(p, p + size);
}

void RecordingParent::KeepBytes(UINT msg, size_t size, std::function<bool(WPARAM, LPARAM)> when) {
    // Replaces an earlier rule for the same message. That many bytes are read from lParam, so size
    // must not exceed what the sender supplies. The rule does not choose the message for
    // recording: that is still up to record_all_ and IsRecordedByDefault.
    keep_[msg] = Keep{size, std::move(when)};
}

LRESULT RecordingParent::Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (record_all_ || IsRecordedByDefault(msg)) {
        RecordedMessage m{msg, wParam, lParam};
        if (msg == WM_NOTIFY || msg == WM_DRAWITEM || msg == WM_MEASUREITEM || msg == WM_COPYDATA ||
            keep_.count(msg)) {
            Snapshot(m);
        }
        // Stored before any reply runs, so bytes show what the sender passed in and not what a
        // handler wrote into the structure, as it may for WM_MEASUREITEM.
        messages_.push_back(std::move(m));
    }
    if (msg == WM_COMMAND) {
        // A reply for one notification code goes before a general WM_COMMAND reply, and it holds
        // for that code from any control. Code 0 also covers menu commands.
        auto c = command_replies_.find(HIWORD(wParam));
        if (c != command_replies_.end()) return c->second(hwnd, msg, wParam, lParam);
    }
    auto r = replies_.find(msg);
    if (r != replies_.end()) return r->second(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The window is gone after this message, so neither the window nor the object may lead to
        // the other any more. The destructor then finds a null handle and skips DestroyWindow.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

std::vector<RecordedMessage> RecordingParent::Messages(UINT msg) const {
    std::vector<RecordedMessage> out;
    for (const auto& m : messages_) {
        if (m.msg == msg) out.push_back(m);
    }
    return out;
}

size_t RecordingParent::Count(UINT msg) const { return Messages(msg).size(); }

std::vector<Command> RecordingParent::Commands() const {
    std::vector<Command> out;
    for (const auto& m : messages_) {
        if (m.msg == WM_COMMAND) out.push_back({LOWORD(m.wParam), HIWORD(m.wParam), m.lParam});
    }
    return out;
}

std::optional<Command> RecordingParent::LastCommand() const {
    auto all = Commands();
    // Guards back(), which is undefined on an empty vector.
    if (all.empty()) return std::nullopt;
    return all.back();
}

size_t RecordingParent::CountCommands(int code, std::optional<int> id) const {
    size_t n = 0;
    for (const auto& c : Commands()) {
        // Without an id the commands of all controls with this code are counted.
        if (c.code == code && (!id || *id == c.id)) ++n;
    }
    return n;
}

void RecordingParent::SetReply(UINT msg, LRESULT value) {
    // Fixed values are wrapped as handlers, so Handle has one path for both kinds. A later reply
    // for the same message replaces the earlier one.
    replies_[msg] = [value](HWND, UINT, WPARAM, LPARAM) { return value; };
}
void RecordingParent::SetReply(UINT msg, Handler handler) { replies_[msg] = std::move(handler); }
void RecordingParent::SetCommandReply(int code, LRESULT value) {
    command_replies_[code] = [value](HWND, UINT, WPARAM, LPARAM) { return value; };
}
void RecordingParent::SetCommandReply(int code, Handler handler) {
    command_replies_[code] = std::move(handler);
}
void RecordingParent::ClearReplies() {
    replies_.clear();
    command_replies_.clear();
}

// ---------------------------------------------------------------- queue

int PumpMessages() {
    int n = 0;
    MSG m;
    // The null window takes messages for any window of this thread, thread messages included.
    // Messages sent from other threads are also delivered inside PeekMessage, but they do not add
    // to the count returned.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
        ++n;
    }
    return n;
}

bool WaitFor(const std::function<bool()>& done, DWORD bound_ms) {
    ULONGLONG end = GetTickCount64() + bound_ms;
    for (;;) {
        // Messages run before the test, so a condition that depends on one already queued holds at
        // the first look, even with a bound of 0.
        PumpMessages();
        if (done()) return true;
        ULONGLONG now = GetTickCount64();
        // A last look at the deadline, for a condition that came true after the previous one.
        if (now >= end) return done();
        // Sleeps at most 10 ms, since a condition such as another process ending brings no message
        // to wake this thread. With 250 ms left it waits 10, with 4 left it waits 4.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now < 10 ? end - now : 10),
                                  QS_ALLINPUT);
    }
}

}  // namespace testsupport
