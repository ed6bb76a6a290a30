// The pages of the database configuration dialog and the state they share
// with it (used by dbconfig*.cpp only).
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "contact/card/dbconfig.h"
#include "contact/card/tabpages.h"

namespace contact {

constexpr int kConfigPages = 8;
constexpr int kHistoryPage = 7;

// The running dialog's state, in its DWLP_USER slot.
struct DbConfigDialog {
    DbConfigBlock* block = nullptr;
    std::array<TabPageEntry, kConfigPages + 1> pages;  // ended by template 0
    int current = -1;
    int shownNotepad = 0;  // the Notepad page's notepad
};

DbConfigDialog* DbConfigDialogOf(HWND dialog);
// The page table in tab order with each page's help context.
struct ConfigPageInfo {
    UINT title;
    WORD templateId;
    DWORD help;
    TabPageProc proc;
};
extern const ConfigPageInfo kConfigPageInfo[kConfigPages];

// Control helpers of the pages and the field dialogs.
bool ConfigChecked(HWND dialog, int id);
void ConfigCheck(HWND dialog, int id, bool on);
void ConfigEnable(HWND dialog, int id, bool on);
// The control's text, at most `most` characters.
std::string ConfigItemText(HWND dialog, int id, int most);

// Combo box or list helpers of the pages and the field dialogs.
void ConfigAddItem(HWND box, bool combo, const char* text, LPARAM data);
// Selects the entry whose item data is data (none when absent).
void ConfigSelectData(HWND box, bool combo, LPARAM data);
LPARAM ConfigSelectedData(HWND box, bool combo, LPARAM none);
// "[None]" and then every field but the surname key (count fields).
void ConfigFillFieldCombo(HWND combo, const cvndb::DbConfig& config, int count);

}  // namespace contact
