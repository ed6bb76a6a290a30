// The task list's further commands on the store (taskcommands.h).
#include "timemgr/views/taskcommands.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/textload.h"
#include "platform/cvnappdb.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "timemgr/items/notices_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/changebracket.h"
#include "timemgr/views/itemclip.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/taskfill.h"
#include "timemgr/views/taskstore.h"

namespace timemgr {

namespace {

// Text numbers for TextLoad. taskstore.cpp reports the same 2228 when a task would commence after
// its completion, so the wording has to suit both cases.
constexpr UINT kReversedRange = 2228, kRepeatingPaste = 2232, kDelegatedSubject = 2332, kDeletingTasks = 2334,
               kCopyingTasks = 2335;

int Refuse() {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
}

// The entry's task with its text; false when the entry is none, another
// user set it (when own is asked) or the store cannot read it.
struct EntryTask {
    uint32_t number = 0;
    TaskImage record{};
    std::string text;
};

// Copies the record number out of the locked entry and then works on the store alone, so a dialog
// the caller opens runs without the lock. The task is read from c.calendar, not from the calendar
// named in the entry. The output is filled step by step and counts only when the result is true.
bool ReadEntryTask(const ItemContext& c, HGLOBAL entry, bool own, EntryTask* out) {
    {
        LockedTask t(entry);
        if (!t.block() || !c.calendar || !c.block) return false;
        // Refuse gives 0, so this beeps and yields false; the other failures here are silent.
        if (own && t.block()->notOwn) return Refuse() != 0;
        out->number = t.block()->recordNumber;
    }
    if (!READ_TODO(c.calendar, out->record.data(), out->number)) return false;
    std::unique_ptr<char[]> notes(new char[cvnappdb::kTextMax]());
    // A text position of 0 means the task has no text, and the zeroed buffer then gives an empty
    // string. A text that exists but cannot be read fails the call, so TaskDelegateItem does not
    // hand on a task with its text missing.
    if (codec::get<TaskRecord::TextPos>(out->record.data()) &&
        !READ_TODONOTES(c.calendar, out->record.data(), notes.get()))
        return false;
    notes[cvnappdb::kTextMax - 1] = 0;
    out->text = notes.get();
    return true;
}

std::string LongDate(uint32_t day) {
    char out[CVN_TEXT_MAX] = "";
    return STRDATE(static_cast<int32_t>(day), out, 1);
}

// A stored commencement of 0 stands for none, and the completion date takes its place:
// commencement 0 with completion 120 gives 120.
uint32_t CommenceOrDue(const uint8_t* r) {
    const uint32_t commence = codec::get<TaskRecord::Commence>(r);
    return commence ? commence : codec::get<TaskRecord::Due>(r);
}

// Stored priorities count from 0 and shown ones from 1, so a stored 2 is written as 3.
int PriorityOf(const uint8_t* r) { return (codec::get<TaskRecord::Flags>(r) & cvnappdb::kFlagPriority) + 1; }

// The fields are completion, commencement, priority and text. Only the text is quoted, being free
// text that may hold commas or quotes.
std::string CsvLine(const ClipItem& item) {
    const uint8_t* r = item.record.data();
    return ClipNumericDate(codec::get<TaskRecord::Due>(r)) + "," + ClipNumericDate(CommenceOrDue(r)) + "," +
           std::to_string(PriorityOf(r)) + "," + AppCsvQuoted(item.text) + "\r\n";
}

// Plain text and CSV are built in one pass over the items, so both list the tasks in the same
// order.
bool PutTasks(HWND owner, const std::vector<ClipItem>& items) {
    std::string text, csv;
    for (const ClipItem& item : items) {
        text += TaskItemLine(item.record.data()) + item.text + "\r\n";
        csv += CsvLine(item);
    }
    return ClipPut(owner, Planner().taskFormat, AppClipWrite(items), text, csv);
}

// A status window over the owner with Cancel, shown and centred.
class Status {
public:
    // If the window could not be created, status_ stays null: the methods do nothing, Step answers
    // false and the work goes on without a scale or a Cancel.
    Status(HWND owner, UINT text) : status_(CREATESTATUSWINDOW(Planner().instance, owner, TRUE)) {
        if (!status_) return;
        SETSTATUSTEXT(status_, TextLoad(text));
        CENTRECHILDWINDOW(status_);
        ShowWindow(status_, SW_SHOWNA);
    }
    ~Status() {
        if (status_) DESTROYSTATUSWINDOW(status_);
    }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    // The scale at the share of the range; true once Cancel was pressed.
    bool Step(int64_t done, int64_t count) {
        if (!status_) return false;
        // For days 100 to 109 the count is 10, and a task dated 104 gives 4 * 100 / 10 = 40.
        SETSTATUSSCALE(status_, static_cast<int>(count > 0 ? done * 100 / count : 100));
        return DIDSTATUSWINDOWCANCEL(status_) != 0;
    }
    void Finish() {
        if (status_) SETSTATUSSCALE(status_, 100);
    }

private:
    HWND status_;
};

// Takes the commencement date as stored, unlike CommenceOrDue: a task without one counts as day 0
// and falls only in ranges that start at 0.
uint32_t RangeDate(const uint8_t* r, bool by_completion) {
    return by_completion ? codec::get<TaskRecord::Due>(r) : codec::get<TaskRecord::Commence>(r);
}

bool OwnedBy(const uint8_t* r, const char* user) {
    const std::string owner = codec::get_text<TaskRecord::Owner>(r);
    return cvnappdb::SameName(owner.c_str(), owner.size(), user, cvnappdb::kNameSize);
}

// A pasted item written as a task of the shown user set by the signed-in
// user; its record number or 0.
uint32_t PasteOne(const ItemContext& c, const ClipItem& item, bool appointment) {
    TaskImage r = item.record;
    // Only a group task hands its member list to TaskAdd, which then replaces the owner set below
    // with the group owner. If that list is empty, the item becomes a plain task of the shown
    // user.
    const bool group = !appointment && (codec::get<TaskRecord::Kind>(r.data()) & cvnappdb::kItemGroup);
    codec::put_text<TaskRecord::Owner>(r.data(), c.block->shownUser);
    codec::put_text<TaskRecord::SetBy>(r.data(), c.block->signedInUser);
    if (appointment) {
        // An appointment's times and alarm mean nothing on a task.
        for (size_t at : {AppRecord::Start::offset, AppRecord::End::offset, AppRecord::AlarmLead::offset})
            codec::put_i16(r.data(), at, 0);
        const uint16_t flags = codec::get<TaskRecord::Flags>(r.data());
        // The new task gets the stored priority 0, shown as 1; the other flag bits stay.
        codec::put<TaskRecord::Flags>(r.data(), static_cast<uint16_t>(flags & ~cvnappdb::kFlagPriority));
    }
    return TaskAdd(c.calendar, r.data(), item.text, group ? item.list : std::vector<uint8_t>{});
}

}  // namespace

std::string TaskItemLine(const uint8_t* r) {
    return LongDate(codec::get<TaskRecord::Due>(r)) + " - " + LongDate(CommenceOrDue(r)) + " " +
           std::to_string(PriorityOf(r)) + "\r\n";
}

// The flag is only added, so marking twice changes nothing more and no mark is cleared here. The
// record is rewritten in place and keeps its number.
int TaskMarkItem(const ItemContext& c, HGLOBAL entry, uint16_t flag) {
    EntryTask t;
    if (!ReadEntryTask(c, entry, true, &t)) return 0;
    const uint16_t flags = codec::get<TaskRecord::Flags>(t.record.data());
    codec::put<TaskRecord::Flags>(t.record.data(), static_cast<uint16_t>(flags | flag));
    ChangeBracket bracket(c.calendar);
    return bracket.ok() && WRITE_TODO(c.calendar, t.record.data(), t.number) ? 1 : 0;
}

int TaskDelegateItem(const ItemContext& c, HGLOBAL entry) {
    EntryTask t;
    if (!ReadEntryTask(c, entry, true, &t)) return 0;
    DelegateBlock d;
    d.owner = c.block->shownUser;
    d.notify = c.prefs && c.prefs->DelegateMail ? 1 : 0;
    d.leaveReminder = c.prefs && c.prefs->DelegateRemind ? 1 : 0;
    if (!DelegateDialog(c.view, &d) || d.to.empty()) return 0;
    // A separate copy is needed because TaskAdd resets the text and list positions in the image it
    // is given, while t.record must keep the old ones for the rewrite or for TaskRemove below.
    TaskImage fresh = t.record;
    codec::put_text<TaskRecord::Owner>(fresh.data(), d.to.c_str());
    codec::put_text<TaskRecord::SetBy>(fresh.data(), c.block->signedInUser);
    const uint16_t flags = codec::get<TaskRecord::Flags>(fresh.data());
    codec::put<TaskRecord::Flags>(fresh.data(), static_cast<uint16_t>(flags & ~cvnappdb::kFlagDelegated));
    {
        // The new owner's task first: a refused write loses nothing.
        ChangeBracket bracket(c.calendar);
        // No members are passed, so the new task is a plain one of the chosen user even when a
        // group task is delegated.
        if (!bracket.ok() || !TaskAdd(c.calendar, fresh.data(), t.text, {})) return 0;
        if (d.leaveReminder) {
            codec::put<TaskRecord::Flags>(t.record.data(), static_cast<uint16_t>(flags | cvnappdb::kFlagDelegated));
            if (!WRITE_TODO(c.calendar, t.record.data(), t.number)) return 0;
        } else if (!TaskRemove(c.calendar, t.number, t.record)) {
            return 0;
        }
    }
    // The mail waits until the bracket has ended, so it announces only a delegation whose writes
    // all succeeded.
    if (d.notify) {
        const uint8_t* r = fresh.data();
        const std::string body =
            LongDate(CommenceOrDue(r)) + " - " + LongDate(codec::get<TaskRecord::Due>(r)) + "\n" + t.text;
        AppSendNotice(d.to, TextLoad(kDelegatedSubject), body);
    }
    return 1;
}

int TaskDeleteRange(const ItemContext& c, const DateRangeBlock& range) {
    if (!c.calendar || !c.block || range.from > range.to) return 0;
    const bool byCompletion = range.byCompletion != 0;
    // The matching tasks first: removing keys under a walk would move it.
    std::vector<std::pair<uint32_t, uint32_t>> found;  // record number, its date
    TaskWalkUser(c.calendar, c.block->shownUser, false, [&](uint32_t n, const uint8_t* r) {
        const uint32_t date = RangeDate(r, byCompletion);
        if (OwnedBy(r, c.block->shownUser) && date >= range.from && date <= range.to) found.emplace_back(n, date);
        return true;
    });
    Status status(c.view, kDeletingTasks);
    ChangeBracket bracket(c.calendar);
    if (!bracket.ok()) return 0;
    int removed = 0;
    // Counted in 64 bits: the range 0 to 4294967295 has 4294967296 days, one more than a uint32_t
    // can hold.
    const int64_t count = static_cast<int64_t>(range.to) - range.from + 1;
    for (const auto& [number, date] : found) {
        // The scale follows the dates, not the number of tasks. The walk ran by completion date,
        // so with commencement dates the scale can move back. Cancel ends the loop, and the result
        // counts the tasks removed before it.
        if (status.Step(static_cast<int64_t>(date) - range.from, count)) break;
        TaskImage r{};
        // The walk kept only numbers and dates, so the record is read again: TaskRemove needs its
        // owner and its text position. A task that cannot be read or removed is passed over and
        // not counted.
        if (READ_TODO(c.calendar, r.data(), number) && TaskRemove(c.calendar, number, r)) ++removed;
    }
    status.Finish();
    return removed;
}

int TaskDeleteRangeDialog(const ItemContext& c) {
    if (!c.calendar || !c.block) return 0;
    DateRangeBlock range;
    range.from = 0;
    // Shown date 50 offers days 0 to 49. A shown date of 0 or less would wrap to a huge day in the
    // cast, so the range is then day 0 alone.
    range.to = c.block->shownDate > 0 ? static_cast<uint32_t>(c.block->shownDate - 1) : 0;
    if (!TaskRangeDialog(c.view, "TASKRANGE", &range)) return 0;
    // Checked here so that the user is told; TaskDeleteRange answers a reversed range with a
    // silent 0.
    if (range.to < range.from) {
        _OOPS("%s", TextLoad(kReversedRange));
        return 0;
    }
    return TaskDeleteRange(c, range) > 0 ? 1 : 0;
}

int TaskCopyRange(const ItemContext& c, const DateRangeBlock& range) {
    if (!c.calendar || !c.block || !c.prefs || range.from > range.to) return 0;
    const bool byCompletion = range.byCompletion != 0;
    const int64_t count = static_cast<int64_t>(range.to) - range.from + 1;
    std::vector<ClipItem> items;
    std::unique_ptr<char[]> notes(new char[cvnappdb::kTextMax]());
    Status status(c.view, kCopyingTasks);
    TaskWalkUser(c.calendar, c.block->shownUser, false, [&](uint32_t, const uint8_t* r) {
        const uint32_t date = RangeDate(r, byCompletion);
        // Only the state settings count here. The old and new limits and TaskViewGroup are not
        // asked, so the copy can hold tasks the list does not show.
        if (date < range.from || date > range.to || !TaskStateShown(*c.prefs, r)) return true;
        // Cancel stops the walk, but the tasks gathered so far still go to the clipboard.
        if (status.Step(static_cast<int64_t>(date) - range.from, count)) return false;
        ClipItem item;
        std::copy_n(r, TaskRecord::kSize, item.record.begin());
        notes[0] = 0;
        // An unreadable text does not drop the task: it is copied with an empty text, whereas
        // TaskCopyToClipboard gives up in that case.
        if (codec::get<TaskRecord::TextPos>(r) && !READ_TODONOTES(c.calendar, r, notes.get())) notes[0] = 0;
        notes[cvnappdb::kTextMax - 1] = 0;
        item.text = notes.get();
        item.list = TaskMembers(c.calendar, r);
        items.push_back(std::move(item));
        return true;
    });
    status.Finish();
    if (items.empty() || !PutTasks(Planner().frame ? Planner().frame : c.view, items)) return 0;
    return static_cast<int>(items.size());
}

int TaskCopyRangeDialog(const ItemContext& c) {
    if (!c.calendar || !c.block) return 0;
    DateRangeBlock range;
    range.from = static_cast<uint32_t>(std::max(c.block->shownDate, 0));
    // Both ends are included, so shown date 10 offers 10 to 16, seven days. The clamp above keeps
    // a negative date from wrapping.
    range.to = range.from + 6;
    if (!TaskRangeDialog(c.view, "COPYTASKRANGE", &range)) return 0;
    if (range.to < range.from) {
        _OOPS("%s", TextLoad(kReversedRange));
        return 0;
    }
    return TaskCopyRange(c, range) > 0 ? 1 : 0;
}

bool TaskCopyToClipboard(HWND owner, HGLOBAL entry) {
    ClipItem item;
    {
        // Reads from the entry's own calendar, so no ItemContext is needed. The scope ends the
        // lock before the clipboard is written.
        LockedTask t(entry);
        const TaskEntryBlock* b = t.block();
        if (!b || !b->calendar || !READ_TODO(b->calendar, item.record.data(), b->recordNumber)) return false;
        std::unique_ptr<char[]> notes(new char[cvnappdb::kTextMax]());
        if (codec::get<TaskRecord::TextPos>(item.record.data()) &&
            !READ_TODONOTES(b->calendar, item.record.data(), notes.get()))
            return false;
        notes[cvnappdb::kTextMax - 1] = 0;
        item.text = notes.get();
        item.list = TaskMembers(b->calendar, item.record.data());
    }
    return PutTasks(owner, {item});
}

int TaskPasteFromClipboard(const ItemContext& c) {
    if (!c.calendar || !c.block) return 0;
    const PlannerInstanceState& p = Planner();
    const ClipContents clip = ClipReadItems(c.view, {p.taskFormat, p.appointFormat});
    if (clip.damaged) {
        ClipReportDamaged();
        return 0;
    }
    if (!clip.any) return 0;
    // The appointments vector carries task items as well. When it is empty only text was found,
    // and TaskInsertItem opens its own bracket after the editor closes.
    if (clip.appointments.empty()) return clip.text.empty() ? 0 : TaskInsertItem(c, c.block->shownDate, clip.text);
    const bool appointments = clip.format == p.appointFormat;
    int pasted = 0;
    {
        ChangeBracket bracket(c.calendar);
        if (!bracket.ok()) return 0;
        for (const ClipItem& item : clip.appointments) {
            if (appointments && codec::get<AppRecord::Kind>(item.record.data()) == cvnappdb::kItemRepeating) {
                _OOPS("%s", TextLoad(kRepeatingPaste));
                // Items before the repeating one stay pasted: of three appointments with the
                // second repeating, the first is kept, the third is not tried and the result is 1.
                break;
            }
            if (PasteOne(c, item, appointments)) ++pasted;
        }
    }
    return pasted > 0 ? 1 : 0;
}

int TaskSearchDescription(const ItemContext& c, const std::string& text) {
    if (!c.calendar || !c.block || !c.prefs) return 0;
    const int32_t today = TODAY();
    std::unique_ptr<char[]> notes(new char[cvnappdb::kTextMax]());
    uint32_t found = 0;
    TaskWalkUser(c.calendar, c.block->shownUser, false, [&](uint32_t n, const uint8_t* r) {
        if (!OwnedBy(r, c.block->shownUser) || !TaskShownBySettings(*c.prefs, r, today)) return true;
        notes[0] = 0;
        // A task with an unreadable text is passed over and the search goes on; a task without
        // text is searched as an empty one.
        if (codec::get<TaskRecord::TextPos>(r) && !READ_TODONOTES(c.calendar, r, notes.get())) return true;
        notes[cvnappdb::kTextMax - 1] = 0;
        if (std::string_view(notes.get()).find(text) == std::string_view::npos) return true;
        found = n;
        return false;
    });
    // 0 can stand for nothing found because TaskAdd hands out only nonzero numbers. The block's
    // found record is then left as it was.
    if (!found) return 0;
    c.block->foundRecord = found;
    return 1;
}

int TaskSearchDescriptionDialog(const ItemContext& c) {
    if (!c.calendar || !c.block) return 0;
    SearchDescBlock b;
    b.noRange = 1;
    if (!SearchDescDialog(c.view, &b)) return 0;
    return TaskSearchDescription(c, b.text) ? 1 : -1;
}

}  // namespace timemgr
