// The operations that change a card's current record and its contacts:
// insert, modify (from the menu or from a field), accept or cancel those
// edits, delete, the public and the user tag; add, modify, make primary
// and remove a contact.
//
// Each claims the record first: the user's right, a writable card and a
// current record; no other card of the frame editing or timing it ("Record
// in use by another card."); the engine's lock for the user ("Record in
// use by %s" with the holder's full name). The claim lasts until the last
// write of the operation and is released on every refusal and at the end.
// Changes go through the engine, leave their history, repaint the card and
// tell the other cards (WM_USER+110 to +117).
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvndb.h"

namespace contact {

// Answers of the accept operations.
constexpr int kAnswerCancel = 1;
constexpr int kAnswerOk = 2;

// The claim of the card's current record once the caller's own checks
// passed: refused (with its notice) while another card of the frame edits
// or times it, or another user holds the engine's lock.
bool CardClaimRecord(HWND card);

// --- records -----------------------------------------------------------------------

bool CardInsertRecordCommand(HWND frame, HWND card);  // 1201
bool CardModifyRecord(HWND frame, HWND card);         // 1202
// The claim and the place of a record edit that starts at a field; the
// editor is not started.
bool CardModifyAtField(HWND frame, HWND card, int side, int placement);
// A record edit begun from a field: CardModifyAtField, then the editor in
// kind 5 (or 6: with the field's pop-up at once).
bool CardEditAtField(HWND frame, HWND card, int side, int placement, int kind);
bool CardAcceptRecordInsert(HWND card, int answer);
// With release false an accepted edit keeps the claim (the caller releases
// it after a further write).
bool CardAcceptRecordEdit(HWND card, int answer, bool release = true);
// Adds the card's record (and its contact when not empty) as a new record
// with a Create event of that text and subkind.
bool CardInsertRecord(HWND card, const char* historyText, uint16_t subkind);
// Removes the record with its contacts, keywords, history and links; 0
// (with a beep) when another user holds it or the engine refuses.
bool DbDeleteRecord(HDB db, uint32_t record);
bool CardDeleteRecord(HWND frame, HWND card, bool ask);  // 1203

// The tags: 1 when the record carries the wanted state at the end.
bool CardTagRecord(HWND frame, HWND card);          // 1204
bool CardUntagRecord(HWND frame, HWND card);        // 1205
bool CardInvertTag(HWND frame, HWND card);          // 1206
bool CardUserTagRecord(HWND frame, HWND card);      // 1211
bool CardUserUntagRecord(HWND frame, HWND card);    // 1212
bool CardInvertUserTag(HWND frame, HWND card);      // 1213

// The texts of the card's keyword pane as keywords of the new record, each
// with its Keyword event.
bool KeywordListStoreAll(HWND card);

// --- contacts ------------------------------------------------------------------------

bool CardInsertContactCommand(HWND frame, HWND card);  // 1207
bool CardAcceptContactInsert(HWND card, int answer);
// Adds the card's working contact to the current record.
bool ContactInsert(HWND card);
bool CardModifyContact(HWND frame, HWND card);         // 1208
bool CardAcceptContactEdit(HWND card, int answer);
bool ContactMakePrimary(HWND frame, HWND card);        // 1210
bool ContactDelete(HWND frame, HWND card, bool ask);   // 1209

}  // namespace contact
