/*
 * Converts a merge/purge definition between its in-memory form and the fixed 420-byte MPD layout,
 * and loads or saves that layout by name. Encoding and decoding share the offsets in Body and
 * Header, so a layout change reaches both directions. Saving builds the complete image in memory
 * before it opens the file; loading checks the header before it reads the body. The mode is not
 * part of the layout, so decoding leaves the caller's value in place.
 */
#include "contact/records/logic/mergepurgedef.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/bytecodec.h"
#include "contact/records/logic/filetypes.h"
#include "platform/cvnfile_paths.h"

namespace contact {

namespace {

struct Body {
    using SortField = codec::Field<0, 2>;
    using Match = codec::Field<2, 2 * cvndb::kFields>;
    using Action = codec::Field<154, 2>;
    using Options = codec::Field<156, 2>;
    using Update = codec::Field<158, 2 * cvndb::kFields>;
    using Keyword = codec::Field<310, kMergePurgeKeywordSlot>;
    static constexpr size_t kSize = codec::end_of<Keyword>;
};
// The last field ends at 310 + 51 = 361, so a changed width or offset that moves the end stops the
// build.
static_assert(Body::kSize == kMergePurgeBodyBytes);

struct Header {
    using Signature = codec::Field<0, 16>;
    using Version = codec::Field<16, 2>;
    using Description = codec::Field<18, 41>;
    static constexpr size_t kSize = codec::end_of<Description>;
};
static_assert(Header::kSize == kMergePurgeHeaderBytes && Header::kSize + Body::kSize == kMergePurgeFileBytes);

// 14 characters, 0x1A and the literal's own NUL make exactly the 16 bytes of the signature field.
constexpr char kSignature[] = "ZWMPD Vers 1.0\x1A";
constexpr uint16_t kVersion = 0x0100;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

}  // namespace

void MergePurgeEncodeBody(const MergePurgeDefinition& d, uint8_t out[kMergePurgeBodyBytes]) {
    std::memset(out, 0, kMergePurgeBodyBytes);
    codec::put<Body::SortField>(out, d.sortField);
    for (int f = 0; f < cvndb::kFields; ++f) {
        // Field 75, the last, has its match word at 2 + 150 = 152 and its update word at 158 + 150
        // = 308, ending right where the action and the keyword begin.
        codec::put_u16(out, Body::Match::offset + 2 * f, d.match[f]);
        codec::put_u16(out, Body::Update::offset + 2 * f, d.update[f]);
    }
    codec::put<Body::Action>(out, d.action);
    codec::put<Body::Options>(out, d.options);
    std::memcpy(out + Body::Keyword::offset, d.keyword, Body::Keyword::width);
}

void MergePurgeDecodeBody(const uint8_t in[kMergePurgeBodyBytes], MergePurgeDefinition* d) {
    d->sortField = static_cast<uint16_t>(codec::get<Body::SortField>(in));
    for (int f = 0; f < cvndb::kFields; ++f) {
        d->match[f] = codec::get_u16(in, Body::Match::offset + 2 * f);
        d->update[f] = codec::get_u16(in, Body::Update::offset + 2 * f);
    }
    d->action = static_cast<uint16_t>(codec::get<Body::Action>(in));
    d->options = static_cast<uint16_t>(codec::get<Body::Options>(in));
    std::memcpy(d->keyword, in + Body::Keyword::offset, Body::Keyword::width);
}

bool MergePurgeEncodeFile(const MergePurgeDefinition& d, const std::string& oemDescription,
                          uint8_t out[kMergePurgeFileBytes]) {
    // The slot has 41 bytes, so 40 characters still leave room for the NUL.
    if (oemDescription.size() > kMergePurgeDescriptionMax) return false;
    std::memset(out, 0, Header::kSize);
    codec::put_text<Header::Signature>(out, kSignature);
    codec::put<Header::Version>(out, kVersion);
    codec::put_text<Header::Description>(out, oemDescription);
    MergePurgeEncodeBody(d, out + Header::kSize);
    return true;
}

bool MergePurgeDecodeFile(const uint8_t* bytes, size_t size, MergePurgeDefinition* d) {
    // Bytes beyond the 420 are accepted and ignored.
    if (!bytes || size < kMergePurgeFileBytes || !MergePurgeHeaderValid(bytes, size)) return false;
    MergePurgeDecodeBody(bytes + Header::kSize, d);
    return true;
}

void MergePurgeDefaultDefinition(MergePurgeDefinition* d) {
    // The assignment below resets every member, so the mode has to be carried across it.
    const uint16_t mode = d->mode;
    *d = MergePurgeDefinition{};
    d->mode = mode;
    // Fields 0 and 2 are compared without kMatchExact. The action stays kDupNothing from the
    // reset.
    d->match[0] = kMatchCompared;
    d->match[2] = kMatchCompared;
    d->options = kCombineContacts | kCombineKeywords | kCombineNotes | kCombineUserTags | kCombineUpdate;
    for (uint16_t& u : d->update) u = kUpdateCopied;
}

std::string MergePurgeFileName(const std::string& name) { return cvnfile::WithDefaultExtension(name, "MPD"); }

bool MergePurgeLoadDefinition(MergePurgeDefinition* d, const std::string& name) {
    File f(std::fopen(MergePurgeFileName(name).c_str(), "rb"), std::fclose);
    if (!f || !d) return false;
    uint8_t bytes[kMergePurgeFileBytes];
    if (std::fread(bytes, 1, Header::kSize, f.get()) != Header::kSize || !MergePurgeHeaderValid(bytes, Header::kSize))
        return false;
    // Bytes past the body are not read.
    const size_t body = std::fread(bytes + Header::kSize, 1, Body::kSize, f.get());
    // Decoding starts only once all 361 bytes are in, so a short file leaves *d as it was.
    if (body != Body::kSize) return false;
    MergePurgeDecodeBody(bytes + Header::kSize, d);
    return true;
}

bool MergePurgeSaveDefinition(const MergePurgeDefinition& d, const std::string& name,
                              const std::string& description, const uint8_t* ansiToOem) {
    std::string oem = description.substr(0, kMergePurgeDescriptionMax);
    // The map is byte for byte, so the length stays within the limit. The uint8_t cast keeps codes
    // above 0x7F from becoming negative indexes where char is signed.
    if (ansiToOem)
        for (char& c : oem) c = static_cast<char>(ansiToOem[static_cast<uint8_t>(c)]);
    uint8_t bytes[kMergePurgeFileBytes];
    // Encoded before the open, because "wb" empties an existing file at once.
    if (!MergePurgeEncodeFile(d, oem, bytes)) return false;
    File f(std::fopen(MergePurgeFileName(name).c_str(), "wb"), std::fclose);
    if (!f) return false;
    if (std::fwrite(bytes, 1, sizeof bytes, f.get()) != sizeof bytes) return false;
    // Buffered bytes may reach the disk only at the close, so its result counts as well. release()
    // keeps the unique_ptr from closing the file a second time.
    return std::fclose(f.release()) == 0;
}

}  // namespace contact
