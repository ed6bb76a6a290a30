// Identifiers of the database configuration dialog, its eight pages and
// the field dialogs (included by zcontact.rc).
#pragma once

#define IDD_DBCFG "DBCFG"
#define IDD_CFGSTRING "CFGSTRING"
#define IDD_CFGDATE "CFGDATE"
#define IDD_CFGSHOW "CFGSHOW"

// Page templates in tab order.
#define IDD_CFG_GENERAL 2100
#define IDD_CFG_FIELDS 2110
#define IDD_CFG_NOTEPADS 2120
#define IDD_CFG_CONTACTS 2130
#define IDD_CFG_SPECIAL 2140
#define IDD_CFG_ADDRESS 2150
#define IDD_CFG_ACTION 2160
#define IDD_CFG_HISTORY 2170

#define IDC_CFG_TABS 1600
#define IDC_CFG_PAGE 1610  // where the pages' controls start
#define IDC_CFG_HELP 999

// General.
#define IDC_CFG_FILENAME 1002
#define IDC_CFG_DESCRIPTION 1003
#define IDC_CFG_PASSWORD 1004
#define IDC_CFG_RESTRICTED 1005
#define IDC_CFG_CONVERT 1006
#define IDC_CFG_READONLY 1007
// Field options.
#define IDC_CFG_FIELDLIST 106
#define IDC_CFG_ATTRIBUTES 1151
#define IDC_CFG_SEARCHWINDOW 1152
#define IDC_CFG_FIELDMENU 1153
// Special fields 241-247, address fields 1181-1192 (street, mail pairs).
#define IDC_CFG_SPECIAL_FIRST 241
#define IDC_CFG_ADDRESS_FIRST 1181
// Notepads.
#define IDC_CFG_NOTEPAD_FIRST 210  // radios 210-219
#define IDC_CFG_NP_NAME 167
#define IDC_CFG_NP_TAB 231
#define IDC_CFG_NP_DATE 165
#define IDC_CFG_NP_TIME 166
#define IDC_CFG_NP_CONTACT 169
#define IDC_CFG_NP_USER 168
#define IDC_CFG_NP_STAMP 100
#define IDC_CFG_NP_END 123
#define IDC_CFG_NP_ONTAB 232
#define IDC_CFG_NP_TABNAME 233
// Contacts.
#define IDC_CFG_NOCONTACTNAME 1140
#define IDC_CFG_BYFIRST 1141
#define IDC_CFG_BYLAST 1142
#define IDC_CFG_PROMPT 1143
#define IDC_CFG_LASTSEL 1144
#define IDC_CFG_ALLCONTACTS 1145
#define IDC_CFG_PRIMARY 1146
// Action.
#define IDC_CFG_ACTIONNOTE 710
#define IDC_CFG_ACTIONPAD 711
// History: one box per kind bit 0-9, then the card's tab.
#define IDC_CFG_HIST_FIRST 1701
#define IDC_CFG_HIST_TAB 1711

// Field attributes (CFGSTRING, CFGDATE).
#define IDC_FA_NAME 152
#define IDC_FA_CAPNONE 1101
#define IDC_FA_CAPFIRST 1102
#define IDC_FA_CAPLOWER 1103
#define IDC_FA_CAPUPPER 1104
#define IDC_FA_NUMERIC 1105
#define IDC_FA_PHONE 1106
#define IDC_FA_NONEXACT 1107
#define IDC_FA_NOMENU 1111
#define IDC_FA_AUTOMENU 1112
#define IDC_FA_MENUEDIT 1113
#define IDC_FA_MENUONLY 1114
#define IDC_FA_APPEND 1115
#define IDC_FA_BUTTON 1116
#define IDC_FA_CRITICAL 1122
#define IDC_FA_PROTECTED 1123
#define IDC_FA_HIDDEN 1124
#define IDC_FA_TABSTOP 1125
#define IDC_FA_HELPLINE 1132
#define IDC_FA_INDEXED 1133
// Search-window columns (CFGSHOW).
#define IDC_SC_LABEL 157
#define IDC_SC_FIELD_FIRST 1160  // combo boxes 1160-1165
#define IDC_SC_WIDTH_FIRST 1170  // width edits 1170-1175

#define IDS_CFG_NONE 112
#define IDS_CFG_GENERAL 6020
#define IDS_CFG_FIELDS 6021
#define IDS_CFG_NOTEPADS 6022
#define IDS_CFG_CONTACTS 6023
#define IDS_CFG_VERSION_CAPTION 6024  // "Extended database enable"
#define IDS_CFG_VERSION_QUESTION 6025
#define IDS_CFG_SPECIAL 6033
#define IDS_CFG_ADDRESS 6034
#define IDS_CFG_NORMAL_PW 6035
#define IDS_CFG_RESTRICTED_PW 6036
#define IDS_CFG_ACTION 6037
#define IDS_CFG_HISTORY 6038
#define IDS_CFG_EDIT_MENU 6081        // "Edit Field menu"
#define IDS_CFG_NOT_STORED 6039       // the header could not be written
