/*
 * Cuts file text into lines, reads fixed-width numbers and formats day numbers as dates. DropBom
 * and SplitLines return views into the caller's text, which must outlive them.
 */
#include "platform/ztfilter/lines.h"

#include <cstdio>

namespace ztfilter {

std::string_view DropBom(std::string_view file) {
    if (file.substr(0, 3) == "\xEF\xBB\xBF") file.remove_prefix(3);
    return file;
}

std::vector<std::string_view> SplitLines(std::string_view file) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < file.size()) {
        size_t lf = file.find('\n', at);
        if (lf == std::string_view::npos) lf = file.size();
        std::string_view line = file.substr(at, lf - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // A final LF adds no empty line, while blank lines in between are kept, so that line
        // numbers stay right.
        at = lf + 1;
    }
    return lines;
}

// *out is set only on success; up to nine digits fit an int.
bool Digits(std::string_view s, size_t at, size_t n, int* out) {
    if (at + n > s.size()) return false;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    *out = v;
    return true;
}

std::string DayText(int32_t day, const char* sep) {
    int y, m, d;
    SplitDay(day, &y, &m, &d);
    char s[24];
    std::snprintf(s, sizeof s, "%04d%s%02d%s%02d", y, sep, m, sep, d);
    return s;
}

}  // namespace ztfilter
