// The database header in its set file: 1.0 and 2.0 read, 2.0 written.
// Formats at the top of platform/cvndb.h.
#include "platform/cvndb/headerfile.h"

#include <cassert>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "store/file.h"
#include "store/header.h"
#include "store/scramble.h"

namespace cvndb {

namespace {

// The fields the stores index whatever the settings say.
constexpr int kAlwaysIndexed[] = {0, 2, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20, 37};
// The field each search-window record of a 1.0 body belongs to, by index:
// card indexes 0-16, contact indexes 1-8; the last three records are none.
constexpr int kLayoutFields[] = {0,  7,  14, 15, 16, 25, 26, 27, 28, 29, 30, 31, 32,
                                 33, 34, 35, 36, 2,  37, 12, 13, 17, 18, 19, 20};
// A layout record is six slots of two 16-bit words, field and width: 6 * 4 = 24 bytes.
constexpr size_t kV1LayoutRecord = 24;
// MapVersion1Body reads 25 records, 25 * 24 = 600 bytes, and this keeps them inside the block when
// the table of fields grows.
static_assert(std::size(kLayoutFields) * kV1LayoutRecord <= store::SetFileBody::FieldDefinitions::width);

// The whole width is zeroed first, so no old bytes remain behind a short text and the result
// always ends in NUL. With width 21, a text of 20 characters is kept whole and one of 21 loses its
// last.
void copy_text(char* to, size_t width, const std::string& s) {
    std::memset(to, 0, width);
    std::memcpy(to, s.data(), s.size() < width ? s.size() : width - 1);
}

void put_bytes(uint8_t* b, size_t off, const void* p, size_t n) { std::memcpy(b + off, p, n); }
void get_bytes(const uint8_t* b, size_t off, void* p, size_t n) { std::memcpy(p, b + off, n); }

// A fixed text read from outside: the last byte stays NUL.
void get_text(const uint8_t* b, size_t off, char* to, size_t width) {
    std::memcpy(to, b + off, width);
    to[width - 1] = 0;
}

// Works on a copy of the slot, because the unscrambling is done in place. The key is cut to 15
// bytes and zero-padded to 16: a key of 10 characters gives n = 10, one of 16 gives n = 15.
std::string unscramble_slot(const uint8_t* hdr, std::string_view key) {
    uint16_t len = store::StorePasswordLength(hdr, store::kStoreShape);
    uint8_t slot[store::kPasswordSlotSize];
    std::memcpy(slot, hdr + store::kStoreShape.slot(), sizeof slot);
    uint8_t k[16] = {};
    size_t n = key.size() < sizeof k ? key.size() : sizeof k - 1;
    std::memcpy(k, key.data(), n);
    store::StoreScrambleBlock(slot, len, k, static_cast<uint16_t>(n), store::kUnscramble);
    std::string pw(reinterpret_cast<const char*>(slot), len);
    std::memset(slot, 0, sizeof slot);
    return pw;
}

// Takes its argument by value since the store's function changes the string in place; the caller's
// password keeps its case.
std::string upper_ascii(std::string s) {
    store::StoreAsciiUpper(s);
    return s;
}

}  // namespace

// Must run before either body is mapped. Zeroing comes first, then the marks that are not zero: an
// unused search slot or special field holds -1, because 0 is a real field number.
void DefaultHeader(DbHeader& h, int level) {
    std::memset(&h, 0, sizeof h);
    h.config.level = static_cast<uint8_t>(level);
    for (int f = 0; f < kFields; ++f)
        for (auto& s : h.config.search[f]) s.field = -1;
    for (auto& s : h.config.special) s = -1;
    for (int n = 0; n < kNotepads; ++n) copy_text(h.config.notepads[n].name, 21, "Notepad " + std::to_string(n + 1));
    // Fields the stores always index: card indexes 0-4 and the contact
    // indexes 1-8.
    for (int f : kAlwaysIndexed) h.config.fields[f].options = kFieldIndexed;
}

// Overlays a 1.0 body, already unscrambled, on a header from DefaultHeader. What the old format
// does not carry keeps its default, and index options are added to the ones set there.
void MapVersion1Body(const uint8_t* body, DbHeader& h) {
    using B = store::SetFileBody;
    // The old body names fields 0 to 36 only; later fields keep the empty name.
    for (int f = 0; f < 37; ++f) get_text(body, B::FieldNames::offset + f * B::kNameSize, h.config.fields[f].name, 21);
    for (int n = 0; n < kNotepads; ++n) {
        get_text(body, B::NotepadNames::offset + n * B::kNameSize, h.config.notepads[n].name, 21);
        h.config.notepads[n].flags = codec::get_u16(body, B::Words::offset + 2 * static_cast<size_t>(n));
    }
    // Search-window layouts: one record per index (card indexes 0-16, then
    // contact indexes 1-8) of six {field counted from 1, 0 none; width}.
    for (size_t r = 0; r < std::size(kLayoutFields); ++r) {
        // The record number picks the field through kLayoutFields: record 17, the first contact
        // index, starts 17 * 24 = 408 bytes into the block and belongs to field 2.
        const uint8_t* rec = body + B::FieldDefinitions::offset + r * kV1LayoutRecord;
        SearchSlot* to = h.config.search[kLayoutFields[r]];
        for (size_t i = 0; i < 6; ++i) {
            uint16_t f = codec::get_u16(rec, 4 * i), w = codec::get_u16(rec, 4 * i + 2);
            // Numbers beyond kFields count as none, so a stray value cannot become a field index.
            // A stored pair {3, 20} becomes field 2 with length 20.
            bool none = f == 0 || f > kFields;
            to[i].field = none ? -1 : static_cast<int16_t>(f - 1);
            to[i].length = none ? 0 : static_cast<int16_t>(w);
        }
    }
    // Optional card indexes 5-16 are those of fields 25-36.
    uint16_t flags = store::StoreSetIndexFlags(body);
    // Bit k stands for field 25 + k: flags of 5 (bits 0 and 2) mark fields 25 and 27 as indexed.
    for (int k = 0; k < 12; ++k)
        if (flags >> k & 1) h.config.fields[25 + k].options |= kFieldIndexed;
    // The special fields of the converted layout.
    int16_t* sp = h.config.special;
    // These numbers are fixed, not read from the body. Special fields not assigned here stay at
    // -1.
    sp[kCompany] = 0, sp[kContactName] = 2, sp[kTitle] = 1, sp[kPhone] = 8, sp[kFax] = 9;
    sp[kStreet1] = 3, sp[kStreet2] = 4, sp[kStreetCity] = 5, sp[kStreetState] = 6, sp[kStreetPostal] = 7;
    sp[kMail1] = 21, sp[kMail2] = 22, sp[kMailCity] = 23, sp[kMailState] = 24, sp[kMailPostal] = 25;
}

// Reverse of the flag loop in MapVersion1Body: with fields 25 and 27 indexed, bits 0 and 2 give 5.
// Everything else in the body is zero, so it serves for the index flags and nothing more.
void IndexFlagsBody(const DbHeader& h, SetBody1& body) {
    body.fill(0);
    uint16_t flags = 0;
    for (int k = 0; k < 12; ++k)
        if (h.config.fields[25 + k].options & kFieldIndexed) flags |= static_cast<uint16_t>(1u << k);
    codec::put<store::SetFileBody::IndexFlags>(body.data(), flags);
}

// Writes every value at its own offset instead of copying the struct, so padding and member order
// in memory never reach the file. DecodeConfig mirrors it and the two must change together. The
// restricted password is left to WriteSetFile, and b must come in zeroed, because bytes without a
// member are not touched.
void EncodeConfig(const DbHeader& h, uint8_t* b) {
    using B = Set2Body;
    const DbConfig& c = h.config;
    // The engine blocks are carried as raw bytes in both directions, so reading a header and
    // writing it back preserves them.
    put_bytes(b, B::Engine20::offset, c.engine20, 17);
    codec::put<B::Level>(b, c.level);
    codec::put<B::Charset>(b, c.charset);
    codec::put<B::ReadOnly>(b, c.read_only);
    codec::put<B::Engine40>(b, c.engine40);
    for (int f = 0; f < kFields; ++f) {
        uint8_t* p = b + B::Fields::offset + f * FieldDefLayout::kSize;
        const FieldDef& d = c.fields[f];
        put_bytes(p, FieldDefLayout::Name::offset, d.name, 21);
        put_bytes(p, FieldDefLayout::Help::offset, d.help, 41);
        put_bytes(p, FieldDefLayout::ShortText::offset, d.short_text, 13);
        codec::put<FieldDefLayout::Capitalisation>(p, d.capitalisation);
        codec::put<FieldDefLayout::Attributes>(p, d.attributes);
        codec::put<FieldDefLayout::Options>(p, d.options);
        codec::put<FieldDefLayout::Zero>(p, d.zero);
        put_bytes(p, FieldDefLayout::Extra::offset, d.extra, 30);
    }
    for (int n = 0; n < kNotepads; ++n) {
        uint8_t* p = b + B::Notepads::offset + n * NotepadDefLayout::kSize;
        const NotepadDef& d = c.notepads[n];
        put_bytes(p, NotepadDefLayout::Name::offset, d.name, 21);
        put_bytes(p, NotepadDefLayout::Tab::offset, d.tab, 6);
        codec::put<NotepadDefLayout::Flags>(p, d.flags);
        put_bytes(p, NotepadDefLayout::Unused::offset, d.unused, 24);
    }
    put_bytes(b, B::Engine9007::offset, c.engine9007, 96);
    for (int f = 0; f < kFields; ++f)
        for (int i = 0; i < 6; ++i) {
            // Each field has 24 bytes of slots and each slot 4: slot 3 of field 2 lies at 2 * 24 +
            // 3 * 4 = 60, its length at 62.
            size_t off = B::Search::offset + f * 24 + i * 4;
            codec::put_i16(b, off, c.search[f][i].field);
            codec::put_i16(b, off + 2, c.search[f][i].length);
        }
    put_bytes(b, B::Engine10927::offset, c.engine10927, 24);
    for (int i = 0; i < 22; ++i) {
        put_bytes(b, B::Composed::offset + i * 32, c.composed[i], 32);
        // The full 32 bytes were copied from memory, so the last one is forced to NUL for readers
        // of the file.
        b[B::Composed::offset + i * 32 + 31] = 0;
    }
    for (int i = 0; i < kSpecialFields; ++i) codec::put_i16(b, B::Special::offset + i * 2, c.special[i]);
    put_bytes(b, B::Engine11695::offset, c.engine11695, 12);
    codec::put<B::HistoryMask>(b, c.history_mask);
    put_bytes(b, B::Options::offset, c.options, 6);
    codec::put_i32(b, B::BookmarkRecord::offset, c.bookmark_record);
    codec::put_i32(b, B::BookmarkContact::offset, c.bookmark_contact);
    put_bytes(b, B::Engine11723::offset, c.engine11723, 34);
}

// Takes the values as stored, with the texts forced to end in NUL; ReadSetFile checks the level
// afterwards. The body must already be unscrambled.
void DecodeConfig(const uint8_t* b, DbHeader& h) {
    using B = Set2Body;
    DbConfig& c = h.config;
    get_bytes(b, B::Engine20::offset, c.engine20, 17);
    c.level = static_cast<uint8_t>(codec::get<B::Level>(b));
    c.charset = static_cast<uint8_t>(codec::get<B::Charset>(b));
    c.read_only = static_cast<uint8_t>(codec::get<B::ReadOnly>(b));
    c.engine40 = static_cast<uint8_t>(codec::get<B::Engine40>(b));
    for (int f = 0; f < kFields; ++f) {
        const uint8_t* p = b + B::Fields::offset + f * FieldDefLayout::kSize;
        FieldDef& d = c.fields[f];
        // Of the 21 bytes at most 20 are text, since get_text overwrites the last one.
        get_text(p, FieldDefLayout::Name::offset, d.name, 21);
        get_text(p, FieldDefLayout::Help::offset, d.help, 41);
        get_text(p, FieldDefLayout::ShortText::offset, d.short_text, 13);
        d.capitalisation = static_cast<uint16_t>(codec::get<FieldDefLayout::Capitalisation>(p));
        d.attributes = static_cast<uint8_t>(codec::get<FieldDefLayout::Attributes>(p));
        d.options = static_cast<uint8_t>(codec::get<FieldDefLayout::Options>(p));
        d.zero = static_cast<uint16_t>(codec::get<FieldDefLayout::Zero>(p));
        get_bytes(p, FieldDefLayout::Extra::offset, d.extra, 30);
    }
    for (int n = 0; n < kNotepads; ++n) {
        const uint8_t* p = b + B::Notepads::offset + n * NotepadDefLayout::kSize;
        NotepadDef& d = c.notepads[n];
        get_text(p, NotepadDefLayout::Name::offset, d.name, 21);
        get_text(p, NotepadDefLayout::Tab::offset, d.tab, 6);
        d.flags = static_cast<uint16_t>(codec::get<NotepadDefLayout::Flags>(p));
        get_bytes(p, NotepadDefLayout::Unused::offset, d.unused, 24);
    }
    get_bytes(b, B::Engine9007::offset, c.engine9007, 96);
    for (int f = 0; f < kFields; ++f)
        for (int i = 0; i < 6; ++i) {
            // Same arithmetic as in EncodeConfig; a change on one side only would shift every
            // slot.
            size_t off = B::Search::offset + f * 24 + i * 4;
            c.search[f][i].field = codec::get_i16(b, off);
            c.search[f][i].length = codec::get_i16(b, off + 2);
        }
    get_bytes(b, B::Engine10927::offset, c.engine10927, 24);
    for (int i = 0; i < 22; ++i) get_text(b, B::Composed::offset + i * 32, c.composed[i], 32);
    // Read as signed, so the -1 for no field survives the round trip.
    for (int i = 0; i < kSpecialFields; ++i) c.special[i] = codec::get_i16(b, B::Special::offset + i * 2);
    get_bytes(b, B::Engine11695::offset, c.engine11695, 12);
    c.history_mask = static_cast<uint16_t>(codec::get<B::HistoryMask>(b));
    get_bytes(b, B::Options::offset, c.options, 6);
    c.bookmark_record = codec::get_i32(b, B::BookmarkRecord::offset);
    c.bookmark_contact = codec::get_i32(b, B::BookmarkContact::offset);
    get_bytes(b, B::Engine11723::offset, c.engine11723, 34);
}

// Goes from header to version, size, body and key, each step needing the one before. The body can
// still be refused after out has been partly filled, so out is meaningful only when kDbOk is
// returned.
int ReadSetFile(store::StoreEnv& env, const std::string& path, SetFile& out) {
    store::StoreFile f;
    if (!f.open_shared(path, store::kOpenRead, false)) return kDbIo;
    uint8_t hdr[store::SetFileHeader::kSize];
    if (!f.read_at(0, hdr, sizeof hdr)) return kDbBadFile;
    int64_t size = f.size();
    // The checks return 0 for a match, hence the negation. The 2.0 check runs only when the 1.0
    // check has failed, so at most one of the two flags is set.
    bool v1 = !store::StoreSetHeaderCheck(hdr);
    bool v2 = !v1 && !store::StoreHeaderCheck(hdr, store::kStoreShape, kSet2Signature, {kSet2Version});
    if (!v1 && !v2) return kDbBadFile;
    size_t body_size = v1 ? store::SetFileBody::kSize : Set2Body::kSize;
    // Tested before the read, so that a truncated file is reported as kDbDamaged and not as an I/O
    // error. A file longer than needed is accepted.
    if (size < static_cast<int64_t>(sizeof hdr + body_size)) return kDbDamaged;
    std::vector<uint8_t> body(body_size);
    if (!f.read_at(sizeof hdr, body.data(), body.size())) return kDbIo;
    // The key is derived from the file's own header; until it is applied, no value in the body can
    // be read.
    store::StoreDataKey(hdr, store::kStoreShape).apply(body.data(), body.size(), store::kUnscramble);

    DbHeader& h = out.header;
    // A 1.0 file keeps level 0 from here, while for 2.0 the level is replaced by the stored one in
    // DecodeConfig.
    DefaultHeader(h, v1 ? 0 : 1);
    out.password = unscramble_slot(hdr, env.builtin_key);
    if (v1) {
        out.version = 1;
        MapVersion1Body(body.data(), h);
        std::memcpy(out.body1.data(), body.data(), body.size());
    } else {
        out.version = 2;
        DecodeConfig(body.data(), h);
        if (h.config.level > 2) return kDbDamaged;
        uint8_t rs[17];
        get_bytes(body.data(), Set2Body::Restricted::offset, rs, 17);
        uint16_t rl = static_cast<uint16_t>(codec::get<Set2Body::RestrictedLength>(body.data()));
        // The length comes from the file and is checked before it serves as a byte count: rs holds
        // 17 bytes, and 16 is the longest password.
        if (rl > 16) return kDbDamaged;
        uint8_t k[16] = {};
        // At most 15 bytes are copied so that k[15] stays 0 and the strlen in the next call stops
        // inside the array.
        std::memcpy(k, env.builtin_key.data(), env.builtin_key.size() < 15 ? env.builtin_key.size() : 15);
        store::StoreScrambleBlock(rs, rl, k, static_cast<uint16_t>(std::strlen(reinterpret_cast<char*>(k))),
                                  store::kUnscramble);
        std::memset(h.restricted, 0, sizeof h.restricted);
        std::memcpy(h.restricted, rs, rl);
        h.restricted_length = rl;
        std::memset(rs, 0, sizeof rs);
        // Gives a 2.0 file a body1 as well, so the index flags are found in the same place for
        // both versions.
        IndexFlagsBody(h, out.body1);
    }
    std::string upper = upper_ascii(out.password);
    // The header's copy is upper-cased and cut to 16 characters, while out.password keeps the
    // password as it was stored.
    if (upper.size() > 16) upper.resize(16);
    copy_text(h.password, sizeof h.password, upper);
    h.password_length = static_cast<uint16_t>(upper.size());
    get_text(hdr, store::SetFileHeader::Description::offset, h.description, sizeof h.description);
    // A path that does not fit is left empty rather than shortened, because a cut path could name
    // another file.
    copy_text(h.path, sizeof h.path, path.size() < sizeof h.path ? path : std::string());
    std::fill(body.begin(), body.end(), 0);
    return kDbOk;
}

// The password comes from the argument; the copy in h, upper-cased and cut by ReadSetFile, is not
// used. The header is completed first, since the key for the body is derived from it.
int WriteSetFile(store::StoreEnv& env, const std::string& path, const DbHeader& h, std::string_view password) {
    uint8_t hdr[store::SetFileHeader::kSize] = {};
    store::StoredPassword sp =
        store::StoreMakePassword(password, store::PasswordCase::kAscii, nullptr, env.builtin_key);
    store::StoreHeaderWrite(hdr, store::kStoreShape, kSet2Signature, sp, kSet2Version);
    // strnlen stops at the end of the array when the text fills it without a NUL.
    std::string desc(h.description, strnlen(h.description, sizeof h.description));
    codec::put_text<store::SetFileHeader::Description>(hdr, desc.substr(0, 40));

    std::vector<uint8_t> body(Set2Body::kSize, 0);
    EncodeConfig(h, body.data());
    std::string rs(h.restricted, strnlen(h.restricted, sizeof h.restricted));
    // The text ends at the first of three limits: its NUL, restricted_length or 16. Twelve
    // characters with a restricted_length of 8 are stored as 8.
    if (rs.size() > h.restricted_length) rs.resize(h.restricted_length);
    if (rs.size() > 16) rs.resize(16);
    store::StoreAsciiUpper(rs);
    std::memcpy(body.data() + Set2Body::Restricted::offset, rs.data(), rs.size());
    // Scrambled on its own here and again with the whole body below; ReadSetFile undoes the two in
    // reverse order.
    store::StoreScramblePassword(body.data() + Set2Body::Restricted::offset, rs.size(), env.builtin_key);
    codec::put<Set2Body::RestrictedLength>(body.data(), static_cast<uint32_t>(rs.size()));
    std::fill(rs.begin(), rs.end(), 0);
    // Must come after the last change to the body, because anything put in later would be stored
    // unscrambled and read back wrong.
    store::StoreDataKey(hdr, store::kStoreShape).apply(body.data(), body.size(), store::kScramble);

    // The new content is written in full beside the old file and then renamed over it, so a failed
    // write leaves the file at path as it was.
    std::string side = path + ".new";
    {
        store::StoreFile f;
        if (!f.create(side, false)) return kDbIo;
        bool ok = f.write_at(0, hdr, sizeof hdr) && f.write_at(sizeof hdr, body.data(), body.size());
        // Closed before the removal or the rename, as Windows may refuse either on a file that is
        // still open.
        f.close();
        if (!ok) {
            store::os::remove_file(side);
            return kDbIo;
        }
    }
    std::error_code ec;
    // Replaces an existing file at path. When it fails, the side file is removed so that no stray
    // copy stays behind.
    std::filesystem::rename(side, path, ec);
    if (ec) {
        store::os::remove_file(side);
        return kDbIo;
    }
    return kDbOk;
}

}  // namespace cvndb
