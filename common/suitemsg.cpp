// Suite message records and, on Windows, the WM_COPYDATA carrier.
#include "common/suitemsg.h"

#include <cassert>
#include <cstring>

namespace suitemsg {

namespace {

// Folds only a to z, so the result does not depend on the locale; bytes above 0x7F must match
// exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

const FrameClass* FrameClassOf(uint32_t program) {
    // The result points into the constant table, so the caller never frees it. Programs without an
    // entry there, such as the dialer, give nullptr.
    for (const FrameClass& f : kFrameClasses)
        if (f.program == program) return &f;
    return nullptr;
}

const FrameClass* FrameClassByName(std::string_view className) {
    for (const FrameClass& f : kFrameClasses)
        if (EqualNoCase(className, f.className)) return &f;
    return nullptr;
}

bool CheckHistoryEvent(const uint8_t* data, size_t size) {
    // The header must be whole before HistoryEventSize may read the data length from it.
    if (data == nullptr || size < HistoryEventHeader::kSize) return false;
    // Trailing bytes are refused as well as missing ones: a data length of 10 needs a size of
    // exactly 63 + 10 = 73.
    return HistoryEventSize(data) == size;
}

bool BuildHistoryForCard(uint32_t card, const uint8_t* event, size_t eventSize,
                         std::vector<uint8_t>* out) {
    if (!CheckHistoryEvent(event, eventSize)) return false;
    // The assign may move or overwrite the old contents, so event must not point into *out.
    out->assign(HistoryRequestCard::kEventOffset + eventSize, 0);
    uint8_t* p = out->data();
    codec::put<HistoryRequestCard::Kind>(p, kHistoryForCard);
    codec::put<HistoryRequestCard::Card>(p, card);
    std::memcpy(p + HistoryRequestCard::kEventOffset, event, eventSize);
    return true;
}

bool BuildHistoryForDatabase(std::string_view database, const uint8_t* event, size_t eventSize,
                             std::vector<uint8_t>* out) {
    if (!CheckHistoryEvent(event, eventSize)) return false;
    // A NUL inside the name would end it early at the receiver, and ParseHistoryRequest refuses an
    // empty name.
    if (database.empty() || database.find('\0') != std::string_view::npos) return false;
    // The record is built in a buffer of its own and swapped in at the end, so *out is unchanged
    // when the name does not fit.
    std::vector<uint8_t> buf(HistoryRequestDatabase::kEventOffset + eventSize, 0);
    uint8_t* p = buf.data();
    codec::put<HistoryRequestDatabase::Kind>(p, kHistoryForDatabase);
    if (!codec::put_text<HistoryRequestDatabase::Database>(p, database)) return false;
    std::memcpy(p + HistoryRequestDatabase::kEventOffset, event, eventSize);
    out->swap(buf);
    return true;
}

bool ParseHistoryRequest(const uint8_t* data, size_t size, HistoryRequest* out) {
    // Two bytes are enough to read the kind; each branch below then checks the size its own fixed
    // part needs.
    if (data == nullptr || size < 2) return false;
    HistoryRequest r;
    r.kind = static_cast<uint16_t>(codec::get_u16(data, 0));
    size_t at = 0;
    if (r.kind == kHistoryForCard) {
        at = HistoryRequestCard::kEventOffset;
        if (size < at) return false;
        r.card = codec::get<HistoryRequestCard::Card>(data);
    } else if (r.kind == kHistoryForDatabase) {
        at = HistoryRequestDatabase::kEventOffset;
        if (size < at) return false;
        // The name must end inside its field.
        const uint8_t* name = data + HistoryRequestDatabase::Database::offset;
        if (std::memchr(name, 0, HistoryRequestDatabase::Database::width) == nullptr) return false;
        r.database = codec::get_text<HistoryRequestDatabase::Database>(data);
        if (r.database.empty()) return false;
    } else {
        return false;
    }
    // What follows the fixed part must be exactly one event, so a request that ends right after
    // the card or the name fails here too.
    if (!CheckHistoryEvent(data + at, size - at)) return false;
    // The event is not copied: it stays valid only as long as the caller's data.
    r.event = data + at;
    r.eventSize = size - at;
    *out = std::move(r);
    return true;
}

std::vector<uint8_t> BuildProgramIdentity(uint32_t program, std::string_view module) {
    std::vector<uint8_t> out(ProgramIdentity::kSize, 0);
    codec::put<ProgramIdentity::Program>(out.data(), program);
    bool fits = codec::put_text<ProgramIdentity::Module>(out.data(), module);
    assert(fits && "module names are at most 16 characters");
    (void)fits;
    return out;
}

}  // namespace suitemsg

#ifdef _WIN32

namespace suitemsg {

namespace {

// Both numbers stay 0 until RegisterMessages. Windows gives the same number to every program that
// registers the same name, which is what lets the programs recognise each other's message.
UINT g_cvnMessage = 0;
UINT g_cvnTimerMessage = 0;

// Timeout of one delivery, so that a hung program cannot hang its sender.
constexpr UINT kSendTimeoutMs = 15000;
constexpr char kReplyClass[] = "CvnSuiteReply";

// The answer the current thread waits for (set around one Send).
thread_local Answer* t_pending = nullptr;
// A reply is matched to the waiting Send by this code alone.
thread_local uint32_t t_pendingCode = 0;
// Each thread needs its own window, because a window's procedure runs on the thread that created
// it and must find that thread's t_pending.
thread_local HWND t_replyWindow = nullptr;

// Runs while Send waits inside SendMessageTimeoutA, which still lets messages sent from other
// threads in. The return value reaches Reply as its result: 1 when the answer was taken, 0 when it
// was refused.
LRESULT CALLBACK ReplyWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COPYDATA: {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (cds == nullptr || (cds->dwData & kReplyFlag) == 0) return 0;
        uint32_t code = static_cast<uint32_t>(cds->dwData & ~kReplyFlag);
        // An answer that arrives when nothing is awaited, for instance after a timeout, or that
        // belongs to another code is dropped.
        if (t_pending == nullptr || code != t_pendingCode) return 0;
        if (cds->cbData > kMaxRecord || (cds->cbData > 0 && cds->lpData == nullptr)) return 0;
        const auto* p = static_cast<const uint8_t*>(cds->lpData);
        // The bytes belong to the message and are gone once this procedure returns, so they are
        // copied.
        t_pending->reply.assign(p, p + cds->cbData);
        t_pending->replied = true;
        return 1;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

HINSTANCE ThisModule() {
    HMODULE m = nullptr;
    // Looking the module up by an address inside it also works when this code is linked into a
    // DLL. The reference count is left alone, so nobody has to release the handle.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ReplyWndProc), &m);
    return m;
}

HWND ReplyWindow() {
    if (t_replyWindow != nullptr && IsWindow(t_replyWindow)) return t_replyWindow;
    HINSTANCE inst = ThisModule();
    WNDCLASSA wc = {};
    if (!GetClassInfoA(inst, kReplyClass, &wc)) {
        wc.lpfnWndProc = ReplyWndProc;
        wc.hInstance = inst;
        wc.lpszClassName = kReplyClass;
        // Another thread may have registered the class since the check above; that counts as
        // success.
        if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    }
    // A message-only window is not listed by EnumWindows, so FindFrames cannot come across it.
    t_replyWindow = CreateWindowExA(0, kReplyClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
    return t_replyWindow;
}

// Carries the wanted program and the result list through the single LPARAM of EnumWindows.
struct FindState {
    uint32_t program;
    std::vector<HWND>* out;
};

BOOL CALLBACK CollectFrame(HWND hwnd, LPARAM lParam) {
    auto* st = reinterpret_cast<FindState*>(lParam);
    char name[64];
    int n = GetClassNameA(hwnd, name, sizeof name);
    if (n <= 0) return TRUE;
    const FrameClass* f = FrameClassByName(std::string_view(name, static_cast<size_t>(n)));
    if (f != nullptr && (st->program == kAnyProgram || f->program == st->program)) st->out->push_back(hwnd);
    // Returning TRUE in every case keeps the enumeration going to the last window, as a program
    // may have several frames.
    return TRUE;
}

}  // namespace

bool RegisterMessages() {
    g_cvnMessage = RegisterWindowMessageA(kMessageName);
    g_cvnTimerMessage = RegisterWindowMessageA(kTimerMessageName);
    return g_cvnMessage != 0 && g_cvnTimerMessage != 0;
}

UINT CvnMessage() { return g_cvnMessage; }
UINT CvnTimerMessage() { return g_cvnTimerMessage; }

bool Decode(WPARAM wParam, LPARAM lParam, Received* out) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The whole dwData is tested before it is narrowed to 32 bits, so no high bits can get lost
    // unnoticed. Replies carry kReplyFlag and belong to ReplyWndProc.
    if (cds == nullptr || (cds->dwData & kReplyFlag) != 0 || cds->dwData > 0xFFFF) return false;
    if (cds->cbData > kMaxRecord || (cds->cbData > 0 && cds->lpData == nullptr)) return false;
    out->replyTo = reinterpret_cast<HWND>(wParam);
    out->code = static_cast<uint32_t>(cds->dwData);
    out->data = static_cast<const uint8_t*>(cds->lpData);
    out->size = cds->cbData;
    return true;
}

// Must be called while the sender still waits in Send, that is, from inside the handler. True
// means the reply window took the record, not merely that the message arrived.
bool Reply(const Received& in, const void* data, size_t size) {
    if (in.replyTo == nullptr || size > kMaxRecord) return false;
    COPYDATASTRUCT cds = {};
    cds.dwData = kReplyFlag | in.code;
    cds.cbData = static_cast<DWORD>(size);
    cds.lpData = const_cast<void*>(data);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(in.replyTo, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds),
                             SMTO_NORMAL | SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
        return false;
    return result != 0;
}

bool Send(HWND target, uint32_t code, const void* record, size_t size, Answer* answer) {
    Answer local;
    Answer* a = answer != nullptr ? answer : &local;
    *a = Answer{};
    // The answer is reset and the frame noted before any check, so even a refused send leaves a
    // well-defined Answer with delivered false.
    a->frame = target;
    // Larger codes are refused here because Decode would not accept them at the other end.
    if (target == nullptr || size > kMaxRecord || code > 0xFFFF) return false;
    HWND replyTo = ReplyWindow();
    COPYDATASTRUCT cds = {};
    cds.dwData = code;
    cds.cbData = static_cast<DWORD>(size);
    cds.lpData = const_cast<void*>(record);
    // A nested Send (from inside a handler) keeps the outer wait intact.
    Answer* outerPending = t_pending;
    uint32_t outerCode = t_pendingCode;
    // Set before sending, since the reply comes in during the call below and not after it.
    t_pending = a;
    t_pendingCode = code;
    DWORD_PTR result = 0;
    LRESULT ok = SendMessageTimeoutA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(replyTo),
                                     reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                     kSendTimeoutMs, &result);
    // Restored before returning, because a may point to the local Answer, which ends with this
    // function.
    t_pending = outerPending;
    t_pendingCode = outerCode;
    // Delivered says only that the message was processed in time; whether the receiver agreed is
    // in result.
    a->delivered = ok != 0;
    a->result = static_cast<LRESULT>(result);
    return a->delivered;
}

std::vector<HWND> FindFrames(uint32_t program) {
    std::vector<HWND> out;
    FindState st{program, &out};
    EnumWindows(CollectFrame, reinterpret_cast<LPARAM>(&st));
    return out;
}

std::vector<Answer> Broadcast(uint32_t code, const void* record, size_t size, uint32_t program, HWND except) {
    std::vector<Answer> answers;
    // The frames are collected before the first send. One that closes in the meantime still gets
    // an Answer, with delivered false. The sends run in turn, so each unresponsive frame can add
    // up to 15 seconds.
    for (HWND w : FindFrames(program)) {
        if (w == except) continue;
        Answer a;
        Send(w, code, record, size, &a);
        answers.push_back(std::move(a));
    }
    return answers;
}

bool MailCheckRunning(const std::vector<Answer>& answers) {
    bool busy = false;
    for (const Answer& a : answers) {
        // A nonzero result decides at once, even when an earlier reply had already set busy.
        if (a.result != 0) return false;
        if (a.replied && a.reply.size() >= UnreadMail::kSize && codec::get<UnreadMail::Answer>(a.reply.data()) != 0)
            busy = true;
    }
    return busy;
}

void BroadcastTimerMessage(HWND senderFrame) {
    // Registers on demand, so callers need not have called RegisterMessages. The messages are then
    // posted, not sent, so nobody is waited for, and the sender's own frame is not left out.
    if (g_cvnTimerMessage == 0) RegisterMessages();
    for (HWND w : FindFrames(kAnyProgram))
        PostMessageA(w, g_cvnTimerMessage, reinterpret_cast<WPARAM>(senderFrame), 0);
}

}  // namespace suitemsg

#endif
