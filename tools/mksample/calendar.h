// The sample calendar: a week of an office's appointments and tasks for two
// users, written through the appointment store CVNAPPDB.
//
// WriteSampleCalendar creates a calendar at a base path with plain, group
// and repeating appointments, notes for the day, tasks (plain and group)
// and a few named appointment types, all around the week of a given day.
// It never replaces an existing calendar. Window-free: built natively too.
#pragma once

#include <cstdint>
#include <string>

namespace mksample {

struct CalendarOptions {
    int32_t today = 0;        // day number the week is taken from
    std::string user;         // the signed-in user's login name
    std::string colleague = "ROBIN";
};

struct CalendarTotals {
    uint32_t plain = 0;      // single appointments
    uint32_t group = 0;      // group appointments (each for both users)
    uint32_t repeating = 0;
    uint32_t notes = 0;      // notes of a day
    uint32_t tasks = 0;      // group tasks included
    uint32_t types = 0;      // types given their own name, colour and icon
};
CalendarTotals SampleCalendarTotals();

enum class CalendarOutcome { kWritten, kExists, kBadArgument, kFailed };

// base: the calendar's path without extension. message gets a line for the
// user on every outcome.
CalendarOutcome WriteSampleCalendar(const std::string& base, const CalendarOptions& options, std::string* message);

inline constexpr char kCalendarDescription[] = "Sample office calendar";

}  // namespace mksample

namespace mksample {

// MKSAMPLE --calendar <path>: writes the sample calendar with the
// installation's store key for login and the colleague, and names it in
// the profile as the time manager's default diary. The exit code.
int CalendarMain(const std::string& path, const std::string& login);

}  // namespace mksample
