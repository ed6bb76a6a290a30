// Execute strings: the pending text and the grammar (see commandstring.h).
#include "common/commandstring.h"

#include <cstring>

namespace cmdstring {

bool ExecuteText::Store(const char* data, size_t size) {
    // The size test keeps memchr away from the null pointer that an empty string_view may carry.
    const void* nul = size ? std::memchr(data, 0, size) : nullptr;
    size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : size;
    // The length counts only up to the NUL, so a 300-byte buffer with its NUL at 20 is accepted.
    // Returning here leaves text_ and pending_ untouched.
    if (length > kMaxExecuteText) return false;
    text_.assign(data, length);
    pending_ = true;
    return true;
}

std::string ExecuteText::Take() {
    // Cleared before the caller runs the text, so a Store() made during that run stays pending.
    pending_ = false;
    return std::move(text_);
}

bool RunCommandString(std::string_view text, const std::function<bool(std::string_view command)>& run) {
    if (text.size() > kMaxExecuteText) return false;
    size_t start = 0;  // the collected command is text[start, i)
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') {
            start = i + 1;
        } else if (text[i] == ']') {
            // An empty pair "[]" still calls run, with an empty command; only the tail after the
            // loop is skipped when empty.
            if (!run(text.substr(start, i - start))) return false;
            start = i + 1;
        }
    }
    if (start < text.size()) return run(text.substr(start));
    return true;
}

std::string_view CommandName(std::string_view command, std::string_view* args) {
    size_t open = command.find('(');
    // The closing ")" stays in *args, because ArgumentCursor needs it to find the end: "Open(a,b)"
    // gives "a,b)".
    if (args) *args = open == std::string_view::npos ? std::string_view{} : command.substr(open + 1);
    return command.substr(0, open);
}

std::string_view ArgumentCursor::NextRaw() {
    if (closed_) return {};
    size_t end = rest_.find_first_of(",)");
    std::string_view arg = rest_.substr(0, end);
    // Only a comma keeps the list open, so "a," yields "a" and then one empty argument before it
    // closes.
    if (end == std::string_view::npos || rest_[end] == ')') {
        closed_ = true;
        rest_ = {};
    } else {
        rest_.remove_prefix(end + 1);
    }
    return arg;
}

std::string_view Unquote(std::string_view raw) {
    if (raw.empty() || raw.front() != '"') return raw;
    raw.remove_prefix(1);
    return raw.substr(0, raw.find('"'));
}

namespace {

// The value modulo 2^32, as the digits give it.
uint32_t ReadDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    // Unsigned arithmetic wraps without undefined behaviour: "-5" becomes 0xFFFFFFFB, which the
    // signed casts below turn back into -5.
    return negative ? 0u - value : value;
}

}  // namespace

int16_t ReadNumber16(std::string_view text) { return static_cast<int16_t>(static_cast<uint16_t>(ReadDecimal(text))); }
int32_t ReadNumber32(std::string_view text) { return static_cast<int32_t>(ReadDecimal(text)); }

}  // namespace cmdstring
