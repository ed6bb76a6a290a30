// Texts of the index rebuilds (included by zcontact.rc).
#pragma once

#define IDS_RB_CONFIRM_CANCEL 121  // "Are you sure you want to cancel?"
#define IDS_RB_CREATE_MAIN 6280
#define IDS_RB_CREATE_CONTACTS 6281
#define IDS_RB_CREATE_KEYWORDS 6282
#define IDS_RB_OPEN_MAIN 6283
#define IDS_RB_OPEN_CONTACTS 6284
#define IDS_RB_OPEN_KEYWORDS 6285
#define IDS_RB_FAILED 6286
#define IDS_RB_INCOMPLETE 6287
#define IDS_RB_CAPTION 6288        // "ReBuild database"
#define IDS_RB_DELETING 6289
#define IDS_RB_BUILDING 6290
#define IDS_RB_PROGRESS_MAIN 6291
#define IDS_RB_PROGRESS_CONTACTS 6292
#define IDS_RB_PROGRESS_KEYWORDS 6293
#define IDS_RB_REORGANISE 6300
#define IDS_RB_SELECT 6301
