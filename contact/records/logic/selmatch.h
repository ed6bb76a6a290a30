// Whether a record, and one of its contacts, satisfies selection criteria:
// field bounds and contents operators by the field's index options and the
// database's comparison, keyword lists, notes, tags, the user's tag and
// history. Reads the images the caller read; asks the engine only for
// keywords, notepad texts and history. Window-free.
#pragma once

#include <cstdint>
#include <string>

#include "contact/records/logic/selcriteria.h"
#include "platform/cvndb.h"

namespace contact {

// Index option bits of a field's attribute word (its definition's
// attributes, with its options in the high byte).
constexpr uint16_t kSelAttrIndexed = 0x1000;
constexpr uint16_t kSelAttrNumeric = 0x2000;
constexpr uint16_t kSelAttrInexact = 0x4000;
uint16_t SelFieldAttributes(const cvndb::DbHeader& h, int field);

// History kinds and their bits in the criteria; kinds not listed always
// count.
uint32_t SelHistoryKindBit(int kind);

// Full-match flags.
constexpr int kSelSkipTagged = 2;
constexpr int kSelSkipUserTagged = 4;
constexpr int kSelSkipPrimaryFilter = 8;

// What the tests read besides the criteria: the database and the
// signed-in user's tag text (" #name#", empty when nobody is signed in).
struct SelContext {
    HDB db = nullptr;
    std::string userTag;
};

// Value against bound of a non-date field: below 0, 0, above 0.
int SelCompareValues(HDB db, int field, const char* value, const char* bound);
// An empty bound or a null value passes.
bool SelTestFrom(HDB db, int field, const char* from, const void* value);
bool SelTestTo(HDB db, int field, const char* to, const void* value);
bool SelTestContents(HDB db, int field, const char* contents, const void* value);

bool SelMatchFields(SelConstBytes c, HDB db, cvndb::RecordImage* record);
bool SelMatchContactFields(SelConstBytes c, HDB db, cvndb::ContactImage* contact);
bool SelMatchTagged(SelConstBytes c, const cvndb::RecordImage& record);
bool SelMatchUserTagged(SelConstBytes c, const SelContext& ctx, uint32_t record);
bool SelRecordHasKeyword(HDB db, const std::string& keyword, uint32_t record);
bool SelMatchIncludeAny(SelConstBytes c, HDB db, uint32_t record);
bool SelMatchIncludeAll(SelConstBytes c, HDB db, uint32_t record);
bool SelMatchExcludeAny(SelConstBytes c, HDB db, uint32_t record);
bool SelMatchExcludeAll(SelConstBytes c, HDB db, uint32_t record);
bool SelMatchNotes(SelConstBytes c, HDB db, uint32_t record, const cvndb::RecordImage& image);
// A user name with no kinds counts that user's events of every kind.
bool SelMatchHistory(SelConstBytes c, HDB db, uint32_t record, const cvndb::RecordImage& image);

// The full test, in order: (restricted) fields, contact fields, tagged,
// user tagged; (always, unless flag 8) primary contact only; (restricted)
// keyword lists, notes, history.
bool SelMatchRecord(SelConstBytes c, const SelContext& ctx, cvndb::RecordImage* record,
                    cvndb::ContactImage* contact, uint32_t recordAddress, uint32_t contactAddress, int flags);
// The sort field's value within its bounds; always with don't sort.
bool SelMatchSortRange(SelConstBytes c, HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact);

// The field and engine index a criteria sort field walks: -1 field 2 in
// index 1 (first name), -2 field 2 in index 2 (surname); else the field's
// own index. False for a sort field out of range.
bool SelSortFieldIndex(int16_t sortField, int* field, int* index);

}  // namespace contact
