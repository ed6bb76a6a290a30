// The database engine: opening, creating and closing databases, their
// header, records, notes, history and items, over the version-6 store and
// the engine's own files (formats at the top of platform/cvndb.h).
// Window-free. Every call on a database reaches it through one DbCall
// (platform/cvndb/handles.h).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/storekey.h"
#include "platform/cvndb.h"
#include "platform/cvndb/database.h"
#include "platform/cvndb/handles.h"
#include "platform/cvndb/headerfile.h"
#include "store/env.h"
#include "store/index.h"
#include "store/lang.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/varfile.h"

using namespace cvndb;
namespace fs = std::filesystem;
using store::Result;

namespace {
// Process-wide settings, given once at start (SET_DBSETTINGS,
// SET_DBSYNCWRITES).
std::string g_program_dir;
// SET_DBSETTINGS replaces this key and keeps it to 15 characters at most. ApplySettings copies it
// into each environment it fills as builtin_key, so a change counts from the next environment
// filled.
std::string g_store_key = storekey::kDefault;
bool g_sync_writes = false;
}  // namespace

// Copies the process-wide settings into one environment. With no program directory set, the
// language tables are not loaded and env.lang stays as it was constructed. Code that makes its own
// StoreEnv, such as make_missing and CREATE_DB, has to call this before it opens or creates a
// store file with it.
void cvndb::ApplySettings(store::StoreEnv& env) {
    env.builtin_key = g_store_key;
    if (!g_program_dir.empty()) store::StoreLangLoad(env.lang, g_program_dir);
}

bool cvndb::SyncWrites() { return g_sync_writes; }

namespace {

// --- opening ----------------------------------------------------------------

// The engine's own variable-length record files by extension.
struct OwnFile {
    const char* ext;
    // Pointer to the CvnDatabase member that receives the open handle. It lets one loop in
    // open_files fill the different handles through d.*f.member.
    std::unique_ptr<store::RecVarFile> CvnDatabase::*member;
};
// The list that open_files walks. make_missing spells out the same three extensions in a list of
// its own, so a new record file has to be added to both places to be created as well as opened.
constexpr OwnFile kOwnFiles[] = {
    {".XDT", &CvnDatabase::extras}, {".HDT", &CvnDatabase::history}, {".IDT", &CvnDatabase::items}};

// Opens a file of the database that is there; one that is missing stays
// missing. A file that is there but does not open is damage, and the open
// fails.
Result open_own_file(CvnDatabase& d, const char* ext, std::unique_ptr<store::RecVarFile>& out) {
    std::string path = d.base + ext;
    // A missing file gives kOk and leaves out null. Success therefore does not promise a handle,
    // and users of extras, history and items test the pointer first.
    return FileExists(path) ? store::RecVarOpen(d.env, path, d.store_key(), out) : Result::kOk;
}

// Opens the .EIX index file and checks its shape before anything uses it. Absence is no error and
// leaves d.eix null. At least kEixIndexes indexes are needed and the first kEixIndexes must have
// 32-bit integer keys. Further indexes are accepted unchecked.
Result open_engine_index(CvnDatabase& d) {
    std::string path = d.base + ".EIX";
    if (!FileExists(path)) return Result::kOk;
    if (Result e = store::IdxOpen(d.env, path, d.store_key(), d.eix)) return e;
    if (d.eix->index_count() < kEixIndexes) return Result::kDamaged;
    for (int i = 0; i < kEixIndexes; ++i)
        if (d.eix->key_type(i) != store::kKeyInt32) return Result::kDamaged;
    return Result::kOk;
}

// Moves a file made under the passing base into place.
Result place(const std::string& from, const std::string& to) {
    std::error_code ec;
    // An error from the remove, such as no old file being there, does not count: rename sets ec
    // afresh, and its outcome alone decides the result.
    fs::remove(to, ec);
    fs::rename(from, to, ec);
    return ec ? Result::kIo : Result::kOk;
}

// Makes the engine's own files, and the contact and keyword files a
// converted database lacks, each under a passing name first and then
// renamed into place: a file is there whole or not at all. Of a store's
// two files the data file comes last; a database without it has no such
// store yet.
Result make_missing(CvnDatabase& d) {
    store::StoreEnv env;
    ApplySettings(env);
    const std::string tmp = d.base + "~";
    for (const char* x : {".XDT", ".HDT", ".IDT"}) {
        if (FileExists(d.base + x)) continue;
        std::unique_ptr<store::RecVarFile> f;
        if (Result e = store::RecVarCreate(env, tmp + x, d.store_key(), f)) return e;
        // The handle is let go before the rename, because Windows normally refuses to rename a
        // file that is still open. The blocks below do the same with their reset calls.
        f.reset();
        if (Result e = place(tmp + x, d.base + x)) return e;
    }
    for (const char* x : {".XRM", ".XCM"}) {
        if (FileExists(d.base + x)) continue;
        std::unique_ptr<ExtrasMap> m;
        if (Result e = ExtrasMap::create(env, tmp + x, d.store_key(), m)) return e;
        m.reset();
        if (Result e = place(tmp + x, d.base + x)) return e;
    }
    if (!FileExists(d.base + ".EIX")) {
        std::unique_ptr<store::IdxHandle> eix;
        if (Result e = store::IdxCreate(env, tmp + ".EIX", d.store_key(), eix)) return e;
        // The indexes are addressed later by their position, so all kEixIndexes of them are added
        // in sequence while the file still has its passing name. open_engine_index reports damage
        // if it finds fewer.
        for (int i = 0; i < kEixIndexes; ++i) {
            int n = -1;
            if (Result e = store::IdxAddIndex(*eix, store::kKeyInt32, n)) return e;
        }
        eix.reset();
        if (Result e = place(tmp + ".EIX", d.base + ".EIX")) return e;
    }
    if (!FileExists(d.base + ".CDT")) {
        std::unique_ptr<store::ContactStore> c;
        if (Result e = store::ContactStore::create(env, tmp, d.store_key(), c)) return e;
        c.reset();
        // The presence of .CDT is what the test above goes by. If the work stops between these two
        // renames, .CIX is in place without .CDT, and the next writable open makes both again and
        // replaces the stray index.
        if (Result e = place(tmp + ".CIX", d.base + ".CIX")) return e;
        if (Result e = place(tmp + ".CDT", d.base + ".CDT")) return e;
    }
    if (!FileExists(d.base + ".KDT")) {
        std::unique_ptr<store::KeywordStore> k;
        if (Result e = store::KeywordStore::create(env, tmp, d.store_key(), k)) return e;
        k.reset();
        if (Result e = place(tmp + ".KIX", d.base + ".KIX")) return e;
        if (Result e = place(tmp + ".KDT", d.base + ".KDT")) return e;
    }
    return Result::kOk;
}

// Contacts and keywords: a store whose data file is there must open.
template <class Store>
Result open_people(CvnDatabase& d, const char* ext, std::unique_ptr<Store>& out) {
    // Both stores are opened by base path, while ext names the data file whose presence decides.
    // When it is missing, out stays null and the result is kOk, so callers have to test contacts
    // and keywords before use.
    return FileExists(d.base + ext) ? Store::open(d.env, d.base, d.store_key(), out) : Result::kOk;
}

// Reads the set file into d: the header, the body the card store reads
// its index flags from, the normal password.
int read_header(CvnDatabase& d) {
    SetFile sf;
    if (int e = ReadSetFile(d.env, d.base + ".CVN", sf)) return e;
    d.hdr = sf.header;
    d.body1 = sf.body1;
    d.set_version = sf.version;
    d.set_password = std::move(sf.password);
    std::fill(sf.password.begin(), sf.password.end(), '\0');
    return kDbOk;
}

// Opens every file of the database; every store file is keyed with the
// built-in key.
Result open_files(CvnDatabase& d) {
    // Cards and notes have to be there: a failure of either one fails the whole open. The other
    // stores further down may be absent and then stay null.
    if (Result e = store::CardStore::open(d.env, d.base, d.store_key(), d.cards)) return e;
    if (Result e = store::NoteStore::open(d.env, d.base, d.store_key(), d.notes)) return e;
    // The card store is given a pointer into d, not a value of its own to own. body1 must
    // therefore live as long as the cards and be refreshed in place, as WRITE_DBHEADER does
    // through IndexFlagsBody.
    d.cards->set_body(d.body1.data());
    d.read_only = d.cards->records().read_only() || d.notes->read_only() || d.journal_read_only;
    // Missing files are made before the opens below, so that those find them. A read-only database
    // is left as it is, which is why history, items, contacts and the others can be null on a
    // handle that opened well.
    if (!d.read_only)
        if (Result e = make_missing(d)) return e;
    for (const OwnFile& f : kOwnFiles)
        if (Result e = open_own_file(d, f.ext, d.*f.member)) return e;
    for (auto [x, map] : {std::pair{".XRM", &d.record_extras}, std::pair{".XCM", &d.contact_extras}})
        if (FileExists(d.base + x))
            if (Result e = ExtrasMap::open(d.env, d.base + x, d.store_key(), *map)) return e;
    if (Result e = open_engine_index(d)) return e;
    if (Result e = open_people(d, ".CDT", d.contacts)) return e;
    if (Result e = open_people(d, ".KDT", d.keywords)) return e;
    // Read-only state spreads: one of these files opened read-only turns the whole handle
    // read-only, even if cards, notes and journal could be written. The pointers are tested
    // because each file may be absent.
    if (d.extras && d.extras->read_only()) d.read_only = true;
    if (d.record_extras && d.record_extras->read_only()) d.read_only = true;
    if (d.contacts && d.contacts->records().read_only()) d.read_only = true;
    if (d.keywords && d.keywords->records().read_only()) d.read_only = true;
    std::string lck = d.base + kLockFile;
    // The lock file is created when it is missing and the database is writable. The temporary
    // StoreFile goes out of scope before the same path is opened again in shared mode.
    if (!FileExists(lck) && !d.read_only) {
        store::StoreFile f;
        f.create(lck, false);
    }
    if (FileExists(lck)) d.locks.open_shared(lck, store::kOpenReadWrite, false);
    // A lock file that could be opened for reading only is closed again, so that locks.is_open()
    // implies a handle opened for writing.
    if (d.locks.is_open() && d.locks.read_only()) d.locks.close();
    // Set last, when read_only has its final value, so that callers reading the header see the
    // state of the handle and not just the configuration stored in the set file.
    if (d.read_only) d.hdr.config.read_only = 1;
    return Result::kOk;
}

// The database at base, whole, or null. A change whose writer died is
// rolled back before anything is read.
std::unique_ptr<CvnDatabase> open_database(const std::string& base) {
    auto d = std::make_unique<CvnDatabase>();
    d->base = base;
    // The order matters. The journal comes before the header and the stores, so that they are read
    // after a rollback. Each of these calls returns zero on success, so the first failure skips
    // the rest and the half-opened object is destroyed on return.
    if (!FileExists(base + ".CVN") || d->open_journal() || read_header(*d) || open_files(*d)) return nullptr;
    return d;
}

// Lets go of the record locks of the handle, their claims in one change.
void release_locks(CvnDatabase& d) {
    if (d.held.empty()) return;
    // begin() returns zero on success, so changing is true for a writable database whose change
    // has started. Otherwise the stored claims stay as they are, and the locks of this handle are
    // still dropped below.
    bool changing = !d.read_only && !d.txn.begin();
    for (auto& [a, user] : d.held) {
        if (d.cards && changing) (void)d.cards->release(a);
        d.drop(a);
    }
    d.held.clear();
    if (changing) (void)d.txn.commit();
}

// Size in bytes, or 0 when it cannot be had, for instance because the file is missing. The callers
// that add up sizes rely on this to pass over absent files without a test of their own.
uint64_t file_size(const std::string& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

// Copies one file in blocks of up to 64 KB. done is shared by the whole run of files and keeps
// growing from one to the next, so progress is reported against the total of the database. A false
// return, from a failed read or write or from a callback that returned 0, can leave a partial
// target behind; the caller removes it.
bool copy_file(const std::string& from, const std::string& to, uint64_t& done, uint64_t total,
               CvnDbProgress progress, void* owner) {
    store::StoreFile in, out;
    if (!in.open_shared(from, store::kOpenRead, false) || !out.create(to, false)) return false;
    std::vector<uint8_t> buf(64 * 1024);
    uint64_t off = 0, size = static_cast<uint64_t>(in.size());
    while (off < size) {
        // The last block is cut to what is left: a file of 150000 bytes goes as 65536, 65536 and
        // 18928. An empty file never enters the loop, yet its target has already been created.
        size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - off));
        if (!in.read_at(off, buf.data(), n) || !out.write_at(off, buf.data(), n)) return false;
        off += n;
        done += n;
        if (progress && !progress(static_cast<uint32_t>(total), static_cast<uint32_t>(done), owner)) return false;
    }
    return true;
}

// Writes a menu file that has a header and an empty body. The buffer is cleared first, so whatever
// StoreHeaderWrite does not fill goes out as zeros. The password passed in is null.
bool write_menu_file(store::StoreEnv& env, const std::string& path) {
    uint8_t b[store::MenuFileHeader::kSize + store::MenuFileHeader::kEmptyBody] = {};
    store::StoredPassword sp = store::StoreMakePassword(env.builtin_key, store::PasswordCase::kAsTyped, nullptr,
                                                        env.builtin_key);
    store::StoreHeaderWrite(b, store::kStoreShape, store::kMenuSignature, sp, store::kMenuVersion);
    store::StoreFile f;
    return f.create(path, false) && f.write_at(0, b, sizeof b);
}

// A password slot of the header as text: at most its length, up to its NUL.
std::string slot_password(const char* text, size_t width, uint16_t length) {
    // The shorter of the two lengths wins. A slot holding "ABC" and a NUL with a stored length of
    // 5 gives 3 characters, and one with a stored length of 2 gives "AB". strnlen keeps the scan
    // inside the slot when no NUL is there.
    return std::string(text, std::min<size_t>(strnlen(text, width), length));
}

// Stores text in upper case, cut to width - 1 characters so that a NUL always follows: a slot of
// 17 bytes takes 16 characters. The slot is cleared first, which leaves nothing of a longer
// earlier password behind the new one. text is taken by value, so the wipe at the end clears this
// function's own copy and not the caller's.
void put_password(char* slot, size_t width, uint16_t* length, std::string text) {
    store::StoreAsciiUpper(text);
    if (text.size() > width - 1) text.resize(width - 1);
    std::memset(slot, 0, width);
    std::memcpy(slot, text.data(), text.size());
    *length = static_cast<uint16_t>(text.size());
    std::fill(text.begin(), text.end(), '\0');
}

// Compares without regard to ASCII case. Both arguments are copies, which lets the function raise
// them to upper case and wipe them while the caller's strings stay unchanged.
bool same_password(std::string a, std::string b) {
    store::StoreAsciiUpper(a);
    store::StoreAsciiUpper(b);
    bool same = a == b;
    std::fill(a.begin(), a.end(), '\0');
    std::fill(b.begin(), b.end(), '\0');
    return same;
}

}  // namespace

extern "C" {

// Sets both values together: a null program_dir clears the directory that DllMain stored, and a
// null or empty store_key brings back the default key. A caller that wants to change the key alone
// must therefore pass the directory again. The length is checked before either value is assigned,
// so a refused call changes nothing.
int CVNDB_CALL SET_DBSETTINGS(const char* program_dir, const char* store_key) {
    std::string key = store_key && *store_key ? store_key : storekey::kDefault;
    if (key.size() > 15) return kDbBadArgument;
    g_program_dir = program_dir ? program_dir : "";
    g_store_key = key;
    return kDbOk;
}

int CVNDB_CALL SET_DBSYNCWRITES(int on) {
    // Just 0 and 1 are accepted. Any other number is refused and leaves the setting as it was.
    if (on != 0 && on != 1) return kDbBadArgument;
    g_sync_writes = on == 1;
    return kDbOk;
}

// --- databases ------------------------------------------------------------------

HDB CVNDB_CALL OPEN_DB(const char* path) {
    if (!path || !*path) return nullptr;
    OpenSlot slot;
    if (!slot) return nullptr;
    // open_database gives null on failure, and that null goes through hand_out as well, so there
    // is a single way out once the slot has been obtained.
    return slot.hand_out(open_database(BaseOf(path)));
}

int CVNDB_CALL CLOSE_DB(HDB h) {
    // The handle is taken out of use before the locks are released, and d then owns the database.
    // Its files are closed when d goes out of scope at the return, after release_locks has used
    // them.
    std::unique_ptr<CvnDatabase> d = TakeBack(h, DbKind::kEither);
    if (!d) return kDbBadArgument;
    release_locks(*d);
    return kDbOk;
}

int CVNDB_CALL DISCARD_DB(HDB h) {
    std::unique_ptr<CvnDatabase> d = TakeBack(h, DbKind::kOpen);
    if (!d) return kDbBadArgument;
    // The base path and the read-only state are copied out because d is destroyed before they are
    // needed. The files have to be closed first, since Windows does not normally delete files that
    // are held open.
    std::string base = d->base;
    bool ro = d->read_only;
    release_locks(*d);
    d.reset();
    // A read-only database keeps its files and the call reports that, but the handle has been
    // closed all the same and must not be used again.
    if (ro) return kDbReadOnly;
    RemoveDatabaseFiles(base);
    return kDbOk;
}

// Creates a database in place of any at the same path and returns it open, or null. Arguments, the
// slot and the configuration are all checked before RemoveDatabaseFiles runs, so a refusal on
// those grounds leaves an existing database untouched. A failure after that point removes what was
// made, and the old database is gone by then.
HDB CVNDB_CALL CREATE_DB(const char* path, const char* password, const char* description, const char* config_file,
                         int level, int flag) {
    if (!path || !*path || level < 0 || level > 2) return nullptr;
    std::string base = BaseOf(path);
    std::string pw = password ? password : "";
    std::string desc = description ? description : "";
    // The base path needs room for a four-character extension and the closing NUL in the header's
    // path field: a base of 60 characters counts as 64, which must be less than the size of the
    // field.
    if (pw.size() > 16 || desc.size() > 40 || base.size() + 4 >= sizeof(DbHeader{}.path)) return nullptr;
    OpenSlot slot;
    if (!slot) return nullptr;
    store::StoreEnv env;
    ApplySettings(env);
    auto h = std::make_unique<DbHeader>();
    if (config_file && *config_file) {
        // The configuration: a file named as it is (a database's set file,
        // or a standard configuration, which is a set file under the
        // extension .SUP), or a database's base path.
        std::string conf = FileExists(config_file) ? std::string(config_file) : BaseOf(config_file) + ".CVN";
        SetFile sf;
        if (ReadSetFile(env, conf, sf) != kDbOk) return nullptr;
        *h = sf.header;
        std::fill(sf.password.begin(), sf.password.end(), '\0');
    } else {
        DefaultHeader(*h, level);
    }
    // These fields are set after the configuration has been read, so that the new database takes
    // its level, description and passwords from this call and does not inherit them, or a
    // read-only mark, from the file used as the model.
    h->config.level = static_cast<uint8_t>(level);
    h->config.read_only = 0;
    std::memset(h->description, 0, sizeof h->description);
    std::memcpy(h->description, desc.data(), desc.size());
    put_password(h->password, sizeof h->password, &h->password_length, pw);
    std::memset(h->restricted, 0, sizeof h->restricted);
    h->restricted_length = 0;
    // A database that was there goes whole: files of the engine's left
    // from it would otherwise attach old extras and history to new records.
    RemoveDatabaseFiles(base);
    bool ok;
    {
        // The inner scope closes the new stores before open_database opens the same files again.
        // The create calls return zero on success, hence the negations, and the set file is
        // written last, after the stores and the menu file exist.
        std::unique_ptr<store::CardStore> cards;
        std::unique_ptr<store::NoteStore> notes;
        ok = !store::CardStore::create(env, base, env.builtin_key, cards) &&
             !store::NoteStore::create(env, base, env.builtin_key, notes) && write_menu_file(env, base + ".MDT") &&
             WriteSetFile(env, base + ".CVN", *h, pw) == kDbOk;
    }
    std::fill(pw.begin(), pw.end(), '\0');
    std::memset(h->password, 0, sizeof h->password);
    // The fresh database goes through the ordinary open, which also makes the engine's own files
    // and the contact and keyword files. A failure there counts as a failed creation.
    std::unique_ptr<CvnDatabase> d = ok ? open_database(base) : nullptr;
    if (!d) {
        RemoveDatabaseFiles(base);
        return nullptr;
    }
    // Set in the header in memory, after the set file was written. It reaches WriteSetFile if the
    // caller later calls WRITE_DBHEADER.
    d->hdr.flag = static_cast<uint8_t>(flag);
    return slot.hand_out(std::move(d));
}

// Returns 1 for a full copy and 0 for a refusal, failure or cancellation, not a kDb code. A
// database already at the destination is removed before copying starts, so it is lost even when
// the copy then fails.
int CVNDB_CALL COPY_DB(const char* dest, const char* source, CvnDbProgress progress, int zero, void* owner,
                       int flag) {
    (void)zero;
    (void)flag;
    if (!dest || !source) return 0;
    std::string to = BaseOf(dest), from = BaseOf(source);
    // Equal base paths are refused because the destination's files are deleted further down, which
    // would delete the source.
    if (!FileExists(from + ".CVN") || to == from) return 0;
    // No change of the source is under way while it is copied, and one
    // whose writer died is rolled back first.
    store::StoreTxn quiet;
    if (!quiet.open(from, false) && quiet.begin()) return 0;
    RemoveDatabaseFiles(to);
    uint64_t total = 0, done = 0;
    // The total is summed beforehand so that progress gets a fixed end value. Files that are
    // missing add 0 here and are skipped by the copying loop.
    for (const char* x : kDataFiles) total += file_size(from + x);
    for (const char* x : kDataFiles) {
        if (!FileExists(from + x)) continue;
        if (!copy_file(from + x, to + x, done, total, progress, owner)) {
            RemoveDatabaseFiles(to);
            return 0;
        }
    }
    return 1;
}

uint32_t CVNDB_CALL SIZE_DB(const char* path) {
    if (!path) return 0;
    std::string base = BaseOf(path);
    uint64_t n = 0;
    for (const char* x : kDataFiles) n += file_size(base + x);
    // A sum above 32 bits is reported as 0xFFFFFFFF and not wrapped, so that a huge database does
    // not appear small.
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

uint32_t CVNDB_CALL SIZE_DBFILE(HDB h, int which) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    if (!db) return 0;
    // Four selector values are known, 1, 3, 5 and 7. For any other, the even numbers between them
    // included, the answer is 0, the same as for a file that is missing.
    const char* x = which == 1 ? ".RDT" : which == 3 ? ".CDT" : which == 5 ? ".KDT" : which == 7 ? ".NDT" : nullptr;
    if (!x) return 0;
    return static_cast<uint32_t>(file_size(db->base + x));
}

int CVNDB_CALL DB_EXISTS(const char* path) {
    if (!path || !*path) return 0;
    std::string base = BaseOf(path);
    // The set file, the record data and the record index must all be there. This looks at names
    // alone: a damaged database counts as existing although OPEN_DB may return null for it.
    return FileExists(base + ".CVN") && FileExists(base + ".RDT") && FileExists(base + ".RIX") ? 1 : 0;
}

int CVNDB_CALL WRITE_DBHEADER(HDB h, int flag) {
    (void)flag;
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    DbHeader& hdr = db->hdr;
    // The normal password is the header's. While the header keeps the one
    // the set file has, that one goes back whole (a converted one may
    // have 17 characters, one more than the header's slot).
    std::string pw = slot_password(hdr.password, sizeof hdr.password, hdr.password_length);
    // set_password is cut to what the header slot can hold, so that the two can be compared. With
    // a slot for 16 characters, a converted password of 17 matches by its first 16, and the full
    // 17 are then written back. A header password changed by the caller does not match and is
    // written as it stands.
    std::string kept = db->set_password.substr(0, std::min<size_t>(db->set_password.size(), sizeof hdr.password - 1));
    if (same_password(pw, kept)) pw = db->set_password;
    std::fill(kept.begin(), kept.end(), '\0');
    int e = WriteSetFile(db->env, db->base + ".CVN", hdr, pw);
    if (e) {
        std::fill(pw.begin(), pw.end(), '\0');
        return db.done(e);
    }
    // The header holds what the file now holds.
    put_password(hdr.password, sizeof hdr.password, &hdr.password_length, pw);
    // Reading the slot into a string and putting it back brings the restricted password into the
    // same form as the normal one: upper case, zero-filled behind the text, with the stored length
    // matching it.
    put_password(hdr.restricted, sizeof hdr.restricted, &hdr.restricted_length,
                 slot_password(hdr.restricted, sizeof hdr.restricted, hdr.restricted_length));
    std::fill(db->set_password.begin(), db->set_password.end(), '\0');
    db->set_password = std::move(pw);
    db->set_version = 2;
    // Rebuilds, in place, the body whose address the card store got in open_files, so that index
    // flags changed in the header apply to the open handle too.
    IndexFlagsBody(hdr, db->body1);
    return db.done(kDbOk);
}

// Hands out a pointer to the header inside the handle, not a copy. Changes made through it are in
// memory until WRITE_DBHEADER stores them, and the pointer is dead once the database is closed.
// The call itself is over on return, so UNLOCK_DBHEADER has nothing to undo.
DbHeader* CVNDB_CALL LOCK_DBHEADER(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    return db ? &db->hdr : nullptr;
}

void CVNDB_CALL UNLOCK_DBHEADER(HDB h) { (void)h; }

int CVNDB_CALL DB_LASTERROR(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    return db ? db->err : db.refusal();
}

// Checks an entry against the passwords in the header in memory, without regard to case. The
// normal password is tried first, so an entry that matches both gives full access. An empty normal
// password gives full access whatever is typed, while an empty restricted one never matches. A
// null entry is treated as an empty one.
int CVNDB_CALL CHECK_DBPASSWORD(HDB h, const char* entry) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    if (!db) return kDbRefused;
    const DbHeader& hdr = db->hdr;
    std::string normal = slot_password(hdr.password, sizeof hdr.password, hdr.password_length);
    std::string restricted = slot_password(hdr.restricted, sizeof hdr.restricted, hdr.restricted_length);
    std::string typed = entry ? entry : "";
    int access = kDbRefused;
    if (normal.empty() || same_password(typed, normal)) access = kDbFullAccess;
    else if (!restricted.empty() && same_password(typed, restricted)) access = kDbRestrictedAccess;
    // The three strings hold passwords in plain form, so they are overwritten before they are
    // released.
    for (std::string* s : {&normal, &restricted, &typed}) std::fill(s->begin(), s->end(), '\0');
    return access;
}

// --- records --------------------------------------------------------------------

uint32_t CVNDB_CALL FIRST_RECORD(HDB h, RecordImage* buf) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    if (!db || !db->cards || !buf) return 0;
    store::StoreCardRecord r;
    uint32_t a = 0;
    Result found = db->cards->first_in_list(r, a);
    return db->give(found, a, r, buf);
}

uint32_t CVNDB_CALL NEXT_RECORD(HDB h, RecordImage* buf, uint32_t current, int direction) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    if (!db || !db->cards || !buf || !current) return 0;
    store::StoreCardRecord r;
    uint32_t a = 0;
    Result found = db->cards->next_in_list(r, current, direction != 0, a);
    // Success with the same address back means that the list has no further record in this
    // direction. Returning 0 here lets a caller's loop end and not read the last record again and
    // again.
    if (!found && a == current) return 0;
    return db->give(found, a, r, buf);
}

uint32_t CVNDB_CALL FIND_RECORD(HDB h, RecordImage* buf, const char* key, int index) {
    DbCall db(h, DbCall::kReads);
    if (!db || !buf || !key || index < 0 || index >= store::kCardIndexes) return 0;
    store::StoreCardRecord r;
    uint32_t a = 0;
    Result found;
    if (index == store::kCardTagIndex) {
        // The tag index: key is the 4-byte address to start from.
        int32_t from;
        // The 4 bytes are copied out because key is a char pointer that need not be aligned for an
        // int32_t. For this index key is not text, and a caller must supply at least 4 bytes.
        std::memcpy(&from, key, 4);
        found = db->cards->find_tagged(r, static_cast<uint32_t>(from), a);
    } else {
        found = db->cards->find(r, key, index, a);
    }
    // record_at takes the result whatever it is, so a search that finds nothing sets it to 0.
    // FIND_NEXTRECORD differs: when its step fails, record_at keeps its value.
    return db->record_at = db->give(found, a, r, buf);
}

uint32_t CVNDB_CALL FIND_NEXTRECORD(HDB h, RecordImage* buf, int index, int forward) {
    DbCall db(h, DbCall::kReads);
    if (!db || !buf) return 0;
    store::StoreCardRecord r;
    uint32_t a = 0;
    Result found = db->cards->step(r, index, forward != 0, a);
    if (!db->give(found, a, r, buf)) return 0;
    return db->record_at = a;
}

// A negative index reads by address alone and leaves record_at unchanged, which is how GET_RECORD
// calls it. With an index of 0 or more, read_at is used and record_at moves to addr. SEEK_RECORD
// checks the range of the index before it comes here; a direct call does not get that check.
int CVNDB_CALL READ_RECORD(HDB h, RecordImage* buf, uint32_t addr, int index) {
    DbCall db(h, DbCall::kReads);
    if (!db) return db.refusal();
    if (!buf || !addr) return db->fail(kDbBadArgument);
    store::StoreCardRecord r;
    if (Result e = index < 0 ? db->cards->read(r, addr) : db->cards->read_at(r, addr, index)) return db->fail(e);
    if (index >= 0) db->record_at = addr;
    return db->fail(db->to_image(addr, r, *buf));
}

int CVNDB_CALL GET_RECORD(HDB h, RecordImage* buf, uint32_t addr) { return READ_RECORD(h, buf, addr, -1); }

int CVNDB_CALL SEEK_RECORD(HDB h, RecordImage* buf, uint32_t addr, int index) {
    if (index < 0 || index >= store::kCardIndexes) return kDbBadArgument;
    return READ_RECORD(h, buf, addr, index);
}

int CVNDB_CALL WRITE_RECORD(HDB h, uint32_t addr, RecordImage* buf) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!buf || !addr) return db.done(kDbBadArgument);
    if (!db->free_of_others(addr)) return db.done(kDbHeldByOther);
    store::StoreCardRecord r;
    int e = DbErrorOf(db->cards->read(r, addr));
    // The stored record is read first and the image is then laid over it, so the update starts
    // from the present contents. The read also makes a wrong address fail before anything is
    // written.
    if (!e) {
        CvnDatabase::from_image(*buf, r);
        e = DbErrorOf(db->cards->update(addr, r));
        if (!e) e = db->write_extras(kRecordExtras, addr, CvnDatabase::extras_of_image(*buf), buf->slot);
        // The store clears the claim on a rewrite; a lock this handle
        // keeps goes on naming its holder.
        auto kept = db->held.find(addr);
        if (!e && kept != db->held.end()) {
            store::StoreCardRecord again;
            e = DbErrorOf(db->cards->claim_at(again, addr, static_cast<uint32_t>(kept->second)));
        }
    }
    return db.done(e);
}

uint32_t CVNDB_CALL ADD_RECORD(HDB h, RecordImage* buf, int where) {
    (void)where;
    DbCall db(h, DbCall::kWrites);
    if (!db || !buf) return 0;
    store::StoreCardRecord r;
    CvnDatabase::from_image(*buf, r);
    // The buffer may have come from another record that somebody holds. A new record starts
    // without a claim.
    r.claim = 0;
    uint32_t a = 0;
    int e = DbErrorOf(db->cards->add(r, a));
    if (!e) e = db->write_extras(kRecordExtras, a, CvnDatabase::extras_of_image(*buf), buf->slot);
    // The caller's buffer is changed after the work has succeeded, so a failed add leaves it as it
    // was. Address and id are the same number, which RECORD_ADDRESS and RECORD_ID rely on.
    if (db.done(e)) return 0;
    buf->address = a;
    buf->id = static_cast<int32_t>(a);
    buf->holder = 0;
    return a;
}

int CVNDB_CALL DEL_RECORD(HDB h, uint32_t addr) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!addr) return db.done(kDbBadArgument);
    if (!db->free_of_others(addr)) return db.done(kDbHeldByOther);
    // What the record owns goes first and its own blocks last, all in the
    // one change: no other program can be handed a freed address while the
    // delete runs, and a delete that fails changes nothing.
    store::StoreCardRecord r;
    // The record is read before anything is deleted because delete_notepads works from its
    // contents.
    int e = DbErrorOf(db->cards->read(r, addr));
    if (!e) e = DbErrorOf(db->cards->delete_notepads(*db->notes, r));
    if (!e) e = db->delete_contacts_of(addr);
    if (!e && db->keywords) e = DbErrorOf(db->keywords->remove_all_of(addr));
    if (!e) e = db->delete_history_of(addr);
    if (!e) e = db->drop_extras(kRecordExtras, addr);
    if (!e) e = DbErrorOf(db->cards->remove(addr));
    e = db.done(e);
    // The lock is given up after the change has ended well. If the delete failed, the record is
    // still there and this handle goes on holding it.
    if (!e && db->held.erase(addr)) db->drop(addr);
    return e;
}

uint32_t CVNDB_CALL COUNT_RECORDS(HDB h) {
    DbCall db(h, DbCall::kReads, DbKind::kEither);
    uint32_t n = 0;
    if (db && db->cards) (void)db->cards->count(n);
    return n;
}

// Takes the record for user and returns 1, or returns 0. Two things go together: the lock got
// through hold(), and the claim stored in the record, which shows others who has it. User 0 is
// refused, since 0 in the holder field stands for nobody. Locking again for the same user
// succeeds.
int CVNDB_CALL LOCK_RECORD(HDB h, RecordImage* buf, uint32_t addr, int32_t user) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return 0;
    if (!buf || !addr || user == 0) {
        db.done(kDbBadArgument);
        return 0;
    }
    bool taken;
    auto mine = db->held.find(addr);
    // The held entry is tested first: if this handle has the record for another user, hold() is
    // not called and taken stays unset. taken is read further down, where hold() has run.
    if ((mine != db->held.end() && mine->second != user) || !db->hold(addr, &taken)) {
        // Held elsewhere (or here for another user): hand back the record
        // with its holder.
        store::StoreCardRecord r;
        if (!db->cards->read(r, addr)) (void)db->to_image(addr, r, *buf);
        db.done(kDbHeldByOther);
        return 0;
    }
    store::StoreCardRecord r;
    int e = DbErrorOf(db->cards->claim_at(r, addr, static_cast<uint32_t>(user)));
    if (!e) e = db->to_image(addr, r, *buf);
    if (db.done(e)) {
        // Only a lock that this call itself took is given back. If the handle already held the
        // record for the same user, a failed repeat must not cost it that earlier lock.
        if (taken) db->drop(addr);
        return 0;
    }
    db->held[addr] = user;
    return 1;
}

int CVNDB_CALL UNLOCK_RECORD(HDB h, RecordImage* buf, uint32_t addr) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!addr) return db.done(kDbBadArgument);
    // Just the locks in this handle's own list can be released, so a record held through another
    // handle gives kDbNotFound here.
    if (!db->held.count(addr)) return db.done(kDbNotFound);
    int e = db.done(db->cards->release(addr));
    // The lock is dropped even when clearing the stored claim failed. The error is still returned
    // to the caller, but the record does not stay locked by this handle.
    db->held.erase(addr);
    db->drop(addr);
    if (buf && buf->address == addr) buf->holder = 0;
    return e;
}

uint32_t CVNDB_CALL RECORD_ADDRESS(HDB h, int32_t id) {
    DbCall db(h, DbCall::kReads);
    if (!db || id <= 0) return 0;
    store::StoreCardRecord r;
    uint32_t a = static_cast<uint32_t>(id);
    // An id is the address itself. The read proves that a record is there, so an id whose record
    // was deleted gives 0 and not an address that leads nowhere.
    return db->cards->read(r, a) ? 0 : a;
}

int32_t CVNDB_CALL RECORD_ID(HDB h, uint32_t addr) {
    DbCall db(h, DbCall::kReads);
    if (!db || !addr) return 0;
    store::StoreCardRecord r;
    return db->cards->read(r, addr) ? 0 : static_cast<int32_t>(addr);
}

// --- buffers ----------------------------------------------------------------------

void CVNDB_CALL CLEAR_RECORDBUFFER(RecordImage* buf) {
    if (!buf) return;
    std::memset(buf, 0, sizeof *buf);
    // A cleared buffer is not all zeros: the notepad entries hold -1. Code that clears a
    // RecordImage with memset alone gets a different starting state.
    for (auto& n : buf->notepad) n = -1;
}

void CVNDB_CALL COPY_RECORDBUFFER(RecordImage* to, const RecordImage* from) {
    if (to && from && to != from) std::memcpy(to, from, sizeof *to);
}

void CVNDB_CALL FREE_RECORDBUFFER(RecordImage* buf) { (void)buf; }

void CVNDB_CALL LOCK_RECORDBUFFER(RecordImage* buf, char* slots[kRecordSlots]) {
    if (!buf || !slots) return;
    for (int s = 0; s < kRecordSlots; ++s) {
        // The last byte of each slot is forced to NUL, which lets the caller read the pointers as
        // C strings even if a slot had been filled to the end. The pointers lead into buf and are
        // good as long as buf is.
        buf->slot[s][kSlotSize - 1] = 0;
        slots[s] = buf->slot[s];
    }
}

void CVNDB_CALL UNLOCK_RECORDBUFFER(RecordImage* buf) { (void)buf; }

int CVNDB_CALL PUT_RECORDFIELD(RecordImage* buf, int slot, const char* text) {
    // Slots from kFirstDateSlot on are refused, so date slots cannot be filled as text through
    // this call.
    if (!buf || !text || slot < 0 || slot >= kFirstDateSlot) return kDbBadArgument;
    size_t n = std::strlen(text);
    // A text needs one byte for its NUL, so the longest that fits has kSlotSize - 1 characters. A
    // longer one is refused, not cut, and the slot keeps its contents.
    if (n >= kSlotSize) return kDbTooLong;
    PutSlot(buf->slot[slot], std::string(text, n));
    return kDbOk;
}

int CVNDB_CALL COLLATE_STRINGS(const char* a, const char* b) {
    // The order of the databases' indexes: the program directory's tables.
    static std::unique_ptr<store::StoreEnv> env;
    static std::string loaded_from;
    // The tables are kept between calls, because loading them for each comparison would be slow.
    // They are loaded anew when SET_DBSETTINGS has named another directory; a change of the store
    // key alone does not matter for sorting.
    if (!env || loaded_from != g_program_dir) {
        env = std::make_unique<store::StoreEnv>();
        ApplySettings(*env);
        loaded_from = g_program_dir;
    }
    int c = store::StoreStrCompare(env->lang, a ? a : "", b ? b : "");
    // Brings the result to exactly -1, 0 or 1, so callers may compare with those values and not
    // just with the sign.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// --- notes ------------------------------------------------------------------------

int CVNDB_CALL READ_NOTEBLOCK(HDB h, uint8_t* block, uint32_t addr) {
    DbCall db(h, DbCall::kReads);
    if (!db) return db.refusal();
    if (!block) return db->fail(kDbBadArgument);
    return db->fail(db->notes->read_block(block, addr));
}

int CVNDB_CALL WRITE_NOTEBLOCK(HDB h, uint8_t* block, uint32_t addr) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!block) return db.done(kDbBadArgument);
    return db.done(db->notes->write_block(block, addr));
}

uint32_t CVNDB_CALL ADD_NOTEBLOCK(HDB h) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return 0;
    uint32_t a = 0;
    return db.done(db->notes->alloc_block(a)) ? 0 : a;
}

int CVNDB_CALL DEL_NOTEBLOCK(HDB h, uint32_t addr) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    return db.done(db->notes->free_chain(addr));
}

int CVNDB_CALL SEARCH_NOTEPAD(HDB h, uint32_t first, const char* text) {
    DbCall db(h, DbCall::kReads);
    if (!db || !text) return 0;
    Result r = db->notes->search(first, text);
    // Text that is not there is an ordinary answer and is recorded as kDbOk. When 0 comes back,
    // DB_LASTERROR thus tells a plain miss from a failed search.
    db->fail(r == Result::kNotFound ? kDbOk : DbErrorOf(r));
    return r ? 0 : 1;
}

}  // extern "C"

// --- history ------------------------------------------------------------------------

namespace {

// Reads event addr whole into ev; kDbOk or an error.
int read_event(CvnDatabase& d, uint32_t addr, std::vector<uint8_t>& ev) {
    ev.assign(kHistoryMax + 1, 0);
    size_t n = 0;
    if (Result e = d.history->read(addr, ev.data(), ev.size(), n)) return e == Result::kIo ? kDbIo : kDbDamaged;
    // The size is tested first because the subtraction is unsigned and would wrap for a short
    // record. After that, the stored data length must account for the rest exactly: an event of
    // kHistoryHead + 10 bytes has to say 10.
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
    // An event larger than the caller's buffer is refused before anything is copied. history_at is
    // not moved either, so the caller can go on from the same place with a larger buffer.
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
uint32_t history_hit(CvnDatabase& d, Result r, const store::IdxKey& got, uint32_t record, uint8_t* buf, size_t size) {
    if (r) {
        d.fail(r == Result::kNotFound ? kDbNotFound : kDbDamaged);
        return 0;
    }
    // The key is the record number in 4 bytes, and got.rec is the address of the event. A search
    // or step can land on the neighbouring record's key, so the number is compared before the
    // event is given out. Without this, a walk through one record would run on into the next.
    if (got.length != 4 || (record && codec::get_u32(got.bytes, 0) != record)) {
        d.fail(kDbNotFound);
        return 0;
    }
    return give_event(d, got.rec, buf, size);
}

uint32_t first_history(CvnDatabase& d, uint8_t* buf, uint32_t record, size_t size) {
    store::IdxKey got;
    uint8_t k[4];
    codec::put_u32(k, 0, record);
    // With a record number the search goes to that record's key; with 0 the walk starts at the
    // first key of the whole index.
    Result r = record ? store::IdxFindKey(*d.eix, kHistoryIndex, k, 4, got) : store::IdxFirstKey(*d.eix, kHistoryIndex, got);
    return history_hit(d, r, got, record, buf, size);
}

// Steps from the event given last, whose address is in history_at. The index is positioned afresh
// on each call, so other calls that moved it in between do no harm. When no further event is
// found, history_at keeps its value.
uint32_t next_history(CvnDatabase& d, uint8_t* buf, uint32_t record, size_t size, bool forward) {
    if (!d.history_at) return 0;
    std::vector<uint8_t> ev;
    if (int e = read_event(d, d.history_at, ev)) {
        d.fail(e);
        return 0;
    }
    uint8_t k[4];
    // The key is built from the stored event and not from the record argument, which may be 0.
    // Many events can share one record key, so the address in history_at goes along to pick out
    // the exact entry.
    codec::put_u32(k, 0, codec::get_u32(ev.data(), HistoryHead::kRecord));
    if (Result e = store::IdxFindEntry(*d.eix, kHistoryIndex, k, 4, d.history_at)) {
        d.fail(e);
        return 0;
    }
    store::IdxKey got;
    Result r = forward ? store::IdxNextKey(*d.eix, kHistoryIndex, got) : store::IdxPrevKey(*d.eix, kHistoryIndex, got);
    return history_hit(d, r, got, record, buf, size);
}

int read_history_part(CvnDatabase& d, uint8_t* buf, uint32_t entry, size_t max_data) {
    std::vector<uint8_t> ev;
    if (int e = read_event(d, entry, ev)) return e;
    // Copies the head and at most max_data bytes behind it. With max_data 10, an event with 4 data
    // bytes gives the head and 4, one with 50 gives the head and 10. The head keeps the full
    // stored length, so a caller can tell that data was left out.
    size_t n = std::min(ev.size(), kHistoryHead + max_data);
    std::memcpy(buf, ev.data(), n);
    return kDbOk;
}

bool has_history(const CvnDatabase& d) { return d.history && d.eix; }

}  // namespace

extern "C" {

int CVNDB_CALL ADD_HISTORY(HDB h, const uint8_t* event) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!event) return db.done(kDbBadArgument);
    if (!has_history(*db)) return db.done(kDbAbsent);
    uint16_t len = codec::get_u16(event, HistoryHead::kLength);
    uint32_t rec = codec::get_u32(event, HistoryHead::kRecord);
    // Record 0 is refused because the history searches use 0 to mean any record. An event filed
    // under it could not be asked for by its record.
    if (len > kHistoryMaxData || rec == 0) return db.done(kDbBadArgument);
    store::StoreCardRecord owner;
    // No history for a record that is not there.
    if (db->cards->read(owner, rec)) return db.done(kDbNotFound);
    uint32_t a = 0;
    // The event goes in first because its new address is what the index entry must carry. The
    // result of the insert is passed to done() as well, so a failure there is a failure of the
    // whole call.
    if (Result e = db->history->add(event, kHistoryHead + len, a)) return db.done(e);
    uint8_t k[4];
    codec::put_u32(k, 0, rec);
    return db.done(store::IdxInsertKey(*db->eix, kHistoryIndex, k, 4, a, false));
}

uint32_t CVNDB_CALL FIRST_HISTORY(HDB h, uint8_t* buf, uint32_t record, size_t size) {
    DbCall db(h, DbCall::kReads);
    if (!db || !buf || !has_history(*db)) return 0;
    return first_history(*db, buf, record, size);
}

uint32_t CVNDB_CALL NEXT_HISTORY(HDB h, uint8_t* buf, uint32_t record, size_t size, int forward) {
    DbCall db(h, DbCall::kReads);
    if (!db || !buf || !has_history(*db)) return 0;
    return next_history(*db, buf, record, size, forward != 0);
}

uint32_t CVNDB_CALL FIND_HISTORY(HDB h, uint8_t* buf, uint32_t record, int32_t from_day, size_t size) {
    DbCall db(h, DbCall::kReads);
    if (!db || !buf || !has_history(*db)) return 0;
    // The index key has no date in it, so the events are read one after another in index order
    // until one is not before from_day. For days 100, 105 and 110 and a from_day of 104, the
    // second is returned. buf is overwritten at each step, so after a return of 0 it may hold an
    // event that was passed over.
    uint32_t e = first_history(*db, buf, record, size);
    while (e && codec::get_i32(buf, HistoryHead::kDate) < from_day) e = next_history(*db, buf, record, size, true);
    return e;
}

int CVNDB_CALL READ_HISTORYPART(HDB h, uint8_t* buf, uint32_t entry, size_t max_data, int flag) {
    (void)flag;
    DbCall db(h, DbCall::kReads);
    if (!db) return db.refusal();
    if (!buf || !entry || !has_history(*db)) return db->fail(kDbBadArgument);
    return db->fail(read_history_part(*db, buf, entry, max_data));
}

int CVNDB_CALL READ_HISTORYHEAD(HDB h, uint8_t* head, uint32_t entry) {
    // A data limit of 0 copies the head alone, so head needs room for kHistoryHead bytes. The
    // event is still read and checked whole.
    return READ_HISTORYPART(h, head, entry, 0, -1);
}

int CVNDB_CALL READ_HISTORY(HDB h, uint8_t* buf, uint32_t entry, size_t size) {
    DbCall db(h, DbCall::kReads);
    if (!db) return db.refusal();
    if (!buf || !entry || !has_history(*db)) return db->fail(kDbBadArgument);
    std::vector<uint8_t> ev;
    if (int e = read_event(*db, entry, ev)) return db->fail(e);
    if (ev.size() > size) return db->fail(kDbTooLong);
    std::memcpy(buf, ev.data(), ev.size());
    return db->fail(kDbOk);
}

int CVNDB_CALL DEL_HISTORY(HDB h, uint32_t entry) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!entry || !has_history(*db)) return db.done(kDbBadArgument);
    std::vector<uint8_t> ev;
    if (int e = read_event(*db, entry, ev)) return db.done(e);
    uint8_t k[4];
    // The event is read before it is deleted because its record number is needed to build the
    // index key.
    codec::put_u32(k, 0, codec::get_u32(ev.data(), HistoryHead::kRecord));
    Result r = store::IdxDeleteKey(*db->eix, kHistoryIndex, k, 4, entry);
    // A missing index entry does not stop the delete, so an event that has lost its entry can
    // still be removed. Any other index error ends the call before the event is touched.
    if (r && r != Result::kNotFound) return db.done(r);
    // The walk must not resume from an event that is gone. After deleting the current event,
    // NEXT_HISTORY returns 0 until FIRST_HISTORY or FIND_HISTORY has set a new place.
    if (db->history_at == entry) db->history_at = 0;
    return db.done(db->history->remove(entry));
}

int CVNDB_CALL DEL_RECORDHISTORY(HDB h, uint32_t record) {
    DbCall db(h, DbCall::kWrites);
    if (!db) return db.refusal();
    if (!record) return db.done(kDbBadArgument);
    return db.done(db->delete_history_of(record));
}

uint32_t CVNDB_CALL COUNT_HISTORY(HDB h, uint32_t record) {
    DbCall db(h, DbCall::kReads);
    if (!db || !db->eix) return 0;
    uint8_t k[4];
    codec::put_u32(k, 0, record);
    store::IdxKey got;
    uint32_t n = 0;
    Result r = store::IdxFindKey(*db->eix, kHistoryIndex, k, 4, got);
    // Counts index entries without reading the events. Entries of one record stand next to each
    // other, so the count ends at the first key with another number, at the end of the index or at
    // an error.
    while (!r && got.length == 4 && codec::get_u32(got.bytes, 0) == record) {
        ++n;
        r = store::IdxNextKey(*db->eix, kHistoryIndex, got);
    }
    return n;
}

}  // extern "C"

// --- database items -------------------------------------------------------------------

namespace {

// The position of item in *at (0 when there is none) and its bytes in
// data. The walk of the list ends at its end, at its count, or at damage
// (the list checks every link both ways).
int find_item(CvnDatabase& d, int item, std::vector<uint8_t>& data, uint32_t* at) {
    *at = 0;
    uint32_t n = 0, a = 0;
    data.assign(kItemMax + 1, 0);
    // The stored count limits the walk below, which therefore ends even if the links of the list
    // were to lead round in a circle.
    if (Result e = d.items->count(n)) return DbErrorOf(e);
    Result r = d.items->first(a);
    for (; !r && n; --n) {
        size_t got = 0;
        if (Result e = d.items->read(a, data.data(), data.size(), got)) return DbErrorOf(e);
        if (got < ItemLayout::kHead) return kDbDamaged;
        if (codec::get<ItemLayout::Number>(data.data()) == static_cast<uint32_t>(item)) {
            // data still begins with the item head. READ_DBITEM takes off ItemLayout::kHead bytes
            // before it reports a length or copies the contents.
            data.resize(got);
            *at = a;
            return kDbOk;
        }
        r = d.items->next(a, a);
    }
    data.clear();
    // An item that is not there is no error: the result is kDbOk with *at left at 0. Callers have
    // to test the position as well as the result.
    return r && r != Result::kNotFound ? DbErrorOf(r) : kDbOk;
}

}  // namespace

extern "C" {

uint32_t CVNDB_CALL READ_DBITEM(HDB h, int item, size_t max, size_t* length, uint8_t* buf) {
    if (length) *length = 0;
    DbCall db(h, DbCall::kReads);
    if (!db || !db->items || item < 0 || item > 0xFFFF) return 0;
    std::vector<uint8_t> data;
    uint32_t a = 0;
    if (int e = find_item(*db, item, data, &a)) {
        db->fail(e);
        return 0;
    }
    if (!a) {
        db->fail(kDbNotFound);
        return 0;
    }
    size_t n = data.size() - ItemLayout::kHead;
    if (n > max || (n && !buf)) {
        db->fail(kDbTooLong);
        // The position comes back even though nothing was copied. A nonzero result with a *length
        // of 0 and kDbTooLong as last error tells the caller that the item exists but did not fit,
        // or that buf was null.
        return a;
    }
    if (n) std::memcpy(buf, data.data() + ItemLayout::kHead, n);
    if (length) *length = n;
    db->fail(kDbOk);
    return a;
}

uint32_t CVNDB_CALL WRITE_DBITEM(HDB h, uint32_t position, int item, size_t length, const uint8_t* buf) {
    DbCall db(h, DbCall::kWrites);
    if (!db || !db->items || item < 0 || item > 0xFFFF || length > kMaxItem || (length && !buf)) return 0;
    std::vector<uint8_t> old;
    uint32_t at = 0;
    if (int e = find_item(*db, item, old, &at)) {
        db.done(e);
        return 0;
    }
    // Position 0 means wherever the item is. Any other value must be the place where the item
    // stands now, so a position kept from an item since moved or deleted, or one given for a new
    // item, is refused.
    if (position && position != at) {
        db.done(kDbBadArgument);
        return 0;
    }
    std::vector<uint8_t> rec(ItemLayout::kHead + length);
    codec::put<ItemLayout::Number>(rec.data(), static_cast<uint32_t>(item));
    if (length) std::memcpy(rec.data() + ItemLayout::kHead, buf, length);
    // Starts as the present position, which is what a rewrite returns. For a new item it is 0
    // until add() puts in the address.
    uint32_t a = at;
    Result e = at ? db->items->rewrite(at, rec.data(), rec.size()) : db->items->add(rec.data(), rec.size(), a);
    return db.done(e) ? 0 : a;
}

}  // extern "C"
