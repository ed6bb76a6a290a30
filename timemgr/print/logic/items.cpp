// What the reports read of a calendar (items.h).
#include "timemgr/print/logic/items.h"

#include <array>
#include <cstring>

#include "common/bytecodec.h"
#include "timemgr/items/repeat.h"
#include "timemgr/items/walk.h"

namespace timemgr {

namespace {

using cvnappdb::AppIndexKey;
using Key = std::array<uint8_t, AppIndexKey::kSize>;

// Builds the index position from which a walk starts. The key begins zero-filled and at most
// kNameSize - 1 characters are copied, so the name stays terminated and a longer one is cut.
Key MakeKey(const std::string& user, uint32_t date, int16_t time) {
    Key k{};
    for (size_t i = 0; i < cvnappdb::kNameSize - 1 && i < user.size(); ++i) k[i] = static_cast<uint8_t>(user[i]);
    codec::put<AppIndexKey::Date>(k.data(), date);
    codec::put_i16(k.data(), AppIndexKey::Time::offset, time);
    return k;
}

bool SameUser(const uint8_t* name, size_t width, const std::string& user) {
    return cvnappdb::SameName(reinterpret_cast<const char*>(name), width, user.c_str(), cvnappdb::kNameSize);
}

// The switches add up: a cancelled appointment that is not complete needs both the cancelled and
// the incomplete switch on. Ownership, with the group switch, is tested last.
bool Passes(const uint8_t* r, const uint8_t* k, const std::string& user, const PrintFilter& f) {
    const uint16_t flags = static_cast<uint16_t>(codec::get<AppRecord::Flags>(r));
    const bool complete = flags & cvnappdb::kFlagComplete;
    if ((flags & cvnappdb::kFlagCancelled) && !f.cancelled) return false;
    if (complete && !f.complete) return false;
    if (!complete && !f.incomplete) return false;
    return AppBelongsToUser(r, reinterpret_cast<const char*>(k), user.c_str(), f.group) != 0;
}

// Dated appointments of the day, then the repeating ones falling on it;
// visit answers false to stop.
template <class Visit>
void WalkDay(HAPPDB calendar, const PrefRecord& prefs, const std::string& user, int32_t day, const PrintFilter& f,
             Visit visit) {
    AppImage rec{};
    Key key = MakeKey(user, static_cast<uint32_t>(day), 0);
    // Remembers that visit asked to stop, because that must also suppress the second walk, not
    // just end the first.
    bool stopped = false;
    AppWalkFrom(
        calendar, WalkOrder::kAppointments, rec.data(), key.data(),
        [&](const uint8_t* r, const uint8_t* k) {
            return codec::get<AppRecord::Date>(r) == static_cast<uint32_t>(day) && SameUser(k, cvnappdb::kNameSize, user);
        },
        [&](uint32_t n, const uint8_t* r, const uint8_t* k) {
            // Answering true passes over this record and goes on with the next; a negative start
            // marks an entry that does not belong among the timed ones.
            if (codec::get_i16(r, AppRecord::Start::offset) < 0 || !Passes(r, k, user, f)) return true;
            PrintItem item;
            item.number = n;
            std::memcpy(item.record.data(), r, item.record.size());
            stopped = !visit(item);
            return !stopped;
        });
    if (stopped) return;
    // The repeating appointments are looked up under date 0 and time 0, so the key is built anew
    // for the second walk.
    key = MakeKey(user, 0, 0);
    AppWalkFrom(
        calendar, WalkOrder::kAppointments, rec.data(), key.data(),
        [&](const uint8_t* r, const uint8_t* k) {
            // The name is compared with the owner field in the record here, while the first walk
            // compares the name in the key.
            return codec::get<AppIndexKey::Date>(k) == 0 && codec::get<AppIndexKey::Time>(k) == 0 &&
                   SameUser(r + AppRecord::Owner::offset, AppRecord::Owner::width, user);
        },
        [&](uint32_t n, const uint8_t* r, const uint8_t*) {
            // The entry date says nothing about the day wanted, so each repeating record is asked
            // whether it falls on it. Passes() is not called in this walk.
            if (!AppOccursOn(prefs, r, static_cast<uint32_t>(day))) return true;
            PrintItem item;
            item.number = n;
            item.repeating = true;
            // The item carries its own copy of the record, so it remains usable after the walk and
            // its buffer are gone.
            std::memcpy(item.record.data(), r, item.record.size());
            return visit(item);
        });
}

}  // namespace

PrintFilter WeekFilterOf(const PrefRecord& p) {
    // The values are matched by position to cancelled, complete, incomplete, group. All four have
    // the same type, so the compiler would not notice a swap; the same holds for the two functions
    // below.
    return {p.WeekViewCancelled, p.WeekViewComplete, p.WeekViewIncomplete, p.WeekViewGroup};
}
PrintFilter MonthFilterOf(const PrefRecord& p) {
    return {p.MonthViewCancelled, p.MonthViewComplete, p.MonthViewIncomplete, p.MonthViewGroup};
}
PrintFilter YearFilterOf(const PrefRecord& p) {
    return {p.YearViewCancelled, p.YearViewComplete, p.YearViewIncomplete, p.YearViewGroup};
}

std::vector<PrintItem> PrintDayItems(HAPPDB calendar, const PrefRecord& prefs, const std::string& user, int32_t day,
                                     const PrintFilter& filter) {
    std::vector<PrintItem> out;
    WalkDay(calendar, prefs, user, day, filter, [&](const PrintItem& i) {
        out.push_back(i);
        // Always goes on, so that both walks of WalkDay run to their end.
        return true;
    });
    return out;
}

bool PrintHalfDayItem(HAPPDB calendar, const PrefRecord& prefs, const std::string& user, int32_t day,
                      const PrintFilter& filter, bool morning, PrintItem* item) {
    bool found = false;
    WalkDay(calendar, prefs, user, day, filter, [&](const PrintItem& i) {
        // A start of 719 is still morning, 720 already afternoon.
        const bool am = codec::get_i16(i.record.data(), AppRecord::Start::offset) < 720;
        if (am != morning) return true;
        *item = i;
        found = true;
        // Stops at the first match, so a dated appointment keeps the repeating ones from being
        // looked at. Without any match *item is left untouched.
        return false;
    });
    return found;
}

std::vector<PrintItem> PrintTasks(HAPPDB calendar, const std::string& user, bool byPriority) {
    std::vector<PrintItem> out;
    AppImage rec{};
    // Date 0 and time 0 put the start ahead of the user's dated entries; the owner test below
    // limits the walk to that user. No view filter applies to tasks, so completed ones are not
    // held back here.
    Key key = MakeKey(user, 0, 0);
    AppWalkFrom(
        calendar, byPriority ? WalkOrder::kTasksByPriority : WalkOrder::kTasksByDate, rec.data(), key.data(),
        [&](const uint8_t* r, const uint8_t*) {
            return SameUser(r + cvnappdb::TaskRecord::Owner::offset, cvnappdb::TaskRecord::Owner::width, user);
        },
        [&](uint32_t n, const uint8_t* r, const uint8_t*) {
            PrintItem item;
            item.number = n;
            std::memcpy(item.record.data(), r, item.record.size());
            out.push_back(item);
            return true;
        });
    return out;
}

namespace {
// Shared by both kinds of text; read is the library call that fills the buffer for the given
// record and answers 0 on failure, which gives an empty string.
template <class Read>
std::string ReadText(HAPPDB calendar, const AppImage& record, Read read) {
    std::string text(cvnappdb::kTextMax, '\0');
    if (!read(calendar, record.data(), text.data())) return "";
    // Cuts the zero-filled buffer at its first zero byte. A text that fills it completely has no
    // such byte and keeps all kTextMax characters.
    text.resize(strnlen(text.data(), text.size()));
    return text;
}
}  // namespace

std::string PrintAppText(HAPPDB calendar, const AppImage& record) { return ReadText(calendar, record, READ_APPNOTES); }

std::string PrintTaskText(HAPPDB calendar, const AppImage& record) {
    return ReadText(calendar, record, READ_TODONOTES);
}

}  // namespace timemgr
