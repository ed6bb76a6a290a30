// The database engine: one CvnDatabase per open database, over the
// version-6 store and the engine's own files (formats at the top of
// platform/cvndb.h). Window-free.
#include <atomic>
#include <cassert>
#include <cstring>
#include <filesystem>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvndb.h"
#include "platform/cvndb/database.h"
#include "platform/cvndb/setfile.h"
#include "store/env.h"
#include "store/index.h"
#include "store/lang.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/storebase.h"
#include "store/varfile.h"

using namespace cvndb;
namespace fs = std::filesystem;

namespace {
std::atomic<int> g_open{0};
// Process-wide settings, given once at start (SET_DBSETTINGS).
std::string g_program_dir;
std::string g_store_key = storekey::kDefault;
}  // namespace

void cvndb::ApplySettings(store::StoreEnv& env) {
    env.builtin_key = g_store_key;
    if (!g_program_dir.empty()) store::StoreLangLoad(env.lang, g_program_dir);
}


namespace {

bool valid(HDB db) { return db != nullptr && db->cards; }

template <class T>
std::unique_ptr<T> open_or_create(CvnDatabase& d, const std::string& path, bool create) {
    int e = 0;
    if (exists(path)) return T::open(d.env, path, d.password, &e);
    if (!create) return nullptr;
    return T::create(d.env, path, d.password, &e);
}

std::unique_ptr<store::IdxHandle> open_or_create_eix(CvnDatabase& d, const std::string& path, bool create) {
    if (exists(path)) {
        auto h = store::IdxOpen(d.env, path, d.password);
        if (!h || h->index_count() < kEixIndexes) return nullptr;
        for (int i = 0; i < kEixIndexes; ++i)
            if (h->key_type(i) != store::kKeyInt32) return nullptr;
        return h;
    }
    if (!create) return nullptr;
    auto h = store::IdxCreate(d.env, path, d.password);
    if (!h) return nullptr;
    for (int i = 0; i < kEixIndexes; ++i)
        if (store::IdxAddIndex(*h, store::kKeyInt32) != i) return nullptr;
    return h;
}

HDB open_db(const char* path) {
    if (!path || !*path) return nullptr;
    if (g_open.fetch_add(1) >= kMaxOpen) {
        g_open.fetch_sub(1);
        return nullptr;
    }
    auto d = std::make_unique<CvnDatabase>();
    d->base = base_of(path);
    SetFile sf;
    if (ReadSetFile(d->env, d->base + ".CVN", sf) != kDbOk) {
        g_open.fetch_sub(1);
        return nullptr;
    }
    d->hdr = sf.header;
    d->body1 = sf.body1;
    d->set_version = sf.version;
    d->password = std::move(sf.password);
    std::fill(sf.password.begin(), sf.password.end(), '\0');
    int e = 0;
    d->cards = store::CardStore::open(d->env, d->base, d->password, &e);
    if (d->cards) d->notes = store::NoteStore::open(d->env, d->base, d->password);
    if (!d->cards || !d->notes) {
        d->cards.reset();
        g_open.fetch_sub(1);
        return nullptr;
    }
    d->cards->set_body(d->body1.data());
    d->read_only = d->cards->records().read_only() || d->notes->read_only();
    bool create = !d->read_only;
    d->extras = open_or_create<store::RecVarFile>(*d, d->base + ".XDT", create);
    d->history = open_or_create<store::RecVarFile>(*d, d->base + ".HDT", create);
    d->items = open_or_create<store::RecVarFile>(*d, d->base + ".IDT", create);
    d->eix = open_or_create_eix(*d, d->base + ".EIX", create);
    // A file of the engine's that is there but does not open is damage.
    for (const char* x : {".XDT", ".HDT", ".IDT", ".EIX"}) {
        bool there = exists(d->base + x);
        bool open = (std::strcmp(x, ".XDT") == 0 && d->extras) || (std::strcmp(x, ".HDT") == 0 && d->history) ||
                    (std::strcmp(x, ".IDT") == 0 && d->items) || (std::strcmp(x, ".EIX") == 0 && d->eix);
        if (there && !open) {
            d->cards.reset();
            g_open.fetch_sub(1);
            return nullptr;
        }
    }
    if (d->extras && d->extras->read_only()) d->read_only = true;
    // Contacts and keywords: a database without them gets them when it
    // can be written; files that are there must open.
    bool have_c = exists(d->base + ".CDT"), have_k = exists(d->base + ".KDT");
    if (have_c || create) {
        d->contacts = have_c ? store::ContactStore::open(d->env, d->base, d->password)
                             : store::ContactStore::create(d->env, d->base, d->password);
        if (!d->contacts) {
            d->cards.reset();
            g_open.fetch_sub(1);
            return nullptr;
        }
        if (d->contacts->records().read_only()) d->read_only = true;
    }
    if (have_k || create) {
        d->keywords = have_k ? store::KeywordStore::open(d->env, d->base, d->password)
                             : store::KeywordStore::create(d->env, d->base, d->password);
        if (!d->keywords) {
            d->cards.reset();
            g_open.fetch_sub(1);
            return nullptr;
        }
        if (d->keywords->records().read_only()) d->read_only = true;
    }
    std::string lck = d->base + ".LCK";
    if (!exists(lck) && !d->read_only) {
        store::StoreFile f;
        f.create(lck, false);
    }
    if (exists(lck)) d->locks.open_shared(lck, store::kOpenReadWrite, false);
    if (d->locks.is_open() && d->locks.read_only()) d->locks.close();
    if (d->read_only) d->hdr.config.read_only = 1;
    return d.release();
}

void close_db(HDB db) {
    for (auto& [a, user] : db->held) {
        db->cards->release(a);
        db->drop(a);
    }
    db->held.clear();
    delete db;
    g_open.fetch_sub(1);
}

uint64_t file_size(const std::string& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

bool copy_file(const std::string& from, const std::string& to, uint64_t& done, uint64_t total,
               CvnDbProgress progress, void* owner) {
    store::StoreFile in, out;
    if (!in.open_shared(from, store::kOpenRead, false) || !out.create(to, false)) return false;
    std::vector<uint8_t> buf(64 * 1024);
    uint64_t off = 0, size = static_cast<uint64_t>(in.size());
    while (off < size) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - off));
        if (!in.read_at(off, buf.data(), n) || !out.write_at(off, buf.data(), n)) return false;
        off += n;
        done += n;
        if (progress && !progress(static_cast<uint32_t>(total), static_cast<uint32_t>(done), owner)) return false;
    }
    return true;
}

void remove_files(const std::string& base) {
    for (const char* x : kDataFiles) store::os::remove_file(base + x);
    store::os::remove_file(base + ".LCK");
}

bool write_menu_file(store::StoreEnv& env, const std::string& path) {
    uint8_t b[store::MenuFileHeader::kSize + store::MenuFileHeader::kEmptyBody] = {};
    store::StoredPassword sp = store::StoreMakePassword(env.builtin_key, store::PasswordCase::kAsTyped, nullptr,
                                                        env.builtin_key);
    store::StoreHeaderWrite(b, store::kStoreShape, store::kMenuSignature, sp, store::kMenuVersion);
    store::StoreFile f;
    return f.create(path, false) && f.write_at(0, b, sizeof b);
}

}  // namespace

extern "C" {

HDB CVNDB_CALL OPEN_DB(const char* path) { return open_db(path); }

int CVNDB_CALL CLOSE_DB(HDB db) {
    if (!db) return kDbBadArgument;
    if (db->rebuild) return CLOSE_DBREBUILD(db);
    close_db(db);
    return kDbOk;
}

int CVNDB_CALL DISCARD_DB(HDB db) {
    if (!db || db->rebuild) return kDbBadArgument;
    std::string base = db->base;
    bool ro = db->read_only;
    close_db(db);
    if (ro) return kDbReadOnly;
    remove_files(base);
    return kDbOk;
}

HDB CVNDB_CALL CREATE_DB(const char* path, const char* password, const char* description, const char* config_file,
                         int level, int flag) {
    if (!path || !*path || level < 0 || level > 2) return nullptr;
    std::string base = base_of(path);
    std::string pw = password ? password : "";
    std::string desc = description ? description : "";
    if (pw.size() > 16 || desc.size() > 40 || base.size() + 4 >= sizeof(DbHeader{}.path)) return nullptr;
    store::StoreEnv env;
    ApplySettings(env);
    DbHeader h;
    if (config_file && *config_file) {
        // A set file named as it is, or a database's base path.
        std::string conf = exists(config_file) ? std::string(config_file) : base_of(config_file) + ".CVN";
        SetFile sf;
        if (ReadSetFile(env, conf, sf) != kDbOk) return nullptr;
        h = sf.header;
        std::fill(sf.password.begin(), sf.password.end(), '\0');
    } else {
        DefaultHeader(h, level);
    }
    h.config.level = static_cast<uint8_t>(level);
    h.config.read_only = 0;
    std::memset(h.description, 0, sizeof h.description);
    std::memcpy(h.description, desc.data(), desc.size());
    std::string up = pw;
    store::StoreAsciiUpper(up);
    std::memset(h.password, 0, sizeof h.password);
    std::memcpy(h.password, up.data(), up.size());
    h.password_length = static_cast<uint16_t>(up.size());
    std::memset(h.restricted, 0, sizeof h.restricted);
    h.restricted_length = 0;
    bool ok = false;
    // A database that was there goes whole: files of the engine's left
    // from it would otherwise attach old extras and history to new records.
    remove_files(base);
    {
        auto cards = store::CardStore::create(env, base, pw);
        auto notes = cards ? store::NoteStore::create(env, base, pw) : nullptr;
        ok = cards && notes && write_menu_file(env, base + ".MDT") && WriteSetFile(env, base + ".CVN", h) == kDbOk;
    }
    std::fill(pw.begin(), pw.end(), '\0');
    std::fill(up.begin(), up.end(), '\0');
    std::memset(h.password, 0, sizeof h.password);
    if (!ok) {
        remove_files(base);
        return nullptr;
    }
    HDB db = open_db(base.c_str());
    if (!db) remove_files(base);
    else db->hdr.flag = static_cast<uint8_t>(flag);
    return db;
}

int CVNDB_CALL COPY_DB(const char* dest, const char* source, CvnDbProgress progress, int zero, void* owner,
                       int flag) {
    (void)zero;
    (void)flag;
    if (!dest || !source) return 0;
    std::string to = base_of(dest), from = base_of(source);
    if (!exists(from + ".CVN") || to == from) return 0;
    uint64_t total = 0, done = 0;
    for (const char* x : kDataFiles) total += file_size(from + x);
    for (const char* x : kDataFiles) {
        if (!exists(from + x)) continue;
        if (!copy_file(from + x, to + x, done, total, progress, owner)) {
            remove_files(to);
            return 0;
        }
    }
    return 1;
}

uint32_t CVNDB_CALL SIZE_DB(const char* path) {
    if (!path) return 0;
    std::string base = base_of(path);
    uint64_t n = 0;
    for (const char* x : kDataFiles) n += file_size(base + x);
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

uint32_t CVNDB_CALL SIZE_DBFILE(HDB db, int which) {
    if (!valid(db)) return 0;
    const char* x = which == 1 ? ".RDT" : which == 3 ? ".CDT" : which == 5 ? ".KDT" : nullptr;
    if (!x) return 0;
    return static_cast<uint32_t>(file_size(db->base + x));
}

int CVNDB_CALL DB_EXISTS(const char* path) {
    if (!path || !*path) return 0;
    std::string base = base_of(path);
    return exists(base + ".CVN") && exists(base + ".RDT") && exists(base + ".RIX") ? 1 : 0;
}

int CVNDB_CALL WRITE_DBHEADER(HDB db, int flag) {
    (void)flag;
    if (!valid(db)) return kDbBadArgument;
    if (db->read_only) return db->fail(kDbReadOnly);
    // The read-only byte is the setting of the configuration: the files
    // are writable here, so it was not set by a read-only open.
    DbHeader h = db->hdr;
    // Every data unit of the store files is scrambled with the password
    // they were made with: the set file keeps that one. A changed normal
    // password in the header is not taken; the rest is written, the header
    // gets the password back and the call says so.
    std::memset(h.password, 0, sizeof h.password);
    std::string up = db->password;
    store::StoreAsciiUpper(up);
    if (up.size() > 16) up.resize(16);
    std::memcpy(h.password, up.data(), up.size());
    h.password_length = static_cast<uint16_t>(up.size());
    bool changed = db->hdr.password_length != h.password_length ||
                   std::memcmp(db->hdr.password, h.password, h.password_length) != 0;
    std::fill(up.begin(), up.end(), '\0');
    // The slot of the files keeps the whole password (a converted one may
    // have 17 characters).
    int e = WriteSetFile(db->env, db->base + ".CVN", h, &db->password);
    if (!e && changed) {
        std::memcpy(db->hdr.password, h.password, sizeof h.password);
        db->hdr.password_length = h.password_length;
    }
    std::memset(h.password, 0, sizeof h.password);
    std::memset(h.restricted, 0, sizeof h.restricted);
    if (e) return db->fail(e);
    db->set_version = 2;
    IndexFlagsBody(db->hdr, db->body1);
    return db->fail(changed ? kDbPasswordKept : kDbOk);
}

DbHeader* CVNDB_CALL LOCK_DBHEADER(HDB db) { return valid(db) ? &db->hdr : nullptr; }
void CVNDB_CALL UNLOCK_DBHEADER(HDB db) { (void)db; }
int CVNDB_CALL DB_LASTERROR(HDB db) { return db ? db->err : kDbBadArgument; }

// --- records --------------------------------------------------------------

uint32_t CVNDB_CALL FIRST_RECORD(HDB db, RecordImage* buf) {
    if (!valid(db) || !buf) return 0;
    store::StoreCardRecord r;
    return db->give(db->cards->first_in_list(r), r, buf);
}

uint32_t CVNDB_CALL NEXT_RECORD(HDB db, RecordImage* buf, uint32_t current, int direction) {
    if (!valid(db) || !buf || !current) return 0;
    store::StoreCardRecord r;
    uint32_t from = current;
    uint32_t a = db->cards->next_in_list(r, from, direction != 0);
    if (a == from) return 0;
    return db->give(a, r, buf);
}

uint32_t CVNDB_CALL FIND_RECORD(HDB db, RecordImage* buf, const char* key, int index) {
    if (!valid(db) || !buf || !key || index < 0 || index >= store::kCardIndexes) return 0;
    store::StoreCardRecord r;
    if (index == store::kCardTagIndex) {
        // The tag index: key is the 4-byte address to start from.
        int32_t from;
        std::memcpy(&from, key, 4);
        return db->record_at = db->give(db->cards->find_tagged(r, static_cast<uint32_t>(from)), r, buf);
    }
    return db->record_at = db->give(db->cards->find(r, key, index), r, buf);
}

uint32_t CVNDB_CALL FIND_NEXTRECORD(HDB db, RecordImage* buf, int index, int forward) {
    if (!valid(db) || !buf) return 0;
    store::StoreCardRecord r;
    uint32_t a = db->give(db->cards->step(r, index, forward != 0), r, buf);
    if (a) db->record_at = a;
    return a;
}

int CVNDB_CALL READ_RECORD(HDB db, RecordImage* buf, uint32_t addr, int index) {
    if (!valid(db) || !buf || !addr) return kDbBadArgument;
    store::StoreCardRecord r;
    int e = index < 0 ? db->cards->read(r, addr) : db->cards->read_at(r, addr, index);
    if (e) return db->fail(of_store(e));
    if (index >= 0) db->record_at = addr;
    return db->fail(db->to_image(addr, r, *buf));
}

int CVNDB_CALL GET_RECORD(HDB db, RecordImage* buf, uint32_t addr) { return READ_RECORD(db, buf, addr, -1); }

int CVNDB_CALL SEEK_RECORD(HDB db, RecordImage* buf, uint32_t addr, int index) {
    if (index < 0 || index >= store::kCardIndexes) return kDbBadArgument;
    return READ_RECORD(db, buf, addr, index);
}

int CVNDB_CALL WRITE_RECORD(HDB db, uint32_t addr, RecordImage* buf) {
    if (!valid(db) || !buf || !addr) return kDbBadArgument;
    if (db->read_only) return db->fail(kDbReadOnly);
    bool taken;
    if (!db->hold(addr, &taken)) return db->fail(kDbHeldByOther);
    store::StoreCardRecord r;
    int e = db->cards->read(r, addr);
    if (!e) {
        CvnDatabase::from_image(*buf, r);
        e = db->cards->update(addr, r);
        e = e ? of_store(e) : db->write_extras(kRecordExtras, addr, CvnDatabase::extras_of_image(*buf), buf->slot);
        // The store clears the claim on a rewrite; a lock this handle
        // keeps goes on naming its holder.
        auto kept = db->held.find(addr);
        if (!e && kept != db->held.end()) {
            store::StoreCardRecord again;
            if (!db->cards->claim_at(again, addr, static_cast<uint32_t>(kept->second))) e = kDbIo;
        }
    } else {
        e = of_store(e);
    }
    if (taken) db->drop(addr);
    return db->fail(e);
}

uint32_t CVNDB_CALL ADD_RECORD(HDB db, RecordImage* buf, int where) {
    (void)where;
    if (!valid(db) || !buf) return 0;
    if (db->read_only) {
        db->fail(kDbReadOnly);
        return 0;
    }
    store::StoreCardRecord r;
    CvnDatabase::from_image(*buf, r);
    r.claim = 0;
    uint32_t a = db->cards->add(r);
    if (!a) {
        db->fail(of_store(db->cards->last_error()));
        return 0;
    }
    if (int e = db->write_extras(kRecordExtras, a, CvnDatabase::extras_of_image(*buf), buf->slot)) {
        db->cards->remove(a);
        db->fail(e);
        return 0;
    }
    buf->address = a;
    buf->id = static_cast<int32_t>(a);
    buf->holder = 0;
    db->fail(kDbOk);
    return a;
}

int CVNDB_CALL DEL_RECORDHISTORY(HDB db, uint32_t record);
int CVNDB_CALL DEL_RECORDCONTACTS(HDB db, uint32_t record);

int CVNDB_CALL DEL_RECORD(HDB db, uint32_t addr) {
    if (!valid(db) || !addr) return kDbBadArgument;
    if (db->read_only) return db->fail(kDbReadOnly);
    bool taken;
    if (!db->hold(addr, &taken)) return db->fail(kDbHeldByOther);
    store::StoreCardRecord r;
    int e = of_store(db->cards->read(r, addr));
    // The record goes first: what it owned is then unreachable, so a
    // failure after this leaves unused blocks, never a record that names
    // freed ones.
    if (!e) e = of_store(db->cards->remove(addr));
    if (taken) db->drop(addr);
    if (e) return db->fail(e);
    if (db->held.erase(addr)) db->drop(addr);
    int later = of_store(db->cards->delete_notepads(*db->notes, r));
    int c = DEL_RECORDCONTACTS(db, addr);
    int k = db->keywords ? of_store(db->keywords->remove_all_of(addr)) : kDbOk;
    int h = db->history ? DEL_RECORDHISTORY(db, addr) : kDbOk;
    int x = db->drop_extras(kRecordExtras, addr);
    for (int e : {later, c, k, h, x})
        if (e) return db->fail(e);
    return db->fail(kDbOk);
}

uint32_t CVNDB_CALL COUNT_RECORDS(HDB db) { return valid(db) ? db->cards->count() : 0; }

int CVNDB_CALL LOCK_RECORD(HDB db, RecordImage* buf, uint32_t addr, int32_t user) {
    if (!valid(db) || !buf || !addr || user == 0) return 0;
    if (db->read_only) {
        db->fail(kDbReadOnly);
        return 0;
    }
    bool taken;
    auto mine = db->held.find(addr);
    if ((mine != db->held.end() && mine->second != user) || !db->hold(addr, &taken)) {
        // Held elsewhere (or here for another user): hand back the record
        // with its holder.
        store::StoreCardRecord r;
        if (!db->cards->read(r, addr)) db->to_image(addr, r, *buf);
        db->fail(kDbHeldByOther);
        return 0;
    }
    store::StoreCardRecord r;
    if (!db->cards->claim_at(r, addr, static_cast<uint32_t>(user))) {
        if (taken) db->drop(addr);
        db->fail(db->cards->last_error() ? of_store(db->cards->last_error()) : kDbHeldByOther);
        return 0;
    }
    if (int e = db->to_image(addr, r, *buf)) {
        db->cards->release(addr);
        if (taken) db->drop(addr);
        db->fail(e);
        return 0;
    }
    db->held[addr] = user;
    db->fail(kDbOk);
    return 1;
}

int CVNDB_CALL UNLOCK_RECORD(HDB db, RecordImage* buf, uint32_t addr) {
    if (!valid(db) || !addr) return kDbBadArgument;
    if (!db->held.count(addr)) return db->fail(kDbNotFound);
    int e = of_store(db->cards->release(addr));
    db->held.erase(addr);
    db->drop(addr);
    if (buf && buf->address == addr) buf->holder = 0;
    return db->fail(e);
}

uint32_t CVNDB_CALL RECORD_ADDRESS(HDB db, int32_t id) {
    if (!valid(db) || id <= 0) return 0;
    store::StoreCardRecord r;
    uint32_t a = static_cast<uint32_t>(id);
    return db->cards->read(r, a) ? 0 : a;
}

int32_t CVNDB_CALL RECORD_ID(HDB db, uint32_t addr) {
    if (!valid(db) || !addr) return 0;
    store::StoreCardRecord r;
    return db->cards->read(r, addr) ? 0 : static_cast<int32_t>(addr);
}

// --- buffers ----------------------------------------------------------------

void CVNDB_CALL CLEAR_RECORDBUFFER(RecordImage* buf) {
    if (!buf) return;
    std::memset(buf, 0, sizeof *buf);
    for (auto& n : buf->notepad) n = -1;
}

void CVNDB_CALL COPY_RECORDBUFFER(RecordImage* to, const RecordImage* from) {
    if (to && from && to != from) std::memcpy(to, from, sizeof *to);
}

void CVNDB_CALL FREE_RECORDBUFFER(RecordImage* buf) { (void)buf; }

void CVNDB_CALL LOCK_RECORDBUFFER(RecordImage* buf, char* slots[kRecordSlots]) {
    if (!buf || !slots) return;
    for (int s = 0; s < kRecordSlots; ++s) {
        buf->slot[s][kSlotSize - 1] = 0;
        slots[s] = buf->slot[s];
    }
}

void CVNDB_CALL UNLOCK_RECORDBUFFER(RecordImage* buf) { (void)buf; }

int CVNDB_CALL PUT_RECORDFIELD(RecordImage* buf, int slot, const char* text) {
    if (!buf || !text || slot < 0 || slot >= kFirstDateSlot) return kDbBadArgument;
    size_t n = std::strlen(text);
    if (n >= kSlotSize) return kDbTooLong;
    put_slot(buf->slot[slot], std::string(text, n));
    return kDbOk;
}

int CVNDB_CALL SET_DBSETTINGS(const char* program_dir, const char* store_key) {
    std::string key = store_key && *store_key ? store_key : storekey::kDefault;
    if (key.size() > 15) return kDbBadArgument;
    g_program_dir = program_dir ? program_dir : "";
    g_store_key = key;
    return kDbOk;
}

int CVNDB_CALL COLLATE_STRINGS(const char* a, const char* b) {
    // The order of the databases' indexes: the program directory's tables.
    static std::unique_ptr<store::StoreEnv> env;
    static std::string loaded_from;
    if (!env || loaded_from != g_program_dir) {
        env = std::make_unique<store::StoreEnv>();
        ApplySettings(*env);
        loaded_from = g_program_dir;
    }
    int c = store::StoreStrCompare(env->lang, a ? a : "", b ? b : "");
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// --- notes -------------------------------------------------------------------

int CVNDB_CALL READ_NOTEBLOCK(HDB db, uint8_t* block, uint32_t addr) {
    if (!valid(db) || !block) return kDbBadArgument;
    return db->fail(db->notes->read_block(block, addr) ? kDbOk : kDbIo);
}

int CVNDB_CALL WRITE_NOTEBLOCK(HDB db, uint8_t* block, uint32_t addr) {
    if (!valid(db) || !block) return kDbBadArgument;
    if (db->read_only) return db->fail(kDbReadOnly);
    if (codec::get_u16(block, store::NoteBlockLayout::Count::offset) > 256) return db->fail(kDbBadArgument);
    return db->fail(db->notes->write_block(block, addr) ? kDbOk : kDbIo);
}

uint32_t CVNDB_CALL ADD_NOTEBLOCK(HDB db) {
    if (!valid(db) || db->read_only) return 0;
    uint32_t a = 0;
    if (!db->notes->alloc_block(&a)) {
        db->fail(kDbIo);
        return 0;
    }
    db->fail(kDbOk);
    return a;
}

int CVNDB_CALL DEL_NOTEBLOCK(HDB db, uint32_t addr) {
    if (!valid(db)) return kDbBadArgument;
    if (db->read_only) return db->fail(kDbReadOnly);
    return db->fail(db->notes->free_chain(addr) ? kDbOk : kDbIo);
}

int CVNDB_CALL SEARCH_NOTEPAD(HDB db, uint32_t first, const char* text) {
    if (!valid(db) || !text || std::strlen(text) > store::kNoteSearchMax) return 0;
    return db->notes->search(first, text) ? 1 : 0;
}

// --- history -----------------------------------------------------------------

namespace {

// Reads event addr whole into ev; kDbOk or an error.
int read_event(CvnDatabase& d, uint32_t addr, std::vector<uint8_t>& ev) {
    ev.assign(kHistoryMax + 1, 0);
    size_t n = d.history->read(addr, ev.data(), ev.size());
    if (n < kHistoryHead || codec::get_u16(ev.data(), HistoryHead::kLength) != n - kHistoryHead) return kDbDamaged;
    ev.resize(n);
    return kDbOk;
}

uint32_t give_event(CvnDatabase& d, uint32_t addr, uint8_t* buf, size_t size) {
    std::vector<uint8_t> ev;
    if (int e = read_event(d, addr, ev)) {
        d.fail(e);
        return 0;
    }
    if (ev.size() > size) {
        d.fail(kDbTooLong);
        return 0;
    }
    std::memcpy(buf, ev.data(), ev.size());
    d.history_at = addr;
    d.fail(kDbOk);
    return addr;
}

// Event got when its key belongs to record (0: any record).
uint32_t history_hit(CvnDatabase& d, int r, const store::IdxKey& got, uint32_t record, uint8_t* buf, size_t size) {
    if (r != store::kIdxOk) {
        d.fail(r == store::kIdxNotFound ? kDbNotFound : kDbDamaged);
        return 0;
    }
    if (got.length != 4 || (record && codec::get_u32(got.bytes, 0) != record)) {
        d.fail(kDbNotFound);
        return 0;
    }
    return give_event(d, got.rec, buf, size);
}

}  // namespace

uint32_t CVNDB_CALL ADD_HISTORY(HDB db, const uint8_t* event) {
    if (!valid(db) || !event) return 0;
    if (db->read_only || !db->history || !db->eix) {
        db->fail(db->read_only ? kDbReadOnly : kDbAbsent);
        return 0;
    }
    uint16_t len = codec::get_u16(event, HistoryHead::kLength);
    uint32_t rec = codec::get_u32(event, HistoryHead::kRecord);
    if (len > kHistoryMaxData || rec == 0) {
        db->fail(kDbBadArgument);
        return 0;
    }
    store::StoreCardRecord owner;
    if (db->cards->read(owner, rec)) {
        db->fail(kDbNotFound);  // no history for a record that is not there
        return 0;
    }
    uint32_t a = db->history->add(event, kHistoryHead + len);
    if (!a) {
        db->fail(kDbIo);
        return 0;
    }
    uint8_t k[4];
    key4(k, rec);
    if (store::IdxInsertKey(*db->eix, kHistoryIndex, k, 4, a, false) != store::kIdxOk) {
        db->history->remove(a);
        db->fail(kDbIo);
        return 0;
    }
    db->fail(kDbOk);
    return a;
}

uint32_t CVNDB_CALL FIRST_HISTORY(HDB db, uint8_t* buf, uint32_t record, size_t size) {
    if (!valid(db) || !buf || !db->history || !db->eix) return 0;
    store::IdxKey got;
    uint8_t k[4];
    key4(k, record);
    int r = record ? store::IdxFindKey(*db->eix, kHistoryIndex, k, 4, got)
                   : store::IdxFirstKey(*db->eix, kHistoryIndex, got);
    return history_hit(*db, r, got, record, buf, size);
}

uint32_t CVNDB_CALL NEXT_HISTORY(HDB db, uint8_t* buf, uint32_t record, size_t size, int forward) {
    if (!valid(db) || !buf || !db->history || !db->eix || !db->history_at) return 0;
    std::vector<uint8_t> ev;
    if (int e = read_event(*db, db->history_at, ev)) {
        db->fail(e);
        return 0;
    }
    uint8_t k[4];
    key4(k, codec::get_u32(ev.data(), HistoryHead::kRecord));
    if (store::IdxFindEntry(*db->eix, kHistoryIndex, k, 4, db->history_at) != 0) {
        db->fail(kDbNotFound);
        return 0;
    }
    store::IdxKey got;
    int r = forward ? store::IdxNextKey(*db->eix, kHistoryIndex, got) : store::IdxPrevKey(*db->eix, kHistoryIndex, got);
    return history_hit(*db, r, got, record, buf, size);
}

int CVNDB_CALL READ_HISTORYPART(HDB db, uint8_t* buf, uint32_t entry, size_t max_data, int flag) {
    (void)flag;
    if (!valid(db) || !buf || !entry || !db->history) return kDbBadArgument;
    std::vector<uint8_t> ev;
    if (int e = read_event(*db, entry, ev)) return db->fail(e);
    size_t n = std::min(ev.size(), kHistoryHead + max_data);
    std::memcpy(buf, ev.data(), n);
    return db->fail(kDbOk);
}

int CVNDB_CALL READ_HISTORYHEAD(HDB db, uint8_t* head, uint32_t entry) {
    return READ_HISTORYPART(db, head, entry, 0, -1);
}

int CVNDB_CALL DEL_HISTORY(HDB db, uint32_t entry) {
    if (!valid(db) || !entry || !db->history || !db->eix) return kDbBadArgument;
    if (db->read_only) return db->fail(kDbReadOnly);
    std::vector<uint8_t> ev;
    if (int e = read_event(*db, entry, ev)) return db->fail(e);
    uint8_t k[4];
    key4(k, codec::get_u32(ev.data(), HistoryHead::kRecord));
    int r = store::IdxDeleteKey(*db->eix, kHistoryIndex, k, 4, entry);
    if (r != store::kIdxOk && r != store::kIdxNotFound) return db->fail(kDbIo);
    if (db->history_at == entry) db->history_at = 0;
    return db->fail(db->history->remove(entry) ? kDbIo : kDbOk);
}

int CVNDB_CALL DEL_RECORDHISTORY(HDB db, uint32_t record) {
    if (!valid(db) || !record) return kDbBadArgument;
    if (!db->history || !db->eix) return kDbOk;
    if (db->read_only) return db->fail(kDbReadOnly);
    uint8_t k[4];
    key4(k, record);
    for (;;) {
        store::IdxKey got;
        int r = store::IdxFindKey(*db->eix, kHistoryIndex, k, 4, got);
        if (r == store::kIdxNotFound || (r == store::kIdxOk && (got.length != 4 || codec::get_u32(got.bytes, 0) != record)))
            return db->fail(kDbOk);
        if (r != store::kIdxOk) return db->fail(kDbDamaged);
        if (store::IdxDeleteKey(*db->eix, kHistoryIndex, k, 4, got.rec) != store::kIdxOk) return db->fail(kDbIo);
        if (db->history_at == got.rec) db->history_at = 0;
        if (db->history->remove(got.rec)) return db->fail(kDbIo);
    }
}

uint32_t CVNDB_CALL COUNT_HISTORY(HDB db, uint32_t record) {
    if (!valid(db) || !db->eix) return 0;
    uint8_t k[4];
    key4(k, record);
    store::IdxKey got;
    uint32_t n = 0;
    int r = store::IdxFindKey(*db->eix, kHistoryIndex, k, 4, got);
    while (r == store::kIdxOk && got.length == 4 && codec::get_u32(got.bytes, 0) == record) {
        ++n;
        r = store::IdxNextKey(*db->eix, kHistoryIndex, got);
    }
    return n;
}

// --- database items ------------------------------------------------------------

namespace {

// Position of item, its bytes in data; 0 when it has none.
uint32_t find_item(CvnDatabase& d, int item, std::vector<uint8_t>& data) {
    uint32_t n = d.items->count();
    data.assign(kItemMax + 1, 0);
    for (uint32_t a = d.items->first(); a && n; a = d.items->next(a), --n) {
        size_t got = d.items->read(a, data.data(), data.size());
        if (got >= 2 && codec::get_u16(data.data(), 0) == item) {
            data.resize(got);
            return a;
        }
    }
    data.clear();
    return 0;
}

}  // namespace

uint32_t CVNDB_CALL READ_DBITEM(HDB db, int item, size_t max, size_t* length, uint8_t* buf) {
    if (length) *length = 0;
    if (!valid(db) || !db->items || item < 0 || item > 0xFFFF) return 0;
    std::vector<uint8_t> data;
    uint32_t a = find_item(*db, item, data);
    if (!a) {
        db->fail(kDbNotFound);
        return 0;
    }
    size_t n = data.size() - 2;
    if (n > max || (n && !buf)) {
        db->fail(kDbTooLong);
        return a;
    }
    if (n) std::memcpy(buf, data.data() + 2, n);
    if (length) *length = n;
    db->fail(kDbOk);
    return a;
}

uint32_t CVNDB_CALL WRITE_DBITEM(HDB db, uint32_t position, int item, size_t length, const uint8_t* buf) {
    if (!valid(db) || !db->items || item < 0 || item > 0xFFFF || length > kMaxItem || (length && !buf)) return 0;
    if (db->read_only) {
        db->fail(kDbReadOnly);
        return 0;
    }
    std::vector<uint8_t> old;
    uint32_t at = find_item(*db, item, old);
    if (position && position != at) {
        db->fail(kDbBadArgument);
        return 0;
    }
    std::vector<uint8_t> rec(2 + length);
    codec::put_u16(rec.data(), 0, static_cast<uint16_t>(item));
    if (length) std::memcpy(rec.data() + 2, buf, length);
    if (at) {
        if (db->items->rewrite(at, rec.data(), rec.size())) {
            db->fail(kDbIo);
            return 0;
        }
        db->fail(kDbOk);
        return at;
    }
    uint32_t a = db->items->add(rec.data(), rec.size());
    db->fail(a ? kDbOk : kDbIo);
    return a;
}

}  // extern "C"
