// Fills a table model with 10,000 rows and sorts it by each kind of column,
// printing the times. Window-free; run it by hand, it checks nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/table_logic.h"

using namespace tablelogic;
using Clock = std::chrono::steady_clock;

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (rows <= 0) rows = 10000;
    TableModel table;
    table.SetLayout(kLayoutSorted, 0,
                    {Col("Subject", kTextCell, 50), Col("From", kTextCell, 25), Col("Received", kDateTimeCell, 25)});
    table.SetFontHeight(16);
    table.LayOut(800, 600);

    // Pseudo-random subjects and senders, so that sorted insertion has work to do.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    std::vector<std::string> subjects(rows), senders(rows);
    for (int i = 0; i < rows; ++i) {
        subjects[i] = "Subject " + std::to_string(next() % 100000);
        senders[i] = "sender" + std::to_string(next() % 500);
    }

    auto start = Clock::now();
    for (int i = 0; i < rows; ++i) {
        CellIn cells[3];
        cells[0].text = subjects[i].c_str();
        cells[1].text = senders[i].c_str();
        cells[2].day = 726467 + next() % 3650;
        cells[2].minutes = static_cast<uint16_t>(next() % 1440);
        if (table.AddRow(-1, cells) < 0) {
            std::printf("add failed at row %d\n", i);
            return 1;
        }
    }
    std::printf("fill %d rows (sorted insertion by subject): %.1f ms\n", rows, Ms(start));

    start = Clock::now();
    table.SetSortColumn(1);
    std::printf("sort by sender (text):                  %.1f ms\n", Ms(start));
    start = Clock::now();
    table.SetSortColumn(2);
    std::printf("sort by received (date and time):       %.1f ms\n", Ms(start));
    start = Clock::now();
    table.SetSortColumn(0);
    std::printf("sort by subject (text):                 %.1f ms\n", Ms(start));

    start = Clock::now();
    for (int i = 0; i < 1000; ++i) table.Navigate(NavKey::kDown, (i & 1) != 0);
    std::printf("1000 Down keys with Shift every other:  %.1f ms\n", Ms(start));
    std::printf("rows: %d, first: %s\n", table.rowCount(), table.CellAt(0, 0).text);
    return 0;
}
