/*
 * Splits profile text into a list of lines, edits single lines of it and joins them again. Each
 * line keeps its raw text next to the names parsed from it, so untouched lines come back with
 * their own spacing. Reading, setting and removing all locate their line through find, and the
 * order of the list is the order of the file.
 */
#include "platform/cvnworld/profile.h"

#include "platform/cvnworld/usersfile.h"

namespace world {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool has_line_end(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// The name is judged after trimming, so " k " is accepted; set trims it the same way before
// storing it. A leading ';' or '[' is refused because the line would be read back as a comment or
// a header.
bool valid_profile_name(std::string_view name) {
    name = trim(name);
    if (name.empty() || has_line_end(name)) return false;
    if (name.front() == ';' || name.front() == '[') return false;
    return name.find_first_of("]=") == std::string_view::npos;
}

std::optional<int32_t> parse_profile_int(std::string_view text) {
    text = trim(text);
    bool neg = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        neg = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // The bound lets 2147483648 through because it is the magnitude of INT32_MIN; the range
        // check after the sign refuses it when positive. Stopping here also keeps a long row of
        // digits from overflowing the 64-bit sum.
        if (v > 2147483648LL) return std::nullopt;
    }
    if (neg) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return static_cast<int32_t>(v);
}

ProfileText::ProfileText(std::string_view text) {
    std::string current;
    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Steps over the line end. Text that ends in a line end therefore yields no extra empty
        // line.
        pos = end + 1;
        Line l;
        l.raw = std::string(raw);
        std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            // A '[' line without ']' is neither section nor key, even if it holds '='; it stays as
            // plain text in the current section.
            if (close != std::string_view::npos) {
                l.isSection = true;
                l.section = std::string(trim(t.substr(1, close - 1)));
                current = l.section;
                inSection = true;
            }
        } else if (!t.empty() && t.front() != ';') {
            size_t eq = t.find('=');
            if (eq != std::string_view::npos && !trim(t.substr(0, eq)).empty()) {
                l.isKey = true;
                l.key = std::string(trim(t.substr(0, eq)));
            }
        }
        l.section = current;
        l.inSection = inSection;
        lines_.push_back(std::move(l));
    }
}

// The first matching key wins, also when the section's header occurs more than once. The reported
// end then belongs to the last of these sections.
long ProfileText::find(std::string_view section, std::string_view key, long* sectionEnd) const {
    section = trim(section);
    key = trim(key);
    long found = -1;
    long end = -1;
    bool inside = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.isSection) {
            inside = equal_no_case(l.section, section);
            if (inside) end = static_cast<long>(i) + 1;
            continue;
        }
        if (!inside) continue;
        // Blank lines do not move the end, so set inserts a new key before the blank lines that
        // separate two sections.
        if (!l.raw.empty() && trim(l.raw).size() > 0) end = static_cast<long>(i) + 1;
        if (l.isKey && found < 0 && equal_no_case(l.key, key)) found = static_cast<long>(i);
    }
    if (sectionEnd) *sectionEnd = end;
    return found;
}

std::optional<std::string> ProfileText::get(std::string_view section, std::string_view key) const {
    long i = find(section, key, nullptr);
    if (i < 0) return std::nullopt;
    std::string_view raw = lines_[static_cast<size_t>(i)].raw;
    // Only the first '=' divides, so "k=a=b" gives "a=b". A key line has at least one '=', which
    // makes the search succeed.
    std::string_view v = trim(raw.substr(raw.find('=') + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return std::string(v);
}

bool ProfileText::set(std::string_view section, std::string_view key, std::string_view value) {
    if (!valid_profile_name(section) || !valid_profile_name(key) || has_line_end(value)) return false;
    section = trim(section);
    key = trim(key);
    std::string line = std::string(key) + "=";
    // Quotes go around values that get would otherwise change: blanks at an end would be trimmed,
    // and a quoted value would lose its quotes. "\"a\"" is stored with a second pair, of which get
    // strips one.
    if (trim(value).size() != value.size() || (value.size() >= 2 && value.front() == '"' && value.back() == '"'))
        line += "\"" + std::string(value) + "\"";
    else
        line += std::string(value);
    long end = -1;
    long i = find(section, key, &end);
    Line l;
    l.raw = line;
    l.isKey = true;
    l.inSection = true;
    l.key = std::string(key);
    l.section = std::string(section);
    if (i >= 0) {
        // The whole line is replaced, so spacing around '=' in the old line is lost.
        lines_[static_cast<size_t>(i)] = std::move(l);
    } else if (end >= 0) {
        lines_.insert(lines_.begin() + end, std::move(l));
    } else {
        // Puts one blank line before the new section unless the text is empty or already ends in a
        // blank line.
        if (!lines_.empty() && !trim(lines_.back().raw).empty()) lines_.push_back(Line{});
        Line s;
        s.raw = "[" + std::string(section) + "]";
        s.isSection = true;
        s.inSection = true;
        s.section = std::string(section);
        lines_.push_back(std::move(s));
        lines_.push_back(std::move(l));
    }
    return true;
}

bool ProfileText::remove(std::string_view section, std::string_view key) {
    long i = find(section, key, nullptr);
    if (i < 0) return false;
    lines_.erase(lines_.begin() + i);
    return true;
}

std::vector<std::string> ProfileText::keys(std::string_view section) const {
    std::vector<std::string> out;
    // inSection tells stray keys before the first header from keys under a "[]" header; both have
    // an empty section name.
    for (const Line& l : lines_)
        if (l.isKey && l.inSection && equal_no_case(l.section, trim(section))) out.push_back(l.key);
    return out;
}

std::string ProfileText::text() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.raw;
        // Every line gets CR LF, so text read with bare LF or without a final line end comes back
        // changed in that respect.
        out += "\r\n";
    }
    return out;
}

}  // namespace world
