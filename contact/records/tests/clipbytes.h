// Byte fixtures of the clip tests: parts joined, texts and zeros.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace contact::clip::cliptest {

using Bytes = std::vector<uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline Bytes Zeros(size_t n) { return Bytes(n, 0); }

}  // namespace contact::clip::cliptest
