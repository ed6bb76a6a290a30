// Execute strings: the frame runs the oldest queued text on FRM_RUNEXECUTE,
// one command after another through the table of automation/logic/
// execnames.h (service.h).
#include <cstring>
#include <string>

#include "common/commandstring.h"
#include "platform/cvntools.h"
#include "timemgr/automation/calfilecmds.h"
#include "timemgr/automation/logic/execstep.h"
#include "timemgr/automation/service.h"
#include "timemgr/automation/servicestate.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

using automation::ExecAction;

// Gives PARSEDATE the form ExecReadStep calls for dates; false means the text was not read as a
// date.
bool ReadDate(const std::string& text, int32_t* day) { return PARSEDATE(text.c_str(), day) != 0; }

// Sent, not posted, so the command has been handled before the next one of the string starts.
void Send(HWND frame, UINT command) { SendMessageA(frame, WM_COMMAND, command, 0); }

// A record number of 0 means nothing was stored, and then the views are not refreshed.
void Insert(HWND frame, const PrefRecord& prefs, const ActiveCalendar& cal, const automation::ExecStep& step) {
    if (AutomationInsertItem(cal, prefs, step.command->action == ExecAction::kInsertAppointment, step.insert,
                             step.texts[0]))
        Send(frame, CMD_REFRESH);
}

}  // namespace

// One command; false only when the settings are not there.
bool ExecRunCommand(HWND frame, AutomationState& s, std::string_view command) {
    PrefRecord* prefs = AutomationPrefs();
    if (!prefs) return false;
    // Looked up for each command, because an earlier command of the same string may have opened or
    // changed the calendar.
    const ActiveCalendar cal = AutomationActiveCalendar();
    const automation::ExecStep step = ExecReadStep(command, AutomationDefaults(*prefs, cal), ReadDate);
    // Text that matches no command is passed over and still reported as true, as a command that
    // ran would be.
    if (!step.command) return true;
    switch (step.command->action) {
    case ExecAction::kMenu:
        Send(frame, step.command->value);
        break;
    case ExecAction::kExit:
        // Posted, so the frame is not closed from inside this call while the string and the state
        // are still in use.
        PostMessageA(frame, WM_COMMAND, CMD_EXIT, 0);
        break;
    case ExecAction::kNewCalendar:
        AutomationNewCalendar(frame, *prefs, step.texts[0], step.texts[1]);
        break;
    case ExecAction::kOpenCalendar:
        // An open without a name does nothing here, while kNewCalendar without one goes on to the
        // dialog.
        if (!step.texts[0].empty()) AutomationOpenCalendar(frame, step.texts[0]);
        break;
    case ExecAction::kMergeClipFile:
        // The text belongs to the local step, so the message must be sent: a posted one would
        // arrive after the step is gone.
        SendMessageA(frame, FRM_MERGECLIPFILE, 0, reinterpret_cast<LPARAM>(step.texts[0].c_str()));
        break;
    case ExecAction::kReindex:
        if (step.texts[0].empty()) CalReindexDialog(frame);
        else CalReindexByName(frame, step.texts[0]);
        break;
    case ExecAction::kInsertAppointment:
    case ExecAction::kInsertTask:
        Insert(frame, *prefs, cal, step);
        break;
    case ExecAction::kSetDate:
        if (cal.present()) SendMessageA(cal.window, PLM_SETDATE, 0, static_cast<LPARAM>(step.dates[0]));
        break;
    case ExecAction::kViewLink:
        // A whole, zeroed link block naming the contact; it stays until
        // the next ViewLink.
        std::memset(s.viewLink, 0, sizeof s.viewLink);
        codec::put<ContactLinkBlock::RecordId>(s.viewLink, static_cast<uint32_t>(step.numbers[0]));
        codec::put<ContactLinkBlock::ContactId>(s.viewLink, static_cast<uint32_t>(step.numbers[1]));
        // Posted with a pointer, so the block has to live in the state and not on the stack. Two
        // ViewLinks handled late both point to this block and show the second contact.
        PostMessageA(frame, FRM_VIEWLINK, 0, reinterpret_cast<LPARAM>(s.viewLink));
        break;
    case ExecAction::kNothing:
        break;
    default:
        // The item operations; their answer goes nowhere.
        AutomationRunItemStep(frame, step, *prefs, cal);
        break;
    }
    return true;
}

// Takes one queued text for each call, so every queued text needs its own FRM_RUNEXECUTE. With
// nothing queued the status is left alone.
void DdeRunExecuteString(HWND frame) {
    AutomationState* s = Automation();
    if (!s) return;
    std::optional<automation::PendingWork> work = s->queue.Take(automation::PendingKind::kExecute);
    if (!work) return;
    const std::string text(work->data.begin(), work->data.end());
    // Stands for the whole string, through any dialogs its commands open, and is emptied after the
    // last command.
    s->status = "Busy";
    cmdstring::RunCommandString(text, [&](std::string_view command) { return ExecRunCommand(frame, *s, command); });
    s->status.clear();
}

}  // namespace timemgr
