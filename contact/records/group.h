// The group operations of a card over the records its selection criteria
// name (groupops.cpp): the workers, with ask from the menu (the selection
// dialog, the pickers, the question and the notice may show) and without
// from macros and execute strings. Each returns nonzero when it ran.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace contact {

struct CardMacroFunction;

// The request of group notes, also the data of the dialog GROUPNOTES.
struct GroupNotesBlock {
    HWND card = nullptr;
    int16_t notepad = 0;  // 0-9
    int16_t stamp = 1;
    char text[256] = {};  // ANSI
};

int GroupSetTags(HWND card, bool ask);
int GroupClearTags(HWND card, bool ask);
int GroupToggleTags(HWND card, bool ask);
int GroupSetUserTags(HWND card, bool ask);
int GroupClearUserTags(HWND card, bool ask);
int GroupToggleUserTags(HWND card, bool ask);
// A missing or empty keyword is asked for with the picker (ask only).
int GroupKeywordAdd(HWND card, bool ask, const char* keyword);
int GroupKeywordChange(HWND card, bool ask, const char* oldKeyword, const char* newKeyword);
int GroupKeywordDelete(HWND card, bool ask, const char* keyword);
// Group edit: the card cleared in its group-edit entry (1), or refused or
// cancelled (0); GroupEditApply (card/services.h) ends the entry.
int GroupEditBegin(HWND frame, HWND card, bool ask);
const CardMacroFunction* FindGroupEditMacroFunction(uint16_t number);
int GroupDeleteRecords(HWND card, bool ask);
// count: the records counted.
int GroupCountRecords(HWND card, bool ask, int32_t* count);
// Without a request the dialog asks (notepad 1, stamp on, no text); added:
// the records whose note was written.
int GroupAddNotes(HWND card, bool ask, int32_t* added, const GroupNotesBlock* request);
int GroupNotesRun(HWND card, GroupNotesBlock* request);  // 1: OK
extern "C" INT_PTR CALLBACK GROUPNOTESDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Menu commands 1601-1613 (ask): true when the command is one of them.
bool GroupMenuCommand(HWND card, UINT id);
const CardMacroFunction* FindGroupMacroFunction(uint16_t number);
// GroupEditStart and GroupTag .. GroupDelete; nothing for another step.
std::optional<bool> GroupRunCommandStep(int step, HWND card, const std::string* texts);

}  // namespace contact
