// The database tab strip (class CvnCardList) under the tool bars: one tab
// per ordinary card in the order the cards were opened, labelled with the
// card's database; a click brings that card to the front.
#pragma once

#include <windows.h>

namespace contact {

extern "C" LRESULT CALLBACK CARDLISTWNDPROC(HWND list, UINT msg, WPARAM wParam, LPARAM lParam);

HWND CardListCreate(HWND frame);
void CardListAdd(HWND card);
void CardListUpdate(HWND card);
void CardListSelectActive(HWND frame);
void CardListRemove(HWND card);
HWND CardListGetCard(HWND frame, int index);
int CardListHeight();

}  // namespace contact
