// Record copy between databases (see recordcopy.h).
#include "contact/card/logic/recordcopy.h"

#include <memory>

#include "common/bytecodec.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/records/logic/selcriteria.h"

namespace contact {

namespace {

using notes::NoteBlock;

constexpr uint64_t kNotesHeader = 40;
constexpr int kNotesFile = 7;  // SIZE_DBFILE: the notes file

// Either image may be null, and only the one given is blanked. The header stays locked while the
// field rules are read from it, and each successful lock is paired with the unlock below.
void ClearHidden(HDB db, cvndb::RecordImage* record, cvndb::ContactImage* contact) {
    const cvndb::DbHeader* h = LOCK_DBHEADER(db);
    if (!h) return;
    if (record) FieldClearHiddenInRecord(*h, record);
    if (contact) FieldClearHiddenInContact(*h, contact);
    UNLOCK_DBHEADER(db);
}

// Walks the source record's contacts in order and adds each one to the target under the new
// record's address. The contact count of the whole source database bounds the walk, so links that
// form a loop cannot keep it running.
void CopyContacts(HDB source, uint32_t record, HDB target, uint32_t copy, const RecordCopyOptions& o,
                  RecordCopyResult* out) {
    auto c = std::make_unique<cvndb::ContactImage>();
    auto add = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(c.get());
    const uint32_t limit = COUNT_CONTACTS(source);
    uint32_t n = 0;
    for (uint32_t a = FIRST_RECORDCONTACT(source, c.get(), record); a && n < limit;
         a = NEXT_RECORDCONTACT(source, c.get(), record, 1), ++n) {
        // The walk goes on from the image it read: the changes go to a copy.
        COPY_CONTACTBUFFER(add.get(), c.get());
        if (o.downgrade) DOWNGRADE_CONTACT(add.get());
        if (o.restricted) ClearHidden(source, nullptr, add.get());
        // The owner read from the source is an address in that database, so it is replaced by the
        // address of the new record.
        add->owner = static_cast<int32_t>(copy);
        const uint32_t added = ADD_CONTACT(target, add.get());
        // Keeps the first address that was really added: if the first contact fails and the second
        // succeeds, the second is reported.
        if (added && !out->contact) out->contact = added;
    }
}

// Same walk as CopyContacts, with the keyword count as its bound. The owner is changed in a
// separate image because k carries the position for the next step.
void CopyKeywords(HDB source, uint32_t record, HDB target, uint32_t copy) {
    cvndb::KeywordImage k = {};
    const uint32_t limit = COUNT_KEYWORDS(source);
    uint32_t n = 0;
    for (uint32_t a = FIRST_RECORDKEYWORD(source, &k, record); a && n < limit;
         a = NEXT_RECORDKEYWORD(source, &k, record, 1), ++n) {
        cvndb::KeywordImage add = k;
        add.owner = static_cast<int32_t>(copy);
        ADD_KEYWORD(target, &add);
    }
}

// The copy of one chain; its first new block, or -1.
int32_t CopyChain(HDB source, uint32_t record, int32_t head, HDB target, uint32_t copy, uint32_t limit) {
    int32_t first = notes::kNoBlock, last = notes::kNoBlock;
    uint8_t b[NoteBlock::kSize];
    int32_t at = head;
    for (uint32_t n = 0; at != notes::kNoBlock && n < limit; ++n) {
        // Any break below keeps the blocks copied so far, already linked to each other.
        if (READ_NOTEBLOCK(source, b, static_cast<uint32_t>(at)) != cvndb::kDbOk) break;
        if (codec::get<NoteBlock::Owner>(b) != record) break;
        // The source link must be taken out before the same buffer is overwritten with the
        // target's links.
        const int32_t next = static_cast<int32_t>(codec::get<NoteBlock::Next>(b));
        codec::put<NoteBlock::Owner>(b, copy);
        // Each new block is written as the end of its chain and gets its successor only once that
        // one is stored. Source blocks 5 and 9 copied to 20 and 21: 20 is written with no next, 21
        // with prev 20, then 20 is rewritten with next 21.
        codec::put<NoteBlock::Next>(b, static_cast<uint32_t>(notes::kNoBlock));
        codec::put<NoteBlock::Prev>(b, static_cast<uint32_t>(last));
        const uint32_t added = ADD_NOTEBLOCK(target);
        if (!added) break;
        if (WRITE_NOTEBLOCK(target, b, added) != cvndb::kDbOk) {
            // The block was allocated but holds no copy and nothing links to it yet, so it is
            // given back.
            DEL_NOTEBLOCK(target, added);
            break;
        }
        if (last != notes::kNoBlock) {
            uint8_t prev[NoteBlock::kSize];
            if (READ_NOTEBLOCK(target, prev, static_cast<uint32_t>(last)) == cvndb::kDbOk) {
                codec::put<NoteBlock::Next>(prev, added);
                WRITE_NOTEBLOCK(target, prev, static_cast<uint32_t>(last));
            }
        } else {
            first = static_cast<int32_t>(added);
        }
        last = static_cast<int32_t>(added);
        if (next == at) break;  // a block naming itself ends its chain
        at = next;
    }
    return first;
}

}  // namespace

// A file of 580 bytes gives (580 - 40) / 270 = 2 blocks. A partial block at the end is not
// counted, and a file no larger than its header gives 0, which copies no notes.
uint32_t NoteChainLimit(uint64_t notesFileBytes) {
    if (notesFileBytes <= kNotesHeader) return 0;
    const uint64_t blocks = (notesFileBytes - kNotesHeader) / NoteBlock::kSize;
    return blocks > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(blocks);
}

// The record is added first because contacts, keywords and note blocks all need its target address
// as owner. The notepad heads are known only after the chains are copied, so the record is then
// written a second time.
RecordCopyResult RecordCopyToDatabase(HDB source, uint32_t record, HDB target, const RecordCopyOptions& o) {
    RecordCopyResult out;
    auto image = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(image.get());
    if (!source || !target || !record || READ_RECORD(source, image.get(), record, -1) != cvndb::kDbOk) return out;
    int32_t heads[cvndb::kNotepads];
    // The heads are block numbers in the source's notes file. They are put aside and cleared
    // before the record is added, since in the target they would point at unrelated blocks.
    for (int n = 0; n < cvndb::kNotepads; ++n) {
        heads[n] = image->notepad[n];
        image->notepad[n] = notes::kNoBlock;
    }
    if (o.downgrade) DOWNGRADE_RECORD(image.get());
    if (o.restricted) ClearHidden(source, image.get(), nullptr);
    const uint32_t copy = ADD_RECORD(target, image.get(), -1);
    if (!copy) return out;
    out.record = copy;
    CopyContacts(source, record, target, copy, o, &out);
    CopyKeywords(source, record, target, copy);
    const uint32_t limit = NoteChainLimit(SIZE_DBFILE(source, kNotesFile));
    bool anyNotes = false;
    for (int n = 0; n < cvndb::kNotepads; ++n) {
        if (heads[n] == notes::kNoBlock) continue;
        // A chain whose first block cannot be copied leaves this notepad empty.
        image->notepad[n] = CopyChain(source, record, heads[n], target, copy, limit);
        anyNotes |= image->notepad[n] != notes::kNoBlock;
    }
    // Without this write the copied chains would exist in the target but the record would not lead
    // to them.
    if (anyNotes) WRITE_RECORD(target, copy, image.get());
    FREE_RECORDBUFFER(image.get());
    return out;
}

// Tests run from the record's own fields to its contacts and then the remaining criteria, and the
// first failure ends them. If the record cannot be read or its fields do not match, contact is
// left as the caller passed it.
bool RecordCopyMatches(const SelContext& ctx, SelConstBytes c, cvndb::ContactImage* contact, uint32_t address) {
    const bool restricted = SelRestricted(c);
    auto record = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(record.get());
    if (GET_RECORD(ctx.db, record.get(), address) != cvndb::kDbOk) return false;
    if (restricted && !SelMatchFields(c, ctx.db, record.get())) return false;
    const bool hasContact = FIRST_RECORDCONTACT(ctx.db, contact, address) != 0;
    if (!hasContact) CLEAR_CONTACTBUFFER(contact);
    const bool allContacts = SelContactsMode(c) == 1;
    // Decides on the primary contact alone, unless all contacts count and there is at least one. A
    // record without contacts is tested with the empty image in either mode.
    if (restricted && (!allContacts || !hasContact) && !SelMatchContactFields(c, ctx.db, contact)) return false;
    if (restricted && hasContact && allContacts) {
        // A second image serves this walk, so contact still holds the primary one for the caller.
        auto other = std::make_unique<cvndb::ContactImage>();
        CLEAR_CONTACTBUFFER(other.get());
        const uint32_t limit = COUNT_CONTACTS(ctx.db);
        bool any = false;
        uint32_t n = 0;
        // One matching contact is enough and ends the walk; the contact count bounds it as in
        // CopyContacts.
        for (uint32_t a = FIRST_RECORDCONTACT(ctx.db, other.get(), address); a && !any && n < limit;
             a = NEXT_RECORDCONTACT(ctx.db, other.get(), address, 1), ++n)
            any = SelMatchContactFields(c, ctx.db, other.get());
        if (!any) return false;
    }
    if (!restricted) return true;
    return SelMatchRecord(c, ctx, record.get(), nullptr, address, 0, kSelSkipPrimaryFilter);
}

}  // namespace contact
