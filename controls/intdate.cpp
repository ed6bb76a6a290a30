// HALVORIXINTDATE: an EDIT field that holds a date. Everything it does not
// take over goes to EDIT's window procedure; its own state follows EDIT's
// window bytes.
#include <windows.h>

#include "controls/classes.h"
#include "controls/control_util.h"
#include "controls/cvnctl_intdate.h"
#include "controls/library.h"
#include "platform/cvntools.h"

namespace cvnctl {
namespace {

constexpr int kTextBuffer = 128;

// The tools library's date keys, fetched once at registration: today, clear,
// next day, previous day, then four characters allowed inside a date.
char g_date_keys[8];

struct DateEdit {
    // -1: the text shows the formatted value; 0: empty, or typed since the
    // value was last set.
    int text_state = -1;
    int32_t value = 0;
    // Set while the parent handles DATEN_CHANGED: a DATE_GETDATE then reads
    // the value without committing again, so the notice cannot recurse.
    bool notifying = false;
};

DateEdit* State(HWND hwnd) { return StateOf<DateEdit>(hwnd, EditSlotOffset(0)); }

LRESULT Edit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(EditProc(), hwnd, msg, wParam, lParam);
}

void EmptyText(HWND hwnd, DateEdit* s) {
    Edit(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    Edit(hwnd, EM_SETSEL, 0, 0);
    s->text_state = 0;
}

// Whether the text fits the edit's formatting rectangle in its font.
bool Fits(HWND hwnd, const char* text) {
    RECT rc{};
    Edit(hwnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
    if (rc.right <= rc.left) return true;  // not laid out yet
    HDC dc = GetDC(hwnd);
    if (!dc) return true;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(Edit(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    const bool measured = GetTextExtentPoint32A(dc, text, lstrlenA(text), &size) != 0;
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return !measured || size.cx < rc.right - rc.left;
}

// Shows the value: the long form, or the short one where the long one
// would not fit (an edit scrolled to its caret would cut the weekday off);
// the caret after the last character, or at the start where even the short
// form is cut.
void ShowValue(HWND hwnd, DateEdit* s, bool always = true) {
    char text[kTextBuffer] = {};
    STRDATE(s->value, text, DATE_FORM_LONG);
    if (!Fits(hwnd, text)) {
        char shorter[kTextBuffer] = {};
        STRDATE(s->value, shorter, DATE_FORM_SHORT);
        if (shorter[0]) lstrcpynA(text, shorter, kTextBuffer);
    }
    char shown[kTextBuffer] = {};
    Edit(hwnd, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
    if (!always && lstrcmpA(shown, text) == 0) return;
    Edit(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    const int length = Fits(hwnd, text) ? lstrlenA(text) : 0;
    Edit(hwnd, EM_SETSEL, length, length);
    s->text_state = -1;
}

void SetValue(HWND hwnd, DateEdit* s, int32_t value) {
    s->value = value;
    if (value != 0) {
        ShowValue(hwnd, s);
    } else {
        EmptyText(hwnd, s);
    }
    UpdateWindow(hwnd);
    s->notifying = true;
    SendNotice(hwnd, DATEN_CHANGED);
    if (DateEdit* still = State(hwnd)) still->notifying = false;
}

void SetFromText(HWND hwnd, DateEdit* s, const char* text) {
    int32_t day = 0;
    if (!text || !text[0] || !PARSEDATE(text, &day)) day = 0;
    SetValue(hwnd, s, day);
}

void Commit(HWND hwnd, DateEdit* s) {
    if (s->text_state == -1 || s->notifying) return;
    char text[kTextBuffer] = {};
    Edit(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    SetFromText(hwnd, s, text);
}

char Upper(char c) {
    return static_cast<char>(reinterpret_cast<UINT_PTR>(
        CharUpperA(reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(static_cast<BYTE>(c))))));
}

bool TypedInDate(char c) {
    if (c >= '0' && c <= '9') return true;
    if (c == '+' || c == '-' || c == '/' || c == '*') return true;
    for (int i = 4; i < 8; ++i) if (c == g_date_keys[i]) return true;
    return false;
}

LRESULT OnChar(HWND hwnd, DateEdit* s, WPARAM wParam, LPARAM lParam) {
    const char c = Upper(static_cast<char>(wParam));
    if (static_cast<BYTE>(c) < 32) return Edit(hwnd, WM_CHAR, wParam, lParam);
    if (c == g_date_keys[1]) {
        SetValue(hwnd, s, 0);
    } else if (c == g_date_keys[0]) {
        SetValue(hwnd, s, TODAY());
    } else if (c == g_date_keys[2] || c == g_date_keys[3]) {
        SendMessageA(hwnd, c == g_date_keys[2] ? DATE_NEXTDAY : DATE_PREVDAY, 0, 0);
    } else if (c == ' ') {
        Commit(hwnd, s);
    } else if (TypedInDate(c)) {
        if (s->text_state == -1) EmptyText(hwnd, s);
        return Edit(hwnd, WM_CHAR, static_cast<BYTE>(c), lParam);
    }
    return 0;
}

bool FetchDateKeys() {
    GETDATECHARS(g_date_keys);
    for (char& c : g_date_keys) c = Upper(c);
    return true;
}

}  // namespace
}  // namespace cvnctl

using namespace cvnctl;

extern "C" LRESULT CALLBACK INTDATECTLWNDFN(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DateEdit* s = State(hwnd);
    if (!s) {
        if (msg != WM_NCCREATE) return Edit(hwnd, msg, wParam, lParam);
        if (!CreateState<DateEdit>(hwnd, lParam, EditSlotOffset(0))) return FALSE;
        return Edit(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_CREATE: {
        const LRESULT r = Edit(hwnd, msg, wParam, lParam);
        s->value = 0;
        s->text_state = -1;
        return r;
    }
    case WM_NCDESTROY: {
        DetachState(hwnd, s, EditSlotOffset(0));
        return Edit(hwnd, msg, wParam, lParam);
    }
    case DATE_SETDATE:
        SetValue(hwnd, s, static_cast<int32_t>(lParam));
        return 1;
    case DATE_SETTEXT:
        SetFromText(hwnd, s, reinterpret_cast<const char*>(lParam));
        return 1;
    case DATE_SETTODAY:
        SetValue(hwnd, s, TODAY());
        return 1;
    case DATE_CLEAR:
        SetValue(hwnd, s, 0);
        return 1;
    case DATE_GETDATE:
        Commit(hwnd, s);
        s = State(hwnd);
        return s ? s->value : 0;
    case DATE_NEXTDAY:
        SetValue(hwnd, s, s->value ? s->value + 1 : TODAY() + 1);
        return 1;
    case DATE_PREVDAY:
        SetValue(hwnd, s, s->value ? s->value - 1 : TODAY() - 1);
        return 1;
    case DATE_SETSEL:
        return Edit(hwnd, EM_SETSEL, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (wParam == VK_DELETE) {
            SetValue(hwnd, s, 0);
            return 0;
        }
        break;
    case WM_CHAR:
        return OnChar(hwnd, s, wParam, lParam);
    case WM_KILLFOCUS:
        Commit(hwnd, s);
        break;
    case WM_SETFONT:
    case WM_SIZE: {  // a shown value is fitted again to the new font or width
        const LRESULT r = Edit(hwnd, msg, wParam, lParam);
        if (s->text_state == -1 && s->value != 0) ShowValue(hwnd, s, false);
        return r;
    }
    }
    return Edit(hwnd, msg, wParam, lParam);
}

namespace cvnctl {
extern const ControlClass kIntDateClass = {
    .name = INTDATE_CLASS,
    .proc = INTDATECTLWNDFN,
    .edit_based = true,
    .exit_rank = 2,
    .after_register = [] { FetchDateKeys(); },
};
}  // namespace cvnctl
