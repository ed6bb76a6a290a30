/*
 * Ties the card's field numbers to their storage: a constant table gives each field one slot, in
 * the record image or in the contact image, and the functions below go through that table. For
 * reading, FieldMapPointers locks the images and collects slot pointers, Day and Text read through
 * them, and FieldUnmapPointers must follow with the same images. Storing, the empty tests and the
 * clearing of hidden fields work on the images directly, without a map. The rest derives the
 * surname key from the contact name, reads numbers out of text and answers whether a field can be
 * searched or has a button.
 */
#include "contact/card/logic/fieldmap.h"

#include <algorithm>
#include <cstring>

#include "contact/notes/logic/notetools.h"

namespace contact {

using cvndb::ContactImage;
using cvndb::DbHeader;
using cvndb::RecordImage;

// Field by field: level-0 length, record slot, contact slot, further word,
// engine index, flags, zero.
const FieldMapEntry kFieldMap[kFieldCount] = {
    {38, 0, -1, 0, 0, 0x0a, 0},  // 0
    {9, -1, 0, -1, 9, 0x00, 0},  // 1
    {22, -1, 1, -1, 1, 0x0a, 0},  // 2
    {30, 1, -1, -1, 18, 0x00, 0},  // 3
    {30, 2, -1, -1, 19, 0x00, 0},  // 4
    {30, 3, -1, -1, 20, 0x00, 0},  // 5
    {30, 4, -1, -1, 21, 0x00, 0},  // 6
    {10, 5, -1, -1, 1, 0x02, 0},  // 7
    {18, -1, 2, -1, 10, 0x00, 0},  // 8
    {18, -1, 3, -1, 11, 0x00, 0},  // 9
    {18, -1, 4, -1, 12, 0x00, 0},  // 10
    {18, -1, 5, -1, 13, 0x00, 0},  // 11
    {22, -1, 6, -1, 3, 0x02, 0},  // 12
    {22, -1, 7, -1, 4, 0x02, 0},  // 13
    {22, 6, -1, -1, 2, 0x02, 0},  // 14
    {22, 7, -1, -1, 3, 0x02, 0},  // 15
    {22, 8, -1, -1, 4, 0x02, 0},  // 16
    {20, -1, 9, -1, 5, 0x03, 0},  // 17
    {20, -1, 10, -1, 6, 0x03, 0},  // 18
    {20, -1, 11, -1, 7, 0x03, 0},  // 19
    {20, -1, 12, -1, 8, 0x03, 0},  // 20
    {30, 9, -1, -1, 22, 0x00, 0},  // 21
    {42, 10, -1, -1, 23, 0x00, 0},  // 22
    {30, 11, -1, -1, 24, 0x00, 0},  // 23
    {30, 12, -1, -1, 25, 0x00, 0},  // 24
    {10, 13, -1, -1, 5, 0x06, 0},  // 25
    {23, 14, -1, -1, 6, 0x06, 0},  // 26
    {23, 15, -1, -1, 7, 0x06, 0},  // 27
    {23, 16, -1, -1, 8, 0x06, 0},  // 28
    {23, 17, -1, -1, 9, 0x06, 0},  // 29
    {23, 18, -1, -1, 10, 0x06, 0},  // 30
    {23, 19, -1, -1, 11, 0x06, 0},  // 31
    {36, 20, -1, -1, 12, 0x06, 0},  // 32
    {36, 21, -1, -1, 13, 0x06, 0},  // 33
    {36, 22, -1, -1, 14, 0x06, 0},  // 34
    {36, 23, -1, -1, 15, 0x06, 0},  // 35
    {76, 24, -1, -1, 16, 0x06, 0},  // 36
    {12, -1, 8, -1, 2, 0x0a, 0},  // 37
    {-1, 25, -1, -1, 26, 0x00, 0},  // 38
    {-1, 26, -1, -1, 27, 0x00, 0},  // 39
    {-1, -1, 13, -1, 14, 0x00, 0},  // 40
    {-1, -1, 14, -1, 15, 0x00, 0},  // 41
    {-1, -1, 15, -1, 16, 0x00, 0},  // 42
    {-1, -1, 16, -1, 17, 0x00, 0},  // 43
    {-1, -1, 17, -1, 18, 0x00, 0},  // 44
    {-1, -1, 18, -1, 19, 0x00, 0},  // 45
    {-1, -1, 19, -1, 20, 0x00, 0},  // 46
    {-1, -1, 20, -1, 21, 0x00, 0},  // 47
    {-1, -1, 21, -1, 22, 0x00, 0},  // 48
    {-1, -1, 22, -1, 23, 0x00, 0},  // 49
    {-1, -1, 23, -1, 24, 0x00, 0},  // 50
    {-1, -1, 24, -1, 25, 0x00, 0},  // 51
    {-1, -1, 25, -1, 26, 0x00, 0},  // 52
    {-1, -1, 26, -1, 27, 0x00, 0},  // 53
    {-1, -1, 27, -1, 28, 0x01, 0},  // 54
    {-1, -1, 28, -1, 29, 0x01, 0},  // 55
    {-1, -1, 29, -1, 30, 0x01, 0},  // 56
    {-1, -1, 30, -1, 31, 0x01, 0},  // 57
    {-1, 27, -1, -1, 28, 0x00, 0},  // 58
    {-1, 28, -1, -1, 29, 0x00, 0},  // 59
    {-1, 29, -1, -1, 30, 0x00, 0},  // 60
    {-1, 30, -1, -1, 31, 0x00, 0},  // 61
    {-1, 31, -1, -1, 32, 0x00, 0},  // 62
    {-1, 32, -1, -1, 33, 0x00, 0},  // 63
    {-1, 33, -1, -1, 34, 0x00, 0},  // 64
    {-1, 34, -1, -1, 35, 0x00, 0},  // 65
    {-1, 35, -1, -1, 36, 0x00, 0},  // 66
    {-1, 36, -1, -1, 37, 0x00, 0},  // 67
    {-1, 37, -1, -1, 38, 0x00, 0},  // 68
    {-1, 38, -1, -1, 39, 0x00, 0},  // 69
    {-1, 39, -1, -1, 40, 0x00, 0},  // 70
    {-1, 40, -1, -1, 41, 0x00, 0},  // 71
    {-1, 41, -1, -1, 42, 0x01, 0},  // 72
    {-1, 42, -1, -1, 43, 0x01, 0},  // 73
    {-1, 43, -1, -1, 44, 0x01, 0},  // 74
    {-1, 44, -1, -1, 45, 0x01, 0},  // 75
};

namespace {

// What the record and contact files keep of fields 0-37 in a database of
// levels 1 and 2: the level-0 length, but one more for the contact name,
// position, department and the three record fields 14-16.
constexpr int16_t kStoredLength[kLevelZeroFields] = {38, 9,  23, 30, 30, 30, 30, 10, 18, 18, 18, 18, 23,
                                                     23, 23, 23, 23, 20, 20, 20, 20, 30, 42, 30, 30, 10,
                                                     23, 23, 23, 23, 23, 23, 36, 36, 36, 36, 76, 12};

}  // namespace

int FieldMaxLength(int field, int level) {
    if (field < 0 || field >= kFieldCount) return 0;
    // Only fields 0-37 have a positive level-0 length, so the index stays inside kStoredLength.
    // Field 2 gives 22 at level 0 and 23 at levels 1 and 2.
    if (kFieldMap[field].level0Length > 0) return level ? kStoredLength[field] : kFieldMap[field].level0Length;
    return level ? cvndb::kSlotSize - 1 : 0;
}

// Works through mapped pointers, so the images stay locked until the unmap near the end; a return
// added inside the loop would skip that unmap. At level 0 the limit of the text fields from 38 on
// is 0, so text found there is wiped whole.
bool FieldFitImages(RecordImage* record, ContactImage* contact, int level) {
    FieldValues values;
    FieldMapPointers(record, contact, &values);
    bool cut = false;
    for (int f = 0; f < kFieldCount; ++f) {
        char* text = values.at[f];
        // A null pointer means the image was not given. Day numbers are binary and must not be
        // measured or cut as text.
        if (!text || FieldIsDate(f)) continue;
        const size_t most = static_cast<size_t>(FieldMaxLength(f, level));
        // The scan is bounded by the slot, so a text without a NUL counts as kSlotSize, which is
        // above any limit, and gets cut.
        if (strnlen(text, cvndb::kSlotSize) <= most) continue;
        // Zeroing up to the slot's end both terminates the text and leaves nothing of the cut part
        // behind it.
        std::memset(text + most, 0, cvndb::kSlotSize - most);
        cut = true;
    }
    FieldUnmapPointers(record, contact, &values);
    return cut;
}

int32_t FieldValues::Day(int field) const {
    if (field < 0 || field >= kFieldCount || !at[field] || !FieldIsDate(field)) return 0;
    int32_t day;
    // Copied bytewise because the slot is a char buffer with no promise of int32_t alignment.
    std::memcpy(&day, at[field], sizeof day);
    return day;
}

const char* FieldValues::Text(int field) const {
    if (field < 0 || field >= kFieldCount || !at[field] || FieldIsDate(field)) return "";
    return at[field];
}

// Overwrites all entries of `out`, so nothing from an earlier map survives. The pointers lead into
// locked buffers and are to be used only until FieldUnmapPointers.
void FieldMapPointers(RecordImage* record, ContactImage* contact, FieldValues* out) {
    char* records[cvndb::kRecordSlots] = {};
    char* contacts[cvndb::kContactSlots] = {};
    if (record) LOCK_RECORDBUFFER(record, records);
    if (contact) LOCK_CONTACTBUFFER(contact, contacts);
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldMapEntry& e = kFieldMap[f];
        // A record slot of -1 means the table row has a contact slot, so neither array is indexed
        // with -1.
        out->at[f] = e.recordSlot >= 0 ? (record ? records[e.recordSlot] : nullptr)
                                       : (contact ? contacts[e.contactSlot] : nullptr);
    }
}

void FieldUnmapPointers(RecordImage* record, ContactImage* contact, FieldValues* values) {
    if (record) UNLOCK_RECORDBUFFER(record);
    if (contact) UNLOCK_CONTACTBUFFER(contact);
    // With the pointers reset to null, a late Day or Text call gives 0 or "" instead of reading an
    // unlocked buffer.
    if (values) *values = FieldValues{};
}

// Applies no level limit of its own; FieldFitImages cuts texts to the level's lengths. A failed
// put also reports false.
bool FieldStoreValue(RecordImage* record, ContactImage* contact, int field, const char* text) {
    if (field < 0 || field >= kFieldCount || FieldIsDate(field) || !text) return false;
    const FieldMapEntry& e = kFieldMap[field];
    if (e.recordSlot >= 0) return record && PUT_RECORDFIELD(record, e.recordSlot, text) == cvndb::kDbOk;
    return contact && PUT_CONTACTFIELD(contact, e.contactSlot, text) == cvndb::kDbOk;
}

// Writes the four bytes straight into the image's slot, since a day number may contain zero bytes
// and cannot go through the text put.
bool FieldStoreDay(RecordImage* record, ContactImage* contact, int field, int32_t day) {
    if (field < 0 || field >= kFieldCount || !FieldIsDate(field)) return false;
    const FieldMapEntry& e = kFieldMap[field];
    char* slot = e.recordSlot >= 0 ? (record ? record->slot[e.recordSlot] : nullptr)
                                   : (contact ? contact->slot[e.contactSlot] : nullptr);
    if (!slot) return false;
    std::memcpy(slot, &day, sizeof day);
    return true;
}

namespace {

// A date needs its whole number tested: day 256 is stored little-endian as 00 01 00 00, and the
// first byte alone would make it look empty.
bool SlotEmpty(const char* slot, bool date) {
    if (!date) return slot[0] == 0;
    int32_t day;
    std::memcpy(&day, slot, sizeof day);
    return day == 0;
}

}  // namespace

// Fields kept in the contact are skipped, so a filled contact has no influence here. Hidden fields
// count like the others.
bool FieldIsRecordEmpty(const RecordImage& record) {
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldMapEntry& e = kFieldMap[f];
        if (e.recordSlot >= 0 && !SlotEmpty(record.slot[e.recordSlot], FieldIsDate(f))) return false;
    }
    return true;
}

bool FieldIsContactEmpty(const ContactImage& contact) {
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldMapEntry& e = kFieldMap[f];
        if (e.contactSlot >= 0 && !SlotEmpty(contact.slot[e.contactSlot], FieldIsDate(f))) return false;
    }
    return true;
}

// Passing null for the contact is fine because FieldInContact has already filtered out the fields
// that would need it.
void FieldClearHiddenInRecord(const DbHeader& header, RecordImage* record) {
    for (int f = 0; f < kFieldCount; ++f) {
        if (!(header.config.fields[f].attributes & kAttrHidden) || FieldInContact(f)) continue;
        if (FieldIsDate(f)) FieldStoreDay(record, nullptr, f, 0);
        else FieldStoreValue(record, nullptr, f, "");
    }
}

void FieldClearHiddenInContact(const DbHeader& header, ContactImage* contact) {
    for (int f = 0; f < kFieldCount; ++f) {
        if (!(header.config.fields[f].attributes & kAttrHidden) || !FieldInContact(f)) continue;
        if (FieldIsDate(f)) FieldStoreDay(nullptr, contact, f, 0);
        else FieldStoreValue(nullptr, contact, f, "");
    }
}

namespace {

// The cast keeps accented letters, which are negative where char is signed, in the range 128-255
// for the classification.
bool NameChar(char c) { return c == '\'' || notes::AnsiIsAlpha(static_cast<uint8_t>(c)); }

}  // namespace

// "Anna O'Brien (2)" first steps back over " (2)", then over the letters and the apostrophe, and
// gives "O'Brien (2)": what follows the surname stays in the key. A hyphen ends the run, so
// "Smith-Jones" gives "Jones".
std::string SurnameOf(std::string_view name) {
    size_t end = name.size();
    while (end > 0 && !NameChar(name[end - 1])) --end;
    if (end == 0) return std::string(name);
    size_t start = end;
    while (start > 0 && NameChar(name[start - 1])) --start;
    return std::string(name.substr(start));
}

// Replaces whatever key the contact has; ContactKeepOrDeriveSurname is the variant that respects
// an existing one.
void ContactDeriveSurname(ContactImage* contact) {
    if (!contact) return;
    const char* name = contact->slot[kFieldMap[kContactNameField].contactSlot];
    std::string key = SurnameOf(std::string_view(name, strnlen(name, cvndb::kSlotSize)));
    // The minimum makes the resize shrink only, never pad with NULs. The key's width is 12, so
    // "Featherstonehaugh" becomes "Featherstone".
    key.resize(std::min(key.size(), static_cast<size_t>(FieldMaxLength(kSurnameField, 0))));
    PUT_CONTACTFIELD(contact, kFieldMap[kSurnameField].contactSlot, key.c_str());
}

void ContactKeepOrDeriveSurname(ContactImage* contact) {
    if (contact && !contact->slot[kFieldMap[kSurnameField].contactSlot][0]) ContactDeriveSurname(contact);
}

// "ca. - 012,50 kg" skips to the minus, then over the blank and the leading zero, reads 12, takes
// the comma as decimal separator, adds 5 * 0.1 and 0 * 0.01, and stops at the blank: -12.5. The
// text must end with a NUL, which stops each of the loops.
double FieldParseNumber(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p && *p != '+' && *p != '-' && !(*p >= '0' && *p <= '9')) ++p;
    bool negative = false;
    // Only one sign is consumed; the comparison sees the sign itself before the pointer moves on.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    while (*p == ' ' || *p == '0') ++p;
    double value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
    if (*p == '.' || *p == ',') {
        ++p;
        double scale = 0.1;
        for (; *p >= '0' && *p <= '9'; ++p, scale /= 10) value += (*p - '0') * scale;
    }
    return negative ? -value : value;
}

bool FieldIsSearchable(const DbHeader& header, int field) {
    if (field < 0 || field >= kFieldCount) return false;
    if (!(header.config.fields[field].options & cvndb::kFieldIndexed)) return false;
    // Field 1 has no map flags, so even with the indexed option it is searchable only at a nonzero
    // level; field 7 carries kMapIndexShown and is searchable at level 0 too.
    return header.config.level != 0 || (kFieldMap[field].flags & kMapIndexShown);
}

bool FieldHasButton(const DbHeader& header, int field) {
    // The range test has to come first, because FieldIsDate indexes the table unchecked.
    if (field < 0 || field >= kFieldCount) return false;
    return FieldIsDate(field) || (header.config.fields[field].attributes & kAttrMenuButton);
}

}  // namespace contact
