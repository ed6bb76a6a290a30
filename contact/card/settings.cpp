// The settings of section "Contact Manager" and the workspace of cards.
#include "contact/card/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "contact/card/card.h"
#include "contact/card/cardlist.h"
#include "contact/card/dbopen.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/records/records.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Keeps the program's settings and its workspace of cards in one profile section. Two tables tie
// profile keys to 16-bit members of ContactSettings through member pointers, so one loop reads and
// one loop writes either group. FrameWriteCards turns the card slots into text entries, and
// FrameReopenCards parses them again, creates the cards, opens their databases and goes to the
// saved records. Both rest on CardGetPosition and CardGotoPosition, which take and restore a place
// made of file path, record and contact.
struct IntKey {
    const char* key;
    int16_t ContactSettings::*field;
    int16_t fallback;
};

// A further view setting needs only a row here, since the callers work out the count from the
// array's size. The fallbacks equal the member initialisers in ContactSettings; keep the two in
// step.
const IntKey kViewKeys[] = {
    {"iSaveOnExit", &ContactSettings::saveOnExit, 1},    {"iWinToolBar", &ContactSettings::toolBar, 1},
    {"iWinCardList", &ContactSettings::cardList, 1},     {"iWinStatusBar", &ContactSettings::statusBar, 1},
    {"iWinStatusPanel", &ContactSettings::statusPanel, 2}, {"iNoteSize", &ContactSettings::noteSize, 0},
    {"iHistorySize", &ContactSettings::historySize, 1},  {"iShowType", &ContactSettings::showType, 0},
    {"iShowList", &ContactSettings::showList, 1},
};

const IntKey kDockingKeys[] = {
    {"iDockAction", &ContactSettings::dockAction, 0},
    {"iUndockAction", &ContactSettings::undockAction, 0},
    {"fUndockMerge", &ContactSettings::undockMerge, 0},
};

void ReadKeys(const IntKey* keys, size_t n) {
    ContactSettings& s = Program().settings;
    // The profile gives a wider integer that is cut to 16 bits, so a number outside -32768 to
    // 32767 does not keep its value.
    for (size_t i = 0; i < n; ++i)
        s.*keys[i].field = static_cast<int16_t>(GETCVNPROFILEINT(kContactSection, keys[i].key, keys[i].fallback));
}

// The history size lasts only for the run: it is not written back.
void WriteKeys(const IntKey* keys, size_t n) {
    const ContactSettings& s = Program().settings;
    // The exception is found by member pointer, so it holds wherever its row stands in a table.
    for (size_t i = 0; i < n; ++i)
        if (keys[i].field != &ContactSettings::historySize)
            WRITECVNPROFILEINT(kContactSection, keys[i].key, s.*keys[i].field);
}

}  // namespace

void SettingsReadView(HWND frame) {
    ReadKeys(kViewKeys, sizeof kViewKeys / sizeof kViewKeys[0]);
    // The search list keeps its own on/off state, which has to follow the value just read.
    SearchListSetOn(frame, Program().settings.showList != 0);
}

void SettingsReadDocking(HWND) {
    ReadKeys(kDockingKeys, sizeof kDockingKeys / sizeof kDockingKeys[0]);
    ContactSettings& s = Program().settings;
    GETCVNPROFILESTRING(kContactSection, "sSharedDB", "", s.sharedDb, sizeof s.sharedDb);
    GETCVNPROFILESTRING(kContactSection, "sLocalDB", "", s.localDb, sizeof s.localDb);
}

void SettingsWriteView(HWND) { WriteKeys(kViewKeys, sizeof kViewKeys / sizeof kViewKeys[0]); }

void SettingsWriteDocking(HWND) {
    WriteKeys(kDockingKeys, sizeof kDockingKeys / sizeof kDockingKeys[0]);
    const ContactSettings& s = Program().settings;
    WRITECVNPROFILESTRING(kContactSection, "sSharedDB", s.sharedDb);
    WRITECVNPROFILESTRING(kContactSection, "sLocalDB", s.localDb);
}

void FrameWriteCards(HWND frame) {
    HWND active = FrameGetActiveChild(frame);
    for (int i = 0; i < kSavedCards; ++i) {
        HWND card = CardListGetCard(frame, i);
        CardPosition place;
        // Stays empty for a free slot or a card whose place cannot be read. The entry is written
        // all the same, so that it replaces the one of an earlier session.
        std::string text;
        if (card && CardGetPosition(card, &place)) {
            WINDOWPLACEMENT wp = {};
            // GetWindowPlacement needs the length set beforehand. Its normal rectangle is the
            // restored place even while the card is an icon or maximised, which the current window
            // rectangle would not give.
            wp.length = sizeof wp;
            GetWindowPlacement(card, &wp);
            CardEntry e;
            e.file = place.file;
            e.iconic = IsIconic(card) ? 1 : 0;
            e.left = wp.rcNormalPosition.left;
            e.top = wp.rcNormalPosition.top;
            e.record = place.record;
            e.contact = place.contact;
            e.panes = static_cast<int>(CardWord(card, kSlotPanes));
            e.active = card == active ? 1 : 0;
            text = FormatCardEntry(e);
        }
        // Slots count from 0 and keys from 1, so slot 0 is stored under CardEntryKey(1);
        // FrameReopenCards applies the same shift.
        WRITECVNPROFILESTRING(kContactSection, CardEntryKey(i + 1).c_str(), text.c_str());
    }
}

int FrameReopenCards(HWND frame) {
    int count = 0;
    HWND active = nullptr;
    for (int i = 0; i < kSavedCards; ++i) {
        char text[128] = "";
        GETCVNPROFILESTRING(kContactSection, CardEntryKey(i + 1).c_str(), "", text, sizeof text);
        CardEntry e;
        if (!ParseCardEntry(text, &e)) continue;
        HWND card = CardCreateWindow(frame, false, e.iconic != 0, e.left, e.top, e.panes);
        if (!card) continue;
        CardListAdd(card);
        if (!DbOpenIntoCard(frame, card, e.file.c_str(), kOpenAllChecks, true)) continue;  // the card is gone
        CardShowSide(card, 0);
        // The search follows only when the saved record could be read; otherwise the card stays
        // open and still counts.
        if (CardGotoPosition(card, CardPosition{e.file, e.record, e.contact}))
            SearchGotoRecordCard(card, e.record, e.contact);
        CardRefreshAll(card);
        // Only cards whose database opened are counted. BuildFrame takes a result of 0 as the sign
        // to bring up the database selection.
        ++count;
        if (e.active) active = card;
    }
    // Activation waits for the end of the loop, so no card created later can take it away. If
    // several entries are marked active, the last one wins.
    if (active && IsWindow(active)) CardActivate(active);
    FrameUpdateMenus(frame);
    return count;
}

bool CardGetPosition(HWND card, CardPosition* out) {
    const cvndb::DbHeader* h = CardLockHeader(card);
    CardRecordBuffer* b = CardLockRecord(card);
    if (!h || !b) {
        CardUnlockHeader(card);
        return false;
    }
    // The length is bounded by the field, so a path that fills it without a terminating zero is
    // not read past its end.
    out->file.assign(h->path, strnlen(h->path, sizeof h->path));
    out->record = b->recordAddress;
    out->contact = b->contactAddress;
    CardUnlockHeader(card);
    return true;
}

bool CardGotoPosition(HWND card, const CardPosition& position) {
    if (!CardLockRecord(card)) return false;
    // The database is opened anew only when the card has none or the file names differ in more
    // than case.
    if (!CardGetDatabase(card) || !SameNameNoCase(DbGetFileName(card), position.file)) {
        // Another database: its password is asked unless a card has it open.
        if (!DbOpenIntoCard(CardGetFrame(card), card, position.file.c_str(), kOpenAskPassword, true)) return false;
        if (!CardGetDatabase(card)) return false;
    }
    // The old record is cleared before the target is looked at, so a place with record 0 leaves an
    // empty card and counts as success.
    CardClearRecord(card);
    if (position.record == 0) return true;
    CardRecordBuffer* b = CardLockRecord(card);
    return ReadRecordAt(CardGetDatabase(card), *b, static_cast<uint32_t>(position.record),
                        static_cast<uint32_t>(position.contact));
}

int32_t ProfileReadDay(const char* key) {
    char text[128] = "";
    GETCVNPROFILESTRING(kContactSection, key, "", text, sizeof text);
    // A missing key or a text without a leading number gives day 0.
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

void ProfileWriteDay(const char* key, int32_t day) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(day));
    WRITECVNPROFILESTRING(kContactSection, key, text);
}

}  // namespace contact
