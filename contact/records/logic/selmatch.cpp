/*
 * Decides whether a record and its contact meet the selection criteria. SelMatchRecord is the full
 * test: it joins the field, tag, contact and keyword tests and leaves notes and history to the
 * end, since those may need the record read first. Field tests map the image to value pointers,
 * run FieldPasses on each field and unmap again; bounds of text and number fields end in
 * SelCompareValues. A criterion left blank passes everything. SelMatchSortRange stands apart and
 * tests only the bounds of the sort field.
 */
#include "contact/records/logic/selmatch.h"

#include <cstring>
#include <memory>

#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/textcase.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

using L = SelCriteriaLayout;
constexpr size_t kCopy = 256;

// A bounded copy of a value or criteria text.
struct Text {
    // Zero-filled, and at most 255 bytes are copied in, so the text always ends in a NUL. A null
    // source gives an empty text.
    char s[kCopy] = {};
    explicit Text(const char* from) {
        if (from) std::memcpy(s, from, strnlen(from, kCopy - 1));
    }
    bool empty() const { return s[0] == 0; }
};

// The setting is copied out before the unlock, as the header is not to be used after it. Without a
// header the answer is false, which selects COLLATE_STRINGS.
bool CaseBlind(HDB db) {
    const cvndb::DbHeader* h = LOCK_DBHEADER(db);
    bool blind = h && h->config.charset != 0;
    UNLOCK_DBHEADER(db);
    return blind;
}

int CompareTexts(bool caseBlind, const char* a, const char* b) {
    return caseBlind ? CompareNoCase(a, b) : COLLATE_STRINGS(a, b);
}

bool IsAlphaNumericAnsi(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    // From 0xC0 up the ANSI set holds letters except for the multiplication sign 0xD7 and the
    // division sign 0xF7.
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
    switch (c) {
    case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB2: case 0xB3: case 0xB5: case 0xB9: case 0xBA: return true;
    default: return false;
    }
}

// Works in place: out never gets ahead of p, so no unread character is overwritten. "O'Neil-Smith"
// becomes "ONeilSmith".
void KeepAlphaNumeric(char* s) {
    char* out = s;
    for (char* p = s; *p; ++p)
        if (IsAlphaNumericAnsi(static_cast<unsigned char>(*p))) *out++ = *p;
    *out = 0;
}

// Looks at the characters only, not at their order, so "555-1234" and an empty text count as well.
bool NumberLike(const char* s) {
    for (; *s; ++s)
        if (!std::strchr(" +-.0123456789", *s)) return false;
    return true;
}

// Returns 0 for an empty text and for one that PARSEDATE refuses; callers take 0 as no date.
int32_t DayOf(const char* text) {
    int32_t day = 0;
    if (!text || !*text || !PARSEDATE(text, &day)) return 0;
    return day;
}

// A date field's value is a 32-bit day number, not a text. Copying the bytes avoids any demand on
// the pointer's alignment.
int32_t ValueDay(const void* value) {
    int32_t day = 0;
    std::memcpy(&day, value, sizeof day);
    return day;
}

size_t Slot(size_t base, int field) { return base + static_cast<size_t>(field) * kSelTextSize; }

// From, to and contents of one field against a value.
bool FieldPasses(SelConstBytes c, HDB db, int field, const void* boundValue, const void* contentsValue) {
    Text from(reinterpret_cast<const char*>(c + Slot(L::From::offset, field)));
    Text to(reinterpret_cast<const char*>(c + Slot(L::To::offset, field)));
    Text contents(reinterpret_cast<const char*>(c + Slot(L::Contents::offset, field)));
    // A slot filled without a NUL would otherwise run on into the next slot's text.
    from.s[kSelTextSize - 1] = to.s[kSelTextSize - 1] = contents.s[kSelTextSize - 1] = 0;
    bool ok = true;
    if (!from.empty()) ok = SelTestFrom(db, field, from.s, boundValue) && ok;
    if (!to.empty()) ok = SelTestTo(db, field, to.s, boundValue) && ok;
    if (!contents.empty()) ok = SelTestContents(db, field, contents.s, contentsValue) && ok;
    return ok;
}

// With all set, the first missing keyword ends the search with false; without it, the first one
// found ends it with true. An empty list returns the value of all, so callers need *set to tell
// that case apart. Because of the early exits *set is not the full number of keywords and only
// says whether it is zero.
bool KeywordList(SelConstBytes c, HDB db, size_t base, uint32_t record, bool all, int* set) {
    *set = 0;
    for (int i = 0; i < kSelKeywordSlots; ++i) {
        std::string k = SelText(c, base + static_cast<size_t>(i) * kSelKeywordSize, kSelKeywordSize);
        if (k.empty()) continue;
        ++*set;
        bool has = SelRecordHasKeyword(db, k, record);
        if (all && !has) return false;
        if (!all && has) return true;
    }
    return all;
}

// Both ends are included and a bound of 0 is open: day 100 passes from 0 to 100 and fails from 101
// to 0.
bool WithinDays(int32_t day, int32_t from, int32_t to) { return (!from || day >= from) && (!to || day <= to); }

}  // namespace

// Packs two settings into one word, attributes low and options high: attributes 0x02 with options
// 0x01 give 0x0102.
uint16_t SelFieldAttributes(const cvndb::DbHeader& h, int field) {
    if (field < 0 || field >= cvndb::kFields) return 0;
    return static_cast<uint16_t>(h.config.fields[field].attributes | (h.config.fields[field].options << 8));
}

// Kinds 21 and 22 share a bit and so can only be chosen together. A kind not listed has no bit,
// and the caller has to handle the 0.
uint32_t SelHistoryKindBit(int kind) {
    switch (kind) {
    case 0: return 0x0001;
    case 1: return 0x0002;
    case 2: return 0x0004;
    case 3: return 0x0008;
    case 4: return 0x0010;
    case 20: return 0x0020;
    case 21:
    case 22: return 0x0040;
    case 23: return 0x0080;
    case 24: return 0x0100;
    case 90: return 0x0200;
    default: return 0;
    }
}

int SelCompareValues(HDB db, int field, const char* value, const char* bound) {
    const cvndb::DbHeader* h = LOCK_DBHEADER(db);
    const uint16_t attr = h ? SelFieldAttributes(*h, field) : 0;
    const bool blind = h && h->config.charset != 0;
    UNLOCK_DBHEADER(db);
    Text v(value), b(bound);
    if (attr & kSelAttrNumeric) {
        // An empty value sorts before every filled bound instead of being read as a number.
        if (v.empty()) return b.empty() ? 0 : -1;
        // Compared as numbers, "9" is below "10"; as texts it would be above.
        double x = FieldParseNumber(v.s), y = FieldParseNumber(b.s);
        return x > y ? 1 : x < y ? -1 : 0;
    }
    // Punctuation and spaces are dropped from both sides, so "A-B Ltd." equals "AB Ltd". Numeric
    // fields have returned before this, as the signs and points they need would be lost.
    if (attr & kSelAttrInexact) {
        KeepAlphaNumeric(v.s);
        KeepAlphaNumeric(b.s);
    }
    return CompareTexts(blind, v.s, b.s);
}

bool SelTestFrom(HDB db, int field, const char* from, const void* value) {
    if (!from || !*from || !value || field < 0 || field >= kFieldCount) return true;
    // A value without a date is day 0 and so fails against any later from date.
    if (FieldIsDate(field)) return DayOf(from) <= ValueDay(value);
    return SelCompareValues(db, field, static_cast<const char*>(value), from) >= 0;
}

bool SelTestTo(HDB db, int field, const char* to, const void* value) {
    if (!to || !*to || !value || field < 0 || field >= kFieldCount) return true;
    // The bound day itself is included. A value without a date is day 0 and passes any later to
    // date.
    if (FieldIsDate(field)) return ValueDay(value) <= DayOf(to);
    return SelCompareValues(db, field, static_cast<const char*>(value), to) <= 0;
}

// The contents text may start with an operator: = (also the default), <, > or a double quote.
// Values that look like numbers are compared as numbers, others as texts. For ">100" and the value
// "250", op is '>' and p points to "100", so 250 > 100 passes.
bool SelTestContents(HDB db, int field, const char* contents, const void* value) {
    if (!contents || !*contents || !value || field < 0 || field >= kFieldCount) return true;
    if (FieldIsDate(field)) return DayOf(contents) == ValueDay(value);
    Text v(static_cast<const char*>(value)), t(contents);
    // Both copies are upper-cased, so the search and the text comparisons below ignore case.
    for (char* p = v.s; *p; ++p) *p = ToUpperAnsi(*p);
    for (char* p = t.s; *p; ++p) *p = ToUpperAnsi(*p);
    const char* p = t.s;
    while (*p == ' ' || *p == '\t') ++p;
    char op = '=';
    if (*p == '=' || *p == '<' || *p == '>' || *p == '"') {
        op = *p++;
        while (*p == ' ' || *p == '\t') ++p;
    }
    // A leading quote forces a text search even for digits: "12 with its leading quote is found in
    // 4125, while plain 12 or =12 matches only a value equal to 12.
    if (op != '"' && NumberLike(p) && NumberLike(v.s)) {
        double x = FieldParseNumber(v.s), y = FieldParseNumber(p);
        return op == '<' ? x < y : op == '>' ? x > y : x == y;
    }
    if (op == '<' || op == '>') {
        int d = CompareTexts(CaseBlind(db), v.s, p);
        return op == '<' ? d < 0 : d > 0;
    }
    // For texts = means contained, not equal: "smith" finds "Smithson".
    return FINDSTRING(v.s, p) != nullptr;
}

// Tests only the fields that live in the record image. The loop runs on after a failure rather
// than returning, so that the mapped pointers are always released below.
bool SelMatchFields(SelConstBytes c, HDB db, cvndb::RecordImage* record) {
    if (!record) return true;
    FieldValues v;
    FieldMapPointers(record, nullptr, &v);
    bool ok = true;
    for (int f = 0; f < kFieldCount; ++f)
        if (kFieldMap[f].recordSlot >= 0 && !FieldPasses(c, db, f, v.at[f], v.at[f])) ok = false;
    FieldUnmapPointers(record, nullptr, &v);
    return ok;
}

bool SelMatchContactFields(SelConstBytes c, HDB db, cvndb::ContactImage* contact) {
    if (!contact) return true;
    FieldValues v;
    FieldMapPointers(nullptr, contact, &v);
    const bool surname = codec::get<L::NamePart>(c) == 2;
    bool ok = true;
    for (int f = 0; f < kFieldCount; ++f) {
        if (kFieldMap[f].contactSlot < 0) continue;
        // With the surname selector a from text of "M" is compared with the surname key, while the
        // contents text still gets the full name.
        const void* bounds = f == kContactNameField && surname ? v.at[kSurnameField] : v.at[f];
        if (!FieldPasses(c, db, f, bounds, v.at[f])) ok = false;
    }
    FieldUnmapPointers(nullptr, contact, &v);
    return ok;
}

bool SelMatchTagged(SelConstBytes c, const cvndb::RecordImage& record) {
    return !codec::get<L::Tagged>(c) || record.tag != 0;
}

bool SelMatchUserTagged(SelConstBytes c, const SelContext& ctx, uint32_t record) {
    if (!codec::get<L::UserTagged>(c)) return true;
    // With the criterion set, a user without a tag text matches no record.
    return !ctx.userTag.empty() && FIND_RECORDKEYWORD(ctx.db, record, ctx.userTag.c_str()) != 0;
}

// The lookup goes by owner and upper-cased text, cut to fit the zeroed key so that a NUL remains.
// The entry it returns is checked again for owner and text, so a neighbouring entry does not count
// as a match.
bool SelRecordHasKeyword(HDB db, const std::string& keyword, uint32_t record) {
    cvndb::KeywordImage key{}, got{};
    key.owner = static_cast<int32_t>(record);
    std::string upper = ToUpperAnsi(keyword).substr(0, sizeof key.text - 1);
    std::memcpy(key.text, upper.data(), upper.size());
    if (!LOOKUP_KEYWORD(db, &got, &key, 0)) return false;
    got.text[sizeof got.text - 1] = 0;
    return static_cast<uint32_t>(got.owner) == record && CompareNoCase(got.text, keyword) == 0;
}

bool SelMatchIncludeAny(SelConstBytes c, HDB db, uint32_t record) {
    int set = 0;
    bool has = KeywordList(c, db, L::IncludeAny::offset, record, false, &set);
    // An empty list makes KeywordList return false here, so it has to be let through separately.
    return set == 0 || has;
}

bool SelMatchIncludeAll(SelConstBytes c, HDB db, uint32_t record) {
    int set = 0;
    // An empty list already gives true, so set needs no look.
    return KeywordList(c, db, L::IncludeAll::offset, record, true, &set);
}

bool SelMatchExcludeAny(SelConstBytes c, HDB db, uint32_t record) {
    int set = 0;
    // One listed keyword on the record is enough to refuse it; an empty list gives false and
    // refuses nothing.
    return !KeywordList(c, db, L::ExcludeAny::offset, record, false, &set);
}

bool SelMatchExcludeAll(SelConstBytes c, HDB db, uint32_t record) {
    int set = 0;
    bool all = KeywordList(c, db, L::ExcludeAll::offset, record, true, &set);
    // Refuses only a record that has all the listed keywords: with A and B listed, one holding
    // just A stays. The test of set is needed because an empty list returns true and would refuse
    // every record.
    return set == 0 || !all;
}

bool SelMatchNotes(SelConstBytes c, HDB db, uint32_t record, const cvndb::RecordImage& image) {
    (void)record;
    Text notes(reinterpret_cast<const char*>(c + L::Notes::offset));
    notes.s[kSelTextSize - 1] = 0;
    if (notes.empty()) return true;
    for (int i = 0; i < kSelNotepads; ++i) {
        // -1 marks a notepad the record does not have.
        if (!SelNotepadFlag(c, i) || image.notepad[i] == -1) continue;
        if (SEARCH_NOTEPAD(db, static_cast<uint32_t>(image.notepad[i]), notes.s)) return true;
    }
    return false;
}

// Passes when one event fits the dates, kinds and user. The created and modified days kept in the
// record are tried first, which saves reading the history.
bool SelMatchHistory(SelConstBytes c, HDB db, uint32_t record, const cvndb::RecordImage& image) {
    const int32_t from = DayOf(SelText(c, L::HistoryFrom::offset, kSelTextSize).c_str());
    const int32_t to = DayOf(SelText(c, L::HistoryTo::offset, kSelTextSize).c_str());
    const uint32_t kinds = codec::get<L::HistoryKinds>(c);
    const std::string user = SelText(c, L::HistoryUser::offset, L::HistoryUser::width);
    if (!kinds && user.empty()) return true;
    const bool bounded = from || to;
    // These two days count only when at least one date bound is given; without one the answer
    // depends on the history entries alone.
    if ((kinds & 0x0001) && image.created.day && bounded && WithinDays(image.created.day, from, to)) return true;
    if ((kinds & 0x0002) && image.modified.day && bounded && WithinDays(image.modified.day, from, to)) return true;
    using H = cvndb::HistoryHead;
    const size_t size = cvndb::kHistoryHead + cvndb::kHistoryMaxData;
    auto buf = std::make_unique<uint8_t[]>(size);
    const uint32_t count = COUNT_HISTORY(db, record);
    uint32_t entry = FIND_HISTORY(db, buf.get(), record, from, size);
    // The entry count limits the walk, so it ends even if NEXT_HISTORY kept returning entries.
    for (uint32_t seen = 0; entry && seen <= count; ++seen) {
        // Entries are taken to come in ascending date order from the from date on, so the first
        // one past the to date ends the search.
        if (to && codec::get_i32(buf.get(), H::kDate) > to) return false;
        const int kind = codec::get_u16(buf.get(), H::kKind);
        const uint32_t bit = SelHistoryKindBit(kind);
        // No kinds named: the user's events of every kind count.
        if (!kinds || !bit || (kinds & bit)) {
            if (user.empty() || user == codec::get_text(buf.get(), H::kUser, 9)) return true;
        }
        entry = NEXT_HISTORY(db, buf.get(), record, size, 1);
    }
    return false;
}

// A null record or contact skips the tests that need its image, and flags can skip the tag,
// user-tag and primary-contact tests. The other criteria apply only while the restricted word is
// set.
bool SelMatchRecord(SelConstBytes c, const SelContext& ctx, cvndb::RecordImage* record,
                    cvndb::ContactImage* contact, uint32_t recordAddress, uint32_t contactAddress, int flags) {
    (void)contactAddress;
    const bool restricted = SelRestricted(c);
    if (restricted) {
        if (record && !SelMatchFields(c, ctx.db, record)) return false;
        if (contact && !SelMatchContactFields(c, ctx.db, contact)) return false;
        if (!(flags & kSelSkipTagged) && record && !SelMatchTagged(c, *record)) return false;
        if (!(flags & kSelSkipUserTagged) && !SelMatchUserTagged(c, ctx, recordAddress)) return false;
    }
    // Stands outside the restricted test on purpose of the mode: primary only holds for an
    // unrestricted selection too.
    if (!(flags & kSelSkipPrimaryFilter) && SelContactsMode(c) == 0 && contact && contact->secondary) return false;
    if (!restricted) return true;
    if (!SelMatchIncludeAny(c, ctx.db, recordAddress) || !SelMatchIncludeAll(c, ctx.db, recordAddress) ||
        !SelMatchExcludeAny(c, ctx.db, recordAddress) || !SelMatchExcludeAll(c, ctx.db, recordAddress))
        return false;
    // Returning here avoids reading the record when neither notes nor history ask for it.
    if (!c[L::Notes::offset] && !SelHasHistory(c)) return true;
    std::unique_ptr<cvndb::RecordImage> read;
    if (!record) {
        read = std::make_unique<cvndb::RecordImage>();
        // A record that cannot be read does not match. The image stays owned by read, which must
        // live until the two tests below are done.
        if (GET_RECORD(ctx.db, read.get(), recordAddress) != cvndb::kDbOk) return false;
        record = read.get();
    }
    return SelMatchNotes(c, ctx.db, recordAddress, *record) && SelMatchHistory(c, ctx.db, recordAddress, *record);
}

// Both name orders use the contact name field and differ only in the index: -1 gives index 1, -2
// gives index 2. When the result is false, field and index are left unset.
bool SelSortFieldIndex(int16_t sortField, int* field, int* index) {
    if (sortField == -1 || sortField == -2) {
        *field = kContactNameField;
        *index = sortField == -1 ? 1 : 2;
        return true;
    }
    if (sortField < 0 || sortField >= kFieldCount) return false;
    *field = sortField;
    *index = kFieldMap[sortField].index;
    return true;
}

// Looks at neither the restricted word nor the contents text. Without sorting, or with an invalid
// sort field, there is no range to leave and the answer is true.
bool SelMatchSortRange(SelConstBytes c, HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact) {
    if (SelDontSort(c)) return true;
    int field = 0, index = 0;
    if (!SelSortFieldIndex(SelSortField(c), &field, &index)) return true;
    FieldValues v;
    FieldMapPointers(record, contact, &v);
    const void* value = v.at[field];
    if (FieldInContact(field) && field == kContactNameField && codec::get<L::NamePart>(c) == 2)
        value = v.at[kSurnameField];
    Text from(reinterpret_cast<const char*>(c + Slot(L::From::offset, field)));
    Text to(reinterpret_cast<const char*>(c + Slot(L::To::offset, field)));
    from.s[kSelTextSize - 1] = to.s[kSelTextSize - 1] = 0;
    bool ok = SelTestFrom(db, field, from.s, value) && SelTestTo(db, field, to.s, value);
    // Only after the tests, because value points into the mapped images.
    FieldUnmapPointers(record, contact, &v);
    return ok;
}

}  // namespace contact
