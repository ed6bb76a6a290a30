// CVNMSG: the suite's error and message boxes.
//
// Inner working. Every box formats its text with the caller's printf-style
// format (vsnprintf into a 1,024-byte buffer; a longer text is shown cut at
// 1,023 characters, the format is never read past its end) and shows a
// standard Windows message box (MessageBoxIndirectA), so a dialog hook in a
// test sees an ordinary #32770 dialog with the usual button ids (IDOK,
// IDCANCEL, IDYES, IDNO). A box with a help context and a help stack gets a
// Help button; pressing it shows that context through the tools library's
// SHOWHELPCONTEXT and leaves the box up.
//
// Style words. The 32-bit style of _MESSAGEBOXHELP and _CVNMESSAGEBOXSIMPLE
// carries the buttons and the icon in its low word and the box flags in its
// high word (CVNMB_STYLE(low, high)):
//   buttons  0x0001 OK, 0x0002 OK and Cancel, 0x0008 Yes and No,
//            0x0010 Yes, No and Cancel; 0x0040 adds Cancel to Yes and No.
//            No button bit gives OK.
//   icon     0x0100 none, 0x0200 question, 0x0400 warning, 0x0800 notice
//            (information), 0x1000 error. No icon bit gives none.
//   high     0x0002 offer Help when a help context is given; 0x0008 the box
//            is modal to the owner's task even without an owner.
// The result is the button pressed: IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7;
// 0 when no box could be shown.
//
// Tests. CvnMsgSetScript installs a script that answers every box (and sees
// every refused-key beep) instead of showing it: the box records what it
// would have shown in a CvnMsgShown and returns the script's answer.
// Without a script the real box comes up, and a test's dialog driver can
// click it.
#pragma once

#include <windows.h>

#include <cstdarg>

#define CVNMB_STYLE(low, high) ((DWORD)(WORD)(low) | ((DWORD)(WORD)(high) << 16))

enum : DWORD {
    CVNMB_OK = 0x0001,
    CVNMB_OKCANCEL = 0x0002,
    CVNMB_YESNO = 0x0008,
    CVNMB_YESNOCANCEL = 0x0010,
    CVNMB_ADDCANCEL = 0x0040,
    CVNMB_NOICON = 0x0100,
    CVNMB_QUESTION = 0x0200,
    CVNMB_WARNING = 0x0400,
    CVNMB_NOTICE = 0x0800,
    CVNMB_ERROR = 0x1000,
    // High word flags, already shifted.
    CVNMB_HELP = 0x00020000,
    CVNMB_TASKMODAL = 0x00080000,
};

// What a box showed (or, under a script, would have shown).
enum CvnMsgKind : int {
    CVNMSG_ERROR = 1,     // _OOPS
    CVNMSG_ERROROK = 2,   // _OOPSOK
    CVNMSG_HELPBOX = 3,   // _MESSAGEBOXHELP
    CVNMSG_SIMPLE = 4,    // _CVNMESSAGEBOXSIMPLE
    CVNMSG_BEEP = 5,      // CVNREFUSEDKEY (caption and text empty)
};

struct CvnMsgShown {
    int kind;              // CvnMsgKind
    HWND owner;
    const char* caption;
    const char* text;      // the formatted text
    DWORD style;           // the caller's style word (0 for _OOPS)
    UINT mbStyle;          // the Win32 MB_ flags the box uses
    DWORD helpContext;     // 0 for none
};

// Answers a box: return the button id the user "pressed".
typedef int(CALLBACK* CVNMSGSCRIPT)(const CvnMsgShown* shown, void* data);

extern "C" {

// Error box: owner the thread's active window, caption "Error", the stop
// icon and OK. Returns IDOK (0 when no box could be shown).
int __cdecl _OOPS(const char* format, ...);
// Error box with OK that warns rather than stops (caption "Error", the
// exclamation icon); for errors after which the program simply goes on.
int __cdecl _OOPSOK(const char* format, ...);

// Message box with caption, buttons and icon by style, and the help context
// of the help stack `help` (0 for none). Returns the button pressed.
int __cdecl _MESSAGEBOXHELP(HWND owner, HANDLE help, DWORD helpContext, DWORD style,
                            const char* caption, const char* format, ...);
// The same without help.
int __cdecl _CVNMESSAGEBOXSIMPLE(HWND owner, DWORD style, const char* caption,
                                 const char* format, ...);

// va_list forms of the four.
int WINAPI CvnOopsV(const char* format, va_list args);
int WINAPI CvnOopsOkV(const char* format, va_list args);
int WINAPI CvnMessageBoxHelpV(HWND owner, HANDLE help, DWORD helpContext, DWORD style,
                              const char* caption, const char* format, va_list args);
int WINAPI CvnMessageBoxSimpleV(HWND owner, DWORD style, const char* caption,
                                const char* format, va_list args);

// The beep for a refused key (MessageBeep with the default sound).
void WINAPI CVNREFUSEDKEY(void);

// Formats into out (size bytes, NUL-terminated, cut when longer); returns the
// length written. The formatting every box uses.
int __cdecl CVNFORMATTEXT(char* out, int size, const char* format, ...);

// Win32 MB_ flags for a style word (exposed for tests and callers that
// build their own boxes).
UINT WINAPI CvnMsgStyleToMb(DWORD style);

// Installs a script for the calling process (null removes it); returns the
// script it replaced.
CVNMSGSCRIPT WINAPI CvnMsgSetScript(CVNMSGSCRIPT script, void* data);

}  // extern "C"
