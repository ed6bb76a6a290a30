// What the dialogs of CVNDLG share: the library's instance and small helpers.
#pragma once

#include <windows.h>

#include <string>

namespace cvndlg {

HINSTANCE Instance();

std::string ItemText(HWND dialog, int id);
// Centres the dialog over its owner (or the screen).
void CentreOverOwner(HWND dialog);

}  // namespace cvndlg
