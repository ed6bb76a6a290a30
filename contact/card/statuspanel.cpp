// The status panel window (StatusPanelClass). Its state, StatusPanelData,
// lives in window slot 0 and is made in WM_NCCREATE and freed in
// WM_NCDESTROY; the frame keeps the panel in its state (statusPanel).
// Appointments, the next alarm and the tasks come from the user's default
// diary through CVNAPPDB, the unread count from the panel's mailbox through
// CVNMAIL (kept as it was while the mail program reports that it is
// checking for new mail). A diary or mailbox that cannot be opened leaves
// its sections at their empty state (no slots, "None", 0).
#include "contact/card/statuspanel.h"

#include <windowsx.h>

#include <cstdio>
#include <new>
#include <cstring>
#include <string_view>

#include "common/bytecodec.h"
#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/suite.h"
#include "contact/card/toolbars.h"
#include "contact/card/logic/cardbuffer.h"
#include "contact/card/logic/geometry.h"
#include "platform/cvnappdb.h"
#include "platform/cvnmail.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Byte offset into the window's extra bytes. RegisterStatusPanelClass reserves one LONG_PTR there,
// just enough for the state pointer.
constexpr int kSlotData = 0;
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kMarked = RGB(0, 0, 255);
constexpr COLORREF kFree = RGB(255, 255, 192);
constexpr int kButtonSize = 16;
constexpr int kSectionBitmapWidth = 24;
constexpr int kSectionBitmapHeight = 20;

// Everything the panel paints is kept here between refreshes: the Gather functions write it, while
// painting, hints and double clicks read it without opening the diary or the mailbox again. The
// panel owns the two buttons, the eight bitmaps and the mailbox, and OnDestroy gives them back.
struct StatusPanelData {
    char database[128] = "";
    // -1 means that no count is known, which differs from an empty database with 0 records.
    int32_t records = -1, contacts = -1;
    char diary[128] = "";
    HWND earlier = nullptr, later = nullptr;
    HBITMAP buttons[4] = {};  // earlier, earlier pressed, later, later pressed
    bool hasAppointments = false;
    PanelSlots slots = {};
    // Starts at the minimum so that OnCreate has a usable count when it picks firstSlot; OnSize
    // later replaces it with the count that fits the width.
    int visibleSlots = kPanelMinVisible;
    int firstSlot = 0;
    uint32_t mailClock = 0;
    // Minutes since midnight. 0 is a real alarm at midnight, so none is written as -1 and tests
    // must use < 0 or >= 0.
    int16_t nextAlarm = -1;
    int unread = 0;
    int tasks = 0;
    HBITMAP sections[4] = {};  // details, alarm, tasks, mail
    HMAILBOX mailbox = 0;
    // Set after the first attempt to open the mailbox, whether it worked or not, so that a failed
    // open is not repeated at each mail refresh.
    bool mailboxTried = false;
};

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it; callers must
// check.
StatusPanelData* Data(HWND panel) {
    return reinterpret_cast<StatusPanelData*>(GetWindowLongPtrA(panel, kSlotData));
}

// One section of the panel. Null labels mean that no caption is drawn; shortLabel replaces
// longLabel when the long one is wider than the label area.
struct SectionText {
    int flag;
    const char* longLabel;
    const char* shortLabel;
    const char* hint;
};
constexpr SectionText kSections[] = {
    {kPanelPath, "Database path", "Path", "The path of the current database"},
    {kPanelDetails, "Database details", "Details", "The number of records in the current Database"},
    {kPanelAppointments, nullptr, nullptr, "Todays appointments"},
    {kPanelAlarm, "Next alarm", "Alarm", "Next alarm"},
    {kPanelTasks, "Tasks due Today", "Tasks", "Tasks due today"},
    {kPanelMail, "Unread mail", "Mail", "Unread mail messages"},
};

int PanelSize() { return Program().settings.statusPanel; }
bool PanelOn() { return PanelSize() != 0; }

// The rectangle in client coordinates for the current panel size. On false, out is left unset, so
// callers must skip the section instead of using the rectangle.
bool SectionRect(HWND panel, int flag, RECT* out) {
    RECT client;
    GetClientRect(panel, &client);
    CardRect r;
    if (!StatusSectionRect(flag, PanelSize(), client.right, client.bottom, CardUnitsNow(), &r)) return false;
    *out = {r.left, r.top, r.right, r.bottom};
    return true;
}

// The index of a section's picture in StatusPanelData::sections; -1 for
// the path and the slot bar, which have none.
int SectionBitmap(int flag) {
    // These numbers must keep the order of sectionNames in OnCreate, which loads the bitmaps into
    // the same positions.
    switch (flag) {
    case kPanelDetails: return 0;
    case kPanelAlarm: return 1;
    case kPanelTasks: return 2;
    case kPanelMail: return 3;
    default: return -1;
    }
}

// Where a section's picture goes: at its left, centred on its height.
RECT SectionBitmapRect(const RECT& s) {
    // In a section 40 high the picture starts (40 - 20) / 2 = 10 below the top and ends 10 above
    // the bottom.
    const int top = s.top + (s.bottom - s.top - kSectionBitmapHeight) / 2;
    return {s.left, top, s.left + kSectionBitmapWidth, top + kSectionBitmapHeight};
}

// A section's label and value parts, split like a card field's, to the
// right of its picture.
void SplitSection(const RECT& s, int flag, RECT* label, RECT* value) {
    const CardUnits u = CardUnitsNow();
    // With mx 8, a section with a picture starts its text 24 + 8 = 32 from the left, the path and
    // the slot bar only 8. With my 16, the label ends 17 below the section's top and the value
    // starts at 20, which leaves a gap for the sunken edge.
    const int left = s.left + (SectionBitmap(flag) >= 0 ? kSectionBitmapWidth : 0) + u.mx;
    *label = {left, s.top, s.right - 2 * u.mx, s.top + 9 * u.my / 8 - 1};
    *value = {left, s.top + 10 * u.my / 8, s.right - u.mx, s.bottom - u.my / 8};
}

// The value area of the slot bar: between the two scroll buttons.
RECT BarCells(const RECT& value) {
    // Must agree with PlaceButtons. For a value area from 100 to 300 the cells run from 117 to
    // 283, and the buttons take 101 to 117 and 283 to 299.
    return {value.left + kButtonSize + 1, value.top, value.right - kButtonSize - 1, value.bottom};
}

std::string AlarmText(int16_t minutes) {
    if (minutes < 0) return "None";
    char text[32] = "";
    STRTIME(minutes, text);
    return text;
}

// Measures in the font selected into dc at the moment of the call, so the font the text will be
// drawn with must be selected first.
int TextWidth(HDC dc, std::string_view t) {
    SIZE size = {};
    GetTextExtentPoint32A(dc, t.data(), static_cast<int>(t.size()), &size);
    return size.cx;
}

// Hands the width and a measuring function to PanelDetailsText, which keeps that logic free of
// device contexts. The result depends on the selected font.
std::string DetailsText(HDC dc, const StatusPanelData& d, int width) {
    return PanelDetailsText(d.records, d.contacts, width, [dc](std::string_view t) { return TextWidth(dc, t); });
}

// Only the details text depends on width; the others are returned whole and DrawTextA cuts them.
// The slot bar has no text and gives an empty string.
std::string ValueText(HDC dc, const StatusPanelData& d, int flag, int width) {
    switch (flag) {
    case kPanelPath: return d.database;
    case kPanelDetails: return DetailsText(dc, d, width);
    case kPanelAlarm: return AlarmText(d.nextAlarm);
    case kPanelTasks: return std::to_string(d.tasks);
    case kPanelMail: return std::to_string(d.unread);
    default: return {};
    }
}

// ------------------------------------------------------------ gathering

void GatherCard(HWND frame, StatusPanelData& d) {
    // Cleared before the checks, so that each early return leaves the path and counts empty
    // instead of showing those of a card that is no longer active.
    d.database[0] = 0;
    d.records = d.contacts = -1;
    HWND child = FrameGetActiveChild(frame);
    if (!child || !CardIsCardWindow(child)) return;
    const std::string name = DbGetFileName(child);
    if (name.empty()) return;
    CardRecordBuffer* b = CardLockRecord(child);
    if (!b) return;
    // The path is cut to 127 characters and its end mark. Each successful CardLockRecord needs the
    // CardUnlockRecord below, so add no return between them.
    std::snprintf(d.database, sizeof d.database, "%s", name.c_str());
    d.records = b->recordCount;
    d.contacts = b->contactCount;
    CardUnlockRecord(child);
}

void GatherMail(HWND frame, StatusPanelData& d) {
    if (!d.mailbox && !d.mailboxTried) {
        d.mailbox = OPEN_MAILBOX(frame);
        d.mailboxTried = true;
    }
    if (!d.mailbox) return;
    const int unread = FrameAskUnreadMail(frame, d.mailbox);
    // -1 is no count: the mail program is busy or the library failed. The last known number then
    // stays on the panel.
    if (unread != -1) d.unread = unread;
}

// Tells whether an index key still belongs to this user and day. The walk over the appointments
// ends at the first key for which this is false.
bool KeyIs(const uint8_t* key, std::string_view user, int32_t day) {
    return codec::get_text<cvnappdb::AppIndexKey::User>(key) == user &&
           static_cast<int32_t>(codec::get<cvnappdb::AppIndexKey::Date>(key)) == day;
}

void GatherDiary(StatusPanelData& d) {
    // Reset first, so that a missing user or a diary that does not open shows the empty state and
    // not the values of the last refresh.
    d.slots = {};
    d.hasAppointments = false;
    d.nextAlarm = -1;
    d.tasks = 0;
    GETCVNPROFILESTRING("Time Manager", "DefaultDiary", "CORVANE", d.diary, 80);
    char user[CVNWORLD_LOGIN_SIZE] = "";
    const int32_t who = CURRENT_USER();
    if (!who || !USER_NAME(who, user) || !user[0]) return;
    const HAPPDB cal = OPEN_APPOINT(d.diary, "", "", 1);
    if (!cal) return;
    const int32_t today = TODAY();
    const int16_t now = NOW();
    uint8_t record[cvnappdb::AppRecord::kSize] = {};
    uint8_t key[cvnappdb::AppIndexKey::kSize] = {};
    // Builds a search key for the user and today at the given time. The diary calls write the key
    // they found back into the same buffer, so it has to be built again before each new search.
    auto startKey = [&](int16_t time) {
        std::memset(key, 0, sizeof key);
        codec::put_text<cvnappdb::AppIndexKey::User>(key, user);
        codec::put<cvnappdb::AppIndexKey::Date>(key, static_cast<uint32_t>(today));
        codec::put<cvnappdb::AppIndexKey::Time>(key, static_cast<uint16_t>(time));
    };
    using App = cvnappdb::AppRecord;
    startKey(0);
    for (uint32_t n = FIRST_APP(cal, record, key); n && KeyIs(key, user, today);
         n = NEXT_APP(cal, record, key, 1)) {
        // An entry that is not the user's own is passed over without ending the walk, since later
        // keys of the day may still be theirs.
        if (!PanelOwnedByUser(codec::get_text<App::Owner>(record), user)) continue;
        d.hasAppointments = true;
        MarkAppointmentSlots(d.slots, static_cast<int16_t>(codec::get<App::Start>(record)),
                             static_cast<int16_t>(codec::get<App::End>(record)));
    }
    // Searches from the present minute on, so that alarms already past today are not offered. The
    // key found may belong to another user or day, hence the KeyIs test.
    startKey(now);
    if (FIRST_APPALARM(cal, record, key) && KeyIs(key, user, today)) {
        const int16_t at = static_cast<int16_t>(codec::get<cvnappdb::AppIndexKey::Time>(key));
        if (at >= now && PanelOwnedByUser(codec::get_text<App::Owner>(record), user)) d.nextAlarm = at;
    }
    using Task = cvnappdb::TaskRecord;
    // An all-zero key starts the task walk at the beginning of the index and not at this user, so
    // the user is compared for each task. Tasks dated before today are counted too; the break
    // relies on the walk coming in date order.
    std::memset(key, 0, sizeof key);
    for (uint32_t n = FIRST_TODO(cal, record, key, 0); n; n = NEXT_TODO(cal, record, key, 0, 1)) {
        if (static_cast<int32_t>(codec::get<cvnappdb::AppIndexKey::Date>(key)) > today) break;
        if (codec::get_text<cvnappdb::AppIndexKey::User>(key) == user &&
            PanelTaskCounts(static_cast<uint16_t>(codec::get<Task::Flags>(record))))
            ++d.tasks;
    }
    CLOSE_APPOINT(cal);
}

// Fills the state for the flagged sections but draws nothing. kPanelAll is a bit of its own (64)
// and not the sum of the others (63), so every test has to name it as well. Appointments, alarm
// and tasks come from one pass over the diary.
void Gather(HWND panel, StatusPanelData& d, int flags) {
    HWND frame = GetParent(panel);
    if (flags & (kPanelMail | kPanelAll)) GatherMail(frame, d);
    if (flags & (kPanelPath | kPanelDetails | kPanelAll)) GatherCard(frame, d);
    if (flags & (kPanelAppointments | kPanelAlarm | kPanelAll)) GatherDiary(d);
}

// -------------------------------------------------------------- painting

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Takes the rectangle by value: BF_ADJUST shrinks this copy to the inside of the edge, which is
// then filled, and the caller's rectangle stays as it was.
void Sunken(HDC dc, RECT r, COLORREF inside) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Fill(dc, r, inside);
}

// Draws visibleSlots cells from firstSlot on. The two must stay within the slot array, which is
// why OnSize and OnCommand pass firstSlot through PanelClampFirstSlot.
void PaintBar(HDC dc, const StatusPanelData& d, const RECT& value) {
    const RECT cells = BarCells(value);
    const int n = d.visibleSlots;
    const int width = cells.right - cells.left;
    // Also guards the divisions by n below.
    if (n <= 0 || width <= 0) return;
    CVNINTL intl = {};
    GETINTLSETTINGS(&intl);
    HPEN black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    HGDIOBJ oldPen = SelectObject(dc, black);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    for (int i = 0; i < n; ++i) {
        const int slot = d.firstSlot + i;
        // Each edge is worked out from the full width, so rounding does not add up. Width 100 with
        // 3 cells gives edges 0, 33, 66 and 100, and the last cell ends exactly at the right edge.
        RECT cell = {cells.left + width * i / n, cells.top, cells.left + width * (i + 1) / n, cells.bottom};
        Fill(dc, cell, d.slots[slot] ? kMarked : kFree);
        if (i > 0) {
            MoveToEx(dc, cell.left, cell.top, nullptr);
            LineTo(dc, cell.left, cell.bottom);
        }
        const std::string label = PanelSlotLabel(slot, intl.am, intl.pm, cell.right - cell.left,
                                                 [dc](std::string_view t) { return TextWidth(dc, t); });
        // White on the dark marked cell; black is set again after the text because the next cell
        // may be free.
        if (d.slots[slot]) SetTextColor(dc, RGB(255, 255, 255));
        DrawTextA(dc, label.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        SetTextColor(dc, RGB(0, 0, 0));
    }
    SelectObject(dc, oldPen);
}

// Draws background, picture, label and value of one section, or nothing when it has no room. The
// old font is selected back after each text so that the program's shared fonts do not stay
// selected in dc.
void PaintSection(HWND panel, HDC dc, const StatusPanelData& d, const SectionText& s) {
    RECT rect, label, value;
    if (!SectionRect(panel, s.flag, &rect)) return;
    Fill(dc, rect, kLightGrey);
    SplitSection(rect, s.flag, &label, &value);
    const int bitmap = SectionBitmap(s.flag);
    if (bitmap >= 0 && d.sections[bitmap]) {
        const RECT at = SectionBitmapRect(rect);
        DRAWBITMAP(dc, d.sections[bitmap], &at);
    }
    const ContactProgram& p = Program();
    SetBkColor(dc, kLightGrey);
    SetBkMode(dc, OPAQUE);
    if (s.longLabel) {
        HGDIOBJ old = SelectObject(dc, p.fonts[kFontA] ? p.fonts[kFontA] : GetStockObject(ANSI_VAR_FONT));
        SetTextColor(dc, p.colours[kClrCardName1]);
        // Measured after the label font is selected, as the choice between the two labels depends
        // on it.
        const char* text = TextWidth(dc, s.longLabel) <= label.right - label.left ? s.longLabel : s.shortLabel;
        DrawTextA(dc, text, -1, &label, DT_SINGLELINE | DT_LEFT | DT_BOTTOM | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    Sunken(dc, value, p.colours[kClrCardFldView]);
    if (s.flag == kPanelAppointments) {
        PaintBar(dc, d, value);
        return;
    }
    HGDIOBJ old = SelectObject(dc, p.fonts[kFontB] ? p.fonts[kFontB] : GetStockObject(ANSI_VAR_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, p.colours[kClrCardInfo]);
    // The insets of 3 on both sides make the text 6 narrower than the value area; StatusPanelRead
    // subtracts the same 6 to get the same details text.
    RECT text = {value.left + 3, value.top, value.right - 3, value.bottom};
    const std::string shown = ValueText(dc, d, s.flag, text.right - text.left);
    // DT_PATH_ELLIPSIS shortens a long path in its middle and keeps the file name where it can.
    // DT_NOPREFIX keeps an ampersand in a path from turning into an underline.
    DrawTextA(dc, shown.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    SelectObject(dc, old);
}

void PlaceButtons(HWND panel, StatusPanelData& d) {
    RECT rect, label, value;
    // rect is filled only when both tests hold, so it may be used only past the early return.
    const bool room = PanelOn() && SectionRect(panel, kPanelAppointments, &rect);
    if (!room) {
        ShowWindow(d.earlier, SW_HIDE);
        ShowWindow(d.later, SW_HIDE);
        return;
    }
    SplitSection(rect, kPanelAppointments, &label, &value);
    const int top = value.top + (value.bottom - value.top - kButtonSize) / 2;
    MoveWindow(d.earlier, value.left + 1, top, kButtonSize, kButtonSize, FALSE);
    MoveWindow(d.later, value.right - kButtonSize - 1, top, kButtonSize, kButtonSize, FALSE);
    ShowWindow(d.earlier, SW_SHOWNA);
    ShowWindow(d.later, SW_SHOWNA);
}

// Paints the flagged sections (64: the whole panel with its frame).
void PaintPanel(HWND panel, HDC target, const StatusPanelData& d, int flags) {
    RECT client;
    GetClientRect(panel, &client);
    MEMDCSTATE mem = {};
    HDC dc = CREATEMEMDC(&mem, target, &client);
    if (flags & kPanelAll) {
        Fill(dc, client, kLightGrey);
        RECT edge = client;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    for (const SectionText& s : kSections)
        if (flags & (s.flag | kPanelAll)) PaintSection(panel, dc, d, s);
    BITBLTMEMDC(&mem);
    DELETEMEMDC(&mem);
}

// Draws at once instead of waiting for WM_PAINT. The panel has no WS_CLIPCHILDREN, so painting the
// slot bar also covers the two buttons; they are invalidated to draw themselves again on top.
void Repaint(HWND panel, const StatusPanelData& d, int flags) {
    if (!IsWindowVisible(panel)) return;
    HDC dc = GetDC(panel);
    PaintPanel(panel, dc, d, flags);
    ReleaseDC(panel, dc);
    if (flags & (kPanelAppointments | kPanelAll)) {
        InvalidateRect(d.earlier, nullptr, FALSE);
        InvalidateRect(d.later, nullptr, FALSE);
    }
}

// --------------------------------------------------------------- handlers

bool OnNcCreate(HWND panel) {
    auto* d = new (std::nothrow) StatusPanelData;
    // A false result makes WM_NCCREATE return FALSE, and CreateWindowA then fails with a null
    // handle.
    if (!d) return false;
    SetWindowLongPtrA(panel, kSlotData, reinterpret_cast<LONG_PTR>(d));
    return true;
}

void OnCreate(HWND panel, StatusPanelData& d) {
    // The mail timer ticks once a minute, the diary timer every 15 seconds. Both run until
    // OnDestroy, even while the panel is switched off, when OnTimer ignores them.
    SetTimer(panel, kPanelMailTimer, 60000, nullptr);
    SetTimer(panel, kPanelDiaryTimer, 15000, nullptr);
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(panel, GWLP_HINSTANCE));
    const int ids[2] = {kPanelEarlierId, kPanelLaterId};
    HWND* buttons[2] = {&d.earlier, &d.later};
    // Made without WS_VISIBLE and at 0, 0; PlaceButtons moves and shows them once the slot bar has
    // room.
    for (int i = 0; i < 2; ++i)
        *buttons[i] = CreateWindowA("BUTTON", "", WS_CHILD | WS_BORDER | BS_OWNERDRAW, 0, 0, kButtonSize,
                                    kButtonSize, panel, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids[i])),
                                    instance, nullptr);
    // The order must match StatusPanelData::buttons, with the pressed picture right after the
    // normal one, as OnDrawItem computes the index from it.
    const char* buttonNames[4] = {"PrevYearBmp", "SelPrevYearBmp", "NextYearBmp", "SelNextYearBmp"};
    const char* sectionNames[4] = {"RecordNoBmp", "NextAlarmBmp", "TasksTodayBmp", "UnreadMailBmp"};
    for (int i = 0; i < 4; ++i) {
        d.buttons[i] = LoadBitmapA(instance, buttonNames[i]);
        d.sections[i] = LoadBitmapA(instance, sectionNames[i]);
    }
    d.firstSlot = PanelInitialFirstSlot(NOW(), d.visibleSlots);
}

void OnSize(HWND panel, StatusPanelData& d) {
    if (!PanelOn()) return;
    RECT rect;
    const int width = SectionRect(panel, kPanelAppointments, &rect) ? rect.right - rect.left : 0;
    // The new count comes first, because the clamp of firstSlot depends on it: a wider bar shows
    // more slots and may have to start earlier.
    d.visibleSlots = PanelVisibleSlots(width);
    d.firstSlot = PanelClampFirstSlot(d.firstSlot, d.visibleSlots);
    PlaceButtons(panel, d);
    InvalidateRect(panel, nullptr, FALSE);
}

void OnPaint(HWND panel, const StatusPanelData& d) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(panel, &ps);
    PaintPanel(panel, dc, d, kPanelAll);
    EndPaint(panel, &ps);
}

void OnDrawItem(const StatusPanelData& d, const DRAWITEMSTRUCT* item) {
    const int base = item->CtlID == kPanelEarlierId ? 0 : 2;
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    // The earlier button uses 0 and 1, the later one 2 and 3; a pressed later button gives 2 + 1 =
    // 3. Without the bitmap the system's scroll arrow is drawn below.
    HBITMAP bitmap = d.buttons[base + (pressed ? 1 : 0)];
    if (bitmap) {
        DRAWBITMAP(item->hDC, bitmap, &item->rcItem);
        return;
    }
    RECT r = item->rcItem;
    DrawFrameControl(item->hDC, &r, DFC_SCROLL,
                     (base == 0 ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT) | (pressed ? DFCS_PUSHED : 0));
}

void OnCommand(HWND panel, StatusPanelData& d, int id) {
    if (id != kPanelEarlierId && id != kPanelLaterId) return;
    // One click moves the bar by one slot; at either end the clamp holds it in place.
    d.firstSlot = PanelClampFirstSlot(d.firstSlot + (id == kPanelEarlierId ? -1 : 1), d.visibleSlots);
    Repaint(panel, d, kPanelAppointments);
}

void OnTimer(HWND panel, StatusPanelData& d, UINT_PTR id) {
    if (!PanelOn()) return;
    if (id == kPanelDiaryTimer) {
        Gather(panel, d, kPanelAppointments | kPanelAlarm | kPanelTasks);
        Repaint(panel, d, kPanelAppointments | kPanelAlarm | kPanelTasks);
    } else if (id == kPanelMailTimer) {
        // PanelMailTick keeps its count in mailClock between ticks and decides whether this
        // minute's tick is due for a mail check. The interval is read anew each time, so a changed
        // setting works without a restart, and -1 stands for a missing entry.
        if (!PanelMailTick(d.mailClock, GETCVNPROFILEINT("Mail Monitor", "iCheckInterval", -1))) return;
        Gather(panel, d, kPanelMail);
        Repaint(panel, d, kPanelMail);
    }
}

// The section whose value area holds the point; 0 on none.
int ValueSectionAt(HWND panel, POINT at) {
    // Labels and pictures do not count here, whereas StatusPanelHint answers for the whole
    // section.
    for (const SectionText& s : kSections) {
        RECT rect, label, value;
        if (!SectionRect(panel, s.flag, &rect)) continue;
        SplitSection(rect, s.flag, &label, &value);
        if (PtInRect(&value, at)) return s.flag;
    }
    return 0;
}

void OnDoubleClick(HWND panel, const StatusPanelData& d, POINT at) {
    HWND frame = GetParent(panel);
    switch (ValueSectionAt(panel, at)) {
    // Posted and not sent, so that the open command runs after this mouse message has been dealt
    // with.
    case kPanelPath: PostMessageA(frame, WM_COMMAND, CMD_FILE_OPEN, 0); break;
    case kPanelAppointments:
        if (d.hasAppointments) TimeShowToday(frame);
        break;
    case kPanelAlarm:
        // >= 0 and not != 0: an alarm at midnight is 0 and none is -1.
        if (d.nextAlarm >= 0) TimeShowToday(frame);
        break;
    case kPanelTasks:
        if (d.tasks != 0) TimeShowTaskList(frame);
        break;
    case kPanelMail:
        if (d.unread != 0) LaunchMail(frame);
        break;
    default: break;
    }
}

// Releases what the state holds but not the state itself, which must last until WM_NCDESTROY
// because messages can still arrive in between. Handles are set to null so that nothing is
// released twice.
void OnDestroy(HWND panel, StatusPanelData& d) {
    KillTimer(panel, kPanelMailTimer);
    KillTimer(panel, kPanelDiaryTimer);
    if (d.mailbox) CLOSE_MAILBOX(d.mailbox);
    d.mailbox = 0;
    if (d.earlier) DestroyWindow(d.earlier);
    if (d.later) DestroyWindow(d.later);
    d.earlier = d.later = nullptr;
    for (HBITMAP& b : d.buttons)
        if (b) DeleteObject(b), b = nullptr;
    for (HBITMAP& b : d.sections)
        if (b) DeleteObject(b), b = nullptr;
}

}  // namespace

extern "C" LRESULT CALLBACK STATUSPANELWNDPROC(HWND panel, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        if (!OnNcCreate(panel)) return FALSE;
        return DefWindowProcA(panel, msg, wParam, lParam);
    }
    StatusPanelData* d = Data(panel);
    // Covers messages that come before WM_NCCREATE or after the state is gone.
    if (!d) return DefWindowProcA(panel, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: OnCreate(panel, *d); return 0;
    case WM_SIZE: OnSize(panel, *d); return 0;
    case WM_PAINT: OnPaint(panel, *d); return 0;
    // Paints into the caller's device context, so the panel can be captured without being on
    // screen.
    case WM_PRINTCLIENT: PaintPanel(panel, reinterpret_cast<HDC>(wParam), *d, kPanelAll); return 0;
    case WM_DRAWITEM: OnDrawItem(*d, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_COMMAND: OnCommand(panel, *d, LOWORD(wParam)); return 0;
    case WM_TIMER: OnTimer(panel, *d, wParam); return 0;
    case WM_MOUSEMOVE:
        // Outside every section the hint is empty, which is passed on as well so that an old hint
        // does not stay in the status line.
        FrameSetStatusText(GetParent(panel),
                           StatusPanelHint(panel, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)).c_str());
        return 0;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(panel, *d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_DESTROY: OnDestroy(panel, *d); return 0;
    case WM_NCDESTROY:
        delete d;
        SetWindowLongPtrA(panel, kSlotData, 0);
        return DefWindowProcA(panel, msg, wParam, lParam);
    default: return DefWindowProcA(panel, msg, wParam, lParam);
    }
}

bool RegisterStatusPanelClass(HINSTANCE instance) {
    WNDCLASSA panel = {};
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all. The two redraw styles repaint
    // the whole panel when its size changes, as the sections are laid out from it.
    panel.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    panel.lpfnWndProc = STATUSPANELWNDPROC;
    panel.cbWndExtra = sizeof(LONG_PTR);
    panel.hInstance = instance;
    panel.hIcon = LoadIconA(instance, "CardSpec");
    panel.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    panel.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    panel.lpszClassName = kStatusPanelClass;
    return RegisterClassA(&panel) != 0;
}

HWND StatusPanelCreate(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (!s) return nullptr;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(frame, GWLP_HINSTANCE));
    // Created with no size; the panel shows something only after it has been given one and WM_SIZE
    // has laid out the slot bar. A failed creation stores null, which the other functions take as
    // no panel.
    s->statusPanel = CreateWindowA(kStatusPanelClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                   frame, reinterpret_cast<HMENU>(1), instance, nullptr);
    return s->statusPanel;
}

void StatusPanelDestroy(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (!s || !s->statusPanel) return;
    // DestroyWindow runs WM_DESTROY and WM_NCDESTROY before it returns, so the state is already
    // freed here and the frame's handle must be cleared.
    DestroyWindow(s->statusPanel);
    s->statusPanel = nullptr;
}

// Collects and then repaints the flagged sections. The state is brought up to date even while the
// window is hidden, since only Repaint checks visibility; the next WM_PAINT then shows it.
void StatusPanelRefresh(HWND frame, int flags) {
    FrameState* s = GetFrameState(frame);
    if (!s || !s->statusPanel || !PanelOn()) return;
    StatusPanelData* d = Data(s->statusPanel);
    if (!d) return;
    Gather(s->statusPanel, *d, flags);
    Repaint(s->statusPanel, *d, flags);
}

// Reports the state as last gathered, without a refresh. The details text is rebuilt in the value
// font and width, so it matches what PaintSection draws.
bool StatusPanelRead(HWND panel, StatusPanelView* out) {
    const StatusPanelData* d = panel ? Data(panel) : nullptr;
    if (!d) return false;
    out->path = d->database;
    RECT rect, label, value;
    HDC dc = GetDC(panel);
    HGDIOBJ old = SelectObject(dc, Program().fonts[kFontB] ? Program().fonts[kFontB] : GetStockObject(ANSI_VAR_FONT));
    // Used when the details section has no room: wide enough that the text is not shortened.
    int width = 10000;
    if (SectionRect(panel, kPanelDetails, &rect)) {
        SplitSection(rect, kPanelDetails, &label, &value);
        width = value.right - value.left - 6;
    }
    out->details = DetailsText(dc, *d, width);
    SelectObject(dc, old);
    ReleaseDC(panel, dc);
    out->alarm = AlarmText(d->nextAlarm);
    out->tasks = std::to_string(d->tasks);
    out->mail = std::to_string(d->unread);
    out->slots = d->slots;
    out->hasAppointments = d->hasAppointments;
    out->firstSlot = d->firstSlot;
    out->visibleSlots = d->visibleSlots;
    return true;
}

bool StatusPanelSectionParts(HWND panel, int flag, RECT* picture, RECT* value) {
    RECT rect, label;
    if (!panel || !SectionRect(panel, flag, &rect)) return false;
    SplitSection(rect, flag, &label, value);
    *picture = SectionBitmap(flag) >= 0 ? SectionBitmapRect(rect) : RECT{};
    return true;
}

std::string StatusPanelHint(HWND panel, int x, int y) {
    const POINT at = {x, y};
    for (const SectionText& s : kSections) {
        RECT rect;
        if (SectionRect(panel, s.flag, &rect) && PtInRect(&rect, at)) return s.hint;
    }
    return {};
}

}  // namespace contact
