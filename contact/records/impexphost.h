// The import and export drivers zie_*.dll in the program: loading a driver
// by its checked name from the program directory, the block it receives,
// the driver choice, menu commands 1150 and 1151, macro functions 1204 and
// 1205 and the execute-string commands Import and Export.
//
// A driver whose entry took over stays loaded (in the program's list of
// libraries it loaded) until suite message code 4 asks to free it. The host
// holds the macro call the driver took: the driver's IMPORT or EXPORT topic
// answers it (ImpExpAnswerWaitingCall), else freeing answers it with code 2;
// a call is answered once.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "contact/card/cardmacros.h"

namespace contact {

// The program directory with its trailing '\'; empty when unknown.
std::string ImpExpProgramFolder();
// The driver's library from the program directory, or null when the name is
// not a driver's, the file is missing or does not load.
HMODULE ImpExpLoadDriver(const std::string& name);
// Fills the block (zie::ImpExpParams::kSize bytes) from the card's header;
// false when the card has none.
bool ImpExpFillParams(HWND card, uint8_t* block);
// The import (direction zie::kImports) or export entry's result; 0 without
// calling it when the library has no CvnImpExpInfo, does not report the
// direction or has no such entry.
UINT ImpExpCallEntry(HMODULE driver, HWND owner, uint8_t* block, uint16_t direction);
// The description (its 128-byte buffer's text) and capability bits a driver
// reports; false when it has no CvnImpExpInfo.
bool ImpExpDriverInfo(HMODULE driver, std::string* description, uint16_t* bits);
// SELIMPEXP over the drivers of a direction; true with the chosen name in
// name (which also preselects an entry).
bool ImpExpChooseDriver(HWND owner, const char* title, std::string* name, uint16_t direction);

void ImpExpImportMenu(HWND frame, HWND card);  // 1150
void ImpExpExportMenu(HWND frame, HWND card);  // 1151
// The execute-string commands: true when the driver took over.
bool ImpExpImport(HWND frame, HWND card, const std::string& driver, const std::string& text1,
                  const std::string& text2, const std::string& keyword, const std::string& definition);
bool ImpExpExport(HWND frame, HWND card, const std::string& driver, const std::string& text1,
                  const std::string& text2);

const CardMacroFunction* FindImpExpMacroFunction(uint16_t number);
// Execute-string steps Import and Export; nothing for other steps.
std::optional<bool> ImpExpRunCommandStep(int step, HWND frame, HWND card, const std::array<std::string, 5>& texts);

// Answers the macro call a running driver took; false when it holds none.
bool ImpExpAnswerDriverCall(HMODULE driver, uint16_t code);
// Answers the call last received when a running driver holds it; false
// when none does (nothing is answered then).
bool ImpExpAnswerWaitingCall(uint16_t code);

}  // namespace contact
