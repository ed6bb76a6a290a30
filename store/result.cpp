/*
 * Turns a Result into the name of its code as static text; the stream operator prints through the
 * same lookup, so both give the same wording.
 */
#include "store/result.h"

#include <ostream>

namespace store {

const char* ResultName(Result r) {
    switch (r.code()) {
    case Result::kOk: return "kOk";
    case Result::kNotFound: return "kNotFound";
    case Result::kExists: return "kExists";
    case Result::kClaimed: return "kClaimed";
    case Result::kNoMemory: return "kNoMemory";
    case Result::kIo: return "kIo";
    case Result::kBadSignature: return "kBadSignature";
    case Result::kBadVersion: return "kBadVersion";
    case Result::kBadPassword: return "kBadPassword";
    case Result::kLocked: return "kLocked";
    case Result::kReadOnly: return "kReadOnly";
    case Result::kTooLong: return "kTooLong";
    case Result::kBadArgument: return "kBadArgument";
    case Result::kDamaged: return "kDamaged";
    }
    // Reached only by a value outside the enum; without a default, compilers can warn about a code
    // that has no case.
    return "unknown result";
}

std::ostream& operator<<(std::ostream& os, Result r) { return os << ResultName(r); }

}  // namespace store
