#include "contact/records/logic/searchnav.h"

#include <cstring>
#include <memory>
#include <string>

namespace contact {

namespace {

using cvndb::kDbOk;

// The search field's value in the working images: a text, or a day number
// in the first four bytes.
struct Key {
    char bytes[cvndb::kSlotSize] = {};
};

Key KeyOf(CardRecordBuffer& b, int field) {
    Key k;
    FieldValues v;
    FieldMapPointers(&b.record, &b.contact, &v);
    if (v.at[field]) {
        if (FieldIsDate(field)) std::memcpy(k.bytes, v.at[field], 4);
        else std::memcpy(k.bytes, v.at[field], strnlen(v.at[field], sizeof k.bytes - 1));
    }
    FieldUnmapPointers(&b.record, &b.contact, &v);
    return k;
}

void PrimaryContactOf(HDB db, CardRecordBuffer& b) {
    uint32_t c = FIRST_RECORDCONTACT(db, &b.contact, static_cast<uint32_t>(b.recordAddress));
    if (!c) CLEAR_CONTACTBUFFER(&b.contact);
    b.contactAddress = static_cast<int32_t>(c);
}

void RecordRange(HDB db, CardRecordBuffer& b, int index) {
    uint32_t next = 0, prev = 0;
    GET_RECORDRANGE(db, index, &next, &prev);
    b.nextRecord = static_cast<int32_t>(next);
    b.prevRecord = static_cast<int32_t>(prev);
}

void ContactRange(HDB db, CardRecordBuffer& b, int index) {
    uint32_t next = 0, prev = 0;
    GET_CONTACTRANGE(db, index, &next, &prev);
    b.nextContact = static_cast<int32_t>(next);
    b.prevContact = static_cast<int32_t>(prev);
}

int SortFieldFirst(HDB db, CardRecordBuffer& b) {
    const int field = SearchFieldOf(b), index = SearchIndexOf(b);
    if (field < 0 || field >= kFieldCount) return 0;
    Key key = KeyOf(b, field);
    int ok = 0;
    if (FieldInContact(field)) {
        uint32_t c = FIND_CONTACT(db, &b.contact, key.bytes, index);
        if (c) {
            b.contactAddress = static_cast<int32_t>(c);
            b.recordAddress = b.contact.owner;
            ok = GET_RECORD(db, &b.record, static_cast<uint32_t>(b.contact.owner)) == kDbOk;
        }
        ContactRange(db, b, index);
    } else {
        uint32_t r = FIND_RECORD(db, &b.record, key.bytes, index);
        if (r) {
            b.recordAddress = static_cast<int32_t>(r);
            PrimaryContactOf(db, b);
            ok = 1;
        }
        RecordRange(db, b, index);
    }
    return ok;
}

int SortFieldStep(HDB db, CardRecordBuffer& b, int direction) {
    const int field = SearchFieldOf(b), index = SearchIndexOf(b);
    if (field < 0 || field >= kFieldCount) return 0;
    int ok = 0;
    if (FieldInContact(field)) {
        int32_t c = direction ? b.nextContact : b.prevContact;
        if (!c) return 0;
        b.contactAddress = c;
        if (READ_CONTACT(db, &b.contact, static_cast<uint32_t>(c), index) == kDbOk) {
            b.recordAddress = b.contact.owner;
            ok = GET_RECORD(db, &b.record, static_cast<uint32_t>(b.contact.owner)) == kDbOk;
        }
        ContactRange(db, b, index);
    } else {
        int32_t r = direction ? b.nextRecord : b.prevRecord;
        if (!r) return 0;
        b.recordAddress = r;
        if (READ_RECORD(db, &b.record, static_cast<uint32_t>(r), index) == kDbOk) {
            PrimaryContactOf(db, b);
            ok = 1;
        }
        RecordRange(db, b, index);
    }
    return ok;
}

int SortFieldGoto(HDB db, CardRecordBuffer& b, uint32_t record, uint32_t contact) {
    const int field = SearchFieldOf(b), index = SearchIndexOf(b);
    if (field < 0 || field >= kFieldCount || record == 0) return 0;
    if (FieldInContact(field)) {
        b.contactAddress = static_cast<int32_t>(contact);
        if (!contact || SEEK_CONTACT(db, &b.contact, contact, index) != kDbOk) return 0;
        b.recordAddress = static_cast<int32_t>(record);
        if (GET_RECORD(db, &b.record, record) != kDbOk) return 0;
        ContactRange(db, b, index);
        return 1;
    }
    b.recordAddress = static_cast<int32_t>(record);
    if (SEEK_RECORD(db, &b.record, record, index) != kDbOk) return 0;
    int ok = 1;
    if (contact) {
        b.contactAddress = static_cast<int32_t>(contact);
        ok = GET_CONTACT(db, &b.contact, contact) == kDbOk;
    }
    RecordRange(db, b, index);
    return ok;
}

}  // namespace

int SearchFirst(HDB db, CardRecordBuffer& b) {
    if (!db) return 0;
    return SearchModeOf(b) == kSearchSortField ? SortFieldFirst(db, b) : 0;
}

int SearchGotoRecord(HDB db, CardRecordBuffer& b, uint32_t record, uint32_t contact) {
    if (!db) return 0;
    switch (SearchModeOf(b)) {
    case kSearchNone:
        SetSearchMode(b, kSearchSortField);
        return SortFieldGoto(db, b, record, contact);
    case kSearchSortField: return SortFieldGoto(db, b, record, contact);
    default: return 0;
    }
}

int SearchStep(HDB db, CardRecordBuffer& b, int direction) {
    if (!db) return 0;
    const int32_t keptRecord = b.recordAddress, keptContact = b.contactAddress;
    int ok = 0;
    switch (SearchModeOf(b)) {
    case kSearchSortField: ok = SortFieldStep(db, b, direction); break;
    case kSearchNone:
        // The first step out of the initial mode goes forward.
        SetSearchMode(b, kSearchSortField);
        if (keptRecord == 0) ok = SortFieldFirst(db, b);
        else
            ok = SortFieldGoto(db, b, static_cast<uint32_t>(keptRecord), static_cast<uint32_t>(keptContact)) &&
                 SortFieldStep(db, b, 1);
        break;
    default: break;
    }
    if (!ok) {
        if (keptRecord) SearchGotoRecord(db, b, static_cast<uint32_t>(keptRecord), static_cast<uint32_t>(keptContact));
        b.recordAddress = keptRecord;
        b.contactAddress = keptContact;
    }
    return ok;
}

int SearchSortFieldFrom(HDB db, CardRecordBuffer& b, int field, std::string_view text, int32_t day) {
    if (field < 0 || field >= kFieldCount) return 0;
    SetSortFieldSearch(b, field);
    if (FieldIsDate(field)) FieldStoreDay(&b.record, &b.contact, field, day);
    else FieldStoreValue(&b.record, &b.contact, field, std::string(text).c_str());
    return SearchFirst(db, b);
}

bool FirstCompanyRecord(HDB db, uint32_t* record, uint32_t* contact) {
    auto b = std::make_unique<CardRecordBuffer>();
    InitCardBuffer(*b);
    bool found = db && SearchSortFieldFrom(db, *b, 0, "") == 1;
    if (record) *record = found ? static_cast<uint32_t>(b->recordAddress) : 0;
    if (contact) *contact = found ? static_cast<uint32_t>(b->contactAddress) : 0;
    ReleaseImages(*b);
    return found;
}

}  // namespace contact
