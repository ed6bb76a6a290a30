// Record selection and exchange as the cards use it so far: the database
// picker with the database file type of the file dialogs, and the card's
// steps through its search (Next and Previous record).
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvnfile.h"

namespace contact {

// Lets the user pick a database in the folder kept in sDatabasePath; the
// chosen file (81 bytes) goes into name and its folder back into
// sDatabasePath. Nonzero when one was chosen.
BOOL SelDatabaseFile(HWND frame, const char* title, char* name, DWORD helpContext, int reserved = 0);

// The database file type of the file dialogs ("CVN", "Database"), its use
// counted; every acquire is paired with one release.
const FileTypeHandlers* DbTypeTableAcquire(HINSTANCE instance);
void DbTypeTableRelease();
int DbTypeTableUses();

extern "C" {
BOOL CALLBACK CVNVALID(const char* file);
BOOL CALLBACK CVNDESCRIPTION(const char* file, char* text);
BOOL CALLBACK CVNINFO(const char* file);
BOOL CALLBACK CVNCREATE(const char* file);
BOOL CALLBACK CVNDELETE(const char* file);
BOOL CALLBACK CVNRENAME(const char* file);
INT_PTR CALLBACK CVNINFODLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
}

// The card on its search: 1 when the card moved.
int SearchStepCard(HWND card, int direction);
int SearchGotoRecordCard(HWND card, int32_t record, int32_t contact);
// Next and Previous record (commands 1416 and 1417).
int SearchGotoNext(HWND frame, HWND card);
int SearchGotoPrevious(HWND frame, HWND card);

// Registers the clipboard formats CVNTALK, CVNNOTES, CVNRECORDS, "Link" and
// "CSV" (start-up); the program keeps the number of "Link".
void ClipRegisterFormats();

// The automatic search list setting (the "Use search window" item).
bool SearchListIsOn(HWND frame);
bool SearchListSetOn(HWND frame, bool on);

}  // namespace contact
