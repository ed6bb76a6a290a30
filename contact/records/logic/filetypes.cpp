/*
 * Decides from the first bytes of a file whether it is a set, clip or merge/purge file of an
 * accepted version, and takes out its description. The three validity functions give HeaderPasses
 * their length, version offset and accepted pairs; the three description functions go through
 * DescriptionAt. They share no state, and a description is returned without a look at the
 * signature, so validity has to be asked separately.
 */
#include "contact/records/logic/filetypes.h"

#include <cstring>
#include <initializer_list>

#include "common/bytecodec.h"
#include "common/signature.h"

namespace contact {

namespace {

// The signature field's text up to its first NUL.
std::string SignatureText(const uint8_t* bytes) {
    return codec::get_text(bytes, 0, sig::kSignatureSize);
}

// The parts of the headers read here.
struct ClipHeaderLayout {
    using Version = codec::Field<35, 2>;
    using Description = codec::Field<37, 41>;
    static constexpr size_t kSize = kClipFileHeaderBytes;
};
struct MergePurgeHeaderLayout {
    using Version = codec::Field<16, 2>;
    using Description = codec::Field<18, 41>;
    static constexpr size_t kSize = codec::end_of<Description>;
};
// Ties the layout to the header's constants: the description ends at 37 + 41 = 78, within the 82
// bytes required.
static_assert(ClipHeaderLayout::Description::offset == kClipFileDescriptionOffset &&
              codec::end_of<ClipHeaderLayout::Description> <= kClipFileHeaderBytes);
static_assert(MergePurgeHeaderLayout::kSize == kMergePurgeHeaderBytes &&
              MergePurgeHeaderLayout::Description::offset == kMergePurgeDescriptionOffset);

struct Accepted {
    const char* signature;  // with its 0x1A
    // The list does not own its numbers; in the calls below they last until HeaderPasses has
    // returned.
    std::initializer_list<uint16_t> versions;
};

// A header of at least need bytes whose signature and version word (at
// versionAt) are among the accepted.
bool HeaderPasses(const uint8_t* bytes, size_t size, size_t need, size_t versionAt,
                  std::initializer_list<Accepted> accepted) {
    // Only need is compared with size, so need must cover both the signature and the version word
    // at versionAt.
    if (!bytes || size < need) return false;
    const std::string text = SignatureText(bytes);
    const uint16_t version = codec::get_u16(bytes, versionAt);
    // A version counts only beside its own signature: "Z6SET Vers 1.0" with 0x0200 fails, though
    // "ZWSET Vers 2.0" accepts that number.
    for (const Accepted& a : accepted)
        if (text == a.signature)
            for (uint16_t v : a.versions)
                if (v == version) return true;
    return false;
}

// The description as stored (OEM), at most 40 characters.
std::string DescriptionAt(const uint8_t* bytes, size_t size, size_t need, size_t offset) {
    if (!bytes || size < need) return {};
    // The field has 41 bytes; the cut keeps the limit of 40 when no NUL ends the text.
    return codec::get_text(bytes, offset, 41).substr(0, 40);
}

}  // namespace

bool DbFileHeaderValid(const uint8_t* bytes, size_t size) {
    return HeaderPasses(bytes, size, kDbFileHeaderBytes, sig::StoreHeader::Version::offset,
                        {{"ZWSET Vers 2.0\x1A", {0x0200}}, {"Z6SET Vers 1.0\x1A", {0x0121, 0x0120, 0x0110, 0x0100}}});
}

std::string DbFileDescription(const uint8_t* bytes, size_t size) {
    return DescriptionAt(bytes, size, kDbFileHeaderBytes, kDbFileDescriptionOffset);
}

bool ClipHeaderValid(const uint8_t* bytes, size_t size) {
    return HeaderPasses(bytes, size, kClipFileHeaderBytes, ClipHeaderLayout::Version::offset,
                        {{"Z6CLP Vers 1.0\x1A", {0x0100}}, {"ZWCLP Vers 1.0\x1A", {0x0100, 0x0110}}});
}

std::string ClipHeaderDescription(const uint8_t* bytes, size_t size) {
    return DescriptionAt(bytes, size, kClipFileHeaderBytes, kClipFileDescriptionOffset);
}

bool MergePurgeHeaderValid(const uint8_t* bytes, size_t size) {
    return HeaderPasses(bytes, size, kMergePurgeHeaderBytes, MergePurgeHeaderLayout::Version::offset, {{"ZWMPD Vers 1.0\x1A", {0x0100}}});
}

std::string MergePurgeHeaderDescription(const uint8_t* bytes, size_t size) {
    return DescriptionAt(bytes, size, kMergePurgeHeaderBytes, kMergePurgeDescriptionOffset);
}

}  // namespace contact
