// The item operations through the item editors (itemops.h). Insert runs
// the appointment editor on a new appointment; Edit runs it on the entry's
// appointment, or the repeating editor on a repeating one. After OK, with
// CheckConflicting on, a time that meets another appointment of the user
// asks the conflict question: a new time reopens the editor as the user
// left it, Cancel stores nothing. An edited item is written anew (new
// record number and identifier, member keys of the edited member list)
// before the old one is removed, inside one bracket of changes, so that a
// failed write loses nothing; Reschedule writes its moved item the same
// way, and Delegate its item for the new owner. Set alarm rewrites the
// appointment and its place in the alarm list. Changed times, drops and
// deletions are the grids' own store operations.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/suitemsg.h"
#include "common/textload.h"
#include "platform/cvnappdb.h"
#include "platform/cvnlink.h"
#include "platform/cvnworld.h"
#include "timemgr/items/askdlg_win.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/conflicting_win.h"
#include "timemgr/items/editors_win.h"
#include "timemgr/items/freetime.h"
#include "timemgr/items/links_win.h"
#include "timemgr/items/notices_win.h"
#include "timemgr/items/ranges.h"
#include "timemgr/items/records.h"
#include "timemgr/items/searches_win.h"
#include "timemgr/items/status_win.h"
#include "timemgr/views/changebracket.h"
#include "timemgr/views/itemclip.h"
#include "timemgr/views/itemops.h"
#include "timemgr/views/itemrecords.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr size_t kNotesBuffer = 30000;
constexpr UINT kDelegatedSubject = 2340;
constexpr UINT kGroupNoticeSubject = 2343;
constexpr UINT kDeletingAppointments = 2344;
constexpr UINT kToBeforeFrom = 2228;
using cvnappdb::AppUserList;

uint16_t FlagsOf(const AppEditBlock& e, uint16_t kept) {
    uint16_t flags = static_cast<uint16_t>(kept & ~(cvnappdb::kFlagAlarm | cvnappdb::kFlagConfirmed |
                                                    cvnappdb::kFlagTentative | cvnappdb::kFlagLinked |
                                                    cvnappdb::kFlagTypeMask));
    if (e.alarm) flags |= cvnappdb::kFlagAlarm;
    if (e.linked) flags |= cvnappdb::kFlagLinked;
    flags |= e.confirmed ? cvnappdb::kFlagConfirmed : cvnappdb::kFlagTentative;
    flags |= static_cast<uint16_t>((e.type & 0x0F) << cvnappdb::kFlagTypeShift);
    return flags;
}

// The edited times and flags into a record.
void PutEdited(const AppEditBlock& e, uint8_t* record) {
    codec::put<AppRecord::Date>(record, e.date);
    codec::put<AppRecord::EndDate>(record, e.date);
    codec::put_i16(record, AppRecord::Start::offset, e.start);
    codec::put_i16(record, AppRecord::End::offset, e.start < 0 ? static_cast<int16_t>(-1) : e.end);
    codec::put_i16(record, AppRecord::AlarmLead::offset, e.lead);
    codec::put<AppRecord::Flags>(record, FlagsOf(e, codec::get<AppRecord::Flags>(record)));
}

// --- conflicts -------------------------------------------------------------------

// Whether start..end of the day meets none of the user's appointments that
// the view's switches count (busy minutes, freetime.h); the record left out
// is the one being edited. No time is always free.
bool TimeFree(const ItemContext& c, uint32_t day, int start, int end, uint32_t leave_out) {
    if (start < 0 || !c.prefs) return true;
    BusyMap map{};
    AppMarkBusyMinutes(c.calendar, *c.prefs, AppBusyFilterOf(*c.prefs, c.block->viewKind), c.block->shownUser, day,
                       &map, leave_out);
    return AppIsTimeFree(map, start, end);
}

// Runs the editor until the user settles: OK on a free time, OK anyway on
// a conflicting one, or Cancel. True when the block is to be stored.
bool EditUntilSettled(const ItemContext& c, AppEditBlock* e, uint32_t leave_out) {
    for (;;) {
        if (!AppEditorRun(c.view, c.calendar, e)) return false;
        if (e->readOnly) return false;
        if (!c.prefs || !c.prefs->CheckConflicting || TimeFree(c, e->date, e->start, e->end, leave_out)) return true;
        const ConflictAnswer answer = DlgConflicting(c.view);
        if (answer == kConflictStore) return true;
        if (answer == kConflictCancel) return false;
    }
}

// --- repeating appointments -----------------------------------------------------

// The block's fields that hold the rule words W0-W5 of each rule kind.
using RuleField = uint16_t RepeatEditBlock::*;
struct RuleFields {
    RuleField words[AppRecord::kRuleWords];
    size_t count;
};
const RuleFields& RuleFieldsOf(uint16_t kind) {
    static const RuleFields kinds[] = {
        {{&RepeatEditBlock::dailyStep}, 1},
        {{&RepeatEditBlock::weeklyDay, &RepeatEditBlock::weeklyStep}, 2},
        {{&RepeatEditBlock::monthlyByNth, &RepeatEditBlock::monthlyDay, &RepeatEditBlock::monthlyNth,
          &RepeatEditBlock::monthlyKind, &RepeatEditBlock::monthlyStep},
         5},
        {{&RepeatEditBlock::yearlyByNth, &RepeatEditBlock::yearlyDay, &RepeatEditBlock::yearlyNth,
          &RepeatEditBlock::yearlyKind, &RepeatEditBlock::yearlyMonth, &RepeatEditBlock::yearlyStep},
         6},
    };
    return kinds[kind <= kRuleYearly ? kind : kRuleYearly];
}

RepeatEditBlock RepeatBlockOf(const uint8_t* r, const char* text, const PrefRecord* prefs) {
    RepeatEditBlock e;
    e.kind = static_cast<uint16_t>(std::min<uint32_t>(codec::get<AppRecord::RuleKind>(r), kRuleYearly));
    e.firstDate = codec::get<AppRecord::Date>(r);
    e.endDate = codec::get<AppRecord::EndDate>(r);
    e.endKind = static_cast<uint16_t>(codec::get<AppRecord::EndKind>(r));
    e.count = static_cast<uint16_t>(codec::get<AppRecord::DurationCount>(r));
    e.unit = static_cast<uint16_t>(codec::get<AppRecord::DurationUnit>(r));
    e.weekends = static_cast<uint16_t>(codec::get<AppRecord::Weekends>(r));
    const RuleFields& f = RuleFieldsOf(e.kind);
    for (size_t i = 0; i < f.count; ++i) e.*(f.words[i]) = codec::get_u16(r, AppRecord::RuleWord(i));
    e.start = codec::get_i16(r, AppRecord::Start::offset);
    e.end = codec::get_i16(r, AppRecord::End::offset);
    e.length = static_cast<int16_t>(e.start < 0 ? 0 : std::max(0, e.end - e.start));
    e.type = static_cast<uint16_t>(((codec::get<AppRecord::Flags>(r) & cvnappdb::kFlagTypeMask) >>
                                    cvnappdb::kFlagTypeShift) & 0x0F);
    e.text = text;
    e.lengthUnit = prefs && prefs->DefaultUnits ? 1 : 0;
    return e;
}

// A repeating appointment of the user from the editor's block: the rule
// of the kind chosen, keyed (user, 0, 0) by the store.
AppImage RepeatRecordOf(const RepeatEditBlock& e, const char* user) {
    const uint16_t flags = static_cast<uint16_t>(cvnappdb::kFlagConfirmed | ((e.type & 0x0F) << cvnappdb::kFlagTypeShift));
    AppImage r = AppNewRecord(e.firstDate, e.start, e.start < 0 ? static_cast<int16_t>(-1) : e.end, flags, user, user);
    codec::put<AppRecord::EndDate>(r.data(), e.endDate);
    codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemRepeating);
    codec::put<AppRecord::RuleKind>(r.data(), e.kind);
    codec::put<AppRecord::EndKind>(r.data(), e.endKind);
    codec::put<AppRecord::DurationCount>(r.data(), e.count);
    codec::put<AppRecord::DurationUnit>(r.data(), e.unit);
    codec::put<AppRecord::Weekends>(r.data(), e.weekends);
    const RuleFields& f = RuleFieldsOf(e.kind);
    for (size_t i = 0; i < f.count; ++i) codec::put_u16(r.data(), AppRecord::RuleWord(i), e.*(f.words[i]));
    return r;
}

// The new record written, then the old one removed, in one bracket; the
// new record number, 0 when the store refused.
uint32_t Replace(HAPPDB calendar, uint32_t number, AppImage& old, const AppImage& fresh, const std::string& text,
                 const std::vector<uint8_t>& members) {
    ChangeBracket bracket(calendar);
    if (!bracket.ok()) return 0;
    const uint32_t made = ItemStoreNew(calendar, fresh, text, members);
    return made && ItemRemove(calendar, number, old) ? made : 0;
}

// The start and end of a new item from a start and a duration: a start of
// a day or more carried into the following days, the end kept in the day,
// -1 for no time.
void PlaceNew(int32_t* date, int start, int duration, int16_t* out_start, int16_t* out_end) {
    if (start >= kMinutesPerDay) {
        *date += start / kMinutesPerDay;
        start %= kMinutesPerDay;
    }
    if (start < 0) {
        *out_start = *out_end = -1;
        return;
    }
    *out_start = static_cast<int16_t>(start);
    *out_end = static_cast<int16_t>(std::min(start + std::max(duration, 0), kMinutesPerDay - 1));
}

// What an operation needs of an entry's appointment, copied at once: the
// list may be refilled while a dialog runs, freeing the entry.
struct EntryItem {
    uint32_t number = 0;
    bool notOwn = true;
    AppImage record{};
    std::unique_ptr<char[]> notes;
};

bool ReadEntryItem(const ItemContext& c, HGLOBAL entry, EntryItem* item) {
    {
        LockedEntry l(entry);
        const PlannerEntryBlock* b = l.block();
        if (!b || !c.calendar || !c.block) return false;
        item->number = b->recordNumber;
        item->notOwn = b->notOwn != 0;
    }
    if (!READ_APP(c.calendar, item->record.data(), item->number)) return false;
    item->notes.reset(new char[kNotesBuffer]());
    if (codec::get<AppRecord::TextPos>(item->record.data()) &&
        !READ_APPNOTES(c.calendar, item->record.data(), item->notes.get()))
        return false;
    item->notes[kNotesBuffer - 1] = 0;
    return true;
}

// A group item whose member list asks for it tells its members.
void NotifyMembers(const AppEditBlock& e) {
    if (!AppEditIsGroup(e) || !codec::get<AppUserList::Notify>(e.members.data())) return;
    AppSendGroupNotice(e.members, TextLoad(kGroupNoticeSubject), e.text);
}

class DialogItems final : public PlannerItemOperations {
public:
    int Insert(const ItemContext& c, int32_t date, int start, int duration) override {
        return InsertWith(c, date, start, duration, "");
    }

    int InsertFor(const ItemContext& c, int32_t date, int start, int duration, const std::string& owner,
                  const std::vector<std::string>& members) override {
        return InsertWith(c, date, start, duration, "", owner.c_str(), MemberList(members));
    }

    int Paste(const ItemContext& c, int32_t date, int start, int length) override {
        if (!c.calendar || !c.block) return 0;
        const ClipContents clip = AppReadClipboard(c.view);
        if (clip.damaged) {
            ClipReportDamaged();
            return 0;
        }
        if (!clip.any) return 0;
        if (clip.appointments.empty()) return InsertWith(c, date, start, length, clip.text);
        const bool tasks = clip.format == Planner().taskFormat;
        for (const ClipItem& item : clip.appointments) {
            const uint8_t* r = item.record.data();
            if (tasks) {
                AppEditBlock e = PastedTaskBlockOf(c, item);
                if (EditUntilSettled(c, &e, 0)) StoreEdited(c, e, c.block->shownUser);
                continue;
            }
            if (codec::get<AppRecord::Kind>(r) == cvnappdb::kItemRepeating) {
                RepeatEditBlock e = RepeatBlockOf(r, item.text.c_str(), c.prefs);
                if (!RepeatEditorRun(c.view, c.calendar, &e)) continue;
                ChangeBracket bracket(c.calendar);
                if (bracket.ok()) ItemStoreNew(c.calendar, RepeatRecordOf(e, c.block->shownUser), e.text, {});
                continue;
            }
            AppEditBlock e = PastedBlockOf(c, item);
            if (EditUntilSettled(c, &e, 0)) StoreEdited(c, e, c.block->shownUser);
        }
        return 1;
    }

private:
    // What a pasted item (appointment or task: one frame) brings along
    // whatever its kind: type, text, members, owner and who set it.
    static void TakeItemsOwnParts(const ItemContext& c, const ClipItem& item, uint16_t flags, AppEditBlock* e) {
        const uint8_t* r = item.record.data();
        e->type = static_cast<uint16_t>(((flags & cvnappdb::kFlagTypeMask) >> cvnappdb::kFlagTypeShift) & 0x0F);
        e->text = item.text;
        e->members = item.list.empty() ? std::vector<uint8_t>(AppUserList::kFixed, 0) : item.list;
        e->group = AppEditIsGroup(*e) ? 1 : 0;
        e->lengthUnit = c.prefs && c.prefs->DefaultUnits ? 1 : 0;
        lstrcpynA(e->forUser, codec::get_text<AppRecord::Owner>(r).c_str(), sizeof e->forUser);
        lstrcpynA(e->setBy, codec::get_text<AppRecord::SetBy>(r).c_str(), sizeof e->setBy);
    }

    // A clipboard item as the editor shows it: its own date and times (a
    // time of 0 the working day's start, an end of 0 the default length).
    static AppEditBlock PastedBlockOf(const ItemContext& c, const ClipItem& item) {
        const uint8_t* r = item.record.data();
        AppEditBlock e;
        e.date = codec::get<AppRecord::Date>(r);
        e.start = codec::get_i16(r, AppRecord::Start::offset);
        e.end = codec::get_i16(r, AppRecord::End::offset);
        if (e.start == 0 && c.prefs) e.start = c.prefs->WorkDayStart;
        if (e.end == 0) e.end = static_cast<int16_t>(std::min(e.start + (c.prefs ? c.prefs->DefaultDuration : 60), kMinutesPerDay - 1));
        e.length = static_cast<int16_t>(e.start < 0 ? 0 : std::max(0, e.end - e.start));
        const uint16_t flags = codec::get<AppRecord::Flags>(r);
        e.alarm = (flags & cvnappdb::kFlagAlarm) ? 1 : 0;
        e.lead = codec::get_i16(r, AppRecord::AlarmLead::offset);
        e.confirmed = (flags & cvnappdb::kFlagConfirmed) ? 1 : 0;
        TakeItemsOwnParts(c, item, flags, &e);
        return e;
    }

    // A clipboard task as an appointment: on its commencement date (its
    // completion date without one) at the working day's start for the
    // default length, without alarm.
    static AppEditBlock PastedTaskBlockOf(const ItemContext& c, const ClipItem& item) {
        const uint8_t* r = item.record.data();
        AppEditBlock e;
        const uint32_t commence = codec::get<TaskRecord::Commence>(r);
        e.date = commence ? commence : codec::get<TaskRecord::Due>(r);
        int32_t day = static_cast<int32_t>(e.date);
        PlaceNew(&day, c.prefs ? c.prefs->WorkDayStart : 540, c.prefs ? c.prefs->DefaultDuration : 60, &e.start, &e.end);
        e.date = static_cast<uint32_t>(day);
        e.length = static_cast<int16_t>(e.end - e.start);
        const uint16_t flags = codec::get<TaskRecord::Flags>(r);
        e.confirmed = (flags & cvnappdb::kFlagTentative) ? 0 : 1;
        TakeItemsOwnParts(c, item, flags, &e);
        return e;
    }

    // A new appointment of the shown user from the editor's block, its
    // members told when the list asks for it.
    static int StoreEdited(const ItemContext& c, const AppEditBlock& e, const char* owner) {
        AppImage r = AppNewRecord(e.date, e.start, e.end, 0, owner, e.setBy);
        PutEdited(e, r.data());
        {
            ChangeBracket bracket(c.calendar);
            if (!bracket.ok() || !ItemStoreNew(c.calendar, r, e.text, e.members)) return 0;
        }
        NotifyMembers(e);
        return 1;
    }

    // An AppUserList of the names; empty for none.
    static std::vector<uint8_t> MemberList(const std::vector<std::string>& names) {
        if (names.empty() || names.size() > AppUserList::kMaxMembers) return {};
        std::vector<uint8_t> list(AppUserList::SizeFor(static_cast<uint32_t>(names.size())), 0);
        codec::put<AppUserList::Count>(list.data(), static_cast<uint16_t>(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            codec::put_text(list.data(), AppUserList::NameAt(static_cast<uint32_t>(i)), 9, names[i]);
        return list;
    }

    static int InsertWith(const ItemContext& c, int32_t date, int start, int duration, const std::string& text,
                          const char* owner = nullptr, const std::vector<uint8_t>& members = {}) {
        if (!c.calendar || !c.block) return 0;
        if (!owner) owner = c.block->shownUser;
        AppEditBlock e;
        e.text = text;
        // The given members or none; the list tells them as GroupMail says.
        e.members = members.empty() ? std::vector<uint8_t>(AppUserList::kFixed, 0) : members;
        e.group = members.empty() ? 0 : 1;
        if (c.prefs) codec::put<AppUserList::Notify>(e.members.data(), c.prefs->GroupMail ? 1u : 0u);
        PlaceNew(&date, start, duration, &e.start, &e.end);
        e.date = static_cast<uint32_t>(date);
        e.length = static_cast<int16_t>(e.start < 0 ? 0 : e.end - e.start);
        if (c.prefs) {
            e.alarm = c.prefs->AlarmNew ? 1 : 0;
            e.lead = c.prefs->AlarmLead;
            e.lengthUnit = c.prefs->DefaultUnits ? 1 : 0;
        }
        lstrcpynA(e.forUser, owner, sizeof e.forUser);
        lstrcpynA(e.setBy, c.block->signedInUser, sizeof e.setBy);
        if (!EditUntilSettled(c, &e, 0)) return 0;
        return StoreEdited(c, e, owner);
    }

public:

    int InsertRepeating(const ItemContext& c, int32_t date, int start, int duration) override {
        if (!c.calendar || !c.block) return 0;
        RepeatEditBlock e;
        PlaceNew(&date, start, duration, &e.start, &e.end);
        e.firstDate = static_cast<uint32_t>(date);
        e.length = static_cast<int16_t>(e.start < 0 ? 0 : e.end - e.start);
        e.lengthUnit = c.prefs && c.prefs->DefaultUnits ? 1 : 0;
        if (!RepeatEditorRun(c.view, c.calendar, &e)) return 0;
        ChangeBracket bracket(c.calendar);
        return bracket.ok() && ItemStoreNew(c.calendar, RepeatRecordOf(e, c.block->shownUser), e.text, {}) ? 1 : 0;
    }

    int Edit(const ItemContext& c, HGLOBAL entry, bool locked) override {
        EntryItem item;
        if (!ReadEntryItem(c, entry, &item)) return 0;
        const uint32_t number = item.number;
        const bool notOwn = item.notOwn;
        AppImage& old = item.record;
        const char* notes = item.notes.get();
        if (codec::get<AppRecord::Kind>(old.data()) == cvnappdb::kItemRepeating)
            return EditRepeating(c, number, old, notes, locked || notOwn);

        AppEditBlock e;
        e.date = codec::get<AppRecord::Date>(old.data());
        e.start = codec::get_i16(old.data(), AppRecord::Start::offset);
        e.end = codec::get_i16(old.data(), AppRecord::End::offset);
        e.length = static_cast<int16_t>(e.start < 0 ? 0 : std::max(0, e.end - e.start));
        const uint16_t flags = codec::get<AppRecord::Flags>(old.data());
        e.alarm = (flags & cvnappdb::kFlagAlarm) ? 1 : 0;
        e.lead = codec::get_i16(old.data(), AppRecord::AlarmLead::offset);
        e.text = notes;
        e.type = static_cast<uint16_t>(((flags & cvnappdb::kFlagTypeMask) >> cvnappdb::kFlagTypeShift) & 0x0F);
        e.confirmed = (flags & cvnappdb::kFlagTentative) ? 0 : 1;
        e.flags = flags;
        LinkBlock link{};
        const bool linked =
            (flags & cvnappdb::kFlagLinked) && ItemFindLink(Planner().linkStore, kLinkedAppointment, number, &link);
        // Without a link store the mark stays as it was.
        e.linked = linked || ((flags & cvnappdb::kFlagLinked) && !Planner().linkStore) ? 1 : 0;
        if (linked) e.link = link;
        e.lengthUnit = c.prefs && c.prefs->DefaultUnits ? 1 : 0;
        e.members = ItemMembers(c.calendar, old);
        e.group = AppEditIsGroup(e) ? 1 : 0;
        e.readOnly = locked || notOwn ? 1 : 0;
        lstrcpynA(e.forUser, codec::get_text<AppRecord::Owner>(old.data()).c_str(), sizeof e.forUser);
        lstrcpynA(e.setBy, codec::get_text<AppRecord::SetBy>(old.data()).c_str(), sizeof e.setBy);
        if (!EditUntilSettled(c, &e, number)) return 0;

        AppImage fresh = old;
        PutEdited(e, fresh.data());
        // A group item whose members were all taken away is the shown
        // user's own again.
        if (!AppEditIsGroup(e) && codec::get_text<AppRecord::Owner>(fresh.data()) == cvnappdb::kGroupOwner)
            codec::put_text<AppRecord::Owner>(fresh.data(), c.block->shownUser);
        const uint32_t made = Replace(c.calendar, number, old, fresh, e.text, e.members);
        if (!made) return 0;
        if (linked)
            ItemRelink(Planner().linkStore, kLinkedAppointment, link,
                       {made, c.block->shownUser, e.date, e.date, e.start, &e.text});
        NotifyMembers(e);
        return 1;
    }

    // The new appointment is written before the old one is removed or
    // marked, in one bracket; nonzero once the new one stands.
    int Reschedule(const ItemContext& c, HGLOBAL entry) override {
        EntryItem item;
        if (!ReadEntryItem(c, entry, &item)) return 0;
        uint8_t* old = item.record.data();
        // A repeating appointment moves only as a whole, in its editor.
        if (item.notOwn || codec::get<AppRecord::Kind>(old) == cvnappdb::kItemRepeating) return Refuse();
        const int16_t start = codec::get_i16(old, AppRecord::Start::offset);
        const int16_t end = codec::get_i16(old, AppRecord::End::offset);
        RescheduleBlock r;
        r.date = codec::get<AppRecord::Date>(old);
        r.time = start;
        r.leaveReminder = c.prefs && c.prefs->RescheduleRemind ? 1 : 0;
        if (!RescheduleDialog(c.view, &r)) return 0;
        if (!r.date) return Refuse();  // the date field left empty

        AppImage fresh = item.record;
        int32_t date = static_cast<int32_t>(r.date);
        int16_t newStart = -1, newEnd = -1;
        PlaceNew(&date, r.time, start < 0 ? 0 : std::max(0, end - start), &newStart, &newEnd);
        codec::put<AppRecord::Date>(fresh.data(), static_cast<uint32_t>(date));
        codec::put<AppRecord::EndDate>(fresh.data(), static_cast<uint32_t>(date));
        codec::put_i16(fresh.data(), AppRecord::Start::offset, newStart);
        codec::put_i16(fresh.data(), AppRecord::End::offset, newEnd);
        const uint16_t flags = codec::get<AppRecord::Flags>(old);
        codec::put<AppRecord::Flags>(fresh.data(), static_cast<uint16_t>(flags & ~cvnappdb::kFlagRescheduled));

        const std::vector<uint8_t> members = ItemMembers(c.calendar, item.record);
        return Move(c, item, fresh, members, cvnappdb::kFlagRescheduled, r.leaveReminder != 0) ? 1 : 0;
    }

    // A group appointment delegated becomes the new owner's alone (no
    // members given).
    int Delegate(const ItemContext& c, HGLOBAL entry) override {
        EntryItem item;
        if (!ReadEntryItem(c, entry, &item)) return 0;
        if (item.notOwn) return Refuse();
        DelegateBlock d;
        d.owner = c.block->shownUser;
        d.notify = c.prefs && c.prefs->DelegateMail ? 1 : 0;
        d.leaveReminder = c.prefs && c.prefs->DelegateRemind ? 1 : 0;
        if (!DelegateDialog(c.view, &d) || d.to.empty()) return 0;
        AppImage fresh = item.record;
        codec::put_text<AppRecord::Owner>(fresh.data(), d.to.c_str());
        codec::put_text<AppRecord::SetBy>(fresh.data(), c.block->signedInUser);
        const uint16_t flags = codec::get<AppRecord::Flags>(fresh.data());
        codec::put<AppRecord::Flags>(fresh.data(), static_cast<uint16_t>(flags & ~cvnappdb::kFlagDelegated));
        if (!Move(c, item, fresh, {}, cvnappdb::kFlagDelegated, d.leaveReminder != 0)) return 0;
        if (d.notify) AppSendNotice(d.to, TextLoad(kDelegatedSubject), AppItemText({fresh, item.notes.get(), {}}));
        return 1;
    }

    int DeleteRange(const ItemContext& c, int32_t from, int32_t to) override {
        if (!c.calendar || !c.block) return 0;
        DateRangeBlock r{0, static_cast<uint32_t>(std::max(from, 0)), static_cast<uint32_t>(std::max(to, 0))};
        if (!AppRangeDialog(c.view, "APPOINTRANGE", &r)) return 0;
        if (r.to < r.from) {
            FrameReportError(kToBeforeFrom);
            return 0;
        }
        const std::vector<RangeItem> items = AppRangeItems(c.calendar, c.block->shownUser, static_cast<int32_t>(r.from),
                                                           static_cast<int32_t>(r.to));
        ItemStatusWindow status(c.view, kDeletingAppointments);
        const uint64_t days = uint64_t{r.to} - r.from + 1;
        int removed = 0;
        for (const RangeItem& item : items) {
            if (!status.KeepOn(static_cast<int>((item.date - r.from) * 100 / days))) break;
            ChangeBracket bracket(c.calendar);
            AppImage record{};
            if (bracket.ok() && READ_APP(c.calendar, record.data(), item.recordNumber) &&
                ItemRemove(c.calendar, item.recordNumber, record))
                ++removed;
        }
        return removed ? 1 : 0;
    }

    uint32_t SearchText(const ItemContext& c) override {
        if (!c.calendar || !c.block || !c.prefs) return 0;
        FoundItem found;
        if (AppSearchDescriptionDialog(c.view, c.calendar, *c.prefs, c.block->viewKind, c.block->shownUser,
                                       static_cast<uint32_t>(c.block->shownDate), &found) != 1)
            return 0;
        c.block->shownDate = static_cast<int32_t>(found.date);
        return found.recordNumber;
    }

    int FindFree(const ItemContext& c) override {
        if (!c.calendar || !c.block || !c.prefs) return 0;
        FreeTimeTaken taken;
        if (!AppFindFreeTimeDialog(c.view, c.calendar, *c.prefs, c.block->viewKind, c.block->shownUser,
                                   static_cast<uint32_t>(c.block->shownDate), &taken))
            return 0;
        c.block->shownDate = static_cast<int32_t>(taken.slot.day);
        return Insert(c, c.block->shownDate, taken.slot.minute, taken.minutes);
    }

    // The alarm list loses the appointment when its alarm goes off and
    // gets it (at its new lead) while it is on.
    int Alarm(const ItemContext& c, HGLOBAL entry) override {
        AppImage record{};
        uint32_t number = 0;
        {
            LockedEntry l(entry);
            const PlannerEntryBlock* b = l.block();
            if (!b || !c.calendar) return 0;
            if (b->notOwn) return Refuse();
            number = b->recordNumber;
        }
        if (!READ_APP(c.calendar, record.data(), number)) return 0;
        const uint16_t flags = codec::get<AppRecord::Flags>(record.data());
        AlarmBlock a;
        a.alarm = (flags & cvnappdb::kFlagAlarm) ? 1 : 0;
        a.lead = static_cast<uint16_t>(std::max<int16_t>(codec::get_i16(record.data(), AppRecord::AlarmLead::offset), 0));
        if (!AlarmDialog(c.view, &a)) return 0;
        ChangeBracket bracket(c.calendar);
        if (!bracket.ok()) return 0;
        if ((flags & cvnappdb::kFlagAlarm) && !a.alarm) DEL_APPALARM(c.calendar, record.data(), number);
        const uint16_t alarm = a.alarm ? cvnappdb::kFlagAlarm : 0;
        codec::put<AppRecord::Flags>(record.data(), static_cast<uint16_t>((flags & ~cvnappdb::kFlagAlarm) | alarm));
        codec::put_i16(record.data(), AppRecord::AlarmLead::offset, static_cast<int16_t>(std::min<int>(a.lead, INT16_MAX)));
        if (!WRITE_APP(c.calendar, record.data(), number)) return 0;
        if (a.alarm) ADD_APPALARM(c.calendar, record.data(), number);
        return 1;
    }

    int Delete(const ItemContext& c, HGLOBAL entry) override { return PlannerStoreItems().Delete(c, entry); }
    int ChangeTime(const ItemContext& c, HGLOBAL entry, int32_t first) override {
        return PlannerStoreItems().ChangeTime(c, entry, first);
    }
    int DragMove(const ItemContext& c, HGLOBAL entry, int32_t first) override {
        return PlannerStoreItems().DragMove(c, entry, first);
    }
    int DragCopy(const ItemContext& c, HGLOBAL entry, int32_t first) override {
        return PlannerStoreItems().DragCopy(c, entry, first);
    }

private:
    static int Refuse() {
        MessageBeep(MB_ICONEXCLAMATION);
        return 0;
    }

    // The moved item written anew, then the old one marked with `mark`
    // when it stays as a reminder, else removed, in one bracket; true once
    // the new one stands.
    static bool Move(const ItemContext& c, EntryItem& item, const AppImage& fresh, const std::vector<uint8_t>& members,
                     uint16_t mark, bool reminder) {
        ChangeBracket bracket(c.calendar);
        if (!bracket.ok() || !ItemStoreNew(c.calendar, fresh, item.notes.get(), members)) return false;
        uint8_t* old = item.record.data();
        bool done = false;
        if (reminder) {
            codec::put<AppRecord::Flags>(old, static_cast<uint16_t>(codec::get<AppRecord::Flags>(old) | mark));
            done = WRITE_APP(c.calendar, old, item.number) != 0;
        } else {
            done = ItemRemove(c.calendar, item.number, item.record);
        }
        // A step that failed drops the whole change: the old one stays as it was.
        return bracket.End() && done;
    }

    // The repeating editor has no read-only form: a repeating appointment
    // set by another user is refused with a beep.
    static int EditRepeating(const ItemContext& c, uint32_t number, AppImage& old, const char* text, bool locked) {
        if (locked) return Refuse();
        RepeatEditBlock e = RepeatBlockOf(old.data(), text, c.prefs);
        if (!RepeatEditorRun(c.view, c.calendar, &e)) return 0;
        return Replace(c.calendar, number, old, RepeatRecordOf(e, c.block->shownUser), e.text, {}) ? 1 : 0;
    }
};

}  // namespace

PlannerItemOperations& PlannerDialogItems() {
    static DialogItems items;  // stateless
    return items;
}

}  // namespace timemgr
