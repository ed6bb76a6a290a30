// The search commands that choose the card's search mode and show its
// first record or the search list: by tagged records, by user tagged
// records, by keyword and by selected records; and the search list again
// over the current search. A search that finds nothing puts the card's search back as it
// was; the criteria chosen for a selection stay for the next one.
#include <windows.h>

#include <cstring>
#include <string>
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
#include "contact/records/showlistres.h"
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

// With the list: the search list from the first record; anything but a
// picked row puts the kept search state back. Without: the first record.
int Present(HWND card, bool list, const char* title) {
    if (!list) return First(card);
    const int r = ShowListRun(card, title, false);
    if (r) {
        CardRestoreSearchState(card);
        return r;
    }
    ShowCurrent(card);
    return 0;
}

std::string KeywordTitle(const char* keyword) {
    char title[128];
    wsprintfA(title, TextLoad(IDS_SK_SEARCHTITLE), keyword);
    return title;
}

}  // namespace

int SearchByTags(HWND card, bool list) {
    if (!Usable(card)) return kRefused;
    CardSaveSearchState(card);
    SetSearchModeOf(*CardLockRecord(card), kSearchTagged);
    MacroRecordEvent(list ? 1103 : 1108, "*");
    return Present(card, list, TextLoad(IDS_RS_TAGGED));
}

int SearchByUserTags(HWND card, bool list) {
    if (!Usable(card)) return kRefused;
    const std::string tag = Program().userKeyword.empty() ? FrameFormatUserName() : Program().userKeyword;
    CardSaveSearchState(card);
    if (!SetSearchModeOf(*CardLockRecord(card), kSearchUserTagged, tag)) {
        CardRestoreSearchState(card);
        return kNothing;
    }
    MacroRecordEvent(list ? 1104 : 1109, "*");
    return Present(card, list, TextLoad(IDS_RS_UTAGGED));
}

int SearchBySelection(HWND card, bool ask, bool list) {
    if (!Usable(card)) return kRefused;
    CardRecordBuffer* b = CardLockRecord(card);
    CardSaveSearchState(card);
    uint8_t* criteria = CardCriteria(*b);
    if (ask && !RecSelRunDialog(GetParent(GetParent(card)), card, TextLoad(IDS_RS_SELECTED), criteria, 0))
        return kCancelled;
    const std::vector<uint8_t> chosen(criteria, criteria + SelCriteriaLayout::kMemorySize);
    if (ask) RecSelRecordEvents(chosen.data());
    if (!SetSearchModeOf(*b, kSearchSelected)) return kRefused;
    MacroRecordEvent(list ? 1102 : 1107, "*?", 1);
    const int r = Present(card, list, TextLoad(IDS_RS_SELECTED));
    // The mode goes back, the criteria just chosen stay.
    if (r) std::memcpy(CardCriteria(*CardLockRecord(card)), chosen.data(), chosen.size());
    return r;
}

int SearchByKeyword(HWND card, const char* keyword, int list) {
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
    MacroRecordEvent(list ? 1105 : 1110, "*s", chosen);
    return Present(card, list != 0, KeywordTitle(chosen).c_str());
}

int SearchShowList(HWND card) {
    if (!CardIsCardWindow(card) || !CardGetDatabase(card) || !CardLockRecord(card) ||
        !(CardIsViewMode(card) || CardEndActiveMode(card)) || !ActionStopIfRunning(card))
        return kRefused;
    CardRecordBuffer* b = CardLockRecord(card);
    CardSaveSearchState(card);
    std::string title;
    switch (SearchModeOf(*b)) {
    case kSearchTagged: title = TextLoad(IDS_RS_TAGGED); break;
    case kSearchUserTagged: title = TextLoad(IDS_RS_UTAGGED); break;
    case kSearchKeyword: title = KeywordTitle(codec::get_text(b->search, SearchStateLayout::Keyword::offset,
                                                              SearchStateLayout::Keyword::width - 1).c_str());
        break;
    case kSearchSelected: title = TextLoad(IDS_RS_SELECTED); break;
    case kSearchNone:
        // A step on and back turns the initial mode into the sort field's.
        if (SearchStepCard(card, 1)) SearchStepCard(card, 0);
        [[fallthrough]];
    default: title = TextLoad(IDS_SL_SORTFIELD); break;
    }
    MacroRecordEvent(1116, "");
    const int r = ShowListRun(card, title.c_str(), true);
    if (r) {
        CardRestoreSearchState(card);
        return r;
    }
    ShowCurrent(card);
    return 0;
}

}  // namespace contact
