// The cards among the frame's MDI children, and their synchronisation:
// an operation that changes a database sends every other card a message
// with a record that begins with the database handle, and each card on the
// same database (the same set file, compared without regard to case)
// updates itself.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvndb.h"

namespace contact {

bool CardIsPlainCard(HWND window);
bool CardIsSpecialCard(HWND window);
bool CardIsCardWindow(HWND window);

// Cards among the MDI client's children from the top, skipping `except`.
// The cursor is the frame's; the walk is not re-entrant.
HWND CardEnumFirst(HWND frame, HWND except);
HWND CardEnumNext(HWND frame, HWND except);
HWND CardFindOnDatabase(HWND frame, HWND except, HDB db);
HWND CardFindNextOnDatabase(HWND frame, HWND except, HDB db);
HWND CardFindOnRecord(HWND frame, HWND except, HDB db, int32_t record, int32_t contact);
HWND CardFindNextOnRecord(HWND frame, HWND except, HDB db, int32_t record, int32_t contact);
bool CardShowsRecord(HWND card, int32_t record, int32_t contact);
LRESULT CardBroadcast(HWND frame, HWND except, UINT msg, WPARAM wParam, LPARAM lParam);

// The records of the messages (in-process only).
struct SyncDatabase {
    HDB db;
};
// WM_USER+104: the sender's handle after its reopen and the new
// configuration area.
struct CardConfigNotice {
    HDB db;
    cvndb::DbConfig config;
};
struct SyncRecordRewritten {
    HDB db;
    cvndb::RecordImage record;
    cvndb::ContactImage contact;
    int32_t recordId;
    int32_t contactId;
};
struct SyncRecord {
    HDB db;
    int32_t recordId;
};
struct SyncContactImage {
    HDB db;
    cvndb::ContactImage contact;
    int32_t recordId;
    int32_t contactId;
};
struct SyncContact {
    HDB db;
    int32_t recordId;
    int32_t contactId;
};
struct SyncTag {
    HDB db;
    int32_t recordId;
    uint16_t tag;
};
struct SyncUserTag {
    HDB db;
    int32_t recordId;
    uint16_t tagged;  // 1 tagged, 0 untagged
};

// The receivers (the card window calls them with its wParam and record).
void CardOnDatabaseChanged(HWND card, WPARAM from, const CardConfigNotice* r);
void CardOnCountsChanged(HWND card, WPARAM from, const SyncDatabase* r);
void CardOnRecordRewritten(HWND card, WPARAM from, const SyncRecordRewritten* r);
void CardOnRecordDeleted(HWND card, WPARAM from, const SyncRecord* r);
void CardOnContactsChanged(HWND card, WPARAM from, const SyncContactImage* r);
void CardOnContactRewritten(HWND card, WPARAM from, const SyncContactImage* r);
void CardOnContactDeleted(HWND card, WPARAM from, const SyncContact* r);
void CardOnPublicTagChanged(HWND card, WPARAM from, const SyncTag* r);
void CardOnUserTagChanged(HWND card, WPARAM from, const SyncRecord* r);

// "Record in use by another card." and "Record in use by %s".
void CardSayRecordInUse(HWND card);
void CardSayRecordLockedBy(HWND card);

}  // namespace contact
