// The window-free half of the import and export driver host: driver names,
// the ImpExpParams block (platform/zie.h) filled from a database header and
// a request, and the texts of the driver list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cvndb.h"
#include "platform/zie.h"

namespace contact {

// Longest driver name: "zie_" and at most four more characters.
constexpr size_t kDriverNameMax = 8;

// True for "zie_" followed by 1-4 letters, digits or underscores (any case):
// the only names the program loads, so no name reaches outside the program
// directory.
bool ImpExpDriverNameValid(std::string_view name);

// The driver name of a file found in the program directory ("ZIE_CSV.DLL"
// -> "zie_csv"); empty when the file is not a driver by its name.
std::string ImpExpDriverNameOfFile(std::string_view fileName);

// Zeroes the block and fills it from the header: file, description, level,
// field names and date flags, contact field and notepad names, help
// contexts. The request texts stay empty.
void ImpExpFillFromHeader(const cvndb::DbHeader& header, uint8_t* block);

// The two request texts, each cut to its 80 characters.
void ImpExpSetTexts(uint8_t* block, std::string_view text1, std::string_view text2);
// The keyword (cut to 16 characters) and the merge/purge definition file of
// an import. A definition longer than its 144 characters is refused: false,
// and the block is left as it was.
bool ImpExpSetImportTexts(uint8_t* block, std::string_view keyword, std::string_view definition);
// The menu import's marks: ask for the keyword and whether to merge.
void ImpExpSetAskMarks(uint8_t* block);

// A list entry: the description a driver wrote (up to its buffer's end or
// first NUL) followed by " (name)".
std::string ImpExpListText(std::string_view description, std::string_view name);
// The driver name of a list entry: at most 8 characters after its last "("
// up to ")"; empty when it has none.
std::string ImpExpNameOfListText(std::string_view text);

}  // namespace contact
