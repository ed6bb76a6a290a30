/*
 * Moves a card through the database in the order its search mode sets: along the sort field's
 * index, the tag index, the entries of a keyword, or the records that match the card's criteria.
 * SearchFirst, SearchStep and SearchGotoRecord pick the walk by the mode kept in the
 * CardRecordBuffer. A walk fills the buffer's record and contact images and addresses and notes
 * the neighbours there, and the next step starts from those neighbours. Walks over selected
 * records can be long, so they run the caller's pump and mark the buffer as walking meanwhile.
 */
#include "contact/records/logic/searchnav.h"

#include <cstring>
#include <memory>
#include <string>

#include "contact/card/logic/textcase.h"
#include "contact/records/logic/selscan.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

using cvndb::kDbOk;
constexpr int kTagIndex = 17;
// KeywordGoto finds a record's own entry through this index; the walk from entry to entry goes
// through the one by text.
constexpr int kKeywordByRecord = 0;
constexpr int kKeywordByText = 1;

// The search field's value in the working images: a text, or a day number
// in the first four bytes.
struct Key {
    char bytes[cvndb::kSlotSize] = {};
};

// The key is a copy because the find that uses it is handed the same images to fill. A text is cut
// to one byte less than the slot, and the zeroed array then ends it.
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

// A record without a contact gets a cleared image and address 0, so nothing of the contact shown
// before is left.
void PrimaryContactOf(HDB db, CardRecordBuffer& b) {
    uint32_t c = FIRST_RECORDCONTACT(db, &b.contact, static_cast<uint32_t>(b.recordAddress));
    if (!c) CLEAR_CONTACTBUFFER(&b.contact);
    b.contactAddress = static_cast<int32_t>(c);
}

// The call names no record: the answer depends on where the last find, read or seek left this
// index, so call it only after one of those has placed the index on the record.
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

// Searches for the value that now stands in the working images' search field;
// SearchSetSortFieldValue puts it there. Gives 1 only when the record was loaded as well.
int SortFieldFirst(HDB db, CardRecordBuffer& b) {
    const int field = SearchFieldOf(b), index = SearchIndexOf(b);
    if (field < 0 || field >= kFieldCount) return 0;
    Key key = KeyOf(b, field);
    int ok = 0;
    if (FieldInContact(field)) {
        uint32_t c = FIND_CONTACT(db, &b.contact, key.bytes, index);
        if (c) {
            b.contactAddress = static_cast<int32_t>(c);
            // In contact order the entry found is a contact, and its owner leads to the record.
            b.recordAddress = b.contact.owner;
            ok = GET_RECORD(db, &b.record, static_cast<uint32_t>(b.contact.owner)) == kDbOk;
            ContactRange(db, b, index);
        } else {
            // Past the last entry: a step back finds the last one.
            auto last = std::make_unique<cvndb::ContactImage>();
            // The last entry is read into a scratch image, so the find leaves the card's own
            // contact image alone. With no next contact, only a step back leads anywhere.
            b.nextContact = 0;
            b.prevContact = static_cast<int32_t>(FIND_NEXTCONTACT(db, last.get(), index, 0));
            FREE_CONTACTBUFFER(last.get());
        }
    } else {
        uint32_t r = FIND_RECORD(db, &b.record, key.bytes, index);
        if (r) {
            b.recordAddress = static_cast<int32_t>(r);
            PrimaryContactOf(db, b);
            ok = 1;
            RecordRange(db, b, index);
        } else {
            auto last = std::make_unique<cvndb::RecordImage>();
            b.nextRecord = 0;
            b.prevRecord = static_cast<int32_t>(FIND_NEXTRECORD(db, last.get(), index, 0));
        }
    }
    return ok;
}

// Any direction but 0 goes forward. The target is the neighbour noted by the call before; without
// one, b stays as it is and the result is 0.
int SortFieldStep(HDB db, CardRecordBuffer& b, int direction) {
    const int field = SearchFieldOf(b), index = SearchIndexOf(b);
    if (field < 0 || field >= kFieldCount) return 0;
    int ok = 0;
    if (FieldInContact(field)) {
        int32_t c = direction ? b.nextContact : b.prevContact;
        if (!c) return 0;
        // The address is set before the read, so it has changed even when the read fails;
        // SearchStep puts the old one back.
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

// In contact order a contact is required, since the index is placed by it. In record order contact
// may be 0, and then the contact image and address stay untouched. The addresses are set before
// the seeks, so they can have changed on a 0 too.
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

void FirstContactOf(HDB db, CardRecordBuffer& b) { PrimaryContactOf(db, b); }

// --- public tags (mode 2) --------------------------------------------------------------

int TaggedFirst(HDB db, CardRecordBuffer& b) {
    char key[cvndb::kSlotSize] = {1};  // from address 1: the whole index
    uint32_t r = FIND_RECORD(db, &b.record, key, kTagIndex);
    if (!r) return 0;
    b.recordAddress = static_cast<int32_t>(r);
    FirstContactOf(db, b);
    RecordRange(db, b, kTagIndex);
    return 1;
}

int TaggedStep(HDB db, CardRecordBuffer& b, int direction) {
    int32_t r = direction ? b.nextRecord : b.prevRecord;
    if (!r) return 0;
    b.recordAddress = r;
    // Reading through the tag index also places that index, which RecordRange below needs for the
    // new neighbours.
    if (READ_RECORD(db, &b.record, static_cast<uint32_t>(r), kTagIndex) != kDbOk) return 0;
    FirstContactOf(db, b);
    RecordRange(db, b, kTagIndex);
    return 1;
}

int TaggedGoto(HDB db, CardRecordBuffer& b, uint32_t record, uint32_t contact) {
    b.recordAddress = static_cast<int32_t>(record);
    if (!record || SEEK_RECORD(db, &b.record, record, kTagIndex) != kDbOk) return 0;
    int ok = 1;
    if (contact) {
        b.contactAddress = static_cast<int32_t>(contact);
        ok = GET_CONTACT(db, &b.contact, contact) == kDbOk;
    }
    RecordRange(db, b, kTagIndex);
    return ok;
}

// --- keywords (modes 3 and 4) ----------------------------------------------------------

std::string SearchKeyword(const CardRecordBuffer& b) {
    // The last byte of the field is left out; SetSearchModeOf accepts only keywords that are
    // shorter than the field.
    return codec::get_text(b.search, SearchStateLayout::Keyword::offset, SearchStateLayout::Keyword::width - 1);
}

// The copy leaves its last byte zero, so an entry whose text fills the whole field still ends.
// Case is ignored here, while the finds are given the keyword in upper case.
bool EntryIs(const cvndb::KeywordImage& k, const std::string& keyword) {
    char text[sizeof k.text] = {};
    std::memcpy(text, k.text, sizeof text - 1);
    return CompareNoCase(text, keyword) == 0;
}

// The entries beside the current one that belong to other records; a
// record carrying the keyword twice is passed over once.
int32_t KeywordNeighbour(HDB db, uint32_t entry, uint32_t record, const std::string& keyword, int direction) {
    cvndb::KeywordImage k{};
    // Places the text index on the entry, from which FIND_NEXTKEYWORD then moves on.
    if (READ_KEYWORD(db, &k, entry, kKeywordByText) != kDbOk) return 0;
    const uint32_t bound = COUNT_KEYWORDS(db);
    // The count of all entries bounds the loop, so an index that runs in a circle cannot hold it
    // forever.
    for (uint32_t n = 0; n <= bound; ++n) {
        uint32_t e = FIND_NEXTKEYWORD(db, &k, kKeywordByText, direction);
        // Entries of one keyword stand together in the index by text, so the first different one
        // ends the search. With owners 5, 5, 8 and record 5 on the first entry, the second is
        // passed over and the entry of 8 is returned.
        if (!e || !EntryIs(k, keyword)) return 0;
        if (static_cast<uint32_t>(k.owner) != record) return static_cast<int32_t>(e);
    }
    return 0;
}

// keywordId and recordAddress must be set before, as the search starts at that entry and skips
// that owner. A neighbour whose entry cannot be read gets record 0.
void KeywordFindNeighbours(HDB db, CardRecordBuffer& b, const std::string& keyword) {
    const uint32_t entry = static_cast<uint32_t>(b.keywordId), record = static_cast<uint32_t>(b.recordAddress);
    b.nextKeyword = KeywordNeighbour(db, entry, record, keyword, 1);
    b.prevKeyword = KeywordNeighbour(db, entry, record, keyword, 0);
    cvndb::KeywordImage k{};
    b.nextRecord = b.nextKeyword && READ_KEYWORD(db, &k, static_cast<uint32_t>(b.nextKeyword), -1) == kDbOk ? k.owner : 0;
    b.prevRecord = b.prevKeyword && READ_KEYWORD(db, &k, static_cast<uint32_t>(b.prevKeyword), -1) == kDbOk ? k.owner : 0;
}

// Shared end of KeywordFirst and KeywordStep. The entry and record addresses go in first because
// KeywordFindNeighbours reads them from b.
int KeywordAt(HDB db, CardRecordBuffer& b, const cvndb::KeywordImage& k, uint32_t entry, const std::string& keyword) {
    b.keywordId = static_cast<int32_t>(entry);
    b.recordAddress = k.owner;
    if (READ_RECORD(db, &b.record, static_cast<uint32_t>(k.owner), -1) != kDbOk) return 0;
    FirstContactOf(db, b);
    KeywordFindNeighbours(db, b, keyword);
    return 1;
}

int KeywordFirst(HDB db, CardRecordBuffer& b) {
    const std::string keyword = SearchKeyword(b);
    cvndb::KeywordImage key{}, got{};
    std::string upper = ToUpperAnsi(keyword);
    std::memcpy(key.text, upper.data(), upper.size());
    uint32_t entry = keyword.empty() ? 0 : FIND_KEYWORD(db, &got, &key, kKeywordByText);
    // The entry found is compared again, so one of another keyword counts as not found.
    if (!entry || !EntryIs(got, keyword)) return 0;
    return KeywordAt(db, b, got, entry, keyword);
}

int KeywordStep(HDB db, CardRecordBuffer& b, int direction) {
    const std::string keyword = SearchKeyword(b);
    int32_t entry = direction ? b.nextKeyword : b.prevKeyword;
    if (!entry) return 0;
    cvndb::KeywordImage k{};
    if (READ_KEYWORD(db, &k, static_cast<uint32_t>(entry), kKeywordByText) != kDbOk || !EntryIs(k, keyword)) return 0;
    return KeywordAt(db, b, k, static_cast<uint32_t>(entry), keyword);
}

int KeywordGoto(HDB db, CardRecordBuffer& b, uint32_t record) {
    const std::string keyword = SearchKeyword(b);
    cvndb::KeywordImage key{}, got{};
    // Owner and text go into the key together, and the entry found has to match both.
    key.owner = static_cast<int32_t>(record);
    std::string upper = ToUpperAnsi(keyword);
    std::memcpy(key.text, upper.data(), upper.size());
    uint32_t entry = record ? FIND_KEYWORD(db, &got, &key, kKeywordByRecord) : 0;
    if (!entry || static_cast<uint32_t>(got.owner) != record || !EntryIs(got, keyword)) return 0;
    b.keywordId = static_cast<int32_t>(entry);
    if (SEEK_KEYWORD(db, &got, entry, kKeywordByText) != kDbOk) return 0;
    KeywordFindNeighbours(db, b, keyword);
    return 1;
}

// --- selected records (mode 5) ---------------------------------------------------------

// Runs the walk's pump: true when a key stopped it.
bool Pumped(SearchEnv* env) {
    if (!env || !env->pump) return false;
    int key = env->pump();
    // The key tells the caller a stopped walk from one that ran out of records, since both give 0.
    if (key) env->stopKey = key;
    return key != 0;
}

SelContext ContextOf(HDB db, const SearchEnv* env) {
    SelContext ctx;
    ctx.db = db;
    if (env) ctx.userTag = env->userTag;
    return ctx;
}

// contact is true when the sort field belongs to the contact; the index then runs over contacts
// and not over records.
struct SortOrder {
    int field = 0;
    int index = 0;
    bool contact = false;
};

// A sort field without an index falls back to field 0 and index 0, where SetSearchModeOf refuses
// the mode instead.
SortOrder OrderOf(CardRecordBuffer& b) {
    SortOrder o;
    if (!SelSortFieldIndex(SelSortField(CardCriteria(b)), &o.field, &o.index)) o.field = o.index = 0;
    o.contact = FieldInContact(o.field);
    return o;
}

// Without a contact the image is cleared first, or the criteria would be tested against the
// contact of an earlier candidate.
bool Matches(HDB db, CardRecordBuffer& b, SearchEnv* env) {
    if (!b.contactAddress) CLEAR_CONTACTBUFFER(&b.contact);
    return SelMatchRecord(CardCriteria(b), ContextOf(db, env), &b.record, &b.contact,
                          static_cast<uint32_t>(b.recordAddress), static_cast<uint32_t>(b.contactAddress), 0);
}

// Moves to the next record and contact pair to test. In record order the other contacts of the
// record come first and only then the next record, so a record can match through any contact
// reached this way. A record with contacts A and B gives two candidates before the walk goes on.
// In contact order each index entry is one candidate.
int SelIndexNextCandidate(HDB db, CardRecordBuffer& b, const SortOrder& o, int direction, SearchEnv* env) {
    // A key looks like the end of the index to CandidateLoop; stopKey holds the difference.
    if (Pumped(env)) return 0;
    if (o.contact) {
        uint32_t c = FIND_NEXTCONTACT(db, &b.contact, o.index, direction);
        if (!c) return 0;
        b.contactAddress = static_cast<int32_t>(c);
        b.recordAddress = b.contact.owner;
        return READ_RECORD(db, &b.record, static_cast<uint32_t>(b.contact.owner), 0) == kDbOk;
    }
    if (b.contactAddress) {
        if (uint32_t c = NEXT_RECORDCONTACT(db, &b.contact, static_cast<uint32_t>(b.recordAddress), direction)) {
            b.contactAddress = static_cast<int32_t>(c);
            return 1;
        }
    }
    uint32_t r = FIND_NEXTRECORD(db, &b.record, o.index, direction);
    if (!r) return 0;
    b.recordAddress = static_cast<int32_t>(r);
    PrimaryContactOf(db, b);
    return 1;
}

// Notes the neighbours of a match for the next step. The contact is read again into a scratch
// image just to place the contact index on it, so that ContactRange answers for this contact and
// the card's image stays as matched.
void SelIndexRefreshNeighbours(HDB db, CardRecordBuffer& b, const SortOrder& o) {
    auto scratch = std::make_unique<cvndb::ContactImage>();
    const int contactIndex = o.contact ? o.index : 0;
    if (!o.contact) RecordRange(db, b, o.index);
    if (!b.contactAddress ||
        READ_CONTACT(db, scratch.get(), static_cast<uint32_t>(b.contactAddress), contactIndex) != kDbOk) {
        b.nextContact = b.prevContact = 0;
    } else {
        ContactRange(db, b, contactIndex);
    }
    FREE_CONTACTBUFFER(scratch.get());
}

// Needs a loaded candidate in b and tests it before moving on. On 1, b holds the match and its
// neighbours; on 0, recordAddress is 0, whether the range ended, the index ended or a key stopped
// the walk.
int CandidateLoop(HDB db, CardRecordBuffer& b, const SortOrder& o, int direction, SearchEnv* env) {
    const uint8_t* c = CardCriteria(b);
    while (b.recordAddress) {
        if (!b.contactAddress) CLEAR_CONTACTBUFFER(&b.contact);
        // The order is sorted: past the range nothing later can match.
        if (!SelMatchSortRange(c, db, &b.record, &b.contact)) {
            b.recordAddress = 0;
            break;
        }
        if (Matches(db, b, env)) {
            SelIndexRefreshNeighbours(db, b, o);
            return 1;
        }
        if (!SelIndexNextCandidate(db, b, o, direction, env)) b.recordAddress = 0;
    }
    return 0;
}

void TakeScan(CardRecordBuffer& b, uint32_t found) {
    b.recordAddress = found ? static_cast<int32_t>(SelScanRecord(CardScan(b))) : 0;
    b.contactAddress = found ? static_cast<int32_t>(SelScanContact(CardScan(b))) : 0;
}

// Walks without an index: the scan state inside b proposes records and Matches tests each of them
// with its contact. A key leaves the addresses on the last candidate, while running out sets them
// to 0.
int SearchSelFirstUnsorted(HDB db, CardRecordBuffer& b, SearchEnv* env) {
    uint8_t* c = CardCriteria(b);
    uint8_t* scan = CardScan(b);
    uint32_t r = SelFirstMatch(c, scan, ContextOf(db, env), &b.record, &b.contact, 0);
    while (r) {
        TakeScan(b, r);
        if (Matches(db, b, env)) return 1;
        if (Pumped(env)) return 0;
        r = SelNextMatch(scan, db, &b.record, &b.contact, 1);
    }
    TakeScan(b, 0);
    return 0;
}

int SearchSelStepUnsorted(HDB db, CardRecordBuffer& b, int direction, SearchEnv* env) {
    uint8_t* scan = CardScan(b);
    for (;;) {
        // Asked before each candidate, so that a long run without a match can still be stopped.
        if (Pumped(env)) return 0;
        uint32_t r = SelNextMatch(scan, db, &b.record, &b.contact, direction);
        TakeScan(b, r);
        if (!r) return 0;
        if (Matches(db, b, env)) return 1;
    }
}

int SearchSelGotoUnsorted(HDB db, CardRecordBuffer& b, uint32_t record, uint32_t contact) {
    uint32_t r = SelScanSeek(CardScan(b), db, record, contact);
    TakeScan(b, r);
    if (!r) return 0;
    // The images show the record placed on, not the last candidate read.
    if (GET_RECORD(db, &b.record, r) != kDbOk) return 0;
    if (b.contactAddress) GET_CONTACT(db, &b.contact, static_cast<uint32_t>(b.contactAddress));
    else CLEAR_CONTACTBUFFER(&b.contact);
    return 1;
}

// Starts at the lower bound of the criteria's range when there is one, and CandidateLoop ends the
// walk past the upper bound. For a range from "M" to "P" the find is given "M", and entries before
// it are never tested.
int SearchSelFirst(HDB db, CardRecordBuffer& b, SearchEnv* env) {
    if (Pumped(env)) return 0;
    const uint8_t* c = CardCriteria(b);
    if (SelDontSort(c)) return SearchSelFirstUnsorted(db, b, env);
    const SortOrder o = OrderOf(b);
    b.recordAddress = b.contactAddress = 0;
    char key[cvndb::kSlotSize] = {};
    if (SelRestricted(c)) {
        std::string from = SelFieldText(c, o.field, SelBound::kFrom);
        // A date index takes a day number in the first four bytes of the key; an empty or
        // unreadable bound gives day 0.
        if (FieldIsDate(o.field)) {
            int32_t day = 0;
            if (from.empty() || !PARSEDATE(from.c_str(), &day)) day = 0;
            std::memcpy(key, &day, sizeof day);
        } else {
            std::memcpy(key, from.data(), from.size());
        }
    }
    if (o.contact) {
        uint32_t found = FIND_CONTACT(db, &b.contact, key, o.index);
        if (found) {
            b.contactAddress = static_cast<int32_t>(found);
            b.recordAddress = b.contact.owner;
            // Without its record the contact is no candidate, and address 0 skips the loop below.
            if (GET_RECORD(db, &b.record, static_cast<uint32_t>(b.contact.owner)) != kDbOk) b.recordAddress = 0;
        }
    } else {
        uint32_t found = FIND_RECORD(db, &b.record, key, o.index);
        if (found) {
            b.recordAddress = static_cast<int32_t>(found);
            PrimaryContactOf(db, b);
            if (b.contactAddress) SEEK_CONTACT(db, &b.contact, static_cast<uint32_t>(b.contactAddress), 0);
        }
    }
    return b.recordAddress ? CandidateLoop(db, b, o, 1, env) : 0;
}

// Loads the noted neighbour as the first candidate and lets CandidateLoop go on from there. The
// addresses are cleared first and set again only after good reads, so a 0 after the loop means
// that nothing was found.
int SearchSelStep(HDB db, CardRecordBuffer& b, int direction, SearchEnv* env) {
    if (Pumped(env)) return 0;
    if (SelDontSort(CardCriteria(b))) return SearchSelStepUnsorted(db, b, direction, env);
    const SortOrder o = OrderOf(b);
    const int32_t keptRecord = b.recordAddress, keptContact = b.contactAddress;
    b.recordAddress = b.contactAddress = 0;
    if (o.contact) {
        int32_t c = direction ? b.nextContact : b.prevContact;
        if (c && READ_CONTACT(db, &b.contact, static_cast<uint32_t>(c), o.index) == kDbOk &&
            READ_RECORD(db, &b.record, static_cast<uint32_t>(b.contact.owner), -1) == kDbOk) {
            b.contactAddress = c;
            b.recordAddress = b.contact.owner;
        }
        // The neighbour is used up; SelIndexRefreshNeighbours notes a new one when a match is
        // found.
        if (direction) b.nextContact = 0;
        else b.prevContact = 0;
    } else {
        if (keptContact) {
            int32_t c = direction ? b.nextContact : b.prevContact;
            // The neighbour in the contact index can belong to another record, so its owner is
            // compared. From record 7, a next contact owned by 7 is the candidate; one owned by 8
            // is dropped, and the step takes the next record instead.
            if (c && READ_CONTACT(db, &b.contact, static_cast<uint32_t>(c), 0) == kDbOk && b.contact.owner == keptRecord &&
                READ_RECORD(db, &b.record, static_cast<uint32_t>(keptRecord), o.index) == kDbOk) {
                b.contactAddress = c;
                b.recordAddress = keptRecord;
            }
        }
        if (!b.contactAddress) {
            int32_t r = direction ? b.nextRecord : b.prevRecord;
            if (r && READ_RECORD(db, &b.record, static_cast<uint32_t>(r), o.index) == kDbOk) {
                b.recordAddress = r;
                PrimaryContactOf(db, b);
                if (b.contactAddress) SEEK_CONTACT(db, &b.contact, static_cast<uint32_t>(b.contactAddress), 0);
            }
        }
        if (direction) b.nextRecord = 0;
        else b.prevRecord = 0;
    }
    return b.recordAddress ? CandidateLoop(db, b, o, direction, env) : 0;
}

// SortFieldGoto takes the field and index that SetSearchModeOf stored from the criteria, so
// b.search has to agree with OrderOf here. In index order the record is not tested against the
// criteria.
int SearchSelGoto(HDB db, CardRecordBuffer& b, uint32_t record, uint32_t contact) {
    if (SelDontSort(CardCriteria(b))) return SearchSelGotoUnsorted(db, b, record, contact);
    if (!SortFieldGoto(db, b, record, contact)) return 0;
    SelIndexRefreshNeighbours(db, b, OrderOf(b));
    return 1;
}

// Marks the card's walk for the time it runs.
class Walking {
public:
    // The pump can run code that asks for another first or step on the same buffer; those calls
    // see the flag and give 0. The destructor clears it on each way out.
    explicit Walking(CardRecordBuffer& b) : b_(b) { b_.searchWalking = 1; }
    ~Walking() { b_.searchWalking = 0; }

private:
    CardRecordBuffer& b_;
};

}  // namespace

// Stores what the mode needs and sets the mode last, so a false leaves the old mode in force. Sort
// field mode is not taken here; SearchSetSortFieldValue sets up that search.
bool SetSearchModeOf(CardRecordBuffer& b, int16_t mode, const std::string& keyword) {
    using S = SearchStateLayout;
    switch (mode) {
    case kSearchTagged:
        codec::put<S::IndexNumber>(b.search, kTagIndex);
        break;
    case kSearchUserTagged:
    case kSearchKeyword: {
        if (keyword.empty() || keyword.size() >= S::Keyword::width) return false;
        codec::put_text(b.search, S::Keyword::offset, S::Keyword::width, ToUpperAnsi(keyword));
        break;
    }
    case kSearchSelected: {
        int field = 0, index = 0;
        // The criteria must already be in b, since the field and index are worked out from them
        // now and a later change of the sort field is not followed.
        if (!SelSortFieldIndex(SelSortField(CardCriteria(b)), &field, &index)) return false;
        codec::put<S::SearchField>(b.search, static_cast<uint16_t>(field));
        codec::put<S::IndexNumber>(b.search, static_cast<uint16_t>(index));
        break;
    }
    default: return false;
    }
    SetSearchMode(b, mode);
    return true;
}

// Gives 1 when a record was placed, and 0 for none, for a stopped walk or while a walk on b is
// running. stopKey is cleared first, so a key of an earlier walk is not taken for one of this
// walk.
int SearchFirst(HDB db, CardRecordBuffer& b, SearchEnv* env) {
    if (env) env->stopKey = 0;
    if (!db || b.searchWalking) return 0;
    switch (SearchModeOf(b)) {
    case kSearchSortField: return SortFieldFirst(db, b);
    case kSearchTagged: return TaggedFirst(db, b);
    case kSearchUserTagged:
    case kSearchKeyword: return KeywordFirst(db, b);
    case kSearchSelected: {
        Walking walking(b);
        return SearchSelFirst(db, b, env);
    }
    default: return 0;
    }
}

int SearchGotoRecord(HDB db, CardRecordBuffer& b, uint32_t record, uint32_t contact, SearchEnv*) {
    if (!db) return 0;
    switch (SearchModeOf(b)) {
    case kSearchNone:
        // The card leaves the initial mode for good here, even when the goto then fails.
        SetSearchMode(b, kSearchSortField);
        return SortFieldGoto(db, b, record, contact);
    case kSearchSortField: return SortFieldGoto(db, b, record, contact);
    case kSearchTagged: return TaggedGoto(db, b, record, contact);
    case kSearchUserTagged:
    case kSearchKeyword: return KeywordGoto(db, b, record);
    case kSearchSelected: return SearchSelGoto(db, b, record, contact);
    default: return 0;
    }
}

// A step that fails leaves the card on the record it was on.
int SearchStep(HDB db, CardRecordBuffer& b, int direction, SearchEnv* env) {
    if (env) env->stopKey = 0;
    if (!db || b.searchWalking) return 0;
    const int32_t keptRecord = b.recordAddress, keptContact = b.contactAddress;
    int ok = 0;
    switch (SearchModeOf(b)) {
    case kSearchSortField: ok = SortFieldStep(db, b, direction); break;
    case kSearchTagged: ok = TaggedStep(db, b, direction); break;
    case kSearchUserTagged:
    case kSearchKeyword: ok = KeywordStep(db, b, direction); break;
    case kSearchSelected: {
        // The flag lasts for this block only, so it is off again before the way back below.
        Walking walking(b);
        ok = SearchSelStep(db, b, direction, env);
        break;
    }
    case kSearchNone:
        // The first step out of the initial mode goes forward.
        SetSearchMode(b, kSearchSortField);
        // With no record yet the first one is the step; otherwise the index is placed on the
        // current record before moving on from it.
        if (keptRecord == 0) ok = SortFieldFirst(db, b);
        else
            ok = SortFieldGoto(db, b, static_cast<uint32_t>(keptRecord), static_cast<uint32_t>(keptContact)) &&
                 SortFieldStep(db, b, 1);
        break;
    default: break;
    }
    if (!ok) {
        // The failed step may have changed images, neighbours and addresses, and the goto loads
        // them again for the old record. The addresses are written back after it because the goto
        // can fail too, and in keyword mode it is not given the contact.
        if (keptRecord) SearchGotoRecord(db, b, static_cast<uint32_t>(keptRecord), static_cast<uint32_t>(keptContact));
        b.recordAddress = keptRecord;
        b.contactAddress = keptContact;
    }
    return ok;
}

// Walks by the criteria in b whatever its mode is.
int SearchSelFirstAny(HDB db, CardRecordBuffer& b, SearchEnv* env) {
    if (env) env->stopKey = 0;
    if (!db || b.searchWalking) return 0;
    Walking walking(b);
    return SearchSelFirst(db, b, env);
}

// Does not go back when nothing is found, as SearchStep does: the addresses can be 0 afterwards,
// so a caller that needs the old record must keep it.
int SearchSelStepAny(HDB db, CardRecordBuffer& b, int direction, SearchEnv* env) {
    if (env) env->stopKey = 0;
    if (!db || b.searchWalking) return 0;
    Walking walking(b);
    return SearchSelStep(db, b, direction, env);
}

// Writes over the field in the working images, from which SortFieldFirst takes its key. A date
// field uses day and ignores text; other fields do the reverse.
bool SearchSetSortFieldValue(CardRecordBuffer& b, int field, std::string_view text, int32_t day) {
    if (field < 0 || field >= kFieldCount) return false;
    SetSortFieldSearch(b, field);
    if (FieldIsDate(field)) FieldStoreDay(&b.record, &b.contact, field, day);
    else FieldStoreValue(&b.record, &b.contact, field, std::string(text).c_str());
    return true;
}

int SearchSortFieldFrom(HDB db, CardRecordBuffer& b, int field, std::string_view text, int32_t day) {
    return SearchSetSortFieldValue(b, field, text, day) ? SearchFirst(db, b) : 0;
}

// Uses a buffer of its own, so no open card is moved. Either result pointer may be null; when
// nothing is found or db is null, the results are 0.
bool FirstCompanyRecord(HDB db, uint32_t* record, uint32_t* contact) {
    auto b = std::make_unique<CardRecordBuffer>();
    InitCardBuffer(*b);
    bool found = db && SearchSortFieldFrom(db, *b, 0, "") == 1;
    if (record) *record = found ? static_cast<uint32_t>(b->recordAddress) : 0;
    if (contact) *contact = found ? static_cast<uint32_t>(b->contactAddress) : 0;
    // Comes after the addresses were copied out, and on the not found path too, as InitCardBuffer
    // has run in both cases.
    ReleaseImages(*b);
    return found;
}

}  // namespace contact
