// The text of a contact attachment, made from the contact program's answers
// for the current card: the list of field names and the list of field
// values (each text with its NUL, the list ended by one more NUL). Every
// field with a value gives a line "name: value" ended by CR LF ("value"
// alone when the field has no name); lines are kept in field order while
// the text stays within `room` - 1 characters, and a line that does not fit
// ends the text. Window-free.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// The texts of a list answer, read only inside `bytes`; a last text without
// its NUL ends at the end of the bytes. Empty texts are texts of the list
// (an empty field), so the closing NUL reads as one more empty text.
std::vector<std::string> ContactListTexts(std::string_view bytes);

// The attachment's text; empty when no field has a value.
std::string ContactText(std::string_view names, std::string_view values, size_t room);

}  // namespace mail
