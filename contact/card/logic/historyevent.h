// History events as the contact program builds them, the categories a
// database keeps, the texts of field and contact changes, and the checks
// of events that arrive from other programs. Window-free.
//
// An event this program builds is one block of 2,048 bytes: the 63-byte
// head of common/suitemsg.h (HistoryEventHeader), then at most 1,985 bytes
// of data. A text is the whole data with its NUL (data length = text
// length + 1); a text that does not fit is cut, never written past the
// block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/suitemsg.h"
#include "platform/cvndb.h"

namespace contact {

constexpr size_t kHistoryBlockSize = 2048;
constexpr size_t kHistoryDataMax = kHistoryBlockSize - suitemsg::HistoryEventHeader::kSize;  // 1,985

enum HistoryKind : uint16_t {
    kHistoryCreate = 0,
    kHistoryModify = 1,
    kHistoryKeyword = 2,
    kHistoryTag = 3,
    kHistoryCopy = 4,
    kHistoryPrint = 20,
    kHistoryAppointment = 21,
    kHistoryTask = 22,
    kHistoryMail = 23,
    kHistoryAction = 24,
    kHistoryUser = 90,
};

// Program number of the contact program in an event.
constexpr int32_t kHistoryProgramContact = 1;

class HistoryEventBlock {
public:
    // Zeroed, with data length 1 (an empty text).
    HistoryEventBlock();

    const uint8_t* bytes() const { return b_.data(); }
    uint8_t* bytes() { return b_.data(); }
    // The event's length: head and data.
    size_t size() const;

    int32_t record() const;
    int32_t contact() const;
    int32_t date() const;
    int16_t time() const;
    std::string user() const;
    uint16_t kind() const;
    uint16_t subkind() const;
    int32_t program() const;
    uint16_t dataLength() const;
    std::string_view data() const;

    void setRecord(int32_t v);
    void setContact(int32_t v);
    void setDate(int32_t v);
    void setTime(int16_t v);
    // At most 8 characters are kept.
    void setUser(std::string_view login);
    void setKind(uint16_t v);
    void setSubkind(uint16_t v);
    void setProgram(int32_t v);
    // The text (cut to 1,984 characters) and its NUL as the whole data.
    void setText(std::string_view text);
    // Each text with its NUL, one after the other; false (nothing changed)
    // when they do not fit.
    bool setTexts(std::initializer_list<std::string_view> texts);

private:
    std::array<uint8_t, kHistoryBlockSize> b_{};
};

// The bit of the history mask that switches a kind off, -1 for the kinds
// that are always stored.
int HistoryMaskBit(uint16_t kind);
// True when a database with this mask keeps events of the kind.
bool HistoryKindKept(uint16_t mask, uint16_t kind);
// Stores an event straight into db where the database keeps its kind (level
// 2, kind not masked off; elsewhere nothing is stored and that is no
// failure). False when the header cannot be had or the store fails.
bool HistoryStoreWhereKept(HDB db, const uint8_t* event);

// A field whose value differs between two images: its number (from 0) and
// both values as text (dates through the formatter).
struct FieldChange {
    int field;
    std::string before;
    std::string after;
};
using DayFormatter = std::string (*)(int32_t day);
// The record fields (the contact fields) that differ, in field order,
// field 37 left out: dates as day numbers, texts without regard to case.
std::vector<FieldChange> RecordFieldChanges(cvndb::RecordImage& before, cvndb::RecordImage& after,
                                            DayFormatter day);
std::vector<FieldChange> ContactFieldChanges(cvndb::ContactImage& before, cvndb::ContactImage& after,
                                             DayFormatter day);

// A format of the string table with its %s, %d and %ld filled from the values
// in order ("%%" gives a percent sign). Empty when the format holds another
// conversion (widths and flags included) or not exactly as many as there
// are values, so a damaged text never reads a value that is not there.
std::string FillFormat(std::string_view format, std::initializer_list<std::string_view> values);
// "Field (%d) %s change, From '%s', To '%s'" and "Contact %s, field (%d) %s
// change, From '%s', To '%s'" (the field counted from 1).
std::string FieldChangeText(std::string_view format, const FieldChange& change, std::string_view fieldName);
std::string ContactChangeText(std::string_view format, std::string_view contactName, const FieldChange& change,
                              std::string_view fieldName);

// A keyword event (kind 2): subkind 0 added, 1 changed (from keyword to
// other), 2 deleted, with the string table's text kKeywordEventTexts +
// subkind as format. False for another subkind.
constexpr int kKeywordEventTexts = 6652;
bool SetKeywordEvent(HistoryEventBlock& event, int subkind, std::string_view format, std::string_view keyword,
                     std::string_view other);

// The user event's data: three texts, each cut to 127 characters.
bool SetUserEventTexts(HistoryEventBlock& event, std::string_view a, std::string_view b, std::string_view c);

// The three texts of an event that names a program to start: description,
// program and command line. False when the data does not hold three
// NUL-terminated texts within its length.
struct EventLaunch {
    std::string description, program, commandLine;
};
bool ParseEventLaunch(const uint8_t* event, size_t size, EventLaunch* out);

// The database name of a request of kind 150 as it may be used: not empty,
// shorter than its field of 144 bytes, no control characters, wildcards or
// device names in any part.
bool HistoryDatabaseNameUsable(std::string_view name);

}  // namespace contact
