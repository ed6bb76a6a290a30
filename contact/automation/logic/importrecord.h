// One record of an IMPORT "record" poke: its values read through the
// definition's field codes into a record and a contact image, its keywords
// and notepad texts collected, and the insert into the database with its
// keywords and note chains. Window-free.
//
// Values, one per field code, each stepped over by its length as sent:
//   -1        no value
//   -2        a keyword: a text with its NUL
//   -10..-19  the text of notepad 0..9 with its NUL; below -19 the text is
//             read and kept nowhere. Inside it a stamp travels as
//             13, day (4), time (2), user name and NUL, full name and NUL
//             (the NUL of the text is the first 0 outside a stamp) and is
//             kept as the 40-byte NoteStamp (notelayout.h), the names cut
//             to 8 and 22 bytes
//   0..75     the field: a date's 4-byte day number, else a text with its
//             NUL; a field already holding a text gets the new one after
//             one blank; cut to the field's length at the database level
//   above 75, -3..-9  a text with its NUL, kept nowhere
// A value that runs past the end of the block spoils the whole record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contact/card/logic/historyevent.h"
#include "platform/cvndb.h"

namespace contact::automation {

constexpr int16_t kImportNoValue = -1;
constexpr int16_t kImportKeyword = -2;
constexpr int16_t kImportNotepadFirst = -10;  // notepad 0; -19 is notepad 9
constexpr size_t kImportKeywordMax = 16;
constexpr uint8_t kSentStampStart = 13;

// "Imported from file" is the Create event's text; its subkind counts the
// create texts from "Entered" (0).
constexpr int kImportHistoryText = 6658;
constexpr uint16_t kImportCreateSubkind = 3;

struct ImportValues {
    std::vector<std::string> keywords;                // trimmed, upper case, at most 16
    std::array<std::string, cvndb::kNotepads> notes;  // as stored, stamps converted
};

// Empties record and contact, then reads the values of a whole "record"
// poke (card at offset 0, the values from offset 4) into them by the
// definition's codes at the database level. False when the block is
// shorter than 4 bytes or a value runs past its end; the images and
// values are then not to be stored.
bool ImportReadRecord(const uint8_t* data, size_t size, const std::vector<int16_t>& codes, int level,
                      cvndb::RecordImage* record, cvndb::ContactImage* contact, ImportValues* values);

// Trimmed of blanks at both ends and in capitals (ANSI).
std::string ImportKeywordText(std::string_view text);

// What the insert needs of its program: stamps, the event's user and time,
// and where an event goes.
class ImportHooks {
public:
    virtual ~ImportHooks() = default;
    virtual cvndb::Stamp StampNow() { return {0, 0}; }
    // A new event's date, time, user and program.
    virtual void FillEvent(HistoryEventBlock& event) { event.setProgram(kHistoryProgramContact); }
    // Stores the event where the database keeps its kind (level 2, kind not
    // masked off); false when it could not be stored.
    virtual bool StoreEvent(HDB db, const uint8_t* event);
    // The Modify event's text of an added contact, with its name.
    virtual std::string ContactAddedText(std::string_view name);
};

enum class ImportInsert { kEmpty, kInserted, kFailed };
struct ImportInserted {
    uint32_t record = 0;
    uint32_t contact = 0;
};

// Inserts the record (and the contact when it is not empty), each text fitted
// to the width the database keeps and the contact's own surname key kept,
// with its keywords and notepads (ImportStoreExtras), then the Create
// event historyText (and the contact-added event). kEmpty, storing
// nothing, when every field of both is empty; kFailed, leaving nothing of
// the record behind, when the record, its contact, a keyword or a notepad
// could not be stored.
ImportInsert ImportInsertRecord(ImportHooks& hooks, HDB db, cvndb::RecordImage* record,
                                cvndb::ContactImage* contact, const ImportValues& values,
                                std::string_view importKeyword, std::string_view historyText,
                                ImportInserted* out);

// For a record already added at address record (image: its stored image):
// the import keyword (when not empty), each collected keyword the record
// does not have yet, and each collected notepad as a new chain of blocks
// of at most 256 bytes whose head the record is written again with. False
// when any of them could not be stored.
bool ImportStoreExtras(HDB db, uint32_t record, cvndb::RecordImage* image, const ImportValues& values,
                       std::string_view importKeyword);

}  // namespace contact::automation
