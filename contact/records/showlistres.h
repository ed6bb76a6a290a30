// Control and text ids of the search list SHOWLIST.
#pragma once

#define IDC_SL_HEADING 1000  // 1000-1005, one per column
#define IDC_SL_LIST 106
#define IDC_SL_ESCTEXT 157
#define IDC_SL_GROUP 163
#define IDC_SL_HELP 999

#define IDS_SL_NONE 6047
#define IDS_SL_SORTFIELD 6042
