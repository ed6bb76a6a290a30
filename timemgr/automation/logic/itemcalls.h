// The item operations that macro functions and execute strings start on
// the active calendar window: a macro call read into the same step an
// execute string gives (one runner carries out both), the checks a step
// must pass before anything is touched, and the appointment, type and
// holiday records the operations write. Window-free.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/talk.h"
#include "platform/cvnappdb.h"
#include "timemgr/automation/logic/execstep.h"
#include "timemgr/automation/logic/macrocall.h"
#include "timemgr/items/holidays.h"
#include "timemgr/items/records.h"

namespace timemgr::automation {

// The step of a macro function that does an execute command's work
// (1108-1110, 1112, 1114, 1120, 1122, 1126-1128, 1151-1153, 1205), with the
// function's defaults; command is null for every other function. 1120
// without an icon keeps the type's own (keepIcon).
ExecStep MacroReadStep(const MacroFunction& f, const talk::CallView& call, const ExecDefaults& d);

// Whether a step may run: a user to delegate to, a type 0..15 with an
// icon 0..35, a month 1..12 with a day 1..31, a new start 0..1439. Steps
// of other commands always may.
bool ExecStepAllowed(const ExecStep& step);
// A search or another user without its text does nothing (and is no
// failure).
bool ExecStepIdle(const ExecStep& step);

// The range operations act only when the to-date is later than the
// from-date.
inline bool RangeActs(uint32_t from, uint32_t to) { return to > from; }

// An appointment on a new date from a new start lasting `length` minutes
// (its end limited to 0..1439 as for inserts; a start of 0 keeps end 0).
void PlaceAppointment(AppImage* r, uint32_t date, int32_t start, int32_t length);
// Its length now: end - start, 0 for an untimed one or an end before it.
int32_t AppointmentLength(const AppImage& r);
// The rescheduled copy: the new date and start, its length kept, the
// rescheduled mark cleared.
AppImage RescheduledAppointment(const AppImage& old, uint32_t date, int32_t start);
// The delegated copy: the new owner, set by `setBy`, the delegated mark
// cleared.
AppImage DelegatedAppointment(const AppImage& old, std::string_view owner, std::string_view setBy);
// The alarm switch and lead written in.
AppImage AlarmedAppointment(const AppImage& old, bool alarm, int32_t lead);
// The end moved to start + length (limited as above).
AppImage ResizedAppointment(const AppImage& old, int32_t length);

using TypeImage = std::array<uint8_t, cvnappdb::AppTypeRecord::kSize>;
// The type with a new description and, unless keepIcon, the icon in the
// high byte of its switches (the planner switches kept).
TypeImage EditedType(const TypeImage& old, bool keepIcon, int32_t icon, std::string_view description);
// A day's holiday record as the holidays file stores it.
AnniRecord HolidayRecord(int32_t month, int32_t day, std::string_view text);

}  // namespace timemgr::automation
