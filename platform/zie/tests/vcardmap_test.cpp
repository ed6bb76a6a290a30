// The vCard mapping: the corpus read into records field by field, where
// each kind of property lands (and what goes to notepad 1), refused files
// giving nothing, and records written out and read back unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/zie.h"
#include "platform/zie/record.h"
#include "platform/zie/tests/vcf_corpus.h"
#include "platform/zie/text.h"
#include "platform/zie/vcardmap.h"

namespace zie {
namespace {

// A database named as the sample one is, field 30 without a name; the date
// fields of the field map flagged. birthdayIsText makes "Birthday" a text
// field.
Database SampleDatabase(int level, bool birthdayIsText = false) {
    // The corpus names its fields by these words and the rows below use these numbers, so a change
    // here has to be made there too.
    static const std::map<int, const char*> kNames = {
        {0, "Company name"},   {1, "Title"},         {2, "Contact name"},     {3, "Street address 1"},
        {4, "Street address 2"}, {5, "Suburb"},      {6, "State"},            {7, "Postcode"},
        {8, "Office"},         {9, "Facsimile"},     {10, "Mobile"},          {11, "Home"},
        {12, "Position"},      {13, "Department"},   {17, "First contact"},   {21, "Mail address 1"},
        {22, "Mail address 2"}, {23, "Mail suburb"}, {24, "Mail state"},      {25, "Mail postcode"},
        {26, "Account number"}, {37, "Surname"},     {38, "Country"},         {39, "Mail country"},
        {40, "E-mail"},        {41, "Second e-mail"}, {46, "Pager"},          {54, "Birthday"},
        {58, "Main phone"},    {60, "Web site"},     {72, "Customer since"},
    };
    using P = ImpExpParams;
    // The database is laid out as the bytes of a parameter block and parsed by ReadDatabase, so
    // the tests get their field table the same way a caller with such a block does. What is not
    // put below stays zero.
    std::vector<uint8_t> b(P::kSize, 0);
    codec::put<P::DbLevel>(b.data(), static_cast<uint32_t>(level));
    for (int f = 0; f < kFieldCount; ++f) {
        const auto named = kNames.find(f);
        std::string name = named != kNames.end() ? named->second : "Field " + std::to_string(f);
        if (f == 30) name.clear();  // a field the user left without a name
        // Date fields are 17 to 20, 54 to 57 and 72 upwards. The flag decides whether Value reads
        // a field from day or from text.
        bool date = (f >= 17 && f <= 20) || (f >= 54 && f <= 57) || f >= 72;
        if (f == 54 && birthdayIsText) date = false;
        // An entry is a 16-bit date flag with the name two bytes in, and entries follow each other
        // at kFieldEntry bytes.
        const size_t at = P::Fields::offset + static_cast<size_t>(f) * P::kFieldEntry;
        codec::put_u16(b.data(), at, date ? 1 : 0);
        codec::put_text(b.data(), at + 2, P::kFieldNameWidth, name);
    }
    // Only the first notepad gets a name, which one of the rows below then uses in lower case.
    codec::put_text(b.data(), P::NotepadNames::offset, P::kNotepadNameWidth, "General");
    Database db;
    // ASSERT_TRUE returns without a value and so cannot stand in a function that returns one; a
    // failure here is recorded and the test goes on.
    EXPECT_TRUE(ReadDatabase(b.data(), b.size(), &db));
    return db;
}

// A field's value as UTF-8, a date field's as "YYYY-MM-DD".
std::string Value(const Database& db, const Record& r, int f) {
    // Records hold text in Windows-1252 while the expected values are UTF-8. A date that is not
    // set must come out as an empty string, since the tests compare unlisted fields with "".
    const auto i = static_cast<size_t>(f);
    return db.fields[i].date ? TextOfDay(r.day[i]) : Cp1252ToUtf8(r.text[i]);
}

// Adds one for each match between a report entry and a listed case, so a case listed twice would
// be counted twice.
size_t Count(const std::vector<FitReport>& report, std::initializer_list<FitCase> cases) {
    size_t n = 0;
    for (const FitReport& r : report)
        for (const FitCase c : cases) n += r.what == c;
    return n;
}

// The text2 argument picks the card version: "", "4.0", "3.0" and "vCard 3.0" are used below, and
// the empty one gives 4.0.
std::string Export(const Database& db, const std::vector<Record>& records, const char* text2) {
    std::string out;
    Fault fault;
    EXPECT_TRUE(VcfExport(db, records, text2, &out, &fault)) << text2;
    return out;
}

// Compares through Value, so only the half of a field that its date flag selects counts. EXPECT is
// used throughout, so one run shows all the differences of a record.
void ExpectSameRecord(const Database& db, const Record& want, const Record& got, const std::string& what) {
    for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(Value(db, got, f), Value(db, want, f)) << what << " field " << f;
    EXPECT_EQ(got.keywords, want.keywords) << what;
    for (int n = 0; n < kNotepadCount; ++n)
        EXPECT_EQ(Cp1252ToUtf8(got.NotepadText(n)), Cp1252ToUtf8(want.NotepadText(n))) << what << " notepad " << n;
}

TEST(VcfImport, TheCorpusGivesEachRecordValueByValue) {
    const Database db = SampleDatabase(2);
    for (const corpus::VcfSample& sample : corpus::VcfSamples()) {
        std::vector<Record> records;
        std::vector<FitReport> report;
        Fault fault;
        ASSERT_TRUE(VcfImport(sample.bytes, "", db, &records, &report, &fault))
            << sample.name << ": line " << fault.line << " " << fault.what;
        ASSERT_EQ(records.size(), sample.cards.size()) << sample.name;
        // Totals for the whole file: the import gives one report for all its cards, while the
        // corpus states its counts card by card.
        size_t moved = 0, replaced = 0, photos = 0;
        for (size_t k = 0; k < records.size(); ++k) {
            const corpus::VcfExpected& want = sample.cards[k];
            const std::string what = std::string(sample.name) + " card " + std::to_string(k + 1);
            std::map<int, std::string> fields;
            for (const auto& [name, value] : want.fields) {
                const int f = FieldOfName(db, name);
                // A misspelt name in the corpus stops the test here. Stored under a negative
                // number, its value would never be compared, as the loop below starts at 0.
                ASSERT_GE(f, 0) << name;
                fields[f] = value;
            }
            // Goes through every field, not just the listed ones, so a value that lands in a wrong
            // field fails as well.
            for (int f = 0; f < kFieldCount; ++f)
                EXPECT_EQ(Value(db, records[k], f), fields.count(f) ? fields[f] : "")
                    << what << ": " << db.fields[static_cast<size_t>(f)].name;
            EXPECT_EQ(records[k].keywords, want.keywords) << what;
            EXPECT_EQ(Cp1252ToUtf8(records[k].NotepadText(0)), want.notepad1) << what;
            moved += want.moved;
            replaced += want.replaced;
            photos += want.photos;
        }
        // Three reasons for a move are summed, as the corpus gives only their total. The 3.0
        // sample has four: two X- properties, a birthday without a year and a third e-mail
        // address.
        EXPECT_EQ(Count(report, {FitCase::kNoField, FitCase::kTooLong, FitCase::kBadDate}), moved) << sample.name;
        // A letter outside Windows-1252 is stored as a question mark and reported: the Polish L in
        // the 4.0 sample gives "?ukasz" and a count of 1.
        EXPECT_EQ(Count(report, {FitCase::kReplaced}), replaced) << sample.name;
        EXPECT_EQ(Count(report, {FitCase::kNotStored}), photos) << sample.name;
    }
}

// One card's properties (between VERSION:3.0 and END), and what it leaves.
struct MapRow {
    const char* name;
    std::string lines;
    // Field number and UTF-8 value; a field that is not listed must be empty.
    std::vector<std::pair<int, std::string>> fields;
    // When this and fields are both empty, the card must give no record at all.
    std::string notepad1;
    // Compared as a whole, so the order and repeats of the cases matter.
    std::vector<FitCase> report;
    int level = 2;
    bool birthdayIsText = false;
};

TEST(VcfImport, EachKindOfPropertyLandsInItsField) {
    const std::string longTitle(23, 'T');
    // In the phone row, home number 4 is marked pref and takes field 11, so the earlier 1 goes to
    // notepad 1. The first mobile, 3, keeps field 10 and 8 follows 1 to the notepad, which makes
    // two kNoField entries. The number without a type takes the office field and loses its tel:
    // prefix. In the address row, work takes the street block and home the mail block although an
    // untyped address comes first; that one is left over and becomes a notepad line.
    const MapRow rows[] = {
        {"N alone composes the name", "N:Lee;Ann;Marie;Dr;Jr\n", {{1, "Dr"}, {2, "Ann Marie Lee Jr"}, {37, "Lee"}}, "", {}},
        {"FN wins over N", "N:Lee;Ann;;;\nFN:Ann B. Lee\n", {{2, "Ann B. Lee"}, {37, "Lee"}}, "", {}},
        {"an organisation by KIND", "KIND:org\nFN:Acme\nORG:Acme;Sales;East\n", {{0, "Acme"}, {13, "Sales, East"}}, "", {}},
        {"an organisation by its FN", "FN:Acme\nORG:Acme\n", {{0, "Acme"}}, "", {}},
        {"an organisation named so", "X-ABShowAs:COMPANY\nFN:Acme Pty\nORG:Acme\n", {{0, "Acme"}}, "", {}},
        {"addresses by type, then the block left",
         "ADR:;;2 B St;Y;;;\nADR;TYPE=home:;;1 A St;X;;;\nADR;TYPE=work:;;3 C St;Z;;;\n",
         {{3, "3 C St"}, {5, "Z"}, {21, "1 A St"}, {23, "X"}},
         "ADR: 2 B St, Y",
         {FitCase::kNoField}},
        {"an untyped address takes the street block", "ADR:;Unit 4;9 D St;W;NSW;2000;AU\n",
         {{3, "9 D St"}, {4, "Unit 4"}, {5, "W"}, {6, "NSW"}, {7, "2000"}, {38, "AU"}}, "", {}},
        {"phones by type, PREF first",
         "TEL;TYPE=home:1\nTEL;TYPE=home,fax:2\nTEL;TYPE=cell:3\nTEL;TYPE=home;TYPE=pref:4\nTEL:tel:+61-5\n"
         "TEL;TYPE=pager:6\nTEL;TYPE=MAIN:7\nTEL;TYPE=cell:8\n",
         {{8, "+61-5"}, {9, "2"}, {10, "3"}, {11, "4"}, {46, "6"}, {58, "7"}},
         "TEL (HOME): 1\nTEL (CELL): 8",
         {FitCase::kNoField, FitCase::kNoField}},
        {"e-mail, mailto: dropped", "EMAIL:mailto:a@b.example\nEMAIL;PREF=2:c@d.example\n",
         {{40, "c@d.example"}, {41, "a@b.example"}}, "", {}},
        {"no e-mail field at level 0", "FN:A\nEMAIL:a@b.example\n", {{2, "A"}}, "EMAIL: a@b.example",
         {FitCase::kNoField}, 0},
        {"too long for level 0", "FN:A\nTITLE:" + longTitle + "\n", {{2, "A"}}, "TITLE: " + longTitle,
         {FitCase::kTooLong}, 0},
        {"a birthday with a time", "FN:A\nBDAY:1985-04-12T00:00:00Z\n", {{2, "A"}, {54, "1985-04-12"}}, "", {}},
        {"a birthday that is no date", "FN:A\nBDAY:1985-02-30\n", {{2, "A"}}, "BDAY: 1985-02-30",
         {FitCase::kBadDate}},
        {"a birthday without a year in a text field", "FN:A\nBDAY:--0415\n", {{2, "A"}, {54, "--04-15"}}, "", {}, 2,
         true},
        {"a field named by the card", "FN:A\nX-CORVANE-FIELD;X-FIELD=\"account NUMBER\":S1\\, B\n",
         {{2, "A"}, {26, "S1, B"}}, "", {}},
        {"a field without a name", "FN:A\nX-CORVANE-FIELD;X-FIELD=field 30:x\n", {{2, "A"}, {30, "x"}}, "", {}},
        {"a field the database lacks", "FN:A\nX-CORVANE-FIELD;X-FIELD=Hobby:Chess\n", {{2, "A"}}, "Hobby: Chess",
         {FitCase::kNoField}},
        {"the file's own properties left out", "FN:A\nPRODID:x\nREV:2026\nPROFILE:VCARD\n", {{2, "A"}}, "", {}},
        {"a photo only gives no record", "PHOTO;VALUE=uri:http://x.example/a.jpg\n", {}, "", {FitCase::kNotStored}},
        // Line breaks: a notepad keeps them, a one-line field sends the
        // whole value to notepad 1 under the field's name.
        {"a line break in a title", "FN:A\nTITLE:Head\\nof sales\n", {{2, "A"}}, "Position: Head\nof sales",
         {FitCase::kLineBreak}},
        {"a folded, escaped line break in a field", "FN:A\nX-CORVANE-FIELD;X-FIELD=Account number:S1\\n\n B\n",
         {{2, "A"}}, "Account number: S1\nB", {FitCase::kLineBreak}},
        {"a line break in a note stays", "FN:A\nNOTE:one\\ntwo\n", {{2, "A"}}, "one\ntwo", {}},
        {"a family name outside ASCII is the surname key", "FN:Jos\xC3\xA9 M\xC3\xBCller\nN:M\xC3\xBCller;Jos\xC3\xA9;;Herr;\n",
         {{1, "Herr"}, {2, "Jos\xC3\xA9 M\xC3\xBCller"}, {37, "M\xC3\xBCller"}}, "", {}},
        {"a long family name is cut to the key", "FN:Ann Featherstonehaugh\nN:Featherstonehaugh;Ann;;;\n",
         {{2, "Ann Featherstonehaugh"}, {37, "Featherstone"}}, "", {}},
        {"a notepad by its name", "FN:A\nX-CORVANE-NOTEPAD;X-NOTEPAD=general:kept\nX-CORVANE-NOTEPAD;X-NOTEPAD=Notepad 3:third\n",
         {{2, "A"}}, "kept", {}},
    };
    for (const MapRow& row : rows) {
        // Built anew for each row, because the level and the kind of the birthday field differ
        // between rows.
        const Database db = SampleDatabase(row.level, row.birthdayIsText);
        std::vector<Record> records;
        std::vector<FitReport> report;
        Fault fault;
        // The lines of a row must end in a line feed, or END:VCARD would run into the last
        // property.
        const std::string file = "BEGIN:VCARD\nVERSION:3.0\n" + row.lines + "END:VCARD\n";
        ASSERT_TRUE(VcfImport(file, "", db, &records, &report, &fault)) << row.name << ": " << fault.what;
        std::vector<FitCase> cases;
        for (const FitReport& r : report) {
            cases.push_back(r.what);
            // A report entry carries the line of the card's BEGIN, here 1, not that of the
            // property. Faults differ: they name the line that is wrong.
            EXPECT_EQ(r.line, 1u) << row.name;
        }
        EXPECT_EQ(cases, row.report) << row.name;
        // The photo-only row ends here: its report has an entry but there is no record, and
        // records[0] below would be out of range.
        if (row.fields.empty() && row.notepad1.empty()) {
            EXPECT_TRUE(records.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(records.size(), 1u) << row.name;
        std::map<int, std::string> want(row.fields.begin(), row.fields.end());
        for (int f = 0; f < kFieldCount; ++f)
            EXPECT_EQ(Value(db, records[0], f), want.count(f) ? want[f] : "") << row.name << ": field " << f;
        EXPECT_EQ(Cp1252ToUtf8(records[0].NotepadText(0)), row.notepad1) << row.name;
    }
}

TEST(VcfImport, ABadFileGivesNothingAndNamesItsLine) {
    const Database db = SampleDatabase(2);
    const std::string good = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:A\r\nEND:VCARD\r\n";
    std::string huge = good + "BEGIN:VCARD\r\nNOTE:" + std::string(kVcfMaxLineBytes, 'x') + "\r\nEND:VCARD\r\n";
    // Most rows put a whole good card before the bad one, so they also show that its record is not
    // handed out. In the UTF-8 row, C3 calls for a second byte from 80 to BF and gets a bracket,
    // 28.
    const struct {
        std::string bytes;
        size_t line;
    } cases[] = {
        {good + "BEGIN:VCARD\r\nFN:B\r\n", 5},     // BEGIN without END:VCARD
        {good + "BEGIN:VCARD\r\nFN B\r\n", 6},     // a line without a colon
        {" FN:A\r\n" + good, 1},                   // a continuation with nothing before it
        {good + "BEGIN:VCARD\r\nVERSION:2.0\r\n", 6},
        {good + "BEGIN:VCARD\r\nFN:\xC3(\r\nEND:VCARD\r\n", 6},
        {huge, 6},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that an empty vector afterwards proves the import cleared it.
        std::vector<Record> records(2);
        std::vector<FitReport> report;
        Fault fault;
        EXPECT_FALSE(VcfImport(c.bytes, "", db, &records, &report, &fault)) << c.line;
        EXPECT_EQ(fault.line, c.line) << fault.what;
        EXPECT_TRUE(records.empty() && report.empty()) << fault.what;
    }
    // A version the writer does not write is refused as a request text.
    std::vector<Record> records(1);
    std::string out = "kept";
    Fault fault;
    // The report may be null, both here and in a successful import further down.
    EXPECT_FALSE(VcfImport(good, "2.1", db, &records, nullptr, &fault));
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(fault.line, 0u);
    EXPECT_EQ(fault.what, "an option not known: 2.1");
    // Unlike a refused import, which clears its records, a refused export leaves the output as it
    // was.
    EXPECT_FALSE(VcfExport(db, {Record{}}, "utf-16", &out, &fault));
    EXPECT_EQ(out, "kept");
}

TEST(VcfExport, WritesTheFieldsAsCardsOfEitherVersion) {
    const Database db = SampleDatabase(2);
    Record r;
    r.text[0] = "Caf\xE9 Harbour; Print";
    r.text[1] = "Dr";
    r.text[2] = "Ann Lee";
    // The surname field gives the family name in N, and the given name is what is left of "Ann
    // Lee" without it. Field 1 becomes the prefix, hence N:Lee;Ann;;Dr;.
    r.text[37] = "Lee";
    r.text[3] = "12 Quay St";
    // The second street line joins the first in the street component, with an escaped line break
    // between them.
    r.text[4] = "Pier 3";
    r.text[5] = "Sydney";
    r.text[8] = "5550 1201";
    r.text[9] = "5550 1209";
    r.text[40] = "ann@harbour.example";
    // Has no vCard property of its own, so it is written as X-CORVANE-FIELD with the field's name
    // as a parameter. The date in field 72 goes the same way.
    r.text[26] = "S1";
    r.day[54] = DayOfText("1985-04-12");
    r.day[72] = DayOfText("2020-01-31");
    const std::string four = Export(db, {r}, "");
    // Most pieces begin and end with CR LF, so they match whole lines, and those of several lines
    // fix the order too.
    for (const char* line : {
             "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;Dr;\r\nORG:Caf\xC3\xA9 Harbour\\; Print\r\n",
             "\r\nADR;TYPE=work:;;12 Quay St\\nPier 3;Sydney;;;\r\n",
             "\r\nTEL;TYPE=work,voice:5550 1201\r\nTEL;TYPE=work,fax:5550 1209\r\n",
             "\r\nEMAIL;PREF=1:ann@harbour.example\r\n",
             "\r\nBDAY:19850412\r\n",
             "\r\nX-CORVANE-FIELD;X-FIELD=Account number:S1\r\n",
             "\r\nX-CORVANE-FIELD;X-FIELD=Customer since:2020-01-31\r\nEND:VCARD\r\n",
         })
        EXPECT_NE(four.find(line), std::string::npos) << line << "\n" << four;
    const std::string three = Export(db, {r}, "vCard 3.0");
    // The versions differ in how they mark the preferred e-mail, PREF=1 against a pref type, and
    // in the hyphens of the birthday.
    for (const char* line : {"\r\nVERSION:3.0\r\n", "\r\nEMAIL;TYPE=internet,pref:ann@harbour.example\r\n",
                             "\r\nBDAY:1985-04-12\r\n"})
        EXPECT_NE(three.find(line), std::string::npos) << line << "\n" << three;

    Record org;
    // With a company and no contact name, the company becomes FN and the card is marked as an
    // organisation. Version 3.0 has no KIND, so X-ABSHOWAS stands in for it, and N, which 3.0
    // requires, is written empty.
    org.text[0] = "Blue Gum";
    EXPECT_NE(Export(db, {org}, "4.0").find("FN:Blue Gum\r\nKIND:org\r\nORG:Blue Gum\r\n"), std::string::npos);
    EXPECT_NE(Export(db, {org}, "3.0").find("FN:Blue Gum\r\nX-ABSHOWAS:COMPANY\r\nN:;;;;\r\nORG:Blue Gum\r\n"),
              std::string::npos);
}

TEST(VcfExport, ExportThenImportGivesTheSameRecords) {
    for (const int level : {2, 0}) {
        const Database db = SampleDatabase(level);
        std::vector<Record> records;
        // The corpus fills fields such as e-mail that level 0 lacks, so it is used at level 2
        // only.
        if (level == 2) {
            for (const corpus::VcfSample& sample : corpus::VcfSamples()) {
                std::vector<Record> got;
                Fault fault;
                // What the first import yields is the starting point, so the round trip is
                // measured against stored records and not against the corpus text.
                ASSERT_TRUE(VcfImport(sample.bytes, "", db, &got, nullptr, &fault)) << sample.name;
                records.insert(records.end(), got.begin(), got.end());
            }
        }
        // Every field of the level filled, with the characters escapes are for.
        Record full;
        for (const int f : LevelFields(db)) {
            const auto i = static_cast<size_t>(f);
            // Each field gets a value of its own, so two swapped fields show up. Dates differ by f
            // days; text field 3 gets an accent, a semicolon, a comma and a backslash before its
            // number, and field 4 gets "v4".
            if (db.fields[i].date) full.day[i] = DayOfText("2001-02-03") + f;
            else full.text[i] = (f % 3 ? "v" : "\xE9;,\\") + std::to_string(f);
        }
        full.text[2] = "Ann Lee";
        // The surname does not occur in the contact name, so it has to come back from N while the
        // contact name comes back from FN.
        full.text[37] = "Smith";
        // Keywords and notepads travel too, line breaks and accents kept.
        full.keywords = {"VIP", "NORTH", "K\xD6LN"};
        full.notepads[0] = "two\nlines";
        full.notepads[3] = "Caf\xE9 order;\nsecond, line";
        records.push_back(full);
        Record sameName;  // a contact named as the company is no organisation card
        // FN and ORG alone, when equal, are read as an organisation with no contact name, as a row
        // above shows. This record has to come back with both fields filled.
        sameName.text[0] = sameName.text[2] = "Jo Bloggs";
        records.push_back(sameName);

        for (const char* version : {"4.0", "3.0"}) {
            const std::string file = Export(db, records, version);
            std::vector<Record> back;
            std::vector<FitReport> report;
            Fault fault;
            ASSERT_TRUE(VcfImport(file, version, db, &back, &report, &fault)) << fault.line << " " << fault.what;
            // Each record must give exactly one card and one record back; the loop below relies on
            // it when it pairs them by index.
            ASSERT_EQ(back.size(), records.size()) << version;
            for (size_t k = 0; k < records.size(); ++k)
                ExpectSameRecord(db, records[k], back[k],
                                 std::string(version) + " level " + std::to_string(level) + " record " +
                                     std::to_string(k + 1));
        }
    }
}

}  // namespace
}  // namespace zie
