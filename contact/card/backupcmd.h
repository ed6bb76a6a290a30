// Backup database (1104) and Restore database (1105): a database's files
// copied into backup files, one per disk, and back (the set's format is in
// logic/backup.h). A "disk" is the folder the user names; each next disk
// is asked for in the same folder.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace contact {

struct CardMacroFunction;

enum DbBackupResult : int { kBackupDone = 0, kBackupFailed = 1, kBackupCancelled = 2 };

// How the disks take the backup files: capacity bytes each (0: as much as
// the folder's disk takes).
struct BackupDiskOptions {
    size_t capacity = 0;
};

// A null name asks for the database (prefilled with the card's), a null
// folder for the folder.
int DbBackupDatabase(HWND owner, HWND card, const char* name, const char* folder,
                     const BackupDiskOptions& disks = {});
// A null folder asks for it; a null name asks for the database to restore
// to once the set was read.
int DbRestoreDatabase(HWND owner, HWND card, const char* name, const char* folder);

// NEWFILE in the folder of sDatabasePath with the database file type; an
// existing database is named only after the user agreed to replace it.
// name: MAX_PATH bytes, description 41. Nonzero when confirmed.
bool DbNewFileDialog(HWND owner, const char* caption, char* name, char* description);
// The folder (MAX_PATH bytes) asked and normalised; nonzero when confirmed.
bool DbAskBackupFolder(HWND owner, char* folder, bool restore);
// True when Cancel of the owner's progress window was pressed and the
// user confirmed it; a cancel taken back lets Cancel be pressed again.
bool DbConfirmCancel(HWND owner, bool restore);

// Macro functions 1007 and 1008.
const CardMacroFunction* FindBackupMacroFunction(uint16_t number);

}  // namespace contact
