// What the dialogs of CVNDLG share: the library's instance and small helpers.
#pragma once

#include <windows.h>

#include <string>

namespace cvndlg {

HINSTANCE Instance();

std::string ItemText(HWND dialog, int id);
// Centres the dialog over its owner (or the screen).
void CentreOverOwner(HWND dialog);

// Calls the block's help callback, if it has one.
template <class Block>
void ShowHelp(const Block* block)
{
    if (block->help != nullptr)
        block->help(block->helpContext);
}

// Frees the state a dialog kept in DWLP_USER and clears the slot.
template <class State>
void FreeState(HWND dialog, State* state)
{
    delete state;
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
}

}  // namespace cvndlg
