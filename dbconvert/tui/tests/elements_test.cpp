// Events of the element kinds, called through the kind table as the
// dialog engine calls them: (hit, column and row within the element, code).
#include <gtest/gtest.h>

#include "dbconvert/tui/dialog.h"
#include "tui_fixture.h"

using namespace tui;

namespace {

class Elements : public tuitest::TuiTest {
protected:
    // Looks the kind up for each call; key codes leave hit false and the position at 0, as they
    // have no place on the element.
    TuiEventCode Event(uint16_t kind, void* data, TuiEventCode code, bool hit = false, int col = 0, int row = 0) {
        return DlgKindOps(kind)->event(tui, hit, col, row, code, data);
    }
};

const char* const kTen[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

}  // namespace

// The cursor is a line of the window and top the first item shown, so the chosen item is top +
// cursor. With ten items on four lines top ends at 6. Paging first goes to the window's edge, then
// scrolls by three lines so that one item stays in view: top 5 becomes 2, and top 1 stops at 0.
// Down on the last item is passed back, while PgDn there is used up and changes nothing.
TEST_F(Elements, ListBoxKeys) {
    struct Case {
        int count, cursor, top;
        TuiEventCode code;
        int wantCursor, wantTop;
        TuiEventCode answer;
    } cases[] = {
        // four lines of ten items
        {10, 2, 3, EvUp, 1, 3, 0},        {10, 0, 3, EvUp, 0, 2, 0},        {10, 0, 0, EvUp, 0, 0, EvUp},
        {10, 1, 0, EvDown, 2, 0, 0},      {10, 3, 0, EvDown, 3, 1, 0},      {10, 3, 6, EvDown, 3, 6, EvDown},
        {10, 2, 5, EvPgUp, 0, 5, 0},      {10, 0, 5, EvPgUp, 0, 2, 0},      {10, 0, 1, EvPgUp, 0, 0, 0},
        {10, 1, 0, EvPgDn, 3, 0, 0},      {10, 3, 0, EvPgDn, 3, 3, 0},      {10, 3, 5, EvPgDn, 3, 6, 0},
        {10, 3, 6, EvPgDn, 3, 6, 0},      {10, 2, 5, EvHome, 0, 5, 0},      {10, 0, 5, EvEnd, 3, 5, 0},
        {10, 2, 5, EvCtrlHome, 0, 0, 0},  {10, 2, 5, EvCtrlPgUp, 0, 0, 0},  {10, 0, 0, EvCtrlPgDn, 3, 6, 0},
        {10, 0, 0, EvCtrlEnd, 3, 6, 0},   {10, 1, 1, EvSpace, 1, 1, kPressed}, {10, 1, 1, 'x', 1, 1, 'x'},
        // two items on four lines
        {2, 1, 0, EvDown, 1, 0, EvDown},  {2, 0, 0, EvEnd, 1, 0, 0},        {2, 0, 0, EvPgDn, 1, 0, 0},
        {2, 0, 0, EvCtrlEnd, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The members are, in order, lines, width, a zero, cursor, top, item count, the scroll bar
        // switch and the items.
        TuiListBox list{4, 10, 0, static_cast<uint16_t>(c.cursor), static_cast<uint16_t>(c.top),
                        static_cast<uint16_t>(c.count), 1, kTen};
        EXPECT_EQ(c.answer, Event(KindListBox, &list, c.code)) << std::hex << c.code << " at " << c.cursor;
        EXPECT_EQ(c.wantCursor, list.cursor) << std::hex << c.code << " at " << c.cursor << "," << c.top;
        EXPECT_EQ(c.wantTop, list.top) << std::hex << c.code << " at " << c.cursor << "," << c.top;
    }
}

TEST_F(Elements, ListBoxMouse) {
    // Four lines, ten items, a scroll bar in column 11; rows 1-4 are lines.
    struct Case {
        int cursor, count, col, row;
        TuiEventCode code;
        int wantCursor;
        TuiEventCode answer;
    } cases[] = {
        {1, 10, 11, 1, EvLeftClick, 0, 0},          // arrow up
        {0, 10, 11, 4, EvLeftHeld, 1, 0},           // arrow down
        {0, 10, 11, 3, EvLeftClick, 3, 0},          // track below the thumb: PgDn
        {0, 10, 3, 2, EvLeftClick, 1, kPressed},    // a line
        {0, 10, 3, 3, EvLeftDouble, 2, EvEnter},
        {0, 10, 3, 4, EvLeftHeld, 3, 0},
        {0, 10, 3, 4, EvLeftUp, 3, 0},
        {0, 2, 3, 3, EvLeftClick, 0, 0},            // below the last item
        {0, 10, 0, 2, EvLeftClick, 0, 0},           // the frame
    };
    for (const Case& c : cases) {
        TuiListBox list{4, 10, 0, static_cast<uint16_t>(c.cursor), 0, static_cast<uint16_t>(c.count), 1, kTen};
        EXPECT_EQ(c.answer, Event(KindListBox, &list, c.code, true, c.col, c.row)) << c.col << "," << c.row;
        EXPECT_EQ(c.wantCursor, list.cursor) << c.col << "," << c.row;
    }
    TuiListBox list{4, 10, 0, 0, 0, 10, 1, kTen};
    // A click outside the box is passed back, so another element can have it.
    EXPECT_EQ(EvLeftClick, Event(KindListBox, &list, EvLeftClick, false));
}

TEST_F(Elements, AOneLineListShowsItsArrowsOnTheFrameAndCentringKeepsTheItem) {
    TuiListBox list{1, 4, 0, 0, 1, 3, 1, kTen};
    DrawAlone(KindListBox, &list);
    // One line leaves no room for two arrows and a track inside the bar, so the arrows take the
    // frame's right corners. Top is 1, hence the item "1".
    EXPECT_EQ((std::vector<std::string>{"┌────↑", "│ 1  ▒", "└────↓"}), tuitest::TextRows(tui.screen, 1, 1, 6, 3));
    // A shorter item drawn over a longer one leaves nothing of it.
    const char* const items[] = {"x", "long item"};
    TuiListBox scrolled{1, 8, 0, 0, 1, 2, 0, items};
    DrawAlone(KindListBox, &scrolled);
    scrolled.top = 0;
    DrawAlone(KindListBox, &scrolled);
    EXPECT_EQ("│ x      │", tuitest::Text(tui.screen, 1, 2, 10));

    TuiListBox centred{5, 10, 0, 0, 6, 20, 0, kTen};
    DlgCentreListBox(centred);  // item 6 goes just above the middle line
    EXPECT_EQ(1, centred.cursor);
    // Top 5 plus cursor 1 is still item 6; centring moves the window, not the choice.
    EXPECT_EQ(5, centred.top);
    TuiListBox end{5, 10, 0, 4, 0, 7, 0, kTen};
    DlgCentreListBox(end);
    EXPECT_EQ(2, end.cursor);
    EXPECT_EQ(2, end.top);
}

namespace {

// A callback list over items first .. first + rows - 1 of count items.
struct Window {
    // The owner holds the scroll position and item count; the list itself holds just the cursor
    // and reaches the rest through the callbacks. marks counts the calls to Mark.
    int first = 0, count = 20, rows = 3, marks = 0;
    // Moves the cursor within the window first and scrolls only from row 0; on the very first item
    // nothing changes.
    static void Up(void* owner, uint16_t* cursor) {
        auto* w = static_cast<Window*>(owner);
        if (*cursor > 0) --*cursor;
        else if (w->first > 0) --w->first;
    }
    // The test for the last item must come first, or the window would scroll past the end: with
    // first 17 and cursor 2, 17 + 2 + 1 reaches the count of 20.
    static void Down(void* owner, uint16_t* cursor) {
        auto* w = static_cast<Window*>(owner);
        if (w->first + *cursor + 1 >= w->count) return;
        if (*cursor + 1 < w->rows) ++*cursor;
        else ++w->first;
    }
    static void Mark(void* owner, uint16_t*) { ++static_cast<Window*>(owner)->marks; }
};

}  // namespace

// Paging from the window's edge moves by all three rows, so first goes from 5 to 8. From 16 it
// reaches just 17, because the owner's Down refuses to go beyond item 19. Home and End stay inside
// the window.
TEST_F(Elements, CallbackListsMoveThroughTheOwner) {
    struct Case {
        int first, cursor;
        TuiEventCode code;
        bool hit;
        int col, row;
        int wantFirst, wantCursor;
        TuiEventCode answer;
    } cases[] = {
        {5, 1, EvUp, false, 0, 0, 5, 0, 0},       {5, 0, EvUp, false, 0, 0, 4, 0, 0},
        {5, 2, EvDown, false, 0, 0, 6, 2, 0},     {5, 2, EvHome, false, 0, 0, 5, 0, 0},
        {5, 1, EvPgUp, false, 0, 0, 5, 0, 0},     {5, 0, EvPgUp, false, 0, 0, 2, 0, 0},
        {5, 0, EvEnd, false, 0, 0, 5, 2, 0},      {5, 0, EvPgDn, false, 0, 0, 5, 2, 0},
        {5, 2, EvPgDn, false, 0, 0, 8, 2, 0},     {16, 2, EvPgDn, false, 0, 0, 17, 2, 0},
        {5, 0, EvLeftClick, true, 2, 3, 5, 2, kPressed},
        {5, 2, EvLeftDouble, true, 2, 1, 5, 0, EvEnter},
        {5, 1, EvLeftClick, true, 6, 1, 5, 0, 0},   // arrow up
        {5, 1, EvLeftClick, true, 6, 3, 5, 2, 0},   // arrow down
        {5, 1, 'q', false, 0, 0, 5, 1, 'q'},
    };
    for (const Case& c : cases) {
        Window w;
        w.first = c.first;
        TuiList list{3, 5, 0, static_cast<uint16_t>(c.cursor), 1, Window::Up, Window::Down, nullptr, Window::Mark, &w};
        EXPECT_EQ(c.answer, Event(KindList, &list, c.code, c.hit, c.col, c.row)) << std::hex << c.code;
        EXPECT_EQ(c.wantFirst, w.first) << std::hex << c.code << " from " << c.first << "," << c.cursor;
        EXPECT_EQ(c.wantCursor, list.cursor) << std::hex << c.code << " from " << c.first << "," << c.cursor;
    }
    Window w;
    TuiList list{3, 5, 0, 0, 0, Window::Up, Window::Down, nullptr, Window::Mark, &w};
    // The same list answers Space differently by kind: a plain list passes it back, a mark list
    // calls the mark callback and uses the key up. The single mark shows that the first call did
    // not mark.
    EXPECT_EQ(EvSpace, Event(KindList, &list, EvSpace));
    EXPECT_EQ(0, Event(KindMarkList, &list, EvSpace));
    EXPECT_EQ(1, w.marks);
}

TEST_F(Elements, CheckBoxesRadioGroupsScrollBarsAndHotItems) {
    TuiCheckBox box{0, "_Keep"};
    EXPECT_EQ(EvEnter, Event(KindCheckBox, &box, EvLeftDouble, true));
    EXPECT_EQ(1, box.value);  // toggled once
    // The box changes and still returns the key, so the caller sees it too.
    EXPECT_EQ(EvSpace, Event(KindCheckBox, &box, EvSpace));
    EXPECT_EQ(0, box.value);
    EXPECT_EQ('+', Event(KindCheckBox, &box, '+'));
    EXPECT_EQ(1, box.value);
    EXPECT_EQ('-', Event(KindCheckBox, &box, '-'));
    EXPECT_EQ(0, box.value);

    TuiRadioOption options[3] = {{1, 'A', "_A"}, {0, 'B', "_B"}, {0, 'C', "_C"}};
    TuiRadioGroup group{3, 0, options};
    EXPECT_EQ(EvUp, Event(KindRadioGroup, &group, EvUp));
    // Moving changes current alone; Space then selects that option and clears the one before it.
    EXPECT_EQ(0, Event(KindRadioGroup, &group, EvDown));
    EXPECT_EQ(1, group.current);
    EXPECT_EQ(1, options[0].selected);  // moving does not select
    EXPECT_EQ(EvSpace, Event(KindRadioGroup, &group, EvSpace));
    EXPECT_EQ(1, options[1].selected);
    EXPECT_EQ(0, options[0].selected);
    // Rows count from 0 here, as the group has no frame. Holding the button moves current without
    // selecting; the release further down selects and answers EvSpace, as the key does.
    EXPECT_EQ(0, Event(KindRadioGroup, &group, EvLeftHeld, true, 0, 2));
    EXPECT_EQ(2, group.current);
    EXPECT_EQ(0, options[2].selected);
    EXPECT_EQ(EvEnter, Event(KindRadioGroup, &group, EvLeftDouble, true, 0, 0));
    EXPECT_EQ(1, options[0].selected);
    EXPECT_EQ(EvSpace, Event(KindRadioGroup, &group, EvLeftUp, true, 0, 2));
    EXPECT_EQ(1, options[2].selected);
    EXPECT_EQ(EvDown, Event(KindRadioGroup, &group, EvDown));

    // Five cells give positions 0 to 4. Right and Space each step forward, a click jumps to its
    // column, and a step beyond either end is passed back.
    TuiScrollBar bar{0, 5, 0};
    EXPECT_EQ(EvBackspace, Event(KindScrollBar, &bar, EvBackspace));
    EXPECT_EQ(EvUp, Event(KindScrollBar, &bar, EvUp));  // across a horizontal bar
    EXPECT_EQ(0, Event(KindScrollBar, &bar, EvRight));
    EXPECT_EQ(0, Event(KindScrollBar, &bar, EvSpace));
    EXPECT_EQ(2, bar.position);
    EXPECT_EQ(0, Event(KindScrollBar, &bar, EvLeftClick, true, 4, 0));
    EXPECT_EQ(4, bar.position);
    EXPECT_EQ(EvRight, Event(KindScrollBar, &bar, EvRight));
    EXPECT_EQ(EvEnter, Event(KindScrollBar, &bar, EvLeftDouble, true, 1, 0));
    EXPECT_EQ(1, bar.position);

    char item[] = "_Go";
    // A hot item keeps no state: its data is just the label, and the answer is the whole result.
    EXPECT_EQ(kPressed, Event(KindHotItem, item, EvSpace));
    EXPECT_EQ(kPressed, Event(KindHotItem, item, EvLeftClick, true));
    EXPECT_EQ(EvEnter, Event(KindHotItem, item, EvLeftDouble, true));
    EXPECT_EQ(EvEnter, Event(KindHotItem, item, EvEnter));
}

TEST_F(Elements, RadioGroupsInADialog) {
    TuiRadioOption options[2] = {{1, 'F', "_First"}, {0, 'S', "_Second"}};
    TuiRadioGroup group{2, 0, options};
    char ok[] = "_Ok";
    TuiElement e[2];
    DlgInitElement(e[0], 0, 0, 1, 0, 0, KindButton, ok, -1, 1, -1, -1);
    // The 6 is the exit code that DlgRun returns for this group, and the 0 after the group's data
    // is the index of the element that Up leads to.
    DlgInitElement(e[1], 4, 0, 1, 0, 6, KindRadioGroup, &group, 0, -1, -1, -1);
    TuiDialog d;
    DlgInitDialog(d, 2, 2, 8, 30, kDialogColours1, 1, 2, 1, e);
    ASSERT_TRUE(DlgOpen(tui, d, true, true));
    // Up on the first option moves to the neighbour above.
    input.Key(vk::kUp).Key(vk::kEscape, 27);
    // Escape ends the run with -2, but the dialog stays open with its focus on the button, which
    // is where the next run starts.
    EXPECT_EQ(-2, DlgRun(tui, d));
    EXPECT_EQ(0, d.focus);
    // An option's hot key selects it and the group's exit code ends the run.
    input.Type("s");
    // The lower-case s matches the hot key 'S' although the button has the focus; the focus moves
    // to the group as well.
    EXPECT_EQ(6, DlgRun(tui, d));
    EXPECT_EQ(1, d.focus);
    EXPECT_EQ(1, group.current);
    EXPECT_EQ(1, options[1].selected);
    EXPECT_EQ(0, options[0].selected);
    DlgClose(tui, d);
}
