// Adding the records of a clip item stream or of "CSV" text to a database.
// Window-free: the caller gives the database, the bytes and what to tell
// it as records and contacts arrive.
//
// Stream: every record item makes a new record (lock holder cleared,
// notepad heads rebuilt); the items after it up to the next record item
// belong to it. A record that cannot be unpacked or added takes the items
// after it along: they are read past and added to nothing. The first
// contact of a record is its primary one, every later one secondary. Note
// blocks are gathered per notepad and written, when the record ends, as
// chains of fresh blocks in the order they came, owned by the new record,
// linked only to blocks written here and closed with -1. Keywords and
// history events are re-owned by the new record (events' contact 0); a
// keyword the record has already is not added again.
//
// Nothing in the stream is trusted: a byte count past the data, a notepad
// number above 9 or a keyword without its NUL stops the run as damaged,
// after the record at hand is finished with what came before the damage.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "contact/records/logic/clipfmt.h"
#include "platform/cvndb.h"

namespace contact::clip {

struct DownloadOptions {
    int unpackFlag = 1;          // handed to the engine's unpack calls
    bool stamp = false;          // new creation stamps (clip files); else kept
    cvndb::Stamp now{};          // the creation stamp given with stamp
    std::string keyword;         // added to every record that lacks it; empty none
    const uint8_t* ansiToOem = nullptr;  // "CSV" texts into an OEM database
};

// What the run reports while it goes; each may be empty.
struct DownloadHooks {
    // Before each record or text line: false cancels.
    std::function<bool(uint32_t done, uint32_t total)> progress;
    std::function<void(uint32_t record, const cvndb::RecordImage& image)> recordAdded;
    std::function<void(uint32_t record, uint32_t contact, const cvndb::ContactImage& image)> contactAdded;
};

enum class DownloadStatus { kDone, kCancelled, kDamaged };

struct DownloadResult {
    DownloadStatus status = DownloadStatus::kDone;
    ReadResult damage = ReadResult::kItem;  // with kDamaged: what was wrong
    uint32_t damageAt = 0;                  // offset of the damaged item's kind byte
    uint32_t records = 0, contacts = 0;     // added
    uint32_t refused = 0;                   // record items that added nothing
    uint32_t lastRecord = 0, firstContact = 0;
};

// Reads items from the reader's position to the end of the data or the
// end item. total: the records expected, for the progress only.
DownloadResult ClipDownloadStream(HDB db, ClipReader& r, uint32_t total, const DownloadOptions& options,
                                  const DownloadHooks& hooks);

// One record per "CSV" line of the values of fields 0-75 less field 37;
// each line starts from empty images; a line with nothing in it adds
// nothing; a line cut by the end of the data is dropped. Cancel ends the
// run as done. Texts of both kinds of run are fitted to the widths the
// database keeps (FieldFitImages); a line whose contact cannot be added
// adds nothing and counts as refused.
DownloadResult ClipDownloadCsv(HDB db, ClipReader& r, uint32_t total, const DownloadOptions& options,
                               const DownloadHooks& hooks);

// The words for a damaged stream, for the error box.
const char* ClipDamageText(ReadResult damage);

}  // namespace contact::clip
