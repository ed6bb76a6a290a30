// The card's walk over selected records on a database of 10,000 records:
// unsorted over every record, and sorted on an indexed range of 500.
// Prints records per second; not a test.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "contact/card/logic/cardbuffer.h"
#include "contact/card/tests/testdb.h"
#include "contact/records/logic/searchnav.h"
#include "contact/records/logic/selcriteria.h"

using namespace contact;

namespace {

// 7919 is prime and does not divide 10,000, so the numbers C00000 to C09999 each come up once but
// out of order: 0, 7919, 5838, 3757.
std::vector<cardtest::TestCard> Cards(int n) {
    std::vector<cardtest::TestCard> cards;
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "C%05d", (i * 7919) % n);
        cards.push_back({name, {{std::string("P") + name, ""}}, {}, ""});
    }
    return cards;
}

// Puts a range on field 0 into the buffer's criteria, then steps through the matches and prints
// the rate. The criteria must be complete before SearchFirst, which begins the search. The clock
// covers the first search too, and with it what sorting is done there.
void Walk(HDB db, const char* what, bool sorted, const char* from, const char* to) {
    auto b = std::make_unique<CardRecordBuffer>();
    InitCardBuffer(*b);
    uint8_t* c = CardCriteria(*b);
    codec::put<SelCriteriaLayout::DontSort>(c, sorted ? 0 : 1);
    codec::put<SelCriteriaLayout::Restricted>(c, 1);
    SelSetFieldText(c, 0, SelBound::kFrom, from);
    SelSetFieldText(c, 0, SelBound::kTo, to);
    SetSearchModeOf(*b, kSearchSelected);
    SearchEnv env;
    env.pump = [] { return 0; };
    const auto start = std::chrono::steady_clock::now();
    // The result of the first search starts the count, so with no match the loop is skipped and 0
    // is printed.
    int seen = SearchFirst(db, *b, &env);
    while (seen && SearchStep(db, *b, 1, &env)) ++seen;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %6d records  %8.3f s  %10.0f records/s\n", what, seen, s, seen / (s > 0 ? s : 1e-9));
    ReleaseImages(*b);
}

}  // namespace

int main() {
    cardtest::ScratchFolder dir;
    const std::string base = dir.file("BENCH");
    cardtest::Written w;
    if (!cardtest::WriteTestDatabase(base, Cards(10000), &w)) return 1;
    HDB db = OPEN_DB(base.c_str());
    if (!db) return 1;
    Walk(db, "unsorted, every record", false, "", "");
    // Both ends belong to the range: C01000 to C01499 are 500 cards, the same for both walks, so
    // their difference is the cost of sorting.
    Walk(db, "unsorted, indexed range", false, "C01000", "C01499");
    Walk(db, "sorted, indexed range", true, "C01000", "C01499");
    CLOSE_DB(db);
    return 0;
}
