// The handles the engine hands out, and the one way every call reaches
// its database or file through them. Internal to CVNDB.
//
// A handle is a number the engine gives out once (HDB and HDBFILE only
// carry it; nothing behind it is ever dereferenced); the engine keeps
// what each live handle stands for in a table. A handle that was closed,
// never given out or given out for something else (a rebuild handle
// where an open database is wanted, a file handle cast to a database
// handle) is not in the table and is refused with kDbBadArgument; a
// number is never given out twice, so a closed handle stays refused
// after its memory is reused.
//
// DbCall is each exported call's entry to its database: every call on
// an HDB makes exactly one, and a change makes it for writing, which
// refuses a database that is open for reading only. What must hold for a
// whole call belongs there. The calls of one program come from one thread
// at a time; the table itself is guarded for the lookups.
#pragma once

#include <memory>

#include "platform/cvndb.h"
#include "platform/cvndb/database.h"

struct CvnDbFile;

namespace cvndb {

// What a database handle may stand for in a call.
enum class DbKind { kOpen, kRebuild, kEither };

// Holds a place among the open databases (at most kMaxOpen) while one is
// being opened: without a place, or when the opening fails, nothing is
// handed out. hand_out gives the database its handle.
class OpenSlot {
public:
    OpenSlot();
    ~OpenSlot();
    OpenSlot(const OpenSlot&) = delete;
    OpenSlot& operator=(const OpenSlot&) = delete;
    explicit operator bool() const { return held_; }
    HDB hand_out(std::unique_ptr<CvnDatabase> db);

private:
    bool held_ = false;
};

// A rebuild handle (not counted among the open databases).
HDB HandOutRebuild(std::unique_ptr<CvnDatabase> db);
// Takes the database of a live handle out of the table; null when the
// handle is not one of kind.
std::unique_ptr<CvnDatabase> TakeBack(HDB h, DbKind kind);

class DbCall {
public:
    enum Access { kReads, kWrites };
    DbCall(HDB h, Access access, DbKind kind = DbKind::kOpen);
    DbCall(const DbCall&) = delete;
    DbCall& operator=(const DbCall&) = delete;

    // False when the call is refused; refusal() says why.
    explicit operator bool() const { return db_ != nullptr; }
    int refusal() const { return refusal_; }
    CvnDatabase* operator->() const { return db_; }
    CvnDatabase& operator*() const { return *db_; }

private:
    CvnDatabase* db_ = nullptr;
    int refusal_ = kDbBadArgument;
};

// Generic files (HDBFILE) in the same way.
HDBFILE HandOutFile(std::unique_ptr<CvnDbFile> f);
CvnDbFile* FindFile(HDBFILE h);
std::unique_ptr<CvnDbFile> TakeBackFile(HDBFILE h);

}  // namespace cvndb
