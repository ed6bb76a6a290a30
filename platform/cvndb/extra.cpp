// Further engine calls: index neighbours, packed records and contacts,
// keyword lookups, whole-database deletes, clones and replacements, character order,
// record stamps and whole history reads. Formats of the packed forms at
// the top of platform/cvndb.h.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cvndb.h"
#include "platform/cvndb/database.h"
#include "platform/cvndb/handles.h"
#include "platform/cvndb/headerfile.h"
#include "store/lang.h"

using namespace cvndb;

namespace {

// Turns record and contact images into flat byte forms and back, and handles calls that work on a
// whole database's files or on one record's neighbours and stamp. Packer and Unpacker share the
// SlotShape tables, which decide slot by slot between text and day number, so both directions must
// walk the same fields in the same order. The unpack calls build a scratch image and copy it out
// only once the input is used up exactly. Calls that take a database handle for records or
// contacts go through a DbCall opened for reading or writing. The downgrade calls work on an image
// in memory alone and touch no file.
constexpr uint16_t kPackVersion = 1;

// Packs slots [0, slots) of an image: texts with their NULs, day numbers
// (slots in [d0, d1) and from d2 on) as 4 bytes.
struct SlotShape {
    int slots;
    int d0, d1, d2;
    // The range [d0, d1) is half open, so the record shape with 0, 0 has no dates there and only
    // slots from d2 on count. Contacts use both parts: slot 9 up to kStoredContactSlots, then
    // everything from kFirstContactExtraDate.
    bool date(int s) const { return (s >= d0 && s < d1) || s >= d2; }
};
constexpr SlotShape kRecordSlotShape{kRecordSlots, 0, 0, kFirstDateSlot};
constexpr SlotShape kContactSlotShape{kContactSlots, 9, kStoredContactSlots, kFirstContactExtraDate};

class Packer {
public:
    Packer(uint8_t* out, size_t size) : p_(out), n_(size) {}
    void bytes(const void* b, size_t n) {
        // Failure is sticky: after one piece does not fit, later and smaller pieces are dropped
        // too, so the output never has a gap in the middle. Callers can therefore write everything
        // and test ok() once at the end.
        if (!ok_ || at_ + n > n_) {
            ok_ = false;
            return;
        }
        std::memcpy(p_ + at_, b, n);
        at_ += n;
    }
    void u16(uint16_t v) {
        uint8_t b[2];
        codec::put_u16(b, 0, v);
        bytes(b, 2);
    }
    void i32(int32_t v) {
        uint8_t b[4];
        codec::put_i32(b, 0, v);
        bytes(b, 4);
    }
    void slots(const char (*slot)[kSlotSize], const SlotShape& sh) {
        for (int s = 0; s < sh.slots; ++s) {
            if (sh.date(s)) {
                int32_t d;
                // The slot is a char array that holds the day number in its first 4 bytes; memcpy
                // reads it without alignment or aliasing trouble.
                std::memcpy(&d, slot[s], 4);
                i32(d);
            } else {
                // The cap of kSlotSize - 1 keeps a slot with no NUL within the length that
                // Unpacker accepts. "ABC" packs to 4 bytes and an empty text to a single NUL.
                size_t n = strnlen(slot[s], kSlotSize - 1);
                bytes(slot[s], n);
                uint8_t z = 0;
                bytes(&z, 1);
            }
        }
    }
    bool ok() const { return ok_; }
    size_t size() const { return at_; }

private:
    uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
    bool ok_ = true;
};

class Unpacker {
public:
    Unpacker(const uint8_t* in, size_t size) : r_(in, size) {}
    int32_t i32() { return r_.i32(); }
    uint16_t u16() { return r_.u16(); }
    bool slots(char (*slot)[kSlotSize], const SlotShape& sh) {
        for (int s = 0; s < sh.slots && r_.ok(); ++s) {
            // Clearing the whole slot first supplies the NUL after the copied text and leaves no
            // old bytes behind it.
            std::memset(slot[s], 0, kSlotSize);
            if (sh.date(s)) {
                int32_t d = r_.i32();
                std::memcpy(slot[s], &d, 4);
            } else {
                // A text with its NUL, at most 255 characters.
                size_t n = strnlen(reinterpret_cast<const char*>(r_.here()), r_.remaining());
                // n equal to the remaining count means no NUL was found: with the 3 bytes "ABC"
                // left, n is 3 and the input is refused. The second test keeps room for the NUL in
                // the slot.
                if (n >= r_.remaining() || n >= kSlotSize) {
                    r_.fail();
                    return false;
                }
                std::memcpy(slot[s], r_.here(), n);
                r_.skip(n + 1);
            }
        }
        return r_.ok();
    }
    // Leftover bytes count as failure as well, so a form with something appended does not unpack.
    bool done() const { return r_.ok() && r_.remaining() == 0; }

private:
    codec::Reader r_;
};

}  // namespace

extern "C" {

// Both outputs are set to 0 before any check, so each early return reports no neighbour. The index
// position is taken from the current record, which itself stays the same; the result is 0 in a
// direction where step fails, such as at the end of the index.
void CVNDB_CALL GET_RECORDRANGE(HDB h, int index, uint32_t* next, uint32_t* prev) {
    if (next) *next = 0;
    if (prev) *prev = 0;
    DbCall db(h, DbCall::kReads);
    if (!db || !db->record_at || index < 0 || index >= store::kCardIndexes) return;
    store::StoreCardRecord r;
    bool on = false;
    uint32_t at = db->record_at;
    // The on flag tells whether the record is in this index at all; without an entry there is no
    // place to step from.
    if (db->cards->read_at(r, at, index, &on) || !on) return;
    uint32_t n = 0, p = 0;
    if (db->cards->step(r, index, true, n)) n = 0;
    (void)db->cards->read_at(r, at, index, &on);
    // The record was read again just before this, because the forward step moved the position;
    // stepping back from there would lead to the starting record instead of the one before it. The
    // read that follows puts the position back for later calls.
    if (db->cards->step(r, index, false, p)) p = 0;
    (void)db->cards->read_at(r, at, index, &on);
    if (next) *next = n;
    if (prev) *prev = p;
}

// Works like GET_RECORDRANGE, with the further condition that the database has a contacts file
// open.
void CVNDB_CALL GET_CONTACTRANGE(HDB h, int index, uint32_t* next, uint32_t* prev) {
    if (next) *next = 0;
    if (prev) *prev = 0;
    DbCall db(h, DbCall::kReads);
    if (!db || !db->contacts || !db->contact_at || index < 0 || index >= store::kContactIndexes) return;
    store::StoreContactRecord c;
    bool on = false;
    uint32_t at = db->contact_at;
    if (db->contacts->read_at(c, at, index, &on) || !on) return;
    uint32_t n = 0, p = 0;
    if (db->contacts->step(c, index, true, n)) n = 0;
    (void)db->contacts->read_at(c, at, index, &on);
    if (db->contacts->step(c, index, false, p)) p = 0;
    (void)db->contacts->read_at(c, at, index, &on);
    if (next) *next = n;
    if (prev) *prev = p;
}

// Returns the number of bytes written, or -1 when an argument is null or the form does not fit in
// size. After -1 the buffer may already hold the first part of the form. A change in the order of
// fields here needs the same change in UNPACK_RECORD and a new kPackVersion.
int32_t CVNDB_CALL PACK_RECORD(const RecordImage* buf, uint8_t* out, size_t size, int extended, int packed) {
    (void)extended;
    (void)packed;
    if (!buf || !out) return -1;
    Packer p(out, size);
    p.u16(kPackVersion);
    p.slots(buf->slot, kRecordSlotShape);
    p.u16(buf->tag);
    for (int32_t n : buf->notepad) p.i32(n);
    // Each stamp takes 8 bytes, day before user, so the two together add 16.
    for (const Stamp& s : {buf->created, buf->modified}) {
        p.i32(s.day);
        p.i32(s.user);
    }
    for (int32_t v : {buf->id, buf->action_last, buf->action_to_date, buf->action_total}) p.i32(v);
    return p.ok() ? static_cast<int32_t>(p.size()) : -1;
}

// A foreign version gives kDbBadFile, while a form that is cut short, too long or has an
// unterminated text gives kDbDamaged. In each of these cases buf keeps its former content.
int CVNDB_CALL UNPACK_RECORD(RecordImage* buf, const uint8_t* in, size_t len, int flag) {
    (void)flag;
    if (!buf || !in) return kDbBadArgument;
    auto img = std::make_unique<RecordImage>();
    CLEAR_RECORDBUFFER(img.get());
    Unpacker u(in, len);
    if (u.u16() != kPackVersion) return kDbBadFile;
    if (!u.slots(img->slot, kRecordSlotShape)) return kDbDamaged;
    img->tag = u.u16();
    for (int32_t& n : img->notepad) n = u.i32();
    // Braced initialisers are evaluated from left to right, which guarantees that the day is read
    // before the user. Function arguments in parentheses would not give that order.
    img->created = {u.i32(), u.i32()};
    img->modified = {u.i32(), u.i32()};
    img->id = u.i32();
    img->action_last = u.i32();
    img->action_to_date = u.i32();
    img->action_total = u.i32();
    if (!u.done()) return kDbDamaged;
    *buf = *img;
    return kDbOk;
}

// The tail after the slots is owner, secondary, the two stamps and the id; UNPACK_CONTACT reads it
// back in this order. The return value follows the same rule as in PACK_RECORD.
int32_t CVNDB_CALL PACK_CONTACT(const ContactImage* buf, uint8_t* out, size_t size, int extended, int packed) {
    (void)extended;
    (void)packed;
    if (!buf || !out) return -1;
    Packer p(out, size);
    p.u16(kPackVersion);
    p.slots(buf->slot, kContactSlotShape);
    p.i32(buf->owner);
    p.u16(buf->secondary);
    for (const Stamp& s : {buf->created, buf->modified}) {
        p.i32(s.day);
        p.i32(s.user);
    }
    p.i32(buf->id);
    return p.ok() ? static_cast<int32_t>(p.size()) : -1;
}

// Follows UNPACK_RECORD: the scratch image is cleared, filled and copied to buf only when done()
// holds.
int CVNDB_CALL UNPACK_CONTACT(ContactImage* buf, const uint8_t* in, size_t len, int flag) {
    (void)flag;
    if (!buf || !in) return kDbBadArgument;
    auto img = std::make_unique<ContactImage>();
    CLEAR_CONTACTBUFFER(img.get());
    Unpacker u(in, len);
    if (u.u16() != kPackVersion) return kDbBadFile;
    if (!u.slots(img->slot, kContactSlotShape)) return kDbDamaged;
    img->owner = u.i32();
    img->secondary = u.u16();
    img->created = {u.i32(), u.i32()};
    img->modified = {u.i32(), u.i32()};
    img->id = u.i32();
    if (!u.done()) return kDbDamaged;
    *buf = *img;
    return kDbOk;
}

uint32_t CVNDB_CALL LOOKUP_KEYWORD(HDB h, KeywordImage* buf, const KeywordImage* key, int index) {
    return FIND_KEYWORD(h, buf, key, index);
}

int CVNDB_CALL SEEK_KEYWORD(HDB h, KeywordImage* buf, uint32_t id, int index) {
    // A negative index is refused here and does not reach READ_KEYWORD.
    if (index < 0) return kDbBadArgument;
    return READ_KEYWORD(h, buf, id, index);
}

uint32_t CVNDB_CALL NEXTID_KEYWORD(HDB h, int index, int forward) {
    // The caller wants only the id, so the keyword found goes into a scratch image that is dropped
    // on return.
    auto k = std::make_unique<KeywordImage>();
    return FIND_NEXTKEYWORD(h, k.get(), index, forward);
}

int CVNDB_CALL DEL_DB(const char* path) {
    if (!path || !*path) return kDbBadArgument;
    RemoveDatabaseFiles(BaseOf(path));
    // Success is judged by what is left, not by what was removed, so a path with no database also
    // gives kDbOk.
    return DB_EXISTS(path) ? kDbIo : kDbOk;
}

// Returns 1 on success and 0 on failure, unlike the calls that return kDb codes. The source's set
// file supplies the password, description and level for CREATE_DB, which also receives the source
// path.
int CVNDB_CALL CLONE_DB(const char* target, const char* source) {
    if (!target || !source) return 0;
    std::string from = BaseOf(source);
    store::StoreEnv env;
    ApplySettings(env);
    SetFile sf;
    if (ReadSetFile(env, from + ".CVN", sf) != kDbOk) return 0;
    HDB db = CREATE_DB(target, sf.password.c_str(), sf.header.description, source, sf.header.config.level, 0);
    // The plain password is needed only for CREATE_DB, so it is overwritten before the result is
    // even looked at.
    std::fill(sf.password.begin(), sf.password.end(), '\0');
    std::memset(sf.header.password, 0, sizeof sf.header.password);
    if (!db) return 0;
    // The clone keeps the restricted password too.
    DbHeader* hdr = LOCK_DBHEADER(db);
    std::memcpy(hdr->restricted, sf.header.restricted, sizeof hdr->restricted);
    hdr->restricted_length = sf.header.restricted_length;
    std::memset(sf.header.restricted, 0, sizeof sf.header.restricted);
    int e = WRITE_DBHEADER(db, 1);
    // The handle is closed before the write result is tested, so a failed header write does not
    // leave it open.
    CLOSE_DB(db);
    return e == kDbOk ? 1 : 0;
}

// Works by renaming in three steps: target to target~OLD, replacement to target, then removal of
// ~OLD. With T and R, T's files become T~OLD's and R's become T's, so afterwards R no longer
// exists under its own name. A target without files is fine, since missing files are skipped.
// Returns 1 or 0.
int CVNDB_CALL REPLACE_DB(const char* target, const char* replacement) {
    if (!target || !*target || !replacement || !*replacement) return 0;
    const std::string to = BaseOf(target), from = BaseOf(replacement), old = to + "~OLD";
    std::string a = to, b = from;
    // The upper-case copies serve only to notice that both names mean the same base in different
    // case; the renames use the names as given.
    store::StoreAsciiUpper(a);
    store::StoreAsciiUpper(b);
    if (!FileExists(from + ".CVN") || a == b) return 0;
    std::vector<std::string> files(std::begin(kDataFiles), std::end(kDataFiles));
    // The lock and journal files travel with the data files, so neither is left beside data it
    // does not belong to.
    files.push_back(kLockFile);
    files.push_back(kJournalFile);
    auto move = [](const std::string& a, const std::string& b) {
        std::error_code ec;
        std::filesystem::rename(a, b, ec);
        return !ec;
    };
    // Moves every present file of base a to base b; on a failure the moved
    // ones go back and false is returned.
    auto moveAll = [&](const std::string& a, const std::string& b) {
        // Pointers into files remain valid because that vector no longer changes once the lambda
        // runs.
        std::vector<const std::string*> moved;
        for (const std::string& x : files) {
            if (!FileExists(a + x)) continue;
            if (!move(a + x, b + x)) {
                for (const std::string* m : moved) move(b + *m, a + *m);
                return false;
            }
            moved.push_back(&x);
        }
        return true;
    };
    // Remains of an earlier ~OLD set would otherwise mix with the files moved there now.
    RemoveDatabaseFiles(old);
    if (!moveAll(to, old)) return 0;
    // On failure moveAll has already returned the replacement's files to their own base, which
    // frees the target names for the old set.
    if (!moveAll(from, to)) {
        moveAll(old, to);
        return 0;
    }
    RemoveDatabaseFiles(old);
    return 1;
}

int CVNDB_CALL COLLATE_CHARS(int a, int b) {
    // Only the low byte of each argument is used, and a code of 0 becomes an empty string.
    char x[2] = {static_cast<char>(a), 0}, y[2] = {static_cast<char>(b), 0};
    return COLLATE_STRINGS(x, y);
}

// Changes the day of the modification stamp and leaves its user as it was. The full image is built
// first because write_extras takes the complete extras and slots, not a single field.
int CVNDB_CALL STAMP_RECORD(HDB h, uint32_t addr, int32_t day) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!addr) return db.done(kDbBadArgument);
    auto img = std::make_unique<RecordImage>();
    store::StoreCardRecord r;
    if (store::Result e = db->cards->read(r, addr)) return db.done(e);
    if (int e = db->to_image(addr, r, *img)) return db.done(e);
    img->modified.day = day;
    return db.done(db->write_extras(kRecordExtras, addr, CvnDatabase::extras_of_image(*img), img->slot));
}

}  // extern "C"

namespace {

// Longest text of each stored slot in a level-0 database; 0 for slots
// that level 0 does not have, -1 for day numbers (kept).
constexpr int16_t kRecordLevel0[kRecordSlots] = {38, 30, 30, 30, 30, 10, 22, 22, 22, 30, 42, 30, 30, 10, 23,
                                                 23, 23, 23, 23, 23, 36, 36, 36, 36, 76};
constexpr int16_t kContactLevel0[kContactSlots] = {9, 22, 18, 18, 18, 18, 22, 22, 12, -1, -1, -1, -1};

// Cuts by zeroing from the allowed width to the end of the slot: with width 10, a text of 14
// characters keeps its first 10. A text of exactly the width is left alone.
void fit(char (*slot)[kSlotSize], const int16_t* widths, int slots) {
    for (int s = 0; s < slots; ++s) {
        // Day numbers are binary, so measuring them as text would make no sense.
        if (widths[s] < 0) continue;
        // Table entries without a written value are 0 by the language rules, so record slots from
        // 25 on are cleared here.
        if (widths[s] == 0) {
            std::memset(slot[s], 0, kSlotSize);
            continue;
        }
        size_t n = strnlen(slot[s], kSlotSize);
        if (n > static_cast<size_t>(widths[s])) std::memset(slot[s] + widths[s], 0, kSlotSize - static_cast<size_t>(widths[s]));
    }
}

}  // namespace

extern "C" {

// Only the slots are shortened; tag, notepad, stamps and the other numbers of the image stay. Null
// is ignored.
void CVNDB_CALL DOWNGRADE_RECORD(RecordImage* buf) {
    if (buf) fit(buf->slot, kRecordLevel0, kRecordSlots);
}

void CVNDB_CALL DOWNGRADE_CONTACT(ContactImage* buf) {
    if (buf) fit(buf->slot, kContactLevel0, kContactSlots);
}

}  // extern "C"
