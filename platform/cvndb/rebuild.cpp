// Index upkeep: the rebuild handle (set file only; each data file opened
// on its own over a freshly created index file), one entry added per call,
// and the field indexes switched on and off after a configuration change.
//
// Keys are made as the stores make them: the card store's texts 1, 6-9
// always and 14-25 by the index flags, the tag key for tagged records; the
// contact store's owner pair, four texts and four numbers; the keyword
// store's whole record and its text.
#include <cstring>
#include <memory>
#include <string>

#include "platform/cvndb.h"
#include "platform/cvndb/database.h"
#include "platform/cvndb/handles.h"
#include "platform/cvndb/headerfile.h"

using namespace cvndb;

namespace {

// The optional card index (5-16) of a field, or -1: fields 25-36 hold
// record slots 13-24.
int card_index_of_field(int field) { return field >= 25 && field <= 36 ? field - 20 : -1; }

// Replaces one index file with an empty one that has an index for each entry of types, in that
// order. The handle is local, so the file is closed again on every return and the store can open
// it afterwards.
int create_index(CvnDatabase& d, const char* ext, std::initializer_list<int> types) {
    std::string path = d.base + ext;
    // The result is not looked at: a missing index file is an ordinary case for a rebuild.
    store::os::remove_file(path);
    std::unique_ptr<store::IdxHandle> h;
    if (store::Result e = store::IdxCreate(d.env, path, d.store_key(), h)) return DbErrorOf(e);
    int i = 0;
    for (int t : types) {
        int n = -1;
        if (store::Result e = store::IdxAddIndex(*h, t, n)) return DbErrorOf(e);
        // The stores address their indexes by fixed number, so each must get the number of its
        // place in the list: the third type has to come back as 2. Any other number would send
        // keys to the wrong index.
        if (n != i++) return kDbDamaged;
    }
    return kDbOk;
}

// Fills keys with the entries the record should have and returns how many. The array needs room
// for all the text indexes plus the tag; INDEX_RECORD passes kCardIndexes entries.
size_t card_keys(const CvnDatabase& d, uint32_t addr, const store::StoreCardRecord& r, store::StoreKey* keys) {
    uint16_t flags = store::StoreSetIndexFlags(d.body1.data());
    size_t n = 0;
    for (int i = 0; i < store::kCardTextIndexes; ++i) {
        // Indexes below kCardOptionalFirst are kept for every record. An optional one has its flag
        // at its distance from the first: with optional indexes from 5 on, index 7 is kept when
        // bit 2 is set.
        if (i >= store::kCardOptionalFirst && !((flags >> (i - store::kCardOptionalFirst)) & 1)) continue;
        keys[n++] = store::StoreTextKey(i, r.text[store::kCardIndexText[static_cast<size_t>(i)]]);
    }
    // The tag key is the record's own address, and an untagged record gets no entry in that index.
    if (r.tag) keys[n++] = store::StoreIntKey(store::kCardTagIndex, static_cast<int32_t>(addr));
    return n;
}

}  // namespace

extern "C" {

// Opens no data file: the handle gets the header, the index flags and the password from the set
// file. The OPEN_ calls for the single files come later, after the matching CREATE_ call has made
// the index. Any failure answers null, and the unique_ptr frees the half-built database.
HDB CVNDB_CALL OPEN_DBREBUILD(const char* path) {
    if (!path || !*path) return nullptr;
    auto d = std::make_unique<CvnDatabase>();
    d->base = BaseOf(path);
    SetFile sf;
    if (ReadSetFile(d->env, d->base + ".CVN", sf) != kDbOk) return nullptr;
    d->hdr = sf.header;
    d->body1 = sf.body1;
    d->set_version = sf.version;
    d->set_password = std::move(sf.password);
    d->rebuild = true;
    // The record file must exist, as there is nothing to rebuild from without it. Contact and
    // keyword files are not looked for here.
    if (!FileExists(d->base + ".RDT")) return nullptr;
    return HandOutRebuild(std::move(d));
}

int CVNDB_CALL CLOSE_DBREBUILD(HDB h) { return TakeBack(h, DbKind::kRebuild) ? kDbOk : kDbBadArgument; }

int CVNDB_CALL CREATE_RECORDINDEX(HDB h) {
    DbCall db(h, DbCall::kWrites, DbKind::kRebuild);
    if (!db) return db.refusal();
    // An open card store is using the index file that would be deleted and made anew, so
    // CLOSE_RECORDFILE has to come first. The contact and keyword versions keep the same rule.
    if (db->cards) return db->fail(kDbBadArgument);
    // Seventeen text indexes, 0 to 16, then the tag index as 17. The optional ones are created
    // even when their flag is off, so the numbers after them do not shift.
    std::initializer_list<int> types = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, store::kKeyInt32};
    return db->fail(create_index(*db, ".RIX", types));
}

int CVNDB_CALL CREATE_CONTACTINDEX(HDB h) {
    DbCall db(h, DbCall::kWrites, DbKind::kRebuild);
    if (!db) return db.refusal();
    if (db->contacts) return db->fail(kDbBadArgument);
    // The order must match the keys INDEX_CONTACT builds: 0 is the owner pair, 1 to 4 are texts
    // and 5 to 8 numbers.
    return db->fail(create_index(*db, ".CIX", {store::kKeyCustom, 1, 1, 1, 1, 3, 3, 3, 3}));
}

int CVNDB_CALL CREATE_KEYWORDINDEX(HDB h) {
    DbCall db(h, DbCall::kWrites, DbKind::kRebuild);
    if (!db) return db.refusal();
    if (db->keywords) return db->fail(kDbBadArgument);
    return db->fail(create_index(*db, ".KIX", {store::kKeyCustom, store::kKeyTextNoCase}));
}

int CVNDB_CALL OPEN_RECORDFILE(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kRebuild);
    if (!db) return db.refusal();
    if (store::Result e = store::CardStore::open(db->env, db->base, db->store_key(), db->cards)) return db->fail(e);
    // The store takes its index flags from this body, so it has to be set before records are used
    // through the store.
    db->cards->set_body(db->body1.data());
    return db->fail(kDbOk);
}

int CVNDB_CALL OPEN_CONTACTFILE(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kRebuild);
    if (!db) return db.refusal();
    return db->fail(store::ContactStore::open(db->env, db->base, db->store_key(), db->contacts));
}

int CVNDB_CALL OPEN_KEYWORDFILE(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kRebuild);
    if (!db) return db.refusal();
    return db->fail(store::KeywordStore::open(db->env, db->base, db->store_key(), db->keywords));
}

int CVNDB_CALL CLOSE_RECORDFILE(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kRebuild);
    if (!db) return db.refusal();
    // Closing is what lets CREATE_RECORDINDEX run again on this handle. A file that is not open is
    // no error.
    db->cards.reset();
    return kDbOk;
}

int CVNDB_CALL CLOSE_CONTACTFILE(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kRebuild);
    if (!db) return db.refusal();
    db->contacts.reset();
    return kDbOk;
}

int CVNDB_CALL CLOSE_KEYWORDFILE(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kRebuild);
    if (!db) return db.refusal();
    db->keywords.reset();
    return kDbOk;
}

int CVNDB_CALL INDEX_RECORD(HDB h, uint32_t addr) {
    DbCall db(h, DbCall::kWrites, DbKind::kEither);
    if (!db) return db.refusal();
    if (!db->cards || !addr) return db->fail(kDbBadArgument);
    store::StoreCardRecord r;
    if (store::Result e = db->cards->read(r, addr)) return db->fail(e);
    store::StoreKey keys[store::kCardIndexes];
    // Keys are added and no old ones removed, which suits an index that was just created empty.
    size_t n = card_keys(*db, addr, r, keys);
    return db->fail(DbErrorOf(store::StoreInsertKeys(db->cards->index(), keys, n, addr)));
}

int CVNDB_CALL INDEX_CONTACT(HDB h, uint32_t addr) {
    DbCall db(h, DbCall::kWrites, DbKind::kEither);
    if (!db) return db.refusal();
    if (!db->contacts || !addr) return db->fail(kDbBadArgument);
    store::StoreContactRecord c;
    if (store::Result e = db->contacts->read(c, addr)) return db->fail(e);
    store::StoreKey keys[store::kContactIndexes];
    // The owner pair is a custom key, so its bytes, index and length are filled in by hand; the
    // text and number keys below come complete from their helpers.
    store::StoreContactOwnerKey(c.owner, c.number, keys[0].bytes);
    keys[0].index = 0;
    keys[0].length = store::kContactOwnerKeySize;
    for (int i = 1; i <= 4; ++i)
        keys[i] = store::StoreTextKey(i, c.text[store::kContactIndexText[static_cast<size_t>(i - 1)]]);
    // Indexes 5 to 8 take numbers 0 to 3, hence the shift by 5.
    for (int i = 5; i < store::kContactIndexes; ++i) keys[i] = store::StoreIntKey(i, c.numbers[static_cast<size_t>(i - 5)]);
    return db->fail(DbErrorOf(store::StoreInsertKeys(db->contacts->index(), keys, store::kContactIndexes, addr)));
}

int CVNDB_CALL INDEX_KEYWORD(HDB h, uint32_t id) {
    DbCall db(h, DbCall::kWrites, DbKind::kEither);
    if (!db) return db.refusal();
    if (!db->keywords || !id) return db->fail(kDbBadArgument);
    store::StoreKeywordRecord k;
    if (store::Result e = db->keywords->read(k, id)) return db->fail(e);
    uint8_t packed[store::StoreKeywordLayout::kSize];
    // The packed record is itself the key of index 0, so one that cannot be packed cannot be
    // indexed and is reported as damaged.
    if (store::StoreKeywordPack(k, packed)) return db->fail(kDbDamaged);
    store::StoreKey keys[2];
    keys[0].index = 0;
    std::memcpy(keys[0].bytes, packed, sizeof packed);
    keys[0].length = static_cast<int>(sizeof packed);
    keys[1] = store::StoreTextKey(1, k.keyword);
    return db->fail(DbErrorOf(store::StoreInsertKeys(db->keywords->index(), keys, 2, id)));
}

// --- field indexes ----------------------------------------------------------------

int CVNDB_CALL SET_RECORDFIELDINDEX(HDB h, int field, uint32_t attributes) {
    // Opened for reading because just the header in memory changes here; the set file is not
    // written by this call.
    DbCall db(h, DbCall::kReads);
    if (!db) return db.refusal();
    if (field < 0 || field >= kFields) return db->fail(kDbBadArgument);
    // Bytes 77-80 of the FieldDef: 0x1000 of the low word is "indexed".
    bool on = (attributes & 0x1000u) != 0;
    uint8_t& opt = db->hdr.config.fields[field].options;
    opt = static_cast<uint8_t>(on ? (opt | kFieldIndexed) : (opt & ~kFieldIndexed));
    // card_keys reads the flags from body1, so the body must follow each change of the options or
    // new keys would still be made by the old setting.
    IndexFlagsBody(db->hdr, db->body1);
    return db->fail(kDbOk);
}

// Removes a single entry per call, the first in the field's index, so emptying an index takes
// repeated calls until one answers an error. Field 25 is index 5, field 36 index 16.
int CVNDB_CALL UNINDEX_RECORDFIELD(HDB h, int field) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    int i = card_index_of_field(field);
    if (i < 0) return db->fail(kDbNotFound);  // permanent or no index
    store::IdxKey k;
    if (store::Result r = store::IdxFirstKey(db->cards->index(), i, k)) return db->fail(r);
    // The record address is passed along with the key because several records can share the same
    // text.
    return db->fail(DbErrorOf(store::IdxDeleteKey(db->cards->index(), i, k.bytes, k.length, k.rec)));
}

int CVNDB_CALL INDEX_RECORDFIELD(HDB h, uint32_t addr, int field) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!addr) return db->fail(kDbBadArgument);
    int i = card_index_of_field(field);
    if (i < 0) return db->fail(kDbOk);  // indexed always, or never
    // The field must have been switched on with SET_RECORDFIELDINDEX first; otherwise the call
    // adds nothing and still answers kDbOk.
    if (!(db->hdr.config.fields[field].options & kFieldIndexed)) return db->fail(kDbOk);
    store::StoreCardRecord r;
    if (store::Result e = db->cards->read(r, addr)) return db->fail(e);
    // The index number selects the record slot through kCardIndexText, the same table card_keys
    // uses, so both ways of indexing give the same key.
    store::StoreKey key = store::StoreTextKey(i, r.text[store::kCardIndexText[static_cast<size_t>(i)]]);
    // A record changed since the flags were switched has its key already.
    if (!store::IdxFindEntry(db->cards->index(), i, key.bytes, key.length, addr)) return db->fail(kDbOk);
    return db->fail(DbErrorOf(store::StoreInsertKeys(db->cards->index(), &key, 1, addr)));
}

// The contact store keys every contact in all its indexes: contact field
// indexes cannot be switched. The definition is kept in the header; no
// entry is ever removed, and every entry is there already.
int CVNDB_CALL SET_CONTACTFIELDINDEX(HDB h, int field, uint32_t attributes) {
    return SET_RECORDFIELDINDEX(h, field, attributes);
}

int CVNDB_CALL UNINDEX_CONTACTFIELD(HDB h, int field) {
    DbCall db(h, DbCall::kReads);
    if (!db) return db.refusal();
    if (field < 0 || field >= kFields) return db->fail(kDbBadArgument);
    // The answer UNINDEX_RECORDFIELD gives for a permanent index, so a caller that removes entries
    // until an error stops at once.
    return db->fail(kDbNotFound);
}

int CVNDB_CALL INDEX_CONTACTFIELD(HDB h, uint32_t addr, int field) {
    DbCall db(h, DbCall::kReads);
    if (!db) return db.refusal();
    if (!db->contacts || !addr || field < 0 || field >= kFields) return db->fail(kDbBadArgument);
    store::StoreContactRecord c;
    // The contact is read just to report whether it exists; its content is dropped and no key is
    // added.
    return db->fail(DbErrorOf(db->contacts->read(c, addr)));
}

}  // extern "C"
