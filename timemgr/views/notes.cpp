// NotesWClass: the notes for the day (notes.h).
#include "timemgr/views/notes.h"

#include <string>

#include "platform/cvntools.h"
#include "timemgr/items/holidays.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/logic/notes.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/view.h"
#include "timemgr/views/windowstate.h"

namespace timemgr {

namespace {

// Shows a date band above a child multiline edit and acts as a thin shell around that edit. Each
// window keeps its edit, font, date and measures in one NotesState. Measure turns the font into
// heights and resizes the window, and PlaceEdit then fits the edit to the result, so creation,
// sizing and font changes run them in that order. Text, clipboard and selection messages go on to
// the edit, while a new date only repaints the band and leaves the text for the caller to change.
constexpr int kMoonSize = 8;

// The edit is a child window, so Windows destroys it with its parent. The font belongs to whoever
// sent WM_SETFONT and is not deleted here. A date of 0 or less means no title is drawn.
struct NotesState {
    HWND edit = nullptr;
    HFONT font = nullptr;
    int32_t date = 0;
    NotesMeasures measures;
};

NotesState* StateOf(HWND w) { return WindowStateOf<NotesState>(w); }

// Line and title heights from the font; the window takes its own height.
void Measure(HWND w, NotesState* s) {
    HDC dc = GetDC(w);
    // Until a font has been set, the DC's default font is measured instead.
    HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(w, dc);
    s->measures = NotesMeasuresOf(tm.tmHeight, tm.tmExternalLeading);
    RECT c;
    GetClientRect(w, &c);
    // This can send WM_SIZE back into the window procedure before it returns. The height depends
    // only on the font, so the nested call works out the same one. During WM_CREATE that nested
    // call may already create the edit, and the outer PlaceEdit then just moves it.
    SetWindowPos(w, nullptr, 0, 0, c.right, s->measures.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The first call creates the edit and later calls move it, so text and selection survive a resize.
void PlaceEdit(HWND w, NotesState* s) {
    RECT c;
    GetClientRect(w, &c);
    const Place p = NotesEditPlace(s->measures, c.right, c.bottom);
    if (s->edit) {
        MoveWindow(s->edit, p.x, p.y, p.width, p.height, TRUE);
        return;
    }
    s->edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, p.x,
                              p.y, p.width, p.height, w, nullptr, Planner().instance, nullptr);
    if (!s->edit) return;
    // The limit applies to what the user types or pastes; WM_SETTEXT is not held to it.
    SendMessageA(s->edit, EM_LIMITTEXT, kNotesTextMax, 0);
    // Covers a font that was set before the edit existed.
    if (s->font) SendMessageA(s->edit, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
}

void DrawTitle(HDC dc, const NotesState* s, RECT band) {
    if (s->date <= 0) return;
    const std::string text = NotesTitleText(s->date);
    SetTextColor(dc, NotesTitleColour(s->date));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    DrawTextA(dc, text.c_str(), -1, &band, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    int day = 0, month = 0, year = 0;
    // The holiday is looked up by day and month alone; the year goes unused.
    DATEFROMJULIAN(s->date, &day, &month, &year);
    const PrefRecord* prefs = Planner().prefs.get();
    AnniRecord holiday;
    std::string holidayText;
    if (AnniReadDay(AnniPathOf(prefs ? prefs->AnniversaryPath : nullptr), day, month, &holiday))
        holidayText = codec::get_text<AnniDayRecord::Text>(holiday.data());
    SIZE holidaySize = {};
    GetTextExtentPoint32A(dc, holidayText.c_str(), static_cast<int>(holidayText.size()), &holidaySize);
    // Both text widths must be known first, because the band decides from them whether the moon
    // and the holiday have room. Without a holiday its width is 0.
    const NotesBand b = NotesBandOf(band.left, band.right, size.cx, holidaySize.cx);
    // A negative moonX means no room for the moon. It is centred vertically: with a band from 6 to
    // 25, (6 + 25 - 8) / 2 puts its top at 11.
    if (b.moonX >= 0) ViewDrawMoonPhase(dc, s->date, b.moonX, (band.top + band.bottom - kMoonSize) / 2);
    if (holidayText.empty() || !b.holidayFits) return;
    RECT r = band;
    r.left = b.holidayLeft;
    DrawTextA(dc, holidayText.c_str(), -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void OnPaint(HWND w, const NotesState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT c;
    GetClientRect(w, &c);
    const int W = c.right, H = c.bottom, th = s->measures.titleHeight;
    const PlannerTools& t = Planner().tools;
    // The pens and brush are shared planner tools, so the DC's own objects are kept and put back
    // before EndPaint.
    HGDIOBJ oldPen = SelectObject(dc, t.blackPen);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, W, 0);
    SelectObject(dc, t.whitePen);
    MoveToEx(dc, 0, 1, nullptr);
    LineTo(dc, W - 1, 1);
    MoveToEx(dc, 0, 1, nullptr);
    LineTo(dc, 0, H - 1);
    SelectObject(dc, t.darkGreyPen);
    MoveToEx(dc, W - 1, H - 1, nullptr);
    LineTo(dc, W - 1, 0);
    MoveToEx(dc, W - 1, H - 1, nullptr);
    LineTo(dc, 0, H - 1);
    HGDIOBJ oldBrush = SelectObject(dc, t.lightGreyBrush);
    DrawSunkenBox(dc, 5, 6, W - 11, H - 12);
    SelectObject(dc, t.blackPen);
    MoveToEx(dc, 5, th + 6, nullptr);
    LineTo(dc, W - 5, th + 6);
    DrawRaisedPanel(dc, 5, 6, W - 6, th + 5);
    HGDIOBJ oldFont = s->font ? SelectObject(dc, s->font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // The title sits two pixels inside the raised panel: for W = 200 the panel spans 5 to 194 and
    // the text 7 to 192.
    DrawTitle(dc, s, RECT{5 + 2, 6, W - 6 - 2, th + 5});
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(w, &ps);
}

// The font must be stored before Measure, which reads it from the state, and Measure must precede
// PlaceEdit.
void OnSetFont(HWND w, NotesState* s, WPARAM wParam, LPARAM lParam) {
    if (s->edit) SendMessageA(s->edit, WM_SETFONT, wParam, lParam);
    s->font = reinterpret_cast<HFONT>(wParam);
    Measure(w, s);
    PlaceEdit(w, s);
    InvalidateRect(w, nullptr, TRUE);
}

void SetDate(HWND w, NotesState* s, LPARAM day) {
    s->date = static_cast<int32_t>(day);
    InvalidateRect(w, nullptr, TRUE);
}

// Answers 0 without an edit, so a length query then reads as empty text.
LRESULT ToEdit(const NotesState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    return s->edit ? SendMessageA(s->edit, msg, wParam, lParam) : 0;
}

bool HasSelection(const NotesState* s) {
    DWORD start = 0, end = 0;
    if (!s->edit) return false;
    // The pointer form returns full 32-bit positions; the message's packed result has only 16 bits
    // for each.
    SendMessageA(s->edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return NotesHasSelection(start, end);
}

bool CanPaste(HWND w) {
    // Opening fails while another window holds the clipboard, and paste then counts as
    // unavailable.
    if (!OpenClipboard(w)) return false;
    const bool text = IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
    CloseClipboard();
    return text;
}

}  // namespace

bool NotesHaveFocus(HWND notes) { return notes && SendMessageA(notes, NTM_HASFOCUS, 0, 0) != 0; }

extern "C" LRESULT CALLBACK NOTESWNDPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT made = 0;
    if (WindowStateLifecycle<NotesState>(w, msg, wParam, lParam, &made)) return made;
    NotesState* s = StateOf(w);
    if (!s) return msg == NTM_GETDATE ? 0 : DefWindowProcA(w, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        Measure(w, s);
        PlaceEdit(w, s);
        return 0;
    case WM_DESTROY:
        // WM_DESTROY reaches the parent before its children go, so clearing the handle keeps later
        // messages away from a dying edit.
        s->edit = nullptr;
        return 0;
    case WM_SIZE:
        // Measuring again puts the height back to the font's own, whatever height the caller asked
        // for.
        Measure(w, s);
        PlaceEdit(w, s);
        return 0;
    case WM_SETFOCUS:
        if (s->edit) SetFocus(s->edit);
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        // The window's text is the edit's text, so setting or reading it from outside works on the
        // notes themselves.
        return ToEdit(s, msg, wParam, lParam);
    case WM_SETFONT:
        OnSetFont(w, s, wParam, lParam);
        return 0;
    case WM_PAINT:
        OnPaint(w, s);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == CMD_SHOW_DATE) {
            SetDate(w, s, lParam);
            return 0;
        }
        return DefWindowProcA(w, msg, wParam, lParam);
    case NTM_SETDATE:
        SetDate(w, s, lParam);
        return 0;
    case NTM_GETDATE:
        return s->date;
    case NTM_HASFOCUS:
        return s->edit && GetFocus() == s->edit ? 1 : 0;
    case NTM_HASSELECTION:
        return HasSelection(s) ? 1 : 0;
    case NTM_CANPASTE:
        return CanPaste(w) ? 1 : 0;
    case NTM_DELETE:
        // WM_CLEAR deletes the selection without touching the clipboard, unlike WM_CUT below.
        return ToEdit(s, WM_CLEAR, 0, 0);
    case NTM_CUT:
        return ToEdit(s, WM_CUT, 0, 0);
    case NTM_COPY:
        return ToEdit(s, WM_COPY, 0, 0);
    case NTM_PASTE:
        return ToEdit(s, WM_PASTE, 0, 0);
    default:
        return DefWindowProcA(w, msg, wParam, lParam);
    }
}

}  // namespace timemgr
