// Start-up, message loop and the last steps of the contact program.
#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <cstring>

#include "common/storekeysetting.h"
#include "common/suitemsg.h"
#include "common/textload.h"
#include "contact/automation/service.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/cardlist.h"
#include "contact/card/docking.h"
#include "contact/card/frame.h"
#include "contact/card/frameutil.h"
#include "contact/card/historywnd.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/statuspanel.h"
#include "contact/card/settings.h"
#include "contact/card/suite.h"
#include "contact/card/toolbars.h"
#include "contact/records/records.h"
#include "contact/notes/notes.h"
#include "controls/cvnctl.h"
#include "platform/ctl3d.h"
#include "platform/cvndb.h"
#include "platform/cvnmacro.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Takes the program from its first call to its exit code. ContactWinMain brings a running instance
// forward if there is one; otherwise it registers the window classes, builds the frame, runs the
// message loop and releases what was acquired. BuildFrame works in a fixed order, as later steps
// use earlier ones: fonts before the bars, the engine's settings before a database opens, the
// world before the user's rights and the saved cards. The parts share the one object behind
// Program(). FrameExitInstance also runs after a failed build, so it allows for handles that were
// never created.
constexpr char kSection[] = "Contact Manager";

// RegisterContactClasses fills this from the system's MDICLIENT class. CARDMDIWNDPROC calls
// through it for each message, so it must be set before the client window is created.
WNDPROC g_systemMdiProc = nullptr;

// The menu and accelerator names run in parallel: one index picks a bar and its key table, and
// kSetCardView is used with both.
const char* const kMenuNames[4] = {"MainMenu", "CardEditMenu", "NoteMenu", "HistoryMenu"};
const char* const kAccelNames[4] = {"MainAccel", "CardEditAccel", "NoteAccel", "HistoryAccel"};
// LoadIndicators appends the state number, so the bitmaps of the first set are named ITAG0, ITAG1
// and so on.
const char* const kIndicatorNames[kIndicatorSets] = {"ITAG",  "IUTAG", "ITLINK",    "ISLIST",
                                                     "INREC", "IPREC", "IFIELDBMP", "IDATEBMP"};

void ShowWindowNotCreated(UINT classText) {
    _OOPS(TextLoad(IDS_WINDOW_NOT_CREATED), TextLoad(classText));
}

// The program directory: the folder of this program's file.
bool ProgramFolder(char* out, size_t size) {
    DWORD n = GetModuleFileNameA(nullptr, out, static_cast<DWORD>(size));
    // GetModuleFileName returns the buffer size when it had to cut the path, so n >= size means a
    // truncated name that cannot be used.
    if (n == 0 || n >= size) return false;
    char* slash = std::strrchr(out, '\\');
    if (!slash) return false;
    // Cuts behind the last backslash and keeps it: C:\Apps\prog.exe becomes C:\Apps\, to which a
    // file name can be appended directly.
    slash[1] = 0;
    return true;
}

// The database engine's settings for every database this program opens:
// the language tables of the program directory and the installation's
// store key. A key the engine refuses fails start-up: databases opened
// with another key would not read. The installation's iSyncWrites (1)
// makes every commit flush its files.
bool ApplyDatabaseSettings() {
    char dir[MAX_PATH];
    if (!ProgramFolder(dir, sizeof dir)) return false;
    dir[std::strlen(dir) - 1] = 0;  // without the trailing backslash
    std::string key;
    // The engine is asked only when the key could be read; both failures lead to the same message.
    if (!storekey::ReadSetting(key) || SET_DBSETTINGS(dir, key.c_str()) != cvndb::kDbOk) {
        _OOPS("The setting %s is not a valid store key (at most 15 characters).", storekey::kSettingName);
        return false;
    }
    // Only the value 1 turns the flushing on; a missing key or another number leaves it off.
    SET_DBSYNCWRITES(GETCVNPROFILEINT("Installation", "iSyncWrites", 0) == 1 ? 1 : 0);
    return true;
}

HFONT MakeFont(const char* face, int height, int weight) {
    LOGFONTA lf = {};
    // A positive lfHeight asks for the height of the character cell in device units, not for a
    // point size, so a setting of 10 means a cell about 10 pixels high on the screen.
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Cuts a longer face name to 31 characters and always ends it with a zero.
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

bool CreateFontsAndColours() {
    ContactProgram& p = Program();
    char face[LF_FACESIZE], noteFace[LF_FACESIZE];
    GETCVNPROFILESTRING(kSection, "sFontName", "HELV", face, sizeof face);
    GETCVNPROFILESTRING(kSection, "sNoteFontName", "HELV", noteFace, sizeof noteFace);
    int size = GETCVNPROFILEINT(kSection, "nFontSize", 10);
    int noteSize = GETCVNPROFILEINT(kSection, "nNoteFontSize", 10);
    for (int i = kFontA; i <= kFontC; ++i) p.fonts[i] = MakeFont(face, size, FW_NORMAL);
    p.fonts[kFontD] = MakeFont(noteFace, noteSize, FW_BOLD);
    HDC dc = GetDC(nullptr);
    if (!dc) return false;
    bool ok = true;
    for (int i = 0; i < kFontCount; ++i) {
        if (!p.fonts[i]) {
            // The loop goes on after a missing font so that the screen DC is still released below.
            // The fonts that were made stay in the program object for FrameExitInstance to delete.
            ok = false;
            continue;
        }
        HGDIOBJ old = SelectObject(dc, p.fonts[i]);
        GetTextMetricsA(dc, &p.metrics[i]);
        if (i == kFontC) {
            static const char kSample[] = "XXXXX 00/00/0000  00:00XX";
            SIZE extent = {};
            // The sample is measured while its own font is selected; the length leaves out the
            // terminating zero.
            GetTextExtentPoint32A(dc, kSample, sizeof kSample - 1, &extent);
            p.sampleWidth = extent.cx;
        }
        // The DC must not keep a font of the program selected when it is released, since a font
        // cannot properly be deleted while selected.
        SelectObject(dc, old);
    }
    ReleaseDC(nullptr, dc);
    if (!ok) return false;

    for (int i = 0; i < kColourCount; ++i) {
        char text[64];
        GETCVNPROFILESTRING(kSection, kColourKeys[i].key, kColourDefaultText, text, sizeof text);
        Rgb c = ParseColour(text, kColourKeys[i].fallback);
        p.colours[i] = RGB(c.red, c.green, c.blue);
    }
    p.cardBrush = CreateSolidBrush(p.colours[kClrCardBack]);
    return p.cardBrush != nullptr;
}

void LoadIndicators(HINSTANCE instance) {
    ContactProgram& p = Program();
    for (int s = 0; s < kIndicatorSets; ++s) {
        for (int state = 0; state < kIndicatorStates; ++state) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%d", kIndicatorNames[s], state);
            // A bitmap that is not in the resources stays null without failing start-up;
            // IndicatorBitmap makes up for it.
            p.indicators[s][state] = LoadBitmapA(instance, name);
        }
    }
    p.singleIndicators[0] = LoadBitmapA(instance, "SLTAG");
    p.singleIndicators[1] = LoadBitmapA(instance, "SLUTAG");
}

}  // namespace

HBITMAP IndicatorBitmap(int set, int state) {
    ContactProgram& p = Program();
    if (set < 0 || set >= kIndicatorSets || state < 0 || state >= kIndicatorStates) return nullptr;
    // A state without its own bitmap falls back to state 0 of the set, which can be null as well.
    // The program keeps the handle and deletes it at exit, so callers must not.
    return p.indicators[set][state] ? p.indicators[set][state] : p.indicators[set][0];
}

namespace {

bool CreateStatusBar(HWND frame, FrameState* s) {
    ContactProgram& p = Program();
    // For a child window the menu argument carries its control identifier. The size is zero until
    // BuildFrame lays the bars out.
    s->statusBar = CreateWindowExA(0, STATUSBAR_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0,
                                   0, frame, reinterpret_cast<HMENU>(ID_STATUSBAR), p.instance, nullptr);
    if (!s->statusBar) return false;
    SendMessageA(s->statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(p.fonts[kFontC]), FALSE);
    // One text pane: the menu help and the bars' help texts.
    StatusPaneDesc pane = {};
    pane.flags = STBF_TEXT | STBF_HLEFT | STBF_VCENTRE;
    SendMessageA(s->statusBar, STB_SETPANES, 1, reinterpret_cast<LPARAM>(&pane));
    // The height is asked for after the font and the pane are set, so that the answer can take
    // them into account.
    s->statusHeight = static_cast<int>(SendMessageA(s->statusBar, STB_GETHEIGHT, 0, 0));
    return true;
}

void BuildOemTables() {
    ContactProgram& p = Program();
    // Both tables start with each entry equal to its index and are then converted in place, so
    // oemToAnsi[c] ends up as the ANSI character for OEM byte c. The counted conversions are
    // needed because entry 0 is a zero byte, which would end a string conversion at once.
    for (int i = 0; i < 256; ++i) p.oemToAnsi[i] = p.ansiToOem[i] = static_cast<unsigned char>(i);
    OemToCharBuffA(reinterpret_cast<LPCSTR>(p.oemToAnsi), reinterpret_cast<LPSTR>(p.oemToAnsi), 256);
    CharToOemBuffA(reinterpret_cast<LPCSTR>(p.ansiToOem), reinterpret_cast<LPSTR>(p.ansiToOem), 256);
}

// The frame's start-up steps; false fails start-up (the frame is destroyed
// by the caller).
bool BuildFrame(HWND frame, int show, LPCSTR commandLine) {
    ContactProgram& p = Program();
    HINSTANCE instance = p.instance;
    FrameState* s = GetFrameState(frame);

    // Menus: the three shared pop-ups and the four bars.
    s->macroPopup = LoadMenuA(instance, "MacroMenu");
    s->cardPopup = LoadMenuA(instance, "CardMenu");
    s->helpPopup = LoadMenuA(instance, "HelpMenu");
    for (int i = 0; i < 4; ++i) s->bars[i] = LoadMenuA(instance, kMenuNames[i]);
    if (!s->macroPopup || !s->cardPopup || !s->helpPopup) return false;
    for (HMENU bar : s->bars)
        if (!bar) return false;

    s->launchPopup = FrameCreateLaunchMenu();
    if (!s->launchPopup) return false;
    // Appended before the shared pop-ups, so that in the card view bar it stands in front of them.
    AppendMenuA(s->bars[kSetCardView], MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(s->launchPopup),
                TextLoad(IDS_MENU_OTHER));
    for (HMENU bar : s->bars) {
        AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(s->macroPopup), TextLoad(IDS_MENU_MACRO));
        AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(s->cardPopup), TextLoad(IDS_MENU_CARD));
        AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(s->helpPopup), TextLoad(IDS_MENU_HELP));
    }

    // MDI client.
    CLIENTCREATESTRUCT ccs = {};
    // The MDI client adds the list of open children to this pop-up and numbers them upwards from
    // ID_FIRST_MDI_CHILD, so command identifiers must stay clear of that range.
    ccs.hWindowMenu = s->cardPopup;
    ccs.idFirstChild = ID_FIRST_MDI_CHILD;
    s->mdiClient = CreateWindowExA(0, kMdiClass, nullptr,
                                   WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | MDIS_ALLCHILDSTYLES, 0, 0, 0, 0,
                                   frame, nullptr, instance, &ccs);
    if (!s->mdiClient) {
        ShowWindowNotCreated(IDS_CLASS_MDI);
        return false;
    }

    // Must come before CreateStatusBar, which sends one of these fonts to the bar.
    if (!CreateFontsAndColours()) return false;
    p.noteTabStop = GETCVNPROFILEINT(kSection, "nNoteTabstop", 8);
    p.confirmDragField = GETCVNPROFILEINT(kSection, "iConfirmDragField", 0);
    // Has to succeed before FrameReopenCards opens the first database.
    if (!ApplyDatabaseSettings()) return false;

    // The controls library, from the program directory only.
    char path[MAX_PATH];
    // The size of the literal includes its terminating zero, 11 bytes in all, so in a buffer of
    // 260 the folder may have up to 249 characters.
    if (ProgramFolder(path, sizeof path) && std::strlen(path) + sizeof "cvnctl.dll" <= sizeof path) {
        std::strcat(path, "cvnctl.dll");
        p.controls = LoadLibraryA(path);
    }
    if (!p.controls) {
        _OOPS(TextLoad(IDS_LIBRARY_NOT_LOADED), static_cast<int>(GetLastError()));
        return false;
    }
    // Entered as in use, so FreeOwnLibrary refuses to free it and it stays loaded until
    // FrameExitInstance.
    p.loaded.push_back({p.controls, true});

    LoadIndicators(instance);
    p.dragCursors[0] = LoadCursorA(instance, "FCOPY");
    p.dragCursors[1] = LoadCursorA(instance, "FMOVE");
    for (int i = 0; i < 4; ++i) {
        p.accels[i] = LoadAcceleratorsA(instance, kAccelNames[i]);
        if (!p.accels[i]) return false;
    }
    // Starts with the key table of the card view, to match the menu bar set further down.
    p.accel = p.accels[kSetCardView];

    for (int i = 0; i < 4; ++i) {
        s->toolbars[i] = FrameCreateMacroToolbar(frame);
        if (!s->toolbars[i]) return false;
    }
    s->shownToolbar = s->toolbars[0];
    ShowWindow(s->shownToolbar, p.settings.toolBar ? SW_SHOWNA : SW_HIDE);

    s->launchBar = FrameCreateLaunchBar(frame);
    if (!s->launchBar) return false;

    if (!CreateStatusBar(frame, s)) {
        ShowWindowNotCreated(IDS_WINDOW_STATUS);
        return false;
    }
    s->tabStrip = CardListCreate(frame);
    if (!s->tabStrip) {
        ShowWindowNotCreated(IDS_CLASS_CARDLIST);
        return false;
    }
    if (!StatusPanelCreate(frame)) {
        ShowWindowNotCreated(IDS_WINDOW_PANEL);
        return false;
    }

    SetMenu(frame, s->bars[kSetCardView]);
    s->flags |= kFrameStarted;
    SettingsReadView(frame);
    SettingsReadDocking(frame);

    // The current user and the rights are asked for only after this has succeeded.
    if (!CREATEWORLD(frame, commandLine ? commandLine : "", 1)) return false;
    p.world = true;
    UserRightsRecord rights = {};
    // The rights start at zero and stay so when the lookup fails, so a failure grants none.
    p.rights = {};
    if (USER_RIGHTS(CURRENT_USER(), &rights))
        for (int i = 0; i < CVNWORLD_RIGHTS_WORDS; ++i) p.rights[i] = rights.words[i];
    p.userKeyword = FrameFormatUserName();
    StatusPanelRefresh(frame, kPanelAppointments | kPanelAlarm | kPanelTasks | kPanelMail);

    FrameUpdateMenus(frame);
    FrameSetTitle(frame);

    ShowWindow(s->statusBar, p.settings.statusBar ? SW_SHOWNA : SW_HIDE);
    ShowWindow(s->launchBar, SW_SHOWNA);
    ShowWindow(s->tabStrip, p.settings.cardList ? SW_SHOWNA : SW_HIDE);
    ShowWindow(s->mdiClient, SW_SHOWNA);
    FrameShowAtSavedPlace(frame, show);
    // The bars stand now: lay them out for the size the frame got.
    RECT area;
    GetClientRect(frame, &area);
    FrameLayout(frame, area.right, area.bottom);
    UpdateWindow(frame);

    // Neither a missing DDE server nor missing global messages stop the start; the user is told
    // and the program runs on.
    if (!DdeServerStart(frame)) _OOPS(TextLoad(IDS_NO_DDE));
    if (!FrameRegisterMessages(frame)) _OOPS(TextLoad(IDS_NO_GLOBAL_MESSAGE));

    FrameOpenLinkStore();
    ClipRegisterFormats();
    FrameCreateHelp(frame);
    BuildOemTables();
    FrameAnnounceStart(frame);
    FrameReadMacroToolbars(frame);

    // The cards of the last session; without one the database selection
    // comes up once the frame runs.
    if (FrameReopenCards(frame) == 0) PostMessageA(frame, WM_COMMAND, CMD_CARD_OPEN, 0);
    // There may be no active child at all; CardIsCardWindow answers false for null, which covers
    // that case.
    if (HWND card = FrameGetActiveChild(frame); CardIsCardWindow(card)) {
        DdeAdviseFieldChange(card, -1);
        DdeAdviseFieldNames(card, -1);
        DdeAdviseDatabase(card);
    }

    // The menus were first set up before there were cards; now they have to reflect the reopened
    // ones.
    FrameUpdateMenus(frame);
    GETDATECHARS(p.dateChars);
    // Set as the very last step, so code that tests it does not take a half-built frame for a
    // running one.
    p.ready = true;
    return true;
}

}  // namespace

ContactProgram& Program() {
    // Built at the first call and living until the process ends, so it does not depend on the
    // order in which other static objects are constructed.
    static ContactProgram program;
    return program;
}

extern "C" LRESULT CALLBACK CARDMDIWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Mouse input of the client (a card's hold and drag capture it) goes to
    // the card code first.
    switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK: {
        // Asks the system procedure directly, so the question does not pass through this procedure
        // again.
        HWND active = reinterpret_cast<HWND>(CallWindowProcA(g_systemMdiProc, hwnd, WM_MDIGETACTIVE, 0, 0));
        // The coordinates must be read as signed: with the mouse captured, a point left of or
        // above the client is negative, and -5 taken as an unsigned word would become 65531.
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (msg == WM_MOUSEMOVE) CardClientMouseMove(hwnd, active, wParam, pt);
        else if (msg == WM_LBUTTONUP) CardClientLeftUp(hwnd, active, wParam, pt);
        else if (msg == WM_RBUTTONUP) CardClientRightUp(hwnd, active, wParam, pt);
        else CardClientDoubleClick(hwnd, active, wParam, pt);
        // Leaves the switch without returning, so the system procedure still gets the message
        // after the card code.
        break;
    }
    default: break;
    }
    return CallWindowProcA(g_systemMdiProc, hwnd, msg, wParam, lParam);
}

bool RegisterContactClasses(HINSTANCE instance) {
    WNDCLASSA frame = {};
    frame.lpfnWndProc = CARDFRAMEWNDPROC;
    frame.cbWndExtra = kFrameExtraBytes;
    frame.hInstance = instance;
    frame.hIcon = LoadIconA(instance, "ZCard");
    frame.lpszClassName = kFrameClass;
    if (!RegisterClassA(&frame)) {
        _OOPS(TextLoad(IDS_CLASS_NOT_REGISTERED), TextLoad(IDS_CLASS_FRAME));
        return false;
    }
    WNDCLASSA mdi = {};
    // The system class is copied as a whole, including its extra window bytes, which its procedure
    // relies on; only what differs is changed below.
    if (!GetClassInfoA(nullptr, "MDICLIENT", &mdi)) {
        _OOPS(TextLoad(IDS_CLASS_NOT_REGISTERED), TextLoad(IDS_CLASS_MDI));
        return false;
    }
    g_systemMdiProc = mdi.lpfnWndProc;
    mdi.lpfnWndProc = CARDMDIWNDPROC;
    // Without this style Windows sends no double-click messages, and CARDMDIWNDPROC would not see
    // one.
    mdi.style |= CS_DBLCLKS;
    mdi.hInstance = instance;
    // With no class cursor Windows does not put an arrow back at each mouse move, so a cursor set
    // by the card code can stay.
    mdi.hCursor = nullptr;
    mdi.lpszClassName = kMdiClass;
    if (!RegisterClassA(&mdi)) {
        _OOPS(TextLoad(IDS_CLASS_NOT_REGISTERED), TextLoad(IDS_CLASS_MDI));
        return false;
    }
    WNDCLASSA list = {};
    list.lpfnWndProc = CARDLISTWNDPROC;
    list.cbWndExtra = sizeof(LONG_PTR);
    list.hInstance = instance;
    list.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    list.lpszClassName = kCardListClass;
    if (!RegisterClassA(&list)) {
        _OOPS(TextLoad(IDS_CLASS_NOT_REGISTERED), TextLoad(IDS_CLASS_CARDLIST));
        return false;
    }
    // Both kinds of card run the same window procedure and differ only in class name, icon and
    // cursor. CardIsPlainCard and CardIsSpecialCard tell them apart by that class name.
    const struct {
        const char* name;
        const char* icon;
        bool arrow;
    } cards[] = {{kCardClass, "Card", false}, {kSpecialCardClass, "CardSpec", true}};
    for (const auto& c : cards) {
        WNDCLASSA card = {};
        card.style = CS_DBLCLKS;
        card.lpfnWndProc = CARDWNDPROC;
        card.cbWndExtra = kCardExtraBytes;
        card.hInstance = instance;
        card.hIcon = LoadIconA(instance, c.icon);
        card.hCursor = c.arrow ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
        card.lpszClassName = c.name;
        if (!RegisterClassA(&card)) {
            _OOPS(TextLoad(IDS_CLASS_NOT_REGISTERED), TextLoad(IDS_CLASS_CARD));
            return false;
        }
    }
    if (!RegisterStatusPanelClass(instance)) {
        _OOPS(TextLoad(IDS_CLASS_NOT_REGISTERED), TextLoad(IDS_WINDOW_PANEL));
        return false;
    }
    if (!RegisterNoteClasses(instance)) {
        _OOPS(TextLoad(IDS_CLASS_NOT_REGISTERED), "Notepad");
        return false;
    }
    if (!RegisterHistoryClasses(instance)) {
        _OOPS(TextLoad(IDS_CLASS_NOT_REGISTERED), "History");
        return false;
    }
    return true;
}

bool ActivatePreviousInstance() {
    HWND other = FindWindowA(kFrameClass, nullptr);
    if (!other) return false;
    // A frame that has hidden itself is shown and enabled first, as otherwise the user could not
    // work with it.
    if (GetWindowLongPtrA(other, kFrameHiddenSlot)) {
        ShowWindow(other, SW_SHOW);
        EnableWindow(other, TRUE);
    }
    // Restoring an icon activates the window as well, so the foreground call is needed only for
    // one that is not minimised.
    if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
    else SetForegroundWindow(other);
    return true;
}

HWND FrameInitInstance(HINSTANCE instance, int show, LPCSTR commandLine) {
    ContactProgram& p = Program();
    // Both must be set before the first text or window: the title comes from the resources, and
    // BuildFrame takes the instance from the program object.
    p.instance = instance;
    TextLoadSetInstance(instance);
    p.ctl3d = Ctl3dRegister(instance);
    Ctl3dAutoSubclass(instance);

    HWND frame = CreateWindowExA(0, kFrameClass, TextLoad(IDS_TITLE), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 instance, nullptr);
    if (!frame) {
        ShowWindowNotCreated(IDS_CLASS_FRAME);
        return nullptr;
    }
    // Set before BuildFrame, so code that runs during the build can already find the frame through
    // the program object; it is taken back if the build fails.
    p.frame = frame;
    if (!BuildFrame(frame, show, commandLine)) {
        DestroyWindow(frame);
        p.frame = nullptr;
        return nullptr;
    }
    return frame;
}

void FrameTranslateMessage(HWND frame, MSG* msg) {
    // Offers the message to one handler after another; the first that takes it ends the chain, and
    // only an unclaimed message is dispatched. The order decides who wins when two want the same
    // key.
    if (NoteToolsTranslateMessage(msg)) return;
    FrameState* s = GetFrameState(frame);
    if (s) {
        if (msg->message == WM_KEYDOWN && s->shownToolbar &&
            ISMACROQUICKKEY(s->shownToolbar, static_cast<UINT>(msg->wParam)))
            return;
        // The MDI keys such as Ctrl+F4 and Ctrl+F6 are tried before the program's own table, so an
        // accelerator on one of them would not be reached while the client handles it.
        if (s->mdiClient && TranslateMDISysAccel(s->mdiClient, msg)) return;
        // Comes before the accelerators, so that the key that stops a macro is not first taken as
        // a command.
        if (FrameTranslateMacroStopKey(frame, Program().accel, msg)) return;
        if (Program().accel && TranslateAcceleratorA(frame, Program().accel, msg)) return;
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
}

int FrameMessageLoop(HWND frame) {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) FrameTranslateMessage(frame, &msg);
    // The loop ends at WM_QUIT, where GetMessage gives 0, and also on an error, where it gives -1.
    // After WM_QUIT, wParam holds the exit code that was posted.
    return static_cast<int>(msg.wParam);
}

void FrameExitInstance(HINSTANCE instance) {
    ContactProgram& p = Program();
    // Cleared first, so that nothing called during the steps below takes the program for a running
    // one.
    p.ready = false;
    p.frame = nullptr;
    p.playing = p.recording = false;
    p.macroEditCard = nullptr;
    NoteToolsFree();
    p.userKeyword.clear();
    FrameCloseLinkStore();
    DdeServerStop();
    FrameEndDdeClient();
    FrameDestroyHelp();
    // Frees every loaded library, also those marked in use, which FreeOwnLibrary would refuse.
    for (ContactProgram::Loaded& l : p.loaded) FreeLibrary(l.module);
    p.loaded.clear();
    p.controls = nullptr;
    for (auto& set : p.indicators)
        for (HBITMAP& b : set) {
            if (b) DeleteObject(b);
            // Handles are set to null after their deletion, so none is deleted twice or handed out
            // again.
            b = nullptr;
        }
    for (HBITMAP& b : p.singleIndicators) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
    for (HFONT& f : p.fonts) {
        if (f) DeleteObject(f);
        f = nullptr;
    }
    if (p.cardBrush) DeleteObject(p.cardBrush);
    p.cardBrush = nullptr;
    for (HCURSOR& c : p.dragCursors) c = nullptr;  // shared resource cursors
    for (HACCEL& a : p.accels) {
        if (a) DestroyAcceleratorTable(a);
        a = nullptr;
    }
    p.accel = nullptr;
    DdeFreeServiceBlocks();
    if (p.ctl3d) Ctl3dUnregister(instance);
    p.ctl3d = false;
}

// True only when the library was on the list and not in use. A module that was not loaded through
// the list is left alone, as is one still in use.
bool FreeOwnLibrary(HMODULE module) {
    ContactProgram& p = Program();
    for (size_t i = 0; i < p.loaded.size(); ++i) {
        if (p.loaded[i].module != module) continue;
        if (p.loaded[i].inUse) return false;
        // A macro call the library took is answered as failed, never left waiting.
        if (p.loaded[i].call) MacroAnswerLater(p.loaded[i].call, 2);
        FreeLibrary(module);
        // Erasing inside the loop does no harm because the function returns before the shifted
        // index would be used.
        p.loaded.erase(p.loaded.begin() + static_cast<ptrdiff_t>(i));
        return true;
    }
    return false;
}

int ContactWinMain(HINSTANCE instance, LPSTR commandLine, int show) {
    if (ActivatePreviousInstance()) return 0;
    // Needed this early because a class that fails to register is reported with texts from the
    // resources.
    TextLoadSetInstance(instance);
    if (!RegisterContactClasses(instance)) return -1;
    // Stays -1 when no frame came up; otherwise it becomes the exit code of the message loop.
    int result = -1;
    HWND frame = FrameInitInstance(instance, show, commandLine);
    if (frame) result = FrameMessageLoop(frame);
    // Runs in both cases, since a build that failed midway may already have made fonts or loaded
    // libraries.
    FrameExitInstance(instance);
    return result;
}

}  // namespace contact
