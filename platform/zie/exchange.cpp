// The topics' blocks as a driver writes and reads them.
#include "platform/zie/exchange.h"

#include <algorithm>
#include <cstring>

namespace zie {

namespace {

// Packs definitions and records into flat byte blocks and unpacks the replies. The code list ties
// these together: ImportCodes or ExportCodes builds it, EncodeDefinition announces it, and
// EncodeImportRecord or ReadExportReply walks it in the same order, since the values carry no tags
// of their own. A date field is four bytes and any other value is text ended by a NUL. Short or
// missing reply data gives false or 0.
void PutText(std::vector<uint8_t>* out, const std::string& text) {
    out->insert(out->end(), text.begin(), text.end());
    out->push_back(0);
}

void PutDay(std::vector<uint8_t>* out, int32_t day) {
    uint8_t b[4];
    codec::put_i32(b, 0, day);
    out->insert(out->end(), b, b + 4);
}

// Guards the indexing of the per-field arrays; codes outside this range stand for keywords,
// notepads or nothing known here.
bool IsField(int16_t code) { return code >= 0 && code < kFieldCount; }

}  // namespace

std::vector<uint8_t> EncodeDefinition(const Definition& d) {
    using L = DefinitionLayout;
    // 32767 codes still pass; one more gives the empty result that callers take as a failure.
    if (d.codes.size() > 32767) return {};
    // The codes follow the fixed part at two bytes each: three codes add 6 bytes, at offsets
    // kSize, kSize + 2 and kSize + 4.
    std::vector<uint8_t> out(L::kSize + 2 * d.codes.size(), 0);
    uint8_t* p = out.data();
    if (!codec::put_text<L::Driver>(p, d.driver) || !codec::put_text<L::Text1>(p, d.text1) ||
        !codec::put_text<L::Text2>(p, d.text2) || !codec::put_text<L::Keyword>(p, d.keyword) ||
        !codec::put_text<L::MergePurge>(p, d.mergePurge))
        return {};
    codec::put<L::Count>(p, static_cast<uint32_t>(d.codes.size()));
    for (size_t i = 0; i < d.codes.size(); ++i) codec::put_i16(p, L::kSize + 2 * i, d.codes[i]);
    return out;
}

std::vector<int16_t> ImportCodes(const Database& db, const std::vector<Record>& records) {
    std::vector<int16_t> codes;
    for (const int f : LevelFields(db)) codes.push_back(static_cast<int16_t>(f));
    size_t keywords = 0;
    bool notepad[kNotepadCount] = {};
    for (const Record& r : records) {
        keywords = std::max(keywords, r.keywords.size());
        // A notepad gets a code only if at least one record has text for it.
        for (int n = 0; n < kNotepadCount; ++n)
            if (!r.NotepadText(n).empty()) notepad[n] = true;
    }
    // One slot for each keyword of the record that has the most: records with 1, 3 and 0 keywords
    // give three slots.
    codes.insert(codes.end(), keywords, kCodeKeyword);
    for (int n = 0; n < kNotepadCount; ++n)
        if (notepad[n]) codes.push_back(static_cast<int16_t>(kCodeNotepadFirst - n));
    return codes;
}

// The contents are not known yet, so every notepad is asked for, and the keywords come as lines of
// a single text instead of one slot each.
std::vector<int16_t> ExportCodes(const Database& db) {
    std::vector<int16_t> codes;
    for (const int f : LevelFields(db)) codes.push_back(static_cast<int16_t>(f));
    codes.push_back(kCodeKeywordLines);
    for (int n = 0; n < kNotepadCount; ++n) codes.push_back(static_cast<int16_t>(kCodeNotepadFirst - n));
    return codes;
}

std::vector<uint8_t> CardRequest(uint16_t card) {
    // Low byte first: card 0x1234 becomes 34 12.
    return {static_cast<uint8_t>(card), static_cast<uint8_t>(card >> 8)};
}

std::vector<uint8_t> EncodeImportRecord(uint16_t card, const Database& db, const Record& r,
                                        const std::vector<int16_t>& codes) {
    // The head is the card, low byte first, and two zero bytes; the values start at offset 4.
    std::vector<uint8_t> out = {static_cast<uint8_t>(card), static_cast<uint8_t>(card >> 8), 0, 0};
    size_t keyword = 0;
    for (const int16_t code : codes) {
        if (IsField(code)) {
            const auto f = static_cast<size_t>(code);
            if (db.fields[f].date) PutDay(&out, r.day[f]);
            else PutText(&out, r.text[f]);
        } else if (code == kCodeKeyword) {
            // Slots beyond the record's own keywords get an empty text to keep later values in
            // place: one keyword in three slots gives its text and two lone NULs.
            PutText(&out, keyword < r.keywords.size() ? r.keywords[keyword] : std::string());
            ++keyword;
        } else if (code <= kCodeNotepadFirst && code > kCodeNotepadFirst - kNotepadCount) {
            // Notepad codes count downwards, so subtracting from the first gives the index: first
            // - 2 is notepad 2.
            PutText(&out, NoteLines(r.NotepadText(kCodeNotepadFirst - code)));
        } else {
            // A code not known here still fills its slot, so the values after it stay aligned.
            PutText(&out, {});
        }
    }
    return out;
}

uint16_t ReadCreateReply(const uint8_t* data, size_t size) {
    return data && size >= 2 ? codec::get_u16(data, 0) : 0;
}

bool ReadImportReply(const uint8_t* data, size_t size, bool* taken) {
    if (!data || size < ImportReplyLayout::kSize) return false;
    *taken = codec::get<ImportReplyLayout::Failure>(data) == 0;
    return true;
}

bool ReadExportReply(const uint8_t* data, size_t size, const Database& db, const std::vector<int16_t>& codes,
                     ExportStep* step, Record* out) {
    using L = ExportReplyLayout;
    if (!data || size < L::kSize) return false;
    step->cancelled = codec::get<L::Cancelled>(data) != 0;
    step->end = codec::get<L::End>(data) != 0;
    step->hasRecord = codec::get<L::HasRecord>(data) != 0;
    *out = Record{};
    // A head without a record, or with nothing behind it, is a valid reply and leaves the record
    // empty.
    if (!step->hasRecord || size == L::kSize) return true;
    codec::Reader in(data + L::kSize, size - L::kSize);
    for (const int16_t code : codes) {
        if (IsField(code) && db.fields[static_cast<size_t>(code)].date) {
            const int32_t day = in.i32();
            if (!in.ok()) return false;
            out->day[static_cast<size_t>(code)] = day;
            continue;
        }
        const uint8_t* at = data + L::kSize + in.pos();
        // The search is bounded by the bytes left, so a text without its NUL is refused instead of
        // being read past the end.
        const void* nul = in.remaining() ? std::memchr(at, 0, in.remaining()) : nullptr;
        if (!nul) return false;
        const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - at);
        const std::string_view text(reinterpret_cast<const char*>(at), n);
        if (IsField(code)) {
            out->text[static_cast<size_t>(code)] = std::string(text);
        } else if (code == kCodeKeywordLines) {
            // Empty lines are dropped. For "a\n\nb" from goes 0, 2, 3 and 5, which keeps "a" and
            // "b" and then ends the loop.
            for (size_t from = 0; from < text.size();) {
                size_t end = text.find('\n', from);
                if (end == std::string_view::npos) end = text.size();
                if (end > from) out->keywords.emplace_back(text.substr(from, end - from));
                from = end + 1;
            }
        } else if (code <= kCodeNotepadFirst && code > kCodeNotepadFirst - kNotepadCount) {
            out->notepads[static_cast<size_t>(kCodeNotepadFirst - code)] = NoteLines(text);
        }
        // Steps over the text and its NUL, also for a code whose text was not used.
        in.skip(n + 1);
    }
    // Bytes left over after the last code are not an error.
    return in.ok();
}

}  // namespace zie
