// What the time manager reads and sends in its talk with the contact
// program: numbers answered as text, and the execute string that shows a
// linked record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace timemgr {

// A number answered as decimal text: leading blanks and tabs skipped, an
// optional sign, the digits up to the first other character; kept to the
// low 32 bits. No digits read 0.
int32_t ContactNumber(std::string_view text);

// "[RecordFind(db,proid,conid)]" for a link's database name and
// identities; none when the name is empty or holds a character that would
// end the name inside the command (brackets, parentheses, commas, quotes,
// control characters) - a name from the link store must not add commands.
std::optional<std::string> RecordFindCommand(std::string_view database, int32_t proid, int32_t conid);

}  // namespace timemgr
