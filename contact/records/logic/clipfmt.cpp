// Clip file and clipboard formats (clipfmt.h).
#include "contact/records/logic/clipfmt.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "contact/card/logic/fieldmap.h"

namespace contact::clip {

// --- header ---------------------------------------------------------------------------------

HeaderFlags ClipHeaderFlagsOf(const uint8_t* h) {
    HeaderFlags f;
    f.extended = std::memcmp(h, kExtendedSignature, std::strlen(kExtendedSignature)) == 0;
    // Set only together with extended, so an earlier signature never counts as packed, whatever
    // its version field holds.
    f.packedExtended = f.extended && codec::get<ClipFileHeader::Version>(h) > kVersionEarlier;
    return f;
}

void ClipHeaderWrite(uint8_t* h, std::string_view description, uint32_t count) {
    // Clears the bytes that none of the writes below reach.
    std::memset(h, 0, ClipFileHeader::kSize);
    sig::write_signature(h, ClipFileHeader::Signature::width, kExtendedSignature);
    codec::put<ClipFileHeader::Version>(h, kVersionExtended);
    codec::put_text<ClipFileHeader::Description>(h, description.substr(0, kDescriptionMax));
    codec::put<ClipFileHeader::Count>(h, count);
    assert(ClipHeaderValid(h, ClipFileHeader::kSize));
}

// --- write buffer ---------------------------------------------------------------------------

bool ClipBuffer::Init() {
    try {
        // The vector holds one byte more than size_, kept zero behind the data, so even an empty
        // buffer has one byte. Calling Init again drops what was written.
        bytes_.assign(1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_ = pos_ = 0;
    inUse_ = true;
    return true;
}

void ClipBuffer::Free() {
    // Swapping with an empty vector gives the memory back, which clear() need not do. Seek and
    // Write fail from here until the next Init.
    std::vector<uint8_t>().swap(bytes_);
    size_ = pos_ = 0;
    inUse_ = false;
}

bool ClipBuffer::Seek(int32_t offset, Origin origin) {
    if (!inUse_) return false;
    // kEnd goes to the end whatever the offset is. The sum is made in 64 bits, so a position near
    // the 32-bit limit cannot wrap.
    int64_t to = origin == kEnd ? size_ : origin == kCurrent ? int64_t{pos_} + offset : int64_t{offset};
    // The end itself is allowed, as that is where appending goes on. A refused seek leaves the
    // position alone.
    if (to < 0 || to > size_) return false;
    pos_ = static_cast<uint32_t>(to);
    return true;
}

// Overwrites from the position on and grows the buffer only by what reaches past its end. With
// size 10, position 8 and count 5 the growth is 3, the new size 13 and the vector 14 bytes. On
// failure, content, size and position stay as they were.
int ClipBuffer::Write(const void* data, uint16_t count) {
    if (!inUse_) return -1;
    const int64_t growth = int64_t{pos_} + count - size_;
    if (growth > 0) {
        const uint64_t wanted = uint64_t{size_} + static_cast<uint64_t>(growth);
        // Keeps the size, and the size plus the spare byte, within 32 bits.
        if (wanted >= UINT32_MAX) return -1;
        try {
            bytes_.resize(static_cast<size_t>(wanted) + 1, 0);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        size_ = static_cast<uint32_t>(wanted);
    }
    // With a count of 0 the data pointer may be null, which memcpy does not allow.
    if (count) std::memcpy(bytes_.data() + pos_, data, count);
    pos_ += count;
    assert(bytes_.size() == size_t{size_} + 1 && pos_ <= size_);
    return count;
}

// Returns the byte written, so 0 is a success and callers must test for a negative result.
int ClipBuffer::PutByte(uint8_t v) { return Write(&v, 1) == 1 ? v : -1; }

int ClipBuffer::PutWord(uint16_t v) {
    uint8_t w[2];
    codec::put_u16(w, 0, v);
    return Write(w, 2) == 2 ? v : -1;
}

int ClipBuffer::PutText(std::string_view text) {
    // Write takes a 16-bit count, to which a longer text would be cut without notice.
    if (text.size() > UINT16_MAX) return -1;
    return Write(text.data(), static_cast<uint16_t>(text.size())) < 0 ? -1 : static_cast<int>(text.size());
}

// --- items ----------------------------------------------------------------------------------

namespace {

// Writes the kind byte, a 16-bit length and the body, so 300 bytes of body take 303. A body whose
// length does not fit the field is refused before anything is written.
bool PutCounted(ClipBuffer& b, ItemKind kind, const std::vector<uint8_t>& body) {
    if (body.size() > UINT16_MAX) return false;
    const uint16_t n = static_cast<uint16_t>(body.size());
    return b.PutByte(kind) >= 0 && b.PutWord(n) >= 0 && b.Write(body.data(), n) == n;
}

}  // namespace

bool ClipPutRecord(ClipBuffer& b, const std::vector<uint8_t>& packed) { return PutCounted(b, kItemRecord, packed); }

bool ClipPutContact(ClipBuffer& b, const std::vector<uint8_t>& packed) { return PutCounted(b, kItemContact, packed); }

bool ClipPutKeyword(ClipBuffer& b, uint32_t address, std::string_view keyword) {
    uint8_t item[KeywordItem::kSize] = {};
    codec::put<KeywordItem::Address>(item, address);
    // The item is put together outside the buffer, so a keyword that does not fit leaves the
    // buffer untouched.
    if (!codec::put_text<KeywordItem::Text>(item, keyword)) return false;
    return b.PutByte(kItemKeyword) >= 0 && b.Write(item, sizeof item) == sizeof item;
}

// No length is written: the reader takes exactly kNoteBlockSize bytes after the notepad number.
bool ClipPutNoteBlock(ClipBuffer& b, uint8_t notepad, const uint8_t* block) {
    if (notepad >= kNotepads || !block) return false;
    return b.PutByte(kItemNoteBlock) >= 0 && b.PutByte(notepad) >= 0 &&
           b.Write(block, kNoteBlockSize) == static_cast<int>(kNoteBlockSize);
}

bool ClipPutHistory(ClipBuffer& b, const std::vector<uint8_t>& event) {
    if (event.size() < kHistoryHeadSize || event.size() > UINT16_MAX) return false;
    // The item has no length of its own; the reader goes by the one inside the event. With 20
    // there, the event must be kHistoryHeadSize + 20 bytes, or the reader would look for the next
    // item in the wrong place.
    if (kHistoryHeadSize + codec::get_u16(event.data(), kHistoryLengthAt) != event.size()) return false;
    const uint16_t n = static_cast<uint16_t>(event.size());
    return b.PutByte(kItemHistory) >= 0 && b.Write(event.data(), n) == n;
}

bool ClipPutRecordsHead(ClipBuffer& b, bool single, uint32_t count) {
    uint8_t head[RecordsHead::kSize];
    codec::put<RecordsHead::Single>(head, single ? 1 : 0);
    codec::put<RecordsHead::Count>(head, count);
    const uint32_t back = b.position();
    if (!b.Seek(0, ClipBuffer::kStart) || b.Write(head, sizeof head) != sizeof head) return false;
    // Written first, the head leaves the writer after it; rewritten at the
    // end, the writer goes back to where it stood.
    return b.Seek(static_cast<int32_t>(back > sizeof head ? back : sizeof head), ClipBuffer::kStart);
}

bool ClipPutEnd(ClipBuffer& b) { return b.PutByte(kItemEnd) >= 0; }

// --- reader ---------------------------------------------------------------------------------

bool ClipReader::Load(const uint8_t* data, size_t size) {
    // Positions are 32 bits wide. A null pointer is accepted only with size 0.
    if (size > UINT32_MAX || (size && !data)) return false;
    try {
        // The reader keeps its own copy, so the caller may release the data after the call.
        bytes_.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    pos_ = 0;
    return true;
}

void ClipReader::Free() {
    std::vector<uint8_t>().swap(bytes_);
    pos_ = 0;
}

bool ClipReader::Seek(int32_t offset, Origin origin) {
    const int64_t end = size();
    // As in ClipBuffer::Seek, kEnd takes no account of the offset.
    int64_t to = origin == ClipBuffer::kEnd ? end : origin == ClipBuffer::kCurrent ? int64_t{pos_} + offset : int64_t{offset};
    if (to < 0 || to > end) return false;
    pos_ = static_cast<uint32_t>(to);
    return true;
}

// Gives what is left when less than count remains, so callers compare the result with what they
// asked for.
uint32_t ClipReader::Read(void* out, uint32_t count) {
    const uint32_t n = std::min(count, size() - pos_);
    if (n) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

// Returned as an int, so that the byte 255 differs from the -1 at the end.
int ClipReader::GetByte() { return pos_ < size() ? bytes_[pos_++] : -1; }

int ClipReader::GetWord() {
    // A single byte left over is not consumed.
    if (size() - pos_ < 2) return -1;
    const uint16_t v = codec::get_u16(bytes_.data(), pos_);
    pos_ += 2;
    return v;
}

// Reads text: a CR LF pair comes back as one '\n', while a lone CR is returned as it is. A NUL
// ends the text like the end of the data and is not passed, so further calls keep returning -1.
int ClipReader::GetChar() {
    if (pos_ >= size() || bytes_[pos_] == 0) return -1;
    const uint8_t c = bytes_[pos_++];
    if (c == '\r' && pos_ < size() && bytes_[pos_] == '\n') {
        ++pos_;
        return '\n';
    }
    return c;
}

// Counts CR LF pairs from the start up to the first NUL, wherever the reader stands. A last line
// without its pair is not counted: "a", CR, LF, "b" gives 1.
uint32_t ClipReader::CountLines() const {
    uint32_t lines = 0;
    // Written as i + 1 < size, because size - 1 would wrap round for an empty reader.
    for (size_t i = 0; i + 1 < bytes_.size() && bytes_[i]; ++i)
        if (bytes_[i] == '\r' && bytes_[i + 1] == '\n') ++lines;
    return lines;
}

void ClipReader::SkipLine() {
    for (int c = GetChar(); c != -1 && c != '\n'; c = GetChar()) {
    }
}

ReadResult ClipReadItem(ClipReader& r, ClipItem* out) {
    const int kind = r.GetByte();
    // An end item, an unknown kind and the -1 at the end of the data all end the stream. The item
    // passed in is then left unchanged.
    if (kind < kItemRecord || kind > kItemHistory) return ReadResult::kEnd;
    *out = ClipItem{};
    out->kind = static_cast<ItemKind>(kind);
    auto take = [&](size_t n) {
        // Tested before the resize, so a false length cannot make the body grow past what the data
        // holds.
        if (r.size() - r.position() < n) return false;
        out->body.resize(n);
        return r.Read(out->body.data(), static_cast<uint32_t>(n)) == n;
    };
    switch (out->kind) {
    case kItemRecord:
    case kItemContact: {
        const int n = r.GetWord();
        // GetWord gives -1 when the length itself is cut off.
        return n >= 0 && take(static_cast<size_t>(n)) ? ReadResult::kItem : ReadResult::kCutShort;
    }
    case kItemKeyword: {
        if (!take(KeywordItem::kSize)) return ReadResult::kCutShort;
        const uint8_t* k = out->body.data();
        // The NUL has to lie within the field, so one that is full to its last byte is refused.
        if (!std::memchr(k + KeywordItem::Text::offset, 0, KeywordItem::Text::width)) return ReadResult::kBadKeyword;
        out->address = codec::get<KeywordItem::Address>(k);
        out->keyword = codec::get_text<KeywordItem::Text>(k);
        // A keyword item hands on only its address and text, unlike the other kinds, which keep
        // their bytes in the body.
        out->body.clear();
        return ReadResult::kItem;
    }
    case kItemNoteBlock: {
        const int pad = r.GetByte();
        if (pad < 0) return ReadResult::kCutShort;
        // Checked here because the number later serves as an index into the per-notepad lists.
        if (pad >= kNotepads) return ReadResult::kBadNotepad;
        out->notepad = static_cast<uint8_t>(pad);
        return take(kNoteBlockSize) ? ReadResult::kItem : ReadResult::kCutShort;
    }
    case kItemHistory: {
        // The head is taken first because it holds the length of the data behind it.
        if (!take(kHistoryHeadSize)) return ReadResult::kCutShort;
        const size_t data = codec::get_u16(out->body.data(), kHistoryLengthAt);
        if (r.size() - r.position() < data) return ReadResult::kCutShort;
        // Growing the body keeps the head that was read, and the data goes in after it.
        out->body.resize(kHistoryHeadSize + data);
        r.Read(out->body.data() + kHistoryHeadSize, static_cast<uint32_t>(data));
        return ReadResult::kItem;
    }
    default:
        return ReadResult::kEnd;
    }
}

// --- CSV ------------------------------------------------------------------------------------

int ClipReadCsvField(ClipReader& r, char separator, bool quote, std::string* out, size_t maxLength) {
    // Returns what ended the field: the separator, '\n' or -1. The input "a ""b"", c" followed by
    // a comma gives a "b", c and returns the comma, as the comma inside the quotes does not count.
    out->clear();
    bool inside = false;
    auto keep = [&](int c) {
        // Characters over the limit are read but dropped, so the reader still ends up behind the
        // separator.
        if (out->size() < maxLength) out->push_back(static_cast<char>(c));
    };
    for (;;) {
        const int c = r.GetChar();
        // A line end closes the field even inside open quotes, so a missing quote cannot run on
        // into the next line.
        if (c == -1 || c == '\n') return c;
        if (c == static_cast<uint8_t>(separator) && !inside) return c;
        if (quote && c == '"') {
            // A doubled quote inside quotes stands for one quote.
            if (inside && r.position() < r.size()) {
                const uint32_t at = r.position();
                if (r.GetChar() == '"') {
                    keep('"');
                    continue;
                }
                // Goes back to the remembered position and not by one byte, since GetChar takes
                // two for a CR LF pair.
                r.Seek(static_cast<int32_t>(at), ClipBuffer::kStart);
            }
            inside = !inside;
            continue;
        }
        // Blanks and control characters outside the quotes are skipped until unquoted text begins.
        if (quote && !inside && c <= ' ') continue;
        // The first plain character turns quoting off for the rest of the field, so 5"x keeps its
        // quote and the blank in 12 3 stays.
        if (!inside) quote = false;
        keep(c);
    }
}

// --- text lines -----------------------------------------------------------------------------

std::string ClipTextLine(const std::vector<LineValue>& values, Rendering how) {
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) line.push_back(how == Rendering::kCsv ? ',' : '\t');
        const LineValue& v = values[i];
        // Dates go unquoted even in CSV. A text a"b followed by a date gives "a""b", a comma and
        // the bare date.
        if (how == Rendering::kText || v.date) {
            line += v.text;
            continue;
        }
        line.push_back('"');
        for (char c : v.text) {
            if (c == '"') line.push_back('"');
            line.push_back(c);
        }
        line.push_back('"');
    }
    return line + "\r\n";
}

std::string ClipRecordLines(const std::vector<std::vector<LineValue>>& contacts,
                            const std::vector<LineValue>& recordOnly, Rendering how) {
    // A record without contacts still gets one line; otherwise there is one line per contact.
    if (contacts.empty()) return ClipTextLine(recordOnly, how);
    std::string lines;
    for (const std::vector<LineValue>& c : contacts) lines += ClipTextLine(c, how);
    return lines;
}

// Gives the values in field order without the surname field. ClipDownloadCsv assigns values to
// fields by the same order, so the two must change together.
std::vector<LineValue> ClipLineValues(const std::function<std::string(int field)>& text,
                                      const std::function<int32_t(int field)>& day,
                                      const std::function<std::string(int32_t day)>& dateText) {
    std::vector<LineValue> values;
    values.reserve(kLineValues);
    for (int field = 0; field < kFieldCount; ++field) {
        if (field == kSurnameField) continue;
        LineValue v;
        v.date = FieldIsDate(field);
        if (v.date) {
            const int32_t d = day(field);
            // Day 0 means no date and leaves the text empty.
            if (d) v.text = dateText(d);
        } else {
            v.text = text(field);
        }
        values.push_back(std::move(v));
    }
    assert(values.size() == static_cast<size_t>(kLineValues));
    return values;
}

void ClipTexts::AddRecord(cvndb::RecordImage* record, const std::vector<cvndb::ContactImage*>& contacts) {
    auto lineOf = [&](cvndb::ContactImage* contact) {
        FieldValues v;
        FieldMapPointers(record, contact, &v);
        // The texts are copied into strings while the images are mapped, so they outlast the
        // unmapping below.
        std::vector<LineValue> values = ClipLineValues([&](int f) { return std::string(v.Text(f)); },
                                                       [&](int f) { return v.Day(f); }, dateText_);
        FieldUnmapPointers(record, contact, &v);
        return values;
    };
    std::vector<std::vector<LineValue>> lines;
    for (cvndb::ContactImage* c : contacts) lines.push_back(lineOf(c));
    // Mapped without a contact only when there is none, as ClipRecordLines uses this line in no
    // other case.
    const std::vector<LineValue> recordOnly = lines.empty() ? lineOf(nullptr) : std::vector<LineValue>{};
    text_ += ClipRecordLines(lines, recordOnly, Rendering::kText);
    csv_ += ClipRecordLines(lines, recordOnly, Rendering::kCsv);
}

std::vector<uint8_t> ClipTexts::Block(const std::string& lines) {
    std::vector<uint8_t> b(lines.begin(), lines.end());
    // The closing NUL marks the end of the text, which is where GetChar stops.
    b.push_back(0);
    return b;
}

}  // namespace contact::clip
