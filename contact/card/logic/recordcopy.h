// Copying whole records from one database into another: the record, its
// contacts (the primary first), keywords and notepad chains, fitted to a
// level-0 target and with the hidden fields blanked for a restricted
// source; and the test of a candidate of the selection scan that picks the
// records to copy. Window-free.
#pragma once

#include <cstdint>

#include "contact/records/logic/selscan.h"
#include "platform/cvndb.h"

namespace contact {

struct RecordCopyOptions {
    bool downgrade = false;   // the source has history levels, the target is level 0
    bool restricted = false;  // the source was opened with the restricted password
};

// Addresses in the target; 0: nothing added.
struct RecordCopyResult {
    uint32_t record = 0;
    uint32_t contact = 0;  // the first contact added
};

// The most blocks a chain can hold in a notes file of that many bytes
// (header and 270-byte blocks); a walk longer than this is a loop.
uint32_t NoteChainLimit(uint64_t notesFileBytes);

// Adds a copy of record of source to target. A record that cannot be read
// or added gives an empty result; contacts, keywords and note blocks that
// fail to be added are passed over. A notepad chain is copied up to the
// first block that belongs to another record, cannot be read, or lies
// beyond the most blocks the source's notes file holds.
RecordCopyResult RecordCopyToDatabase(HDB source, uint32_t record, HDB target, const RecordCopyOptions& options);

// Whether the record at address passes the criteria for a copy; contact
// receives its primary contact (an empty image for a record without).
bool RecordCopyMatches(const SelContext& ctx, SelConstBytes criteria, cvndb::ContactImage* contact,
                       uint32_t address);

}  // namespace contact
