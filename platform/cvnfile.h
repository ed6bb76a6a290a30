// CVNFILE: file names and paths, temporary names, byte and word file I/O,
// and the file selection (SELFILE) and creation (NEWFILE) dialogs driven by
// a file type's handlers.
//
// Inner working. The name and path work is window-free code
// (platform/cvnfile_paths.h) shared by the exported functions below.
// Every output buffer is MAX_PATH bytes unless a size is given; a result
// that does not fit its buffer is refused (the function returns 0 and leaves
// the buffer empty), never cut. Names that come from outside are checked
// with CvnFileNameIsSafe: a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// with or without an extension, in any folder) is refused by every function
// that opens, creates, deletes or offers a file. Nothing here hands a name
// to a shell.
//
// Byte and word I/O works straight on a file handle of _lopen/_lcreat with
// _lread/_lwrite, one call each: nothing is held back, so the caller's own
// _lread, _llseek and _lclose on the same handle stay in step. Words are
// 16-bit little-endian.
//
// SELFILE and NEWFILE list the files of the type's extension in a folder
// (only those the type's VALID accepts), show the DESCRIPTION of the selected
// one, and offer the type's INFO, DELETE and RENAME; NEWFILE also asks for a
// description. The chosen name is a full path.
#pragma once

#include <windows.h>

typedef BOOL(CALLBACK* CVNFTVALIDPROC)(const char* file);
typedef BOOL(CALLBACK* CVNFTDESCPROC)(const char* file, char* text);   // text >= 81 bytes
typedef BOOL(CALLBACK* CVNFTFILEPROC)(const char* file);

// One file type: its extension (without the dot) and description, and six
// handlers of the program that owns the type.
struct FileTypeHandlers {
    char extension[4];
    char description[43];
    CVNFTVALIDPROC valid;         // nonzero when the file is of the type
    CVNFTDESCPROC describe;       // nonzero and the file's description
    CVNFTFILEPROC info;           // nonzero after showing the file's details
    CVNFTFILEPROC create;         // nonzero when done
    CVNFTFILEPROC remove;         // the DELETE handler
    CVNFTFILEPROC rename;
};

// What FILEFINDFIRST / FILEFINDNEXT found.
struct CvnFileFind {
    HANDLE handle;               // the search, INVALID_HANDLE_VALUE when none
    char name[MAX_PATH];         // the file name found (no folder)
    char path[MAX_PATH];         // the folder followed by the name
    DWORD size;                  // bytes (a file above 4 GiB shows 0xFFFFFFFF)
    DWORD attributes;
    char folder[MAX_PATH];       // the searched folder with its trailing '\'
};

extern "C" {

// ---- names (all return 0 and leave out empty when the result would not fit)

// Nonzero when name is usable as a file name from outside: not empty, not a
// device name in any of its parts, no control characters, no wildcards.
BOOL WINAPI CvnFileNameIsSafe(const char* name);
// The folder of name with a trailing '\' ("c:\data\x.cvn" -> "c:\data\");
// empty when name has no folder.
BOOL WINAPI FILENAMEPATH(const char* name, char* out);
// Folder and base name without the extension ("c:\data\x.cvn" -> "c:\data\x").
BOOL WINAPI FILENAMEPATHBASE(const char* name, char* out);
// Base name without folder and extension ("c:\data\x.cvn" -> "x").
BOOL WINAPI FILENAMEBASE(const char* name, char* out);
// The name with ext added when it has no extension ("x" + "SEL" -> "x.SEL");
// in place: name is a buffer of size bytes (0 means MAX_PATH).
BOOL WINAPI FILENAMEWITHEXT(char* name, const char* ext, UINT size);
// Same for FILENAMEEXT: adds ext (with or without the dot) when missing.
BOOL WINAPI FILENAMEEXT(char* name, const char* ext, UINT size);
// Normalises a folder in place: trims blanks, turns '/' into '\', adds the
// trailing '\' (an empty folder stays empty); size bytes (0 means MAX_PATH).
BOOL WINAPI FIXPATH(char* folder, UINT size);

// ---- files

BOOL WINAPI FILEEXISTS(const char* name);
BOOL WINAPI FILEDELETE(const char* name);
// Deletes every plain file of folder matching pattern; returns the count.
int WINAPI FILEDELETEMATCH(const char* folder, const char* pattern);
BOOL WINAPI FILECOPY(const char* from, const char* to);
// Last change of a file: day number (0 = 1 January of the year 1), minutes
// after midnight (local time) and size in bytes (0xFFFFFFFF above 4 GiB).
// Any out pointer may be null.
BOOL WINAPI FILEINFO(const char* name, DWORD* day, WORD* minutes, DWORD* size);
// Walks the files matching pattern (folder and wildcard); FALSE when none
// (more). FILEFINDCLOSE ends a walk early (the last FILEFINDNEXT ends it).
BOOL WINAPI FILEFINDFIRST(const char* pattern, CvnFileFind* find);
BOOL WINAPI FILEFINDNEXT(CvnFileFind* find);
void WINAPI FILEFINDCLOSE(CvnFileFind* find);
// A new, empty temporary file in the system's temporary folder; its full
// name (MAX_PATH bytes) in out. The caller deletes it.
BOOL WINAPI CVNTEMPFILENAME(char* out);

// ---- byte and word I/O on an HFILE of _lopen/_lcreat

// The next byte (0-255), or -1 at the end or on an error.
int WINAPI _LGETC(HFILE file);
// The next little-endian word (0-65535), or -1 when fewer than 2 bytes remain.
int WINAPI _LGETW(HFILE file);
// Write one byte / one word / a NUL-terminated text (without its NUL);
// nonzero when all of it was written.
BOOL WINAPI _LPUTC(HFILE file, int c);
BOOL WINAPI _LPUTW(HFILE file, WORD w);
BOOL WINAPI _LPUTS(HFILE file, const char* text);

// ---- dialogs

// Picks an existing file of the type in folder (or the current folder when
// empty). fileOut (81 bytes) receives the full path. Nonzero when chosen.
BOOL WINAPI SELFILE(HWND owner, HANDLE help, DWORD helpContext, const char* title,
                    const char* folder, char* fileOut, const FileTypeHandlers* type);
// Names a new file of the type and asks for its description (descriptionInOut,
// 41 bytes). allowExisting nonzero lets an existing file be chosen after a
// confirmation; 0 refuses it. Nonzero when confirmed.
BOOL WINAPI NEWFILE(HWND owner, HANDLE help, DWORD helpContext, const char* title,
                    const char* folder, char* fileOut, char* descriptionInOut,
                    WORD allowExisting, const FileTypeHandlers* type);

}  // extern "C"
