// The task list's fill (taskfill.h).
#include "timemgr/views/taskfill.h"

#include <memory>
#include <new>

#include "platform/cvntools.h"
#include "timemgr/items/records.h"
#include "timemgr/items/walk.h"
#include "timemgr/views/logic/tasklist.h"
#include "timemgr/views/plannerlist.h"

namespace timemgr {

namespace {

using cvnappdb::AppIndexKey;
using cvnappdb::AppTypeRecord;

// The calendar's types, each read once per fill.
class TypeCache {
public:
    explicit TypeCache(HAPPDB calendar) : calendar_(calendar) {}
    // For types 0 to 15 the pointer stays good as long as the cache lives. For others it points to
    // scratch_, which the next such call overwrites.
    const uint8_t* Of(int type) {
        if (type < 0 || type >= kTypes) return Read(type, scratch_);  // none the store keeps
        if (!read_[type]) {
            Read(type, records_[type]);
            read_[type] = true;
        }
        return records_[type];
    }

private:
    static constexpr int kTypes = 16;
    const uint8_t* Read(int type, uint8_t* out) {
        // A type the store cannot give reads as all zeros. Of marks it as read all the same, so a
        // failing type is not asked for again during the fill.
        if (!GET_APPTYPE(calendar_, type, out)) std::fill(out, out + AppTypeRecord::kSize, 0);
        return out;
    }
    HAPPDB calendar_;
    uint8_t scratch_[AppTypeRecord::kSize] = {};
    uint8_t records_[kTypes][AppTypeRecord::kSize] = {};
    bool read_[kTypes] = {};
};

}  // namespace

bool TaskStateShown(const PrefRecord& p, const uint8_t* r) {
    const uint16_t flags = static_cast<uint16_t>(codec::get<TaskRecord::Flags>(r));
    const bool complete = flags & cvnappdb::kFlagComplete;
    // A cancelled task has to pass both tests: with TaskViewCancelled on it is still hidden if it
    // is not complete and TaskViewIncomplete is off.
    if ((flags & cvnappdb::kFlagCancelled) && !p.TaskViewCancelled) return false;
    return complete ? p.TaskViewComplete != 0 : p.TaskViewIncomplete != 0;
}

bool TaskShownBySettings(const PrefRecord& p, const uint8_t* r, int32_t today) {
    if (codec::get_text<TaskRecord::Owner>(r) == cvnappdb::kGroupOwner && !p.TaskViewGroup) return false;
    if (!TaskStateShown(p, r)) return false;
    const int64_t due = codec::get<TaskRecord::Due>(r), commence = codec::get<TaskRecord::Commence>(r);
    // With today 1000 and a limit of 7 days, a task due on 993 is hidden and one due on 994 is
    // shown.
    if (p.TaskRestrictOld && due <= today - p.TaskOldDays) return false;
    // With the same numbers, a task commencing on 1007 is hidden and one commencing on 1006 is
    // shown.
    if (p.TaskRestrictNew && commence >= today + p.TaskNewDays) return false;
    return true;
}

uint32_t TaskWalkUser(HAPPDB calendar, const char* user, bool by_priority, const TaskVisit& visit) {
    if (!calendar || !ISTODOOPEN(calendar)) return 0;
    std::array<uint8_t, TaskRecord::kSize> rec{};
    std::array<uint8_t, AppIndexKey::kSize> key{};
    // Only the user is set and the rest of the key stays zero, so the walk starts at the front of
    // that user's entries.
    codec::put_text<AppIndexKey::User>(key.data(), user);
    // A group task's record names the group owner and the member stands only in the index key, so
    // both names are needed to tell whose entry it is.
    auto filed = [user](const uint8_t* r, const uint8_t* k) {
        return TaskBelongsToUser(codec::get_text<TaskRecord::Owner>(r).c_str(),
                                 codec::get_text<AppIndexKey::User>(k).c_str(), user, true);
    };
    // The record buffer lives only for this call, so a visitor copies what it wants to keep, as
    // TaskCopyRange does.
    return AppWalkFrom(calendar, by_priority ? WalkOrder::kTasksByPriority : WalkOrder::kTasksByDate, rec.data(),
                       key.data(), filed, [&](uint32_t n, const uint8_t* r, const uint8_t*) { return visit(n, r); });
}

void TaskFillList(HWND list, HAPPDB calendar, const CalendarWindowBlock* block, const PrefRecord* prefs,
                  bool by_priority) {
    if (!list || !prefs || !block) return;
    std::unique_ptr<char[]> text(new (std::nothrow) char[cvnappdb::kTextMax]);
    if (!text) return;
    // The reset comes before the calendar is checked, so a missing or closed calendar leaves an
    // empty list and not the former tasks.
    SendMessageA(list, PLM_RESETITEMS, 1, 0);
    SendMessageA(list, PLM_SETPRIORITYFORMAT, static_cast<WPARAM>(prefs->TaskPriorityFormat), 0);
    if (!calendar || !ISTODOOPEN(calendar)) return;
    const int32_t today = TODAY();
    TypeCache types(calendar);
    // The fill goes on even when the change could not be begun; held makes sure that only a change
    // begun here is ended.
    const bool held = BEGIN_APPCHANGE(calendar) != 0;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    TaskWalkUser(calendar, block->shownUser, by_priority, [&](uint32_t n, const uint8_t* r) {
        if (!TaskShownBySettings(*prefs, r, today)) return true;
        if (!READ_TODONOTES(calendar, r, text.get())) text[0] = 0;
        const uint16_t flags = static_cast<uint16_t>(codec::get<TaskRecord::Flags>(r));
        const uint8_t* type = types.Of(flags >> cvnappdb::kFlagTypeShift);
        TaskListEntry e{};
        e.calendar = calendar;
        e.recordNumber = n;
        e.notOwn = TaskIsSetByOther(codec::get_text<TaskRecord::SetBy>(r).c_str(), block->signedInUser);
        e.typeColour = codec::get<AppTypeRecord::Colour>(type);
        e.typeIcon = static_cast<uint16_t>(codec::get<AppTypeRecord::Switches>(type) >> 8);
        e.flags = flags;
        e.priority = static_cast<uint16_t>(flags & cvnappdb::kFlagPriority);
        // Nonzero when complete, but the value is the flag bit itself, not 1.
        e.done = static_cast<uint16_t>(flags & cvnappdb::kFlagComplete);
        e.due = codec::get<TaskRecord::Due>(r);
        const uint32_t commence = codec::get<TaskRecord::Commence>(r);
        e.spanStart = commence ? commence : e.due;
        e.text = text.get();
        // The entry and the text it points to hold good only during this message, since the next
        // task overwrites the buffer.
        SendMessageA(list, PLM_ADDITEM, 0, reinterpret_cast<LPARAM>(&e));
        return true;
    });
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    if (held) END_APPCHANGE(calendar);
}

}  // namespace timemgr
