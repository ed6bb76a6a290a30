// Finding a database by its file name in the usual places, checked to
// still hold a record and contact, and showing such a record in a card:
// the record links that other programs send (RecordGoto by addresses,
// RecordFind by permanent identities).
//
// The places, in order: the path given first when there is one and a check
// is given, the name as it stands, the folder of the default database
// (sDefaultDatabase) and the folder of the database picker (sDatabasePath),
// each followed by the name. A candidate is taken when the database exists
// and the check accepts it; a place longer than a set-file path (80
// characters) is passed over.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace contact {

using DbLocateCheck = std::function<bool(const std::string& path)>;

// *path: in, the first place to try (may be empty); out, the place found.
bool DbLocate(std::string* path, const std::string& name, const DbLocateCheck& check);
// A database that holds the record at that address and, when contact is
// not 0, that contact under that record.
bool DbLocateByAddress(std::string* path, const std::string& name, int32_t record, int32_t contact);
// The same by permanent identities; the addresses go out (0 when not found).
bool DbLocateById(std::string* path, const std::string& name, int32_t* record, int32_t* contact, int32_t recordId,
                  int32_t contactId);

// The card (a new one when card is 0) shows the record of the named
// database and the frame comes forward; false when no database holds it
// (a new card stays, empty).
bool CardGotoRecord(HWND frame, HWND card, const std::string& name, int32_t record, int32_t contact);
// The same by permanent identities. The card's own database is tried first
// when the name is empty or names it.
bool CardFindRecord(HWND frame, HWND card, const std::string& name, int32_t recordId, int32_t contactId);

}  // namespace contact
