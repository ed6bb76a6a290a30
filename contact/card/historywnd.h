// The history window over a card (class CvnHistoryFrame with its tool bar
// CvnHistoryTool and a CorvaneTableClass list): the events of the card's
// current record, filtered, expanded, deleted, written and printed. The
// card stays in its history view and holds the record's lock while the
// window stands.
#pragma once

#include <windows.h>

#include "contact/card/logic/historylist.h"

namespace contact {

extern "C" LRESULT CALLBACK HISTORYFRAMEWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK HISTORYTOOLWNDPROC(HWND tool, UINT msg, WPARAM wParam, LPARAM lParam);

constexpr char kHistoryFrameClass[] = "CvnHistoryFrame";
constexpr char kHistoryToolClass[] = "CvnHistoryTool";

bool RegisterHistoryClasses(HINSTANCE instance);

// The card's history window, 0 without one.
HWND HistoryFrameOfCard(HWND card);
HWND HistoryFrameCard(HWND historyFrame);
HWND HistoryFrameTable(HWND historyFrame);
// The window's own filter (null without a window).
HistoryFilter* HistoryFrameFilter(HWND historyFrame);
// Refills the list from the database with the window's filter.
void HistoryFill(HWND historyFrame);
// The commands of the menu bar and accelerators while a card shows its
// history; true when handled.
bool HistoryMenuCommand(HWND frame, HWND card, UINT msg, WPARAM wParam, LRESULT* result);
// Deletes the selected rows' events; false when refused (restricted
// access, no right to change history, a read-only database).
bool HistoryDeleteSelected(HWND historyFrame);

// The filter dialog: true on OK (the filter then holds the choices).
bool HistoryFilterDialog(HWND owner, const char* title, HistoryFilter* filter, bool selectionOffered,
                         DWORD helpContext);
// The scope of a write or print run: the entries of the selected rows in
// table order with a filter in mode 1, else the record's events that pass.
// Walk with first = true, then false; 0 at the end.
uint32_t HistoryScopeEntry(HWND historyFrame, const HistoryFilter& filter, bool first, int* rowCursor);
// Command 5001: true when a file was written. Without a name the user is
// asked for one.
bool HistoryWriteToFile(HWND historyFrame, const char* fileName);
// Writes the scope to a file with the options, without dialogs; false
// when the file could not be made.
bool HistoryWriteFile(HWND historyFrame, const HistoryFilter& filter, const HistoryWriteOptions& options,
                      const char* fileName);
// The five field check boxes of HISTORYWRITE and HISTORYPRINT.
void HistoryShowFieldBoxes(HWND dialog, const HistoryWriteOptions& options);
void HistoryReadFieldBoxes(HWND dialog, HistoryWriteOptions* options);
// Command 5002: true when a print run ended (also after Cancel).
bool HistoryPrint(HWND historyFrame);
// Draws the scope on a device context, one event a line; with paged each
// page is started and ended on it. A status window's Cancel stops the run
// after the current line. The pages drawn.
int HistoryPrintPages(HWND historyFrame, HDC dc, const HistoryFilter& filter, const HistoryWriteOptions& chosen,
                      HWND status, bool paged);
// The fields of an event head read with its data as they are written and
// printed.
HistoryLineFields HistoryFieldsOf(const uint8_t* event, size_t bytesRead);

}  // namespace contact
