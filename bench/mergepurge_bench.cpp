// A purge of a database of 10,000 records of which 1,000 are duplicates
// (same company and contact, another phone and a note of their own) under
// the default definition with delete; prints the time and the counts.
// Not a test.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "contact/card/tests/testdb.h"
#include "contact/records/logic/mergepurge.h"

using namespace contact;

int main() {
    constexpr int kRecords = 10000, kDuplicates = 1000;
    cardtest::ScratchFolder dir;
    std::vector<cardtest::TestCard> cards;
    for (int i = 0; i < kRecords - kDuplicates; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "C%05d", (i * 7919) % (kRecords - kDuplicates));
        cards.push_back({name, {{std::string("P") + name, "555-0100"}}, {"CUSTOMER"}, ""});
    }
    for (int i = 0; i < kDuplicates; ++i) {
        cardtest::TestCard dup = cards[static_cast<size_t>(i * 9)];
        dup.contacts[0].office = "555-0199";
        dup.keywords = {"DUPLICATE"};
        cards.push_back(dup);
    }
    cardtest::Written w;
    if (!cardtest::WriteTestDatabase(dir.file("BENCH"), cards, &w)) {
        std::fprintf(stderr, "database not written\n");
        return 1;
    }
    HDB db = OPEN_DB(dir.file("BENCH").c_str());
    if (!db) return 1;
    MergePurgeDefinition d;
    d.mode = kMergePurgePurge;
    MergePurgeDefaultDefinition(&d);
    d.action = kDupDelete;
    MergePurgeHooks hooks;
    MergePurgeState s;
    if (!MergePurgeOpenWorkTables(&s, dir.file("MP1.TMP"), dir.file("MP2.TMP"))) return 1;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = MergePurgeDrive(hooks, d, &s, db, db);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    MergePurgeCloseWorkTables(&s);
    std::printf("purge of %d records with %d duplicates: %.2f s (%s), %u processed, %u duplicates, %u left\n",
                kRecords, kDuplicates, seconds, ok ? "done" : "stopped", s.processed, s.duplicates,
                COUNT_RECORDS(db));
    CLOSE_DB(db);
    return ok ? 0 : 1;
}
