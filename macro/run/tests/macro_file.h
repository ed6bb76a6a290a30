// A macro file worked out by hand: the header with its description, the
// counts, one module reference used by every line, the line index and the
// lines. No variables or labels. And a file's bytes, to compare with one.
#pragma once

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "macro/engine/tests/test_util.h"

namespace mtest {

inline Bytes Field(const std::string& text, size_t width) {
    Bytes b(width, 0);
    std::memcpy(b.data(), text.data(), std::min(width, text.size()));
    return b;
}

inline Bytes ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline Bytes MacroFileOf(const std::string& description, const std::string& module, const std::vector<Bytes>& lines) {
    Bytes index, code;
    for (const Bytes& l : lines) {
        const uint32_t at = static_cast<uint32_t>(code.size());
        index.insert(index.end(), {static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8), 0, 0});
        code.insert(code.end(), l.begin(), l.end());
    }
    const uint32_t total = static_cast<uint32_t>(code.size());
    return cat({
        {'Z', 'W', 'M', 'A', 'C', ' ', 'V', 'e', 'r', 's', ' ', '1', '.', '0', 0x1A, 0x00}, u16(512),
        Field(description, 41), Field("", 61), Field("", 17),
        u16(1), u16(0), u16(0), u16(0), u16(0), u16(static_cast<uint16_t>(lines.size())),
        {static_cast<uint8_t>(total), static_cast<uint8_t>(total >> 8), 0, 0},   // counts
        u16(1), u16(0), u16(static_cast<uint16_t>(lines.size())), Field(module, 9),  // module reference
        index, code,
    });
}

}  // namespace mtest
