// The card's search: the first record of the search, one step forward or
// back, and placing the card on a given record so that later steps go on
// from there. It works on the card's buffer and the database engine only;
// the neighbours of the current place are kept in the buffer. Window-free.
//
// Modes: -1 (initial) walks field 0 in index 0 and its first step or go-to
// turns it into mode 1; 1 a field's index from a value; 2 the public-tag
// index; 3 and 4 the records carrying the search keyword (3: the user's
// tag text), each once; 5 the records matching the card's criteria, in the
// order of their sort field or, with don't sort, along the selection scan.
// A record field's order shows each record once with its primary contact
// (mode 5: once per admitted contact); a contact field's order shows a
// record once for each contact.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "contact/card/logic/cardbuffer.h"
#include "contact/records/logic/selmatch.h"

namespace contact {

// What a walk needs from outside: the signed-in user's tag text and, for
// mode 5, a pump run once per candidate that answers 0 to go on, 1 for Esc
// and 2 for Enter; the key that stopped a walk comes back in stopKey.
struct SearchEnv {
    std::string userTag;
    std::function<int()> pump;
    int stopKey = 0;
};

// The card's criteria and scan inside its search state.
inline uint8_t* CardCriteria(CardRecordBuffer& b) { return b.search + SearchStateLayout::Criteria::offset; }
inline uint8_t* CardScan(CardRecordBuffer& b) { return b.search + SearchStateLayout::Scan::offset; }
// Sets mode 2-5; modes 3 and 4 take the keyword (upper-cased), 5 the
// criteria's sort field. False for another mode or a keyword over 16.
bool SetSearchModeOf(CardRecordBuffer& b, int16_t mode, const std::string& keyword = {});

// 1: the card is on the first record at or after the search field's value
// in the working images.
int SearchFirst(HDB db, CardRecordBuffer& b, SearchEnv* env = nullptr);
// One record on (direction 1) or back (0). 0 at either end: the card is put
// back where it was.
int SearchStep(HDB db, CardRecordBuffer& b, int direction, SearchEnv* env = nullptr);
// Places the card on that record (and contact, when not 0).
int SearchGotoRecord(HDB db, CardRecordBuffer& b, uint32_t record, uint32_t contact, SearchEnv* env = nullptr);
// The mode-5 walk to its first record, or one record on or back, whatever
// the card's mode (the automation's first, next and previous items of its
// selection topics).
int SearchSelFirstAny(HDB db, CardRecordBuffer& b, SearchEnv* env = nullptr);
int SearchSelStepAny(HDB db, CardRecordBuffer& b, int direction, SearchEnv* env = nullptr);
// A sort-field search from a text (or, for a date field, a day number):
// the field becomes the search field and the value goes into the working
// images; false for a field out of range.
bool SearchSetSortFieldValue(CardRecordBuffer& b, int field, std::string_view text, int32_t day = 0);
// The same, then the card goes to the first record at or after the value.
int SearchSortFieldFrom(HDB db, CardRecordBuffer& b, int field, std::string_view text, int32_t day = 0);

// The first record of the company-name order and its primary contact (0
// none); false for a database without records.
bool FirstCompanyRecord(HDB db, uint32_t* record, uint32_t* contact);

}  // namespace contact
