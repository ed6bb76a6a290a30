// The macro server: the frame runs the oldest queued FUNCTION call on
// FRM_RUNMACROCALL and answers it on FUNCTION "return", answers VARIABLE
// requests on VARIABLE "return" and keeps OBJECT requests (service.h).
#include <string>

#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/automation/calfilecmds.h"
#include "timemgr/automation/logic/execnames.h"
#include "timemgr/automation/logic/itemcalls.h"
#include "timemgr/automation/service.h"
#include "timemgr/automation/servicestate.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/calmerge_win.h"
#include "timemgr/items/contacttalk_win.h"
#include "timemgr/items/links_win.h"
#include "timemgr/items/records.h"
#include "timemgr/items/daynotes_win.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"

namespace timemgr {

namespace {

using automation::MacroAction;
using automation::MacroArgAt;

// Limits in characters for names and item texts; MacroArgText cuts whatever is longer, and the
// call goes on with the shortened text.
constexpr size_t kNameArg = 80;
constexpr size_t kItemTextArg = 29999;

// A function's answer: a code and, when there is one, a value.
using Answer = ItemCallAnswer;
Answer Code(uint16_t code) { return Answer{code, std::nullopt}; }

// SendMessage returns only when the frame has handled the command, so the macro's answer is
// written after the work. A command that opens a modal dialog holds the answer back until it
// closes.
void Send(HWND frame, UINT command) { SendMessageA(frame, WM_COMMAND, command, 0); }

void ShowDate(const ActiveCalendar& cal, uint32_t date) {
    if (cal.present()) SendMessageA(cal.window, PLM_SETDATE, 0, static_cast<LPARAM>(date));
}

// Days are added to the date number, so -7 from 1000 gives 993. For months and years only the sign
// of by counts, and the step is one. The default branch is the years, as Run calls this for the
// three move actions alone.
uint32_t Moved(MacroAction action, int16_t by, uint32_t date) {
    const int32_t d = static_cast<int32_t>(date);
    switch (action) {
    case MacroAction::kMoveDays: return static_cast<uint32_t>(d + by);
    case MacroAction::kMoveMonths: return static_cast<uint32_t>(by > 0 ? NEXTMONTH(d) : PREVMONTH(d));
    default: return static_cast<uint32_t>(by > 0 ? NEXTYEAR(d) : PREVYEAR(d));
    }
}

// Reads the arguments by position, and the positions differ: an appointment has date, start,
// length, text, type; a task has date, completion, text, priority, type. Dates left out become the
// date shown in the active window.
Answer Insert(HWND frame, const automation::MacroFunction& f, const talk::CallView& call, const PrefRecord& prefs,
              const ActiveCalendar& cal) {
    if (!cal.present() || !cal.calendar) return Code(talk::kFailed);
    const uint32_t current = static_cast<uint32_t>(cal.block->shownDate);
    const bool appointment = f.action == MacroAction::kInsertAppointment;
    automation::ItemInsert in;
    in.variant = f.variant;
    std::string text;
    if (appointment) {
        in.date = automation::MacroArgLong(MacroArgAt(call, 0), current);
        // The word is read as signed, so 65,535 becomes -1, a start BuildInsertedAppointment
        // refuses. A missing start is 0, for which that function also sets the end to 0, whatever
        // length follows.
        in.start = static_cast<int16_t>(automation::MacroArgWord(MacroArgAt(call, 1), 0));
        in.length = automation::MacroArgInt(MacroArgAt(call, 2), prefs.DayInterval);
        text = automation::MacroArgText(MacroArgAt(call, 3), kItemTextArg);
        in.type = automation::MacroArgInt(MacroArgAt(call, 4), 0);
    } else {
        in.date = automation::MacroArgLong(MacroArgAt(call, 0), current);
        in.completion = automation::MacroArgLong(MacroArgAt(call, 1), current);
        text = automation::MacroArgText(MacroArgAt(call, 2), kItemTextArg);
        // The default 0 lies below the task range; BuildInsertedTask raises it to 1.
        in.priority = automation::MacroArgInt(MacroArgAt(call, 3), 0);
        in.type = automation::MacroArgInt(MacroArgAt(call, 4), 0);
    }
    // The frame is refreshed only after a successful insert; a failed one leaves the display as it
    // was.
    if (!AutomationInsertItem(cal, prefs, appointment, in, std::move(text))) return Code(talk::kFailed);
    Send(frame, CMD_REFRESH);
    return Code(talk::kDone);
}

Answer DayNotes(MacroAction action, const talk::CallView& call, const ActiveCalendar& cal) {
    if (!cal.present() || !cal.block->notes) return Code(talk::kFailed);
    HWND notes = cal.block->notes;
    switch (action) {
    case MacroAction::kDayNotesClear: CalDayNotesClear(notes); break;
    // With no argument the text is "", so the notes are set to an empty text.
    case MacroAction::kDayNotesSet: CalDayNotesSetText(notes, automation::MacroArgText(MacroArgAt(call, 0), kItemTextArg)); break;
    case MacroAction::kDayNotesAppend: CalDayNotesAppend(notes, automation::MacroArgText(MacroArgAt(call, 0), kItemTextArg)); break;
    // Only kDayNotesGet reaches this branch, and it alone answers with a value.
    default: return Answer{talk::kDone, talk::TypedValue::String(CalDayNotesGetText(notes))};
    }
    return Code(talk::kDone);
}

// Carries out one function and gives its answer. The active calendar is looked up once, before the
// switch, and every case works on that same result. Run itself does not check argument count:
// missing arguments fall to defaults in the readers.
Answer Run(HWND frame, const automation::MacroFunction& f, const talk::CallView& call, const PrefRecord& prefs) {
    const ActiveCalendar cal = AutomationActiveCalendar();
    switch (f.action) {
    case MacroAction::kMenu:
        Send(frame, static_cast<UINT>(f.value));
        return Code(talk::kDone);
    case MacroAction::kNothing:
        return Code(talk::kDone);
    case MacroAction::kMoveDays:
    case MacroAction::kMoveMonths:
    case MacroAction::kMoveYears:
        // Without a calendar window a move does nothing and still answers kDone, unlike kSetDate
        // below, which answers kFailed.
        if (cal.present()) ShowDate(cal, Moved(f.action, f.value, static_cast<uint32_t>(cal.block->shownDate)));
        return Code(talk::kDone);
    case MacroAction::kNewCalendar:
        return Code(AutomationNewCalendar(frame, prefs, automation::MacroArgText(MacroArgAt(call, 0), kNameArg),
                                          automation::MacroArgText(MacroArgAt(call, 1), kNameArg))
                        ? talk::kDone
                        : talk::kFailed);
    case MacroAction::kOpenCalendar:
        return Code(AutomationOpenCalendar(frame, automation::MacroArgText(MacroArgAt(call, 0), kNameArg))
                        ? talk::kDone
                        : talk::kFailed);
    case MacroAction::kReindex: {
        const std::string name = automation::MacroArgText(MacroArgAt(call, 0), kNameArg);
        // An argument that is missing, empty or starts with a NUL brings up the dialog instead.
        // The outcome is not passed on: the answer is kDone either way.
        if (name.empty()) CalReindexDialog(frame);
        else CalReindexByName(frame, name);
        return Code(talk::kDone);
    }
    case MacroAction::kConvert: {
        const std::string name = automation::MacroArgText(MacroArgAt(call, 0), kNameArg);
        if (name.empty()) CalConvertDialog(frame);
        else CalConvertByName(frame, name);
        return Code(talk::kDone);
    }
    case MacroAction::kMerge: {
        // A merge needs a target, so it fails before any dialog appears when no calendar is
        // active.
        if (!cal.present() || !cal.calendar) return Code(talk::kFailed);
        const std::string name = automation::MacroArgText(MacroArgAt(call, 0), kNameArg);
        const int merged = name.empty() ? CalMergeDialog(frame, cal.calendar, cal.block->shownUser)
                                        : CalMergeByName(frame, cal.calendar, name, cal.block->shownUser);
        // Only the calendar window merged into is refreshed, and only if something was merged; the
        // macro gets kDone in both cases.
        if (merged) SendMessageA(cal.window, WM_COMMAND, CMD_REFRESH, 0);
        return Code(talk::kDone);
    }
    case MacroAction::kInsertAppointment:
    case MacroAction::kInsertTask:
        return Insert(frame, f, call, prefs, cal);
    case MacroAction::kDayNotesClear:
    case MacroAction::kDayNotesSet:
    case MacroAction::kDayNotesAppend:
    case MacroAction::kDayNotesGet:
        return DayNotes(f.action, call, cal);
    case MacroAction::kSetDate:
        if (!cal.present()) return Code(talk::kFailed);
        // The default here is today, not the date shown as in Insert.
        ShowDate(cal, automation::MacroArgLong(MacroArgAt(call, 0), static_cast<uint32_t>(TODAY())));
        return Code(talk::kDone);
    case MacroAction::kActivate:
        SetActiveWindow(frame);
        return Code(talk::kDone);
    case MacroAction::kShow:
        ShowWindow(frame, f.value);
        return Code(talk::kDone);
    case MacroAction::kToolbar:
        // Only the low 16 bits of the tool bar's handle go into the answer.
        return Answer{talk::kDone, talk::TypedValue::Toolbar(static_cast<uint16_t>(
                                       reinterpret_cast<UINT_PTR>(Planner().macroToolbar)))};
    // Every action without a case of its own lands here, so a new MacroAction that is not an item
    // operation needs its own case; MacroReadStep would give it a step with a null command.
    default:
        // The item operations, as the execute commands carry them out.
        return AutomationRunItemStep(frame, automation::MacroReadStep(f, call, AutomationDefaults(prefs, cal)), prefs,
                                     cal);
    }
}

void PostReply(AutomationState& s, CVNDDESERVICE service, std::vector<uint8_t> reply) {
    // Stored before the advise is posted, so that a request for the item finds the new bytes.
    // There is one slot, and each reply replaces the one before.
    s.functionReply = std::move(reply);
    DDEPOSTADVISE(service, "FUNCTION", "return");
}

}  // namespace

// Takes one queued call, runs it and posts one reply. A call that cannot be read, names an unknown
// function or finds no preferences is answered kBadCall without running anything.
void MacroPerformCall(HWND frame) {
    AutomationState* s = Automation();
    if (!s) return;
    std::optional<automation::PendingWork> work = s->queue.Take(automation::PendingKind::kCall);
    if (!work) return;
    const std::optional<talk::CallView> call = talk::ReadCall(work->data);
    // Read apart from the call, so that even an unreadable one is answered under its id.
    const uint16_t callId = talk::CallIdOf(work->data);
    const automation::MacroFunction* f = call ? automation::MacroFindFunction(call->function) : nullptr;
    const PrefRecord* prefs = AutomationPrefs();
    if (!call || !f || !prefs) {
        PostReply(*s, work->service, talk::WriteReply(callId, talk::kBadCall));
        return;
    }
    const Answer a = Run(frame, *f, *call, *prefs);
    std::optional<std::vector<uint8_t>> reply =
        a.value ? talk::WriteReply(callId, a.code, *a.value) : talk::WriteReply(callId, a.code);
    // When the value does not fit a reply, the macro gets kFailed although the function has
    // already run.
    PostReply(*s, work->service, reply ? std::move(*reply) : talk::WriteReply(callId, talk::kFailed));
}

namespace {

// Answers the waiting VARIABLE request from a calendar window's block and
// calendar (no block: code 1).
void AnswerVariable(const CalendarWindowBlock* block, HAPPDB calendar) {
    AutomationState* s = Automation();
    if (!s) return;
    std::optional<automation::PendingWork> work = s->queue.Take(automation::PendingKind::kVariable);
    if (!work) return;
    automation::VariableFacts facts;
    // A window without an open calendar still answers date and view kind; its file name and
    // description are then empty.
    if (block) {
        char path[cvnappdb::kPathMax] = "";
        char description[41] = "";
        // A failed call may leave something in the buffer, so it is emptied again.
        if (calendar && !APPOINT_FNAME(calendar, path)) path[0] = 0;
        if (calendar && !GET_APPDESC(calendar, description)) description[0] = 0;
        facts.fileName = path;
        facts.description = description;
        facts.date = static_cast<uint32_t>(block->shownDate);
        facts.viewKind = block->viewKind;
    }
    // A null pointer, not empty facts, is what makes the answer kBadCall.
    s->variableReply = automation::MacroVariableReply(work->data, block ? &facts : nullptr);
    DDEPOSTADVISE(work->service, "VARIABLE", "return");
}

}  // namespace

void MacroValueRequested(HWND) {
    const ActiveCalendar cal = AutomationActiveCalendar();
    // The window is asked first, and a nonzero result means it has dealt with the request.
    // Otherwise the answer is made here. Take removes the request, so it cannot be answered twice.
    if (cal.present() && SendMessageA(cal.window, FRM_MACROVALUE, 0, 0)) return;
    AnswerVariable(cal.block, cal.calendar);
}

// The block and calendar belong to the view's parent window, not to the view itself.
void MacroAnswerVariable(HWND view) {
    HWND window = GetParent(view);
    AnswerVariable(CalBlock(window), CalCalendar(window));
}

// Taking the request frees its place among the queue's 32; a later request replaces the one kept
// here.
void MacroTakeConvert(HWND) {
    AutomationState* s = Automation();
    if (!s) return;
    // Kept; no conversion runs and no answer is announced.
    if (std::optional<automation::PendingWork> work = s->queue.Take(automation::PendingKind::kConvert))
        s->convertRequest = std::move(work->data);
}

}  // namespace timemgr
