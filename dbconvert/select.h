// Choosing the databases to convert: the selection dialog with the list
// of old databases found in a directory and the batch list of those to
// convert, the password prompt of protected databases, the browse dialog
// over directories and drives, and the conversion of a batch.
//
// An old database counts when its prospect file is an ordinary file (not
// a directory, hidden or system) named in the 8.3 form <base>A.DAT with a
// base of 1 to 7 characters, and the record manager opens its A, B and C
// files, with or without an owner name (then it is protected). Batch
// entries keep their whole directory and password; a row of the batch list
// shows the end of a path too long for it.
#pragma once

#include <cstdint>
#include <array>
#include <string>

#include "dbconvert/conv.h"
#include "dbconvert/tui/poolbox.h"

namespace conv {

constexpr int kListMax = 128;
constexpr size_t kBaseNameMax = 7;
constexpr size_t kPasswordMax = 15;
constexpr int kBrowseMax = 81;

struct ConvFoundEntry {
    char name[13];
    uint16_t needsPassword;
};
struct ConvFoundList {
    int count = 0;
    ConvFoundEntry entries[kListMax] = {};
};

struct ConvBatchEntry {
    std::string dir;  // ends in a separator
    char name[13] = {};
    char password[kPasswordMax + 1] = {};  // empty: none
};
// Its passwords are wiped when it goes.
struct ConvBatchList {
    ConvBatchList() = default;
    ConvBatchList(const ConvBatchList&) = delete;
    ConvBatchList& operator=(const ConvBatchList&) = delete;
    ~ConvBatchList();
    int count = 0;
    ConvBatchEntry entries[kListMax];
};
using ConvBatch = tui::PoolBox<ConvBatchList>;

struct ConvBrowseList {
    int count = 0;
    int directories = 0;  // the entries before the drives
    std::string names[kBrowseMax];
    const char* items[kBrowseMax] = {};
};

// What ConvSelectDatabases answers besides a count of databases to
// convert: the user quit, or the lists could not be had.
enum : int { kSelectQuit = 0, kSelectNoMemory = -1 };

// Runs the selection dialog and the conversion of each batch until the
// user quits; false when the lists could not be had.
bool ConvSelectionLoop(Conv& c);
// The dialog on pathText (kept between calls): the number of databases in
// batch when the user starts, kSelectQuit or kSelectNoMemory.
int ConvSelectDatabases(Conv& c, std::string& pathText, ConvBatch& batch);
// Converts the first count entries in order, stopping at the first that
// stops the batch; then releases the batch.
void ConvConvertBatch(Conv& c, ConvBatch& batch, int count);
// The three lines the batch's report shows for a database: converted to
// which name with how many records; cancelled after how many, nothing
// kept; not converted and why.
std::array<std::string, 3> ConvOutcomeLines(const ConvOutcome& o);

// Fills and sorts the found list from directory dir; answers its length.
int ConvScanDatabases(Conv& c, ConvFoundList& found, const std::string& dir);
// Whether a file name has the form of an old database's prospect file.
bool ConvIsProspectFileName(const std::string& name);
// 1 for a database that opens without an owner name, -1 for one that
// needs one, 0 for anything else (fileName: its prospect file).
int ConvTestDatabase(Conv& c, const std::string& fileName);
// The password prompt until the password opens the database or the user
// cancels: 1 with the password in result, 0 when cancelled (result
// cleared).
int ConvAskPassword(Conv& c, const std::string& dir, const std::string& name, char (&result)[kPasswordMax + 1]);

// The browse entries of a path text (a directory ending in a separator).
void ConvBrowseEntries(Conv& c, const std::string& pathText, ConvBrowseList& list);
// The browse dialog: the path text becomes the directory or drive chosen
// when it can be entered; anything else leaves it as it was.
void ConvBrowse(Conv& c, std::string& pathText);

// Row callbacks of the two lists (owner: the list).
void ConvFormatFoundRow(void* owner, int row, char* result);
void ConvFormatBatchRow(void* owner, int row, char* result);
// What a batch row shows of a database's path: all of it when it fits the
// row, else "..." and its end, so that the name always shows.
constexpr size_t kBatchRowWidth = 38;
std::string ConvBatchRowText(const std::string& path);

// Overwrites n bytes in a way the compiler keeps.
void ConvWipe(void* p, size_t n);

}  // namespace conv
