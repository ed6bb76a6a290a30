// CorvaneTableClass: a multi-column list of rows under a row of headings,
// with text, picture and date-and-time cells, extended selection, sorting by
// a column and user-resizable columns. The owner sets the layout once with
// TBL_SETLAYOUT and then adds, replaces, finds and deletes rows.
#pragma once

#include <windows.h>

#define TABLE_CLASS "CorvaneTableClass"

// Messages. Without a layout every message answers 0, except TBL_FINDROWTEXT,
// TBL_GETCURROW, TBL_FINDROWDATA, TBL_GETCOLWIDTH and TBL_SETHOLDTIME (-1).
#define TBL_RESET         (WM_USER + 1)   // deletes every row
#define TBL_ADDROWS       (WM_USER + 2)   // wParam position (unsorted tables), lParam const TableCell*; new row or -1
#define TBL_DELETEROW     (WM_USER + 3)   // wParam row, or negative with lParam a data value; 1 or 0
#define TBL_REPLACEROW    (WM_USER + 4)   // wParam row, lParam const TableCell*; 1 or 0
#define TBL_SETSEL        (WM_USER + 5)   // wParam row, lParam selected flag; also makes it current
#define TBL_GETSEL        (WM_USER + 6)   // wParam row
#define TBL_SETROWDATA    (WM_USER + 7)   // wParam row, lParam 32-bit value
#define TBL_GETROWDATA    (WM_USER + 8)   // wParam row
#define TBL_SETROWTEXT    (WM_USER + 9)   // wParam row, lParam const char* or null
#define TBL_GETROWTEXTLEN (WM_USER + 10)  // wParam row
#define TBL_GETROWTEXT    (WM_USER + 11)  // wParam row, lParam char* of TBL_GETROWTEXTLEN + 1 bytes
#define TBL_FINDROWTEXT   (WM_USER + 12)  // lParam const char*; row or -1 (case-sensitive)
#define TBL_GETCOUNT      (WM_USER + 13)
#define TBL_GETCURROW     (WM_USER + 14)  // -1 = none
#define TBL_FINDROWDATA   (WM_USER + 15)  // lParam data value; row or -1
#define TBL_GETSORTCOL    (WM_USER + 16)
#define TBL_SETSORTCOL    (WM_USER + 17)  // wParam column; re-sorts; 0 out of range
#define TBL_SETLAYOUT     (WM_USER + 18)  // lParam const TableLayout*, or null for one column "empty"
#define TBL_GETROWCELLS   (WM_USER + 19)  // wParam row, lParam TableCell* (texts valid until the next call)
#define TBL_GETNEXTSEL    (WM_USER + 20)  // wParam row or negative; next selected row or -1
#define TBL_SELECTONLY    (WM_USER + 21)  // wParam row
#define TBL_GETCOLWIDTH   (WM_USER + 22)  // wParam column; pixels or -1
#define TBL_SETHOLDTIME   (WM_USER + 23)  // wParam milliseconds; returns the previous value
#define TBL_GETCLICKPOS   (WM_USER + 24)  // MAKELONG(x, y) of the last left-button click
// The sort column is also called the current column.
#define TBL_SETCURCOL     TBL_SETSORTCOL

// Notification codes. WM_COMMAND: LOWORD(wParam) the table's id,
// HIWORD(wParam) the code, lParam the value (a row, column or flag; -1 for none).
#define TBLN_SELCHANGE 1  // current row
#define TBLN_DBLCLK    2  // current row
#define TBLN_COLCHANGE 3  // sort column
#define TBLN_DRAGSTART 5  // 1 with Ctrl held, else 0
#define TBLN_CTRLKEY   6  // 1 Ctrl down, 0 Ctrl up
#define TBLN_TIMER     7  // clicked row's position on the page
#define TBLN_CLICKEND  8  // clicked row's position on the page, -1 before the first click

inline int TableNoticeId(WPARAM wParam) { return LOWORD(wParam); }
inline int TableNoticeCode(WPARAM wParam) { return HIWORD(wParam); }
inline int TableNoticeValue(LPARAM lParam) { return static_cast<int>(lParam); }

// Layout flags.
#define TBL_LAYOUT_SORTED     0x0001  // sorted table with heading buttons
#define TBL_LAYOUT_NOHEADINGS 0x0004
// Cell kinds.
#define TBL_CELL_TEXT     0
#define TBL_CELL_PICTURE  1  // bitmap with mask
#define TBL_CELL_DATETIME 2
// Column flags.
#define TBL_COL_PIXELS      0x0001  // width in pixels, else percent of the available width
#define TBL_COL_SHORTDATE   0x0010  // date-and-time: short date form (also with TBL_COL_RIGHT)
#define TBL_COL_CENTRED     0x0020
#define TBL_COL_RIGHT       0x0040
#define TBL_COL_HIDDEN      0x0400  // drawn at the left inside the next column's cell
#define TBL_COL_NEWESTFIRST 0x2000  // a date-and-time sort column sorts newest first

struct TableColumn {         // 72 bytes
    char heading[56];        // NUL-terminated
    WORD kind;               // TBL_CELL_*
    WORD flags;              // TBL_COL_*
    WORD width;              // pixels or percent
    WORD minWidth;           // same unit
    BYTE reserved[8];
};
static_assert(sizeof(TableColumn) == 72, "TableColumn is 72 bytes");

struct TableLayout {
    HFONT font;              // headings and cells; null = system font
    WORD flags;              // TBL_LAYOUT_*
    WORD sortColumn;
    WORD columnCount;        // at least 1
    const TableColumn* columns;
};

// One cell per column, in column order.
struct TableCell {
    const char* text;        // text cell (null = none)
    HBITMAP bitmap;          // picture cell
    HBITMAP mask;
    DWORD day;               // date-and-time cell: day number (0 = none)
    WORD minutes;            // minutes after midnight
};
