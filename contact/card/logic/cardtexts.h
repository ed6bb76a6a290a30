// Rules of opening a database into a card and naming it, the dial list of
// a record and the keys of the link store, without windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytecodec.h"
#include "contact/card/logic/fieldmap.h"
#include "platform/cvndb.h"

namespace contact {

// Names and paths compare without regard to case (ASCII letters).
bool SameNameNoCase(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view text);
// The file name without folder and extension ("c:\data\Sample.CVN" ->
// "Sample").
std::string BaseNameOf(std::string_view path);
// The file name without folder ("c:\data\sample.cvn" -> "sample.cvn").
std::string FileNameOf(std::string_view path);

// A database asks for a password when its normal password is not empty.
bool DatabaseHasPassword(const cvndb::DbHeader& header);
// What an entry opens, compared without regard to case: the normal
// password, the restricted one (only when it is not empty), or nothing.
enum class PasswordMatch { kNormal, kRestricted, kWrong };
PasswordMatch MatchDatabasePassword(std::string_view entry, const cvndb::DbHeader& header);

// The text of a card's tab: the description, else the file name (without
// folder), else `none`. The card's title: the description, else the path.
std::string CardTabText(std::string_view description, std::string_view path, std::string_view none);
std::string CardTitleText(std::string_view description, std::string_view path);

// The dial list of a record: the non-empty texts of its phone fields
// (attribute 0x20) in field order, each with its NUL, ended by one more
// NUL. A number that does not fit is left out and the later ones are still
// tried. Returns the list's length with the final NUL; 2 (two NULs) when it
// holds no number. size must be at least 2.
size_t CollectDialNumbers(const FieldValues& values, const cvndb::DbHeader& header, char* out, size_t size);

// An entry of the link store between contact records and time-manager
// items (38 bytes); the contact program fills its contact side.
struct LinkKey {
    using DbName = codec::Field<0, 9>;
    using RecordId = codec::Field<9, 4>;
    using ContactId = codec::Field<13, 4>;
    static constexpr size_t kSize = 38;
};
// A zeroed key with the database's base name (left empty when it does not
// fit its 8 characters) and the identities.
void BuildLinkKey(uint8_t* key, std::string_view baseName, int32_t record, int32_t contact);
// A found link counts for a card when its record identity (and contact
// identity, when not 0) are the card's and its database name, when set, is
// the card's database base name.
bool LinkCountsFor(const uint8_t* found, std::string_view baseName, int32_t record, int32_t contact);

}  // namespace contact
