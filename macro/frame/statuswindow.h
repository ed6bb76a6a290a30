// CvnMacroStatus: the strip along the bottom of the frame with the status
// text (at most 127 characters) on the left and the date-and-time clock on
// the right, painted through a memory picture.
#pragma once

#include <windows.h>

#include <string>

namespace zmacro {

struct StatusWindowState {
    std::string text;
    std::string clock;   // "<long date>  <time>"
};

constexpr int kStatusExtraBytes = sizeof(LONG_PTR);
constexpr size_t kMacStatusTextMax = 127;

extern "C" LRESULT CALLBACK MACROSTATUSWNDPROC(HWND status, UINT msg, WPARAM wParam, LPARAM lParam);

// The status window (a hidden child of the frame; the frame places it).
HWND MacStatusCreate(HWND frame);
// Sets the status text (null: empty; a longer text keeps its first 127
// characters) and redraws at once.
void MacStatusSetText(HWND frame, const char* text);
// Reads the clock (the tools library's, which tests replace) and redraws.
void MacStatusTick(HWND frame);
// What the status window shows, or null without one.
const StatusWindowState* MacStatusShown(HWND frame);

}  // namespace zmacro
