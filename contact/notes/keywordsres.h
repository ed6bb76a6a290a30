// Resource ids of a record's keywords (the dialog KEYWORDS and its texts
// are in keywords.rc, which zcontact.rc includes).
#pragma once

#define IDS_KW_LIST_CAPTION 6151     // "Record's keyword list"
#define IDS_KW_ADD 6152              // "Add keyword"
#define IDS_KW_CHANGE 6153           // "Change keyword"
#define IDS_KW_DELETE 6154           // "Delete keyword"
#define IDS_KW_DELETE_ASK 6155       // "Delete '%s' keyword?"
#define IDS_KW_EXISTS 6156           // "'%s' keyword already exists. Re-enter?"

#define IDC_KW_ADD 100
#define IDC_KW_DELETE 101
#define IDC_KW_CHANGE 102
#define IDC_KW_LIST 106
#define IDC_KW_HELP 999
