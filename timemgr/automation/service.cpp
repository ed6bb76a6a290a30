// The DDE service ZTIME: registration, the server callback by transaction
// code, topic and item, the COMMAND verbs, SYSTEM "status", the event feed
// for a recorder, and the inserts shared by the execute strings and the
// macro functions (service.h, servicestate.h).
#include "timemgr/automation/service.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "common/talk.h"
#include "platform/cvntools.h"
#include "timemgr/automation/logic/execnames.h"
#include "timemgr/automation/servicestate.h"
#include "timemgr/items/records.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

constexpr char kServiceName[] = "ZTIME";
// Registration takes the number of topics from this array. A new topic also needs its branch in
// Request or Poke: without one, a request answers 0 and a poke is accepted but does nothing.
const LPCSTR kTopics[] = {"CVNINFO", "CVNEVENT", "COMMAND", "FUNCTION", "OBJECT", "VARIABLE", "SYSTEM"};

// Holds the single state. An empty slot means that no service is registered, which is how
// Automation() and the calls built on it tell.
std::unique_ptr<AutomationState>& Slot() {
    static std::unique_ptr<AutomationState> state;
    return state;
}

// Compares without regard to case. A null topic or item matches nothing, so callers need no null
// check of their own.
bool Is(LPCSTR a, const char* b) { return a && lstrcmpiA(a, b) == 0; }

// Gives the client the address of the state's own bytes, not a copy. The pointer holds only until
// that string or vector changes or the state is freed. An empty buffer returns 0, so a reply that
// is not there yet counts as no answer.
LONG Hand(UINT16* format, void* data, UINT16 answerFormat, const void* bytes, size_t size) {
    if (!format || !data || !size) return 0;
    *format = answerFormat;
    *static_cast<const void**>(data) = bytes;
    return static_cast<LONG>(size);
}

LONG Request(AutomationState& s, LPCSTR topic, LPCSTR item, UINT16* format, void* data) {
    // The size includes the closing NUL: "Busy" goes out as 5 bytes, and an empty status still as
    // 1, which keeps it from being refused by the size check in Hand.
    if (Is(topic, "SYSTEM") && Is(item, "status"))
        return Hand(format, data, CF_TEXT, s.status.c_str(), s.status.size() + 1);
    if (Is(topic, "CVNEVENT") && Is(item, "function"))
        return Hand(format, data, s.talkFormat, s.event.data(), s.event.size());
    if (!Is(item, "return")) return 0;
    if (Is(topic, "FUNCTION")) return Hand(format, data, s.talkFormat, s.functionReply.data(), s.functionReply.size());
    if (Is(topic, "VARIABLE")) return Hand(format, data, s.talkFormat, s.variableReply.data(), s.variableReply.size());
    if (Is(topic, "OBJECT")) return Hand(format, data, s.talkFormat, s.objectReply.data(), s.objectReply.size());
    return 0;
}

// Runs at once inside the callback, unlike the other pokes, which are queued. "launch" and "play"
// are accepted without doing anything here; an unknown item returns 0.
LONG CommandPoke(AutomationState& s, LPCSTR item) {
    if (Is(item, "activate")) SetActiveWindow(s.frame);
    else if (Is(item, "minimize")) ShowWindow(s.frame, SW_MINIMIZE);
    else if (Is(item, "restore")) ShowWindow(s.frame, SW_RESTORE);
    else if (Is(item, "close")) PostMessageA(s.frame, WM_CLOSE, 0, 0);  // after the callback has returned
    else if (Is(item, "record")) s.recording = true;
    else if (Is(item, "stop")) {
        s.recording = false;
        s.waiting = false;
    } else if (!Is(item, "launch") && !Is(item, "play")) return 0;
    return 1;
}

// Queues a poke or an execute and posts its message; 0 when the queue
// refuses it.
LONG Queue(AutomationState& s, automation::PendingKind kind, UINT message, CVNDDESERVICE service, const void* data,
           DWORD length) {
    // The piece is queued before the message is posted, so the frame's handler finds it there when
    // the message arrives.
    if (!s.queue.Push(kind, data, length, service)) return 0;
    if (!PostMessageA(s.frame, message, 0, 0)) {
        s.queue.Take(kind);
        return 0;
    }
    return 1;
}

// COMMAND is carried out directly, and three topic and item pairs are queued, each with its own
// kind and frame message. Any other pair returns 1 and its data is dropped.
LONG Poke(AutomationState& s, CVNDDESERVICE service, LPCSTR topic, LPCSTR item, const void* data, DWORD length) {
    using K = automation::PendingKind;
    if (Is(topic, "COMMAND")) return CommandPoke(s, item);
    if (Is(topic, "FUNCTION") && Is(item, "perform")) return Queue(s, K::kCall, FRM_RUNMACROCALL, service, data, length);
    if (Is(topic, "VARIABLE") && Is(item, "value")) return Queue(s, K::kVariable, FRM_MACROVALUE, service, data, length);
    if (Is(topic, "OBJECT") && Is(item, "convert")) return Queue(s, K::kConvert, FRM_MACROCONVERT, service, data, length);
    return 1;
}

extern "C" LONG WINAPI APPDDESERVERLOOP(CVNDDESERVICE service, CVNDDECONV conv, UINT code, LPCSTR topic, LPCSTR item,
                                        UINT16* format, void* data, DWORD length, DWORD, DWORD) {
    AutomationState* s = Automation();
    // Without a state there is nothing to answer from, so every transaction gets 0.
    if (!s) return 0;
    switch (code) {
    case CVNDDE_REQUEST:
        return Request(*s, topic, item, format, data);
    case CVNDDE_POKE:
        return Poke(*s, service, topic, item, data, length);
    case CVNDDE_EXECUTE:
        // The topic is not looked at: an execute string is queued whichever topic it came in on.
        return Queue(*s, automation::PendingKind::kExecute, FRM_RUNEXECUTE, service, data, length);
    case CVNDDE_REQUESTDONE:
        // The recorder has the event: the announced action goes on.
        if (Is(topic, "CVNEVENT") && Is(item, "function")) s->waiting = false;
        return 1;
    case CVNDDE_ADVISE:
        // The set keeps a conversation once, however often it advises, so a single unadvise
        // removes it.
        if (Is(topic, "CVNEVENT") && Is(item, "function")) s->recorders.insert(conv);
        return 1;
    case CVNDDE_UNADVISE:
        if (Is(topic, "CVNEVENT") && Is(item, "function")) s->recorders.erase(conv);
        return 1;
    // Erasing yields 0 for a conversation that never advised, so an ordinary client leaving does
    // not end the wait. With two recorders, the wait lasts until the second has gone too.
    case CVNDDE_NOTICE:
        // A client ended a conversation: a recorder that goes ends its wait.
        if (s->recorders.erase(conv) && s->recorders.empty()) s->waiting = false;
        return 1;
    default:
        return 1;
    }
}

}  // namespace

AutomationState* Automation() { return Slot().get(); }

bool AutomationState::EventAnnounced(const std::vector<uint8_t>& block) {
    // Stored before the advise goes out, because Request hands the recorder this very vector when
    // it asks for the event.
    event = block;
    if (!handle) return true;
    // Set before posting: if the recorder fetches the event while the post is still running,
    // CVNDDE_REQUESTDONE clears the flag, and setting it afterwards would undo that.
    waiting = true;
    if (DDEPOSTADVISE(handle, "CVNEVENT", "function") != CVNDDE_OK) {
        waiting = false;
        return false;
    }
    // While a macro records, the action waits until the recorder has
    // fetched it, Esc is pressed or the recorder has gone.
    MSG msg;
    // The messages dispatched below can change all three conditions, so they are read afresh on
    // each pass. When nothing is being recorded the loop is skipped and the action goes on at
    // once.
    while (recording && waiting && !recorders.empty()) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Sleeps until another message arrives instead of spinning on an empty queue.
            WaitMessage();
            continue;
        }
        // This key press is swallowed, not dispatched. The function still returns true, so the
        // action goes ahead.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
        if (msg.message == WM_QUIT) {
            // PeekMessageA has already removed the quit message, so it is posted again with its
            // exit code for the outer message loop to see.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    waiting = false;
    return true;
}

bool DdeRegisterService(HWND frame) {
    // A second call changes nothing and keeps the first frame.
    if (Slot()) return true;
    auto s = std::make_unique<AutomationState>();
    s->frame = frame;
    s->talkFormat = static_cast<UINT16>(RegisterClipboardFormatA(talk::kClipboardFormat));
    // OBJECT "return" thus has a zeroed header to hand out before the first conversion, while the
    // FUNCTION and VARIABLE replies start empty and are refused.
    s->objectReply.assign(talk::TalkReplyBlock::kHeaderSize, 0);
    // The state goes into the slot before registration, so a callback that arrives during it finds
    // the state through Automation(). The raw pointer stays good because the move only passes on
    // ownership.
    AutomationState* raw = s.get();
    Slot() = std::move(s);
    raw->handle = DDEREGISTERSERVICE(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(frame, GWLP_HINSTANCE)),
                                     kServiceName, kTopics, static_cast<int>(std::size(kTopics)), APPDDESERVERLOOP,
                                     nullptr, raw);
    if (!raw->handle) {
        // Emptying the slot makes Automation() null again and lets a later call try afresh.
        Slot().reset();
        return false;
    }
    MacroEvents().SetListener(raw);
    return true;
}

void DdeUnregisterService() {
    AutomationState* s = Automation();
    if (!s) return;
    if (MacroEvents().SetListener(nullptr) != s) MacroEvents().SetListener(nullptr);
    // The service is removed before its state is freed, since the callback works on that state and
    // the library was given its address.
    if (s->handle) DDEUNREGISTERSERVICE(s->handle);
    Slot().reset();
}

CVNDDESERVICE DdeServiceHandle() { return Automation() ? Automation()->handle : 0; }
std::string DdeServiceStatus() { return Automation() ? Automation()->status : std::string(); }
bool DdeRecording() { return Automation() && Automation()->recording; }

// Gives an empty result when the remembered handle is null, destroyed or not a calendar's. The
// block can still be null with a window set, so callers test present() before reading it.
ActiveCalendar AutomationActiveCalendar() {
    ActiveCalendar c;
    HWND w = Planner().activeCalendar;
    if (!w || !IsWindow(w) || !IsCalendarWindow(w)) return c;
    c.window = w;
    c.block = CalBlock(w);
    c.calendar = CalCalendar(w);
    return c;
}

PrefRecord* AutomationPrefs() { return Planner().prefs.get(); }

automation::ExecDefaults AutomationDefaults(const PrefRecord& prefs, const ActiveCalendar& cal) {
    automation::ExecDefaults d;
    d.today = static_cast<uint32_t>(TODAY());
    // The shown date and today are kept apart because commands fall back on different ones: in
    // execute_test.cpp an unreadable SetDate date gives the current 700000, an empty one today's
    // 700100.
    d.currentDate = cal.present() ? static_cast<uint32_t>(cal.block->shownDate) : d.today;
    d.workDayStart = prefs.WorkDayStart;
    d.dayInterval = prefs.DayInterval;
    d.rescheduleRemind = prefs.RescheduleRemind;
    d.delegateMail = prefs.DelegateMail;
    d.delegateRemind = prefs.DelegateRemind;
    d.alarmLead = prefs.AlarmLead;
    return d;
}

}  // namespace timemgr
