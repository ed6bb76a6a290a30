// CVNSPELL: the speller. A program opens a speller for an owner window,
// checks words one by one and shows an unknown word in the speller's
// modeless dialog; the dialog's buttons reach the owner as WM_COMMAND
// (posted):
//   2200 Change, 2201 Change all, 2202 Ignore, 2203 Ignore all, 2204 Add,
//   2206 Close, 2207 Suggest, 2208 Help (2209-2211 further help topics).
// The owner reads the dialog's word and replacement with SPELLGETWORD and
// SPELLGETREPLACEMENT and tells the speller what to remember.
//
// Words: the speller's word list (built into CVNSPELL.DLL), the user's own
// words, and the words ignored (SPELLIGNOREALL) or changed (SPELLCHANGEALL)
// since the program started; words compare without regard to case.
//
// User word file: <LocalData>\CVNSPELL.USR (the local data folder of
// CVNWORLD). A text file of the words added with SPELLADDWORD, one a line
// ended by CR LF, in ANSI; each added word is appended at once, so it is
// known at the next start. Lines that are empty, longer than 79 bytes or
// hold blanks are skipped when it is read.
//
// Word buffers hold up to 80 bytes with the closing zero.
#pragma once

#include <windows.h>

#ifndef RC_INVOKED
extern "C" {

// A speller whose dialog commands go to owner; null when none can be made.
HANDLE WINAPI SPELLOPEN(HWND owner);
HWND WINAPI SPELLWINDOW(HANDLE speller);
// Nonzero when the word is known or ignored.
BOOL WINAPI SPELLCHECKWORD(HANDLE speller, const char* word);
// Nonzero with the replacement (80 bytes) that SPELLCHANGEALL stored.
BOOL WINAPI SPELLAUTOREPLACE(HANDLE speller, const char* word, char* replacement);
// Shows the word with its suggestions and waits for a command; 0 when it
// cannot.
BOOL WINAPI SPELLSHOWWORD(HANDLE speller, const char* word);
BOOL WINAPI SPELLGETWORD(HANDLE speller, char* word, int size);
BOOL WINAPI SPELLGETREPLACEMENT(HANDLE speller, char* text, int size);
BOOL WINAPI SPELLCHANGEALL(HANDLE speller, const char* word, const char* replacement);
BOOL WINAPI SPELLIGNOREALL(HANDLE speller, const char* word);
// Adds the word to the user's words and their file; 0 when it could not be
// written.
BOOL WINAPI SPELLADDWORD(HANDLE speller, const char* word);
// Fills the dialog's suggestions for its word.
BOOL WINAPI SPELLSUGGEST(HANDLE speller);
void WINAPI SPELLCLOSE(HANDLE speller);

}  // extern "C"
#endif

// Dialog items (for tests that drive the dialog).
#define CVNSPELL_WORD 101
#define CVNSPELL_REPLACEMENT 102
#define CVNSPELL_SUGGESTIONS 103
