// The contact talk's rules (contactrules.h).
#include "timemgr/items/logic/contactrules.h"

namespace timemgr {

// Turns the contact program's text answers into numbers and builds the command that shows a
// record, refusing database names that could break out of it.
int32_t ContactNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10u + static_cast<uint32_t>(text[i] - '0');
    // Negated while unsigned, where wrapping is defined: "-2147483648" gives the lowest int32_t
    // without signed overflow, and "4294967295" comes out as -1.
    if (negative) n = 0u - n;
    return static_cast<int32_t>(n);
}

std::optional<std::string> RecordFindCommand(std::string_view database, int32_t proid, int32_t conid) {
    if (database.empty()) return std::nullopt;
    for (char c : database) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '[' || c == ']' || c == '(' || c == ')' || c == ',' || c == '"' || c == '\'')
            return std::nullopt;
    }
    return "[RecordFind(" + std::string(database) + "," + std::to_string(proid) + "," + std::to_string(conid) + ")]";
}

}  // namespace timemgr
