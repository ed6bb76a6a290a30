// Checks of the names that other programs hand the contact program in
// execute strings and macro calls: the same checks a name typed by the user
// gets, so that a name from outside cannot reach a device, match several
// files or load a library that is no driver.
//
// A file name (notes, clip files, selection and merge/purge definition
// files, databases to copy, back up or restore, backup folders) may be a
// path. It is refused when it is longer than its field, holds a control
// character or a wildcard, or names a device in any of its parts (CON,
// PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$, CLOCK$, with any
// extension, or a path beginning \\.\ or \\?\). A long name is refused,
// never cut.
//
// A driver name is the plain name of an import or export driver library in
// the program directory: "zie_" and at most four more letters, digits, "_"
// or "-" (8 characters in all), without folder or extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace contact::automation {

// The fields the names go into, in characters (each holds one more byte for
// the NUL).
constexpr size_t kFileNameChars = 80;
constexpr size_t kFolderChars = 127;
constexpr size_t kDriverNameChars = 8;

enum class NameError : uint8_t {
    kNone,
    kEmpty,
    kTooLong,
    kControl,    // a control character
    kWildcard,   // "*" or "?"
    kDevice,     // a device name
    kNotPlain,   // a driver name with a folder, an extension or other signs
    kNotDriver,  // a plain name that is no driver library's
};

NameError CheckFileName(std::string_view name, size_t maxChars);
NameError CheckDriverName(std::string_view name);

// The driver library's file: the program directory, the name and ".dll".
std::string DriverFile(std::string_view programDir, std::string_view driver);

}  // namespace contact::automation
