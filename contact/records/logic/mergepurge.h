// The merge/purge duplicate engine and the combining of a duplicate pair.
// Window-free: the caller's hooks show progress, answer Cancel, tell the
// cards and supply the user's stamp, tag and texts.
//
// Work tables of a run: an empty variable-length record file and an index
// file with two indexes of 8-byte keys {u32 first, u32 second}, ordered by
// first then second member (unsigned): index 0 holds {source, duplicate}
// and index 1 {duplicate, source} of every combined pair. In a purge a
// record is a source of at most one pair, a record that absorbed another
// is never absorbed itself and an absorbed record is never a candidate.
//
// Combining a pair never loses data of either record: each destination
// value the update changes or clears is kept as a Modify event with its
// old and new value, the source's history goes to the destination, a
// stamped note entry on both sides with different texts keeps both (the
// destination's first), and only the definition's Replace choice for
// unstamped notes removes note text. A step that fails fails the pair, and
// the driver then acts on neither record.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/historyevent.h"
#include "contact/records/logic/mergepurgedef.h"
#include "platform/cvndb.h"

namespace contact {

// Card messages the engine sends through its hooks.
constexpr int kMpRecordAdded = 1134;
constexpr int kMpRecordDeleted = 1136;
constexpr int kMpContactAdded = 1137;
constexpr int kMpTagChanged = 1140;
constexpr int kMpUserTagsChanged = 1141;

// Texts of the string table the engine fills.
constexpr int kMpTextFieldChange = 6651;    // "Field (%d) %s change, From '%s', To '%s'"
constexpr int kMpTextContactChange = 6672;  // "Contact %s, field (%d) %s change, From '%s', To '%s'"
constexpr int kMpTextMergedFrom = 6659;     // "Merged from database '%s'"
constexpr int kMpTextKeywordAdded = kKeywordEventTexts;  // "Added: '%s'"

class MergePurgeHooks {
public:
    virtual ~MergePurgeHooks() = default;
    // False once Cancel was pressed.
    virtual bool Poll() { return true; }
    virtual void ShowProgress(const std::string& text) { (void)text; }
    // Records walked so far, in per cent of the run.
    virtual void ShowPercent(int percent) { (void)percent; }
    virtual void Notify(int message, HDB db, uint32_t record, uint32_t contact, int value) {
        (void)message, (void)db, (void)record, (void)contact, (void)value;
    }
    // The current user's tag keyword: a blank, "#", the user name, "#".
    virtual std::string UserTag() { return " #USER#"; }
    // Deletes a record with its contacts, keywords and links.
    virtual bool DeleteRecord(HDB db, uint32_t record);
    virtual cvndb::Stamp StampNow() { return {0, 0}; }
    // A new event's date, time, user and program.
    virtual void FillEvent(HistoryEventBlock& event) { event.setProgram(kHistoryProgramContact); }
    // Stores an event where the database keeps its kind; false when it
    // could not be stored.
    virtual bool StoreEvent(HDB db, const uint8_t* event);
    virtual std::string Text(int id);
    virtual std::string DayText(int32_t day) { return std::to_string(day); }
};

struct MergePurgeState {
    std::string recordFileName;
    HDBFILE recordFile = nullptr;
    std::string indexFileName;
    HDBFILE indexFile = nullptr;
    std::string title;
    std::string keyText;
    bool stopRequest = false;
    bool cancelled = false;
    uint32_t processed = 0;
    uint32_t total = 0;
    uint32_t inserted = 0;
    uint32_t duplicates = 0;
    uint32_t insertFailures = 0;  // records not copied whole
    // Contacts of the pair being combined: source contact -> the
    // destination contact that took it (history keeps pointing right).
    std::map<uint32_t, uint32_t> contactMap;
};

// Work tables under the two names (any file of those names goes first).
bool MergePurgeOpenWorkTables(MergePurgeState* s, const std::string& recordFile, const std::string& indexFile);
void MergePurgeCloseWorkTables(MergePurgeState* s);
bool MergePurgeRememberPair(MergePurgeState* s, uint32_t source, uint32_t duplicate);
int MergePurgeComparePairs(const void* a, int alen, const void* b, int blen);
void MergePurgeShowProgress(MergePurgeHooks& h, const MergePurgeState& s, const std::string& key,
                            const std::string& step);

bool MergePurgeSortFieldIndexed(HDB db, const MergePurgeDefinition& d);
bool MergePurgeHasMatchField(const MergePurgeDefinition& d);
// One field of two value maps under the definition's match word.
bool MergePurgeFieldsMatch(const MergePurgeDefinition& d, int field, const FieldValues& a, const FieldValues& b);
bool MergePurgePairAllowed(const MergePurgeState& s, HDB source, HDB dest, uint32_t candidate, uint32_t record);

// Finds the duplicate of the source record (and contact, which may be
// null or empty) in dest. Cancel sets s->cancelled and finds nothing.
bool MergePurgeFindDuplicate(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB dest,
                             HDB source, uint32_t sourceRecord, cvndb::RecordImage* sourceBuf,
                             cvndb::ContactImage* sourceContact, cvndb::RecordImage* candidate,
                             cvndb::ContactImage* candidateContact, uint32_t* foundRecord, uint32_t* foundContact);

// The duplicate action on a record; in a merge action 4 does nothing.
bool MergePurgeApplyAction(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB db,
                           uint32_t record);
bool MergePurgeActOnDuplicate(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB db,
                              uint32_t record);
bool MergePurgeActOnOriginal(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB db,
                             uint32_t record);
// Copies a record with its contacts, keywords, notes and history into
// dest. False when a header cannot be had or the record, one of its
// contacts, keywords, note blocks or events could not be copied (the run
// goes on; only an added record is counted).
bool MergePurgeInsertRecord(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB source,
                            HDB dest, uint32_t sourceRecord);

// Combines the source record into the destination record; the pair is
// remembered and counted whatever happened. True only when every step did.
bool MergePurgeCombinePair(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB source,
                           HDB dest, uint32_t sourceRecord, uint32_t destRecord);

// A whole run in the engine's order: merge (source into dest) or purge
// (source == dest, d.mode 1). False when a step stopped the run or the
// search was cancelled; Cancel between records ends it as done. The
// counts are in s.
bool MergePurgeDrive(MergePurgeHooks& h, const MergePurgeDefinition& d, MergePurgeState* s, HDB source, HDB dest);

}  // namespace contact
