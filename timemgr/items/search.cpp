// The description search (search.h).
#include "timemgr/items/search.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "timemgr/items/freetime.h"
#include "timemgr/items/records.h"
#include "timemgr/items/walk.h"

namespace timemgr {

namespace {

// The casts are needed because tolower is not defined for negative values, which a plain char
// above 127 may have. Both texts must hold n bytes.
bool SameFold(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool AppTextHolds(const char* text, const char* wanted) {
    const size_t b = std::strlen(wanted), c = std::strlen(text);
    if (b > c) return false;
    // The last place tried is c - b, so SameFold never reads past the end. An empty wanted text
    // matches at place 0.
    for (size_t at = 0; at + b <= c; ++at)
        if (SameFold(text + at, wanted, b)) return true;
    return false;
}

bool AppSearchDescription(HAPPDB calendar, const PrefRecord& prefs, int view_kind, const char* user, uint32_t from,
                          uint32_t to, const char* wanted, FoundItem* found) {
    // When memory runs out the answer is the same as for no match.
    std::unique_ptr<char[]> text(new (std::nothrow) char[cvnappdb::kTextMax]);
    if (!text) return false;
    const BusyFilter f = AppBusyFilterOf(prefs, view_kind);
    AppImage rec{};
    // The walk starts at the user's first key on the from date, so earlier days are not read.
    WalkKey key = AppWalkKey(user, from, 0);
    bool hit = false;
    auto in_range = [&](const uint8_t* r, const uint8_t* k) {
        const uint32_t date = codec::get<AppRecord::Date>(r);
        return date >= from && (!to || date <= to) &&
               cvnappdb::SameName(reinterpret_cast<const char*>(k), cvnappdb::kNameSize, user, cvnappdb::kNameSize);
    };
    AppWalkFrom(calendar, WalkOrder::kAppointments, rec.data(), key.data(), in_range,
                [&](uint32_t n, const uint8_t* r, const uint8_t*) {
                    const uint16_t flags = static_cast<uint16_t>(codec::get<AppRecord::Flags>(r));
                    const bool complete = flags & cvnappdb::kFlagComplete;
                    // Answering true goes on to the next record; false is given for the hit alone
                    // and ends the walk there.
                    if ((flags & cvnappdb::kFlagCancelled) && !f.cancelled) return true;
                    if (complete ? !f.complete : !f.incomplete) return true;
                    if (codec::get_i16(r, AppRecord::Start::offset) < 0) return true;  // the notes of the day
                    // The key already names the user, but a group item can stand under that key
                    // too, so the record's owner is compared as well.
                    if (!cvnappdb::SameName(reinterpret_cast<const char*>(r + AppRecord::Owner::offset),
                                            AppRecord::Owner::width, user, cvnappdb::kNameSize))
                        return true;
                    // Without a text, or when reading fails, the buffer is emptied so that the
                    // previous record's text is not searched again.
                    if (!codec::get<AppRecord::TextPos>(r) || !READ_APPNOTES(calendar, r, text.get())) text[0] = 0;
                    if (!AppTextHolds(text.get(), wanted)) return true;
                    found->date = codec::get<AppRecord::Date>(r);
                    found->recordNumber = n;
                    hit = true;
                    return false;
                });
    return hit;
}

}  // namespace timemgr
