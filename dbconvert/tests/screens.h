// The converter's screen log (dbconvert/tui/script.h) read back: each
// screen by its label, with its cursor, rows of characters and rows of
// attributes. Shared by the converter's tests and the program's.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scratch.h"

namespace convtest {

struct Screen {
    std::string cursor;  // "COL ROW SHAPE"
    std::vector<std::string> rows, attrs;

    std::string row(int r) const { return rows.at(static_cast<size_t>(r)); }
    // The characters of n cells from col; a cell outside ASCII shows as '?'.
    std::string cells(int r, int col, int n) const {
        const std::u32string wide = Wide(rows.at(static_cast<size_t>(r)));
        std::string out;
        for (char32_t c : wide.substr(static_cast<size_t>(col), static_cast<size_t>(n)))
            out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }
    // The attribute of a cell as two hex digits.
    std::string attr(int r, int col) const { return attrs.at(static_cast<size_t>(r)).substr(col * 2, 2); }
    // Whether every cell of a row has that attribute.
    bool rowIn(int r, const std::string& a) const {
        const std::string& line = attrs.at(static_cast<size_t>(r));
        for (size_t i = 0; i + 1 < line.size(); i += 2)
            if (line.compare(i, 2, a) != 0) return false;
        return true;
    }
    bool shows(const std::string& text) const {
        for (const std::string& r : rows)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }

    static std::u32string Wide(const std::string& utf8) {
        std::u32string out;
        for (size_t i = 0; i < utf8.size();) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t v = n == 1 ? c : c & (0x3F >> (n - 1));
            for (int k = 1; k < n && i + k < utf8.size(); ++k) v = (v << 6) | (utf8[i + k] & 0x3F);
            out += v;
            i += static_cast<size_t>(n);
        }
        return out;
    }
};

inline std::map<std::string, Screen> ReadScreens(const std::string& path) {
    std::map<std::string, Screen> out;
    const std::vector<uint8_t> bytes = ReadFile(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line, label;
    bool attrs = false;
    while (std::getline(in, line)) {
        if (line.rfind("=== ", 0) == 0) {
            label = line.substr(4);
            attrs = false;
            std::getline(in, line);
            out[label].cursor = line.rfind("cursor ", 0) == 0 ? line.substr(7) : line;
        } else if (line == "--- attributes") {
            attrs = true;
        } else {
            (attrs ? out[label].attrs : out[label].rows).push_back(line);
        }
    }
    return out;
}

}  // namespace convtest
