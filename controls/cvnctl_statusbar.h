// CvnStatusBar: the status bar at the foot of a frame window. A row of panes
// laid out from the right edge leftwards; the last pane takes what is left on
// the left. A pane shows a text, the date and time, an animated picture, or a
// text, a picture and a second text. The bar sends nothing to its parent.
#pragma once

#include <windows.h>

#include <stdint.h>

#define STATUSBAR_CLASS "CvnStatusBar"

// Messages.
#define STB_SETPANES     (WM_USER + 1)  // wParam count, lParam StatusPaneDesc[count]; 1, or 0 (old panes stay)
#define STB_SETTEXT      (WM_USER + 2)  // lParam const char*: text of the last pane; 0
#define STB_GETHEIGHT    (WM_USER + 3)  // the preferred height: font character height + 14
#define STB_RELAYOUT     (WM_USER + 4)  // lays out again (dates in the current formats) and repaints; 0
#define STB_SETPANE      (WM_USER + 5)  // wParam pane, lParam StatusPaneDesc*: new contents; 1 or 0
#define STB_SETPANEFLAGS (WM_USER + 6)  // wParam pane, lParam StatusPaneDesc* (flags, width, reserved); 1 or 0

// Pane flags: each group of four bits is one setting. STB_SETPANEFLAGS
// replaces a group only when the given flags hold a bit in it.
#define STBF_KINDMASK     0x0000000Fu
#define STBF_TEXT         0x00000001u  // kind 1: a text
#define STBF_DATETIME     0x00000002u  // kind 2: date and time
#define STBF_PICTURE      0x00000004u  // kind 4: animated picture
#define STBF_TEXTPICTURE  0x00000008u  // kind 8: text, picture, text
#define STBF_FIXED        0x00000010u  // the width field sets the pane's width
#define STBF_REMEASURE    0x00000040u  // measured width taken anew at each layout (else it only grows)
#define STBF_TIMER        0x00000100u  // date and time refresh, pictures animate
#define STBF_HIDDEN       0x00000200u  // only the frame and the grey ground are drawn
#define STBF_AUTOGROUP    0x00001000u  // marks the automatic group, no effect
#define STBF_AUTO         0x00002000u  // date and time follow the clock; pictures animate (with STBF_TIMER)
#define STBF_HLEFT        0x00010000u
#define STBF_HCENTRE      0x00020000u
#define STBF_HRIGHT       0x00040000u
#define STBF_VTOP         0x00100000u
#define STBF_VCENTRE      0x00200000u
#define STBF_VBOTTOM      0x00400000u

// Forms of a date-and-time pane.
#define STB_FORM_DATETIME 0
#define STB_FORM_DATE     1
#define STB_FORM_TIME     2

#define STB_TEXT_MAX     128  // text pane: 127 characters and NUL
#define STB_HALFTEXT_MAX 64   // text-picture-text pane: 63 characters and NUL each
#define STB_PICTURES_MAX 8

// The caller's description of one pane, for STB_SETPANES (an array of
// them), STB_SETPANE and STB_SETPANEFLAGS. The bar copies it. Zero it, then
// fill the flags, the width and the member of the pane's kind.
typedef struct StatusPaneDesc {
    uint32_t flags;      // STBF_*
    uint16_t width;      // fixed width in pixels; a date-and-time pane gets its measured width here
    uint16_t reserved;   // kept by STB_SETPANEFLAGS, not used
    union {
        struct {                         // STBF_TEXT
            COLORREF colour;             // 0: black
            char text[STB_TEXT_MAX];
        } text;
        struct {                         // STBF_DATETIME
            uint16_t form;               // STB_FORM_*
            uint16_t period;             // timer period in milliseconds
            int32_t date;                // day number (0: none)
            int16_t time;                // minutes after midnight (-1: none)
        } datetime;
        struct {                         // STBF_PICTURE
            uint16_t index;              // picture shown
            uint16_t count;              // pictures, 1 to 8
            HBITMAP bitmaps[STB_PICTURES_MAX];
            uint16_t times[STB_PICTURES_MAX];  // how long each stays, in milliseconds
        } picture;
        struct {                         // STBF_TEXTPICTURE
            uint16_t gap;                // pixels after the first text and after the picture
            COLORREF colour;             // 0: black
            char first[STB_HALFTEXT_MAX];
            HBITMAP bitmap;              // 0: none
            HBITMAP mask;                // monochrome mask, 0: none
            char second[STB_HALFTEXT_MAX];
        } textpicture;
    };
} StatusPaneDesc;

// The kind of a pane description.
inline uint32_t StatusPaneKind(const StatusPaneDesc& d) { return d.flags & STBF_KINDMASK; }
