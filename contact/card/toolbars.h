// Macro tool bars, macro play and record, the launch pop-up and bar, and
// launching of the suite's other programs.
#pragma once

#include <windows.h>

#include <cstdint>

namespace contact {

HWND FrameCreateMacroToolbar(HWND frame);
HWND FrameCreateLaunchBar(HWND frame);
HMENU FrameCreateLaunchMenu();
int FrameLaunchBarWidth();
void FrameReadMacroToolbars(HWND frame);
void FrameWriteMacroToolbars(HWND frame);
void FrameDestroyMacroToolbars(HWND frame);

void FrameMacroRecord(HWND frame);
void FrameMacroPlay(HWND frame);
void FrameMacroStop(HWND frame);
void FrameEditMacroToolbar(HWND frame);
void FrameLoadMacroToolbar(HWND frame);
// True when Play or Record (command id) would stop the macro that now plays
// or records, and the user's rights allow that command. Such a command runs
// although its menu item is grey.
bool FrameMacroCommandStops(UINT command);
// While a macro plays or records: a key of the table that is Play or Record
// is sent to the frame as its command (TranslateAccelerator would eat it,
// its item being grey). True when the key was taken.
bool FrameTranslateMacroStopKey(HWND frame, HACCEL table, const MSG* msg);

// Reports of the macro manager.
void FrameMacroPlayStarted(HWND frame);
void FrameMacroRecordStarted(HWND frame);
void FrameMacroStopped(HWND frame);

// The macro tool bar now shown.
HWND MacroGetToolbar(HWND frame);

BOOL LaunchMacroManager();
BOOL LaunchWordProcessor(HWND frame, bool minimised);
BOOL LaunchTimeManager(HWND frame);
BOOL LaunchMail(HWND frame);
BOOL LaunchDialer(HWND frame);
// A mail form of the mail program: 1 note, 2 phone message, 4 merge note.
BOOL MailCompose(HWND frame, UINT kind);
BOOL FrameLaunchMenuItem(uint32_t program);
BOOL FrameLaunchUserItem(int index);

// The time manager's views through its DDE service ZTIME, topic COMMAND:
// 1 once the execute string was sent, 0 when the conversation failed.
int TimeShowToday(HWND frame);
int TimeShowTaskList(HWND frame);
// An execute string to the time manager, started first (launchFirst) or
// only when it does not answer; 0 after the error box.
int TimeExecute(HWND frame, const char* command, bool launchFirst);
// Ends the DDE client instance these use (at exit).
void FrameEndDdeClient();

}  // namespace contact
