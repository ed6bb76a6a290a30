// The import and export drivers' readers and writers on large files: a
// CSV file of 10,000 rows read, then imported (read, fitted into records
// and made into the IMPORT topic's pokes), 10,000 vCards written and read
// back, and 10,000 records exported as vCards and imported again through
// the mapping.
// Prints its figures.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/zie.h"
#include "platform/zie/csv.h"
#include "platform/zie/csvmap.h"
#include "platform/zie/exchange.h"
#include "platform/zie/record.h"
#include "platform/zie/vcard.h"
#include "platform/zie/vcardmap.h"

using Clock = std::chrono::steady_clock;

namespace {

// Sizes each stage and is the item count Report divides by. The "10,000" in the printed labels is
// plain text and does not follow a change here.
constexpr int kRows = 10000;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Derives both rates from one duration. The item count is taken to be kRows, so a timed stage must
// handle exactly that many rows or cards. For 50 ms and 2,000,000 bytes it prints 200,000 per
// second and 40.0 MB/s, a megabyte being 1,000,000 bytes here.
void Report(const char* what, size_t bytes, Clock::duration d) {
    const double ms = Millis(d);
    std::printf("%-34s %8.1f ms  %9.0f per second  %6.1f MB/s\n", what, ms, kRows / (ms / 1000.0),
                bytes / 1e6 / (ms / 1000.0));
}

}  // namespace

// A checked stage that fails, or gives back a wrong count, ends the run with exit code 1 before
// its figure is printed.
int main() {
    zie::CsvTable table;
    table.header = {"Company", "Contact", "Street", "City", "Phone", "E-mail", "Notes"};
    // The company holds the separator and the notes hold quotes and a line break, so each row goes
    // through the quoting code and spans two lines of the file. The leading 0 is the row's line
    // number, which CsvWrite does not use.
    for (int i = 0; i < kRows; ++i)
        table.rows.push_back({0,
                              {"Company " + std::to_string(i) + ", Pty Ltd", "Contact \xC3\xA9" + std::to_string(i),
                               std::to_string(i) + " Quay St", "Sydney", "5550 " + std::to_string(1000 + i % 9000),
                               "c" + std::to_string(i) + "@example.com", "Says \"hello\"\nand more"}});
    const std::string csv = zie::CsvWrite(table);
    zie::CsvTable read;
    zie::Fault fault;
    Clock::time_point t0 = Clock::now();
    // The empty braces ask for the defaults, comma and UTF-8. The header is not among the rows, so
    // the count must be exactly kRows.
    if (!zie::CsvRead(csv, {}, &read, &fault) || read.rows.size() != static_cast<size_t>(kRows)) return 1;
    Report("CSV read, 10,000 rows", csv.size(), Clock::now() - t0);

    // A level-2 database whose names match four of the columns; the rest
    // goes to notepad 1.
    std::vector<uint8_t> block(zie::ImpExpParams::kSize, 0);
    codec::put<zie::ImpExpParams::DbLevel>(block.data(), 2);
    const char* names[][2] = {{"0", "Company"}, {"2", "Contact"}, {"3", "Street"}, {"5", "City"}};
    // Each name goes behind its entry's two-byte date flag: field 2 lands at 188 + 23 * 2 + 2 =
    // 236. The flags stay 0, so these are text fields.
    for (const auto& n : names)
        codec::put_text(block.data(), zie::ImpExpParams::Fields::offset + 23 * std::stoul(n[0]) + 2, 21, n[1]);
    zie::Database db;
    zie::ReadDatabase(block.data(), block.size(), &db);
    std::vector<zie::Record> records;
    std::vector<zie::FitReport> fits;
    t0 = Clock::now();
    if (!zie::CsvImport(csv, "", db, &records, &fits, &fault) || records.size() != static_cast<size_t>(kRows)) return 1;
    // Worked out once over all the records, then shared by each EncodeImportRecord call; its cost
    // is part of the timed figure.
    const std::vector<int16_t> codes = zie::ImportCodes(db, records);
    size_t poked = 0;
    // Summing the sizes, which are printed below, keeps the encoded bytes in use, so the timed
    // work cannot be dropped as having no effect.
    for (const zie::Record& r : records) poked += zie::EncodeImportRecord(1, db, r, codes).size();
    Report("CSV import, 10,000 rows to pokes", csv.size(), Clock::now() - t0);
    std::printf("%-34s %8zu bytes poked, %zu values moved to notepad 1\n", "", poked, fits.size());

    std::vector<zie::VcfCard> cards(kRows);
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i);
        // The semicolons in N part its components, so that value goes in raw. The comma in ORG and
        // the line break in NOTE are text and need VcfEscape first.
        cards[i].properties = {
            {"", "N", {}, "Contact " + n + ";Anna;;;", 0},
            {"", "FN", {}, "Anna Contact " + n, 0},
            {"", "ORG", {}, zie::VcfEscape("Company " + n + ", Pty Ltd"), 0},
            {"", "TEL", {{"TYPE", {"work", "voice"}}}, "+61 2 5550 " + n, 0},
            {"item1", "EMAIL", {{"TYPE", {"work"}}}, "c" + n + "@example.com", 0},
            {"", "NOTE", {}, zie::VcfEscape(std::string(120, 'x') + "\n\xC3\xA9" + n), 0},
        };
    }
    t0 = Clock::now();
    const std::string vcf = zie::VcfWrite(cards);
    Report("vCard 4.0 written, 10,000 cards", vcf.size(), Clock::now() - t0);
    std::vector<zie::VcfCard> back;
    t0 = Clock::now();
    if (!zie::VcfRead(vcf, &back, &fault) || back.size() != cards.size()) return 1;
    Report("vCard read back, 10,000 cards", vcf.size(), Clock::now() - t0);

    {
        // Records of a level-2 database with the fields the mapping places.
        std::vector<uint8_t> block(zie::ImpExpParams::kSize, 0);
        // This block, and the db and records below, hide the outer ones of the same names, so
        // nothing set up for the CSV import carries over.
        codec::put<zie::ImpExpParams::DbLevel>(block.data(), 2);
        const char* const names[] = {"Company name", "Title", "Contact name"};
        for (int f = 0; f < zie::kFieldCount; ++f) {
            const std::string name = f < 3 ? names[f] : f == 40 ? "E-mail" : "Field " + std::to_string(f);
            // Field 40, "E-mail", lands at 188 + 40 * 23 + 2 = 1110.
            codec::put_text(block.data(), zie::ImpExpParams::Fields::offset + f * zie::ImpExpParams::kFieldEntry + 2,
                            zie::ImpExpParams::kFieldNameWidth, name);
        }
        zie::Database db;
        if (!zie::ReadDatabase(block.data(), block.size(), &db)) return 1;
        std::vector<zie::Record> records(kRows);
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            zie::Record& r = records[i];
            r.text[0] = "Company " + n + ", Pty Ltd";
            r.text[2] = "Anna Contact" + n;
            r.text[37] = "Contact" + n;
            r.text[3] = n + " Quay St";
            r.text[5] = "Sydney";
            r.text[8] = "5550 " + n;
            r.text[12] = "Manager";
            r.text[40] = "c" + n + "@example.com";
            // Record texts are Windows-1252, so the accented letter is the single byte E9 here,
            // while the CSV rows above spell it as the UTF-8 pair C3 A9.
            r.text[26] = "Caf\xE9 account " + n;
        }
        t0 = Clock::now();
        std::string exported;
        if (!zie::VcfExport(db, records, "", &exported, &fault)) return 1;
        Report("vCard export, 10,000 records", exported.size(), Clock::now() - t0);
        std::vector<zie::Record> imported;
        t0 = Clock::now();
        // The null stands for the list of fit reports, which this stage does not collect. Each
        // exported record must come back as one record.
        if (!zie::VcfImport(exported, "", db, &imported, nullptr, &fault) || imported.size() != records.size()) return 1;
        Report("vCard import, 10,000 records", exported.size(), Clock::now() - t0);
    }
    return 0;
}
