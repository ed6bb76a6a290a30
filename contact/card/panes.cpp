// The contacts and keywords panes of a card: filling the two lists from
// the current record, showing the contact the user picks, stepping through
// the contacts, and switching the panes on and off.
#include <windows.h>

#include <memory>

#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/services.h"
#include "contact/records/records.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

HWND ListOf(HWND card, CardSlot slot) { return reinterpret_cast<HWND>(CardWord(card, slot)); }

const char* NameOf(const cvndb::ContactImage& c) { return c.slot[kFieldMap[kContactNameField].contactSlot]; }

// Returns the line's index, or a negative list box error. The address or id goes into the item
// data, so a later pick finds its record without comparing texts.
int AddLine(HWND list, UINT message, WPARAM where, const char* text, uint32_t data) {
    int line = static_cast<int>(SendMessageA(list, message, where, reinterpret_cast<LPARAM>(text)));
    if (line >= 0) SendMessageA(list, LB_SETITEMDATA, line, static_cast<LPARAM>(data));
    return line;
}

// Setting the current selection again, now that redraw is back on, makes the list scroll that line
// into view. With nothing selected LB_GETCURSEL gives -1, and LB_SETCURSEL with -1 just clears.
void EndFill(HWND list) {
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    SendMessageA(list, LB_SETCURSEL, SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    InvalidateRect(list, nullptr, TRUE);
}

// Turns redraw off, so each call needs an EndFill on every way out or the list stops painting.
void StartFill(HWND list) {
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

}  // namespace

void CardFillContactList(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    HWND list = ListOf(card, kSlotContactsList);
    if (!b || !list) return;
    HDB db = CardGetDatabase(card);
    StartFill(list);
    // Without a record or a database the list ends up empty, but redraw must still be turned on
    // again.
    if (b->recordAddress == 0 || !db) {
        EndFill(list);
        return;
    }
    const uint32_t record = static_cast<uint32_t>(b->recordAddress);
    auto primary = std::make_unique<cvndb::ContactImage>();
    auto next = std::make_unique<cvndb::ContactImage>();
    // Cleared before the first read, because both buffers are freed at the end even when the
    // record has no contact.
    CLEAR_CONTACTBUFFER(primary.get());
    CLEAR_CONTACTBUFFER(next.get());
    uint32_t first = FIRST_RECORDCONTACT(db, primary.get(), record);
    if (first) {
        int sel = -1;
        // The walk goes on in the copy, so that primary still holds the first contact's name when
        // its line is inserted after the loop.
        COPY_CONTACTBUFFER(next.get(), primary.get());
        // A record's contacts are few; the bound keeps a damaged chain short.
        for (int guard = 0; guard < 10000; ++guard) {
            uint32_t a = NEXT_RECORDCONTACT(db, next.get(), record, 1);
            if (!a) break;
            int line = AddLine(list, LB_ADDSTRING, 0, NameOf(*next), a);
            // A line the list refuses is left out; the walk goes on with the next contact.
            if (line < 0) continue;
            // Keeps sel on the card's current contact while lines are added. A new line at or
            // above it pushes it down: with sel at 2 and a line going in at 1, sel becomes 3.
            if (static_cast<int32_t>(a) == b->contactAddress) sel = line;
            else if (sel != -1 && sel >= line) ++sel;
        }
        // LB_INSERTSTRING ignores any sort order, so the record's first contact heads the list
        // whatever its name.
        AddLine(list, LB_INSERTSTRING, 0, NameOf(*primary), first);
        // The insert at 0 moved the other lines down by one, so 2 becomes 3. If the current
        // contact was not met, sel is -1 and becomes 0, which selects the first contact.
        sel = static_cast<int32_t>(first) == b->contactAddress ? 0 : sel + 1;
        SendMessageA(list, LB_SETCURSEL, sel, 0);
        // A search on a contact field follows the contact shown.
        int16_t searched = SearchFieldOf(*b);
        // The range is tested before the field is looked up, as the searched field can be
        // negative.
        if (searched >= 0 && searched < kFieldCount && FieldInContact(searched)) {
            // The six neighbour values are saved around the call and put back, so moving the
            // search to the contact shown leaves the card's next and previous positions as they
            // were.
            int32_t next3[3] = {b->nextRecord, b->nextContact, b->nextKeyword};
            int32_t prev3[3] = {b->prevRecord, b->prevContact, b->prevKeyword};
            SearchGotoRecordCard(card, b->recordAddress, b->contactAddress);
            b->nextRecord = next3[0], b->nextContact = next3[1], b->nextKeyword = next3[2];
            b->prevRecord = prev3[0], b->prevContact = prev3[1], b->prevKeyword = prev3[2];
        }
    }
    FREE_CONTACTBUFFER(primary.get());
    FREE_CONTACTBUFFER(next.get());
    EndFill(list);
}

void CardFillKeywordList(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    HWND list = ListOf(card, kSlotKeywordsList);
    if (!b || !list) return;
    HDB db = CardGetDatabase(card);
    StartFill(list);
    if (b->recordAddress != 0 && db) {
        const uint32_t record = static_cast<uint32_t>(b->recordAddress);
        // One image serves as both position and result: each NEXT_RECORDKEYWORD call gets the
        // keyword read before it and replaces it, until an id of 0 ends the loop.
        cvndb::KeywordImage k = {};
        for (uint32_t id = FIRST_RECORDKEYWORD(db, &k, record); id; id = NEXT_RECORDKEYWORD(db, &k, record, 1)) {
            int line = AddLine(list, LB_ADDSTRING, 0, k.text, id);
            if (line >= 0 && static_cast<int32_t>(id) == b->keywordId) SendMessageA(list, LB_SETCURSEL, line, 0);
        }
    }
    EndFill(list);
}

// Makes the contact on a list line the card's current one. Returns false, with the card unchanged,
// outside view mode, for a line out of range or when the read fails; ContactStep relies on the
// range test to notice either end of the list.
bool ContactShowAt(HWND card, int line) {
    if (!CardIsViewMode(card)) return false;
    HWND list = ListOf(card, kSlotContactsList);
    HDB db = CardGetDatabase(card);
    if (!list || !db) return false;
    int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    if (n <= 0 || line < 0 || line >= n) return false;
    // LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so selecting here does not start a second
    // showing of the contact.
    if (SendMessageA(list, LB_GETCURSEL, 0, 0) != line && SendMessageA(list, LB_SETCURSEL, line, 0) == LB_ERR)
        return false;
    uint32_t address = static_cast<uint32_t>(SendMessageA(list, LB_GETITEMDATA, line, 0));
    auto image = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(image.get());
    // Read into a separate image first, so a failed read does not touch the contact the card is
    // showing.
    bool ok = READ_CONTACT(db, image.get(), address, -1) == cvndb::kDbOk;
    if (ok) {
        if (CardRecordBuffer* b = CardLockRecord(card)) {
            // Image and address change together; CardFillContactList compares this address with
            // the list to find the line to select.
            COPY_CONTACTBUFFER(&b->contact, image.get());
            b->contactAddress = static_cast<int32_t>(address);
        }
        CardShowContactPart(card);
    }
    FREE_CONTACTBUFFER(image.get());
    if (ok) DdeAdviseFieldChange(card, -1);
    return ok;
}

// A missing list and a list without a selection both give -1 and end in false.
bool ContactShowSelected(HWND card) {
    HWND list = ListOf(card, kSlotContactsList);
    int line = list ? static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)) : -1;
    return line >= 0 && ContactShowAt(card, line);
}

namespace {

bool ContactStep(HWND card, int delta, int event) {
    HWND list = ListOf(card, kSlotContactsList);
    int line = list ? static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)) : -1;
    if (line == -1 || !ContactShowAt(card, line + delta)) {
        CVNREFUSEDKEY();
        return false;
    }
    MacroRecordEvent(event, "*");
    DdeAdviseFieldChange(card, -1);
    return true;
}

}  // namespace

bool ContactSelectNext(HWND, HWND card) { return ContactStep(card, 1, 1113); }
bool ContactSelectPrevious(HWND, HWND card) { return ContactStep(card, -1, 1114); }

// Searches for the selected contact's name or surname, whichever the user chooses in the dialog.
// The contact is read from the database again, so the card's own buffer plays no part. True means
// the search returned 0.
bool ContactSearchSelected(HWND card) {
    HWND list = ListOf(card, kSlotContactsList);
    HDB db = CardGetDatabase(card);
    int line = list ? static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)) : -1;
    if (line < 0 || !db) return false;
    auto image = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(image.get());
    uint32_t address = static_cast<uint32_t>(SendMessageA(list, LB_GETITEMDATA, line, 0));
    bool found = false;
    if (READ_CONTACT(db, image.get(), address, -1) == cvndb::kDbOk) {
        char name[cvndb::kSlotSize];
        lstrcpynA(name, NameOf(*image), sizeof name);
        int choice = SelContactDialog(card, name, name);
        // -1 ends without a search; any choice other than the name field is taken as the surname.
        if (choice != -1) {
            char* slots[cvndb::kContactSlots] = {};
            LOCK_CONTACTBUFFER(image.get(), slots);
            // Points into the locked buffer, so the search has to run before the unlock below.
            const char* value = choice == kContactNameField ? slots[kFieldMap[kContactNameField].contactSlot]
                                                            : slots[kFieldMap[kSurnameField].contactSlot];
            found = SearchBySortField(card, choice == kContactNameField ? -1 : -2, value,
                                      SearchListIsOn(CardGetFrame(card))) == 0;
            UNLOCK_CONTACTBUFFER(image.get());
        }
    }
    FREE_CONTACTBUFFER(image.get());
    return found;
}

bool KeywordSearchSelected(HWND card) {
    HWND list = ListOf(card, kSlotKeywordsList);
    int line = list ? static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)) : -1;
    if (line < 0) return false;
    char text[64] = "";
    // LB_GETTEXT takes no buffer size, so the length is tested first. 63 characters still fit with
    // the ending zero; 64 are refused.
    if (SendMessageA(list, LB_GETTEXTLEN, line, 0) >= static_cast<LRESULT>(sizeof text)) return false;
    SendMessageA(list, LB_GETTEXT, line, reinterpret_cast<LPARAM>(text));
    return SearchByKeyword(card, text, SearchListIsOn(CardGetFrame(card))) == 0;
}

// Flips one pane flag and resizes the card to match. Any value other than exactly one of the two
// flags is ignored.
void CardTogglePane(HWND card, int which) {
    if (which != kPaneContacts && which != kPaneKeywords) return;
    const int old = static_cast<int>(CardWord(card, kSlotPanes));
    // XOR turns the pane on if it was off and the reverse: with contacts open, toggling keywords
    // gives both, and toggling again gives contacts alone.
    const int now = old ^ which;
    const CardUnits u = CardUnitsNow();
    CardRect before = CardCalcWindowRect(u, old, 0, 0), after = CardCalcWindowRect(u, now, 0, 0);
    // Resizes by the difference between the two computed sizes. If the width goes from 300 to 420
    // the change is 120; closing the pane again makes it -120.
    INFLATEWINDOW(card, after.Width() - before.Width(), after.Height() - before.Height(), TRUE);
    // Stored before the lists are filled, since the callers read this slot to learn whether the
    // pane is now open.
    SetCardWord(card, kSlotPanes, now);
    CardPlaceLists(card, now);
    CardPlaceListButtons(card, now);
    CardRepaintPanes(card);
}

// The list is emptied first and filled again only if the toggle opened the pane, so a closed pane
// keeps no lines from an earlier record.
void CardToggleContactPane(HWND card) {
    if (HWND list = ListOf(card, kSlotContactsList)) SendMessageA(list, LB_RESETCONTENT, 0, 0);
    CardTogglePane(card, kPaneContacts);
    if (CardWord(card, kSlotPanes) & kPaneContacts) CardFillContactList(card);
    FrameUpdateMenus(CardGetFrame(card));
}

void CardToggleKeywordPane(HWND card) {
    if (HWND list = ListOf(card, kSlotKeywordsList)) SendMessageA(list, LB_RESETCONTENT, 0, 0);
    CardTogglePane(card, kPaneKeywords);
    if (CardWord(card, kSlotPanes) & kPaneKeywords) CardFillKeywordList(card);
    FrameUpdateMenus(CardGetFrame(card));
}

namespace {

// Moves the contacts and the keywords window of a pane kind onto the
// rectangle that `place` gives for each pane, and shows them.
void PlaceInPanes(HWND card, CardSlot contacts, CardSlot keywords, CardRect (*place)(const CardRect& pane)) {
    const CardUnits u = CardUnitsNow();
    const struct {
        CardSlot slot;
        int pane;
    } windows[] = {{contacts, kPaneContacts}, {keywords, kPaneKeywords}};
    for (const auto& w : windows) {
        HWND h = ListOf(card, w.slot);
        // A window that was not created is skipped, and the other one is still placed.
        if (!h) continue;
        CardRect r = place(ListPane(u, w.pane));
        MoveWindow(h, r.left, r.top, r.Width(), r.Height(), TRUE);
        // SW_SHOWNA shows the window without activating it, so the active window stays as it is.
        ShowWindow(h, SW_SHOWNA);
    }
}

}  // namespace

// Does nothing when both panes are off. Otherwise the pane area is painted before the lists are
// moved onto it.
void CardPlaceLists(HWND card, int panes) {
    if (!(panes & (kPaneContacts | kPaneKeywords))) return;
    CardRect area = ListPaneArea(CardUnitsNow());
    // Two pixels wider at the left, right and bottom than the computed area, so its rim is
    // repainted too.
    RECT ar = {area.left - 2, area.top, area.right + 2, area.bottom + 2};
    InvalidateRect(card, &ar, TRUE);
    UpdateWindow(card);
    PlaceInPanes(card, kSlotContactsList, kSlotKeywordsList, ListPaneList);
}

void CardPlaceListButtons(HWND card, int panes) {
    if (!(panes & (kPaneContacts | kPaneKeywords))) return;
    PlaceInPanes(card, kSlotContactsButton, kSlotKeywordsButton, ListPaneButton);
}

}  // namespace contact
