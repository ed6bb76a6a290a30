// Record selection and exchange as the cards use it so far: the database
// picker with the database file type of the file dialogs, and the card's
// steps through its search (Next and Previous record).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cvnfile.h"

namespace contact {

// Lets the user pick a database in the folder kept in sDatabasePath; the
// chosen file (81 bytes) goes into name and its folder back into
// sDatabasePath. Nonzero when one was chosen.
BOOL SelDatabaseFile(HWND frame, const char* title, char* name, DWORD helpContext, int reserved = 0);
// Picks an existing database or names a new one (the local copy of docking).
BOOL SelLocalDatabaseFile(HWND frame, const char* title, char* name, DWORD helpContext, int reserved = 0);

// The database file type of the file dialogs ("CVN", "Database"), its use
// counted; every acquire is paired with one release.
const FileTypeHandlers* DbTypeTableAcquire(HINSTANCE instance);
void DbTypeTableRelease();
int DbTypeTableUses();

// The handlers of the five types, exported by name (zcontact.def). A
// missing, short or foreign file answers 0.
extern "C" {
#define CONTACT_FILE_TYPE_HANDLERS(P)                                                                          \
    BOOL CALLBACK P##VALID(const char* file);                                                                 \
    BOOL CALLBACK P##DESCRIPTION(const char* file, char* text);                                              \
    BOOL CALLBACK P##INFO(const char* file);                                                                  \
    BOOL CALLBACK P##CREATE(const char* file);                                                                \
    BOOL CALLBACK P##DELETE(const char* file);                                                                \
    BOOL CALLBACK P##RENAME(const char* file);
CONTACT_FILE_TYPE_HANDLERS(CVN)
CONTACT_FILE_TYPE_HANDLERS(SUP)
CONTACT_FILE_TYPE_HANDLERS(SEL)
CONTACT_FILE_TYPE_HANDLERS(CLP)
CONTACT_FILE_TYPE_HANDLERS(MPD)
#undef CONTACT_FILE_TYPE_HANDLERS
INT_PTR CALLBACK CVNINFODLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SELINFODLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CLPINFODLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MPDINFODLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
}

// The setup, clip and merge/purge types, counted like the database type.
const FileTypeHandlers* SupTypeTableAcquire();
void SupTypeTableRelease();
const FileTypeHandlers* ClipTypeTableAcquire();
void ClipTypeTableRelease();
const FileTypeHandlers* MergePurgeTypeTableAcquire();
void MergePurgeTypeTableRelease();

// What the types share: a header check (bytes read from the start of the
// file, the check and the description it holds), the handlers built on it,
// the information dialogs and the counted tables.
struct FileHeaderCheck {
    size_t bytes;
    bool (*valid)(const uint8_t* bytes, size_t size);
    std::string (*describe)(const uint8_t* bytes, size_t size);
};
BOOL FileTypeValid(const FileHeaderCheck& check, const char* file);
// The description (ANSI, at most 40 characters and its NUL) into text.
BOOL FileTypeDescription(const FileHeaderCheck& check, const char* file, char* text);
// Deletes the file when it passes the check.
BOOL FileTypeDelete(const FileHeaderCheck& check, const char* file);
// An information dialog on the file with its help context: 1 when it
// ended with 1 (a file failing its check closes it with 2).
BOOL FileTypeShowInfo(const char* templ, DWORD helpContext, DLGPROC proc, const char* file);
// FILEINFO: description, name, date, time and size of a file of the type.
INT_PTR FileInfoDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, const FileHeaderCheck& check);
// The buttons of the information dialogs: OK and Cancel end with 1, Help.
INT_PTR FileInfoCommand(HWND dialog, int id);
// Counts one more use of a type's table, filling it on the first; the
// last release clears its handlers.
struct FileTypeTable;
const FileTypeHandlers* FileTypeTableAcquire(FileTypeTable& table, const FileTypeHandlers& filled);
void FileTypeTableRelease(FileTypeTable& table);
FileTypeHandlers FileTypeRecord(const char* extension, const char* description, CVNFTVALIDPROC valid,
                                CVNFTDESCPROC describe, CVNFTFILEPROC info, CVNFTFILEPROC create,
                                CVNFTFILEPROC remove, CVNFTFILEPROC rename);

// What the card's walks need: the user's tag text and a message pump
// (keys stop a walk only when stoppable).
struct SearchEnv;
SearchEnv CardSearchEnv(bool stoppable);

// The card on its search: 1 when the card moved.
int SearchStepCard(HWND card, int direction);
int SearchGotoRecordCard(HWND card, int32_t record, int32_t contact);
// Next and Previous record (commands 1416 and 1417).
int SearchGotoNext(HWND frame, HWND card);
int SearchGotoPrevious(HWND frame, HWND card);

// The selection criteria file type ("SEL"), its use counted like the
// database type's.
const FileTypeHandlers* SelTypeTableAcquire();
void SelTypeTableRelease();
// Loading and saving criteria (10,068 bytes); the name gets the SEL
// extension when it has none. With selOnly a name whose extension is not
// SEL is refused (names from macros and other programs).
bool SelLoadCriteria(uint8_t* criteria, const char* file);
bool SelSaveCriteria(const uint8_t* criteria, const char* file, const char* description, bool selOnly);
// The error box of a file that cannot be read or written, naming it.
void SelReportFileError(UINT textId, const char* file);

// The record selection dialog on criteria: 1 OK, 0 Cancel (the criteria
// are then as they were on opening) or no dialog. Flags: 1 no sort order,
// 2 no tagged choice, 4 no user-tagged choice, 8 no contact choice, 0x10
// Current offered and chosen, 0x20 no All records.
int RecSelRunDialog(HWND parent, HWND card, const char* title, uint8_t* criteria, int flags);
// The field-range restrictions of the criteria: 1 OK, 2 Cancel, -1 no dialog.
int RecSelFieldRestrictions(HWND parent, HWND card, uint8_t* criteria);
// The contents, notepad and history restrictions, answering the same way.
int RecSelContentsRestrictions(HWND parent, HWND card, uint8_t* criteria);
int RecSelNoteRestrictions(HWND parent, HWND card, uint8_t* criteria);
int RecSelHistoryRestrictions(HWND parent, HWND card, uint8_t* criteria);
// For the restriction dialogs: an edit's text (at most 40 characters), and
// the long form of the date typed in an edit shown in a static.
std::string RecSelDlgText(HWND dialog, int id);
// Runs a restriction dialog with its help context: its end code, or -1
// after the box naming a template that cannot be made.
int RecSelRunRestriction(HWND parent, const char* templ, DWORD helpContext, DLGPROC proc, LPARAM param);
void RecSelShowLongDate(HWND dialog, int edit, int label);

// Runs the dialog of that template under the help context: its end code,
// or -1 after the error box naming it when it cannot be made.
INT_PTR RecordsDialogRun(const char* name, HWND parent, DLGPROC proc, LPARAM param, DWORD helpContext);

// Owner-drawn rows of the selection lists: the background and text
// colours of a row (highlight when selected, else light grey), and a grey
// line with a white one right of it at each x.
void ListRowBackground(const DRAWITEMSTRUCT& d);
void ListColumnBars(HDC dc, const int* xs, int count, int top, int bottom);

// The keyword restrictions of the criteria: 1 OK, 2 Cancel, -1 no dialog.
// Reset clears the four keyword lists at once, Cancel keeps them cleared.
int RecSelKeywordRestrictions(HWND parent, HWND card, uint8_t* criteria);

// The pickers. The keyword picker over the card's keywords: 1 when a
// keyword was confirmed (then in keyword, 17 bytes), 0 on Cancel or no
// dialog. The field picker: the field chosen, -1 for none.
int SelKeywordDialog(HWND parent, HWND card, const char* title, char* keyword, int reserved = 0);
int SelFieldDialog(HWND parent, HWND card, const char* title, bool indexedOnly);

// The selection macro functions (1220-1240), their execute-string commands
// (steps 120-140: the result, nothing for another step), and the report of
// chosen criteria to the macro recorder as calls of these functions.
struct CardMacroFunction;
const CardMacroFunction* FindRecSelMacroFunction(uint16_t number);
std::optional<bool> RecSelRunCommandStep(int step, HWND frame, HWND card, const int32_t* numbers,
                                         const std::string* texts);
void RecSelRecordEvents(const uint8_t* criteria);
// The search macro functions (1101-1110, 1117) and execute-string steps
// (10-14), chained after the selection ones.
const CardMacroFunction* FindSearchMacroFunction(uint16_t number);
std::optional<bool> SearchRunCommandStep(int step, HWND card, const int32_t* numbers, const std::string* texts);

// The search list over the card's search, filled from its first record
// or around the current one: 0 the card is on the row picked, 1 no
// dialog, 2 nothing to show, 3 cancelled.
int ShowListRun(HWND card, const char* title, bool startAtCurrent);

// The search commands: 0 done, 1 refused, 2 nothing found, 3 cancelled.
// SearchBySortField and SearchBySortFieldOnCard are in card/services.h.
// With list the search list shows the records found.
int SearchBySelection(HWND card, bool ask, bool list = false);
int SearchByTags(HWND card, bool list = false);
int SearchByUserTags(HWND card, bool list = false);
// Search > By sort field (1301): with iShowType 1 the field picker, then
// the value asked for; else the card cleared for the value typed into an
// indexed field, ended by SearchBySortFieldOnCard. 1 when the search ran or
// the entry began, 0 refused or cancelled.
int SearchBySortFieldMenu(HWND card);
// The search list around the current record in the current mode (1307).
int SearchShowList(HWND card);
// Asks for the value of a sort-field search in the text or date input
// (first: the character that started the typing, or 0): its text (a date
// in short form) and a date field's day number. 1 given, 0 cancelled.
int SearchAskSortValue(HWND owner, HWND card, int field, char first, std::string* text, int32_t* day);

// Clip download: the records of a clip file (fromFile) or of the clipboard
// (CVNRECORDS, else "CSV") added to the card's database. keyword (17
// bytes) and definition (81 bytes): null or a first byte 255 asks the
// user, and what was picked is written back; an empty text means none.
// events: the macro recorder hears of the run. TRUE when the records were
// added (also when the file holds none).
BOOL ClipDownload(HWND frame, HWND card, const char* file, char* keyword, char* definition, bool fromFile,
                  bool events);
// File > Clipfile Download and Edit > Paste: everything asked.
BOOL ClipDownloadMenu(HWND frame, HWND card);
BOOL ClipPasteRecord(HWND frame, HWND card);
// The RECSEL topic's download: the named file, no events; the buffers are
// the request block's (keyword 17, definition 147 bytes).
BOOL ClipDownloadForRecSel(HWND frame, HWND card, char* file, char* keyword, char* definition);
// Macro functions 1130 and 1201, and the execute-string steps of
// PasteRecord and ClipfileDownload (nothing for another step).
const CardMacroFunction* FindClipDownloadMacroFunction(uint16_t number);
std::optional<bool> ClipDownloadRunCommandStep(int step, HWND frame, HWND card, const std::string* texts);

// Registers the clipboard formats CVNTALK, CVNNOTES, CVNRECORDS, "Link" and
// "CSV" (start-up); the program keeps the number of "Link".
void ClipRegisterFormats();

// Upload of records into clip files and onto the clipboard. ClipUpload
// writes the records the card's criteria select (askSelection: the
// selection dialog first); a null or empty file asks for the file, a
// given one is appended to (append) or replaced. 1 when the run finished,
// 0 refused (no clip-file right), cancelled or failed.
int ClipUpload(HWND frame, HWND card, const char* file, const char* description, bool append, bool toFile,
               bool toClipboard, bool events, bool askSelection);
int ClipUploadMenu(HWND frame, HWND card);    // File > Clipfile Upload
int ClipCopySelected(HWND frame, HWND card);  // Edit > Copy selected
// The RECSEL topic's upload: the card's selected records appended to the
// named clip file, no description, no questions (askSelection 0), no
// events. 1 on success, else 0.
int ClipUploadForRecSel(HWND frame, HWND card, const char* file, int askSelection);
// The current record alone as a single-record block on the clipboard;
// Cut deletes it (without asking) only once the block is there.
int ClipCopyCurrent(HWND owner, HWND card);
int ClipCopyRecord(HWND frame, HWND card);
int ClipCutRecord(HWND frame, HWND card);
// The record count of a clip file (0 refused, cancelled or unreadable);
// a null file asks for it and shows the count.
uint32_t ClipCount(HWND window, const char* file);
// Deletes a clip file (asking first when no file is given); a file
// without a clip-file header is never deleted. 1 deleted.
int ClipWipe(HWND window, const char* file);
// Macro functions 1128, 1129, 1135, 1200, 1202 and 1203, execute-string
// steps CutRecord, CopyRecord, ClipfileUpload and ClipfileWipe, and the
// menu commands.
const CardMacroFunction* FindClipUploadMacroFunction(uint16_t number);
std::optional<bool> ClipUploadRunCommandStep(int step, HWND frame, HWND card, const int32_t* numbers,
                                             const std::string* texts);
bool ClipUploadMenuCommand(HWND frame, HWND card, UINT id);

// The automatic search list setting (the "Use search window" item).
bool SearchListIsOn(HWND frame);
bool SearchListSetOn(HWND frame, bool on);
// Inverts the switch; returns the new state.
bool SearchListToggleMenu(HWND frame);

}  // namespace contact
