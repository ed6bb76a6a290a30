// The contact program's MDI frame (class CvnCardFrame): its state, the
// window procedure and the services other parts of the program call on it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace contact {

// Window slots of the frame (pointer-sized).
constexpr int kFrameStateSlot = 0;                    // FrameState*
constexpr int kFrameHiddenSlot = sizeof(LONG_PTR);    // 1: hidden instead of closed
constexpr int kFrameExtraBytes = 2 * sizeof(LONG_PTR);

// Kind of an MDI child, in the child's kind slot.
constexpr int kChildKindSlot = 0;

struct FrameState {
    HWND mdiClient = nullptr;
    HWND shownToolbar = nullptr;  // one of toolbars[]
    HWND launchBar = nullptr;
    HWND tabStrip = nullptr;      // database tab strip
    HWND statusBar = nullptr;
    HWND statusPanel = nullptr;   // status panel
    HWND progress = nullptr;      // progress window of the frame
    HWND dockStatus = nullptr;    // docking status window while a dock runs
    HMENU macroPopup = nullptr;
    HMENU cardPopup = nullptr;    // also the MDI window menu
    HMENU helpPopup = nullptr;
    HMENU bars[4] = {};           // by MenuSet: card view, card edit, notepad, history
    HMENU launchPopup = nullptr;
    uint16_t flags = 0;           // kFrameStarted ...
    HWND toolbars[4] = {};        // card view, card edit, notepad, history
    int statusHeight = 0;         // what the status bar reported
    bool menuHelpPushed = false;  // a menu item's help context is on the stack
    bool shutDown = false;        // FrameShutDown ran
    HWND enumCursor = nullptr;    // the card enumeration's place
    int32_t groupRecords = 0;     // the counts of the last group operation
    int32_t groupContacts = 0;
    bool groupEditAsked = false;  // the group edit running was started from the menu
    bool dockingPreferencesOpen = false;  // opened for the docking window
};

constexpr uint16_t kFrameStarted = 0x0001;

FrameState* GetFrameState(HWND frame);

extern "C" LRESULT CALLBACK CARDFRAMEWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam);

// Frame messages of the program's own.
constexpr UINT kFrameShowHelp = WM_USER + 8;

void FrameClose(HWND frame);
void FrameShutDown(HWND frame);
void FrameLayout(HWND frame, int width, int height);
// FrameLayout for the client size, the bars shown or hidden by the settings,
// then the frame's children repainted.
void FrameRelayout(HWND frame);
HWND FrameGetActiveChild(HWND frame);
int FrameChildKind(HWND child);

// Menus (menus.cpp).
void FrameUpdateMenus(HWND frame);
void FrameApplyMacroRights(HWND frame);
bool FrameCommandEnabled(HWND frame, UINT command);

// Window place (placement.cpp).
void FrameShowAtSavedPlace(HWND frame, int show);
void FrameWritePlacement(HWND frame);

}  // namespace contact
