// Control ids of the record selection dialogs (resources and code).
#pragma once

// RECSEL
#define IDC_RS_ALL 1100
#define IDC_RS_RESTRICTED 1101
#define IDC_RS_TAGGED 1102
#define IDC_RS_UTAGGED 1103
#define IDC_RS_SORT 1104
#define IDC_RS_DONTSORT 1105
#define IDC_RS_SORTLABEL 1106
#define IDC_RS_FIELDS 1107
#define IDC_RS_KEYWORDS 1108
#define IDC_RS_NOTES 1109
#define IDC_RS_CONTENTS 1110
#define IDC_RS_HISTORY 1111
#define IDC_RS_PRIMARY 1113
#define IDC_RS_ALLCONTACTS 1114
#define IDC_RS_CURRENT 1117
#define IDC_RS_RESET 103
#define IDC_RS_LOAD 104
#define IDC_RS_SAVE 105
#define IDC_RS_HELP 999

// RECSEL_FREST and its one-field dialogs
#define IDC_FR_LIST 106
#define IDC_FR_SET 108
#define IDC_FR_RESET 103
#define IDC_FR_NAME 114
#define IDC_FR_FROM 110
#define IDC_FR_TO 111
#define IDC_FR_FROMDATE 161
#define IDC_FR_TODATE 162

// Strings
#define IDS_RS_FIRSTNAME 107
#define IDS_RS_LASTNAME 108
#define IDS_RS_SELECTED 6046
#define IDS_RS_SELECT 6060
#define IDS_RS_LOADTITLE 6061
#define IDS_RS_SAVETITLE 6062
#define IDS_RS_DESCRIPTION 6063
#define IDS_RS_TAGGED 6043
#define IDS_RS_UTAGGED 6044
#define IDS_RS_CANTLOAD 6064
#define IDS_RS_CANTSAVE 6065

// RECSEL_CREST and its one-field dialogs (list, Set and Reset as above)
#define IDC_CR_TEXT 112
#define IDC_CR_DATE 160

// RECSEL_NREST
#define IDC_NR_TEXT 112
#define IDC_NR_NOTEPAD0 210

// RECSEL_HREST (kind boxes 1151-1161)
#define IDC_HR_FROM 110
#define IDC_HR_TO 111
#define IDC_HR_FROMDATE 161
#define IDC_HR_TODATE 162
#define IDC_HR_USER 168

// FILEINFO (description, name and total size as in DBINFO)
#define IDC_FI_DATE 165
#define IDC_FI_TIME 166

// The sort-field search
#define IDS_SS_PICKTITLE 6040
#define IDS_SS_ASKTITLE 6041
