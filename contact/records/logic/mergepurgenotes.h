// Notepads of a duplicate pair: a notepad's text split into its sections
// (the lead text before the first stamp, then one section per stamp with
// the text after it), the merge of a source notepad into a destination
// notepad, and the note chains read and written whole. Window-free.
//
// Merge rules: a source section with no destination section of the same
// identity (stamp date, time, user and name, user and name without regard
// to case; the lead section has none) is appended; the source's lead text
// follows the destination's, or replaces it under the Replace choice for
// unstamped notes; a stamped section found on both sides with another text
// is kept beside the destination's, after it. Texts are equal when they are
// byte for byte, soft line breaks read as what they stand for. Then the
// stamped sections are ordered by stamp (stable, so equal stamps keep the
// destination's first); the lead stays in front.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cvndb.h"

namespace contact {

struct MpNoteSection {
    bool stamped = false;
    int32_t date = -1;
    int16_t time = -1;
    std::string user, name;
    std::string stamp;  // the 40 stamp bytes, empty for the lead
    std::string text;   // up to the next stamp or the end
    uint8_t signature[4] = {};
};

// 4-byte signature: XOR of the bytes above 32 (and of every byte of a
// stamp), byte k into k mod 4.
uint32_t MpNoteSignature(const std::string& text);
std::vector<MpNoteSection> MpSplitSections(const std::string& text);
// The merged destination text; changed tells whether it differs.
std::string MpMergeNotepad(const std::string& dest, const std::string& source, bool replaceUnstamped,
                           bool newestFirst, bool* changed);

// A notepad's chain text from head: blocks while they belong to record and
// name the block before as previous, at most the file can hold. False
// when a block could not be read.
bool MpReadChain(HDB db, uint32_t record, int32_t head, std::string* text);
// text as a new chain of record; *head -1 for an empty text. On a failure
// the blocks written are freed again.
bool MpWriteChain(HDB db, uint32_t record, const std::string& text, int32_t* head);

}  // namespace contact
