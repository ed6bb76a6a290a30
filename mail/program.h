// Program-wide values of the mail program (one per process), what it asks
// of the system that tests replace (timers, sounds, flashing), and the
// entry points of its start-up, message loop and end.
#pragma once

#include <windows.h>

#include <cstdint>

#include "mail/logic/idletasks.h"
#include "mail/logic/texts.h"
#include "platform/cvnmail.h"

namespace zmail {

// Window classes.
constexpr char kFrameClass[] = "ZmailWClass";
constexpr char kMdiClass[] = "ZMAILMDICLIENT";
constexpr char kInboxClass[] = "MailInboxWClass";
constexpr char kOutboxClass[] = "MailOutboxWClass";
constexpr char kFoldClass[] = "MailFoldWClass";
constexpr char kHelpFile[] = "zmail.hlp";
constexpr char kModule[] = "ZMAIL";

// Calls on the system that tests replace: the Inbox's timer, the alarm's
// sound, flashing and beeps.
struct SystemCalls {
    UINT_PTR(*setTimer)(HWND window, UINT_PTR id, UINT ms);
    BOOL (*killTimer)(HWND window, UINT_PTR id);
    BOOL (*flashWindow)(HWND window, BOOL invert);
    BOOL (*messageBeep)(UINT type);
    BOOL (*playSound)(const char* file);  // asynchronously; FALSE when it cannot be played
};
SystemCalls RealSystemCalls();

// Row pictures (four states, plain and attached, each with its mask) and
// the three status pictures of the mail pane.
struct RowBitmaps {
    int uses = 0;
    HBITMAP rows[4][2][2] = {};  // state, attached, mask
    HBITMAP status[3] = {};
};

struct MailProgram {
    HINSTANCE instance = nullptr;
    HWND frame = nullptr;
    HWND mdiClient = nullptr;
    HMENU menuBar = nullptr;
    HMENU windowPopup = nullptr;      // position 5 of the loaded menu
    HMODULE controls = nullptr;       // cvnctl.dll
    bool ctl3d = false;
    bool world = false;               // attached to the world
    bool ready = false;               // WM_CREATE finished
    bool helpMode = false;
    HCURSOR helpCursor = nullptr;     // loaded on first use
    HACCEL accelInForce = nullptr;    // the active child's table
    // An Alt key combination was taken by an accelerator: the Alt release
    // that follows must not open the menu bar.
    bool altTaken = false;
    HACCEL frameAccel = nullptr;      // "ZmailAccel"
    HACCEL childAccels[5] = {};       // by accelerator kind 1-5, loaded on first use
    char caption[64] = "";
    HWND modeless = nullptr;          // offered to IsDialogMessage
    uint8_t folderRecord[MAIL_FOLDERRECORD_SIZE] = {};
    char textBuffer[256] = "";        // message boxes and status texts
    char prefText[256] = "";          // the text FrameGetMailPref hands out
    IdleTasks idle;
    TextSlots texts{nullptr};
    RowBitmaps bitmaps;
    SystemCalls system = RealSystemCalls();
    // Tests: called after each queued item the Outbox sent and before it
    // is removed from the Outbox.
    void (*afterQueuedSend)(const char* key) = nullptr;
};

MailProgram& Program();

// Start-up and shut-down (program.cpp).
int MailWinMain(HINSTANCE instance, LPSTR commandLine, int show);
// Steps 2-7 of start-up: the layer, menu and classes, the controls
// library, the messages, the frame; the frame or 0.
HWND MailStartInstance(HINSTANCE instance, int show);
// Step 10: what start-up made, undone.
void MailEndInstance(HINSTANCE instance);
bool MailRegisterClasses(HINSTANCE instance);
// One message through the loop's filters; false when a filter took it.
bool MailTranslate(MSG* msg);
int MailMessageLoop();
// The empty-queue step of the loop: one idle task; false when none ran.
bool IdleTaskRunNext();
int IdleTaskAdd(IdleTasks::Task task, uintptr_t word);
bool IdleTaskRemove(int slot);

// The frame of a previous instance, brought forward; false when none runs.
bool ActivatePreviousInstance(int show);

}  // namespace zmail
