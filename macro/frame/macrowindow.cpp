// CvnMacro: the macro windows (MDI children) and the walk over them.
#include "macro/frame/macrowindow.h"

#include <new>

#include "common/textload.h"
#include "macro/frame/codeview.h"
#include "macro/frame/filecmds.h"
#include "macro/frame/frame.h"
#include "macro/frame/program.h"
#include "macro/frame/resource.h"
#include "macro/frame/toolwindow.h"
#include "macro/run/run.h"
#include "platform/cvnmsg.h"

namespace zmacro {

namespace {

// Opens, closes, finds and runs the MDI children that each own a macro document and hold a code
// view. WM_NCCREATE puts a state object into the window's slot 0, MacWindowOpen then fills it with
// the document and the view, and WM_NCDESTROY deletes it. Handlers can therefore run while the
// state is missing or half filled, and they test for that. The walk over the windows keeps its
// place in the frame's state, so a frame has one walk at a time.
constexpr char kCannotOpen[] = "Can't open macro window.";

bool IsMacroWindow(HWND h) {
    char name[32];
    return GetClassNameA(h, name, sizeof name) && lstrcmpiA(name, kMacroClass) == 0;
}

// The first macro window from `start` on (start included), skipping `skip`.
HWND WalkFrom(FrameState* f, HWND start, HWND skip) {
    // The window found is stored in f->walk, where MacWindowNext picks up; reaching the end clears
    // it, so a further MacWindowNext answers null.
    for (HWND h = start; h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != skip && IsMacroWindow(h)) {
            f->walk = h;
            return h;
        }
    }
    f->walk = nullptr;
    return nullptr;
}

// The size of a window opened while the frame is an icon: three quarters of
// the restored frame's inside.
SIZE SizeUnderIconicFrame(HWND frame) {
    // The length must be set before GetWindowPlacement is called. The normal position is the
    // restored rectangle even while the frame is an icon, when its client area would be of no use.
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    GetWindowPlacement(frame, &wp);
    const RECT& r = wp.rcNormalPosition;
    const int border = GetSystemMetrics(SM_CXFRAME), borderY = GetSystemMetrics(SM_CYFRAME);
    const int width = r.right - r.left - 2 * border;
    const int height = r.bottom - r.top - 2 * borderY - GetSystemMetrics(SM_CYCAPTION) -
                       GetSystemMetrics(SM_CYMENU) - Program().statusHeight - kToolBarHeight;
    // An inside of 800 by 600 gives a window of 600 by 450.
    return {width * 3 / 4, height * 3 / 4};
}

void SizeCodeView(HWND w, MacroWindowState* s) {
    if (!s->codeView) return;
    RECT r;
    GetClientRect(w, &r);
    // One pixel larger than the client area each way, so the view's last column and row of pixels
    // are clipped. MacWindowOpen creates it with the same size.
    MoveWindow(s->codeView, 0, 0, r.right + 1, r.bottom + 1, TRUE);
}

void OnPaint(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(w, &ps);
}

}  // namespace

// The class is checked before slot 0 is read, because the extra bytes of another class would not
// hold this pointer. Callers must expect null.
MacroWindowState* GetMacroWindowState(HWND w) {
    return w && IsMacroWindow(w) ? reinterpret_cast<MacroWindowState*>(GetWindowLongPtrA(w, 0)) : nullptr;
}

MacroDocument* MacWindowDocument(HWND w) {
    MacroWindowState* s = GetMacroWindowState(w);
    return s ? s->document.get() : nullptr;
}

void MacWindowUpdateTitle(HWND w) {
    if (MacroDocument* doc = MacWindowDocument(w)) SetWindowTextA(w, MacFileTitle(*doc).c_str());
}

HWND MacWindowOpen(HWND frame, bool automation) {
    FrameState* f = GetFrameState(frame);
    if (!f || !f->mdiClient) return nullptr;
    std::unique_ptr<MacroDocument> doc;
    try {
        // Made before the window, so running out of memory here leaves no window to take down.
        doc = std::make_unique<MacroDocument>(Program().env);
    } catch (const std::bad_alloc&) {
        _OOPS("%s", kCannotOpen);
        return nullptr;
    }
    MDICREATESTRUCTA mcs = {};
    mcs.szClass = kMacroClass;
    mcs.szTitle = TextLoad(IDS_UNTITLED);
    mcs.hOwner = Program().instance;
    mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
    // The client takes every child style as given: the caption, system
    // menu and sizing frame are asked for here.
    mcs.style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The iconic frame is tested first, so an automation window opened under it gets this size and
    // is not minimized.
    if (IsIconic(frame)) {
        SIZE size = SizeUnderIconicFrame(frame);
        mcs.cx = size.cx;
        mcs.cy = size.cy;
    } else if (automation) {
        mcs.style |= WS_MINIMIZE;
    }
    if (!automation) mcs.style |= WS_MAXIMIZE;
    // WM_MDICREATE returns after the window procedure has handled the creation messages, so the
    // state already exists on success. On failure the handle is null, the state lookup answers
    // null too, and `doc` frees the document.
    HWND w = reinterpret_cast<HWND>(SendMessageA(f->mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    MacroWindowState* s = GetMacroWindowState(w);
    if (!s) {
        _OOPS("%s", kCannotOpen);
        return nullptr;
    }
    // From here the window owns the document; WM_DESTROY releases it.
    s->document = std::move(doc);
    RECT r;
    GetClientRect(w, &r);
    s->codeView = CreateWindowExA(0, kCodeClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 0, 0,
                                  r.right + 1, r.bottom + 1, w, reinterpret_cast<HMENU>(ID_CODEVIEW),
                                  Program().instance, nullptr);
    s->automation = automation;
    ShowWindow(w, SW_SHOW);
    SendMessageA(f->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
    // Titled again once shown: a window made maximised puts its name into
    // the frame's title only from its WM_SETTEXT.
    MacWindowUpdateTitle(w);
    MacViewUpdateScroll(w);
    MacToolUpdate(frame);
    return w;
}

bool MacWindowClose(HWND w) {
    if (!MacFileAskSave(w)) return false;
    HWND frame = Program().frame;
    FrameState* f = GetFrameState(frame);
    // The client destroys the child itself, which keeps its record of the active window right.
    // Without a client the window is destroyed directly. Either way `w` and its state are gone
    // afterwards.
    if (f && f->mdiClient) SendMessageA(f->mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
    else DestroyWindow(w);
    MacToolUpdate(frame);
    return true;
}

HWND MacWindowFirst(HWND frame, HWND skip) {
    FrameState* f = GetFrameState(frame);
    if (!f || !f->mdiClient) return nullptr;
    return WalkFrom(f, GetWindow(f->mdiClient, GW_CHILD), skip);
}

HWND MacWindowNext(HWND frame, HWND skip) {
    FrameState* f = GetFrameState(frame);
    // If the window last found has been destroyed, the walk ends here. A caller that closes
    // windows on the way has to start again with MacWindowFirst.
    if (!f || !f->walk || !IsWindow(f->walk)) return nullptr;
    return WalkFrom(f, GetWindow(f->walk, GW_HWNDNEXT), skip);
}

extern "C" LRESULT CALLBACK MACROWNDPROC(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_NCCREATE and after WM_NCDESTROY has cleared the
    // slot.
    auto* s = reinterpret_cast<MacroWindowState*>(GetWindowLongPtrA(w, 0));
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(new MacroWindowState));
        break;
    case WM_NCDESTROY:
        // The slot is cleared before the delete, so a lookup from then on finds null and not a
        // freed object.
        SetWindowLongPtrA(w, 0, 0);
        delete s;
        break;
    case WM_SIZE:
        if (s) {
            SizeCodeView(w, s);
            MacViewKeepVisible(w);
        }
        break;   // the MDI child procedure places a maximized child too
    case WM_SETFOCUS:
        if (s && s->codeView) SetFocus(s->codeView);
        break;   // and activates the child when it is not active
    case WM_MDIACTIVATE:
        MacToolUpdate(Program().frame);
        return 0;
    case WM_PAINT:
        OnPaint(w);
        return 0;
    case WM_CLOSE:
        // Returning 0 keeps the default handling from destroying the window: it goes only through
        // MacWindowClose, after the save prompt, and stays open when a run refuses.
        if (!MacRunRefuses(Program().frame, w)) MacWindowClose(w);
        return 0;
    case WM_DESTROY:
        // Only the document goes here; the state lives on until WM_NCDESTROY. The code view still
        // exists at this point, and MacWindowDocument answers null from now on.
        if (s) s->document.reset();
        return 0;
    default:
        break;
    }
    return DefMDIChildProcA(w, msg, wParam, lParam);
}

}  // namespace zmacro
