// The task list's further commands on the store: the Cancel and Done
// marks, Delegate, the range deletion and copy, the clipboard and the
// description search. Each refuses a task another user set (the entry's
// lock) where it would change it; entry is a TodoList's entry block.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "timemgr/items/askdlg_win.h"
#include "timemgr/views/itemops.h"

namespace timemgr {

// Cancel (kFlagCancelled) and Done (kFlagComplete): the flag set on the
// entry's task and the task rewritten; nonzero when written.
int TaskMarkItem(const ItemContext& c, HGLOBAL entry, uint16_t flag);

// Delegate: the DELEGATE dialog; the task written anew for the chosen
// user (set by the signed-in user, the delegated mark cleared, a new
// identifier); the old one kept with the delegated mark when the user
// leaves a reminder, else removed; a mail to the new owner when asked.
int TaskDelegateItem(const ItemContext& c, HGLOBAL entry);

// The shown user's own tasks whose completion date (by_completion) or
// commencement date lies from `from` to `to`, both included, under a
// status window with Cancel; the number removed. A group task filed under
// the user is left alone (it is every member's).
int TaskDeleteRange(const ItemContext& c, const DateRangeBlock& range);
// TASKRANGE offering day 0 to the day before the shown date; a reversed
// range is refused (2228). Nonzero when a range was deleted.
int TaskDeleteRangeDialog(const ItemContext& c);

// The shown user's tasks (group tasks filed under the user included) of
// the range that the cancelled, complete and incomplete settings show, to
// the clipboard in the task formats; the number copied.
int TaskCopyRange(const ItemContext& c, const DateRangeBlock& range);
// COPYTASKRANGE offering the shown date to a week later; nonzero when
// something was copied.
int TaskCopyRangeDialog(const ItemContext& c);

// The entry's task as CorvaneTask, CF_TEXT and Csv; false when it could
// not be read or the clipboard refused.
bool TaskCopyToClipboard(HWND owner, HGLOBAL entry);
// Pastes CorvaneTask items as they are (for the shown user, set by the
// signed-in user), else CorvaneAppoint items as tasks (a repeating one
// stops the paste with 2232), else the text through the task editor on
// the shown date. Nonzero when something was pasted.
int TaskPasteFromClipboard(const ItemContext& c);

// The first of the shown user's own tasks in date order that the task
// list's settings show and whose text holds `text` (case kept); its
// record number in the block's found record. 1 found, 0 not.
int TaskSearchDescription(const ItemContext& c, const std::string& text);
// SEARCHDESC (no dates), then the search: 1 found, -1 nothing matched, 0
// cancelled.
int TaskSearchDescriptionDialog(const ItemContext& c);

// The CF_TEXT line of a task: long completion date, long commencement
// date (the completion date without one) and the priority + 1.
std::string TaskItemLine(const uint8_t* record);

}  // namespace timemgr
