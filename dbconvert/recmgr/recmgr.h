// The record manager through which the converter reads the old databases:
// the interface of one call (RmCall, answered with a status) and our own
// read-only, in-process record manager over the files of
// dbconvert/recmgr/format.h.
//
// A call names an operation, the caller's 128-byte position block, a data
// buffer with its length (in: what the buffer holds; out: what the call
// used), a key buffer with its length and a key number. Nothing is ever
// written past either length.
//
// Operations:
//   0  open: key buffer the file name (NUL-terminated), data buffer the
//      owner name (data length bytes, up to a NUL), key number -2 (read
//      only; the only mode there is). Fills the position block.
//   1  close
//   6  get next on key 0 after the record the last get gave
//   9  get greater or equal on key 0: key buffer holds a whole key; gives
//      the first record whose key is not below it
//   22 get position: the current record's position into 4 data bytes
//   24 step next: the record after the current one in physical order (the
//      first when the file has no current record yet); leaves key 0's path
//   25 stop: closes every file; calls answer 20 until the next start
//   26 version: 16-bit version, 16-bit revision and 'N' into 5 data bytes
// Gets copy the record into the data buffer (a buffer that is too short
// gets what fits and status 22, and the record still becomes the current
// one) and its key into the key buffer (6 and 9 only; key first, then the
// data, so a data buffer that also serves as key buffer ends up holding
// the record).
//
// Position block (ours): offset 0 four bytes "RMPB", offset 4 the open
// file's handle number (32 bits; numbers are never handed out twice), the
// rest zero. A block the manager did not fill, or one of a closed file,
// answers 3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dbconvert/recmgr/format.h"

namespace recmgr {

constexpr size_t kRmPositionBlockSize = 128;

enum RmOperation : int {
    kRmOpen = 0,
    kRmClose = 1,
    kRmGetNext = 6,
    kRmGetGreaterOrEqual = 9,
    kRmGetPosition = 22,
    kRmStepNext = 24,
    kRmStop = 25,
    kRmVersion = 26,
};

enum RmStatus : int {
    kRmOk = 0,
    kRmInvalidOperation = 1,
    kRmIoError = 2,            // a file that cannot be read, or a damaged one
    kRmFileNotOpen = 3,        // the position block names no open file
    kRmInvalidKeyNumber = 6,
    kRmInvalidPositioning = 8,  // no current record (or no key path for get next)
    kRmEndOfFile = 9,
    kRmInvalidFileName = 11,
    kRmFileNotFound = 12,
    kRmInactive = 20,
    kRmKeyBufferTooShort = 21,
    kRmDataBufferTooShort = 22,
    kRmNotOurFile = 30,        // not a file of our format
    kRmAccessDenied = 46,      // an open mode other than read-only
    kRmOwnerWrong = 51,        // owner name missing or wrong
    kRmTooManyFiles = 86,
};

constexpr int kRmReadOnlyMode = -2;
constexpr uint16_t kRmOurVersion = 6;
constexpr uint16_t kRmOurRevision = 0;
constexpr size_t kRmVersionSize = 5;
constexpr size_t kRmMaxOpenFiles = 32;

// One call's parameters, as the record manager's parameter block carries
// them.
struct RmCall {
    int operation = 0;
    uint8_t* position = nullptr;  // kRmPositionBlockSize bytes
    void* data = nullptr;
    uint16_t dataLength = 0;  // in and out
    void* key = nullptr;
    size_t keyLength = 0;
    int keyNumber = 0;
};

// What the converter talks to: ours below, or a test double.
class RecordManager {
public:
    virtual ~RecordManager() = default;
    // Makes the record manager ready for calls; false when it cannot be.
    virtual bool start() = 0;
    virtual int call(RmCall& c) = 0;
};

// Our record manager: every open file is read whole and checked at open,
// and key 0's order is built then.
class RecMgr final : public RecordManager {
public:
    RecMgr();
    ~RecMgr() override;
    RecMgr(const RecMgr&) = delete;
    RecMgr& operator=(const RecMgr&) = delete;

    bool start() override;
    int call(RmCall& c) override;

    size_t openFiles() const { return files_.size(); }

private:
    struct OpenFile;
    OpenFile* lookup(const uint8_t* position);
    int dispatch(RmCall& c);
    int open(RmCall& c);
    int close(RmCall& c);
    int getNext(RmCall& c);
    int getGreaterOrEqual(RmCall& c);
    int getPosition(RmCall& c);
    int stepNext(RmCall& c);
    int version(RmCall& c);

    bool active_ = false;
    uint32_t nextHandle_ = 1;
    std::map<uint32_t, std::unique_ptr<OpenFile>> files_;
};

}  // namespace recmgr
