// The table of handles the engine has handed out (platform/cvndb/handles.h).
#include "platform/cvndb/handles.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace cvndb {

namespace {

// Keeps databases and generic files in two maps behind one mutex and gives out running numbers as
// their handles. An OpenSlot reserves one of the kMaxOpen places before a database is opened, and
// hand_out passes that place on to the handle, so TakeBack is what frees it later. DbCall looks a
// database up, begins or checks its transaction, and ends it in done or, failing that, in its
// destructor.
struct DbEntry {
    std::unique_ptr<CvnDatabase> db;
    bool rebuild = false;
};

// The engine's one table of live handles. Numbers count up from a start
// far from small integers and are never given out again.
struct HandleTable {
    std::mutex lock;
    uintptr_t next = 0x4D0001;
    std::map<uintptr_t, DbEntry> databases;
    std::map<uintptr_t, std::unique_ptr<CvnDbFile>> files;
    int open = 0;      // open databases, counted with the places being opened
    uintptr_t number() { return next++; }
};

// A local static is built on first use, so the table is ready even for a call made during static
// initialisation.
HandleTable& Table() {
    static HandleTable t;
    return t;
}

uintptr_t NumberOf(const void* h) { return reinterpret_cast<uintptr_t>(h); }

// Unless either kind will do, the wanted kind and the entry's flag must agree: kOpen on a rebuild
// entry compares false with true and is refused.
bool KindFits(const DbEntry& e, DbKind kind) {
    return kind == DbKind::kEither || (kind == DbKind::kRebuild) == e.rebuild;
}

HDB Insert(std::unique_ptr<CvnDatabase> db, bool rebuild) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t n = t.number();
    t.databases[n] = DbEntry{std::move(db), rebuild};
    return reinterpret_cast<HDB>(n);
}

}  // namespace

OpenSlot::OpenSlot() {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.open >= kMaxOpen) return;
    ++t.open;
    held_ = true;
}

OpenSlot::~OpenSlot() {
    if (!held_) return;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    --t.open;
}

HDB OpenSlot::hand_out(std::unique_ptr<CvnDatabase> db) {
    if (!held_ || !db) return nullptr;
    // Cleared so that the destructor does not give the place back as well; it would be counted
    // down twice.
    held_ = false;  // the place now belongs to the handle
    return Insert(std::move(db), false);
}

HDB HandOutRebuild(std::unique_ptr<CvnDatabase> db) { return db ? Insert(std::move(db), true) : nullptr; }

std::unique_ptr<CvnDatabase> TakeBack(HDB h, DbKind kind) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.databases.find(NumberOf(h));
    if (it == t.databases.end() || !KindFits(it->second, kind)) return nullptr;
    std::unique_ptr<CvnDatabase> db = std::move(it->second.db);
    // Rebuild handles never took a place, so only the others give one back.
    if (!it->second.rebuild) --t.open;
    t.databases.erase(it);
    return db;
}

DbCall::DbCall(HDB h, Access access, DbKind kind) {
    HandleTable& t = Table();
    {
        // The lock covers the lookup alone. The database must therefore not be taken back while a
        // DbCall still uses it.
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.databases.find(NumberOf(h));
        if (it == t.databases.end() || !KindFits(it->second, kind)) return;
        db_ = it->second.db.get();
    }
    if (access == kWrites && db_->read_only) {
        refusal_ = db_->fail(kDbReadOnly);
        db_ = nullptr;
        return;
    }
    store::Result r = access == kWrites ? db_->txn.begin() : db_->txn.check();
    if (r) {
        refusal_ = db_->fail(r);
        db_ = nullptr;
        return;
    }
    refusal_ = kDbOk;
}

DbCall::~DbCall() {
    if (!db_) return;
    // A transaction still active here means that done was not reached, so its changes are dropped.
    if (db_->txn.active()) db_->txn.abort();
    db_->txn.end_call();
}

int DbCall::done(int e) {
    if (!db_) return e;
    if (db_->txn.active()) {
        if (e == kDbOk) {
            // A failed commit turns success into kDbIo, so the caller never sees kDbOk for changes
            // that were not committed.
            if (db_->txn.commit()) e = kDbIo;
        } else {
            db_->txn.abort();
        }
    }
    return db_->fail(e);
}

HDBFILE HandOutFile(std::unique_ptr<CvnDbFile> f) {
    if (!f) return nullptr;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    uintptr_t n = t.number();
    t.files[n] = std::move(f);
    return reinterpret_cast<HDBFILE>(n);
}

CvnDbFile* FindFile(HDBFILE h) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.files.find(NumberOf(h));
    return it == t.files.end() ? nullptr : it->second.get();
}

std::unique_ptr<CvnDbFile> TakeBackFile(HDBFILE h) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.files.find(NumberOf(h));
    if (it == t.files.end()) return nullptr;
    std::unique_ptr<CvnDbFile> f = std::move(it->second);
    t.files.erase(it);
    return f;
}

}  // namespace cvndb
