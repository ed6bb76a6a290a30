// CvnEditBox: a multi-line editor that wraps words to its width and holds
// embedded items (bitmaps, packed device-independent bitmaps, metafiles, or
// rectangles the parent draws) in a text of at most 32,768 buffer bytes.
#pragma once

#include <windows.h>

#define EDITBOX_CLASS "CvnEditBox"

// Messages.
#define EB_INSERTITEM        (WM_USER + 1)   // wParam character index (negative: the caret), lParam const EditBoxItem*
#define EB_INSERTTEXT        (WM_USER + 6)   // wParam length (negative: NUL-terminated), lParam text; 1 or 0
#define EB_FINDITEM          (WM_USER + 7)   // wParam item value; character index, 0 when none
#define EB_REMOVEITEM        (WM_USER + 8)   // wParam item value; without asking the parent
#define EB_CUT               (WM_USER + 9)
#define EB_COPY              (WM_USER + 10)
#define EB_PASTE             (WM_USER + 11)
#define EB_HASSELECTION      (WM_USER + 12)
#define EB_CANPASTE          (WM_USER + 13)
#define EB_NEXTWORD          (WM_USER + 15)  // wParam position (0 = start); next word's position, 0 at the end
#define EB_WORDLENGTH        (WM_USER + 16)  // wParam position; letters from there
#define EB_GETWORD           (WM_USER + 17)  // wParam position, lParam char* of EB_WORDLENGTH + 1 bytes
#define EB_SELECTWORD        (WM_USER + 18)  // wParam position; 1 or 0
#define EB_REPLACESELECTION  (WM_USER + 19)  // lParam const char*; 1 or 0
#define EB_SETREADONLY       (WM_USER + 31)  // wParam nonzero = read-only

// Notification codes. WM_COMMAND: LOWORD(wParam) the control's id,
// HIWORD(wParam) the code, lParam an EditBoxNotice* valid during the call.
// Each notification has its own notice.
#define EBN_ITEMDELETE   1  // value = item value; set reply nonzero to let it go
#define EBN_ITEMACTIVATE 2  // value = item value (double click)
#define EBN_CHANGE       3  // value 0

// Item kinds.
#define EB_ITEM_BITMAP   1  // data: HBITMAP
#define EB_ITEM_DIB      2  // data: global block with a packed DIB
#define EB_ITEM_METAFILE 4  // data: HMETAFILE

struct EditBoxItem {  // 12 bytes, kept in the text unchanged
    WORD width;
    WORD height;
    WORD kind;
    WORD value;       // the caller's identifier, reported in notifications
    DWORD data;       // the handle (it fits 32 bits); 0 = the parent draws the item (WM_DRAWITEM)
};
static_assert(sizeof(EditBoxItem) == 12, "EditBoxItem is 12 bytes");

struct EditBoxNotice {
    WORD code;
    WORD value;
    WORD reply;
};

inline int EditBoxNoticeId(WPARAM wParam) { return LOWORD(wParam); }
inline int EditBoxNoticeCode(WPARAM wParam) { return HIWORD(wParam); }
inline EditBoxNotice* EditBoxNoticeOf(LPARAM lParam) { return reinterpret_cast<EditBoxNotice*>(lParam); }
