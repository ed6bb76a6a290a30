// Pieces of talk blocks for the tests: type names, numbers and replies.
#pragma once

#include <cstring>

#include "macro/engine/tests/test_util.h"

namespace talktest {

using mtest::Bytes;

inline Bytes Name(const char* n) {
    Bytes b(17, 0);
    std::memcpy(b.data(), n, std::strlen(n));
    return b;
}
inline Bytes U32(uint32_t v) {
    return mtest::cat({mtest::u16(static_cast<uint16_t>(v)), mtest::u16(static_cast<uint16_t>(v >> 16))});
}
inline Bytes Double(double v) {
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}
inline Bytes Reply(uint16_t id, uint16_t code, const char* type = "", const Bytes& data = {}) {
    return mtest::cat({mtest::u16(id), mtest::u16(code), Name(type), mtest::u16(static_cast<uint16_t>(data.size())), data});
}

}  // namespace talktest
