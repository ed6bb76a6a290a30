// The engine's generic files: fixed- and variable-length record files and
// index files of the store, each with its own store environment, for the
// work tables and the calendar's re-index.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cvndb.h"
#include "platform/cvndb/database.h"
#include "platform/cvndb/handles.h"
#include "store/env.h"
#include "store/fixfile.h"
#include "store/index.h"
#include "store/varfile.h"

using namespace cvndb;

namespace {

// Carries out the exported C calls on generic files. A call turns its handle into a CvnDbFile
// through FindFile, checks that the member of the wanted kind (fix, var or idx) is set, and passes
// the work to the store, where a nonzero Result means failure. Open and create calls go through
// make, so a handle exists only after the store call succeeded; a close call takes the object out
// of the table again. Calls that return a record address use 0 for both failure and the end of a
// walk. The limit here, 16 << 20 or 16,777,216 bytes, bounds the buffer of read_whole.
constexpr size_t kMaxVarRecord = 16u << 20;

// The object is built before its store file because m opens the file inside the object's own env.
// When m returns false, the unique_ptr destroys the half-built object and the caller gets null; on
// success ownership moves into the handle table.
template <class Make>
HDBFILE make(Make m) {
    auto f = std::make_unique<CvnDbFile>();
    if (!m(*f)) return nullptr;
    return HandOutFile(std::move(f));
}

// A null password becomes an empty view, since a string_view must not be built from a null
// pointer.
std::string_view pw(const char* p) { return p ? std::string_view(p) : std::string_view(); }

// The file of a live handle when it is of the kind the call wants.
bool is_fix(const CvnDbFile* f) { return f && f->fix; }
bool is_var(const CvnDbFile* f) { return f && f->var; }
bool is_idx(const CvnDbFile* f) { return f && f->idx; }

// A record's bytes whole. The file keeps no record sizes; a record holds
// fewer data bytes than the file has bytes, so a buffer of the file's
// size holds it.
store::Result read_whole(store::RecVarFile& v, uint32_t addr, std::vector<uint8_t>& rec) {
    std::error_code ec;
    // The error_code form reports a failed size query as a value instead of throwing, which
    // matters because exported C calls lead here.
    uint64_t file = std::filesystem::file_size(v.path(), ec);
    if (ec) return store::Result::kIo;
    // The minimum is taken in 64 bits before the cast, so a huge file cannot wrap a 32-bit size_t.
    // A file of 4,096 bytes gives a buffer of 4,097; one of 100 MiB gives 16,777,217.
    rec.assign(static_cast<size_t>(std::min<uint64_t>(file + 1, kMaxVarRecord + 1)), 0);
    size_t got = 0;
    store::Result r = v.read(addr, rec.data(), rec.size(), got);
    // Trims the buffer to the bytes the store delivered, and empties it on failure so that no
    // padding passes for data.
    rec.resize(r ? 0 : got);
    return r;
}

// A dead handle and a handle of another kind both give null, which the walk and count templates
// accept. The pointer stays owned by the table and ends with the close call.
store::RecFixFile* fix_of(HDBFILE h) {
    CvnDbFile* f = FindFile(h);
    return f ? f->fix.get() : nullptr;
}
store::RecVarFile* var_of(HDBFILE h) {
    CvnDbFile* f = FindFile(h);
    return f ? f->var.get() : nullptr;
}

// The walks and counts of both record files: file order, 0 at the end
// and for a handle of another kind.
template <class File>
uint32_t first_of(File* f) {
    uint32_t a = 0;
    return f && !f->first(a) ? a : 0;
}
template <class File>
uint32_t next_of(File* f, uint32_t addr) {
    uint32_t n = 0;
    // Address 0 is refused because it is the end mark: a loop that feeds each result back in stops
    // there instead of going on.
    if (!f || !addr || f->next(addr, n)) return 0;
    // If the store answers with the address it was given, the walk is ended, since a caller
    // looping until 0 would otherwise never leave that record.
    return n == addr ? 0 : n;
}
template <class File>
uint32_t count_of(File* f) {
    uint32_t n = 0;
    if (f) (void)f->count(n);
    return n;
}

// Common tail of the find, first and next calls. On failure the outputs stay untouched. Each
// output pointer may be null when the caller does not want that part; key, when given, needs room
// for k.length bytes, as no size is passed in.
int give_key(store::Result r, const store::IdxKey& k, void* key, int* len, uint32_t* rec) {
    if (r) return DbErrorOf(r);
    if (key) std::memcpy(key, k.bytes, static_cast<size_t>(k.length));
    if (len) *len = k.length;
    if (rec) *rec = k.rec;
    return kDbOk;
}

}  // namespace

extern "C" {

// --- fixed-length record files ------------------------------------------------

HDBFILE CVNDB_CALL OPEN_FIXFILE(const char* name, const char* password) {
    if (!name) return nullptr;
    return make([&](CvnDbFile& f) { return !store::RecFixOpen(f.env, name, pw(password), f.fix); });
}

HDBFILE CVNDB_CALL CREATE_FIXFILE(const char* name, int record_length, const char* password) {
    // The range is checked before the cast to 16 bits, where 65,536 would turn into 0. Lengths 1
    // to 65,535 pass.
    if (!name || record_length < 1 || record_length > 0xFFFF) return nullptr;
    return make([&](CvnDbFile& f) {
        return !store::RecFixCreate(f.env, name, static_cast<uint16_t>(record_length), pw(password), f.fix);
    });
}

// The kind is checked before the handle is taken back, so a handle of another kind stays live. The
// returned unique_ptr is dropped at once, which destroys the file object after the table's lock
// has been released.
int CVNDB_CALL CLOSE_FIXFILE(HDBFILE h) {
    if (!is_fix(FindFile(h))) return kDbBadArgument;
    (void)TakeBackFile(h);
    return kDbOk;
}

uint32_t CVNDB_CALL COUNT_FIXRECORDS(HDBFILE h) { return count_of(fix_of(h)); }
uint32_t CVNDB_CALL FIRST_FIXRECORD(HDBFILE h) { return first_of(fix_of(h)); }
uint32_t CVNDB_CALL NEXT_FIXRECORD(HDBFILE h, uint32_t addr) { return next_of(fix_of(h), addr); }

int CVNDB_CALL READ_FIXRECORD(HDBFILE h, uint32_t addr, void* buf) {
    CvnDbFile* f = FindFile(h);
    if (!is_fix(f) || !buf) return kDbBadArgument;
    return DbErrorOf(f->fix->read(addr, static_cast<uint8_t*>(buf)));
}

int CVNDB_CALL WRITE_FIXRECORD(HDBFILE h, uint32_t addr, const void* buf) {
    CvnDbFile* f = FindFile(h);
    if (!is_fix(f) || !buf) return kDbBadArgument;
    return DbErrorOf(f->fix->rewrite(addr, static_cast<const uint8_t*>(buf)));
}

uint32_t CVNDB_CALL ADD_FIXRECORD(HDBFILE h, const void* buf) {
    CvnDbFile* f = FindFile(h);
    uint32_t a = 0;
    // The order of the tests guards the store call against a null file or buffer; a is returned
    // only when add reports success.
    return is_fix(f) && buf && !f->fix->add(static_cast<const uint8_t*>(buf), a) ? a : 0;
}

int CVNDB_CALL DEL_FIXRECORD(HDBFILE h, uint32_t addr) {
    CvnDbFile* f = FindFile(h);
    if (!is_fix(f)) return kDbBadArgument;
    return DbErrorOf(f->fix->remove(addr));
}

// --- variable-length record files ---------------------------------------------

HDBFILE CVNDB_CALL OPEN_VARFILE(const char* name, const char* password) {
    if (!name) return nullptr;
    return make([&](CvnDbFile& f) { return !store::RecVarOpen(f.env, name, pw(password), f.var); });
}

HDBFILE CVNDB_CALL CREATE_VARFILE(const char* name, const char* password) {
    if (!name) return nullptr;
    return make([&](CvnDbFile& f) { return !store::RecVarCreate(f.env, name, pw(password), f.var); });
}

int CVNDB_CALL CLOSE_VARFILE(HDBFILE h) {
    if (!is_var(FindFile(h))) return kDbBadArgument;
    (void)TakeBackFile(h);
    return kDbOk;
}

// Costs a full read of the record, because its length is known only once it has been read. The
// result is also 0 for a wrong handle, address 0 or a failed read.
uint32_t CVNDB_CALL SIZE_VARRECORD(HDBFILE h, uint32_t addr) {
    CvnDbFile* f = FindFile(h);
    std::vector<uint8_t> rec;
    if (!is_var(f) || !addr || read_whole(*f->var, addr, rec)) return 0;
    return static_cast<uint32_t>(rec.size());
}

// The record goes into a vector first, so buf is written only when all of it fits: a 500-byte
// record with size 400 returns kDbTooLong and leaves buf as it was.
int CVNDB_CALL READ_VARRECORD(HDBFILE h, uint32_t addr, void* buf, uint32_t size) {
    CvnDbFile* f = FindFile(h);
    if (!is_var(f) || !buf || !addr) return kDbBadArgument;
    std::vector<uint8_t> rec;
    if (store::Result e = read_whole(*f->var, addr, rec)) return DbErrorOf(e);
    // A record without bytes counts as not found; ADD_VARRECORD and WRITE_VARRECORD refuse length
    // 0 to match.
    if (rec.empty()) return kDbNotFound;
    if (rec.size() > size) return kDbTooLong;
    std::memcpy(buf, rec.data(), rec.size());
    return kDbOk;
}

uint32_t CVNDB_CALL ADD_VARRECORD(HDBFILE h, const void* buf, uint32_t len) {
    CvnDbFile* f = FindFile(h);
    uint32_t a = 0;
    if (!is_var(f) || !buf || !len || f->var->add(static_cast<const uint8_t*>(buf), len, a)) return 0;
    return a;
}

int CVNDB_CALL WRITE_VARRECORD(HDBFILE h, uint32_t addr, const void* buf, uint32_t len) {
    CvnDbFile* f = FindFile(h);
    if (!is_var(f) || !buf || !len) return kDbBadArgument;
    return DbErrorOf(f->var->rewrite(addr, static_cast<const uint8_t*>(buf), len));
}

int CVNDB_CALL DEL_VARRECORD(HDBFILE h, uint32_t addr) {
    CvnDbFile* f = FindFile(h);
    if (!is_var(f)) return kDbBadArgument;
    return DbErrorOf(f->var->remove(addr));
}

uint32_t CVNDB_CALL FIRST_VARRECORD(HDBFILE h) { return first_of(var_of(h)); }
uint32_t CVNDB_CALL NEXT_VARRECORD(HDBFILE h, uint32_t addr) { return next_of(var_of(h), addr); }
uint32_t CVNDB_CALL COUNT_VARRECORDS(HDBFILE h) { return count_of(var_of(h)); }

// --- index files -----------------------------------------------------------------

HDBFILE CVNDB_CALL CREATE_INDEXFILE(const char* name, const char* password) {
    if (!name) return nullptr;
    return make([&](CvnDbFile& f) { return !store::IdxCreate(f.env, name, pw(password), f.idx); });
}

HDBFILE CVNDB_CALL OPEN_INDEXFILE(const char* name, const char* password) {
    if (!name) return nullptr;
    return make([&](CvnDbFile& f) { return !store::IdxOpen(f.env, name, pw(password), f.idx); });
}

int CVNDB_CALL CLOSE_INDEXFILE(HDBFILE h) {
    if (!is_idx(FindFile(h))) return kDbBadArgument;
    (void)TakeBackFile(h);
    return kDbOk;
}

// Failure is -1 rather than 0, because 0 is a valid index number.
int CVNDB_CALL ADD_INDEX(HDBFILE h, int key_type) {
    CvnDbFile* f = FindFile(h);
    int n = -1;
    if (!is_idx(f) || store::IdxAddIndex(*f->idx, key_type, n)) return -1;
    return n;
}

int CVNDB_CALL SET_INDEXCOMPARE(HDBFILE h, int index, CvnDbKeyCompare compare) {
    CvnDbFile* f = FindFile(h);
    // The bounds are tested before key_type is asked about the index. Only an index created with
    // the custom key type takes a comparison.
    if (!is_idx(f) || !compare || index < 0 || index >= f->idx->index_count() ||
        f->idx->key_type(index) != store::kKeyCustom)
        return kDbBadArgument;
    // The function pointer is captured by value, so nothing refers to this call's frame later. The
    // function itself must stay callable as long as the file may compare keys.
    store::IdxSetCompare(*f->idx, index, [compare](const uint8_t* a, size_t al, const uint8_t* b, size_t bl) {
        return compare(a, static_cast<int>(al), b, static_cast<int>(bl));
    });
    return kDbOk;
}

int CVNDB_CALL INSERT_INDEXKEY(HDBFILE h, int index, const void* key, int len, uint32_t rec, int unique) {
    CvnDbFile* f = FindFile(h);
    if (!is_idx(f) || !key) return kDbBadArgument;
    return DbErrorOf(store::IdxInsertKey(*f->idx, index, key, len, rec, unique != 0));
}

int CVNDB_CALL DELETE_INDEXKEY(HDBFILE h, int index, const void* key, int len, uint32_t rec) {
    CvnDbFile* f = FindFile(h);
    if (!is_idx(f) || !key) return kDbBadArgument;
    return DbErrorOf(store::IdxDeleteKey(*f->idx, index, key, len, rec));
}

int CVNDB_CALL FIND_INDEXKEY(HDBFILE h, int index, const void* key, int len, void* out, int* out_len,
                             uint32_t* rec) {
    CvnDbFile* f = FindFile(h);
    if (!is_idx(f) || !key) return kDbBadArgument;
    store::IdxKey k;
    // give_key takes k by reference, so it sees what the store call in its first argument wrote
    // there.
    return give_key(store::IdxFindKey(*f->idx, index, key, len, k), k, out, out_len, rec);
}

int CVNDB_CALL FIRST_INDEXKEY(HDBFILE h, int index, void* out, int* out_len, uint32_t* rec) {
    CvnDbFile* f = FindFile(h);
    if (!is_idx(f)) return kDbBadArgument;
    store::IdxKey k;
    return give_key(store::IdxFirstKey(*f->idx, index, k), k, out, out_len, rec);
}

// No position is passed in, so it lies in the index file object itself: two walks over the same
// index of one handle move each other. Any nonzero forward steps ahead, 0 steps back.
int CVNDB_CALL NEXT_INDEXKEY(HDBFILE h, int index, int forward, void* out, int* out_len, uint32_t* rec) {
    CvnDbFile* f = FindFile(h);
    if (!is_idx(f)) return kDbBadArgument;
    store::IdxKey k;
    store::Result r = forward ? store::IdxNextKey(*f->idx, index, k) : store::IdxPrevKey(*f->idx, index, k);
    return give_key(r, k, out, out_len, rec);
}

}  // extern "C"
