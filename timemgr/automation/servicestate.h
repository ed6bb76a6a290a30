// The state of the time manager's DDE service, one per program, shared by
// the callback (service.cpp), the execute strings (execute.cpp) and the
// macro server (macroserver.cpp).
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvndde.h"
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

// Inserts an appointment or task into the active calendar window's
// calendar; the new record number, 0 when nothing was stored.
uint32_t AutomationInsertAppointment(const ActiveCalendar& cal, const PrefRecord& prefs,
                                     const automation::ItemInsert& in, const std::string& text);
uint32_t AutomationInsertTask(const ActiveCalendar& cal, const automation::ItemInsert& in, const std::string& text);

}  // namespace timemgr
