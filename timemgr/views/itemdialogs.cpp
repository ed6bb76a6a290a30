// The item operations through the item editors (itemops.h): Insert runs
// the appointment editor on a new appointment and stores it on OK; Edit
// runs it on the entry's appointment and, on OK, writes the changed one
// anew before removing the old one, inside one bracket of changes, so that
// a failed write loses nothing. Cancel stores nothing. Changed times,
// drops and deletions are the grids' own store operations.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "timemgr/items/editors_win.h"
#include "timemgr/items/records.h"
#include "timemgr/views/changebracket.h"
#include "timemgr/views/itemops.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr size_t kNotesBuffer = 30000;

uint16_t FlagsOf(const AppEditBlock& e, uint16_t kept) {
    uint16_t flags = static_cast<uint16_t>(kept & ~(cvnappdb::kFlagAlarm | cvnappdb::kFlagConfirmed |
                                                    cvnappdb::kFlagTypeMask));
    if (e.alarm) flags |= cvnappdb::kFlagAlarm;
    if (e.confirmed) flags |= cvnappdb::kFlagConfirmed;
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

// A new appointment from the block: a group item with a key per member
// when the block holds members.
bool AddNew(HAPPDB calendar, const AppEditBlock& e, const std::string& owner, const std::string& setBy) {
    const bool group = !e.members.empty();
    AppImage r = AppNewRecord(e.date, e.start, e.end, 0, group ? std::string(cvnappdb::kGroupOwner) : owner, setBy);
    PutEdited(e, r.data());
    AppNewId(r.data());
    if (group) codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
    ChangeBracket bracket(calendar);
    if (!bracket.ok() || !WRITE_APPNOTES(calendar, r.data(), e.text.c_str())) return false;
    const uint32_t number = ADD_APP(calendar, r.data(), group ? 0 : 1);
    if (!number) return false;
    if (!group) return true;
    std::vector<uint8_t> list = e.members;
    if (list.size() < AppUserList::SizeFor(0)) return false;
    const uint32_t count = codec::get<AppUserList::Count>(list.data());
    if (AppUserList::SizeFor(count) > list.size()) return false;
    if (!WRITE_APPUSERLIST(calendar, r.data(), list.data(), static_cast<uint32_t>(list.size()))) return false;
    if (!WRITE_APP(calendar, r.data(), number)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        AppImage key = r;
        codec::put_text<AppRecord::Owner>(key.data(), codec::get_text(list.data(), AppUserList::NameAt(i), 9));
        if (!ADD_APPINDEXES(calendar, key.data(), number)) return false;
    }
    return true;
}

class DialogItems final : public PlannerItemOperations {
public:
    int Insert(const ItemContext& c, int32_t date, int start, int duration) override {
        if (!c.calendar || !c.block) return 0;
        AppEditBlock e;
        if (start >= kMinutesPerDay) {  // carried into the following days
            date += start / kMinutesPerDay;
            start %= kMinutesPerDay;
        }
        e.date = static_cast<uint32_t>(date);
        if (start < 0) {
            e.start = e.end = -1;
            e.length = 0;
        } else {
            e.start = static_cast<int16_t>(start);
            e.end = static_cast<int16_t>(std::min(start + std::max(duration, 0), kMinutesPerDay - 1));
            e.length = static_cast<int16_t>(e.end - e.start);
        }
        if (c.prefs) {
            e.alarm = c.prefs->AlarmNew ? 1 : 0;
            e.lead = c.prefs->AlarmLead;
            e.lengthUnit = c.prefs->DefaultUnits ? 1 : 0;
        }
        lstrcpynA(e.forUser, c.block->shownUser, sizeof e.forUser);
        lstrcpynA(e.setBy, c.block->signedInUser, sizeof e.setBy);
        if (!AppEditorRun(c.view, c.calendar, &e)) return 0;
        return AddNew(c.calendar, e, c.block->shownUser, c.block->signedInUser) ? 1 : 0;
    }

    int Edit(const ItemContext& c, HGLOBAL entry, bool locked) override {
        // The list may be refilled while the editor runs, freeing the
        // entry: what is needed of it is copied first.
        uint32_t number = 0;
        bool notOwn = true;
        {
            LockedEntry l(entry);
            const PlannerEntryBlock* b = l.block();
            if (!b || !c.calendar || !c.block) return 0;
            number = b->recordNumber;
            notOwn = b->notOwn != 0;
        }
        AppImage old{};
        if (!READ_APP(c.calendar, old.data(), number)) return 0;
        const uint16_t kind = codec::get<AppRecord::Kind>(old.data());
        if (kind == cvnappdb::kItemRepeating) {  // its rule's editor is not wired to the planner
            MessageBeep(MB_ICONEXCLAMATION);
            return 0;
        }
        std::unique_ptr<char[]> notes(new char[kNotesBuffer]());
        if (codec::get<AppRecord::TextPos>(old.data()) && !READ_APPNOTES(c.calendar, old.data(), notes.get()))
            return 0;
        AppEditBlock e;
        e.date = codec::get<AppRecord::Date>(old.data());
        e.start = codec::get_i16(old.data(), AppRecord::Start::offset);
        e.end = codec::get_i16(old.data(), AppRecord::End::offset);
        e.length = static_cast<int16_t>(e.start < 0 ? 0 : std::max(0, e.end - e.start));
        const uint16_t flags = codec::get<AppRecord::Flags>(old.data());
        e.alarm = (flags & cvnappdb::kFlagAlarm) ? 1 : 0;
        e.lead = codec::get_i16(old.data(), AppRecord::AlarmLead::offset);
        e.text = notes.get();
        e.type = static_cast<uint16_t>(((flags & cvnappdb::kFlagTypeMask) >> cvnappdb::kFlagTypeShift) & 0x0F);
        e.confirmed = (flags & cvnappdb::kFlagConfirmed) ? 1 : 0;
        e.flags = flags;
        e.linked = (flags & cvnappdb::kFlagLinked) ? 1 : 0;
        e.lengthUnit = c.prefs && c.prefs->DefaultUnits ? 1 : 0;
        // Group items are changed through their members' own calendars.
        const bool group = kind == cvnappdb::kItemGroup;
        e.readOnly = locked || notOwn || group ? 1 : 0;
        lstrcpynA(e.forUser, codec::get_text<AppRecord::Owner>(old.data()).c_str(), sizeof e.forUser);
        lstrcpynA(e.setBy, codec::get_text<AppRecord::SetBy>(old.data()).c_str(), sizeof e.setBy);
        if (!AppEditorRun(c.view, c.calendar, &e) || e.readOnly) return 0;

        AppImage fresh = old;
        PutEdited(e, fresh.data());
        codec::put<AppRecord::TextPos>(fresh.data(), 0);
        codec::put<AppRecord::ListPos>(fresh.data(), 0);
        codec::put<AppRecord::Stored>(fresh.data(), 0);
        AppNewId(fresh.data());
        ChangeBracket bracket(c.calendar);
        if (!bracket.ok() || !WRITE_APPNOTES(c.calendar, fresh.data(), e.text.c_str())) return 0;
        if (!ADD_APP(c.calendar, fresh.data(), 1)) return 0;
        if (codec::get<AppRecord::TextPos>(old.data()) && !DEL_APPNOTES(c.calendar, old.data())) return 0;
        return DEL_APP(c.calendar, number, 1) ? 1 : 0;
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
};

}  // namespace

PlannerItemOperations& PlannerDialogItems() {
    static DialogItems items;  // stateless
    return items;
}

}  // namespace timemgr
