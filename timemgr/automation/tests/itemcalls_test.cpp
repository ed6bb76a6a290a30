// Macro calls of the item operations read into execute steps (defaults,
// cut texts, the checks of 1112, 1120, 1122 and 1205), and the records the
// operations write, against values worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/talk.h"
#include "timemgr/automation/logic/itemcalls.h"
#include "timemgr/automation/tests/testdefaults.h"

namespace timemgr::automation {
namespace {

using talk::TypedValue;
using R = cvnappdb::AppRecord;

// Sends the arguments the way a macro call travels: written into a block, read back as a call,
// looked up by function number and turned into a step with the shared test defaults. The tests
// thereby cover the block format as well as the reading.
ExecStep Read(uint32_t function, const std::vector<TypedValue>& args) {
    talk::CallWriter w(3, function);
    for (const TypedValue& v : args) w.Add(v);
    const std::vector<uint8_t> block = *w.Finish();
    const std::optional<talk::CallView> call = talk::ReadCall(block);
    const MacroFunction* f = MacroFindFunction(function);
    EXPECT_TRUE(call && f) << function;
    return MacroReadStep(*f, *call, Defaults());
}

TypedValue N(double v) { return TypedValue::Number(v); }
TypedValue D(uint32_t v) { return TypedValue::Date(v); }
TypedValue S(const std::string& v) { return TypedValue::String(v); }
// Holds the place of an argument that is left out, so that later ones can still be given, as in
// 1120 with a description but no icon.
TypedValue Out() { return TypedValue::Omitted("NUMBER"); }

// Left-out arguments take the test defaults: 1110 without any gives date 700000, time 540 and a
// first number of 1. Fields a function does not use are expected to stay 0.
TEST(MacroItemCalls, ReadIntoTheExecuteStepWithTheirDefaults) {
    // Values out of range are still read into the step as they came; only ExecStepAllowed refuses
    // them. The rows sit on the limits: time 1440 is one past the last minute, types end at 15,
    // icons at 35, months at 12 and days at 31. Texts are cut instead of refused, to 8 characters
    // for a user, 40 for a type description and 80 for a search.
    struct Case {
        uint32_t function;
        std::vector<TypedValue> args;
        const char* command;
        uint32_t date0, date1;
        int32_t time;
        int32_t n0, n1, n2;
        std::string text;
        bool allowed;
    } cases[] = {
        {1108, {}, "DeleteAppointmentRange", 700000, 700000, 0, 0, 0, 0, "", true},
        {1108, {D(737990), D(738010)}, "DeleteAppointmentRange", 737990, 738010, 0, 0, 0, 0, "", true},
        {1109, {D(1), D(9), N(1)}, "DeleteTaskRange", 1, 9, 0, 1, 0, 0, "", true},
        {1110, {}, "Reschedule", 700000, 0, 540, 1, 0, 0, "", true},
        {1110, {D(738001), TypedValue::Time(600), N(0)}, "Reschedule", 738001, 0, 600, 0, 0, 0, "", true},
        {1110, {D(738001), TypedValue::Word(talk::Type::kTime, 1440)}, "Reschedule", 738001, 0, 1440, 1, 0, 0, "", false},
        {1112, {}, "Delegate", 0, 0, 0, 1, 0, 0, "", false},
        {1112, {S("BARBARAJONES"), N(0), N(1)}, "Delegate", 0, 0, 0, 0, 1, 0, "BARBARAJ", true},
        {1114, {}, "SetAlarm", 0, 0, 0, 1, 15, 0, "", true},
        {1114, {N(0), N(5)}, "SetAlarm", 0, 0, 0, 0, 5, 0, "", true},
        {1120, {N(15), N(35), S("Meeting")}, "EditType", 0, 0, 0, 15, 35, 0, "Meeting", true},
        {1120, {N(16), N(3), S("x")}, "EditType", 0, 0, 0, 16, 3, 0, "x", false},
        {1120, {N(-1), N(3)}, "EditType", 0, 0, 0, -1, 3, 0, "", false},
        {1120, {N(2), N(36)}, "EditType", 0, 0, 0, 2, 36, 0, "", false},
        {1120, {N(2), Out(), S(std::string(50, 'd'))}, "EditType", 0, 0, 0, 2, 0, 0, std::string(40, 'd'), true},
        {1122, {}, "EditHoliday", 0, 0, 0, 1, 1, 0, "", true},
        {1122, {N(12), N(31), S("New Year's Eve")}, "EditHoliday", 0, 0, 0, 12, 31, 0, "New Year's Eve", true},
        {1122, {N(13), N(1)}, "EditHoliday", 0, 0, 0, 13, 1, 0, "", false},
        {1122, {N(2), N(0)}, "EditHoliday", 0, 0, 0, 2, 0, 0, "", false},
        {1122, {N(2), N(32)}, "EditHoliday", 0, 0, 0, 2, 32, 0, "", false},
        {1126, {}, "DragAppointment", 700000, 0, 540, 30, 0, 0, "", true},
        {1127, {D(738002), TypedValue::Time(720), N(90)}, "DragCopyAppointment", 738002, 0, 720, 90, 0, 0, "", true},
        {1128, {}, "ResizeAppointment", 0, 0, 0, 30, 0, 0, "", true},
        {1151, {D(5), D(6)}, "SearchAppointmentDescription", 5, 6, 0, 0, 0, 0, "", true},
        {1151, {Out(), Out(), S("Lunch")}, "SearchAppointmentDescription", 700000, 700000, 0, 0, 0, 0, "Lunch", true},
        {1152, {S(std::string(90, 'q'))}, "SearchTaskDescription", 0, 0, 0, 0, 0, 0, std::string(80, 'q'), true},
        {1153, {}, "FindFreeTime", 700000, 700000, 0, 30, 1, 1, "", true},
        {1153, {D(1), D(2), N(120), N(0), N(0)}, "FindFreeTime", 1, 2, 0, 120, 0, 0, "", true},
        {1205, {}, "AnotherUser", 0, 0, 0, 0, 0, 0, "", true},
        {1205, {S("JOHN")}, "AnotherUser", 0, 0, 0, 0, 0, 0, "JOHN", true},
    };
    for (const Case& c : cases) {
        const ExecStep s = Read(c.function, c.args);
        // Stops here when no command was read, since the next line reads its name.
        ASSERT_TRUE(s.command) << c.function;
        EXPECT_STREQ(s.command->name, c.command) << c.function;
        EXPECT_EQ(s.dates[0], c.date0) << c.function;
        EXPECT_EQ(s.dates[1], c.date1) << c.function;
        EXPECT_EQ(s.time, c.time) << c.function;
        EXPECT_EQ(s.numbers[0], c.n0) << c.function;
        EXPECT_EQ(s.numbers[1], c.n1) << c.function;
        EXPECT_EQ(s.numbers[2], c.n2) << c.function;
        EXPECT_EQ(s.texts[0], c.text) << c.function;
        EXPECT_EQ(ExecStepAllowed(s), c.allowed) << c.function << " " << c.n0 << " " << c.n1;
        // Only 1151, 1152 and 1205 can be idle, and only with an empty text: a search with dates 5
        // and 6 but nothing to look for does no work. 1153 takes no text, so it is never idle.
        // 1112 without a user is refused instead of idle.
        EXPECT_EQ(ExecStepIdle(s), c.text.empty() && (c.function >= 1151 && c.function != 1153)) << c.function;
    }
    // 1120 without an icon keeps the type's own; other functions read no step.
    EXPECT_TRUE(Read(1120, {N(2)}).keepIcon);
    // Icon 0 given outright differs from no icon at all. Both leave 0 in the step's second number,
    // so keepIcon has to tell them apart.
    EXPECT_FALSE(Read(1120, {N(2), N(0)}).keepIcon);
    // Read expects both functions to be known, so the missing command comes from MacroReadStep and
    // not from a failed lookup.
    EXPECT_EQ(Read(1101, {}).command, nullptr);
    EXPECT_EQ(Read(1000, {}).command, nullptr);
}

TEST(MacroItemCalls, ExecuteStepsMeetTheSameChecks) {
    // No date reader is passed: none of these strings contains a date, and Reschedule leaves its
    // date empty.
    const auto allowed = [](const char* command) {
        return ExecStepAllowed(ExecReadStep(command, Defaults(), {}));
    };
    EXPECT_TRUE(allowed("EditType(15,35,\"Board\")"));
    EXPECT_TRUE(allowed("EditType(15,,\"Board\")"));  // icon 0
    EXPECT_FALSE(allowed("EditType(16,1,x)"));
    EXPECT_FALSE(allowed("EditType(3,36,x)"));
    // The step carries no year, so February 29 is accepted.
    EXPECT_TRUE(allowed("EditHoliday(2,29,Leap)"));
    // Execute strings and macro calls differ here: call 1122 without arguments takes month 1 and
    // day 1 and is allowed, while empty arguments in a string read as 0 and are refused.
    EXPECT_FALSE(allowed("EditHoliday(,,Nothing)"));  // month and day 0
    EXPECT_FALSE(allowed("EditHoliday(12,32,x)"));
    // The user name is required, even when both numbers are given.
    EXPECT_FALSE(allowed("Delegate(,1,1)"));
    EXPECT_TRUE(allowed("Delegate(MARY)"));
    EXPECT_TRUE(ExecStepIdle(ExecReadStep("AnotherUser()", Defaults(), {})));
    // The quotes are taken off first, which leaves an empty text and so nothing to search for.
    EXPECT_TRUE(ExecStepIdle(ExecReadStep("SearchTaskDescription(\"\")", Defaults(), {})));
    EXPECT_FALSE(ExecStepIdle(ExecReadStep("SearchTaskDescription(Call)", Defaults(), {})));
    // 11:59p is minute 1439, the last one allowed.
    EXPECT_TRUE(allowed("Reschedule(,11:59p)"));
    EXPECT_TRUE(allowed("SetAlarm(1,10)"));
}

// Every appointment lies on day 738000 with owner ANN and set by BOB, so a test can tell which of
// these an operation replaced.
AppImage Appointment(int16_t start, int16_t end, uint16_t flags) {
    AppImage r{};
    codec::put<R::Date>(r.data(), 738000);
    codec::put<R::EndDate>(r.data(), 738000);
    codec::put_i16(r.data(), R::Start::offset, start);
    codec::put_i16(r.data(), R::End::offset, end);
    codec::put<R::Flags>(r.data(), flags);
    codec::put_text<R::Owner>(r.data(), "ANN");
    codec::put_text<R::SetBy>(r.data(), "BOB");
    return r;
}
int16_t StartOf(const AppImage& r) { return codec::get_i16(r.data(), R::Start::offset); }
int16_t EndOf(const AppImage& r) { return codec::get_i16(r.data(), R::End::offset); }
uint16_t FlagsOf(const AppImage& r) { return codec::get<R::Flags>(r.data()); }

// Each operation is checked both for what it changes and for the flag bits it must leave alone.
// The end never passes minute 1439: an appointment of 120 minutes moved to 1400 would end at 1520
// and is cut to 1439.
TEST(MacroItemCalls, RecordsOfTheOperations) {
    using cvnappdb::kFlagAlarm;
    using cvnappdb::kFlagDelegated;
    using cvnappdb::kFlagRescheduled;
    // Rescheduled: new date and start, the length kept, the mark cleared.
    AppImage r = RescheduledAppointment(Appointment(540, 600, 0x0210 | kFlagAlarm), 738003, 900);
    EXPECT_EQ(codec::get<R::Date>(r.data()), 738003u);
    EXPECT_EQ(codec::get<R::EndDate>(r.data()), 738003u);
    EXPECT_EQ(StartOf(r), 900);
    // The old length of 600 - 540 = 60 is added to the new start of 900.
    EXPECT_EQ(EndOf(r), 960);
    // Only bit 0x0010 is gone; 0x0200 and the alarm stay.
    EXPECT_EQ(FlagsOf(r), 0x0200 | kFlagAlarm);
    // Late in the day the end stops at the last minute; untimed stays untimed.
    EXPECT_EQ(EndOf(RescheduledAppointment(Appointment(540, 660, 0), 1, 1400)), 1439);
    // Start and end both 0 stand for an untimed appointment.
    EXPECT_EQ(EndOf(RescheduledAppointment(Appointment(0, 0, 0), 1, 0)), 0);

    // The new owner is cut to 8 characters, the delegating user takes BOB's place, and the
    // delegated flag is cleared while 0x0004 stays.
    const AppImage d = DelegatedAppointment(Appointment(540, 600, kFlagDelegated | 0x0004), "CAROLINE1", "ANN");
    EXPECT_EQ(codec::get_text<R::Owner>(d.data()), "CAROLINE");
    EXPECT_EQ(codec::get_text<R::SetBy>(d.data()), "ANN");
    EXPECT_EQ(FlagsOf(d), 0x0004);

    const AppImage on = AlarmedAppointment(Appointment(540, 600, 0x0300), true, 20);
    EXPECT_EQ(FlagsOf(on), 0x0300 | kFlagAlarm);
    EXPECT_EQ(codec::get_i16(on.data(), R::AlarmLead::offset), 20);
    // Switching the alarm off takes away just its own bit, which leaves 0x0300 as before.
    EXPECT_EQ(FlagsOf(AlarmedAppointment(on, false, 20)), 0x0300);

    // The end is the start plus the length: 540 + 90 = 630, and length 0 ends at the start. 1400 +
    // 120 is held at 1439, and an untimed appointment stays at 0 whatever the length.
    struct Resize { int16_t start, end; int32_t length; int16_t want; } resizes[] = {
        {540, 600, 0, 540}, {540, 600, 90, 630}, {1400, 1420, 120, 1439}, {0, 0, 60, 0},
    };
    for (const Resize& c : resizes)
        EXPECT_EQ(EndOf(ResizedAppointment(Appointment(c.start, c.end, 0), c.length)), c.want) << c.length;

    AppImage dragged = Appointment(540, 600, 0x0481);
    // Changes the record in place instead of returning a new one. The length is given here, so the
    // end is 720 + 45 = 765 and the old 60 minutes do not count.
    PlaceAppointment(&dragged, 738010, 720, 45);
    EXPECT_EQ(codec::get<R::Date>(dragged.data()), 738010u);
    EXPECT_EQ(StartOf(dragged), 720);
    EXPECT_EQ(EndOf(dragged), 765);
    EXPECT_EQ(FlagsOf(dragged), 0x0481);
}

TEST(MacroItemCalls, TypeAndHolidayRecords) {
    using T = cvnappdb::AppTypeRecord;
    TypeImage old{};
    codec::put_text<T::Description>(old.data(), "A rather long old description");
    codec::put<T::Colour>(old.data(), 0x00FF00u);
    codec::put<T::Switches>(old.data(), 0x050Fu);
    const TypeImage t = EditedType(old, false, 35, "Call");
    EXPECT_EQ(codec::get_text<T::Description>(t.data()), "Call");
    // "Call" and its NUL fill bytes 0 to 4. Byte 5 held the "h" of "rather", so a zero there shows
    // that the whole field was cleared before writing.
    EXPECT_EQ(t[T::Description::offset + 5], 0);  // the old text is gone
    EXPECT_EQ(codec::get<T::Colour>(t.data()), 0x00FF00u);
    // The icon sits in the high byte: 35 is 0x23, so 0x050F becomes 0x230F and the low byte is
    // kept.
    EXPECT_EQ(codec::get<T::Switches>(t.data()), 0x230Fu);
    // When the icon is to be kept, the 35 passed along is ignored and the high byte stays 0x05.
    EXPECT_EQ(codec::get<T::Switches>(EditedType(old, true, 35, "Call").data()), 0x050Fu);

    const AnniRecord h = HolidayRecord(12, 25, "Christmas Day");
    // The call counts days and months from 1 but the record from 0, so December 25 is stored as
    // month 11, day 24.
    EXPECT_EQ(codec::get<AnniDayRecord::Day>(h.data()), 24u);
    EXPECT_EQ(codec::get<AnniDayRecord::Month>(h.data()), 11u);
    EXPECT_EQ(codec::get<AnniDayRecord::Zero>(h.data()), 0u);
    EXPECT_EQ(codec::get_text<AnniDayRecord::Text>(h.data()), "Christmas Day");
    // A text of 60 characters is cut to 40.
    EXPECT_EQ(codec::get_text<AnniDayRecord::Text>(HolidayRecord(1, 1, std::string(60, 'h')).data()).size(), 40u);
}

}  // namespace
}  // namespace timemgr::automation
