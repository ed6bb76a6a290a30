// The contact program's settings in section "Contact Manager" and its
// workspace: the cards of the last session with their databases, places
// and panes, and the card place that the workspace, bookmarks and search
// states go back to.
#pragma once

#include <windows.h>

#include <cstdint>

#include "contact/card/logic/workspace.h"

namespace contact {

constexpr char kContactSection[] = "Contact Manager";

struct ContactSettings {
    int16_t saveOnExit = 1;
    int16_t toolBar = 1;
    int16_t cardList = 1;
    int16_t statusBar = 1;
    int16_t statusPanel = 2;  // 0 none, 1 concise, 2 expanded
    int16_t noteSize = 0;     // 1 full screen, 0 half
    int16_t historySize = 1;
    int16_t showType = 0;     // sort field entry: 0 on the card, 1 from a list
    int16_t showList = 1;     // automatic search list
    int16_t dockAction = 0;
    int16_t undockAction = 0;
    int16_t undockMerge = 0;
    char sharedDb[144] = {};
    char localDb[144] = {};
};

void SettingsReadView(HWND frame);
void SettingsReadDocking(HWND frame);
void SettingsWriteView(HWND frame);
void SettingsWriteDocking(HWND frame);
void FrameWriteCards(HWND frame);
int FrameReopenCards(HWND frame);
bool CardGetPosition(HWND card, CardPosition* out);
bool CardGotoPosition(HWND card, const CardPosition& position);
int32_t ProfileReadDay(const char* key);
void ProfileWriteDay(const char* key, int32_t day);

}  // namespace contact
