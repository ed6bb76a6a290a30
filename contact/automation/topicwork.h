// What the RECSEL, IMPORT and EXPORT topics share inside the program: a request as
// the frame runs it, the hidden working cards and the replies on "return".
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "contact/automation/logic/impexp.h"
#include "contact/automation/servicestate.h"
#include "contact/card/logic/cardbuffer.h"

namespace contact {

// A poke kept with its own data until the frame runs it.
struct WorkRequest {
    automation::Topic topic = automation::Topic::kOther;
    int item = 0;
    CVNDDECONV conversation = 0;
    std::vector<uint8_t> data;
};

// The topics' runs (recseltopic.cpp, importtopic.cpp, exporttopic.cpp);
// active is the
// frame's active ordinary card or null.
void DdeRunRecSelRequest(DdeServiceState& s, HWND frame, HWND active, const WorkRequest& r);
void DdeRunExportRequest(DdeServiceState& s, HWND frame, HWND active, const WorkRequest& r);
void DdeRunImportRequest(DdeServiceState& s, HWND frame, HWND active, const WorkRequest& r);

// One step of the card's walk through its selection: its first record
// (direction -1), the next (1) or the previous (0), with the reply's flags.
automation::RecSelReply DdeWalkCard(HWND card, uint16_t wire, CardRecordBuffer& b, int direction);

// A hidden working card for the conversation: with an active card it
// takes that card's database, search state, place and flags; without one
// it opens a database the user chooses when pick is set, else none. Null
// on failure, with no card left.
HWND WorkCreateCard(DdeServiceState& s, HWND frame, HWND active, const WorkRequest& r, bool pick);
// The working card goes (any other window stays); a frame hidden by its close while working cards
// stood closes once the last has gone.
void WorkDestroyCard(HWND frame, HWND card);
// A card's block in a moveable global memory block kept as its window
// property: kept (a copy of size bytes), read back through a reader of
// (bytes, size), freed.
bool WorkKeepBlock(HWND card, const char* property, const uint8_t* bytes, size_t size);
template <class Reader>
bool WorkReadBlock(HWND card, const char* property, Reader read) {
    HGLOBAL block = GetPropA(card, property);
    const auto* p = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) return false;
    const bool ok = read(p, static_cast<size_t>(GlobalSize(block)));
    GlobalUnlock(block);
    return ok;
}
void WorkFreeBlock(HWND card, const char* property);

// The topic's reply replaces its last and is announced on "return".
void WorkReply(DdeServiceState& s, automation::Topic topic, std::vector<uint8_t> reply);
// Announces "status" of the topic with the service's own handle.
void WorkAnnounceStatus(DdeServiceState& s, automation::Topic topic);

}  // namespace contact
