// The database read from the import block, the fitting rules of a value
// into a record, the report they leave, and the text conversions under them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zie.h"
#include "platform/zie/record.h"
#include "platform/zie/tests/recordfixture.h"
#include "platform/zie/text.h"

namespace zie {
namespace {

// Reads a database from the fixture's import block, then gives values to a Fitter one by one and
// checks the record and reports they leave. The database supplies names, widths and date marks,
// and these decide whether a value fits its field or goes whole to notepad 1. Start must come
// first: it names the record and source line that later calls write to, and empties the record.
// Values enter as UTF-8 and are stored in ANSI, so the conversions and date parsing that fitting
// rests on are checked at the end.
TEST(RecordDatabase, ReadsNamesDatesAndTheLevelsWidths) {
    std::vector<uint8_t> block = fixture::ParamsBlock(0);
    Database db;
    ASSERT_TRUE(ReadDatabase(block.data(), block.size(), &db));
    EXPECT_EQ(db.file, "C:\\DATA\\SAMPLE.CVN");
    EXPECT_EQ(db.fields[0].name, "Company");
    EXPECT_TRUE(db.fields[17].date);
    EXPECT_FALSE(db.fields[16].date);
    EXPECT_EQ(db.fields[0].width, 38u);
    EXPECT_EQ(db.fields[37].width, 12u);
    EXPECT_EQ(db.fields[38].width, 0u);  // not at level 0
    EXPECT_EQ(db.notepads[1], "Orders");
    EXPECT_EQ(LevelFields(db).size(), 38u);
    // The fixture names all 76 fields at every level, so the name is in the block. It is not found
    // because level 0 stops at field 37.
    EXPECT_EQ(FieldOfName(db, "Field 40"), -1);

    block = fixture::ParamsBlock(2);
    // The same Database is filled again, so what level 0 left in it must be replaced.
    ASSERT_TRUE(ReadDatabase(block.data(), block.size(), &db));
    // The first 38 fields keep their level-0 widths at every level.
    EXPECT_EQ(db.fields[0].width, 38u);
    EXPECT_EQ(db.fields[1].width, 9u);
    EXPECT_EQ(db.fields[40].width, 255u);
    EXPECT_EQ(LevelFields(db).size(), 76u);
    // Names are compared without outer spaces and without regard to case.
    EXPECT_EQ(FieldOfName(db, "  field 40 "), 40);
    EXPECT_EQ(FieldOfName(db, "PHONE"), 8);
    EXPECT_EQ(NotepadOfName(db, "orders"), 1);
    EXPECT_EQ(NotepadOfName(db, ""), -1);  // unnamed notepads are not matched by an empty name

    // One byte less than the full block is refused.
    EXPECT_FALSE(ReadDatabase(block.data(), ImpExpParams::kSize - 1, &db));
}

// One value given to the fitter, and where it must land.
struct FitCaseRow {
    const char* how;  // "field", "named", "phone", "keyword"
    int field;
    const char* name;
    // The value as a driver gives it, in UTF-8.
    std::string value;
    // For a date field, stored stays empty and the day number is checked instead.
    int landsIn;          // the field, -1 none
    // Code page bytes, so "\xC3\xB6" in the value is "\xF6" here.
    std::string stored;   // its text
    // The label is the source's name when the value is too long or has no field, but the field's
    // own name when a line break is the cause: "ORG" turns into "Company".
    std::string overflow; // the notepad-1 line, empty for none
    std::vector<FitCase> report;
};

TEST(RecordFitter, ValuesLandInTheirFieldOrWholeInNotepadOne) {
    const std::vector<uint8_t> block = fixture::ParamsBlock(0);
    Database db;
    ASSERT_TRUE(ReadDatabase(block.data(), block.size(), &db));
    // Company holds 38 characters, so 39 is the shortest text that is too long. It must not be cut
    // to fit.
    const std::string longCompany(39, 'C');
    const FitCaseRow rows[] = {
        {"field", kFieldCompany, "ORG", "Acme", 0, "Acme", "", {}},
        {"field", kFieldCompany, "ORG", std::string(38, 'C'), 0, std::string(38, 'C'), "", {}},
        {"field", kFieldCompany, "ORG", longCompany, -1, "", "ORG: " + longCompany, {FitCase::kTooLong}},
        {"named", 0, "department", "Sales", 13, "Sales", "", {}},
        {"named", 0, "Hobby", "Chess", -1, "", "Hobby: Chess", {FitCase::kNoField}},
        {"named", 0, "Field 40", "x", -1, "", "Field 40: x", {FitCase::kNoField}},  // level 0 has no 40
        {"named", 0, "Birthday", "1990-01-01", 17, "", "", {}},
        {"named", 0, "Birthday", "01/01/90", -1, "", "Birthday: 01/01/90", {FitCase::kBadDate}},
        {"named", 0, "City", "K\xC3\xB6ln", 5, "K\xF6ln", "", {}},
        {"named", 0, "City", "\xE6\x9D\xB1\xE4\xBA\xAC", 5, "??", "", {FitCase::kReplaced}},
        {"named", 0, "City", "\xE2\x82\xAC 5", 5, "\x80 5", "", {}},
        // A line break: the whole value in notepad 1 by the field's name.
        {"field", kFieldCompany, "ORG", "Acme\r\nLtd", -1, "", "Company: Acme\nLtd", {FitCase::kLineBreak}},
        {"named", 0, "city", "Old\nTown", -1, "", "City: Old\nTown", {FitCase::kLineBreak}},
        {"named", 0, "Field 30", "K\xC3\xB6ln\rWest", -1, "", "Field 30: K\xF6ln\nWest", {FitCase::kLineBreak}},
        {"keyword", 0, "Categories", " vip ", -1, "", "", {}},
        {"keyword", 0, "Categories", "a very long keyword", -1, "", "Categories: a very long keyword",
         {FitCase::kTooLong}},
    };
    for (const FitCaseRow& r : rows) {
        // Each row gets a fresh report, fitter and record, since a field taken by one row would
        // turn away the next.
        std::vector<FitReport> report;
        Fitter fit(db, &report);
        Record rec;
        fit.Start(&rec, 7);
        const std::string how = r.how;
        if (how == "field") fit.Field(r.field, r.name, r.value);
        else if (how == "named") fit.Named(r.name, r.value);
        else fit.Keyword(r.name, r.value);
        const std::string what = std::string(r.name) + "=" + r.value;
        for (int f = 0; f < kFieldCount; ++f) {
            if (f == r.landsIn) {
                if (db.fields[static_cast<size_t>(f)].date) EXPECT_EQ(rec.day[static_cast<size_t>(f)], 726467) << what;
                else EXPECT_EQ(rec.text[static_cast<size_t>(f)], r.stored) << what;
            } else {
                // Each other field must stay empty, so a value cannot land twice or leave a part
                // behind when it goes to the notepad.
                EXPECT_TRUE(rec.text[static_cast<size_t>(f)].empty() && !rec.day[static_cast<size_t>(f)])
                    << what << " also in field " << f;
            }
        }
        EXPECT_EQ(rec.NotepadText(0), r.overflow) << what;
        std::vector<FitCase> got;
        for (const FitReport& e : report) {
            got.push_back(e.what);
            EXPECT_EQ(e.line, 7u);
            // The report keeps the name the source used, even where the notepad line carries the
            // field's name.
            EXPECT_EQ(e.name, r.name);
        }
        EXPECT_EQ(got, r.report) << what;
        if (how == "keyword" && r.overflow.empty()) {
            EXPECT_EQ(rec.keywords, std::vector<std::string>{"VIP"});
        }
    }
}

TEST(RecordFitter, ATakenFieldAndAFifthPhoneGoToNotepadOne) {
    const std::vector<uint8_t> block = fixture::ParamsBlock(1);
    Database db;
    ASSERT_TRUE(ReadDatabase(block.data(), block.size(), &db));
    std::vector<FitReport> report;
    Fitter fit(db, &report);
    Record rec;
    fit.Start(&rec, 3);
    // FirstFree tries the four fields from 8 to 11 in order. The fifth number finds them taken and
    // is kept in the notepad.
    for (const char* phone : {"1", "2", "3", "4", "5"})
        fit.FirstFree(kFieldPhones, 4, "TEL", phone);
    EXPECT_EQ(rec.text[8], "1");
    EXPECT_EQ(rec.text[11], "4");
    fit.Field(kFieldName, "FN", "Ann Lee");
    // The first value keeps the field. "Bob" does not replace "Ann Lee" but goes to notepad 1 with
    // a label.
    fit.Field(kFieldName, "Name", "Bob");
    fit.Named("Orders", "first");
    // A second text for the same notepad is added on a new line, unlike a field, which takes one
    // value.
    fit.Named("orders", "second");
    fit.Notepad(0, "NOTE", "own text");
    fit.NotStored("PHOTO");
    EXPECT_EQ(rec.text[2], "Ann Lee");
    fit.Named("Orders", "two\r\nlines\rend");
    EXPECT_EQ(rec.NotepadText(1), "first\nsecond\ntwo\nlines\nend");
    // The notepad's own text comes first and the kept values follow in the order they came,
    // although "own text" was given last.
    EXPECT_EQ(rec.NotepadText(0), "own text\nTEL: 5\nName: Bob");
    // The three are TEL, the second Name and PHOTO. Notepad texts leave no report, and NotStored
    // leaves a report but no text in the record.
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(FitReportText(report[0]), "Line 3: \"TEL\" has no field; kept in notepad 1");
    EXPECT_EQ(FitReportText(report[2]), "Line 3: \"PHOTO\" is not stored");
    EXPECT_EQ(FitReportText(FitReport{4, FitCase::kLineBreak, "TITLE", "a\nb"}),
              "Line 4: \"TITLE\" has line breaks its field cannot hold; kept in notepad 1");
    EXPECT_FALSE(rec.Empty());

    fit.Start(&rec, 9);  // the next record starts empty
    EXPECT_TRUE(rec.Empty());
}

TEST(RecordText, AnsiConversionAndDates) {
    struct {
        std::string utf8;
        std::string ansi;
        size_t replaced;
    } const texts[] = {
        {"plain", "plain", 0},
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9", 0},
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94", 0},
        {"\xC2\x81", "\x81", 0},                 // an unassigned byte comes back as itself
        {"\xC2\x80", "?", 1},                    // U+0080 has no byte
        {"a\xF0\x9F\x98\x80" "b", "a?b", 1},     // outside the code page
        {"\xFF" "x\xC3", "?x?", 2},              // not UTF-8 at all
        {"?", "?", 0},
        {std::string("a\0b", 3), "a?b", 1},     // a NUL would end the text
    };
    for (const auto& t : texts) {
        size_t replaced = 0;
        EXPECT_EQ(Utf8ToAnsi(t.utf8, &replaced), t.ansi) << t.utf8;
        // Each character that cannot be stored counts once, whatever its length in bytes: the
        // four-byte emoji gives a single "?". A real "?" in the input is not counted.
        EXPECT_EQ(replaced, t.replaced) << t.utf8;
        // Only a text without replacements can be turned back, since "?" no longer tells what it
        // stood for.
        if (!t.replaced) {
            EXPECT_EQ(Cp1252ToUtf8(t.ansi), t.utf8);
        }
    }

    struct {
        const char* text;
        int32_t day;
    } const days[] = {
        {"1990-01-01", 726467}, {"19900102", 726468}, {" 2000-02-29 ", 730178},
        {"1990-02-30", 0},      {"1990-1-1", 0},      {"--0101", 0}, {"", 0}, {"abcd-ef-gh", 0},
    };
    for (const auto& d : days) {
        // Both YYYY-MM-DD and YYYYMMDD are read, with outer spaces ignored. Days that do not
        // exist, such as 30 February, and short forms such as 1990-1-1 give 0, which means no
        // date.
        EXPECT_EQ(DayOfText(d.text), d.day) << d.text;
        if (d.day) {
            // The number makes the round trip, not the spelling: "19900102" is written back as
            // 1990-01-02 and still gives 726468.
            EXPECT_EQ(DayOfText(TextOfDay(d.day)), d.day);
        }
    }
    EXPECT_EQ(TextOfDay(726467), "1990-01-01");
    EXPECT_EQ(TextOfDay(0), "");
}

}  // namespace
}  // namespace zie
