// The card's search in its initial and sort-field modes: the first record
// at or after a value in the order of a field's index, one step forward or
// back, and placing the card on a given record so that later steps go on
// from there. It works on the card's buffer and the database engine only;
// the neighbours of the current place are kept in the buffer. Window-free.
//
// Mode -1 (initial) walks field 0 in index 0; its first step or go-to
// turns it into mode 1. A record field's order shows each record once with
// its primary contact; a contact field's order shows a record once for each
// contact. Other modes give 0 here.
#pragma once

#include <cstdint>
#include <string_view>

#include "contact/card/logic/cardbuffer.h"

namespace contact {

// 1: the card is on the first record at or after the search field's value
// in the working images.
int SearchFirst(HDB db, CardRecordBuffer& b);
// One record on (direction 1) or back (0). 0 at either end: the card is put
// back where it was.
int SearchStep(HDB db, CardRecordBuffer& b, int direction);
// Places the card on that record (and contact, when not 0).
int SearchGotoRecord(HDB db, CardRecordBuffer& b, uint32_t record, uint32_t contact);
// A sort-field search from a text (or, for a date field, a day number):
// the field becomes the search field, the value goes into the working
// images and the card goes to the first record at or after it.
int SearchSortFieldFrom(HDB db, CardRecordBuffer& b, int field, std::string_view text, int32_t day = 0);

// The first record of the company-name order and its primary contact (0
// none); false for a database without records.
bool FirstCompanyRecord(HDB db, uint32_t* record, uint32_t* contact);

}  // namespace contact
