// What the owner-drawn lists of record selection draw alike: the row's
// background and text colours, and the separator lines of their columns.
#include <windows.h>

#include "contact/records/records.h"

namespace contact {

void ListRowBackground(const DRAWITEMSTRUCT& d) {
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    const COLORREF back = selected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(192, 192, 192);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(d.hDC, &d.rcItem, brush);
    DeleteObject(brush);
    SetBkColor(d.hDC, back);
    SetBkMode(d.hDC, OPAQUE);
    SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
}

void ListColumnBars(HDC dc, const int* xs, int count, int top, int bottom) {
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128)), white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, grey);
    for (int i = 0; i < count; ++i) {
        SelectObject(dc, grey);
        MoveToEx(dc, xs[i], top, nullptr);
        LineTo(dc, xs[i], bottom);
        SelectObject(dc, white);
        MoveToEx(dc, xs[i] + 1, top, nullptr);
        LineTo(dc, xs[i] + 1, bottom);
    }
    SelectObject(dc, old);
    DeleteObject(grey);
    DeleteObject(white);
}

}  // namespace contact
