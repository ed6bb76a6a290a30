// Resource ids of the clip upload, count and wipe (texts in clipupload.rc,
// which zcontact.rc includes).
#pragma once

#define IDS_CU_FILE_TITLE 6110       // "Upload to clipfile"
#define IDS_CU_CLIPBOARD_TITLE 6111  // "Upload to windows clipboard"
#define IDS_CU_DONE 6112             // "Uploaded %ld records and %ld contacts."
#define IDS_CU_SELECT 6113           // "Select clipfile to upload to"
#define IDS_CU_PROGRESS 6114         // "Uploading record %ld\n%s\n%s"
#define IDS_CU_DESCRIPTION 6115      // "New clipfile description"
#define IDS_CU_NOT_CLIP 6116         // "%s is not a clip file."
#define IDS_CU_CANT_FIND 6117        // "Can't find file %s."
#define IDS_CU_CANT_CREATE 6118      // "Can't create file %s."
#define IDS_CC_SELECT_COUNT 6130     // "Select clipfile to count"
#define IDS_CC_SELECT_WIPE 6131      // "Select clipfile to wipe"
#define IDS_CC_COUNT_TITLE 6132      // "Count clipfile"
#define IDS_CC_COUNT_TEXT 6133       // "Clipfile '%s' has %ld record(s)"
#define IDS_CC_WIPE_TITLE 6134       // "Wipe clipfile"
#define IDS_CC_WIPE_ASK 6135         // "Clipfile '%s' has %ld record(s). Are you ..."
#define IDS_CU_DESCRIPTION_CAPTION 6136  // "Description"

#define HELP_CU_SELECT 8044
#define HELP_CU_DESCRIPTION 8055
#define HELP_CU_DONE 8128
#define HELP_CC_SELECT_COUNT 8030
#define HELP_CC_SELECT_WIPE 8031
#define HELP_CC_COUNT 8130
#define HELP_CC_WIPE 8133

// Texts the program already has (zcontact.rc).
#define IDS_CU_HIST_FILE 6662       // "Uploaded to clipfile '%s'"
#define IDS_CU_HIST_CLIPBOARD 6669  // "Uploaded to Windows clipboard"
