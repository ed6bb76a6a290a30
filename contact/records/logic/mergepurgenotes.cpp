/*
 * Merges the text of two notepads and moves note text between strings and the database. A text is
 * cut into sections at its embedded stamps, the source sections that the destination lacks are put
 * in, and the result is sorted and joined again. The merge works on strings alone; the chain
 * functions at the end read a text out of linked blocks or write one as a new chain.
 */
#include "contact/records/logic/mergepurgenotes.h"

#include <algorithm>
#include <cstring>

#include "common/bytecodec.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/notes/logic/notetools.h"

namespace contact {

namespace {

using notes::NoteBlock;
using notes::NoteStamp;

// Longest chain walked: 16 MB of text.
constexpr size_t kMaxChainBlocks = 65536;

// i must lie inside t. The size test comes before the end byte is read: for a 40-byte stamp at i =
// 10 that byte has index 49, so t needs at least 50 bytes.
bool StampAt(const std::string& t, size_t i) {
    return static_cast<uint8_t>(t[i]) == notes::kStampStart && i + NoteStamp::kSize <= t.size() &&
           static_cast<uint8_t>(t[i + NoteStamp::kSize - 1]) == notes::kStampEnd;
}

// k counts the bytes taken in, not their place in the text, so a skipped blank does not shift the
// rest: in "a b" the a goes into sig[0] and the b into sig[1].
void Sign(const std::string& text, uint8_t sig[4]) {
    size_t k = 0;
    std::memset(sig, 0, 4);
    for (size_t i = 0; i < text.size(); ++i) {
        if (StampAt(text, i)) {
            for (size_t j = 0; j < NoteStamp::kSize; ++j) sig[k++ % 4] ^= static_cast<uint8_t>(text[i + j]);
            i += NoteStamp::kSize - 1;
        } else if (static_cast<uint8_t>(text[i]) > 32) {
            sig[k++ % 4] ^= static_cast<uint8_t>(text[i]);
        }
    }
}

// The text as it reads: a soft blank is a blank, a soft split nothing.
std::string Plain(const std::string& t) {
    std::string out;
    out.reserve(t.size());
    for (char c : t) {
        if (static_cast<uint8_t>(c) == notes::kSoftSplit) continue;
        out.push_back(static_cast<uint8_t>(c) == notes::kSoftBlank ? ' ' : c);
    }
    return out;
}

// Relies on signatures that fit the texts, as MpSplitSections leaves them. Unequal ones settle the
// matter without building the plain copies; equal ones prove nothing, so the texts are compared
// too.
bool SameText(const MpNoteSection& a, const MpNoteSection& b) {
    return std::memcmp(a.signature, b.signature, 4) == 0 && Plain(a.text) == Plain(b.text);
}

bool SameFolded(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (notes::AnsiToLower(static_cast<uint8_t>(a[i])) != notes::AnsiToLower(static_cast<uint8_t>(b[i])))
            return false;
    return true;
}

bool SameIdentity(const MpNoteSection& a, const MpNoteSection& b) {
    if (a.stamped != b.stamped) return false;
    if (!a.stamped) return true;
    return a.date == b.date && a.time == b.time && SameFolded(a.user, b.user) && SameFolded(a.name, b.name);
}

void EndLine(std::string& t) {
    if (!t.empty() && static_cast<uint8_t>(t.back()) != notes::kHardBreak) t.push_back(char(notes::kHardBreak));
}

}  // namespace

uint32_t MpNoteSignature(const std::string& text) {
    uint8_t sig[4];
    Sign(text, sig);
    return codec::get_u32(sig, 0);
}

// The list starts with one unstamped section, so front() exists even for an empty text;
// MpMergeNotepad counts on this.
std::vector<MpNoteSection> MpSplitSections(const std::string& text) {
    std::vector<MpNoteSection> out(1);
    for (size_t i = 0; i < text.size();) {
        if (!StampAt(text, i)) {
            out.back().text.push_back(text[i++]);
            continue;
        }
        MpNoteSection s;
        s.stamped = true;
        s.stamp = text.substr(i, NoteStamp::kSize);
        const auto* p = reinterpret_cast<const uint8_t*>(s.stamp.data());
        s.date = static_cast<int32_t>(codec::get<NoteStamp::Date>(p));
        s.time = static_cast<int16_t>(codec::get<NoteStamp::Time>(p));
        s.user = codec::get_text<NoteStamp::User>(p);
        s.name = codec::get_text<NoteStamp::Name>(p);
        out.push_back(std::move(s));
        i += NoteStamp::kSize;
    }
    for (MpNoteSection& s : out) Sign(s.text, s.signature);
    return out;
}

std::string MpMergeNotepad(const std::string& dest, const std::string& source, bool replaceUnstamped,
                           bool newestFirst, bool* changed) {
    *changed = false;
    if (source.empty() || (MpNoteSignature(dest) == MpNoteSignature(source) && Plain(dest) == Plain(source)))
        return dest;
    std::vector<MpNoteSection> d = MpSplitSections(dest);
    const std::vector<MpNoteSection> s = MpSplitSections(source);
    for (const MpNoteSection& src : s) {
        // An empty source lead must not wipe the destination's lead under replaceUnstamped.
        if (!src.stamped && src.text.empty()) continue;
        if (!src.stamped) {
            MpNoteSection& lead = d.front();
            if (SameText(lead, src)) continue;
            if (replaceUnstamped) {
                lead.text = src.text;
            } else {
                EndLine(lead.text);
                lead.text += src.text;
            }
            // The lead's signature is left as it was: the source has just one unstamped section,
            // so the lead is not compared again.
            EndLine(lead.text);
            *changed = true;
            continue;
        }
        // The last destination section of this identity; none whose text
        // is the same.
        size_t at = 0;
        bool same = false;
        // Section 0 is the lead, so at stays 0 only when no stamped section has this identity.
        for (size_t k = 1; k < d.size(); ++k)
            if (SameIdentity(d[k], src)) {
                at = k;
                same = same || SameText(d[k], src);
            }
        if (same) continue;
        MpNoteSection add = src;
        EndLine(add.text);
        if (at == 0) {
            EndLine(d.back().text);
            d.push_back(std::move(add));
        } else {
            EndLine(d[at].text);
            d.insert(d.begin() + static_cast<std::ptrdiff_t>(at) + 1, std::move(add));
        }
        *changed = true;
    }
    // An unchanged destination goes back as it came, even when its sections are out of order.
    if (!*changed) return dest;
    std::stable_sort(d.begin() + 1, d.end(), [newestFirst](const MpNoteSection& x, const MpNoteSection& y) {
        return notes::NoteEntryBefore(newestFirst, y.date, y.time, x.date, x.time);
    });
    std::string out = d.front().text;
    for (size_t k = 1; k < d.size(); ++k) {
        // Sorting can move a section that ended the old text, perhaps without a break, in front of
        // another stamp.
        EndLine(out);
        out += d[k].stamp;
        out += d[k].text;
    }
    return out;
}

// Only a failed read gives false, and the text read so far stays in *text. A wrong owner or
// previous link ends the text quietly; a chain that loops back ends that way too, since a block
// names just one previous block.
bool MpReadChain(HDB db, uint32_t record, int32_t head, std::string* text) {
    text->clear();
    uint8_t b[NoteBlock::kSize];
    int32_t at = head, prev = notes::kNoBlock;
    for (size_t n = 0; at != notes::kNoBlock && n < kMaxChainBlocks; ++n) {
        if (READ_NOTEBLOCK(db, b, static_cast<uint32_t>(at)) != cvndb::kDbOk) return false;
        if (codec::get<NoteBlock::Owner>(b) != record ||
            static_cast<int32_t>(codec::get<NoteBlock::Prev>(b)) != prev)
            break;
        const size_t used = notes::NoteBlockUsed(b);
        text->append(reinterpret_cast<const char*>(b + NoteBlock::Text::offset), used);
        prev = at;
        at = static_cast<int32_t>(codec::get<NoteBlock::Next>(b));
    }
    return true;
}

// Each block is first written without a next block, then the one before it is written again with
// the link. A text of two full blocks and one byte makes three blocks and five writes.
bool MpWriteChain(HDB db, uint32_t record, const std::string& text, int32_t* head) {
    *head = notes::kNoBlock;
    uint8_t last[NoteBlock::kSize];
    int32_t lastAt = notes::kNoBlock;
    auto fail = [&]() {
        if (*head != notes::kNoBlock) DEL_NOTEBLOCK(db, static_cast<uint32_t>(*head));
        *head = notes::kNoBlock;
        return false;
    };
    for (size_t off = 0; off < text.size(); off += notes::kBlockText) {
        const uint32_t at = ADD_NOTEBLOCK(db);
        if (at == 0) return fail();
        uint8_t b[NoteBlock::kSize] = {};
        const size_t used = std::min(notes::kBlockText, text.size() - off);
        codec::put<NoteBlock::Owner>(b, record);
        codec::put<NoteBlock::Next>(b, static_cast<uint32_t>(notes::kNoBlock));
        codec::put<NoteBlock::Used>(b, static_cast<uint32_t>(used));
        codec::put<NoteBlock::Prev>(b, static_cast<uint32_t>(lastAt));
        std::memcpy(b + NoteBlock::Text::offset, text.data() + off, used);
        if (WRITE_NOTEBLOCK(db, b, at) != cvndb::kDbOk) {
            // The block is not linked from the chain yet, so it is deleted by its own address
            // before fail() deletes from the head.
            DEL_NOTEBLOCK(db, at);
            return fail();
        }
        if (lastAt != notes::kNoBlock) {
            codec::put<NoteBlock::Next>(last, at);
            if (WRITE_NOTEBLOCK(db, last, static_cast<uint32_t>(lastAt)) != cvndb::kDbOk) {
                DEL_NOTEBLOCK(db, at);
                return fail();
            }
        } else {
            *head = static_cast<int32_t>(at);
        }
        std::memcpy(last, b, sizeof b);
        lastAt = static_cast<int32_t>(at);
    }
    return true;
}

}  // namespace contact
