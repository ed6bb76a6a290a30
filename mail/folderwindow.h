// Folder mode of the mail window: the table of one folder's items, its
// rows, and what is done with the selected ones (read in place, reply,
// forward, send on, delete, move or copy into another folder), change
// notices and drops, the window list line, macro requests and command
// strings. Item mode uses the saving of its item into a folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "mail/mailboxes.h"
#include "mail/mailwindow.h"

namespace zmail {

// The folder table in slot 1, over the client area, subclassed.
bool FolderWndCreateTable(MailWindowState& s);
// Fills the table from the open folder; the walk stops at an item that
// cannot be read or whose check differs (the rows so far stay).
void FolderWndFill(MailWindowState& s);
// The table refilled with the items that pass `filter`, unless it is the
// window's filter already.
void FolderWndApplyFilter(MailWindowState& s, const ViewFilter& filter);
int FolderWndAddRow(MailWindowState& s, const MailItemHeader* header, DWORD key);
// The row count in status pane 1 when the window is the active child.
void FolderWndShowCount(MailWindowState& s);
// The title of a folder window (minimised: the description alone), and the
// "%s: " part of a stored folder item's.
std::string FolderWndTitle(const MailWindowState& s);
std::string FolderItemTitlePrefix(const MailWindowState& s);
// Child messages 1056 (close the old folder, fill) and 1057 (keep only).
void FolderWndSetFolder(MailWindowState& s, HMAILFOLDER folder, const uint8_t* record, bool fill);
// Child message 1058: the modify dialog on the held folder.
void FolderWndModify(MailWindowState& s);

void FolderWndReadSelected(MailWindowState& s);
// Reply (226), forward (227) or send on (232) of the current folder item: a
// new composed item window.
void FolderWndReplyForward(MailWindowState& s, int command);
void FolderWndDeleteSelected(MailWindowState& s);
// Into the folder of `target` (a folder window), or one chosen in the
// folder dialog when it is null.
void FolderWndMoveSelected(MailWindowState& s, HWND target, bool copy);
// Child message 1068: a kind-3 notice for this window's folder.
void FolderWndChange(MailWindowState& s, const MailChangeNotice& notice);
// Child message 1075: dropped on `target`.
void MailWndDrop(MailWindowState& s, HWND target, bool copy);
// ItemSaveToFolder: the shown item into the folder of `target`, or one
// chosen in the folder dialog; 516 saved, 234 cancelled, else an error text.
UINT ItemSaveToFolder(MailWindowState& s, HWND target);
// The folder of a move or save: a folder window's (`target`), or one
// chosen in the folder dialog with `title` and opened there (*opened: the
// caller closes it). 0 cancelled, 1 ready, else a text to show.
UINT MailTargetFolder(HWND frame, HWND target, UINT title, DWORD help, uint8_t* record, HMAILFOLDER* folder,
                      bool* opened);
// Child message 1089: the window list line into `slot`; the next slot.
int FolderWndWindowList(MailWindowState& s, int slot);
// The table's notifications (WM_COMMAND from control 1).
void FolderWndTableNotice(MailWindowState& s, WPARAM wParam, LPARAM lParam);
// Prints the selected items, with the print dialog when `prompt`; the
// result id of the run.
UINT FolderWndPrintSelected(MailWindowState& s, bool prompt);
// Child messages 1079 and 1088 in folder mode.
void FolderWndMacroRequest(MailWindowState& s, WPARAM type, LPARAM block);
void FolderWndCommandString(MailWindowState& s, int id, const char* argument);
// Commands 241-244: the table's sort column (a hidden table takes only 242
// and 244); false for another command.
bool FolderWndSort(MailWindowState& s, int command);

}  // namespace zmail
