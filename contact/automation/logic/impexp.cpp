/*
 * Translates between the fixed byte blocks of the import, export and record-selection topics and
 * plain structs, and produces the values of an exported record. Item names become step numbers,
 * requests and definitions are checked for size before they are read, and replies are built in
 * zeroed blocks. Import parameters embed an encoded definition, so their reader and writer call
 * those of the definition. For an export, the definition's field codes drive ExportAppendValues,
 * which appends one value per code in the order of the list, taking keywords and notepads from the
 * database.
 */
#include "contact/automation/logic/impexp.h"

#include <cstdio>
#include <cstring>

#include "common/talk.h"
#include "contact/card/logic/composer.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/records/logic/mergepurgenotes.h"
#include "platform/cvntools.h"

namespace contact::automation {

namespace {

// Codes are positions counted from 1, which leaves 0 for an unknown item. The order of a name list
// is therefore its numbering, and inserting a name in the middle would renumber those after it.
template <size_t N>
int CodeOf(std::string_view item, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (talk::SameName(item, names[i])) return static_cast<int>(i) + 1;
    return 0;
}

// A text into its field, or false when it does not fit with its NUL.
template <class F>
bool PutText(uint8_t* p, const std::string& text) {
    return codec::put_text<F>(p, text);
}

}  // namespace

// The first six names match ExportItemCode in order, so "destroy" is 6 in both. The three extra
// items follow as 7 to 9.
int RecSelItemCode(std::string_view item) {
    static const char* const kNames[] = {"create", "select", "first",    "next",    "previous",
                                         "destroy", "upload", "download", "database"};
    return CodeOf(item, kNames);
}

int ExportItemCode(std::string_view item) {
    static const char* const kNames[] = {"create", "select", "first", "next", "previous", "destroy"};
    return CodeOf(item, kNames);
}

// Numbered on its own: "destroy" is 3 here, not 6 as in the other two lists.
int ImportItemCode(std::string_view item) {
    static const char* const kNames[] = {"create", "record", "destroy"};
    return CodeOf(item, kNames);
}

// --- requests ------------------------------------------------------------------------------

bool ReadCardRequest(const uint8_t* data, size_t size, uint16_t* card) {
    if (!data || size < CardRequestLayout::kSize) return false;
    *card = static_cast<uint16_t>(codec::get<CardRequestLayout::Card>(data));
    return true;
}

bool ReadClipRequest(const uint8_t* data, size_t size, ClipRequest* out) {
    using L = ClipRequestLayout;
    // A block longer than the layout is accepted and its surplus ignored. On false, out is left
    // untouched.
    if (!data || size < L::kSize) return false;
    out->card = static_cast<uint16_t>(codec::get<L::Card>(data));
    out->file = codec::get_text<L::File>(data);
    out->keyword = codec::get_text<L::Keyword>(data);
    out->mergePurge = codec::get_text<L::MergePurge>(data);
    return true;
}

std::array<uint8_t, ClipReplyLayout::kSize> BuildClipReply(const ClipRequest& request, bool failed) {
    using L = ClipReplyLayout;
    std::array<uint8_t, L::kSize> b{};
    codec::put<L::Card>(b.data(), request.card);
    // Joined with a single & so that all three texts are attempted. With && a file name that is
    // too long would leave the keyword and the merge/purge text unwritten.
    const bool fits = PutText<L::File>(b.data(), request.file) & PutText<L::Keyword>(b.data(), request.keyword) &
                      PutText<L::MergePurge>(b.data(), request.mergePurge);
    // A text that does not fit turns the reply into a failure even when the operation itself
    // succeeded.
    codec::put<L::Failure>(b.data(), failed || !fits ? 1 : 0);
    return b;
}

// --- RECSEL and EXPORT replies ---------------------------------------------------------------

namespace {

// Shared by both replies and written at the offsets of RecSelReplyLayout, so an export block must
// place these flags at the same positions.
void PutFlags(uint8_t* p, const RecSelReply& r) {
    using L = RecSelReplyLayout;
    codec::put<L::Card>(p, r.card);
    codec::put<L::Cancelled>(p, r.cancelled);
    codec::put<L::End>(p, r.end);
    codec::put<L::RecordChanged>(p, r.recordChanged);
    codec::put<L::ContactChanged>(p, r.contactChanged);
    codec::put<L::HasRecord>(p, r.hasRecord);
    codec::put<L::HasContact>(p, r.hasContact);
}

}  // namespace

std::array<uint8_t, RecSelReplyLayout::kSize> BuildRecSelReply(const RecSelReply& r) {
    std::array<uint8_t, RecSelReplyLayout::kSize> b{};
    PutFlags(b.data(), r);
    codec::put<RecSelReplyLayout::Record>(b.data(), r.record);
    codec::put<RecSelReplyLayout::Contact>(b.data(), r.contact);
    return b;
}

std::array<uint8_t, ExportReplyLayout::kSize> BuildExportHeader(const RecSelReply& r) {
    // Stops the build if the last flag ends at a different offset in the two layouts, since
    // PutFlags knows only the record-selection one.
    static_assert(ExportReplyLayout::HasContact::end == RecSelReplyLayout::HasContact::end);
    std::array<uint8_t, ExportReplyLayout::kSize> b{};
    PutFlags(b.data(), r);
    return b;
}

// With currentOnly the current record counts as a match whatever found says. If that record is 0,
// the reply has end false and both changed flags true, but hasRecord false.
RecSelReply RecSelFirstReply(uint16_t card, bool currentOnly, bool found, uint32_t record, uint32_t contact) {
    RecSelReply r;
    r.card = card;
    const bool match = currentOnly || found;
    r.end = !match;
    r.recordChanged = r.contactChanged = match;
    r.hasRecord = match && record != 0;
    // A contact counts only together with a record, although its number is still copied on a
    // match.
    r.hasContact = r.hasRecord && contact != 0;
    r.record = match ? record : 0;
    r.contact = match ? contact : 0;
    return r;
}

// With currentOnly the single record was already given by the first reply, so any step is the end.
// Otherwise the changed flags compare with the position before the step: from record 5, contact 7
// to record 5, contact 8 only contactChanged is set.
RecSelReply RecSelStepReply(uint16_t card, bool currentOnly, bool found, uint32_t recordBefore,
                            uint32_t contactBefore, uint32_t record, uint32_t contact) {
    RecSelReply r;
    r.card = card;
    if (currentOnly || !found) {
        r.end = true;
        return r;
    }
    r.recordChanged = record != recordBefore;
    r.contactChanged = contact != contactBefore;
    r.hasRecord = record != 0;
    r.hasContact = r.hasRecord && contact != 0;
    r.record = record;
    r.contact = contact;
    return r;
}

// --- definitions ---------------------------------------------------------------------------

bool ReadImpExpDefinition(const uint8_t* data, size_t size, ImpExpDefinition* out) {
    using L = ImpExpDefinitionLayout;
    if (!data || size < L::kSize) return false;
    const size_t n = codec::get<L::Count>(data);
    // The count comes from the block itself, so the size it implies is checked before the codes
    // are sized and read. Nothing has been written to out up to here.
    if (ImpExpDefinitionSize(n) > size) return false;
    out->driver = codec::get_text<L::Driver>(data);
    out->text1 = codec::get_text<L::Text1>(data);
    out->text2 = codec::get_text<L::Text2>(data);
    out->keyword = codec::get_text<L::Keyword>(data);
    out->mergePurge = codec::get_text<L::MergePurge>(data);
    out->codes.resize(n);
    for (size_t i = 0; i < n; ++i) out->codes[i] = codec::get_i16(data, L::kSize + L::kCodeWidth * i);
    return true;
}

std::vector<uint8_t> EncodeImpExpDefinition(const ImpExpDefinition& d) {
    using L = ImpExpDefinitionLayout;
    // An empty vector is the failure answer, for too many codes as for a text that does not fit.
    // EncodeImpParam relies on it.
    if (d.codes.size() > 0xFFFF) return {};
    std::vector<uint8_t> b(ImpExpDefinitionSize(d.codes.size()));
    uint8_t* p = b.data();
    if (!PutText<L::Driver>(p, d.driver) || !PutText<L::Text1>(p, d.text1) || !PutText<L::Text2>(p, d.text2) ||
        !PutText<L::Keyword>(p, d.keyword) || !PutText<L::MergePurge>(p, d.mergePurge))
        return {};
    codec::put<L::Count>(p, static_cast<uint32_t>(d.codes.size()));
    for (size_t i = 0; i < d.codes.size(); ++i) codec::put_i16(p, L::kSize + L::kCodeWidth * i, d.codes[i]);
    return b;
}

std::vector<uint8_t> EncodeImpParam(const ImportParams& p) {
    using L = ImpParamLayout;
    const std::vector<uint8_t> def = EncodeImpExpDefinition(p.definition);
    if (def.empty()) return {};
    // The definition comes last because its length varies with the number of codes; the parts
    // before it keep fixed offsets.
    std::vector<uint8_t> b(L::Definition::offset + def.size());
    codec::put<L::Database>(b.data(), p.database);
    codec::put<L::Merge>(b.data(), p.merge);
    codec::put_u16(b.data(), L::MergePurge::offset, p.mergePurge.mode);
    // The mode takes the first two bytes of the merge/purge part, and the body starts right after
    // them. ReadImpParam uses the same split.
    MergePurgeEncodeBody(p.mergePurge, b.data() + L::MergePurge::offset + 2);
    std::memcpy(b.data() + L::Definition::offset, def.data(), def.size());
    return b;
}

bool ReadImpParam(const uint8_t* data, size_t size, ImportParams* out) {
    using L = ImpParamLayout;
    if (!data || size < L::kSize) return false;
    // Read first, because it is the only part that can still fail. A bad definition thus leaves
    // the other members of out as they were.
    if (!ReadImpExpDefinition(data + L::Definition::offset, size - L::Definition::offset, &out->definition))
        return false;
    out->database = static_cast<uint16_t>(codec::get<L::Database>(data));
    out->merge = codec::get<L::Merge>(data) != 0;
    out->mergePurge.mode = codec::get_u16(data, L::MergePurge::offset);
    MergePurgeDecodeBody(data + L::MergePurge::offset + 2, &out->mergePurge);
    return true;
}

std::array<uint8_t, ImportReplyLayout::kSize> BuildImportReply(uint16_t card, bool failed) {
    std::array<uint8_t, ImportReplyLayout::kSize> b{};
    codec::put<ImportReplyLayout::Card>(b.data(), card);
    codec::put<ImportReplyLayout::Failure>(b.data(), failed ? 1 : 0);
    return b;
}

// --- export values -------------------------------------------------------------------------

namespace {

void AppendText(std::vector<uint8_t>* out, const char* text) {
    // The terminating NUL is copied too, as it separates the values. An empty text adds a single
    // zero byte.
    out->insert(out->end(), text, text + std::strlen(text) + 1);
}

// Four bytes with no terminator, so a reader has to know from the code whether a date or a text
// comes next.
void AppendDay(std::vector<uint8_t>* out, int32_t day) {
    uint8_t b[4];
    codec::put_i32(b, 0, day);
    out->insert(out->end(), b, b + 4);
}

// Joins only the parts that are present, with a separator only where something stands before it. A
// time of 847 prints as 14:07.
std::string StampLine(const MpNoteSection& s) {
    std::string line;
    char buf[32];
    if (s.date > 0) {
        int d = 0, m = 0, y = 0;
        DATEFROMJULIAN(s.date, &d, &m, &y);
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        line += buf;
    }
    // 0 is midnight and is printed; a negative time or one of 1440 and more is left out.
    if (s.time >= 0 && s.time < 24 * 60) {
        std::snprintf(buf, sizeof buf, "%02d:%02d", s.time / 60, s.time % 60);
        line += (line.empty() ? "" : " ") + std::string(buf);
    }
    if (!s.user.empty()) line += (line.empty() ? "" : " ") + s.user;
    if (!s.name.empty()) line += (line.empty() ? "" : " - ") + s.name;
    return line;
}

std::string KeywordLines(HDB db, uint32_t record) {
    std::string out;
    cvndb::KeywordImage k{};
    // Bounds the walk by the number of keywords plus one, so a chain that loops back on itself
    // still ends.
    uint32_t guard = COUNT_KEYWORDS(db) + 1;
    for (uint32_t a = FIRST_RECORDKEYWORD(db, &k, record); a && guard; a = NEXT_RECORDKEYWORD(db, &k, record, 1), --guard) {
        // The text may fill its field without a NUL, hence the bounded length.
        const std::string text(k.text, strnlen(k.text, sizeof k.text));
        if (!text.empty() && text[0] != ' ') out += text + "\n";
    }
    return out;
}

std::string NotepadText(HDB db, uint32_t record, int32_t head) {
    std::string stored;
    // A head of 0 or -1 means no notepad. It gives the same empty text as a chain that cannot be
    // read.
    if (head == -1 || head == 0 || !MpReadChain(db, record, head, &stored)) return {};
    return ExportNoteText(stored);
}

}  // namespace

std::string ExportNoteText(const std::string& stored) {
    std::string out;
    for (const MpNoteSection& s : MpSplitSections(stored)) {
        if (s.stamped) out += StampLine(s);
        for (const char c : s.text) {
            // Soft blanks become spaces, while soft splits and carriage returns vanish, so CR LF
            // ends up as LF. NULs must go as well: AppendText measures with strlen and would cut
            // the note at the first one.
            if (c == notes::kSoftBlank) out += ' ';
            else if (c == notes::kSoftSplit || c == '\0' || c == '\r') continue;
            else out += c;
        }
    }
    return out;
}

// Returns false with out unchanged when there is no database or its header cannot be locked. After
// that the loop has no early exit, so the unmapping and unlocking at the end are reached for any
// list of codes.
bool ExportAppendValues(HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact,
                        uint32_t recordAddress, const std::vector<int16_t>& codes, bool restricted,
                        std::vector<uint8_t>* out) {
    const cvndb::DbHeader* header = db ? LOCK_DBHEADER(db) : nullptr;
    if (!header) return false;
    FieldValues values;
    FieldMapPointers(record, contact, &values);
    std::vector<char> composed(kComposedTextSize);
    for (int16_t code : codes) {
        if (code == kCodeAddress) {
            char text[16];
            // Printed as a signed number, so 0xFFFFFFFF appears as -1.
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(static_cast<int32_t>(recordAddress)));
            AppendText(out, text);
        } else if (code >= 0 && code < kFieldCount) {
            // A hidden field keeps its place in the output, as day 0 or as an empty text, so the
            // values after it do not shift.
            const bool hidden = restricted && (header->config.fields[code].attributes & kAttrHidden);
            if (FieldIsDate(code)) AppendDay(out, hidden ? 0 : values.Day(code));
            else AppendText(out, hidden ? "" : values.Text(code));
        } else if (code >= kComposedCodeFirst && code <= kComposedCodeLast) {
            CardComposeNameText(*header, code - kComposedCodeFirst, values, composed.data());
            AppendText(out, composed.data());
        } else if (code == kCodeKeywords) {
            AppendText(out, KeywordLines(db, recordAddress).c_str());
        } else if (code <= kCodeNotepadText && code > kCodeNotepadText - cvndb::kNotepads) {
            // Notepad codes count downwards: kCodeNotepadText is notepad 0, and the code one below
            // it is notepad 1.
            AppendText(out, NotepadText(db, recordAddress, record->notepad[kCodeNotepadText - code]).c_str());
        } else {
            // An unknown code still adds an empty text, which keeps the values in step with the
            // codes.
            AppendText(out, "");
        }
    }
    FieldUnmapPointers(record, contact, &values);
    UNLOCK_DBHEADER(db);
    return true;
}

void SetExportEvent(HistoryEventBlock& event, uint32_t record, std::string_view format, const ImpExpDefinition& d) {
    event.setRecord(static_cast<int32_t>(record));
    event.setKind(kHistoryCopy);
    event.setSubkind(kExportHistorySubkind);
    event.setText(FillFormat(format, {d.text1, d.text2}));
}

ExportSearchField ExportSearchFieldOf(int sortField) {
    // Must come before the range check, which would also catch -2 but answer 1 instead of 2.
    if (sortField == -2) return {kContactNameField, 2};
    if (sortField < 0 || sortField >= kFieldCount) return {kContactNameField, 1};
    return {sortField, kFieldMap[sortField].index};
}

}  // namespace contact::automation
