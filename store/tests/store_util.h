// Helpers of the record, contact and keyword store tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/index.h"

namespace storetest {

// Every entry of one index in order: key bytes (as text, NUL included)
// and record address.
inline std::vector<std::pair<std::string, uint32_t>> entries(store::IdxHandle& h, int index) {
    std::vector<std::pair<std::string, uint32_t>> out;
    store::IdxKey k;
    for (int r = store::IdxFirstKey(h, index, k); r == 0; r = store::IdxNextKey(h, index, k))
        out.emplace_back(std::string(reinterpret_cast<const char*>(k.bytes), static_cast<size_t>(k.length)), k.rec);
    return out;
}

inline std::string text_key(const std::string& s) { return s + '\0'; }

inline std::string int_key(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

}  // namespace storetest
