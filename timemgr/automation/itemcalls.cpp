// The item operations of macro functions and execute strings, carried out
// on the active calendar window from an execute step (logic/itemcalls.h):
// range deletions, the operations on the selected appointment, type and
// holiday edits, searches, free time and another user.
//
// The selected appointment is the one the window's current planner list
// answers for PLM_GETSELITEM; an entry set by another user is refused as
// the menu commands refuse it. A moved appointment is written anew before
// the old one is removed or marked, in one bracket of changes.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/textload.h"
#include "platform/cvnappdb.h"
#include "platform/cvnworld.h"
#include "timemgr/automation/logic/itemcalls.h"
#include "timemgr/automation/servicestate.h"
#include "timemgr/items/freetime.h"
#include "timemgr/items/holidays.h"
#include "timemgr/items/notices_win.h"
#include "timemgr/items/ranges.h"
#include "timemgr/items/search.h"
#include "timemgr/items/smalldlg_win.h"
#include "timemgr/items/status_win.h"
#include "timemgr/items/types_win.h"
#include "timemgr/views/changebracket.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/itemclip.h"
#include "timemgr/views/itemrecords.h"
#include "timemgr/views/logic/menus.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/taskcommands.h"
#include "timemgr/views/viewframe.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

using automation::ExecAction;
using automation::ExecStep;
using R = cvnappdb::AppRecord;

// Size of the buffer READ_APPNOTES fills; ReadSelected keeps the last character for the closing
// zero.
constexpr size_t kNotesBuffer = 30000;
constexpr UINT kDelegatedSubject = 2340;
constexpr UINT kDeletingAppointments = 2344;

// Done and Failed carry no value. Only kFindFreeTime builds an answer with one.
ItemCallAnswer Done() { return {talk::kDone, std::nullopt}; }
ItemCallAnswer Failed() { return {talk::kFailed, std::nullopt}; }
ItemCallAnswer Answered(bool ok) { return ok ? Done() : Failed(); }

void Send(HWND frame, UINT command) { SendMessageA(frame, WM_COMMAND, command, 0); }

// The selected appointment of the window, read whole.
struct Selected {
    // Valid only in the calendar it was read from; the operations use it to write over or remove
    // the old record.
    uint32_t number = 0;
    AppImage record{};
    std::unique_ptr<char[]> notes;
};

// Fills s only from an entry of this window's own calendar. On false s may be partly filled and
// must not be used.
bool ReadSelected(const ActiveCalendar& cal, Selected* s) {
    // The task list's entries are tasks; the free-time and people views
    // offer no appointment.
    const int kind = cal.block->viewKind;
    if (kind == kViewTaskList || kind == kViewFreeTime || kind == kViewPeople) return false;
    // Starts as true, so the entry is refused unless the list says it is the user's own.
    bool notOwn = true;
    HGLOBAL entry = ViewSelectedEntry(cal.block->list, &notOwn);
    if (!entry || notOwn) return false;
    {
        // The number is copied out within this scope, so the entry is no longer held when the
        // calendar is read below.
        LockedEntry l(entry);
        const PlannerEntryBlock* b = l.block();
        if (!b || b->calendar != cal.calendar) return false;
        s->number = b->recordNumber;
    }
    if (!READ_APP(cal.calendar, s->record.data(), s->number)) return false;
    s->notes.reset(new char[kNotesBuffer]());
    // Notes are read only when the record has a text position. Otherwise the zeroed buffer stands
    // as an empty text, which is no failure.
    if (codec::get<R::TextPos>(s->record.data()) && !READ_APPNOTES(cal.calendar, s->record.data(), s->notes.get()))
        return false;
    s->notes[kNotesBuffer - 1] = 0;
    return true;
}

bool Repeating(const AppImage& r) { return codec::get<R::Kind>(r.data()) == cvnappdb::kItemRepeating; }

// The new appointment written, then the old one removed, or kept marked
// with `mark` as a reminder; the new record's number, 0 when nothing was
// written.
uint32_t WriteMoved(const ActiveCalendar& cal, Selected& s, const AppImage& fresh, const std::vector<uint8_t>& members,
                    uint16_t mark, bool reminder) {
    // The bracket spans both the new record and the change to the old one, and is closed on each
    // return.
    ChangeBracket bracket(cal.calendar);
    const uint32_t made = bracket.ok() ? ItemStoreNew(cal.calendar, fresh, s.notes.get(), members) : 0;
    if (!made) return 0;
    // Reached only once the new record has a number, so a failed store leaves the old appointment
    // as it was.
    if (!reminder) return ItemRemove(cal.calendar, s.number, s.record) ? made : 0;
    uint8_t* old = s.record.data();
    // The mark is added to the flags already set. It goes on the old record only; fresh was built
    // by the caller before this.
    codec::put<R::Flags>(old, static_cast<uint16_t>(codec::get<R::Flags>(old) | mark));
    return WRITE_APP(cal.calendar, old, s.number) ? made : 0;
}

// Writes over the record under its own number, so the number stays good for selecting it
// afterwards. fresh is taken by value because WRITE_APP wants a pointer it may write through.
bool Rewrite(const ActiveCalendar& cal, const Selected& s, AppImage fresh) {
    ChangeBracket bracket(cal.calendar);
    return bracket.ok() && WRITE_APP(cal.calendar, fresh.data(), s.number);
}

// The operation's appointment stays selected after the refresh: the moved
// one, or the one that was there (a dragged copy leaves it selected).
ItemCallAnswer OnSelected(HWND frame, const ExecStep& step, const ActiveCalendar& cal) {
    Selected s;
    if (!ReadSelected(cal, &s)) return Failed();
    // The record to select at the end. 0 means the operation failed, except for kDelegate, which
    // returns on its own failures.
    uint32_t kept = 0;
    switch (step.command->action) {
    case ExecAction::kReschedule:
        if (Repeating(s.record)) return Failed();  // moves only as a whole, in its editor
        // numbers[0] chooses what becomes of the old entry: 0 removes it, anything else keeps it
        // with the rescheduled flag. The members are read from the old record and go with the new
        // one.
        kept = WriteMoved(cal, s, automation::RescheduledAppointment(s.record, step.dates[0], step.time),
                          ItemMembers(cal.calendar, s.record), cvnappdb::kFlagRescheduled, step.numbers[0] != 0);
        break;
    case ExecAction::kDelegate: {
        const int32_t user = FIND_USER(step.texts[0].c_str());
        char name[cvnappdb::kNameSize] = "";
        // The name is taken back from the user number, so the record and the notice use the name
        // as the user list gives it, not as the command typed it.
        if (!user || !USER_NAME(user, name)) return Failed();
        const AppImage fresh = automation::DelegatedAppointment(s.record, name, cal.block->shownUser);
        const bool reminder = step.numbers[1] != 0;
        // The empty list means the delegated appointment is stored without the members of the old
        // one.
        if (!WriteMoved(cal, s, fresh, {}, cvnappdb::kFlagDelegated, reminder)) return Failed();
        // Sent only after the appointment has been written, so nobody is told of a delegation that
        // failed.
        if (step.numbers[0]) AppSendNotice(name, TextLoad(kDelegatedSubject), AppItemText({fresh, s.notes.get(), {}}));
        kept = reminder ? s.number : 0;  // the delegated one is no longer the shown user's
        break;
    }
    case ExecAction::kSetAlarm: {
        // Taken from the old record, because fresh already has the new alarm setting.
        const bool had = codec::get<R::Flags>(s.record.data()) & cvnappdb::kFlagAlarm;
        AppImage fresh = automation::AlarmedAppointment(s.record, step.numbers[0] != 0, step.numbers[1]);
        ChangeBracket bracket(cal.calendar);
        if (!bracket.ok()) return Failed();
        // The alarm is removed with the old record's data, before that record is overwritten. With
        // no alarm before and none wanted, neither alarm call is made and the record is just
        // written.
        if (had && !step.numbers[0]) DEL_APPALARM(cal.calendar, s.record.data(), s.number);
        if (!WRITE_APP(cal.calendar, fresh.data(), s.number)) return Failed();
        // Added only after the write has succeeded, so the alarm does not announce a setting the
        // record lacks.
        if (step.numbers[0]) ADD_APPALARM(cal.calendar, fresh.data(), s.number);
        kept = s.number;
        break;
    }
    case ExecAction::kDrag: {
        if (Repeating(s.record)) return Failed();
        AppImage fresh = s.record;
        automation::PlaceAppointment(&fresh, step.dates[0], step.time, step.numbers[0]);
        const std::vector<uint8_t> members = ItemMembers(cal.calendar, s.record);
        // A copy only stores a new record, with the same notes and members, and leaves the old one
        // untouched.
        if (step.command->variant == automation::kCopy) {
            ChangeBracket bracket(cal.calendar);
            if (!bracket.ok() || !ItemStoreNew(cal.calendar, fresh, s.notes.get(), members)) return Failed();
            kept = s.number;
        } else {
            // A drag never leaves a reminder, so the mark is 0 and is not used.
            kept = WriteMoved(cal, s, fresh, members, 0, false);
        }
        break;
    }
    case ExecAction::kResize:
        // The record keeps its number and date entry is not made anew, so a repeating appointment
        // is accepted here, unlike in a reschedule or a drag.
        if (!Rewrite(cal, s, automation::ResizedAppointment(s.record, step.numbers[0]))) return Failed();
        kept = s.number;
        break;
    default:
        return Failed();
    }
    // A delegation without a reminder ends with kept at 0 and is still a success; there is just
    // nothing to select.
    if (!kept && step.command->action != ExecAction::kDelegate) return Failed();
    Send(frame, CMD_REFRESH);
    // Selected after the refresh, since the record may be new and the lists must have read it
    // first.
    if (kept) SendMessageA(frame, PLM_SELECTRECORD, 0, static_cast<LPARAM>(kept));
    return Done();
}

// The shown user's own appointments of the range, under a status window
// whose Cancel stops it.
void DeleteAppointments(const ActiveCalendar& cal, uint32_t from, uint32_t to) {
    // The whole list is gathered before anything is deleted, so the removals do not disturb the
    // search through the range.
    const std::vector<RangeItem> items =
        AppRangeItems(cal.calendar, cal.block->shownUser, static_cast<int32_t>(from), static_cast<int32_t>(to));
    ItemStatusWindow status(cal.window, kDeletingAppointments);
    // Counted in 64 bits, so that a range from 0 to the highest date does not wrap to 0 and cause
    // a division by zero. The caller has checked the range with RangeActs.
    const uint64_t days = uint64_t{to} - from + 1;
    for (const RangeItem& item : items) {
        // The share of days passed, as a percentage: for days 100 to 109 an item on day 105 gives
        // 5 * 100 / 10 = 50. The last day gives 90, so the bar does not reach 100 here.
        if (!status.KeepOn(static_cast<int>((item.date - from) * 100 / days))) break;
        // One bracket for each item, so a Cancel keeps the deletions already made, and an item
        // that cannot be read is skipped without stopping the rest.
        ChangeBracket bracket(cal.calendar);
        AppImage record{};
        if (bracket.ok() && READ_APP(cal.calendar, record.data(), item.recordNumber))
            ItemRemove(cal.calendar, item.recordNumber, record);
    }
}

ItemContext ContextOf(const ActiveCalendar& cal, const PrefRecord& prefs) {
    // The calendar window stands in when the block has no view. The context points to the caller's
    // settings and the window's block, so it is only for use during the call.
    return ItemContext{cal.block->view ? cal.block->view : cal.window, cal.calendar, &prefs, cal.block};
}

ItemCallAnswer AnotherUser(HWND frame, const ExecStep& step, const ActiveCalendar& cal) {
    if (!RightAllows(CMD_ANOTHER_USER, FrameUserRights())) return Failed();
    const int32_t user = FIND_USER(step.texts[0].c_str());
    char name[cvnappdb::kNameSize] = "";
    if (!user || !USER_NAME(user, name)) return Failed();
    // The tests run from left to right: the signed-in user, compared without regard to case, is
    // shown without a password, and the question appears only for a user who has one.
    if (lstrcmpiA(name, cal.block->signedInUser) != 0 && ViewUserHasPassword(name) && !ViewAskUserPassword(cal.window, name))
        return Failed();
    // The name is a local buffer, so the message has to be sent. The user is switched first, so
    // that the refresh reads the new user's entries.
    SendMessageA(cal.window, FRM_SHOWUSER, 0, reinterpret_cast<LPARAM>(name));
    Send(frame, CMD_REFRESH);
    SendMessageA(frame, PVM_USERCHANGED, 0, 0);
    return Done();
}

}  // namespace

// Checks come in a fixed order: a step that is not allowed fails, an idle one is done at once even
// without a calendar, and only then is a calendar asked for.
ItemCallAnswer AutomationRunItemStep(HWND frame, const ExecStep& step, const PrefRecord& prefs,
                                     const ActiveCalendar& cal) {
    if (!step.command || !automation::ExecStepAllowed(step)) return Failed();
    if (automation::ExecStepIdle(step)) return Done();
    const ExecAction action = step.command->action;
    // The holidays file belongs to the workstation, not to a calendar.
    if (action == ExecAction::kEditHoliday) {
        // Stays false unless the write reports success, so a holiday that was not written answers
        // as failed.
        bool written = false;
        AnniWriteDay(AnniPath(), step.numbers[1], step.numbers[0],
                     automation::HolidayRecord(step.numbers[0], step.numbers[1], step.texts[0]), &written);
        return Answered(written);
    }
    if (!cal.present() || !cal.calendar) return Failed();
    switch (action) {
    case ExecAction::kDeleteAppRange:
        // A range that does not act deletes nothing but is still refreshed and answered as done.
        if (automation::RangeActs(step.dates[0], step.dates[1])) DeleteAppointments(cal, step.dates[0], step.dates[1]);
        Send(frame, CMD_REFRESH);
        return Done();
    case ExecAction::kDeleteTaskRange:
        if (automation::RangeActs(step.dates[0], step.dates[1]))
            TaskDeleteRange(ContextOf(cal, prefs), DateRangeBlock{static_cast<uint16_t>(step.numbers[0] != 0),
                                                                  step.dates[0], step.dates[1]});
        Send(frame, CMD_REFRESH);
        return Done();
    case ExecAction::kReschedule:
    case ExecAction::kDelegate:
    case ExecAction::kSetAlarm:
    case ExecAction::kDrag:
    case ExecAction::kResize:
        return OnSelected(frame, step, cal);
    case ExecAction::kEditType: {
        automation::TypeImage t{};
        // The stored type is read first and edited, so that what the step does not change, such as
        // an icon to be kept, is written back.
        if (!GET_APPTYPE(cal.calendar, step.numbers[0], t.data())) return Failed();
        t = automation::EditedType(t, step.keepIcon, step.numbers[1], step.texts[0]);
        if (!PUT_APPTYPE(cal.calendar, step.numbers[0], t.data())) return Failed();
        if (cal.block->view) InvalidateRect(cal.block->view, nullptr, TRUE);
        return Done();
    }
    case ExecAction::kSearchAppointments: {
        FoundItem found;
        if (!AppSearchDescription(cal.calendar, prefs, cal.block->viewKind, cal.block->shownUser, step.dates[0],
                                  step.dates[1], step.texts[0].c_str(), &found))
            return Failed();
        cal.block->foundRecord = found.recordNumber;
        // The date is set before the record is selected, so that the list shows the day on which
        // the record can be found.
        SendMessageA(cal.window, PLM_SETDATE, 0, static_cast<LPARAM>(found.date));
        SendMessageA(frame, PLM_SELECTRECORD, 0, static_cast<LPARAM>(found.recordNumber));
        return Done();
    }
    case ExecAction::kSearchTasks:
        if (!TaskSearchDescription(ContextOf(cal, prefs), step.texts[0])) return Failed();
        // The search gets the window's block through the context, and the record number is read
        // back from that block.
        SendMessageA(frame, PLM_SELECTRECORD, 0, static_cast<LPARAM>(cal.block->foundRecord));
        return Done();
    case ExecAction::kFindFreeTime: {
        FreeTimeRequest r;
        r.from = step.dates[0];
        r.to = step.dates[1];
        // A length of 0 or less is raised to one minute: both 0 and -30 give 1.
        r.minutes = static_cast<uint16_t>(std::max(step.numbers[0], 1));
        r.workingHoursOnly = static_cast<uint16_t>(step.numbers[1] != 0);
        r.workingWeekOnly = static_cast<uint16_t>(step.numbers[2] != 0);
        const bool free = AppFindFreeTime(cal.calendar, prefs, AppBusyFilterOf(prefs, cal.block->viewKind),
                                          cal.block->shownUser, r);
        // Finding no free time is an answer, not a failure: the step is done and the value is 0.
        return {talk::kDone, talk::TypedValue::Number(free ? 1 : 0)};
    }
    case ExecAction::kAnotherUser:
        return AnotherUser(frame, step, cal);
    default:
        return Failed();
    }
}

}  // namespace timemgr
