// The event feed of CVNEVENT: while a macro records, a user command's event
// block is announced on item "function" and the program waits, its frame
// disabled, until the recorder has fetched it.
#include <windows.h>

#include "contact/automation/logic/recorder.h"
#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/card.h"
#include "contact/card/program.h"
#include "platform/cvnmsg.h"

namespace contact {

namespace {

constexpr char kEventTopic[] = "CVNEVENT";
constexpr char kEventItem[] = "function";

bool Recording() { return Program().recording; }

// Runs the messages until the block is fetched, Esc is pressed (the key
// reaches no window), the recording stops or its recorder goes; sleeps
// while the queue is empty.
void MacroWaitEventFetched(DdeServiceState& s) {
    HWND frame = s.frame;
    const bool enabled = IsWindowEnabled(frame) != FALSE;
    EnableWindow(frame, FALSE);
    MSG msg;
    while (Recording() && s.event.waiting()) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the main loop ends the program
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (IsWindow(frame)) EnableWindow(frame, enabled ? TRUE : FALSE);
    s.event.EndWait();
}

}  // namespace

bool MacroRecordEvent(uint32_t event, std::string_view format, std::initializer_list<talk::EventValue> values) {
    DdeServiceState* s = DdeState();
    if (!Recording() || !s) return true;
    std::optional<std::vector<uint8_t>> block = talk::BuildEvent(event, format, values);
    if (!block) return false;
    s->event.Put(std::move(*block));
    DWORD e = s->handle ? DDEPOSTADVISE(s->handle, kEventTopic, kEventItem) : CVNDDE_ERR_HANDLE;
    if (e != CVNDDE_OK) {
        s->event.EndWait();
        _OOPSOK("CvnDDEAdvise error: CVNCARD.CVNEVENT.function (%d)", static_cast<int>(e));
        return false;
    }
    MacroWaitEventFetched(*s);
    return true;
}

void MacroRecordCommand(HWND, HWND card, UINT command) {
    if (!Recording()) return;
    std::optional<automation::CommandEvent> e = automation::EventOfCommand(static_cast<uint16_t>(command));
    if (!e) return;
    if (e->side && card) MacroRecordEvent(e->event, e->format, {talk::EventValue::Number(CardWord(card, kSlotSide) + 1)});
    else if (e->side) return;
    else MacroRecordEvent(e->event, e->format, {});
}

LONG DdeEventAdviseStart(DdeServiceState& s, CVNDDECONV conv, const char* item, UINT16 format) {
    if (!talk::SameName(item, kEventItem) || format != s.talkFormat) return 0;
    s.peers.Advised(item, conv);
    return 1;
}

LONG DdeEventFunctionRequest(DdeServiceState& s, const char* item, UINT16* format, const void** data) {
    if (!talk::SameName(item, kEventItem) || *format != s.talkFormat) return 0;
    const std::vector<uint8_t>& block = s.event.Fetch();
    if (block.empty()) return 0;
    *data = block.data();
    return static_cast<LONG>(block.size());
}

LONG DdeEventRelease(DdeServiceState&, const char* item) { return talk::SameName(item, kEventItem) ? 1 : 0; }

}  // namespace contact
