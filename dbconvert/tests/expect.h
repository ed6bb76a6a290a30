// What a converted fixture should hold, as the conversion's rules make it:
// the sample's notepads worked out by hand, the simple rules that give the
// rest (fields cut and cleaned, keywords trimmed and raised, field names
// trimmed, generated notes with 13 as their only control character).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "tools/mkolddb/oldfix.h"

namespace convtest {

// The 41 bytes an old 14 becomes: a line end and the stamp (the user name
// 8 zeros, the name in 24 bytes, 13).
inline std::string StampBytes(int32_t date, uint16_t time, const std::string& name) {
    std::string s(41, '\0');
    s[0] = 10;
    s[1] = 12;
    codec::put_u32(reinterpret_cast<uint8_t*>(s.data()), 2, static_cast<uint32_t>(date));
    codec::put_u16(reinterpret_cast<uint8_t*>(s.data()), 6, time);
    std::memcpy(s.data() + 16, name.data(), std::min<size_t>(name.size(), 24));
    s[40] = 13;
    return s;
}

// The sample's line texts converted: lines of 49 letters ended by 10.
inline std::string Lines(size_t length, char letter) {
    std::string t;
    while (t.size() < length) t += t.size() + 50 <= length ? std::string(49, letter) + "\n" : std::string(1, letter);
    return t;
}

// Each notepad of the sample's three prospects as its chain holds it, with
// the final 0; empty for a notepad without notes.
inline std::vector<std::array<std::string, 10>> SampleNotepads() {
    const std::string annabel = "Annabel Smithson-Wallac";  // 23 read, all 23 in a stamp
    std::string words;
    for (int i = 0; i < 14; ++i) words += "abcd ";
    words.back() = 14;  // the blank at column 69
    words += "abcd abcd ";
    const std::string z(1, '\0');
    std::vector<std::array<std::string, 10>> pads(3);
    pads[0][0] = Lines(255, 'a') + z;                     // 255 bytes: one block
    pads[0][1] = Lines(128, 'b') + Lines(128, 'c') + z;  // 256: and one of the 0 alone
    pads[0][2] = Lines(257, 'd') + z;
    pads[0][3] = StampBytes(726010, 600, annabel) + "First call\nWill ring back" + z;
    pads[0][4] = std::string(77, 'x') + '\x0F' + "xxx" + z;  // a 15 before the 78th
    pads[0][5] = words + z;
    pads[0][6] = "a b" + z;  // an old 15
    // Without a date the column starts at 23 + 3 + 1.
    pads[0][7] = StampBytes(0, 65535, annabel) + std::string(50, 'y') + '\x0F' + std::string(10, 'y') + z;
    // No name and no date: width 0.
    pads[1][0] = StampBytes(0, 61, "") + std::string(77, 'z') + '\x0F' + "z" + z;
    pads[1][9] = StampBytes(726050, 720, "") + "ok" + z;
    return pads;
}

// An old text field as the converter reads it: at most count characters,
// control characters as blanks.
inline std::string Field(const std::string& old, size_t count) {
    std::string t = old.substr(0, std::min(count, old.find('\0')));
    for (char& ch : t)
        if (static_cast<uint8_t>(ch) < 32) ch = ' ';
    return t;
}

inline std::vector<std::string> Keywords(const oldfix::Prospect& p) {
    std::vector<std::string> out;
    for (const oldfix::Keyword& k : p.keywords) {
        std::string t = k.text.substr(0, 16);
        t.erase(t.find_last_not_of(' ') + 1);
        for (char& ch : t)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (!t.empty()) out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The notepads of a generated prospect: entries in date and time order,
// 13 as 10, and the final 0.
inline std::array<std::string, 10> GeneratedNotepads(const oldfix::Prospect& p) {
    std::vector<oldfix::Note> notes = p.notes;
    std::stable_sort(notes.begin(), notes.end(), [](const oldfix::Note& a, const oldfix::Note& b) {
        return std::make_pair(a.date, a.time) < std::make_pair(b.date, b.time);
    });
    std::array<std::string, 10> pads;
    for (const oldfix::Note& n : notes) {
        std::string t = n.text;
        std::replace(t.begin(), t.end(), '\r', '\n');
        pads[n.notepad] += t;
    }
    for (std::string& t : pads)
        if (!t.empty()) t += '\0';
    return pads;
}

inline const std::array<std::string, 37>& TemplateFieldNames() {
    static const std::array<std::string, 37> names = {
        "Company name", "Title", "Contact name", "Street address 1", "Street address 2", "Suburb", "State",
        "Postcode", "Office", "Facsimile", "Mobile", "Home", "Position", "Department", "Type of business",
        "Size of business", "Representative", "First contact", "Last contact", "Next contact", "Next visit",
        "Mail address 1", "Mail address 2", "Mail suburb", "Mail state", "Postcode", "User 1", "User 2",
        "User 3", "User 4", "User 5", "User 6", "User 7", "User 8", "User 9", "User 10", "User 11"};
    return names;
}

inline std::string Trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
    return s;
}

// The set file's 37 field names: the old 18 (at most 20 characters,
// trimmed) in slots 0-9 and 12-19, unless D.DAT is missing.
inline std::array<std::string, 37> FieldNames(const oldfix::Database& d) {
    std::array<std::string, 37> names = TemplateFieldNames();
    if (d.config == oldfix::ConfigFile::kMissing) return names;
    for (size_t i = 0; i < d.fieldNames.size(); ++i)
        names[i < 10 ? i : i + 2] = Trimmed(d.fieldNames[i].substr(0, 20));
    return names;
}

// The notepad names: the old ones as they stand (at most 20 characters);
// the template's without D.DAT; empty where a short D.DAT ends before them.
inline std::array<std::string, 10> NotepadNames(const oldfix::Database& d) {
    std::array<std::string, 10> names;
    for (size_t n = 0; n < names.size(); ++n) {
        const size_t at = 642 + 21 * n;
        if (d.config == oldfix::ConfigFile::kMissing) names[n] = "Notepad " + std::to_string(n + 1);
        else if (d.config == oldfix::ConfigFile::kShort && d.shortLength <= at) names[n] = "";
        else names[n] = d.notepadNames[n].substr(0, 20);
    }
    return names;
}

}  // namespace convtest
