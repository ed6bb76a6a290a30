// The conversion of one old database into a version-6 database: its
// prospects become cards with one contact each, their notepads note
// chains, their keywords keyword records, through the card, notes, keyword
// and contact stores of store/ (all four keyed with the store key); then
// the set file and the menu file (dbconvert/setfile.h).
//
// A destination base <dir><name> is taken only when none of its nine files
// (kDatabaseExtensions) is there: <name>, then <name>1-9, <name>A-Z, then
// <name>_; when all are taken the database is refused.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dbconvert/conv.h"
#include "store/contacts.h"
#include "store/records.h"

namespace conv {

inline constexpr std::array<const char*, 9> kDatabaseExtensions = {".CVN", ".RDT", ".RIX", ".NDT", ".KDT",
                                                                    ".KIX", ".CDT", ".CIX", ".MDT"};

// What ConvDatabase answers (and it adds the database's ConvOutcome to
// c.outcomes).
enum ConvAnswer : int {
    kConvStopBatch = 0,  // not enough room, a wrong password, or cancelled
    kConvGoOn = 1,       // converted, or refused with a message
};

// Converts <source>A.DAT to D.DAT (source ends in the base name) into the
// destination directory; password is the old files' owner name (empty:
// none).
int ConvDatabase(Conv& c, const std::string& source, const std::string& destDir, const std::string& password);

// The base the database chosen as dest is built under until every file of
// it is written: dest and "~". Then its files are renamed (the set file
// last); on a failure or a cancel they are removed, and nothing of the
// database is left.
std::string ConvTempBase(const std::string& dest);

// The destination base path for source in destDir; false when every name
// is taken or the path would be too long.
bool ConvChooseDestName(Conv& c, const std::string& source, const std::string& destDir, std::string& result);

// The progress window's title for a source path: "Converting: " and the
// path centred in 70 characters; a path of more than 58 characters is
// shortened at its start with "...".
std::string ConvProgressTitle(const std::string& source);

// An old text field: up to its NUL, at most count bytes, characters below
// 32 turned into blanks.
std::string ConvCopyField(const uint8_t* field, size_t count);
void ConvTrimRight(std::string& text);

// The card and the contact of a prospect record (378 bytes).
void ConvBuildCard(const uint8_t* prospect, store::StoreCardRecord& card);
void ConvBuildContact(uint32_t cardAddress, const uint8_t* prospect, store::StoreContactRecord& contact);

// Asked by the stores whether the holder of a claim is still working: never,
// so any earlier claim is taken over.
bool ConvIsClaimHolderActive(uint32_t holder);

}  // namespace conv
