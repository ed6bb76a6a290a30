// CvnMacroTool: the tool bar and the floating tool window.
#include "macro/frame/toolwindow.h"

#include "common/textload.h"
#include "controls/cvnctl_button.h"
#include "macro/edit/edit.h"
#include "macro/frame/codeview.h"
#include "macro/frame/frame.h"
#include "macro/frame/logic/toolrules.h"
#include "macro/frame/program.h"
#include "macro/frame/resource.h"
#include "macro/run/run.h"

namespace zmacro {

namespace {

// Creates two windows of one class, each with a row of bitmap buttons, and turns clicks into run
// commands or edits of the active macro window. Create hands a first state to CreateWindowExA,
// WM_NCCREATE stores a heap copy in slot 0, and WM_NCDESTROY frees it; messages outside that span
// find a null state. Clicks arrive as WM_COMMAND and go to OnButton. In the other direction
// MacToolUpdate derives one list of actions from the run state and applies it to both windows.
ToolWindowState* State(HWND tool) {
    return tool ? reinterpret_cast<ToolWindowState*>(GetWindowLongPtrA(tool, 0)) : nullptr;
}

bool AddButtons(HWND tool, const uint16_t* ids, int count) {
    for (int position = 0; position < count; ++position) {
        HWND button = CreateWindowExA(0, BMPBUTTON_CLASS, "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                      position * kMacButtonStep, 0, kMacButtonWidth, kMacButtonHeight, tool,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ids[position])),
                                      Program().instance, nullptr);
        if (!button) return false;
        HBITMAP pictures[kMacPictureVariantCount];
        for (int v = 0; v < kMacPictureVariantCount; ++v) pictures[v] = MacPicture(MacPictureSetOf(ids[position]), v);
        // The picture array lives on this stack frame, so the message has to be sent; a posted one
        // would arrive after the array is gone.
        SendMessageA(button, BTN_SETBITMAPS, 0, reinterpret_cast<LPARAM>(pictures));
    }
    return true;
}

HWND Create(HWND frame, HWND parent, DWORD style, const char* title, int width, int height, UINT id,
            int buttons) {
    // A local is enough here, because WM_NCCREATE copies it before CreateWindowExA returns.
    ToolWindowState init{buttons, frame};
    return CreateWindowExA(0, kToolClass, title, style, 0, 0, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), Program().instance, &init);
}

// Dark grey, and a line one pixel above the tool bar's foot.
void Paint(HDC dc, const RECT& area) {
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    // The height is measured from the window's top, not from the area, so a partial repaint puts
    // the line in the same place. LineTo leaves out its end point, which fits the exclusive right
    // edge.
    MoveToEx(dc, area.left, kToolBarHeight - 1, nullptr);
    LineTo(dc, area.right, kToolBarHeight - 1);
}

void OnPaint(HWND tool) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tool, &ps);
    Paint(dc, ps.rcPaint);
    EndPaint(tool, &ps);
}

void OnPrintClient(HWND tool, HDC dc) {
    RECT client;
    GetClientRect(tool, &client);
    Paint(dc, client);
}

void OnButton(ToolWindowState* s, UINT id) {
    switch (id) {
    // Run commands go to the frame and return at once, so they are passed on even when no macro
    // window is active.
    case TOOL_PLAY: SendMessageA(s->frame, WM_COMMAND, CMD_RUN_PLAY, 0); return;
    case TOOL_STOP: SendMessageA(s->frame, WM_COMMAND, CMD_RUN_STOP, 0); return;
    case TOOL_PAUSE: SendMessageA(s->frame, WM_COMMAND, CMD_RUN_PAUSE, 0); return;
    case TOOL_RECORD: SendMessageA(s->frame, WM_COMMAND, CMD_RUN_RECORD, 0); return;
    case TOOL_FUNC:
    case TOOL_CALC:
    case TOOL_BRANCH:
        // These three insert a statement, so the run is asked first whether it refuses. Rewind and
        // forward only move the view and skip this question.
        if (MacRunRefuses(s->frame, MacFrameActiveWindow(s->frame))) return;
        break;
    default: break;
    }
    HWND w = MacFrameActiveWindow(s->frame);
    if (!w) return;
    switch (id) {
    case TOOL_REWIND: MacViewTop(w); break;
    case TOOL_FORWARD: MacViewBottom(w); break;
    case TOOL_FUNC: MacEditInsertStatement(w, 1); break;
    case TOOL_CALC: MacEditInsertStatement(w, 2); break;
    case TOOL_BRANCH: MacEditInsertStatement(w, 4); break;
    default: break;   // recording comes later
    }
}

void Apply(HWND tool, const std::vector<MacToolAction>& actions) {
    if (!tool) return;
    for (const MacToolAction& a : actions) {
        HWND button = GetDlgItem(tool, a.button);
        // Both windows receive the same list, and the floating one has only some of the buttons,
        // so actions for a button it lacks are passed over.
        if (!button) continue;
        if (a.what == MacToolAction::kLatch) SendMessageA(button, BTN_SETCHECK, a.on ? 1 : 0, 0);
        else SendMessageA(button, WM_ENABLE, a.on ? TRUE : FALSE, 0);
    }
}

}  // namespace

HWND MacToolCreateBar(HWND frame) {
    HWND bar = Create(frame, frame, WS_CHILD | WS_CLIPCHILDREN, "", 0, kToolBarHeight, ID_TOOLBAR,
                      static_cast<int>(std::size(kMacToolBarButtons)));
    if (bar && !AddButtons(bar, kMacToolBarButtons, static_cast<int>(std::size(kMacToolBarButtons)))) {
        // Destroying the bar also destroys the buttons made so far, and its WM_NCDESTROY frees the
        // state.
        DestroyWindow(bar);
        return nullptr;
    }
    return bar;
}

HWND MacToolCreateFloating(HWND frame) {
    // The inside holds the three buttons whole, whatever the frame's
    // borders are.
    const DWORD style = WS_POPUP | WS_CAPTION;
    const int count = static_cast<int>(std::size(kMacFloatingButtons));
    RECT r = {0, 0, (count - 1) * kMacButtonStep + kMacButtonWidth, kMacButtonHeight};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    // With no parent the window has no owner either, so minimising the frame does not hide it. The
    // adjusted rectangle can start at negative coordinates, hence the differences for width and
    // height.
    HWND tool = Create(frame, nullptr, style, TextLoad(IDS_REMOTE_TITLE), r.right - r.left, r.bottom - r.top, 0, 0);
    if (tool && !AddButtons(tool, kMacFloatingButtons, static_cast<int>(std::size(kMacFloatingButtons)))) {
        DestroyWindow(tool);
        return nullptr;
    }
    return tool;
}

void MacToolUpdate(HWND frame) {
    FrameState* f = GetFrameState(frame);
    if (!f) return;
    const std::vector<MacToolAction> actions =
        MacToolActions(f->runMode, f->paused, MacFrameActiveWindow(frame) != nullptr);
    Apply(f->toolBar, actions);
    Apply(f->floating, actions);
}

void MacToolShowRemote(HWND frame, bool show) {
    FrameState* f = GetFrameState(frame);
    // The setting guards both directions: when it is off, a call to hide changes nothing either.
    if (!f || !f->floating || !Program().remoteOn) return;
    if (show) {
        // The pictures are set before the window shows, and the buttons
        // are painted when it has shown: a picture drawn into a window that
        // is not yet on the screen is lost. It floats above the other
        // windows, the frame among them, so that the run can be stopped
        // whatever covers the frame.
        MacToolUpdate(frame);
        SetWindowPos(f->floating, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        RedrawWindow(f->floating, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    } else {
        ShowWindow(f->floating, SW_HIDE);
    }
}

extern "C" LRESULT CALLBACK MACROTOOLWNDPROC(HWND tool, UINT msg, WPARAM wParam, LPARAM lParam) {
    ToolWindowState* s = State(tool);
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        const auto* init = static_cast<const ToolWindowState*>(cs->lpCreateParams);
        // The passed state belongs to the creator's stack, so the window keeps its own copy;
        // without one it starts from the defaults.
        SetWindowLongPtrA(tool, 0, reinterpret_cast<LONG_PTR>(new ToolWindowState(init ? *init : ToolWindowState{})));
        break;
    }
    case WM_NCDESTROY:
        // The slot is cleared before the delete, so a later message finds null instead of a freed
        // pointer. The pointer read on entry is still held for the delete.
        SetWindowLongPtrA(tool, 0, 0);
        delete s;
        break;
    case WM_PAINT:
        OnPaint(tool);
        return 0;
    case WM_PRINTCLIENT:
        OnPrintClient(tool, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_COMMAND:
        if (s && HIWORD(wParam) == BN_CLICKED) OnButton(s, LOWORD(wParam));
        break;
    default:
        break;
    }
    return DefWindowProcA(tool, msg, wParam, lParam);
}

}  // namespace zmacro
