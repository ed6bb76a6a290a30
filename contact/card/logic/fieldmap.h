// The card's 76 fields: where each value lives (a slot of the main record
// or of the contact, text or day number), the built-in side layouts, and
// the small text rules of fields (surname key, numbers). Window-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cvndb.h"

namespace contact {

constexpr int kFieldCount = cvndb::kFields;  // 76
constexpr int kLevelZeroFields = 38;
constexpr int kSurnameField = 37;
constexpr int kContactNameField = 2;

// Flag bits of a field map entry.
constexpr uint8_t kMapDate = 0x01;            // value is a 32-bit day number, 0 empty
constexpr uint8_t kMapIndexShown = 0x02;      // index option shown (indexed at level 0)
constexpr uint8_t kMapIndexSwitchable = 0x04;
constexpr uint8_t kMapIndexPermanent = 0x08;

struct FieldMapEntry {
    int16_t level0Length;  // -1: the field exists only at levels 1 and 2
    int16_t recordSlot;    // -1: the field lives in the contact
    int16_t contactSlot;   // -1: the field lives in the record
    int16_t further;       // 0 in field 0, -1 elsewhere
    int16_t index;         // the engine index that orders by the field
    uint8_t flags;
    uint8_t zero;
};

extern const FieldMapEntry kFieldMap[kFieldCount];

inline bool FieldIsDate(int field) { return kFieldMap[field].flags & kMapDate; }
inline bool FieldInContact(int field) { return kFieldMap[field].recordSlot < 0; }
// Fields a card of that database level shows: 38 at level 0, else 76.
inline int FieldsOfLevel(int level) { return level ? kFieldCount : kLevelZeroFields; }
inline bool FieldInRange(int field, int level) { return field >= 0 && field < FieldsOfLevel(level); }
// Characters a text field holds in a database of that level: fields 0-37
// their level-0 length at level 0 and, at levels 1 and 2, the width the
// record and contact files keep them at (the level-0 length, one more for
// fields 2 and 12-16); the others 255 at levels 1 and 2 and none at level 0.
int FieldMaxLength(int field, int level);

// Value pointers of the 76 fields in a record and a contact image (either
// may be null; its fields then map to null). A text field points to its
// NUL-terminated text, a date field to its 32-bit day number. Every map is
// unmapped before the caller's message ends.
struct FieldValues {
    char* at[kFieldCount] = {};
    int32_t Day(int field) const;        // 0 for a missing or non-date field
    const char* Text(int field) const;   // "" for a missing or date field
};
void FieldMapPointers(cvndb::RecordImage* record, cvndb::ContactImage* contact, FieldValues* out);
void FieldUnmapPointers(cvndb::RecordImage* record, cvndb::ContactImage* contact, FieldValues* values);

// Stores a text into a text field of the image that holds it; false for a
// date field or a missing image.
bool FieldStoreValue(cvndb::RecordImage* record, cvndb::ContactImage* contact, int field, const char* text);
// Sets a date field's day number; false for a text field or a missing image.
bool FieldStoreDay(cvndb::RecordImage* record, cvndb::ContactImage* contact, int field, int32_t day);

// Cuts each text of the images (either may be null) to FieldMaxLength at
// the level, as the database keeps it; true when a text was cut.
bool FieldFitImages(cvndb::RecordImage* record, cvndb::ContactImage* contact, int level);

// True when every field of the record (the contact) is empty: texts of
// length 0, dates 0.
bool FieldIsRecordEmpty(const cvndb::RecordImage& record);
bool FieldIsContactEmpty(const cvndb::ContactImage& contact);

// Blanks the fields whose definition says hidden (attribute 0x08).
constexpr uint8_t kAttrCritical = 0x02;
constexpr uint8_t kAttrProtected = 0x04;
constexpr uint8_t kAttrHidden = 0x08;
constexpr uint8_t kAttrPhone = 0x20;
constexpr uint8_t kAttrMenuButton = 0x80;
void FieldClearHiddenInRecord(const cvndb::DbHeader& header, cvndb::RecordImage* record);
void FieldClearHiddenInContact(const cvndb::DbHeader& header, cvndb::ContactImage* contact);

// The surname key of a contact name: back from the end over characters
// that are neither letters nor apostrophes, then over letters and
// apostrophes; the rest of the name from there. A name without letters
// gives the whole name. Letters are those of the ANSI code page (accented
// ones too), as the character tables of the system classify them.
std::string SurnameOf(std::string_view name);
// Stores SurnameOf(contact name), cut to the key's width, as the
// contact's surname key.
void ContactDeriveSurname(cvndb::ContactImage* contact);
// Keeps a surname key the contact has (a family name given with it) and
// derives one only when it has none.
void ContactKeepOrDeriveSurname(cvndb::ContactImage* contact);

// Reads a number out of a text: skips up to the first sign or digit, one
// sign, blanks and zeros, the digits, then after "." or "," the fraction.
// No digits: 0.
double FieldParseNumber(const char* text);

// A field the card can search by: its definition has the indexed option and
// the database level is nonzero or the map marks it indexed at level 0.
bool FieldIsSearchable(const cvndb::DbHeader& header, int field);
// A field with a button: a date field, or one whose definition shows the
// menu button.
bool FieldHasButton(const cvndb::DbHeader& header, int field);

}  // namespace contact
