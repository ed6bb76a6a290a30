// The search commands of macros and other programs: macro functions
// 1101-1110 ("Show" numbers with the search list, "Search" numbers without),
// 1116 and 1117, and the execute-string commands ShowSortField..ShowRepeat
// (steps 10-15) with their Search* names. The macro functions count fields
// from 1, the execute strings from 0.
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/registry.h"
#include "contact/card/services.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/records/records.h"

namespace contact {

namespace {

constexpr uint16_t kDone = 0, kFailed = 2, kCancelledInList = 6;
constexpr int kSearchCancelled = 3;

MacroAnswer Code(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}

// Found: the flag 1; cancelled in the search list: code 6; else code 2.
MacroAnswer SearchAnswer(int result, bool list) {
    MacroAnswer a;
    a.type = MacroValueType::kFlag;
    a.flag = result == 0 ? 1 : 0;
    a.code = result == 0 ? kDone : list && result == kSearchCancelled ? kCancelledInList : kFailed;
    return a;
}

// The fields a card's database has: 76 with four sides, else 38.
int FieldCountOf(HWND card) { return CardWord(card, kSlotSides) == 4 ? kFieldCount : kFieldCount / 2; }

// The field given 0-based; -1 and -2 are the contact name and the surname
// key, as the worker takes them.
int SortField(HWND card, int field, const char* value, bool list) {
    if (field < -2 || field >= FieldCountOf(card)) return kFailed;
    return SearchBySortField(card, field, value, list);
}

template <bool List>
MacroAnswer SearchSortField(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return Code(kFailed);
    const int number = c.Int(1, 0);
    if (number < 1 || number > FieldCountOf(c.card)) return Code(kFailed);
    const std::string value = c.Text(2, "");
    return SearchAnswer(SortField(c.card, number - 1, c.Has(2) ? value.c_str() : nullptr, List), List);
}

template <bool List>
MacroAnswer SearchSelected(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return Code(kFailed);
    return SearchAnswer(SearchBySelection(c.card, c.Int(1, 0) == 0, List), List);
}

template <bool List>
MacroAnswer SearchTagged(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return Code(kFailed);
    return SearchAnswer(SearchByTags(c.card, List), List);
}

template <bool List>
MacroAnswer SearchUserTagged(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return Code(kFailed);
    return SearchAnswer(SearchByUserTags(c.card, List), List);
}

template <bool List>
MacroAnswer SearchKeyword(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return Code(kFailed);
    const std::string keyword = c.Text(1, "").substr(0, 16);
    return SearchAnswer(SearchByKeyword(c.card, keyword.empty() ? nullptr : keyword.c_str(), List), List);
}

MacroAnswer SearchOpenList(const MacroCall& c) {
    if (!CardIsCardWindow(c.card)) return Code(kFailed);
    return SearchAnswer(SearchShowList(c.card), true);
}

MacroAnswer SearchUseList(const MacroCall& c) {
    SearchListSetOn(c.frame, c.Int(0, 1) != 0);
    return Code(kDone);
}

constexpr CardMacroFunction kFunctions[] = {
    {1101, "MacroSearchSortField", "cis", 127, SearchSortField<true>},
    {1102, "MacroSearchSelected", "c?", 0, SearchSelected<true>},
    {1103, "MacroSearchTagged", "c", 0, SearchTagged<true>},
    {1104, "MacroSearchUserTagged", "c", 0, SearchUserTagged<true>},
    {1105, "MacroSearchKeyword", "cs", 16, SearchKeyword<true>},
    {1106, "MacroSearchSortField", "cis", 127, SearchSortField<false>},
    {1107, "MacroSearchSelected", "c?", 0, SearchSelected<false>},
    {1108, "MacroSearchTagged", "c", 0, SearchTagged<false>},
    {1109, "MacroSearchUserTagged", "c", 0, SearchUserTagged<false>},
    {1110, "MacroSearchKeyword", "cs", 16, SearchKeyword<false>},
    {1116, "MacroSearchOpenList", "c", 0, SearchOpenList},
    {1117, "MacroSearchUseList", "?", 0, SearchUseList},
};

// Execute-string steps: ShowSortField (field counted from 0, value, list),
// ShowSelectedRecords (the card's criteria as they are, list), ShowTagged
// (list), ShowUserTagged (list), ShowKeyword (keyword, list), ShowRepeat.
enum Step : int { kSortField = 10, kSelected = 11, kTagged = 12, kUserTagged = 13, kKeyword = 14, kRepeat = 15 };

}  // namespace

const CardMacroFunction* FindSearchMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    return it == std::end(kFunctions) ? nullptr : &*it;
}

std::optional<bool> SearchRunCommandStep(int step, HWND card, const int32_t* numbers, const std::string* texts) {
    if (step < kSortField || step > kRepeat) return std::nullopt;
    if (!CardIsCardWindow(card)) return false;
    switch (step) {
    case kSortField: return SortField(card, numbers[0], texts[1].c_str(), numbers[2] != 0) == 0;
    case kSelected: return SearchBySelection(card, false, numbers[1] != 0) == 0;  // RECSEL never opens here
    case kTagged: return SearchByTags(card, numbers[0] != 0) == 0;
    case kUserTagged: return SearchByUserTags(card, numbers[0] != 0) == 0;
    case kRepeat: return SearchShowList(card) == 0;
    default: {
        const std::string keyword = texts[0].substr(0, 16);
        return SearchByKeyword(card, keyword.empty() ? nullptr : keyword.c_str(), numbers[1]) == 0;
    }
    }
}

}  // namespace contact
