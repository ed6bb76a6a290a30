// The task operations on the store (taskstore.h).
#include "timemgr/views/taskstore.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/textload.h"
#include "platform/cvnappdb.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/editors_win.h"
#include "timemgr/items/links_win.h"
#include "timemgr/items/notices_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/changebracket.h"
#include "timemgr/views/itemrecords.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

using cvnappdb::AppUserList;

namespace {

constexpr UINT kGroupNoticeSubject = 2333;
constexpr UINT kToBeforeFrom = 2228;

bool IsGroup(const uint8_t* record) {
    return codec::get_text<TaskRecord::Owner>(record) == cvnappdb::kGroupOwner;
}

}  // namespace

// Takes away what hangs on the record first and the record itself last, since the index keys,
// member list and text are all found through its image. The image must therefore hold the stored
// positions. No change bracket is opened here: the callers hold one across the call.
bool TaskRemove(HAPPDB calendar, uint32_t number, TaskImage& record) {
    const bool group = IsGroup(record.data());
    if (group) {
        if (const uint32_t size = SIZE_TODOUSERLIST(calendar, record.data())) {
            std::vector<uint8_t> list(size);
            if (!READ_TODOUSERLIST(calendar, record.data(), list.data(), size)) return false;
            const uint32_t count = codec::get<AppUserList::Count>(list.data());
            // A count that claims more names than the bytes read can hold would send the loop past
            // the end of the list.
            if (AppUserList::SizeFor(count) > size) return false;
            for (uint32_t i = 0; i < count; ++i) {
                // A group task has one index entry per member, so each key is the record's image
                // with the member's name in place of the group owner.
                TaskImage key = record;
                codec::put_text<TaskRecord::Owner>(key.data(), codec::get_text(list.data(), AppUserList::NameAt(i), 9));
                if (!DEL_TODOINDEXES(calendar, key.data(), number)) return false;
            }
        }
        if (codec::get<TaskRecord::ListPos>(record.data()) && !DEL_TODOUSERLIST(calendar, record.data())) return false;
    }
    if (codec::get<TaskRecord::TextPos>(record.data()) && !DEL_TODONOTES(calendar, record.data())) return false;
    // The last argument is 0 for a group task, whose index entries were taken out per member
    // above, and 1 for a plain one.
    return DEL_TODO(calendar, number, group ? 0 : 1) != 0;
}

namespace {

// Replaces the priority, tentative and type bits with the edited ones and keeps the others, such
// as complete, cancelled and linked. TaskEditItem clears the marks it does not want afterwards.
uint16_t FlagsFrom(const TaskEditBlock& e, uint16_t kept) {
    uint16_t flags = static_cast<uint16_t>(kept & ~(cvnappdb::kFlagPriority | cvnappdb::kFlagTentative |
                                                    cvnappdb::kFlagTypeMask));
    flags |= static_cast<uint16_t>(e.priority & cvnappdb::kFlagPriority);
    if (!e.confirmed) flags |= cvnappdb::kFlagTentative;
    // Only the low four bits of the type are kept, so that a larger value cannot spill over: 18
    // would be stored as 2.
    flags |= static_cast<uint16_t>((e.type & 0x0F) << cvnappdb::kFlagTypeShift);
    return flags;
}

void PutEdited(const TaskEditBlock& e, uint8_t* record) {
    codec::put<TaskRecord::Due>(record, e.completion);
    codec::put<TaskRecord::Commence>(record, e.commencement);
    codec::put<TaskRecord::Flags>(record, FlagsFrom(e, static_cast<uint16_t>(codec::get<TaskRecord::Flags>(record))));
}

}  // namespace

// An empty result stands both for a task without members and for a list that cannot be used, so
// callers treat either as a plain task. The size is checked before the buffer is made and the
// count after it is read.
std::vector<uint8_t> TaskMembers(HAPPDB calendar, const uint8_t* record) {
    const uint32_t size = SIZE_TODOUSERLIST(calendar, record);
    if (size < AppUserList::kFixed || size > AppUserList::kMaxSize) return {};
    std::vector<uint8_t> list(size);
    if (!READ_TODOUSERLIST(calendar, record, list.data(), size)) return {};
    if (AppUserList::SizeFor(codec::get<AppUserList::Count>(list.data())) > size) return {};
    return list;
}

// The member list alone decides the kind: with at least one member the owner becomes the group
// owner, otherwise the owner set by the caller stays. The caller's image is changed, so pass a
// copy if the old one is still needed, and hold a change bracket across the call.
uint32_t TaskAdd(HAPPDB calendar, uint8_t* record, const std::string& text, const std::vector<uint8_t>& members) {
    const uint32_t count = members.size() >= AppUserList::kFixed ? codec::get<AppUserList::Count>(members.data()) : 0;
    if (count > AppUserList::kMaxMembers || (count && AppUserList::SizeFor(count) > members.size())) return 0;
    const bool group = count > 0;
    if (group) codec::put_text<TaskRecord::Owner>(record, cvnappdb::kGroupOwner);
    codec::put<TaskRecord::Kind>(record, group ? cvnappdb::kItemGroup : cvnappdb::kItemPlain);
    // An image copied from another task still carries that task's positions. They are cleared so
    // that the new record does not share its text or member list.
    codec::put<TaskRecord::TextPos>(record, 0);
    codec::put<TaskRecord::ListPos>(record, 0);
    codec::put<TaskRecord::Stored>(record, 0);
    TaskNewId(record);
    if (!WRITE_TODONOTES(calendar, record, text.c_str())) return 0;
    // A plain task is indexed under its owner with the record. A group task passes 0 and gets its
    // index entries in the loop below, one for each member.
    const uint32_t number = ADD_TODO(calendar, record, group ? 0 : 1);
    if (!number || !group) return number;
    const uint32_t size = static_cast<uint32_t>(AppUserList::SizeFor(count));
    // The member list is written after the record has its number, so the record is then written a
    // second time to store the image as it stands with the list.
    if (!WRITE_TODOUSERLIST(calendar, record, members.data(), size) || !WRITE_TODO(calendar, record, number)) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        TaskImage key{};
        std::copy_n(record, key.size(), key.begin());
        // Only the key carries the member's name; the stored record keeps the group owner.
        codec::put_text<TaskRecord::Owner>(key.data(), codec::get_text(members.data(), AppUserList::NameAt(i), 9));
        if (!ADD_TODOINDEXES(calendar, key.data(), number)) return 0;
    }
    return number;
}

namespace {

// A group task whose member list asks for it tells its members.
void NotifyMembers(const TaskEditBlock& e) {
    if (!TaskEditIsGroup(e) || !codec::get<AppUserList::Notify>(e.members.data())) return;
    AppSendGroupNotice(e.members, TextLoad(kGroupNoticeSubject), e.text);
}

int Refuse() {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
}

// A task that would commence after its completion is refused, told.
bool DatesInOrder(const TaskEditBlock& e) {
    // A task without a commencement date has 0 here and so passes; equal dates pass too.
    if (e.commencement <= e.completion) return true;
    FrameReportError(kToBeforeFrom);
    return false;
}

// Whether a moved item leaves its place: only one of the user it moves to
// or a group item; another user's stays where it was.
bool MayLeave(const std::string& owner, const char* shownUser) {
    return owner == cvnappdb::kGroupOwner || cvnappdb::SameName(owner.c_str(), owner.size(), shownUser, cvnappdb::kNameSize);
}

// A task image for the shown user from a dropped item's record, written
// into the target calendar with its text; its record number or 0.
uint32_t AddDropped(const ItemContext& c, TaskImage& task, const char* text) {
    // Owner and setter both become the shown user, while TaskInsertItem and the clipboard paste
    // name the signed-in user as setter. No members are passed on, so a dropped group task becomes
    // a plain one.
    codec::put_text<TaskRecord::Owner>(task.data(), c.block->shownUser);
    codec::put_text<TaskRecord::SetBy>(task.data(), c.block->shownUser);
    ChangeBracket bracket(c.calendar);
    return bracket.ok() ? TaskAdd(c.calendar, task.data(), text, {}) : 0;
}

// Adds the new task first and removes the appointment afterwards, each in its own bracket, since
// source and target may be different calendars. If the removal fails the result is 0 although the
// new task is already there.
int FromApp(const ItemContext& c, HGLOBAL entry, bool move) {
    uint32_t number = 0;
    HAPPDB source = 0;
    {
        LockedEntry l(entry);
        const PlannerEntryBlock* b = l.block();
        if (!b || !c.calendar || !c.block || !b->calendar || b->repeat) return 0;
        // Only a move is refused for an item another user set; a copy leaves the source alone and
        // is allowed.
        if (move && b->notOwn) return Refuse();
        number = b->recordNumber;
        source = b->calendar;
    }
    AppImage app{};
    if (!READ_APP(source, app.data(), number)) return 0;
    if (codec::get<AppRecord::Kind>(app.data()) == cvnappdb::kItemRepeating) return 0;
    std::unique_ptr<char[]> notes(new char[cvnappdb::kTextMax]());
    if (codec::get<AppRecord::TextPos>(app.data()) && !READ_APPNOTES(source, app.data(), notes.get())) return 0;
    notes[cvnappdb::kTextMax - 1] = 0;
    // The dates stand where a task keeps them: the date as the completion
    // date, the end date as the commencement date.
    TaskImage task = app;
    codec::put_i16(task.data(), AppRecord::Start::offset, 0);
    codec::put_i16(task.data(), AppRecord::End::offset, 0);
    codec::put_i16(task.data(), AppRecord::AlarmLead::offset, 0);
    // Sets the whole priority mask, so the task gets the greatest priority number the bits can
    // hold, whatever the appointment's own bits were.
    codec::put<TaskRecord::Flags>(task.data(), static_cast<uint16_t>(codec::get<AppRecord::Flags>(app.data()) |
                                                                     cvnappdb::kFlagPriority));
    if (!AddDropped(c, task, notes.get())) return 0;
    // An item that may not leave its place has been copied by now, and that counts as success.
    if (!move || !MayLeave(codec::get_text<AppRecord::Owner>(app.data()), c.block->shownUser)) return 1;
    ChangeBracket bracket(source);
    return bracket.ok() && ItemRemove(source, number, app) ? 1 : 0;
}

int FromTask(const ItemContext& c, HGLOBAL entry, bool move) {
    uint32_t number = 0;
    HAPPDB source = 0;
    {
        LockedTask t(entry);
        const TaskEntryBlock* b = t.block();
        if (!b || !c.calendar || !c.block || !b->calendar) return 0;
        if (move && b->notOwn) return Refuse();
        number = b->recordNumber;
        source = b->calendar;
    }
    TaskImage task{};
    if (!READ_TODO(source, task.data(), number)) return 0;
    std::unique_ptr<char[]> notes(new char[cvnappdb::kTextMax]());
    if (codec::get<TaskRecord::TextPos>(task.data()) && !READ_TODONOTES(source, task.data(), notes.get())) return 0;
    notes[cvnappdb::kTextMax - 1] = 0;
    // TaskAdd changes the copy's positions, identifier and owner; the untouched image is what
    // MayLeave and TaskRemove need below.
    TaskImage copy = task;
    if (!AddDropped(c, copy, notes.get())) return 0;
    if (!move || !MayLeave(codec::get_text<TaskRecord::Owner>(task.data()), c.block->shownUser)) return 1;
    ChangeBracket bracket(source);
    return bracket.ok() && TaskRemove(source, number, task) ? 1 : 0;
}

}  // namespace

int TaskMoveFromApp(const ItemContext& c, HGLOBAL entry) { return FromApp(c, entry, true); }
int TaskCopyFromApp(const ItemContext& c, HGLOBAL entry) { return FromApp(c, entry, false); }
int TaskDragMove(const ItemContext& c, HGLOBAL entry) { return FromTask(c, entry, true); }
int TaskDragCopy(const ItemContext& c, HGLOBAL entry) { return FromTask(c, entry, false); }

LockedTask::LockedTask(HGLOBAL handle) : handle_(handle) {
    // A block smaller than the entry struct is not locked, so block() stays null and callers must
    // test it before use.
    if (!handle_ || GlobalSize(handle_) < sizeof(TaskEntryBlock)) return;
    block_ = static_cast<TaskEntryBlock*>(GlobalLock(handle_));
}

LockedTask::~LockedTask() {
    if (block_) GlobalUnlock(handle_);
}

int TaskInsertItem(const ItemContext& c, int32_t date, const std::string& text) {
    if (!c.calendar || !c.block) return 0;
    TaskEditBlock e;
    e.text = text;
    // The editor opens with both dates on the given day.
    e.commencement = e.completion = static_cast<uint32_t>(date);
    e.priorityLetters = c.prefs && c.prefs->TaskPriorityFormat ? 1 : 0;
    lstrcpynA(e.forUser, c.block->shownUser, sizeof e.forUser);
    lstrcpynA(e.setBy, c.block->signedInUser, sizeof e.setBy);
    // The editor runs before any bracket is opened, so the calendar is not held while the user
    // types.
    if (!TaskEditorRun(c.view, c.calendar, &e) || !DatesInOrder(e)) return 0;
    TaskImage r{};
    codec::put_text<TaskRecord::Owner>(r.data(), c.block->shownUser);
    codec::put_text<TaskRecord::SetBy>(r.data(), c.block->signedInUser);
    // The image starts zeroed, so no mark is set in the new task beyond what the editor gives.
    PutEdited(e, r.data());
    {
        ChangeBracket bracket(c.calendar);
        if (!bracket.ok() || !TaskAdd(c.calendar, r.data(), e.text, e.members)) return 0;
    }
    NotifyMembers(e);
    return 1;
}

int TaskEditItem(const ItemContext& c, HGLOBAL entry, bool locked) {
    // An edit does not rewrite the record: the changed task is added as a new one and the old one
    // is then removed, so the task gets a new number. This also lets a plain task become a group
    // task or the reverse, as TaskAdd and TaskRemove each handle the index entries of their own
    // kind.
    LockedTask t(entry);
    if (!t.block() || !c.calendar) return 0;
    const uint32_t number = t.block()->recordNumber;
    TaskImage r{};
    if (!READ_TODO(c.calendar, r.data(), number)) return 0;
    std::unique_ptr<char[]> notes(new char[cvnappdb::kTextMax]());
    if (codec::get<TaskRecord::TextPos>(r.data()) && !READ_TODONOTES(c.calendar, r.data(), notes.get())) return 0;
    const uint16_t flags = static_cast<uint16_t>(codec::get<TaskRecord::Flags>(r.data()));
    TaskEditBlock e;
    e.completion = codec::get<TaskRecord::Due>(r.data());
    e.commencement = codec::get<TaskRecord::Commence>(r.data());
    e.text = notes.get();
    e.type = static_cast<uint16_t>(flags >> cvnappdb::kFlagTypeShift);
    e.priority = static_cast<uint16_t>(flags & cvnappdb::kFlagPriority);
    e.priorityLetters = c.prefs && c.prefs->TaskPriorityFormat ? 1 : 0;
    e.confirmed = (flags & cvnappdb::kFlagTentative) ? 0 : 1;
    e.members = TaskMembers(c.calendar, r.data());
    e.group = TaskEditIsGroup(e) ? 1 : 0;
    e.readOnly = locked ? 1 : 0;
    lstrcpynA(e.forUser, codec::get_text<TaskRecord::Owner>(r.data()).c_str(), sizeof e.forUser);
    lstrcpynA(e.setBy, codec::get_text<TaskRecord::SetBy>(r.data()).c_str(), sizeof e.setBy);
    LinkBlock link{};
    // The link is looked up under the old number while that is still the task's own.
    const bool linked = (flags & cvnappdb::kFlagLinked) && ItemFindLink(Planner().linkStore, kLinkedTask, number, &link);
    // With locked set the editor only shows the task: nothing is written, whatever it returns.
    if (!TaskEditorRun(c.view, c.calendar, &e) || e.readOnly || !DatesInOrder(e)) return 0;
    // The old image stays as read, because TaskRemove finds the old text, list and index entries
    // through it.
    TaskImage changed = r;
    PutEdited(e, changed.data());
    // An edited task starts afresh: not done, cancelled or delegated.
    const uint16_t marks = cvnappdb::kFlagComplete | cvnappdb::kFlagCancelled | cvnappdb::kFlagDelegated;
    codec::put<TaskRecord::Flags>(changed.data(), static_cast<uint16_t>(codec::get<TaskRecord::Flags>(changed.data()) & ~marks));
    // A group task whose members were all taken away is the shown user's
    // own again.
    if (!TaskEditIsGroup(e) && IsGroup(changed.data()) && c.block)
        codec::put_text<TaskRecord::Owner>(changed.data(), c.block->shownUser);
    uint32_t made = 0;
    {
        ChangeBracket bracket(c.calendar);
        // The new record goes in first, so a failed add returns with the old task not yet touched.
        if (!bracket.ok() || !(made = TaskAdd(c.calendar, changed.data(), e.text, e.members))) return 0;
        if (!TaskRemove(c.calendar, number, r)) return 0;
    }
    // Its contact link follows the task to its new record.
    if (linked && c.block)
        ItemRelink(Planner().linkStore, kLinkedTask, link,
                   {made, c.block->shownUser, e.completion, e.commencement ? e.commencement : e.completion, 0, &e.text});
    NotifyMembers(e);
    return 1;
}

int TaskDeleteItem(const ItemContext& c, HGLOBAL entry) {
    LockedTask t(entry);
    if (!t.block() || !c.calendar) return 0;
    // The lock holds also for commands from macros and execute strings.
    if (t.block()->notOwn) return Refuse();
    const uint32_t number = t.block()->recordNumber;
    TaskImage r{};
    if (!READ_TODO(c.calendar, r.data(), number)) return 0;
    {
        ChangeBracket bracket(c.calendar);
        if (!bracket.ok() || !TaskRemove(c.calendar, number, r)) return 0;
    }
    // A removed task's contact link goes with it.
    LinkBlock link{};
    // The flags come from the image read before the removal, and the link store is searched only
    // for a task marked as linked.
    if ((codec::get<TaskRecord::Flags>(r.data()) & cvnappdb::kFlagLinked) &&
        ItemFindLink(Planner().linkStore, kLinkedTask, number, &link))
        CVNDELETELINK(Planner().linkStore, link.data());
    return 1;
}

int AppFromTask(const ItemContext& c, HGLOBAL entry, int32_t base, int32_t shown, bool move) {
    // The entry stays locked to the end, since its drop position, calendar and record number are
    // read throughout.
    LockedTask t(entry);
    const TaskEntryBlock* b = t.block();
    if (!b || !c.calendar || !c.block || !b->calendar) return 0;
    if (move && b->notOwn) return Refuse();
    TaskImage task{};
    if (!READ_TODO(b->calendar, task.data(), b->recordNumber)) return 0;
    std::unique_ptr<char[]> notes(new char[cvnappdb::kTextMax]());
    if (codec::get<TaskRecord::TextPos>(task.data()) && !READ_TODONOTES(b->calendar, task.data(), notes.get()))
        return 0;
    // A negative drop day means no day column was hit and the shown date is used; otherwise base
    // 100 with drop day 2 gives day 102.
    const uint32_t day = static_cast<uint32_t>(b->dropDay < 0 ? shown : base + b->dropDay);
    // An end not after the start is replaced by the start plus 60: start 540 with end 540 gives
    // 600.
    const int16_t end = b->dropEnd > b->dropStart ? b->dropEnd : static_cast<int16_t>(b->dropStart + 60);
    // Of the task's flags only the type goes over; its priority and its marks stay behind.
    const uint16_t type = static_cast<uint16_t>(codec::get<TaskRecord::Flags>(task.data()) & cvnappdb::kFlagTypeMask);
    AppImage app = AppNewRecord(day, b->dropStart, end, static_cast<uint16_t>(cvnappdb::kFlagConfirmed | type),
                                c.block->shownUser, c.block->shownUser);
    AppNewId(app.data());
    {
        // The appointment first: a failed write loses no task.
        ChangeBracket bracket(c.calendar);
        if (!bracket.ok() || !WRITE_APPNOTES(c.calendar, app.data(), notes.get())) return 0;
        if (!ADD_APP(c.calendar, app.data(), 1)) return 0;
    }
    if (!move) return 1;
    // The task may lie in another calendar than the new appointment, so its removal gets a bracket
    // on its own calendar. If that fails the result is 0 and both items exist.
    ChangeBracket bracket(b->calendar);
    return bracket.ok() && TaskRemove(b->calendar, b->recordNumber, task) ? 1 : 0;
}

}  // namespace timemgr
