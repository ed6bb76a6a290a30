// The driver's own window: what it is doing while it talks to the contact
// program, then its closing report with an OK button. Closing it (OK,
// Escape or the close box) destroys it.
#pragma once

#include <windows.h>

#include <string>

namespace zie {

constexpr char kDriverWindowClass[] = "ZieDriverWindow";
constexpr int kDriverReportId = 100;  // the report's read-only edit control

// Registers the class with the driver's module (false when that fails).
bool DriverWindowRegister(HINSTANCE module);
void DriverWindowUnregister(HINSTANCE module);
// A shown top-level window with the caption; null when it cannot be made.
HWND DriverWindowCreate(HINSTANCE module, const std::string& caption);
// The text the window shows (CR LF between lines); report: the OK button
// is enabled and has the focus.
void DriverWindowShow(HWND window, const std::string& text, bool report);

}  // namespace zie
