// The planner fill (fill.h).
#include "timemgr/items/fill.h"

#include <array>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/cvntools.h"
#include "timemgr/items/records.h"
#include "timemgr/items/repeat.h"
#include "timemgr/items/walk.h"

namespace timemgr {

namespace {

using cvnappdb::AppIndexKey;
using cvnappdb::AppTypeRecord;
using Key = WalkKey;

// Reads a user's items for a span of days and sends those the view shows to a planner list, one
// AppListEntry at a time. AppFillListTo also resets and sets up the list, while AppFillBusyTo just
// adds; both go through FillItems, which walks the dated items and then, if the view wants them,
// the repeating ones. One Fill serves both walks and holds what they share: the type records read,
// the half days taken and a single text buffer. As dated items go first, they win a half day over
// repeating ones.
constexpr uint8_t kWeeklySwitch = 0x01;

// The five switches of a view: cancelled, complete, incomplete, group,
// repeating; and the planner switch its types must have.
struct ViewFilter {
    int16_t cancelled, complete, incomplete, group, repeating;
    // Tested against the planner switches of the item's type, after TypeShown has folded the
    // weekly switch into bit 8.
    uint8_t mask;
};

ViewFilter FilterOf(const PrefRecord& p, int view) {
    switch (view) {
    case kFillWeek:
        return {p.WeekViewCancelled, p.WeekViewComplete, p.WeekViewIncomplete, p.WeekViewGroup, p.WeekViewRepeating, 8};
    case kFillMonth:
        return {p.MonthViewCancelled, p.MonthViewComplete, p.MonthViewIncomplete, p.MonthViewGroup,
                p.MonthViewRepeating, 2};
    case kFillYear:
        return {p.YearViewCancelled, p.YearViewComplete, p.YearViewIncomplete, p.YearViewGroup, p.YearViewRepeating, 4};
    case kFillFree:
        return {p.FreeViewCancelled, p.FreeViewComplete, p.FreeViewIncomplete, p.FreeViewGroup, p.FreeViewRepeating, 8};
    case kFillPeople:
        // The 0 stands for repeating, so FillItems skips the repeating walk for this view.
        return {p.PeopleViewCancelled, p.PeopleViewComplete, p.PeopleViewIncomplete, p.PeopleViewGroup, 0, 8};
    default:
        // A view number not listed above is treated as the day view.
        return {p.DayViewCancelled, p.DayViewComplete, p.DayViewIncomplete, p.DayViewGroup, p.DayViewRepeating, 8};
    }
}

// Lives for one fill and owns neither the list, the preferences, the names nor the text buffer;
// they must outlast it.
class Fill {
public:
    Fill(PlannerListPort& list, HAPPDB cal, const PrefRecord& prefs, const char* user, const char* current,
         uint32_t first, uint16_t count, const ViewFilter& filter, char* text)
        : list_(list), cal_(cal), prefs_(prefs), user_(user), current_(current), first_(first), count_(count),
          filter_(filter), text_(text) {}

    // The monthly and yearly grids keep the first entry given for each
    // half of a day (before and from noon): one that would find its place
    // taken is left out before its text is read.
    void KeepOnePerHalf() { halves_.assign(static_cast<size_t>(count_) * 2, 0); }

    void Items() {
        AppImage rec{};
        Key key = AppWalkKey(user_, first_, 0);
        auto in_range = [this](const uint8_t* r, const uint8_t* k) {
            const uint32_t date = codec::get<AppRecord::Date>(r);
            // Past the user's keys nothing more belongs to the user.
            return date >= first_ && date < first_ + count_ &&
                   cvnappdb::SameName(reinterpret_cast<const char*>(k), cvnappdb::kNameSize, user_, cvnappdb::kNameSize);
        };
        AppWalkFrom(cal_, WalkOrder::kAppointments, rec.data(), key.data(), in_range,
                    [this](uint32_t n, const uint8_t* r, const uint8_t* k) {
                        const uint16_t flags = static_cast<uint16_t>(codec::get<AppRecord::Flags>(r));
                        const bool complete = flags & cvnappdb::kFlagComplete;
                        // Cancelled and complete are judged separately, so an item that is both
                        // needs both switches on.
                        if ((flags & cvnappdb::kFlagCancelled) && !filter_.cancelled) return true;
                        if (complete && !filter_.complete) return true;
                        if (!complete && !filter_.incomplete) return true;
                        if (AppIsDayNotes(r)) return true;
                        if (!AppBelongsToUser(r, reinterpret_cast<const char*>(k), user_, filter_.group)) return true;
                        const uint32_t date = codec::get<AppRecord::Date>(r);
                        // in_range has bounded the date, so this lies between 0 and count_ - 1, as
                        // TakePlace needs for its index.
                        const int16_t day = static_cast<int16_t>(date - first_);
                        const uint8_t* type = TypeShown(r);
                        // The order matters: TakePlace marks the half day as taken, so an item
                        // whose type is hidden must drop out before it. The text is read last, for
                        // entries that are really sent.
                        if (!type || !TakePlace(r, day)) return true;
                        ReadText(r);
                        Add(n, r, type, day, false);
                        return true;
                    });
    }

    void Repeating() {
        AppImage rec{};
        Key key = AppWalkKey(user_, 0, 0);
        auto in_range = [this](const uint8_t* r, const uint8_t* k) {
            // Repeating items are looked up under day 0 and time 0 of the index, not under the
            // days they fall on; the first key beyond that leaves the range.
            return codec::get<AppIndexKey::Date>(k) == 0 && codec::get<AppIndexKey::Time>(k) == 0 &&
                   cvnappdb::SameName(reinterpret_cast<const char*>(r + AppRecord::Owner::offset),
                                      AppRecord::Owner::width, user_, cvnappdb::kNameSize);
        };
        AppWalkFrom(cal_, WalkOrder::kAppointments, rec.data(), key.data(), in_range,
                    [this](uint32_t n, const uint8_t* r, const uint8_t*) {
                        // Of the view's filters only the type's planner switches are applied to a
                        // repeating item here.
                        const uint8_t* type = TypeShown(r);
                        if (!type) return true;
                        bool read = false;
                        for (uint16_t i = 0; i < count_; ++i) {
                            // AppOccursOn is asked first, so that only a day the item really falls
                            // on takes a place or is reported as having more.
                            if (!AppOccursOn(prefs_, r, first_ + i) || !TakePlace(r, static_cast<int16_t>(i))) continue;
                            // The text is read at the first day shown and reused for the others;
                            // an item with no day in the span costs no read.
                            if (!read) ReadText(r);
                            read = true;
                            Add(n, r, type, static_cast<int16_t>(i), true);
                        }
                        return true;
                    });
    }

private:
    // The item's type record when its planner switches show it in the
    // view, else nullptr. Each type is read once a fill.
    const uint8_t* TypeShown(const uint8_t* rec) {
        // The type number sits in the upper bits of the flags. The cast to uint16_t before the
        // shift keeps a set top bit from being extended into a huge index.
        const size_t t = static_cast<uint16_t>(codec::get<AppRecord::Flags>(rec)) >> cvnappdb::kFlagTypeShift;
        TypeSlot& slot = types_[t];
        if (!slot.read) {
            // A type that cannot be read becomes all zeros. With no planner switch on, its items
            // are hidden, and the read is not tried again in this fill.
            if (!GET_APPTYPE(cal_, static_cast<int>(t), slot.record.data())) slot.record.fill(0);
            uint8_t planners = static_cast<uint8_t>(codec::get<AppTypeRecord::Switches>(slot.record.data()) & 0xFF);
            // Switch 0x01 also turns on bit 8: a type with 0x01 becomes 0x09, which passes the
            // mask 8 of the week and day views but not the 2 of the month view.
            if (planners & kWeeklySwitch) planners |= 8;
            slot.shown = (planners & filter_.mask) != 0;
            slot.read = true;
        }
        return slot.shown ? slot.record.data() : nullptr;
    }

    void ReadText(const uint8_t* rec) {
        // Emptied on failure, since the buffer still holds the previous item's text.
        if (!READ_APPNOTES(cal_, rec, text_)) text_[0] = 0;
    }

    // False when the grid already holds an entry in the item's half of day.
    bool TakePlace(const uint8_t* rec, int16_t day) {
        if (halves_.empty()) return true;
        // Two slots a day, split at 720 minutes: on day 3 a start of 540 gives slot 6 and one of
        // 780 gives slot 7. A negative start falls in the first half.
        const size_t at = static_cast<size_t>(day) * 2 + (codec::get_i16(rec, AppRecord::Start::offset) >= 720 ? 1 : 0);
        assert(at < halves_.size());
        if (halves_[at]) {
            // The entry is dropped, but the list is told that this day holds more than it shows.
            list_.Send(PLM_DAYHASMORE, static_cast<uintptr_t>(day), 0);
            return false;
        }
        halves_[at] = 1;
        return true;
    }

    void Add(uint32_t n, const uint8_t* rec, const uint8_t* type, int16_t day, bool occurrence) {
        AppListEntry e{};
        e.calendar = cal_;
        e.recordNumber = n;
        e.notOwn = AppIsSetByOther(rec, current_) ? 1 : 0;
        // Only a single item that nobody else has set can be moved; an occurrence of a repeating
        // item cannot.
        e.movable = occurrence || e.notOwn ? 0 : 1;
        e.repeat = occurrence ? 1 : 0;
        e.typeColour = codec::get<AppTypeRecord::Colour>(type);
        // The high byte of the switches is the icon, the low byte the planner switches: 0x0509
        // gives icon 5.
        e.typeIcon = static_cast<uint16_t>(codec::get<AppTypeRecord::Switches>(type) >> 8);
        e.flags = static_cast<uint16_t>(codec::get<AppRecord::Flags>(rec));
        e.start = codec::get_i16(rec, AppRecord::Start::offset);
        e.end = codec::get_i16(rec, AppRecord::End::offset);
        // An end before the start is replaced by one day interval: start 600, end -1 and an
        // interval of 30 give 630.
        if (e.end < e.start) e.end = static_cast<int16_t>(e.start + prefs_.DayInterval);
        e.dayIndex = day;
        // Every entry points to the same buffer, which the next ReadText overwrites, and the entry
        // itself is a local. The list must take what it needs during Send.
        e.text = text_;
        list_.Send(PLM_ADDITEM, 0, reinterpret_cast<intptr_t>(&e));
    }

    PlannerListPort& list_;
    HAPPDB cal_;
    const PrefRecord& prefs_;
    const char* user_;
    const char* current_;
    uint32_t first_;
    uint16_t count_;
    ViewFilter filter_;
    char* text_;
    struct TypeSlot {
        bool read = false, shown = false;
        std::array<uint8_t, AppTypeRecord::kSize> record{};
    };
    std::array<TypeSlot, 256> types_{};
    std::vector<uint8_t> halves_;  // (day, half) taken; empty: every entry goes
};

void FillItems(PlannerListPort& list, HAPPDB calendar, const PrefRecord& prefs, const char* user,
               const char* current_user, uint32_t first_day, uint16_t day_count, int view, char* text) {
    const ViewFilter filter = FilterOf(prefs, view);
    // One bracket over the walks: no other program changes an item half
    // way through them (a calendar without write access is read as it is).
    const bool held = BEGIN_APPCHANGE(calendar) != 0;
    Fill fill(list, calendar, prefs, user, current_user, first_day, day_count, filter, text);
    // Must come before the first walk; while halves_ is empty TakePlace lets every entry through.
    if (view == kFillMonth || view == kFillYear) fill.KeepOnePerHalf();
    fill.Items();
    if (filter.repeating) fill.Repeating();
    // Ended only when the begin succeeded, so that the bracket stays paired.
    if (held) END_APPCHANGE(calendar);
}

int SundayWeekday(uint32_t day) {
    // DAYOFWEEK's 6 becomes 0 and every other number moves up by one, so 0 gives 1 and 5 gives 6.
    int d = DAYOFWEEK(static_cast<int32_t>(day));
    return d == 6 ? 0 : d + 1;
}

}  // namespace

void AppFillListTo(PlannerListPort& list, HAPPDB calendar, const PrefRecord* prefs, const char* user,
                   const char* current_user, uint32_t first_day, uint16_t day_count, int view, uintptr_t reset) {
    if (!prefs || !user || !current_user) return;
    std::unique_ptr<char[]> text(new (std::nothrow) char[cvnappdb::kTextMax]);
    // Left before any message is sent, so the list keeps its old entries when there is no memory.
    if (!text) return;
    // The selection is remembered by record number and before the reset, since the entries and
    // their positions are about to be replaced.
    const uint32_t selected =
        list.EntryRecordNumber(static_cast<intptr_t>(PlannerSelectedEntry(list.Send(PLM_GETSELITEM, 0, 0))));
    list.Send(PLM_RESETITEMS, reset, 0);
    list.Send(PLM_SETDATE, 0, static_cast<intptr_t>(first_day));
    list.Send(PLM_SETFIRSTWEEKDAY, static_cast<uintptr_t>(SundayWeekday(first_day)), 0);
    list.Send(PLM_SETDAYSPAN, day_count, 1);
    list.Send(PLM_SETFIRSTMONTH, static_cast<uintptr_t>(prefs->YearFirstMonth), 0);
    list.Send(PLM_SETWEEKSTART, static_cast<uintptr_t>(prefs->WeekStart), 0);
    list.Busy(true);
    FillItems(list, calendar, *prefs, user, current_user, first_day, day_count, view, text.get());
    // Possible only after the fill, when the entries are there again.
    list.Send(PLM_SELECTRECORD, 0, static_cast<intptr_t>(selected));
    list.Busy(false);
}

// Sends neither reset nor dates, so entries join those already in the list. Their day index counts
// from first_day, which must agree with the list's own first day.
void AppFillBusyTo(PlannerListPort& list, HAPPDB calendar, const PrefRecord* prefs, const char* user,
                   const char* current_user, uint32_t first_day, uint16_t day_count, int view) {
    if (!prefs || !user || !current_user) return;
    std::unique_ptr<char[]> text(new (std::nothrow) char[cvnappdb::kTextMax]);
    if (text) FillItems(list, calendar, *prefs, user, current_user, first_day, day_count, view, text.get());
}

}  // namespace timemgr
