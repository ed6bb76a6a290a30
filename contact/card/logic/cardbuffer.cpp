/*
 * Keeps the state of one card: the working record and contact with their database addresses, a
 * shown copy, a spare copy and the search state as raw bytes. The database functions act on the
 * working images at the stored addresses, where address 0 means there is none; the copy functions
 * move whole image pairs between working, shown and spare. The search state can be kept in the
 * buffer or packed with a card position into a state block, which StateBlockIsSound tests before
 * its use.
 */
#include "contact/card/logic/cardbuffer.h"

#include <cstring>

namespace contact {

using Search = SearchStateLayout;

// The field is stored unsigned; the cast gives the sign back, so 0xFFFF reads as -1.
int16_t SearchModeOf(const CardRecordBuffer& b) { return static_cast<int16_t>(codec::get<Search::Mode>(b.search)); }
void SetSearchMode(CardRecordBuffer& b, int16_t mode) { codec::put<Search::Mode>(b.search, static_cast<uint16_t>(mode)); }
int16_t SearchFieldOf(const CardRecordBuffer& b) {
    return static_cast<int16_t>(codec::get<Search::SearchField>(b.search));
}
int16_t SearchIndexOf(const CardRecordBuffer& b) {
    return static_cast<int16_t>(codec::get<Search::IndexNumber>(b.search));
}

// Mode, field and index number are set together because the index belongs to the field; kFieldMap
// supplies it. A field outside the map leaves the search as it was.
void SetSortFieldSearch(CardRecordBuffer& b, int field) {
    if (field < 0 || field >= kFieldCount) return;
    SetSearchMode(b, kSearchSortField);
    codec::put<Search::SearchField>(b.search, static_cast<uint16_t>(field));
    codec::put<Search::IndexNumber>(b.search, static_cast<uint16_t>(kFieldMap[field].index));
}

void ResetSelectionCriteria(uint8_t* search) {
    std::memset(search + Search::Criteria::offset, 0, Search::Criteria::width);
    // The reset state is not all zero: these ten 16-bit flags start at 1, so a plain memset cannot
    // replace this function.
    for (size_t i = 0; i < 10; ++i) codec::put_u16(search, kCriteriaNotepadFlags + 2 * i, 1);
}

// Leaves the spare images, the kept search state and the counts as they are.
void InitCardBuffer(CardRecordBuffer& b) {
    b.nextRecord = b.nextContact = b.nextKeyword = 0;
    b.prevRecord = b.prevContact = b.prevKeyword = 0;
    ResetSelectionCriteria(b.search);
    codec::put<Search::DontSort>(b.search, 1);
    SetSearchMode(b, kSearchNone);
    codec::put<Search::SearchField>(b.search, 0);
    codec::put<Search::Restricted>(b.search, 0);
    codec::put<Search::ContactsMode>(b.search, 0);
    ClearDisplayCopy(b);
    ClearRecord(b);
}

// Clears the image but not recordAddress, so a WriteRecord after it would store the cleared image
// there. ClearRecord drops the addresses as well.
void ClearWorkingRecord(CardRecordBuffer& b) { CLEAR_RECORDBUFFER(&b.record); }
void ClearWorkingContact(CardRecordBuffer& b) { CLEAR_CONTACTBUFFER(&b.contact); }

void ClearRecord(CardRecordBuffer& b) {
    ClearWorkingRecord(b);
    ClearWorkingContact(b);
    // With recordAddress at 0, the reread, write, save and reserve functions return false and
    // ReleaseRecord does nothing.
    b.recordAddress = b.contactAddress = b.keywordId = 0;
}

void ClearDisplayCopy(CardRecordBuffer& b) {
    CLEAR_RECORDBUFFER(&b.shownRecord);
    CLEAR_CONTACTBUFFER(&b.shownContact);
}

// Working to shown; the target is the first argument. Rereading a record does not refresh the
// shown copy, so this has to follow.
void SyncDisplayCopy(CardRecordBuffer& b) {
    COPY_RECORDBUFFER(&b.shownRecord, &b.record);
    COPY_CONTACTBUFFER(&b.shownContact, &b.contact);
}

// The opposite way: what the working images held is overwritten.
void AdoptDisplayCopy(CardRecordBuffer& b) {
    COPY_RECORDBUFFER(&b.record, &b.shownRecord);
    COPY_CONTACTBUFFER(&b.contact, &b.shownContact);
}

void SaveSpareCopy(CardRecordBuffer& b) {
    COPY_RECORDBUFFER(&b.spareRecord, &b.record);
    COPY_CONTACTBUFFER(&b.spareContact, &b.contact);
}

void ReleaseImages(CardRecordBuffer& b) {
    // Covers the working, shown and spare images alike, so a copy made by SaveSpareCopy needs no
    // release of its own.
    for (cvndb::RecordImage* r : {&b.record, &b.shownRecord, &b.spareRecord}) FREE_RECORDBUFFER(r);
    for (cvndb::ContactImage* c : {&b.contact, &b.shownContact, &b.spareContact}) FREE_CONTACTBUFFER(c);
}

bool RereadRecord(HDB db, CardRecordBuffer& b) {
    if (!db || b.recordAddress == 0) return false;
    if (READ_RECORD(db, &b.record, static_cast<uint32_t>(b.recordAddress), -1) != cvndb::kDbOk) return false;
    // A record without a contact is complete at this point; the working contact is then left
    // untouched.
    if (b.contactAddress == 0) return true;
    return READ_CONTACT(db, &b.contact, static_cast<uint32_t>(b.contactAddress), -1) == cvndb::kDbOk;
}

bool WriteRecord(HDB db, CardRecordBuffer& b) {
    if (!db || b.recordAddress == 0) return false;
    if (WRITE_RECORD(db, static_cast<uint32_t>(b.recordAddress), &b.record) != cvndb::kDbOk) return false;
    // The record is written before the contact, and a failed contact write does not take it back.
    if (b.contactAddress == 0) return true;
    return WRITE_CONTACT(db, static_cast<uint32_t>(b.contactAddress), &b.contact) == cvndb::kDbOk;
}

bool SaveRecord(HDB db, CardRecordBuffer& b, const cvndb::Stamp& now) {
    if (!db || b.recordAddress == 0) return false;
    // Record and contact get the same stamp, set in the working images before the write, so it
    // stays there even if the write fails.
    b.record.modified = now;
    if (b.contactAddress != 0) b.contact.modified = now;
    return WriteRecord(db, b);
}

bool ReserveRecord(HDB db, CardRecordBuffer& b, int32_t user) {
    if (!db || b.recordAddress == 0) return false;
    // Success is a nonzero result here, not kDbOk as with the reads and writes.
    return LOCK_RECORD(db, &b.record, static_cast<uint32_t>(b.recordAddress), user) != 0;
}

// Uses the stored address, so it has to run before ClearRecord or a move to another record.
void ReleaseRecord(HDB db, CardRecordBuffer& b) {
    if (!db || b.recordAddress == 0) return;
    UNLOCK_RECORD(db, &b.record, static_cast<uint32_t>(b.recordAddress));
}

void UpdateCounts(HDB db, CardRecordBuffer& b) {
    b.recordCount = db ? static_cast<int32_t>(COUNT_RECORDS(db)) : 0;
    b.contactCount = db ? static_cast<int32_t>(COUNT_CONTACTS(db)) : 0;
}

bool ReadRecordAt(HDB db, CardRecordBuffer& b, uint32_t record, uint32_t contact) {
    if (!db || record == 0) return false;
    if (READ_RECORD(db, &b.record, record, -1) != cvndb::kDbOk) return false;
    if (contact != 0 && READ_CONTACT(db, &b.contact, contact, -1) != cvndb::kDbOk) return false;
    // The addresses change only after the reads have succeeded. A contact of 0 reads the record
    // alone and is stored as 0, which later calls take as "no contact".
    b.recordAddress = static_cast<int32_t>(record);
    b.contactAddress = static_cast<int32_t>(contact);
    return true;
}

void SaveSearchState(CardRecordBuffer& b, const CardPosition& place) {
    // There is one slot: a second save replaces the first.
    std::memcpy(b.keptSearch, b.search, sizeof b.search);
    b.keptPlace = place;
}

void GetStateBlock(const CardRecordBuffer& b, const CardPosition& place, uint8_t* block) {
    // The zero fill gives bytes that neither the position nor the search state covers a fixed
    // value.
    std::memset(block, 0, CardStateBlockLayout::kSize);
    PutCardPosition(block + CardStateBlockLayout::Position::offset, place);
    std::memcpy(block + CardStateBlockLayout::Search::offset, b.search, sizeof b.search);
}

// Takes over the search bytes alone and checks nothing, so test a block from outside with
// StateBlockIsSound first; its position is left to the caller.
void PutStateSearch(CardRecordBuffer& b, const uint8_t* block) {
    std::memcpy(b.search, block + CardStateBlockLayout::Search::offset, sizeof b.search);
}

bool StateBlockIsSound(const uint8_t* block, size_t size) {
    if (!block || size != CardStateBlockLayout::kSize) return false;
    const uint8_t* search = block + CardStateBlockLayout::Search::offset;
    const int16_t mode = static_cast<int16_t>(codec::get<Search::Mode>(search));
    if (mode < kSearchNone || mode > kSearchSelected) return false;
    // Read unsigned, a stored -1 becomes 65535, so the upper limit alone refuses negative fields
    // too. This keeps the numbers within kFieldMap.
    for (uint32_t field : {codec::get<Search::SearchField>(search), codec::get<Search::ListField>(search)})
        if (field >= static_cast<uint32_t>(kFieldCount)) return false;
    // Both texts need a NUL inside their width, or reading them as strings would run on past the
    // field.
    auto ends = [](const uint8_t* p, size_t width) { return std::memchr(p, 0, width) != nullptr; };
    return ends(block + CardStateBlockLayout::Position::offset + CardPositionBlock::File::offset,
                CardPositionBlock::File::width) &&
           ends(search + Search::Keyword::offset, Search::Keyword::width);
}

}  // namespace contact
