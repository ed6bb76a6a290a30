/*
 * Runs one operation over the records that selection criteria name, changing, deleting or counting
 * them through the database calls. A walk gets its records from the selection scan (Candidates),
 * from the tag or keyword index, or in record order, and tests them where the criteria restrict.
 * Walk holds the outcome, polls before each record and bounds the loop. Scans, index steps and
 * record tests share one database handle whose place moves with reads, so walks that delete
 * records, or change the index they follow, find the next place first.
 */
#include "contact/records/logic/groupwalk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "contact/card/logic/textcase.h"
#include "contact/records/logic/selscan.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

using C = SelCriteriaLayout;
constexpr int kTagIndex = 17;
constexpr int kKeywordByText = 1;
constexpr int kTagTestFlags = kSelSkipTagged | kSelSkipPrimaryFilter;  // 10
constexpr int kTestFlags = kSelSkipPrimaryFilter;                       // 8

using Images = GroupImages;

// One walk's bookkeeping: polls, counts the records scanned and bounds the
// walk by the records the database holds.
class Walk {
public:
    // Scope and hooks are kept by reference, so both must outlive the walk.
    Walk(const GroupScope& s, const GroupHooks& h) : s_(s), h_(h), limit_(COUNT_RECORDS(s.ctx.db) + 1) {}
    // False once Cancel was pressed or the bound is reached.
    bool Next() {
        if (h_.poll && !h_.poll()) {
            out.cancelled = true;
            return false;
        }
        // The bound is twice the record count plus one, so a walk led in circles still ends: with
        // 10 records limit_ is 11 and the 22nd scanned record is the last. It counts calls of
        // Scanned(), so each pass of a loop has to make one.
        return static_cast<uint32_t>(out.scanned) < limit_ * 2;
    }
    void Scanned() {
        ++out.scanned;
        if (h_.scanned) h_.scanned(out.scanned);
    }
    // The counts so far stay in the outcome: records changed before the failure are not put back.
    GroupOutcome Failed() {
        out.ok = false;
        return out;
    }
    GroupOutcome out;

private:
    const GroupScope& s_;
    const GroupHooks& h_;
    uint32_t limit_;
};

bool CurrentOnly(const GroupScope& s) { return SelCurrentOnly(s.criteria); }
bool Restricted(const GroupScope& s) { return SelRestricted(s.criteria); }

std::string EntryText(const cvndb::KeywordImage& k) {
    char text[sizeof k.text] = {};
    // Copies one byte less than the zeroed buffer holds, so the text is terminated even when the
    // stored field is full.
    std::memcpy(text, k.text, sizeof text - 1);
    return text;
}

cvndb::KeywordImage KeywordOf(uint32_t record, const std::string& text) {
    cvndb::KeywordImage k = {};
    k.owner = static_cast<int32_t>(record);
    // A longer text is cut so that the last byte stays zero.
    std::memcpy(k.text, text.data(), std::min(text.size(), sizeof k.text - 1));
    return k;
}

// The candidates of the selection scan, or the current record alone.
class Candidates {
public:
    Candidates(const GroupScope& s, cvndb::RecordImage* record, int flags) : s_(s), record_(record), flags_(flags) {
        scan_.fill(0);
    }
    uint32_t First() {
        if (CurrentOnly(s_)) {
            // The image is filled here because the walks test it as soon as First() returns.
            // Without a current record, or when it cannot be read, the walk is empty.
            if (!s_.current || READ_RECORD(s_.ctx.db, record_, s_.current, -1) != cvndb::kDbOk) return 0;
            return s_.current;
        }
        return SelFirstMatch(s_.criteria, scan_.data(), s_.ctx, record_, nullptr, flags_);
    }
    // The scan is put back on its record first: what ran since (the
    // hooks, the messages a poll dispatched) may have read the database
    // through the same handle and moved its place in the index.
    uint32_t Next() {
        if (CurrentOnly(s_)) return 0;
        const uint32_t at = SelScanRecord(scan_.data());
        if (!at || !SelScanSeek(scan_.data(), s_.ctx.db, at, 0)) return 0;
        return SelNextMatch(scan_.data(), s_.ctx.db, record_, nullptr, 1);
    }
    // Meaningful only after First(); until then, and for the current record alone, the scan bytes
    // are zero.
    int Kind() const { return codec::get<SelScanLayout::Kind>(scan_.data()); }

private:
    const GroupScope& s_;
    cvndb::RecordImage* record_;
    int flags_;
    std::array<uint8_t, SelScanLayout::kSize> scan_{};
};

void Log(const GroupHooks& h, uint32_t record, int subkind, const std::string& a, const std::string& b = {}) {
    if (h.keywordLogged) h.keywordLogged(record, subkind, a, b);
}
void LogTag(const GroupHooks& h, uint32_t record, int change) {
    if (h.tagLogged) h.tagLogged(record, change);
}
void Touched(const GroupHooks& h, uint32_t record) {
    if (h.keywordsChanged) h.keywordsChanged(record);
}

// The hooks hear of the tag only once the record is written. The logged change is 0 for a tag set
// and 1 for a tag cleared.
bool WriteTag(const GroupScope& s, const GroupHooks& h, uint32_t r, cvndb::RecordImage* record, uint16_t tag) {
    record->tag = tag;
    if (WRITE_RECORD(s.ctx.db, r, record) != cvndb::kDbOk) return false;
    if (h.tagWritten) h.tagWritten(r, tag);
    LogTag(h, r, tag ? 0 : 1);
    return true;
}

GroupOutcome TagWalk(const GroupScope& s, GroupTagKind kind, const GroupHooks& h) {
    Walk w(s, h);
    Images im;
    // Keeps the scan off the tag index: this loop writes the tag that index is ordered by, and a
    // record would change its place under the scan.
    Candidates list(s, im.record.get(), kSelNoTagIndex);
    for (uint32_t r = list.First(); r && w.Next(); r = list.Next()) {
        const bool selected = CurrentOnly(s) || !Restricted(s) ||
                              GroupRecordMatches(s, im.record.get(), r, kTagTestFlags, true);
        // Leaves out records that already have the wanted state, so they are neither written nor
        // logged. For kTag the test reads true != tagged, which holds for untagged records; for
        // kUntag it reads false != tagged.
        const bool changes = kind == GroupTagKind::kInvert || (kind == GroupTagKind::kTag) != (im.record->tag != 0);
        if (selected && changes) {
            // Tags are written as 1 or 0; invert turns a nonzero tag into 0.
            const uint16_t tag = kind == GroupTagKind::kInvert ? (im.record->tag ? 0 : 1) : kind == GroupTagKind::kTag;
            if (!WriteTag(s, h, r, im.record.get(), tag)) return w.Failed();
            ++w.out.changed;
        }
        w.Scanned();
    }
    return w.out;
}

// Untag runs over the tag index: the next tagged record is taken before
// the record leaves the index.
GroupOutcome UntagWalk(const GroupScope& s, const GroupHooks& h) {
    // The current record alone needs no index, so TagWalk handles it.
    if (CurrentOnly(s)) return TagWalk(s, GroupTagKind::kUntag, h);
    Walk w(s, h);
    Images im;
    HDB db = s.ctx.db;
    // The first key byte is 1, the value TagWalk writes as a tag.
    char key[cvndb::kSlotSize] = {1};
    for (uint32_t r = FIND_RECORD(db, im.record.get(), key, kTagIndex); r && w.Next();) {
        uint32_t next = 0, prev = 0;
        // Read again through the tag index, so that the range taken next starts from this record;
        // the tests further down read the database and may move the place.
        if (READ_RECORD(db, im.record.get(), r, kTagIndex) != cvndb::kDbOk) break;
        GET_RECORDRANGE(db, kTagIndex, &next, &prev);
        if (!Restricted(s) || GroupRecordMatches(s, im.record.get(), r, kTagTestFlags, true)) {
            if (!WriteTag(s, h, r, im.record.get(), 0)) return w.Failed();
            ++w.out.changed;
        }
        w.Scanned();
        r = next;
    }
    return w.out;
}

}  // namespace

std::string GroupKeywordText(const std::string& text) { return ToUpperAnsi(text.substr(0, 16)); }

// Tests in stages: record fields, contact fields, then the full match with the flags. In contacts
// mode 1 a single passing contact is enough; in other modes only the first contact is looked at. A
// record without contacts is tested against a cleared contact image.
bool GroupRecordMatches(const GroupScope& s, cvndb::RecordImage* record, uint32_t address, int flags,
                        bool withContact) {
    HDB db = s.ctx.db;
    if (!SelMatchFields(s.criteria, db, record)) return false;
    auto contact = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(contact.get());
    uint32_t c = FIRST_RECORDCONTACT(db, contact.get(), address);
    if (!c) CLEAR_CONTACTBUFFER(contact.get());
    bool pass;
    if (SelContactsMode(s.criteria) != 1 || !c) {
        pass = SelMatchContactFields(s.criteria, db, contact.get());
    } else {
        const uint32_t bound = COUNT_CONTACTS(db) + 1;
        uint32_t n = 0;
        // n counts the contacts that failed. Going past the bound means the chain is longer than
        // the contacts in the database, and the record then counts as not matching.
        while (c && !SelMatchContactFields(s.criteria, db, contact.get()) && ++n <= bound)
            c = NEXT_RECORDCONTACT(db, contact.get(), address, 1);
        pass = c != 0 && n <= bound;
    }
    // In contacts mode 1 the image and c now belong to the contact the search stopped on, so the
    // full match sees the one that passed.
    pass = pass && SelMatchRecord(s.criteria, s.ctx, record, withContact ? contact.get() : nullptr, address,
                                  withContact ? c : 0, flags);
    FREE_CONTACTBUFFER(contact.get());
    return pass;
}

GroupOutcome GroupTagRun(const GroupScope& s, GroupTagKind kind, const GroupHooks& h) {
    // Only untag follows the tag index, as its records are the tagged ones; tag and invert must
    // also reach untagged records.
    if (kind == GroupTagKind::kUntag) return UntagWalk(s, h);
    return TagWalk(s, kind, h);
}

GroupOutcome GroupAddKeywordWalk(const GroupScope& s, const std::string& keyword, bool userTag,
                                 const GroupHooks& h) {
    Walk w(s, h);
    // A user tag is taken exactly as given; a plain keyword is put into its stored form first, so
    // that the search below finds entries already there.
    const std::string text = userTag ? keyword : GroupKeywordText(keyword);
    if (text.empty()) return w.Failed();
    Images im;
    HDB db = s.ctx.db;
    Candidates list(s, im.record.get(), 0);
    for (uint32_t r = list.First(); r && w.Next(); r = list.Next()) {
        // The full match is run only on candidates of scan kind 4; those of other kinds are taken
        // as the scan gives them.
        const bool selected = CurrentOnly(s) || list.Kind() != 4 ||
                              GroupRecordMatches(s, im.record.get(), r, kTestFlags, true);
        // A record that has the keyword is neither stamped nor reported, so a second run with the
        // same keyword changes nothing.
        if (selected && !FIND_RECORDKEYWORD(db, r, text.c_str())) {
            cvndb::KeywordImage k = KeywordOf(r, text);
            if (!ADD_KEYWORD(db, &k)) return w.Failed();
            STAMP_RECORD(db, r, TODAY());
            ++w.out.changed;
            Touched(h, r);
            if (userTag) LogTag(h, r, 2);
            else Log(h, r, 0, text);
        }
        w.Scanned();
    }
    return w.out;
}

GroupOutcome GroupKeywordWalk(const GroupScope& s, const std::string& keyword, const std::string& newKeyword,
                              GroupKeywordOp op, bool userTag, const GroupHooks& h) {
    Walk w(s, h);
    const std::string text = userTag ? keyword : GroupKeywordText(keyword);
    const std::string to = GroupKeywordText(newKeyword);
    // A change needs a new text that differs by more than case: "Client" to "CLIENT" is refused
    // before any entry is read.
    if (text.empty() || (op == GroupKeywordOp::kChange && (to.empty() || CompareNoCase(text, to) == 0)))
        return w.Failed();
    Images im;
    HDB db = s.ctx.db;
    cvndb::KeywordImage got = {};
    const cvndb::KeywordImage key = KeywordOf(0, ToUpperAnsi(text));
    uint32_t entry = FIND_KEYWORD(db, &got, &key, kKeywordByText);
    const uint32_t bound = COUNT_KEYWORDS(db) + 1;
    // The search may land on an entry with another text, so the text is compared on each pass; the
    // first different one ends the walk.
    for (uint32_t n = 0; entry && CompareNoCase(EntryText(got), text) == 0 && n < bound && w.Next(); ++n) {
        // Sets the place in the keyword index for the step below. The next entry is taken now
        // because the change or delete moves this one out of its place.
        if (READ_KEYWORD(db, &got, entry, kKeywordByText) != cvndb::kDbOk) break;
        const uint32_t next = NEXTID_KEYWORD(db, kKeywordByText, 1);
        const uint32_t r = static_cast<uint32_t>(got.owner);
        bool selected;
        if (CurrentOnly(s)) {
            // The walk still passes over all entries of the keyword here and picks the current
            // record's by owner.
            selected = r == s.current;
        } else if (Restricted(s)) {
            // A record that cannot be read is not known to be selected.
            selected = READ_RECORD(db, im.record.get(), r, -1) == cvndb::kDbOk &&
                       GroupRecordMatches(s, im.record.get(), r, kTestFlags, true);
        } else {
            selected = true;
        }
        if (selected) {
            if (op == GroupKeywordOp::kChange) {
                if (FIND_RECORDKEYWORD(db, r, to.c_str())) {
                    // The record has the new text already: the old entry goes.
                    if (DEL_KEYWORD(db, entry) != cvndb::kDbOk) return w.Failed();
                } else {
                    // The entry is rewritten in place under the same owner, with only the text
                    // new.
                    cvndb::KeywordImage changed = KeywordOf(r, to);
                    if (WRITE_KEYWORD(db, entry, &changed) != cvndb::kDbOk) return w.Failed();
                }
                if (!userTag) Log(h, r, 1, EntryText(got), to);
            } else {
                if (DEL_KEYWORD(db, entry) != cvndb::kDbOk) return w.Failed();
                if (userTag) LogTag(h, r, 3);
                else Log(h, r, 2, EntryText(got));
            }
            STAMP_RECORD(db, r, TODAY());
            ++w.out.changed;
            Touched(h, r);
        }
        w.Scanned();
        // Fills got for the loop test. No next entry, or one that cannot be read, ends the walk
        // with ok still true.
        if (!next || READ_KEYWORD(db, &got, next, kKeywordByText) != cvndb::kDbOk) break;
        entry = next;
    }
    return w.out;
}

GroupOutcome GroupToggleUserTagWalk(const GroupScope& s, const GroupHooks& h) {
    Walk w(s, h);
    const std::string& text = s.ctx.userTag;
    if (text.empty()) return w.Failed();
    Images im;
    HDB db = s.ctx.db;
    // Records are taken in record order, not from the selection scan, so the restriction tests
    // below do all the selecting.
    uint32_t r = CurrentOnly(s) ? (s.current && READ_RECORD(db, im.record.get(), s.current, -1) == cvndb::kDbOk
                                       ? s.current
                                       : 0)
                                : FIRST_RECORD(db, im.record.get());
    while (r && w.Next()) {
        if (CurrentOnly(s) || !Restricted(s) || GroupRecordMatches(s, im.record.get(), r, kTestFlags, true)) {
            // The entry found is the one deleted. Running the walk twice over the same selection
            // therefore restores the keywords.
            if (const uint32_t found = FIND_RECORDKEYWORD(db, r, text.c_str())) {
                if (DEL_KEYWORD(db, found) != cvndb::kDbOk) return w.Failed();
            } else {
                cvndb::KeywordImage k = KeywordOf(r, text);
                if (!ADD_KEYWORD(db, &k)) return w.Failed();
            }
            ++w.out.changed;
        }
        w.Scanned();
        r = CurrentOnly(s) ? 0 : NEXT_RECORD(db, im.record.get(), r, 1);
    }
    return w.out;
}

// The walk is chosen as the criteria say; each walk takes the record after
// the one it deletes before deleting it, so that a record that cannot be
// deleted is stepped past.
GroupOutcome GroupDeleteWalk(const GroupScope& s, const GroupHooks& h) {
    Walk w(s, h);
    // Without the hook nothing could be deleted, so the walk reports failure at once.
    if (!h.remove) return w.Failed();
    Images im;
    HDB db = s.ctx.db;
    // The order of the tests matters. Criteria with a restriction go through all records and test
    // each; only criteria without one can follow the tag index or the user tag's keyword entries,
    // where being listed is the whole test. Otherwise each record is deleted.
    enum { kAll, kRestrictedWalk, kTagged, kUserTag, kCurrent } walk = kAll;
    if (CurrentOnly(s)) walk = kCurrent;
    else if (Restricted(s) && SelHasRestriction(s.criteria)) walk = kRestrictedWalk;
    else if (Restricted(s) && codec::get<C::Tagged>(s.criteria)) walk = kTagged;
    else if (Restricted(s) && codec::get<C::UserTagged>(s.criteria)) walk = kUserTag;

    cvndb::KeywordImage entry = {};
    uint32_t entryId = 0;
    // Turns the keyword entry just read into its owner's address and loads that record. An entry
    // with another text gives 0, which ends the walk.
    auto userTagRecord = [&](uint32_t id) -> uint32_t {
        if (!id || CompareNoCase(EntryText(entry), s.ctx.userTag) != 0) return 0;
        const uint32_t r = static_cast<uint32_t>(entry.owner);
        return READ_RECORD(db, im.record.get(), r, -1) == cvndb::kDbOk ? r : 0;
    };
    uint32_t r = 0;
    switch (walk) {
    case kCurrent: r = s.current && READ_RECORD(db, im.record.get(), s.current, -1) == cvndb::kDbOk ? s.current : 0; break;
    case kTagged: {
        char key[cvndb::kSlotSize] = {1};
        r = FIND_RECORD(db, im.record.get(), key, kTagIndex);
        break;
    }
    case kUserTag: {
        // With no user tag set r stays 0: nothing is deleted and the outcome is still ok.
        if (s.ctx.userTag.empty()) break;
        const cvndb::KeywordImage key = KeywordOf(0, ToUpperAnsi(s.ctx.userTag));
        entryId = FIND_KEYWORD(db, &entry, &key, kKeywordByText);
        r = userTagRecord(entryId);
        break;
    }
    default: r = FIRST_RECORD(db, im.record.get()); break;
    }
    while (r && w.Next()) {
        uint32_t next = 0;
        // Has to come before the step to the next record, since NEXT_RECORD fills the same image.
        const bool selected = walk != kRestrictedWalk || GroupRecordMatches(s, im.record.get(), r, kTestFlags, true);
        switch (walk) {
        case kTagged: {
            uint32_t prev = 0;
            // A buffer of its own holds this read, which serves only to set the place in the tag
            // index; it is freed on the spot.
            auto place = std::make_unique<cvndb::RecordImage>();
            if (READ_RECORD(db, place.get(), r, kTagIndex) == cvndb::kDbOk) GET_RECORDRANGE(db, kTagIndex, &next, &prev);
            FREE_RECORDBUFFER(place.get());
            break;
        }
        case kUserTag:
            if (READ_KEYWORD(db, &entry, entryId, kKeywordByText) == cvndb::kDbOk)
                next = NEXTID_KEYWORD(db, kKeywordByText, 1);
            break;
        case kCurrent: break;
        default: next = NEXT_RECORD(db, im.record.get(), r, 1); break;
        }
        w.Scanned();
        // The hook gets only the address, as the image may hold the next record by now. A refused
        // delete is not counted and the walk goes on.
        if (selected && h.remove(r)) ++w.out.changed;
        switch (walk) {
        // The next record is read again after the delete, which may have changed the database; if
        // it cannot be read, the walk ends.
        case kTagged: r = next && READ_RECORD(db, im.record.get(), next, kTagIndex) == cvndb::kDbOk ? next : 0; break;
        case kUserTag:
            entryId = next && READ_KEYWORD(db, &entry, next, kKeywordByText) == cvndb::kDbOk ? next : 0;
            r = userTagRecord(entryId);
            break;
        case kCurrent: r = 0; break;
        default: r = next && READ_RECORD(db, im.record.get(), next, -1) == cvndb::kDbOk ? next : 0; break;
        }
    }
    return w.out;
}

GroupOutcome GroupCountWalk(const GroupScope& s, const GroupHooks& h) {
    Walk w(s, h);
    Images im;
    HDB db = s.ctx.db;
    // For the current record alone the tests are off, so it counts whatever the criteria say.
    const bool restricted = !CurrentOnly(s) && Restricted(s);
    const uint32_t contactBound = COUNT_CONTACTS(db) + 1;
    Candidates list(s, im.record.get(), 0);
    for (uint32_t r = list.First(); r && w.Next(); r = list.Next()) {
        // Counted up front, because the rejections below leave the pass early with continue.
        w.Scanned();
        if (restricted && !SelMatchFields(s.criteria, db, im.record.get())) continue;
        uint32_t c = FIRST_RECORDCONTACT(db, im.contact.get(), r);
        if (!c) CLEAR_CONTACTBUFFER(im.contact.get());
        int32_t contacts = 0;
        // Outside contacts mode 1 a record adds at most one contact, its first.
        if (SelContactsMode(s.criteria) != 1 || !c) {
            if (restricted && !SelMatchContactFields(s.criteria, db, im.contact.get())) continue;
            contacts = c ? 1 : 0;
        } else {
            uint32_t n = 0;
            // Finds the first contact that passes; without a restriction the first one is taken at
            // once.
            while (c && restricted && !SelMatchContactFields(s.criteria, db, im.contact.get()) && ++n <= contactBound)
                c = NEXT_RECORDCONTACT(db, im.contact.get(), r, 1);
            if (!c || n > contactBound) continue;
            contacts = 1;
            // Counts the other passing contacts. If the first of three fails and the other two
            // pass, contacts starts at 1 on the second and ends at 2. n runs on from the search
            // above, so both loops share one bound.
            while ((c = NEXT_RECORDCONTACT(db, im.contact.get(), r, 1)) != 0 && ++n <= contactBound)
                if (!restricted || SelMatchContactFields(s.criteria, db, im.contact.get())) ++contacts;
        }
        // Comes last but before the totals, so a record refused here adds neither itself nor its
        // contacts.
        if (restricted && !SelMatchRecord(s.criteria, s.ctx, im.record.get(), nullptr, r, 0, kTestFlags)) continue;
        ++w.out.changed;
        w.out.contacts += contacts;
    }
    return w.out;
}

GroupOutcome GroupNotesWalk(const GroupScope& s, const GroupHooks& h) {
    Walk w(s, h);
    if (!h.addNote) return w.Failed();
    Images im;
    HDB db = s.ctx.db;
    Candidates list(s, im.record.get(), 0);
    for (uint32_t r = list.First(); r && w.Next(); r = list.Next()) {
        // The contact found is not handed to the full match here, though its fields are still
        // tested.
        if (CurrentOnly(s) || !Restricted(s) || GroupRecordMatches(s, im.record.get(), r, kTestFlags, false)) {
            const bool noted = h.addNote(r, im.record.get());
            // The write stands first in the condition, so the image goes back to the database even
            // when the hook returned false; only the count depends on both.
            if (WRITE_RECORD(db, r, im.record.get()) == cvndb::kDbOk && noted) ++w.out.changed;
        }
        w.Scanned();
    }
    return w.out;
}

}  // namespace contact
