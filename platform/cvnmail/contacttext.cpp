/*
 * Reads and writes the texts exchanged with a contact program. ContactText pairs the two
 * NUL-separated answers by position into "name: value" lines, and ContactFields goes the other
 * way, turning such lines into field numbers. The numbers and values can then be packed by the two
 * Import block builders. Every function works on its arguments alone and keeps no state.
 */
#include "platform/cvnmail/contacttext.h"

#include <cctype>

namespace mail {

std::vector<std::string> ContactListTexts(std::string_view bytes) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\0', at);
        if (end == std::string_view::npos) end = bytes.size();
        out.emplace_back(bytes.substr(at, end - at));
        // When no NUL was found, end is the size, so this steps past the end and stops the loop.
        // "Joe", NUL, NUL gives "Joe" and one empty text.
        at = end + 1;
    }
    return out;
}

std::string ContactText(std::string_view names, std::string_view values, size_t room) {
    const std::vector<std::string> name = ContactListTexts(names), value = ContactListTexts(values);
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i].empty()) continue;
        std::string line = i < name.size() && !name[i].empty() ? name[i] + ": " + value[i] : value[i];
        line += "\r\n";
        // The extra 1 keeps space for a closing NUL. With room 20 and 10 characters kept, a line
        // of 9 with its CR LF still fits, and one of 10 ends the text.
        if (text.size() + line.size() + 1 > room) break;
        text += line;
    }
    return text;
}

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::vector<std::pair<int16_t, std::string>> ContactFields(std::string_view text,
                                                           const std::vector<std::string>& names) {
    std::vector<std::pair<int16_t, std::string>> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t colon = line.find(": ");
        // Only the first ": " splits the line, so a value may hold further ones. The second test
        // drops a name with nothing after it.
        if (colon == std::string_view::npos || colon + 2 == line.size()) continue;
        const std::string_view name = line.substr(0, colon);
        // The field number goes out as an int16_t, so names past index 32767 are not looked at.
        for (size_t i = 0; i < names.size() && i <= INT16_MAX; ++i)
            if (!names[i].empty() && SameName(names[i], name)) {
                out.emplace_back(static_cast<int16_t>(i), std::string(line.substr(colon + 2)));
                break;
            }
    }
    return out;
}

std::vector<uint8_t> ImportDefinitionBlock(const std::vector<int16_t>& fields, std::string_view keyword,
                                           std::string_view mergePurge) {
    using L = ImportDefinitionLayout;
    // The count field is two bytes wide, so a longer list gives no block.
    if (fields.size() > 0xFFFF) return {};
    // Zero filling leaves the driver name and its two texts empty, because only the keyword,
    // merge/purge, count and number fields are written below.
    std::vector<uint8_t> b(L::kSize + 2 * fields.size(), 0);
    if (!codec::put_text<L::Keyword>(b.data(), keyword) || !codec::put_text<L::MergePurge>(b.data(), mergePurge))
        return {};
    codec::put<L::Count>(b.data(), static_cast<uint32_t>(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) codec::put_i16(b.data(), L::kSize + 2 * i, fields[i]);
    return b;
}

std::vector<uint8_t> ImportRecordBlock(uint16_t card, const std::vector<std::string>& values) {
    std::vector<uint8_t> b(4, 0);
    codec::put_u16(b.data(), 0, card);
    for (const std::string& v : values) {
        b.insert(b.end(), v.begin(), v.end());
        // An empty value still adds its NUL, so each text keeps the position of its field number.
        b.push_back(0);
    }
    return b;
}

}  // namespace mail
