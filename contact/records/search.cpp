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

// Dispatches what waits while a walk of the selected records runs, so that
// other windows stay alive; keys stop the walk only when stoppable.
int PumpMessages(bool stoppable) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return 1;
        }
        if (stoppable && m.message == WM_KEYDOWN && (m.wParam == VK_ESCAPE || m.wParam == VK_RETURN))
            return m.wParam == VK_ESCAPE ? 1 : 2;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}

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

SearchEnv CardSearchEnv(bool stoppable) {
    SearchEnv env;
    env.userTag = Program().userKeyword.empty() ? FrameFormatUserName() : Program().userKeyword;
    env.pump = [stoppable] { return PumpMessages(stoppable); };
    return env;
}

int SearchStepCard(HWND card, int direction) {
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = CardGetDatabase(card);
    SearchEnv env = CardSearchEnv(false);
    return b && db ? SearchStep(db, *b, direction, &env) : 0;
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

bool SearchListToggleMenu(HWND frame) { return SearchListSetOn(frame, !SearchListIsOn(frame)); }

}  // namespace contact
