// File New, Copy, Merge and Purge: the new database with its options and
// password, the copy of a database, the merge of another database into a
// card's and the purge of a card's own, and their macro functions.
#pragma once

#include <windows.h>

#include <cstdint>

#include "contact/card/cardmacros.h"
#include "contact/card/logic/dbconfig_logic.h"

namespace contact {

// What the new-database options dialog fills.
struct DbCreateBlock {
    HWND owner = nullptr;
    char* description = nullptr;  // 41 bytes
    int* standard = nullptr;      // 1: a standard configuration, 0: another database's
    int* second = nullptr;        // always set to 0
    PasswordSlot* password = nullptr;
};

// File New (card 0: a new card). True when the new database opened.
bool DbCreateNew(HWND frame, HWND card);
// The options dialog: true on OK.
bool DbCreateDialog(DbCreateBlock* block);
// Asks for a new password (the current one first when the slot holds one);
// true when the slot was set or emptied.
bool DbSetPassword(HWND owner, PasswordSlot* slot, bool confirm);

// Copies source into a new database dest (either asked when null or
// empty) under the owner's progress window. True when copied.
bool DbCopyDatabase(HWND owner, const char* source, const char* dest, int flag);
// Merges another database into the card's: 0 merged, 1 refused or failed
// before the walk, 2 the definition dialog or the choice of the source was
// cancelled or the walk failed.
int DbMergeFromFile(HWND frame, HWND card, const char* source, const char* definition, bool report);
// Purges the card's database: results as for the merge.
int DbPurgeCard(HWND frame, HWND card, const char* definition, int flag);

// Macro functions 1005, 1006 and 1009.
const CardMacroFunction* FindDbFileMacroFunction(uint16_t number);

extern "C" {
INT_PTR CALLBACK DBCREATEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The copy's progress: 0 stops the copy, 1 goes on.
int COPYDBCALLBACK(uint32_t total, uint32_t done, void* owner);
}

}  // namespace contact
