// The notepads' tool state shared by every note window of the program (one,
// in Program().noteTools): the find and replace texts and options, the
// open find dialog, the spelling check that runs, and the macro calls that
// wait for either run's end.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/cvndlg.h"

namespace contact {

struct NoteToolsShared {
    // Find and replace.
    char findText[82] = "";
    char replaceText[82] = "";
    WORD options = CVNFIND_IGNORECASE;
    std::string title;
    FindBlock block = {};
    HWND findWindow = nullptr;
    HWND findNote = nullptr;
    bool findWaits = false;
    uint16_t findCall = 0;
    // Spelling.
    HANDLE speller = nullptr;
    HWND spellWindow = nullptr;
    HWND spellNote = nullptr;
    int32_t spellStart = 0;
    int32_t spellEnd = 0;
    int32_t spellKept = 0;
    bool spellWaits = false;
    uint16_t spellCall = 0;
};

NoteToolsShared& NoteShared();

}  // namespace contact
