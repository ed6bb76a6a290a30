/*
 * Builds history events in a fixed block, decides whether a database stores them, and describes
 * how two images of a record or contact differ. The block's accessors work directly on the stored
 * bytes, so the block can be handed on as the event itself. Differences come from mapping both
 * images to field values and comparing them field by field; each one can then be put into a format
 * as text. Events from elsewhere go the other way, from bytes to three separate texts.
 */
#include "contact/card/logic/historyevent.h"

#include <cstring>

#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/textcase.h"
#include "platform/cvnfile_paths.h"

namespace contact {

using Head = suitemsg::HistoryEventHeader;

// The zero byte right behind the head already serves as the empty text's NUL.
HistoryEventBlock::HistoryEventBlock() { codec::put<Head::DataLength>(b_.data(), 1); }

size_t HistoryEventBlock::size() const { return Head::kSize + dataLength(); }

int32_t HistoryEventBlock::record() const { return static_cast<int32_t>(codec::get<Head::Record>(b_.data())); }
int32_t HistoryEventBlock::contact() const { return static_cast<int32_t>(codec::get<Head::Contact>(b_.data())); }
int32_t HistoryEventBlock::date() const { return static_cast<int32_t>(codec::get<Head::Date>(b_.data())); }
int16_t HistoryEventBlock::time() const { return static_cast<int16_t>(codec::get<Head::Time>(b_.data())); }
std::string HistoryEventBlock::user() const { return codec::get_text<Head::User>(b_.data()); }
uint16_t HistoryEventBlock::kind() const { return static_cast<uint16_t>(codec::get<Head::Kind>(b_.data())); }
uint16_t HistoryEventBlock::subkind() const { return static_cast<uint16_t>(codec::get<Head::Subkind>(b_.data())); }
int32_t HistoryEventBlock::program() const { return static_cast<int32_t>(codec::get<Head::Program>(b_.data())); }
uint16_t HistoryEventBlock::dataLength() const {
    return static_cast<uint16_t>(codec::get<Head::DataLength>(b_.data()));
}
// The view includes the closing NUL and points into the block, so a later setText or setTexts
// changes what it shows. Code that writes through bytes() must keep the data length within
// kHistoryDataMax.
std::string_view HistoryEventBlock::data() const {
    return std::string_view(reinterpret_cast<const char*>(b_.data() + Head::kSize), dataLength());
}

void HistoryEventBlock::setRecord(int32_t v) { codec::put<Head::Record>(b_.data(), static_cast<uint32_t>(v)); }
void HistoryEventBlock::setContact(int32_t v) { codec::put<Head::Contact>(b_.data(), static_cast<uint32_t>(v)); }
void HistoryEventBlock::setDate(int32_t v) { codec::put<Head::Date>(b_.data(), static_cast<uint32_t>(v)); }
void HistoryEventBlock::setTime(int16_t v) { codec::put<Head::Time>(b_.data(), static_cast<uint16_t>(v)); }
void HistoryEventBlock::setUser(std::string_view login) {
    // One byte of the field is left for a NUL.
    codec::put_text<Head::User>(b_.data(), login.substr(0, Head::User::width - 1));
}
void HistoryEventBlock::setKind(uint16_t v) { codec::put<Head::Kind>(b_.data(), v); }
void HistoryEventBlock::setSubkind(uint16_t v) { codec::put<Head::Subkind>(b_.data(), v); }
void HistoryEventBlock::setProgram(int32_t v) { codec::put<Head::Program>(b_.data(), static_cast<uint32_t>(v)); }

void HistoryEventBlock::setText(std::string_view text) {
    text = text.substr(0, kHistoryDataMax - 1);
    uint8_t* data = b_.data() + Head::kSize;
    // Clearing the whole area removes the rest of a longer earlier text and provides the NUL. It
    // also happens before the copy, so the text must not be a view of this block's own data.
    std::memset(data, 0, kHistoryDataMax);
    std::memcpy(data, text.data(), text.size());
    codec::put<Head::DataLength>(b_.data(), static_cast<uint32_t>(text.size() + 1));
}

bool HistoryEventBlock::setTexts(std::initializer_list<std::string_view> texts) {
    size_t total = 0;
    // The total is taken before anything is written, which is what leaves the block unchanged on
    // failure. The texts "ab", "" and "c" need 3 + 1 + 2 = 6 bytes.
    for (std::string_view t : texts) total += t.size() + 1;
    if (total > kHistoryDataMax) return false;
    uint8_t* data = b_.data() + Head::kSize;
    std::memset(data, 0, kHistoryDataMax);
    size_t at = 0;
    for (std::string_view t : texts) {
        std::memcpy(data + at, t.data(), t.size());
        at += t.size() + 1;
    }
    codec::put<Head::DataLength>(b_.data(), static_cast<uint32_t>(total));
    return true;
}

// The bits are packed, not equal to the kind numbers: kind 20 is bit 5 and kind 90 is bit 9.
// Appointments and tasks share bit 6 and can only be switched off together.
int HistoryMaskBit(uint16_t kind) {
    switch (kind) {
    case kHistoryCreate: return 0;
    case kHistoryModify: return 1;
    case kHistoryKeyword: return 2;
    case kHistoryTag: return 3;
    case kHistoryCopy: return 4;
    case kHistoryPrint: return 5;
    case kHistoryAppointment:
    case kHistoryTask: return 6;
    case kHistoryMail: return 7;
    case kHistoryAction: return 8;
    case kHistoryUser: return 9;
    default: return -1;
    }
}

// A set bit drops the kind: mask 66 (bits 1 and 6) drops modifications, appointments and tasks.
bool HistoryKindKept(uint16_t mask, uint16_t kind) {
    int bit = HistoryMaskBit(kind);
    return bit < 0 || !(mask & (1u << bit));
}

bool HistoryStoreWhereKept(HDB db, const uint8_t* event) {
    const cvndb::DbHeader* hd = db ? LOCK_DBHEADER(db) : nullptr;
    if (!hd) return false;
    // Both settings are copied out while the header is locked, because hd is not to be used after
    // the unlock.
    const int level = hd->config.level;
    const uint16_t mask = hd->config.history_mask;
    UNLOCK_DBHEADER(db);
    if (level < 2 || !HistoryKindKept(mask, static_cast<uint16_t>(codec::get<Head::Kind>(event))))
        return true;
    return ADD_HISTORY(db, event) == cvndb::kDbOk;
}

namespace {

bool SameText(const char* a, const char* b) { return CompareNoCase(a, b) == 0; }

std::string ValueOf(const FieldValues& v, int field, DayFormatter day) {
    // Without a formatter a date appears as its bare day number.
    if (FieldIsDate(field)) return day ? day(v.Day(field)) : std::to_string(v.Day(field));
    return v.Text(field);
}

// The fields of the image kind (record or contact slots) whose values
// differ between the two maps.
std::vector<FieldChange> Compare(const FieldValues& a, const FieldValues& b, bool record, DayFormatter day) {
    std::vector<FieldChange> out;
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldMapEntry& e = kFieldMap[f];
        // A negative slot means that this kind of image does not hold the field.
        if (f == kSurnameField || (record ? e.recordSlot : e.contactSlot) < 0) continue;
        // Dates are compared as numbers, before any formatting, so two days that format alike
        // still count as a change. A text that differs only in case does not.
        bool differs = FieldIsDate(f) ? a.Day(f) != b.Day(f) : !SameText(a.Text(f), b.Text(f));
        if (differs) out.push_back({f, ValueOf(a, f, day), ValueOf(b, f, day)});
    }
    return out;
}

}  // namespace

// Both maps stay in place until the comparison is finished. The changes own copies of the texts,
// so they remain valid after the unmapping.
std::vector<FieldChange> RecordFieldChanges(cvndb::RecordImage& before, cvndb::RecordImage& after, DayFormatter day) {
    FieldValues a, b;
    FieldMapPointers(&before, nullptr, &a);
    FieldMapPointers(&after, nullptr, &b);
    std::vector<FieldChange> out = Compare(a, b, true, day);
    FieldUnmapPointers(&before, nullptr, &a);
    FieldUnmapPointers(&after, nullptr, &b);
    return out;
}

std::vector<FieldChange> ContactFieldChanges(cvndb::ContactImage& before, cvndb::ContactImage& after,
                                             DayFormatter day) {
    FieldValues a, b;
    FieldMapPointers(nullptr, &before, &a);
    FieldMapPointers(nullptr, &after, &b);
    std::vector<FieldChange> out = Compare(a, b, false, day);
    FieldUnmapPointers(nullptr, &before, &a);
    FieldUnmapPointers(nullptr, &after, &b);
    return out;
}

// Values are inserted as they are and not scanned again, so a percent sign inside a name does no
// harm. For example "%d%%" with "5" gives "5%". An empty result can mean a mismatch or simply an
// empty format.
std::string FillFormat(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (++i >= format.size()) return {};
        // Steps over the l of %ld only when a d follows; any other use of l ends in the failure
        // branch.
        if (format[i] == 'l' && i + 1 < format.size() && format[i + 1] == 'd') ++i;
        if (format[i] == '%') {
            out.push_back('%');
        } else if ((format[i] == 's' || format[i] == 'd') && next != values.end()) {
            out.append(*next++);
        } else {
            return {};
        }
    }
    // Values left over are a mismatch too.
    return next == values.end() ? out : std::string();
}

// The order of the values is fixed here. Because %s and %d take any value alike, a format with its
// placeholders in another order is filled without complaint.
std::string FieldChangeText(std::string_view format, const FieldChange& c, std::string_view fieldName) {
    return FillFormat(format, {std::to_string(c.field + 1), fieldName, c.before, c.after});
}

std::string ContactChangeText(std::string_view format, std::string_view contactName, const FieldChange& c,
                              std::string_view fieldName) {
    return FillFormat(format, {contactName, std::to_string(c.field + 1), fieldName, c.before, c.after});
}

// Only a change takes two values, so its format needs two placeholders and the others one. A
// format that does not match leaves an empty text while the result is still true, which speaks for
// the subkind alone.
bool SetKeywordEvent(HistoryEventBlock& event, int subkind, std::string_view format, std::string_view keyword,
                     std::string_view other) {
    if (subkind < 0 || subkind > 2) return false;
    event.setKind(kHistoryKeyword);
    event.setSubkind(static_cast<uint16_t>(subkind));
    event.setText(subkind == 1 ? FillFormat(format, {keyword, other}) : FillFormat(format, {keyword}));
    return true;
}

bool SetUserEventTexts(HistoryEventBlock& event, std::string_view a, std::string_view b, std::string_view c) {
    constexpr size_t kMax = 127;
    // At most 3 x 128 = 384 bytes, well within the block, so the cut texts fit.
    return event.setTexts({a.substr(0, kMax), b.substr(0, kMax), c.substr(0, kMax)});
}

// The event is checked before its length is read. Each text must have its NUL inside the data, and
// bytes after the third are ignored. On a missing NUL the earlier texts are already assigned, so
// the output counts only when the result is true.
bool ParseEventLaunch(const uint8_t* event, size_t size, EventLaunch* out) {
    if (!suitemsg::CheckHistoryEvent(event, size)) return false;
    const size_t length = codec::get<Head::DataLength>(event);
    std::string_view data(reinterpret_cast<const char*>(event + Head::kSize), length);
    std::string* parts[3] = {&out->description, &out->program, &out->commandLine};
    size_t at = 0;
    for (std::string* part : parts) {
        size_t end = data.find('\0', at);
        if (end == std::string_view::npos) return false;
        part->assign(data.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

bool HistoryDatabaseNameUsable(std::string_view name) {
    // Strictly shorter than the field leaves a byte for the NUL.
    return !name.empty() && name.size() < suitemsg::HistoryRequestDatabase::Database::width &&
           cvnfile::IsSafeName(name);
}

}  // namespace contact
