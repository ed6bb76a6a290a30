// The table model at 1,000, 10,000 and 40,000 rows (or the counts given on
// the command line): filling by sorted insertion, sorting by each kind of
// column and 1,000 Shift+Down keys from the first row. Window-free; run it
// by hand, it checks nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/table_logic.h"

using namespace tablelogic;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kKeys = 1000;

// steady_clock never goes backwards, so a change to the system time can't distort a result; the
// double keeps fractions of a millisecond.
double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

ColumnSpec Col(const char* heading, uint16_t kind, uint16_t width) {
    ColumnSpec c;
    c.heading = heading;
    c.kind = kind;
    c.width = width;
    return c;
}

// Builds a fresh table for each row count, so no run inherits rows or sort order from the one
// before. Returns false as soon as a row can't be added.
bool Run(int rows) {
    TableModel table;
    table.SetLayout(kLayoutSorted, 0,
                    {Col("Subject", kTextCell, 50), Col("From", kTextCell, 25), Col("Received", kDateTimeCell, 25)});
    table.SetFontHeight(16);
    table.LayOut(800, 600);

    // Pseudo-random subjects and senders, so that sorted insertion has work to do.
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same data on every run:
    // the first value is 3554416254, so the first subject is "Subject 16254".
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    std::vector<std::string> subjects(rows), senders(rows);
    // The strings are built before the clock starts, which keeps their cost out of the fill time.
    // With at most 500 different senders, 40,000 rows give the sender sort about 80 equal keys
    // each.
    for (int i = 0; i < rows; ++i) {
        subjects[i] = "Subject " + std::to_string(next() % 100000);
        senders[i] = "sender" + std::to_string(next() % 500);
    }

    std::printf("%d rows\n", rows);
    auto start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        CellIn cells[3];
        cells[0].text = subjects[i].c_str();
        cells[1].text = senders[i].c_str();
        // Days run from 726467 to 730116 and minutes from 0 to 1439.
        cells[2].day = 726467 + next() % 3650;
        cells[2].minutes = static_cast<uint16_t>(next() % 1440);
        if (table.AddRow(-1, cells) < 0) {
            std::printf("  add failed at row %d\n", i);
            return false;
        }
    }
    std::printf("  fill (sorted insertion by subject): %9.1f ms\n", Ms(start));

    start = Clock::now();
    table.SetSortColumn(1);
    std::printf("  sort by sender (text):              %9.1f ms\n", Ms(start));
    start = Clock::now();
    table.SetSortColumn(2);
    std::printf("  sort by received (date and time):   %9.1f ms\n", Ms(start));
    start = Clock::now();
    table.SetSortColumn(0);
    std::printf("  sort by subject (text):             %9.1f ms\n", Ms(start));

    table.Navigate(NavKey::kDown, false);  // the first row is current
    start = Clock::now();
    // At 1,000 rows or fewer, the later keys have no row left to move to, yet still count in the
    // average.
    for (int i = 0; i < kKeys; ++i) table.Navigate(NavKey::kDown, true);
    double keys = Ms(start);
    std::printf("  %d Shift+Down keys:               %9.2f ms (%.2f us a key)\n", kKeys, keys, keys * 1000 / kKeys);
    int selected = 0;
    for (int r = table.NextSelected(-1); r >= 0; r = table.NextSelected(r)) ++selected;
    std::printf("  current row %d, %d rows selected\n", table.currentRow(), selected);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        int n = std::atoi(argv[i]);
        // atoi gives 0 for text that isn't a number, so such arguments are dropped along with zero
        // and negative counts; if none remain, the defaults run.
        if (n > 0) counts.push_back(n);
    }
    if (counts.empty()) counts = {1000, 10000, 40000};
    for (int rows : counts)
        if (!Run(rows)) return 1;
    return 0;
}
