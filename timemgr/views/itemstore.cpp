// The item operations the grids carry out on the store themselves: a
// changed time, a drop moved or copied, a deletion. Inserting and editing
// need the item editors and are refused until they are set (itemops.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "timemgr/items/records.h"
#include "timemgr/views/changebracket.h"
#include "timemgr/views/itemops.h"
#include "timemgr/views/itemrecords.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

// Carries out changes to stored appointments: copying, moving, retiming, flagging and deleting. A
// drop reads the record from its source calendar, writes the copy through ItemStoreNew and, for a
// move, takes the original away with ItemRemove, which Delete uses too. A group item is an owner
// marker, a member list and one key per member, so both functions handle these together with the
// record. ItemStoreNew and ItemRemove open no ChangeBracket themselves; Drop and Delete open one
// around them.
constexpr size_t kNotesBuffer = 30000;

bool SameName(const std::string& a, const char* b) {
    return cvnappdb::CompareNames(a.c_str(), a.size() + 1, b, cvnappdb::kNameSize) == 0;
}

// Removes the keys of a group appointment's members.
bool RemoveMemberKeys(HAPPDB calendar, uint32_t number, const AppImage& record) {
    // A size of 0 means there is no list and so no keys to remove, which counts as success. A list
    // that has a size but cannot be read is a failure, so that ItemRemove stops before it deletes
    // the list these names come from.
    if (!SIZE_APPUSERLIST(calendar, record.data())) return true;
    const std::vector<uint8_t> list = ItemMembers(calendar, record);
    if (list.empty()) return false;
    const uint32_t count = codec::get<AppUserList::Count>(list.data());
    for (uint32_t i = 0; i < count; ++i) {
        // A key is described by a whole record image, so each member's name is put over the group
        // owner in a fresh copy and the caller's record keeps its marker.
        AppImage key = record;
        codec::put_text<AppRecord::Owner>(key.data(), codec::get_text(list.data(), AppUserList::NameAt(i), 9));
        if (!DEL_APPINDEXES(calendar, key.data(), number)) return false;
    }
    return true;
}

// A dropped appointment into `calendar` at its block's place, for the
// shown user; a group item stays the group's with a key per member, and a
// repeating one keeps its rule and the end of its repeats, starting on the
// day dropped on (the store keys it (owner, 0, 0)). Moved, it is removed
// from where it came from once the copy stands, in the same bracket when
// both are one calendar.
int Drop(const ItemContext& c, HGLOBAL entry, int32_t first, bool move) {
    LockedEntry e(entry);
    const PlannerEntryBlock* b = e.block();
    // Two calendars take part: b->calendar is where the entry comes from, c.calendar where it is
    // dropped. They may be the same one.
    if (!b || !c.calendar || !c.block || !b->calendar) return 0;
    AppImage record{};
    if (!READ_APP(b->calendar, record.data(), b->recordNumber)) return 0;
    // The trailing () zeroes the buffer, so an appointment without a text hands an empty string to
    // ItemStoreNew.
    std::unique_ptr<char[]> notes(new char[kNotesBuffer]());
    // A nonzero TextPos marks a stored text. If it cannot be read the drop ends here; going on
    // would store a copy without its text, and a move would then delete the original.
    if (codec::get<AppRecord::TextPos>(record.data()) && !READ_APPNOTES(b->calendar, record.data(), notes.get()))
        return 0;
    const bool group = codec::get_text<AppRecord::Owner>(record.data()) == cvnappdb::kGroupOwner;
    const std::vector<uint8_t> members = group ? ItemMembers(b->calendar, record) : std::vector<uint8_t>{};
    if (group && members.empty()) return 0;  // its members cannot be read: it stays whole where it is
    // Only the copy gets the new place. The record stays as it was read because ItemRemove needs
    // the original's owner, list position and text position.
    AppImage copy = record;
    // The day is an offset from the view's first date: first 40000 with dayIndex 3 gives 40003.
    const uint32_t day = static_cast<uint32_t>(first + b->dayIndex);
    codec::put<AppRecord::Date>(copy.data(), day);
    if (codec::get<AppRecord::Kind>(record.data()) != cvnappdb::kItemRepeating)
        codec::put<AppRecord::EndDate>(copy.data(), day);
    codec::put_i16(copy.data(), AppRecord::Start::offset, b->start);
    codec::put_i16(copy.data(), AppRecord::End::offset, b->end);
    // A single item becomes the shown user's, both as owner and as setter, whoever had it before.
    // A group item keeps both fields.
    if (!group) {
        codec::put_text<AppRecord::Owner>(copy.data(), c.block->shownUser);
        codec::put_text<AppRecord::SetBy>(copy.data(), c.block->shownUser);
    }
    const bool same = b->calendar == c.calendar;
    {
        ChangeBracket bracket(c.calendar);
        if (!bracket.ok() || !ItemStoreNew(c.calendar, copy, notes.get(), members)) return 0;
        if (move && same) return ItemRemove(c.calendar, b->recordNumber, record) ? 1 : 0;
    }
    // Only a copy or a move between two calendars gets this far. The first bracket has closed with
    // its scope, so the two brackets are never open together.
    if (move) {
        ChangeBracket bracket(b->calendar);
        if (!bracket.ok() || !ItemRemove(b->calendar, b->recordNumber, record)) return 0;
    }
    return 1;
}

// What is not overridden here keeps the base class's behaviour: the refusals of itemops.cpp, and
// Mark, which works on the store itself.
class StoreItems final : public PlannerItemOperations {
public:
    int Insert(const ItemContext&, int32_t, int, int) override { return Refuse(); }
    int Edit(const ItemContext&, HGLOBAL, bool) override { return Refuse(); }

    int Delete(const ItemContext& c, HGLOBAL entry) override {
        LockedEntry e(entry);
        const PlannerEntryBlock* b = e.block();
        if (!b || !c.calendar || !c.block) return 0;
        // A lock holds also for commands from macros and execute strings.
        if (b->notOwn) return Refuse();
        AppImage record{};
        if (!READ_APP(c.calendar, record.data(), b->recordNumber)) return 0;
        // A group item's owner field holds the group marker and not a user's name, so it needs its
        // own test beside the comparison with the shown user.
        const std::string owner = codec::get_text<AppRecord::Owner>(record.data());
        if (!SameName(owner, c.block->shownUser) && owner != cvnappdb::kGroupOwner) return 1;  // not the shown user's
        ChangeBracket bracket(c.calendar);
        if (!bracket.ok()) return 0;
        return ItemRemove(c.calendar, b->recordNumber, record) ? 1 : 0;
    }

    int ChangeTime(const ItemContext& c, HGLOBAL entry, int32_t first) override {
        LockedEntry e(entry);
        const PlannerEntryBlock* b = e.block();
        // A locked or immovable entry is turned down without a beep, unlike in Delete.
        if (!b || !c.calendar || b->notOwn || !b->movable) return 0;
        // Only dates and minutes are passed, so the record need not be read first and its other
        // fields are not touched here. Both dates are the same day: first 40000 with dayIndex 2
        // puts 40002 in each.
        uint8_t time[cvnappdb::AppTimeBlock::kSize] = {};
        const uint32_t day = static_cast<uint32_t>(first + b->dayIndex);
        codec::put<cvnappdb::AppTimeBlock::Date>(time, day);
        codec::put_i16(time, cvnappdb::AppTimeBlock::Start::offset, b->start);
        codec::put<cvnappdb::AppTimeBlock::EndDate>(time, day);
        codec::put_i16(time, cvnappdb::AppTimeBlock::End::offset, b->end);
        return CHG_APP(c.calendar, time, b->recordNumber) ? 1 : 0;
    }

    int DragMove(const ItemContext& c, HGLOBAL entry, int32_t first) override { return Drop(c, entry, first, true); }
    int DragCopy(const ItemContext& c, HGLOBAL entry, int32_t first) override { return Drop(c, entry, first, false); }

private:
    static int Refuse() {
        MessageBeep(MB_ICONEXCLAMATION);
        return 0;
    }
};

}  // namespace

std::vector<uint8_t> ItemMembers(HAPPDB calendar, const AppImage& record) {
    const uint32_t size = SIZE_APPUSERLIST(calendar, record.data());
    // The size comes from the store, so it is bounded before a buffer of that size is made. A
    // missing list, size 0, falls below kFixed and ends here too.
    if (size < AppUserList::kFixed || size > AppUserList::kMaxSize) return {};
    std::vector<uint8_t> list(size);
    if (!READ_APPUSERLIST(calendar, record.data(), list.data(), size)) return {};
    // The count must fit the bytes read, since RemoveMemberKeys walks the names up to it without a
    // check of its own.
    if (AppUserList::SizeFor(codec::get<AppUserList::Count>(list.data())) > size) return {};
    return list;
}

bool ItemRemove(HAPPDB calendar, uint32_t number, AppImage& record) {
    const std::string owner = codec::get_text<AppRecord::Owner>(record.data());
    const bool group = owner == cvnappdb::kGroupOwner;
    // The member keys go first because their names are read from the list, which the next step
    // deletes. The record goes last, as its fields lead to the list and the text.
    if (group && !RemoveMemberKeys(calendar, number, record)) return false;
    if (codec::get<AppRecord::ListPos>(record.data()) && !DEL_APPUSERLIST(calendar, record.data())) return false;
    if (codec::get<AppRecord::TextPos>(record.data()) && !DEL_APPNOTES(calendar, record.data())) return false;
    // The last argument mirrors ADD_APP in ItemStoreNew: 0 for a group item, whose keys are
    // handled member by member, 1 for any other.
    return DEL_APP(calendar, number, group ? 0 : 1) != 0;
}

uint32_t ItemStoreNew(HAPPDB calendar, AppImage r, const std::string& text, const std::vector<uint8_t>& members) {
    // Bytes too short for the list's fixed part count as no members, which gives a single item.
    const uint32_t count = members.size() >= AppUserList::kFixed ? codec::get<AppUserList::Count>(members.data()) : 0;
    if (count && AppUserList::SizeFor(count) > members.size()) return 0;
    const bool repeating = codec::get<AppRecord::Kind>(r.data()) == cvnappdb::kItemRepeating;
    const bool group = count > 0 && !repeating;
    if (group) {
        codec::put_text<AppRecord::Owner>(r.data(), cvnappdb::kGroupOwner);
        codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
    } else if (!repeating) {
        codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemPlain);
    }
    // A dropped copy still carries the original's positions. They are cleared so that the two
    // records do not share a text or list, which ItemRemove would delete for both.
    codec::put<AppRecord::TextPos>(r.data(), 0);
    codec::put<AppRecord::ListPos>(r.data(), 0);
    codec::put<AppRecord::Stored>(r.data(), 0);
    AppNewId(r.data());
    if (!WRITE_APPNOTES(calendar, r.data(), text.c_str())) return 0;
    const uint32_t number = ADD_APP(calendar, r.data(), group ? 0 : 1);
    if (!number || !group) return number;
    const uint32_t size = static_cast<uint32_t>(AppUserList::SizeFor(count));
    // The record was added before its list was written, so it is written once more to bring the
    // store in line with r after that step.
    if (!WRITE_APPUSERLIST(calendar, r.data(), members.data(), size) || !WRITE_APP(calendar, r.data(), number)) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Each member gets a key under the member's own name, all leading to the same record
        // number: three members make three keys and one record.
        AppImage key = r;
        codec::put_text<AppRecord::Owner>(key.data(), codec::get_text(members.data(), AppUserList::NameAt(i), 9));
        if (!ADD_APPINDEXES(calendar, key.data(), number)) return 0;
    }
    return number;
}

int PlannerItemOperations::Mark(const ItemContext& c, HGLOBAL entry, uint16_t flag) {
    LockedEntry e(entry);
    const PlannerEntryBlock* b = e.block();
    if (!b || !c.calendar || b->notOwn) return 0;
    AppImage record{};
    if (!READ_APP(c.calendar, record.data(), b->recordNumber)) return 0;
    // The flag is added to those already set, so 1 marked on a record holding 4 gives 5. Nothing
    // is cleared this way.
    codec::put<AppRecord::Flags>(record.data(), codec::get<AppRecord::Flags>(record.data()) | flag);
    return WRITE_APP(c.calendar, record.data(), b->recordNumber) ? 1 : 0;
}

PlannerItemOperations& PlannerStoreItems() {
    static StoreItems items;  // stateless
    return items;
}

}  // namespace timemgr
