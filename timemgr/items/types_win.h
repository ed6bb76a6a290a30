// Appointment types and national holidays: the Appointment types list
// (APPTYPES, SHOWAPPTYPES), the type editor (EDITTYPE), the National
// Holidays dialog (ANNIVERSARIES) and its day editor (EDITANNIVERSARY,
// EDITANNI), with their launchers and macro events.
#pragma once

#include <windows.h>

#include <string>

#include "platform/cvnappdb.h"

namespace timemgr {

// The types list on the calendar; then macro event 1119.
void AppTypesDialog(HWND owner, HAPPDB calendar);
// The editor on type 0-15 (stored on OK, then event 1120 "iis": number,
// icon, description); any other number opens the types list instead.
void AppEditTypeDialog(HWND owner, HAPPDB calendar, int type);
// The holidays of the settings' holidays file; then event 1121.
void AnniHolidaysDialog(HWND owner);
// The holidays file the settings name (CORVANE.ANN without settings).
std::string AnniPath();

extern "C" INT_PTR CALLBACK SHOWAPPTYPES(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK EDITTYPE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK ANNIVERSARIES(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK EDITANNI(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace timemgr
