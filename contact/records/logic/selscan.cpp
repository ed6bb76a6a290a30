/*
 * Keeps the whole state of a walk in the caller's byte block, so stepping needs neither the
 * criteria nor any memory between calls. SelFirstMatch fills the block: it settles the selection
 * kind, lets SelChoosePath pick an index where there are restrictions, and finds the first record.
 * SelNextMatch reads the block to step along the same path, so it must be filled first. On a field
 * path SelScanInRange tests each find, and a value outside the bounds ends the walk. SelScanSeek
 * moves the held position using scratch images, leaving the caller's images as they were.
 */
#include "contact/records/logic/selscan.h"

#include <cstring>
#include <memory>

#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/textcase.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

using S = SelScanLayout;
using C = SelCriteriaLayout;
constexpr int kTagIndex = 17;
// The by-record index answers whether a given record has a keyword, which SelScanSeek needs. The
// by-text index puts entries of equal text next to each other, which the walk needs.
constexpr int kKeywordByRecord = 0;
constexpr int kKeywordByText = 1;

// Empty text and text that PARSEDATE rejects both give 0, which BoundSet takes as no bound.
int32_t DayOf(const std::string& text) {
    int32_t day = 0;
    if (text.empty() || !PARSEDATE(text.c_str(), &day)) return 0;
    return day;
}

// A date bound counts only when it parses to a non-zero day, so unusable date text cannot choose
// that field's index. Other fields need only non-empty text.
bool BoundSet(SelConstBytes c, int field, SelBound which) {
    if (SelFieldTextEmpty(c, field, which)) return false;
    return !FieldIsDate(field) || DayOf(SelFieldText(c, field, which)) != 0;
}

void Hold(SelScanBytes scan, uint32_t record, uint32_t contact) {
    codec::put<S::Record>(scan, record);
    codec::put<S::Contact>(scan, contact);
}

std::string ScanKeyword(const uint8_t* scan) { return SelText(scan, S::Keyword::offset, S::Keyword::width); }

// The first contact of a newly found record, or a cleared buffer.
uint32_t FirstContact(HDB db, cvndb::ContactImage* contact, uint32_t record) {
    // Without a contact buffer the held contact is 0, and SelNextMatch then skips its walk through
    // a record's contacts.
    if (!contact) return 0;
    uint32_t c = record ? FIRST_RECORDCONTACT(db, contact, record) : 0;
    if (!c) CLEAR_CONTACTBUFFER(contact);
    return c;
}

bool KeywordEntryIs(const cvndb::KeywordImage& k, const std::string& keyword) {
    char text[sizeof k.text] = {};
    // Copying one byte less than the buffer leaves a final zero, so the text is terminated even
    // when the entry fills its whole width.
    std::memcpy(text, k.text, sizeof text - 1);
    return CompareNoCase(text, keyword) == 0;
}

// The record of a keyword entry; its address even when it cannot be read.
uint32_t KeywordRecord(HDB db, const cvndb::KeywordImage& k, cvndb::RecordImage* record) {
    uint32_t r = static_cast<uint32_t>(k.owner);
    // A failed read does not end the walk. The owner is still returned, and the next step starts
    // from the stored keyword entry, not from this image.
    READ_RECORD(db, record, r, -1);
    return r;
}

// The path field's key: its from text, or its day for a date field.
struct FieldKey {
    char bytes[cvndb::kSlotSize] = {};
};

FieldKey KeyOf(const uint8_t* scan, int field) {
    FieldKey k;
    std::string from = SelText(scan, S::From::offset, S::From::width);
    if (FieldIsDate(field)) {
        // A date key is the binary day number, the same form in which SelScanInRange reads the
        // field's value.
        int32_t day = DayOf(from);
        std::memcpy(k.bytes, &day, sizeof day);
    } else {
        std::memcpy(k.bytes, from.data(), from.size());
    }
    return k;
}

// Ends the scan: nothing current.
uint32_t Ended(SelScanBytes scan, cvndb::ContactImage* contact) {
    if (contact) CLEAR_CONTACTBUFFER(contact);
    Hold(scan, 0, 0);
    return 0;
}

// Accepts a find only if its value lies within the bounds. A value outside them ends the scan
// instead of being skipped, which relies on the index running in value order. With numeric bounds
// 10 and 20, a forward walk over 12, 19, 23 gives two candidates and stops at 23.
uint32_t FieldCandidate(SelScanBytes scan, HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact,
                        uint32_t r, uint32_t c) {
    if (!r) return Ended(scan, contact);
    if (!SelScanInRange(db, record, contact, scan)) return Ended(scan, contact);
    Hold(scan, r, c);
    return r;
}

// A contact-field path: the owner of the contact the index gave.
uint32_t ContactPathCandidate(SelScanBytes scan, HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact,
                              uint32_t c) {
    if (!c) return Ended(scan, contact);
    // The index yields a contact, so its record is reached through the owner. It must be read
    // before the range test, which maps fields from both images.
    uint32_t r = static_cast<uint32_t>(contact->owner);
    if (READ_RECORD(db, record, r, 0) != cvndb::kDbOk) return Ended(scan, contact);
    return FieldCandidate(scan, db, record, contact, r, c);
}

}  // namespace

bool SelChoosePath(HDB db, SelConstBytes c, SelScanBytes scan, bool contactsWanted, int flags) {
    // File order is set first, so a false return still leaves a usable path in the scan.
    codec::put<S::Path>(scan, kPathAll);
    if (!(flags & kSelNoFieldIndex)) {
        const cvndb::DbHeader* h = LOCK_DBHEADER(db);
        int found = -1;
        // Four passes rank the fields: record fields with a from bound, record fields with a to
        // bound, then contact fields in the same order. Within a pass the lowest field number
        // wins. An indexed record field with only a to bound (pass 1) therefore beats a contact
        // field with a from bound (pass 2).
        for (int pass = 0; pass < 4 && found < 0 && h; ++pass) {
            const bool contactPass = pass >= 2;
            if (contactPass && !contactsWanted) break;
            const SelBound which = pass % 2 == 0 ? SelBound::kFrom : SelBound::kTo;
            for (int f = 0; f < kFieldCount && found < 0; ++f) {
                if (FieldInContact(f) != contactPass || !(SelFieldAttributes(*h, f) & kSelAttrIndexed)) continue;
                if (BoundSet(c, f, which)) found = f;
            }
        }
        UNLOCK_DBHEADER(db);
        if (found >= 0) {
            codec::put<S::Path>(scan, kPathField);
            codec::put<S::PathField>(scan, static_cast<uint16_t>(found));
            codec::put<S::PathIndex>(scan, static_cast<uint16_t>(kFieldMap[found].index));
            // Both bounds are stored whichever one chose the field, because later steps test the
            // range from the scan alone.
            codec::put_text(scan, S::From::offset, S::From::width, SelFieldText(c, found, SelBound::kFrom));
            codec::put_text(scan, S::To::offset, S::To::width, SelFieldText(c, found, SelBound::kTo));
            return true;
        }
    }
    if (!(flags & kSelNoKeyword)) {
        int anySet = 0;
        std::string any, all;
        for (int i = 0; i < kSelKeywordSlots; ++i) {
            std::string k = SelKeyword(c, SelKeywordList::kIncludeAny, i);
            // Counts every filled slot but keeps only the first text. The same keyword entered
            // twice counts as two.
            if (!k.empty() && anySet++ == 0) any = k;
            std::string a = SelKeyword(c, SelKeywordList::kIncludeAll, i);
            if (!a.empty() && all.empty()) all = a;
        }
        // One keyword can lead the walk only if no match can lack it. That holds for a sole
        // include-any keyword and for any include-all keyword, but not for one of several
        // include-any keywords. Any {A} with all {C} walks A; any {A, B} with all {C} walks C; any
        // {A, B} alone stays in file order.
        const std::string& keyword = anySet == 1 ? any : all;
        if (!keyword.empty()) {
            codec::put<S::Path>(scan, kPathKeyword);
            codec::put_text(scan, S::Keyword::offset, S::Keyword::width, keyword);
            return true;
        }
    }
    return false;
}

uint32_t SelFirstMatch(SelConstBytes c, SelScanBytes scan, const SelContext& ctx, cvndb::RecordImage* record,
                       cvndb::ContactImage* contact, int flags) {
    HDB db = ctx.db;
    // Stored because SelNextMatch gets no criteria, yet must know whether to visit further
    // contacts of a record.
    codec::put<S::ContactsMode>(scan, static_cast<uint16_t>(SelContactsMode(c)));
    codec::put<S::KeywordEntry>(scan, 0);
    if (!SelRestricted(c)) {
        codec::put<S::Kind>(scan, 1);
        codec::put<S::Path>(scan, kPathAll);
    } else if (SelHasRestriction(c)) {
        codec::put<S::Kind>(scan, 4);
        // Restrictions come before the tag tests, so criteria with both a restriction and a tag
        // walk a field or keyword path, or file order, and leave the tag to the full match.
        SelChoosePath(db, c, scan, contact != nullptr, flags);
    } else if (codec::get<C::Tagged>(c) && !(flags & kSelNoTagIndex)) {
        codec::put<S::Kind>(scan, 2);
        codec::put<S::Path>(scan, kPathTagged);
    } else if (codec::get<C::UserTagged>(c) && !(flags & kSelNoUserTag)) {
        codec::put<S::Kind>(scan, 3);
        codec::put<S::Path>(scan, kPathUserTag);
        codec::put_text(scan, S::Keyword::offset, S::Keyword::width, ctx.userTag.substr(0, S::Keyword::width - 1));
    } else {
        codec::put<S::Kind>(scan, 1);
        codec::put<S::Path>(scan, kPathAll);
    }
    uint32_t r = 0;
    switch (SelScanPath(scan)) {
    case kPathTagged: {
        char key[cvndb::kSlotSize] = {1};
        r = FIND_RECORD(db, record, key, kTagIndex);
        break;
    }
    case kPathUserTag:
    case kPathKeyword: {
        const std::string keyword = ScanKeyword(scan);
        cvndb::KeywordImage key{}, got{};
        std::string upper = ToUpperAnsi(keyword);
        std::memcpy(key.text, upper.data(), upper.size());
        uint32_t entry = keyword.empty() ? 0 : FIND_KEYWORD(db, &got, &key, kKeywordByText);
        // The entry found counts only if its text equals the keyword, ignoring case; otherwise no
        // record carries it and the scan ends.
        if (!entry || !KeywordEntryIs(got, keyword)) return Ended(scan, contact);
        codec::put<S::KeywordEntry>(scan, entry);
        r = KeywordRecord(db, got, record);
        break;
    }
    case kPathField: {
        const int field = codec::get<S::PathField>(scan), index = codec::get<S::PathIndex>(scan);
        FieldKey key = KeyOf(scan, field);
        if (FieldInContact(field)) {
            if (!contact) return Ended(scan, contact);
            return ContactPathCandidate(scan, db, record, contact, FIND_CONTACT(db, contact, key.bytes, index));
        }
        r = FIND_RECORD(db, record, key.bytes, index);
        if (!r) return Ended(scan, contact);
        return FieldCandidate(scan, db, record, contact, r, FirstContact(db, contact, r));
    }
    default: r = FIRST_RECORD(db, record); break;
    }
    if (!r) return Ended(scan, contact);
    Hold(scan, r, FirstContact(db, contact, r));
    return r;
}

uint32_t SelNextMatch(SelScanBytes scan, HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact,
                      int direction) {
    const int path = SelScanPath(scan);
    const uint32_t current = SelScanRecord(scan);
    const int field = codec::get<S::PathField>(scan), index = codec::get<S::PathIndex>(scan);
    // A contact-field path steps from contact to contact, so a record with two contacts in range
    // can come up twice, each time with a different contact held.
    if (path == kPathField && FieldInContact(field)) {
        if (!contact) return Ended(scan, contact);
        return ContactPathCandidate(scan, db, record, contact, FIND_NEXTCONTACT(db, contact, index, direction));
    }
    // Further contacts of the current record come before the next record, so the same record
    // address can be returned several times in a row. Mode 0 goes straight to the next record.
    if (contact && current && codec::get<S::ContactsMode>(scan) != 0 && SelScanContact(scan)) {
        // Put the contact walk back on the current contact first.
        GET_CONTACT(db, contact, SelScanContact(scan));
        if (uint32_t c = NEXT_RECORDCONTACT(db, contact, current, direction)) {
            Hold(scan, current, c);
            return current;
        }
    }
    uint32_t r = 0;
    switch (path) {
    case kPathTagged: r = FIND_NEXTRECORD(db, record, kTagIndex, direction); break;
    case kPathField: r = FIND_NEXTRECORD(db, record, index, direction); break;
    case kPathUserTag:
    case kPathKeyword: {
        const std::string keyword = ScanKeyword(scan);
        cvndb::KeywordImage k{};
        const uint32_t entry = codec::get<S::KeywordEntry>(scan);
        // The position is rebuilt from the stored entry address, so the step does not depend on an
        // earlier keyword image. When this path runs out, the held record, contact and entry stay
        // as they were.
        if (!entry || READ_KEYWORD(db, &k, entry, kKeywordByText) != cvndb::kDbOk) return 0;
        uint32_t next = FIND_NEXTKEYWORD(db, &k, kKeywordByText, direction);
        if (!next || !KeywordEntryIs(k, keyword)) return 0;
        codec::put<S::KeywordEntry>(scan, next);
        r = KeywordRecord(db, k, record);
        break;
    }
    // With no current record, as after an ended scan, file order returns 0 instead of starting
    // over.
    default: r = current ? NEXT_RECORD(db, record, current, direction) : 0; break;
    }
    if (!r) return Ended(scan, contact);
    const uint32_t c = FirstContact(db, contact, r);
    if (path == kPathField) return FieldCandidate(scan, db, record, contact, r, c);
    Hold(scan, r, c);
    return r;
}

uint32_t SelScanSeek(SelScanBytes scan, HDB db, uint32_t record, uint32_t contact) {
    auto rb = std::make_unique<cvndb::RecordImage>();
    auto cb = std::make_unique<cvndb::ContactImage>();
    const int path = SelScanPath(scan);
    const int field = codec::get<S::PathField>(scan), index = codec::get<S::PathIndex>(scan);
    switch (path) {
    case kPathTagged:
    case kPathField:
        if (path == kPathField && FieldInContact(field)) {
            if (!contact || SEEK_CONTACT(db, cb.get(), contact, index) != cvndb::kDbOk) {
                record = contact = 0;
            } else if (GET_RECORD(db, rb.get(), record) != cvndb::kDbOk) {
                record = 0;
            }
            break;
        }
        if (SEEK_RECORD(db, rb.get(), record, path == kPathTagged ? kTagIndex : index) != cvndb::kDbOk) {
            // A record missing from the index loses the whole position, while an unreadable
            // contact is dropped alone and the record stays held.
            record = contact = 0;
        } else if (contact && GET_CONTACT(db, cb.get(), contact) != cvndb::kDbOk) {
            contact = 0;
        }
        break;
    case kPathUserTag:
    case kPathKeyword: {
        cvndb::KeywordImage key{}, got{};
        // The key joins owner and text, so the lookup asks for this keyword on this very record.
        // Owner and text are checked again on the entry found.
        key.owner = static_cast<int32_t>(record);
        std::string upper = ToUpperAnsi(ScanKeyword(scan));
        std::memcpy(key.text, upper.data(), upper.size());
        uint32_t entry = FIND_KEYWORD(db, &got, &key, kKeywordByRecord);
        if (!entry || static_cast<uint32_t>(got.owner) != record || !KeywordEntryIs(got, ScanKeyword(scan)) ||
            READ_RECORD(db, rb.get(), record, -1) != cvndb::kDbOk) {
            record = contact = 0;
            entry = 0;
        } else if (contact) {
            // The entry's place in the by-text order, for the next step.
            SEEK_KEYWORD(db, &got, entry, kKeywordByText);
            uint32_t c = FIRST_RECORDCONTACT(db, cb.get(), record);
            // The step limit stops the search even if the contact chain runs in a circle. With
            // COUNT_CONTACTS at 3, n runs from 0 to 3, at most four steps.
            for (uint32_t n = 0; c && c != contact && n <= COUNT_CONTACTS(db); ++n)
                c = NEXT_RECORDCONTACT(db, cb.get(), record, 1);
            contact = c == contact ? contact : 0;
        }
        // A failed seek stores entry 0, which makes the next SelNextMatch on this path return 0.
        codec::put<S::KeywordEntry>(scan, entry);
        break;
    }
    // File order needs no index position: the address is held as given, and NEXT_RECORD continues
    // from it.
    default: break;
    }
    Hold(scan, record, contact);
    return record;
}

bool SelScanInRange(HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact, SelConstBytes scan) {
    const int field = codec::get<S::PathField>(scan);
    if (field < 0 || field >= kFieldCount) return false;
    // Without a contact image there is no value to test, so a contact field passes.
    if (FieldInContact(field) && !contact) return true;
    const std::string from = SelText(scan, S::From::offset, S::From::width);
    const std::string to = SelText(scan, S::To::offset, S::To::width);
    FieldValues v;
    FieldMapPointers(record, contact, &v);
    // The result waits in ok instead of returning early, so the mapped pointers are unmapped
    // whatever the outcome.
    bool ok = true;
    if (!v.at[field]) {
        ok = true;
    } else if (FieldIsDate(field)) {
        int32_t day = 0;
        std::memcpy(&day, v.at[field], sizeof day);
        // Both ends are inclusive, and an empty bound is open. From day 100 to day 200, values 100
        // and 200 pass while 99 and 201 fail.
        ok = !((!from.empty() && day < DayOf(from)) || (!to.empty() && day > DayOf(to)));
    } else {
        // From and to compare as the full match compares them.
        ok = SelTestFrom(db, field, from.c_str(), v.at[field]) && SelTestTo(db, field, to.c_str(), v.at[field]);
    }
    FieldUnmapPointers(record, contact, &v);
    return ok;
}

}  // namespace contact
