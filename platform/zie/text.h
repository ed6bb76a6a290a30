// What the drivers' readers share: their fault, strict UTF-8 checks and
// Windows-1252 read into UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zie {

// Why a file was refused, and the line (from 1) where its fault lies.
struct Fault {
    size_t line = 0;
    std::string what;
};
// Fills the fault (when there is one); always false.
bool Fail(Fault* fault, size_t line, const std::string& what);

// ASCII letters upper case, every other byte as it is.
std::string AsciiUpper(std::string_view text);

// The byte offset of the first byte that does not start or continue a
// well-formed UTF-8 character (no overlong forms, no surrogates, nothing
// past U+10FFFF, no character cut at the end); npos when all are sound.
size_t Utf8BadOffset(std::string_view text);

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves
// unassigned become the C1 controls of the same number, as Windows maps them.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 into Windows-1252; each character the code page lacks (and each
// byte that is not sound UTF-8, and NUL, which would end a text) becomes
// "?", counted in *replaced.
std::string Utf8ToAnsi(std::string_view utf8, size_t* replaced);

// The line (from 1) that holds byte offset at; CR LF, CR and LF end a line.
size_t LineOfOffset(std::string_view text, size_t at);

}  // namespace zie
