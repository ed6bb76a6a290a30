// Checks of names from outside (see argnames.h).
#include "contact/automation/logic/argnames.h"

#include "common/talk.h"

namespace contact::automation {

namespace {

// Judges names by their text alone and returns the first reason found to refuse one. CheckFileName
// accepts paths and tests each part between separators, while CheckDriverName accepts only a bare
// name. DriverFile tests nothing itself, so a name from outside has to pass CheckDriverName before
// it is joined to the program directory.
constexpr std::string_view kDriverPrefix = "zie_";

// The cast matters where char is signed: a byte from 0x80 up would be negative there and count as
// a control character.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// A part of a path that Windows takes as a device: the reserved name with
// any extension, trailing blanks and dots ignored.
bool IsDevicePart(std::string_view part) {
    // Cuts at the first dot, so "nul.tar.gz" gives "nul"; without a dot the whole part stays. "CON
    // .txt" leaves "CON " and the loop below drops the blank.
    std::string_view base = part.substr(0, part.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.remove_suffix(1);
    static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* d : kDevices)
        if (talk::SameName(base, d)) return true;
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9')
        return talk::SameName(base.substr(0, 3), "COM") || talk::SameName(base.substr(0, 3), "LPT");
    return false;
}

// Checks shared by both kinds of name.
NameError CheckCharacters(std::string_view name) {
    for (char c : name) {
        if (IsControl(c)) return NameError::kControl;
        if (c == '*' || c == '?') return NameError::kWildcard;
    }
    return NameError::kNone;
}

}  // namespace

NameError CheckFileName(std::string_view name, size_t maxChars) {
    if (name.empty()) return NameError::kEmpty;
    if (name.size() > maxChars) return NameError::kTooLong;
    if (NameError e = CheckCharacters(name); e != NameError::kNone) return e;
    if (name.size() >= 4 && IsSeparator(name[0]) && IsSeparator(name[1]) && (name[2] == '.' || name[2] == '?') &&
        IsSeparator(name[3]))
        return NameError::kDevice;
    size_t start = 0;
    // Goes one step past the end so that the last part is tested too; the length test comes first,
    // so name[i] is not read there. "C:\aux.txt" gives "C", an empty part and "aux.txt", which is
    // refused.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsSeparator(name[i])) {
            if (IsDevicePart(name.substr(start, i - start))) return NameError::kDevice;
            start = i + 1;
        }
    }
    return NameError::kNone;
}

NameError CheckDriverName(std::string_view name) {
    if (name.empty()) return NameError::kEmpty;
    if (NameError e = CheckCharacters(name); e != NameError::kNone) return e;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) return NameError::kNotPlain;
    }
    // Comes after the character test, so a long path is reported as kNotPlain and not as kTooLong.
    if (name.size() > kDriverNameChars) return NameError::kTooLong;
    if (name.size() < kDriverPrefix.size() || !talk::SameName(name.substr(0, kDriverPrefix.size()), kDriverPrefix))
        return NameError::kNotDriver;
    return NameError::kNone;
}

std::string DriverFile(std::string_view programDir, std::string_view driver) {
    std::string path(programDir);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += driver;
    path += ".dll";
    return path;
}

}  // namespace contact::automation
