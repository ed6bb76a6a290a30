// Action times, the action list, the Action event and the time editor's
// conversions (see actions.h).
#include "contact/card/logic/actions.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace contact {

namespace {

using Head = suitemsg::HistoryEventHeader;
using Data = ActionEventLayout;

// The event kind ActionEventBuild stamps on its events. ActionEventParse does not compare it, so
// its caller picks the events.
constexpr uint16_t kKindAction = 24;
constexpr int32_t kProgramContact = 1;

// The format must take exactly one double; text beyond 63 characters is cut.
std::string Printed(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string PrintedInt(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

// A number held within int32 (NaN as 0).
int32_t Held(double v) {
    // NaN compares false with both bounds and would reach the cast, where its result is undefined.
    if (std::isnan(v)) return 0;
    // The bounds are tested before the cast because converting a double outside the range of int32
    // is undefined. What remains is truncated toward zero.
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Minutes and hours: "%.2f", or "%.0f" when a multiple of ten.
std::string UnitValue(double x) { return Printed(std::fmod(x, 10.0) == 0.0 ? "%.0f" : "%.2f", x); }

}  // namespace

// Hours, minutes and whole seconds, the fraction dropped: 3723999 ms gives 1 hour with 123999
// left, then 2 minutes and 3 seconds, so "001:02:03".
std::string ActionFormatTime(int32_t ms) {
    // An int32 of milliseconds holds at most 596 hours, so the narrowing to 16 bits loses nothing.
    const int hours = static_cast<int16_t>(static_cast<uint32_t>(ms / 3600000) & 0xFFFF);
    const int32_t rest = ms % 3600000;
    char text[32];
    std::snprintf(text, sizeof text, "%03d:%02d:%02d", hours, static_cast<int>(rest / 60000),
                  static_cast<int>(rest % 60000 / 1000));
    return text;
}

// Adds in 64 bits and stops at the ends of int32 instead of wrapping: 2147483000 + 1000 gives
// 2147483647.
int32_t ActionAddTime(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

// Splits at each zero byte and keeps empty texts: the bytes a, 0, 0, b give "a", "" and "b". A
// last text without a zero runs to the end of the data, and null data gives an empty list.
std::vector<std::string> ActionListParse(const uint8_t* data, size_t length) {
    std::vector<std::string> texts;
    size_t i = 0;
    while (data && i < length) {
        size_t n = 0;
        while (i + n < length && data[i + n] != 0) ++n;
        texts.emplace_back(reinterpret_cast<const char*>(data + i), n);
        i += n + 1;
    }
    return texts;
}

// Counts each text up to its first zero, plus a terminator. ActionListBuild must cut texts the
// same way, or its size check would not match what it writes.
size_t ActionListBytes(const std::vector<std::string>& texts) {
    size_t n = 0;
    for (const std::string& t : texts) n += strnlen(t.c_str(), t.size()) + 1;
    return n;
}

bool ActionListBuild(const std::vector<std::string>& texts, std::vector<uint8_t>* out) {
    // Refused before *out is cleared, so the caller keeps its old list when the new one is too
    // long.
    if (ActionListBytes(texts) > kActionListMax) return false;
    out->clear();
    for (const std::string& t : texts) {
        // A zero inside a text would come back from ActionListParse as two entries, so the text
        // ends there.
        const size_t n = strnlen(t.c_str(), t.size());
        out->insert(out->end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n));
        out->push_back(0);
    }
    assert(out->size() <= kActionListMax);
    return true;
}

// Lays out the head, the fixed action data and the notes in one block. Notes are expected to
// include their closing zero.
std::vector<uint8_t> ActionEventBuild(const ActionEventValues& v) {
    size_t notes = std::min(v.notes.size(), kActionEventNotesMax);
    // Zero filled, so that bytes no field below writes are defined.
    std::vector<uint8_t> e(Head::kSize + Data::kSize + notes, 0);
    uint8_t* h = e.data();
    codec::put<Head::Record>(h, static_cast<uint32_t>(v.record));
    codec::put<Head::Contact>(h, static_cast<uint32_t>(v.contact));
    codec::put<Head::Date>(h, static_cast<uint32_t>(v.date));
    codec::put<Head::Time>(h, static_cast<uint16_t>(v.time));
    // One character less than the field's width leaves room for the terminator.
    codec::put_text<Head::User>(h, std::string_view(v.user).substr(0, Head::User::width - 1));
    codec::put<Head::Kind>(h, kKindAction);
    codec::put<Head::Program>(h, static_cast<uint32_t>(kProgramContact));
    // Counts the fixed data and the notes but not the head, which is how ActionEventParse measures
    // it.
    codec::put<Head::DataLength>(h, static_cast<uint16_t>(Data::kSize + notes));
    uint8_t* d = h + Head::kSize;
    const std::string_view text = std::string_view(v.text.c_str()).substr(0, kActionTextMax);
    codec::put_text<Data::Text>(d, text);
    codec::put<Data::One>(d, 1);
    codec::put<Data::NotesLength>(d, static_cast<uint16_t>(notes));
    codec::put<Data::Elapsed>(d, static_cast<uint32_t>(v.elapsed));
    codec::put<Data::ToDate>(d, static_cast<uint32_t>(v.toDate));
    codec::put<Data::Total>(d, static_cast<uint32_t>(v.total));
    if (notes) {
        std::memcpy(d + Data::kSize, v.notes.data(), notes);
        // Notes cut at the limit lose their terminator, so the last byte is forced to zero. Notes
        // passed without one lose their last character here.
        d[Data::kSize + notes - 1] = 0;
    }
    return e;
}

// *out is assigned only at the end, so a refused event leaves it unchanged.
bool ActionEventParse(const uint8_t* event, size_t size, ActionEventValues* out) {
    if (!event || !suitemsg::CheckHistoryEvent(event, size)) return false;
    const size_t dataLength = codec::get<Head::DataLength>(event);
    // Also keeps the subtraction that bounds the notes below from wrapping to a huge size.
    if (dataLength < Data::kSize) return false;
    const uint8_t* d = event + Head::kSize;
    ActionEventValues v;
    v.record = static_cast<int32_t>(codec::get<Head::Record>(event));
    v.contact = static_cast<int32_t>(codec::get<Head::Contact>(event));
    v.date = static_cast<int32_t>(codec::get<Head::Date>(event));
    v.time = static_cast<int16_t>(codec::get<Head::Time>(event));
    v.user = codec::get_text<Head::User>(event);
    v.text = codec::get_text<Data::Text>(d);
    v.elapsed = static_cast<int32_t>(codec::get<Data::Elapsed>(d));
    v.toDate = static_cast<int32_t>(codec::get<Data::ToDate>(d));
    v.total = static_cast<int32_t>(codec::get<Data::Total>(d));
    // Events come from other programs too: the notes end at the data.
    const size_t notes = std::min<size_t>(codec::get<Data::NotesLength>(d), dataLength - Data::kSize);
    if (notes) {
        v.notes.assign(reinterpret_cast<const char*>(d + Data::kSize),
                       reinterpret_cast<const char*>(d + Data::kSize + notes));
        // Gives the notes the closing zero that ActionEventBuild expects, so parsed values can be
        // built again without losing a character.
        if (v.notes.back() != 0) v.notes.push_back(0);
    }
    *out = std::move(v);
    return true;
}

// Reads the leading number and ignores what follows: "12 min" gives 12. Text without a number, NaN
// and infinity give 0.
double ActionTimeParse(std::string_view text) {
    // strtod needs a terminated string, which a string_view does not promise.
    std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || std::isnan(v) || std::isinf(v)) return 0.0;
    return v;
}

// Whole seconds by integer division: 90999 ms shows as "90".
std::string ActionTimeInitialText(int32_t ms) { return Printed("%.0f", static_cast<double>(ms / 1000)); }

// Converts the shown value and tells the dialog what to renew. An equal unit returns the default
// result. In the branches, a unit that is neither hours nor minutes counts as seconds: 90 minutes
// to hours gives "1.50", 3600 seconds to minutes gives "60".
ActionUnitSwitch ActionTimeSwitchUnit(double x, int from, int to) {
    ActionUnitSwitch s;
    if (from == to) return s;
    switch (to) {
    case kUnitHours:
        x = from == kUnitMinutes ? x / 60 : x / 3600;
        s.value = UnitValue(x);
        s.refill = true;
        s.listHours = true;
        break;
    case kUnitMinutes:
        x = from == kUnitHours ? x * 60 : x / 60;
        s.value = UnitValue(x);
        s.refill = true;
        break;
    default:
        if (from == kUnitMinutes) {
            s.value = PrintedInt(Held(x * 60));
        } else {
            // Held truncates, so the half rounds to the nearest second: 0.0333 hours is 119.88
            // seconds and gives 120, not 119.
            s.value = PrintedInt(Held(x * 3600 + 0.5));
            s.refill = true;
        }
        break;
    }
    return s;
}

// Presets are in minutes: 15 gives "0.25" for hours and "15" otherwise. Dividing by 60.0 keeps the
// fraction.
std::string ActionTimePresetText(int preset, bool hours) {
    return hours ? Printed("%.2f", preset / 60.0) : PrintedInt(preset);
}

int32_t ActionTimeToMs(double value, int unit) {
    static constexpr double kFactor[3] = {1000.0, 60000.0, 3600000.0};
    if (unit < 0 || unit > 2) unit = 0;
    return Held(value * kFactor[unit]);
}

}  // namespace contact
