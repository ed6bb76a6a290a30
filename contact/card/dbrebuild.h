// Rebuild of a database's three index files from its data files, and of
// the field indexes whose options a configuration change switched.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvndb.h"

namespace contact {

// Results of one index file or one field index.
enum : int { kRebuildDone = 0, kRebuildFailed = 1, kRebuildCancelled = 2 };

// 1103: the user picks a database; true when all three files were rebuilt.
bool DbRebuildDatabase(HWND frame);

// One index file of a rebuild handle (OPEN_DBREBUILD); name is the set file.
int DbRebuildRecordIndex(HWND owner, HDB db, const char* name);
int DbRebuildContactIndex(HWND owner, HDB db, const char* name);
int DbRebuildKeywordIndex(HWND owner, HDB db, const char* name);

// True when the progress window's Cancel was pressed and the user answered
// Yes; a No lets the run go on.
bool DbConfirmRebuildCancel(HWND owner);

// After a configuration change: rebuilds the field indexes whose index bits
// differ between the two definitions (kFields each) in the card's open
// database. False when the user declined or nothing could start.
bool DbRebuildChangedIndexes(HWND card, const cvndb::FieldDef* oldDefs, const cvndb::FieldDef* newDefs);
// One field: action as IndexAction (bit 0 remove, bit 1 build); done or
// cancelled.
int DbRebuildRecordFieldIndex(HWND owner, HDB db, const cvndb::FieldDef* oldDefs, const cvndb::FieldDef* newDefs,
                              int field, int action);
int DbRebuildContactFieldIndex(HWND owner, HDB db, const cvndb::FieldDef* oldDefs, const cvndb::FieldDef* newDefs,
                               int field, int action);

}  // namespace contact
