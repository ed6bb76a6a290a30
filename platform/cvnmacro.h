// CVNMACRO.DLL: macro tool bars, macro quick keys, and playing, recording
// and stopping macros through the macro manager.
//
// Inner working
// -------------
// Tool bar. A macro tool bar is a child window of class "CvnMacroToolbar"
// (platform/cvnmacro/toolbar.cpp) across the top of its frame, 29 pixels
// high, created hidden: the program shows and hides it with ShowWindow. It
// holds up to 32 buttons, each with a caption, the name of the macro it
// plays, a help text and an optional quick key. A click on a button plays
// its macro. While the mouse moves onto a button the bar sends its parent
// WM_COMMAND (LOWORD(wParam) the bar's control id, HIWORD 0, lParam the
// button's help text as a const char*, valid during the call); leaving the
// buttons sends it once more with an empty text.
//
// Files. READMACROTOOLBAR and WRITEMACROTOOLBAR read and write the buttons
// in the library's tool bar format (.ATB and .tlb files alike), described at
// the top of platform/cvnmacro/toolbarfile.h; a damaged file is refused and
// the bar keeps its buttons. READMACROTOOLBAR on a bar of another program
// (the macro manager loading a file into the bar that started a macro) is
// carried to that program as WM_COPYDATA (dwData kCvnMacroReadRequest, the
// NUL-terminated path, at most MAX_PATH bytes), so the bar's own process
// reads the file.
//
// Quick keys. ISMACROQUICKKEY compares the key and the state of Shift, Ctrl
// and Alt (GetKeyState) with the buttons' quick keys; a quick key needs
// Ctrl or Alt, or is F2 to F24.
//
// Macro manager. Play, record and stop are pokes on topic COMMAND of the
// macro manager's DDE service CVNMACRO (through CVNDDE): item "play" with
// the macro name, a tab and the bar's number (its window handle as a
// decimal number), item "record" with the bar's number, item "stop". When
// the macro manager does not answer, the call shows the error box "The
// macro manager is not running. Start it to play or record macros."
// (CVNMSG), changes nothing and returns FALSE.
#pragma once

#include <windows.h>

#include <stdint.h>

#define CVNMACRO_TOOLBAR_CLASS "CvnMacroToolbar"
#define CVNMACRO_TOOLBAR_HEIGHT 29

// WM_COPYDATA request to read a tool bar file into a bar of another program.
#define kCvnMacroReadRequest 0x42544D43u  // "CMTB"

extern "C" {

// Creates a hidden tool bar over the width of frame; 0 on failure.
HWND WINAPI CREATEMACROTOOLBAR(HINSTANCE instance, HWND frame, UINT id, UINT program);
void WINAPI DESTROYMACROTOOLBAR(HWND toolbar);
// TRUE when window is a macro tool bar (of any program).
BOOL WINAPI ISMACROTOOLBAR(HWND window);

// Reads the buttons from file / writes them to file. FALSE (bar and file
// unchanged) for an empty name, a missing or damaged file, or a write error.
BOOL WINAPI READMACROTOOLBAR(HWND toolbar, LPCSTR file);
BOOL WINAPI WRITEMACROTOOLBAR(HWND toolbar, LPCSTR file);

// The tool bar editor and the Load dialog (a file name, then
// READMACROTOOLBAR). TRUE when the bar changed.
BOOL WINAPI EDITMACROTOOLBAR(HWND frame, HWND toolbar);
BOOL WINAPI LOADMACROTOOLBAR(HWND frame, HWND toolbar);

// Nonzero when key (with the current Shift, Ctrl and Alt) is a quick key of
// the bar: its macro was asked to play and the key is used up.
BOOL WINAPI ISMACROQUICKKEY(HWND toolbar, UINT key);

// Play asks for the macro's name (dialog "Play Macro"); record and stop
// need nothing. Each tells the macro manager; FALSE when it is not running,
// the user cancelled, or it refused.
BOOL WINAPI PLAYMACRO(HWND frame, HWND toolbar);
BOOL WINAPI RECORDMACRO(HWND frame, HWND toolbar);
BOOL WINAPI STOPMACRO(HWND frame, HWND toolbar);

// Plays a named macro as a button of the bar would (also used by quick keys).
BOOL WINAPI PLAYNAMEDMACRO(HWND toolbar, LPCSTR macro);

// Tests: the buttons of a bar of this process, and a replacement for them.
// Each text is copied; count is at most 32. Returns the number of buttons.
struct CvnMacroButton {
    char caption[17];
    char macro[80];
    char help[80];
    uint16_t key;
    uint16_t modifiers;  // 1 Shift, 2 Ctrl, 4 Alt
};
int WINAPI CvnMacroGetButtons(HWND toolbar, CvnMacroButton* out, int max);
BOOL WINAPI CvnMacroSetButtons(HWND toolbar, const CvnMacroButton* buttons, int count);

}  // extern "C"
