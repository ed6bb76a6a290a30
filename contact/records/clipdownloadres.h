// Resource ids of the clip download (texts in clipdownload.rc, which
// zcontact.rc includes).
#pragma once

#define IDS_CD_TITLE 6120           // "Download from clipfile"
#define IDS_CD_SELECT 6121          // "Select clipfile to download from"
#define IDS_CD_DONE 6123            // "Downloaded %ld records and %ld contacts."
#define IDS_CD_KEYWORD 6126         // "Optional keyword for each record"
#define IDS_CD_DAMAGED 6127         // "The records of %s are damaged: %s. ..."
#define IDS_CD_NOT_CLIP 6128        // "%s cannot be read or is not a clip file."
#define IDS_CD_NO_TEMP 6129         // "The records could not be merged: ..."
#define IDS_CD_REFUSED 6125         // "%ld records could not be added: ..."
#define IDS_CD_MERGE_TITLE 6332     // "Merge records"
#define IDS_CD_FROM_CLIPBOARD 6124  // "the clipboard"

#define HELP_CD_SELECT 8032
#define HELP_CD_DONE 8129

// The history texts, in the program's history string table.
#define IDS_CD_EVENT_FILE 6657       // "Downloaded from clipfile '%s'"
#define IDS_CD_EVENT_CLIPBOARD 6668  // "Downloaded from Windows clipboard"
