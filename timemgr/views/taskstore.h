// The task operations of the task list and of the planner grids a task is
// dropped on, on the store: a new task and an edited one through the task
// editor, a deletion, and a task dropped on an appointment grid turned
// into an appointment. Each answers nonzero when the calendar changed.
// entry is a TodoList's entry block (plannerlist.h), used within the call.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "timemgr/items/records.h"

#include "timemgr/views/itemops.h"
#include "timemgr/views/plannerlist.h"

namespace timemgr {

using TaskImage = std::array<uint8_t, TaskRecord::kSize>;

// Adds a task record (its text written first) under a new identifier:
// with members (an AppUserList holding one or more) a group task owned by
// "$$GROUP" with its member list and a key per member, else a plain task
// keyed for the owner already in the record. Its record number, 0 when
// the store refused. The caller holds the change bracket.
uint32_t TaskAdd(HAPPDB calendar, uint8_t* record, const std::string& text, const std::vector<uint8_t>& members);
// Removes a task with its text, member list and every member's key.
bool TaskRemove(HAPPDB calendar, uint32_t number, TaskImage& record);
// The member list of a stored task; empty when it has none or the list
// cannot be read.
std::vector<uint8_t> TaskMembers(HAPPDB calendar, const uint8_t* record);

// The task editor on a new task of the shown user due on `date` holding
// `text`; with members picked by its Group button a group task
// ("$$GROUP", the member list, a key per member), the members told when
// the list asks for it.
int TaskInsertItem(const ItemContext& c, int32_t date, const std::string& text = {});
// The task editor on the entry's task with its member list; read-only
// when locked. On OK the changed task is written anew (new identifier,
// keys of the edited member list) before the old one goes; a group task
// left without members becomes the shown user's own.
int TaskEditItem(const ItemContext& c, HGLOBAL entry, bool locked);
// Removes the entry's task with its text (a group task with every
// member's key); never one another user set.
int TaskDeleteItem(const ItemContext& c, HGLOBAL entry);
// A dropped task as an appointment of the shown user on base + its drop
// day (the shown date without one) from its drop start to its drop end;
// moving removes the task once the appointment stands, and never moves a
// task another user set.
int AppFromTask(const ItemContext& c, HGLOBAL entry, int32_t base, int32_t shown, bool move);

// Drops on the task list, answering nonzero when the task stands. An
// appointment entry (PlannerEntryBlock) becomes a task of the shown user
// due on its date, commencing on its end date, of priority 4; a task entry
// (TaskEntryBlock) is added again for the shown user. Each reads from the
// entry's own calendar and writes into c.calendar; the moves remove the
// original once the copy stands, when it is the shown user's or a group
// item (another user's stays where it was). Repeating appointments are
// refused, and so is moving an item another user set.
int TaskMoveFromApp(const ItemContext& c, HGLOBAL entry);
int TaskCopyFromApp(const ItemContext& c, HGLOBAL entry);
int TaskDragMove(const ItemContext& c, HGLOBAL entry);
int TaskDragCopy(const ItemContext& c, HGLOBAL entry);

// The head of a task entry block locked for the scope; nullptr when the
// handle is none.
class LockedTask {
public:
    explicit LockedTask(HGLOBAL handle);
    ~LockedTask();
    LockedTask(const LockedTask&) = delete;
    LockedTask& operator=(const LockedTask&) = delete;
    TaskEntryBlock* block() const { return block_; }

private:
    HGLOBAL handle_;
    TaskEntryBlock* block_ = nullptr;
};

}  // namespace timemgr
