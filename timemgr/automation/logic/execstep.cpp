// Reading one execute-string command by its row's argument kinds (execstep.h).
#include "timemgr/automation/logic/execstep.h"

#include "common/commandstring.h"

namespace timemgr::automation {

namespace {

// Turns one command of an execute string into a filled ExecStep without carrying it out or
// checking its ranges. ExecReadStep splits off the name, finds its table row and switches on the
// row's action; each case then pulls its arguments through a Reader. Every read takes one argument
// and moves the same cursor on, so the statements of a case must stay in the order of the
// arguments, whichever fields they fill. Reader keeps references to the defaults and the date
// reader, so both must outlive it.
class Reader {
public:
    Reader(std::string_view args, const ExecDefaults& d, const DateReader& readDate)
        : cursor_(args), d_(d), readDate_(readDate) {}

    // The `empty` value stands in only for an empty argument. A text that cannot be read, or a
    // missing date reader, gives the current date instead.
    uint32_t Date(uint32_t empty) {
        const std::string text(cmdstring::Unquote(cursor_.NextRaw()));
        if (text.empty()) return empty;
        int32_t day = 0;
        return readDate_ && readDate_(text, &day) ? static_cast<uint32_t>(day) : d_.currentDate;
    }
    uint32_t Date() { return Date(d_.currentDate); }
    int32_t Time() {
        const std::string_view raw = cursor_.NextRaw();
        // ExecParseTime skips everything before the first digit, so the argument needs no
        // unquoting. The empty case is tested here because parsing it would give midnight.
        return raw.empty() ? d_.workDayStart : ExecParseTime(raw);
    }
    int32_t Number(int32_t fallback = 0) {
        const std::string_view raw = cursor_.NextRaw();
        return raw.empty() ? fallback : cmdstring::ReadNumber32(raw);
    }
    std::string Text(size_t max) {
        const std::string_view t = cmdstring::Unquote(cursor_.NextRaw());
        // The cut comes after unquoting, so surrounding quotes do not use up the limit.
        return std::string(t.substr(0, max));
    }

private:
    cmdstring::ArgumentCursor cursor_;
    const ExecDefaults& d_;
    const DateReader& readDate_;
};

}  // namespace

ExecStep ExecReadStep(std::string_view command, const ExecDefaults& d, const DateReader& readDate) {
    ExecStep s;
    std::string_view args;
    // An unknown name passes through as -1 and then nullptr. The step is returned at once with its
    // other fields at their defaults, so callers must test `command` before using it.
    s.command = ExecCommandAt(ExecFindCommand(cmdstring::CommandName(command, &args)));
    if (!s.command) return s;
    Reader r(args, d, readDate);
    switch (s.command->action) {
    case ExecAction::kNewCalendar:
        s.texts[0] = r.Text(kExecNameText);
        s.texts[1] = r.Text(kExecNameText);
        break;
    case ExecAction::kOpenCalendar:
    case ExecAction::kMergeClipFile:
    case ExecAction::kReindex:
        s.texts[0] = r.Text(kExecNameText);
        break;
    case ExecAction::kInsertAppointment:
        // Three rows share this case; the variant from the row is what keeps a plain, tentative or
        // linked insert apart later.
        s.insert.variant = s.command->variant;
        s.insert.date = r.Date();
        s.insert.start = r.Time();
        s.insert.length = r.Number(d.dayInterval);
        s.texts[0] = r.Text(kExecItemText);
        s.insert.type = r.Number();
        break;
    case ExecAction::kInsertTask:
        s.insert.variant = s.command->variant;
        s.insert.date = r.Date();
        // An omitted completion date becomes the current date, not the date read just before it.
        s.insert.completion = r.Date();
        s.texts[0] = r.Text(kExecItemText);
        s.insert.priority = r.Number();
        s.insert.type = r.Number();
        break;
    case ExecAction::kDeleteAppRange:
        s.dates[0] = r.Date();
        s.dates[1] = r.Date();
        break;
    case ExecAction::kDeleteTaskRange:
        s.dates[0] = r.Date();
        s.dates[1] = r.Date();
        s.numbers[0] = r.Number();
        break;
    case ExecAction::kReschedule:
        s.dates[0] = r.Date();
        s.time = r.Time();
        s.numbers[0] = r.Number(d.rescheduleRemind);
        break;
    case ExecAction::kDelegate:
        s.texts[0] = r.Text(kExecUserText);
        s.numbers[0] = r.Number(d.delegateMail);
        s.numbers[1] = r.Number(d.delegateRemind);
        break;
    case ExecAction::kSetAlarm:
        s.numbers[0] = r.Number();
        s.numbers[1] = r.Number(d.alarmLead);
        break;
    case ExecAction::kEditType:
    case ExecAction::kEditHoliday:
        // Holds the type or the month, and the next number the icon or the day. Omitted ones read
        // as 0, which ExecStepAllowed accepts for a type and icon but refuses for a month or day.
        s.numbers[0] = r.Number();
        s.numbers[1] = r.Number();
        s.texts[0] = r.Text(kExecShortText);
        break;
    case ExecAction::kDrag:
        s.dates[0] = r.Date();
        s.time = r.Time();
        s.numbers[0] = r.Number(d.dayInterval);
        break;
    case ExecAction::kResize:
        s.numbers[0] = r.Number(d.dayInterval);
        break;
    case ExecAction::kSearchAppointments:
        s.dates[0] = r.Date();
        s.dates[1] = r.Date();
        s.texts[0] = r.Text(kExecNameText);
        break;
    case ExecAction::kSearchTasks:
        s.texts[0] = r.Text(kExecNameText);
        break;
    case ExecAction::kFindFreeTime:
        s.dates[0] = r.Date();
        s.dates[1] = r.Date();
        s.numbers[0] = r.Number(d.dayInterval);
        // These two switches are 0 when omitted, whereas MacroReadStep takes them as 1.
        s.numbers[1] = r.Number();
        s.numbers[2] = r.Number();
        break;
    case ExecAction::kAnotherUser:
        s.texts[0] = r.Text(kExecLongUserText);
        break;
    case ExecAction::kSetDate:
        // Only an empty argument means today; an unreadable one still falls back to the current
        // date of the calendar window.
        s.dates[0] = r.Date(d.today);
        break;
    case ExecAction::kViewLink:
        // Read and dropped, because the cursor has to move past this text to reach the two
        // numbers.
        r.Text(kExecNameText);
        s.numbers[0] = r.Number();
        s.numbers[1] = r.Number();
        break;
    case ExecAction::kMenu:
    case ExecAction::kNothing:
    case ExecAction::kExit:
        break;
    }
    return s;
}

}  // namespace timemgr::automation
