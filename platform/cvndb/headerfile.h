// The database header in its set file, as the engine keeps it: reads
// "Z6SET Vers 1.0" (store/setlayout.h) and "ZWSET Vers 2.0", writes 2.0
// (formats at the top of platform/cvndb.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytecodec.h"
#include "platform/cvndb.h"
#include "store/env.h"
#include "store/setlayout.h"

namespace cvndb {

inline constexpr char kSet2Signature[] = "ZWSET Vers 2.0";
constexpr uint16_t kSet2Version = 0x0200;

// Body of a 2.0 set file: header bytes 20-11,756 at their offset less 20.
struct Set2Body {
    using Engine20 = codec::Field<0, 17>;
    using Level = codec::Field<17, 1>;
    using Charset = codec::Field<18, 1>;
    using ReadOnly = codec::Field<19, 1>;
    using Engine40 = codec::Field<20, 1>;
    using Fields = codec::Field<21, kFields * 111>;
    using Notepads = codec::Field<8457, kNotepads * 53>;
    using Engine9007 = codec::Field<8987, 96>;
    using Search = codec::Field<9083, kFields * 24>;
    using Engine10927 = codec::Field<10907, 24>;
    using Composed = codec::Field<10931, 22 * 32>;
    using Special = codec::Field<11635, kSpecialFields * 2>;
    using Engine11695 = codec::Field<11675, 12>;
    using HistoryMask = codec::Field<11687, 2>;
    using Options = codec::Field<11689, 6>;
    using BookmarkRecord = codec::Field<11695, 4>;
    using BookmarkContact = codec::Field<11699, 4>;
    using Engine11723 = codec::Field<11703, 34>;
    using Restricted = codec::Field<11737, 17>;
    using RestrictedLength = codec::Field<11754, 2>;
    static constexpr size_t kSize = codec::end_of<RestrictedLength>;
};
static_assert(Set2Body::Notepads::offset == codec::end_of<Set2Body::Fields>);
static_assert(Set2Body::Engine9007::offset == codec::end_of<Set2Body::Notepads>);
static_assert(Set2Body::Search::offset == codec::end_of<Set2Body::Engine9007>);
static_assert(Set2Body::Composed::offset == codec::end_of<Set2Body::Engine10927>);
static_assert(Set2Body::Special::offset == codec::end_of<Set2Body::Composed>);
static_assert(Set2Body::Engine11695::offset == codec::end_of<Set2Body::Special>);
static_assert(Set2Body::Engine11723::offset + 20 == 11723);
static_assert(codec::end_of<Set2Body::Engine11723> + 20 == 11757);
static_assert(Set2Body::kSize == 11756);

struct FieldDefLayout {
    using Name = codec::Field<0, 21>;
    using Help = codec::Field<21, 41>;
    using ShortText = codec::Field<62, 13>;
    using Capitalisation = codec::Field<75, 2>;
    using Attributes = codec::Field<77, 1>;
    using Options = codec::Field<78, 1>;
    using Zero = codec::Field<79, 2>;
    using Extra = codec::Field<81, 30>;
    static constexpr size_t kSize = codec::end_of<Extra>;
};
static_assert(FieldDefLayout::kSize == 111);

struct NotepadDefLayout {
    using Name = codec::Field<0, 21>;
    using Tab = codec::Field<21, 6>;
    using Flags = codec::Field<27, 2>;
    using Unused = codec::Field<29, 24>;
    static constexpr size_t kSize = codec::end_of<Unused>;
};
static_assert(NotepadDefLayout::kSize == 53);

using SetBody1 = std::array<uint8_t, store::SetFileBody::kSize>;

struct SetFile {
    DbHeader header{};
    int version = 0;          // 1 or 2
    std::string password;     // the slot unscrambled, as stored (memory only)
    SetBody1 body1{};         // the 1.0 body the card store reads its flags from
};

// A header as a new database of the level gets it.
void DefaultHeader(DbHeader& h, int level);
// Maps a 1.0 body (unscrambled) onto h.
void MapVersion1Body(const uint8_t* body, DbHeader& h);
// The 1.0 body whose index flags say which optional card indexes h keeps.
void IndexFlagsBody(const DbHeader& h, SetBody1& body);

// Reads the set file; kDbOk or a DbError.
int ReadSetFile(store::StoreEnv& env, const std::string& path, SetFile& out);
// Writes h as a 2.0 set file whose slot holds password (plain, at most 17
// characters; stored upper-cased and scrambled) and whose body holds h's
// restricted password. Written to a side file and renamed over the old
// one, so a failed write leaves the old file and answers kDbIo.
int WriteSetFile(store::StoreEnv& env, const std::string& path, const DbHeader& h, std::string_view password);

void EncodeConfig(const DbHeader& h, uint8_t* body);
void DecodeConfig(const uint8_t* body, DbHeader& h);

}  // namespace cvndb
