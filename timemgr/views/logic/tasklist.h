// The task list's window-free rules: the strip's first date, the grid's
// layout, the text colour by due date, the priority text, whose tasks the
// list shows, and how keys, the scroll bar and the pointer move the
// selection and the top row.
#pragma once

#include <cstdint>
#include <string>

#include "timemgr/views/logic/layout.h"

namespace timemgr {

// The first day column of the strip for a shown date: the working week's
// first day of the Monday-to-Sunday week that holds it (a Sunday counts as
// day 7). Never after the shown date: where the formula would give a later
// day (WorkWeekStart beyond the shown weekday), the week before is taken.
int32_t TaskViewFirstDate(int32_t shown, int work_week_start);

struct TodoGrid {
    int width = 0, height = 0;
    int bandHeight = 0, headerHeight = 0;
    int rowHeight = 0;
    int visibleRows = 0;
    int priorityWidth = 0, statusWidth = 0, descriptionWidth = 0;
    int dayWidth = 0, dayCount = 0;
    int stripLeft = 0, gridRight = 0;
};
// The layout of a client width x height: text_height the height of "0",
// digits the width of "00", two the width of a two-character text,
// scroll_width the width of a vertical scroll bar.
TodoGrid TodoGridLayout(int width, int height, int text_height, int digits, int two, int scroll_width);
// The scroll bar's and the step buttons' places (1000 one day back, 1001
// one day on, 1002 back by the strip, 1003 on by the strip).
Place TodoScrollBarPlace(const TodoGrid& g, int scroll_width);
Place TodoButtonPlace(const TodoGrid& g, int id);
// The title band between the buttons (left, right).
int TodoTitleLeft(const TodoGrid& g);
int TodoTitleRight(const TodoGrid& g);
// Top of row i of the shown rows.
inline int TodoRowTop(const TodoGrid& g, int i) { return 2 * g.bandHeight + 4 + i * g.rowHeight; }

// Which of the three task colours a due date takes against today.
enum class TaskColour { kPast, kCurrent, kFuture };
TaskColour TaskColourOf(uint32_t due, uint32_t today);
// "1".."4", or "A".."D" in the letter format, of a priority 0-3.
std::string TaskPriorityText(int priority, bool letters);
// The first line of a task's text, at most 127 characters.
std::string TaskFirstLine(const char* text);

// Whether a task's set-by name is another user's: not empty and not the
// user's, compared without regard to case.
bool TaskIsSetByOther(const char* set_by, const char* user);
// Whether a task a walk found under key_user is filed under the shown
// user: owned by them, or, with include_group, a group task ("$$GROUP")
// found under their key.
bool TaskBelongsToUser(const char* owner, const char* key_user, const char* shown_user, bool include_group);

// The selected and the top row of the list.
struct TodoRows {
    int top = 0, selected = 0;
    bool operator==(const TodoRows&) const = default;
};
enum class TodoKey { kTab, kUp, kDown, kHome, kEnd, kPageUp, kPageDown };
TodoRows TodoKeyStep(TodoRows r, TodoKey key, int count, int visible);
enum class TodoScroll { kLineUp, kLineDown, kPageUp, kPageDown, kThumb, kTop, kBottom };
int TodoScrollStep(int top, TodoScroll how, int position, int count, int visible);
// The row under a point's y (may lie outside the entries).
int TodoRowAt(const TodoGrid& g, int y, int top);
// A press or a drag on a row: the selection there, within the entries,
// kept in view.
TodoRows TodoPressAt(TodoRows r, int row, int count, int visible);
// Whether a point lies inside the grid for drags.
bool TodoInGrid(const TodoGrid& g, int x, int y);

}  // namespace timemgr
