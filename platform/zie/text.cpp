// The readers' fault, strict UTF-8 checking and the Windows-1252 table.
#include "platform/zie/text.h"

#include <cstdint>

namespace zie {

namespace {

// Windows-1252 0x80-0x9F; 0 marks the unassigned bytes.
constexpr uint16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes at most three bytes, so c must stay below 0x10000; Cp1252ToUtf8 passes only single bytes
// and table values, the highest being 0x2122. 0x20AC comes out as E2 82 AC.
void PutUtf8(uint32_t c, std::string* out) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

// The constant false lets a reader record the fault and give up in one statement, return
// Fail(...).
bool Fail(Fault* fault, size_t line, const std::string& what) {
    if (fault) *fault = Fault{line, what};
    return false;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

size_t Utf8BadOffset(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t more;
        // Only the second byte has narrower bounds after some lead bytes: E0 needs A0 or more and
        // F0 needs 90 or more, or the form would be overlong.
        unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
        if (b >= 0xC2 && b <= 0xDF) more = 1;
        else if (b == 0xE0) more = 2, lo = 0xA0;
        else if (b == 0xED) more = 2, hi = 0x9F;  // no surrogates
        else if (b >= 0xE1 && b <= 0xEF) more = 2;
        else if (b == 0xF0) more = 3, lo = 0x90;
        else if (b == 0xF4) more = 3, hi = 0x8F;  // nothing past U+10FFFF
        else if (b >= 0xF1 && b <= 0xF3) more = 3;
        else return i;
        // The character needs more + 1 bytes. This test must come before the loop below, which
        // reads s[i + more].
        if (n - i <= more) return i;
        for (size_t k = 1; k <= more; ++k) {
            const unsigned char c = s[i + k];
            if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return i;
        }
        i += more + 1;
    }
    return std::string_view::npos;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // An unassigned byte has 0 in the table and falls through to its own number: 0x80 gives
        // U+20AC, 0x81 gives U+0081.
        const uint32_t c = b >= 0x80 && b <= 0x9F && kHigh1252[b - 0x80] ? kHigh1252[b - 0x80] : b;
        PutUtf8(c, &out);
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8, size_t* replaced) {
    std::string out;
    out.reserve(utf8.size());
    size_t at = 0;
    while (at < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[at]);
        // 4 marks a byte that cannot start a character (0x80 to 0xC1). F5 and above get 3 here and
        // are turned down by Utf8BadOffset.
        const size_t more = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : 4;
        uint32_t c = 0xFFFD;
        // substr stops at the end of the text, so a character cut short fails the check too. c
        // then stays U+FFFD, which ends as "?", and only one byte is skipped.
        if (more == 4 || Utf8BadOffset(utf8.substr(at, more + 1)) != std::string_view::npos) {
            ++at;  // a stray byte
        } else {
            // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
            // more bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
            c = more ? b & (0x3Fu >> more) : b;
            for (size_t k = 1; k <= more; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3Fu);
            at += more + 1;
        }
        int byte = (c > 0 && c < 0x80) || (c >= 0xA0 && c <= 0xFF) ? static_cast<int>(c) : -1;
        // Undoes Cp1252ToUtf8 for 0x80 to 0x9F: U+20AC finds slot 0 and gives 0x80, U+0081 meets
        // the empty slot 1 and gives 0x81.
        for (int h = 0; byte < 0 && c >= 0x80 && h < 32; ++h)
            if (kHigh1252[h] == c || (!kHigh1252[h] && c == 0x80u + h)) byte = 0x80 + h;
        if (byte < 0) {
            byte = '?';
            if (replaced) ++*replaced;
        }
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

size_t LineOfOffset(std::string_view text, size_t at) {
    size_t line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') ++line;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) ++line;
    }
    return line;
}

}  // namespace zie
