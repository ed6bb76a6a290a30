// Contacts and keywords of the engine, over the store's contact and
// keyword stores. A change to a record's contacts or keywords is refused
// while another handle holds the record's lock.
#include <cstring>
#include <memory>
#include <string>

#include "platform/cvndb.h"
#include "platform/cvndb/database.h"
#include "platform/cvndb/handles.h"

using namespace cvndb;

namespace {

// Runs change while the owning record is not held by another handle.
template <class F>
int under_record(CvnDatabase& d, uint32_t record, F change) {
    // hold tells through taken whether this call took the lock. Only then is it dropped below, so
    // a lock the handle had before the call is still held after it.
    bool taken;
    if (!d.hold(record, &taken)) return d.fail(kDbHeldByOther);
    // The result is kept while the lock is given up and goes to fail last, so the code recorded
    // for the call is the one the change produced.
    int e = change();
    if (taken) d.drop(record);
    return d.fail(e);
}

// The whole image is zeroed before the copy, so the bytes after a short keyword are zero: "KEY"
// fills three characters and leaves the rest of text at 0. At most 16 characters are copied.
void to_keyword(uint32_t id, const store::StoreKeywordRecord& k, KeywordImage& img) {
    std::memset(&img, 0, sizeof img);
    img.owner = static_cast<int32_t>(k.owner);
    std::memcpy(img.text, k.keyword.data(), std::min<size_t>(k.keyword.size(), 16));
    img.id = id;
}

// strnlen stops at the end of the text field, so an image without a terminator is not read past
// it. The answer is false for a text over kKeywordMaxText, though k is filled even then. An empty
// keyword passes; ADD_KEYWORD and WRITE_KEYWORD refuse it themselves.
bool from_keyword(const KeywordImage& img, store::StoreKeywordRecord& k) {
    k.owner = static_cast<uint32_t>(img.owner);
    k.keyword.assign(img.text, strnlen(img.text, sizeof img.text));
    return k.keyword.size() <= store::kKeywordMaxText;
}

// Common ending of the keyword reads that answer an id. A store error goes to fail and gives 0
// with *buf untouched; otherwise the image is filled and the id returned. The callers have checked
// buf for null.
uint32_t give_keyword(CvnDatabase& d, store::Result found, uint32_t id, const store::StoreKeywordRecord& k,
                      KeywordImage* buf) {
    if (found) {
        d.fail(found);
        return 0;
    }
    to_keyword(id, k, *buf);
    d.fail(kDbOk);
    return id;
}

}  // namespace

extern "C" {

// --- contacts ------------------------------------------------------------------

uint32_t CVNDB_CALL FIRST_RECORDCONTACT(HDB h, ContactImage* buf, uint32_t record) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->contacts || !buf || !record) return 0;
    store::StoreContactRecord c;
    uint32_t a = 0;
    store::Result r = db->contacts->first_of(c, record, a);
    return db->give_contact(r, a, c, buf);
}

// The walk keeps its place in the caller's buffer: buf->address must still be the contact an
// earlier read put there, and 0 is refused. A nonzero direction is passed to the store as true.
uint32_t CVNDB_CALL NEXT_RECORDCONTACT(HDB h, ContactImage* buf, uint32_t record, int direction) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->contacts || !buf || !record || !buf->address) return 0;
    store::StoreContactRecord c;
    bool on = false;
    // Stand on the buffer's contact again: other calls may have moved the
    // index since.
    if (db->contacts->read_at(c, buf->address, 0, &on) || !on) {
        // Without a place in index 0 there is no neighbour to step to, so the walk ends with
        // kDbNotFound rather than going on from wherever the index stands.
        db->fail(kDbNotFound);
        return 0;
    }
    uint32_t a = 0;
    store::Result r = db->contacts->next_of(c, record, direction != 0, a);
    return db->give_contact(r, a, c, buf);
}

// No mark is stored for a primary contact: it is whichever one comes first for the record.
uint32_t CVNDB_CALL READ_PRIMARYCONTACT(HDB h, ContactImage* buf, uint32_t record) {
    return FIRST_RECORDCONTACT(h, buf, record);
}

// Adds the contact and its extras under the owner's lock. The local a doubles as the success flag:
// it is nonzero after the change just when both were stored, and then becomes the answer.
uint32_t CVNDB_CALL ADD_CONTACT(HDB h, ContactImage* buf) {
    DbCall db(h, DbCall::kWrites);
    if (!db || !db->contacts || !buf || buf->owner <= 0) return 0;
    uint32_t owner = static_cast<uint32_t>(buf->owner);
    store::StoreCardRecord r;
    // The card is read merely to prove that the owner exists; without this a contact could be
    // stored under an address that holds no card.
    if (db->cards->read(r, owner)) {
        db->fail(kDbNotFound);
        return 0;
    }
    uint32_t a = 0;
    // The returned code can be dropped because under_record has passed it to fail. If another
    // handle holds the record the lambda does not run, and a is still 0.
    under_record(*db, owner, [&] {
        store::StoreContactRecord c;
        CvnDatabase::from_contact(*buf, c);
        if (store::Result e = db->contacts->add(c, a)) return DbErrorOf(e);
        Extras x;
        x.created = buf->created;
        x.modified = buf->modified;
        if (int e = db->write_extras(kContactExtras, a, x, buf->slot)) {
            (void)db->contacts->remove(a);
            // The contact has just been taken out again, so its address must not reach the caller.
            // Zero here makes the code below leave the buffer alone and answer 0.
            a = 0;
            return e;
        }
        // The cast gives this return the type int like the others; a lambda without a declared
        // return type needs them all to agree.
        return static_cast<int>(kDbOk);
    });
    if (a) {
        // Address and id are the same number, which CONTACT_ADDRESS and CONTACT_ID rely on.
        buf->address = a;
        buf->id = static_cast<int32_t>(a);
    }
    return a;
}

int CVNDB_CALL WRITE_CONTACT(HDB h, uint32_t addr, ContactImage* buf) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!db->contacts || !buf || !addr) return db->fail(kDbBadArgument);
    store::StoreContactRecord old;
    if (store::Result e = db->contacts->read(old, addr)) return db->fail(e);
    // A contact cannot be moved to another card by a write. The lock taken below is that of the
    // stored owner, so a different owner in the image would change a record whose lock was not
    // asked for.
    if (buf->owner != static_cast<int32_t>(old.owner)) return db->fail(kDbBadArgument);
    return under_record(*db, old.owner, [&] {
        store::StoreContactRecord c;
        CvnDatabase::from_contact(*buf, c);
        if (store::Result e = db->contacts->update(addr, c)) return DbErrorOf(e);
        Extras x;
        x.created = buf->created;
        x.modified = buf->modified;
        return db->write_extras(kContactExtras, addr, x, buf->slot);
    });
}

int CVNDB_CALL DEL_CONTACT(HDB h, uint32_t addr) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!db->contacts || !addr) return db->fail(kDbBadArgument);
    store::StoreContactRecord old;
    // The stored contact is read first because the caller gives just an address, and the lock to
    // take is that of its owner.
    if (store::Result e = db->contacts->read(old, addr)) return db->fail(e);
    return under_record(*db, old.owner, [&] {
        // The extras go after the contact: if the removal fails, they are still there for the
        // contact that stayed.
        if (store::Result e = db->contacts->remove(addr)) return DbErrorOf(e);
        return db->drop_extras(kContactExtras, addr);
    });
}

int CVNDB_CALL DEL_RECORDCONTACTS(HDB h, uint32_t record) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!record) return db->fail(kDbBadArgument);
    return under_record(*db, record, [&] { return db->delete_contacts_of(record); });
}

uint32_t CVNDB_CALL COUNT_CONTACTS(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    uint32_t n = 0;
    // A failed call and an empty store cannot be told apart by the answer: a refused handle or a
    // database without a contact store gives 0 too.
    if (db && db->contacts) (void)db->contacts->count(n);
    return n;
}

uint32_t CVNDB_CALL FIRST_CONTACT(HDB h, ContactImage* buf) {
    // kEither admits a rebuild handle as well, so the contacts can be walked in list order while
    // INDEX_CONTACT is still filling their index.
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    if (!db || !db->contacts || !buf) return 0;
    store::StoreContactRecord c;
    uint32_t a = 0;
    store::Result r = db->contacts->first_in_list(c, a);
    return db->give_contact(r, a, c, buf);
}

uint32_t CVNDB_CALL NEXT_CONTACT(HDB h, ContactImage* buf, uint32_t current, int direction) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    if (!db || !db->contacts || !buf || !current) return 0;
    store::StoreContactRecord c;
    uint32_t a = 0;
    store::Result r = db->contacts->next_in_list(c, current, direction != 0, a);
    // The store answering the same address without an error means there is nothing further that
    // way. Passing it on would make a caller's loop repeat the last contact for ever.
    if (!r && a == current) return 0;
    return db->give_contact(r, a, c, buf);
}

int CVNDB_CALL READ_CONTACT(HDB h, ContactImage* buf, uint32_t addr, int index) {
    DbCall db(h, DbCall::kReads);
    if (!db) return db.refusal();
    if (!db->contacts || !buf || !addr || index >= store::kContactIndexes) return db->fail(kDbBadArgument);
    store::StoreContactRecord c;
    // A negative index reads by address alone. Index 0 and up goes through read_at, which also
    // places the store on that contact in the index, and contact_at is then updated below.
    store::Result e = index < 0 ? db->contacts->read(c, addr) : db->contacts->read_at(c, addr, index);
    if (e) return db->fail(e);
    if (index >= 0) db->contact_at = addr;
    return db->fail(db->to_contact(addr, c, *buf));
}

int CVNDB_CALL GET_CONTACT(HDB h, ContactImage* buf, uint32_t addr) { return READ_CONTACT(h, buf, addr, -1); }

int CVNDB_CALL SEEK_CONTACT(HDB h, ContactImage* buf, uint32_t addr, int index) {
    // READ_CONTACT takes a negative index as a plain read, which would succeed without seeking
    // anything, so it is refused before the call.
    if (index < 0) return kDbBadArgument;
    return READ_CONTACT(h, buf, addr, index);
}

uint32_t CVNDB_CALL FIND_CONTACT(HDB h, ContactImage* buf, const void* key, int index) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->contacts || !buf || !key || index < 0 || index >= store::kContactIndexes) return 0;
    store::StoreContactRecord c;
    uint32_t a = 0;
    store::Result r;
    // The index decides what key points to: a 32-bit owner for 0, a terminated string for 1 to 4,
    // a 32-bit number from 5 up. A caller passing the wrong kind has its bytes misread, as nothing
    // here can check it.
    if (index == 0) {
        int32_t owner;
        // Copied rather than read through a cast pointer, since key may have any alignment.
        std::memcpy(&owner, key, 4);
        uint8_t k[store::kContactOwnerKeySize];
        // The index key is a pair of owner and contact number. The caller supplies just the owner,
        // so the search uses number 0 for the second half.
        store::StoreContactOwnerKey(static_cast<uint32_t>(owner), 0, k);
        r = db->contacts->find(c, k, sizeof k, 0, a);
    } else if (index <= 4) {
        r = db->contacts->find_text(c, static_cast<const char*>(key), index, a);
    } else {
        int32_t v;
        std::memcpy(&v, key, 4);
        r = db->contacts->find_number(c, v, index, a);
    }
    // A failed search sets contact_at to 0, whereas a failed FIND_NEXTCONTACT leaves it as it was.
    return db->contact_at = db->give_contact(r, a, c, buf);
}

uint32_t CVNDB_CALL FIND_NEXTCONTACT(HDB h, ContactImage* buf, int index, int forward) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->contacts || !buf) return 0;
    store::StoreContactRecord c;
    uint32_t a = 0;
    // step is given no starting address: it moves on from where an earlier FIND_CONTACT or
    // SEEK_CONTACT left the store in that index.
    store::Result r = db->contacts->step(c, index, forward != 0, a);
    if (!db->give_contact(r, a, c, buf)) return 0;
    return db->contact_at = a;
}

uint32_t CVNDB_CALL CONTACT_ADDRESS(HDB h, int32_t id) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->contacts || id <= 0) return 0;
    store::StoreContactRecord c;
    // The id is the address, so the read serves to prove that a contact is there: 57 answers 57 if
    // it can be read, and 0 if not.
    return db->contacts->read(c, static_cast<uint32_t>(id)) ? 0 : static_cast<uint32_t>(id);
}

int32_t CVNDB_CALL CONTACT_ID(HDB h, uint32_t addr) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->contacts || !addr) return 0;
    store::StoreContactRecord c;
    return db->contacts->read(c, addr) ? 0 : static_cast<int32_t>(addr);
}

void CVNDB_CALL CLEAR_CONTACTBUFFER(ContactImage* buf) {
    if (buf) std::memset(buf, 0, sizeof *buf);
}

void CVNDB_CALL COPY_CONTACTBUFFER(ContactImage* to, const ContactImage* from) {
    // Copying a buffer onto itself is skipped because memcpy does not allow overlapping ranges.
    if (to && from && to != from) std::memcpy(to, from, sizeof *to);
}

void CVNDB_CALL FREE_CONTACTBUFFER(ContactImage* buf) { (void)buf; }

// Hands out pointers into the buffer itself, not copies: what the caller writes through them
// changes the image, and they last as long as buf does.
void CVNDB_CALL LOCK_CONTACTBUFFER(ContactImage* buf, char* slots[kContactSlots]) {
    if (!buf || !slots) return;
    for (int s = 0; s < kContactSlots; ++s) {
        // A slot filled to its last byte is cut by one character here, so that each pointer leads
        // to a terminated string.
        buf->slot[s][kSlotSize - 1] = 0;
        slots[s] = buf->slot[s];
    }
}

void CVNDB_CALL UNLOCK_CONTACTBUFFER(ContactImage* buf) { (void)buf; }

int CVNDB_CALL PUT_CONTACTFIELD(ContactImage* buf, int slot, const char* text) {
    // Two ranges of slots hold dates and cannot be set from text: those between the stored texts
    // and the end of the stored slots, and those from kFirstContactExtraDate up.
    bool date = (slot >= store::StoreContactRecord::kTexts && slot < kStoredContactSlots) || slot >= kFirstContactExtraDate;
    if (!buf || !text || slot < 0 || slot >= kContactSlots || date) return kDbBadArgument;
    size_t n = std::strlen(text);
    // The terminator needs a byte too, so the longest text accepted is kSlotSize - 1 characters.
    if (n >= kSlotSize) return kDbTooLong;
    PutSlot(buf->slot[slot], std::string(text, n));
    return kDbOk;
}

// --- keywords ------------------------------------------------------------------

uint32_t CVNDB_CALL FIND_RECORDKEYWORD(HDB h, uint32_t record, const char* text) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->keywords || !record || !text || std::strlen(text) > store::kKeywordMaxText) return 0;
    store::StoreKeywordRecord key{record, text}, got;
    uint32_t id = 0;
    // find may land on another entry than the one asked for, so owner and text are compared again.
    // The comparison is exact, so "Key" does not match a stored "KEY".
    if (db->keywords->find(got, key, 0, id) || got.owner != record || got.keyword != text) {
        db->fail(kDbNotFound);
        return 0;
    }
    db->fail(kDbOk);
    return id;
}

uint32_t CVNDB_CALL ADD_KEYWORD(HDB h, KeywordImage* buf) {
    DbCall db(h, DbCall::kWrites);
    if (!db || !db->keywords || !buf || buf->owner <= 0) return 0;
    store::StoreKeywordRecord k;
    if (!from_keyword(*buf, k) || k.keyword.empty()) {
        // An empty keyword is reported with the same code as one that is too long.
        db->fail(kDbTooLong);
        return 0;
    }
    store::StoreCardRecord r;
    if (db->cards->read(r, k.owner)) {
        db->fail(kDbNotFound);
        return 0;
    }
    uint32_t id = 0;
    // The error code is recorded inside under_record; the caller learns of a refused lock from the
    // id, which is still 0 then.
    under_record(*db, k.owner, [&] { return DbErrorOf(db->keywords->add(k, id)); });
    if (id) buf->id = id;
    return id;
}

int CVNDB_CALL WRITE_KEYWORD(HDB h, uint32_t id, KeywordImage* buf) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!db->keywords || !buf || !id) return db->fail(kDbBadArgument);
    store::StoreKeywordRecord old, k;
    if (store::Result e = db->keywords->read(old, id)) return db->fail(e);
    if (!from_keyword(*buf, k) || k.keyword.empty()) return db->fail(kDbTooLong);
    // A keyword stays with its card, as a contact does: just the stored owner's lock is taken for
    // the update.
    if (k.owner != old.owner) return db->fail(kDbBadArgument);
    return under_record(*db, old.owner, [&] { return DbErrorOf(db->keywords->update(id, k)); });
}

int CVNDB_CALL DEL_KEYWORD(HDB h, uint32_t id) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!db->keywords || !id) return db->fail(kDbBadArgument);
    store::StoreKeywordRecord old;
    if (store::Result e = db->keywords->read(old, id)) return db->fail(e);
    return under_record(*db, old.owner, [&] { return DbErrorOf(db->keywords->remove(id)); });
}

int CVNDB_CALL DEL_RECORDKEYWORDS(HDB h, uint32_t record) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!record) return db->fail(kDbBadArgument);
    // A database without a keyword store has none to delete, so this counts as done. DEL_KEYWORD
    // names a single keyword and answers kDbBadArgument in that case.
    if (!db->keywords) return db->fail(kDbOk);
    return under_record(*db, record, [&] { return DbErrorOf(db->keywords->remove_all_of(record)); });
}

uint32_t CVNDB_CALL FIRST_RECORDKEYWORD(HDB h, KeywordImage* buf, uint32_t record) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->keywords || !buf || !record) return 0;
    store::StoreKeywordRecord k;
    uint32_t id = 0;
    store::Result r = db->keywords->first_of(k, record, id);
    return give_keyword(*db, r, id, k, buf);
}

uint32_t CVNDB_CALL NEXT_RECORDKEYWORD(HDB h, KeywordImage* buf, uint32_t record, int direction) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->keywords || !buf || !record || !buf->id) return 0;
    store::StoreKeywordRecord k;
    bool on = false;
    // Puts index 0 back on the buffer's keyword, as other calls may have moved it; next_of then
    // steps from there.
    if (db->keywords->read_at(k, buf->id, 0, &on) || !on) {
        db->fail(kDbNotFound);
        return 0;
    }
    uint32_t id = 0;
    store::Result r = db->keywords->next_of(k, record, direction != 0, id);
    return give_keyword(*db, r, id, k, buf);
}

uint32_t CVNDB_CALL FIRST_KEYWORD(HDB h, KeywordImage* buf) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    if (!db || !db->keywords || !buf) return 0;
    store::StoreKeywordRecord k;
    uint32_t id = 0;
    store::Result r = db->keywords->first_in_list(k, id);
    return give_keyword(*db, r, id, k, buf);
}

uint32_t CVNDB_CALL NEXT_KEYWORD(HDB h, KeywordImage* buf, uint32_t current, int direction) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    if (!db || !db->keywords || !buf || !current) return 0;
    store::StoreKeywordRecord k;
    uint32_t id = 0;
    store::Result r = db->keywords->next_in_list(k, current, direction != 0, id);
    // Same end test as in NEXT_CONTACT: getting the current id back means the list has no further
    // keyword.
    if (!r && id == current) return 0;
    return give_keyword(*db, r, id, k, buf);
}

uint32_t CVNDB_CALL FIND_KEYWORD(HDB h, KeywordImage* buf, const KeywordImage* key, int index) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->keywords || !buf || !key || (index != 0 && index != 1)) return 0;
    store::StoreKeywordRecord k, got;
    // The key is copied into k before anything is written to buf, so a caller may pass the same
    // image for both. Index 0 searches by owner and text, index 1 by text.
    if (!from_keyword(*key, k)) return 0;
    uint32_t id = 0;
    store::Result r = db->keywords->find(got, k, index, id);
    return give_keyword(*db, r, id, got, buf);
}

uint32_t CVNDB_CALL FIND_NEXTKEYWORD(HDB h, KeywordImage* buf, int index, int forward) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->keywords || !buf) return 0;
    store::StoreKeywordRecord k;
    uint32_t id = 0;
    store::Result r = db->keywords->step(k, index, forward != 0, id);
    return give_keyword(*db, r, id, k, buf);
}

int CVNDB_CALL READ_KEYWORD(HDB h, KeywordImage* buf, uint32_t id, int index) {
    DbCall db(h, DbCall::kReads);
    if (!db) return db.refusal();
    if (!db->keywords || !buf || !id || index > 1) return db->fail(kDbBadArgument);
    store::StoreKeywordRecord k;
    // Below 0 the id is read directly; 0 and 1 also place the store on the keyword in that index,
    // from where FIND_NEXTKEYWORD can go on.
    store::Result e = index < 0 ? db->keywords->read(k, id) : db->keywords->read_at(k, id, index);
    if (e) return db->fail(e);
    to_keyword(id, k, *buf);
    return db->fail(kDbOk);
}

uint32_t CVNDB_CALL COUNT_KEYWORDS(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    uint32_t n = 0;
    if (db && db->keywords) (void)db->keywords->count(n);
    return n;
}

}  // extern "C"
