// The mail program's MDI frame (class ZmailWClass): its state, its private
// messages, the child messages it sends, and the operations every mail
// window calls on it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "controls/cvnctl_statusbar.h"
#include "mail/logic/settings.h"
#include "mail/print.h"
#include "platform/cvnmail.h"

namespace zmail {

// Frame private messages.
enum FrameMessage : UINT {
    kFrameDeferredStart = 1055,
    kFrameGetMailbox = 1061,
    kFrameGetInbox = 1063,
    kFrameGetOutbox = 1064,
    kFrameRelayChange = 1068,   // lParam a change notice, passed to every top-level child
    kFrameShowHelp = 1069,      // from the F1 filter
    kFrameCheckView = 1071,     // wParam 1 Inbox, 2 Outbox; lParam the view command
    kFrameRelay = 1072,
    kFrameGetContext = 1073,
    kFrameStartDrag = 1074,     // wParam source, lParam the point (frame client coordinates)
    kFrameDragCursor = 1076,
    kFrameLauncherWord = 1078,  // lParam a word
    kFrameMacroRequest = 1079,
    kFrameCommandString = 1080,
    kFrameGetHelpStack = 1083,
    kFrameDragCopyCursor = 1085,  // wParam source, lParam copy flag
    kFrameFindFolderWindow = 1087,
    kFrameOpenHandedItem = 1092,  // wParam a global block
    kFramePreferences = 1093,     // lParam the start page
    kFrameDock = 1094,            // lParam MAKELONG(option word, requester)
    kFrameUndock = 1095,
    kFrameAccelerator = 1100,     // wParam the accelerator kind
};

// Messages the frame sends to its children.
enum ChildMessage : UINT {
    kChildOpenFolder = 1056,    // wParam folder, lParam record: the window's folder, filled
    kChildKeepFolder = 1057,    // the same, kept without filling
    kChildModifyFolder = 1058,
    kChildDeleteKey = 1059,     // lParam a key text
    kChildType = 1060,          // MailWindowType
    kChildFocusMove = 1062,
    kChildNextKey = 1065,
    kChildPreviousKey = 1066,
    kChildRefresh = 1067,
    kChildChange = 1068,
    kChildSortCommand = 1070,
    kChildRelay = 1072,
    kChildDrop = 1075,          // wParam target, lParam copy flag
    kChildFolderRecord = 1077,
    kChildMacro = 1079,         // wParam request type, lParam the block
    kChildKind = 1081,          // MailWindowKind
    kChildFolder = 1084,        // the window's open folder
    kChildEditPossible = 1086,  // wParam the Edit command
    kChildShowsFolder = 1087,
    kChildCommand = 1088,       // wParam command id, lParam argument text
    kChildWindowList = 1089,    // wParam the slot; answers the next free slot
    kChildHeld = 1090,          // 1 while a run holds the window
    kChildHelpContext = 1091,
    kChildDestroy = 1093,       // wParam 1: put off while held, 0: refused (or while asking); 1 when destroyed
    kChildMayClose = 1096,
    kChildSendQueued = 1097,
    kChildChecking = 1098,
    kChildShowsPhone = 1099,
};

// MailWindowType (child message 1060) and MailWindowKind (1081).
enum MailWindowType : int { kTypeInbox = 1, kTypeOutbox = 2, kTypeFolder = 3, kTypeItem = 4 };
enum MailWindowKind : int {
    kKindInbox = 1,
    kKindOutbox = 2,
    kKindFolderList = 3,
    kKindInboxItem = 4,
    kKindOutboxItem = 5,
    kKindFolderItem = 6,
    kKindComposing = 7,
    kKindMergeNote = 8,
};

// The four panes of the status bar.
enum StatusPane : int { kPaneClock = 0, kPaneCount = 1, kPaneMail = 2, kPaneMessage = 3, kPanes = 4 };
// Flags for the mail pane: its pictures run, or it is hidden.
constexpr uint32_t kMailPaneRunning = 260;  // 0x104
constexpr uint32_t kMailPaneIdle = 516;     // 0x204

// An interface pop-up the mail library supplies.
struct InterfaceMenuBlock {
    HMAILBOX mailbox = 0;
    HMENU popup = nullptr;
    int number = 0;  // its position and the thousands of its command ids
};

struct MailFrameState {
    HMAILBOX mailbox = 0;
    HCURSOR copyCursor = nullptr, moveCursor = nullptr;
    HWND statusBar = nullptr;
    int statusHeight = 0;
    HWND macroToolbar = nullptr;
    HWND launchBar = nullptr;
    int launchBarWidth = 0;
    int toolbarHeight = 0;
    HFONT statusFont = nullptr;
    HWND inbox = nullptr, outbox = nullptr;
    HWND mdiClient = nullptr;
    HMENU menuBar = nullptr;
    HMENU launchPopup = nullptr;
    MailSettings settings;
    bool prefsOpen = false;
    HFONT itemFont = nullptr;
    HHOOK helpHook = nullptr;
    HANDLE helpStack = nullptr;
    std::unique_ptr<MailPrintState> print;  // print settings and the run
    InterfaceMenuBlock* interfaceMenu = nullptr;
    InterfaceMenuBlock* sendInterfaceMenu = nullptr;
    DWORD menuHelpContext = 0;
    HWND dragSource = nullptr;
    bool dragCaptured = false, dragMoved = false;
    POINT dragStart = {0, 0};
    HMAILCONTEXT mailContext = 0;
    // What the status bar was given, pane by pane (the bar keeps a copy).
    StatusPaneDesc panes[kPanes] = {};
};

MailFrameState* GetFrameState(HWND frame);

extern "C" LRESULT CALLBACK ZMAILWNDPROC(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK MAILMDIWNDPROC(HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK ZMAILMSGFILTER(int code, WPARAM wParam, LPARAM lParam);

// Operations on the frame (frameops.cpp).
int MailFrameMessageBox(HWND frame, UINT textId, DWORD style);
void MailFrameSetStatusText(HWND frame, UINT textId);
void MailFrameSetStatusPane(HWND frame, int pane, UINT textId, const char* text);
void MailFrameSetStatusValue(HWND frame, int pane, uint32_t value);
int32_t FrameGetMailPref(HWND frame, int index);
const char* FrameGetMailPrefText(HWND frame, int index);
bool FrameSetMailPrefText(HWND frame, int index, const char* text);
bool FrameSetMailPref(HWND frame, int index, int32_t value);
bool MailUserMaySend(int command);
void MailFrameSetTitle(HWND frame);
HWND MailActiveChild(HWND frame);
int MailChildType(HWND child);
int MailChildKind(HWND child);
// The child (the active one when null) closed without a question: the Inbox
// and Outbox are minimised, others destroyed; false when there is none or
// it refused (a run holds it).
bool MailCloseChildWindow(HWND frame, HWND child);
// A run holds one of the frame's windows (or its close question is open):
// an exit commanded from outside is refused meanwhile, not put off.
bool MailFrameHeld(HWND frame);
void MailSaveFolderWindows(HWND frame);
// Opens the folder windows of the window list (slots 47-54) again, each
// when its user still has the folder.
void MailReopenFolderWindows(HWND frame);
// MailOpenFolderWindow: the folder opened with its password check and shown
// in a folder window (for 202 in the active folder window, else a new one
// placed by `place`: minimised, x, y, width, height). Answers the window,
// or nullptr with *result the opening's result (0 cancelled, 29 three wrong
// passwords, a store error) or 508 when no window could be made.
HWND MailOpenFolderWindow(HWND frame, uint8_t* record, int command, const int place[5], int* result);
// MailCreateFolderWindow: the folder created and shown in a new window;
// nullptr on failure.
HWND MailCreateFolderWindow(HWND frame, uint8_t* record);
// MailDeleteFolder: the active folder window's folder, or one chosen,
// deleted with its items and windows after the question.
void MailDeleteFolder(HWND frame);
// Frame commands 201-204 and 261; false for another command.
bool MailFolderCommand(HWND frame, int command);
// MailPreferencesDialog: the dialog on a copy of the settings; its result.
int MailPreferencesDialog(HWND frame, int startPage);
// Settings of the frame to and from the profile and the mail store.
void MailFrameLoadSettings(MailFrameState& s);
void MailFrameSaveSettings(const MailFrameState& s);
// The item font of the settings (face, size in points, bold).
HFONT MailQuickFont(const char* face, int points, bool bold);

// Closing (frame.cpp).
void MailFrameSaveState(HWND frame);
bool MailFrameQueryClose(HWND frame);

// Menus (menus.cpp).
void MailMenuInitPopup(HWND frame, MailFrameState& s, HMENU popup);
void MailMenuCheckView(HWND frame, int value);
void MailInterfaceMenuCreate(MailFrameState& s);
void MailSendInterfaceMenuCreate(MailFrameState& s);
void MailInterfaceMenusFree(MailFrameState& s);
HMENU MailLaunchMenuCreate(MailFrameState& s);
void MailInterfaceMenuFill(MailFrameState& s);
// 0 when id is not an "&Interface" command, else the library's answer.
int MailInterfaceMenuCommand(MailFrameState& s, int id);
int MailSendInterfaceToggle(MailFrameState& s, int id, int kind);
bool MailCommandBuilt(int command);

// Commands, help mode, dragging (commands.cpp).
LRESULT MailFrameCommand(HWND frame, MailFrameState& s, WPARAM wParam, LPARAM lParam);
void MailFrameMenuSelect(HWND frame, MailFrameState& s, WPARAM wParam, LPARAM lParam);
bool MailLauncherWord(HWND frame, const char* word);

// Suite messages, docking and the help hook (suite.cpp).
LRESULT MailFrameSuiteMessage(HWND frame, MailFrameState& s, WPARAM wParam, LPARAM lParam);
void MailAnnounce(HWND frame, uint32_t code);
void MailDockRequest(HWND frame, MailFrameState& s, bool undock, HWND requester, uint32_t option);
bool MailHelpHookStart(HWND frame, MailFrameState& s);
void MailHelpHookStop(MailFrameState& s);

}  // namespace zmail
