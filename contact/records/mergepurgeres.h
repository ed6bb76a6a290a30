// Texts and help contexts of merge/purge in the contact program.
#pragma once

#define IDS_MP_ASK_IMPORT 6013  // "Do you want to use the Merge-Purge facility ..."
#define IDS_MP_TITLE 6310       // "Merge/Purge utility"
#define IDS_MP_MERGING 6311
#define IDS_MP_PURGING 6312
#define IDS_MP_MERGE_DONE 6338  // "Merge finished. %ld records inserted, %ld duplicate records found."
#define IDS_MP_PURGE_DONE 6339  // "Purge finished. %ld duplicate records found."
#define IDS_MP_NOT_COPIED 6340  // "%ld records could not be copied whole."
#define HELP_MP_ASK_IMPORT 8136

// Wizard pages: buttons whose ids are the page results.
#define IDC_MP_CONTINUE 120
#define IDC_MP_BACK 121
#define IDC_MP_NEW 130
#define IDC_MP_LOAD 131
#define IDC_MP_EDIT 132
#define IDC_MP_SAVE 133
#define IDC_MP_HELP 134
#define IDC_MP_LIST 140
#define IDC_MP_EXACT 141
#define IDC_MP_MARKALL 142
#define IDC_MP_UNMARKALL 143
#define IDC_MP_NOTBLANK 144
#define IDC_MP_ACTION_NONE 1300
#define IDC_MP_ACTION_TAG 1301
#define IDC_MP_ACTION_UTAG 1302
#define IDC_MP_ACTION_KEYWORD 1303
#define IDC_MP_ACTION_DELETE 1308
#define IDC_MP_KEYWORD 1310
#define IDC_MP_CONTACTS 1311
#define IDC_MP_KEYWORDS 1312
#define IDC_MP_NOTES 1313
#define IDC_MP_USERTAGS 1314
#define IDC_MP_UPDATE 1315
#define IDC_MP_SETFIELDS 1316
#define IDC_MP_REPLACE 1317
#define IDC_MP_ADD 1318

#define IDS_MP_RUN_PURGE 6330   // "Purge database"
#define IDS_MP_RUN_MERGE 6331   // "Merge database"
#define IDS_MP_NOT_SORTED 6334
#define IDS_MP_LOAD_TITLE 6335
#define IDS_MP_SAVE_TITLE 6336
#define HELP_MP_NOT_SORTED 8138
#define HELP_MP_LOAD 8140
#define HELP_MP_SAVE 8141
#define HELP_MP_START_NEW 8142
#define HELP_MP_START_OLD 8143
#define HELP_MP_SORTFIELD 8144
#define HELP_MP_MATCHFIELDS 8145
#define HELP_MP_DUP_RECORD 8146
#define HELP_MP_DUP_DETAILS 8147
#define HELP_MP_DUP_FIELDS 8148
#define HELP_MP_END 8149
