// The sample contact database: about twenty-five cards of an office's
// customers and suppliers, written through the database engine CVNDB.
//
// WriteSample creates a level-2 database at a base path with the field,
// notepad and special-field definitions of a new contact database, then
// one record per card with its contacts (the first is the primary),
// keywords, a notepad text on some and a few history events. It never
// replaces an existing database. Window-free: built natively too.
#pragma once

#include <cstdint>
#include <string>

namespace mksample {

enum class Outcome {
    kWritten,  // the database was created and filled
    kExists,   // a database (or its set file) is already there; nothing written
    kBadPath,  // the base path is empty or too long for the engine
    kFailed,   // the engine refused; the partial database was removed
};

struct Options {
    int32_t today = 0;  // day number the sample's dates and stamps count from
    std::string user;   // login name in the history events (at most 8 characters)
};

// Counts of what WriteSample writes.
struct Totals {
    uint32_t cards = 0;
    uint32_t contacts = 0;
    uint32_t keywords = 0;
    uint32_t notepads = 0;  // cards with a notepad text
    uint32_t events = 0;    // history events
};
Totals SampleTotals();

// base: the database path with or without ".CVN". message gets a line for
// the user on every outcome.
Outcome WriteSample(const std::string& base, const Options& options, std::string* message);

// The base path without a trailing ".CVN" (any case).
std::string BaseOf(const std::string& path);

// The surname key of a contact name: the last run of ASCII letters and
// apostrophes and whatever follows it; the whole name when it has none.
std::string SurnameKey(const std::string& name);

// Longest set-file path the profile's default database takes.
inline constexpr size_t kMaxDefaultPath = 80;
inline constexpr char kDescription[] = "Sample customers and suppliers";

}  // namespace mksample
