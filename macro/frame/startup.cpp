// Start-up, the command line, the message loop, the settings and the last
// steps of the macro manager.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/suitemsg.h"
#include "common/textload.h"
#include "macro/frame/codeview.h"
#include "macro/frame/frame.h"
#include "macro/frame/logic/commandline.h"
#include "macro/frame/logic/settings.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "macro/frame/resource.h"
#include "macro/frame/statuswindow.h"
#include "macro/frame/toolwindow.h"
#include "macro/loader/moduleloader.h"
#include "macro/run/run.h"
#include "macro/run/runres.h"
#include "platform/ctl3d.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace zmacro {

namespace {

constexpr char kClassNotRegistered[] = "%s class not registered.";
constexpr char kWindowNotCreated[] = "%s window not created.";
constexpr char kLibraryNotLoaded[] = "Library not loaded %d.";
// Stands for a clock text when CreateFonts measures it: five letters for the day name, a date, two
// spaces, a time and two letters for am or pm. The result becomes clockWidth, from which the
// status window places both of its boxes.
constexpr char kClockSample[] = "XXXXX 00/00/0000  00:00XX";
// Upper bound on how long a second copy of the program waits for the first to take the command
// line; without it a busy first copy would hold the second one open.
constexpr DWORD kHandOverWaitMs = 10000;

void WindowNotCreated(UINT classText) { _OOPS(kWindowNotCreated, TextLoad(classText)); }

int ProfileInt(const char* key, int def) { return GETCVNPROFILEINT(kMacSection, key, def); }

// The program directory: the folder of this program's file, with its '\'.
bool ProgramFolder(char* out, size_t size) {
    DWORD n = GetModuleFileNameA(nullptr, out, static_cast<DWORD>(size));
    // GetModuleFileNameA answers the buffer size when it had to cut the path, so n equal to size
    // is a failure too and not a path that just fits.
    if (n == 0 || n >= size) return false;
    char* slash = std::strrchr(out, '\\');
    if (!slash) return false;
    slash[1] = 0;
    return true;
}

// Reports a failed registration itself, so the caller has only to pass the false on.
bool Register(WNDCLASSA& wc, UINT classText) {
    if (RegisterClassA(&wc)) return true;
    _OOPS(kClassNotRegistered, TextLoad(classText));
    return false;
}

HFONT MakeFont(const std::string& face, int height, int weight) {
    LOGFONTA lf = {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    // Copies at most LF_FACESIZE - 1 characters and ends the name with a NUL, so a long face name
    // from the settings cannot run over the field.
    lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

// Makes both fonts, then measures the normal one for the clock and status sizes. After a failure
// the fonts already made stay in Program(), where MacShutDown deletes them.
bool CreateFonts() {
    MacroProgram& p = Program();
    char face[128] = "";
    GETCVNPROFILESTRING(kMacSection, "sFontName", kMacDefaultFont, face, sizeof face);
    const int size = ProfileInt("nFontSize", kMacDefaultFontSize);
    p.fonts[kFontNormal] = MakeFont(MacFontFace(face), size, FW_NORMAL);
    p.fonts[kFontBold] = MakeFont(MacFontFace(face), size, FW_BOLD);
    if (!p.fonts[kFontNormal] || !p.fonts[kFontBold]) return false;
    HDC dc = GetDC(nullptr);
    if (!dc) return false;
    // The metrics and the text extent are those of the font selected into the DC, so the font goes
    // in before both calls and the old one goes back before the DC is released.
    HGDIOBJ old = SelectObject(dc, p.fonts[kFontNormal]);
    GetTextMetricsA(dc, &p.metrics);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, kClockSample, sizeof kClockSample - 1, &extent);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    p.clockWidth = extent.cx;
    // The status window draws its boxes from y = 6 to height - 4, so the 10 extra pixels leave a
    // box exactly one text line high: a tmHeight of 16 gives a strip of 26 and a box from 6 to 22.
    p.statusHeight = p.metrics.tmHeight + 10;
    return true;
}

void LoadPictures(HINSTANCE instance) {
    MacroProgram& p = Program();
    for (int set = 0; set < kMacPictureSets; ++set) {
        for (int v = 0; v < kMacPictureVariantCount; ++v) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%sBtn", kMacPictureNames[set], kMacPictureVariants[v]);
            // A picture the program does not have stays null here; this is no failure, because
            // MacPicture falls back to variant 0 of the same set.
            p.pictures[set][v] = LoadBitmapA(instance, name);
        }
    }
}

// The "&Other" pop-up before the last two pop-ups (Window and Help).
void InsertLaunchMenu(HWND frame, FrameState* s) {
    LaunchMenuEntry entries[std::size(kMacLaunchTable)];
    for (size_t i = 0; i < std::size(kMacLaunchTable); ++i)
        entries[i] = {kMacLaunchTable[i].command, kMacLaunchTable[i].program, 0, kMacLaunchTable[i].key};
    const LaunchMenuDesc desc = {CMD_LAUNCH_USER_FIRST, static_cast<uint16_t>(std::size(entries)), entries};
    HMENU popup = Program().launch.createMenu(0, 0, &desc);
    HMENU bar = GetMenu(frame);
    if (!popup || !bar) return;
    // Counted from the end: a bar of seven pop-ups gives position 5, the place of Window, which
    // moves to 6. Once inserted, the pop-up belongs to the bar and is destroyed with it; if the
    // insertion fails it has no owner and must be destroyed here.
    if (InsertMenuA(bar, GetMenuItemCount(bar) - 2, MF_BYPOSITION | MF_POPUP | MF_STRING,
                    reinterpret_cast<UINT_PTR>(popup), TextLoad(IDS_MENU_OTHER)))
        s->launchPopup = popup;
    else
        DestroyMenu(popup);
}

bool CreateMdiClient(HWND frame, FrameState* s) {
    HMENU bar = GetMenu(frame);
    CLIENTCREATESTRUCT ccs = {};
    // The Window pop-up is the one before Help, whether or not the launch
    // pop-up stands before it.
    ccs.hWindowMenu = bar ? GetSubMenu(bar, GetMenuItemCount(bar) - 2) : nullptr;
    // Windows numbers the macro windows in the Window pop-up upwards from this id. 2000 lies above
    // the launch ids and 999, and below the help commands that begin at 8001.
    ccs.idFirstChild = ID_FIRST_MDI_CHILD;
    s->mdiClient = CreateWindowExA(0, kMdiClass, nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES,
                                   0, 0, 0, 0, frame, nullptr, Program().instance, &ccs);
    if (!s->mdiClient) return false;
    // The default frame procedure learns the title from its WM_SETTEXT: it
    // then adds the maximised macro window's name to it.
    SetWindowTextA(frame, TextLoad(IDS_TITLE));
    return true;
}

bool LoadControls() {
    MacroProgram& p = Program();
    char path[MAX_PATH];
    // The sizeof counts the NUL as well: 11 bytes for the library name, so with a MAX_PATH of 260
    // the folder may be at most 249 characters long. The full path makes Windows load the library
    // from the program's folder instead of searching for it.
    if (ProgramFolder(path, sizeof path) && std::strlen(path) + sizeof "cvnctl.dll" <= sizeof path) {
        std::strcat(path, "cvnctl.dll");
        p.controls = LoadLibraryA(path);
    }
    if (p.controls) return true;
    _OOPS(kLibraryNotLoaded, static_cast<int>(GetLastError()));
    return false;
}

bool CreateToolAndStatus(HWND frame, FrameState* s) {
    s->toolBar = MacToolCreateBar(frame);
    if (!s->toolBar) {
        WindowNotCreated(IDS_CLASS_TOOLBAR);
        return false;
    }
    s->floating = MacToolCreateFloating(frame);
    if (!s->floating) {
        WindowNotCreated(IDS_CLASS_FLOATING);
        return false;
    }
    s->status = MacStatusCreate(frame);
    if (!s->status) {
        WindowNotCreated(IDS_CLASS_STATUS);
        return false;
    }
    // Set only when all three windows exist; the returns above leave it as it was, and the caller
    // then destroys the frame.
    s->started = true;
    return true;
}

void ReadRecentFiles() {
    MacroProgram& p = Program();
    for (int slot = 0; slot < kMacRecentSlots; ++slot) {
        char name[kMacRecentNameMax + 1] = "";
        GETCVNPROFILESTRING(kMacSection, MacRecentKey(slot).c_str(), "", name, sizeof name);
        p.recent[slot] = name;
    }
    MacRecentCompact(p.recent);
}

void ApplyPlacement(HWND frame, FrameState* s, int show) {
    MacroProgram& p = Program();
    MacPlacement pl;
    pl.zoomed = ProfileInt("iIsZoomed", 1);
    pl.x = ProfileInt("iXpos", -1);
    pl.y = ProfileInt("iYpos", -1);
    pl.width = ProfileInt("iWidth", -1);
    pl.height = ProfileInt("iHeight", -1);
    // The frame is still hidden and is shown by ShowWindow below, so placing it must not redraw
    // it, activate it or change its place in the window order.
    const UINT quiet = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    if (pl.moves()) SetWindowPos(frame, nullptr, pl.x, pl.y, 0, 0, quiet | SWP_NOSIZE);
    if (pl.sizes()) SetWindowPos(frame, nullptr, 0, 0, pl.width, pl.height, quiet | SWP_NOMOVE);
    ShowWindow(frame, MacPlacementShow(show, pl.zoomed));

    int x = ProfileInt("iXposRemote", -1), y = ProfileInt("iYposRemote", -1);
    // If either coordinate is missing, both are worked out anew, which puts the window into the
    // lower right corner: on a screen of 1024 by 768 a window of 90 by 28 goes to 934, 740.
    if (x == -1 || y == -1) {
        RECT r;
        GetWindowRect(s->floating, &r);
        x = GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left);
        y = GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top);
    }
    SetWindowPos(s->floating, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    p.remoteOn = ProfileInt("fRemoteOn", 1) != 0;
    p.closeAfterRun = ProfileInt("fCloseAfterRun", 1) != 0;
}

void SetUpEnvironment() {
    MacroProgram& p = Program();
    p.env.catalogue = &p.catalogue;
    // The text goes through "%s" because it may itself contain a percent sign, which must not be
    // read as a format.
    p.env.report = [](const std::string& text) { _OOPS("%s", text.c_str()); };
    p.env.text = [](int id) {
        const char* text = TextLoad(static_cast<UINT>(id));
        // An absent or empty string-table text is replaced by MacDefaultText, so a message does
        // not come out blank for want of a resource.
        return text && *text ? std::string(text) : MacDefaultText(id);
    };
}

// The frame's start-up after it was created; false when it fails (the
// caller destroys the frame).
bool BuildFrame(HWND frame, int show, const char* commandLine) {
    MacroProgram& p = Program();
    FrameState* s = GetFrameState(frame);
    InsertLaunchMenu(frame, s);
    if (!CreateMdiClient(frame, s)) {
        WindowNotCreated(IDS_CLASS_MDI);
        return false;
    }
    if (!CreateFonts()) return false;
    if (!LoadControls()) return false;
    LoadPictures(p.instance);
    p.accel = LoadAcceleratorsA(p.instance, "MainAccel");
    if (!p.accel) return false;
    if (!CreateToolAndStatus(frame, s)) return false;

    if (!CREATEWORLD(frame, commandLine ? commandLine : "", 0)) return false;
    // MacSaveSettings does nothing while this is false. A start that fails before this point
    // therefore leaves the stored settings alone, instead of writing over them recent files that
    // were not read yet.
    p.world = true;

    ShowWindow(s->toolBar, SW_SHOWNA);
    ShowWindow(s->status, SW_SHOWNA);
    ShowWindow(s->mdiClient, SW_SHOWNA);

    ReadRecentFiles();
    ApplyPlacement(frame, s, show);
    MacFrameUpdateRecentMenu(frame);
    MacToolUpdate(frame);
    UpdateWindow(frame);
    MacStatusTick(frame);
    p.blockStore = std::make_unique<MacroDocument>(p.env);
    return true;
}

}  // namespace

// The one state shared by the functions here and the window procedures, made at the first call. It
// lives until the process ends, so MacShutDown has to reset its fields for another start in the
// same process.
MacroProgram& Program() {
    static MacroProgram program;
    return program;
}

// Answers null for an index out of range and variant 0 when the wanted variant was not loaded,
// which may be null as well. The bitmap stays the program's; a caller must not delete it.
HBITMAP MacPicture(int set, int variant) {
    if (set < 0 || set >= kMacPictureSets || variant < 0 || variant >= kMacPictureVariantCount) return nullptr;
    const MacroProgram& p = Program();
    return p.pictures[set][variant] ? p.pictures[set][variant] : p.pictures[set][0];
}

// True means that another frame exists and this process should end, even if the command line could
// not be made into a hand-over or the other copy did not take it in time.
bool MacHandToRunningInstance(const char* commandLine) {
    HWND other = FindWindowA(kFrameClass, nullptr);
    if (!other) return false;
    if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
    else SetForegroundWindow(other);
    const std::vector<uint8_t> bytes = MacMakeHandOver(commandLine ? commandLine : "");
    if (!bytes.empty()) {
        COPYDATASTRUCT cds = {};
        cds.dwData = kMacHandOverData;
        cds.cbData = static_cast<DWORD>(bytes.size());
        cds.lpData = const_cast<uint8_t*>(bytes.data());
        DWORD_PTR result = 0;
        // WM_COPYDATA has to be sent and not posted: the data is valid for the other process only
        // during the call, and bytes is freed on return. SMTO_ABORTIFHUNG gives up early on a
        // window that has stopped responding.
        SendMessageTimeoutA(other, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                            kHandOverWaitMs, &result);
    }
    return true;
}

bool MacRegisterClasses(HINSTANCE instance) {
    MacroProgram& p = Program();
    WNDCLASSA frame = {};
    frame.lpfnWndProc = MACROFRAMEWNDPROC;
    frame.cbWndExtra = kFrameExtraBytes;
    frame.hInstance = instance;
    frame.hIcon = LoadIconA(instance, "ZMacro");
    frame.lpszMenuName = "MainMenu";
    frame.lpszClassName = kFrameClass;
    if (!Register(frame, IDS_CLASS_FRAME)) return false;

    WNDCLASSA mdi = {};
    // The MDI client class is built on the system's own: its description is copied, its procedure
    // is kept in systemMdiProc, and name, procedure and instance are replaced. The rest, such as
    // the extra window bytes the system procedure needs, must stay as copied.
    if (!GetClassInfoA(nullptr, "MDICLIENT", &mdi)) {
        _OOPS(kClassNotRegistered, TextLoad(IDS_CLASS_MDI));
        return false;
    }
    p.systemMdiProc = mdi.lpfnWndProc;
    mdi.lpfnWndProc = MACROMDIWNDPROC;
    mdi.style |= CS_DBLCLKS;
    mdi.hInstance = instance;
    mdi.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    mdi.lpszClassName = kMdiClass;
    if (!Register(mdi, IDS_CLASS_MDI)) return false;

    WNDCLASSA tool = {};
    tool.lpfnWndProc = MACROTOOLWNDPROC;
    tool.cbWndExtra = kToolExtraBytes;
    tool.hInstance = instance;
    tool.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    tool.lpszClassName = kToolClass;
    if (!Register(tool, IDS_CLASS_TOOLBAR)) return false;

    WNDCLASSA status = tool;
    status.lpfnWndProc = MACROSTATUSWNDPROC;
    status.cbWndExtra = kStatusExtraBytes;
    status.lpszClassName = kStatusClass;
    if (!Register(status, IDS_CLASS_STATUS)) return false;

    WNDCLASSA macro = {};
    macro.style = CS_DBLCLKS;
    macro.lpfnWndProc = MACROWNDPROC;
    macro.cbWndExtra = kMacroExtraBytes;
    macro.hInstance = instance;
    macro.hIcon = LoadIconA(instance, "Macro");
    macro.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    macro.lpszClassName = kMacroClass;
    if (!Register(macro, IDS_CLASS_MACRO)) return false;

    // Starts as a copy of the macro window's class, so it also takes double clicks and has the
    // same cursor; only the fields set below differ. A change to the macro class above therefore
    // reaches this one too.
    WNDCLASSA code = macro;
    code.lpfnWndProc = MACROCODEWNDPROC;
    code.cbWndExtra = kCodeExtraBytes;
    code.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    code.lpszClassName = kCodeClass;
    return Register(code, IDS_CLASS_MACRO);
}

HWND MacStartUp(HINSTANCE instance, int show, const char* commandLine) {
    MacroProgram& p = Program();
    p.instance = instance;
    TextLoadSetInstance(instance);
    SetUpEnvironment();
    p.ctl3d = Ctl3dRegister(instance);
    Ctl3dAutoSubclass(instance);

    HWND frame = CreateWindowExA(0, kFrameClass, TextLoad(IDS_TITLE), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 instance, nullptr);
    if (!frame) {
        WindowNotCreated(IDS_CLASS_FRAME);
        return nullptr;
    }
    // Set before BuildFrame so that code reached from there can find the frame; it is cleared
    // again when the build fails.
    p.frame = frame;
    if (!BuildFrame(frame, show, commandLine)) {
        DestroyWindow(frame);
        p.frame = nullptr;
        return nullptr;
    }
    // The module catalogue (its loader answers 1; a library that fails is left out).
    if (!MacroLoadModules(p.catalogue)) {
        // The frame is still returned: the message loop then meets the WM_QUIT and gives back -1
        // as the exit code, while the caller shuts down in the usual way.
        PostQuitMessage(-1);
        return frame;
    }
    // The DDE service and the suite message; the help stack is there for
    // menus and dialogs.
    for (const auto& [ok, text] : {std::pair{MacroDdeRegister(frame), IDS_DDE_INIT},
                                   std::pair{suitemsg::RegisterMessages(), IDS_SUITE_INIT}}) {
        // Both registrations have already run when the loop begins, since the list is built first;
        // the first failure is the one reported.
        if (ok) continue;
        _OOPS("%s", TextLoad(text));
        PostQuitMessage(-1);
        return frame;
    }
    p.helpStack = CREATEHELPSTACK(frame, kHelpFile);
    // Dialogs and menus run message loops of their own that pass MacMessageLoop by; this hook sees
    // their messages, so F1 works there. It is set for this thread only, which is why no module
    // handle is given.
    if (p.helpStack) p.helpHook = SetWindowsHookExA(WH_MSGFILTER, MACROMSGFILTER, nullptr, GetCurrentThreadId());
    MacRunCommandLine(frame, commandLine);
    return frame;
}

void MacRunCommandLine(HWND frame, const char* commandLine) {
    std::string name;
    const unsigned flags = MacParseCommandLine(commandLine ? commandLine : "", &name);
    if (flags & kCmdNoWindow) return;
    SendMessageA(frame, WM_COMMAND, CMD_WINDOW_OPEN, 0);
    if (name.empty()) return;
    // Sent, not posted, because the pointer is to the local name and must be used before this
    // function returns.
    SendMessageA(frame, kFrameLoadFile, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // Posted, so that playing starts when the message loop next runs, after the file is loaded and
    // the start-up has finished.
    if (flags & kCmdPlay) PostMessageA(frame, WM_COMMAND, CMD_RUN_PLAY, 0);
}

bool MacTranslateMessage(HWND frame, MSG* msg) {
    FrameState* s = GetFrameState(frame);
    // The MDI keys, such as Ctrl+F4, are tried before the program's own accelerators. True means
    // the message is used up and must not be dispatched as well.
    if (s && s->mdiClient && TranslateMDISysAccel(s->mdiClient, msg)) return true;
    HACCEL accel = Program().accel;
    return accel && IsWindow(frame) && TranslateAcceleratorA(frame, accel, msg);
}

int MacMessageLoop(HWND frame) {
    MSG msg;
    // GetMessageA answers 0 for WM_QUIT and -1 for an error; the comparison with 0 ends the loop
    // on both.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (MacTranslateMessage(frame, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

// Needs the frame and the floating window to exist still, because it reads their places. Clearing
// world at the end makes a second call do nothing.
void MacSaveSettings(HWND frame) {
    MacroProgram& p = Program();
    if (!p.world) return;
    KillTimer(frame, 1);
    for (int slot = 0; slot < kMacRecentSlots; ++slot)
        WRITECVNPROFILESTRING(kMacSection, MacRecentKey(slot).c_str(), p.recent[slot].c_str());
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (GetWindowPlacement(frame, &wp)) {
        // The normal position is that of the restored window even while the frame is maximised, so
        // the next start can maximise it and still know the smaller size.
        const RECT& r = wp.rcNormalPosition;
        WRITECVNPROFILEINT(kMacSection, "iIsZoomed", IsZoomed(frame) ? 1 : 0);
        WRITECVNPROFILEINT(kMacSection, "iXpos", r.left);
        WRITECVNPROFILEINT(kMacSection, "iYpos", r.top);
        WRITECVNPROFILEINT(kMacSection, "iWidth", r.right - r.left);
        WRITECVNPROFILEINT(kMacSection, "iHeight", r.bottom - r.top);
    }
    FrameState* s = GetFrameState(frame);
    RECT remote;
    if (s && s->floating && GetWindowRect(s->floating, &remote)) {
        WRITECVNPROFILEINT(kMacSection, "iXposRemote", remote.left);
        WRITECVNPROFILEINT(kMacSection, "iYposRemote", remote.top);
    }
    DESTROYWORLD(frame);
    p.world = false;
}

void MacShutDown(HINSTANCE instance) {
    MacroProgram& p = Program();
    MacroFreeModules(p.catalogue);
    // The hook goes before the help stack, so that no F1 reaches the filter while the help is
    // being taken down.
    if (p.helpHook) UnhookWindowsHookEx(p.helpHook);
    p.helpHook = nullptr;
    if (p.helpStack) DESTROYHELPSTACK(p.helpStack);
    p.helpStack = nullptr;
    if (p.controls) FreeLibrary(p.controls);
    p.controls = nullptr;
    for (auto& set : p.pictures) {
        for (HBITMAP& b : set) {
            if (b) DeleteObject(b);
            b = nullptr;
        }
    }
    for (HFONT& f : p.fonts) {
        if (f) DeleteObject(f);
        f = nullptr;
    }
    p.blockStore.reset();
    if (p.accel) DestroyAcceleratorTable(p.accel);
    p.accel = nullptr;
    if (p.ctl3d) Ctl3dUnregister(instance);
    p.ctl3d = false;
    p.frame = nullptr;
    // Program() outlives the run, so these values are put back for a new start in the same
    // process, just as the handles above are cleared after their release.
    p.recent = {};
    p.untouched = true;
    p.edit.rememberedFunction = 0;
}

int MacWinMain(HINSTANCE instance, LPSTR commandLine, int show) {
    if (MacHandToRunningInstance(commandLine)) return 0;
    // Has to come before the classes are registered, because a failed registration loads its
    // message text. MacStartUp sets the instance again for callers that begin there.
    TextLoadSetInstance(instance);
    if (!MacRegisterClasses(instance)) return -1;
    int result = -1;
    HWND frame = MacStartUp(instance, show, commandLine);
    if (frame) result = MacMessageLoop(frame);
    // Runs after a failed start too, and so releases what BuildFrame had already made.
    MacShutDown(instance);
    return result;
}

}  // namespace zmacro
