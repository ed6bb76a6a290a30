// Every element kind drawn unfocused, focused and disabled, compared with
// dumps worked out by hand. The dialog's inner area starts at screen column
// 5, row 3; each element sits at its row 1, column 2, so its first cell is
// (7, 4). Colours of set 1: normal 70, hot key 74, focused 1F, focused hot
// key 1E, disabled 78, selected 3F.
#include <gtest/gtest.h>

#include "dbconvert/tui/dialog.h"
#include "tui_fixture.h"

using namespace tui;
using Rows = std::vector<std::string>;

namespace {

// One table row: the element's data and what must be on the screen. The height of the compared
// block is the number of strings in text. Attributes are written as runs, so "74 70*3" is one cell
// of 74 followed by three of 70.
struct Drawing {
    const char* name;
    uint16_t kind;
    void* data;
    int columns;
    Rows text;
    Rows unfocused, focused, disabled;
};

// An underscore marks the next letter as the hot key and is not drawn: "_Name" shows as "Name"
// with its N in the hot key colour. KindText has no such rule and shows "a_b" as it stands.
char kHotText[] = "_Name", kText[] = "a_b", kOk[] = "_Ok", kGo[] = "_Go";
// Two rows of three columns, held without line feeds, so the second row starts at index 3 with
// "def".
TuiCharBlock kBlock{2, 3, "abcdef"};
TuiCheckBox kCheck{1, "_Save"};
TuiRadioOption kOptions[2] = {{0, 'A', "_Ab"}, {1, 'C', "_Cd"}};
// Two options with the second one chosen. Focus lights up just the chosen row; the other keeps its
// normal colours.
TuiRadioGroup kRadio{2, 1, kOptions};
TuiScrollBar kBar{0, 5, 2};
// Direction, length, style: 0 runs across and 1 down, and style 2 is the double line.
TuiLine kLine{0, 4, 1}, kDoubleLine{1, 2, 2};
// Three rows by four columns, border included. The inside isn't filled, so its cells keep the 07
// that Draw cleared the screen to.
TuiFrame kFrame{3, 4, 0};
const char* const kItems[] = {"ab", "cd"};
TuiListBox kListBox{3, 6, 0, 1, 0, 2, 1, kItems};
TuiListBox kFetchBox{2, 7, 1, 0, 4, 9, 0, nullptr,
                     [](void*, int index, char* buffer) { std::snprintf(buffer, 80, "item%d", index); }};
// The callback draws the lines itself. It is told a width of 3 for a list of 5 columns, and writes
// four characters, so the fifth inner cell is left at the cleared 07 in every state.
TuiList kList{2, 5, 0, 0, 1, nullptr, nullptr,
              [](void*, Tui& t, const TuiDialog& d, int row, int col, int line, int width, uint16_t attr) {
                  char text[8];
                  std::snprintf(text, sizeof text, "L%d:%d", line, width);
                  // The row and column passed in count from the dialog's inner area. With the
                  // dialog at column 4 and the list's first text cell at column 3, the text lands
                  // at 4 + 1 + 3 = 8.
                  ScrPutText(t.screen, d.col + 1 + col, d.row + 1 + row, text, attr);
              }};
// The character drawn tells which flags reached the callback, and the value 0x5A comes back as the
// attribute to show that it was passed through.
TuiUserElement kUser{1, 1,
                     [](Tui& t, int col, int row, bool focused, bool enabled, intptr_t value) {
                         ScrPutChar(t.screen, col, row, focused ? 'F' : enabled ? 'e' : 'd', static_cast<uint16_t>(value));
                     },
                     nullptr, 0x5A};
char kEditorText[64] = "ab cd\nef";
TuiTextEditor kEditor{3, 6, 0, 64, kEditorText};
// Six characters and the terminating zero. The brackets are drawn outside the field, which makes
// it eight cells wide on the screen.
char kEditValue[7] = "abc";
TuiEditField kEdit{kEditText, 6, 0, 0, 1, kEditValue};
char kHiddenValue[7] = "pw";
// Each character held is shown as an X, so the length can be seen but not the text: "pw" gives
// two.
TuiEditField kHidden{kEditHidden, 4, 0, 0, 1, kHiddenValue};
// A fixed field does not end at a zero: the one in the middle shows as a dot and 'b' still
// follows. That dot keeps 70 even when the field is disabled.
char kFixedValue[4] = {'a', 0, 'b', 0};
TuiEditField kFixed{kEditFixed, 3, 0, 0, 1, kFixedValue};

// Disabled elements lose the separate hot key colour and turn 78 throughout, apart from cells the
// element doesn't paint and the dot of the fixed field. Edit fields and the text editor look the
// same with and without focus.
const Drawing kDrawings[] = {
    {"hot text", KindHotText, kHotText, 4, {"Name"}, {"74 70*3"}, {"1E 1F*3"}, {"78*4"}},
    {"text", KindText, kText, 3, {"a_b"}, {"70*3"}, {"1F*3"}, {"78*3"}},
    {"character block", KindCharBlock, &kBlock, 3, {"abc", "def"}, {"70*3", "70*3"}, {"1F*3", "1F*3"},
     {"78*3", "78*3"}},
    {"button", KindButton, kOk, 6, {"┌────┐", "│ Ok │", "└────┘"}, {"70*6", "70*2 74 70*3", "70*6"},
     {"1F*6", "1F*2 1E 1F*3", "1F*6"}, {"78*6", "78*6", "78*6"}},
    {"default button", KindDefaultButton, kOk, 6, {"╔════╗", "║ Ok ║", "╚════╝"}, {"70*6", "70*2 74 70*3", "70*6"},
     {"1F*6", "1F*2 1E 1F*3", "1F*6"}, {"78*6", "78*6", "78*6"}},
    {"check box", KindCheckBox, &kCheck, 8, {"[√] Save"}, {"70*4 74 70*3"}, {"1F*4 1E 1F*3"}, {"78*8"}},
    {"radio group", KindRadioGroup, &kRadio, 6, {"( ) Ab", "(■) Cd"}, {"70*4 74 70", "70*4 74 70"},
     {"70*4 74 70", "1F*4 1E 1F"}, {"78*6", "78*6"}},
    {"scroll bar", KindScrollBar, &kBar, 5, {"──▒──"}, {"70*5"}, {"1F*5"}, {"78*5"}},
    {"edit field", KindEdit, &kEdit, 8, {"[abc   ]"}, {"70*8"}, {"70*8"}, {"78*8"}},
    {"hidden field", KindEdit, &kHidden, 6, {"[XX  ]"}, {"70*6"}, {"70*6"}, {"78*6"}},
    {"fixed field", KindEdit, &kFixed, 5, {"[a∙b]"}, {"70*5"}, {"70*5"}, {"78*2 70 78*2"}},
    {"line", KindLine, &kLine, 4, {"────"}, {"70*4"}, {"1F*4"}, {"78*4"}},
    {"vertical double line", KindLine, &kDoubleLine, 1, {"║", "║"}, {"70", "70"}, {"1F", "1F"}, {"78", "78"}},
    {"frame", KindFrame, &kFrame, 4, {"┌──┐", "│  │", "└──┘"}, {"70*4", "70 07*2 70", "70*4"},
     {"1F*4", "1F 07*2 1F", "1F*4"}, {"78*4", "78 07*2 78", "78*4"}},
    {"list box", KindListBox, &kListBox, 8, {"┌──────┐", "│ ab   ↑", "│ cd   █", "│      ↓", "└──────┘"},
     {"70*8", "70*8", "70 3F*6 70", "70*8", "70*8"},
     {"70*8", "70*8", "70 1F*7", "70*8", "70*8"},
     {"78*8", "78*8", "78*8", "78*8", "78*8"}},
    {"fetch list box", KindFetchListBox, &kFetchBox, 9, {"╔═══════╗", "║ item4 ║", "║ item5 ║", "╚═══════╝"},
     {"70*9", "70 3F*7 70", "70*9", "70*9"},
     {"70*9", "70 1F*7 70", "70*9", "70*9"},
     {"78*9", "78*9", "78*9", "78*9"}},
    {"callback list", KindList, &kList, 7, {"┌─────┐", "│L0:3 ↑", "│L1:3 ↓", "└─────┘"},
     {"70*7", "70 3F*4 07 70", "70*5 07 70", "70*7"},
     {"70*7", "70 1F*4 07 70", "70*5 07 70", "70*7"},
     {"78*7", "78*5 07 78", "78*5 07 78", "78*7"}},
    {"hot item", KindHotItem, kGo, 4, {" Go "}, {"70 74 70*2"}, {"1F 1E 1F*2"}, {"78*4"}},
    {"text editor", KindTextEditor, &kEditor, 8, {"┌──────┐", "│ab cd ↑", "│ef    █", "│      ↓", "└──────┘"},
     {"70*8", "70*8", "70*8", "70*8", "70*8"},
     {"70*8", "70*8", "70*8", "70*8", "70*8"},
     {"78*8", "78*8", "78*8", "78*8", "78*8"}},
};

// Draws one element at a time into a dialog that holds just that element. The data are shared by
// all tests at file scope, so a test that changed them would change what later ones draw.
class KindsDraw : public tuitest::TuiTest {
protected:
    KindsDraw() {
        DlgInitDialog(dialog, 2, 4, 16, 40, &tui.DlgColours1, 1, 1, 0, &element);
        // Edit fields and the editor have state that must be set up from their text before they
        // are drawn.
        for (TuiEditField* f : {&kEdit, &kHidden, &kFixed}) DlgEditPrepare(tui, *f);
        DlgEditorPrepare(tui, kEditor);
    }
    // Runs before the fixture's own members are destroyed, so tui is still there to take back what
    // the editor holds.
    ~KindsDraw() override { DlgEditorRelease(tui, kEditor); }

    void Draw(const Drawing& d, bool focused, bool enabled) {
        // Clearing to 07 lets cells the element left alone be told from those it painted, as none
        // of the dialog's colours for set 1 is 07.
        ScrClear(tui.screen, ' ', 0x07);
        DlgInitElement(element, 1, 2, 1, 0, 0, d.kind, d.data, -1, -1, -1, -1);
        DlgKindOps(d.kind)->draw(tui, dialog, element, focused, enabled);
    }

    TuiDialog dialog;
    TuiElement element;
};

}  // namespace

TEST_F(KindsDraw, EveryKindUnfocusedFocusedAndDisabled) {
    for (const Drawing& d : kDrawings) {
        const int rows = static_cast<int>(d.text.size());
        Draw(d, false, true);
        EXPECT_EQ(d.text, tuitest::TextRows(tui.screen, 7, 4, d.columns, rows)) << d.name;
        EXPECT_EQ(d.unfocused, tuitest::AttrRows(tui.screen, 7, 4, d.columns, rows)) << d.name << " unfocused";
        Draw(d, true, true);
        EXPECT_EQ(d.text, tuitest::TextRows(tui.screen, 7, 4, d.columns, rows)) << d.name;
        EXPECT_EQ(d.focused, tuitest::AttrRows(tui.screen, 7, 4, d.columns, rows)) << d.name << " focused";
        Draw(d, false, false);
        EXPECT_EQ(d.disabled, tuitest::AttrRows(tui.screen, 7, 4, d.columns, rows)) << d.name << " disabled";
    }
}

TEST_F(KindsDraw, UserElementsNestedDialogsAndUnknownKinds) {
    // Draw reads only the kind and the data, so the columns and the expected rows can stay empty.
    Draw({"user", KindUser, &kUser, 1, {}, {}, {}, {}}, false, true);
    EXPECT_EQ('e', tui.screen.at(6, 3).ch);  // one up and one left of the first cell
    EXPECT_EQ(0x5A, tui.screen.at(6, 3).attr);
    Draw({"user", KindUser, &kUser, 1, {}, {}, {}, {}}, true, true);
    EXPECT_EQ('F', tui.screen.at(6, 3).ch);

    char x[] = "x";
    TuiElement inner;
    DlgInitElement(inner, 0, 0, 1, 0, 0, KindText, x, -1, -1, -1, -1);
    TuiDialog nested;
    // The nested dialog keeps its own screen position whatever element holds it: at row 10, column
    // 30, its inner area starts at (31, 11), where the x must be.
    DlgInitDialog(nested, 10, 30, 2, 5, kDialogColours1, 1, 1, 0, &inner);
    Draw({"nested", KindSubDialog, &nested, 1, {}, {}, {}, {}}, false, true);
    EXPECT_EQ("x", tuitest::Text(tui.screen, 31, 11, 1));
    EXPECT_EQ(0x70, tui.screen.at(31, 11).attr);
    // Disabling the outer element must disable what the nested dialog draws.
    Draw({"nested", KindSubDialog, &nested, 1, {}, {}, {}, {}}, false, false);
    EXPECT_EQ(0x78, tui.screen.at(31, 11).attr);

    // A number without a kind gives nullptr, so the result has to be checked before use where the
    // kind isn't known to exist.
    EXPECT_EQ(nullptr, DlgKindOps(19));
}

// Column -1 centres and -2 aligns right, in the inner width of 40. Four characters start at (40 -
// 4) / 2 = 18 or at 40 - 4 = 36. The 43 characters of the wide text give (40 - 43) / 2, which
// integer division cuts to -1, so it starts on the border instead of being moved to column 0.
TEST_F(KindsDraw, TextsCentreAndRightAlignInTheInnerWidth) {
    char text[] = "abcd", wide[] = "0123456789012345678901234567890123456789012";
    struct Case {
        int col;
        char* text;
        int screenCol;
    } cases[] = {{-1, text, 5 + 18}, {-2, text, 5 + 36}, {-1, wide, 5 - 1}};
    for (const Case& c : cases) {
        ScrClear(tui.screen, ' ', 0x07);
        DlgInitElement(element, 0, c.col, 1, 0, 0, KindText, c.text, -1, -1, -1, -1);
        DlgKindOps(KindText)->draw(tui, dialog, element, false, true);
        EXPECT_EQ(c.text[0], tui.screen.at(c.screenCol, 3).ch) << c.col;
        EXPECT_EQ(0x70, tui.screen.at(c.screenCol, 3).attr) << c.col;
    }
    TuiLine line{0, 10, 1};
    ScrClear(tui.screen, ' ', 0x07);
    // Centring uses the length of the line as it does a text's: (40 - 10) / 2 = 15.
    DlgInitElement(element, 0, -1, 1, 0, 0, KindLine, &line, -1, -1, -1, -1);
    DlgKindOps(KindLine)->draw(tui, dialog, element, false, true);
    EXPECT_EQ("──────────", tuitest::Text(tui.screen, 5 + 15, 3, 10));
    // The cell before must be blank, or a line that began too early would pass.
    EXPECT_EQ(' ', tui.screen.at(5 + 14, 3).ch);
}
