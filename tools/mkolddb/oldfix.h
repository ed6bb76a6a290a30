// Old databases made up for tests and benchmarks: a model of one database
// (prospects with their notes and keywords, field and notepad names, an
// owner name) and the writer of its four files, <base>A.DAT, <base>B.DAT
// and <base>C.DAT in our record manager's format (dbconvert/recmgr/format.h)
// and <base>D.DAT byte for byte (dbconvert/oldrecords.h).
//
// The files mark themselves synthetic: the record manager files carry the
// synthetic flag, and D.DAT holds kSyntheticMark at the start of its unread
// bytes (offset 378).
//
// Record manager files as written: A.DAT 378-byte records, key 0 the
// company name (bytes); B.DAT 18 to 626 bytes, key 0 owner, notepad, date,
// time (integers) and the six further key bytes; C.DAT 26 bytes, key 0
// owner (integer), the six unread bytes and the keyword (bytes). Notes are
// written in the reverse of their key order, so that a reader that walks
// B.DAT physically meets them out of order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dbconvert/recmgr/format.h"

namespace oldfix {

inline constexpr char kSyntheticMark[] = "SYNTHETIC TEST DATA, MADE BY MKOLDDB";

struct Note {
    uint16_t notepad = 0;  // 0-9
    int32_t date = 0;
    uint16_t time = 0;
    std::array<uint8_t, 6> keyBytes{};
    std::string text;  // up to 608 bytes
};

struct Keyword {
    std::string text;  // up to 16 bytes; 16 are written without a NUL
    std::array<uint8_t, 6> unread{};
};

// Texts as the old record holds them: a text as wide as its field is
// written without a NUL.
struct Prospect {
    std::string company, title, contact, street1, street2, suburb, state, postcode, office, facsimile, position,
        department, businessType, businessSize, representative, searchKey;
    int32_t firstContact = 0, lastContact = 0, nextContact = 0;
    uint16_t flag = 0;
    std::vector<Note> notes;
    std::vector<Keyword> keywords;
};

enum class ConfigFile { kWhole, kShort, kMissing };

struct Database {
    std::array<std::string, 18> fieldNames;   // up to 21 bytes each
    std::array<std::string, 10> notepadNames;
    std::vector<Prospect> prospects;
    std::string owner;  // the owner name of the three files; empty: none
    ConfigFile config = ConfigFile::kWhole;
    size_t shortLength = 0;  // bytes of D.DAT written when kShort
};

// The record bytes.
std::vector<uint8_t> ProspectRecord(const Prospect& p);
std::vector<uint8_t> NoteRecord(uint32_t owner, const Note& n);
std::vector<uint8_t> KeywordRecord(uint32_t owner, const Keyword& k);
std::vector<uint8_t> ConfigRecord(const Database& d);  // 852 bytes

// The headers the three files are written with.
recmgr::RmFileShape ProspectShape(const std::string& owner);
recmgr::RmFileShape NoteShape(const std::string& owner);
recmgr::RmFileShape KeywordShape(const std::string& owner);

// Writes the files of base (a path ending in the base name); positions
// gets each prospect's position in A.DAT. False when a file cannot be
// written or a text does not fit its field.
bool WriteDatabase(const std::string& base, const Database& d, std::vector<uint32_t>* positions = nullptr);

// The field and notepad names of a new old database.
std::array<std::string, 18> DefaultFieldNames();

// The fixture kinds (MKOLDDB writes them by these names):
//   sample     every case of the field, note and keyword rules, below
//   owner      the sample with the owner name "Secret"
//   empty      no prospects
//   shortd     the sample with a D.DAT of 400 bytes
//   nod        the sample without D.DAT
//   generated  N prospects made up from a seed, with notes and keywords
Database SampleDatabase();
Database GeneratedDatabase(int prospects, uint32_t seed = 1);
// False for a name that is not a kind (generated takes its count apart).
bool KindDatabase(const std::string& kind, Database& d);

// Damage done to a written file for the tests of the readers.
enum class Damage { kTruncated, kBadSignature, kLengthOutOfBounds, kCountTooHigh, kSegmentOutside };
bool DamageFile(const std::string& path, Damage how);

}  // namespace oldfix
