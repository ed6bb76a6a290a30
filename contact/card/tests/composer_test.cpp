// The composed name and address texts of a record: all 22 types for names
// of one, two and three words, a missing title field, an empty mail line 1
// with a filled mail town, and roles that name no field.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "contact/card/logic/composer.h"

namespace contact {
namespace {


// Fields the roles point at in these tests (all text fields).
enum : int { kName = 2, kTitleF = 1, kS1 = 3, kS2 = 4, kSCity = 5, kSState = 6, kSPost = 8,
             kSCountry = 9, kM1 = 10, kM2 = 11, kMCity = 12, kMState = 13, kMPost = 14, kMCountry = 15 };

// The values hold pointers into the strings of the map. A map doesn't move its elements when
// others are added, so pointers set earlier stay valid; a vector would break them.
struct Card {
    std::unique_ptr<cvndb::DbHeader> header = std::make_unique<cvndb::DbHeader>();
    std::map<int, std::string> texts;
    FieldValues values;

    explicit Card(bool with_title = true) {
        int16_t* s = header->config.special;
        // A role left at -1 names no field; every role starts that way and the tests then see just
        // the ones assigned below.
        for (int i = 0; i < cvndb::kSpecialFields; ++i) s[i] = -1;
        s[cvndb::kContactName] = kName;
        s[cvndb::kTitle] = with_title ? kTitleF : -1;
        s[cvndb::kStreet1] = kS1, s[cvndb::kStreet2] = kS2, s[cvndb::kStreetCity] = kSCity;
        s[cvndb::kStreetState] = kSState, s[cvndb::kStreetPostal] = kSPost;
        s[cvndb::kStreetCountry] = kSCountry;
        s[cvndb::kMail1] = kM1, s[cvndb::kMail2] = kM2, s[cvndb::kMailCity] = kMCity;
        s[cvndb::kMailState] = kMState, s[cvndb::kMailPostal] = kMPost;
        s[cvndb::kMailCountry] = kMCountry;
    }
    void Set(int field, const char* text) {
        texts[field] = text;
        // The pointer is taken again after each assignment, since a longer text can move the
        // string's storage.
        values.at[field] = texts[field].data();
    }
    std::string Compose(int type) const {
        // The buffer is filled with a byte that no expected text contains. A composer that wrote
        // nothing for a type would return a long run of it, not the empty text that many types
        // expect.
        std::string out(kComposedTextSize, '\x7f');
        CardComposeNameText(*header, type, values, out.data());
        return out.c_str();
    }
};

// Sets all six fields, if need be to "", so an address part is present but empty rather than never
// set.
void Street(Card& c, const char* l1, const char* l2, const char* city, const char* state,
            const char* post, const char* country) {
    c.Set(kS1, l1), c.Set(kS2, l2), c.Set(kSCity, city), c.Set(kSState, state);
    c.Set(kSPost, post), c.Set(kSCountry, country);
}
void Mail(Card& c, const char* l1, const char* l2, const char* city, const char* state,
          const char* post, const char* country) {
    c.Set(kM1, l1), c.Set(kM2, l2), c.Set(kMCity, city), c.Set(kMState, state);
    c.Set(kMPost, post), c.Set(kMCountry, country);
}

// The position in the array is the type number. Taking the array by reference fixes its length at
// the number of types.
void ExpectTexts(const Card& c, const char* const (&want)[kComposedTypes]) {
    for (int type = 0; type < kComposedTypes; ++type)
        EXPECT_EQ(c.Compose(type), want[type]) << "type " << type;
    // The first number past the types and a negative one must both give an empty text, not leave
    // the buffer as it was.
    EXPECT_EQ(c.Compose(kComposedTypes), "");
    EXPECT_EQ(c.Compose(-1), "");
}

TEST(Composer, TwoWordNameWithTitleAndOnlyAStreetAddress) {
    Card c;
    c.Set(kName, "John Smith");
    c.Set(kTitleF, "Dr.");
    Street(c, "1 High St", "Flat 2", "Leeds", "WY", "LS1 4AB", "UK");
    Mail(c, "", "", "", "", "", "");
    // Types 0 to 4 are single words and initials, 5 to 7 the name with its title, 8 to 10 the
    // street's town line in three orders and 11 to 13 the mail one. 14 to 18 are the parts and 19
    // to 21 the town lines of the address chosen; with no mail text that is the street.
    const char* const want[kComposedTypes] = {
        "John", "Smith", "J.", "", "S.", "Dr. John Smith", "Dr. J. Smith", "Dr. J. Smith",
        "Leeds WY LS1 4AB UK", "Leeds LS1 4AB WY UK", "LS1 4AB Leeds WY UK", "", "", "",
        "1 High St", "Flat 2", "Leeds", "WY", "LS1 4AB",
        "Leeds WY LS1 4AB UK", "Leeds LS1 4AB WY UK", "LS1 4AB Leeds WY UK"};
    ExpectTexts(c, want);
}

// A single word counts as the last name, so the first name is empty, yet both initials come from
// it and type 6 reads "S. Smith". The empty mail state adds no second blank between town and code.
TEST(Composer, OneWordNameWithoutTitleFieldAndAMailAddress) {
    Card c(/*with_title=*/false);
    c.Set(kName, "Smith");
    c.Set(kTitleF, "Dr.");  // not assigned to the title role: never used
    Street(c, "1 High St", "Flat 2", "Leeds", "WY", "LS1 4AB", "UK");
    Mail(c, "PO Box 7", "Dept 4", "York", "", "YO1 1AA", "");
    // An empty last piece leaves the blank of the piece before it.
    const char* const want[kComposedTypes] = {
        "", "Smith", "S.", "", "S.", "Smith", "S. Smith", "S. Smith",
        "Leeds WY LS1 4AB UK", "Leeds LS1 4AB WY UK", "LS1 4AB Leeds WY UK",
        "York YO1 1AA ", "York YO1 1AA ", "YO1 1AA York ",
        "PO Box 7", "Dept 4", "York", "", "YO1 1AA",
        "York YO1 1AA ", "York YO1 1AA ", "YO1 1AA York "};
    ExpectTexts(c, want);
}

TEST(Composer, ThreeWordNameAndMailTownWithoutMailLineOne) {
    Card c;
    c.Set(kName, "Mary Ann O'Neill,");
    c.Set(kTitleF, "Ms");
    Street(c, "2 Quay Rd", "", "Selby", "", "", "");
    Mail(c, "", "Unit 9", "Hull", "", "", "");
    const char* const want[kComposedTypes] = {
        "Mary", "O'Neill,", "M.", "A.", "O.", "Ms Mary Ann O'Neill,", "Ms M. O'Neill,",
        "Ms M. A. O'Neill,", "Selby ", "Selby ", "Selby ", "Hull ", "Hull ", "Hull ",
        // Mail line 1 is empty: lines, town, state and code of the street.
        "2 Quay Rd", "", "Selby", "", "",
        "Hull ", "Hull ", "Hull "};
    ExpectTexts(c, want);
}

TEST(Composer, RolesThatNameNoTextFieldReadEmpty) {
    Card c;
    c.Set(kName, "John Smith");
    int16_t* s = c.header->config.special;
    s[cvndb::kContactName] = 76;  // past the fields
    s[cvndb::kTitle] = 54;        // a date field
    s[cvndb::kStreetCity] = -1;
    s[cvndb::kMailCity] = -5;
    // Both towns do hold text, so they would appear if a negative role were read as a field after
    // all.
    c.Set(kSCity, "Leeds");
    c.Set(kMCity, "York");
    for (int type = 0; type < 8; ++type) EXPECT_EQ(c.Compose(type), "") << "type " << type;
    EXPECT_EQ(c.Compose(16), "");
    EXPECT_EQ(c.Compose(19), "");
}

// The words are cut at blanks without any sense of names: "Jr." is a last name, and the middle
// initial is that of the second word if a third follows, M for "Anna Maria de la Cruz". Runs of
// blanks and leading blanks count as one break or none.
TEST(Composer, WordRoutines) {
    struct Case {
        const char* name;
        const char* first;
        const char* last;
        const char* first_initial;
        const char* middle_initial;
        const char* last_initial;
    };
    const Case cases[] = {
        {"Smith", "", "Smith", "S.", "", "S."},
        {"John Smith", "John", "Smith", "J.", "", "S."},
        {"John  Paul Smith", "John", "Smith", "J.", "P.", "S."},
        {"Anna Maria de la Cruz", "Anna", "Cruz", "A.", "M.", "C."},
        {"  Lee", "", "Lee", "L.", "", "L."},
        {"Tom Baxter Jr.", "Tom", "Jr.", "T.", "B.", "J."},
        {"", "", "", "", "", ""},
    };
    for (const Case& k : cases) {
        Card c;
        c.Set(kName, k.name);
        // The same buffer serves all calls of a row, so a routine that failed to write would leave
        // the previous result standing and be caught.
        char out[kComposedTextSize];
        ComposeFirstWord(c.values, kName, out);
        EXPECT_STREQ(out, k.first) << k.name;
        ComposeLastWord(c.values, kName, out);
        EXPECT_STREQ(out, k.last) << k.name;
        ComposeFirstInitial(c.values, kName, out);
        EXPECT_STREQ(out, k.first_initial) << k.name;
        ComposeMiddleInitial(c.values, kName, out);
        EXPECT_STREQ(out, k.middle_initial) << k.name;
        ComposeLastInitial(c.values, kName, out);
        EXPECT_STREQ(out, k.last_initial) << k.name;
        // Follows a call that left an initial in the buffer for most rows; a field of -1 must
        // clear it.
        ComposeLastWord(c.values, -1, out);
        EXPECT_STREQ(out, "");
    }
}

}  // namespace
}  // namespace contact
