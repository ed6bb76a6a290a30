// The contact program's DDE service ZCONTACT: what the rest of the program
// calls of it. The service is registered at start-up and removed at the
// end; its callback answers CVNINFO requests at once and hands everything
// else to the frame through the frame messages below, so that no work that
// touches databases, opens dialogs or talks DDE runs inside the callback.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace contact {

// Frame messages of the service (lParam 0).
constexpr UINT kFrameRunExecute = WM_USER + 7;     // run the kept execute text
constexpr UINT kFrameDdePoke = WM_USER + 12;       // carry out a COMMAND poke (wParam its item)
constexpr UINT kFrameDdeClientLeft = WM_USER + 13; // a client ended a conversation

// Registers the service for the frame; false when the DDE library refused
// (the program then runs without it). DdeServerStop removes it;
// DdeFreeServiceBlocks frees what the service keeps, after the stop.
bool DdeServerStart(HWND frame);
void DdeServerStop();
void DdeFreeServiceBlocks();

// The frame's handlers of the messages above.
void DdeOnRunExecute(HWND frame);
void DdeOnCommandPoke(HWND frame, WPARAM item);
void DdeOnClientLeft(HWND frame);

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
