// Resource ids of the notepad's tools (their texts and dialogs are in
// notetools.rc, which zcontact.rc includes).
#pragma once

#define IDS_NOTEPAD 104                 // "Notepad"
#define IDS_KEYWORD_CAPTION 125         // "Keyword"
#define IDS_CANT_CREATE_FILE 172        // "Can't create file %s."
#define IDS_CANT_OPEN_FILE 173          // "Can't open file %s."
#define IDS_FIND_TITLE 6210
#define IDS_REPLACE_TITLE 6211
#define IDS_KEYWORD_EXISTS 6220
#define IDS_KEYWORD_ADDED 6221
#define IDS_WRITING_NOTES 6226
#define IDS_READING_NOTES 6227
#define IDS_WRITE_NOTES_TITLE 6228
#define IDS_READ_NOTES_TITLE 6229
#define IDS_COPYING_NOTES 6231
#define IDS_WORD_COUNT 6233
#define IDS_WORDS_IN_NOTEPAD 6234
#define IDS_PRINTING_NOTEPAD 6235
#define IDS_SORT_SCANNING 6236
#define IDS_SORT_READING 6237
#define IDS_SORT_SORTING 6238
#define IDS_SORT_DONE 6239
#define IDS_FILES_OF_TYPE 6350
#define IDS_ALL_FILES 6351
#define IDS_TEXT_FILES 6352

// Scope dialogs NOTESAVE, NOTESPELL and NOTEPRINT.
#define IDC_SCOPE_CURRENT 220
#define IDC_SCOPE_ALL 221
#define IDC_SCOPE_MARKED 222
#define IDC_SCOPE_STAMPS 223
#define IDC_SCOPE_HELP 999
#define IDC_PRINT_PRINTER 160
#define IDC_PRINT_SETUP 108
