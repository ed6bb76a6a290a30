// What the Preferences pages share (inside the dialog's folder): the
// dialog's state object, the working copy, and the fill and store steps of
// check boxes, radio groups, lists, numbers, texts and Browse buttons.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "timemgr/settings/prefs.h"
#include "timemgr/settings/prefsdlg_logic.h"
#include "timemgr/items/tabpages_win.h"

namespace timemgr {

inline constexpr char kPrefRecordProp[] = "AppCfg";
inline constexpr char kPrefCopyProp[] = "AppCfgCopy";

// One per open dialog, in its DWLP_USER slot from WM_INITDIALOG to
// WM_NCDESTROY.
struct PrefDialogState {
    PrefRecord* record = nullptr;
    std::unique_ptr<PrefRecord> copy;  // the working copy
    HANDLE helpStack = nullptr;
    bool dockingOnly = false;
    int16_t current = -1;             // the page in view
    TabPageEntry table[kPrefPages + 1];
    int16_t tabView = 0;              // Display page: the view whose tab 386-388 show
    int16_t dockCategory = 0;         // Docking page: the category 342 shows
};

PrefDialogState* PrefStateOf(HWND dialog);
// The working copy through "AppCfgCopy"; null when there is none.
PrefRecord* PrefCopyOf(HWND dialog);

void PrefFillCheck(HWND dialog, int id, int16_t value);
int16_t PrefStoreCheck(HWND dialog, int id);
// Checks one button of the group first..last.
void PrefFillRadio(HWND dialog, int first, int last, int checked);
// The checked button of first..last, or 0.
int PrefCheckedRadio(HWND dialog, int first, int last);
// Empties the list, then adds the texts (or, for an owner-drawn list
// without strings, the numbers 0..count-1) and selects position selected.
void PrefFillList(HWND dialog, int id, const char* const* texts, int count, int selected);
void PrefFillNumbers(HWND dialog, int id, int count, int selected);
// The selected position; the field keeps its value when nothing is selected.
void PrefStoreList(HWND dialog, int id, int16_t* field);
void PrefFillNumber(HWND dialog, int id, int16_t value);
int16_t PrefStoreNumber(HWND dialog, int id);
int16_t PrefStoreInterval(HWND dialog, int id);
// Text fields: at most 79 characters typed.
void PrefFillText(HWND dialog, int id, const char* text);
void PrefStoreText(HWND dialog, int id, char* field, size_t size);
void PrefEnable(HWND dialog, std::initializer_list<int> ids, bool on);

// A Browse button: the file dialog with this title, filter ("*.app" ...),
// description of calendars and help context; a chosen path goes into the
// edit field edit (without its extension unless keep_extension).
void PrefBrowse(HWND dialog, int edit, const char* title, const char* filter, bool describe, DWORD help,
                bool keep_extension);

}  // namespace timemgr
