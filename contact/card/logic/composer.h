// Composed name and address texts: pieces of a contact's name and of its
// street or mail address, from the fields the database header assigns to
// the special roles (DbConfig::special; a role of -1 reads as empty).
// Window-free.
#pragma once

#include <cstddef>

#include "contact/card/logic/fieldmap.h"
#include "platform/cvndb.h"

namespace contact {

constexpr int kComposedTypes = 22;
constexpr size_t kComposedTextSize = 2048;  // the output buffer, with its NUL

// Builds text type 0-21 of one record and its contact into out (at least
// kComposedTextSize bytes); any other type gives an empty text.
//   0 first word   1 last word   2 first initial   3 middle initial
//   4 last initial   5 title, name   6 title, first initial, last word
//   7 title, first and middle initials, last word
//   8-10 street town line: city state postal country / city postal state
//        country / postal city state country; 11-13 the same of the mail
//   14-18 address line 1, line 2, city, state, postal code: the mail
//        address when its line 1 is not empty, else the street address
//   19-21 the mail town line 11-13, or the street one 8-10 when it is empty
// Each piece but the last of a line is followed by one blank when it is
// not empty.
void CardComposeNameText(const cvndb::DbHeader& header, int type, const FieldValues& values,
                         char* out);

// Word routines on the text of one field; a field of -1 (or out of range)
// gives an empty text. out holds at least kComposedTextSize bytes.
// The last word: as the surname key (SurnameOf).
void ComposeLastWord(const FieldValues& values, int field, char* out);
// Everything before the first blank; empty when there is no blank.
void ComposeFirstWord(const FieldValues& values, int field, char* out);
// The first non-blank character and a full stop.
void ComposeFirstInitial(const FieldValues& values, int field, char* out);
// The first character of the second blank-separated word and a full stop,
// only when a third word follows.
void ComposeMiddleInitial(const FieldValues& values, int field, char* out);
// The first character of the last blank-separated word and a full stop.
void ComposeLastInitial(const FieldValues& values, int field, char* out);

}  // namespace contact
