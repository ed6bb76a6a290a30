// The search commands that choose the card's search mode and show its
// first record or the search list: by sort field, by tagged records, by
// user tagged records, by keyword and by selected records; and the search
// list again over the current search. A search that finds nothing puts the card's search back as it
// was; the criteria chosen for a selection stay for the next one.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/bookmarks.h"
#include "contact/card/card.h"
#include "contact/card/fieldedit.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/automation/service.h"
#include "contact/card/services.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selcriteria.h"
#include "contact/records/pickersres.h"
#include "contact/records/showlistres.h"
#include "contact/records/records.h"
#include "contact/records/recordsres.h"
#include "platform/cvndb.h"
#include "platform/cvntools.h"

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

// The field a sort-field search uses: -1 the contact name, -2 the surname
// key; -1 when the card may not search it.
int SearchableField(HWND card, int given) {
    const int field = given == -1 ? kContactNameField : given == -2 ? kSurnameField : given;
    const cvndb::DbHeader* h = CardLockHeader(card);
    const bool ok = h && FieldIsSearchable(*h, field);
    CardUnlockHeader(card);
    return ok && !FieldIsHiddenForCard(card, field) && !FieldIsProtectedForCard(card, field) ? field : -1;
}

// The value of a sort-field search as text (a date in short form) and, for
// a date field, its day number; false for a date text that is no date.
bool SortValue(int field, const char* given, std::string* text, int32_t* day) {
    *text = given;
    *day = 0;
    if (!FieldIsDate(field) || !*given) return true;
    if (!PARSEDATE(given, day)) return false;
    char shortDate[CVN_TEXT_MAX] = "";
    *text = STRDATE(*day, shortDate, DATE_FORM_SHORT);
    return true;
}

// The contact search choice for the contact name: the first-name or the
// last-name order and the name to look for; cancelled puts the kept search
// state back.
bool ContactChoice(HWND card, int* field, std::string* text) {
    char name[cvndb::kSlotSize] = "";
    lstrcpynA(name, text->c_str(), sizeof name);
    const int choice = SelContactDialog(card, name, name);
    if (choice == -1) {
        CardRestoreSearchState(card);
        return false;
    }
    *field = choice;
    *text = name;
    return true;
}

// Mode 1 on the field from the value; the event carries the field as given
// (counted from 1) and the value. With the list it opens at the first
// record at or after the value.
int SortFieldFirst(HWND card, int given, int field, const std::string& text, int32_t day, bool list) {
    MacroRecordEvent(list ? 1101 : 1106, "*is", given + 1, text.c_str());
    CardRecordBuffer* b = CardLockRecord(card);
    if (list) {
        SearchSetSortFieldValue(*b, field, text, day);
        return Present(card, true, TextLoad(IDS_SL_SORTFIELD));
    }
    if (!SearchSortFieldFrom(CardGetDatabase(card), *b, field, text, day)) {
        CardRestoreSearchState(card);
        return kNothing;
    }
    ShowCurrent(card);
    return 0;
}

std::string KeywordTitle(const char* keyword) {
    char title[128];
    wsprintfA(title, TextLoad(IDS_SK_SEARCHTITLE), keyword);
    return title;
}

// The caret of the search entry on a field it may search: the first such
// field of any side when the current side shows none.
bool CaretOnSearchableField(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    auto open = [b](int f) { return f >= 0 && f < kFieldCount && b->editPermissions[f] != 0; };
    for (int f = 0; f < kFieldCount && !open(CardGetCurrentField(card)); ++f)
        if (open(f)) FieldGotoNumber(card, f, true);
    return open(CardGetCurrentField(card));
}

}  // namespace

int SearchAskSortValue(HWND owner, HWND card, int field, char first, std::string* text, int32_t* day) {
    if (field < 0 || field >= kFieldCount) return 0;
    CardRecordBuffer* b = CardLockRecord(card);
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!b || !h) {
        CardUnlockHeader(card);
        return 0;
    }
    const std::string prompt =
        std::string(h->config.fields[field].name, strnlen(h->config.fields[field].name, sizeof h->config.fields[field].name)) + ":";
    CardUnlockHeader(card);
    const std::string title = TextLoad(IDS_SS_ASKTITLE);
    FieldValues v;
    FieldMapPointers(&b->record, &b->contact, &v);
    const int32_t current = v.Day(field);
    const std::string currentText = v.Text(field);
    FieldUnmapPointers(&b->record, &b->contact, &v);
    HANDLE help = Program().helpStack;
    if (FieldIsDate(field)) {
        int32_t chosen = first ? 0 : current;
        if (!CVNGETDATE(owner, help, 8053, prompt.c_str(), title.c_str(), &chosen)) return 0;
        *day = chosen;
        char shortDate[CVN_TEXT_MAX] = "";
        *text = chosen ? STRDATE(chosen, shortDate, DATE_FORM_SHORT) : "";
        return 1;
    }
    char buffer[256] = "";
    if (first) buffer[0] = first;
    else lstrcpynA(buffer, currentText.c_str(), sizeof buffer);
    if (!CVNGETSTR(owner, help, 8053, prompt.c_str(), title.c_str(), buffer, 255, 0, first == 0)) return 0;
    *text = buffer;
    *day = 0;
    return 1;
}

int SearchBySortField(HWND card, int given, const char* value, int showList) {
    if (!Usable(card)) return kRefused;
    const int field = SearchableField(card, given);
    if (field < 0) return kRefused;
    std::string text;
    int32_t day = 0;
    if (value) {
        if (!SortValue(field, value, &text, &day)) return kRefused;
    } else if (!SearchAskSortValue(GetParent(GetParent(card)), card, field, 0, &text, &day)) {
        return kCancelled;
    }
    CardSaveSearchState(card);
    int searched = field;
    if (given == kContactNameField && !ContactChoice(card, &searched, &text)) return kRefused;
    return SortFieldFirst(card, given, searched, text, day, showList != 0);
}

int SearchBySortFieldOnCard(HWND card, int outcome) {
    if (outcome == 1) {
        CardRestoreSearchState(card);
        return kRefused;
    }
    const int side = static_cast<int>(CardWord(card, kSlotSide));
    const int field = side < 0 ? -1 : CardGetFieldPlacement(card, side, CardGetSideCursor(card, side)).field;
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b || field < 0 || field >= kFieldCount) {
        CardRestoreSearchState(card);
        return kRefused;
    }
    FieldValues v;
    FieldMapPointers(&b->record, &b->contact, &v);
    std::string text = v.Text(field);
    const int32_t day = v.Day(field);
    FieldUnmapPointers(&b->record, &b->contact, &v);
    if (FieldIsDate(field)) {
        char shortDate[CVN_TEXT_MAX] = "";
        text = day ? STRDATE(day, shortDate, DATE_FORM_SHORT) : "";
    }
    int searched = field;
    if (field == kContactNameField && !ContactChoice(card, &searched, &text)) return kRefused;
    return SortFieldFirst(card, field, searched, text, day, SearchListIsOn(CardGetFrame(card)));
}

int SearchBySortFieldMenu(HWND card) {
    if (!Usable(card)) return 0;
    HWND frame = CardGetFrame(card);
    if (Program().settings.showType == 1) {
        const int field = SelFieldDialog(GetParent(GetParent(card)), card, TextLoad(IDS_SS_PICKTITLE), true);
        if (field < 0) return 0;
        SearchBySortField(card, field, nullptr, SearchListIsOn(frame));
        return 1;
    }
    CardSaveSearchState(card);
    CardClearRecord(card);
    CardRefreshAll(card);
    // The entry ends in SearchBySortFieldOnCard, which puts the kept
    // search back unless it finds a record: the cleared image is never kept.
    SetCardWord(card, kSlotEditState, 1);
    if (!CardBeginEditMode(frame, card, 4)) {
        CardRestoreSearchState(card);
        return 0;
    }
    if (!CaretOnSearchableField(card)) {
        CardEndEditMode(card, 901);
        return 0;
    }
    return 1;
}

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
