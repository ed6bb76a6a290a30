// The card's steps through its search: Next and Previous record, and the
// automatic search list setting.
#include <windows.h>

#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/records.h"

namespace contact {

namespace {

// The card can step when it is in view mode or leaves what it does.
bool Usable(HWND card) {
    return CardIsCardWindow(card) && CardGetDatabase(card) && CardLockRecord(card) &&
           (CardIsViewMode(card) || CardEndActiveMode(card));
}

int Step(HWND card, int direction) {
    if (!ActionStopIfRunning(card) || !Usable(card)) return 0;
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    if (direction) CardDrawNextButton(card, true);
    else CardDrawPrevButton(card, true);
    int ok = SearchStepCard(card, direction);
    if (ok) {
        CardRefreshRecord(card);
        MacroRecordEvent(direction ? 1111 : 1112, "*");
        DdeAdviseFieldChange(card, -1);
    }
    if (direction) CardDrawNextButton(card, false);
    else CardDrawPrevButton(card, false);
    SetCursor(old);
    return ok;
}

}  // namespace

int SearchStepCard(HWND card, int direction) {
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = CardGetDatabase(card);
    return b && db ? SearchStep(db, *b, direction) : 0;
}

int SearchGotoRecordCard(HWND card, int32_t record, int32_t contact) {
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = CardGetDatabase(card);
    if (!b || !db) return 0;
    return SearchGotoRecord(db, *b, static_cast<uint32_t>(record), static_cast<uint32_t>(contact));
}

int SearchGotoNext(HWND, HWND card) { return Step(card, 1); }
int SearchGotoPrevious(HWND, HWND card) { return Step(card, 0); }

bool SearchListIsOn(HWND) { return Program().settings.showList != 0; }

bool SearchListSetOn(HWND frame, bool on) {
    Program().settings.showList = on ? 1 : 0;
    if (FrameState* s = GetFrameState(frame))
        if (s->bars[0]) CheckMenuItem(s->bars[0], CMD_SEARCH_WINDOW, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    return on;
}

}  // namespace contact
