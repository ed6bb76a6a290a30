// The notes for the day: one free text per user and day, kept in the
// calendar as a special appointment record (date the day, start -1, the
// user as owner, set-by empty, flags and kind 0, the text as its text),
// indexed under (user, day, -1) so that it comes before every appointment
// of the day. Window-free.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cvnappdb.h"
#include "timemgr/items/records.h"

namespace timemgr {

// The record number of the user's notes of the day (its image in record),
// 0 when there are none.
uint32_t DayNotesFind(HAPPDB calendar, const std::string& user, uint32_t day, AppImage* record);
// The text of the user's notes of the day; empty when there are none.
std::string DayNotesLoad(HAPPDB calendar, const std::string& user, uint32_t day);
// Stores the text as the user's notes of the day under a new identifier:
// the new record is written before the old one is removed, in one bracket
// of changes, so that a write that fails loses no notes. An empty text
// removes the notes. False when the store refused (the old notes stay).
bool DayNotesSave(HAPPDB calendar, const std::string& user, uint32_t day, const std::string& text);

}  // namespace timemgr
