// The window-free rules of editing a card: the field editor's text, modes,
// keyword, collector, dates and moves; which fields an edit enters; the
// "Link" block; history events and their texts; stored field menus; the
// database tools' rules; the check of a state block from outside.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/logic/cardbuffer.h"
#include "contact/card/logic/dbtools.h"
#include "contact/card/logic/fieldeditor.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/fieldmenu.h"
#include "contact/card/logic/historyevent.h"
#include "contact/card/logic/textcase.h"
#include "platform/cvntools.h"

namespace contact {
namespace {

// The caret is set after EditorLoad, so the place the test asks for wins over the one the load
// leaves.
FieldEditorState Loaded(const std::string& text, int caret, int max = 255, int16_t mode = kCaseNone) {
    FieldEditorState e;
    EditorLoad(e, text, max, mode, false);
    e.caret = static_cast<int16_t>(caret);
    return e;
}

// The length comes from EditorLength, so the comparison covers exactly the text the editor counts
// as its own.
std::string TextOf(const FieldEditorState& e) { return std::string(e.text, EditorLength(e)); }

// All zero means no options, attributes or capitalisation for any field; each test then sets only
// the bits it is about.
std::unique_ptr<cvndb::DbHeader> Header(int level = 2) {
    auto h = std::make_unique<cvndb::DbHeader>();
    std::memset(h.get(), 0, sizeof *h);
    h->config.level = static_cast<uint8_t>(level);
    return h;
}

// --- the editor's text ------------------------------------------------------------------

TEST(FieldEditor, TypingThroughTheModesAndTheMaximum) {
    // An anchor of -1 means no selection. Shift matters to the lower-case mode: 'X' typed with it
    // stays a capital, without it becomes 'x'.
    struct Case {
        const char* text;
        int caret;
        int anchor;
        int max;
        int16_t mode;
        char typed;
        bool shift;
        TypeOutcome outcome;
        const char* after;
    };
    // The word mode raises a letter at the start, after a blank and after a full stop, and lowers
    // it inside a word, so 'S' after "john" gives "johns". In the full field of four, caret 1 and
    // anchor 3 first remove "bc"; "ad" then has room and becomes "axd".
    const Case cases[] = {
        {"abc", 3, -1, 255, kCaseNone, 'x', false, TypeOutcome::kTyped, "abcx"},
        {"abc", 1, -1, 255, kCaseUpper, 'x', false, TypeOutcome::kTyped, "aXbc"},
        {"abc", 3, -1, 255, kCaseLower, 'X', false, TypeOutcome::kTyped, "abcx"},
        {"abc", 3, -1, 255, kCaseLower, 'X', true, TypeOutcome::kTyped, "abcX"},
        {"", 0, -1, 255, kCaseWords, 'j', false, TypeOutcome::kTyped, "J"},
        {"john", 4, -1, 255, kCaseWords, 'S', false, TypeOutcome::kTyped, "johns"},
        {"john ", 5, -1, 255, kCaseWords, 's', false, TypeOutcome::kTyped, "john S"},
        {"st.", 3, -1, 255, kCaseWords, 'k', false, TypeOutcome::kTyped, "st.K"},
        // Full: a beep, nothing changes; a selection makes room first.
        {"abcd", 2, -1, 4, kCaseNone, 'x', false, TypeOutcome::kFull, "abcd"},
        {"abcd", 1, 3, 4, kCaseNone, 'x', false, TypeOutcome::kTyped, "axd"},
        {"abc", 3, -1, 255, kNoTyping, 'x', false, TypeOutcome::kNoTyping, "abc"},
    };
    for (const Case& c : cases) {
        FieldEditorState e = Loaded(c.text, c.caret, c.max, c.mode);
        e.anchor = static_cast<int16_t>(c.anchor);
        EXPECT_EQ(EditorTypeChar(e, c.typed, c.shift), c.outcome) << c.text << " + " << c.typed;
        EXPECT_EQ(TextOf(e), c.after) << c.text << " + " << c.typed;
    }
    // Cp1252 letters change case too.
    FieldEditorState e = Loaded("", 0, 255, kCaseUpper);
    EditorTypeChar(e, static_cast<char>(0xE9), false);
    // Compared as unsigned, because a plain char may be signed and 0xC9 would then be a negative
    // number.
    EXPECT_EQ(static_cast<unsigned char>(e.text[0]), 0xC9);
}

TEST(FieldEditor, CaretSelectionAndDeleting) {
    // The words start at 0, 4 and 9. A word step passes over the double blank in one go, so the
    // caret stops at 4 and 9 going right and at 4 and 0 coming back.
    FieldEditorState e = Loaded("one two  three", 0);
    EXPECT_TRUE(EditorMoveCaret(e, CaretMove::kWordRight, false));
    EXPECT_EQ(e.caret, 4);
    EditorMoveCaret(e, CaretMove::kWordRight, false);
    EXPECT_EQ(e.caret, 9);
    EditorMoveCaret(e, CaretMove::kWordLeft, false);
    EXPECT_EQ(e.caret, 4);
    EditorMoveCaret(e, CaretMove::kWordLeft, false);
    EXPECT_EQ(e.caret, 0);
    // False tells the caller that the caret is at the start and nothing moved.
    EXPECT_FALSE(EditorMoveCaret(e, CaretMove::kLeft, false));

    // Shift extends from the anchor; a move without Shift drops it.
    EditorMoveCaret(e, CaretMove::kRight, true);
    EditorMoveCaret(e, CaretMove::kRight, true);
    // The anchor stays where the first Shift move began, at 0, while the caret goes on to 2; the
    // selection is the text between them.
    EXPECT_EQ(e.anchor, 0);
    EXPECT_EQ(EditorCopyText(e), "on");
    EditorMoveCaret(e, CaretMove::kEnd, false);
    EXPECT_EQ(e.anchor, -1);
    // With no selection, copying takes the whole text.
    EXPECT_EQ(EditorCopyText(e), "one two  three");

    // From the end, two Shift moves select the last "ee". The first delete takes just that and
    // must also drop the selection, so that the second takes the single 'r' before the caret.
    EditorMoveCaret(e, CaretMove::kLeft, true);
    EditorMoveCaret(e, CaretMove::kLeft, true);
    EXPECT_TRUE(EditorDeleteBack(e));  // the selection goes, not one more
    EXPECT_EQ(TextOf(e), "one two  thr");
    EXPECT_TRUE(EditorDeleteBack(e));
    EXPECT_EQ(TextOf(e), "one two  th");
    EditorMoveCaret(e, CaretMove::kHome, false);
    EXPECT_TRUE(EditorDeleteForward(e));
    EXPECT_EQ(TextOf(e), "ne two  th");
    EditorMoveCaret(e, CaretMove::kEnd, false);
    // Nothing lies after the caret at the end, so the call reports that it deleted nothing.
    EXPECT_FALSE(EditorDeleteForward(e));

    // Double click takes the run of characters above the blank.
    FieldEditorState w = Loaded("Harbour Print-Shop Ltd", 10);
    // The caret at 10 is inside the second word, which runs from 8 to 18. The hyphen is above the
    // blank and so does not end the run.
    EditorSelectWord(w);
    EXPECT_EQ(EditorCopyText(w), "Print-Shop");
}

TEST(FieldEditor, InsertPasteAndCase) {
    // Insert: no mode, as far as the maximum allows.
    FieldEditorState e = Loaded("ab", 1, 5, kCaseUpper);
    // Two characters are there and five are allowed, so three of the four go in and the count
    // returned is 3. The letters stay small although the field is in upper-case mode.
    EXPECT_EQ(EditorInsert(e, "xyzw"), 3);
    EXPECT_EQ(TextOf(e), "axyzb");
    // Paste: the selection goes, the mode applies, breaks go in as they are.
    FieldEditorState p = Loaded("old text", 0, 255, kCaseUpper);
    p.anchor = 3;
    // "old" between 0 and 3 is replaced. The six characters counted include the carriage return
    // and the line feed.
    EXPECT_EQ(EditorPaste(p, "ab\r\ncd"), 6);
    EXPECT_EQ(TextOf(p), "AB\r\nCD text");
    // A field that takes menu entries only takes pasted text too.
    FieldEditorState m = Loaded("", 0, 255, kNoTyping);
    // kNoTyping, which makes EditorTypeChar refuse a key, does not stop a paste.
    EXPECT_EQ(EditorPaste(m, "Pasted"), 6);

    // Rule 3 looks at the character it has just converted before.
    FieldEditorState c = Loaded("hELLO wORLD.gOOD", 0);
    EditorChangeCase(c, kCaseWords);
    EXPECT_EQ(TextOf(c), "Hello World.Good");
    FieldEditorState s = Loaded("abc def", 4);
    s.anchor = 7;
    // With a selection only the characters from 4 to 7 change; the call above had none and changed
    // the whole text.
    EditorChangeCase(s, kCaseUpper);
    EXPECT_EQ(TextOf(s), "abc DEF");
}

// The keyword is given in upper case and has at most 16 characters. A selection is used if there
// is one, otherwise the word the caret is in or just behind.
TEST(FieldEditor, KeywordOfAWordOrSelection) {
    struct Case {
        const char* text;
        int caret;
        int anchor;
        const char* keyword;
    };
    // Words end sooner here than in EditorSelectWord: the comma in "a,b" separates, so caret 2
    // gives "B" and not "A,B". In "big  here" caret 4 has a blank on both sides and touches no
    // word.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", 20, 0, "ABCDEFGHIJKLMNOP"},  // 20 letters: the first 16
        {"big customer here", 7, -1, "CUSTOMER"},            // inside the word
        {"big customer here", 12, -1, "CUSTOMER"},           // just after it
        {"big  here", 4, -1, ""},                            // between blanks: nothing
        {"  .,sydney  ", 0, 12, "SYDNEY"},                   // leading signs skipped, blanks dropped
        {"a,b", 2, -1, "B"},
    };
    for (const Case& c : cases) {
        FieldEditorState e = Loaded(c.text, c.caret);
        e.anchor = static_cast<int16_t>(c.anchor);
        EXPECT_EQ(EditorKeyword(e), c.keyword) << c.text;
    }
}

TEST(FieldEditor, CollectorAndScroll) {
    FieldEditorState e;
    // True from CollectorAdd means the collector is full and has to be taken now; the first 63
    // characters only gather.
    for (int i = 0; i < 63; ++i) EXPECT_FALSE(CollectorAdd(e, 'a'));
    EXPECT_TRUE(CollectorAdd(e, 'b'));  // the 64th goes out at once
    // Taking also empties the collector, otherwise the 64 characters would come back in front of
    // the "x" below.
    EXPECT_EQ(CollectorTake(e).size(), 64u);
    CollectorAdd(e, 'x');
    CollectorAdd(e, 'y');
    EXPECT_TRUE(CollectorDropLast(e));
    EXPECT_EQ(CollectorTake(e), "x");
    // Nothing is left after the take, so there is no character to drop and the caller is told so.
    EXPECT_FALSE(CollectorDropLast(e));

    EXPECT_EQ(ScrollForCaret(0, 50, 100), 0);
    // Caret 130 lies beyond a view of 100, and a scroll of 40 shows it at 90, ten short of the
    // right edge. A caret already in view leaves the scroll alone, and one to the left of it pulls
    // the scroll back.
    EXPECT_EQ(ScrollForCaret(0, 130, 100), 40);
    EXPECT_EQ(ScrollForCaret(40, 5, 100), 0);
}

// --- dates and the timer ---------------------------------------------------------------

TEST(FieldDates, KeysTypedTextAndWeekends) {
    // The keys are read from the table and not written out here, so the test depends on their
    // positions and not on the letters.
    char keys[8];
    GETDATECHARS(keys);
    EXPECT_EQ(ClassifyDateChar(keys[0], keys), DateChar::kToday);
    EXPECT_EQ(ClassifyDateChar(keys[1], keys), DateChar::kClear);
    EXPECT_EQ(ClassifyDateChar(keys[2], keys), DateChar::kNextDay);
    EXPECT_EQ(ClassifyDateChar(keys[3], keys), DateChar::kPreviousDay);
    EXPECT_EQ(ClassifyDateChar(' ', keys), DateChar::kCommit);
    // Digits, signs and the further keys of the table become part of a typed date and are not
    // acted on at once.
    for (char c : {'0', '9', '/', '+', '-', '*', keys[4], keys[7]}) EXPECT_EQ(ClassifyDateChar(c, keys), DateChar::kTyped);
    // A key that is no date key is either handed on, like Tab, or dropped, like a letter without a
    // meaning here.
    EXPECT_EQ(ClassifyDateChar('\t', keys), DateChar::kPassOn);
    EXPECT_EQ(ClassifyDateChar('Q', keys), DateChar::kSwallowed);

    // The order is day, month, year. The weekend checks below count from this Friday: +1 is
    // Saturday and +3 is Monday.
    const int32_t today = DATETOJULIAN(14, 6, 2024);  // a Friday
    EXPECT_EQ(DateKeyDay(DateChar::kNextDay, 0, today), today + 1);  // empty field: tomorrow
    // A filled field steps from its own day, not from today: ten days ahead becomes nine.
    EXPECT_EQ(DateKeyDay(DateChar::kPreviousDay, today + 10, today), today + 9);
    // Day 0 is the empty date, so clearing gives 0 whatever the field held.
    EXPECT_EQ(DateKeyDay(DateChar::kClear, today, today), 0);
    EXPECT_TRUE(DateWarnsWeekend(today, today + 1));   // Saturday
    // The warning needs a weekend day that differs from the one before, so a Saturday left as it
    // was stays silent. Clearing the date does not warn either.
    EXPECT_FALSE(DateWarnsWeekend(today + 1, today + 1));
    EXPECT_FALSE(DateWarnsWeekend(today, 0));
    EXPECT_FALSE(DateWarnsWeekend(0, today + 3));      // Monday

    // The settings are fixed first, because the order of month and day in typed text depends on
    // them; "6/14/2024" has to read as 14 June.
    CVNINTL intl;
    DEFAULTINTLSETTINGS(&intl);
    SETINTLSETTINGS(&intl);
    int32_t day = 0;
    EXPECT_TRUE(ParseTypedDate("6/14/2024", 5, &day));
    EXPECT_EQ(day, today);
    // Blank text is a valid way to empty the field: the result is true with day 0, and the stored
    // day 5 is not kept.
    EXPECT_TRUE(ParseTypedDate("  ", 5, &day));
    EXPECT_EQ(day, 0);
    // A slip keeps the stored date.
    EXPECT_FALSE(ParseTypedDate("13/45/2024", today, &day));
    EXPECT_EQ(day, today);
    SETINTLSETTINGS(nullptr);

    // 3,725 seconds are 1 hour, 2 minutes and 5 seconds. The 999 milliseconds are cut off, not
    // rounded up.
    EXPECT_EQ(TimerTotalText(3725u * 1000u + 999u), "001:02:05");
    EXPECT_EQ(TimerTotalText(0), "000:00:00");
}

// --- which fields and where the caret goes ---------------------------------------------

TEST(FieldRules, EditableFieldsByKindStateAndRestriction) {
    // Field 3 is hidden, field 4 protected and field 0 indexed; the rows below differ only through
    // these three settings, the kind, the state and the restriction.
    auto h = Header(2);
    h->config.fields[3].attributes = kAttrHidden;
    h->config.fields[4].attributes = kAttrProtected;
    h->config.fields[0].options = cvndb::kFieldIndexed;
    struct Case {
        int kind, state;
        bool restricted;
        int field;
        bool editable;
    };
    // Hidden and protected count only under the restriction, and even then not in state 2: field 3
    // is refused in states 3 and 6 but open in 2. With kind 4 in state 1 the indexed field 0 is
    // open and field 2 is not; with kind 3 in state 5 it is the other way round.
    const Case cases[] = {
        {2, 3, false, 3, true},  {2, 3, true, 3, false}, {2, 3, true, 4, false}, {2, 2, true, 3, true},
        {2, 2, true, 4, true},   {5, 3, true, 4, false}, {2, 6, true, 3, false}, {2, 6, true, 4, false},
        {2, 6, false, 4, true},  {3, 5, false, 2, true}, {3, 5, false, 0, false}, {4, 1, false, 0, true},
        {4, 1, false, 2, false}, {4, 1, true, 0, true},  {0, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        // The members are kind, state, level and restricted, in this order.
        EditContext x{c.kind, c.state, 2, c.restricted};
        EXPECT_EQ(FieldIsEditable(*h, x, c.field), c.editable)
            << "kind " << c.kind << " state " << c.state << " restricted " << c.restricted << " field " << c.field;
    }
    // Level 0 has 38 fields.
    EXPECT_FALSE(FieldIsEditable(*h, EditContext{2, 3, 0, false}, 40));

    h->config.fields[5].options = cvndb::kFieldMenuOnly;
    // A field limited to its menu but without a menu could not be filled at all, so the second
    // option lifts the first and typing is allowed.
    h->config.fields[6].options = cvndb::kFieldMenuOnly | cvndb::kFieldNoMenu;
    h->config.fields[7].capitalisation = kCaseWords;
    EditContext modify{2, 3, 2, true};
    EXPECT_EQ(FieldCharMode(*h, modify, 5), kNoTyping);
    EXPECT_EQ(FieldCharMode(*h, modify, 6), kCaseNone);
    EXPECT_EQ(FieldCharMode(*h, modify, 7), kCaseWords);
    // Field 4 still has its protected attribute from the top of the test.
    EXPECT_EQ(FieldCharMode(*h, modify, 4), kNoTyping);  // protected, restricted, state 3
    // State 2 lifts the protection here just as it does in FieldIsEditable, so the two functions
    // agree about the field.
    EXPECT_EQ(FieldCharMode(*h, EditContext{2, 2, 2, true}, 4), kCaseNone);
}

// Two sides: side 0 with fields 0, 1, 2 (1 not editable), side 1 with 3, 4.
struct TwoSides {
    // The first number of a placement is its field; the seventh and eighth are the placements that
    // up and down lead to, -1 for none. Placement 0 leads down to 2 and 2 leads up to 0, passing
    // the field that is not editable.
    Placement a[3] = {{0, 0, 0, 10, -1, -1, -1, 2, 0}, {1, 1, 0, 10, -1, -1, -1, -1, 0}, {2, 2, 0, 10, -1, -1, 0, -1, 0}};
    Placement b[2] = {{3, 0, 0, 10, -1, -1, -1, 1, 0}, {4, 1, 0, 10, -1, -1, 0, -1, 0}};
    // These entries point into the arrays above, so a copy of the struct would still refer to the
    // arrays of the original.
    SidePlacements sides[2] = {{a, 3}, {b, 2}};
    // Both arrays are indexed by field number, not by placement: the one tab stop, field 4, is
    // placement 1 of side 1.
    bool editable[kFieldCount] = {};
    bool stops[kFieldCount] = {};
    TwoSides() {
        for (int f : {0, 2, 3, 4}) editable[f] = true;
        stops[4] = true;
    }
    CaretPlace Step(CaretPlace from, CaretStep step, bool* ok = nullptr) {
        // Starts at a place that cannot exist, so a step that finds nothing is not mistaken for
        // one that reached side 0, placement 0.
        CaretPlace out{-1, -1};
        bool found = StepCaret(sides, 2, from, step, editable, stops, &out);
        if (ok) *ok = found;
        return out;
    }
};

TEST(FieldRules, CaretStepsAcrossSidesAndWraps) {
    TwoSides t;
    auto is = [](CaretPlace p, int side, int placement) { return p.side == side && p.placement == placement; };
    EXPECT_TRUE(is(t.Step({0, 0}, CaretStep::kNext), 0, 2));      // skips the field it may not enter
    EXPECT_TRUE(is(t.Step({0, 2}, CaretStep::kNext), 1, 0));      // on to the next side
    EXPECT_TRUE(is(t.Step({1, 1}, CaretStep::kNext), 0, 0));      // and round
    EXPECT_TRUE(is(t.Step({0, 0}, CaretStep::kPrevious), 1, 1));  // Shift+Tab on the first: the last of the last side
    EXPECT_TRUE(is(t.Step({0, 0}, CaretStep::kPageDown), 1, 1));  // the tab stop
    EXPECT_TRUE(is(t.Step({1, 1}, CaretStep::kPageUp), 1, 1) == false);
    // Set to true beforehand, so that the false checked below must come from the call.
    bool ok = true;
    t.Step({1, 1}, CaretStep::kPageDown, &ok);
    EXPECT_FALSE(ok);  // only itself
    EXPECT_TRUE(is(t.Step({0, 0}, CaretStep::kDown), 0, 2));
    EXPECT_TRUE(is(t.Step({0, 2}, CaretStep::kUp), 0, 0));
    // Up and down follow the placement's own links and do not wrap: the top placement has no upper
    // neighbour, although kPrevious from the same place goes round to the last side.
    t.Step({0, 0}, CaretStep::kUp, &ok);
    EXPECT_FALSE(ok);

    // Start places: kind 2 from placement 0 on the first side and 3 on the
    // others, kind 3 from placement 1; none editable gives 0.
    EXPECT_EQ(StartPlacement(t.sides[0], 0, 2, t.editable), 0);
    // Kind 3 starts at placement 1, whose field is not editable, so the search goes on to 2.
    EXPECT_EQ(StartPlacement(t.sides[0], 0, 3, t.editable), 2);
    EXPECT_EQ(StartPlacement(t.sides[1], 1, 2, t.editable), 0);  // 3 is past the end: wraps
    bool none[kFieldCount] = {};
    EXPECT_EQ(StartPlacement(t.sides[0], 0, 2, none), 0);
}

// The block is three strings, each with its NUL, and one more NUL to end the list: 9 + 8 + 11 + 1
// = 29 bytes. Field numbers are written counting from 1, so field 5 gives "FIELDINFO6", and field
// 74 needs a second digit and one more byte.
TEST(FieldRules, LinkBlockBytes) {
    const std::vector<uint8_t> link = LinkBlock(5);
    const char expected[] = "ZCONTACT\0CVNINFO\0FIELDINFO6\0";
    ASSERT_EQ(link.size(), 29u);
    EXPECT_EQ(std::memcmp(link.data(), expected, 29), 0);
    EXPECT_EQ(LinkBlock(74).size(), 30u);
}

// --- history ---------------------------------------------------------------------------

TEST(History, EventBlockBytes) {
    // The fixed head takes 63 bytes; even an empty text adds its NUL, which makes 64.
    HistoryEventBlock e;
    EXPECT_EQ(e.size(), 64u);  // head and an empty text
    e.setRecord(0x01020304);
    e.setContact(7);
    e.setDate(739000);
    e.setTime(601);
    e.setUser("ANNA-LONGNAME");
    e.setKind(kHistoryModify);
    e.setSubkind(2);
    e.setProgram(kHistoryProgramContact);
    e.setText("Field (1) Company name change, From 'A', To 'B'");
    const uint8_t* b = e.bytes();
    // Numbers are stored low byte first: record, contact and date take four bytes each and the
    // time two. 739000 is 0x0B46B8, hence B8 46 0B 00, and 601 is 0x0259, hence 59 02.
    const uint8_t head[] = {0x04, 0x03, 0x02, 0x01, 7, 0, 0, 0, 0xB8, 0x46, 0x0B, 0x00, 0x59, 0x02};
    EXPECT_EQ(std::memcmp(b, head, sizeof head), 0);
    // The name has nine bytes from 14 on: eight characters and the NUL at 22. A longer name is
    // cut, so it cannot run into the kind at 23.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 14)), "ANNA-LON");
    EXPECT_EQ(b[22], 0);
    EXPECT_EQ(b[23], 1);
    EXPECT_EQ(b[25], 2);
    // These bytes must still be 0 after all the setters have run.
    for (int i = 27; i < 57; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(codec::get_u32(b, 57), 1u);
    EXPECT_EQ(codec::get_u16(b, 61), 48u);  // 47 characters and the NUL
    // The size follows the text: the head of 63 bytes plus the stored length, which counts the
    // NUL.
    EXPECT_EQ(e.size(), 63u + 48u);
    EXPECT_EQ(b[63 + 46], '\'');
    EXPECT_EQ(b[63 + 47], 0);

    // A text longer than the block is cut to 1,984 characters and its NUL.
    e.setText(std::string(3000, 'x'));
    // The earlier text is replaced and not extended, and the block then has exactly its largest
    // size.
    EXPECT_EQ(e.dataLength(), kHistoryDataMax);
    EXPECT_EQ(e.size(), kHistoryBlockSize);
    EXPECT_TRUE(SetUserEventTexts(e, std::string(200, 'a'), "b", ""));
    // The first text is cut to 127 characters. With a NUL for each text that is 128 for it, 2 for
    // "b" and 1 for the empty one, 131 in all; an empty text still takes its place.
    EXPECT_EQ(e.dataLength(), 127u + 1 + 2 + 1);
}

TEST(History, KindsAndTheMask) {
    struct Case {
        uint16_t kind;
        int bit;
    };
    // Kinds 21 and 22 share bit 6. A kind outside the table has no bit and gives -1.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {20, 5}, {21, 6}, {22, 6}, {23, 7},
                          {24, 8}, {90, 9}, {5, -1}, {19, -1}, {25, -1}, {89, -1}, {91, -1}};
    for (const Case& c : cases) EXPECT_EQ(HistoryMaskBit(c.kind), c.bit) << c.kind;
    // A set bit switches its kind off: 0x0002 is bit 1, which belongs to kind 1. Kind 50 has no
    // bit, so even a mask of all ones keeps it.
    EXPECT_FALSE(HistoryKindKept(0x0002, kHistoryModify));
    EXPECT_TRUE(HistoryKindKept(0x0002, kHistoryTag));
    EXPECT_TRUE(HistoryKindKept(0xFFFF, 50));
    EXPECT_TRUE(HistoryKindKept(0x8000, kHistoryUser));  // the tab bit switches no kind off
}

// Writes a day as plain digits, so the expected texts do not depend on any date settings.
std::string ShortDay(int32_t day) { return "d" + std::to_string(day); }

TEST(History, FieldChangeTexts) {
    auto before = std::make_unique<cvndb::RecordImage>();
    auto after = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(before.get());
    CLEAR_RECORDBUFFER(after.get());
    // The value goes to the image that is given: the record here, with null for the contact, and
    // the contact further down, with null for the record.
    FieldStoreValue(before.get(), nullptr, 0, "Harbour Print");
    FieldStoreValue(after.get(), nullptr, 0, "Harbour Printing");
    FieldStoreValue(before.get(), nullptr, 3, "Same");
    FieldStoreValue(after.get(), nullptr, 3, "SAME");  // case does not count
    // Only the later image gets a day; the earlier one keeps 0 from the clearing, and that appears
    // as "d0" below.
    FieldStoreDay(after.get(), nullptr, 72, 739000);
    std::vector<FieldChange> changes = RecordFieldChanges(*before, *after, ShortDay);
    // Field 3 differs in letter case only and is not reported, which leaves fields 0 and 72, in
    // ascending order.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].field, 0);
    EXPECT_EQ(changes[1].field, 72);
    EXPECT_EQ(changes[1].before, "d0");
    EXPECT_EQ(changes[1].after, "d739000");
    // The texts count fields from 1, so field 0 is written as "(1)".
    EXPECT_EQ(FieldChangeText("Field (%d) %s change, From '%s', To '%s'", changes[0], "Company name"),
              "Field (1) Company name change, From 'Harbour Print', To 'Harbour Printing'");
    // A format with other conversions than its text needs gives nothing.
    EXPECT_EQ(FieldChangeText("Field %s %n", changes[0], "Company name"), "");
    EXPECT_EQ(FieldChangeText("Field (%d) %s, %s, %s, %s", changes[0], "Company name"), "");
    // A doubled percent sign gives one and uses up no text; the texts fill the remaining
    // conversions in order.
    EXPECT_EQ(FillFormat("100%% of %s", {"it"}), "100% of it");
    EXPECT_EQ(FillFormat("%s\n%ld walked, %ld fixed", {"a", "3", "1"}), "a\n3 walked, 1 fixed");

    auto c1 = std::make_unique<cvndb::ContactImage>();
    auto c2 = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(c1.get());
    CLEAR_CONTACTBUFFER(c2.get());
    FieldStoreValue(nullptr, c1.get(), 8, "5550 1");
    FieldStoreValue(nullptr, c2.get(), 8, "5550 2");
    FieldStoreValue(nullptr, c2.get(), 37, "Baxter");  // the surname key is left out
    std::vector<FieldChange> contact = ContactFieldChanges(*c1, *c2, ShortDay);
    ASSERT_EQ(contact.size(), 1u);
    // The contact's name comes first, then the field counted from 1, so field 8 shows as 9.
    EXPECT_EQ(ContactChangeText("Contact %s, field (%d) %s change, From '%s', To '%s'", "Tom Baxter", contact[0],
                                "Office"),
              "Contact Tom Baxter, field (9) Office change, From '5550 1', To '5550 2'");
    EXPECT_EQ(FillFormat("Added contact %s", {"Lisa"}), "Added contact Lisa");
}

TEST(History, KeywordEvents) {
    // Both keywords are passed in each row, but only the change, subkind 1, uses the second.
    // Adding and deleting use the first alone.
    const struct {
        int subkind;
        const char* format;
        const char* text;
    } cases[] = {
        {0, "Added: '%s'", "Added: 'PROSPECT'"},
        {1, "Changed, From '%s', To '%s'", "Changed, From 'PROSPECT', To 'CLIENT'"},
        {2, "Deleted: '%s'", "Deleted: 'PROSPECT'"},
    };
    for (const auto& c : cases) {
        HistoryEventBlock e;
        ASSERT_TRUE(SetKeywordEvent(e, c.subkind, c.format, "PROSPECT", "CLIENT")) << c.subkind;
        EXPECT_EQ(e.kind(), kHistoryKeyword);
        EXPECT_EQ(e.subkind(), c.subkind);
        // The stored data includes the closing NUL, so the expected view is one longer than
        // strlen.
        EXPECT_EQ(e.data(), std::string_view(c.text, std::strlen(c.text) + 1)) << c.subkind;
    }
    HistoryEventBlock e;
    EXPECT_FALSE(SetKeywordEvent(e, 3, "Added: '%s'", "PROSPECT", ""));
    // A refused subkind must leave the event untouched: the kind is still 0.
    EXPECT_EQ(e.kind(), 0);
}

TEST(History, EventsFromOutside) {
    HistoryEventBlock e;
    // The order of the texts matters: the program is read from the second and its command line
    // from the third.
    ASSERT_TRUE(e.setTexts({"Quarterly report", "ZWP.EXE", "REPORT.DOC"}));
    EventLaunch launch;
    ASSERT_TRUE(ParseEventLaunch(e.bytes(), e.size(), &launch));
    EXPECT_EQ(launch.program, "ZWP.EXE");
    EXPECT_EQ(launch.commandLine, "REPORT.DOC");
    e.setText("only one text");
    // A single text names no program, so there is nothing to launch although the block itself is
    // well formed.
    EXPECT_FALSE(ParseEventLaunch(e.bytes(), e.size(), &launch));
    EXPECT_FALSE(ParseEventLaunch(e.bytes(), e.size() - 1, &launch));  // length disagrees

    EXPECT_TRUE(HistoryDatabaseNameUsable("c:\\data\\sample.cvn"));
    // Refused are an empty name, a device name with or without an extension, a wildcard and a path
    // that is too long, here 153 characters.
    for (std::string bad : {std::string(), std::string("c:\\data\\con.cvn"), std::string("aux"),
                            std::string("c:\\*.cvn"), "c:\\" + std::string(150, 'a')})
        EXPECT_FALSE(HistoryDatabaseNameUsable(bad)) << bad;
}

// --- field menus ----------------------------------------------------------------------------

TEST(FieldMenus, BothStoredForms) {
    // Levels 1 and 2: entries with their NULs.
    const std::vector<std::string> entries = {"Customer", "Supplier", "Prospect"};
    const std::vector<uint8_t> free = BuildFieldMenu(entries, 2, 21);
    const char freeBytes[] = "Customer\0Supplier\0Prospect";
    // The array's own closing NUL ends the last entry, so the sizes agree at 27 bytes. No empty
    // string follows to end the list.
    ASSERT_EQ(free.size(), sizeof freeBytes);
    EXPECT_EQ(std::memcmp(free.data(), freeBytes, sizeof freeBytes), 0);
    EXPECT_EQ(ParseFieldMenu(free.data(), free.size(), 2, 21), entries);

    // Level 0: sixteen slots of w bytes; field 22 has 42 characters, so 40.
    EXPECT_EQ(MenuSlotWidth(22), 40);
    EXPECT_EQ(MenuSlotWidth(7), 10);
    std::vector<std::string> slots(16);
    slots[0] = "Mr";
    slots[2] = "0123456789AB";  // cut to the slot, no NUL
    const std::vector<uint8_t> fixed = BuildFieldMenu(slots, 0, 7);
    // Sixteen slots of ten bytes, whether used or not; slot n therefore starts at n times 10.
    ASSERT_EQ(fixed.size(), 160u);
    EXPECT_EQ(std::memcmp(fixed.data(), "Mr\0\0\0\0\0\0\0\0", 10), 0);
    // Slot 2 is filled to its last byte, so a reader has to stop at the slot's width and cannot
    // wait for a NUL.
    EXPECT_EQ(std::memcmp(fixed.data() + 20, "0123456789", 10), 0);
    // The first byte of slot 3 shows that the long entry was cut and did not run on into its
    // neighbour.
    EXPECT_EQ(fixed[30], 0);
    std::vector<std::string> back = ParseFieldMenu(fixed.data(), fixed.size(), 0, 7);
    // Empty slots come back as empty strings, so each entry keeps its position.
    ASSERT_EQ(back.size(), 16u);
    EXPECT_EQ(back[0], "Mr");
    EXPECT_EQ(back[1], "");
    EXPECT_EQ(back[2], "0123456789");
    // A short item reads as empty slots, not past its end.
    EXPECT_EQ(ParseFieldMenu(fixed.data(), 15, 0, 7)[1], "");

    // Row 2 gets the third letter, and the entry is cut to the width of 10.
    EXPECT_EQ(MenuRowText(2, "0123456789AB", 10), "C:\t0123456789");
    // The entry is whatever follows the tab, so an empty row gives an empty string and not its
    // letter.
    EXPECT_EQ(MenuRowEntry("C:\tabc"), "abc");
    EXPECT_EQ(MenuRowEntry("P:\t"), "");
}

// --- database tools and states from outside ----------------------------------------------

TEST(DbTools, PrimaryMarkers) {
    // 0 marks a primary and 1 a secondary. A list is in order with exactly one 0, and an empty
    // list needs nothing.
    EXPECT_FALSE(PrimaryNeedsFix({}));
    EXPECT_FALSE(PrimaryNeedsFix({0, 1, 1}));
    EXPECT_TRUE(PrimaryNeedsFix({1, 1}));     // all secondary
    EXPECT_TRUE(PrimaryNeedsFix({0, 0, 1}));  // two primaries
    // The repaired order puts the primary first: position 0 gets 0 and later positions get 1.
    EXPECT_EQ(PrimaryMarkerAt(0), 0);
    EXPECT_EQ(PrimaryMarkerAt(3), 1);
}

// One value at a time is made bad and then put right before the next, so each refusal has a single
// cause. The last check passes only if all the repaired values are accepted together.
TEST(StateBlocks, OnlySoundBlocksFromOutside) {
    std::vector<uint8_t> block(CardStateBlockLayout::kSize, 0);
    uint8_t* search = block.data() + CardStateBlockLayout::Search::offset;
    // The layout stores the mode unsigned, so -1 is written as 0xFFFF; it must be read back as
    // signed to count as valid.
    codec::put<SearchStateLayout::Mode>(search, static_cast<uint16_t>(-1));
    EXPECT_TRUE(StateBlockIsSound(block.data(), block.size()));
    EXPECT_FALSE(StateBlockIsSound(block.data(), block.size() - 1));
    // The modes accepted run from -1 to 5, and these two lie just outside either end.
    for (int16_t mode : {int16_t(-2), int16_t(6)}) {
        codec::put<SearchStateLayout::Mode>(search, static_cast<uint16_t>(mode));
        EXPECT_FALSE(StateBlockIsSound(block.data(), block.size())) << mode;
    }
    codec::put<SearchStateLayout::Mode>(search, 5);
    // One above the highest field accepted: 75 is written below and passes in the final check.
    codec::put<SearchStateLayout::SearchField>(search, 76);
    EXPECT_FALSE(StateBlockIsSound(block.data(), block.size()));
    codec::put<SearchStateLayout::SearchField>(search, 75);
    codec::put<SearchStateLayout::ListField>(search, 0xFFFF);
    EXPECT_FALSE(StateBlockIsSound(block.data(), block.size()));
    codec::put<SearchStateLayout::ListField>(search, 3);
    // Every byte of the keyword is filled, so it has no NUL to end it and the block is refused.
    std::memset(search + SearchStateLayout::Keyword::offset, 'K', SearchStateLayout::Keyword::width);
    EXPECT_FALSE(StateBlockIsSound(block.data(), block.size()));
    // A NUL after 16 characters makes the keyword valid again, the same length that EditorKeyword
    // cuts to.
    search[SearchStateLayout::Keyword::offset + 16] = 0;
    // The block starts with a text of 81 bytes. Filled to the end it has no NUL; with one at byte
    // 80 it holds 80 characters and is accepted.
    std::memset(block.data(), 'f', 81);
    EXPECT_FALSE(StateBlockIsSound(block.data(), block.size()));
    block[80] = 0;
    EXPECT_TRUE(StateBlockIsSound(block.data(), block.size()));
}

}  // namespace
}  // namespace contact
