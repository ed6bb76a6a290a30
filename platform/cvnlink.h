// CVNLINK.DLL: the shared link store between contact records and
// time-manager items.
//
// Inner working. The store is one file in the installation's shared folder,
// named by the caller's path with ".LNK" appended when its last part has no
// extension (the programs pass "<post office>\CORVANE"). Its format, the
// locking that lets several programs use it at once and the search rules
// are described at the top of platform/cvnlink/linkstore.h. Every call
// reads the file afresh under a byte-range lock, so a program sees at once
// what another wrote; a handle only keeps the open file. A damaged file is
// refused: every call on it fails and nothing is written.
//
// A LinkRecord is 38 bytes (the first 38 bytes of the time manager's
// ContactLinkBlock):
//    0 char[9] database name    9 i32 record identity   13 i32 contact identity
//   17 u16 item kind (1 appointment, 0 task)   19 u32 item record number
//   23 char[9] item owner       32 u32 item date        36 i16 item start
//
// Handles are numbers of this library, per process, never 0.
#pragma once

#include <windows.h>

#include <stdint.h>

typedef uint32_t CVNLINKSTORE;

#define CVNLINK_RECORD_SIZE 38

extern "C" {

// Opens an existing store; 0 when it is missing or damaged.
CVNLINKSTORE WINAPI CVNOPENLINK(LPCSTR path);
// Opens the store, creating it when missing; 0 on failure (also when an
// existing file is damaged: it is never overwritten).
CVNLINKSTORE WINAPI CVNCREATELINK(LPCSTR path);
void WINAPI CVNCLOSELINK(CVNLINKSTORE store);

// Adds a link (an equal link already stored counts as added). TRUE on
// success; a database name or owner without its NUL is refused.
BOOL WINAPI CVNADDLINK(CVNLINKSTORE store, const void* record);
// Finds the first link matching the key in record (mode 0 by the contact
// side, 1 by the item side) and copies it over record. TRUE when found;
// record is unchanged otherwise.
BOOL WINAPI CVNFIRSTLINK(CVNLINKSTORE store, void* record, int mode);
// Removes the link equal to record. TRUE when one was removed.
BOOL WINAPI CVNDELETELINK(CVNLINKSTORE store, const void* record);

}  // extern "C"
