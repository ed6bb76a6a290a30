// Resource ids of playing macros: texts and the menu dialog MACMENU.
#pragma once

#define IDS_RUN_MESSAGE 116
#define IDS_RUN_QUESTION 117
#define IDS_RUN_ENTER_TEXT 118
#define IDS_RUN_ENTER_DATE 119
#define IDS_RUN_ENTER_TIME 126
#define IDS_RUN_RESULTS 127
#define IDS_DDE_INIT 150
#define IDS_SUITE_INIT 151
#define IDS_RUN_CONNECT 6109
#define IDS_RUN_START 6110

// MACMENU: the frame, the sixteen rows, the up and down targets, the
// scroll bar.
#define IDC_MENU_FRAME 140
#define IDC_MENU_ROW_FIRST 101
#define IDC_MENU_ROW_LAST 116
#define IDC_MENU_UP 120
#define IDC_MENU_DOWN 121
#define IDC_MENU_SCROLL 122
#define IDC_MENU_SPACER 123
