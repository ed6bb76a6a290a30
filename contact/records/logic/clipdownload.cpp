/*
 * Turns a clip item stream or CSV text into new database records with their contacts and keywords,
 * and for a stream also notes and history. The stream run goes item by item and hangs what follows
 * a record item on a pending record, whose address tells where to add it. Note blocks wait there
 * until the record is finished, which must happen before the next one begins and before the run
 * ends. The CSV run needs no such state, as each line fills one record image and one contact
 * image. Both runs share the helpers that set owners, stamps and the extra keyword.
 */
#include "contact/records/logic/clipdownload.h"

#include <array>
#include <cassert>
#include <cstring>
#include <memory>
#include <vector>

#include "contact/card/logic/fieldmap.h"
#include "contact/notes/logic/notelayout.h"
#include "platform/cvntools.h"

namespace contact::clip {

namespace {

using cvndb::ContactImage;
using cvndb::RecordImage;
using Block = std::array<uint8_t, kNoteBlockSize>;

// Marks a notepad without blocks and both ends of a block chain.
constexpr int32_t kNone = -1;
const uint8_t kNoBytes[1] = {0};

// An empty vector may give a null data pointer; the engine's unpack calls get a real address with
// size 0 instead.
const uint8_t* BytesOf(const std::vector<uint8_t>& v) { return v.empty() ? kNoBytes : v.data(); }

// The record being filled: its address (0 when it could not be added, so
// that its items go nowhere), its image and its note blocks per notepad.
class PendingRecord {
public:
    explicit PendingRecord(HDB db) : db_(db) {}
    // Note blocks not yet written by Finish would be lost with the object.
    ~PendingRecord() { assert(!open_ && "Finish before the run ends"); }

    // Also called with address 0 for a refused record, so that the items after it are not added to
    // the record before. The image is copied because Finish writes it again while the caller
    // reuses its own buffer.
    void Begin(uint32_t address, const RecordImage& image) {
        assert(!open_);
        open_ = true;
        address_ = address;
        image_ = image;
        first_ = true;
    }
    bool open() const { return open_; }
    // 0 before the first record as well as for a refused one, so callers need only this one test.
    uint32_t address() const { return open_ ? address_ : 0; }
    // The contact becomes primary when it is the record's first.
    bool TakeFirstContact() {
        const bool first = first_;
        first_ = false;
        return first;
    }
    void AddBlock(uint8_t notepad, const std::vector<uint8_t>& block) {
        assert(notepad < kNotepads && block.size() == kNoteBlockSize);
        // Blocks of a refused record are dropped here, so Finish finds nothing to write for it.
        if (!address()) return;
        Block b;
        std::memcpy(b.data(), block.data(), kNoteBlockSize);
        blocks_[notepad].push_back(b);
    }
    // Writes the chains and the record with their heads.
    void Finish() {
        // Makes the call harmless before the first record item, when nothing has begun.
        if (!open_) return;
        // From here address() gives 0, so the writing below uses address_ directly.
        open_ = false;
        bool any = false;
        for (int n = 0; n < kNotepads; ++n) {
            if (blocks_[n].empty()) continue;
            image_.notepad[n] = WriteChain(blocks_[n]);
            any = any || image_.notepad[n] != kNone;
            blocks_[n].clear();
        }
        // The record was added with all its heads at -1, so it needs a second write only when a
        // chain got a head.
        if (any) WRITE_RECORD(db_, address_, &image_);
    }

private:
    // Fresh blocks for the chain in the order given; its head, -1 when no
    // block could be had.
    int32_t WriteChain(std::vector<Block>& chain) {
        // All addresses are fetched before any block is written, because a block's Next needs the
        // address of the one after it. Blocks at 5, 9 and 12 get Prev -1, 5, 9 and Next 9, 12, -1.
        // If the third cannot be had, the second closes the chain with -1 and the rest are
        // dropped.
        std::vector<uint32_t> at;
        at.reserve(chain.size());
        for (size_t i = 0; i < chain.size(); ++i) {
            const uint32_t a = ADD_NOTEBLOCK(db_);
            if (!a) break;  // the chain ends with the blocks it has
            at.push_back(a);
        }
        for (size_t i = 0; i < at.size(); ++i) {
            uint8_t* b = chain[i].data();
            using NB = notes::NoteBlock;
            // Owner, Prev and Next still hold the values that came with the stream, so all three
            // are replaced.
            codec::put<NB::Owner>(b, address_);
            codec::put<NB::Prev>(b, i == 0 ? kNone : static_cast<int32_t>(at[i - 1]));
            codec::put<NB::Next>(b, i + 1 < at.size() ? static_cast<int32_t>(at[i + 1]) : kNone);
            WRITE_NOTEBLOCK(db_, b, at[i]);
        }
        return at.empty() ? kNone : static_cast<int32_t>(at[0]);
    }

    HDB db_;
    bool open_ = false;
    bool first_ = true;
    uint32_t address_ = 0;
    RecordImage image_{};
    std::array<std::vector<Block>, kNotepads> blocks_;
};

// Without the stamp option the stamps already in the image are kept.
void Restamp(cvndb::Stamp* created, cvndb::Stamp* modified, const DownloadOptions& o) {
    if (!o.stamp) return;
    *created = o.now;
    *modified = {0, 0};
}

// Adds the record image as a new record: lock holder cleared, no notepads.
uint32_t AddRecord(HDB db, RecordImage* image, const DownloadOptions& o) {
    image->holder = 0;
    // The heads in an unpacked image are addresses from its source and mean nothing in this
    // database.
    for (int32_t& head : image->notepad) head = kNone;
    Restamp(&image->created, &image->modified, o);
    return ADD_RECORD(db, image, -1);
}

void AddExtraKeyword(HDB db, uint32_t record, const DownloadOptions& o) {
    if (o.keyword.empty() || FIND_RECORDKEYWORD(db, record, o.keyword.c_str())) return;
    // Zeroed first, so that what a short keyword leaves of the text is NULs.
    cvndb::KeywordImage k{};
    k.owner = static_cast<int32_t>(record);
    std::strncpy(k.text, o.keyword.c_str(), kKeywordMax);
    ADD_KEYWORD(db, &k);
}

// Sets owner, rank and surname before the add and returns the new address, or 0 when the contact
// was not added.
uint32_t AddContact(HDB db, ContactImage* c, uint32_t record, bool primary, const DownloadOptions& o) {
    c->owner = static_cast<int32_t>(record);
    c->secondary = primary ? 0 : 1;
    ContactDeriveSurname(c);
    Restamp(&c->created, &c->modified, o);
    return ADD_CONTACT(db, c);
}

// The database's level, for the widths its files keep.
int LevelOf(HDB db) {
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    // 0 stands for no database or a header that could not be locked.
    if (!h) return 0;
    const int level = h->config.level;
    UNLOCK_DBHEADER(db);
    return level;
}

void RecordAdded(DownloadResult& res, const DownloadHooks& h, uint32_t address, const RecordImage& image) {
    res.records += 1;
    res.lastRecord = address;
    // Cleared with each record, so that firstContact belongs to lastRecord or is 0.
    res.firstContact = 0;
    if (h.recordAdded) h.recordAdded(address, image);
}

void ContactAdded(DownloadResult& res, const DownloadHooks& h, uint32_t record, uint32_t address,
                  const ContactImage& image) {
    res.contacts += 1;
    // Only the first contact since the last RecordAdded is kept.
    if (!res.firstContact) res.firstContact = address;
    if (h.contactAdded) h.contactAdded(record, address, image);
}

}  // namespace

const char* ClipDamageText(ReadResult damage) {
    switch (damage) {
    case ReadResult::kCutShort: return "an item reaches past the end of the data";
    case ReadResult::kBadNotepad: return "a note block names a notepad that does not exist";
    case ReadResult::kBadKeyword: return "a keyword has no end";
    // Results that are no damage have no words.
    default: return "";
    }
}

DownloadResult ClipDownloadStream(HDB db, ClipReader& r, uint32_t total, const DownloadOptions& o,
                                  const DownloadHooks& h) {
    DownloadResult res;
    const int level = LevelOf(db);
    PendingRecord pending(db);
    auto record = std::make_unique<RecordImage>();
    auto contact = std::make_unique<ContactImage>();
    uint32_t done = 0;
    ClipItem item;
    for (;;) {
        // Taken before the read, because ClipReadItem moves the reader even when it fails.
        const uint32_t at = r.position();
        const ReadResult got = ClipReadItem(r, &item);
        if (got == ReadResult::kEnd) break;
        if (got != ReadResult::kItem) {
            res.status = DownloadStatus::kDamaged;
            res.damage = got;
            res.damageAt = at;
            break;
        }
        switch (item.kind) {
        case kItemRecord: {
            // The record before is completed ahead of the progress call, so a cancel leaves it
            // with its notes and nothing open.
            pending.Finish();
            if (h.progress && !h.progress(done, total)) {
                res.status = DownloadStatus::kCancelled;
                return res;
            }
            // Counts record items read, refused ones too, so the progress keeps step with the
            // total.
            ++done;
            CLEAR_RECORDBUFFER(record.get());
            uint32_t address = 0;
            // A failed unpack leaves the address at 0 and is then treated like a refused add.
            if (UNPACK_RECORD(record.get(), BytesOf(item.body), item.body.size(), o.unpackFlag) == cvndb::kDbOk) {
                FieldFitImages(record.get(), nullptr, level);
                address = AddRecord(db, record.get(), o);
            }
            // Comes after AddRecord, so the copy has the cleared holder and heads that Finish
            // builds on.
            pending.Begin(address, *record);
            if (!address) {
                res.refused += 1;
                break;
            }
            RecordAdded(res, h, address, *record);
            AddExtraKeyword(db, address, o);
            break;
        }
        case kItemContact: {
            const uint32_t owner = pending.address();
            if (!owner) break;
            CLEAR_CONTACTBUFFER(contact.get());
            // A contact that cannot be unpacked is passed over before TakeFirstContact, so the
            // next one can still become primary.
            if (UNPACK_CONTACT(contact.get(), BytesOf(item.body), item.body.size(), o.unpackFlag) != cvndb::kDbOk)
                break;
            FieldFitImages(nullptr, contact.get(), level);
            const uint32_t a = AddContact(db, contact.get(), owner, pending.TakeFirstContact(), o);
            if (a) ContactAdded(res, h, owner, a, *contact);
            break;
        }
        case kItemKeyword: {
            // A keyword the record has already (the extra one) is not doubled.
            if (!pending.address() || FIND_RECORDKEYWORD(db, pending.address(), item.keyword.c_str())) break;
            cvndb::KeywordImage k{};
            k.owner = static_cast<int32_t>(pending.address());
            std::strncpy(k.text, item.keyword.c_str(), kKeywordMax);
            ADD_KEYWORD(db, &k);
            break;
        }
        case kItemNoteBlock: pending.AddBlock(item.notepad, item.body); break;
        case kItemHistory: {
            if (!pending.address()) break;
            // ClipReadItem gives a history body at least its head, so the owner fields can be
            // overwritten in place.
            codec::put_u32(item.body.data(), cvndb::HistoryHead::kRecord, pending.address());
            codec::put_u32(item.body.data(), cvndb::HistoryHead::kContact, 0);
            ADD_HISTORY(db, item.body.data());
            break;
        }
        default: break;
        }
    }
    // Reached at the end of the data and after damage alike, so the last record gets its notes in
    // both cases.
    pending.Finish();
    return res;
}

DownloadResult ClipDownloadCsv(HDB db, ClipReader& r, uint32_t total, const DownloadOptions& o,
                               const DownloadHooks& h) {
    DownloadResult res;
    const int level = LevelOf(db);
    auto record = std::make_unique<RecordImage>();
    auto contact = std::make_unique<ContactImage>();
    uint32_t done = 0;
    std::string value;
    for (;;) {
        if (r.position() >= r.size()) break;
        if (h.progress && !h.progress(done, total)) break;  // what is added stays; the run is done
        // Every line starts empty, so no value of a line before is kept.
        CLEAR_RECORDBUFFER(record.get());
        CLEAR_CONTACTBUFFER(contact.get());
        int end = 0;
        int values = 0;
        // A line with fewer values ends the loop early; the fields left over stay empty from the
        // clearing above.
        for (int f = 0; f < kFieldCount && end != '\n' && end != -1; ++f) {
            // The lines have no value for this field, so it must not use one up; every later value
            // would land one field off.
            if (f == kSurnameField) continue;
            end = ClipReadCsvField(r, ',', true, &value, 255);
            ++values;
            if (end == -1) break;
            // The table is indexed by the unsigned byte, since a char above 127 may be negative.
            if (o.ansiToOem)
                for (char& c : value) c = static_cast<char>(o.ansiToOem[static_cast<uint8_t>(c)]);
            if (FieldIsDate(f)) {
                int32_t day = 0;
                // Text that is no date leaves the day as cleared.
                if (!value.empty() && PARSEDATE(value.c_str(), &day)) FieldStoreDay(record.get(), contact.get(), f, day);
            } else {
                FieldStoreValue(record.get(), contact.get(), f, value.c_str());
            }
        }
        // A NUL ends the data as well, so a last line without its line end is dropped.
        if (end == -1) break;  // the line was cut by the end of the data
        // All values are read but a separator came after the last one. The rest of the line is
        // skipped, or it would be read as the next record.
        if (end != '\n' && values == kLineValues) r.SkipLine();
        ++done;
        // Tested before the add. Such a line counts in the progress but neither as added nor as
        // refused.
        if (FieldIsRecordEmpty(*record) && FieldIsContactEmpty(*contact)) continue;
        FieldFitImages(record.get(), contact.get(), level);
        const uint32_t address = AddRecord(db, record.get(), o);
        if (!address) {
            res.refused += 1;
            continue;
        }
        // The line's record stands with its contact or not at all.
        uint32_t a = 0;
        if (!FieldIsContactEmpty(*contact)) {
            a = AddContact(db, contact.get(), address, true, o);
            if (!a) {
                // The record was added first because the contact needs its address as owner, so it
                // has to be taken out again. The hooks have not been called yet and never hear of
                // it.
                DEL_RECORD(db, address);
                res.refused += 1;
                continue;
            }
        }
        // Must come before ContactAdded, as it resets firstContact.
        RecordAdded(res, h, address, *record);
        AddExtraKeyword(db, address, o);
        if (a) ContactAdded(res, h, address, a, *contact);
    }
    return res;
}

}  // namespace contact::clip
