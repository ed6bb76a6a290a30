// Field drag and drop between the fields of one card or of two cards, and
// the copy of whole records from the database of one card into another's.
//
// A drag starts when the pointer moves while the button is held on a field
// of a card in view mode: frame state bit 0x20 is set and the MDI client
// holds the capture until the drop (left or right button up) or Esc. The
// drop is an edit of the target record: it claims the record, keeps the
// spare copy, changes the field and accepts the edit, which writes the
// record and its field-change history. A move between two cards claims the
// source record as well and releases both after the last write.
#pragma once

#include <windows.h>

#include <cstdint>

namespace contact {

// --- field drag ----------------------------------------------------------------------------

bool FieldDragStart(HWND frame, HWND card);
// FCOPY with MK_CONTROL in the key flags, else FMOVE; the drag's hint.
void FieldDragSetCursor(HWND frame, WPARAM keyFlags);
// The same from the Ctrl key as it is now.
void FieldDragCtrlCursor();
bool FieldDragCancel(HWND frame);
// pt in MDI client coordinates; true when the value was copied or moved.
bool FieldDrop(HWND frame, WPARAM keyFlags, POINT pt);
// The keys a card takes while a drag runs (Ctrl, Ctrl+1 to Ctrl+4, Esc).
void FieldDragKey(HWND card, UINT msg, WPARAM key);

bool ConfirmFieldCopy(HWND frame);
bool ConfirmFieldMove(HWND frame);

// Transfers between the working images; false when a buffer is missing or
// the fields differ in kind.
bool FieldTransferOnCard(HWND card, int source, int target, bool move);
bool FieldTransferBetweenCards(HWND from, HWND to, int source, int target, bool move);
void CardShowFieldPart(HWND card, int field);

bool FieldCopyOnCard(HWND client, HWND card, int source, int target);
bool FieldMoveOnCard(HWND client, HWND card, int source, int target);
bool FieldCopyToCard(HWND client, HWND from, HWND to, int source, int target);
bool FieldMoveToCard(HWND client, HWND from, HWND to, int source, int target);

// --- record copy ---------------------------------------------------------------------------

// Copies the source card's current record (contacts, keywords, notepads)
// into the target card's database. False when both cards show the same
// database or a buffer is missing; otherwise true, with the new addresses
// in the outs (0: nothing added).
bool CardCopyRecordTo(HWND source, HWND target, int32_t* newRecord, int32_t* newContact);
// Copies every record of the source that the criteria (SelCriteria with
// its mode words) select, with a progress display of owner. The source
// card is left without a current record. False when it could not start.
bool CardCopySelectedRecords(HWND owner, HWND source, HWND target, const uint8_t* criteria);

}  // namespace contact
