// Status-bar texts, the About box, local blocks and the progress window.
#include "contact/card/frameutil.h"

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "controls/cvnctl.h"
#include "platform/cvndlg.h"
#include "platform/cvndock.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Owners other than the frame keep their progress window in this property.
constexpr char kProgressProp[] = "CvnProgress";

// A null owner is not the frame, even while Program().frame is still null.
bool IsFrame(HWND owner) { return owner && owner == Program().frame; }

// The window is kept in one of three places: the FrameState for the frame, a card slot for a card
// window, a window property for the others. A null owner has none.
HWND StoredProgress(HWND owner) {
    if (IsFrame(owner)) {
        FrameState* s = GetFrameState(owner);
        return s ? s->progress : nullptr;
    }
    if (CardIsCardWindow(owner)) return reinterpret_cast<HWND>(CardWord(owner, kSlotProgress));
    return owner ? static_cast<HWND>(GetPropA(owner, kProgressProp)) : nullptr;
}

// Tests the owner in the same order as StoredProgress, so that a window is read back from the
// place it was written to. A null window clears the entry; for other owners the property is then
// removed altogether.
void StoreProgress(HWND owner, HWND window) {
    if (IsFrame(owner)) {
        if (FrameState* s = GetFrameState(owner)) s->progress = window;
    } else if (CardIsCardWindow(owner)) {
        SetCardWord(owner, kSlotProgress, reinterpret_cast<LONG_PTR>(window));
    } else if (owner) {
        if (window) SetPropA(owner, kProgressProp, window);
        else RemovePropA(owner, kProgressProp);
    }
}

// True when the stored window is the frame's docking status window.
bool IsDockStatus(HWND owner, HWND window) {
    if (!window || !IsFrame(owner)) return false;
    FrameState* s = GetFrameState(owner);
    return s && s->dockStatus == window;
}

}  // namespace

void FrameSetStatusText(HWND frame, const char* text) {
    FrameState* s = GetFrameState(frame);
    if (!s || !s->statusBar) return;
    SendMessageA(s->statusBar, STB_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

// Id 0 or a string that cannot be loaded blanks the status bar. LoadStringA cuts a longer text to
// the 127 characters that fit.
void FrameSetStatusTextById(HWND frame, UINT id) {
    char text[128] = "";
    if (id == 0 || LoadStringA(Program().instance, id, text, sizeof text) <= 0) text[0] = 0;
    FrameSetStatusText(frame, text);
}

void FrameAbout(HWND frame) {
    HICON icon = LoadIconA(Program().instance, "ZCard");
    ABOUTDIALOG(frame, TextLoad(IDS_TITLE), nullptr, icon);
    if (icon) DestroyIcon(icon);
}

// The block stays locked for its whole life, which keeps the returned pointer valid until
// LocalBlockFree.
void* LocalBlockAlloc(size_t bytes) {
    HLOCAL h = LocalAlloc(LMEM_MOVEABLE, bytes);
    if (!h) return nullptr;
    void* p = LocalLock(h);
    // The caller sees only the pointer, so a handle that cannot be locked has to be freed here or
    // it would leak.
    if (!p) LocalFree(h);
    return p;
}

void LocalBlockFree(void* block) {
    if (!block) return;
    // Gets the handle back from the pointer; the one lock held since LocalBlockAlloc is released
    // before the block is freed.
    HLOCAL h = LocalHandle(block);
    if (!h) return;
    LocalUnlock(h);
    LocalFree(h);
}

HWND ProgressWindowOf(HWND owner) { return StoredProgress(owner); }

HWND ProgressOpen(HWND owner, BOOL withCancel) {
    if (!owner) return nullptr;
    // A second open returns the window already there, and withCancel then has no effect.
    if (HWND open = StoredProgress(owner)) return open;  // one per owner
    if (IsFrame(owner)) {
        FrameState* s = GetFrameState(owner);
        // While a dock runs, the frame borrows the docking status window. It is neither centred
        // nor shown here, and the frame is not disabled.
        if (s && s->dockStatus) {
            s->progress = s->dockStatus;
            return s->progress;
        }
    }
    HWND w = CREATESTATUSWINDOW(Program().instance, owner, withCancel);
    if (!w) return nullptr;
    StoreProgress(owner, w);
    CENTRECHILDWINDOW(w);
    ShowWindow(w, SW_SHOWNORMAL);
    // ProgressPoll dispatches messages during the operation; the disabled owner takes no mouse or
    // keyboard input meanwhile.
    EnableWindow(owner, FALSE);
    return w;
}

void ProgressClose(HWND owner) {
    HWND w = StoredProgress(owner);
    if (!w) return;
    // A borrowed docking window is only forgotten: it is not destroyed, and the frame's enabled
    // state and focus stay as they are.
    bool own = !IsDockStatus(owner, w);
    if (own) {
        // The owner is enabled before the window goes, since Windows does not activate a disabled
        // window and could bring another program to the front.
        EnableWindow(owner, TRUE);
        DESTROYSTATUSWINDOW(w);
    }
    StoreProgress(owner, nullptr);
    if (own) SetFocus(owner);
}

void ProgressShow(HWND owner, BOOL show) {
    HWND w = StoredProgress(owner);
    if (!w || IsDockStatus(owner, w)) return;
    ShowWindow(w, show ? SW_SHOWNORMAL : SW_HIDE);
}

int ProgressPoll(HWND owner) {
    HWND w = StoredProgress(owner);
    HWND frame = Program().frame ? Program().frame : owner;
    if (w) {
        // Cancel is tested before the pump, so a press handled by the messages below is reported
        // by the next call. An owner without a progress window still gets its messages pumped.
        BOOL cancelled = IsDockStatus(owner, w) ? DIDDOCKSTATUSWINDOWCANCEL(w) : DIDSTATUSWINDOWCANCEL(w);
        if (cancelled) return 0;
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessageA has removed the quit message, so it is posted again for the outer
            // message loop. Without the break this loop would fetch it again and never end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        FrameTranslateMessage(frame, &msg);
    }
    return 1;
}

void ProgressResume(HWND owner) {
    HWND w = StoredProgress(owner);
    if (w && !IsDockStatus(owner, w)) SendMessageA(w, CVNSTATUS_RESUME, 0, 0);
}

void ProgressSetText(HWND owner, const char* text) {
    HWND w = StoredProgress(owner);
    if (!w) return;
    // A docking run without the docking window shows its texts in a
    // progress window of our own.
    if (!IsDockStatus(owner, w) || !SETDOCKSTATUSTEXT(w, text)) SETSTATUSTEXT(w, text);
}

void ProgressSetPercent(HWND owner, int percent) {
    HWND w = StoredProgress(owner);
    // The docking status window gets texts from here but no percentage.
    if (!w || IsDockStatus(owner, w)) return;
    SETSTATUSSCALE(w, percent);
}

}  // namespace contact
