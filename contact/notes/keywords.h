// The keywords of a card's current record: the dialog KEYWORDS (menu
// command 1415), the add, change and delete commands of execute strings
// (steps 29-31) and macros (1131-1133) and the keyword query (1134).
// Keywords go to capitals and at most 16 characters; a record never holds
// one text twice. Each change writes its Keyword history event.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace contact {

struct CardMacroFunction;

// 1 when the dialog ended with changes, else 0.
int KeywordOpenListDialog(HWND frame, HWND card);
extern "C" INT_PTR CALLBACK KEYWORDSDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// 1 when the record's keywords changed, else 0. An empty text asks with
// the keyword picker (add) or refuses (change, delete).
int KeywordAdd(HWND frame, HWND card, const char* text);
int KeywordChange(HWND frame, HWND card, const char* oldText, const char* newText);
int KeywordDelete(HWND frame, HWND card, const char* text);

const CardMacroFunction* FindKeywordMacroFunction(uint16_t number);
// AddKeyword, ChangeKeyword and DeleteKeyword; nothing for another step.
std::optional<bool> KeywordRunCommandStep(int step, HWND frame, HWND card, const std::string* texts);

}  // namespace contact
