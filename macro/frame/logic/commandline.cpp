// The command line and its hand-over (rules in commandline.h).
#include "macro/frame/logic/commandline.h"

#include <cstring>

#include "platform/cvntools.h"

namespace zmacro {

// Splits a command line into a file name and switch flags, and packs or unpacks such a line for
// the hand-over. MacParseCommandLine takes the name first and then tests the text after each '/',
// so a.mac/nowin/play gives "a.mac" and both flags, and unknown switches are passed over.
// MacMakeHandOver and MacReadHandOver share one size limit, which counts the NUL.
unsigned MacParseCommandLine(std::string_view line, std::string* name) {
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    if (i < line.size() && line[i] == '"') {
        // A quoted name (a path with spaces) runs to its closing quote.
        start = ++i;
        while (i < line.size() && line[i] != '"' && line[i] != 0) ++i;
        if (name) name->assign(line.substr(start, i - start));
        if (i < line.size() && line[i] == '"') ++i;
    } else {
        if (i < line.size() && line[i] != '/')
            while (i < line.size() && line[i] != ' ' && line[i] != '/' && line[i] != 0) ++i;
        if (name) name->assign(line.substr(start, i - start));
    }
    unsigned flags = 0;
    std::string rest(line.substr(i));   // NUL-terminated for the prefix comparison
    for (size_t k = 0; k < rest.size() && rest[k] != 0; ++k) {
        if (rest[k] != '/') continue;
        const char* after = rest.c_str() + k + 1;
        if (COMPAREPREFIX(after, "nowin", 5) == 0) flags |= kCmdNoWindow;
        else if (COMPAREPREFIX(after, "play", 4) == 0) flags |= kCmdPlay;
    }
    return flags;
}

std::vector<uint8_t> MacMakeHandOver(std::string_view line) {
    // 1023 characters and the NUL just fit. An empty line still gives one byte, so an empty result
    // can only mean too long.
    if (line.size() + 1 > kMacHandOverMax) return {};
    std::vector<uint8_t> out(line.begin(), line.end());
    out.push_back(0);
    return out;
}

bool MacReadHandOver(const void* data, size_t size, std::string* line) {
    if (data == nullptr || size == 0 || size > kMacHandOverMax) return false;
    const char* text = static_cast<const char*>(data);
    // The search stays within the received bytes; whatever follows the first NUL is ignored, and
    // `line` is untouched on failure.
    const void* nul = std::memchr(text, 0, size);
    if (nul == nullptr) return false;
    line->assign(text, static_cast<size_t>(static_cast<const char*>(nul) - text));
    return true;
}

}  // namespace zmacro
