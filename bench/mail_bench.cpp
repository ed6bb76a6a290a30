// Mail store benchmark: the time of a delivery, a walk step and an unread
// count at 10,000 Inbox items (native, one process).
//   mail_bench [items] [--fast]   --fast: without syncing (kill-safe only)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cvnmail/tests/fakeworld.h"

using namespace mail;
using Clock = std::chrono::steady_clock;

namespace {

double Micro(Clock::duration d, int n) { return std::chrono::duration<double, std::micro>(d).count() / n; }

}  // namespace

int main(int argc, char** argv) {
    int items = 10000;
    bool fast = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fast") == 0) fast = true;
        else items = std::max(100, std::atoi(argv[i]));
    }
    mailtest::TempDir dir;
    mailtest::FakeWorld world(dir);
    world.add_user("SAM");
    world.add_user("ANNA");
    world.sign_in("SAM");
    PostOffice po(world);
    po.set_durable(!fast);
    Mailbox* anna = nullptr;
    if (po.of("ANNA", &anna) != MAIL_OK) return 1;
    auto [h, b] = mailtest::Note({"ANNA"}, "subject");
    std::vector<uint8_t> ph = PackHeader(h), pb = PackBody(b);

    // Fill the Inbox up to items - 100, then time 100 deliveries.
    for (int i = 0; i < items - 100; ++i) {
        bool added = false;
        if (anna->deliver(world.new_identity(), ph, pb, &added) != MAIL_OK) return 2;
    }
    auto t0 = Clock::now();
    for (int i = 0; i < 100; ++i)
        if (po.send(h, b, true, nullptr, nullptr) != MAIL_OK) return 3;
    auto t1 = Clock::now();
    std::string key;
    int steps = 0;
    do {
        if (anna->next(kInbox, key, MAIL_VIEW_ALL, nullptr, &key) != MAIL_OK) return 4;
        ++steps;
    } while (!key.empty());
    auto t2 = Clock::now();
    int unread = 0;
    for (int i = 0; i < 1000; ++i) anna->unread(&unread);
    auto t3 = Clock::now();
    // Another process's view: a fresh opener reads the whole log once.
    Mailbox fresh;
    fresh.open(anna->path(), false);
    auto t4 = Clock::now();
    fresh.unread(&unread);
    auto t5 = Clock::now();

    std::printf("mail store, %d Inbox items (%s)\n", items, fast ? "no syncing" : "synced");
    std::printf("  delivery (send to one user)  %10.1f us\n", Micro(t1 - t0, 100));
    std::printf("  walk step (NEXT_INBOXITEM)   %10.1f us\n", Micro(t2 - t1, steps));
    std::printf("  unread count                 %10.1f us   (%d unread)\n", Micro(t3 - t2, 1000), unread);
    std::printf("  first call of a new opener   %10.1f us\n", Micro(t5 - t4, 1));
    return 0;
}
