// The history of the cards' records: events made for a card's record, the
// store that files them in a database when the database keeps their kind,
// the texts written for record, contact, tag and keyword changes, the user
// event of a macro, and the two suite messages that carry events (code 5
// stores one, code 6 asks this program to open the item of one).
//
// Writers hand an event to the world library (HISTORYEVENT), which brings
// it back to the frame as code 5; the store then files it. Only the user
// event is filed directly.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "contact/card/logic/historyevent.h"
#include "platform/cvndb.h"

namespace contact {

// A new event for the card's current record (0 without one): today, now,
// the signed-in user's login, program 1, an empty text. Null without a
// record buffer.
std::unique_ptr<HistoryEventBlock> HistoryNewEvent(HWND card);

// 1 when filed, or skipped because the database does not keep its kind; 0
// below level 2, without a header, or when the engine refused it. A filed
// event dates its record.
bool HistoryStoreEvent(HDB db, const uint8_t* event);
// Suite message code 5: the request's result (0 for other kinds and for a
// request that does not check out).
LRESULT HistoryOnEventMessage(HWND frame, const uint8_t* request, size_t size);
// Suite message code 6: 1 when the event belongs to this program.
LRESULT FrameOnEventNotice(HWND frame, const uint8_t* event, size_t size);
// Starts or brings forward the program an event names; an event that names
// a program file and command line in its data starts it through the world
// library only after the user said yes to both.
bool HistoryLaunchEventProgram(HWND owner, const uint8_t* event, size_t size);

// The writers: 1 when the event went out, 0 when none could be made.
bool HistoryLogCreate(HWND card, int32_t record, const char* text, uint16_t subkind);
// One Modify event per record field that differs between the spare copy
// (the edit's start) and the working record.
bool HistoryLogFieldChanges(HWND card, int32_t record);
// Tag changes: 0 public tagged, 1 public untagged, 2 user tagged, 3 user
// untagged.
bool HistoryLogTag(HWND card, int32_t record, int change);
// Contact changes: 0 or 1 added, 2 fields changed, 3 deleted (the name of
// the card's current contact), 4 made primary.
bool HistoryLogContactChange(HWND card, int32_t record, int32_t contact, int change);
// Keyword changes: 0 added, 1 changed (from keyword to other), 2 deleted.
bool HistoryStoreKeywordEvent(HWND card, int32_t record, int subkind, const char* keyword, const char* other);
// A user event of the kind with three texts, filed directly.
bool HistoryWriteUserEvent(HWND card, int kind, const char* text1, const char* text2, const char* text3);

}  // namespace contact
