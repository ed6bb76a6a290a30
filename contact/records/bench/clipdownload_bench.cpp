// The download rate of a clip stream: 10,000 records (or the number given)
// with two contacts, a three-block notepad, a keyword and two history
// events each, added to an empty database. Prints the figures; asserts
// nothing about time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "contact/card/tests/testdb.h"
#include "contact/records/logic/clipdownload.h"
#include "contact/records/tests/clipstream.h"

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    cardtest::ScratchFolder dir;
    HDB src = CREATE_DB(dir.file("SRC").c_str(), "", "Source", nullptr, 2, 0);
    HDB dst = CREATE_DB(dir.file("DST").c_str(), "", "Target", nullptr, 2, 0);
    if (!src || !dst) {
        std::fprintf(stderr, "cannot create the databases\n");
        return 1;
    }
    for (int i = 0; i < n; ++i) {
        cliptest::Card c;
        c.company = "Company " + std::to_string(i);
        c.contacts = {"First Person " + std::to_string(i), "Second Person " + std::to_string(i)};
        c.keywords = {"BENCH"};
        c.notes = {{0, std::string(600, static_cast<char>('a' + i % 26))}};
        c.history = {"called", "wrote back"};
        cliptest::AddCard(src, c);
    }
    const std::vector<uint8_t> stream = cliptest::StreamOf(src);
    contact::clip::ClipReader r;
    r.Load(stream.data(), stream.size());
    contact::clip::DownloadOptions o;
    o.stamp = true;
    o.now = {5000, 1};
    const auto t0 = Clock::now();
    const contact::clip::DownloadResult res = contact::clip::ClipDownloadStream(dst, r, static_cast<uint32_t>(n), o, {});
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("clip download: %u records, %u contacts from %zu bytes in %.2f s: %.0f records/s, %.2f MB/s\n",
                res.records, res.contacts, stream.size(), s, res.records / s, stream.size() / s / 1e6);
    CLOSE_DB(src);
    CLOSE_DB(dst);
    return res.records == static_cast<uint32_t>(n) ? 0 : 1;
}
