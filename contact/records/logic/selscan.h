// The selection scan: walks the candidate records (and contacts) of a
// database for selection criteria along one access path chosen once (all
// records, the public-tag index, the user's tag keyword, a field index
// between its bounds, or one keyword), both ways, and can be put back on a
// record. Candidates still need the full match. Window-free.
//
// SelScan, 121 bytes, little-endian, owned by the caller:
//     0  2  selection kind: 1 all, 2 tagged, 3 user tagged, 4 restricted
//     2  2  access path: 1 file order, 2 public-tag index, 3 user-tag
//           keyword, 4 field index, 5 keyword
//     4  2  path field (4)         6  2  its engine index (4)
//     8  2  contacts mode (1 all, 0 primary only, 2 secondary)
//    10  4  current record         14  4  current contact
//    18  4  current keyword entry (3, 5)
//    22 17  keyword text (3, 5)
//    39 41  from text of the path field   80 41  its to text
#pragma once

#include <cstdint>

#include "common/bytecodec.h"
#include "contact/records/logic/selmatch.h"

namespace contact {

struct SelScanLayout {
    using Kind = codec::Field<0, 2>;
    using Path = codec::Field<2, 2>;
    using PathField = codec::Field<4, 2>;
    using PathIndex = codec::Field<6, 2>;
    using ContactsMode = codec::Field<8, 2>;
    using Record = codec::Field<10, 4>;
    using Contact = codec::Field<14, 4>;
    using KeywordEntry = codec::Field<18, 4>;
    using Keyword = codec::Field<22, 17>;
    using From = codec::Field<39, 41>;
    using To = codec::Field<80, 41>;
    static constexpr size_t kSize = codec::end_of<To>;
};
static_assert(SelScanLayout::kSize == 121);

enum SelPath : uint16_t { kPathAll = 1, kPathTagged = 2, kPathUserTag = 3, kPathField = 4, kPathKeyword = 5 };

// SelFirstMatch flags: paths not to use.
constexpr int kSelNoTagIndex = 1;
constexpr int kSelNoUserTag = 2;
constexpr int kSelNoFieldIndex = 4;
constexpr int kSelNoKeyword = 8;

using SelScanBytes = uint8_t*;

// The first candidate's record address (0 none); record and contact (when
// given) hold it.
uint32_t SelFirstMatch(SelConstBytes c, SelScanBytes scan, const SelContext& ctx, cvndb::RecordImage* record,
                       cvndb::ContactImage* contact, int flags);
// The next (direction 1) or previous (0) candidate, 0 at the end.
uint32_t SelNextMatch(SelScanBytes scan, HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact,
                      int direction);
// Puts the path back on that record (and contact); the record, or 0 when
// the path no longer holds it.
uint32_t SelScanSeek(SelScanBytes scan, HDB db, uint32_t record, uint32_t contact);
// Field (true) or keyword path (true) or all records (false).
bool SelChoosePath(HDB db, SelConstBytes c, SelScanBytes scan, bool contactsWanted, int flags);
// The path field's value between the scan's bounds.
bool SelScanInRange(HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact, SelConstBytes scan);

inline uint32_t SelScanRecord(const uint8_t* scan) { return codec::get<SelScanLayout::Record>(scan); }
inline uint32_t SelScanContact(const uint8_t* scan) { return codec::get<SelScanLayout::Contact>(scan); }
inline int SelScanPath(const uint8_t* scan) { return static_cast<int>(codec::get<SelScanLayout::Path>(scan)); }

}  // namespace contact
