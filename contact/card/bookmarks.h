// Card state that outlives one command: the OK and Cancel buttons of an
// edit, the database's bookmark (one record and contact kept in its
// header), the card's kept place and search state (F2 keeps, Shift+F2
// returns; searches and record operations keep and return the place too),
// and the CardStateBlock a macro saves and restores. A card opened at a
// record named from outside (RecordGoto, RecordFind) is in locate.h.
#pragma once

#include <windows.h>

#include <cstdint>

#include "contact/card/logic/workspace.h"

namespace contact {

// bit 0 OK, bit 1 Cancel; false when a button could not be made.
bool CardCreateEditButtons(HWND card, int which);
bool CardAddEditButtons(HWND card);
void CardRemoveEditButtons(HWND card);

bool CardSaveSearchState(HWND card);     // 1311 (F2)
bool CardRestoreSearchState(HWND card);  // 1312 (Shift+F2)
bool CardSavePosition(HWND card);
bool CardRestorePosition(HWND card);

// The card's CardStateBlock (10,303 bytes).
bool CardGetState(HWND card, uint8_t* block);
// A block from outside is refused unless it checks out (StateBlockIsSound).
bool CardSetState(HWND card, const uint8_t* block, size_t size);

bool CardPlaceBookmark(HWND card);  // 1308 (Ctrl+B)
bool CardGotoBookmark(HWND card);   // 1309 (Ctrl+G)
bool CardShowPosition(HWND card, const CardPosition& position);

}  // namespace contact
