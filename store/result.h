// The store's one result type.
//
// Every operation of the store that can fail returns a Result, and only
// that: what it produces goes to output arguments. A Result converts to
// true when the operation failed (as std::error_code does), so a caller
// passes a failure on with
//
//     if (Result e = file.add(data, len, addr)) return e;
//
// and tests one meaning with r == Result::kNotFound. The engine maps the
// codes onto its own in one place (platform/cvndb/database.cpp).
#pragma once

#include <cstdint>
#include <iosfwd>

namespace store {

class [[nodiscard]] Result {
public:
    enum Code : uint8_t {
        kOk = 0,
        kNotFound,      // no such record, key, entry or file; the end of a walk
        kExists,        // a unique key is there already
        kClaimed,       // the record is claimed by another holder who is active
        kNoMemory,      // no memory, or no page or block could be had
        kIo,            // a file cannot be created or opened; a read or write failed
        kBadSignature,  // not a file of this kind
        kBadVersion,    // a format version the store does not read
        kBadPassword,
        kLocked,        // a header lock could not be had
        kReadOnly,      // the file is open for reading only
        kTooLong,       // a text does not fit its field, or a record the buffer
        kBadArgument,   // a key length, index number or record length out of range
        kDamaged,       // what was read does not hold together
    };

    constexpr Result(Code c = kOk) : code_(c) {}
    constexpr Code code() const { return code_; }
    // True when the operation failed.
    constexpr explicit operator bool() const { return code_ != kOk; }
    friend constexpr bool operator==(Result a, Result b) { return a.code_ == b.code_; }

private:
    Code code_;
};

// The code's name ("kNotFound"), for messages and test output.
const char* ResultName(Result r);
std::ostream& operator<<(std::ostream& os, Result r);

}  // namespace store
