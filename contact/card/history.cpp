// The history store of the cards and the writers of history texts.
#include "contact/card/history.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

using Head = suitemsg::HistoryEventHeader;

std::string DayText(int32_t day) {
    char text[CVN_TEXT_MAX];
    return STRDATE(day, text, DATE_FORM_SHORT);
}

// The name may fill its whole field without a terminating zero, so its length is bounded by the
// field size. The index must be valid for the header's field table.
std::string FieldName(const cvndb::DbHeader& h, int field) {
    const char* name = h.config.fields[field].name;
    return std::string(name, strnlen(name, sizeof h.config.fields[field].name));
}

// Finds the slot of the contact name through kFieldMap and, as in FieldName, does not rely on a
// terminating zero.
std::string ContactName(const cvndb::ContactImage& c) {
    const char* name = c.slot[kFieldMap[kContactNameField].contactSlot];
    return std::string(name, strnlen(name, cvndb::kSlotSize));
}

// Passes the event to the card's window. The Log functions below ignore the result, so their true
// means that the event was built, not that the card accepted it.
bool Hand(HWND card, const HistoryEventBlock& event) { return HISTORYEVENT(card, event.bytes()) != 0; }

// A new event of the card about a record, of a kind and subkind.
std::unique_ptr<HistoryEventBlock> EventAbout(HWND card, int32_t record, uint16_t kind, uint16_t subkind) {
    // HistoryNewEvent fills in the card's current record; the record given here replaces it, so an
    // event can be about another one.
    auto event = HistoryNewEvent(card);
    if (!event) return nullptr;
    event->setRecord(record);
    event->setKind(kind);
    event->setSubkind(subkind);
    return event;
}

// The card of a kind-8 request: the one named when it is a card of this
// frame, else the active card.
HWND RequestCard(HWND frame, uint32_t wire) {
    HWND card = wire ? suitemsg::WindowFromWire(wire) : FrameGetActiveChild(frame);
    // The handle may come from a message, so it is checked to be a live card window before its
    // frame is asked for.
    if (!card || !IsWindow(card) || !CardIsCardWindow(card) || CardGetFrame(card) != frame) return nullptr;
    return card;
}

// Completes the event from the card before storing it. The work is done on a copy because the
// request is read-only.
LRESULT StoreForCard(HWND frame, const suitemsg::HistoryRequest& r) {
    HWND card = RequestCard(frame, r.card);
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = CardGetDatabase(card);
    if (!b || !db) return 0;
    std::vector<uint8_t> event(r.event, r.event + r.eventSize);
    // Zero means that the sender left the address open. An event with record 0 and contact 12 gets
    // the card's record address and keeps contact 12.
    if (codec::get<Head::Record>(event.data()) == 0)
        codec::put<Head::Record>(event.data(), static_cast<uint32_t>(b->recordAddress));
    if (codec::get<Head::Contact>(event.data()) == 0)
        codec::put<Head::Contact>(event.data(), static_cast<uint32_t>(b->contactAddress));
    CardUnlockRecord(card);
    return HistoryStoreEvent(db, event.data());
}

// The record (and contact, when the event names one) exist in the database
// and belong together.
bool EventOwnerExists(HDB db, const uint8_t* event) {
    // Record 0 is refused, while contact 0 means the event is about the record alone and only the
    // record is read.
    const uint32_t record = codec::get<Head::Record>(event), contact = codec::get<Head::Contact>(event);
    if (record == 0) return false;
    auto r = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(r.get());
    bool ok = READ_RECORD(db, r.get(), record, -1) == cvndb::kDbOk;
    // The buffer is freed whether or not the read succeeded; the same holds for the contact below.
    FREE_RECORDBUFFER(r.get());
    if (!ok || contact == 0) return ok;
    auto c = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(c.get());
    // The contact must name the record as its owner: an event for record 9 with a contact of
    // record 7 is refused.
    ok = READ_CONTACT(db, c.get(), contact, -1) == cvndb::kDbOk && static_cast<uint32_t>(c->owner) == record;
    FREE_CONTACTBUFFER(c.get());
    return ok;
}

// Kind 150 comes from outside: the name must be a contact database that
// exists, and the event's record and contact must be in it.
LRESULT StoreForDatabase(const suitemsg::HistoryRequest& r) {
    if (!HistoryDatabaseNameUsable(r.database) || !DB_EXISTS(r.database.c_str())) return 0;
    HDB db = OPEN_DB(r.database.c_str());
    if (!db) return 0;
    // The result is kept in a variable so that the database is closed on both outcomes.
    LRESULT stored = EventOwnerExists(db, r.event) ? HistoryStoreEvent(db, r.event) : 0;
    CLOSE_DB(db);
    return stored;
}

}  // namespace

// Builds an event with the card's record, today's date, the current time and this program's
// number. The user is set only when GETUSER supplies a login. Returns null when the card has no
// record buffer.
std::unique_ptr<HistoryEventBlock> HistoryNewEvent(HWND card) {
    CardRecordBuffer* b = CardLockRecord(card);
    if (!b) return nullptr;
    auto event = std::make_unique<HistoryEventBlock>();
    event->setRecord(b->recordAddress);
    event->setDate(TODAY());
    event->setTime(NOW());
    char login[CVNWORLD_LOGIN_SIZE] = "";
    if (GETUSER(login, nullptr)) event->setUser(login);
    event->setProgram(kHistoryProgramContact);
    CardUnlockRecord(card);
    return event;
}

// Takes no size, so the block must already be a complete event. Both the request handlers and
// HistoryWriteUserEvent store through here, which applies the database's level and history mask to
// them alike.
bool HistoryStoreEvent(HDB db, const uint8_t* event) {
    const cvndb::DbHeader* h = db && event ? LOCK_DBHEADER(db) : nullptr;
    if (!h) return false;
    // Level and mask are copied out so that the header is unlocked before the history is written.
    const int level = h->config.level;
    const uint16_t mask = h->config.history_mask;
    UNLOCK_DBHEADER(db);
    if (level < 2) return false;
    // A kind the database does not keep counts as success: nothing is written and the record is
    // not stamped, but the caller sees no error.
    if (!HistoryKindKept(mask, static_cast<uint16_t>(codec::get<Head::Kind>(event)))) return true;
    if (ADD_HISTORY(db, event) != cvndb::kDbOk) return false;
    // Reached only once the event has been added. The stamp is today's date, whatever date the
    // event carries.
    STAMP_RECORD(db, codec::get<Head::Record>(event), TODAY());
    return true;
}

// Answers 0 for a malformed request and an unknown request kind as well as for an event that was
// not stored.
LRESULT HistoryOnEventMessage(HWND frame, const uint8_t* request, size_t size) {
    suitemsg::HistoryRequest r;
    if (!suitemsg::ParseHistoryRequest(request, size, &r)) return 0;
    if (r.kind == suitemsg::kHistoryForCard) return StoreForCard(frame, r);
    if (r.kind == suitemsg::kHistoryForDatabase) return StoreForDatabase(r);
    return 0;
}

// The answer tells whether the event is valid and belongs to this program; it is 1 even for kinds
// other than kHistoryAction, which are not shown.
LRESULT FrameOnEventNotice(HWND frame, const uint8_t* event, size_t size) {
    if (!suitemsg::CheckHistoryEvent(event, size)) return 0;
    if (static_cast<int32_t>(codec::get<Head::Program>(event)) != kHistoryProgramContact) return 0;
    if (codec::get<Head::Kind>(event) == kHistoryAction) ActionShowHistoryEntry(frame, event, size);
    return 1;
}

// A nonzero program number is launched by that number without asking. Program 0 means that the
// event's own text names the program and its command line, which the user must confirm.
bool HistoryLaunchEventProgram(HWND owner, const uint8_t* event, size_t size) {
    if (!suitemsg::CheckHistoryEvent(event, size)) return false;
    const int32_t program = static_cast<int32_t>(codec::get<Head::Program>(event));
    if (program != 0) {
        // MAKEINTRESOURCEA keeps only 16 bits, so 65537 would otherwise launch program 1.
        if (program < 0 || program > 0xFFFF) return false;
        BOOL ran = CVNLAUNCHSAY(owner, MAKEINTRESOURCEA(program), "", SW_SHOWNORMAL);
        // The event is broadcast whether or not the launch succeeded; only the return value tells
        // the difference.
        suitemsg::Broadcast(suitemsg::kOpenHistoryItem, event, size);
        return ran != 0;
    }
    EventLaunch launch;
    if (!ParseEventLaunch(event, size, &launch) || launch.program.empty()) return false;
    // What another program wrote in an event starts nothing unasked.
    int answer = _MESSAGEBOXHELP(owner, Program().helpStack, 0, CVNMB_YESNO | CVNMB_QUESTION, TextLoad(IDS_HISTORY),
                                 TextLoad(IDS_HIST_LAUNCH_ASK), launch.program.c_str(), launch.commandLine.c_str());
    if (answer != IDYES) return false;
    return CVNLAUNCHSAY(owner, launch.program.c_str(), launch.commandLine.c_str(), SW_SHOWNORMAL) != 0;
}

bool HistoryLogCreate(HWND card, int32_t record, const char* text, uint16_t subkind) {
    auto event = EventAbout(card, record, kHistoryCreate, subkind);
    if (!event) return false;
    event->setText(text ? text : "");
    Hand(card, *event);
    return true;
}

// Compares the card's spare record with its current one, so it must run while the two buffers
// still hold both states. Without differences no event is sent and the result is still true.
bool HistoryLogFieldChanges(HWND card, int32_t record) {
    CardRecordBuffer* b = CardLockRecord(card);
    const cvndb::DbHeader* h = CardLockHeader(card);
    auto event = EventAbout(card, record, kHistoryModify, 0);
    if (!b || !h || !event) {
        CardUnlockHeader(card);
        return false;
    }
    std::vector<FieldChange> changes = RecordFieldChanges(b->spareRecord, b->record, DayText);
    // The texts are finished while the header is locked, because FieldName reads from it. The
    // events go to the card only after the header is released.
    std::vector<std::string> texts;
    for (const FieldChange& c : changes)
        texts.push_back(FieldChangeText(TextLoad(IDS_HIST_FIELD), c, FieldName(*h, c.field)));
    CardUnlockHeader(card);
    for (const std::string& text : texts) {
        // One event block serves all changes: date, time, user and record stay the same and only
        // the text is replaced.
        event->setText(text);
        Hand(card, *event);
    }
    return true;
}

bool HistoryLogTag(HWND card, int32_t record, int change) {
    if (change < 0 || change > 3) return false;
    auto event = EventAbout(card, record, kHistoryTag, static_cast<uint16_t>(change));
    if (!event) return false;
    // The change is an offset from the first text id, so the four tag texts must keep consecutive
    // ids in the order of the change numbers. Change 2 loads IDS_HIST_PUBLIC_TAGGED + 2.
    event->setText(TextLoad(IDS_HIST_PUBLIC_TAGGED + change));
    Hand(card, *event);
    return true;
}

// The change number becomes the event's subkind and selects the text: 0 and 1 added, 2 fields
// changed, 3 deleted, 4 made primary. Another number gives no text, so no event is sent although
// the result is true.
bool HistoryLogContactChange(HWND card, int32_t record, int32_t contact, int change) {
    CardRecordBuffer* b = CardLockRecord(card);
    HDB db = CardGetDatabase(card);
    if (!b || !db || CardWord(card, kSlotLevel) == 0) return false;
    auto event = EventAbout(card, record, kHistoryModify, static_cast<uint16_t>(change));
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!event || !h) {
        CardUnlockHeader(card);
        return false;
    }
    event->setContact(contact);
    // Reads the contact's name from the database by its address, for the changes that do not take
    // it from the card's buffer. A failed read gives an empty name and the event is still sent.
    auto stored = [&]() {
        auto c = std::make_unique<cvndb::ContactImage>();
        CLEAR_CONTACTBUFFER(c.get());
        std::string name;
        if (READ_CONTACT(db, c.get(), static_cast<uint32_t>(contact), -1) == cvndb::kDbOk) name = ContactName(*c);
        FREE_CONTACTBUFFER(c.get());
        return name;
    };
    std::vector<std::string> texts;
    switch (change) {
    case 0:
    case 1: texts.push_back(FillFormat(TextLoad(IDS_HIST_CONTACT_ADDED), {stored()})); break;
    case 2: {
        // Every changed field gets its own text, each with the contact's name from the current
        // buffer.
        const std::string name = ContactName(b->contact);
        for (const FieldChange& c : ContactFieldChanges(b->spareContact, b->contact, DayText))
            texts.push_back(ContactChangeText(TextLoad(IDS_HIST_CONTACT_FIELD), name, c, FieldName(*h, c.field)));
        break;
    }
    // The name comes from the card's buffer, which must therefore still hold the deleted contact
    // at this point.
    case 3: texts.push_back(FillFormat(TextLoad(IDS_HIST_CONTACT_DELETED), {ContactName(b->contact)})); break;
    case 4: texts.push_back(FillFormat(TextLoad(IDS_HIST_CONTACT_PRIMARY), {stored()})); break;
    default: break;
    }
    CardUnlockHeader(card);
    for (const std::string& text : texts) {
        event->setText(text);
        Hand(card, *event);
    }
    return true;
}

bool HistoryStoreKeywordEvent(HWND card, int32_t record, int subkind, const char* keyword, const char* other) {
    // The subkind is added to the first text id, so the ids must be consecutive; the build stops
    // if the first or last one moves.
    static_assert(IDS_HIST_KEYWORD_ADDED == kKeywordEventTexts && IDS_HIST_KEYWORD_DELETED == kKeywordEventTexts + 2);
    if (subkind < 0 || subkind > 2) return false;
    auto event = EventAbout(card, record, kHistoryKeyword, static_cast<uint16_t>(subkind));
    if (!event) return false;
    SetKeywordEvent(*event, subkind, TextLoad(static_cast<UINT>(kKeywordEventTexts + subkind)), keyword ? keyword : "", other ? other : "");
    Hand(card, *event);
    return true;
}

// Unlike the Log functions, this writes straight to the card's database instead of passing the
// event to the card.
bool HistoryWriteUserEvent(HWND card, int kind, const char* text1, const char* text2, const char* text3) {
    HDB db = CardGetDatabase(card);
    auto event = HistoryNewEvent(card);
    // The kind is stored in 16 bits; without the range test 70000 would be stored as 4464.
    if (!db || !event || kind < 0 || kind > 0xFFFF) return false;
    // Program 0 replaces the number set by HistoryNewEvent, so HistoryLaunchEventProgram later
    // looks for the program in the event itself.
    event->setProgram(0);
    event->setKind(static_cast<uint16_t>(kind));
    // If the texts cannot be set, nothing is stored.
    if (!SetUserEventTexts(*event, text1 ? text1 : "", text2 ? text2 : "", text3 ? text3 : "")) return false;
    return HistoryStoreEvent(db, event->bytes());
}

}  // namespace contact
