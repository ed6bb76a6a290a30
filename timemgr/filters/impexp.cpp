// The record moves and mapping rules of import and export (impexp.h).
#include "timemgr/filters/impexp.h"

#include <algorithm>
#include <cstring>

#include "platform/ztfilter.h"
#include "timemgr/items/walk.h"

namespace timemgr {

namespace {

using ztfilter::FilterRecord;

// Maps filter records to appointments and tasks and back, and carries them between a FilterPort
// and the calendar in four loops. An import loop pulls a record, maps it, takes out its text,
// gives the item an id, then writes notes and item. An export walk starts at a key built for the
// user, maps each entry that passes and hands it to the port. All four work in the caller's single
// record and text blocks, so what one item leaves there must be cleared or overwritten before the
// next.
int16_t I16(const uint8_t* p, size_t offset) { return codec::get_i16(p, offset); }

// Two limits apply: strnlen stops at the end of the text block even without a NUL, and the
// record's field may cut the text shorter still.
void PutText(uint8_t* record, const char* text) {
    const size_t n = strnlen(text, cvnappdb::kTextMax);
    codec::put_text<FilterRecord::Text>(record, std::string_view(text, std::min(n, FilterRecord::kTextMax)));
}

// The record's text into the text block, with its NUL.
void TextOf(const uint8_t* record, char* text) {
    // The copy has no limit of its own: the caller's block must hold the field's longest text and
    // a NUL.
    const std::string t = codec::get_text<FilterRecord::Text>(record);
    std::memcpy(text, t.c_str(), t.size() + 1);
}

// A name field of width bytes at field is the user's.
bool IsUser(const uint8_t* field, size_t width, std::string_view user) {
    // The initializer zeroes the whole array, so a name cut to kNameSize - 1 still ends in a NUL.
    char name[cvnappdb::kNameSize] = "";
    user.copy(name, std::min(user.size(), cvnappdb::kNameSize - 1));
    return cvnappdb::SameName(reinterpret_cast<const char*>(field), width, name, sizeof name);
}

bool SameUser(const uint8_t* key, std::string_view user) {
    return IsUser(key + cvnappdb::AppIndexKey::User::offset, cvnappdb::AppIndexKey::User::width, user);
}

// A start key for the export walks. The user is cut to the same length as in IsUser, so that the
// key and the later comparison agree; bytes not set stay zero.
std::array<uint8_t, cvnappdb::AppIndexKey::kSize> KeyOf(std::string_view user, int32_t date, int16_t time) {
    std::array<uint8_t, cvnappdb::AppIndexKey::kSize> key{};
    codec::put_text<cvnappdb::AppIndexKey::User>(key.data(), user.substr(0, cvnappdb::kNameSize - 1));
    codec::put<cvnappdb::AppIndexKey::Date>(key.data(), static_cast<uint32_t>(date));
    codec::put_i16(key.data(), cvnappdb::AppIndexKey::Time::offset, time);
    return key;
}


}  // namespace

AppImage ImpExpAppFromRecord(const uint8_t* rec, int32_t default_date, std::string_view owner,
                             std::string_view set_by) {
    int32_t date = static_cast<int32_t>(codec::get<FilterRecord::Date>(rec));
    if (date == 0) date = default_date;
    // Runs after the default date is in, so an EndDate of 0 becomes the final start date.
    const int32_t end_date = std::max(date, static_cast<int32_t>(codec::get<FilterRecord::EndDate>(rec)));
    int16_t start = I16(rec, FilterRecord::Start::offset), end = I16(rec, FilterRecord::End::offset);
    const int16_t length = I16(rec, FilterRecord::Length::offset);
    // A given end wins over the length. Start 540, end 0 and length 45 give an end of 585.
    if (end == 0 && length != 0) end = static_cast<int16_t>(start + length);
    // An end before the start on a later end date runs past midnight: kept
    // as it is stored (the end the next day's time); on one day it is cut.
    if ((end < start && end_date <= date) || start < 0) end = start;
    // Must follow the length rule: start 0 with length 30 has become 0 to 30 by now and keeps its
    // time. Only 0 and 0 turn into -1, the mark for no time.
    if (start == 0 && end == 0) start = end = -1;
    uint16_t flags = cvnappdb::kFlagConfirmed;
    int16_t lead = static_cast<int16_t>(codec::get<FilterRecord::AlarmLead>(rec));
    if (codec::get<FilterRecord::AlarmSet>(rec) & 1) flags |= cvnappdb::kFlagAlarm;
    // A nonzero alarm time replaces the stored lead and sets the alarm even without the AlarmSet
    // bit. Start 540 and alarm at 525 give a lead of 15.
    if (const uint16_t at = static_cast<uint16_t>(codec::get<FilterRecord::AlarmAt>(rec))) {
        lead = static_cast<int16_t>(start - at);
        flags |= cvnappdb::kFlagAlarm;
    }
    AppImage app = AppNewRecord(static_cast<uint32_t>(date), start, end, flags, owner.substr(0, 8), set_by.substr(0, 8));
    // AppNewRecord is given one date and no lead, so both are put in afterwards.
    codec::put<AppRecord::EndDate>(app.data(), static_cast<uint32_t>(end_date));
    codec::put_i16(app.data(), AppRecord::AlarmLead::offset, lead);
    return app;
}

AppImage ImpExpTaskFromRecord(const uint8_t* rec, int32_t default_date, std::string_view owner,
                              std::string_view set_by) {
    int32_t commence = static_cast<int32_t>(codec::get<FilterRecord::Date>(rec));
    if (commence == 0) commence = default_date;
    int32_t due = static_cast<int32_t>(codec::get<FilterRecord::EndDate>(rec));
    if (due == 0) due = commence;  // a task is kept by its completion date: never day 0
    // The completion date wins over the start. Date 0, default 700010 and EndDate 700005 give a
    // task that starts and ends on 700005.
    if (due < commence) commence = due;
    AppImage task{};
    codec::put<TaskRecord::Commence>(task.data(), static_cast<uint32_t>(commence));
    codec::put<TaskRecord::Due>(task.data(), static_cast<uint32_t>(due));
    // The mask keeps other bits of the filter's field from setting unrelated task flags.
    codec::put<TaskRecord::Flags>(task.data(), codec::get<FilterRecord::Priority>(rec) & cvnappdb::kFlagPriority);
    codec::put_text<TaskRecord::Owner>(task.data(), owner.substr(0, 8));
    codec::put_text<TaskRecord::SetBy>(task.data(), set_by.substr(0, 8));
    return task;
}

void ImpExpRecordFromApp(const uint8_t* app, const char* text, uint8_t* rec) {
    // The block still holds the item exported before; fields skipped below must read as zero.
    std::memset(rec, 0, FilterRecord::kSize);
    codec::put<FilterRecord::Date>(rec, codec::get<AppRecord::Date>(app));
    codec::put<FilterRecord::EndDate>(rec, codec::get<AppRecord::EndDate>(app));
    const int16_t start = I16(app, AppRecord::Start::offset), end = I16(app, AppRecord::End::offset);
    // An item without time has a negative start. Its times stay 0 and 0, which ImpExpAppFromRecord
    // reads back as no time.
    if (start >= 0) {
        codec::put_i16(rec, FilterRecord::Start::offset, start);
        codec::put_i16(rec, FilterRecord::End::offset, end);
        // An end past midnight, such as 1380 to 60, goes out with length 0; the end itself is
        // still stored.
        codec::put_i16(rec, FilterRecord::Length::offset, end > start ? static_cast<int16_t>(end - start) : 0);
    }
    if ((codec::get<AppRecord::Flags>(app) & cvnappdb::kFlagAlarm) && start >= 0 && start < end) {
        codec::put<FilterRecord::AlarmSet>(rec, 1);
        codec::put<FilterRecord::AlarmAt>(rec, static_cast<uint16_t>(start));
        codec::put<FilterRecord::AlarmLead>(rec, static_cast<uint16_t>(I16(app, AppRecord::AlarmLead::offset)));
    }
    PutText(rec, text);
}

void ImpExpRecordFromTask(const uint8_t* task, const char* text, uint8_t* rec) {
    std::memset(rec, 0, FilterRecord::kSize);
    codec::put<FilterRecord::Date>(rec, codec::get<TaskRecord::Commence>(task));
    codec::put<FilterRecord::EndDate>(rec, codec::get<TaskRecord::Due>(task));
    codec::put<FilterRecord::Priority>(rec, codec::get<TaskRecord::Flags>(task) & cvnappdb::kFlagPriority);
    PutText(rec, text);
}

uint32_t ImpExpMoveImportApps(HAPPDB calendar, int32_t default_date, std::string_view owner, std::string_view set_by,
                              FilterPort& port, uint8_t* record, char* text) {
    uint32_t added = 0;
    while (port.Next(record)) {
        AppImage app = ImpExpAppFromRecord(record, default_date, owner, set_by);
        TextOf(record, text);
        AppNewId(app.data());
        // The id is already in the record for both calls. If the notes fail, the item is not added
        // or counted, and the loop goes on with the next record.
        if (WRITE_APPNOTES(calendar, app.data(), text) && ADD_APP(calendar, app.data(), 1)) ++added;
        // A filter that fills only some fields must not inherit the others from the record before.
        std::memset(record, 0, FilterRecord::kSize);
    }
    return added;
}

uint32_t ImpExpMoveImportTasks(HAPPDB calendar, int32_t default_date, std::string_view owner, std::string_view set_by,
                               FilterPort& port, uint8_t* record, char* text) {
    uint32_t added = 0;
    while (port.Next(record)) {
        AppImage task = ImpExpTaskFromRecord(record, default_date, owner, set_by);
        TextOf(record, text);
        TaskNewId(task.data());
        if (WRITE_TODONOTES(calendar, task.data(), text) && ADD_TODO(calendar, task.data(), 1)) ++added;
        std::memset(record, 0, FilterRecord::kSize);
    }
    return added;
}

uint32_t ImpExpMoveExportApps(HAPPDB calendar, int32_t first, int32_t last, std::string_view user, FilterPort& port,
                              uint8_t* record, char* text) {
    AppImage app{};
    // From time -1, so that the first day's items without time go too.
    auto key = KeyOf(user, first, -1);
    uint32_t sent = 0;
    AppWalkFrom(
        calendar, WalkOrder::kAppointments, app.data(), key.data(),
        [&](const uint8_t* r, const uint8_t* k) {
            // The user comes from the index key, the date from the record; both first and last are
            // included.
            const int32_t date = static_cast<int32_t>(codec::get<AppRecord::Date>(r));
            return SameUser(k, user) && date >= first && date <= last;
        },
        [&](uint32_t, const uint8_t* r, const uint8_t*) {
            // Notes of a day are passed over, but the walk goes on.
            if (AppIsDayNotes(r)) return true;
            text[0] = 0;
            // A failed read may have left part of a text; the item still goes out, with an empty
            // one.
            if (!READ_APPNOTES(calendar, r, text)) text[0] = 0;
            ImpExpRecordFromApp(r, text, record);
            port.Take(record);
            ++sent;
            return true;
        });
    return sent;
}

uint32_t ImpExpMoveExportTasks(HAPPDB calendar, std::string_view user, FilterPort& port, uint8_t* record, char* text) {
    AppImage task{};
    // Date 0 starts before any dated task, so the walk takes in the user's whole list.
    auto key = KeyOf(user, 0, 0);
    uint32_t sent = 0;
    AppWalkFrom(
        calendar, WalkOrder::kTasksByDate, task.data(), key.data(),
        [&](const uint8_t*, const uint8_t* k) { return SameUser(k, user); },
        [&](uint32_t, const uint8_t* r, const uint8_t*) {
            // The key can carry the user while the record names another owner; such a task is
            // skipped without ending the walk.
            if (!IsUser(r + TaskRecord::Owner::offset, TaskRecord::Owner::width, user)) return true;
            text[0] = 0;
            if (!READ_TODONOTES(calendar, r, text)) text[0] = 0;
            ImpExpRecordFromTask(r, text, record);
            port.Take(record);
            ++sent;
            return true;
        });
    return sent;
}

}  // namespace timemgr
