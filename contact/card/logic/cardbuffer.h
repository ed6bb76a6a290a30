// The card's working buffer (CardRecordBuffer): the record and contact
// images the card reads, shows and keeps a spare copy of, its place in the
// current search, the search state as one block, the side layout and the
// editor's state; and the operations on it that need only the database
// engine. One buffer per card, owned by the card window. Window-free.
//
// Search state, 10,214 bytes kept as one block (the part a CardStateBlock
// carries), little-endian:
//       0 10,060  selection criteria
//   10,060     8  four words of the selection dialog: don't sort,
//                 restricted, current record only, contacts mode
//   10,068   121  selection scan
//   10,189    17  search keyword (16 characters and NUL, upper case)
//   10,206     2  search mode: -1 initial, 1 sort field, 2 public tags,
//                 3 user tags, 4 keyword, 5 selected records
//   10,208     2  field searched
//   10,210     2  engine index number of that field
//   10,212     2  field whose search-window layout the search list shows
//
// CardStateBlock, 10,303 bytes: the CardPosition block (89) and the search
// state.
#pragma once

#include <cstdint>
#include <vector>

#include "common/bytecodec.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/layouts.h"
#include "contact/card/logic/workspace.h"
#include "platform/cvndb.h"

namespace contact {

struct SearchStateLayout {
    using Criteria = codec::Field<0, 10060>;
    using DontSort = codec::Field<10060, 2>;
    using Restricted = codec::Field<10062, 2>;
    using CurrentOnly = codec::Field<10064, 2>;
    using ContactsMode = codec::Field<10066, 2>;
    using Scan = codec::Field<10068, 121>;
    using Keyword = codec::Field<10189, 17>;
    using Mode = codec::Field<10206, 2>;
    using SearchField = codec::Field<10208, 2>;
    using IndexNumber = codec::Field<10210, 2>;
    using ListField = codec::Field<10212, 2>;
    static constexpr size_t kSize = codec::end_of<ListField>;
};
static_assert(SearchStateLayout::kSize == 10214);

// Offsets inside the selection criteria that the card sets.
constexpr size_t kCriteriaNotepadFlags = 9941;  // ten 16-bit flags

struct CardStateBlockLayout {
    using Position = codec::Field<0, CardPositionBlock::kSize>;
    using Search = codec::Field<89, SearchStateLayout::kSize>;
    static constexpr size_t kSize = codec::end_of<Search>;
};
static_assert(CardStateBlockLayout::kSize == 10303);

enum SearchMode : int16_t {
    kSearchNone = -1,
    kSearchSortField = 1,
    kSearchTagged = 2,
    kSearchUserTagged = 3,
    kSearchKeyword = 4,
    kSearchSelected = 5,
};

struct SideTables {
    std::vector<Placement> placements;
    std::vector<Separator> bars;
};

struct FieldEditorState {
    int16_t caret = 0;
    int16_t anchor = -1;  // -1: no selection
    int16_t scroll = 0;
    int16_t caretX = 0;
    int16_t anchorX = 0;
    int16_t modified = 0;
    int16_t maxLength = 0;
    int32_t date = 0;
    char text[256] = {};
    int16_t charMode = 0;
    char typed[65] = {};
    int16_t typedCount = 0;
};

struct CardRecordBuffer {
    cvndb::RecordImage record = {};        // working record, as read
    cvndb::ContactImage contact = {};      // working contact
    cvndb::RecordImage shownRecord = {};   // what the card shows (the editor edits these)
    cvndb::ContactImage shownContact = {};
    cvndb::RecordImage spareRecord = {};   // taken before a change
    cvndb::ContactImage spareContact = {};
    int32_t recordAddress = 0;   // 0: no current record
    int32_t contactAddress = 0;  // 0: none
    int32_t keywordId = 0;       // the last keyword added or found
    // Neighbours of the current place in the index the search walks (the
    // first and last arrows of the card); 0 none.
    int32_t nextRecord = 0, nextContact = 0, nextKeyword = 0;
    int32_t prevRecord = 0, prevContact = 0, prevKeyword = 0;
    // Nonzero while a walk of the selected records pumps messages: a
    // second first or step for this card is refused.
    int16_t searchWalking = 0;
    uint8_t search[SearchStateLayout::kSize] = {};
    int32_t recordCount = 0;
    int32_t contactCount = 0;
    CardPosition keptPlace;
    uint8_t keptSearch[SearchStateLayout::kSize] = {};
    int16_t sideCount = 0;
    SideTables sides[4];
    int16_t editPermissions[kFieldCount] = {};
    FieldEditorState editor;
    // Walks of the automation's items over keywords, history and notes.
    int32_t walkKeyword = 0, walkHistory = 0;
    int16_t walkNotepad = 0;
    int32_t walkNoteBlock = 0, walkNextNote = -1;
    char importKeyword[17] = {};
    // The card's action: its text, elapsed milliseconds and notes (with
    // their NUL; empty: none).
    int32_t actionElapsed = 0;
    char actionText[256] = {};
    std::vector<char> actionNotes;
};

// Search state fields.
int16_t SearchModeOf(const CardRecordBuffer& b);
void SetSearchMode(CardRecordBuffer& b, int16_t mode);
int16_t SearchFieldOf(const CardRecordBuffer& b);
int16_t SearchIndexOf(const CardRecordBuffer& b);
// Mode 1 on a field: the field and its engine index from the field map.
void SetSortFieldSearch(CardRecordBuffer& b, int field);

// Zeroes the criteria and searches every notepad.
void ResetSelectionCriteria(uint8_t* search);
// The defaults of a new buffer: no neighbours, reset criteria, mode -1 on
// field 0, don't sort, no current record, empty displayed copies.
void InitCardBuffer(CardRecordBuffer& b);

// Working images and addresses.
void ClearWorkingRecord(CardRecordBuffer& b);
void ClearWorkingContact(CardRecordBuffer& b);
void ClearRecord(CardRecordBuffer& b);        // both images, the three addresses 0
void ClearDisplayCopy(CardRecordBuffer& b);   // the displayed images
void SyncDisplayCopy(CardRecordBuffer& b);    // working -> displayed
void AdoptDisplayCopy(CardRecordBuffer& b);   // displayed -> working
void SaveSpareCopy(CardRecordBuffer& b);      // working -> spare
void ReleaseImages(CardRecordBuffer& b);      // the engine storage of all six

// With the database: true when the current record (and contact, when there
// is one) were read again.
bool RereadRecord(HDB db, CardRecordBuffer& b);
// True when the working record and contact (when there is one) were
// written at the current addresses.
bool WriteRecord(HDB db, CardRecordBuffer& b);
// WriteRecord after stamping the modification stamps.
bool SaveRecord(HDB db, CardRecordBuffer& b, const cvndb::Stamp& now);
// The engine's lock of the current record for the user (rereads it into
// the working image); false when another user holds it.
bool ReserveRecord(HDB db, CardRecordBuffer& b, int32_t user);
void ReleaseRecord(HDB db, CardRecordBuffer& b);
void UpdateCounts(HDB db, CardRecordBuffer& b);

// Reads a record and, when contact is not 0, that contact into the working
// images and makes them current; false when a read fails.
bool ReadRecordAt(HDB db, CardRecordBuffer& b, uint32_t record, uint32_t contact);

// The kept place and search state, and the state block.
void SaveSearchState(CardRecordBuffer& b, const CardPosition& place);
void GetStateBlock(const CardRecordBuffer& b, const CardPosition& place, uint8_t* block);
void PutStateSearch(CardRecordBuffer& b, const uint8_t* block);
// A state block from outside is taken only when it is whole, its search
// mode is -1 to 5, its searched field and list field lie in 0-75 and its
// file name and search keyword end within their fields.
bool StateBlockIsSound(const uint8_t* block, size_t size);

}  // namespace contact
