/*
 * Turns one line of text into a Command and formats bytes for display; no state is kept between
 * calls. ParseCommand cuts off the first word, compares it without regard to case and lets the
 * matching branch read the rest of the line. A failure is told by a false result and a message,
 * and Command may then be partly filled. EscapeText and HexLines do not depend on the parser and
 * take any bytes, NULs included.
 */
#include "tools/ddeclient/script.h"

#include <cctype>
#include <cstdio>

namespace ddeclient {
namespace {

// Returns a view into the caller's text, not a copy. The cast matters because isspace is undefined
// for negative values, which a plain char above 0x7F can have.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits off the first blank-separated word.
std::string_view Word(std::string_view* rest) {
    std::string_view s = Trim(*rest);
    size_t n = 0;
    while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n]))) ++n;
    // The blank that ended the word stays at the front of rest: "item  text" leaves two blanks and
    // the text, which poke relies on.
    std::string_view w = s.substr(0, n);
    *rest = s.substr(n);
    return w;
}

bool SameWord(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both words must end together, so "exec" does not match "execute".
    return i == a.size() && b[i] == 0;
}

// Even an empty text gives one byte, the NUL, so the result is never empty.
std::vector<uint8_t> TextWithNul(std::string_view s) {
    std::vector<uint8_t> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseCommand(std::string_view line, Command* out, std::string* error) {
    *out = Command();
    std::string_view rest = line;
    std::string_view verb = Word(&rest);
    // Command was reset above, so its verb is still kNone here. The '#' need not stand alone:
    // "#wait 2" is skipped too.
    if (verb.empty() || verb.front() == '#') return true;
    // Used by execute, which therefore loses blanks at both ends; poke works on rest and keeps
    // them.
    std::string_view arg = Trim(rest);

    // Takes the next word as the item and sets the verb only if there is one. It moves rest past
    // the item, so poke and pokehex find their data there; the other verbs ignore further words.
    auto need_item = [&](Verb v) {
        std::string_view item = Word(&rest);
        if (item.empty()) {
            *error = std::string(verb) + ": an item name is missing";
            return false;
        }
        out->verb = v;
        out->item = std::string(item);
        return true;
    };

    if (SameWord(verb, "execute")) {
        out->verb = Verb::kExecute;
        out->data = TextWithNul(arg);
        return true;
    }
    if (SameWord(verb, "request")) return need_item(Verb::kRequest);
    if (SameWord(verb, "advise")) return need_item(Verb::kAdvise);
    if (SameWord(verb, "unadvise")) return need_item(Verb::kUnadvise);
    if (SameWord(verb, "format")) return need_item(Verb::kFormat);
    if (SameWord(verb, "topic")) return need_item(Verb::kTopic);
    if (SameWord(verb, "poke")) {
        if (!need_item(Verb::kPoke)) return false;
        // The text is everything after the item and one blank.
        std::string_view s = rest;
        // Drops just the separating blank, so further blanks belong to the text. Line ends are cut
        // afterwards, which removes the '\r' of a CRLF line. With no text at all, a single NUL is
        // poked.
        if (!s.empty()) s.remove_prefix(1);
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
        out->data = TextWithNul(s);
        return true;
    }
    if (SameWord(verb, "pokehex")) {
        if (!need_item(Verb::kPokeHex)) return false;
        // Holds the first digit of a pair, or -1 when none is pending. Blanks do not break a pair:
        // "4 1" gives 4 * 16 + 1 = 65, the same as "41".
        int high = -1;
        for (char c : rest) {
            if (std::isspace(static_cast<unsigned char>(c))) continue;
            int d = HexDigit(c);
            if (d < 0) {
                *error = "pokehex: not a hex digit: " + std::string(1, c);
                return false;
            }
            if (high < 0) {
                high = d;
            } else {
                out->data.push_back(static_cast<uint8_t>(high * 16 + d));
                high = -1;
            }
        }
        // A digit is still waiting for its partner, so the last byte is incomplete and the line is
        // refused.
        if (high >= 0) {
            *error = "pokehex: an odd number of hex digits";
            return false;
        }
        return true;
    }
    if (SameWord(verb, "wait")) {
        std::string_view n = Word(&rest);
        int v = 0;
        // At most four digits keeps the value within 9999, so the sum below cannot overflow.
        // "0005" is accepted as 5, while "00005" is refused for its length.
        if (n.empty() || n.size() > 4) {
            *error = "wait: a count of 1 to 9999 is needed";
            return false;
        }
        for (char c : n) {
            if (c < '0' || c > '9') {
                *error = "wait: a count of 1 to 9999 is needed";
                return false;
            }
            v = v * 10 + (c - '0');
        }
        // Catches "0" to "0000", which pass the length and digit tests.
        if (v == 0) {
            *error = "wait: a count of 1 to 9999 is needed";
            return false;
        }
        out->verb = Verb::kWait;
        out->count = v;
        return true;
    }
    if (SameWord(verb, "quit")) {
        out->verb = Verb::kQuit;
        return true;
    }
    *error = "unknown command: " + std::string(verb);
    return false;
}

std::string EscapeText(const uint8_t* data, size_t size) {
    std::string s;
    for (size_t i = 0; i < size; ++i) {
        uint8_t c = data[i];
        switch (c) {
        case 0: s += "\\0"; break;
        case '\t': s += "\\t"; break;
        case '\r': s += "\\r"; break;
        case '\n': s += "\\n"; break;
        // The backslash is doubled so that a real one cannot be mistaken for the start of an
        // escape.
        case '\\': s += "\\\\"; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                s += static_cast<char>(c);
            } else {
                // Exactly room for the backslash, the x, two hex digits and the NUL; a byte never
                // needs more than two digits.
                char buf[5];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                s += buf;
            }
        }
    }
    return s;
}

// Each line starts with the offset of its first byte in hex: 20 bytes give a line at 0000 with 16
// bytes and one at 0010 with 4. No data gives an empty string.
std::string HexLines(const uint8_t* data, size_t size) {
    std::string s;
    char buf[24];
    for (size_t i = 0; i < size; i += 16) {
        std::snprintf(buf, sizeof buf, "%04zX ", i);
        s += buf;
        for (size_t j = i; j < i + 16 && j < size; ++j) {
            std::snprintf(buf, sizeof buf, " %02X", data[j]);
            s += buf;
        }
        s += '\n';
    }
    return s;
}

}  // namespace ddeclient
