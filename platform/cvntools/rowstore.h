// Row store of the tools library: an ordered memory list of byte blocks.
//
// A list holds items in an order the caller decides; each item is a block of
// bytes of a fixed size, zero-filled when it is made. Items are addressed by
// handle (stable for the item's life) and by position (0 = first). An item
// can be detached from its list (kept allocated) and attached again, in the
// same or another list; a free-standing block (ALLOCMEMLISTITEM) can be
// attached like a detached item.
//
// Inside, a list is a vector of item pointers in list order and each item
// knows its position, so position look-up, next and previous are O(1); the
// positions behind an insertion or removal are numbered again when one of
// them is next needed, so filling a list by position costs no renumbering. SORTMEMLIST reorders
// the whole list stably with a caller's comparison.
//
// Window-free: this header includes no windows.h and is built natively too.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define ROWSTORE_API __stdcall
#else
#define ROWSTORE_API
#endif

extern "C" {

typedef struct CvnMemList* HMEMLIST;
typedef struct CvnMemItem* HMEMITEM;

// Where INSERTMEMLISTITEM / ATTACHMEMLISTITEM place an item beside the reference.
enum { MEMLIST_AFTER = 1, MEMLIST_BEFORE = 2 };
// Direction of NEXTMEMLISTITEM.
enum { MEMLIST_NEXT = 1, MEMLIST_PREVIOUS = 2 };

// A new empty list; null when memory runs out.
HMEMLIST ROWSTORE_API CREATEMEMLIST(void);
// Frees the list and every item still in it (detached items stay the caller's).
void ROWSTORE_API DESTROYMEMLIST(HMEMLIST list);
// A new zero-filled item of size bytes at the end of the list; null on failure.
HMEMITEM ROWSTORE_API ADDMEMLISTITEM(HMEMLIST list, uint32_t size);
// A new item after (MEMLIST_AFTER) or before (MEMLIST_BEFORE) the reference;
// a null reference adds at the end. Null on failure or a foreign reference.
HMEMITEM ROWSTORE_API INSERTMEMLISTITEM(HMEMLIST list, HMEMITEM ref, uint32_t size, int where);
// The item's bytes; the pointer stays valid until the item is freed.
void* ROWSTORE_API LOCKMEMLISTITEM(HMEMITEM item);
void ROWSTORE_API UNLOCKMEMLISTITEM(HMEMITEM item);
// Unlinks and frees an item of the list; 0 when it is not in the list.
int ROWSTORE_API DELETEMEMLISTITEM(HMEMLIST list, HMEMITEM item);
// The item after (MEMLIST_NEXT) or before (MEMLIST_PREVIOUS) item; with a null
// item the first (or last) one; null at the end.
HMEMITEM ROWSTORE_API NEXTMEMLISTITEM(HMEMLIST list, HMEMITEM item, int direction);
// Unlinks an item and keeps it allocated; 0 when it is not in the list.
int ROWSTORE_API DETACHMEMLISTITEM(HMEMLIST list, HMEMITEM item);
// Links a detached or free-standing item before (MEMLIST_BEFORE) or after the
// reference, or at the end with a null reference; 0 when the item is in a list.
int ROWSTORE_API ATTACHMEMLISTITEM(HMEMLIST list, HMEMITEM ref, HMEMITEM item, int where);
// Frees a detached or free-standing item; 0 when it is still in a list.
int ROWSTORE_API FREEMEMLISTITEM(HMEMITEM item);
// A free-standing zero-filled block of size bytes, in no list; null on failure.
HMEMITEM ROWSTORE_API ALLOCMEMLISTITEM(uint32_t size);
// The item's size in bytes (0 for null).
uint32_t ROWSTORE_API MEMLISTITEMSIZE(HMEMITEM item);

// Counting and positions.
uint32_t ROWSTORE_API MEMLISTCOUNT(HMEMLIST list);
// The item at position pos, null out of range.
HMEMITEM ROWSTORE_API MEMLISTITEMAT(HMEMLIST list, uint32_t pos);
// The item's position in the list, -1 when it is not in it.
int32_t ROWSTORE_API MEMLISTPOSITION(HMEMLIST list, HMEMITEM item);
// Links a detached or free-standing item at position pos (at the end when
// pos is the count or more); 0 when the item is in a list.
int ROWSTORE_API ATTACHMEMLISTITEMAT(HMEMLIST list, uint32_t pos, HMEMITEM item);
// Stable sort: compare(a, b, context) < 0 when a's bytes go before b's.
typedef int (ROWSTORE_API* MEMLISTCOMPARE)(const void* a, const void* b, void* context);
void ROWSTORE_API SORTMEMLIST(HMEMLIST list, MEMLISTCOMPARE compare, void* context);
// Reverses the order of the items.
void ROWSTORE_API REVERSEMEMLIST(HMEMLIST list);

}  // extern "C"
