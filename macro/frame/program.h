// Program-wide state of the macro manager (one per process) and the entry
// points of its start-up, message loop and shut-down.
#pragma once

#include <windows.h>

#include <memory>

#include "macro/engine/catalogue.h"
#include "macro/engine/document.h"
#include "macro/engine/env.h"
#include "macro/edit/edit.h"
#include "macro/frame/logic/menurules.h"
#include "macro/frame/logic/toolrules.h"
#include "platform/cvnworld.h"

namespace zmacro {

// Window classes, registered in this order.
constexpr char kFrameClass[] = "CvnMacroFrame";
constexpr char kMdiClass[] = "MDICLIENT";      // the program's own copy of the system class
constexpr char kToolClass[] = "CvnMacroTool";
constexpr char kStatusClass[] = "CvnMacroStatus";
constexpr char kMacroClass[] = "CvnMacro";
constexpr char kCodeClass[] = "CvnMacroCode";

constexpr char kHelpFile[] = "ZMACRO.HLP";
constexpr int kToolBarHeight = 28;

enum CodeFont { kFontNormal = 0, kFontBold = 1, kFontCount };

// The world library's launch calls; tests put recorders in their place.
struct MacLaunchCalls {
    HMENU(WINAPI* createMenu)(UINT reserved, UINT program, const LaunchMenuDesc* desc) = CREATELAUNCHMENU;
    BOOL(WINAPI* fromMenu)(UINT reserved, UINT program) = LAUNCHFROMMENU;
    BOOL(WINAPI* fromMenuUser)(int index) = LAUNCHFROMMENUUSER;
};

struct MacroProgram {
    HINSTANCE instance = nullptr;
    HWND frame = nullptr;
    bool ctl3d = false;
    bool world = false;              // attached: CREATEWORLD succeeded, DESTROYWORLD not yet
    HMODULE controls = nullptr;      // cvnctl.dll
    WNDPROC systemMdiProc = nullptr; // of the system's MDI client class
    HACCEL accel = nullptr;          // "MainAccel"
    HFONT fonts[kFontCount] = {};
    TEXTMETRICA metrics = {};        // of the normal code font on the screen
    int clockWidth = 0;
    int statusHeight = 0;
    HBITMAP pictures[kMacPictureSets][kMacPictureVariantCount] = {};
    MacRecentList recent;
    bool remoteOn = true;
    bool closeAfterRun = true;
    HANDLE helpStack = nullptr;
    HHOOK helpHook = nullptr;        // the F1 message filter of the frame's thread
    bool showingHelp = false;        // help for F1 is being shown (once at a time)
    MacroCatalogue catalogue;
    MacroEnv env;
    std::unique_ptr<MacroDocument> blockStore;
    bool untouched = true;           // cleared by New, Open, Save, Save as and line edits
    MacLaunchCalls launch;
    MacEditShared edit;              // the statement editor's and printing's
};

MacroProgram& Program();

extern "C" LRESULT CALLBACK MACROMDIWNDPROC(HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
// F1 inside the program's dialogs and menus: posts kFrameShowHelp to the
// frame and swallows the key; every other message goes on.
extern "C" LRESULT CALLBACK MACROMSGFILTER(int code, WPARAM wParam, LPARAM lParam);

// Start-up and shut-down.
int MacWinMain(HINSTANCE instance, LPSTR commandLine, int show);
// Hands the command line to a running instance; true when one was found.
bool MacHandToRunningInstance(const char* commandLine);
bool MacRegisterClasses(HINSTANCE instance);
HWND MacStartUp(HINSTANCE instance, int show, const char* commandLine);
void MacRunCommandLine(HWND frame, const char* commandLine);
int MacMessageLoop(HWND frame);
// The message loop's filters (the MDI system-menu keys, then "MainAccel");
// true when one took the message.
bool MacTranslateMessage(HWND frame, MSG* msg);
// Writes the recent files and the placement keys and leaves the world;
// once (a second call finds the world left and does nothing).
void MacSaveSettings(HWND frame);
void MacShutDown(HINSTANCE instance);

// The bitmap of a picture set and variant (a missing variant: the normal one).
HBITMAP MacPicture(int set, int variant);

}  // namespace zmacro
