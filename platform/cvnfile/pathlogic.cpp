// File name and path logic of CVNFILE (see platform/cvnfile_paths.h).
#include "platform/cvnfile_paths.h"

#include <cassert>
#include <cctype>
#include <cstring>

namespace cvnfile {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The lengths are compared first, so the loop can index both texts with the same i.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

}  // namespace

// Takes one part of a path, without separators. "con.txt" is cut to "con" and refused, while
// "console" stays whole and passes.
bool IsDeviceName(std::string_view part)
{
    // The device is what comes before the first dot, blanks and dots trimmed.
    size_t dot = part.find('.');
    std::string_view stem = part.substr(0, dot);
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.'))
        stem.remove_suffix(1);
    while (!stem.empty() && stem.front() == ' ')
        stem.remove_prefix(1);
    if (stem.size() == 3) {
        for (const char* device : {"con", "prn", "aux", "nul"})
            if (EqualNoCase(stem, device))
                return true;
        return false;
    }
    // Four characters ending in 1 to 9: "LPT1" is a device, "com0" is not, and "com10" already
    // fails on its length.
    if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9')
        return EqualNoCase(stem.substr(0, 3), "com") || EqualNoCase(stem.substr(0, 3), "lpt");
    return false;
}

bool IsSafeName(std::string_view name)
{
    if (name.empty() || name.size() >= kMaxPath)
        return false;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32)
            return false;
        // strchr would also find the list's own terminating NUL, but the control character check
        // above has already refused a NUL.
        if (std::strchr("*?<>|\"", c) != nullptr)
            return false;
    }
    // A drive may only lead: "c:" then the rest.
    size_t start = 0;
    // The colon search below starts after a leading drive, so "c:\x" passes and "c:\x:y" is
    // refused.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        start = 2;
    if (name.find(':', start) != std::string_view::npos)
        return false;
    size_t i = start;
    // Every part is tested, folders included, so "c:\aux\x" is refused. Empty parts from doubled
    // or trailing separators are passed over here. The last round leaves i at size + 1, which ends
    // the loop.
    while (i <= name.size()) {
        size_t j = i;
        while (j < name.size() && !IsSeparator(name[j]))
            ++j;
        std::string_view part = name.substr(i, j - i);
        if (!part.empty() && IsDeviceName(part))
            return false;
        i = j + 1;
    }
    // The last part must name something.
    std::string_view last = name.substr(LastPartStart(name));
    return !last.empty();
}

// Index just after the last separator or drive colon: 8 for "c:\data\x.cvn", 0 for a bare name,
// and the full length when the name ends in a separator.
size_t LastPartStart(std::string_view name)
{
    size_t pos = name.find_last_of("\\/:");
    return pos == std::string_view::npos ? 0 : pos + 1;
}

// The view points into the caller's text and must not outlive it.
std::string_view FolderOf(std::string_view name)
{
    return name.substr(0, LastPartStart(name));
}

std::string_view ExtensionOf(std::string_view name)
{
    size_t start = LastPartStart(name);
    size_t dot = name.find_last_of('.');
    // A dot before the last part belongs to a folder: in "c:\a.b\x" the dot is at 4 and the part
    // starts at 7, so there is no extension.
    if (dot == std::string_view::npos || dot < start)
        return {};
    return name.substr(dot + 1);
}

std::string_view WithoutExtension(std::string_view name)
{
    size_t start = LastPartStart(name);
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot < start)
        return name;
    return name.substr(0, dot);
}

// The extension goes first and the folder second; with several dots just the last piece is
// dropped, so "c:\data\x.y.cvn" gives "x.y".
std::string_view BaseOf(std::string_view name)
{
    std::string_view stem = WithoutExtension(name);
    return stem.substr(LastPartStart(stem));
}

std::string WithDefaultExtension(std::string_view name, std::string_view ext)
{
    std::string out(name);
    if (name.empty())
        return out;
    size_t start = LastPartStart(name);
    // Any dot in the last part counts as an extension, even a trailing one, so "x." stays as it
    // is. Dots in folders do not count.
    if (name.find('.', start) != std::string_view::npos)
        return out;
    if (!ext.empty() && ext.front() == '.')
        ext.remove_prefix(1);
    if (ext.empty())
        return out;
    out += '.';
    out += ext;
    return out;
}

// " c:/data " becomes "c:\data\"; a folder of nothing but blanks becomes empty.
std::string FixFolder(std::string_view folder)
{
    while (!folder.empty() && (folder.front() == ' ' || folder.front() == '\t'))
        folder.remove_prefix(1);
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t'))
        folder.remove_suffix(1);
    std::string out(folder);
    for (char& c : out)
        if (c == '/')
            c = '\\';
    if (!out.empty() && out.back() != '\\')
        out += '\\';
    return out;
}

// A drive without a separator, as in "c:x", counts too, so Join does not put a folder in front of
// a drive.
bool IsAbsolute(std::string_view name)
{
    if (!name.empty() && IsSeparator(name[0]))
        return true;
    return name.size() >= 2 && name[1] == ':';
}

std::string Join(std::string_view folder, std::string_view name)
{
    if (IsAbsolute(name) || folder.empty())
        return std::string(name);
    return FixFolder(folder) + std::string(name);
}

// The one place where the fit is decided: the text plus its NUL must fit, so size 4 takes "abc"
// and refuses "abcd". On refusal the buffer is left empty.
bool CopyOut(std::string_view text, char* out, size_t size)
{
    if (out == nullptr || size == 0)
        return false;
    if (text.size() >= size) {
        out[0] = '\0';
        return false;
    }
    // memmove because text may be a view into out itself, as when a caller passes one buffer as
    // both name and output.
    std::memmove(out, text.data(), text.size());
    out[text.size()] = '\0';
    return true;
}

bool MatchPattern(std::string_view name, std::string_view pattern)
{
    // "*.*" is taken as every name, also one without a dot, which the loop below would not match.
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Iterative wildcard match with one backtrack point.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    // On a mismatch the latest '*' takes one more character and the rest is tried again. For
    // "xaab" and "*ab" the star takes "x", then "xa", after which "ab" fits. One backtrack point
    // is enough, because a later '*' makes the earlier choice irrelevant.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up; what is left of the pattern may be stars, which match nothing, but no
    // other character.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool MatchPatterns(std::string_view name, std::string_view patterns)
{
    size_t i = 0;
    // "<=" lets the piece after the last ';' be handled like the others. Empty pieces match
    // nothing, so an empty list returns false.
    while (i <= patterns.size()) {
        size_t j = patterns.find(';', i);
        if (j == std::string_view::npos)
            j = patterns.size();
        std::string_view one = patterns.substr(i, j - i);
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ')
            one.remove_suffix(1);
        if (!one.empty() && MatchPattern(name, one))
            return true;
        i = j + 1;
    }
    return false;
}

// Reads pairs of NUL-terminated texts, pattern then description, without looking at more than
// maxBytes bytes.
std::vector<Filter> ParseFilterList(const char* list, size_t maxBytes)
{
    std::vector<Filter> out;
    if (list == nullptr)
        return out;
    size_t pos = 0;
    auto next = [&](std::string& text) {
        size_t end = pos;
        while (end < maxBytes && list[end] != '\0')
            ++end;
        if (end >= maxBytes)
            return false;   // no NUL within bounds: stop
        text.assign(list + pos, end - pos);
        pos = end + 1;
        return true;
    };
    for (;;) {
        Filter f;
        // A pattern whose description is not complete within the bounds is dropped; the pairs read
        // before it are kept.
        if (!next(f.pattern) || !next(f.description))
            break;
        // Both texts must be empty to end the list; a pair with just one empty text is kept.
        if (f.pattern.empty() && f.description.empty())
            break;
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace cvnfile
