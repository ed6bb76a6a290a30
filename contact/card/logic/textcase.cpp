/*
 * Maps single Windows-1252 bytes between cases without using the locale, and builds whole-string
 * conversion and comparison on that mapping. Bytes without a partner in the code page come back
 * unchanged.
 */
#include "contact/card/logic/textcase.h"

namespace contact {

namespace {

// Where char is signed, 0xE9 would be negative and miss the range tests below.
unsigned char U(char c) { return static_cast<unsigned char>(c); }

}  // namespace

char ToUpperAnsi(char c) {
    const unsigned char u = U(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // 0xF7 is the division sign, not a letter; its counterpart 0xD7, the multiplication sign, is
    // left out when lowering.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
    // These pairs do not lie 32 apart, so each is listed.
    switch (u) {
    case 0x9A: return static_cast<char>(0x8A);  // s caron
    case 0x9C: return static_cast<char>(0x8C);  // oe
    case 0x9E: return static_cast<char>(0x8E);  // z caron
    case 0xFF: return static_cast<char>(0x9F);  // y diaeresis
    default: return c;
    }
}

char ToLowerAnsi(char c) {
    const unsigned char u = U(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
    switch (u) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
    }
}

std::string ToUpperAnsi(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToUpperAnsi(c);
    return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int d = U(ToUpperAnsi(a[i])) - U(ToUpperAnsi(b[i]));
        if (d) return d;
    }
    // When one text is the start of the other, the shorter sorts first.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace contact
