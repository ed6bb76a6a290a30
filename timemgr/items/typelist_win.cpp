// Drawing the type and icon lists (typelist_win.h).
#include "timemgr/items/typelist_win.h"

#include <string>

#include "common/bytecodec.h"
#include "common/textload.h"
#include "timemgr/items/calfiles_win.h"

namespace timemgr {

namespace {

// Paints single rows of two owner-drawn lists, the appointment types and the icons. A row carries
// only a number in itemData: a type number, whose record is read from the calendar at draw time,
// or an icon number into the shared bitmap table. Both draw functions paint the background first
// and the focus rectangle last.
constexpr UINT kUndefined = 2361;
constexpr int kIconSize = 16;

// Icon 0 means no icon, so the usable numbers are 1 to 35; null tells the caller to draw nothing.
// The bitmap still belongs to the table and must not be deleted.
HBITMAP IconBitmap(int icon) {
    const HBITMAP* icons = Items().typeIcons;
    return icons && icon > 0 && icon < kTypeIconCount ? icons[icon] : nullptr;
}

void Blit(HDC dc, int x, int y, HBITMAP bitmap, DWORD rop) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, kIconSize, kIconSize, memory, 0, 0, rop);
    // The bitmap has to leave the memory DC before the DC is deleted, as a bitmap can be selected
    // into only one DC at a time.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void FillItem(const DRAWITEMSTRUCT* item, bool selected) {
    FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(selected ? BLACK_BRUSH : WHITE_BRUSH)));
}

}  // namespace

void TypeListMeasure(MEASUREITEMSTRUCT* item) {
    item->itemWidth = 64;
    item->itemHeight = 16;
}

void TypeListDraw(HAPPDB calendar, const DRAWITEMSTRUCT* item) {
    // Windows sends -1 for an empty list that has the focus; itemData then names no type.
    if (item->itemID == static_cast<UINT>(-1)) return;
    const int type = static_cast<int>(item->itemData);
    uint8_t rec[cvnappdb::AppTypeRecord::kSize] = {};
    // A failed read gives an all-zero record: black swatch, no icon and the undefined text.
    if (!calendar || !GET_APPTYPE(calendar, type, rec)) std::fill(std::begin(rec), std::end(rec), 0);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    FillItem(item, selected);
    const COLORREF colour = codec::get<cvnappdb::AppTypeRecord::Colour>(rec);
    HBRUSH swatch = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(dc, swatch);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(selected ? WHITE_PEN : BLACK_PEN));
    Rectangle(dc, r.left + 4, r.top + 2, r.left + 16, r.top + 14);
    SelectObject(dc, oldPen);
    // The swatch brush must be out of the DC before it is deleted; the stock pen needs no
    // deletion.
    SelectObject(dc, oldBrush);
    DeleteObject(swatch);
    int x = r.left + 20;
    const int icon = codec::get<cvnappdb::AppTypeRecord::Switches>(rec) >> 8;
    if (HBITMAP b = IconBitmap(icon)) {
        Blit(dc, x, r.top, b, selected ? NOTSRCCOPY : SRCCOPY);
        // 16 pixels of icon and a gap of 2; without an icon the text starts at 20.
        x += 18;
    }
    std::string text = codec::get_text<cvnappdb::AppTypeRecord::Description>(rec);
    if (text.empty()) text = TextLoad(kUndefined);
    const COLORREF oldText = SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT t = r;
    t.left = x;
    // DT_NOPREFIX shows an ampersand in a description as typed.
    DrawTextA(dc, text.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

void IconListMeasure(MEASUREITEMSTRUCT* item) {
    item->itemWidth = 24;
    item->itemHeight = 24;
}

void IconListDraw(const DRAWITEMSTRUCT* item) {
    if (item->itemID == static_cast<UINT>(-1)) return;
    FillItem(item, (item->itemState & ODS_SELECTED) != 0);
    if (HBITMAP b = IconBitmap(static_cast<int>(item->itemData)))
        Blit(item->hDC, item->rcItem.left + 4, item->rcItem.top + 4, b, SRCCOPY);
    if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

}  // namespace timemgr
