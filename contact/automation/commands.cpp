// The command-string interpreter: the kept execute text split into
// commands, each looked up in the command table, checked and run on the
// card the frame passed, the run ending at the first command that fails.
//
// Every step of the table runs the operation its command names. A step
// whose operation a later part of the program carries (notes, actions and
// keywords; searches, selections, groups, clip files, import, export and
// print merges; copying databases; the record,
// contact, bookmark and field editor operations) fails as a command that
// could not run until that part stands.
#include <windows.h>

#include <memory>
#include <optional>

#include "contact/automation/logic/commandchecks.h"
#include "contact/automation/service.h"
#include "contact/automation/servicestate.h"
#include "contact/card/actions.h"
#include "contact/card/backupcmd.h"
#include "contact/card/card.h"
#include "contact/card/cardmacros.h"
#include "contact/card/dbopen.h"
#include "contact/card/frame.h"
#include "contact/card/locate.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/notes/keywords.h"
#include "contact/notes/notes.h"
#include "contact/records/group.h"
#include "contact/records/handoff.h"
#include "contact/records/impexphost.h"
#include "contact/records/records.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

using automation::CommandCheck;
using automation::CommandResult;
using automation::ParsedCommand;

// Steps of the table that the interpreter names.
enum Step : int {
    kOpenCard = 0, kCloseCard = 1, kCloseAllCards = 2, kSelectDatabase = 3, kOpenDatabase = 4,
    kBackupDB = 7, kRestoreDB = 8,
    kShowList = 16, kSetField = 21, kNextRecord = 32, kPreviousRecord = 33, kNextContact = 34,
    kPreviousContact = 35, kViewSide = 104, kCascadeCards = 141, kArrangeIcons = 142,
    kActivateContactManager = 143, kMVSetRecord = 144, kRecordGoto = 159, kRecordFind = 160,
    kMaximizeContactManager = 161, kMinimizeContactManager = 162, kRestoreContactManager = 163,
};

bool IsCard(HWND card) { return CardIsCardWindow(card); }

bool CheckPasses(CommandCheck check, HWND card) {
    switch (check) {
    case CommandCheck::kNone: return true;
    case CommandCheck::kCard: return IsCard(card);
    case CommandCheck::kNotepad: return IsCard(card) && CardGetKind(card) == kChildNotepad;
    case CommandCheck::kView: return IsCard(card) && CardIsViewMode(card);
    case CommandCheck::kEditing: return IsCard(card) && CardIsEditing(card);
    }
    return false;
}

void AdviseOpened(HWND card) {
    DdeAdviseFieldChange(card, -1);
    DdeAdviseFieldNames(card, -1);
    DdeAdviseDatabase(card);
}

// A database opened into a card by a command, shown at once.
bool ShowOpened(HWND card, bool opened) {
    if (!opened) return false;
    CardUpdateCounts(card);
    CardRefreshAll(card);
    AdviseOpened(card);
    return true;
}

bool OpenCard(HWND frame, const std::string& name) {
    HWND card = CardOpenEmpty(frame);
    if (!card) return false;
    bool opened = name.empty() ? DbOpenDefault(frame, card, kOpenAskPassword)
                               : DbOpenIntoCard(frame, card, name.c_str(), kOpenAskPassword, true);
    // A failed open leaves no new card behind.
    if (!opened && IsWindow(card) && IsCard(card)) CardClose(card);
    return ShowOpened(card, opened);
}

bool OpenDatabase(HWND frame, HWND card, const std::string& name) {
    return IsCard(card) && ShowOpened(card, DbOpenIntoCard(frame, card, name.c_str(), kOpenAskPassword, true));
}

bool SelectDatabase(HWND frame, HWND card, const std::string& title) {
    if (!IsCard(card)) card = CardOpenEmpty(frame);
    if (!card) return false;
    char name[81] = "";
    if (!SelDatabaseFile(frame, title.c_str(), name, 8036, 0)) return false;
    return OpenDatabase(frame, card, name);
}

bool CloseAllCards(HWND frame) {
    CardCloseAll(frame);
    return CardCount(frame) == 0;
}

// A date field takes the day number of its text; a text that is not a
// date leaves the field as it was.
bool SetField(HWND card, int number, const std::string& value) {
    const int field = number - 1;
    if (!IsCard(card)) return false;
    if (field < 0 || field >= kFieldCount || !FieldIsDate(field)) return CardSetField(card, field, value.c_str());
    int32_t day = 0;
    if (!value.empty() && !PARSEDATE(value.c_str(), &day)) return false;
    return CardSetField(card, field, nullptr, &day);
}

bool ActivateContactManager(HWND frame) {
    EnableWindow(frame, TRUE);
    SetActiveWindow(frame);
    // The frame stays disabled only for a macro that plays.
    if (Program().playing) EnableWindow(frame, FALSE);
    return true;
}

// An empty name or folder is asked for.
const char* OrAsk(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// The step's operation and its result; nothing when its operation is not
// there yet.
std::optional<bool> RunStep(int step, HWND frame, HWND card, const ParsedCommand& p) {
    const std::string& text0 = p.values[0].text;
    const int32_t n0 = p.values[0].number, n1 = p.values[1].number, n2 = p.values[2].number;
    HWND cardOrNone = IsCard(card) ? card : nullptr;
    switch (step) {
    case kOpenCard: return OpenCard(frame, text0);
    case kCloseCard: return CardClose(card);
    case kCloseAllCards: return CloseAllCards(frame);
    case kSelectDatabase: return SelectDatabase(frame, card, text0);
    case kOpenDatabase: return OpenDatabase(frame, card, text0);
    case kBackupDB:
        return DbBackupDatabase(frame, cardOrNone, OrAsk(text0), OrAsk(p.values[1].text)) == kBackupDone;
    case kRestoreDB:
        return DbRestoreDatabase(frame, cardOrNone, OrAsk(text0), OrAsk(p.values[1].text)) == kBackupDone;
    case kShowList: SearchListSetOn(frame, n0 != 0); return true;
    case kSetField: return SetField(card, n0, p.values[1].text);
    case kNextRecord: return IsCard(card) && SearchGotoNext(frame, card);
    case kPreviousRecord: return IsCard(card) && SearchGotoPrevious(frame, card);
    case kNextContact: return IsCard(card) && ContactSelectNext(frame, card);
    case kPreviousContact: return IsCard(card) && ContactSelectPrevious(frame, card);
    case kViewSide: return CardShowSide(card, n0 - 1);
    case kCascadeCards: FrameCascadeCards(frame); return true;
    case kArrangeIcons: FrameArrangeIcons(frame); return true;
    case kActivateContactManager: return ActivateContactManager(frame);
    case kMVSetRecord: return CardSetRecordByAddress(frame, card, n0, n1);
    case kRecordGoto: return CardGotoRecord(frame, cardOrNone, text0, n1, n2);
    case kRecordFind: return CardFindRecord(frame, cardOrNone, text0, n1, n2);
    case kMaximizeContactManager: ShowWindow(frame, SW_SHOWMAXIMIZED); return true;
    case kMinimizeContactManager: ShowWindow(frame, SW_MINIMIZE); return true;
    case kRestoreContactManager: ShowWindow(frame, SW_RESTORE); return true;
    default: {
        if (std::optional<bool> note = NoteRunCommandStep(step, frame, card, p)) return note;
        if (std::optional<bool> action = ActionRunCommandStep(step, card)) return action;
        const int32_t numbers[] = {n0, n1, n2};
        const std::string texts[] = {text0, p.values[1].text, p.values[2].text};
        if (std::optional<bool> keyword = KeywordRunCommandStep(step, frame, card, texts)) return keyword;
        if (std::optional<bool> group = GroupRunCommandStep(step, card, texts)) return group;
        if (std::optional<bool> clip = ClipDownloadRunCommandStep(step, frame, card, texts)) return clip;
        if (std::optional<bool> upload = ClipUploadRunCommandStep(step, frame, card, numbers, texts)) return upload;
        const std::array<std::string, 5> all = {text0, p.values[1].text, p.values[2].text, p.values[3].text,
                                                p.values[4].text};
        if (std::optional<bool> driver = ImpExpRunCommandStep(step, frame, card, all)) return driver;
        if (std::optional<bool> handoff = HandoffRunCommandStep(step, frame)) return handoff;
        return RecSelRunCommandStep(step, frame, card, numbers, texts);
    }
    }
}

}  // namespace

bool DdeExecuteCommand(HWND frame, HWND card, std::string_view command) {
    const ParsedCommand p = automation::ParseCommand(command);
    if (p.status != ParsedCommand::Status::kOk) return false;
    const automation::CommandSpec& spec = automation::CommandTable()[p.index];
    const int step = automation::CommandStep(p.index);
    // A field value a command set is stored before any other command runs.
    if (step != kSetField && MacroEditIsPending()) MacroFinishPendingEdit();
    if (spec.result == CommandResult::kNever || !CheckPasses(spec.check, card)) return false;
    if (!automation::CommandRightsAllow(step, Program().rights)) return false;
    if (automation::CheckCommandNames(p) != automation::NameError::kNone) return false;
    const std::optional<bool> ok = RunStep(step, frame, card, p);
    return ok && (spec.result == CommandResult::kAlways || *ok);
}

bool DdeRunCommandString(HWND frame, HWND card) {
    DdeServiceState* s = DdeState();
    if (!s || !s->pending.pending()) return true;
    if (s->running) return true;  // runs after the text that runs now
    s->running = true;
    s->status = "Busy";
    const std::string text = s->pending.Take();
    bool ok = automation::RunCommandString(text, [&](std::string_view command) {
        if (card && !IsWindow(card)) card = nullptr;  // a command closed it
        return DdeExecuteCommand(frame, card, command);
    });
    s->status.clear();
    s->running = false;
    if (s->pending.pending()) PostMessageA(frame, kFrameRunExecute, 0, 0);
    return ok;
}

void DdeOnRunExecute(HWND frame) { DdeRunCommandString(frame, FrameGetActiveChild(frame)); }

std::string DdeServiceStatus() {
    DdeServiceState* s = DdeState();
    return s ? s->status : std::string();
}

bool CardSetRecordByAddress(HWND, HWND card, int32_t record, int32_t contact) {
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = CardGetDatabase(card);
    if (!b || !db) return false;
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(con.get());
    bool read = READ_RECORD(db, rec.get(), static_cast<uint32_t>(record), 0) == cvndb::kDbOk &&
                (contact == 0 || READ_CONTACT(db, con.get(), static_cast<uint32_t>(contact), 0) == cvndb::kDbOk);
    if (read) {
        COPY_RECORDBUFFER(&b->record, rec.get());
        COPY_CONTACTBUFFER(&b->contact, con.get());
        b->recordAddress = record;
        b->contactAddress = contact;
    }
    FREE_RECORDBUFFER(rec.get());
    FREE_CONTACTBUFFER(con.get());
    CardUnlockRecord(card);
    if (!read) return false;
    CardRefreshRecord(card);
    DdeAdviseFieldChange(card, -1);
    return true;
}

}  // namespace contact
