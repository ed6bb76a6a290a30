// The IMPORT topic's requests as the frame runs them: a hidden import card
// keeping its import block as the property "ImpParam", one inserted record
// per "record" poke, and with a merge/purge definition an empty temporary
// database that takes the records until "destroy" merges it into the real
// one.
#include <windows.h>

#include <cstring>
#include <memory>

#include "common/textload.h"
#include "contact/automation/automationres.h"
#include "contact/automation/logic/importrecord.h"
#include "contact/automation/service.h"
#include "contact/automation/topicwork.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/dbopen.h"
#include "contact/card/dbtransfer.h"
#include "contact/card/history.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/records/impexphost.h"
#include "contact/records/logic/mergepurge.h"
#include "contact/records/mergepurge.h"
#include "contact/records/records.h"
#include "platform/cvndb.h"

namespace contact {

namespace {

using automation::ImpExpDefinition;
using automation::ImportParams;
using automation::Topic;

// Runs the create, record and destroy requests of the topic against one import card. A create
// reads the definition, makes the card, settles keyword and merge choice and keeps the outcome as
// a block on the card; each record request reads that block again, and a destroy takes it all
// apart. Between requests the state lives in that block, in the card's record buffer and in
// importInto, which holds the real database while a temporary one is bound. A waiting macro call
// is answered at once when the create fails, otherwise by the destroy.
constexpr char kImpParam[] = "ImpParam";
// The waiting macro call's answers to a create that failed.
constexpr uint16_t kMacroFailed = 2;
constexpr uint16_t kMacroCancelled = 4;

// The word goes out low byte first: 0x0102 is sent as 02 01.
void ReplyWord(DdeServiceState& s, uint16_t w) {
    WorkReply(s, Topic::kImport, {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
}

bool ReadParams(HWND card, ImportParams* out) {
    return WorkReadBlock(card, kImpParam,
                         [out](const uint8_t* p, size_t size) { return automation::ReadImpParam(p, size, out); });
}

// The card goes back to its real database; the temporary one is returned.
HDB RestoreRealDatabase(DdeServiceState& s, HWND frame, HWND card) {
    auto at = s.importInto.find(reinterpret_cast<uintptr_t>(card));
    // A card without an entry was never moved to a temporary database; null tells the caller there
    // is nothing to merge or discard.
    if (at == s.importInto.end()) return nullptr;
    HDB temp = CardDetachDatabase(card);
    CardBindDatabase(frame, card, at->second);
    // Erased only after at->second was used, since erasing invalidates the iterator. The caller
    // now owns the returned handle and has to discard it.
    s.importInto.erase(at);
    return temp;
}

// What the insert needs of the program: its stamps and the signed-in user.
class ProgramHooks : public automation::ImportHooks {
public:
    explicit ProgramHooks(HWND card) : card_(card) {}
    cvndb::Stamp StampNow() override { return CardStampNow(); }
    void FillEvent(HistoryEventBlock& event) override {
        std::unique_ptr<HistoryEventBlock> now = HistoryNewEvent(card_);
        // Without a new event the date, time and user stay as the caller left them; the program
        // mark is set either way.
        if (now) {
            event.setDate(now->date());
            event.setTime(now->time());
            event.setUser(now->user());
        }
        event.setProgram(kHistoryProgramContact);
    }

private:
    HWND card_;
};

// The merge choice of a create: 1 without merge, 2 with the definition in
// p, 0 failed, -1 cancelled by the user.
int ChooseMerge(HWND card, const ImpExpDefinition& def, ImportParams* p, std::string* name) {
    HDB db = CardGetDatabase(card);
    if (automation::AsksUser(def.mergePurge)) {
        // The user's answer 2 leads on to the definition dialog, and giving up there also counts
        // as cancelled, so the macro gets 4 and not 2.
        switch (MergePurgeAskOnImport(GetActiveWindow(), db, TextLoad(IDS_IMPORT_MERGE))) {
        case 2:
            return MergePurgeRun(GetActiveWindow(), db, &p->mergePurge, TextLoad(IDS_IMPORT_MERGE), name) ? 2 : -1;
        case 1: return 1;
        default: return -1;
        }
    }
    if (def.mergePurge.empty()) return 1;
    *name = def.mergePurge;
    // A named definition must load and its sort field must be indexed in this database; the load
    // comes first because the check reads what it filled in.
    return MergePurgeLoadDefinition(&p->mergePurge, def.mergePurge) && MergePurgeSortFieldIndexed(db, p->mergePurge)
               ? 2
               : 0;
}

// Steps 2 to 6 of a create on the new card: 0 done, else the macro answer.
uint16_t SetUpCard(DdeServiceState& s, HWND frame, HWND card, const ImpExpDefinition& def) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return kMacroFailed;
    std::string keyword = def.keyword;
    if (automation::AsksUser(keyword)) {
        char picked[17] = {};
        if (SelKeywordDialog(GetActiveWindow(), card, TextLoad(IDS_IMPORT_KEYWORD), picked) != 1) return kMacroCancelled;
        keyword = picked;
    }
    // Cut to one byte less than the field, so that after the clearing below a terminating zero
    // always remains.
    keyword = automation::ImportKeywordText(keyword).substr(0, sizeof b->importKeyword - 1);
    std::memset(b->importKeyword, 0, sizeof b->importKeyword);
    std::memcpy(b->importKeyword, keyword.data(), keyword.size());

    ImportParams p;
    p.definition = def;
    std::string mergeName;
    const int merge = ChooseMerge(card, def, &p, &mergeName);
    if (merge <= 0) return merge < 0 ? kMacroCancelled : kMacroFailed;
    if (merge == 2) {
        HDB real = CardGetDatabase(card);
        // The copy is made before the card lets go of its database, so a failure here leaves the
        // card bound to the real one.
        HDB temp = real ? DbCreateTempCopy(real, 0) : nullptr;
        if (!temp) return kMacroFailed;
        CardDetachDatabase(card);
        CardBindDatabase(frame, card, temp);
        // From here on RestoreRealDatabase can find the way back, also when a later step fails and
        // RunCreate destroys the card.
        s.importInto[reinterpret_cast<uintptr_t>(card)] = real;
        p.merge = true;
    }
    // Encoded only now, because the block must carry the merge flag and the loaded definition for
    // the later record and destroy requests.
    const std::vector<uint8_t> block = automation::EncodeImpParam(p);
    if (block.empty() || !WorkKeepBlock(card, kImpParam, block.data(), block.size())) return kMacroFailed;
    const talk::EventValue values[] = {
        talk::EventValue::Text(def.driver), talk::EventValue::Text(def.text1), talk::EventValue::Text(def.text2),
        talk::EventValue::Text(keyword),
        p.merge ? talk::EventValue::Text(mergeName) : talk::EventValue::NoText()};
    MacroRecordEvent(1204, "sssSS", values);
    return 0;
}

// The import card goes, its temporary database merged into the real one.
void DestroyImportCard(DdeServiceState& s, HWND frame, HWND card) {
    ImportParams p;
    // Read before the block is freed below; the merge needs its definition.
    const bool known = ReadParams(card, &p);
    // The real database is bound again first, so CardGetDatabase below gives the target of the
    // merge and temp is its source. If the block could not be read, the temporary records are
    // discarded without merging.
    if (HDB temp = RestoreRealDatabase(s, frame, card)) {
        if (known) DbMergeDatabase(frame, card, CardGetDatabase(card), temp, p.mergePurge, false);
        DISCARD_DB(temp);
    }
    WorkFreeBlock(card, kImpParam);
    WorkDestroyCard(frame, card);
}

void RunCreate(DdeServiceState& s, HWND frame, HWND active, const WorkRequest& r) {
    ImpExpDefinition def;
    HWND card = nullptr;
    // Stands for an unreadable definition and for a card that could not be made; SetUpCard
    // replaces it with its own answer, 0 on success.
    uint16_t failure = kMacroFailed;
    if (automation::ReadImpExpDefinition(r.data.data(), r.data.size(), &def)) {
        card = WorkCreateCard(s, frame, active, r, true);
        if (card) failure = SetUpCard(s, frame, card, def);
        if (card && failure) {
            // Also undoes a half finished set-up: whatever was already bound or kept is released
            // by the same path as a normal destroy.
            DestroyImportCard(s, frame, card);
            card = nullptr;
        }
    }
    // The reply is the card's wire number, or 0 for a failed create, which the client can tell
    // apart from a card.
    ReplyWord(s, card ? DdeCardWire(s, card) : 0);
    if (card) WorkAnnounceStatus(s, Topic::kImport);
    else ImpExpAnswerWaitingCall(failure);
}

void RunRecord(DdeServiceState& s, HWND card, uint16_t wire, const WorkRequest& r) {
    CardRecordBuffer* b = CardLockRecord(card);
    ImportParams p;
    // Stays true unless the insert reports otherwise, so a missing buffer, an unreadable block or
    // a malformed record is answered as failed.
    bool failed = true;
    if (b && ReadParams(card, &p)) {
        const int level = static_cast<int>(CardWord(card, kSlotLevel));
        automation::ImportValues values;
        if (automation::ImportReadRecord(r.data.data(), r.data.size(), p.definition.codes, level, &b->record,
                                         &b->contact, &values)) {
            ProgramHooks hooks(card);
            automation::ImportInserted inserted;
            failed = automation::ImportInsertRecord(hooks, CardGetDatabase(card), &b->record, &b->contact, values,
                                                    b->importKeyword, TextLoad(automation::kImportHistoryText),
                                                    &inserted) == automation::ImportInsert::kFailed;
        }
        // The buffer is unlocked and then cleared after every record, inserted or not, so values
        // of one record don't carry over into the next.
        CardUnlockRecord(card);
        CardClearRecord(card);
    }
    const auto reply = automation::BuildImportReply(wire, failed);
    WorkReply(s, Topic::kImport, std::vector<uint8_t>(reply.begin(), reply.end()));
}

}  // namespace

void DdeRunImportRequest(DdeServiceState& s, HWND frame, HWND active, const WorkRequest& r) {
    uint16_t wire = 0;
    // Done for a create too, where the data is a definition; the number read from it is then not
    // used, as RunCreate takes no card.
    automation::ReadCardRequest(r.data.data(), r.data.size(), &wire);
    HWND card = DdeCardOfWire(s, wire);
    if (card && !GetPropA(card, kImpParam)) card = nullptr;  // only import cards take these requests
    switch (r.item) {
    case automation::kImportCreate: RunCreate(s, frame, active, r); break;
    // Called even without a card, so that the client still gets a reply under the number it sent.
    case automation::kImportRecord: RunRecord(s, card, wire, r); break;
    case automation::kImportDestroy:
        if (!card) break;
        DestroyImportCard(s, frame, card);
        WorkAnnounceStatus(s, Topic::kImport);
        // The macro call that started the import has waited since the create; 0 ends it as done.
        ImpExpAnswerWaitingCall(0);
        break;
    default: break;
    }
}

}  // namespace contact
