// Macro calls read as execute steps, the checks of a step and the records
// the item operations write (itemcalls.h).
#include "timemgr/automation/logic/itemcalls.h"

#include <algorithm>
#include <cstdint>

namespace timemgr::automation {

namespace {

using R = cvnappdb::AppRecord;

// Reads macro calls into the same ExecStep that execute strings produce, checks such steps, and
// builds the records that the item operations write. MacroReadStep picks a table row by name and
// fills the step through Args, whose reads must follow the order of the call's arguments.
// ExecStepAllowed and ExecStepIdle look only at the step, so they work for either source. The
// record functions leave the old image untouched and return a changed copy; rescheduling and
// resizing both set their times through PlaceAppointment.
constexpr size_t kUserText = 8;
constexpr size_t kShownUserText = 40;
constexpr size_t kShortText = 40;
constexpr size_t kSearchText = 80;
// The highest valid type and icon numbers. ExecStepAllowed counts both from 0 and includes these
// limits.
constexpr int32_t kLastType = 15;
constexpr int32_t kLastIcon = 35;

// Finding rows by name keeps this code independent of the table's order. A name the table lacks
// gives nullptr, and ExecStepAllowed then refuses the step.
const ExecCommand* Row(const char* name) { return ExecCommandAt(ExecFindCommand(name)); }

// The reader of one call's arguments in order.
class Args {
public:
    explicit Args(const talk::CallView& call) : call_(call) {}
    uint32_t Date(uint32_t fallback) { return MacroArgLong(Next(), fallback); }
    int32_t Time(int32_t fallback) { return MacroArgWord(Next(), static_cast<uint16_t>(fallback)); }
    int32_t Number(int32_t fallback) { return MacroArgInt(Next(), static_cast<int16_t>(fallback)); }
    // Looks at the next argument without taking it, and is true when that argument is absent or
    // holds fewer than 8 bytes. It has to be asked before the read that consumes the argument.
    bool Left() const { return !MacroArgAt(call_, n_) || MacroArgAt(call_, n_)->data.size() < 8; }
    std::string Text(size_t max) { return MacroArgText(Next(), max); }

private:
    // The position moves on even when the argument is missing, so each later read still matches
    // its own place in the call.
    const talk::Value* Next() { return MacroArgAt(call_, n_++); }
    const talk::CallView& call_;
    size_t n_ = 0;
};

}  // namespace

ExecStep MacroReadStep(const MacroFunction& f, const talk::CallView& call, const ExecDefaults& d) {
    ExecStep s;
    Args a(call);
    const uint32_t current = d.currentDate;
    // An action without a case here leaves `command` null, which ExecStepAllowed turns down.
    switch (f.action) {
    case MacroAction::kDeleteAppRange:
        s.command = Row("DeleteAppointmentRange");
        s.dates[0] = a.Date(current);
        s.dates[1] = a.Date(current);
        break;
    case MacroAction::kDeleteTaskRange:
        s.command = Row("DeleteTaskRange");
        s.dates[0] = a.Date(current);
        s.dates[1] = a.Date(current);
        s.numbers[0] = a.Number(0);
        break;
    case MacroAction::kReschedule:
        s.command = Row("Reschedule");
        s.dates[0] = a.Date(current);
        s.time = a.Time(d.workDayStart);
        s.numbers[0] = a.Number(d.rescheduleRemind);
        break;
    case MacroAction::kDelegate:
        s.command = Row("Delegate");
        s.texts[0] = a.Text(kUserText);
        s.numbers[0] = a.Number(d.delegateMail);
        s.numbers[1] = a.Number(d.delegateRemind);
        break;
    case MacroAction::kSetAlarm:
        s.command = Row("SetAlarm");
        // A call without arguments switches the alarm on, while an execute string that omits this
        // number gives 0.
        s.numbers[0] = a.Number(1);
        s.numbers[1] = a.Number(d.alarmLead);
        break;
    case MacroAction::kEditType:
        s.command = Row("EditType");
        s.numbers[0] = a.Number(1);
        // Must stay between the two number reads: it asks about the icon argument, which the next
        // line consumes. When the icon was left out, the 0 read there is not checked by
        // ExecStepAllowed.
        s.keepIcon = a.Left();
        s.numbers[1] = a.Number(0);
        s.texts[0] = a.Text(kShortText);
        break;
    case MacroAction::kEditHoliday:
        s.command = Row("EditHoliday");
        s.numbers[0] = a.Number(1);
        s.numbers[1] = a.Number(1);
        s.texts[0] = a.Text(kShortText);
        break;
    case MacroAction::kDrag:
        // Both rows have the same action, so the choice of name is what carries the copy variant
        // into the step.
        s.command = Row(f.variant == kCopy ? "DragCopyAppointment" : "DragAppointment");
        s.dates[0] = a.Date(current);
        s.time = a.Time(d.workDayStart);
        s.numbers[0] = a.Number(d.dayInterval);
        break;
    case MacroAction::kResize:
        s.command = Row("ResizeAppointment");
        s.numbers[0] = a.Number(d.dayInterval);
        break;
    case MacroAction::kSearchAppointments:
        s.command = Row("SearchAppointmentDescription");
        s.dates[0] = a.Date(current);
        s.dates[1] = a.Date(current);
        s.texts[0] = a.Text(kSearchText);
        break;
    case MacroAction::kSearchTasks:
        s.command = Row("SearchTaskDescription");
        s.texts[0] = a.Text(kSearchText);
        break;
    case MacroAction::kFindFreeTime:
        s.command = Row("FindFreeTime");
        s.dates[0] = a.Date(current);
        s.dates[1] = a.Date(current);
        s.numbers[0] = a.Number(d.dayInterval);
        s.numbers[1] = a.Number(1);  // working day only
        s.numbers[2] = a.Number(1);  // working week only
        break;
    case MacroAction::kAnotherUser:
        s.command = Row("AnotherUser");
        s.texts[0] = a.Text(kShownUserText);
        break;
    default:
        break;
    }
    return s;
}

// Refuses values outside their range instead of correcting them. Actions without a case have no
// limits here, but a step without a command is always refused.
bool ExecStepAllowed(const ExecStep& s) {
    if (!s.command) return false;
    switch (s.command->action) {
    case ExecAction::kDelegate:
        return !s.texts[0].empty();
    case ExecAction::kEditType:
        // The icon's range matters only when the icon is to be replaced.
        return s.numbers[0] >= 0 && s.numbers[0] <= kLastType &&
               (s.keepIcon || (s.numbers[1] >= 0 && s.numbers[1] <= kLastIcon));
    case ExecAction::kEditHoliday:
        // HolidayRecord subtracts 1 from both numbers and stores them unsigned, so a 0 let through
        // here would wrap to a huge value.
        return s.numbers[0] >= 1 && s.numbers[0] <= 12 && s.numbers[1] >= 1 && s.numbers[1] <= 31;
    case ExecAction::kReschedule:
    case ExecAction::kDrag:
        return s.time >= 0 && s.time <= kLastMinute;
    default:
        return true;
    }
}

// Tells a step that has nothing to do from one that is refused: a blank user or search text passes
// ExecStepAllowed but is idle here. An unknown command is not idle, so it still shows up as
// refused.
bool ExecStepIdle(const ExecStep& s) {
    if (!s.command) return false;
    switch (s.command->action) {
    case ExecAction::kAnotherUser:
    case ExecAction::kSearchAppointments:
    case ExecAction::kSearchTasks:
        return s.texts[0].empty();
    default:
        return false;
    }
}

int32_t AppointmentLength(const AppImage& r) {
    const int32_t start = codec::get_i16(r.data(), R::Start::offset);
    const int32_t end = codec::get_i16(r.data(), R::End::offset);
    // A start of 0 or less counts as having no time and gives length 0, and so does an end before
    // the start. A start of 540 and an end of 600 give 60.
    return start <= 0 ? 0 : std::max(0, end - start);
}

void PlaceAppointment(AppImage* r, uint32_t date, int32_t start, int32_t length) {
    // A start of 0 also forces the end to 0, whatever the length. Otherwise the end is held within
    // the day: 540 with length 60 ends at 600, and a longer one stops at kLastMinute.
    const int32_t end = start == 0 ? 0 : std::clamp(start + length, int32_t{0}, kLastMinute);
    codec::put<R::Date>(r->data(), date);
    // Both dates are set to the same day, so a caller that wants to keep another end date must put
    // it back afterwards.
    codec::put<R::EndDate>(r->data(), date);
    codec::put_i16(r->data(), R::Start::offset, static_cast<int16_t>(start));
    codec::put_i16(r->data(), R::End::offset, static_cast<int16_t>(end));
}

AppImage RescheduledAppointment(const AppImage& old, uint32_t date, int32_t start) {
    AppImage r = old;
    // The length comes from the old image, so the appointment keeps its duration: 540 to 600 moved
    // to 840 ends at 900. One without a time has length 0 and gets an end equal to its new start.
    PlaceAppointment(&r, date, start, AppointmentLength(old));
    const uint16_t flags = codec::get<R::Flags>(r.data());
    // Clears just this flag and keeps the other bits as they were.
    codec::put<R::Flags>(r.data(), static_cast<uint16_t>(flags & ~cvnappdb::kFlagRescheduled));
    return r;
}

AppImage DelegatedAppointment(const AppImage& old, std::string_view owner, std::string_view setBy) {
    AppImage r = old;
    // Both names are cut to one byte less than the field, which leaves room for the terminator.
    codec::put_text<R::Owner>(r.data(), owner.substr(0, cvnappdb::kNameSize - 1));
    codec::put_text<R::SetBy>(r.data(), setBy.substr(0, cvnappdb::kNameSize - 1));
    const uint16_t flags = codec::get<R::Flags>(r.data());
    codec::put<R::Flags>(r.data(), static_cast<uint16_t>(flags & ~cvnappdb::kFlagDelegated));
    return r;
}

AppImage AlarmedAppointment(const AppImage& old, bool alarm, int32_t lead) {
    AppImage r = old;
    const uint16_t flags = codec::get<R::Flags>(r.data());
    // The bit is cleared first and then set on request, so the result does not depend on its
    // earlier state.
    codec::put<R::Flags>(r.data(), static_cast<uint16_t>((flags & ~cvnappdb::kFlagAlarm) | (alarm ? cvnappdb::kFlagAlarm : 0)));
    // The limit keeps the cast from wrapping: a lead of 40000 is stored as 32767 rather than as a
    // negative number.
    codec::put_i16(r.data(), R::AlarmLead::offset, static_cast<int16_t>(std::clamp<int32_t>(lead, 0, INT16_MAX)));
    return r;
}

AppImage ResizedAppointment(const AppImage& old, int32_t length) {
    AppImage r = old;
    const int32_t start = codec::get_i16(r.data(), R::Start::offset);
    PlaceAppointment(&r, codec::get<R::Date>(r.data()), start, length);
    // PlaceAppointment has just set the end date to the start date. Resizing changes only the
    // times, so the old end date is restored, and this must come after that call.
    codec::put<R::EndDate>(r.data(), codec::get<R::EndDate>(old.data()));
    return r;
}

TypeImage EditedType(const TypeImage& old, bool keepIcon, int32_t icon, std::string_view description) {
    using T = cvnappdb::AppTypeRecord;
    TypeImage t = old;
    // The description is replaced even when the icon is kept, so an empty text clears it.
    codec::put_text<T::Description>(t.data(), description.substr(0, T::Description::width - 1));
    if (!keepIcon) {
        const uint16_t switches = codec::get<T::Switches>(t.data());
        // The icon lives in the high byte and the low byte holds other switches that must survive.
        // Icon 5 put into 0x0203 gives 0x0503.
        codec::put<T::Switches>(t.data(), static_cast<uint16_t>((switches & 0x00FF) | ((icon & 0xFF) << 8)));
    }
    return t;
}

// Takes month and day counted from 1 and stores them counted from 0, so 25 December is written as
// day 24 and month 11. Both must be at least 1, which ExecStepAllowed checks for a holiday step.
AnniRecord HolidayRecord(int32_t month, int32_t day, std::string_view text) {
    AnniRecord r{};
    codec::put<AnniDayRecord::Day>(r.data(), static_cast<uint32_t>(day - 1));
    codec::put<AnniDayRecord::Month>(r.data(), static_cast<uint32_t>(month - 1));
    codec::put_text<AnniDayRecord::Text>(r.data(), text.substr(0, AnniDayRecord::Text::width - 1));
    return r;
}

}  // namespace timemgr::automation
