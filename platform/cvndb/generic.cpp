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
#include "store/env.h"
#include "store/fixfile.h"
#include "store/index.h"
#include "store/varfile.h"

using namespace cvndb;

struct CvnDbFile {
    CvnDbFile() { ApplySettings(env); }
    store::StoreEnv env;
    std::unique_ptr<store::RecFixFile> fix;
    std::unique_ptr<store::RecVarFile> var;
    std::unique_ptr<store::IdxHandle> idx;
};

namespace {

constexpr size_t kMaxVarRecord = 16u << 20;

template <class Make>
HDBFILE make(Make m) {
    auto f = std::make_unique<CvnDbFile>();
    if (!m(*f)) return nullptr;
    return f.release();
}

std::string_view pw(const char* p) { return p ? std::string_view(p) : std::string_view(); }

int of_idx(int r) {
    switch (r) {
    case store::kIdxOk: return kDbOk;
    case store::kIdxNotFound: return kDbNotFound;
    case store::kIdxNoMemory: return kDbNoMemory;
    case store::kIdxBroken: return kDbDamaged;
    case store::kIdxBadKeyLen: return kDbBadArgument;
    case store::kIdxLockFailed: return kDbLocked;
    case store::kIdxReadOnly: return kDbReadOnly;
    case store::kIdxExists: return kDbBadArgument;
    default: return kDbIo;
    }
}

bool is_fix(HDBFILE f) { return f && f->fix; }
bool is_var(HDBFILE f) { return f && f->var; }
bool is_idx(HDBFILE f) { return f && f->idx; }

int give_key(int r, const store::IdxKey& k, void* key, int* len, uint32_t* rec) {
    if (r != store::kIdxOk) return of_idx(r);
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
    return make([&](CvnDbFile& f) { return bool(f.fix = store::RecFixOpen(f.env, name, pw(password))); });
}

HDBFILE CVNDB_CALL CREATE_FIXFILE(const char* name, int record_length, const char* password) {
    if (!name || record_length < 1 || record_length > 0xFFFF) return nullptr;
    return make([&](CvnDbFile& f) {
        return bool(f.fix = store::RecFixCreate(f.env, name, static_cast<uint16_t>(record_length), pw(password)));
    });
}

int CVNDB_CALL CLOSE_FIXFILE(HDBFILE f) {
    if (!is_fix(f)) return kDbBadArgument;
    delete f;
    return kDbOk;
}

uint32_t CVNDB_CALL COUNT_FIXRECORDS(HDBFILE f) { return is_fix(f) ? f->fix->count() : 0; }
uint32_t CVNDB_CALL FIRST_FIXRECORD(HDBFILE f) { return is_fix(f) ? f->fix->first() : 0; }

uint32_t CVNDB_CALL NEXT_FIXRECORD(HDBFILE f, uint32_t addr) {
    if (!is_fix(f) || !addr) return 0;
    uint32_t n = f->fix->next(addr);
    return n == addr ? 0 : n;
}

int CVNDB_CALL READ_FIXRECORD(HDBFILE f, uint32_t addr, void* buf) {
    if (!is_fix(f) || !buf) return kDbBadArgument;
    return f->fix->read(addr, static_cast<uint8_t*>(buf)) ? kDbIo : kDbOk;
}

int CVNDB_CALL WRITE_FIXRECORD(HDBFILE f, uint32_t addr, const void* buf) {
    if (!is_fix(f) || !buf) return kDbBadArgument;
    return f->fix->rewrite(addr, static_cast<const uint8_t*>(buf)) ? kDbIo : kDbOk;
}

uint32_t CVNDB_CALL ADD_FIXRECORD(HDBFILE f, const void* buf) {
    return is_fix(f) && buf ? f->fix->add(static_cast<const uint8_t*>(buf)) : 0;
}

int CVNDB_CALL DEL_FIXRECORD(HDBFILE f, uint32_t addr) {
    if (!is_fix(f)) return kDbBadArgument;
    return f->fix->remove(addr) ? kDbIo : kDbOk;
}

// --- variable-length record files ---------------------------------------------

HDBFILE CVNDB_CALL OPEN_VARFILE(const char* name, const char* password) {
    if (!name) return nullptr;
    return make([&](CvnDbFile& f) { return bool(f.var = store::RecVarOpen(f.env, name, pw(password))); });
}

HDBFILE CVNDB_CALL CREATE_VARFILE(const char* name, const char* password) {
    if (!name) return nullptr;
    return make([&](CvnDbFile& f) { return bool(f.var = store::RecVarCreate(f.env, name, pw(password))); });
}

int CVNDB_CALL CLOSE_VARFILE(HDBFILE f) {
    if (!is_var(f)) return kDbBadArgument;
    delete f;
    return kDbOk;
}

uint32_t CVNDB_CALL SIZE_VARRECORD(HDBFILE f, uint32_t addr) {
    if (!is_var(f) || !addr) return 0;
    // The file keeps no record sizes; a record holds fewer data bytes
    // than the file has bytes, so a buffer of the file's size holds it.
    std::error_code ec;
    uint64_t file = std::filesystem::file_size(f->var->path(), ec);
    if (ec || file == 0) return 0;
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<uint64_t>(file + 1, kMaxVarRecord + 1)));
    return static_cast<uint32_t>(f->var->read(addr, buf.data(), buf.size()));
}

int CVNDB_CALL READ_VARRECORD(HDBFILE f, uint32_t addr, void* buf, uint32_t size) {
    if (!is_var(f) || !buf || !addr) return kDbBadArgument;
    uint32_t need = SIZE_VARRECORD(f, addr);
    if (!need) return kDbNotFound;
    if (need > size) return kDbTooLong;
    std::vector<uint8_t> tmp(need + 1);
    size_t n = f->var->read(addr, tmp.data(), tmp.size());
    if (n != need) return kDbIo;
    std::memcpy(buf, tmp.data(), n);
    return kDbOk;
}

uint32_t CVNDB_CALL ADD_VARRECORD(HDBFILE f, const void* buf, uint32_t len) {
    if (!is_var(f) || !buf || !len) return 0;
    return f->var->add(static_cast<const uint8_t*>(buf), len);
}

int CVNDB_CALL WRITE_VARRECORD(HDBFILE f, uint32_t addr, const void* buf, uint32_t len) {
    if (!is_var(f) || !buf || !len) return kDbBadArgument;
    return f->var->rewrite(addr, static_cast<const uint8_t*>(buf), len) ? kDbIo : kDbOk;
}

int CVNDB_CALL DEL_VARRECORD(HDBFILE f, uint32_t addr) {
    if (!is_var(f)) return kDbBadArgument;
    return f->var->remove(addr) ? kDbIo : kDbOk;
}

uint32_t CVNDB_CALL FIRST_VARRECORD(HDBFILE f) { return is_var(f) ? f->var->first() : 0; }

uint32_t CVNDB_CALL NEXT_VARRECORD(HDBFILE f, uint32_t addr) {
    if (!is_var(f) || !addr) return 0;
    uint32_t n = f->var->next(addr);
    return n == addr ? 0 : n;
}

uint32_t CVNDB_CALL COUNT_VARRECORDS(HDBFILE f) { return is_var(f) ? f->var->count() : 0; }

// --- index files -----------------------------------------------------------------

HDBFILE CVNDB_CALL CREATE_INDEXFILE(const char* name, const char* password) {
    if (!name) return nullptr;
    return make([&](CvnDbFile& f) { return bool(f.idx = store::IdxCreate(f.env, name, pw(password))); });
}

HDBFILE CVNDB_CALL OPEN_INDEXFILE(const char* name, const char* password) {
    if (!name) return nullptr;
    return make([&](CvnDbFile& f) { return bool(f.idx = store::IdxOpen(f.env, name, pw(password))); });
}

int CVNDB_CALL CLOSE_INDEXFILE(HDBFILE f) {
    if (!is_idx(f)) return kDbBadArgument;
    delete f;
    return kDbOk;
}

int CVNDB_CALL ADD_INDEX(HDBFILE f, int key_type) {
    if (!is_idx(f)) return -1;
    int n = store::IdxAddIndex(*f->idx, key_type);
    return n < 0 ? -1 : n;
}

int CVNDB_CALL SET_INDEXCOMPARE(HDBFILE f, int index, CvnDbKeyCompare compare) {
    if (!is_idx(f) || !compare || index < 0 || index >= f->idx->index_count() ||
        f->idx->key_type(index) != store::kKeyCustom)
        return kDbBadArgument;
    store::IdxSetCompare(*f->idx, index, [compare](const uint8_t* a, size_t al, const uint8_t* b, size_t bl) {
        return compare(a, static_cast<int>(al), b, static_cast<int>(bl));
    });
    return kDbOk;
}

int CVNDB_CALL INSERT_INDEXKEY(HDBFILE f, int index, const void* key, int len, uint32_t rec, int unique) {
    if (!is_idx(f) || !key) return kDbBadArgument;
    return of_idx(store::IdxInsertKey(*f->idx, index, key, len, rec, unique != 0));
}

int CVNDB_CALL DELETE_INDEXKEY(HDBFILE f, int index, const void* key, int len, uint32_t rec) {
    if (!is_idx(f) || !key) return kDbBadArgument;
    return of_idx(store::IdxDeleteKey(*f->idx, index, key, len, rec));
}

int CVNDB_CALL FIND_INDEXKEY(HDBFILE f, int index, const void* key, int len, void* out, int* out_len,
                             uint32_t* rec) {
    if (!is_idx(f) || !key) return kDbBadArgument;
    store::IdxKey k;
    return give_key(store::IdxFindKey(*f->idx, index, key, len, k), k, out, out_len, rec);
}

int CVNDB_CALL FIRST_INDEXKEY(HDBFILE f, int index, void* out, int* out_len, uint32_t* rec) {
    if (!is_idx(f)) return kDbBadArgument;
    store::IdxKey k;
    return give_key(store::IdxFirstKey(*f->idx, index, k), k, out, out_len, rec);
}

int CVNDB_CALL NEXT_INDEXKEY(HDBFILE f, int index, int forward, void* out, int* out_len, uint32_t* rec) {
    if (!is_idx(f)) return kDbBadArgument;
    store::IdxKey k;
    int r = forward ? store::IdxNextKey(*f->idx, index, k) : store::IdxPrevKey(*f->idx, index, k);
    return give_key(r, k, out, out_len, rec);
}

}  // extern "C"
