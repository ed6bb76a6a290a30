/*
 * Converts card places to and from a fixed binary block, and card entries to and from one line of
 * profile text. FormatCardEntry and ParseCardEntry must agree on the order of the seven numbers
 * after the file name, since only position tells them apart. Parsing is lenient: the first number
 * that cannot be read ends it, and the rest keep their defaults.
 */
#include "contact/card/logic/workspace.h"

#include <cstdio>
#include <cstdlib>

namespace contact {

// The name goes first, so when it does not fit, the two numbers in the block are left untouched.
bool PutCardPosition(uint8_t* block, const CardPosition& position) {
    if (!codec::put_text<CardPositionBlock::File>(block, position.file)) return false;
    codec::put<CardPositionBlock::Record>(block, static_cast<uint32_t>(position.record));
    codec::put<CardPositionBlock::Contact>(block, static_cast<uint32_t>(position.contact));
    return true;
}

CardPosition GetCardPosition(const uint8_t* block) {
    CardPosition p;
    p.file = codec::get_text<CardPositionBlock::File>(block);
    p.record = static_cast<int32_t>(codec::get<CardPositionBlock::Record>(block));
    p.contact = static_cast<int32_t>(codec::get<CardPositionBlock::Contact>(block));
    return p;
}

std::string FormatCardEntry(const CardEntry& e) {
    bool quote = e.file.find(' ') != std::string::npos || (!e.file.empty() && e.file[0] == '"');
    std::string file = quote ? "\"" + e.file + "\"" : e.file;
    // Seven numbers of at most 11 characters, each with a blank before it, take 84 bytes and the
    // NUL.
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " %d %d %d %ld %ld %d %d", e.iconic, e.left, e.top,
                  static_cast<long>(e.record), static_cast<long>(e.contact), e.panes, e.active);
    return file + numbers;
}

namespace {

// Reads the next decimal number; false at the end or at anything else.
bool NextNumber(std::string_view text, size_t* pos, long* out) {
    // Works on a copy of the position, so *pos and *out change only on success.
    size_t p = *pos;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    size_t start = p;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
    size_t digits = p;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p;
    // A sign without digits fails, and so does a run of more than ten digits, which is refused
    // rather than cut.
    if (p == digits || p - digits > 10) return false;
    *out = std::strtol(std::string(text.substr(start, p - start)).c_str(), nullptr, 10);
    *pos = p;
    return true;
}

}  // namespace

bool ParseCardEntry(std::string_view text, CardEntry* out) {
    size_t p = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    // *out is not touched on this path; on success it is replaced as a whole.
    if (p == text.size()) return false;
    CardEntry e;
    if (text[p] == '"') {
        size_t close = text.find('"', p + 1);
        // Without a closing quote the rest of the line is the name, and no numbers are left to
        // read.
        if (close == std::string_view::npos) close = text.size();
        e.file = std::string(text.substr(p + 1, close - p - 1));
        p = close < text.size() ? close + 1 : close;
    } else {
        size_t end = text.find(' ', p);
        if (end == std::string_view::npos) end = text.size();
        e.file = std::string(text.substr(p, end - p));
        p = end;
    }
    long v;
    int* const ints[] = {&e.iconic, &e.left, &e.top};
    // Once false, no later field is tried, so numbers cannot slide into the wrong place. "a.db 0
    // 10 x 5" sets iconic and left, and the 5 is not taken for top or record.
    bool going = true;
    for (int* f : ints)
        if (going && (going = NextNumber(text, &p, &v))) *f = static_cast<int>(v);
    if (going && (going = NextNumber(text, &p, &v))) e.record = static_cast<int32_t>(v);
    if (going && (going = NextNumber(text, &p, &v))) e.contact = static_cast<int32_t>(v);
    if (going && (going = NextNumber(text, &p, &v))) e.panes = static_cast<int>(v);
    if (going && (going = NextNumber(text, &p, &v))) e.active = static_cast<int>(v);
    *out = e;
    return true;
}

std::string CardEntryKey(int n) { return "sCard" + std::to_string(n); }

}  // namespace contact
