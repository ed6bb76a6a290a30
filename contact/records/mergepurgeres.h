// Texts and help contexts of merge/purge in the contact program.
#pragma once

#define IDS_MP_ASK_IMPORT 6013  // "Do you want to use the Merge-Purge facility ..."
#define IDS_MP_TITLE 6310       // "Merge/Purge utility"
#define IDS_MP_MERGING 6311
#define IDS_MP_PURGING 6312
#define IDS_MP_MERGE_DONE 6338  // "Merge finished. %ld records inserted, %ld duplicate records found."
#define IDS_MP_PURGE_DONE 6339  // "Purge finished. %ld duplicate records found."
#define HELP_MP_ASK_IMPORT 8136
