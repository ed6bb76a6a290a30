// The import filters and the host on large files: reading an iCalendar
// file of 10,000 events, moving them into a calendar, and expanding a
// daily rule over ten years; the CSV reader on 10,000 rows. Prints its
// figures.
//   filter_bench [folder]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/ztfilter.h"
#include "timemgr/filters/impexp.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEvents = 10000;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Gives the day n days after 1 January 2027 as eight digits: 0 gives 20270101 and 31 gives
// 20270201.
std::string Day(int n) {
    int y, m, d;
    ztfilter::SplitDay(ztfilter::DayOf(2027, 1, 1) + n, &y, &m, &d);
    char s[16];
    std::snprintf(s, sizeof s, "%04d%02d%02d", y, m, d);
    return s;
}

// Hands the items read from a file to the import one at a time. It keeps a reference to the
// vector, so the vector must outlive the port and stay unchanged while the import runs. The
// position never goes back, so one port serves one import.
class ItemsPort : public timemgr::FilterPort {
public:
    explicit ItemsPort(const std::vector<ztfilter::Item>& items) : items_(items) {}
    bool Next(uint8_t* record) override {
        // At the end, and at once for an empty list, the record is left as it was and false tells
        // the import to stop.
        if (next_ == items_.size()) return false;
        ztfilter::ItemToRecord(items_[next_++], record);
        return true;
    }
    void Take(const uint8_t*) override {}

private:
    const std::vector<ztfilter::Item>& items_;
    size_t next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "filter_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", csv = "Subject,Start Date,Start Time,End Time\r\n";
    for (int i = 0; i < kEvents; ++i) {
        // The days wrap after two years, which puts 13 or 14 events on each. Hours run from 10 to
        // 17, so they have the two digits the DTSTART text needs without padding.
        const std::string d = Day(i % 730), hour = std::to_string(10 + i % 8);
        ics += "BEGIN:VEVENT\r\nUID:e" + std::to_string(i) + "\r\nDTSTART:" + d + "T" + hour + "0000Z\r\nDURATION:PT45M\r\n"
               "SUMMARY:Event number " + std::to_string(i) + " with a longer summary text\r\nEND:VEVENT\r\n";
        // Cuts the same day into its parts, 20270131 to 2027-01-31, and ends at a quarter to the
        // next hour, which matches the 45-minute duration in the iCalendar text.
        csv += "Event " + std::to_string(i) + "," + d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6) + "," +
               hour + ":00," + hour + ":45\r\n";
    }
    ics += "END:VCALENDAR\r\n";
    ztfilter::ReadOptions options;
    // The limit lies beyond the UNTIL of the daily rule below, so it is UNTIL that ends the rule.
    options.expand_to = ztfilter::DayOf(2040, 1, 1);
    ztfilter::ReadResult read;
    ztfilter::ReadFault fault;
    auto t0 = Clock::now();
    if (!ztfilter::IcalRead(ics, options, &read, &fault)) return 1;
    std::printf("iCalendar read, %d events (%zu KB): %.1f ms\n", kEvents, ics.size() / 1024, Millis(Clock::now() - t0));

    const HAPPDB cal = CREATE_APPOINT((folder / "BENCH").string().c_str(), "Bench", "", "");
    if (!cal) return 1;
    std::vector<uint8_t> record(ztfilter::FilterRecord::kSize);
    std::vector<char> text(cvnappdb::kTextMax);
    // The port looks into read.appointments, so the import has to finish before the next IcalRead
    // fills the same result again.
    ItemsPort port(read.appointments);
    t0 = Clock::now();
    const uint32_t added = timemgr::ImpExpMoveImportApps(cal, 0, "BENCH", "BENCH", port, record.data(), text.data());
    std::printf("import into a calendar, %u appointments: %.1f ms\n", added, Millis(Clock::now() - t0));
    CLOSE_APPOINT(cal);

    // From 1 January 2027 to 31 December 2036 is 3,653 days, with the leap days of 2028, 2032 and
    // 2036.
    const std::string daily = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:d\r\nDTSTART:20270101T090000\r\nDURATION:PT30M\r\n"
                              "RRULE:FREQ=DAILY;UNTIL=20361231T235959\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    t0 = Clock::now();
    if (!ztfilter::IcalRead(daily, options, &read, &fault)) return 1;
    std::printf("daily rule over ten years, %zu occurrences: %.2f ms\n", read.appointments.size(), Millis(Clock::now() - t0));

    t0 = Clock::now();
    if (!ztfilter::CsvRead(csv, options, &read, &fault)) return 1;
    std::printf("CSV read, %d rows: %.1f ms\n", kEvents, Millis(Clock::now() - t0));
    std::filesystem::remove_all(folder);
    return 0;
}
