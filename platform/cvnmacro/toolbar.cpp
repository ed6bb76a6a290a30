// The macro tool bar window (class "CvnMacroToolbar"): a row of buttons
// that play macros, with help texts for the frame's status bar.
#include <windows.h>
#include <windowsx.h>

#include <cstring>

#include "platform/cvnmacro.h"
#include "platform/cvnmacro/internal.h"

namespace cvnmacro {
namespace {

// Keeps a row of captioned buttons in a child window and plays a button's macro when it is clicked
// or its quick key is pressed. Each window owns a ToolbarState, created in WM_NCCREATE, found
// through the window's extra bytes and freed in WM_NCDESTROY. The exported calls reach the button
// list through ButtonsOf, which answers only for bars of the calling process; a bar elsewhere is
// asked by WM_COPYDATA to read a file itself. Rectangles and the hot and pressed indexes all refer
// to positions in the button list, so replacing the list must be followed by ButtonsChanged.
constexpr int kMarginX = 4;
constexpr int kButtonTop = 3;
constexpr int kButtonHeight = 23;
constexpr int kGap = 2;
constexpr int kTextPadding = 8;
constexpr int kMinButtonWidth = 40;

// State of one bar. rects[i] belongs to buttons[i]; Paint walks rects and indexes buttons with the
// same number, so the two must have equal length whenever a message is handled. -1 in hot or
// pressed means no button.
struct ToolbarState {
    UINT id = 0;
    UINT program = 0;
    std::vector<Button> buttons;
    std::vector<RECT> rects;  // button rectangles, laid out from the captions
    int hot = -1;             // button under the mouse
    int pressed = -1;         // button held down
    bool tracking = false;    // WM_MOUSELEAVE requested
};

// Null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it, which is
// why the message handlers test it. The value is an address in the process that owns the window
// and must not be followed from another one.
ToolbarState* State(HWND hwnd) {
    return reinterpret_cast<ToolbarState*>(GetWindowLongPtrA(hwnd, 0));
}

HFONT BarFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Recomputes all rectangles from the captions, left to right. With a caption 20 pixels wide, 20 +
// 2 * 8 = 36 is raised to the minimum of 40, so the first button covers x 4 to 44 and the second
// starts at 46. The font selected here must be the one Paint uses, or the measured widths would
// not fit the drawn text.
void Layout(HWND hwnd, ToolbarState* st) {
    st->rects.clear();
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, BarFont());
    int x = kMarginX;
    for (const Button& b : st->buttons) {
        SIZE size = {};
        GetTextExtentPoint32A(dc, b.caption.c_str(), static_cast<int>(b.caption.size()), &size);
        int w = size.cx + 2 * kTextPadding;
        if (w < kMinButtonWidth) w = kMinButtonWidth;
        st->rects.push_back(RECT{x, kButtonTop, x + w, kButtonTop + kButtonHeight});
        x += w + kGap;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

// PtInRect leaves out the right and bottom edges, so with a first button from 4 to 44, x = 44 and
// 45 fall into the gap and give -1.
int HitTest(const ToolbarState* st, POINT pt) {
    for (size_t i = 0; i < st->rects.size(); ++i)
        if (PtInRect(&st->rects[i], pt)) return static_cast<int>(i);
    return -1;
}

// Covers the whole client area, which lets WM_ERASEBKGND skip erasing. The bottom pixel row is a
// shadow line that sets the bar off from what lies below it.
void Paint(HWND hwnd, const ToolbarState* st, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT line = client;
    line.top = line.bottom - 1;
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, BarFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < st->rects.size(); ++i) {
        RECT r = st->rects[i];
        // A held button is drawn sunken only while the mouse is over it: dragging off makes hot
        // differ from pressed and the button rises, dragging back sinks it again.
        bool down = static_cast<int>(i) == st->pressed && st->pressed == st->hot;
        // BF_ADJUST shrinks r to the area inside the edge, so the caption is centred within the
        // border.
        DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        if (down) OffsetRect(&r, 1, 1);
        const std::string& text = st->buttons[i].caption;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, old);
}

// Accepts -1 and indexes past the end and then does nothing, so callers can pass hot or pressed
// without testing them first.
void InvalidateButton(HWND hwnd, const ToolbarState* st, int i) {
    if (i >= 0 && i < static_cast<int>(st->rects.size())) InvalidateRect(hwnd, &st->rects[i], FALSE);
}

// Tells the parent which help text to show.
void SendHelp(HWND hwnd, const ToolbarState* st, int i) {
    // The text points into the button's own string, or is empty when no button is meant, which
    // clears the help. SendMessageA returns only after the parent has handled it; a parent that
    // wants the text longer must copy it, since a later change of the button list can free it.
    const char* text = (i >= 0 && i < static_cast<int>(st->buttons.size())) ? st->buttons[i].help.c_str() : "";
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(st->id, 0), reinterpret_cast<LPARAM>(text));
}

void SetHot(HWND hwnd, ToolbarState* st, int i) {
    // Mouse moves arrive in quick succession; leaving early when the button is the same avoids
    // repainting and sending the help text again for each of them.
    if (i == st->hot) return;
    InvalidateButton(hwnd, st, st->hot);
    st->hot = i;
    InvalidateButton(hwnd, st, st->hot);
    SendHelp(hwnd, st, i);
}

LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ToolbarState* st = State(hwnd);
    switch (msg) {
    // For a child window hMenu carries the control id, and lpCreateParams the program number given
    // to CREATEMACROTOOLBAR. The break goes on to DefWindowProcA, whose answer lets the creation
    // continue.
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        st = new ToolbarState;
        st->id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs->hMenu));
        st->program = static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs->lpCreateParams));
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(st));
        break;
    }
    case WM_NCDESTROY:
        delete st;
        SetWindowLongPtrA(hwnd, 0, 0);
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (st) Paint(hwnd, st, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (st) Paint(hwnd, st, reinterpret_cast<HDC>(wParam));
        return 0;
    // Reports the background as erased, because Paint fills it anyway; erasing first would only
    // make the bar flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE: {
        if (!st) break;
        // A TME_LEAVE request is used up by the one WM_MOUSELEAVE it produces, so it is made again
        // on the first move after the mouse has left.
        if (!st->tracking) {
            TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, hwnd, 0};
            st->tracking = TrackMouseEvent(&tme) != 0;
        }
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        SetHot(hwnd, st, HitTest(st, pt));
        return 0;
    }
    case WM_MOUSELEAVE:
        if (!st) break;
        st->tracking = false;
        // While a button is held, the hot button is left to the mouse moves that the capture
        // delivers.
        if (st->pressed < 0) SetHot(hwnd, st, -1);
        return 0;
    case WM_LBUTTONDOWN: {
        if (!st) break;
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int i = HitTest(st, pt);
        if (i < 0) return 0;
        st->pressed = i;
        // Paint needs hot and pressed to agree before it draws a button sunken, so both are set
        // here. The capture then brings the release to this window even when it happens outside
        // the bar.
        st->hot = i;
        SetCapture(hwnd);
        InvalidateButton(hwnd, st, i);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (!st || st->pressed < 0) return 0;
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int i = st->pressed;
        bool inside = HitTest(st, pt) == i;
        // pressed is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that
        // handler would otherwise treat the click as still under way. The index and the hit test
        // are taken beforehand because they need the old value.
        st->pressed = -1;
        InvalidateButton(hwnd, st, i);
        if (GetCapture() == hwnd) ReleaseCapture();
        if (inside && i < static_cast<int>(st->buttons.size())) {
            // A copy of the name stays valid even if the button list is replaced while the macro
            // call runs.
            std::string macro = st->buttons[i].macro;
            PLAYNAMEDMACRO(hwnd, macro.c_str());
        }
        return 0;
    }
    // Losing the capture to another window cancels the click: the button rises, and a later button
    // release finds pressed at -1 and plays nothing.
    case WM_CAPTURECHANGED:
        if (st && st->pressed >= 0) {
            InvalidateButton(hwnd, st, st->pressed);
            st->pressed = -1;
        }
        return 0;
    case WM_COPYDATA: {
        // Another program asks this bar to read a tool bar file.
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // The size limit matches the sender in READMACROTOOLBAR, which allows fewer than MAX_PATH
        // characters plus the NUL. The last byte must be that NUL, so that the path can be used as
        // a string within the block.
        if (!st || !cds || cds->dwData != kCvnMacroReadRequest || !cds->lpData || cds->cbData == 0 ||
            cds->cbData > MAX_PATH)
            return FALSE;
        const char* path = static_cast<const char*>(cds->lpData);
        if (path[cds->cbData - 1] != 0) return FALSE;
        return READMACROTOOLBAR(hwnd, path);
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// Null for a window that is not a macro tool bar or that belongs to another process. The pointer
// leads into the window's state and is good only while the window lives; whoever changes the list
// through it must call ButtonsChanged.
std::vector<Button>* ButtonsOf(HWND toolbar) {
    if (!ISMACROTOOLBAR(toolbar)) return nullptr;
    DWORD pid = 0;
    GetWindowThreadProcessId(toolbar, &pid);
    if (pid != GetCurrentProcessId()) return nullptr;
    ToolbarState* st = State(toolbar);
    return st ? &st->buttons : nullptr;
}

void ButtonsChanged(HWND toolbar) {
    ToolbarState* st = State(toolbar);
    if (!st) return;
    // The old indexes could name a different button or none in the new list, so they are dropped
    // before the new layout.
    st->hot = -1;
    st->pressed = -1;
    Layout(toolbar, st);
    InvalidateRect(toolbar, nullptr, TRUE);
}

bool RegisterToolbarClass() {
    WNDCLASSA wc = {};
    // Makes repeated calls harmless: a class that is already registered counts as success, where
    // RegisterClassA would fail.
    if (GetClassInfoA(Instance(), CVNMACRO_TOOLBAR_CLASS, &wc)) return true;
    wc.lpfnWndProc = ToolbarProc;
    // Room for the state pointer that State reads at offset 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = CVNMACRO_TOOLBAR_CLASS;
    return RegisterClassA(&wc) != 0;
}

void UnregisterToolbarClass() { UnregisterClassA(CVNMACRO_TOOLBAR_CLASS, Instance()); }

}  // namespace cvnmacro

using cvnmacro::Button;

extern "C" {

// The bar starts without buttons and hidden, since WS_VISIBLE is not set; the caller fills and
// shows it. Its width is that of the frame's client area at this moment.
HWND WINAPI CREATEMACROTOOLBAR(HINSTANCE, HWND frame, UINT id, UINT program) {
    if (!frame || !cvnmacro::RegisterToolbarClass()) return nullptr;
    RECT r;
    GetClientRect(frame, &r);
    return CreateWindowExA(0, CVNMACRO_TOOLBAR_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, r.right,
                           CVNMACRO_TOOLBAR_HEIGHT, frame, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                           cvnmacro::Instance(), reinterpret_cast<void*>(static_cast<UINT_PTR>(program)));
}

void WINAPI DESTROYMACROTOOLBAR(HWND toolbar) {
    if (cvnmacro::ButtonsOf(toolbar)) DestroyWindow(toolbar);
}

// Goes by the class name alone, so it also recognises bars of other processes.
BOOL WINAPI ISMACROTOOLBAR(HWND window) {
    if (!window || !IsWindow(window)) return FALSE;
    char name[32];
    if (!GetClassNameA(window, name, sizeof name)) return FALSE;
    return lstrcmpiA(name, CVNMACRO_TOOLBAR_CLASS) == 0;
}

BOOL WINAPI READMACROTOOLBAR(HWND toolbar, LPCSTR file) {
    if (!file || !*file || std::strlen(file) >= MAX_PATH) return FALSE;
    std::vector<Button>* buttons = cvnmacro::ButtonsOf(toolbar);
    // No list means either no tool bar at all or a bar of another process; only the second is
    // worth a message.
    if (!buttons) {
        if (!ISMACROTOOLBAR(toolbar)) return FALSE;
        // A bar of another program reads the file itself.
        COPYDATASTRUCT cds = {kCvnMacroReadRequest, static_cast<DWORD>(std::strlen(file) + 1),
                              const_cast<char*>(file)};
        DWORD_PTR result = 0;
        // Waits at most 30 seconds and gives up on a hung program. The answer is what the other
        // bar's own READMACROTOOLBAR call returned.
        if (!SendMessageTimeoutA(toolbar, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 30000,
                                 &result))
            return FALSE;
        return result != 0;
    }
    // Reading into a separate list leaves the bar's present buttons untouched when the file is
    // refused.
    std::vector<Button> read;
    if (!cvnmacro::ReadButtons(file, &read)) return FALSE;
    *buttons = std::move(read);
    cvnmacro::ButtonsChanged(toolbar);
    return TRUE;
}

BOOL WINAPI WRITEMACROTOOLBAR(HWND toolbar, LPCSTR file) {
    std::vector<Button>* buttons = cvnmacro::ButtonsOf(toolbar);
    if (!buttons || !file || !*file) return FALSE;
    return cvnmacro::WriteButtons(file, *buttons);
}

// Does more than test: when a button has this key with exactly the modifiers now held, its macro
// is played and TRUE tells the caller the key is used up.
BOOL WINAPI ISMACROQUICKKEY(HWND toolbar, UINT key) {
    std::vector<Button>* buttons = cvnmacro::ButtonsOf(toolbar);
    // Key 0 stands for no quick key. Values above 0xFFFF are refused because the cast below would
    // cut them: 0x10071 would pass as 0x71, F2.
    if (!buttons || key == 0 || key > 0xFFFF) return FALSE;
    uint16_t mods = 0;
    if (GetKeyState(VK_SHIFT) < 0) mods |= cvnmacro::kShift;
    if (GetKeyState(VK_CONTROL) < 0) mods |= cvnmacro::kCtrl;
    if (GetKeyState(VK_MENU) < 0) mods |= cvnmacro::kAlt;
    int i = cvnmacro::FindQuickKey(*buttons, static_cast<uint16_t>(key), mods);
    if (i < 0) return FALSE;
    std::string macro = (*buttons)[i].macro;
    PLAYNAMEDMACRO(toolbar, macro.c_str());
    return TRUE;
}

// Answers the full number of buttons even when max is smaller or out is null, so a caller can ask
// for the count first. Texts too long for their fields are cut and still terminated.
int WINAPI CvnMacroGetButtons(HWND toolbar, CvnMacroButton* out, int max) {
    std::vector<Button>* buttons = cvnmacro::ButtonsOf(toolbar);
    if (!buttons) return 0;
    int n = static_cast<int>(buttons->size());
    for (int i = 0; i < n && i < max && out; ++i) {
        CvnMacroButton& o = out[i];
        std::memset(&o, 0, sizeof o);
        lstrcpynA(o.caption, (*buttons)[i].caption.c_str(), sizeof o.caption);
        lstrcpynA(o.macro, (*buttons)[i].macro.c_str(), sizeof o.macro);
        lstrcpynA(o.help, (*buttons)[i].help.c_str(), sizeof o.help);
        o.key = (*buttons)[i].key;
        o.modifiers = (*buttons)[i].modifiers;
    }
    return n;
}

// Replaces the whole list or changes nothing. A count of 0 with a null array is accepted and
// empties the bar.
BOOL WINAPI CvnMacroSetButtons(HWND toolbar, const CvnMacroButton* in, int count) {
    std::vector<Button>* buttons = cvnmacro::ButtonsOf(toolbar);
    if (!buttons || count < 0 || count > static_cast<int>(cvnmacro::kMaxButtons) || (count && !in)) return FALSE;
    std::vector<Button> next;
    for (int i = 0; i < count; ++i) {
        Button b;
        // Reads at most one character less than the field holds, so an unterminated field cannot
        // lead past its end.
        b.caption.assign(in[i].caption, strnlen(in[i].caption, sizeof in[i].caption - 1));
        b.macro.assign(in[i].macro, strnlen(in[i].macro, sizeof in[i].macro - 1));
        b.help.assign(in[i].help, strnlen(in[i].help, sizeof in[i].help - 1));
        b.key = in[i].key;
        b.modifiers = in[i].modifiers;
        next.push_back(std::move(b));
    }
    std::vector<uint8_t> check;
    // The encoded bytes are thrown away; the call serves to refuse texts or quick keys that could
    // not be saved later.
    if (!cvnmacro::EncodeToolbar(next, &check)) return FALSE;  // same rules as a file
    *buttons = std::move(next);
    cvnmacro::ButtonsChanged(toolbar);
    return TRUE;
}

}  // extern "C"
