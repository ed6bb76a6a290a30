// What the history window lists, writes and prints, without the window:
// the filter block kept with each history window, the test of an event
// head against it, the category names, an event's text as read, the lines
// of the text writer and the column layout of the printer.
//
// HistoryFilter, 23 bytes, little-endian:
//   0  u16      mode: 0 all events, 1 the selected rows, 2 restricted
//   2  u32      from day (0 no lower bound)
//   6  u32      to day (0 no upper bound)
//   10 9 bytes  user login, NUL-terminated (empty any user)
//   19 u32      excluded kind groups, one bit per group
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytecodec.h"

namespace contact {

struct HistoryFilterLayout {
    using Mode = codec::Field<0, 2>;
    using FromDay = codec::Field<2, 4>;
    using ToDay = codec::Field<6, 4>;
    using User = codec::Field<10, 9>;
    using Excluded = codec::Field<19, 4>;
    static constexpr size_t kSize = codec::end_of<Excluded>;
};
static_assert(HistoryFilterLayout::kSize == 23);

enum HistoryFilterMode : uint16_t { kFilterAll = 0, kFilterSelected = 1, kFilterRestricted = 2 };
constexpr int kHistoryKindGroups = 10;

// The stored block with typed access; a new one is all events.
class HistoryFilter {
public:
    HistoryFilter() = default;

    const uint8_t* bytes() const { return b_.data(); }
    uint8_t* bytes() { return b_.data(); }

    uint16_t mode() const;
    int32_t fromDay() const;
    int32_t toDay() const;
    std::string user() const;
    uint32_t excluded() const;

    void setMode(uint16_t v);
    void setFromDay(int32_t v);
    void setToDay(int32_t v);
    // At most 8 characters are kept.
    void setUser(std::string_view login);
    void setExcluded(uint32_t v);

private:
    std::array<uint8_t, HistoryFilterLayout::kSize> b_{};
};

// The group bit of a kind (0-9), -1 for a kind without a group.
int HistoryKindGroup(uint16_t kind);
// True when the event whose 63-byte head is given passes. Dates are
// inclusive bounds; the user is compared without regard to case. Kinds
// without a group pass a restricted filter.
bool HistoryFilterPasses(const HistoryFilter& filter, const uint8_t* head);

// "Create" ... "User", "Unknown!" for a kind without a name.
const char* HistoryCategoryName(uint16_t kind);

// The event's text out of the bytes read (head and at most the data
// read): it ends at its NUL, at the data length or at the last byte read,
// whichever comes first. Empty when the head itself was not read.
std::string HistoryEventText(const uint8_t* event, size_t bytesRead);

// The history window's heights over a card whose layout is full pixels
// high: the minimum twice the caption, half (full - minimum) * 2 / 3 +
// minimum.
struct HistoryHeights {
    int minimum = 0, half = 0, full = 0;
};
HistoryHeights HistoryHeightsOf(int captionHeight, int full);
// The top edge of a caption drag moved by dy with the bottom kept: the
// height stays between the minimum and the full height.
int HistoryDragTop(int top, int bottom, int dy, const HistoryHeights& h);

// The writer's choices: which fields go, and the delimiter kind (0 tab,
// 1 comma, 2 blank).
struct HistoryWriteOptions {
    bool date = true, time = true, user = true, category = true, description = true;
    int delimiter = 0;
};
// The fields of one event as they are written and printed.
struct HistoryLineFields {
    std::string date, time, user, category, text;
};
// One line of the text file, CR LF included; nothing quoted.
std::string HistoryFormatLine(const HistoryWriteOptions& o, const HistoryLineFields& f);

// The printer's columns: each chosen column starts where the chosen one
// before it ends; width is the sample's extent plus two average characters.
// The description takes the rest of the line. -1 for a column not chosen.
struct HistoryPrintColumns {
    int date = -1, time = -1, user = -1, category = -1, description = -1;
};
// Extent of a text in the printer font.
using HistoryTextWidth = int (*)(const char* text, void* context);
HistoryPrintColumns HistoryLayoutColumns(const HistoryWriteOptions& chosen, int averageCharWidth,
                                         HistoryTextWidth width, void* context);
// The page rectangle of a printer in device pixels: a quarter inch in at
// the sides, half an inch at the top and bottom, inside the printable area.
struct HistoryPage {
    int left = 0, top = 0, right = 0, bottom = 0;
};
HistoryPage HistoryPageRect(int offsetX, int offsetY, int printableWidth, int printableHeight, int dpiX, int dpiY);
// The rows of a page starting at its top with this line height.
int HistoryLinesPerPage(const HistoryPage& page, int lineHeight);

}  // namespace contact
