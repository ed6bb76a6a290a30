// A writing process of the store's crash and concurrency tests: adds plain
// and group appointments of its user and deletes some of those it added,
// noting every call in its log (store/tests/child_process.h), one write a
// line, so that a kill loses none.
//   cvnappdb_writer <base> <log> <user> <seed> <steps>
// Writes "R" once the calendar is open; for each step "B <kind> <id>"
// before the call (A a plain add, G a group add of the user and SHARED,
// D the delete of item <id>) and "K <id> <record>" once it returned, or
// "E <id> <reason>" and stops; after the steps (0: until it is ended) "D".
// Item identifiers are seed x 100000 + step; an item's text is "text <id>".
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "platform/cvnappdb.h"
#include "platform/cvnappdb/tests/appdb_util.h"
#include "store/tests/child_process.h"

using namespace appdbtest;

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    storetest::LogFile log(argv[2]);
    HAPPDB cal = OPEN_APPOINT(argv[1], "", "", 1);
    if (!cal) {
        log.line("X open " + std::to_string(APPDB_LASTERROR(0)));
        return 1;
    }
    const std::string user = argv[3];
    const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
    const long steps = std::atol(argv[5]);
    std::mt19937 rng(seed);
    std::map<uint32_t, uint32_t> kept;  // identifier -> record
    log.line("R");
    for (long i = 0; steps == 0 || i < steps; ++i) {
        const uint32_t id = seed * 100000 + static_cast<uint32_t>(i % 100000);
        uint32_t number = 0;
        if (!kept.empty() && rng() % 3 == 0) {
            auto it = kept.begin();
            std::advance(it, static_cast<long>(rng() % kept.size()));
            log.line("B D " + std::to_string(it->first));
            if (!DeleteApp(cal, it->second)) {
                log.line("E " + std::to_string(it->first) + " " + std::to_string(APPDB_LASTERROR(cal)));
                return 1;
            }
            log.line("K " + std::to_string(it->first) + " 0");
            kept.erase(it);
            continue;
        }
        const std::string text = "text " + std::to_string(id);
        const int16_t start = static_cast<int16_t>(60 * (i % 20));
        Rec r = App(user.c_str(), static_cast<uint32_t>(kMonday + i % 50), start, static_cast<int16_t>(start + 30));
        codec::put<AppRecord::Id>(r.data(), id);
        if (rng() % 2) {
            log.line("B A " + std::to_string(id));
            BEGIN_APPCHANGE(cal);
            bool ok = WRITE_APPNOTES(cal, r.data(), text.c_str()) && (number = ADD_APP(cal, r.data(), 1));
            ok = END_APPCHANGE(cal) && ok;
            if (!ok) number = 0;
        } else {
            log.line("B G " + std::to_string(id));
            number = AddGroupApp(cal, r, {user, "SHARED"}, text.c_str());
        }
        if (!number) {
            log.line("E " + std::to_string(id) + " " + std::to_string(APPDB_LASTERROR(cal)));
            return 1;
        }
        kept[id] = number;
        log.line("K " + std::to_string(id) + " " + std::to_string(number));
    }
    log.line("D");
    CLOSE_APPOINT(cal);
    return 0;
}
