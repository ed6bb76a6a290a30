// The state of the time manager's DDE service, one per program, shared by
// the callback (service.cpp), the execute strings (execute.cpp) and the
// macro server (macroserver.cpp).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvndde.h"
#include "timemgr/automation/logic/execstep.h"
#include "timemgr/automation/logic/macrocall.h"
#include "timemgr/automation/logic/pending.h"
#include "timemgr/items/records.h"
#include "timemgr/settings/macroevents.h"
#include "timemgr/settings/prefs.h"
#include "timemgr/views/calendar.h"

namespace timemgr {

struct AutomationState : MacroEventListener {
    HWND frame = nullptr;
    CVNDDESERVICE handle = 0;
    UINT16 talkFormat = 0;  // CVNTALK
    automation::PendingQueue queue;
    std::string status;
    bool recording = false;

    // Conversations advised on CVNEVENT "function", the last event block
    // and whether it waits to be fetched.
    std::set<CVNDDECONV> recorders;
    std::vector<uint8_t> event;
    bool waiting = false;

    // The FUNCTION, VARIABLE and OBJECT replies as clients request them.
    std::vector<uint8_t> functionReply;
    std::vector<uint8_t> variableReply;
    std::vector<uint8_t> objectReply;
    std::vector<uint8_t> convertRequest;

    // The docking request the frame runs next.
    bool dockPending = false;
    uint32_t dockAsking = 0, dockStatus = 0;

    // What FRM_VIEWLINK points at until the next ViewLink.
    uint8_t viewLink[ContactLinkBlock::kSize] = {};

    bool EventAnnounced(const std::vector<uint8_t>& block) override;
};

// Null while no service is registered.
AutomationState* Automation();

// One command of an execute string (execute.cpp); false only when the
// settings are not there.
bool ExecRunCommand(HWND frame, AutomationState& s, std::string_view command);

// The active calendar window and what a command reads of it.
struct ActiveCalendar {
    HWND window = nullptr;
    CalendarWindowBlock* block = nullptr;
    HAPPDB calendar = 0;
    bool present() const { return window && block; }
};
ActiveCalendar AutomationActiveCalendar();
PrefRecord* AutomationPrefs();

// The defaults of a command's arguments: the settings and the window's
// current date (today without a window).
automation::ExecDefaults AutomationDefaults(const PrefRecord& prefs, const ActiveCalendar& cal);

// Inserts an appointment or task into the active calendar window's
// calendar; the new record number, 0 when nothing was stored. A linked one
// gets the contact program's current contact: its texts appended, the
// history event sent to the contact program and the link stored.
uint32_t AutomationInsertItem(const ActiveCalendar& cal, const PrefRecord& prefs, bool appointment,
                              const automation::ItemInsert& in, std::string text);

// An item operation's step (itemcalls.cpp): code 0 when carried out, 2 when
// refused or failed; FindFreeTime answers a NUMBER 1 or 0 with code 0.
struct ItemCallAnswer {
    uint16_t code = talk::kDone;
    std::optional<talk::TypedValue> value;
};
ItemCallAnswer AutomationRunItemStep(HWND frame, const automation::ExecStep& step, const PrefRecord& prefs,
                                     const ActiveCalendar& cal);

}  // namespace timemgr
