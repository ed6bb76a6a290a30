// The task list's rules (tasklist.h).
#include "timemgr/views/logic/tasklist.h"

#include <algorithm>
#include <cctype>

#include "platform/cvntools.h"

namespace timemgr {

namespace {

constexpr int kIcon = 16;

// The selected row brought into view.
TodoRows KeepVisible(TodoRows r, int visible) {
    // With top 0, 5 visible rows and row 7 selected, top becomes 3. The test is skipped when no
    // row fits.
    if (visible > 0 && r.selected > r.top + visible - 1) r.top = r.selected - visible + 1;
    if (r.selected < r.top) r.top = r.selected;
    if (r.top < 0) r.top = 0;
    return r;
}

bool SameName(const char* a, const char* b) {
    // At most nine characters count, so longer names that agree in those nine are the same name.
    // Two names that end together earlier are equal too.
    for (int i = 0; i < 9; ++i) {
        const int x = std::toupper(static_cast<unsigned char>(a[i])), y = std::toupper(static_cast<unsigned char>(b[i]));
        if (x != y) return false;
        if (!x) return true;
    }
    return true;
}

}  // namespace

int32_t TaskViewFirstDate(int32_t shown, int work_week_start) {
    const int n = DAYOFWEEK(shown) + 1;  // Monday 1 .. Sunday 7
    int32_t first = shown - n + work_week_start;
    // Shown on a Wednesday (n = 3), a start of 1 gives two days earlier. A start of 5 gives two
    // days later, so the Friday before is taken.
    if (first > shown) first -= 7;
    return first;
}

TodoGrid TodoGridLayout(int width, int height, int text_height, int digits, int two, int scroll_width) {
    TodoGrid g;
    g.width = width;
    g.height = height;
    g.bandHeight = g.headerHeight = std::max(text_height, kIcon) + 3;
    g.rowHeight = std::max(text_height, kIcon) + 2;
    g.visibleRows = g.rowHeight ? std::max(0, (height - 8 - 2 * g.bandHeight) / g.rowHeight) : 0;
    g.priorityWidth = g.dayWidth = digits + 4;
    g.statusWidth = two > kIcon ? two + 3 : kIcon + 3;
    // Halving leaves the day strip no more than about half the width: 617 pixels at 20 a day hold
    // 30 columns, of which 15 are used.
    g.dayCount = g.dayWidth ? std::max(0, ((width - scroll_width - 7) / g.dayWidth) / 2) : 0;
    // Takes what the fixed columns leave, so it must come after them and the day count.
    g.descriptionWidth = std::max(0, width - scroll_width - 5 - g.priorityWidth - g.statusWidth - g.dayCount * g.dayWidth);
    g.stripLeft = g.priorityWidth + g.statusWidth + g.descriptionWidth;
    g.gridRight = g.stripLeft + g.dayCount * g.dayWidth;
    return g;
}

Place TodoScrollBarPlace(const TodoGrid& g, int v) {
    return {g.width - v - 2, g.headerHeight + 3, v, std::max(0, g.height - g.headerHeight - 5)};
}

Place TodoButtonPlace(const TodoGrid& g, int id) {
    // One pixel more than the step between neighbours, so adjoining buttons share an edge.
    const int side = g.bandHeight + 1;
    switch (id) {
    case 1002: return {g.stripLeft + 3, 3, side, side};
    case 1000: return {g.stripLeft + g.bandHeight + 3, 3, side, side};
    case 1001: return {g.width - 2 * g.bandHeight - 3, 3, side, side};
    default: return {g.width - g.bandHeight - 3, 3, side, side};
    }
}

int TodoTitleLeft(const TodoGrid& g) { return g.stripLeft + 2 * g.bandHeight + 4; }
int TodoTitleRight(const TodoGrid& g) { return g.width - 2 * g.bandHeight - 4; }

TaskColour TaskColourOf(uint32_t due, uint32_t today) {
    return due == today ? TaskColour::kCurrent : due < today ? TaskColour::kPast : TaskColour::kFuture;
}

std::string TaskPriorityText(int priority, bool letters) {
    // Only the low two bits count, which keeps the character within the four: 5 reads as 1 and
    // gives "2" or "B".
    const int p = priority & 3;
    return std::string(1, static_cast<char>(letters ? 'A' + p : '1' + p));
}

std::string TaskFirstLine(const char* text) {
    std::string line;
    // A null text gives an empty line.
    for (const char* c = text; c && *c && *c != '\r' && *c != '\n' && line.size() < 127; ++c) line += *c;
    return line;
}

bool TaskIsSetByOther(const char* set_by, const char* user) { return set_by[0] && !SameName(set_by, user); }

bool TaskBelongsToUser(const char* owner, const char* key_user, const char* shown_user, bool include_group) {
    if (SameName(owner, shown_user)) return true;
    return include_group && SameName(owner, "$$GROUP") && SameName(key_user, shown_user);
}

TodoRows TodoKeyStep(TodoRows r, TodoKey key, int count, int visible) {
    // 0 for an empty list, so the selection never becomes -1.
    const int last = std::max(0, count - 1);
    switch (key) {
    case TodoKey::kTab: r.selected = r.selected >= last ? 0 : r.selected + 1; break;
    case TodoKey::kUp: r.selected = std::max(0, r.selected - 1); break;
    case TodoKey::kDown: r.selected = std::min(last, r.selected + 1); break;
    case TodoKey::kHome: return {0, 0};
    // With 10 entries and 4 visible, top is 6 and the selection 9.
    case TodoKey::kEnd: return {std::max(0, count - visible), last};
    case TodoKey::kPageUp: r.selected = std::max(0, r.selected - visible); break;
    case TodoKey::kPageDown: r.selected = std::min(last, r.selected + visible); break;
    }
    return KeepVisible(r, visible);
}

int TodoScrollStep(int top, TodoScroll how, int position, int count, int visible) {
    switch (how) {
    case TodoScroll::kLineUp: top -= 1; break;
    case TodoScroll::kLineDown:
        if (top + visible < count) ++top;
        break;
    case TodoScroll::kPageUp: top -= visible; break;
    case TodoScroll::kPageDown:
        top += visible;
        // Stops with the last page full: from top 5 with 10 entries and 4 visible, 9 is cut back
        // to 6.
        if (top + visible > count) top = count - visible;
        break;
    case TodoScroll::kThumb: top = position; break;
    case TodoScroll::kTop: top = 0; break;
    case TodoScroll::kBottom: top = count - visible; break;
    }
    // Catches the steps above that can go below 0, such as a line up at the top or the bottom of a
    // list shorter than the view.
    return std::max(0, top);
}

int TodoRowAt(const TodoGrid& g, int y, int top) {
    const int d = y - 2 * g.bandHeight - 4;
    if (!g.rowHeight) return top;
    // Rounds down for points above the rows. With a row height of 18, d = -1 gives the row before
    // top, where plain division would give top itself; a drag upward can so reach earlier rows.
    return (d < 0 ? (d - g.rowHeight + 1) / g.rowHeight : d / g.rowHeight) + top;
}

TodoRows TodoPressAt(TodoRows r, int row, int count, int visible) {
    // An empty list is handled apart because clamp needs its upper limit not to be below the lower
    // one.
    r.selected = count ? std::clamp(row, 0, count - 1) : 0;
    return KeepVisible(r, visible);
}

bool TodoInGrid(const TodoGrid& g, int x, int y) {
    return x >= 0 && x <= g.gridRight && y >= -24 && y <= g.visibleRows * g.rowHeight + 24;
}

}  // namespace timemgr
