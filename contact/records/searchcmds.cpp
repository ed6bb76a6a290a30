// The search commands that choose the card's search mode and show its
// first record: by tagged records, by user tagged records, by keyword and
// by selected records. A search that finds nothing puts the card's search back as it
// was; the criteria chosen for a selection stay for the next one.
#include <windows.h>

#include <cstring>
#include <vector>

#include "common/textload.h"
#include "contact/card/bookmarks.h"
#include "contact/card/card.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/automation/service.h"
#include "contact/card/services.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/pickersres.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"

namespace contact {

namespace {

constexpr int kRefused = 1, kNothing = 2, kCancelled = 3;

bool Usable(HWND card) {
    return CardIsCardWindow(card) && CardGetDatabase(card) && CardLockRecord(card) && CardIsViewMode(card) &&
           ActionStopIfRunning(card);
}

void ShowCurrent(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    CardRepaintValues(card);
    SearchGotoRecordCard(card, b->recordAddress, b->contactAddress);
    DdeAdviseFieldChange(card, -1);
    CardRefreshRecord(card);
}

// The first record of the mode just set; nothing found puts the kept
// search state back.
int First(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    SearchEnv env = CardSearchEnv(false);
    if (!SearchFirst(CardGetDatabase(card), *b, &env)) {
        CardRestoreSearchState(card);
        return kNothing;
    }
    ShowCurrent(card);
    return 0;
}

}  // namespace

int SearchByTags(HWND card) {
    if (!Usable(card)) return kRefused;
    CardSaveSearchState(card);
    SetSearchModeOf(*CardLockRecord(card), kSearchTagged);
    MacroRecordEvent(1108, "*");
    return First(card);
}

int SearchByUserTags(HWND card) {
    if (!Usable(card)) return kRefused;
    const std::string tag = Program().userKeyword.empty() ? FrameFormatUserName() : Program().userKeyword;
    CardSaveSearchState(card);
    if (!SetSearchModeOf(*CardLockRecord(card), kSearchUserTagged, tag)) {
        CardRestoreSearchState(card);
        return kNothing;
    }
    MacroRecordEvent(1109, "*");
    return First(card);
}

int SearchBySelection(HWND card, bool ask) {
    if (!Usable(card)) return kRefused;
    CardRecordBuffer* b = CardLockRecord(card);
    CardSaveSearchState(card);
    uint8_t* criteria = CardCriteria(*b);
    if (ask && !RecSelRunDialog(GetParent(GetParent(card)), card, TextLoad(IDS_RS_SELECTED), criteria, 0))
        return kCancelled;
    const std::vector<uint8_t> chosen(criteria, criteria + SelCriteriaLayout::kMemorySize);
    if (ask) RecSelRecordEvents(chosen.data());
    if (!SetSearchModeOf(*b, kSearchSelected)) return kRefused;
    MacroRecordEvent(1107, "*?", 1);
    const int r = First(card);
    // The mode goes back, the criteria just chosen stay.
    if (r) std::memcpy(CardCriteria(*CardLockRecord(card)), chosen.data(), chosen.size());
    return r;
}

int SearchByKeyword(HWND card, const char* keyword, int) {
    if (!Usable(card)) return kRefused;
    CardSaveSearchState(card);
    char chosen[kSelKeywordSize] = "";
    if (keyword && *keyword) {
        if (std::strlen(keyword) >= sizeof chosen) {
            CardRestoreSearchState(card);
            return kRefused;
        }
        std::strcpy(chosen, keyword);
    } else if (!SelKeywordDialog(GetParent(GetParent(card)), card, TextLoad(IDS_SK_SELECT), chosen) || !chosen[0]) {
        CardRestoreSearchState(card);
        return kCancelled;
    }
    if (!SetSearchModeOf(*CardLockRecord(card), kSearchKeyword, chosen)) {
        CardRestoreSearchState(card);
        return kRefused;
    }
    MacroRecordEvent(1110, "*s", chosen);
    return First(card);
}

}  // namespace contact
