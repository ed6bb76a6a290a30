// Two database tools: Fix primary contacts (every record's first contact
// becomes its only primary one) and Convert a database to version 2
// (history); and the test whether two handles show the same database.
// Finding a database by its file name is in locate.h.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvndb.h"

namespace contact {

// 1106: 1 when the walk ended without error.
bool DbFixPrimaryContacts(HWND frame);
// 0 done, 1 a record could not be fixed, 2 cancelled.
int DbFixDatabasePrimaries(HWND owner, HDB db, const char* name);
// 0 fixed, 1 when it could not be (no memory, a write refused).
int DbFixRecordPrimary(HDB db, uint32_t record);

// 1109: with a name the conversion's result; without, the user picks
// databases until a cancel or a failure (0).
bool DbConvertCommand(HWND frame, HWND card, const char* name);
// 1 when the database was opened (and converted, or version 2 already).
bool DbConvertToVersion2(HWND owner, HWND card, const char* name);

// Both handles are open on the same set file (compared without regard to
// case).
bool DbSameDatabase(HDB a, HDB b);

}  // namespace contact
