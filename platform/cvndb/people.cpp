// Contacts and keywords of the engine, over the store's contact and
// keyword stores. A change to a record's contacts or keywords is refused
// while another handle holds the record's lock.
#include <cstring>
#include <memory>
#include <string>

#include "platform/cvndb.h"
#include "platform/cvndb/database.h"

namespace {

bool have_contacts(HDB db) { return db && db->contacts; }
bool have_keywords(HDB db) { return db && db->keywords; }

// Runs change while the owning record is not held by another handle.
template <class F>
int under_record(HDB db, uint32_t record, F change) {
    if (db->read_only) return db->fail(kDbReadOnly);
    bool taken;
    if (!db->hold(record, &taken)) return db->fail(kDbHeldByOther);
    int e = change();
    if (taken) db->drop(record);
    return db->fail(e);
}

void to_keyword(uint32_t id, const store::StoreKeywordRecord& k, KeywordImage& img) {
    std::memset(&img, 0, sizeof img);
    img.owner = static_cast<int32_t>(k.owner);
    std::memcpy(img.text, k.keyword.data(), std::min<size_t>(k.keyword.size(), 16));
    img.id = id;
}

bool from_keyword(const KeywordImage& img, store::StoreKeywordRecord& k) {
    k.owner = static_cast<uint32_t>(img.owner);
    k.keyword.assign(img.text, strnlen(img.text, sizeof img.text));
    return k.keyword.size() <= store::kKeywordMaxText;
}

uint32_t give_keyword(HDB db, uint32_t id, const store::StoreKeywordRecord& k, KeywordImage* buf) {
    if (!id) {
        int e = of_store(db->keywords->last_error());
        db->fail(e ? e : kDbNotFound);
        return 0;
    }
    to_keyword(id, k, *buf);
    db->fail(kDbOk);
    return id;
}

}  // namespace

extern "C" {

// --- contacts ------------------------------------------------------------------

uint32_t CVNDB_CALL FIRST_RECORDCONTACT(HDB db, ContactImage* buf, uint32_t record) {
    if (!have_contacts(db) || !buf || !record) return 0;
    store::StoreContactRecord c;
    return db->give_contact(db->contacts->first_of(c, record), c, buf);
}

uint32_t CVNDB_CALL NEXT_RECORDCONTACT(HDB db, ContactImage* buf, uint32_t record, int direction) {
    if (!have_contacts(db) || !buf || !record || !buf->address) return 0;
    store::StoreContactRecord c;
    bool on = false;
    // Stand on the buffer's contact again: other calls may have moved the
    // index since.
    if (db->contacts->read_at(c, buf->address, 0, &on) || !on) {
        db->fail(kDbNotFound);
        return 0;
    }
    return db->give_contact(db->contacts->next_of(c, record, direction != 0), c, buf);
}

uint32_t CVNDB_CALL READ_PRIMARYCONTACT(HDB db, ContactImage* buf, uint32_t record) {
    return FIRST_RECORDCONTACT(db, buf, record);
}

uint32_t CVNDB_CALL ADD_CONTACT(HDB db, ContactImage* buf) {
    if (!have_contacts(db) || !db->cards || !buf || buf->owner <= 0) return 0;
    uint32_t owner = static_cast<uint32_t>(buf->owner);
    store::StoreCardRecord r;
    if (db->cards->read(r, owner)) {
        db->fail(kDbNotFound);
        return 0;
    }
    uint32_t a = 0;
    under_record(db, owner, [&] {
        store::StoreContactRecord c;
        CvnDatabase::from_contact(*buf, c);
        a = db->contacts->add(c);
        if (!a) return of_store(db->contacts->last_error());
        Extras x;
        x.created = buf->created;
        x.modified = buf->modified;
        if (int e = db->write_extras(kContactExtras, a, x, buf->slot)) {
            db->contacts->remove(a);
            a = 0;
            return e;
        }
        return static_cast<int>(kDbOk);
    });
    if (a) {
        buf->address = a;
        buf->id = static_cast<int32_t>(a);
    }
    return a;
}

int CVNDB_CALL WRITE_CONTACT(HDB db, uint32_t addr, ContactImage* buf) {
    if (!have_contacts(db) || !buf || !addr) return kDbBadArgument;
    store::StoreContactRecord old;
    if (int e = db->contacts->read(old, addr)) return db->fail(of_store(e));
    if (buf->owner != static_cast<int32_t>(old.owner)) return db->fail(kDbBadArgument);
    return under_record(db, old.owner, [&] {
        store::StoreContactRecord c;
        CvnDatabase::from_contact(*buf, c);
        if (int e = db->contacts->update(addr, c)) return of_store(e);
        Extras x;
        x.created = buf->created;
        x.modified = buf->modified;
        return db->write_extras(kContactExtras, addr, x, buf->slot);
    });
}

int CVNDB_CALL DEL_CONTACT(HDB db, uint32_t addr) {
    if (!have_contacts(db) || !addr) return kDbBadArgument;
    store::StoreContactRecord old;
    if (int e = db->contacts->read(old, addr)) return db->fail(of_store(e));
    return under_record(db, old.owner, [&] {
        if (int e = db->contacts->remove(addr)) return of_store(e);
        return db->drop_extras(kContactExtras, addr);
    });
}

int CVNDB_CALL DEL_RECORDCONTACTS(HDB db, uint32_t record) {
    if (!db || !db->cards || !record) return kDbBadArgument;
    if (!db->contacts) return kDbOk;
    return under_record(db, record, [&] {
        for (uint32_t guard = db->contacts->count() + 1; guard; --guard) {
            store::StoreContactRecord c;
            uint32_t a = db->contacts->first_of(c, record);
            if (!a) {
                int e = db->contacts->last_error();
                return e == store::kStoreNotFound ? static_cast<int>(kDbOk) : of_store(e);
            }
            if (int e = db->contacts->remove(a)) return of_store(e);
            if (int e = db->drop_extras(kContactExtras, a)) return e;
        }
        return static_cast<int>(kDbDamaged);
    });
}

uint32_t CVNDB_CALL COUNT_CONTACTS(HDB db) { return have_contacts(db) ? db->contacts->count() : 0; }

uint32_t CVNDB_CALL FIRST_CONTACT(HDB db, ContactImage* buf) {
    if (!have_contacts(db) || !buf) return 0;
    store::StoreContactRecord c;
    return db->give_contact(db->contacts->first_in_list(c), c, buf);
}

uint32_t CVNDB_CALL NEXT_CONTACT(HDB db, ContactImage* buf, uint32_t current, int direction) {
    if (!have_contacts(db) || !buf || !current) return 0;
    store::StoreContactRecord c;
    uint32_t from = current;
    uint32_t a = db->contacts->next_in_list(c, from, direction != 0);
    if (a == from) return 0;
    return db->give_contact(a, c, buf);
}

int CVNDB_CALL READ_CONTACT(HDB db, ContactImage* buf, uint32_t addr, int index) {
    if (!have_contacts(db) || !buf || !addr || index >= store::kContactIndexes) return kDbBadArgument;
    store::StoreContactRecord c;
    int e = index < 0 ? db->contacts->read(c, addr) : db->contacts->read_at(c, addr, index);
    if (e) return db->fail(of_store(e));
    if (index >= 0) db->contact_at = addr;
    return db->fail(db->to_contact(addr, c, *buf));
}

int CVNDB_CALL GET_CONTACT(HDB db, ContactImage* buf, uint32_t addr) { return READ_CONTACT(db, buf, addr, -1); }

int CVNDB_CALL SEEK_CONTACT(HDB db, ContactImage* buf, uint32_t addr, int index) {
    if (index < 0) return kDbBadArgument;
    return READ_CONTACT(db, buf, addr, index);
}

uint32_t CVNDB_CALL FIND_CONTACT(HDB db, ContactImage* buf, const void* key, int index) {
    if (!have_contacts(db) || !buf || !key || index < 0 || index >= store::kContactIndexes) return 0;
    store::StoreContactRecord c;
    uint32_t a;
    if (index == 0) {
        int32_t owner;
        std::memcpy(&owner, key, 4);
        uint8_t k[store::kContactOwnerKeySize];
        store::StoreContactOwnerKey(static_cast<uint32_t>(owner), 0, k);
        a = db->contacts->find(c, k, sizeof k, 0);
    } else if (index <= 4) {
        a = db->contacts->find_text(c, static_cast<const char*>(key), index);
    } else {
        int32_t v;
        std::memcpy(&v, key, 4);
        a = db->contacts->find_number(c, v, index);
    }
    return db->contact_at = db->give_contact(a, c, buf);
}

uint32_t CVNDB_CALL FIND_NEXTCONTACT(HDB db, ContactImage* buf, int index, int forward) {
    if (!have_contacts(db) || !buf) return 0;
    store::StoreContactRecord c;
    uint32_t a = db->give_contact(db->contacts->step(c, index, forward != 0), c, buf);
    if (a) db->contact_at = a;
    return a;
}

uint32_t CVNDB_CALL CONTACT_ADDRESS(HDB db, int32_t id) {
    if (!have_contacts(db) || id <= 0) return 0;
    store::StoreContactRecord c;
    return db->contacts->read(c, static_cast<uint32_t>(id)) ? 0 : static_cast<uint32_t>(id);
}

int32_t CVNDB_CALL CONTACT_ID(HDB db, uint32_t addr) {
    if (!have_contacts(db) || !addr) return 0;
    store::StoreContactRecord c;
    return db->contacts->read(c, addr) ? 0 : static_cast<int32_t>(addr);
}

void CVNDB_CALL CLEAR_CONTACTBUFFER(ContactImage* buf) {
    if (buf) std::memset(buf, 0, sizeof *buf);
}

void CVNDB_CALL COPY_CONTACTBUFFER(ContactImage* to, const ContactImage* from) {
    if (to && from && to != from) std::memcpy(to, from, sizeof *to);
}

void CVNDB_CALL FREE_CONTACTBUFFER(ContactImage* buf) { (void)buf; }

void CVNDB_CALL LOCK_CONTACTBUFFER(ContactImage* buf, char* slots[kContactSlots]) {
    if (!buf || !slots) return;
    for (int s = 0; s < kContactSlots; ++s) {
        buf->slot[s][kSlotSize - 1] = 0;
        slots[s] = buf->slot[s];
    }
}

void CVNDB_CALL UNLOCK_CONTACTBUFFER(ContactImage* buf) { (void)buf; }

int CVNDB_CALL PUT_CONTACTFIELD(ContactImage* buf, int slot, const char* text) {
    bool date = (slot >= store::StoreContactRecord::kTexts && slot < kStoredContactSlots) || slot >= kFirstContactExtraDate;
    if (!buf || !text || slot < 0 || slot >= kContactSlots || date) return kDbBadArgument;
    size_t n = std::strlen(text);
    if (n >= kSlotSize) return kDbTooLong;
    put_slot(buf->slot[slot], std::string(text, n));
    return kDbOk;
}

// --- keywords ------------------------------------------------------------------

uint32_t CVNDB_CALL FIND_RECORDKEYWORD(HDB db, uint32_t record, const char* text) {
    if (!have_keywords(db) || !record || !text || std::strlen(text) > store::kKeywordMaxText) return 0;
    store::StoreKeywordRecord key{record, text}, got;
    uint32_t id = db->keywords->find(got, key, 0);
    if (!id || got.owner != record || got.keyword != text) {
        db->fail(kDbNotFound);
        return 0;
    }
    db->fail(kDbOk);
    return id;
}

uint32_t CVNDB_CALL ADD_KEYWORD(HDB db, KeywordImage* buf) {
    if (!have_keywords(db) || !db->cards || !buf || buf->owner <= 0) return 0;
    store::StoreKeywordRecord k;
    if (!from_keyword(*buf, k) || k.keyword.empty()) {
        db->fail(kDbTooLong);
        return 0;
    }
    store::StoreCardRecord r;
    if (db->cards->read(r, k.owner)) {
        db->fail(kDbNotFound);
        return 0;
    }
    uint32_t id = 0;
    under_record(db, k.owner, [&] {
        id = db->keywords->add(k);
        return id ? static_cast<int>(kDbOk) : of_store(db->keywords->last_error());
    });
    if (id) buf->id = id;
    return id;
}

int CVNDB_CALL WRITE_KEYWORD(HDB db, uint32_t id, KeywordImage* buf) {
    if (!have_keywords(db) || !buf || !id) return kDbBadArgument;
    store::StoreKeywordRecord old, k;
    if (int e = db->keywords->read(old, id)) return db->fail(of_store(e));
    if (!from_keyword(*buf, k) || k.keyword.empty()) return db->fail(kDbTooLong);
    if (k.owner != old.owner) return db->fail(kDbBadArgument);
    return under_record(db, old.owner, [&] { return of_store(db->keywords->update(id, k)); });
}

int CVNDB_CALL DEL_KEYWORD(HDB db, uint32_t id) {
    if (!have_keywords(db) || !id) return kDbBadArgument;
    store::StoreKeywordRecord old;
    if (int e = db->keywords->read(old, id)) return db->fail(of_store(e));
    return under_record(db, old.owner, [&] { return of_store(db->keywords->remove(id)); });
}

int CVNDB_CALL DEL_RECORDKEYWORDS(HDB db, uint32_t record) {
    if (!db || !db->cards || !record) return kDbBadArgument;
    if (!db->keywords) return kDbOk;
    return under_record(db, record, [&] { return of_store(db->keywords->remove_all_of(record)); });
}

uint32_t CVNDB_CALL FIRST_RECORDKEYWORD(HDB db, KeywordImage* buf, uint32_t record) {
    if (!have_keywords(db) || !buf || !record) return 0;
    store::StoreKeywordRecord k;
    return give_keyword(db, db->keywords->first_of(k, record), k, buf);
}

uint32_t CVNDB_CALL NEXT_RECORDKEYWORD(HDB db, KeywordImage* buf, uint32_t record, int direction) {
    if (!have_keywords(db) || !buf || !record || !buf->id) return 0;
    store::StoreKeywordRecord k;
    bool on = false;
    if (db->keywords->read_at(k, buf->id, 0, &on) || !on) {
        db->fail(kDbNotFound);
        return 0;
    }
    return give_keyword(db, db->keywords->next_of(k, record, direction != 0), k, buf);
}

uint32_t CVNDB_CALL FIRST_KEYWORD(HDB db, KeywordImage* buf) {
    if (!have_keywords(db) || !buf) return 0;
    store::StoreKeywordRecord k;
    return give_keyword(db, db->keywords->first_in_list(k), k, buf);
}

uint32_t CVNDB_CALL NEXT_KEYWORD(HDB db, KeywordImage* buf, uint32_t current, int direction) {
    if (!have_keywords(db) || !buf || !current) return 0;
    store::StoreKeywordRecord k;
    uint32_t from = current;
    uint32_t id = db->keywords->next_in_list(k, from, direction != 0);
    if (id == from) return 0;
    return give_keyword(db, id, k, buf);
}

uint32_t CVNDB_CALL FIND_KEYWORD(HDB db, KeywordImage* buf, const KeywordImage* key, int index) {
    if (!have_keywords(db) || !buf || !key || (index != 0 && index != 1)) return 0;
    store::StoreKeywordRecord k, got;
    if (!from_keyword(*key, k)) return 0;
    return give_keyword(db, db->keywords->find(got, k, index), got, buf);
}

uint32_t CVNDB_CALL FIND_NEXTKEYWORD(HDB db, KeywordImage* buf, int index, int forward) {
    if (!have_keywords(db) || !buf) return 0;
    store::StoreKeywordRecord k;
    return give_keyword(db, db->keywords->step(k, index, forward != 0), k, buf);
}

int CVNDB_CALL READ_KEYWORD(HDB db, KeywordImage* buf, uint32_t id, int index) {
    if (!have_keywords(db) || !buf || !id || index > 1) return kDbBadArgument;
    store::StoreKeywordRecord k;
    int e = index < 0 ? db->keywords->read(k, id) : db->keywords->read_at(k, id, index);
    if (e) return db->fail(of_store(e));
    to_keyword(id, k, *buf);
    return db->fail(kDbOk);
}

uint32_t CVNDB_CALL COUNT_KEYWORDS(HDB db) { return have_keywords(db) ? db->keywords->count() : 0; }

}  // extern "C"
