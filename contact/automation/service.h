// The contact program's DDE service ZCONTACT: what the rest of the program
// calls of it. The service is registered at start-up and removed at the
// end; its callback answers CVNINFO requests at once and hands everything
// else to the frame through the frame messages below, so that no work that
// touches databases, opens dialogs or talks DDE runs inside the callback.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/talk.h"

namespace contact {

// Frame messages of the service (lParam 0).
constexpr UINT kFrameRunFunction = WM_USER + 1;    // run the stored macro call
constexpr UINT kFrameRunObject = WM_USER + 2;      // run the stored OBJECT conversion
constexpr UINT kFrameRunVariable = WM_USER + 3;    // run the stored VARIABLE request
// Run a RECSEL, IMPORT or EXPORT request (wParam its item, lParam the request,
// which the frame's handler frees).
constexpr UINT kFrameRunRecSel = WM_USER + 4;
constexpr UINT kFrameRunImport = WM_USER + 5;
constexpr UINT kFrameRunExport = WM_USER + 6;
constexpr UINT kFrameRunExecute = WM_USER + 7;     // run the kept execute text
constexpr UINT kFrameDdePoke = WM_USER + 12;       // carry out a COMMAND poke (wParam its item)
constexpr UINT kFrameDdeClientLeft = WM_USER + 13; // a client ended a conversation (wParam 1:
                                                   // the one that announced a play or recording)

// Registers the service for the frame; false when the DDE library refused
// (the program then runs without it). DdeServerStop removes it;
// DdeFreeServiceBlocks frees what the service keeps, after the stop.
bool DdeServerStart(HWND frame);
void DdeServerStop();
void DdeFreeServiceBlocks();

// The frame's handlers of the messages above.
void DdeOnRunExecute(HWND frame);
void DdeOnCommandPoke(HWND frame, WPARAM item);
void DdeOnClientLeft(HWND frame, WPARAM macroEnded);
void DdeOnRunFunction(HWND frame);
void DdeOnRunObject(HWND frame);
void DdeOnRunVariable(HWND frame);
void DdeOnRunWorkRequest(HWND frame, LPARAM request);

// A card window goes: its DBCARD value names nothing from now on.
void DdeForgetCard(HWND card);

// While a macro records: reports a user command as the event of the macro
// function that repeats it (the number), with values for the letters of
// the event format, then waits with the frame disabled until the recorder
// has fetched it (Esc, "stop" or the recorder's end also end the wait).
// True when it was reported or nothing records; false when it could not be
// built or announced (after the error box).
bool MacroRecordEvent(uint32_t event, std::string_view format, std::span<const talk::EventValue> values);

// Runs the kept execute text on the card; true when every command ran.
bool DdeRunCommandString(HWND frame, HWND card);
// One command of an execute string; true when it succeeded.
bool DdeExecuteCommand(HWND frame, HWND card, std::string_view command);
// "Busy" while an execute text runs, else empty.
std::string DdeServiceStatus();

// Announcements to the clients advised on CVNINFO: a field (0-75) or the
// whole record (-1) of the card changed, its field names, its database.
// False when an announcement failed (after its error box).
bool DdeAdviseFieldChange(HWND card, int field);
bool DdeAdviseFieldNames(HWND card, int field);
bool DdeAdviseDatabase(HWND card);

// Makes the record and contact at these addresses the card's current ones
// (contact 0: none). False, with the card as it was, when the card has no
// record buffer or database or a read fails.
bool CardSetRecordByAddress(HWND frame, HWND card, int32_t record, int32_t contact);

}  // namespace contact
