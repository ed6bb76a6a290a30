// Start-up, the command line, the message loop and the shut-down sequence
// of the time manager.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/storekey.h"
#include "common/suitemsg.h"
#include "common/textload.h"
#include "platform/ctl3d.h"
#include "platform/cvnappdb.h"
#include "platform/cvnlink.h"
#include "platform/cvnmacro.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/automation/service.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/contacttalk_win.h"
#include "timemgr/items/editors_win.h"
#include "timemgr/settings/world.h"
#include "timemgr/views/calendar.h"
#include "timemgr/views/frame.h"
#include "timemgr/views/logic/cmdline.h"
#include "timemgr/views/notes.h"
#include "timemgr/views/itemops.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/resource.h"
#include "timemgr/views/statusbar.h"
#include "timemgr/views/sidepanel.h"
#include "timemgr/views/view.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

// Brings the process up, runs its message loop and takes it down again. ZtimeWinMain gives way to
// a frame window that already exists; otherwise it registers the classes, creates the frame and
// the world, opens the calendars named on the command line and pumps messages until WM_QUIT.
// FrameShutDown releases what start-up acquired and posts that quit, and FrameExitInstance then
// clears what is left. The steps share the state returned by Planner(), and some of its handles
// are mirrored in Items(), so a change to one usually needs the same change in the other.
constexpr char kHelpFile[] = "ZTIME.HLP";
constexpr char kControlsLibrary[] = "CVNCTL.DLL";

// The controls library, from the program directory only.
HMODULE LoadControls() {
    char folder[MAX_PATH] = "";
    if (!GETCVNPROGRAMPATH(folder, sizeof folder) || !folder[0]) return nullptr;
    // A full path keeps LoadLibraryA from searching other directories for the name. A null result
    // does not stop start-up; the caller just stores it.
    std::string path = std::string(folder) + "\\" + kControlsLibrary;
    return LoadLibraryA(path.c_str());
}

// The installation's store key keys the calendars' files, as the sample
// writer and the contact program key theirs; its iSyncWrites (1) makes
// every calendar commit flush its files.
void ApplyStoreKey() {
    char key[64] = "";
    GETCVNPROFILESTRING("Contact Manager", storekey::kSettingName, storekey::kDefault, key, sizeof key);
    // A rejected key is reported, but start-up goes on, since the caller gets no result to test.
    if (!SET_APPSETTINGS(key)) FrameReportError(IDS_BAD_STORE_KEY, storekey::kSettingName);
    // Only the exact value 1 turns flushing on; an absent entry or a 2 gives 0.
    SET_APPSYNCWRITES(GETCVNPROFILEINT("Installation", "iSyncWrites", 0) == 1 ? 1 : 0);
}

bool RegisterOne(HINSTANCE instance, const char* name, WNDPROC proc, UINT style, int extra, HICON icon,
                 HBRUSH background, const char* menu) {
    WNDCLASSA wc = {};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszMenuName = menu;
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

// Looks for a top-level window of the frame's class, so it must run before this process creates
// its own frame. A start that asks for a minimised window leaves the other instance as it is.
bool RunningElsewhere(int show) {
    HWND other = FindWindowA(kFrameClass, nullptr);
    if (!other) return false;
    const bool quiet = show == SW_SHOWMINIMIZED || show == SW_SHOWMINNOACTIVE;
    if (!quiet) {
        if (IsIconic(other)) {
            ShowWindow(other, SW_RESTORE);
        } else {
            // Posted rather than sent, so this process does not wait for the other one to handle
            // it.
            PostMessageA(other, WM_ACTIVATE, WA_ACTIVE, 0);
            SetForegroundWindow(other);
        }
    }
    return true;
}

}  // namespace

PlannerInstanceState& Planner() {
    // Built on the first call, so code that runs early does not depend on the order in which
    // static objects are initialised.
    static PlannerInstanceState state;
    return state;
}

bool FrameRegisterPlannerClasses(HINSTANCE instance) {
    // The chain stops at the first class that fails. WNDCLASS takes a system colour as its index
    // plus 1, which keeps index 0 apart from a null brush.
    return RegisterOne(instance, kFrameClass, MAINWNDPROC, 0, sizeof(LONG_PTR), LoadIconA(instance, "AppointIcon"),
                       reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), "AppointMenu") &&
           RegisterOne(instance, kCalendarClass, CalChildWndProc, 0, kCalendarExtraBytes,
                       LoadIconA(instance, "AppointMDIIcon"), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                       nullptr) &&
           RegisterOne(instance, kViewClass, APPVIEWWNDPROC, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, 0, nullptr,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), nullptr) &&
           RegisterOne(instance, kSwatchClass, SwatchWndProc, 0, sizeof(LONG_PTR), nullptr, nullptr, nullptr) &&
           RegisterOne(instance, kNotesClass, NOTESWNDPROC, CS_HREDRAW, sizeof(LONG_PTR), nullptr,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), nullptr) &&
           ItemsRegisterClasses(instance) && WeekListRegister(instance) &&
           SidePanelRegister(instance);
}

// The order matters: preferences are read before the frame because they give its position, and the
// store key is set before CREATEWORLD. Until the frame exists a failure is cleaned up here; after
// that, destroying the frame does it.
bool FrameInitPlannerInstance(HINSTANCE instance, int show) {
    PlannerInstanceState& p = Planner();
    p.instance = instance;
    Items().instance = instance;
    // Operations installed before start-up are kept; the dialogs are only the default.
    if (!p.itemOperations) SetPlannerItemOperations(&PlannerDialogItems());
    p.controls = LoadControls();

    suitemsg::RegisterMessages();
    p.appointFormat = RegisterClipboardFormatA("CorvaneAppoint");
    p.taskFormat = RegisterClipboardFormatA("CorvaneTask");
    p.talkFormat = RegisterClipboardFormatA("CVNTALK");
    p.textFormat = RegisterClipboardFormatA("Csv");
    p.accelerators = LoadAcceleratorsA(instance, "AppointAccel");

    WorldPrefs world;
    p.prefs = PrefLoad(world, PrefStartupOfSystem());
    // Used when no preferences load: a margin of 4 on each side, so a full-screen width of 1024
    // gives a frame 1016 wide.
    int x = 4, y = 4, w = GetSystemMetrics(SM_CXFULLSCREEN) - 8, h = GetSystemMetrics(SM_CYFULLSCREEN) - 8;
    bool maximised = false;
    if (p.prefs) {
        maximised = p.prefs->WindowMaximised != 0;
        if (maximised) {
            // The saved rectangle is not applied to a maximised frame; the system picks the place
            // and size it restores to.
            x = y = w = h = CW_USEDEFAULT;
        } else {
            x = p.prefs->WindowX;
            y = p.prefs->WindowY;
            w = p.prefs->WindowWidth;
            h = p.prefs->WindowHeight;
        }
    }
    ApplyStoreKey();

    char title[81];
    lstrcpynA(title, TextLoad(IDS_TITLE), sizeof title);
    HWND frame = CreateWindowExA(0, kFrameClass, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (maximised ? WS_MAXIMIZE : 0),
                                 x, y, w, h, nullptr, nullptr, instance, nullptr);
    if (!frame) {
        // No frame is left whose destruction could release these, so it is done here. The null
        // test and the reset keep the library from being freed twice.
        if (p.controls) FreeLibrary(p.controls);
        p.controls = nullptr;
        p.prefs.reset();
        return false;
    }
    Items().frame = frame;

    if (!CREATEWORLD(frame, "", 1)) {
        DestroyWindow(frame);  // its shut-down sequence frees the controls library
        return false;
    }
    // Set only once CREATEWORLD has succeeded, because FrameShutDown calls DESTROYWORLD on the
    // strength of this flag.
    p.world = true;
    PostMessageA(frame, FRM_STARTED, 0, 0);
    DdeRegisterService(frame);  // without it the program runs on
    DdeConnectContacts();

    // If a help procedure was already installed it is put back, so FrameWinHelp takes hold only
    // where there was none.
    if (const CVNWINHELPPROC before = SETWINHELPPROC(FrameWinHelp)) SETWINHELPPROC(before);
    p.helpStack = CREATEHELPSTACK(frame, kHelpFile);
    Items().helpStack = p.helpStack;
    // A borrowed pointer: p.prefs keeps ownership, so this one must be cleared before p.prefs is
    // reset, as FrameShutDown does.
    Items().prefs = p.prefs.get();
    // Dialogs and menus run their own modal loops, which bypass FrameTranslateMessage; this hook
    // sees their messages. It covers the frame's thread only.
    p.hook = SetWindowsHookExA(WH_MSGFILTER, MESSAGEFILTER, nullptr, GetWindowThreadProcessId(frame, nullptr));

    // The saved maximised state outranks the show argument, so even a start asked for as minimised
    // opens maximised.
    ShowWindow(frame, maximised ? SW_SHOWMAXIMIZED : show);
    UpdateWindow(frame);
    return true;
}

void FrameOpenCommandLine(HWND frame, const char* commandLine) {
    PlannerInstanceState& p = Planner();
    p.openingWords = true;
    for (const CommandWord& word : CommandLineWords(commandLine)) {
        switch (word.use) {
        case WordUse::kIgnore:
            break;
        case WordUse::kTooLong:
            FrameReportError(IDS_WORD_TOO_LONG, word.text.c_str(), static_cast<int>(kCommandWordMax));
            break;
        case WordUse::kOpen: {
            // A local buffer is enough because SendMessageA returns only after the frame has
            // handled the name; a posted message would find it gone.
            char name[kCommandWordMax + 1];
            lstrcpynA(name, word.text.c_str(), sizeof name);
            SendMessageA(frame, FRM_OPENCALENDAR, 0, reinterpret_cast<LPARAM>(name));
            break;
        }
        }
    }
    p.openingWords = false;
    // A start step held back while the words were being opened runs now, after openingWords is
    // cleared. The flag is reset before sending so that the step is not repeated.
    if (p.startWaiting) {
        p.startWaiting = false;
        SendMessageA(frame, FRM_STARTED, 0, 0);
    }
}

extern "C" LRESULT CALLBACK MESSAGEFILTER(int code, WPARAM wParam, LPARAM lParam) {
    PlannerInstanceState& p = Planner();
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // F1 in a dialog or menu becomes a posted help request carrying the filter code and the window
    // that had the key. Returning 1 keeps the dialog or menu from handling the key too; everything
    // else goes on to the next hook.
    if ((code == MSGF_DIALOGBOX || code == MSGF_MENU) && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 &&
        p.frame) {
        PostMessageA(p.frame, FRM_SHOWHELP, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(msg->hwnd));
        return 1;
    }
    return CallNextHookEx(p.hook, code, wParam, lParam);
}

void FrameTranslateMessage(MSG* msg) {
    PlannerInstanceState& p = Planner();
    // The MDI client's own keys, such as Ctrl+F4, are tried before the frame's accelerators. A
    // message taken by either must not be dispatched as well, or the key would act twice.
    if (p.mdiClient && TranslateMDISysAccel(p.mdiClient, msg)) return;
    if (p.frame && p.accelerators && TranslateAcceleratorA(p.frame, p.accelerators, msg)) return;
    TranslateMessage(msg);
    DispatchMessageA(msg);
}

int FrameMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) FrameTranslateMessage(&msg);
    return static_cast<int>(msg.wParam);
}

void FrameShutDown(HWND frame) {
    PlannerInstanceState& p = Planner();
    // Guards against a second run, for instance through nested destruction. The flag stays set
    // until FrameExitInstance clears it.
    if (p.shutDown) return;
    p.shutDown = true;
    if (p.macroToolbar) {
        if (p.prefs) WRITEMACROTOOLBAR(p.macroToolbar, p.prefs->ToolbarName);
        DESTROYMACROTOOLBAR(p.macroToolbar);
        p.macroToolbar = nullptr;
    }
    FrameDestroyStatusBar();
    if (p.mdiClient) {
        DestroyWindow(p.mdiClient);
        p.mdiClient = nullptr;
    }
    if (p.helpStack) DESTROYHELPSTACK(p.helpStack);
    p.helpStack = nullptr;
    Items().helpStack = nullptr;
    Items().prefs = nullptr;
    if (p.hook) UnhookWindowsHookEx(p.hook);
    p.hook = nullptr;
    if (p.prefs) {
        WorldPrefs world;
        WINDOWPLACEMENT wp = {};
        wp.length = sizeof wp;
        FramePlace place;
        if (frame && GetWindowPlacement(frame, &wp)) {
            // The normal position is the restored rectangle even while the frame is maximised or
            // minimised, so the size saved is the one to return to. This needs the frame window to
            // exist still.
            place.left = wp.rcNormalPosition.left;
            place.top = wp.rcNormalPosition.top;
            place.right = wp.rcNormalPosition.right;
            place.bottom = wp.rcNormalPosition.bottom;
            place.maximised = IsZoomed(frame) != 0;
            PrefSave(*p.prefs, world, &place);
        } else {
            PrefSave(*p.prefs, world, nullptr);
        }
    }
    DdeUnregisterService();
    DdeStopContactTalk();
    // Cleared before the store is closed, so that item code is not left holding a closed handle.
    Items().linkStore = 0;
    if (p.linkStore) CVNCLOSELINK(p.linkStore);
    p.linkStore = 0;
    p.prefs.reset();
    if (p.world) DESTROYWORLD(frame);
    p.world = false;
    FrameDeleteDrawing();
    // Freed only after FrameDestroyStatusBar has destroyed the status bar, whose window class
    // depends on this library.
    if (p.controls) FreeLibrary(p.controls);
    p.controls = nullptr;
    p.activeCalendar = nullptr;
    Items().frame = nullptr;
    // Ends FrameMessageLoop, which returns this 0 as the exit code.
    PostQuitMessage(0);
}

void FrameExitInstance(HINSTANCE instance) {
    PlannerInstanceState& p = Planner();
    if (p.ctl3d) Ctl3dUnregister(instance);
    p.ctl3d = false;
    p.frame = nullptr;
    p.started = false;
    p.shutDown = false;
    p.recording = false;
    p.menuHelpPushed = false;
    // The table must outlive the message loop, since FrameTranslateMessage uses it for each
    // message.
    if (p.accelerators) DestroyAcceleratorTable(p.accelerators);
    p.accelerators = nullptr;
}

int ZtimeWinMain(HINSTANCE instance, LPSTR commandLine, int show) {
    std::srand(GetTickCount());
    if (RunningElsewhere(show)) return 0;
    // Set before the first TextLoad, which FrameInitPlannerInstance needs for the frame's title.
    TextLoadSetInstance(instance);
    PlannerInstanceState& p = Planner();
    p.ctl3d = Ctl3dRegister(instance) != 0;
    Ctl3dAutoSubclass(instance);
    if (!FrameRegisterPlannerClasses(instance) || !FrameInitPlannerInstance(instance, show)) {
        // A failed start goes through the same exit, so the Ctl3d registration and the
        // accelerators are released here too.
        FrameExitInstance(instance);
        return 0;
    }
    FrameOpenCommandLine(p.frame, commandLine);
    int result = FrameMessageLoop();
    FrameExitInstance(instance);
    return result;
}

}  // namespace timemgr
