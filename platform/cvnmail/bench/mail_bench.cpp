// Mail store benchmark: the time of a delivery, a walk step and an unread
// count at 10,000 Inbox items, and what a new opener's first calls cost
// (native, one process), with the installation's iSyncWrites 0 and 1.
//   mail_bench [items]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cvnmail/tests/fakeworld.h"

using namespace mail;
using Clock = std::chrono::steady_clock;

namespace {

double Micro(Clock::duration d, int n) { return std::chrono::duration<double, std::micro>(d).count() / n; }

int Run(int items, bool sync) {
    mailtest::TempDir dir;
    mailtest::FakeWorld world(dir);
    world.add_user("SAM");
    world.add_user("ANNA");
    world.sign_in("SAM");
    world.set_sync_writes(sync);
    auto [h, b] = mailtest::Note({"ANNA"}, "subject");
    const int timed = 100;
    {
        // The Inbox filled up to items - 100 (not timed, never synced).
        PostOffice filler(world);
        Mailbox* anna = nullptr;
        if (filler.of("ANNA", &anna) != MAIL_OK) return 1;
        anna->set_sync_writes(false);
        std::vector<uint8_t> ph = PackHeader(h), pb = PackBody(b);
        for (int i = 0; i < items - timed; ++i) {
            bool added = false;
            if (anna->deliver(world.new_identity(), ph, pb, &added) != MAIL_OK) return 2;
        }
    }
    PostOffice po(world);
    Mailbox* anna = nullptr;
    int unread = 0;
    if (po.of("ANNA", &anna) != MAIL_OK || anna->unread(&unread) != MAIL_OK) return 1;
    std::string key;
    if (anna->next(kInbox, key, MAIL_VIEW_ALL, nullptr, &key) != MAIL_OK) return 4;  // caught up once
    auto t0 = Clock::now();
    for (int i = 0; i < timed; ++i)
        if (po.send(h, b, true, nullptr, nullptr) != MAIL_OK) return 3;
    auto t1 = Clock::now();
    key.clear();
    int steps = 0;
    do {
        if (anna->next(kInbox, key, MAIL_VIEW_ALL, nullptr, &key) != MAIL_OK) return 4;
        ++steps;
    } while (!key.empty());
    auto t2 = Clock::now();
    for (int i = 0; i < 1000; ++i) anna->unread(&unread);
    auto t3 = Clock::now();
    // Another process's view, as OPEN_MAILBOX and COUNT_UNREADMAIL see it:
    // the sends under way and the count, from the header.
    Mailbox fresh;
    int underWay = 0, freshUnread = 0;
    auto t4 = Clock::now();
    if (fresh.open(anna->path(), false) != MAIL_OK || fresh.pending_count(&underWay) != MAIL_OK ||
        fresh.unread(&freshUnread) != MAIL_OK)
        return 5;
    auto t5 = Clock::now();
    // Its first walk step reads the records once.
    key.clear();
    if (fresh.next(kInbox, key, MAIL_VIEW_ALL, nullptr, &key) != MAIL_OK) return 6;
    auto t6 = Clock::now();

    std::printf("mail store, %d Inbox items, iSyncWrites %d\n", items, sync ? 1 : 0);
    std::printf("  delivery (send to one user)        %10.1f us\n", Micro(t1 - t0, timed));
    std::printf("  walk step (NEXT_INBOXITEM)         %10.1f us\n", Micro(t2 - t1, steps));
    std::printf("  unread count                       %10.1f us   (%d unread)\n", Micro(t3 - t2, 1000), unread);
    std::printf("  new opener: open and unread count  %10.1f us   (%d unread)\n", Micro(t5 - t4, 1), freshUnread);
    std::printf("  new opener: first walk step        %10.1f us\n", Micro(t6 - t5, 1));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int items = argc > 1 ? std::max(200, std::atoi(argv[1])) : 10000;
    for (bool sync : {false, true})
        if (int r = Run(items, sync)) return r;
    return 0;
}
