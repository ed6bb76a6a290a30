// The notes for the day (daynotes.h).
#include "timemgr/items/daynotes.h"

#include <vector>

#include "timemgr/items/logic/editrules.h"
#include "timemgr/items/walk.h"

namespace timemgr {

namespace {

// Keeps a user's notes for a day as an appointment record with start -1 and the text stored apart
// from it. Loading and saving both go through DayNotesFind, which tells the notes from untimed
// appointments at the same start. Saving never edits in place: it adds a new record and then
// deletes the old one.
constexpr int16_t kNotesStart = -1;

bool IsNotesOf(const uint8_t* r, const std::string& user, uint32_t day) {
    return codec::get<AppRecord::Date>(r) == day && AppIsDayNotes(r) &&
           cvnappdb::CompareNames(reinterpret_cast<const char*>(r + AppRecord::Owner::offset), AppRecord::Owner::width,
                                  user.c_str(), user.size() + 1) == 0;
}

}  // namespace

uint32_t DayNotesFind(HAPPDB calendar, const std::string& user, uint32_t day, AppImage* record) {
    if (!calendar) return 0;
    AppImage rec{};
    uint8_t key[cvnappdb::AppIndexKey::kSize] = {};
    codec::put_text<cvnappdb::AppIndexKey::User>(key, user);
    codec::put<cvnappdb::AppIndexKey::Date>(key, day);
    codec::put_i16(key, cvnappdb::AppIndexKey::Time::offset, kNotesStart);
    uint32_t found = 0;
    // The notes are among the entries of the day at -1, which untimed
    // appointments share.
    AppImage notes{};
    AppWalkFrom(calendar, WalkOrder::kAppointments, rec.data(), key, nullptr,
                [&](uint32_t n, const uint8_t* r, const uint8_t*) {
                    if (IsNotesOf(r, user, day)) {
                        found = n;
                        // Copied aside at the match, so the caller's record is written only when
                        // notes were found.
                        notes = rec;
                        return false;
                    }
                    // Goes on only while the entry is still this user's, of this day and at -1.
                    // With two untimed appointments and one at 540, the walk stops at the 540
                    // entry and never runs into later days.
                    return codec::get<AppRecord::Date>(r) == day &&
                           codec::get_i16(r, AppRecord::Start::offset) == kNotesStart &&
                           cvnappdb::CompareNames(reinterpret_cast<const char*>(r + AppRecord::Owner::offset),
                                                  AppRecord::Owner::width, user.c_str(), user.size() + 1) == 0;
                });
    if (found && record) *record = notes;
    return found;
}

std::string DayNotesLoad(HAPPDB calendar, const std::string& user, uint32_t day) {
    AppImage rec{};
    // Empty text stands both for a day without notes and for a read that failed.
    if (!DayNotesFind(calendar, user, day, &rec)) return {};
    std::vector<char> text(kItemTextBlock, '\0');
    if (!READ_APPNOTES(calendar, rec.data(), text.data())) return {};
    text.back() = 0;
    return text.data();
}

bool DayNotesSave(HAPPDB calendar, const std::string& user, uint32_t day, const std::string& text) {
    // One byte of the block is kept for the NUL, as DayNotesLoad reads into a block of the same
    // size.
    if (!calendar || text.size() >= kItemTextBlock) return false;
    BEGIN_APPCHANGE(calendar);
    AppImage old{};
    // Looked up before the new record is added; afterwards the search could meet the new one
    // instead.
    const uint32_t oldNumber = DayNotesFind(calendar, user, day, &old);
    bool ok = true;
    // Empty text adds nothing, so saving it just deletes the old notes, and succeeds if there were
    // none.
    if (!text.empty()) {
        AppImage rec = AppNewRecord(day, kNotesStart, 0, 0, user, "");
        codec::put<AppRecord::EndDate>(rec.data(), 0u);
        ok = WRITE_APPNOTES(calendar, rec.data(), text.c_str()) != 0;
        if (ok) {
            AppNewId(rec.data());
            ok = ADD_APP(calendar, rec.data(), 1) != 0;
            // The text was written first; without its record nothing would lead to it, so it is
            // taken back.
            if (!ok) DEL_APPNOTES(calendar, rec.data());
        }
    }
    // The old notes go only once the new ones are in, so a failed write leaves them as they were.
    if (ok && oldNumber) ok = DEL_APPNOTES(calendar, old.data()) && DEL_APP(calendar, oldNumber, 1);
    END_APPCHANGE(calendar);
    return ok;
}

}  // namespace timemgr
