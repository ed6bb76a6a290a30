// Database configuration (command 1111): the tabbed dialog DBCFG with its
// eight pages over a copy of the active card's header, the field attribute
// and search-window dialogs, and OK's apply: the header stored, the
// database reopened, the changed field indexes rebuilt and the other cards
// told.
#pragma once

#include <windows.h>

#include "contact/card/logic/dbconfig_logic.h"

namespace contact {

// What the dialog edits; the header is untouched until OK.
struct DbConfigBlock {
    HWND card = nullptr;
    HWND frame = nullptr;
    DbConfigCopy copy{};
};

// The command: false when refused (no database tools right, a card opened
// with the restricted password, an action kept running) or cancelled.
bool DbConfigureCard(HWND frame, HWND card);
// OK: the block into the header, stored and reopened; false when the header
// could not be locked or stored (the error is shown, the card keeps the
// configuration it had).
bool DbApplyConfiguration(HWND frame, HWND card, DbConfigBlock* block);
// CFGSTRING or CFGDATE on a field of the block: true on OK.
bool DbEditFieldAttributes(HWND owner, DbConfigBlock* block, int field);
// CFGSHOW: true on OK; false at once at level 0 for a field whose search
// columns are fixed.
bool DbEditSearchColumns(HWND owner, DbConfigBlock* block, int field);

extern "C" {
INT_PTR CALLBACK DBCONFIGDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CFGFIELDATTRDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CFGFIELDSHOWDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
}

}  // namespace contact
