// A writing process of the engine's crash and concurrency tests: works on
// the cards of its prefix (platform/cvndb/tests/workload.h) and notes every
// call in its log, each line with one write so that a kill loses none.
//   cvndb_writer <base> <log> <prefix> <seed> <steps>
// Writes "R" once the database is open, then the steps (0: until it is
// ended), then "D".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cvndb.h"
#include "platform/cvndb/tests/workload.h"
#include "store/tests/child_process.h"

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    storetest::LogFile log(argv[2]);
    HDB db = OPEN_DB(argv[1]);
    if (!db) {
        log.line("X open");
        return 1;
    }
    workload::Writer w(db, argv[3], static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    long steps = std::atol(argv[5]);
    log.line("R");
    for (long i = 0; steps == 0 || i < steps; ++i) w.perform(w.choose(), [&](const std::string& l) { log.line(l); });
    log.line("D");
    CLOSE_DB(db);
    return 0;
}
