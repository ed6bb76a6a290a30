// The walks of the group operations over the records that a card's
// selection criteria name: public tag, untag and invert, user tag invert,
// keyword add, change and delete (also the user tag and untag), delete and
// count, and the record walk of group notes. Window-free: what the program
// does around a changed record (history, the other cards, the card's own
// record, the note text, the progress window) comes in through the hooks.
//
// "Current record only" in the criteria means the given current record
// alone, without the record tests. Every walk polls before each record and
// keeps what it did when the poll answers Cancel; a walk is bounded by the
// records of the database.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "contact/records/logic/selmatch.h"
#include "platform/cvndb.h"

namespace contact {

// Record and contact images, cleared, whose field storage goes with them.
struct GroupImages {
    std::unique_ptr<cvndb::RecordImage> record = std::make_unique<cvndb::RecordImage>();
    std::unique_ptr<cvndb::ContactImage> contact = std::make_unique<cvndb::ContactImage>();
    GroupImages() {
        CLEAR_RECORDBUFFER(record.get());
        CLEAR_CONTACTBUFFER(contact.get());
    }
    ~GroupImages() {
        FREE_RECORDBUFFER(record.get());
        FREE_CONTACTBUFFER(contact.get());
    }
    GroupImages(const GroupImages&) = delete;
    GroupImages& operator=(const GroupImages&) = delete;
};

struct GroupHooks {
    std::function<bool()> poll;                                  // false: Cancel
    std::function<void(int32_t scanned)> scanned;                // after each record
    std::function<void(uint32_t record, int change)> tagLogged;  // 0-3 as the tag history texts
    // subkind 0 added, 1 changed (from, to), 2 deleted.
    std::function<void(uint32_t record, int subkind, const std::string& keyword, const std::string& other)>
        keywordLogged;
    std::function<void(uint32_t record)> keywordsChanged;                    // the record's keywords changed
    std::function<void(uint32_t record, uint16_t tag)> tagWritten;           // the record's tag word was written
    std::function<bool(uint32_t record)> remove;                             // deletes a record: true done
    std::function<bool(uint32_t record, cvndb::RecordImage* image)> addNote; // true: the note went in
};

struct GroupOutcome {
    bool ok = true;          // false: a write failed and ended the walk
    bool cancelled = false;
    int32_t scanned = 0;
    int32_t changed = 0;     // records tagged, deleted, given a note, counted
    int32_t contacts = 0;    // contacts counted
};

struct GroupScope {
    SelConstBytes criteria = nullptr;  // kMemorySize bytes
    SelContext ctx;
    uint32_t current = 0;              // the card's record, 0 none
};

enum class GroupTagKind { kTag = 0, kUntag = 1, kInvert = 2 };
enum class GroupKeywordOp { kChange = 1, kDelete = 2 };

// The record tests of the group operations (selection flags of the full
// match); withContact hands the contact found to the full match.
bool GroupRecordMatches(const GroupScope& s, cvndb::RecordImage* record, uint32_t address, int flags,
                        bool withContact);

GroupOutcome GroupTagRun(const GroupScope& s, GroupTagKind kind, const GroupHooks& h);
// Adds the keyword (capitals, at most 16 characters) to each record that
// lacks it; with userTag the history is the user-tag text.
GroupOutcome GroupAddKeywordWalk(const GroupScope& s, const std::string& keyword, bool userTag,
                                 const GroupHooks& h);
// Changes or deletes every entry of the keyword over the keyword index.
GroupOutcome GroupKeywordWalk(const GroupScope& s, const std::string& keyword, const std::string& newKeyword,
                              GroupKeywordOp op, bool userTag, const GroupHooks& h);
// Adds the user's tag keyword where it is missing, removes it where it is
// there; no history.
GroupOutcome GroupToggleUserTagWalk(const GroupScope& s, const GroupHooks& h);
GroupOutcome GroupDeleteWalk(const GroupScope& s, const GroupHooks& h);
GroupOutcome GroupCountWalk(const GroupScope& s, const GroupHooks& h);
// Gives each selected record the note (hook addNote) and writes it; only
// records whose note went in and that were written count.
GroupOutcome GroupNotesWalk(const GroupScope& s, const GroupHooks& h);

// A keyword as the commands store it: capitals, at most 16 characters.
std::string GroupKeywordText(const std::string& text);

}  // namespace contact
