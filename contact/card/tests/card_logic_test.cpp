// The card's window-free rules: field map, layouts and neighbours, surname
// key, number reading, geometry with given metrics, the workspace's card
// entries, the dial list, passwords and link keys.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "contact/card/logic/cardbuffer.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/geometry.h"
#include "contact/card/logic/layouts.h"
#include "contact/card/logic/workspace.h"

namespace contact {
namespace {

// Holds a record image and a contact image, both cleared on construction. A test can therefore
// hand the pair to the field functions, which pick the image by field number, and text it has not
// stored reads as empty.
struct Images {
    cvndb::RecordImage record;
    cvndb::ContactImage contact;
    Images() {
        CLEAR_RECORDBUFFER(&record);
        CLEAR_CONTACTBUFFER(&contact);
    }
};

TEST(FieldMap, FieldsLiveInTheirSlots) {
    auto im = std::make_unique<Images>();
    struct Case {
        int field;
        const char* text;
        bool contact;
        int slot;
    };
    // Field numbers and slot numbers run apart, and the two images number their slots separately:
    // field 37 sits in contact slot 8, while field 38 sits in record slot 25.
    const Case cases[] = {
        {0, "Harbour Print", false, 0}, {2, "Tom Baxter", true, 1},  {7, "2000", false, 5},
        {37, "Baxter", true, 8},        {38, "Level 2", false, 25},  {53, "note", true, 26},
        {71, "remarks", false, 40},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(FieldStoreValue(&im->record, &im->contact, c.field, c.text)) << c.field;
        // Reads the raw slot instead of going back through the map, so a store and a lookup that
        // agreed on the same wrong slot would still fail here.
        const char* stored = c.contact ? im->contact.slot[c.slot] : im->record.slot[c.slot];
        EXPECT_STREQ(stored, c.text) << c.field;
    }
    FieldValues v;
    FieldMapPointers(&im->record, &im->contact, &v);
    EXPECT_STREQ(v.Text(2), "Tom Baxter");
    EXPECT_STREQ(v.Text(17), "");  // a date field reads as no text
    FieldUnmapPointers(&im->record, &im->contact, &v);

    // Date fields: 17-20 and 54-57 in the contact, 72-75 in the record.
    for (int f : {17, 18, 19, 20, 54, 57, 72, 75}) {
        EXPECT_TRUE(FieldIsDate(f)) << f;
        EXPECT_FALSE(FieldStoreValue(&im->record, &im->contact, f, "x")) << f;
        // Adding the field number gives each date its own day, so two dates landing in one place
        // would show: field 18 holds 726485 and field 75 holds 726542.
        ASSERT_TRUE(FieldStoreDay(&im->record, &im->contact, f, 726467 + f)) << f;
    }
    FieldMapPointers(&im->record, &im->contact, &v);
    EXPECT_EQ(v.Day(18), 726467 + 18);
    EXPECT_EQ(v.Day(75), 726467 + 75);
    FieldUnmapPointers(&im->record, &im->contact, &v);

    // Without the contact image its fields map to nothing.
    FieldMapPointers(&im->record, nullptr, &v);
    // A caller that maps a record alone must test for null before reading a contact field directly
    // through `at`; the record's own fields are still mapped.
    EXPECT_EQ(v.at[2], nullptr);
    EXPECT_NE(v.at[0], nullptr);
    FieldUnmapPointers(&im->record, nullptr, &v);
}

TEST(FieldMap, RangesLengthsAndIndexes) {
    // The second argument is the database level. Level 0 ends at field 37, the further fields up
    // to 75 need a higher level, and numbers outside 0-75 are refused even at level 2.
    EXPECT_TRUE(FieldInRange(37, 0));
    EXPECT_FALSE(FieldInRange(38, 0));
    EXPECT_FALSE(FieldInRange(75, 0));
    EXPECT_TRUE(FieldInRange(75, 1));
    EXPECT_FALSE(FieldInRange(-1, 2));
    EXPECT_FALSE(FieldInRange(76, 2));
    EXPECT_EQ(FieldMaxLength(0, 0), 38);
    EXPECT_EQ(FieldMaxLength(36, 0), 76);
    // The record and contact files keep fields 0-37 at about their level-0
    // widths at every level; the further fields take 255.
    EXPECT_EQ(FieldMaxLength(0, 2), 38);
    EXPECT_EQ(FieldMaxLength(1, 1), 9);
    EXPECT_EQ(FieldMaxLength(37, 2), 12);
    EXPECT_EQ(FieldMaxLength(2, 0), 22);
    EXPECT_EQ(FieldMaxLength(2, 2), 23);
    EXPECT_EQ(FieldMaxLength(14, 1), 23);
    EXPECT_EQ(FieldMaxLength(38, 2), 255);
    // A field the level lacks has width 0, not an error value. Fitting an image relies on the same
    // rule: field 40 at level 0 is cut to nothing.
    EXPECT_EQ(FieldMaxLength(38, 0), 0);
    // The engine's indexes: record fields 0, 7, 14-16, 25-36 as 0-16;
    // contact fields 2, 37, 12, 13, 17-20 as 1-8.
    const int record[] = {0, 7, 14, 15, 16, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};
    // The position in the list is the expected index number, so the order of `record` matters:
    // field 7 stands second and must have index 1, field 14 third with index 2.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(kFieldMap[record[i]].index, i) << record[i];
    // This order is not by field number: the surname key, field 37, comes second. Contact indexes
    // start at 1, hence `i + 1`, which gives field 37 index 2; the sort search in the last test
    // expects that same number.
    const int contactFields[] = {2, 37, 12, 13, 17, 18, 19, 20};
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(FieldInContact(contactFields[i]));
        EXPECT_EQ(kFieldMap[contactFields[i]].index, i + 1) << contactFields[i];
    }
    EXPECT_EQ(kFieldMap[0].further, 0);
    EXPECT_EQ(kFieldMap[1].further, -1);
}

TEST(FieldMap, EmptinessAndHiddenFields) {
    auto im = std::make_unique<Images>();
    EXPECT_TRUE(FieldIsRecordEmpty(im->record));
    EXPECT_TRUE(FieldIsContactEmpty(im->contact));
    FieldStoreDay(&im->record, &im->contact, 17, 0);  // a date 0 is empty
    EXPECT_TRUE(FieldIsContactEmpty(im->contact));
    // One date that is not 0 is enough to make a record count as filled, even with no text stored
    // in it.
    FieldStoreDay(&im->record, &im->contact, 73, 700000);
    EXPECT_FALSE(FieldIsRecordEmpty(im->record));

    auto header = std::make_unique<cvndb::DbHeader>();
    header->config.fields[26].attributes = kAttrHidden;  // record slot 14
    header->config.fields[9].attributes = kAttrHidden;   // contact slot 3
    header->config.fields[73].attributes = kAttrHidden;  // a record date
    FieldStoreValue(&im->record, &im->contact, 26, "secret");
    FieldStoreValue(&im->record, &im->contact, 0, "kept");
    FieldStoreValue(&im->record, &im->contact, 9, "fax");
    // Each call clears the hidden fields of its own image, so both are needed: the first empties
    // fields 26 and 73, the second field 9. Field 0 carries no hidden attribute and keeps its
    // text.
    FieldClearHiddenInRecord(*header, &im->record);
    FieldClearHiddenInContact(*header, &im->contact);
    EXPECT_STREQ(im->record.slot[14], "");
    EXPECT_STREQ(im->record.slot[0], "kept");
    EXPECT_STREQ(im->contact.slot[3], "");
    FieldValues v;
    FieldMapPointers(&im->record, &im->contact, &v);
    // A hidden date is cleared to day 0, the value the emptiness checks above treat as no date.
    EXPECT_EQ(v.Day(73), 0);
    FieldUnmapPointers(&im->record, &im->contact, &v);
}

TEST(FieldText, SurnameKey) {
    // The key is the tail of the name from its last word on, trailing blanks included. A hyphen
    // starts a new word but an apostrophe does not, and a text without letters comes back whole.
    // Some literals are split after a hex escape because the escape would otherwise swallow a
    // following letter that is also a hex digit, such as the b of "bel".
    const std::pair<const char*, const char*> cases[] = {
        {"John Smith", "Smith"},
        {"Karen O'Brien", "O'Brien"},
        {"Smith, J.", "J."},
        {"Baxter, ", "Baxter, "},
        {"  ", "  "},
        {"1234", "1234"},
        {"", ""},
        // Accented letters of the ANSI code page are letters.
        {"Jos\xe9 M\xfcller", "M\xfcller"},
        {"Ren\xe9" "e \xc5str\xf6m", "\xc5str\xf6m"},
        {"Fran\xe7ois L\xe9vesque ", "L\xe9vesque "},
        {"Zo\xeb \xd8stergaard-\xc6" "bel\xf8", "\xc6" "bel\xf8"},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(SurnameOf(name), key) << name;
    auto im = std::make_unique<Images>();
    // Contact slot 1 is the contact name, field 2, and slot 8 the surname key, field 37. Deriving
    // reads the first and writes the second.
    PUT_CONTACTFIELD(&im->contact, 1, "Tom Baxter");
    ContactDeriveSurname(&im->contact);
    EXPECT_STREQ(im->contact.slot[8], "Baxter");
    // A key longer than the contact file keeps is cut to its width.
    PUT_CONTACTFIELD(&im->contact, 1, "Ann Featherstonehaugh");
    ContactDeriveSurname(&im->contact);
    // The derived word has 17 letters and the key keeps 12, the width FieldMaxLength gives for
    // field 37.
    EXPECT_STREQ(im->contact.slot[8], "Featherstone");
    // A family name given with the contact stays.
    PUT_CONTACTFIELD(&im->contact, 1, "Jos\xe9 de la Cruz");
    PUT_CONTACTFIELD(&im->contact, 8, "de la Cruz");
    // Deriving from this name would give "Cruz", so the longer text proves that a filled slot 8 is
    // left alone. Emptying the slot, as done next, is what makes the same call derive the key
    // again.
    ContactKeepOrDeriveSurname(&im->contact);
    EXPECT_STREQ(im->contact.slot[8], "de la Cruz");
    PUT_CONTACTFIELD(&im->contact, 8, "");
    ContactKeepOrDeriveSurname(&im->contact);
    EXPECT_STREQ(im->contact.slot[8], "Cruz");
}

TEST(FieldMap, ImagesFitTheWidthsTheDatabaseKeeps) {
    // `kept` is the text length left after fitting, and `cut` is whether FieldFitImages reports
    // that it shortened something.
    struct Case {
        int level;
        int field;
        size_t kept;
        bool cut;
    } cases[] = {{2, 1, 9, true}, {0, 1, 9, true}, {1, 2, 23, true}, {0, 2, 22, true}, {2, 0, 38, true},
                 {2, 40, 255, false}, {0, 40, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " field " << c.field);
        auto im = std::make_unique<Images>();
        const std::string text(300, 'x');
        // Stores 255 characters, the widest any field keeps. Field 40 at level 2 therefore fits
        // exactly and reports no cut, while field 1 drops to 9.
        ASSERT_TRUE(FieldStoreValue(&im->record, &im->contact, c.field, text.substr(0, 255).c_str()));
        EXPECT_EQ(c.cut, FieldFitImages(&im->record, &im->contact, c.level));
        FieldValues v;
        FieldMapPointers(&im->record, &im->contact, &v);
        EXPECT_EQ(c.kept, std::strlen(v.Text(c.field)));
        FieldUnmapPointers(&im->record, &im->contact, &v);
        EXPECT_FALSE(FieldFitImages(&im->record, &im->contact, c.level));  // fitted once is fitted
    }
}

TEST(FieldText, NumbersOutOfTexts) {
    // Text before the number is skipped, a comma or a point starts the decimals, and reading ends
    // at the first character that cannot belong to the number. Blanks after the sign and between
    // digits are passed over: "- 0 3" is read as -03, giving -3. A text without digits gives 0, so
    // it cannot be told from a real zero.
    const std::pair<const char*, double> cases[] = {
        {"about -0012,5 units", -12.5}, {"no digits", 0},   {"+7", 7},      {"$1.25", 1.25},
        {"- 0 3", -3},                  {"42abc", 42},      {"3.", 3},      {"", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(FieldParseNumber(text), value) << text;
}

TEST(Layouts, SidesOfEachLevel) {
    struct Case {
        int level, side, placements, bars;
    };
    // A side number past the level's last one gives an empty layout instead of failing: level 0
    // has sides 0 and 1, so side 2 has no placements, and neither has side 4 of level 1.
    const Case cases[] = {{0, 0, 21, 2}, {0, 1, 19, 0}, {0, 2, 0, 0}, {1, 0, 22, 2},
                          {2, 1, 20, 0}, {1, 2, 21, 0}, {1, 3, 21, 0}, {1, 4, 0, 0}};
    for (const Case& c : cases) {
        SideLayout s = BuiltinSide(c.level, c.side);
        EXPECT_EQ(s.count, c.placements) << c.level << "/" << c.side;
        EXPECT_EQ(s.barCount, c.bars) << c.level << "/" << c.side;
    }
    // Every side shows each of its fields once, in the level's range, within
    // the grid, and every neighbour names a placement of the side.
    for (int level : {0, 1}) {
        for (int side = 0; side < SidesOfLevel(level); ++side) {
            SideLayout s = BuiltinSide(level, side);
            // Indexed by field number, 0 to 75. The range check below does not stop the test, so a
            // field outside the range would also index past this array.
            bool seen[76] = {};
            for (int i = 0; i < s.count; ++i) {
                const Placement& p = s.placements[i];
                EXPECT_TRUE(FieldInRange(p.field, level)) << level << side << i;
                EXPECT_FALSE(seen[p.field]) << level << side << i;
                seen[p.field] = true;
                EXPECT_LE(p.column + p.width, 79) << level << side << i;
                EXPECT_LT(p.row, 8);
                // Only the upper bound is checked because -1 is a valid value here: it means there
                // is no neighbour in that direction.
                for (int n : {p.first, p.second, p.above, p.below}) EXPECT_LT(n, s.count) << level << side << i;
            }
            EXPECT_FALSE(seen[kSurnameField]);
        }
    }
}

TEST(Layouts, NeighboursByDirection) {
    // Level 0, first side: down from the company name is street address 1,
    // up goes nowhere; right of the title is the contact name.
    SideLayout s = BuiltinSide(0, 0);
    const Placement& company = s.placements[0];
    ASSERT_EQ(company.field, 0);
    // Neighbours are positions in the side's placement list, not field numbers, so the field has
    // to be looked up through `placements`. Reordering a side's placements means renumbering these
    // links as well.
    EXPECT_EQ(s.placements[company.below].field, 3);
    EXPECT_EQ(company.above, -1);
    EXPECT_EQ(s.placements[PlacementRight(s.placements[1], 0)].field, 2);
    EXPECT_EQ(s.placements[PlacementLeft(s.placements[1], 0)].field, 0);
    // The third side of four keeps its neighbours the other way round.
    SideLayout third = BuiltinSide(1, 2);
    const Placement& p = third.placements[3];  // field 40 at the left edge
    ASSERT_EQ(p.field, 40);
    // The side number must match the side the placement came from, since it decides which of the
    // two horizontal links is left and which is right.
    EXPECT_EQ(PlacementLeft(p, 2), -1);
    EXPECT_EQ(third.placements[PlacementRight(p, 2)].field, 41);
}

// Metrics as a font of 8 x 16 pixels against a system font of 8 x 16 with
// dialog units 8 x 16 would give them: bx 8, by 16.
CardFontMetrics Metrics(int width, int height) {
    // Only the card font varies between tests; the system font and dialog units stay fixed, so any
    // change in the units comes from the two arguments.
    CardFontMetrics m;
    m.dialogUnitX = 8;
    m.dialogUnitY = 16;
    m.systemMaxWidth = 8;
    m.systemHeight = 16;
    m.fontMaxWidth = width;
    m.fontHeight = height;
    return m;
}

TEST(Geometry, UnitsAndCardRectangles) {
    // With equal sizes the scaling cancels out: 8 * 8 / 8 = 8 across and 16 * 16 / 16 = 16 down.
    // The rectangles in the tests below build on the resulting grid, 9 pixels a column and 40 a
    // row, so 79 columns take 711 pixels and 8 rows take 320.
    CardUnits u = CardUnitsOf(Metrics(8, 16));
    EXPECT_EQ(u.bx, 8);
    EXPECT_EQ(u.by, 16);
    EXPECT_EQ(u.mx, 6);
    EXPECT_EQ(u.my, 16);
    EXPECT_EQ(u.a, 4);
    EXPECT_EQ(u.gx, 9);
    EXPECT_EQ(u.gy, 40);
    // A wider font scales the grid; products are cut to 16 bits first.
    EXPECT_EQ(CardUnitsOf(Metrics(16, 16)).bx, 16);
    CardFontMetrics big = Metrics(8, 16);
    big.dialogUnitX = 300;
    big.fontMaxWidth = 300;  // 90,000 is cut to 24,464
    EXPECT_EQ(CardUnitsOf(big).bx, 24464 / 8);

    // The second argument is a mask of panes. With all four bits the card is 103 columns wide, its
    // right edge at 923, and its height is 32 for the header, 320 for the rows and 10 below. Mask
    // 12 drops the list panes and ends at 707; mask 0 also drops the header, so the top moves down
    // to 32.
    EXPECT_EQ(CardCalcLayoutRect(u, 15), (CardRect{4, 0, 103 * 9 - 4, 32 + 320 + 10}));
    EXPECT_EQ(CardCalcLayoutRect(u, 12).right, 79 * 9 - 4);  // no list pane
    EXPECT_EQ(CardCalcLayoutRect(u, 0).top, 32);
    EXPECT_EQ(CardCalcWindowRect(u, 15, 6, 25), (CardRect{4, 0, 103 * 9 - 4 + 6, 362 + 25}));
    EXPECT_EQ(CardClientWidth(u), 20 + 103 * 9 - 8);
    EXPECT_EQ(CardClientHeight(u), 20 + 362);
    // Pane slots are placed from the client's own origin, so the layout's left edge of 4 is taken
    // off: 923 - 4 = 919. The 20 pixels beyond that are the same 20 that the client width and
    // height add.
    EXPECT_EQ(PaneSlotRect(u, 2), (CardRect{103 * 9 - 8, 0, 103 * 9 - 8 + 20, 362}));
    EXPECT_EQ(PaneSlotRect(u, 3), (CardRect{0, 362, 103 * 9 - 8, 382}));
    EXPECT_TRUE(PaneSlotRect(u, 0).Empty());
}

TEST(Geometry, FieldCellsAndIndicatorSlots) {
    CardUnits u = CardUnitsOf(Metrics(8, 16));
    // Field 3 in row 1, column 0, 33 columns wide. The cell starts at 32 + 1 * 40 = 72 below the
    // header and is 33 * 9 = 297 pixels wide.
    Placement p = {3, 1, 0, 33, 8, -1, 0, 4, 0};
    CardRect cell = FieldCell(u, p);
    EXPECT_EQ(cell, (CardRect{0, 72, 297, 112}));
    EXPECT_EQ(LabelRect(u, cell), (CardRect{6, 72, 285, 72 + 18 - 1}));
    CardRect value = ValueRect(u, cell);
    EXPECT_EQ(value, (CardRect{6, 92, 291, 110}));
    // The button is a square of the value's height, 18, at its right end: 291 - 18 = 273. The text
    // box ends where the button begins, so the two do not overlap.
    EXPECT_EQ(ButtonRect(value, true), (CardRect{273, 92, 291, 110}));
    EXPECT_TRUE(ButtonRect(value, false).Empty());
    EXPECT_EQ(TextBoxRect(value, true).right, 273);

    CardRect strip = HeaderStrip(u);
    EXPECT_EQ(strip, (CardRect{4, 0, 79 * 9 - 4, 32}));
    // The strip is 703 pixels wide and its indicators take 15 units of 26, so 313 pixels remain to
    // spread as gaps. Slot 3 starts at 4 + 313 * 5 / 32 + 78 = 130 and is two units wide; slot 8
    // ends at 707, exactly the strip's right edge.
    int free = strip.Width() - 15 * 26;
    EXPECT_EQ(IndicatorSlot(u, 0), (CardRect{4, 3, 30, 29}));
    EXPECT_EQ(IndicatorSlot(u, 3).left, 4 + free * 5 / 32 + 3 * 26);
    EXPECT_EQ(IndicatorSlot(u, 3).Width(), 52);
    EXPECT_EQ(IndicatorSlot(u, 8).right, 4 + free + 15 * 26);
    EXPECT_EQ(IndicatorSlot(u, 9), strip);
}

TEST(Geometry, HitTest) {
    CardUnits u = CardUnitsOf(Metrics(8, 16));
    SideLayout s = BuiltinSide(0, 0);
    // Indexed by placement, not by field number, in step with the `placement` that a hit reports.
    bool buttons[76] = {};
    buttons[7] = true;  // placement 7, row 5, columns 0-14
    CardHit hit;
    // On the label and on the value of the company name.
    EXPECT_EQ(CardHitTest(u, s.placements, s.count, 0, buttons, 10, 33, &hit), kHitField);
    EXPECT_EQ(hit.placement, 0);
    EXPECT_EQ(hit.index, 0);
    EXPECT_TRUE(hit.onLabel);
    EXPECT_FALSE(hit.onValue);
    EXPECT_EQ(CardHitTest(u, s.placements, s.count, 0, buttons, 10, 55, &hit), kHitField);
    EXPECT_TRUE(hit.onValue);
    // The right margin of a field without a button is the field.
    CardRect v0 = ValueRect(u, FieldCell(u, s.placements[0]));
    // The same spot, two pixels inside the value's right edge, is tried with and without a button.
    // The flag for the placement alone decides between the field and its button.
    EXPECT_EQ(CardHitTest(u, s.placements, s.count, 0, buttons, v0.right - 2, v0.top + 2, &hit), kHitField);
    CardRect v7 = ValueRect(u, FieldCell(u, s.placements[7]));
    EXPECT_EQ(CardHitTest(u, s.placements, s.count, 0, buttons, v7.right - 2, v7.top + 2, &hit), kHitFieldButton);
    EXPECT_EQ(hit.placement, 7);
    // Row 6 holds only a bar: the card elsewhere.
    EXPECT_EQ(CardHitTest(u, s.placements, s.count, 0, buttons, 10, 32 + 6 * 40 + 5, &hit), kHitCard);
    // The header strip: a slot, the gap between slots, and outside.
    EXPECT_EQ(CardHitTest(u, s.placements, s.count, 0, buttons, 10, 10, &hit), kHitIndicator);
    EXPECT_EQ(hit.index, 0);
    CardRect slot3 = IndicatorSlot(u, 3);
    // One pixel left of slot 3 lies in the gap before it. The hit still counts as the header, but
    // `index` is -1, so a caller must not use it as a slot number there.
    EXPECT_EQ(CardHitTest(u, s.placements, s.count, 0, buttons, slot3.left - 1, 10, &hit), kHitHeader);
    EXPECT_EQ(hit.index, -1);
    EXPECT_EQ(CardHitTest(u, s.placements, s.count, 0, buttons, 10, 1, &hit), kHitHeader);
    EXPECT_EQ(CardHitTest(u, s.placements, s.count, 0, buttons, 900, 10, &hit), kHitOutside);
}

TEST(Geometry, ListPanes) {
    CardUnits u = CardUnitsOf(Metrics(8, 16));
    CardRect area = ListPaneArea(u);
    // The area runs from 715 to 915 across and from 3 to 350 down, 347 high. Halving gives 173,
    // and each pane stays 4 pixels off the middle: contacts end at 172 and keywords begin at 180.
    EXPECT_EQ(area, (CardRect{79 * 9 - 4 + 8, 3, 103 * 9 - 4 - 8, 362 - 12}));
    int h = area.Height();
    CardRect contacts = ListPane(u, 1), keywords = ListPane(u, 2);
    EXPECT_EQ(contacts.bottom, 3 + h / 2 - 4);
    EXPECT_EQ(keywords.top, 3 + h / 2 + 4);
    EXPECT_EQ(ListPaneCaption(contacts).Height(), 18);
    EXPECT_EQ(ListPaneList(contacts).top, contacts.top + 22);
    // The button covers the caption's 18 pixels of height and reaches 3 pixels past the pane on
    // the left and 1 on the right.
    EXPECT_EQ(ListPaneButton(contacts), (CardRect{contacts.left - 3, 3, contacts.right + 1, 21}));
    EXPECT_EQ(ListPaneBorder(ListPaneList(keywords)).top, keywords.top + 21);
}

TEST(Geometry, StatusPanelSections) {
    CardUnits u = CardUnitsOf(Metrics(8, 16));
    EXPECT_EQ(StatusPanelHeight(2, 16), 96);
    // The second argument is the text height. One row takes 6 + 18 + 8 + 27 = 59 pixels, and a
    // panel without rows takes no height at all.
    EXPECT_EQ(StatusPanelHeight(1, 16), 6 + 18 + 8 + 27);
    EXPECT_EQ(StatusPanelHeight(0, 16), 0);
    CardRect r;
    // Client width W + 8: the mail section moves at W 530 / 531.
    ASSERT_TRUE(StatusSectionRect(32, 2, 538, 96, u, &r));
    // Sections are named by single bits, and 32 is the mail section. At W 530 it starts at 1060 /
    // 3 = 353 plus 8, which is 361; one pixel more moves it to 3717 / 9 = 413 plus 8, which is
    // 421.
    EXPECT_EQ(r.left, 2 * 530 / 3 + 4 + 4);
    ASSERT_TRUE(StatusSectionRect(32, 2, 539, 96, u, &r));
    EXPECT_EQ(r.left, 7 * 531 / 9 + 4 + 4);
    EXPECT_EQ(r.top, 18 + 6 + 23);
    // Section 16 exists only above the same limit, W 530, at which the mail section moves right. A
    // false result means there is nothing to draw, so the caller must check it before using the
    // rectangle.
    EXPECT_FALSE(StatusSectionRect(16, 2, 538, 96, u, &r));
    EXPECT_TRUE(StatusSectionRect(16, 2, 539, 96, u, &r));
    EXPECT_FALSE(StatusSectionRect(1, 1, 900, 96, u, &r));  // no path row in one row
    ASSERT_TRUE(StatusSectionRect(2, 1, 908, 96, u, &r));
    EXPECT_EQ(r.right, 8 + 3 * 900 / 10);
    ASSERT_TRUE(StatusSectionRect(64, 1, 300, 60, u, &r));
    // Section 64 fills the whole panel less 4 pixels on every side, whatever its width.
    EXPECT_EQ(r, (CardRect{4, 4, 296, 56}));
    EXPECT_FALSE(StatusSectionRect(128, 2, 900, 96, u, &r));
}

TEST(Geometry, FrameLayout) {
    FrameBars bars;
    bars.width = 800;
    bars.height = 600;
    FrameRects all = FrameLayoutRects(bars);
    EXPECT_EQ(all.client, (CardRect{0, 0, 800, 600}));  // every bar off
    bars.toolbar = 29;
    bars.status = 22;
    bars.tabs = 18;
    bars.launch = 160;
    bars.panel = 96;
    FrameRects r = FrameLayoutRects(bars);
    EXPECT_EQ(r.toolbar, (CardRect{0, 0, 800, 29}));
    // The launch bar and the status bar share the bottom row: the launch bar takes its 160 pixels
    // on the left and the status bar starts where it ends.
    EXPECT_EQ(r.launch, (CardRect{0, 578, 160, 600}));
    EXPECT_EQ(r.status, (CardRect{160, 578, 800, 600}));
    // The bars stack upwards from the bottom: 600 - 22 = 578, less 96 for the panel is 482, less
    // 18 for the tabs is 464. The client gets what is left below the toolbar, 29 to 464.
    EXPECT_EQ(r.panel, (CardRect{0, 482, 800, 578}));
    EXPECT_EQ(r.tabs, (CardRect{0, 464, 800, 482}));
    EXPECT_EQ(r.client, (CardRect{0, 29, 800, 464}));
    bars.height = 100;
    // The bars need 29 + 22 + 96 + 18 = 165 pixels and only 100 are there, so the client height
    // stops at 0 instead of turning negative.
    EXPECT_EQ(FrameLayoutRects(bars).client.Height(), 0);
}

TEST(Workspace, CardEntries) {
    CardEntry e;
    e.file = "c:\\data\\sample.cvn";
    e.iconic = 1;
    e.left = 12;
    e.top = -4;
    // Larger than 16 bits can hold, so the round trip fails if a record number is narrowed on the
    // way.
    e.record = 70000;
    e.contact = 123;
    e.panes = 13;
    e.active = 1;
    EXPECT_EQ(FormatCardEntry(e), "c:\\data\\sample.cvn 1 12 -4 70000 123 13 1");
    CardEntry back;
    ASSERT_TRUE(ParseCardEntry(FormatCardEntry(e), &back));
    EXPECT_EQ(back.file, e.file);
    EXPECT_EQ(back.record, 70000);
    EXPECT_EQ(back.panes, 13);
    EXPECT_EQ(back.active, 1);

    // A path with blanks goes in quotes and comes back whole, the fields
    // after it in their order.
    e.file = "c:\\my data\\office cards.cvn";
    std::string text = FormatCardEntry(e);
    EXPECT_EQ(text, "\"c:\\my data\\office cards.cvn\" 1 12 -4 70000 123 13 1");
    ASSERT_TRUE(ParseCardEntry(text, &back));
    EXPECT_EQ(back.file, e.file);
    EXPECT_EQ(back.iconic, 1);
    EXPECT_EQ(back.top, -4);
    EXPECT_EQ(back.contact, 123);

    // Short and garbled entries keep the defaults from where reading stops.
    ASSERT_TRUE(ParseCardEntry("x.cvn 0 5 6 7 8", &back));
    EXPECT_EQ(back.contact, 8);
    EXPECT_EQ(back.panes, -1);
    EXPECT_EQ(back.active, 0);
    // Reading ends at the word that is no number, and the 7 after it is not moved up into a wrong
    // field: top keeps its default and record stays 0.
    ASSERT_TRUE(ParseCardEntry("x.cvn 0 5 junk 7", &back));
    EXPECT_EQ(back.left, 5);
    EXPECT_EQ(back.top, kDefaultPlace);
    EXPECT_EQ(back.record, 0);
    EXPECT_FALSE(ParseCardEntry("", &back));
    EXPECT_FALSE(ParseCardEntry("   ", &back));
    EXPECT_EQ(CardEntryKey(3), "sCard3");
}

TEST(Workspace, PositionBlock) {
    uint8_t block[CardPositionBlock::kSize];
    CardPosition p{"c:\\data\\x.cvn", 40, -2};
    ASSERT_TRUE(PutCardPosition(block, p));
    // The path takes the first 81 bytes, 80 characters and the closing zero, and the record number
    // follows it. That is why the path of 81 characters below is refused.
    EXPECT_EQ(codec::get_u32(block, 81), 40u);
    CardPosition q = GetCardPosition(block);
    EXPECT_EQ(q.file, p.file);
    EXPECT_EQ(q.contact, -2);
    EXPECT_FALSE(PutCardPosition(block, CardPosition{std::string(81, 'x'), 0, 0}));
}

TEST(CardTexts, DialList) {
    auto im = std::make_unique<Images>();
    auto header = std::make_unique<cvndb::DbHeader>();
    header->config.fields[8].attributes = kAttrPhone;
    header->config.fields[10].attributes = kAttrPhone;
    header->config.fields[59].attributes = kAttrPhone;
    header->config.fields[17].attributes = kAttrPhone;  // a date: never dialled
    FieldValues v;
    FieldMapPointers(&im->record, &im->contact, &v);
    char out[32];
    // The result counts bytes, not numbers. An empty list is two zeros, and phone fields without
    // text add nothing to it.
    EXPECT_EQ(CollectDialNumbers(v, *header, out, sizeof out), 2u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    FieldUnmapPointers(&im->record, &im->contact, &v);

    FieldStoreValue(&im->record, &im->contact, 8, "123");
    FieldStoreValue(&im->record, &im->contact, 59, "4567");
    FieldMapPointers(&im->record, &im->contact, &v);
    // Each number ends in a zero and one more zero closes the list: 4 + 5 + 1 = 10. The literal
    // compared below is split because "\0" followed by 4 would be read as one octal escape.
    ASSERT_EQ(CollectDialNumbers(v, *header, out, sizeof out), 10u);
    EXPECT_EQ(std::memcmp(out, "123\0" "4567\0\0", 10), 0);
    // A number that does not fit is left out; a later one is still tried.
    FieldStoreValue(&im->record, &im->contact, 10, "99");
    // Only 8 bytes are offered. "123" takes 4, "99" takes 3 and the closing zero the last one,
    // while "4567" would need 5 and is left out whole, not cut.
    EXPECT_EQ(CollectDialNumbers(v, *header, out, 8), 8u);
    EXPECT_EQ(std::memcmp(out, "123\0" "99\0\0", 8), 0);
    FieldUnmapPointers(&im->record, &im->contact, &v);
}

TEST(CardTexts, PasswordsNamesAndTitles) {
    auto h = std::make_unique<cvndb::DbHeader>();
    EXPECT_FALSE(DatabaseHasPassword(*h));
    std::strcpy(h->password, "SECRET");
    h->password_length = 6;
    EXPECT_TRUE(DatabaseHasPassword(*h));
    EXPECT_EQ(MatchDatabasePassword("secret", *h), PasswordMatch::kNormal);
    // No restricted password is set yet, and an empty answer must not match that empty one.
    EXPECT_EQ(MatchDatabasePassword("", *h), PasswordMatch::kWrong);
    EXPECT_EQ(MatchDatabasePassword("viewer", *h), PasswordMatch::kWrong);
    std::strcpy(h->restricted, "VIEWER");
    h->restricted_length = 6;
    EXPECT_EQ(MatchDatabasePassword("ViEwEr", *h), PasswordMatch::kRestricted);
    // The whole text has to match; a password followed by further letters is wrong, though upper
    // and lower case make no difference.
    EXPECT_EQ(MatchDatabasePassword("viewers", *h), PasswordMatch::kWrong);

    // The tab shows the database's title, else the file name without its folder, else the
    // placeholder. The card title falls back to the full path instead.
    EXPECT_EQ(CardTabText("Customers", "c:\\d\\x.cvn", "<None>"), "Customers");
    EXPECT_EQ(CardTabText("", "c:\\d\\x.cvn", "<None>"), "x.cvn");
    EXPECT_EQ(CardTabText("", "", "<None>"), "<None>");
    EXPECT_EQ(CardTitleText("", "c:\\d\\x.cvn"), "c:\\d\\x.cvn");
    EXPECT_EQ(BaseNameOf("C:\\Data\\Sample.CVN"), "Sample");
    EXPECT_TRUE(SameNameNoCase("C:\\Data\\Sample.CVN", "c:\\data\\sample.cvn"));
    EXPECT_FALSE(SameNameNoCase("a.cvn", "b.cvn"));
}

TEST(CardTexts, LinkKeysCountOnlyTheirDatabase) {
    uint8_t key[LinkKey::kSize];
    BuildLinkKey(key, "sample", 40, 41);
    EXPECT_EQ(codec::get_text<LinkKey::DbName>(key), "sample");
    // The name takes the first 9 bytes, 8 characters and a closing zero, and the record and
    // contact numbers follow at 9 and 13.
    EXPECT_EQ(codec::get_u32(key, 9), 40u);
    EXPECT_EQ(codec::get_u32(key, 13), 41u);
    BuildLinkKey(key, "toolongname", 40, 41);  // a name that does not fit stays empty
    EXPECT_EQ(codec::get_text<LinkKey::DbName>(key), "");

    uint8_t found[LinkKey::kSize];
    BuildLinkKey(found, "SAMPLE", 40, 41);
    EXPECT_TRUE(LinkCountsFor(found, "sample", 40, 41));
    EXPECT_FALSE(LinkCountsFor(found, "other", 40, 41));
    EXPECT_FALSE(LinkCountsFor(found, "sample", 40, 42));
    // A contact of 0 asks for links to the record whatever their contact. The record has no such
    // wildcard: the last check, with record 0, finds nothing.
    EXPECT_TRUE(LinkCountsFor(found, "sample", 40, 0));
    BuildLinkKey(found, "", 40, 41);  // a link without a database name
    // A key without a name counts for any database. A name too long for its field is stored empty,
    // so such a link falls under this rule too.
    EXPECT_TRUE(LinkCountsFor(found, "other", 40, 41));
    EXPECT_FALSE(LinkCountsFor(found, "other", 0, 0));
}

TEST(CardBuffer, NewBufferAndStateBlock) {
    auto b = std::make_unique<CardRecordBuffer>();
    InitCardBuffer(*b);
    EXPECT_EQ(SearchModeOf(*b), kSearchNone);
    EXPECT_EQ(SearchFieldOf(*b), 0);
    // The offsets here and below go into the raw search block, so this test fixes the places of
    // its values, and moving one breaks it.
    EXPECT_EQ(codec::get_u16(b->search, 9941), 1u);
    EXPECT_EQ(codec::get_u16(b->search, 9941 + 18), 1u);
    EXPECT_EQ(codec::get_u16(b->search, 10060), 1u);  // don't sort
    SetSortFieldSearch(*b, 37);
    EXPECT_EQ(SearchModeOf(*b), kSearchSortField);
    // Field 37 is turned into its index number, 2, while the field number itself is kept as well,
    // as the next check shows.
    EXPECT_EQ(SearchIndexOf(*b), 2);
    EXPECT_EQ(codec::get_u16(b->search, 10208), 37u);

    std::vector<uint8_t> block(CardStateBlockLayout::kSize);
    GetStateBlock(*b, CardPosition{"c:\\x.cvn", 7, 8}, block.data());
    EXPECT_EQ(GetCardPosition(block.data()).record, 7);
    // The position block fills the first 89 bytes of the state block and the search block follows,
    // so a search offset is reached by adding 89.
    EXPECT_EQ(codec::get_u16(block.data(), 89 + 10206), 1u);
    auto c = std::make_unique<CardRecordBuffer>();
    InitCardBuffer(*c);
    // Loads the search part into a buffer that was just initialised and so had search field 0;
    // reading 37 afterwards proves the value came from the block.
    PutStateSearch(*c, block.data());
    EXPECT_EQ(SearchFieldOf(*c), 37);
}

}  // namespace
}  // namespace contact
