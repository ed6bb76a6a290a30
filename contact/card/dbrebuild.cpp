// Rebuild (re-index) a database, and the field indexes changed by a
// configuration change. Every walk goes in file order and ends at address 0,
// at the data file's end, or when the next address is not past the current
// one, so a damaged chain cannot loop.
#include "contact/card/dbrebuild.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/dbopen.h"
#include "contact/card/dbrebuildres.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/historyevent.h"
#include "contact/card/logic/indexchange.h"
#include "contact/card/logic/menurules.h"
#include "contact/records/records.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"

namespace contact {

namespace {

// Rebuilds indexes by walking a data file and adding the address of each entry to a fresh index.
// Two kinds of table drive the work: IndexFile rows hold the engine calls and texts for a whole
// index file, FieldIndexFile rows the calls for the index of one field. Both ways end in
// WalkDataFile, which steps through the addresses and asks about cancelling. DbRebuildDatabase
// runs the three whole-file rebuilds on a rebuild handle, while DbRebuildChangedIndexes works on a
// card's open database and only on fields that need an action. The first result other than done
// stops either run.
constexpr int kRightTools = 11;

// One image of each kind for the walks.
struct WalkBuffers {
    // The images exist by now although they are declared further down, since members are
    // initialised before the constructor body runs. Clearing them gives the engine and the FREE
    // calls a defined state to start from.
    WalkBuffers() {
        CLEAR_RECORDBUFFER(record.get());
        CLEAR_CONTACTBUFFER(contact.get());
    }
    // The FREE calls run before the unique_ptrs delete the images, so they still have valid images
    // to work on.
    ~WalkBuffers() {
        FREE_RECORDBUFFER(record.get());
        FREE_CONTACTBUFFER(contact.get());
    }
    std::unique_ptr<cvndb::RecordImage> record = std::make_unique<cvndb::RecordImage>();
    std::unique_ptr<cvndb::ContactImage> contact = std::make_unique<cvndb::ContactImage>();
    cvndb::KeywordImage keyword = {};
};

// current 0 gives the first entry.
uint32_t StepRecord(HDB db, WalkBuffers& b, uint32_t current) {
    // Shares its signature with StepContact and StepKeyword, so that the tables can hold any of
    // the three; each uses its own image in b.
    return current ? NEXT_RECORD(db, b.record.get(), current, 1) : FIRST_RECORD(db, b.record.get());
}
uint32_t StepContact(HDB db, WalkBuffers& b, uint32_t current) {
    return current ? NEXT_CONTACT(db, b.contact.get(), current, 1) : FIRST_CONTACT(db, b.contact.get());
}
uint32_t StepKeyword(HDB db, WalkBuffers& b, uint32_t current) {
    return current ? NEXT_KEYWORD(db, &b.keyword, current, 1) : FIRST_KEYWORD(db, &b.keyword);
}

// One index file of the database and its data file.
struct IndexFile {
    // Appended to the set file's name without its extension: "data.cvn" with ".RIX" gives
    // "data.RIX".
    const char* extension;
    // RebuildIndexFile calls these in the order create, open, count, step and add in turn, close.
    int (*create)(HDB);
    int (*open)(HDB);
    uint32_t (*count)(HDB);
    uint32_t (*step)(HDB, WalkBuffers&, uint32_t);
    int (*add)(HDB, uint32_t);
    int (*close)(HDB);
    UINT createText, openText, progressText;
    int kind;  // SIZE_DBFILE
};

// The walk of one data file and its field-index calls.
struct FieldIndexFile {
    uint32_t (*count)(HDB);
    int (*set)(HDB, int, uint32_t);
    // Removes one entry per successful call, so it is repeated until it returns something other
    // than kDbOk.
    int (*unindex)(HDB, int);
    int (*add)(HDB, uint32_t, int);
    uint32_t (*step)(HDB, WalkBuffers&, uint32_t);
    int kind;
};

// These values index kIndexFiles, so its rows must stay in this order.
enum Member { kMain, kContacts, kKeywords };

const IndexFile kIndexFiles[] = {
    {".RIX", CREATE_RECORDINDEX, OPEN_RECORDFILE, COUNT_RECORDS, StepRecord, INDEX_RECORD, CLOSE_RECORDFILE,
     IDS_RB_CREATE_MAIN, IDS_RB_OPEN_MAIN, IDS_RB_PROGRESS_MAIN, 1},
    {".CIX", CREATE_CONTACTINDEX, OPEN_CONTACTFILE, COUNT_CONTACTS, StepContact, INDEX_CONTACT, CLOSE_CONTACTFILE,
     IDS_RB_CREATE_CONTACTS, IDS_RB_OPEN_CONTACTS, IDS_RB_PROGRESS_CONTACTS, 3},
    {".KIX", CREATE_KEYWORDINDEX, OPEN_KEYWORDFILE, COUNT_KEYWORDS, StepKeyword, INDEX_KEYWORD, CLOSE_KEYWORDFILE,
     IDS_RB_CREATE_KEYWORDS, IDS_RB_OPEN_KEYWORDS, IDS_RB_PROGRESS_KEYWORDS, 5},
};

const FieldIndexFile kRecordFields = {COUNT_RECORDS, SET_RECORDFIELDINDEX, UNINDEX_RECORDFIELD, INDEX_RECORDFIELD,
                                      StepRecord, 1};
const FieldIndexFile kContactFields = {COUNT_CONTACTS, SET_CONTACTFIELDINDEX, UNINDEX_CONTACTFIELD,
                                       INDEX_CONTACTFIELD, StepContact, 3};

int Percent(uint32_t done, uint32_t total) {
    // An empty file counts as complete, which also avoids dividing by zero.
    if (!total) return 100;
    // The product needs 64 bits: 50,000,000 entries times 100 is 5,000,000,000, more than 32 bits
    // hold. A done above total is capped, so 250 of 200 gives 125 and returns 100.
    const uint64_t p = static_cast<uint64_t>(done) * 100 / total;
    return p > 100 ? 100 : static_cast<int>(p);
}

void Warn(HWND owner, UINT text, DWORD help) {
    _MESSAGEBOXHELP(owner, Program().helpStack, help, CVNMB_OK | CVNMB_WARNING, TextLoad(IDS_RB_CAPTION), "%s",
                    TextLoad(text));
}

// The set file's name without ".cvn".
std::string BaseOf(const char* name) {
    std::string base = name;
    const size_t dot = base.rfind('.');
    const size_t slash = base.find_last_of("\\/:");
    // A dot counts as the start of an extension only after the last separator. In "c:\a.b\data"
    // the dot is at 4 and the last backslash at 6, so the name stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    return base;
}

// FieldDef bytes 77-78 as one word, and 77-80 as the engine's index flags.
uint16_t AttributeWord(const cvndb::FieldDef& f) {
    // attributes is the low byte and options the high one: 0x01 and 0x02 give 0x0201. IndexFlags
    // puts zero above these 16 bits.
    return static_cast<uint16_t>(f.attributes | (f.options << 8));
}
uint32_t IndexFlags(const cvndb::FieldDef& f) { return AttributeWord(f) | (static_cast<uint32_t>(f.zero) << 16); }

// The length is bounded because a name that fills its field need not have a terminator.
std::string FieldName(const cvndb::FieldDef& f) { return std::string(f.name, strnlen(f.name, sizeof f.name)); }

// Visits the entries of a data file in file order with their count; a
// confirmed cancel ends the walk after the current entry. True when
// cancelled.
template <typename Visit>
bool WalkDataFile(HWND owner, HDB db, uint32_t (*step)(HDB, WalkBuffers&, uint32_t), uint32_t total, int kind,
                  Visit visit) {
    const uint32_t end = SIZE_DBFILE(db, kind);
    WalkBuffers buffers;
    bool cancelled = false;
    uint32_t done = 0;
    // With a count of 0 the file is not stepped into at all. The end is the file size taken before
    // the walk.
    for (uint32_t a = total ? step(db, buffers, 0) : 0; a && a < end && !cancelled;) {
        // Asked before the visit, but tested only in the loop condition, so the current entry is
        // still visited after a Yes.
        cancelled = DbConfirmRebuildCancel(owner);
        visit(a, ++done);
        const uint32_t next = step(db, buffers, a);
        // Addresses must grow, so each pass comes nearer to end and the walk is finite: after 500,
        // a next of 500 or 400 stops it.
        if (next <= a) break;  // the same address again, or a step back
        a = next;
    }
    return cancelled;
}

// The walk of one index file; an entry the engine could not index makes the
// result a failure once the walk is over.
int RebuildIndexFile(HWND owner, HDB db, const char* name, const IndexFile& file) {
    if (!db || !name) return kRebuildFailed;
    // The old index is gone from here on, so a failure or cancel below leaves this index missing
    // or incomplete until a rebuild runs through.
    FILEDELETE((BaseOf(name) + file.extension).c_str());
    if (file.create(db) != cvndb::kDbOk) {
        _OOPS(TextLoad(file.createText), name);
        return kRebuildFailed;
    }
    if (file.open(db) != cvndb::kDbOk) {
        _OOPS(TextLoad(file.openText), name);
        return kRebuildFailed;
    }
    const uint32_t total = file.count(db);
    bool failed = false;
    const bool cancelled = WalkDataFile(owner, db, file.step, total, file.kind, [&](uint32_t a, uint32_t done) {
        ProgressSetText(owner, FillFormat(TextLoad(file.progressText),
                                          {name, std::to_string(done), std::to_string(total)})
                                   .c_str());
        ProgressSetPercent(owner, Percent(done, total));
        // One entry that fails does not end the walk, so the remaining entries still get indexed.
        if (file.add(db, a) != cvndb::kDbOk) failed = true;
    });
    file.close(db);
    // Failure outranks cancel: a walk with both reports kRebuildFailed.
    if (failed) return kRebuildFailed;
    return cancelled ? kRebuildCancelled : kRebuildDone;
}

int RebuildFieldIndex(HWND owner, HDB db, const FieldIndexFile& file, const cvndb::FieldDef* oldDefs,
                      const cvndb::FieldDef* newDefs, int field, int action) {
    // Bad arguments count as done, so a caller's loop over the fields goes on to the next one.
    if (!db || !oldDefs || !newDefs || field < 0 || field >= cvndb::kFields) return kRebuildDone;
    const std::string name = FieldName(newDefs[field]);
    const uint32_t total = file.count(db);
    // The old entries go under the old definition; each 0 removed one, so
    // the loop ends with the index's entries. From then on the open database
    // indexes its writes by the new definition, built or not.
    file.set(db, field, IndexFlags(oldDefs[field]));
    for (uint32_t removed = 0; file.unindex(db, field) == cvndb::kDbOk;) {
        ++removed;
        ProgressSetText(owner, FillFormat(TextLoad(IDS_RB_DELETING), {name, std::to_string(removed)}).c_str());
        ProgressSetPercent(owner, Percent(removed, total));
        if (DbConfirmRebuildCancel(owner)) {
            // A cancelled removal switches to the new definition as well, so that later writes do
            // not go on using the old one.
            file.set(db, field, IndexFlags(newDefs[field]));
            return kRebuildCancelled;
        }
    }
    file.set(db, field, IndexFlags(newDefs[field]));
    // An action that only removes ends here; one with the build bit goes on to walk the data file
    // under the new definition.
    if (!ActionBuilds(static_cast<IndexAction>(action))) return kRebuildDone;
    const bool cancelled = WalkDataFile(owner, db, file.step, total, file.kind, [&](uint32_t a, uint32_t done) {
        ProgressSetText(owner, FillFormat(TextLoad(IDS_RB_BUILDING), {name, std::to_string(done)}).c_str());
        file.add(db, a, field);
        ProgressSetPercent(owner, Percent(done, total));
    });
    return cancelled ? kRebuildCancelled : kRebuildDone;
}

}  // namespace

bool DbConfirmRebuildCancel(HWND owner) {
    // A non-zero poll means that Cancel was not pressed, so the question is asked only after a
    // press.
    if (ProgressPoll(owner)) return false;
    const int answer = _MESSAGEBOXHELP(owner, Program().helpStack, 8101, CVNMB_YESNO | CVNMB_QUESTION,
                                       TextLoad(IDS_RB_CAPTION), "%s", TextLoad(IDS_RB_CONFIRM_CANCEL));
    if (answer == IDYES) return true;
    // After a No the window has to be resumed before the walk goes on.
    ProgressResume(owner);
    return false;
}

int DbRebuildRecordIndex(HWND owner, HDB db, const char* name) {
    return RebuildIndexFile(owner, db, name, kIndexFiles[kMain]);
}
int DbRebuildContactIndex(HWND owner, HDB db, const char* name) {
    return RebuildIndexFile(owner, db, name, kIndexFiles[kContacts]);
}
int DbRebuildKeywordIndex(HWND owner, HDB db, const char* name) {
    return RebuildIndexFile(owner, db, name, kIndexFiles[kKeywords]);
}

bool DbRebuildDatabase(HWND frame) {
    if (!HasRight(Program().rights, 0, kRightTools)) return false;
    char picked[81] = "";
    if (!SelDatabaseFile(frame, TextLoad(IDS_RB_SELECT), picked, 8037) || !picked[0]) return false;
    const std::string name = LowerAscii(picked);
    // Nothing is deleted before the database opened and its password was given.
    HDB db = OPEN_DBREBUILD(name.c_str());
    if (!db) {
        _OOPS(TextLoad(IDS_CANNOT_OPEN), name.c_str());
        return false;
    }
    // The password comes first, so no progress window opens for a refused user. No card is given,
    // so a restricted match is not recorded anywhere. If either step fails, the indexes are still
    // untouched.
    if (!DbAskPassword(frame, nullptr, db) || !ProgressOpen(frame, TRUE)) {
        CLOSE_DBREBUILD(db);
        return false;
    }
    ProgressShow(frame, TRUE);
    int result = kRebuildDone;
    // Main, contacts, keywords: a failure or cancel in one leaves the index files of the later
    // ones as they were.
    for (int (*member)(HWND, HDB, const char*) : {DbRebuildRecordIndex, DbRebuildContactIndex, DbRebuildKeywordIndex}) {
        result = member(frame, db, name.c_str());
        if (result != kRebuildDone) break;
    }
    // Closed before the warnings, so that they do not appear while the progress window is still
    // up.
    ProgressClose(frame);
    // A handle from OPEN_DBREBUILD goes back through its own close call, not CLOSE_DB.
    CLOSE_DBREBUILD(db);
    if (result == kRebuildFailed) Warn(frame, IDS_RB_FAILED, 8109);
    if (result == kRebuildCancelled) Warn(frame, IDS_RB_INCOMPLETE, 8110);
    return result == kRebuildDone;
}

int DbRebuildRecordFieldIndex(HWND owner, HDB db, const cvndb::FieldDef* oldDefs, const cvndb::FieldDef* newDefs,
                              int field, int action) {
    return RebuildFieldIndex(owner, db, kRecordFields, oldDefs, newDefs, field, action);
}

int DbRebuildContactFieldIndex(HWND owner, HDB db, const cvndb::FieldDef* oldDefs, const cvndb::FieldDef* newDefs,
                               int field, int action) {
    return RebuildFieldIndex(owner, db, kContactFields, oldDefs, newDefs, field, action);
}

bool DbRebuildChangedIndexes(HWND card, const cvndb::FieldDef* oldDefs, const cvndb::FieldDef* newDefs) {
    HDB db = card ? CardGetDatabase(card) : nullptr;
    if (!db || !oldDefs || !newDefs) return false;
    FieldAttributes before{}, after{};
    for (int f = 0; f < kIndexedFields; ++f) {
        before[f] = AttributeWord(oldDefs[f]);
        after[f] = AttributeWord(newDefs[f]);
    }
    bool any = false;
    const IndexActions actions = ChangedIndexActions(before, after, &any);
    // With no index to change the user is not asked, and the caller gets success.
    if (!any) return true;
    HWND frame = CardGetFrame(card);
    if (_MESSAGEBOXHELP(frame, Program().helpStack, 8111, CVNMB_OKCANCEL | CVNMB_QUESTION, TextLoad(IDS_RB_CAPTION),
                        "%s", TextLoad(IDS_RB_REORGANISE)) != IDOK)
        return false;
    // The header stays locked for the whole run, so each way out below has to unlock it.
    if (!LOCK_DBHEADER(db)) return false;
    if (!ProgressOpen(frame, TRUE)) {
        UNLOCK_DBHEADER(db);
        return false;
    }
    ProgressShow(frame, TRUE);
    int result = kRebuildDone;
    // A cancel ends the loop, and the fields after the cancelled one are not touched.
    for (int f = 0; f < kIndexedFields && result == kRebuildDone; ++f) {
        if (actions[f] == IndexAction::None) continue;
        const int action = static_cast<int>(actions[f]);
        // The field number decides which data file is walked: the contacts for a contact field,
        // the main file otherwise.
        result = FieldInContact(f) ? DbRebuildContactFieldIndex(frame, db, oldDefs, newDefs, f, action)
                                   : DbRebuildRecordFieldIndex(frame, db, oldDefs, newDefs, f, action);
    }
    ProgressClose(frame);
    if (result == kRebuildCancelled) Warn(frame, IDS_RB_INCOMPLETE, 8110);
    UNLOCK_DBHEADER(db);
    // True means that the run was started, even when it was cancelled; a refusal or a failed start
    // returned false above.
    return true;
}

}  // namespace contact
