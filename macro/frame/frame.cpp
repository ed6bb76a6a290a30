// CvnMacroFrame: the macro manager's MDI frame window and its commands.
#include "macro/frame/frame.h"

#include "common/suitemsg.h"
#include "common/textload.h"
#include "macro/edit/edit.h"
#include "macro/frame/codeview.h"
#include "macro/frame/filecmds.h"
#include "macro/frame/logic/commandline.h"
#include "macro/frame/logic/menurules.h"
#include "macro/frame/logic/toolrules.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "macro/frame/resource.h"
#include "macro/frame/statuswindow.h"
#include "macro/frame/toolwindow.h"
#include "macro/run/run.h"
#include "platform/cvndlg.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace zmacro {

namespace {

// Runs the macro manager's main window: it lays out the tool bar, the MDI area and the status
// window, and routes commands, messages from other programs and requests to run macros. A command
// passes through up to three steps: FrameCommand for what needs no macro window, WindowCommand for
// what acts on the active one, and the default frame procedure for the rest. The frame's state
// hangs in a window slot from WM_NCCREATE to WM_NCDESTROY, so handlers must allow for its absence.
// Run mode kept there decides whether the frame may close.
constexpr UINT_PTR kClockTimer = 1;
// One minute, in milliseconds; each tick calls MacStatusTick.
constexpr UINT kClockMs = 60000;

// The File pop-up: the first of the bar, or the second while a maximized
// macro window puts its system menu first.
HMENU FilePopup(HMENU bar) {
    for (int i = 0; i < 2; ++i) {
        HMENU popup = GetSubMenu(bar, i);
        // GetMenuState answers -1 when the pop-up lacks the command, so the New command identifies
        // the File pop-up wherever it stands.
        if (popup && GetMenuState(popup, CMD_FILE_NEW, MF_BYCOMMAND) != static_cast<UINT>(-1)) return popup;
    }
    return nullptr;
}

LRESULT Default(HWND frame, FrameState* s, UINT msg, WPARAM wParam, LPARAM lParam) {
    // DefFrameProcA needs the MDI client to handle child windows and their menu; it gets null
    // while there is no state.
    return DefFrameProcA(frame, s ? s->mdiClient : nullptr, msg, wParam, lParam);
}

void OnCreate(HWND frame, FrameState* s) {
    HDC dc = GetDC(frame);
    TEXTMETRICA tm = {};
    if (dc) {
        GetTextMetricsA(dc, &tm);
        ReleaseDC(frame, dc);
    }
    // Stays 0 when no DC was available, because tm starts zeroed; the code view then paints
    // nothing and counts no rows.
    s->lineHeight = tm.tmHeight + tm.tmExternalLeading;
    s->run = MacRunCreateContext(frame);
    SetTimer(frame, kClockTimer, kClockMs, nullptr);
}

// Help for the current context, asked for by F1; a second F1 while it is
// being shown is dropped.
void OnShowHelp() {
    MacroProgram& p = Program();
    if (p.showingHelp || !p.helpStack) return;
    p.showingHelp = true;
    SHOWHELPCONTEXT(p.helpStack, 0);
    // Reset only after the call returns, so an F1 handled by a message loop inside it is still
    // dropped.
    p.showingHelp = false;
}

// The MDI client gets what the two bars leave. With a height of 600 and a status height of 20, the
// status window starts at 580. Each window is tested because sizes can arrive before it exists.
void OnSize(HWND frame, FrameState* s, LPARAM lParam) {
    const int width = LOWORD(lParam), height = HIWORD(lParam);
    const int status = Program().statusHeight;
    if (s->toolBar) MoveWindow(s->toolBar, 0, 0, width, kToolBarHeight, TRUE);
    if (s->status) MoveWindow(s->status, 0, height - status, width, status, TRUE);
    if (s->mdiClient) MoveWindow(s->mdiClient, 0, kToolBarHeight, width, height - status - kToolBarHeight, TRUE);
}

void OnMenuSelect(FrameState* s, WPARAM wParam, LPARAM lParam) {
    const UINT item = LOWORD(wParam), flags = HIWORD(wParam);
    HANDLE help = Program().helpStack;
    // Flags of 0xFFFF with no menu handle mean that the menu was closed, so the context pushed for
    // the last item is taken back.
    if (flags == 0xFFFF && lParam == 0) {
        if (s->menuHelpPushed && help) POPHELPCONTEXT(help);
        s->menuHelpPushed = false;
        return;
    }
    if (flags & (MF_POPUP | MF_SYSMENU | MF_SEPARATOR)) return;
    if (!help) return;
    // The previous item's context goes before the new one comes, so moving through a menu leaves
    // at most one pushed.
    if (s->menuHelpPushed) POPHELPCONTEXT(help);
    s->menuHelpPushed = PUSHHELPCONTEXT(help, item) != 0;
}

// The commands that need no macro window (step 1); true when the frame is
// gone. `listed` tells whether this step carries the command out.
bool FrameCommand(HWND frame, UINT id, HWND active, bool* listed) {
    *listed = true;
    HWND w = active;
    // While a macro plays its window is neither replaced nor reloaded.
    const bool loads = id == CMD_FILE_NEW || id == CMD_FILE_OPEN ||
                       (id >= CMD_FILE_RECENT_FIRST && id <= CMD_FILE_RECENT_LAST);
    if (loads && id != CMD_WINDOW_OPEN && w && MacRunRefuses(frame, w)) return false;
    switch (id) {
    case CMD_RUN_STOP: MacRunStopCommand(frame); break;
    case CMD_RUN_PAUSE: MacRunPauseCommand(frame); break;
    case CMD_RUN_RECORD:
        // Recording, New, Open and the recent files need a window to fill, so one is opened when
        // none is active.
        if (!w) w = MacWindowOpen(frame, false);
        if (w) MacRecordStart(frame, w);
        break;
    case CMD_FILE_NEW:
        if (!w) w = MacWindowOpen(frame, false);
        if (w) MacFileNew(w);
        break;
    case CMD_FILE_OPEN:
        if (!w) w = MacWindowOpen(frame, false);
        if (w) MacFileOpen(w);
        break;
    case CMD_WINDOW_OPEN:
        MacWindowOpen(frame, false);
        break;
    case CMD_FILE_EXIT:
        if (MacFrameCanClose(frame, false)) {
            DestroyWindow(frame);
            // The frame's state was deleted during DestroyWindow, so the caller must return
            // without touching it.
            return true;
        }
        break;
    case CMD_ABOUT: MacAbout(frame); break;
    case CMD_HELP_CONTENTS: WinHelpA(frame, kHelpFile, HELP_INDEX, 0); break;
    case CMD_HELP_SEARCH: WinHelpA(frame, kHelpFile, HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>("")); break;
    case CMD_HELP_HELP: WinHelpA(frame, kHelpFile, HELP_HELPONHELP, 0); break;
    default:
        if (id >= CMD_FILE_RECENT_FIRST && id <= CMD_FILE_RECENT_LAST) {
            if (!w) w = MacWindowOpen(frame, false);
            // The ids are consecutive, so the first recent id gives slot 0.
            if (w) MacFileOpenRecent(w, static_cast<int>(id - CMD_FILE_RECENT_FIRST));
        } else if (MacLaunchProgramOf(id) != 0) {
            MacLaunchCommand(id);
        } else {
            // Only the user items are meant for it; every other id reaches it too.
            *listed = id >= CMD_LAUNCH_USER_FIRST;
            MacLaunchUserCommand(id);
        }
        break;
    }
    return false;
}

// The commands on the active macro window (step 3); false when the
// default frame procedure takes the command.
bool WindowCommand(HWND frame, FrameState* s, UINT id, HWND w) {
    // Answering true keeps these ids from the default frame procedure, since FrameCommand already
    // acted on them.
    if (id == CMD_RUN_STOP || id == CMD_RUN_PAUSE || id == CMD_RUN_RECORD) return true;   // carried out above
    // Play is handed to the run code before the general refusal test below.
    if (id == CMD_RUN_PLAY) {
        MacRunPlay(frame, w);
        return true;
    }
    // A refused command counts as handled and goes no further.
    if (MacRunRefusesCommand(frame, id, w)) return true;
    if (id >= CMD_INSERT_FUNCTION && id <= CMD_INSERT_PAUSE) {
        // Statement numbers start at 1: CMD_INSERT_FUNCTION gives 1 and the next id 2. The ids up
        // to CMD_INSERT_PAUSE must stay in one run for this.
        MacEditInsertStatement(w, static_cast<int>(id - CMD_INSERT_FUNCTION) + 1);
        return true;
    }
    switch (id) {
    case CMD_FILE_SAVE: MacFileSave(w); return true;
    case CMD_FILE_SAVEAS: MacFileSaveAs(w); return true;
    case CMD_FILE_WRITEBLOCK: MacBlockWriteFile(w); return true;
    case CMD_FILE_READBLOCK: MacBlockReadFile(w); return true;
    case CMD_FILE_PRINT: MacPrintListing(w); return true;
    case CMD_FILE_DESCRIPTION: MacFileDescription(w); return true;
    case CMD_EDIT_CUT: MacEditCut(w); return true;
    case CMD_EDIT_COPY: MacEditCopy(w); return true;
    case CMD_EDIT_PASTE: MacEditPaste(w); return true;
    case CMD_EDIT_VARIABLES: MacEditVariables(w); return true;
    case CMD_EDIT_AMEND: MacEditAmendLine(w); return true;
    case CMD_EDIT_DELETE: MacBlockDelete(w); return true;
    case CMD_LABEL_PLACE: MacLabelPlace(w); return true;
    case CMD_LABEL_RENAME: MacLabelRename(w); return true;
    case CMD_LABEL_DELETE: MacLabelRemove(w); return true;
    case CMD_LABEL_UP: MacLabelMoveUp(w); return true;
    case CMD_LABEL_DOWN: MacLabelMoveDown(w); return true;
    case CMD_WINDOW_CASCADE: SendMessageA(s->mdiClient, WM_MDICASCADE, 0, 0); return true;
    case CMD_WINDOW_TILEH: SendMessageA(s->mdiClient, WM_MDITILE, MDITILE_HORIZONTAL, 0); return true;
    case CMD_WINDOW_TILEV: SendMessageA(s->mdiClient, WM_MDITILE, MDITILE_VERTICAL, 0); return true;
    case CMD_WINDOW_ARRANGE: SendMessageA(s->mdiClient, WM_MDIICONARRANGE, 0, 0); return true;
    default: return false;
    }
}

LRESULT OnCommand(HWND frame, FrameState* s, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    bool listed = false;
    if (FrameCommand(frame, id, MacFrameActiveWindow(frame), &listed)) return 0;
    // Asked for again, because FrameCommand may have opened a window; commands such as New then go
    // on with that one.
    HWND w = MacFrameActiveWindow(frame);
    const bool child = id >= ID_FIRST_MDI_CHILD;   // activated by the default frame procedure
    if (!w) {
        // Remembers an id that no step here carries out; ids of MDI children are left out because
        // the default procedure uses them to activate windows.
        if (s && !listed && !child) s->unhandled = id;
        return Default(frame, s, WM_COMMAND, wParam, lParam);
    }
    // Handled apart from WindowCommand and returned from at once, since the document read further
    // down may be gone after the close.
    if (id == CMD_WINDOW_CLOSE) {
        if (!MacRunRefuses(frame, w)) MacWindowClose(w);
        return 0;
    }
    if (!WindowCommand(frame, s, id, w)) {
        if (s && !listed && !child) s->unhandled = id;
        return Default(frame, s, WM_COMMAND, wParam, lParam);
    }
    MacroDocument* doc = MacWindowDocument(w);
    // Editing code asks for a full repaint by setting this flag, and it is carried out once, after
    // the command is finished.
    if (doc && doc->repaint_all) {
        MacViewRepaintFrom(w, 0);
        doc->repaint_all = false;
    }
    return 0;
}

LRESULT OnCopyData(HWND frame, FrameState* s, WPARAM wParam, LPARAM lParam) {
    suitemsg::Received in;
    // Suite messages are tried first; other data must carry the hand-over mark and decode
    // properly, or it goes to the default procedure.
    if (suitemsg::Decode(wParam, lParam, &in)) return MacroSuiteMessage(frame, in);
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    std::string line;
    if (!cds || cds->dwData != kMacHandOverData || !MacReadHandOver(cds->lpData, cds->cbData, &line))
        return Default(frame, s, WM_COPYDATA, wParam, lParam);
    // Run after the sender was answered: the load may ask for a password.
    s->handedOver.push_back(line);
    PostMessageA(frame, kFrameRunHandedOver, 0, 0);
    return 1;
}

void OnRunHandedOver(HWND frame, FrameState* s) {
    if (s->handedOver.empty()) return;
    const std::string line = s->handedOver.front();
    // Taken off before it runs: a dialog opened by the run can let the next hand-over message in,
    // which must not find the same line again. A line refused because of a running macro is
    // dropped.
    s->handedOver.pop_front();
    if (MacRunRefuses(frame, nullptr)) return;
    MacRunCommandLine(frame, line.c_str());
}

void OnLoadFile(HWND frame, LPARAM lParam) {
    HWND w = MacFrameActiveWindow(frame);
    // The message carries a bare pointer, so the sender must keep the name alive until the message
    // has been handled.
    const char* name = reinterpret_cast<const char*>(lParam);
    if (!w || !name || MacRunRefuses(frame, w)) return;
    MacFileOpenByName(w, name, true);
    SetFocus(w);
}

void OnDestroy(HWND frame, FrameState* s) {
    // WM_DESTROY reaches the frame before its child windows are destroyed, so the settings can
    // still be gathered from them.
    MacSaveSettings(frame);
    // The floating tool window is no child of the frame: it goes with it.
    if (s->floating) DestroyWindow(s->floating);
    s->floating = nullptr;
    PostQuitMessage(0);
}

}  // namespace

FrameState* GetFrameState(HWND frame) {
    return frame ? reinterpret_cast<FrameState*>(GetWindowLongPtrA(frame, kFrameStateSlot)) : nullptr;
}

HWND MacFrameActiveWindow(HWND frame) {
    FrameState* s = GetFrameState(frame);
    if (!s || !s->mdiClient) return nullptr;
    HWND w = reinterpret_cast<HWND>(SendMessageA(s->mdiClient, WM_MDIGETACTIVE, 0, 0));
    // Answers null for an MDI child without macro window state, so callers can rely on having a
    // macro window.
    return GetMacroWindowState(w) ? w : nullptr;
}

int MacFrameCanClose(HWND frame, bool ending) {
    FrameState* s = GetFrameState(frame);
    if (!s) return 1;
    // A playing or recording macro blocks an ordinary close but not the end of the session, where
    // the unsaved prompts are still shown.
    if (!ending && (s->runMode == kRunPlaying || s->runMode == kRunRecording)) {
        CVNREFUSEDKEY();
        return 0;
    }
    for (HWND w = MacWindowFirst(frame, nullptr); w; w = MacWindowNext(frame, nullptr))
        if (!MacFileAskSave(w)) return 0;
    return 1;
}

void MacFrameUpdateRecentMenu(HWND frame) {
    FrameState* s = GetFrameState(frame);
    HMENU bar = GetMenu(frame);
    if (!s || !bar) return;
    HMENU file = FilePopup(bar);
    if (!file) return;
    bool deleted = false;
    for (UINT id = CMD_FILE_RECENT_FIRST; id <= CMD_FILE_RECENT_LAST; ++id)
        if (DeleteMenu(file, id, MF_BYCOMMAND)) deleted = true;
    // Makes up for the one separator inserted with the names, so the pop-up does not grow by one
    // entry with each update.
    if (deleted) DeleteMenu(file, GetMenuItemCount(file) - 2, MF_BYPOSITION);
    const int first = GetMenuItemCount(file) - 2;
    const std::vector<MacRecentItem> items = MacRecentItems(Program().recent);
    for (const MacRecentItem& item : items)
        InsertMenuA(file, GetMenuItemCount(file) - 2, MF_BYPOSITION | MF_STRING, item.id, item.text.c_str());
    // Inserted last at the place of the first name, it pushes the names down one: in the same
    // example the separator is at 10 and the names at 11 to 13.
    if (!items.empty()) InsertMenuA(file, first, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void MacFrameAddRecentFile(HWND frame, const char* name) {
    if (!name) return;
    MacRecentAdd(Program().recent, name);
    MacFrameUpdateRecentMenu(frame);
}

// The mode stored here is also read by the code view, where it turns off Shift-click selection,
// and by MacFrameCanClose; the tool window is updated after both fields are set.
void MacFrameSetRunState(HWND frame, int mode, bool paused) {
    FrameState* s = GetFrameState(frame);
    if (!s) return;
    s->runMode = mode;
    s->paused = paused;
    MacToolUpdate(frame);
}

void MacLaunchCommand(UINT id) {
    // A program number of 0 means that the id launches nothing.
    if (uint16_t program = MacLaunchProgramOf(id)) Program().launch.fromMenu(0, program);
}

void MacLaunchUserCommand(UINT id) {
    Program().launch.fromMenuUser(static_cast<int>(id) - CMD_LAUNCH_USER_FIRST);
}

void MacAbout(HWND frame) {
    HICON icon = LoadIconA(Program().instance, "ZMacro");
    ABOUTDIALOG(frame, TextLoad(IDS_TITLE), nullptr, icon);
    if (icon) DestroyIcon(icon);
}

extern "C" LRESULT CALLBACK MACROFRAMEWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
    FrameState* s = GetFrameState(frame);
    switch (msg) {
    case WM_NCCREATE:
        s = new FrameState;
        SetWindowLongPtrA(frame, kFrameStateSlot, reinterpret_cast<LONG_PTR>(s));
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrA(frame, kFrameStateSlot, 0);
        delete s;
        // Calls the system directly, since Default would read the state that was just deleted.
        return DefFrameProcA(frame, nullptr, msg, wParam, lParam);
    case WM_CREATE:
        OnCreate(frame, s);
        return 0;
    case WM_TIMER:
        if (wParam == kClockTimer) MacStatusTick(frame);
        return 0;
    case WM_SIZE:
        // Not DefFrameProcA: on WM_SIZE that would stretch the MDI client over the whole client
        // area, under the tool bar and the status window.
        DefWindowProcA(frame, msg, wParam, lParam);
        if (s) OnSize(frame, s, lParam);
        return 0;
    case WM_CLOSE:
        if (MacFrameCanClose(frame, false)) break;   // the default frame procedure destroys the frame
        return 0;
    case WM_QUERYENDSESSION:
        // Answering 0 asks Windows not to end the session, which happens when the user cancels an
        // unsaved prompt.
        return MacFrameCanClose(frame, true);
    case WM_ENDSESSION:
        // wParam is nonzero only when the session really ends, so a running macro goes on if the
        // shutdown was called off.
        if (wParam) MacRunStopCommand(frame);
        MacSaveSettings(frame);
        return 0;
    case WM_DESTROY:
        if (s) OnDestroy(frame, s);
        return 0;
    case WM_MENUSELECT:
        if (s) OnMenuSelect(s, wParam, lParam);
        return 0;
    case WM_COMMAND:
        return OnCommand(frame, s, wParam, lParam);
    case WM_COPYDATA:
        return OnCopyData(frame, s, wParam, lParam);
    case kFrameLoadFile:
        OnLoadFile(frame, lParam);
        return 0;
    case kFrameShowHelp:
        OnShowHelp();
        return 0;
    case kFrameRunHandedOver:
        if (s) OnRunHandedOver(frame, s);
        return 0;
    case kFrameRunPlay:
        MacRunStartRequested(frame);
        return 0;
    case kFrameRunRecord:
        MacRunRecordRequested(frame);
        return 0;
    case kFrameRunStop:
        MacRunStopRequested(frame);
        return 0;
    default:
        // Calls of the own module over the DDE service, which come later.
        if (msg >= WM_USER + 1 && msg <= WM_USER + 3) return 0;
        break;
    }
    return Default(frame, s, msg, wParam, lParam);
}

extern "C" LRESULT CALLBACK MACROMSGFILTER(int code, WPARAM wParam, LPARAM lParam) {
    MacroProgram& p = Program();
    // The rule for Windows hooks: a negative code is passed on without being examined.
    if (code < 0) return CallNextHookEx(p.helpHook, code, wParam, lParam);
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        // Posted rather than called, so the help opens from the frame's own message handling and
        // not from inside the hook.
        if (p.frame) PostMessageA(p.frame, kFrameShowHelp, 0, 0);
        // Nonzero swallows the key, so the dialog or menu that was receiving input does not see F1
        // as well.
        return 1;
    }
    return 0;
}

}  // namespace zmacro
