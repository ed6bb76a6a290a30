/*
 * Searches a destination database for duplicates of a source database's records, then combines,
 * tags, deletes or inserts them as the definition says. The driver walks the source, looks up
 * candidates through the sort field's index, and passes a found pair first to the combining step
 * and then to the chosen action; outside a purge, a record with no match is copied across instead.
 * MergePurgeState links the steps: two indexes in a work file remember the pairs already combined,
 * and contactMap translates source contact addresses into destination ones. The work tables must
 * therefore be open before a run, and contacts must be settled before history is copied.
 */
#include "contact/records/logic/mergepurge.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/notes/logic/notetools.h"
#include "contact/records/logic/mergepurgenotes.h"

namespace contact {

namespace {

using Head = suitemsg::HistoryEventHeader;

// Two 32-bit record numbers side by side, 8 bytes in all. Which number comes first depends on the
// index, so a lookup by the first half can ask for either role.
struct PairKey {
    using First = codec::Field<0, 4>;
    using Second = codec::Field<4, 4>;
    static constexpr size_t kSize = codec::end_of<Second>;
};
static_assert(PairKey::kSize == 8);
constexpr int kPairKeyType = 5;

// Records and contacts live in heap buffers: an image is about 11 KB.
struct RecordBuf {
    std::unique_ptr<cvndb::RecordImage> p = std::make_unique<cvndb::RecordImage>();
    // The pointer from get() is borrowed: Pair holds such pointers, so the buffers must outlive
    // it.
    RecordBuf() { CLEAR_RECORDBUFFER(p.get()); }
    cvndb::RecordImage* operator->() { return p.get(); }
    cvndb::RecordImage* get() { return p.get(); }
};
struct ContactBuf {
    std::unique_ptr<cvndb::ContactImage> p = std::make_unique<cvndb::ContactImage>();
    ContactBuf() { CLEAR_CONTACTBUFFER(p.get()); }
    cvndb::ContactImage* operator->() { return p.get(); }
    cvndb::ContactImage* get() { return p.get(); }
};

// Cuts the key for the progress display; the search itself uses the uncut text.
std::string ShowKey(const std::string& text) { return text.substr(0, 127); }

bool IsAlnum(uint8_t c) { return (c >= '0' && c <= '9') || notes::AnsiIsAlpha(c); }

// Letters and digits only, in lower case.
std::string Reduced(const char* t) {
    // Gives the loose form in which non-exact fields are compared: "O'Brien & Co." becomes
    // "obrienco". A text of punctuation alone reduces to nothing and so equals a blank field.
    std::string out;
    // The casts to uint8_t matter because char may be signed, and accented ANSI letters would
    // otherwise reach the helpers as negative values.
    for (; *t; ++t)
        if (IsAlnum(static_cast<uint8_t>(*t))) out.push_back(static_cast<char>(notes::AnsiToLower(static_cast<uint8_t>(*t))));
    return out;
}

// The header's level and flag, or false when it cannot be had.
struct HeaderFacts {
    int level = 0;
    uint8_t flag = 0;
    uint16_t historyMask = 0;
    std::string description, path;
    uint16_t notepadFlags[cvndb::kNotepads] = {};
    std::string fieldNames[cvndb::kFields];
};
bool Facts(HDB db, HeaderFacts* f) {
    // A null handle is caught before the lock is tried. The false return happens without a lock
    // held, so it has nothing to release.
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    if (!h) return false;
    f->level = h->config.level;
    f->flag = h->flag;
    f->historyMask = h->config.history_mask;
    // strnlen bounds the copy by the array, so a text that fills it without a terminator does not
    // run on. The path and field names below are copied in the same way.
    f->description.assign(h->description, strnlen(h->description, sizeof h->description));
    f->path.assign(h->path, strnlen(h->path, sizeof h->path));
    for (int n = 0; n < cvndb::kNotepads; ++n) f->notepadFlags[n] = h->config.notepads[n].flags;
    for (int i = 0; i < cvndb::kFields; ++i) {
        const char* name = h->config.fields[i].name;
        f->fieldNames[i].assign(name, strnlen(name, sizeof h->config.fields[i].name));
    }
    // The facts are copies, so they stay usable after the unlock and no caller has to hold the
    // header while it writes records.
    UNLOCK_DBHEADER(db);
    return true;
}
// True just for a nonzero source level going into level 0: 2 into 0 downgrades, 2 into 1 does not.
// Callers then run the image through the downgrade call before storing it.
bool Downgrades(const HeaderFacts& source, const HeaderFacts& dest) { return source.level != 0 && dest.level == 0; }

bool PairLookup(const MergePurgeState& s, int index, uint32_t x) {
    uint8_t key[PairKey::kSize] = {}, out[128] = {};
    // The second half of the key stays 0, which by MergePurgeComparePairs sorts no later than any
    // pair that begins with x.
    codec::put<PairKey::First>(key, x);
    int len = 0;
    uint32_t rec = 0;
    if (FIND_INDEXKEY(s.indexFile, index, key, PairKey::kSize, out, &len, &rec) != cvndb::kDbOk) return false;
    // The key handed back may belong to another record, so its first half is checked. The length
    // test comes first because a shorter key has no full pair to read.
    return len >= static_cast<int>(PairKey::kSize) && codec::get<PairKey::First>(out) == x;
}

// Collects the addresses before the caller acts on them, so adding contacts later does not disturb
// the walk. The buffer c is overwritten on the way; callers read a contact again with GET_CONTACT
// before using it.
std::vector<uint32_t> ContactsOf(HDB db, uint32_t record, cvndb::ContactImage* c) {
    std::vector<uint32_t> out;
    // One more than the contacts in the whole database: a chain that runs in a circle still ends.
    // With 3 contacts the list stops at 4 entries.
    const uint32_t bound = COUNT_CONTACTS(db) + 1;
    for (uint32_t a = FIRST_RECORDCONTACT(db, c, record); a && out.size() < bound; a = NEXT_RECORDCONTACT(db, c, record, 1))
        out.push_back(a);
    return out;
}

// Returns copies of the images, since the walk reuses one buffer. Callers may add keywords while
// going through the list, even when source and destination are the same database.
std::vector<cvndb::KeywordImage> KeywordsOf(HDB db, uint32_t record) {
    std::vector<cvndb::KeywordImage> out;
    cvndb::KeywordImage k{};
    const uint32_t bound = COUNT_KEYWORDS(db) + 1;
    for (uint32_t id = FIRST_RECORDKEYWORD(db, &k, record); id && out.size() < bound;
         id = NEXT_RECORDKEYWORD(db, &k, record, 1))
        out.push_back(k);
    return out;
}

// An empty text and a text the record already has both count as success, with nothing added. False
// means that the text could not be put into the image or that the add failed.
bool AddKeywordIfMissing(HDB db, uint32_t record, const std::string& text) {
    if (text.empty()) return true;
    if (FIND_RECORDKEYWORD(db, record, text.c_str())) return true;
    cvndb::KeywordImage k{};
    k.owner = static_cast<int32_t>(record);
    if (!codec::put_text(reinterpret_cast<uint8_t*>(k.text), 0, sizeof k.text, text)) return false;
    return ADD_KEYWORD(db, &k) != 0;
}

// Every event of a record, read whole before anything is added.
std::vector<std::vector<uint8_t>> EventsOf(HDB db, uint32_t record, bool* ok) {
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> buf(cvndb::kHistoryHead + cvndb::kHistoryMaxData);
    const uint32_t count = COUNT_HISTORY(db, record);
    *ok = true;
    for (uint32_t a = FIRST_HISTORY(db, buf.data(), record, buf.size()); a && out.size() < count;
         a = NEXT_HISTORY(db, buf.data(), record, buf.size(), 1)) {
        // The stored length is checked against the buffer before the copy below relies on it; an
        // event that claims more ends the reading and clears ok.
        const size_t len = cvndb::kHistoryHead + codec::get_u16(buf.data(), cvndb::HistoryHead::kLength);
        if (len > buf.size()) {
            *ok = false;
            break;
        }
        out.emplace_back(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(len));
    }
    // Fewer events than the database counted is also a failure, but those read so far are still
    // returned and CopyHistory still files them.
    if (out.size() < count) *ok = false;
    return out;
}

// The source record's events under the destination record; contacts that
// went across keep their events.
bool CopyHistory(MergePurgeHooks& h, const MergePurgeState& s, HDB source, HDB dest, uint32_t from, uint32_t to) {
    bool ok = true;
    for (std::vector<uint8_t>& ev : EventsOf(source, from, &ok)) {
        // Only the addresses in the event's header are rewritten, in place; the text and other
        // data go over as they were.
        codec::put<Head::Record>(ev.data(), to);
        const uint32_t contact = codec::get<Head::Contact>(ev.data());
        if (contact) {
            // A contact with no entry in the map becomes 0, leaving the event with the record
            // alone. With the map 7 to 31, an event of contact 7 goes to 31 and one of contact 9
            // gets 0.
            auto it = s.contactMap.find(contact);
            codec::put<Head::Contact>(ev.data(), it == s.contactMap.end() ? 0 : it->second);
        }
        // One event that cannot be stored does not stop the rest; it makes the result false.
        if (!h.StoreEvent(dest, ev.data())) ok = false;
    }
    return ok;
}

bool StoreText(MergePurgeHooks& h, HDB db, uint32_t record, uint32_t contact, uint16_t kind, uint16_t subkind,
               const std::string& text) {
    HistoryEventBlock e;
    // The hook fills the event first, so the setters that follow have the last word on owner, kind
    // and text.
    h.FillEvent(e);
    e.setRecord(static_cast<int32_t>(record));
    e.setContact(static_cast<int32_t>(contact));
    e.setKind(kind);
    e.setSubkind(subkind);
    e.setText(text);
    return h.StoreEvent(db, e.bytes());
}

// The fields of one side that differ exactly, as the Modify events' texts.
std::string ValueText(MergePurgeHooks& h, const FieldValues& v, int f) {
    // Day 0 stands for no date and gives an empty text, so a date that was cleared shows as blank
    // in the event.
    return FieldIsDate(f) ? (v.Day(f) ? h.DayText(v.Day(f)) : std::string()) : std::string(v.Text(f));
}
// Exact to the byte, upper and lower case included, unlike the loose comparison used to find
// duplicates.
bool ValueEqual(const FieldValues& a, const FieldValues& b, int f) {
    return FieldIsDate(f) ? a.Day(f) == b.Day(f) : std::strcmp(a.Text(f), b.Text(f)) == 0;
}
std::vector<FieldChange> ExactChanges(MergePurgeHooks& h, const FieldValues& before, const FieldValues& after,
                                      bool contactFields) {
    std::vector<FieldChange> out;
    for (int f = 0; f < kFieldCount; ++f) {
        // A field with no place on either side is passed over. The surname is left out because
        // UpdateContact derives it again rather than copying it.
        if (FieldInContact(f) != contactFields || f == kSurnameField || !before.at[f] || !after.at[f]) continue;
        if (!ValueEqual(before, after, f)) out.push_back({f, ValueText(h, before, f), ValueText(h, after, f)});
    }
    return out;
}

// Copies the marked fields of one side (record or contact) from src into dst.
void CopyMarked(const MergePurgeDefinition& d, const FieldValues& src, cvndb::RecordImage* rec,
                cvndb::ContactImage* con, bool contactFields) {
    for (int f = 0; f < kFieldCount; ++f) {
        // The side test also keeps the store calls below from being given a field whose image is
        // null, as callers pass just one of rec and con.
        if (FieldInContact(f) != contactFields || f == kSurnameField || !(d.update[f] & kUpdateCopied) || !src.at[f])
            continue;
        // With kUpdateNotBlank a blank source leaves the destination alone: "" over "Smith" keeps
        // "Smith". Without the flag the destination is blanked.
        const bool keepBlank = d.update[f] & kUpdateNotBlank;
        if (FieldIsDate(f)) {
            if (src.Day(f) != 0 || !keepBlank) FieldStoreDay(rec, con, f, src.Day(f));
        } else if (*src.Text(f) || !keepBlank) {
            FieldStoreValue(rec, con, f, src.Text(f));
        }
    }
}

bool AnyMarked(const MergePurgeDefinition& d, bool contactFields) {
    for (int f = 0; f < kFieldCount; ++f)
        if (FieldInContact(f) == contactFields && f != kSurnameField && (d.update[f] & kUpdateCopied)) return true;
    return false;
}

// Unlike ExactChanges this includes the surname. A field missing on either side does not count as
// a difference.
bool FieldsEqualExactly(FieldValues& a, FieldValues& b, bool contactFields) {
    for (int f = 0; f < kFieldCount; ++f)
        if (FieldInContact(f) == contactFields && a.at[f] && b.at[f] && !ValueEqual(a, b, f)) return false;
    return true;
}

bool CandidateMatches(const MergePurgeDefinition& d, const FieldValues& src, const FieldValues& cand,
                      bool haveRecord, bool haveContact) {
    for (int f = 0; f < kFieldCount; ++f) {
        // The sort field is compared even when it is not marked, because it is what the index walk
        // was keyed on.
        if (f != d.sortField && !(d.match[f] & kMatchCompared)) continue;
        // Criteria on a side the caller does not have are skipped, not failed. The record search
        // can thus ignore contact fields, and CombineContacts can compare contacts without the
        // records.
        if (FieldInContact(f) ? !haveContact : !haveRecord) continue;
        if (!MergePurgeFieldsMatch(d, f, src, cand)) return false;
    }
    return true;
}

std::string ProgressStep(const char* format, const std::string& what) {
    char text[160];
    // snprintf cuts at 159 characters and still terminates, so a long name cannot overrun the
    // array.
    std::snprintf(text, sizeof text, format, what.c_str());
    return text;
}

// Compares days alone; two stamps of the same day are not earlier than each other in either
// direction.
bool StampEarlier(const cvndb::Stamp& a, const cvndb::Stamp& b) { return a.day < b.day; }

}  // namespace

// --- hooks' defaults -------------------------------------------------------------------

bool MergePurgeHooks::DeleteRecord(HDB db, uint32_t record) {
    DEL_RECORDCONTACTS(db, record);
    // Keywords and history are removed after the record itself is gone, so when this call fails
    // they are still there.
    if (DEL_RECORD(db, record) != cvndb::kDbOk) return false;
    DEL_RECORDKEYWORDS(db, record);
    DEL_RECORDHISTORY(db, record);
    return true;
}

bool MergePurgeHooks::StoreEvent(HDB db, const uint8_t* event) { return HistoryStoreWhereKept(db, event); }

std::string MergePurgeHooks::Text(int id) {
    switch (id) {
    case kMpTextFieldChange: return "Field (%d) %s change, From '%s', To '%s'";
    case kMpTextContactChange: return "Contact %s, field (%d) %s change, From '%s', To '%s'";
    case kMpTextMergedFrom: return "Merged from database '%s'";
    case kMpTextKeywordAdded: return "Added: '%s'";
    default: return {};
    }
}

// --- work tables --------------------------------------------------------------------------

int MergePurgeComparePairs(const void* a, int alen, const void* b, int blen) {
    // Keys too short to hold a pair are ordered by length, without reading their bytes; two short
    // ones of equal length compare as equal.
    if (alen < 8 || blen < 8) return alen < blen ? -1 : alen > blen ? 1 : 0;
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    // Compares as unsigned numbers, first half before second: (5, 9) sorts before (5, 12), and
    // both before (6, 1). This keeps the pairs of one record together, which PairLookup depends
    // on.
    for (size_t off : {PairKey::First::offset, PairKey::Second::offset}) {
        const uint32_t u = codec::get_u32(x, off), v = codec::get_u32(y, off);
        if (u != v) return u < v ? -1 : 1;
    }
    return 0;
}

namespace {
// Carries the calling convention the database library expects of a function pointer, and leaves
// the public comparison an ordinary function.
int CVNDB_CALL ComparePairsCallback(const void* a, int alen, const void* b, int blen) {
    return MergePurgeComparePairs(a, alen, b, blen);
}
}  // namespace

// Resets the whole state, so title and counters must be set after this call. On false, whatever
// was opened stays open, and MergePurgeCloseWorkTables has to release it.
bool MergePurgeOpenWorkTables(MergePurgeState* s, const std::string& recordFile, const std::string& indexFile) {
    *s = MergePurgeState{};
    // The names are stored before anything can fail, so closing can remove the files even after a
    // half-finished open.
    s->recordFileName = recordFile;
    s->indexFileName = indexFile;
    // Files left from an earlier run would bring old pairs with them. The result is ignored
    // because the files need not exist.
    std::remove(recordFile.c_str());
    std::remove(indexFile.c_str());
    s->recordFile = CREATE_VARFILE(recordFile.c_str(), "");
    if (!s->recordFile) return false;
    s->indexFile = CREATE_INDEXFILE(indexFile.c_str(), "");
    if (!s->indexFile) return false;
    // The new index must get exactly number i, since the lookups address the indexes as 0 and 1.
    // The comparison has to be set before the first key goes in.
    for (int i = 0; i < 2; ++i)
        if (ADD_INDEX(s->indexFile, kPairKeyType) != i ||
            SET_INDEXCOMPARE(s->indexFile, i, ComparePairsCallback) != cvndb::kDbOk)
            return false;
    return true;
}

void MergePurgeCloseWorkTables(MergePurgeState* s) {
    // The handles are closed before the files are removed, as some systems refuse to remove an
    // open file. Setting them to null afterwards makes a second call harmless.
    if (s->recordFile) CLOSE_VARFILE(s->recordFile);
    if (s->indexFile) CLOSE_INDEXFILE(s->indexFile);
    s->recordFile = nullptr;
    s->indexFile = nullptr;
    if (!s->recordFileName.empty()) std::remove(s->recordFileName.c_str());
    if (!s->indexFileName.empty()) std::remove(s->indexFileName.c_str());
}

// Stores the pair in both directions. Combining 12 into 40 puts (12, 40) in index 0 and (40, 12)
// in index 1, so index 0 answers "was merged away" and index 1 "was merged into".
bool MergePurgeRememberPair(MergePurgeState* s, uint32_t source, uint32_t duplicate) {
    uint8_t key[PairKey::kSize];
    codec::put<PairKey::First>(key, source);
    codec::put<PairKey::Second>(key, duplicate);
    if (INSERT_INDEXKEY(s->indexFile, 0, key, PairKey::kSize, 0, 0) != cvndb::kDbOk) return false;
    codec::put<PairKey::First>(key, duplicate);
    codec::put<PairKey::Second>(key, source);
    return INSERT_INDEXKEY(s->indexFile, 1, key, PairKey::kSize, 0, 0) == cvndb::kDbOk;
}

void MergePurgeShowProgress(MergePurgeHooks& h, const MergePurgeState& s, const std::string& key,
                            const std::string& step) {
    std::string text = s.title + "\n" + key + "\n" + step;
    // The step stands last, so a very long title or key pushes it out of the display first.
    if (text.size() > 511) text.resize(511);
    h.ShowProgress(text);
}

// --- matching ------------------------------------------------------------------------------

bool MergePurgeSortFieldIndexed(HDB db, const MergePurgeDefinition& d) {
    // The range test keeps sortField from reading past the header's field table, and the lock is
    // not taken at all when it fails.
    const cvndb::DbHeader* h = db && d.sortField < cvndb::kFields ? LOCK_DBHEADER(db) : nullptr;
    if (!h) return false;
    const bool indexed = h->config.fields[d.sortField].options & cvndb::kFieldIndexed;
    UNLOCK_DBHEADER(db);
    return indexed;
}

// Decides how a run searches: true means one search per contact of the source record, false one
// per record. The sort field counts as a criterion here too.
bool MergePurgeHasMatchField(const MergePurgeDefinition& d) {
    for (int f = 0; f < kFieldCount; ++f)
        if ((f == d.sortField || (d.match[f] & kMatchCompared)) && FieldInContact(f)) return true;
    return false;
}

// Dates compare by day number. Without kMatchExact, "Smith-Jones" matches "smith jones"; with it
// they differ. Two blank fields match either way.
bool MergePurgeFieldsMatch(const MergePurgeDefinition& d, int f, const FieldValues& a, const FieldValues& b) {
    if (FieldIsDate(f)) return a.Day(f) == b.Day(f);
    if (d.match[f] & kMatchExact) return std::strcmp(a.Text(f), b.Text(f)) == 0;
    return Reduced(a.Text(f)) == Reduced(b.Text(f));
}

// Keeps a run within one database from chaining or repeating merges. After 12 went into 40,
// candidate 12 is refused as already merged away, and record 40 finds no duplicate when its own
// turn comes. Candidate 40 stays allowed, so 15 can still be combined into it. Between two
// databases the numbers are unrelated and no pair is refused.
bool MergePurgePairAllowed(const MergePurgeState& s, HDB source, HDB dest, uint32_t candidate, uint32_t record) {
    if (source != dest) return true;
    if (candidate == record || PairLookup(s, 0, candidate)) return false;
    return !PairLookup(s, 0, record) && !PairLookup(s, 1, record);
}

// Walks the index of the sort field from the first hit until that field stops matching, testing
// the other criteria on the way. False covers both no duplicate and a cancelled search, so callers
// must also look at s->cancelled. On true, foundContact stays 0 when no particular contact decided
// the match.
bool MergePurgeFindDuplicate(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB dest,
                             HDB source, uint32_t sourceRecord, cvndb::RecordImage* sourceBuf,
                             cvndb::ContactImage* sourceContact, cvndb::RecordImage* candidate,
                             cvndb::ContactImage* candidateContact, uint32_t* foundRecord, uint32_t* foundContact) {
    *foundRecord = *foundContact = 0;
    const int f = d.sortField;
    if (f >= kFieldCount) return false;
    const bool contactFields = MergePurgeHasMatchField(d);
    const bool combineContacts = d.options & kCombineContacts;
    FieldValues src, cand;
    FieldMapPointers(sourceBuf, sourceContact, &src);
    // key points into these two locals, a day number for date fields and text for the others, so
    // they must live as long as the search.
    const int32_t day = src.Day(f);
    const std::string text = src.Text(f);
    const void* key = FieldIsDate(f) ? static_cast<const void*>(&day) : static_cast<const void*>(text.c_str());
    s->keyText = FieldIsDate(f) ? h.DayText(day) : ShowKey(text);
    MergePurgeShowProgress(h, *s, s->keyText, "Searching for duplicate record");
    const int index = kFieldMap[f].index;
    auto empty = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(empty.get());
    bool found = false;
    if (!FieldInContact(f)) {
        for (uint32_t a = FIND_RECORD(dest, candidate, static_cast<const char*>(key), index); a && !found;) {
            if (!h.Poll()) {
                s->cancelled = true;
                break;
            }
            FieldMapPointers(candidate, nullptr, &cand);
            // The walk follows index order, so the first candidate whose sort field differs ends
            // it.
            if (!MergePurgeFieldsMatch(d, f, src, cand)) break;
            if (MergePurgePairAllowed(*s, source, dest, a, sourceRecord)) {
                // When contacts are to be combined, or none is a criterion, the record alone
                // decides and contact fields are skipped.
                if (!contactFields || combineContacts) {
                    CLEAR_CONTACTBUFFER(candidateContact);
                    found = CandidateMatches(d, src, cand, true, false);
                } else {
                    std::vector<uint32_t> contacts = ContactsOf(dest, a, candidateContact);
                    for (uint32_t c : contacts) {
                        // ContactsOf has left another contact in the buffer, so this one is read
                        // again before it is compared. One that cannot be read is passed over.
                        if (GET_CONTACT(dest, candidateContact, c) != cvndb::kDbOk) continue;
                        FieldMapPointers(candidate, candidateContact, &cand);
                        if ((found = CandidateMatches(d, src, cand, true, true))) {
                            *foundContact = c;
                            break;
                        }
                    }
                    // A record without contacts is compared through a cleared one, so it can still
                    // match a source contact whose compared fields are blank.
                    if (contacts.empty()) {
                        CLEAR_CONTACTBUFFER(candidateContact);
                        FieldMapPointers(candidate, candidateContact, &cand);
                        found = CandidateMatches(d, src, cand, true, true);
                    }
                }
            }
            if (found) {
                *foundRecord = a;
                break;
            }
            // Other reads may have moved the index: stand on the candidate again.
            if (SEEK_RECORD(dest, candidate, a, index) != cvndb::kDbOk) break;
            a = FIND_NEXTRECORD(dest, candidate, index, 1);
        }
    } else {
        for (uint32_t c = FIND_CONTACT(dest, candidateContact, key, index); c && !found;) {
            if (!h.Poll()) {
                s->cancelled = true;
                break;
            }
            // The contact alone is enough to test the sort field, so the owner's record is not
            // read once the walk has left the matching keys.
            FieldMapPointers(nullptr, candidateContact, &cand);
            if (!MergePurgeFieldsMatch(d, f, src, cand)) break;
            const uint32_t owner = static_cast<uint32_t>(candidateContact->owner);
            if (GET_RECORD(dest, candidate, owner) != cvndb::kDbOk) break;
            // Pairs are remembered by record, so it is the owner and not the contact that is
            // checked.
            if (MergePurgePairAllowed(*s, source, dest, owner, sourceRecord)) {
                FieldMapPointers(candidate, candidateContact, &cand);
                if (CandidateMatches(d, src, cand, true, true)) {
                    found = true;
                    *foundRecord = owner;
                    *foundContact = c;
                    break;
                }
            }
            if (SEEK_CONTACT(dest, candidateContact, c, index) != cvndb::kDbOk) break;
            c = FIND_NEXTCONTACT(dest, candidateContact, index, 1);
        }
    }
    // The loops above leave by break and not by return, so this runs on each path that mapped the
    // source.
    FieldUnmapPointers(sourceBuf, sourceContact, &src);
    return found;
}

// --- actions ----------------------------------------------------------------------------

bool MergePurgeApplyAction(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB db,
                           uint32_t record) {
    // Acts on one record whose pair is already combined. False means that a read, write, add or
    // delete failed, and it ends the run; an action with nothing to do is a success.
    switch (d.action) {
    case kDupTag: {
        MergePurgeShowProgress(h, *s, s->keyText, "Tagging duplicate");
        RecordBuf r;
        if (READ_RECORD(db, r.get(), record, -1) != cvndb::kDbOk) return false;
        // A record that is already tagged keeps its value and is not written again, but listeners
        // are told all the same.
        if (r->tag == 0) {
            r->tag = 1;
            if (WRITE_RECORD(db, record, r.get()) != cvndb::kDbOk) return false;
        }
        h.Notify(kMpTagChanged, db, record, 0, 1);
        return true;
    }
    case kDupUserTag:
        MergePurgeShowProgress(h, *s, s->keyText, "User tagging duplicate");
        if (!AddKeywordIfMissing(db, record, h.UserTag())) return false;
        h.Notify(kMpUserTagsChanged, db, record, 0, 1);
        return true;
    case kDupKeyword: {
        MergePurgeShowProgress(h, *s, s->keyText, "Adding keyword to duplicate");
        // The keyword is cut to 16 characters and put in upper case: "monthly newsletter list"
        // becomes "MONTHLY NEWSLETT". A blank one adds nothing and succeeds.
        std::string k = codec::get_text(reinterpret_cast<const uint8_t*>(d.keyword), 0, 17).substr(0, 16);
        for (char& c : k) c = static_cast<char>(notes::AnsiToUpper(static_cast<uint8_t>(c)));
        return AddKeywordIfMissing(db, record, k);
    }
    case kDupDelete:
        // A merge never deletes: the record acted on is the one combined into.
        if (d.mode != kMergePurgePurge) return true;
        MergePurgeShowProgress(h, *s, s->keyText, "Deleting duplicate");
        if (!h.DeleteRecord(db, record)) return false;
        // Sent after the delete succeeded, so listeners do not drop a record that still exists.
        h.Notify(kMpRecordDeleted, db, record, 0, 0);
        return true;
    default: return true;
    }
}

// Together with MergePurgeActOnOriginal this picks the side acted on: a merge touches the
// destination record, a purge the source record. The driver can call both and lets the mode
// decide.
bool MergePurgeActOnDuplicate(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB db,
                              uint32_t record) {
    return d.mode == kMergePurgeMerge ? true : MergePurgeApplyAction(h, d, s, db, record);
}

bool MergePurgeActOnOriginal(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB db,
                             uint32_t record) {
    return d.mode == kMergePurgePurge ? true : MergePurgeApplyAction(h, d, s, db, record);
}

// --- insert -------------------------------------------------------------------------------

bool MergePurgeInsertRecord(MergePurgeHooks& h, const MergePurgeDefinition&, MergePurgeState* s, HDB source,
                            HDB dest, uint32_t sourceRecord) {
    HeaderFacts sf, df;
    // Both headers are read before anything is written, so a failure here leaves the destination
    // untouched.
    if (!Facts(source, &sf) || !Facts(dest, &df)) return false;
    const bool down = Downgrades(sf, df);
    RecordBuf r;
    if (READ_RECORD(source, r.get(), sourceRecord, -1) != cvndb::kDbOk) return false;
    MergePurgeShowProgress(h, *s, s->keyText, ProgressStep("Inserting %s", "Record"));
    int32_t heads[cvndb::kNotepads];
    for (int n = 0; n < cvndb::kNotepads; ++n) {
        // The heads are block addresses in the source file and mean nothing in the destination.
        // The record goes in without notepads, and gets new heads once its texts have been written
        // there.
        heads[n] = r->notepad[n];
        r->notepad[n] = notes::kNoBlock;
    }
    if (down) DOWNGRADE_RECORD(r.get());
    const uint32_t added = ADD_RECORD(dest, r.get(), -1);
    if (!added) return false;
    // Counted as soon as the record exists. A later failure returns false but leaves the record in
    // place, so the driver may count it as a failure as well.
    ++s->inserted;
    bool ok = true;
    h.Notify(kMpRecordAdded, dest, added, 0, 0);
    if (!(sf.flag & 0x01)) {
        // A database without a description is named by its path.
        const std::string name = sf.description.empty() ? sf.path : sf.description;
        ok = StoreText(h, dest, added, 0, kHistoryCreate, 5, FillFormat(h.Text(kMpTextMergedFrom), {name})) && ok;
    }
    // Entries of the previous record would send this one's events to contacts of another owner.
    s->contactMap.clear();
    ContactBuf c;
    for (uint32_t a : ContactsOf(source, sourceRecord, c.get())) {
        MergePurgeShowProgress(h, *s, s->keyText, ProgressStep("Inserting %s", "Contacts"));
        // A contact that cannot be read is left out and gets no map entry, so its events are filed
        // under the record alone.
        if (GET_CONTACT(source, c.get(), a) != cvndb::kDbOk) {
            ok = false;
            continue;
        }
        if (down) DOWNGRADE_CONTACT(c.get());
        c->owner = static_cast<int32_t>(added);
        const uint32_t na = ADD_CONTACT(dest, c.get());
        if (!na) {
            ok = false;
            continue;
        }
        s->contactMap[a] = na;
        h.Notify(kMpContactAdded, dest, added, na, 0);
    }
    // Taken by value, because the owner is changed before the keyword is added.
    for (cvndb::KeywordImage k : KeywordsOf(source, sourceRecord)) {
        MergePurgeShowProgress(h, *s, s->keyText, ProgressStep("Inserting %s", "Keywords"));
        k.owner = static_cast<int32_t>(added);
        if (!ADD_KEYWORD(dest, &k)) ok = false;
    }
    bool anyHead = false;
    for (int n = 0; n < cvndb::kNotepads; ++n) {
        if (heads[n] == notes::kNoBlock) continue;
        MergePurgeShowProgress(h, *s, s->keyText, ProgressStep("Inserting %s", "Notepad " + std::to_string(n + 1)));
        std::string text;
        int32_t head = notes::kNoBlock;
        // A notepad that fails to copy keeps the empty head set above, and the others are still
        // tried.
        if (!MpReadChain(source, sourceRecord, heads[n], &text) || !MpWriteChain(dest, added, text, &head)) {
            ok = false;
            continue;
        }
        r->notepad[n] = head;
        anyHead = anyHead || head != notes::kNoBlock;
    }
    // The record is written a second time for its new heads, and just when at least one text was
    // stored.
    if (anyHead && WRITE_RECORD(dest, added, r.get()) != cvndb::kDbOk) ok = false;
    // Comes last because the events need the contact map filled above.
    if (!CopyHistory(h, *s, source, dest, sourceRecord, added)) ok = false;
    return ok;
}

// --- combining ---------------------------------------------------------------------------

namespace {

// What the combining steps share for one pair. The images are borrowed from MergePurgeCombinePair;
// dst is changed step by step, so each step sees what the earlier ones left in it.
struct Pair {
    MergePurgeHooks& h;
    const MergePurgeDefinition& d;
    MergePurgeState* s;
    HDB source, dest;
    uint32_t from, to;
    cvndb::RecordImage* src;
    cvndb::RecordImage* dst;
    HeaderFacts sf, df;
    // One handle on both sides means that the pair lies in a single database.
    bool purge() const { return source == dest; }
    void show(const char* format, const std::string& what) {
        MergePurgeShowProgress(h, *s, s->keyText, ProgressStep(format, what));
    }
};

// Copies the marked record fields into the destination. Nothing marked or nothing different is a
// success, without a write or an event.
bool UpdateRecord(Pair& p) {
    if (!(p.d.options & kCombineUpdate) || !AnyMarked(p.d, false)) return true;
    p.show("Updating %s", "Record");
    FieldValues a, b;
    FieldMapPointers(p.src, nullptr, &a);
    FieldMapPointers(p.dst, nullptr, &b);
    if (FieldsEqualExactly(a, b, false)) return true;
    RecordBuf before;
    COPY_RECORDBUFFER(before.get(), p.dst);
    CopyMarked(p.d, a, p.dst, nullptr, false);
    // Done before the comparison, so the events report the values really stored and not ones the
    // downgrade takes away.
    if (Downgrades(p.sf, p.df)) DOWNGRADE_RECORD(p.dst);
    FieldValues was, now;
    FieldMapPointers(before.get(), nullptr, &was);
    FieldMapPointers(p.dst, nullptr, &now);
    const std::vector<FieldChange> changes = ExactChanges(p.h, was, now, false);
    if (changes.empty()) return true;
    // The old values are kept before they are overwritten.
    for (const FieldChange& c : changes)
        if (!StoreText(p.h, p.dest, p.to, 0, kHistoryModify, 0,
                       FieldChangeText(p.h.Text(kMpTextFieldChange), c, p.df.fieldNames[c.field]))) {
            // Puts the old image back, so it agrees again with the record in the database, which
            // was not written.
            COPY_RECORDBUFFER(p.dst, before.get());
            return false;
        }
    return WRITE_RECORD(p.dest, p.to, p.dst) == cvndb::kDbOk;
}

bool UpdateContact(Pair& p, cvndb::ContactImage* from, cvndb::ContactImage* to, uint32_t toAddr) {
    // Within one database an older contact does not overwrite a newer one. Source modified on day
    // 100 against 105 is left out; with both on 105, the creation days decide. When these are
    // equal too, the update goes ahead.
    if (p.purge() && (StampEarlier(from->modified, to->modified) ||
                      (from->modified.day == to->modified.day && StampEarlier(from->created, to->created))))
        return true;
    ContactBuf before;
    COPY_CONTACTBUFFER(before.get(), to);
    FieldValues a;
    FieldMapPointers(nullptr, from, &a);
    CopyMarked(p.d, a, nullptr, to, true);
    if (Downgrades(p.sf, p.df)) DOWNGRADE_CONTACT(to);
    // CopyMarked skips the surname, so it is rebuilt here from the contact's new contents.
    ContactDeriveSurname(to);
    FieldValues was, now;
    FieldMapPointers(nullptr, before.get(), &was);
    FieldMapPointers(nullptr, to, &now);
    const std::vector<FieldChange> changes = ExactChanges(p.h, was, now, true);
    if (changes.empty()) return true;
    // The name as it was before the change, so the event names the contact by what the user knew
    // it as.
    const std::string name = before->slot[kFieldMap[kContactNameField].contactSlot];
    for (const FieldChange& c : changes)
        if (!StoreText(p.h, p.dest, p.to, toAddr, kHistoryModify, 2,
                       ContactChangeText(p.h.Text(kMpTextContactChange), name, c, p.df.fieldNames[c.field])))
            return false;
    // Stamped after the comparison and just when a field changed, so an update without effect does
    // not make the contact look newer.
    to->modified = p.h.StampNow();
    return WRITE_CONTACT(p.dest, toAddr, to) == cvndb::kDbOk;
}

// Finds a destination contact for the source record's contacts, or adds them as new when combining
// is on. The outcome goes into contactMap, which CopyHistory reads later.
bool CombineContacts(Pair& p) {
    const bool combine = p.d.options & kCombineContacts;
    const bool update = (p.d.options & kCombineUpdate) && AnyMarked(p.d, true);
    if (!combine && !update) return true;
    p.show(combine ? "Combining %s" : "Updating %s", "Contacts");
    ContactBuf sc, dc;
    const std::vector<uint32_t> sources = ContactsOf(p.source, p.from, sc.get());
    for (uint32_t sa : sources) {
        if (GET_CONTACT(p.source, sc.get(), sa) != cvndb::kDbOk) return false;
        FieldValues sv;
        FieldMapPointers(nullptr, sc.get(), &sv);
        // Listed anew for each source contact, so one added in an earlier turn can take in the
        // next and is not added twice.
        const std::vector<uint32_t> dests = ContactsOf(p.dest, p.to, dc.get());
        bool settled = false;
        for (uint32_t da : dests) {
            if (GET_CONTACT(p.dest, dc.get(), da) != cvndb::kDbOk) return false;
            FieldValues dv;
            FieldMapPointers(nullptr, dc.get(), &dv);
            // An identical contact needs no write, just its map entry.
            if (FieldsEqualExactly(sv, dv, true)) {
                settled = true;
            } else if (!combine || CandidateMatches(p.d, sv, dv, false, true)) {
                // With combining on but updating off, a matching contact is left unchanged and
                // still counts as found.
                if (update && !UpdateContact(p, sc.get(), dc.get(), da)) return false;
                settled = true;
            }
            if (settled) {
                p.s->contactMap[sa] = da;
                break;
            }
        }
        // Without combining, a source contact that found no place is dropped, and its events lose
        // their contact.
        if (settled || !combine) continue;
        // The source image is reused as the new contact: it gets the new owner, a fresh creation
        // stamp, and is marked secondary if the record already had contacts.
        sc->owner = static_cast<int32_t>(p.to);
        sc->secondary = dests.empty() ? 0 : 1;
        sc->created = p.h.StampNow();
        if (Downgrades(p.sf, p.df)) DOWNGRADE_CONTACT(sc.get());
        const uint32_t na = ADD_CONTACT(p.dest, sc.get());
        if (!na) return false;
        p.s->contactMap[sa] = na;
        p.h.Notify(kMpContactAdded, p.dest, p.to, na, 0);
    }
    return true;
}

bool AddKeywordTo(Pair& p, const std::string& text) {
    // Checked here as well as in AddKeywordIfMissing, so that no "Added" event is written for a
    // keyword the record already had.
    if (FIND_RECORDKEYWORD(p.dest, p.to, text.c_str())) return true;
    if (!AddKeywordIfMissing(p.dest, p.to, text)) return false;
    // The card's own keyword event, filed in the destination.
    HistoryEventBlock e;
    p.h.FillEvent(e);
    e.setRecord(static_cast<int32_t>(p.to));
    SetKeywordEvent(e, 0, p.h.Text(kMpTextKeywordAdded), text, {});
    return p.h.StoreEvent(p.dest, e.bytes());
}

bool CombineKeywords(Pair& p) {
    if (!(p.d.options & kCombineKeywords)) return true;
    p.show("Combining %s", "Keywords");
    bool ok = true;
    // Texts with a leading blank are user tags and belong to CombineUserTags, which has an option
    // of its own. A keyword that fails does not hold up the others.
    for (const cvndb::KeywordImage& k : KeywordsOf(p.source, p.from))
        if (k.text[0] != ' ' && !AddKeywordTo(p, k.text)) ok = false;
    return ok;
}

bool CombineUserTags(Pair& p) {
    if (!(p.d.options & kCombineUserTags)) return true;
    bool ok = true, shown = false;
    for (const cvndb::KeywordImage& k : KeywordsOf(p.source, p.from)) {
        if (k.text[0] != ' ') continue;
        // Progress is shown at the first user tag, so a record without any shows nothing.
        if (!shown) p.show("Combining %s", "Keywords"), shown = true;
        if (!AddKeywordTo(p, k.text)) ok = false;
    }
    return ok;
}

// Merges the texts of each notepad into new chains, switches the record to them in one write, and
// then frees the chains no longer named. Until that write the old notes stay intact, so a failure
// does not lose them.
bool CombineNotes(Pair& p) {
    if (!(p.d.options & kCombineNotes)) return true;
    bool ok = true;
    int32_t kept[cvndb::kNotepads];
    std::memcpy(kept, p.dst->notepad, sizeof kept);
    for (int n = 0; n < cvndb::kNotepads; ++n) {
        if (p.src->notepad[n] == notes::kNoBlock) continue;
        std::string from, to;
        if (!MpReadChain(p.source, p.from, p.src->notepad[n], &from) ||
            !MpReadChain(p.dest, p.to, p.dst->notepad[n], &to)) {
            ok = false;
            continue;
        }
        const std::string what = "Notepad " + std::to_string(n + 1);
        p.show("Combining %s", what);
        bool changed = false;
        const std::string merged = MpMergeNotepad(to, from, p.d.options & kCombineReplaceUnstamped,
                                                  p.df.notepadFlags[n] & 0x20, &changed);
        p.show("Sorting %s", what);
        // When the source text adds nothing, the chain in use stays and no blocks are written.
        if (!changed) continue;
        int32_t head = notes::kNoBlock;
        if (!MpWriteChain(p.dest, p.to, merged, &head)) {
            ok = false;
            continue;
        }
        p.dst->notepad[n] = head;
    }
    // The heads as read serve as the test: if none moved, the record needs no write.
    if (std::memcmp(kept, p.dst->notepad, sizeof kept) == 0) return ok;
    const bool written = WRITE_RECORD(p.dest, p.to, p.dst) == cvndb::kDbOk;
    // The chains the record no longer names (or, when it was not written,
    // the new ones nobody names) go back to the file.
    for (int n = 0; n < cvndb::kNotepads; ++n) {
        if (kept[n] == p.dst->notepad[n]) continue;
        // With old head 50 and new head 90, a successful write frees 50; a failed one frees 90, as
        // the stored record still names 50.
        const int32_t spare = written ? kept[n] : p.dst->notepad[n];
        if (spare != notes::kNoBlock) DEL_NOTEBLOCK(p.dest, static_cast<uint32_t>(spare));
    }
    // Must follow the loop, which still needs the new heads to find what to free.
    if (!written) std::memcpy(p.dst->notepad, kept, sizeof kept);
    return ok && written;
}

}  // namespace

bool MergePurgeCombinePair(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB source,
                           HDB dest, uint32_t sourceRecord, uint32_t destRecord) {
    RecordBuf src, dst;
    Pair p{h, d, s, source, dest, sourceRecord, destRecord, src.get(), dst.get(), {}, {}};
    // Cleared per pair, because the addresses in it hold for one source record.
    s->contactMap.clear();
    bool ok = READ_RECORD(source, src.get(), sourceRecord, -1) == cvndb::kDbOk &&
              READ_RECORD(dest, dst.get(), destRecord, -1) == cvndb::kDbOk && Facts(source, &p.sf) &&
              Facts(dest, &p.df);
    // Stops at the first step that fails. CombineContacts has to run before CopyHistory, which
    // looks up the contacts it settled.
    ok = ok && UpdateRecord(p) && CombineContacts(p) && CombineKeywords(p) && CombineUserTags(p) && CombineNotes(p) &&
         CopyHistory(h, *s, source, dest, sourceRecord, destRecord);
    // Remembered and counted even when a step failed, so a half-combined pair is not taken up
    // again.
    const bool remembered = MergePurgeRememberPair(s, sourceRecord, destRecord);
    ++s->duplicates;
    return ok && remembered;
}

// --- a whole run ----------------------------------------------------------------------------

bool MergePurgeDrive(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB source, HDB dest) {
    const bool purge = d.mode == kMergePurgePurge;
    const bool perContact = MergePurgeHasMatchField(d);
    RecordBuf r, walk, cand;
    ContactBuf sc, cc;
    s->total = COUNT_RECORDS(source);
    // The walk has its own buffer, so reading and changing the current record does not disturb it.
    uint32_t next = FIRST_RECORD(source, walk.get());
    // At most total + 1 rounds, which ends the run even if the record chain should loop.
    for (uint32_t guard = 0; next && guard <= s->total && !s->stopRequest && !s->cancelled; ++guard) {
        const uint32_t rec = next;
        // Fetched before the record is handled, since a purge may delete it and the walk could not
        // go on from there.
        next = NEXT_RECORD(source, walk.get(), rec, 1);
        ++s->processed;
        // Multiplied in 64 bits: at 50 million records the product is 5,000,000,000, more than 32
        // bits hold. An empty database divides by 1.
        h.ShowPercent(static_cast<int>(uint64_t{s->processed} * 100 / (s->total ? s->total : 1)));
        if (READ_RECORD(source, r.get(), rec, -1) != cvndb::kDbOk) continue;
        uint32_t found = 0, foundContact = 0;
        bool dup = false;
        // The first contact with a duplicate settles the whole record. A record without contacts
        // is not searched for and is treated as having none.
        if (perContact) {
            for (uint32_t c : ContactsOf(source, rec, sc.get())) {
                if (GET_CONTACT(source, sc.get(), c) != cvndb::kDbOk) continue;
                if ((dup = MergePurgeFindDuplicate(h, d, s, dest, source, rec, r.get(), sc.get(), cand.get(), cc.get(),
                                                   &found, &foundContact)) ||
                    s->cancelled)
                    break;
            }
        } else {
            CLEAR_CONTACTBUFFER(sc.get());
            dup = MergePurgeFindDuplicate(h, d, s, dest, source, rec, r.get(), sc.get(), cand.get(), cc.get(), &found,
                                          &foundContact);
        }
        // A cancelled search ends the run; its record is not inserted.
        if (s->cancelled) return false;
        if (dup) {
            // Ends the run before any action, so a source record that was not fully combined is
            // not deleted.
            if (!MergePurgeCombinePair(h, d, s, source, dest, rec, found)) return false;
            const bool acted = purge ? MergePurgeActOnOriginal(h, d, s, dest, found) &&
                                           MergePurgeActOnDuplicate(h, d, s, source, rec)
                                     : MergePurgeActOnDuplicate(h, d, s, source, rec) &&
                                           MergePurgeActOnOriginal(h, d, s, dest, found);
            if (!acted) return false;
        } else if (!purge) {
            // An insert that fails is counted and the run goes on, unlike a failed combination.
            if (!MergePurgeInsertRecord(h, d, s, source, dest, rec)) ++s->insertFailures;
        }
        // Cancel between records ends the run as done: what was merged stays.
        if (next && !h.Poll()) break;
    }
    // A stop request gives false even though the records already handled stay as they are.
    return !s->cancelled && !s->stopRequest;
}

}  // namespace contact
