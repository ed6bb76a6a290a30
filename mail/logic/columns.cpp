/*
 * Turns a saved text of three percentages into column widths, and pixel widths back into such
 * percentages. ParseColumnWidths refuses the text as a whole, so ColumnWidthsOr answers either
 * three parsed values or the complete fallback, not a mixture. WidthsToSave scales with
 * MulDivRound, and FormatColumnWidths writes the form the parser reads.
 */
#include "mail/logic/columns.h"

#include <charconv>
#include <cstdint>

namespace zmail {

std::optional<ColumnWidths> ParseColumnWidths(std::string_view text) {
    ColumnWidths w{};
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < 3; ++i) {
        while (p < end && *p == ' ') ++p;
        auto r = std::from_chars(p, end, w[i]);
        if (r.ec != std::errc() || r.ptr == p) return std::nullopt;
        p = r.ptr;
        if (i < 2 && (p == end || *p != ' ')) return std::nullopt;
    }
    int sum = 0;
    for (int v : w) {
        if (v <= 0 || v > 100) return std::nullopt;
        sum += v;
    }
    if (sum >= 110) return std::nullopt;
    return w;
}

ColumnWidths ColumnWidthsOr(std::string_view text, ColumnWidths fallback) {
    auto w = ParseColumnWidths(text);
    return w ? *w : fallback;
}

int MulDivRound(int a, int b, int c) {
    if (c == 0) return -1;
    int64_t n = static_cast<int64_t>(a) * b;
    // Half the divisor is added to the magnitudes before the truncating division: -5 * 1 / 2
    // becomes (5 + 1) / 2 = 3, then -3.
    int64_t half = (c < 0 ? -static_cast<int64_t>(c) : c) / 2;
    bool negative = (n < 0) != (c < 0);
    int64_t an = n < 0 ? -n : n, ac = c < 0 ? -static_cast<int64_t>(c) : c;
    int64_t q = (an + half) / ac;
    return static_cast<int>(negative ? -q : q);
}

ColumnWidths WidthsToSave(int col0, int col1, int col2, int col3) {
    // Pixels 20, 120, 80, 200 share 400 and give 25, 20, 50.
    ColumnWidths w = {col1 - col0, col2, col3};
    int shared = col1 + col2 + col3;
    if (shared > 0)
        for (int& v : w) v = MulDivRound(v, 100, shared);
    return w;
}

std::string FormatColumnWidths(const ColumnWidths& w) {
    return std::to_string(w[0]) + " " + std::to_string(w[1]) + " " + std::to_string(w[2]);
}

}  // namespace zmail
