// Window-free file name and path logic of CVNFILE (its static library
// cvnfile_logic): part of its interface for CVNDLG, whose dialogs link it too.
//
// Names use '\' (and accept '/') between folders and ':' after a drive
// letter. The extension is what follows the last '.' of the last part.
// Every function that writes a buffer writes a NUL-terminated result only
// when all of it fits (size counts the NUL) and otherwise leaves the buffer
// empty and returns false: a path is refused, never cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cvnfile {

constexpr size_t kMaxPath = 260;   // MAX_PATH

// A device name of the system (CON, PRN, AUX, NUL, COM1-9, LPT1-9), with or
// without an extension and trailing blanks or dots, in any case.
bool IsDeviceName(std::string_view part);
// Usable as a file name that came from outside: not empty, shorter than
// kMaxPath, no control characters, none of * ? < > | ", and no part of it a
// device name. Drive and folders are allowed.
bool IsSafeName(std::string_view name);

// Offset of the last part (after the last '\', '/' or drive ':').
size_t LastPartStart(std::string_view name);
// The folder with its separator ("c:\a\b.x" -> "c:\a\"), empty for none.
std::string_view FolderOf(std::string_view name);
// Without the extension of the last part ("c:\a\b.x" -> "c:\a\b").
std::string_view WithoutExtension(std::string_view name);
// The last part without its extension ("c:\a\b.x" -> "b").
std::string_view BaseOf(std::string_view name);
// The extension of the last part without the dot, empty for none.
std::string_view ExtensionOf(std::string_view name);
// The name with "." + ext added when its last part has none (ext may start
// with a dot). An empty name stays empty.
std::string WithDefaultExtension(std::string_view name, std::string_view ext);
// A folder made ready for a name to be appended: blanks trimmed, '/' turned
// into '\', a trailing '\' added (also after "A:"); an empty folder stays empty.
std::string FixFolder(std::string_view folder);
// folder (fixed) followed by name; name alone when it is absolute.
std::string Join(std::string_view folder, std::string_view name);
bool IsAbsolute(std::string_view name);

// Copies text into out (size bytes with the NUL) when it fits.
bool CopyOut(std::string_view text, char* out, size_t size);

// Wildcard match of a file name against one pattern (* and ?), ignoring
// case; "*.*" also matches names without a dot.
bool MatchPattern(std::string_view name, std::string_view pattern);
// Match against a list of patterns separated by ';'.
bool MatchPatterns(std::string_view name, std::string_view patterns);

// A filter list: NUL-terminated texts in pairs (pattern, description),
// ended by two empty texts. Reads at most maxBytes.
struct Filter {
    std::string pattern;
    std::string description;
};
std::vector<Filter> ParseFilterList(const char* list, size_t maxBytes = 4096);

}  // namespace cvnfile
