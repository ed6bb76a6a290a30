// Opening a database into a card, its passwords and version notice, and
// binding the handle to the card.
#include "contact/card/dbopen.h"

#include <cstring>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/cardlist.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/statuspanel.h"
#include "contact/card/settings.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/records/records.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Opens a database by name, runs the checks asked for and hands the handle to a card.
// DbOpenIntoCard holds the sequence: open, password, version notice, then CardBindDatabase, which
// closes the card's former handle and refreshes what the card shows. The handle lives in the
// card's kSlotDatabase, and the functions that empty or replace that slot decide whether it is
// closed or passed on. File Open and the default database find a name and then go through
// DbOpenIntoCard, while a reopen skips the checks.
constexpr int kPasswordTries = 3;
constexpr uint64_t kVersionNoticeMs = 3000;

HWND FrameOfCard(HWND card) { return card ? CardGetFrame(card) : Program().frame; }

// A card whose database did not open goes: closed when the user may close
// cards, else destroyed all the same.
void CloseFailedCard(HWND card) {
    if (!card || !IsWindow(card)) return;
    // The window is tested again because the card may be gone even when CardClose reports failure.
    // WM_MDIDESTROY goes to the parent, since an MDI child is destroyed through its MDI client.
    if (!CardClose(card) && IsWindow(card))
        SendMessageA(GetParent(card), WM_MDIDESTROY, reinterpret_cast<WPARAM>(card), 0);
}

void ReportCannotOpen(const char* name) { _OOPS(TextLoad(IDS_CANNOT_OPEN), name); }

// Level, character set, read-only flag and sides of the card's database.
void CardTakeDatabaseLevel(HWND card) {
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h) return;
    const int level = h->config.level;
    SetCardWord(card, kSlotLevel, level);
    SetCardWord(card, kSlotAnsi, h->config.charset ? 1 : 0);
    SetCardWord(card, kSlotReadOnly, h->config.read_only ? 1 : 0);
    CardUnlockHeader(card);
    // Level 0 has two sides, other levels four. A card on side 3 that gets a level 0 database
    // falls back to side 0, while one on side 1 stays there.
    const int sides = level ? 4 : 2;
    SetCardWord(card, kSlotSides, sides);
    const LONG_PTR side = CardWord(card, kSlotSide);
    if (side < 0 || side >= sides) SetCardWord(card, kSlotSide, 0);
}

void ShowBoundDatabase(HWND card) {
    // Filled first, so that the steps below can already read the new database's level and sides
    // from the slots.
    CardTakeDatabaseLevel(card);
    CardBuildLayout(card);
    CardSetCaption(card);
    CardFillTabs(card);
    CardSyncViewTabs(card);
    CardListUpdate(card);
    CardRepaintIndicators(card);
    StatusPanelRefresh(CardGetFrame(card), kPanelPath | kPanelDetails);  // the path, now that it is bound
}

}  // namespace

bool DbOpenIntoCard(HWND frame, HWND card, const char* name, int checks, bool report) {
    // Missing arguments leave the card open; a failed open or check closes it, so a caller must
    // not use the card after such a false.
    if (!card || !name) return false;
    HDB db = OPEN_DB(name);
    if (!db) {
        if (report) ReportCannotOpen(name);
        CloseFailedCard(card);
        return false;
    }
    bool ok = true;
    if (checks & kOpenAskPassword) ok = DbAskPassword(frame, card, db);
    if (ok && (checks & kOpenWarnVersion)) ok = DbWarnVersionOne(frame, card, db);
    if (!ok) {
        // The handle is in no card slot yet, so it has to be released here.
        CLOSE_DB(db);
        CloseFailedCard(card);
        return false;
    }
    CardBindDatabase(frame, card, db);
    return true;
}

// Grants access in one of three ways: the database has no password, another card already has it
// open and lends its restricted state, or the user enters a matching password within three tries.
// The header stays locked meanwhile, because each try is compared with it.
bool DbAskPassword(HWND owner, HWND card, HDB db) {
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    if (!h) return false;
    bool granted = false, restricted = false;
    if (!DatabaseHasPassword(*h)) {
        granted = true;
    } else if (HWND other = CardFindOnDatabase(FrameOfCard(card), card, db)) {
        granted = true;
        restricted = CardWord(other, kSlotRestricted) != 0;
    } else {
        HANDLE help = Program().helpStack;
        for (int tries = 0; tries < kPasswordTries && !granted; ++tries) {
            char entry[17] = "";
            std::string prompt = TextLoad(IDS_PASSWORD_PROMPT);
            std::string caption = TextLoad(IDS_PASSWORD_CAPTION);
            if (!CVNGETSTR(owner, help, 8051, prompt.c_str(), caption.c_str(), entry, 16, CVNGETSTR_HIDDEN, FALSE))
                break;  // cancelled
            PasswordMatch match = MatchDatabasePassword(std::string_view(entry, strnlen(entry, 16)), *h);
            SecureZeroMemory(entry, sizeof entry);
            // A restricted match also grants access. Wrong, wrong, restricted ends granted on the
            // third try; three wrong entries leave granted false.
            if (match != PasswordMatch::kWrong) {
                granted = true;
                restricted = match == PasswordMatch::kRestricted;
                break;
            }
            CVNREFUSEDKEY();
            _MESSAGEBOXHELP(owner, help, 8112, CVNMB_OK, caption.c_str(), "%s", TextLoad(IDS_PASSWORD_WRONG));
        }
    }
    UNLOCK_DBHEADER(db);
    // Written on refusal too, as 0, so that no restriction from an earlier database stays behind.
    if (card) SetCardWord(card, kSlotRestricted, granted && restricted ? 1 : 0);
    return granted;
}

bool DbWarnVersionOne(HWND owner, HWND, HDB db) {
    const cvndb::DbHeader* h = db ? LOCK_DBHEADER(db) : nullptr;
    if (!h) return false;
    const int level = h->config.level;
    UNLOCK_DBHEADER(db);
    if (level >= 2) return true;
    CVNREFUSEDKEY();
    // The owner may already be disabled, so its state is saved and put back rather than simply
    // enabled at the end.
    const BOOL wasEnabled = IsWindowEnabled(owner);
    // Shown only once it holds the notice, at the size that fits it.
    ProgressOpen(owner, FALSE);
    ProgressShow(owner, FALSE);
    ProgressSetText(owner, TextLoad(IDS_VERSION_ONE));
    if (HWND notice = ProgressWindowOf(owner)) CENTRECHILDWINDOW(notice);
    ProgressShow(owner, TRUE);
    EnableWindow(owner, FALSE);
    const uint64_t start = CVNTICKS();
    // Waits at most 3000 ms, polling about every 20 ms; a zero from ProgressPoll ends the notice
    // early. Either way the result is true, so an old level alone does not stop the open.
    while (CVNTICKS() - start < kVersionNoticeMs) {
        if (!ProgressPoll(owner)) break;
        Sleep(20);
    }
    ProgressClose(owner);
    EnableWindow(owner, wasEnabled);
    return true;
}

void CardBindDatabase(HWND, HWND card, HDB db) {
    // Must come before the slot is set: CardCloseDatabase closes whatever handle the slot holds,
    // which would otherwise be the new one. From here on the card owns db.
    CardCloseDatabase(card);
    SetCardWord(card, kSlotDatabase, reinterpret_cast<LONG_PTR>(db));
    CardClearRecord(card);
    ShowBoundDatabase(card);
}

bool CardCloseDatabase(HWND card) {
    HDB db = CardGetDatabase(card);
    if (!db) return false;
    CLOSE_DB(db);
    // Emptied so that a second call finds no handle and cannot close it twice.
    SetCardWord(card, kSlotDatabase, 0);
    return true;
}

// Passes ownership to the caller, who must close the handle; null when the card had none.
HDB CardDetachDatabase(HWND card) {
    HDB db = CardGetDatabase(card);
    SetCardWord(card, kSlotDatabase, 0);
    return db;
}

bool CardReopenDatabase(HWND, HWND card) {
    HDB old = CardGetDatabase(card);
    if (!old) return false;
    // Fetched through the card, so it has to be read before the slot is emptied.
    std::string name = DbGetFileName(card);
    CLOSE_DB(old);
    // Emptied before the open, so that a card closed after a failure does not find a handle that
    // is already closed.
    SetCardWord(card, kSlotDatabase, 0);
    HDB db = OPEN_DB(name.c_str());
    if (!db) {
        ReportCannotOpen(name.c_str());
        CloseFailedCard(card);
        return false;
    }
    SetCardWord(card, kSlotDatabase, reinterpret_cast<LONG_PTR>(db));
    ShowBoundDatabase(card);
    return true;
}

bool DbOpenDefault(HWND frame, HWND card, int checks) {
    char name[81] = "";
    GETCVNPROFILESTRING(kContactSection, "sDefaultDatabase", "", name, sizeof name);
    // Without a configured default the card stays as it is, unlike after a failed open.
    if (!name[0]) return false;
    return DbOpenIntoCard(frame, card, name, checks, true);
}

bool DbOpenSelected(HWND frame, HWND card, bool fromMenu) {
    if (fromMenu) {
        // The right and the limit of nine cards apply to menu calls only.
        if (!HasRight(Program().rights, 0, 10)) return false;
        if (!card && CardCount(frame) >= 9) return false;
    }
    if (card && !CardIsViewMode(card)) return false;
    char name[81] = "";
    if (card) lstrcpynA(name, DbGetFileName(card).c_str(), sizeof name);
    if (!SelDatabaseFile(frame, TextLoad(IDS_SELECT_TO_OPEN), name, 8036)) return false;
    // Noted now because card is non-null further down, and the macro event depends on which case
    // it was.
    const bool newCard = card == nullptr;
    if (card) {
        SetCardWord(card, kSlotActionRunning, 0);
    } else {
        card = CardOpenEmpty(frame);
        if (!card) return false;
    }
    // On failure the card is gone, so the later steps that use it depend on ok. The macro event
    // needs just the name and is recorded in both cases.
    bool ok = DbOpenIntoCard(frame, card, name, kOpenAllChecks, true);
    if (ok) CardRefreshAll(card);
    MacroRecordEvent(newCard ? 1000 : 1003, newCard ? "s" : "*s", name);
    if (ok) {
        DdeAdviseFieldChange(card, -1);
        DdeAdviseFieldNames(card, -1);
        DdeAdviseDatabase(card);
    }
    return ok;
}

bool CardCloneCard(HWND, HWND first, HWND second) {
    CardRecordBuffer* a = CardLockRecord(first);
    CardRecordBuffer* b = CardLockRecord(second);
    if (!a || !b) return false;
    std::memcpy(b->search, a->search, sizeof b->search);
    CardPosition place;
    bool ok = CardGetPosition(first, &place) && CardGotoPosition(second, place);
    if (ok) {
        SearchGotoRecordCard(second, place.record, place.contact);
        CardActivate(second);
        CardRefreshAll(second);
    }
    // Copied even when the position could not be taken over.
    for (CardSlot slot : {kSlotLevel, kSlotAnsi, kSlotReadOnly, kSlotRestricted, kSlotActionRunning})
        SetCardWord(second, slot, CardWord(first, slot));
    CardRepaintIndicators(second);
    return ok;
}

}  // namespace contact
