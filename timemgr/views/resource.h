// Resource, command and message ids of the time manager. Plain defines: the
// resource script (timemgr/ztime.rc) and the window-free logic read them too.
#pragma once

// ------------------------------------------------------------------ commands
// File.
#define CMD_NEW 100
#define CMD_OPEN 101
#define CMD_REINDEX 102
#define CMD_IMPORT 103
#define CMD_EXPORT 104
#define CMD_PRINT 105
#define CMD_PREFERENCES 106
#define CMD_CHANGE_PASSWORD 107
#define CMD_EXIT 108
#define CMD_UPLOAD 109
#define CMD_DOWNLOAD 110
#define CMD_DESCRIPTION 111
#define CMD_CONVERT 112
#define CMD_MERGE 113
#define CMD_DOCKING 114
#define CMD_SEND_NOTE 115
#define CMD_SEND_PHONE 116
// Edit.
#define CMD_INSERT 150
#define CMD_EDIT 151
#define CMD_DELETE 152
#define CMD_DELETE_RANGE 153
#define CMD_REPEATING 154
#define CMD_RESCHEDULE 156
#define CMD_DELEGATE 157
#define CMD_CANCEL_ITEM 158
#define CMD_DONE 160
#define CMD_ALARM 162
#define CMD_LINK 163
#define CMD_NOTES 164
#define CMD_TYPES 165
#define CMD_HOLIDAYS 166
#define CMD_CUT 167
#define CMD_COPY 168
#define CMD_COPY_RANGE 169
#define CMD_PASTE 170
// Search.
#define CMD_SEARCH_TEXT 200
#define CMD_SEARCH_FREE 201
// View.
#define CMD_VIEW_DAILY 300
#define CMD_VIEW_WEEKLY 301
#define CMD_VIEW_MONTHLY 302
#define CMD_VIEW_YEARLY 303
#define CMD_VIEW_TASKS 304
#define CMD_VIEW_FREE 305
#define CMD_VIEW_PEOPLE 306
#define CMD_ANOTHER_USER 307
#define CMD_SELECT_USERS 308
#define CMD_TODAY 309
#define CMD_ANOTHER_DATE 310
#define CMD_SORT_PRIORITY 311
#define CMD_SORT_DATE 312
#define CMD_LINKED_CONTACT 315
// Other (the launch pop-up) and its accelerators.
#define CMD_LAUNCH_FIRST 350
#define CMD_LAUNCH_LAST 355
#define CMD_LAUNCH_USER_FIRST 1000
// Macro.
#define CMD_MACRO_PLAY 400
#define CMD_MACRO_RECORD 401
#define CMD_MACRO_MANAGER 402
#define CMD_MACRO_EDITBAR 403
#define CMD_MACRO_LOADBAR 404
// Window.
#define CMD_WINDOW_NEW 450
#define CMD_CASCADE 451
#define CMD_TILE_VERTICAL 452
#define CMD_TILE_HORIZONTAL 453
#define CMD_ARRANGE 454
#define CMD_CLOSE 455
// Help.
#define CMD_HELP_CONTENTS 500
#define CMD_HELP_SEARCH 501
#define CMD_HELP_HELP 502
#define CMD_ABOUT 503
// Commands between the views, side panel, automation and calendar windows.
#define CMD_REFRESH 998
#define CMD_SHOW_DATE 999
#define CMD_NAV_BACK 1000
#define CMD_NAV_FORWARD 1001
#define CMD_NAV_PAGE_BACK 1002
#define CMD_NAV_PAGE_FORWARD 1003
#define CMD_EXEC_DAILY 1137
#define CMD_EXEC_MONTHLY 1138
#define CMD_EXEC_YEARLY 1139
#define CMD_EXEC_TASKS 1140
#define CMD_EXEC_FREE 1141
#define CMD_EXEC_PEOPLE 1142
#define CMD_EXEC_FIRST 1137
#define CMD_EXEC_LAST 1156
#define CMD_EXEC_WEEKLY 1158
#define CMD_EDIT_TYPE 17460

// ------------------------------------------------------------- child windows
#define ID_MACRO_TOOLBAR 5442
#define ID_LAUNCHBAR 5443
#define ID_STATUSBAR 5444
#define ID_FIRST_MDI_CHILD 900
#define ID_VIEW 3820
#define ID_SIDE_PANEL 3822
#define ID_NOTES 3770
#define ID_TABS 8192
#define ID_TAB_LAST 8198
#define ID_PAGE_ORIGIN 999

// ------------------------------------------------------------ frame messages
#define FRM_CONTACTSTARTED 1114
#define FRM_CONTACTENDED 1115
#define FRM_LINKCHANGED 1116
#define FRM_SHOWHELP 1117
#define FRM_RUNMACROCALL 1124
#define FRM_MACROCONVERT 1125
#define FRM_MACROVALUE 1126
#define FRM_RUNEXECUTE 1127
#define FRM_OPENCALENDAR 1134
#define FRM_MERGECLIPFILE 1135
#define FRM_VIEWLINK 1136
#define FRM_STARTED 1157
#define FRM_PREFERENCES 1164
#define FRM_REFRESH 1165
#define FRM_DOCK 1166
#define FRM_UNDOCK 1167
#define FRM_SHOWUSER 1175  // to a calendar window: lParam the user to show

// --------------------------------------------------------------------- texts
// Menu help texts have the numbers of their commands.
#define IDS_TAB_DAILY 2910  // ... 2916 the seven tabs
#define IDS_CAPTION_DAILY 2610
#define IDS_CAPTION_MONTHLY 2611
#define IDS_CAPTION_YEARLY 2612
#define IDS_CAPTION_TASKS 2613
#define IDS_CAPTION_FREE 2614
#define IDS_CAPTION_WEEKLY 2615
#define IDS_CAPTION_PEOPLE 2616
#define IDS_OPEN_FAILED 2210       // "Unable to open calendar files"
#define IDS_NO_MEMORY 2211
#define IDS_NO_DEFAULT_DIARY 2212
#define IDS_DEFAULT_DIARY_FAILED 2213
#define IDS_OPEN_TITLE 2310        // "Open Appointments Calendar"
#define IDS_NEW_TITLE 2311         // "New Appointments Calendar"
#define IDS_DESCRIPTION_TITLE 2312 // "Appointments Calendar description"
#define IDS_TITLE 2316             // "Corvane Time Manager"
#define IDS_MACRO_RECORD 2321      // "&Record"
#define IDS_MACRO_STOP 2322        // "&Stop recording"
#define IDS_UNTITLED 2323          // "Untitled"
#define IDS_NO_CALENDAR 2324       // "<untitled>"
#define IDS_REINDEX_TITLE 2327
#define IDS_CHANGE_PASSWORD 2342   // "Change password"
#define IDS_MENU_OTHER 2363        // "&Other"
#define IDS_CONVERT_APPS 2370
#define IDS_CONVERT_TASKS 2371
#define IDS_CONVERT_TITLE 2372
// The program's own texts.
#define IDS_DOCKED 2950            // " (Docked)"
#define IDS_UNDOCKED 2951          // " (Undocked)"
#define IDS_WORD_TOO_LONG 2952
#define IDS_NO_RIGHT 2953
#define IDS_LINK_NOT_FOUND 2214
#define IDS_NO_MACRO_MANAGER 2954
#define IDS_BAD_STORE_KEY 2957
#define IDS_CREATE_FAILED 2958

// ------------------------------------------------------------------ dialogs
#define IDD_DESCRIPTION_EDIT 153   // GETDESCRIPTION's edit
#define IDC_HELP_BUTTON 998
