// CvnStatusBar: a row of panes at the foot of a frame window, laid out from
// the right edge leftwards; the last pane takes what is left on the left.
// Each pane copies its caller's StatusPaneDesc and adds its working fields.
// A timed pane (date and time, animated picture) runs timer index + 1; the
// date and time come from the tools library's clock.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_statusbar.h"
#include "controls/library.h"
#include "controls/statusbar_logic.h"
#include "platform/cvntools.h"

namespace cvnctl {
namespace {

// Keeps a list of panes, works out their rectangles and paints each through an off-screen DC.
// SetPanes replaces the list, measures pictures and then calls Layout, which needs those
// measurements; painting just reads the resulting rectangles. Content changes and timer ticks
// alter one pane's record and invalidate that pane, while font, relayout and some flag changes lay
// out the bar again. Timers are tied to a pane's place in the list, so they must be stopped before
// the list is replaced or the window goes.
constexpr COLORREF kLightGray = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kDateBlue = RGB(0, 0, 255);
constexpr int kTextInsetLeft = 5;
constexpr int kTextInsetRight = 4;
// A measured pane is its content's width plus the room the frames and the
// left inset take: 2 + 2 frame pixels and 5 of inset.
constexpr int kMeasuredExtra = 9;
// Given to a pane with text and picture that is not STBF_FIXED; its contents are not measured for
// the layout.
constexpr int kTextPictureWidth = 50;

// Has no destructor: dropping a Pane neither stops its timer nor deletes its bitmaps, which stay
// the caller's.
struct Pane {
    bool timer_running = false;  // timer index + 1 is set
    RECT rect = {};              // empty: not drawn
    int measured = 0;            // measured width of the text or picture
    int picture_width = 0;       // the picture's width + 2, 0 when unreadable
    int picture_height = 0;      // the picture's height + 2
    StatusPaneDesc desc = {};
};

struct StatusBar {
    int id = 0;
    HFONT font = nullptr;        // null: the system font
    int height = 0;              // font's character height + 14, set at each layout
    std::vector<Pane> panes;     // pane 0 at the right
};

StatusBar* State(HWND hwnd) { return StateOf<StatusBar>(hwnd); }

uint32_t Kind(const StatusPaneDesc& d) { return d.flags & STBF_KINDMASK; }

HFONT FontOf(const StatusBar* s) {
    return s->font ? s->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Copies text into a field of `size` bytes, cut to size - 1 characters.
void CopyText(char* field, size_t size, const char* text) {
    // A null text gives an empty field. n stops at size - 1 at the latest, so the memset writes at
    // least one zero: size 4 and "abcde" give "abc" and a zero. size must be at least 1, as 0 - 1
    // would wrap.
    size_t n = 0;
    if (text) {
        while (n < size - 1 && text[n]) ++n;
        std::memcpy(field, text, n);
    }
    std::memset(field + n, 0, size - n);
}

// The picture count a pane may use: the descriptor holds at most eight.
int PictureCount(const StatusPaneDesc& d) {
    return std::min<int>(d.picture.count, STB_PICTURES_MAX);
}

HBITMAP CurrentPicture(const StatusPaneDesc& d) {
    int count = PictureCount(d);
    if (count == 0) return nullptr;
    // An index past the count falls back to the first picture: with 3 pictures, index 5 shows
    // picture 0.
    int index = d.picture.index < count ? d.picture.index : 0;
    return d.picture.bitmaps[index];
}

void MeasureBitmap(HBITMAP bitmap, int* width, int* height) {
    BITMAP bm;
    // A 32 by 16 bitmap measures 34 by 18. A null or unreadable handle measures 0 by 0, so it
    // takes no room in the pane.
    if (bitmap && GetObjectA(bitmap, sizeof bm, &bm) == sizeof bm) {
        *width = bm.bmWidth + 2;
        *height = bm.bmHeight + 2;
    } else {
        *width = 0;
        *height = 0;
    }
}

void MeasurePicture(Pane& p) {
    HBITMAP b = nullptr;
    // The first picture stands for the whole animation: later ones are placed by its size,
    // whatever their own.
    if (Kind(p.desc) == STBF_PICTURE) b = PictureCount(p.desc) ? p.desc.picture.bitmaps[0] : nullptr;
    if (Kind(p.desc) == STBF_TEXTPICTURE) b = p.desc.textpicture.bitmap;
    MeasureBitmap(b, &p.picture_width, &p.picture_height);
}

// The text a date-and-time pane shows for its date and the given time.
std::string DateTimeText(const StatusPaneDesc& d, int16_t time) {
    // The time is a parameter, not read from the record, so that WidestDateTimeExtent can try out
    // other times without changing the pane.
    char buf[CVN_TEXT_MAX];
    std::string text;
    if (d.datetime.form != STB_FORM_TIME) text += STRDATE(d.datetime.date, buf, DATE_FORM_LONG);
    if (d.datetime.form == STB_FORM_DATETIME) text += "  ";
    if (d.datetime.form != STB_FORM_DATE) text += STRTIME(time, buf);
    return text;
}

int Extent(HDC dc, const std::string& text) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The widest text the pane can show on its date: every hour at :00 and :58
// covers both halves of a 12-hour clock and the widest digits in use.
int WidestDateTimeExtent(HDC dc, const StatusPaneDesc& d) {
    if (d.datetime.form == STB_FORM_DATE) return Extent(dc, DateTimeText(d, CVN_NO_TIME));
    int widest = 0;
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute : {0, 58}) {
            // Times are minutes since midnight: 13:58 is 13 * 60 + 58 = 838, and the largest
            // tried, 23:58, is 1438.
            widest = std::max(widest, Extent(dc, DateTimeText(d, static_cast<int16_t>(hour * 60 + minute))));
        }
    }
    return widest;
}

// The width a pane asks for in the bar's font (the last pane's is not used).
int WantedWidth(HDC dc, Pane& p) {
    // A fixed pane keeps the caller's width, and its remembered measurement stays untouched.
    if (p.desc.flags & STBF_FIXED) return p.desc.width;
    switch (Kind(p.desc)) {
    case STBF_TEXT:
        p.measured = statusbar::Remember(p.measured, Extent(dc, p.desc.text.text), p.desc.flags & STBF_REMEASURE);
        // A text measured at 120 pixels asks for 129.
        return p.measured + kMeasuredExtra;
    case STBF_DATETIME: {
        int width = WidestDateTimeExtent(dc, p.desc) + kMeasuredExtra;
        // The record's width field has 16 bits, so the copy stored there is clamped; the layout
        // uses the unclamped value.
        p.desc.width = static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF));
        return width;
    }
    case STBF_PICTURE:
        // The picture's width + 2 inside the two frame pixels of each side.
        p.measured = statusbar::Remember(p.measured, p.picture_width, p.desc.flags & STBF_REMEASURE);
        return p.measured + 2;
    default:
        return kTextPictureWidth;
    }
}

// Computes the bar's height and the pane rectangles but invalidates nothing; a caller that needs a
// repaint asks for it itself.
void Layout(HWND hwnd, StatusBar* s) {
    HDC dc = GetDC(hwnd);
    // The text extents in WantedWidth depend on the font selected in the DC, so this comes before
    // the measuring.
    HGDIOBJ old_font = SelectObject(dc, FontOf(s));
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    // A font 16 pixels high gives a bar height of 30, the value STB_GETHEIGHT reports.
    s->height = tm.tmHeight + 14;
    const size_t count = s->panes.size();
    std::vector<int> widths(count);
    // The last pane is left out and its width stays 0. Writing i + 1 < count, not i < count - 1,
    // keeps the loop from running when count is 0, since size_t would wrap.
    for (size_t i = 0; i + 1 < count; ++i) widths[i] = WantedWidth(dc, s->panes[i]);
    SelectObject(dc, old_font);
    ReleaseDC(hwnd, dc);

    RECT client;
    GetClientRect(hwnd, &client);
    std::vector<statusbar::Span> spans(count);
    statusbar::PlacePanes(client.left, client.right, widths.data(), count, spans.data());
    const int top = client.top + statusbar::kTopInset;
    const int bottom = client.bottom - statusbar::kBottomInset;
    for (size_t i = 0; i < count; ++i) {
        RECT& r = s->panes[i].rect;
        // A bar too low for the insets gives empty rectangles, which both RepaintPane and Paint
        // skip.
        if (spans[i].empty() || bottom <= top) SetRectEmpty(&r);
        else SetRect(&r, spans[i].left, top, spans[i].right, bottom);
    }
}

void RepaintPane(HWND hwnd, const Pane& p) {
    // No erase is asked for, because PaintPane covers the pane's ground itself; erasing first
    // would flicker.
    if (!IsRectEmpty(&p.rect)) InvalidateRect(hwnd, &p.rect, FALSE);
}

void KillPaneTimer(HWND hwnd, Pane& p, size_t index) {
    // index must be the pane's place when the timer was started, as it makes the timer's id.
    if (p.timer_running) KillTimer(hwnd, index + 1);
    p.timer_running = false;
}

void StartPaneTimer(HWND hwnd, Pane& p, size_t index, UINT period) {
    // Without a callback the timer arrives as WM_TIMER and reaches Tick. If SetTimer fails, the
    // pane counts as not running.
    p.timer_running = SetTimer(hwnd, index + 1, period, nullptr) != 0;
}

bool IsAnimating(const StatusPaneDesc& d) {
    return (d.flags & STBF_AUTO) && (d.flags & STBF_TIMER);
}

// Reads the clock into a date-and-time pane; true when date or time changed.
bool ReadClock(Pane& p) {
    int32_t today = TODAY();
    int16_t now = NOW();
    bool changed = today != p.desc.datetime.date || now != p.desc.datetime.time;
    p.desc.datetime.date = today;
    p.desc.datetime.time = now;
    return changed;
}

// Takes the panes' records and starts the date-and-time timers. False when
// memory fails; the bar then keeps what it had.
bool SetPanes(HWND hwnd, StatusBar* s, size_t count, const StatusPaneDesc* descs) {
    std::vector<Pane> panes;
    try {
        // The new list is made before the old one is touched, so a failure here leaves panes and
        // timers as they were. A count beyond what a vector can hold throws std::length_error,
        // which the handler catches as well.
        panes.resize(count);
    } catch (const std::exception&) {
        return false;
    }
    // Old and new panes share ids: pane 0 uses timer 1 in both lists. Stopping the old timers
    // after the loop below would stop the new ones too.
    for (size_t i = 0; i < s->panes.size(); ++i) KillPaneTimer(hwnd, s->panes[i], i);
    for (size_t i = 0; i < count; ++i) {
        Pane& p = panes[i];
        p.desc = descs[i];
        switch (Kind(p.desc)) {
        case STBF_DATETIME:
            if (p.desc.flags & STBF_AUTO) {
                ReadClock(p);
                if (p.desc.flags & STBF_TIMER) StartPaneTimer(hwnd, p, i, p.desc.datetime.period);
            }
            break;
        case STBF_PICTURE:
        case STBF_TEXTPICTURE:
            // Pictures are measured here but not set in motion; SetPaneFlags starts an animation.
            MeasurePicture(p);
            break;
        }
    }
    // Layout reads s->panes, so the new list has to be in place first. The old one is freed on
    // return.
    s->panes.swap(panes);
    Layout(hwnd, s);
    return true;
}

bool SetDefaultPanes(HWND hwnd, StatusBar* s) {
    // Pane 0, at the right, is a clock that ticks each second; pane 1 starts with empty text,
    // takes the rest of the bar and is the one STB_SETTEXT writes to.
    StatusPaneDesc d[2] = {};
    d[0].flags = STBF_DATETIME | STBF_REMEASURE | STBF_TIMER | STBF_AUTO | STBF_HLEFT | STBF_VCENTRE;
    d[0].datetime.form = STB_FORM_DATETIME;
    d[0].datetime.period = 1000;
    d[1].flags = STBF_TEXT | STBF_REMEASURE | STBF_TIMER | STBF_AUTOGROUP | STBF_HLEFT | STBF_VCENTRE;
    return SetPanes(hwnd, s, 2, d);
}

UINT HorizontalFormat(uint32_t flags) {
    if (flags & STBF_HCENTRE) return DT_CENTER;
    if (flags & STBF_HRIGHT) return DT_RIGHT;
    return DT_LEFT;
}

UINT VerticalFormat(uint32_t flags) {
    if (flags & STBF_VCENTRE) return DT_VCENTER;
    if (flags & STBF_VBOTTOM) return DT_BOTTOM;
    return DT_TOP;
}

void DrawLine(HDC dc, const char* text, RECT r, uint32_t flags, UINT horizontal, COLORREF colour) {
    if (!text[0]) return;
    SetTextColor(dc, colour);
    DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_NOPREFIX | horizontal | VerticalFormat(flags));
}

// Where a picture of the given size goes inside r by the pane's alignment;
// never left of or above r.
POINT PlacePicture(const RECT& r, uint32_t flags, int width, int height) {
    POINT at = {r.left, r.top};
    if (flags & STBF_HRIGHT) at.x = r.right - width;
    else if (flags & STBF_HCENTRE) at.x = r.left + (r.right - r.left - width) / 2;
    if (flags & STBF_VBOTTOM) at.y = r.bottom - height;
    else if (flags & STBF_VCENTRE) at.y = r.top + (r.bottom - r.top - height) / 2;
    // In a space 100 wide, a centred picture 34 wide starts at 33. In one 20 wide it would start
    // at -7; this moves it to 0, so its left part stays in view.
    at.x = std::max(at.x, r.left);
    at.y = std::max(at.y, r.top);
    return at;
}

void DrawContents(HDC dc, const Pane& p, const RECT& r) {
    const StatusPaneDesc& d = p.desc;
    switch (Kind(d)) {
    case STBF_TEXT: {
        RECT t = {r.left + kTextInsetLeft, r.top, r.right - kTextInsetRight, r.bottom};
        DrawLine(dc, d.text.text, t, d.flags, HorizontalFormat(d.flags), d.text.colour ? d.text.colour : kBlack);
        break;
    }
    case STBF_DATETIME: {
        std::string text = DateTimeText(d, d.datetime.time);
        RECT t = {r.left + kTextInsetLeft, r.top, r.right, r.bottom};
        DrawLine(dc, text.c_str(), t, d.flags, HorizontalFormat(d.flags), kDateBlue);
        break;
    }
    case STBF_PICTURE: {
        HBITMAP b = CurrentPicture(d);
        if (!b) break;
        POINT at = PlacePicture(r, d.flags, p.picture_width, p.picture_height);
        RECT place = {at.x, at.y, r.right, r.bottom};
        DRAWBITMAP(dc, b, &place);
        break;
    }
    case STBF_TEXTPICTURE: {
        // An empty first text leaves the whole pane blank, picture and second text included.
        if (!d.textpicture.first[0]) break;
        const COLORREF colour = d.textpicture.colour ? d.textpicture.colour : kBlack;
        int x = r.left + kTextInsetLeft;
        RECT t = {x, r.top, r.right - kTextInsetRight, r.bottom};
        DrawLine(dc, d.textpicture.first, t, d.flags, DT_LEFT, colour);
        // With r.left 10, a first text 40 wide, gap 4 and picture_width 34, the texts and picture
        // start at 15, 59 and 97. Without a bitmap picture_width is 0, so the second text follows
        // after two gaps.
        x += Extent(dc, d.textpicture.first) + d.textpicture.gap;
        if (d.textpicture.bitmap) {
            RECT column = {x, r.top, r.right, r.bottom};
            // The horizontal flags are taken out because the picture must start at x, right after
            // the first text; the vertical ones still apply.
            POINT at = PlacePicture(column, d.flags & ~(STBF_HCENTRE | STBF_HRIGHT), p.picture_width,
                                    p.picture_height);
            RECT place = {at.x, at.y, r.right, r.bottom};
            if (d.textpicture.mask) DRAWBITMAPMASKED(dc, d.textpicture.bitmap, d.textpicture.mask, &place);
            else DRAWBITMAP(dc, d.textpicture.bitmap, &place);
        }
        x += p.picture_width + d.textpicture.gap;
        RECT second = {x, r.top, r.right - kTextInsetRight, r.bottom};
        if (second.left < second.right) DrawLine(dc, d.textpicture.second, second, d.flags, DT_LEFT, colour);
        break;
    }
    }
}

void PaintPane(HDC dc, const StatusBar* s, const Pane& p) {
    DRAWDENTEDRECT(dc, &p.rect);
    RECT inner = p.rect;
    InflateRect(&inner, -1, -1);
    if (IsRectEmpty(&inner)) return;
    OffScreen off(dc, inner);
    HDC m = off.dc();
    int saved = SaveDC(m);
    HBRUSH ground = CreateSolidBrush(kLightGray);
    FillRect(m, &inner, ground);
    DeleteObject(ground);
    FrameRect(m, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A hidden pane keeps its place, ground and frame; its contents alone are left out.
    if (!(p.desc.flags & STBF_HIDDEN)) {
        RECT contents = inner;
        InflateRect(&contents, -1, -1);
        // Keeps long text and large pictures off the frame. The contents lie 2 pixels inside the
        // pane on each side, the frame pixels that the measured widths allow for.
        IntersectClipRect(m, contents.left, contents.top, contents.right, contents.bottom);
        SelectObject(m, FontOf(s));
        SetBkMode(m, TRANSPARENT);
        DrawContents(m, p, contents);
    }
    // Puts back font, background mode and clipping in one step, while the off-screen DC still
    // exists.
    RestoreDC(m, saved);
}

void Paint(HWND hwnd, const StatusBar* s, HDC dc, const RECT& update) {
    RECT client;
    GetClientRect(hwnd, &client);
    DRAWRAISEDFRAME(dc, &client, 4);
    for (const Pane& p : s->panes) {
        RECT meet;
        // A tick invalidates one pane, so the others are usually passed over here.
        if (IsRectEmpty(&p.rect) || !IntersectRect(&meet, &p.rect, &update)) continue;
        PaintPane(dc, s, p);
    }
}

// A print asked to erase gets the light grey of the class background first.
LRESULT OnPaint(HWND hwnd, const StatusBar* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PRINTCLIENT && (lParam & PRF_ERASEBKGND)) {
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    }
    return PaintMessage(hwnd, msg, wParam, [&](HDC dc, const RECT& area) { Paint(hwnd, s, dc, area); });
}

void Tick(HWND hwnd, StatusBar* s, UINT_PTR id) {
    // KillTimer does not remove a WM_TIMER already in the queue, so after a change from five panes
    // to two, id 5 can still arrive. It must not index the shorter list.
    if (id < 1 || id > s->panes.size()) {
        KillTimer(hwnd, id);
        return;
    }
    const size_t index = id - 1;
    Pane& p = s->panes[index];
    switch (Kind(p.desc)) {
    case STBF_DATETIME:
        KillTimer(hwnd, id);
        // SetPane just stores a new period; starting the timer again at each tick is what puts it
        // into effect.
        StartPaneTimer(hwnd, p, index, p.desc.datetime.period);
        // The clock counts whole minutes, so with a period of 1000 most ticks find nothing new and
        // paint nothing.
        if ((p.desc.flags & STBF_AUTO) && ReadClock(p)) RepaintPane(hwnd, p);
        break;
    case STBF_PICTURE:
        if (IsAnimating(p.desc) && PictureCount(p.desc) > 0) {
            int next = p.desc.picture.index + 1;
            if (next >= PictureCount(p.desc)) next = 0;
            p.desc.picture.index = static_cast<uint16_t>(next);
            KillTimer(hwnd, id);
            // Each picture has its own showing time. After picture 2 of 3, next wraps to 0 and the
            // timer runs for times[0].
            StartPaneTimer(hwnd, p, index, p.desc.picture.times[next]);
            RepaintPane(hwnd, p);
        } else {
            KillTimer(hwnd, id);
            // SetPaneFlags starts an animation only when this is false, so it must be cleared
            // whenever the timer stops.
            p.timer_running = false;
        }
        break;
    default:
        KillTimer(hwnd, id);
        p.timer_running = false;
        break;
    }
}

// STB_SETPANE: new contents of the pane; no new layout.
LRESULT SetPane(HWND hwnd, StatusBar* s, WPARAM index, const StatusPaneDesc* d) {
    if (!d || index >= s->panes.size()) return 0;
    Pane& p = s->panes[index];
    // A pane's kind is fixed until SetPanes replaces the list; a record of another kind is refused
    // with 0.
    if (Kind(*d) != Kind(p.desc)) return 0;
    StatusPaneDesc& own = p.desc;
    switch (Kind(own)) {
    case STBF_TEXT: {
        char text[STB_TEXT_MAX];
        // The cut copy makes the comparison match what would be stored, so sending the same text
        // again causes no repaint.
        CopyText(text, sizeof text, d->text.text);
        bool changed = std::strcmp(text, own.text.text) != 0 || d->text.colour != own.text.colour;
        std::memcpy(own.text.text, text, sizeof text);
        own.text.colour = d->text.colour;
        if (changed) RepaintPane(hwnd, p);
        break;
    }
    case STBF_DATETIME: {
        bool changed = d->datetime.form != own.datetime.form ||
                       (d->datetime.date && d->datetime.date != own.datetime.date) ||
                       (d->datetime.time && d->datetime.time != own.datetime.time);
        // A zero period, date or time means "keep the present one"; the form is always taken over.
        if (d->datetime.period) own.datetime.period = d->datetime.period;
        own.datetime.form = d->datetime.form;
        if (d->datetime.date) own.datetime.date = d->datetime.date;
        if (d->datetime.time) own.datetime.time = d->datetime.time;
        if (changed) RepaintPane(hwnd, p);
        break;
    }
    case STBF_PICTURE:
        own.picture = d->picture;
        MeasurePicture(p);
        RepaintPane(hwnd, p);
        break;
    case STBF_TEXTPICTURE:
        own.textpicture.gap = d->textpicture.gap;
        own.textpicture.colour = d->textpicture.colour;
        CopyText(own.textpicture.first, STB_HALFTEXT_MAX, d->textpicture.first);
        CopyText(own.textpicture.second, STB_HALFTEXT_MAX, d->textpicture.second);
        own.textpicture.bitmap = d->textpicture.bitmap;
        own.textpicture.mask = d->textpicture.mask;
        MeasurePicture(p);
        RepaintPane(hwnd, p);
        break;
    }
    return 1;
}

// STB_SETPANEFLAGS: replaces the touched flag groups, the width and the
// reserved word; starts or stops an animation.
LRESULT SetPaneFlags(HWND hwnd, StatusBar* s, WPARAM index, const StatusPaneDesc* d) {
    if (!d || index >= s->panes.size()) return 0;
    Pane& p = s->panes[index];
    if (Kind(*d) != Kind(p.desc)) return 0;
    const statusbar::FlagUpdate update = statusbar::ReplaceGroups(p.desc.flags, d->flags);
    p.desc.flags = update.flags;
    bool repaint = update.repaint;
    // Zero leaves the width as it is. A new one shows at the next Layout, which runs below only if
    // the flag change asks for it.
    if (d->width) p.desc.width = d->width;
    if (d->reserved) p.desc.reserved = d->reserved;
    if (Kind(p.desc) == STBF_PICTURE) {
        if (IsAnimating(p.desc)) {
            // An animation already running goes on from its present picture; one that starts now
            // begins at picture 0. Stopping leaves the current picture on show.
            if (!p.timer_running) {
                p.desc.picture.index = 0;
                StartPaneTimer(hwnd, p, index, p.desc.picture.times[0]);
                repaint = true;
            }
        } else {
            KillPaneTimer(hwnd, p, index);
        }
    }
    if (update.relayout) {
        Layout(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
    } else if (repaint) {
        RepaintPane(hwnd, p);
    }
    return 1;
}

// STB_SETTEXT: the text of the last pane.
void SetText(HWND hwnd, StatusBar* s, const char* text) {
    if (s->panes.empty()) return;
    Pane& p = s->panes.back();
    StatusPaneDesc& d = p.desc;
    if (Kind(d) == STBF_TEXT) {
        char t[STB_TEXT_MAX];
        CopyText(t, sizeof t, text);
        if (std::strcmp(t, d.text.text) == 0) return;
        std::memcpy(d.text.text, t, sizeof t);
        RepaintPane(hwnd, p);
    } else if (Kind(d) == STBF_TEXTPICTURE) {
        char t[STB_HALFTEXT_MAX];
        CopyText(t, sizeof t, text);
        // Worked out before the fields are cleared below, since it compares against them. The pane
        // becomes a plain text in the default colour, and the bitmaps dropped are not deleted.
        bool changed = std::strcmp(t, d.textpicture.first) != 0 || d.textpicture.colour ||
                       d.textpicture.bitmap || d.textpicture.mask || d.textpicture.second[0];
        std::memcpy(d.textpicture.first, t, sizeof t);
        d.textpicture.colour = 0;
        d.textpicture.bitmap = nullptr;
        d.textpicture.mask = nullptr;
        std::memset(d.textpicture.second, 0, sizeof d.textpicture.second);
        p.picture_width = p.picture_height = 0;
        if (changed) RepaintPane(hwnd, p);
    }
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK STATUSWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    StatusBar* s = State(hwnd);
    // The state is made in WM_CREATE, so earlier messages such as WM_NCCREATE take the default
    // path.
    if (!s && msg != WM_CREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        s = CreateState<StatusBar>(hwnd, lParam);
        if (!s) return -1;
        // Returning -1 makes the window's creation fail.
        return SetDefaultPanes(hwnd, s) ? 0 : -1;
    case WM_DESTROY:
        // Timers go while the window and its panes still exist; the state is detached later, in
        // WM_NCDESTROY.
        for (size_t i = 0; i < s->panes.size(); ++i) KillPaneTimer(hwnd, s->panes[i], i);
        return 0;
    case WM_NCDESTROY:
        DetachState(hwnd, s);
        break;
    case STB_SETPANES: {
        const auto* descs = reinterpret_cast<const StatusPaneDesc*>(lParam);
        // lParam must point to wParam records. A count of 0 is refused, so the bar keeps its
        // present panes.
        if (wParam == 0 || !descs) return 0;
        return SetPanes(hwnd, s, wParam, descs) ? 1 : 0;
    }
    case STB_SETTEXT:
        SetText(hwnd, s, reinterpret_cast<const char*>(lParam));
        return 0;
    case STB_GETHEIGHT:
        return s->height;
    case STB_RELAYOUT:
        Layout(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case STB_SETPANE:
        return SetPane(hwnd, s, wParam, reinterpret_cast<const StatusPaneDesc*>(lParam));
    case STB_SETPANEFLAGS:
        return SetPaneFlags(hwnd, s, wParam, reinterpret_cast<const StatusPaneDesc*>(lParam));
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // The font decides both the bar's height and the measured widths, so the layout has to be
        // done again.
        Layout(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SIZE:
        Layout(hwnd, s);
        return 0;
    case WM_TIMER:
        Tick(hwnd, s, wParam);
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return OnPaint(hwnd, s, msg, wParam, lParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
// CS_HREDRAW repaints the whole bar when its width changes. It is needed because WM_SIZE does a
// layout without invalidating, and panes placed from the right edge move with it.
extern const ControlClass kStatusBarClass = {
    .name = STATUSBAR_CLASS,
    .proc = STATUSWNDPROC,
    .styles = CS_HREDRAW,
    .background = Background::kLightGray,
    .exit_rank = 14,
};
}  // namespace cvnctl
