// The set file and the menu file of a converted database.
//
// Set file <base>.CVN (store/setlayout.h): the 78-byte header with
// "Z6SET Vers 1.0", the owner password exactly as typed scrambled with the
// store key (its length at 33; none: zeros), version 0x0110 and the
// description "Converted Database"; then the 1,705-byte body built from
// the template: 37 field names, the field definition area, the notepad
// names, ten words of 15, zeros. The old database's 18 field names
// (trimmed) replace slots 0-9 and 12-19, its 10 notepad names (as they
// stand) the template's; with a password the whole body is scrambled with
// the header's slot as key.
// Menu file <base>.MDT: the 37-byte header with "Z6MNU Vers 1.0", the store
// key scrambled with itself, version 0x0100, then 222 zero bytes.
#pragma once

#include <string>
#include <string_view>

#include "dbconvert/conv.h"

namespace conv {

// The template body into c.setBody, which the card store reads its index
// flags from while cards are added.
void ConvPrepareSetBody(Conv& c);

// Writes <destBase>.CVN from c.setBody and the names in configFile (the
// old <base>D.DAT; a missing one is reported and the template's names
// stay). A failed write is noted (ConvWriteFailed) naming the file as
// <shownName>.CVN; true when the file was written whole.
bool ConvWriteSetFile(Conv& c, const std::string& destBase, const std::string& shownName,
                      const std::string& configFile, const std::string& password);
bool ConvWriteMenuFile(Conv& c, const std::string& destBase, const std::string& shownName, std::string_view key);

}  // namespace conv
