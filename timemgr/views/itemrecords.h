// What the planner's item operations share of the store (itemstore.cpp):
// a new appointment written with its text, member list and member keys,
// and an appointment removed with all that hangs on it.
#pragma once

#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "timemgr/items/records.h"

namespace timemgr {

// Writes the record as a new appointment under a new identifier: with
// members (an AppUserList holding one or more) a group item owned by
// "$$GROUP" and keyed for each member, else a single item of the owner
// already in the record. Its record number, 0 when the store refused.
uint32_t ItemStoreNew(HAPPDB calendar, AppImage record, const std::string& text, const std::vector<uint8_t>& members);
// Removes an appointment with its text, member list and every key.
bool ItemRemove(HAPPDB calendar, uint32_t number, AppImage& record);
// The member list of a stored appointment; empty when it has none or the
// list cannot be read.
std::vector<uint8_t> ItemMembers(HAPPDB calendar, const AppImage& record);

}  // namespace timemgr
