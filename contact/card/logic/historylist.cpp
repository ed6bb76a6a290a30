/*
 * Keeps a history filter in a packed byte block, tests event heads against it, and turns events
 * into text, file lines and printer and window positions. The setters and getters work directly on
 * the block's bytes, and HistoryFilterPasses reads its criteria back through those getters.
 * HistoryFilterPasses gets no length and needs a whole head behind its pointer, while
 * HistoryEventText is told how much was read and stays within it. The remaining functions compute
 * from their arguments alone and keep nothing between calls.
 */
#include "contact/card/logic/historylist.h"

#include <cstring>

#include "common/suitemsg.h"

namespace contact {

using L = HistoryFilterLayout;
using H = suitemsg::HistoryEventHeader;

uint16_t HistoryFilter::mode() const { return static_cast<uint16_t>(codec::get<L::Mode>(b_.data())); }
// The cast reverses the one in setFromDay, so a negative day comes back as it was set.
int32_t HistoryFilter::fromDay() const { return static_cast<int32_t>(codec::get<L::FromDay>(b_.data())); }
int32_t HistoryFilter::toDay() const { return static_cast<int32_t>(codec::get<L::ToDay>(b_.data())); }
std::string HistoryFilter::user() const { return codec::get_text<L::User>(b_.data()); }
uint32_t HistoryFilter::excluded() const { return codec::get<L::Excluded>(b_.data()); }

void HistoryFilter::setMode(uint16_t v) { codec::put<L::Mode>(b_.data(), v); }
void HistoryFilter::setFromDay(int32_t v) { codec::put<L::FromDay>(b_.data(), static_cast<uint32_t>(v)); }
void HistoryFilter::setToDay(int32_t v) { codec::put<L::ToDay>(b_.data(), static_cast<uint32_t>(v)); }
void HistoryFilter::setUser(std::string_view login) {
    // Cutting to one less than the field width leaves room for the terminating NUL.
    codec::put_text<L::User>(b_.data(), login.substr(0, L::User::width - 1));
}
void HistoryFilter::setExcluded(uint32_t v) { codec::put<L::Excluded>(b_.data(), v); }

// Maps the sparse kinds to bit numbers in the excluded mask. Kinds 21 and 22 share group 6, so
// they can only be excluded together. Renumbering a group changes what already stored masks mean.
int HistoryKindGroup(uint16_t kind) {
    switch (kind) {
    case 0: case 1: case 2: case 3: case 4: return kind;
    case 20: return 5;
    case 21: case 22: return 6;
    case 23: return 7;
    case 24: return 8;
    case 90: return 9;
    default: return -1;
    }
}

namespace {

bool SameLogin(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
        auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

}  // namespace

bool HistoryFilterPasses(const HistoryFilter& filter, const uint8_t* head) {
    // Every mode except kFilterAll goes through the tests below, kFilterSelected included.
    if (filter.mode() == kFilterAll) return true;
    int32_t day = static_cast<int32_t>(codec::get<H::Date>(head));
    if (filter.fromDay() != 0 && filter.fromDay() > day) return false;
    if (filter.toDay() != 0 && filter.toDay() < day) return false;
    std::string user = filter.user();
    if (!user.empty() && !SameLogin(user, codec::get_text<H::User>(head))) return false;
    int group = HistoryKindGroup(static_cast<uint16_t>(codec::get<H::Kind>(head)));
    // The group is tested first because shifting by -1 is undefined. An excluded mask of 0x40 has
    // bit 6 set and drops kinds 21 and 22.
    return group < 0 || !(filter.excluded() & (1u << group));
}

const char* HistoryCategoryName(uint16_t kind) {
    switch (kind) {
    case 0: return "Create";
    case 1: return "Modify";
    case 2: return "Keyword";
    case 3: return "Tag";
    case 4: return "Copy";
    case 20: return "Print";
    case 21: return "Appointment";
    case 22: return "Task";
    case 23: return "Mail";
    case 24: return "Action";
    case 90: return "User";
    default: return "Unknown!";
    }
}

std::string HistoryEventText(const uint8_t* event, size_t bytesRead) {
    // Also keeps the unsigned subtraction below from wrapping.
    if (!event || bytesRead < H::kSize) return {};
    size_t n = codec::get<H::DataLength>(event);
    // The stored length may exceed what was read. With a 63-byte head, 100 bytes read and a data
    // length of 50, n becomes 37.
    if (n > bytesRead - H::kSize) n = bytesRead - H::kSize;
    const char* data = reinterpret_cast<const char*>(event + H::kSize);
    const void* nul = std::memchr(data, 0, n);
    if (nul) n = static_cast<size_t>(static_cast<const char*>(nul) - data);
    return std::string(data, n);
}

HistoryHeights HistoryHeightsOf(int captionHeight, int full) {
    HistoryHeights h;
    h.minimum = 2 * captionHeight;
    h.full = full;
    // Multiplying before dividing keeps the precision. A caption of 20 and a full height of 340
    // give a minimum of 40 and a half of 300 * 2 / 3 + 40 = 240.
    h.half = (full - h.minimum) * 2 / 3 + h.minimum;
    return h;
}

int HistoryDragTop(int top, int bottom, int dy, const HistoryHeights& h) {
    top += dy;
    if (bottom - top > h.full) top = bottom - h.full;
    // Tested last, so the minimum wins if the two limits conflict.
    if (bottom - top < h.minimum) top = bottom - h.minimum;
    return top;
}

std::string HistoryFormatLine(const HistoryWriteOptions& o, const HistoryLineFields& f) {
    // Any value other than 0 or 1 gives a blank.
    const char delimiter = o.delimiter == 0 ? '\t' : o.delimiter == 1 ? ',' : ' ';
    std::string line;
    bool first = true;
    // A chosen field with empty text still gets its delimiter, so later fields keep their
    // position. That is why a flag is used and not a test for an empty line.
    auto field = [&](bool chosen, const std::string& text) {
        if (!chosen) return;
        if (!first) line += delimiter;
        first = false;
        line += text;
    };
    field(o.date, f.date);
    field(o.time, f.time);
    field(o.user, f.user);
    field(o.category, f.category);
    field(o.description, f.text);
    line += "\r\n";
    return line;
}

HistoryPrintColumns HistoryLayoutColumns(const HistoryWriteOptions& chosen, int averageCharWidth,
                                         HistoryTextWidth width, void* context) {
    HistoryPrintColumns c;
    int x = 0;
    // Each call advances x, so the calls must stay in left to right order. A sample 80 wide with
    // an average of 8 puts the next column 96 further on.
    auto column = [&](bool on, int* at, const char* sample) {
        if (!on) return;
        *at = x;
        x += width(sample, context) + 2 * averageCharWidth;
    };
    column(chosen.date, &c.date, "99/99/9999");
    column(chosen.time, &c.time, "99:99W");
    column(chosen.user, &c.user, "WWWWWW");
    column(chosen.category, &c.category, "WWWWWWWWWWWWW");
    if (chosen.description) c.description = x;
    return c;
}

HistoryPage HistoryPageRect(int offsetX, int offsetY, int printableWidth, int printableHeight, int dpiX, int dpiY) {
    HistoryPage p;
    p.left = offsetX + dpiX / 4;
    p.right = printableWidth - dpiX / 4;
    p.top = offsetY + dpiY / 2;
    p.bottom = printableHeight - dpiY / 2;
    return p;
}

int HistoryLinesPerPage(const HistoryPage& page, int lineHeight) {
    // A line height of zero or less would keep the loop below from ending.
    if (lineHeight <= 0) return 1;
    int lines = 1;
    // Counts rows by their top edge: top 300, bottom 1000 and height 200 give rows at 300, 500,
    // 700 and 900, so 4.
    for (int y = page.top + lineHeight; y < page.bottom; y += lineHeight) ++lines;
    return lines;
}

}  // namespace contact
