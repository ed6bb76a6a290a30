// The macro functions of the cards (see cardmacros.h).
#include "contact/card/cardmacros.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/cardlist.h"
#include "contact/card/dbopen.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/settings.h"
#include "contact/records/records.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

constexpr uint16_t kDone = 0, kFailed = 2, kCancelled = 4;

MacroAnswer Code(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}

MacroAnswer Done(bool ok) { return Code(ok ? kDone : kFailed); }

MacroAnswer CardValue(HWND card, uint16_t code) {
    MacroAnswer a = Code(code);
    a.type = MacroValueType::kCard;
    a.card = card;
    return a;
}

MacroAnswer Text(const std::string& text, uint16_t code) {
    MacroAnswer a = Code(code);
    a.type = MacroValueType::kString;
    a.text = text;
    return a;
}

bool IsCard(const MacroCall& c) { return CardIsCardWindow(c.card); }

// 1000 "s": a new card on the named database, or the default one.
MacroAnswer OpenCard(const MacroCall& c) {
    HWND card = CardOpenEmpty(c.frame);
    if (!card) return CardValue(nullptr, kFailed);
    std::string name = c.Text(0, "");
    bool ok = name.empty() ? DbOpenDefault(c.frame, card, kOpenAllChecks)
                           : DbOpenIntoCard(c.frame, card, name.c_str(), kOpenAllChecks, true);
    if (!ok) {
        // An empty default leaves an empty card, which goes too.
        if (IsWindow(card) && !CardGetDatabase(card)) SendMessageA(GetParent(card), WM_MDIDESTROY,
                                                                   reinterpret_cast<WPARAM>(card), 0);
        return CardValue(nullptr, kFailed);
    }
    CardUpdateCounts(card);
    CardRefreshAll(card);
    return CardValue(card, kDone);
}

MacroAnswer CloseCard(const MacroCall& c) { return Done(IsCard(c) && CardClose(c.card)); }

MacroAnswer CloseAllCards(const MacroCall& c) {
    CardCloseAll(c.frame);
    return Code(kDone);
}

// 1003 "cs": the named or the default database in the card.
MacroAnswer OpenDatabase(const MacroCall& c) {
    if (!IsCard(c)) return Code(kFailed);
    std::string name = c.Text(1, "");
    bool ok = name.empty() ? DbOpenDefault(c.frame, c.card, kOpenAllChecks)
                           : DbOpenIntoCard(c.frame, c.card, name.c_str(), kOpenAllChecks, true);
    if (ok) CardRefreshAll(c.card);
    return Done(ok);
}

// 1004 "s": the database picker with the title given.
MacroAnswer SelectDatabase(const MacroCall& c) {
    std::string title = c.Text(0, "");
    char name[81] = "";
    if (!SelDatabaseFile(c.frame, title.empty() ? TextLoad(IDS_SELECT_DATABASE) : title.c_str(), name, 8036))
        return Text("", kCancelled);
    return Text(name, kDone);
}

MacroAnswer CascadeCards(const MacroCall& c) {
    FrameCascadeCards(c.frame);
    return Code(kDone);
}

MacroAnswer ArrangeIcons(const MacroCall& c) {
    FrameArrangeIcons(c.frame);
    return Code(kDone);
}

MacroAnswer NextRecord(const MacroCall& c) { return Done(IsCard(c) && SearchGotoNext(c.frame, c.card)); }
MacroAnswer PreviousRecord(const MacroCall& c) { return Done(IsCard(c) && SearchGotoPrevious(c.frame, c.card)); }
MacroAnswer NextContact(const MacroCall& c) { return Done(IsCard(c) && ContactSelectNext(c.frame, c.card)); }
MacroAnswer PreviousContact(const MacroCall& c) { return Done(IsCard(c) && ContactSelectPrevious(c.frame, c.card)); }

// 1121 "ci": field n (from 1) as text; dates in the short form.
MacroAnswer GetField(const MacroCall& c) {
    int field = c.Int(1, 0) - 1;
    char text[cvndb::kSlotSize] = "";
    int32_t day = 0;
    if (!IsCard(c) || !CardGetField(c.card, field, text, &day)) return Text("", kFailed);
    if (FieldIsDate(field)) {
        char date[CVN_TEXT_MAX];
        return Text(STRDATE(day, date, DATE_FORM_SHORT), kDone);
    }
    return Text(text, kDone);
}

// 1122 "cis": sets field n (from 1); without a text the user is asked. A
// date field's text must be a date: otherwise the field keeps its value
// and the call fails.
MacroAnswer SetField(const MacroCall& c) {
    if (!IsCard(c)) return Code(kFailed);
    int field = c.Int(1, 0) - 1;
    if (!c.Has(2)) return Done(CardSetField(c.card, field, nullptr));
    std::string text = c.Text(2, "").substr(0, 255);
    if (field >= 0 && field < kFieldCount && FieldIsDate(field)) {
        int32_t day = 0;
        if (!text.empty() && !PARSEDATE(text.c_str(), &day)) return Code(kFailed);
        return Done(CardSetField(c.card, field, nullptr, &day));
    }
    return Done(CardSetField(c.card, field, text.c_str()));
}

// 1210 "ci": side 1-4 of a card in view mode.
MacroAnswer ViewSide(const MacroCall& c) {
    return Done(IsCard(c) && CardIsViewMode(c.card) && CardShowSide(c.card, c.Int(1, 0) - 1));
}

// 1901 "i": 0 the card of the call, n the card of database tab n.
MacroAnswer GetCardByNumber(const MacroCall& c) {
    int n = c.Int(0, 0);
    if (n == 0) return CardValue(c.card, kDone);
    HWND card = n > 0 ? CardListGetCard(c.frame, n - 1) : nullptr;
    return card ? CardValue(card, kDone) : CardValue(nullptr, kFailed);
}

MacroAnswer GetDatabaseFile(const MacroCall& c) {
    return IsCard(c) ? Text(DbGetFileName(c.card), kDone) : Text("", kFailed);
}

MacroAnswer GetDatabaseDescription(const MacroCall& c) {
    return IsCard(c) ? Text(DbGetDescription(c.card), kDone) : Text("", kFailed);
}

MacroAnswer ActivateCard(const MacroCall& c) {
    if (IsCard(c)) CardActivate(c.card);
    return CardValue(c.card, kDone);
}

const CardMacroFunction kFunctions[] = {
    {1000, "MacroOpenCard", "s", 80, OpenCard},
    {1001, "MacroCloseCard", "c", 0, CloseCard},
    {1002, "MacroCloseAllCards", "", 0, CloseAllCards},
    {1003, "MacroOpenDatabase", "cs", 80, OpenDatabase},
    {1004, "MacroSelectDatabase", "s", 127, SelectDatabase},
    {1012, "MacroCascadeCards", "", 0, CascadeCards},
    {1013, "MacroArrangeIcons", "", 0, ArrangeIcons},
    {1111, "MacroNextRecord", "c", 0, NextRecord},
    {1112, "MacroPreviousRecord", "c", 0, PreviousRecord},
    {1113, "MacroNextContact", "c", 0, NextContact},
    {1114, "MacroPreviousContact", "c", 0, PreviousContact},
    {1121, "MacroGetField", "ci", 0, GetField},
    {1122, "MacroSetField", "cis", 255, SetField},
    {1210, "MacroViewSide", "ci", 0, ViewSide},
    {1901, "MacroGetCardByNumber", "i", 0, GetCardByNumber},
    {1902, "MacroGetDatabaseFile", "c", 0, GetDatabaseFile},
    {1903, "MacroGetDatabaseDescription", "c", 0, GetDatabaseDescription},
    {1904, "MacroActivateCard", "c", 0, ActivateCard},
};

}  // namespace

const CardMacroFunction* FindCardMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    return it == std::end(kFunctions) ? nullptr : &*it;
}

const CardMacroFunction* CardMacroFunctions(size_t* count) {
    if (count) *count = std::size(kFunctions);
    return kFunctions;
}

}  // namespace contact
