// The macro functions of the cards (see cardmacros.h).
#include "contact/card/cardmacros.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/textload.h"
#include "contact/card/actions.h"
#include "contact/card/backupcmd.h"
#include "contact/card/dbcreate.h"
#include "contact/card/card.h"
#include "contact/card/bookmarks.h"
#include "contact/card/cardlist.h"
#include "contact/card/dbopen.h"
#include "contact/card/fieldedit.h"
#include "contact/card/history.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/settings.h"
#include "contact/card/logic/fieldeditor.h"
#include "contact/notes/keywords.h"
#include "contact/notes/notes.h"
#include "contact/records/group.h"
#include "contact/records/handoff.h"
#include "contact/records/impexphost.h"
#include "contact/records/records.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// Maps macro function numbers to handlers that act on cards, records, contacts and the field
// editor. FindCardMacroFunction looks a number up in kFunctions and then in the tables of other
// modules. A handler reads its arguments by position from the MacroCall, tests the card where it
// needs one, calls the card code and packs the outcome into a MacroAnswer. The answer carries a
// result code and, for some functions, a text, a card or a saved state. Field, side and tab
// numbers count from 1 in macros and from 0 in the card code.
constexpr uint16_t kDone = 0, kFailed = 2, kCancelled = 4;

// The value type keeps its default, which suits functions that answer with nothing but a code.
MacroAnswer Code(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}

MacroAnswer Done(bool ok) { return Code(ok ? kDone : kFailed); }

// The type is set to card even when the call failed. The macro then still receives a card value,
// with a null handle in it.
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

// Handlers put this test first in an && chain or return early on it, so the operation behind it is
// not run on a handle that is no card window.
bool IsCard(const MacroCall& c) { return CardIsCardWindow(c.card); }

// 1000 "s": a new card on the named database, or the default one.
MacroAnswer OpenCard(const MacroCall& c) {
    // Creation fails when nine cards are already open, and nothing has to be undone in that case.
    HWND card = CardOpenEmpty(c.frame);
    if (!card) return CardValue(nullptr, kFailed);
    // An empty name is treated like a missing one: both lead to the default database.
    std::string name = c.Text(0, "");
    bool ok = name.empty() ? DbOpenDefault(c.frame, card, kOpenAllChecks)
                           : DbOpenIntoCard(c.frame, card, name.c_str(), kOpenAllChecks, true);
    if (!ok) {
        // An empty default leaves an empty card, which goes too.
        if (IsWindow(card) && !CardGetDatabase(card)) SendMessageA(GetParent(card), WM_MDIDESTROY,
                                                                   reinterpret_cast<WPARAM>(card), 0);
        // The call fails even if the card was kept because a database is bound to it. An empty
        // card is removed directly through the MDI client, which passes by the rights test and the
        // recorded event of CardClose.
        return CardValue(nullptr, kFailed);
    }
    CardUpdateCounts(card);
    CardRefreshAll(card);
    return CardValue(card, kDone);
}

// CardClose returns false when the right is missing, a running action is not stopped or the
// current mode is not left. Each of these reaches the macro as a failure.
MacroAnswer CloseCard(const MacroCall& c) { return Done(IsCard(c) && CardClose(c.card)); }

MacroAnswer CloseAllCards(const MacroCall& c) {
    // The answer is done even if some cards stay open, because CardCloseAll reports nothing about
    // those that refused.
    CardCloseAll(c.frame);
    return Code(kDone);
}

// 1003 "cs": the named or the default database in the card.
MacroAnswer OpenDatabase(const MacroCall& c) {
    if (!IsCard(c)) return Code(kFailed);
    std::string name = c.Text(1, "");
    bool ok = name.empty() ? DbOpenDefault(c.frame, c.card, kOpenAllChecks)
                           : DbOpenIntoCard(c.frame, c.card, name.c_str(), kOpenAllChecks, true);
    // After a failure the card stays where it is, unlike in 1000, because this call did not create
    // it.
    if (ok) CardRefreshAll(c.card);
    return Done(ok);
}

// 1004 "s": the database picker with the title given.
MacroAnswer SelectDatabase(const MacroCall& c) {
    std::string title = c.Text(0, "");
    char name[81] = "";
    // A picker that returns false gives the cancelled code with an empty text, so a macro can tell
    // it from a failure.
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

// These four pass the result of the move on, so a move that returns false comes back as failed.
MacroAnswer NextRecord(const MacroCall& c) { return Done(IsCard(c) && SearchGotoNext(c.frame, c.card)); }
MacroAnswer PreviousRecord(const MacroCall& c) { return Done(IsCard(c) && SearchGotoPrevious(c.frame, c.card)); }
MacroAnswer NextContact(const MacroCall& c) { return Done(IsCard(c) && ContactSelectNext(c.frame, c.card)); }
MacroAnswer PreviousContact(const MacroCall& c) { return Done(IsCard(c) && ContactSelectPrevious(c.frame, c.card)); }

// 1121 "ci": field n (from 1) as text; dates in the short form.
MacroAnswer GetField(const MacroCall& c) {
    // Macro field 5 becomes field 4. A missing number counts as 0 and so becomes -1.
    int field = c.Int(1, 0) - 1;
    char text[cvndb::kSlotSize] = "";
    int32_t day = 0;
    // The value is fetched before the date test, so FieldIsDate sees only field numbers that
    // CardGetField has accepted.
    if (!IsCard(c) || !CardGetField(c.card, field, text, &day)) return Text("", kFailed);
    if (FieldIsDate(field)) {
        char date[CVN_TEXT_MAX];
        // A date field delivers a day number and not text, so it is formatted here before it goes
        // into the answer.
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
    // A missing text and an empty one differ: without the argument the user is asked, while an
    // empty text is itself the value to set.
    if (!c.Has(2)) return Done(CardSetField(c.card, field, nullptr));
    std::string text = c.Text(2, "").substr(0, 255);
    // The range is tested before FieldIsDate is asked. A number outside it takes the text path
    // below, where CardSetField decides.
    if (field >= 0 && field < kFieldCount && FieldIsDate(field)) {
        int32_t day = 0;
        // An empty text skips the parser and leaves day at 0, which is then the value set. A text
        // that does not parse returns before the field is touched.
        if (!text.empty() && !PARSEDATE(text.c_str(), &day)) return Code(kFailed);
        // The text is null but the day pointer is not, so the value travels as a day number.
        return Done(CardSetField(c.card, field, nullptr, &day));
    }
    return Done(CardSetField(c.card, field, text.c_str()));
}

// 1210 "ci": side 1-4 of a card in view mode.
MacroAnswer ViewSide(const MacroCall& c) {
    // The view mode is tested first, so a card in an edit keeps its side. Macro side 3 becomes 2,
    // which CardShowSide refuses on a card with two sides; a missing number becomes -1 and is
    // refused too.
    return Done(IsCard(c) && CardIsViewMode(c.card) && CardShowSide(c.card, c.Int(1, 0) - 1));
}

// 1901 "i": 0 the card of the call, n the card of database tab n.
MacroAnswer GetCardByNumber(const MacroCall& c) {
    int n = c.Int(0, 0);
    // Number 0 hands back the handle of the call without testing it.
    if (n == 0) return CardValue(c.card, kDone);
    // Number 2 asks for tab index 1. A number beyond the last tab gives null from the list and
    // ends as a failure, as does a negative one.
    HWND card = n > 0 ? CardListGetCard(c.frame, n - 1) : nullptr;
    return card ? CardValue(card, kDone) : CardValue(nullptr, kFailed);
}

MacroAnswer GetDatabaseFile(const MacroCall& c) {
    // A card without a database still answers done, with an empty name; the failure code means
    // that the handle is no card.
    return IsCard(c) ? Text(DbGetFileName(c.card), kDone) : Text("", kFailed);
}

MacroAnswer GetDatabaseDescription(const MacroCall& c) {
    return IsCard(c) ? Text(DbGetDescription(c.card), kDone) : Text("", kFailed);
}

MacroAnswer ActivateCard(const MacroCall& c) {
    if (IsCard(c)) CardActivate(c.card);
    // The card handle is given back with the done code, whether or not it was a card window that
    // could be activated.
    return CardValue(c.card, kDone);
}

// --- states, bookmarks, records, contacts, tags, history ----------------------------

// 1010 "c": the card's CardStateBlock.
MacroAnswer SaveSearchState(const MacroCall& c) {
    // The answer starts as failed and becomes a state only after CardGetState has filled the
    // block, so a failed call carries no half-filled state.
    MacroAnswer a = Code(kFailed);
    std::vector<uint8_t> block(CardStateBlockLayout::kSize, 0);
    if (!IsCard(c) || !CardGetState(c.card, block.data())) return a;
    a.code = kDone;
    a.type = MacroValueType::kState;
    a.state = std::move(block);
    return a;
}

// 1011 "c*": a state from outside, checked before it is taken.
MacroAnswer RestoreSearchState(const MacroCall& c) {
    // Has(1) comes before args[1] is touched. The size goes along with the data so that
    // CardSetState can judge a block of the wrong length.
    if (!IsCard(c) || !c.Has(1) || !CardSetState(c.card, c.args[1].state.data(), c.args[1].state.size()))
        return Code(kFailed);
    // The record is refreshed only after the state was accepted; a refused state leaves the
    // display alone.
    CardRefreshRecord(c.card);
    return Code(kDone);
}

MacroAnswer PlaceBookmark(const MacroCall& c) { return Done(IsCard(c) && CardPlaceBookmark(c.card)); }

MacroAnswer GotoBookmark(const MacroCall& c) {
    if (!IsCard(c)) return Code(kFailed);
    // The jump returns no result, so done means only that the card was there.
    CardGotoBookmark(c.card);
    return Code(kDone);
}

bool Allowed(int bit) { return HasRight(Program().rights, 0, bit); }

// 1124 "c": a new record of the card's cleared record.
MacroAnswer NewRecord(const MacroCall& c) {
    // All refusals come before CardClearAll, since clearing during an edit would wipe the values
    // being entered.
    if (!IsCard(c) || !CardIsViewMode(c.card) || !Allowed(12)) return Code(kFailed);
    CardClearAll(c.card);
    return Done(CardInsertRecord(c.card, TextLoad(IDS_HIST_BY_MACRO), 1));
}

MacroAnswer DeleteRecord(const MacroCall& c) { return Done(IsCard(c) && CardDeleteRecord(c.frame, c.card, false)); }

// 1126 "c": a new contact of the card's cleared contact.
MacroAnswer NewContact(const MacroCall& c) {
    if (!IsCard(c) || !CardIsViewMode(c.card) || !Allowed(12)) return Code(kFailed);
    // Only the contact is cleared, while 1124 clears everything, so the card's record stays in
    // place for the new contact.
    CardClearContact(c.card);
    return Done(ContactInsert(c.card));
}

MacroAnswer DeleteContact(const MacroCall& c) { return Done(IsCard(c) && ContactDelete(c.frame, c.card, false)); }
MacroAnswer MakePrimaryContact(const MacroCall& c) { return Done(IsCard(c) && ContactMakePrimary(c.frame, c.card)); }

// 1136 "cisss": a user event (kind 90 when absent) with three texts.
MacroAnswer WriteUserHistory(const MacroCall& c) {
    if (!IsCard(c)) return Code(kFailed);
    // Missing texts are passed as empty strings, so a macro may leave out the trailing arguments.
    return Done(HistoryWriteUserEvent(c.card, c.Int(1, kHistoryUser), c.Text(2, "").c_str(), c.Text(3, "").c_str(),
                                      c.Text(4, "").c_str()));
}

// Turns a card operation taking frame and card into a handler of the table's type. The operation
// is a template argument, so every use has its own plain function and the table needs no extra
// data column.
template <bool (*Op)(HWND, HWND)>
MacroAnswer CardOp(const MacroCall& c) {
    return Done(IsCard(c) && Op(c.frame, c.card));
}

// --- the field editor -------------------------------------------------------------------

bool Editable(const MacroCall& c) { return IsCard(c) && CardCanEditField(c.card); }

// 1401, 1313 "c?": the flag is the end code (1 when absent); only 901 quits.
MacroAnswer EndEdit(const MacroCall& c) {
    return Done(Editable(c) && CardEndEditMode(c.card, c.Int(1, 1)));
}

// Record is fixed for each table row and handed to the operation as its second argument. Of the
// rows that use this template, only 1409 passes false.
template <bool (*Op)(HWND, bool), bool Record>
MacroAnswer FieldOp(const MacroCall& c) {
    return Done(Editable(c) && Op(c.card, Record));
}

// 1405 "ci": field n from 1, in the card's range.
MacroAnswer GotoField(const MacroCall& c) {
    const int n = c.Int(1, 0);
    // The range depends on the level of the card's database, so the same number can be valid on
    // one card and not on another. Editable stands first because the level is read from a slot of
    // the card window.
    if (!Editable(c) || !FieldInRange(n - 1, static_cast<int>(CardWord(c.card, kSlotLevel)))) return Code(kFailed);
    FieldGotoNumber(c.card, n - 1, true);
    return Code(kDone);
}

// 1406 "cs": typed text.
MacroAnswer FieldText(const MacroCall& c) {
    // Text beyond 255 characters is dropped before it reaches the editor: of 300 characters the
    // first 255 are typed.
    return Done(Editable(c) && FieldTypeText(c.card, c.Text(1, "").substr(0, 255).c_str()));
}

MacroAnswer FieldMenu(const MacroCall& c) {
    if (!Editable(c)) return Code(kFailed);
    FieldOpenMenu(c.card);
    return Code(kDone);
}

template <int Mode>
MacroAnswer FieldCase(const MacroCall& c) {
    if (!Editable(c)) return Code(kFailed);
    // The case change reports nothing, so done means that the card could be edited, not that any
    // letter changed.
    FieldChangeCase(c.card, Mode, true);
    return Code(kDone);
}

// 1420-1427 "c?": a key with the flag as Shift.
template <UINT Key, bool Control>
MacroAnswer FieldKey(const MacroCall& c) {
    if (!Editable(c)) return Code(kFailed);
    // Key and Control come from the table row and Shift from the macro's flag. Number 1424 with
    // flag 1 therefore acts as Ctrl+Shift+Left; without a flag Shift counts as up.
    FieldProcessKey(c.card, Key, Control, c.Int(1, 0) != 0, true);
    return Code(kDone);
}

// Each row holds the number, the name, the argument letters, a number that is 0 in rows without a
// text argument, and the handler. The letters give the positions the handler reads: in "cis" the
// card is argument 0, the field number 1 and the text 2. Names repeat, as with the three
// MacroFieldClipboard rows, so a function is identified by its number. Changing the letters of a
// row means changing the positions in its handler too.
const CardMacroFunction kFunctions[] = {
    {1000, "MacroOpenCard", "s", 80, OpenCard},
    {1001, "MacroCloseCard", "c", 0, CloseCard},
    {1002, "MacroCloseAllCards", "", 0, CloseAllCards},
    {1003, "MacroOpenDatabase", "cs", 80, OpenDatabase},
    {1004, "MacroSelectDatabase", "s", 127, SelectDatabase},
    {1010, "MacroSaveSearchState", "c", 0, SaveSearchState},
    {1011, "MacroRestoreSearchState", "c*", 0, RestoreSearchState},
    {1012, "MacroCascadeCards", "", 0, CascadeCards},
    {1013, "MacroArrangeIcons", "", 0, ArrangeIcons},
    {1111, "MacroNextRecord", "c", 0, NextRecord},
    {1112, "MacroPreviousRecord", "c", 0, PreviousRecord},
    {1113, "MacroNextContact", "c", 0, NextContact},
    {1114, "MacroPreviousContact", "c", 0, PreviousContact},
    {1121, "MacroGetField", "ci", 0, GetField},
    {1122, "MacroSetField", "cis", 255, SetField},
    {1124, "MacroNewRecord", "c", 0, NewRecord},
    {1125, "MacroDeleteRecord", "c", 0, DeleteRecord},
    {1126, "MacroNewContact", "c", 0, NewContact},
    {1127, "MacroDeleteContact", "c", 0, DeleteContact},
    {1136, "MacroWriteUserHistory", "cisss", 127, WriteUserHistory},
    {1140, "MacroPlaceBookmark", "c", 0, PlaceBookmark},
    {1141, "MacroGotoBookmark", "c", 0, GotoBookmark},
    {1142, "MacroTagRecord", "c", 0, CardOp<CardTagRecord>},
    {1143, "MacroUntagRecord", "c", 0, CardOp<CardUntagRecord>},
    {1144, "MacroUserTagRecord", "c", 0, CardOp<CardUserTagRecord>},
    {1145, "MacroUserUntagRecord", "c", 0, CardOp<CardUserUntagRecord>},
    {1149, "MacroMakePrimaryContact", "c", 0, MakePrimaryContact},
    {1210, "MacroViewSide", "ci", 0, ViewSide},
    {1313, "MacroEndEdit", "c?", 0, EndEdit},
    {1400, "MacroModifyRecord", "c", 0, CardOp<CardModifyRecord>},
    {1401, "MacroEndEdit", "c?", 0, EndEdit},
    {1402, "MacroFieldClipboard", "c", 0, FieldOp<FieldCutSelection, true>},
    {1403, "MacroFieldClipboard", "c", 0, FieldOp<FieldCopySelection, true>},
    {1404, "MacroFieldClipboard", "c", 0, FieldOp<FieldPasteText, true>},
    {1405, "MacroGotoField", "ci", 0, GotoField},
    {1406, "MacroFieldText", "cs", 255, FieldText},
    {1407, "MacroFieldLastEntry", "c", 0, FieldOp<FieldRecallLastEntry, true>},
    {1408, "MacroFieldMenu", "c", 0, FieldMenu},
    {1409, "MacroFieldClear", "c", 0, FieldOp<FieldErase, false>},
    {1410, "MacroFieldMakeKeyword", "c", 0, FieldOp<FieldMakeKeyword, true>},
    {1411, "MacroFieldInsertStamp", "c", 0, FieldOp<FieldInsertDate, true>},
    {1412, "MacroFieldInsertStamp", "c", 0, FieldOp<FieldInsertTime, true>},
    {1413, "MacroFieldInsertStamp", "c", 0, FieldOp<FieldInsertUserName, true>},
    {1414, "MacroFieldInsertStamp", "c", 0, FieldOp<FieldInsertTimerTotal, true>},
    {1415, "MacroFieldCapitalise", "c", 0, FieldCase<kCaseUpper>},
    {1416, "MacroFieldCapitalise", "c", 0, FieldCase<kCaseLower>},
    {1417, "MacroFieldCapitalise", "c", 0, FieldCase<kCaseWords>},
    {1420, "MacroFieldKey", "c?", 0, FieldKey<VK_LEFT, false>},
    {1421, "MacroFieldKey", "c?", 0, FieldKey<VK_RIGHT, false>},
    {1422, "MacroFieldKey", "c?", 0, FieldKey<VK_BACK, false>},
    {1423, "MacroFieldKey", "c?", 0, FieldKey<VK_DELETE, false>},
    {1424, "MacroFieldKey", "c?", 0, FieldKey<VK_LEFT, true>},
    {1425, "MacroFieldKey", "c?", 0, FieldKey<VK_RIGHT, true>},
    {1426, "MacroFieldKey", "c?", 0, FieldKey<VK_HOME, false>},
    {1427, "MacroFieldKey", "c?", 0, FieldKey<VK_END, false>},
    {1901, "MacroGetCardByNumber", "i", 0, GetCardByNumber},
    {1902, "MacroGetDatabaseFile", "c", 0, GetDatabaseFile},
    {1903, "MacroGetDatabaseDescription", "c", 0, GetDatabaseDescription},
    {1904, "MacroActivateCard", "c", 0, ActivateCard},
};

}  // namespace

const CardMacroFunction* FindCardMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    // This table is searched first and the others in a fixed order, with the first hit ending the
    // search. A number that appeared in two tables would therefore run the function of the earlier
    // one.
    if (it != std::end(kFunctions)) return &*it;
    const CardMacroFunction* note = FindNoteMacroFunction(number);
    if (!note) note = FindKeywordMacroFunction(number);
    if (!note) note = FindGroupMacroFunction(number);
    if (!note) note = FindActionMacroFunction(number);
    if (!note) note = FindClipDownloadMacroFunction(number);
    if (!note) note = FindBackupMacroFunction(number);
    if (!note) note = FindDbFileMacroFunction(number);
    if (!note) note = FindClipUploadMacroFunction(number);
    if (!note) note = FindImpExpMacroFunction(number);
    if (!note) note = FindHandoffMacroFunction(number);
    // The last search returns its result as it is, so a null from it means that no table has the
    // number.
    return note ? note : FindRecSelMacroFunction(number);
}

const CardMacroFunction* CardMacroFunctions(size_t* count) {
    // The count may be left out by passing null. It covers the functions of this table and not
    // those that FindCardMacroFunction finds in other modules. The array is static, so the caller
    // must not free it.
    if (count) *count = std::size(kFunctions);
    return kFunctions;
}

}  // namespace contact
