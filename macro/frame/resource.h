// Resource ids of ZMACRO.EXE: command ids of the menus, accelerators and
// tool buttons, string-table texts, dialog templates and their controls.
// Plain #defines: macro/zmacro.rc includes this file too.
#pragma once

// ---- commands: File
#define CMD_FILE_NEW 100
#define CMD_FILE_OPEN 101
#define CMD_FILE_SAVE 102
#define CMD_FILE_SAVEAS 103
#define CMD_FILE_WRITEBLOCK 104
#define CMD_FILE_READBLOCK 105
#define CMD_FILE_PRINT 106
#define CMD_FILE_DESCRIPTION 108
#define CMD_FILE_RECENT_FIRST 115
#define CMD_FILE_RECENT_LAST 118
#define CMD_FILE_EXIT 901

// ---- Insert (statement kinds 1 .. 10 are the ids 200 .. 209)
#define CMD_INSERT_FUNCTION 200
#define CMD_INSERT_CALC 201
#define CMD_INSERT_KIND3 202
#define CMD_INSERT_BRANCH 203
#define CMD_INSERT_END 204
#define CMD_INSERT_RETURN 205
#define CMD_INSERT_STOP 206
#define CMD_INSERT_BLANK 207
#define CMD_INSERT_COMMENT 208
#define CMD_INSERT_PAUSE 209

// ---- Edit
#define CMD_EDIT_CUT 210
#define CMD_EDIT_COPY 211
#define CMD_EDIT_PASTE 212
#define CMD_EDIT_VARIABLES 220
#define CMD_EDIT_AMEND 221
#define CMD_EDIT_DELETE 222

// ---- Run
#define CMD_RUN_PLAY 300
#define CMD_RUN_RECORD 301
#define CMD_RUN_STOP 302
#define CMD_RUN_PAUSE 303

// ---- Label
#define CMD_LABEL_PLACE 320
#define CMD_LABEL_RENAME 321
#define CMD_LABEL_DELETE 322
#define CMD_LABEL_UP 323
#define CMD_LABEL_DOWN 324

// ---- Window
#define CMD_WINDOW_OPEN 800
#define CMD_WINDOW_CLOSE 801
#define CMD_WINDOW_CASCADE 802
#define CMD_WINDOW_TILEH 803
#define CMD_WINDOW_ARRANGE 804
#define CMD_WINDOW_TILEV 805
#define ID_FIRST_MDI_CHILD 2000

// ---- the launch pop-up: programs 1, 2, 3, 4, 5, 6, 8; user items from 860
#define CMD_LAUNCH_CONTACT 850
#define CMD_LAUNCH_WP 851
#define CMD_LAUNCH_TIME 852
#define CMD_LAUNCH_MAIL 853
#define CMD_LAUNCH_CLOCK 854
#define CMD_LAUNCH_DIALER 855
#define CMD_LAUNCH_CALC 856
#define CMD_LAUNCH_USER_FIRST 860
#define CMD_LAUNCH_KEY 999   // Ctrl+T: no menu item has this id

// ---- Help
#define CMD_ABOUT 990
#define CMD_HELP_CONTENTS 8001
#define CMD_HELP_SEARCH 8002
#define CMD_HELP_HELP 8003

// ---- tool buttons (ids inside the tool windows)
#define TOOL_PLAY 1
#define TOOL_STOP 2
#define TOOL_PAUSE 3
#define TOOL_RECORD 4
#define TOOL_REWIND 5
#define TOOL_FORWARD 6
#define TOOL_FUNC 7
#define TOOL_CALC 8
#define TOOL_BRANCH 9

// ---- child window ids
#define ID_TOOLBAR 100
#define ID_STATUS 100
#define ID_CODEVIEW 101

// ---- help contexts of the dialogs and questions
#define HELP_INFO 8000
#define HELP_OPEN 8010
#define HELP_SAVEAS 8012
#define HELP_FILEINFO 8014
#define HELP_ASKSAVE 8015

// ---- string table
#define IDS_TITLE 101
#define IDS_REMOTE_TITLE 102
#define IDS_TRUE 123
#define IDS_FALSE 124
#define IDS_CLASS_FRAME 130
#define IDS_CLASS_MDI 131
#define IDS_CLASS_MACRO 132
#define IDS_CLASS_TOOLBAR 133
#define IDS_CLASS_STATUS 134
#define IDS_CLASS_FLOATING 138
#define IDS_MENU_OTHER 139
#define IDS_NO_DIALOG 146
#define IDS_UNTITLED 6120
#define IDS_ASKSAVE_CAPTION 6121
#define IDS_ASKSAVE 6122
#define IDS_OPEN_TITLE 6123
#define IDS_SAVEAS_TITLE 6124
#define IDS_LOAD_CAPTION 6127
#define IDS_OLD_MACRO 6128
#define IDS_NOT_MACRO 6129
#define IDS_PASSWORD_TITLE 6200
#define IDS_PASSWORD_PROMPT 6201

// ---- dialog INFO
#define IDC_INFO_DESCRIPTION 120
#define IDC_INFO_HELPLINE 121
#define IDC_INFO_PASSWORD 122
// ---- dialog FILEINFO
#define IDC_FI_SIZE 110
#define IDC_FI_NAME 111
#define IDC_FI_DESCRIPTION 131
#define IDC_FI_DATE 132
#define IDC_FI_TIME 133
// ---- both
#define IDC_HELPBUTTON 999
