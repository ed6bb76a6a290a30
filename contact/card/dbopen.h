// Opening a database into a card: the open with its password and version
// checks, binding the handle to the card, detaching and reopening it, File
// Open and the default database.
#pragma once

#include <windows.h>

#include <string>

#include "platform/cvndb.h"

namespace contact {

// What DbOpenIntoCard checks after the open.
enum DbOpenChecks : int {
    kOpenNoChecks = 0,
    kOpenAskPassword = 1,
    kOpenWarnVersion = 2,
    kOpenAllChecks = kOpenAskPassword | kOpenWarnVersion,
};

// 1 opened; on failure the handle and the card are closed (report: the
// error box "Cannot open %s database.").
bool DbOpenIntoCard(HWND frame, HWND card, const char* name, int checks, bool report);
// 1 granted; sets the card's restricted flag when a card is given.
bool DbAskPassword(HWND owner, HWND card, HDB db);
bool DbWarnVersionOne(HWND owner, HWND card, HDB db);
void CardBindDatabase(HWND frame, HWND card, HDB db);
bool CardCloseDatabase(HWND card);
HDB CardDetachDatabase(HWND card);
// Reopens the card's database after a change of its configuration; on
// failure the error box and the card closes.
bool CardReopenDatabase(HWND frame, HWND card);
bool DbOpenDefault(HWND frame, HWND card, int checks);
// File Open (with a card) and Open another card (without).
bool DbOpenSelected(HWND frame, HWND card, bool fromMenu);
bool CardCloneCard(HWND frame, HWND first, HWND second);

}  // namespace contact
