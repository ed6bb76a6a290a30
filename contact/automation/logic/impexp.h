// The data blocks of the record exchange topics RECSEL, EXPORT and IMPORT:
// what a client pokes, what the program answers on "return", the field
// definition an export or import card keeps, and the values of one
// exported record. Window-free; every block from outside is read through
// the size it came with.
//
// Request of RECSEL items 2-6 and 9, EXPORT items 2-6, IMPORT "destroy":
//   0    2  card (the wire value of the card window)
// RECSEL "upload" and "download" request (311 bytes); the reply is the same
// block as it stands after the operation and a failure word (313 bytes):
//   0    2  card
//   2  145  clip file name, NUL-terminated
//   147 17  keyword for every downloaded record; first byte 255: the user
//           chooses
//   164 147 merge/purge definition file name; first byte 255: ask
//   311  2  reply only: 1 when the operation did not report success
// RecSelReply (24 bytes), answer of select, first, next and previous:
//   0 2 card   2 2 zero   4 2 cancelled (select)   6 2 end: no (further)
//   record matched   8 2 current record changed   10 2 current contact
//   changed   12 2 has a record   14 2 has a contact   16 4 record address
//   20 4 contact address
// ExportReply header (18 bytes): bytes 0-15 as RecSelReply, 16 2 zero;
//   then for first, next and previous with a current record the values,
//   one per field code: a text with its NUL, or a date's 4-byte day number.
// ImpExpDefinition (335 + 2n bytes), data of EXPORT and IMPORT "create":
//   0    9  driver name   9 81 first driver text   90 81 second driver text
//   171 17  keyword (import; first byte 255: the user picks one)
//   188 145 merge/purge definition file name (import; first byte 255: ask)
//   333  2  n, the number of field codes
//   335 2n  field codes, signed 16-bit
// IMPORT "record" request: 0 2 card, 2 2 not read, 4 the values, one per
//   field code of the definition (importrecord.h).
// IMPORT "record" reply (6 bytes): 0 2 card, 2 2 failure (1: the record
//   was not taken), 4 2 zero.
// Import block "ImpParam" (702 + 2n bytes), kept by an import card:
//   0    2  number of the database to import into (the owner's, no handle)
//   2    2  merge flag
//   4  363  merge/purge definition: 2 mode, then the 361-byte file body
//   367 335+2n  the ImpExpDefinition
// Fixed text fields end at their width even when the sender left no NUL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"
#include "contact/card/logic/historyevent.h"
#include "contact/records/logic/mergepurgedef.h"
#include "platform/cvndb.h"

namespace contact::automation {

// --- items ------------------------------------------------------------------------------

enum RecSelItem : int {
    kRecSelCreate = 1, kRecSelSelect = 2, kRecSelFirst = 3, kRecSelNext = 4, kRecSelPrevious = 5,
    kRecSelDestroy = 6, kRecSelUpload = 7, kRecSelDownload = 8, kRecSelDatabase = 9,
};
enum ExportItem : int {
    kExportCreate = 1, kExportSelect = 2, kExportFirst = 3, kExportNext = 4, kExportPrevious = 5,
    kExportDestroy = 6,
};
enum ImportItem : int { kImportCreate = 1, kImportRecord = 2, kImportDestroy = 3 };

// The code of a poke item, compared without regard to case; 0 for a name
// not in the topic's list.
int RecSelItemCode(std::string_view item);
int ExportItemCode(std::string_view item);
int ImportItemCode(std::string_view item);

// --- layouts ----------------------------------------------------------------------------

struct CardRequestLayout {
    using Card = codec::Field<0, 2>;
    static constexpr size_t kSize = codec::end_of<Card>;
};
static_assert(CardRequestLayout::kSize == 2);

struct ClipRequestLayout {
    using Card = codec::Field<0, 2>;
    using File = codec::Field<2, 145>;
    using Keyword = codec::Field<147, 17>;
    using MergePurge = codec::Field<164, 147>;
    static constexpr size_t kSize = codec::end_of<MergePurge>;
};
static_assert(ClipRequestLayout::kSize == 311);

struct ClipReplyLayout {
    using Card = ClipRequestLayout::Card;
    using File = ClipRequestLayout::File;
    using Keyword = ClipRequestLayout::Keyword;
    using MergePurge = ClipRequestLayout::MergePurge;
    using Failure = codec::Field<311, 2>;
    static constexpr size_t kSize = codec::end_of<Failure>;
};
static_assert(ClipReplyLayout::kSize == 313);

struct RecSelReplyLayout {
    using Card = codec::Field<0, 2>;
    using Zero = codec::Field<2, 2>;
    using Cancelled = codec::Field<4, 2>;
    using End = codec::Field<6, 2>;
    using RecordChanged = codec::Field<8, 2>;
    using ContactChanged = codec::Field<10, 2>;
    using HasRecord = codec::Field<12, 2>;
    using HasContact = codec::Field<14, 2>;
    using Record = codec::Field<16, 4>;
    using Contact = codec::Field<20, 4>;
    static constexpr size_t kSize = codec::end_of<Contact>;
};
static_assert(RecSelReplyLayout::kSize == 24);

struct ExportReplyLayout {
    using Card = RecSelReplyLayout::Card;
    using Zero = RecSelReplyLayout::Zero;
    using Cancelled = RecSelReplyLayout::Cancelled;
    using End = RecSelReplyLayout::End;
    using RecordChanged = RecSelReplyLayout::RecordChanged;
    using ContactChanged = RecSelReplyLayout::ContactChanged;
    using HasRecord = RecSelReplyLayout::HasRecord;
    using HasContact = RecSelReplyLayout::HasContact;
    using Zero2 = codec::Field<16, 2>;
    static constexpr size_t kSize = codec::end_of<Zero2>;  // the values follow
};
static_assert(ExportReplyLayout::kSize == 18);

struct ImpExpDefinitionLayout {
    using Driver = codec::Field<0, 9>;
    using Text1 = codec::Field<9, 81>;
    using Text2 = codec::Field<90, 81>;
    using Keyword = codec::Field<171, 17>;
    using MergePurge = codec::Field<188, 145>;
    using Count = codec::Field<333, 2>;
    static constexpr size_t kSize = codec::end_of<Count>;  // the codes follow
    static constexpr size_t kCodeWidth = 2;
};
static_assert(ImpExpDefinitionLayout::kSize == 335);

struct ImportRecordLayout {
    using Card = codec::Field<0, 2>;
    using Unused = codec::Field<2, 2>;
    static constexpr size_t kSize = codec::end_of<Unused>;  // the values follow
};
static_assert(ImportRecordLayout::kSize == 4);

struct ImportReplyLayout {
    using Card = codec::Field<0, 2>;
    using Failure = codec::Field<2, 2>;
    using Zero = codec::Field<4, 2>;
    static constexpr size_t kSize = codec::end_of<Zero>;
};
static_assert(ImportReplyLayout::kSize == 6);

struct ImpParamLayout {
    using Database = codec::Field<0, 2>;
    using Merge = codec::Field<2, 2>;
    using MergePurge = codec::Field<4, 2 + kMergePurgeBodyBytes>;
    using Definition = codec::Field<367, ImpExpDefinitionLayout::kSize>;
    static constexpr size_t kSize = codec::end_of<Definition>;  // the codes follow
};
static_assert(ImpParamLayout::MergePurge::end == ImpParamLayout::Definition::offset);
static_assert(ImpParamLayout::kSize == 702);

// A first byte 255 in a keyword or file name field: the user chooses.
constexpr uint8_t kAskUser = 255;
inline bool AsksUser(std::string_view text) {
    return !text.empty() && static_cast<uint8_t>(text[0]) == kAskUser;
}

// --- requests ---------------------------------------------------------------------------

// The card at offset 0; false when the block is shorter than 2 bytes.
bool ReadCardRequest(const uint8_t* data, size_t size, uint16_t* card);

struct ClipRequest {
    uint16_t card = 0;
    std::string file;        // at most 144 characters
    std::string keyword;     // at most 16
    std::string mergePurge;  // at most 146
};
// False when the block is shorter than 311 bytes.
bool ReadClipRequest(const uint8_t* data, size_t size, ClipRequest* out);
// The 313-byte reply. A text longer than its field is written empty and
// sets the failure flag (a path is never cut).
std::array<uint8_t, ClipReplyLayout::kSize> BuildClipReply(const ClipRequest& request, bool failed);

// --- RECSEL and EXPORT replies ----------------------------------------------------------

struct RecSelReply {
    uint16_t card = 0;
    bool cancelled = false;
    bool end = false;
    bool recordChanged = false;
    bool contactChanged = false;
    bool hasRecord = false;
    bool hasContact = false;
    uint32_t record = 0;
    uint32_t contact = 0;
};
std::array<uint8_t, RecSelReplyLayout::kSize> BuildRecSelReply(const RecSelReply& r);
// The 18-byte header (the addresses are not part of it).
std::array<uint8_t, ExportReplyLayout::kSize> BuildExportHeader(const RecSelReply& r);

// The reply rules of "first": with the card's current-record-only flag the
// current record (changed flags 1); else the first match of the selection.
// record and contact are the card's addresses after the search.
RecSelReply RecSelFirstReply(uint16_t card, bool currentOnly, bool found, uint32_t record, uint32_t contact);
// "next" and "previous": with the current-record-only flag the end (every
// other flag 0); else the step's result, the changed flags comparing the
// addresses before and after (0 without a match, when the card is left
// without a current record).
RecSelReply RecSelStepReply(uint16_t card, bool currentOnly, bool found, uint32_t recordBefore,
                            uint32_t contactBefore, uint32_t record, uint32_t contact);

// --- definitions ------------------------------------------------------------------------

struct ImpExpDefinition {
    std::string driver;      // at most 8 characters
    std::string text1;       // at most 80
    std::string text2;       // at most 80
    std::string keyword;     // at most 16
    std::string mergePurge;  // at most 144
    std::vector<int16_t> codes;
};
constexpr size_t ImpExpDefinitionSize(size_t codes) {
    return ImpExpDefinitionLayout::kSize + ImpExpDefinitionLayout::kCodeWidth * codes;
}
// False when the block is shorter than 335 bytes or than 335 + 2n.
bool ReadImpExpDefinition(const uint8_t* data, size_t size, ImpExpDefinition* out);
// The 335 + 2n bytes; empty when a text is longer than its field or there
// are more than 65,535 codes.
std::vector<uint8_t> EncodeImpExpDefinition(const ImpExpDefinition& d);

// The import block in memory and as its 702 + 2n bytes.
struct ImportParams {
    uint16_t database = 0;  // the owner's number of the database to import into
    bool merge = false;
    MergePurgeDefinition mergePurge;
    ImpExpDefinition definition;
};
// Empty when the definition cannot be encoded.
std::vector<uint8_t> EncodeImpParam(const ImportParams& p);
// False when the block is shorter than 702 bytes or its definition's codes
// run past its end.
bool ReadImpParam(const uint8_t* data, size_t size, ImportParams* out);

// The IMPORT "record" reply.
std::array<uint8_t, ImportReplyLayout::kSize> BuildImportReply(uint16_t card, bool failed);

// --- export values ----------------------------------------------------------------------

constexpr int16_t kCodeAddress = -1;
constexpr int16_t kCodeEmpty = -2;
constexpr int16_t kCodeKeywords = -3;       // the record's keywords, each ended by LF
constexpr int16_t kCodeNotepadText = -10;   // notepad 0's text; -19 is notepad 9
constexpr int kComposedCodeFirst = 76;
constexpr int kComposedCodeLast = 97;

// Appends the values of one record (the images the database db holds at
// recordAddress) for each field code: -1 the address as "%ld", -2 an empty
// text, -3 the record's keywords (not the users' tags, which start with a
// blank) each ended by LF, -10 to -19 the text of notepad 0 to 9 (ExportNoteText),
// 0-75 the field (a date as its 4-byte day number; on a restricted
// card a hidden field empty, 4 zero bytes for a date), 76-97 the composed
// text of type code - 76, anything else an empty text. contact may be null
// (its fields are then empty); the images are read, not changed. False,
// with nothing appended, when db's header cannot be had.
bool ExportAppendValues(HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact,
                        uint32_t recordAddress, const std::vector<int16_t>& codes, bool restricted,
                        std::vector<uint8_t>* out);

// A notepad's stored text as an export sends it: each stamp a line of its
// date, time, user and name ("2026-12-28 10:15 ANNA - Anna Berg"), soft
// line breaks as what they stand for, line breaks as LF (no CR, no 0 byte).
std::string ExportNoteText(const std::string& stored);

// The Copy event of an exported record: kind 4, subkind 2, format (string
// kExportHistoryText) filled with the definition's two driver texts.
constexpr int kExportHistoryText = 6663;
constexpr uint16_t kExportHistorySubkind = 2;
void SetExportEvent(HistoryEventBlock& event, uint32_t record, std::string_view format, const ImpExpDefinition& d);

// The search field and engine index an export card's "select" sets from the
// criteria's sort field: -1 the contact name by index 1, -2 the contact
// name by its surname key (index 2), a field its own index from the field
// map. Another value reads as -1.
struct ExportSearchField {
    int field;
    int index;
};
ExportSearchField ExportSearchFieldOf(int sortField);

}  // namespace contact::automation
