// AppFillList on a list window: the fill of fill.h sent with SendMessage.
#pragma once

#include <windows.h>

#include "timemgr/items/fill.h"

namespace timemgr {

void AppFillList(HWND list, HAPPDB calendar, const PrefRecord* prefs, const char* user, const char* current_user,
                 uint32_t first_day, uint16_t day_count, int view, WPARAM reset);

// The record number in a list's entry block (0 when it cannot be locked).
uint32_t AppEntryRecordNumber(HGLOBAL entry);

}  // namespace timemgr
