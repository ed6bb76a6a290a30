// Second process of the store's sharing tests: adds, group items and
// deletes on a calendar that other processes change at the same time.
//   cvnappdb_peer <base> <tag> <count>
// For i = 0 .. count - 1, by i % 6: 0 and 3 a plain appointment of user
// P<tag>, 1 and 4 a group appointment of P<tag> and SHARED, 2 the delete
// of the plain one of step 0, 5 the delete of the group one of step 4.
// Each item's identifier is tag x 10000 + i and its text "text
// <identifier>". After every step the walk of P<tag> must give exactly the
// items this process kept, and a walk of SHARED inside a bracket must find
// every item whole: its text and its two members.
// Prints "keep <identifier>" per item kept, then "done", or "bad <i>
// <what>" and stops.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvnappdb/tests/appdb_util.h"

using namespace appdbtest;
using namespace cvnappdb;

namespace {

int Bad(int i, const char* what) {
    std::printf("bad %d %s\n", i, what);
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    HAPPDB cal = OPEN_APPOINT(argv[1], "", "", 1);
    if (!cal) return Bad(-1, ("open, error " + std::to_string(APPDB_LASTERROR(0))).c_str());
    const int tag = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    const std::string user = "P" + std::to_string(tag);
    std::set<uint32_t> kept;  // identifiers
    uint32_t plain = 0, plain_id = 0, group = 0, group_id = 0;  // the last ones added
    std::vector<char> text(kTextMax);
    for (int i = 0; i < count; ++i) {
        const uint32_t id = static_cast<uint32_t>(tag * 10000 + i);
        const std::string want = "text " + std::to_string(id);
        const int16_t start = static_cast<int16_t>(60 * (i % 20));
        Rec r = App(user.c_str(), kMonday + i, start, static_cast<int16_t>(start + 30));
        codec::put<AppRecord::Id>(r.data(), id);
        switch (i % 6) {
        case 0:
        case 3: {
            BEGIN_APPCHANGE(cal);
            bool ok = WRITE_APPNOTES(cal, r.data(), want.c_str()) && (plain = ADD_APP(cal, r.data(), 1));
            END_APPCHANGE(cal);
            if (!ok) return Bad(i, "add");
            plain_id = id;
            kept.insert(id);
            break;
        }
        case 1:
        case 4:
            if (!(group = AddGroupApp(cal, r, {user, "SHARED"}, want.c_str()))) return Bad(i, "group");
            group_id = id;
            kept.insert(id);
            break;
        case 2:
            if (!DeleteApp(cal, plain)) return Bad(i, "delete");
            kept.erase(plain_id);
            break;
        default:
            if (!DeleteApp(cal, group)) return Bad(i, "delete group");
            kept.erase(group_id);
            break;
        }
        std::set<uint32_t> seen;
        for (const Found& f : Walk(cal, user.c_str(), 0, 0)) {
            Rec got{};
            if (!READ_APP(cal, got.data(), f.number)) return Bad(i, "read");
            seen.insert(codec::get<AppRecord::Id>(got.data()));
        }
        if (seen != kept) return Bad(i, "walk");
        BEGIN_APPCHANGE(cal);
        for (const Found& f : Walk(cal, "SHARED", 0, 0)) {
            Rec got{};
            uint8_t list[AppUserList::kMaxSize];
            if (!READ_APP(cal, got.data(), f.number) || !READ_APPNOTES(cal, got.data(), text.data()) ||
                std::string(text.data()) != "text " + std::to_string(codec::get<AppRecord::Id>(got.data())) ||
                SIZE_APPUSERLIST(cal, got.data()) != AppUserList::SizeFor(2) ||
                !READ_APPUSERLIST(cal, got.data(), list, sizeof list)) {
                END_APPCHANGE(cal);
                return Bad(i, "shared");
            }
        }
        END_APPCHANGE(cal);
    }
    for (uint32_t id : kept) std::printf("keep %u\n", id);
    std::printf("done\n");
    std::fflush(stdout);
    CLOSE_APPOINT(cal);
    return 0;
}
