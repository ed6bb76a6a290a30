/*
 * Sends notes through PostOffice in a made-up world of users and checks what each mailbox then
 * holds. Each test sets up an Office, puts PostOffice objects on its world, and switches the
 * signed-in user or the dock state on that world where a case needs it. A message's identity links
 * the queued Outbox item, the pending-send record and the delivered copies, and the repeat tests
 * rest on it to keep a second copy out. The last test forks and kills a real sender process, so it
 * is built only outside Windows.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/cvnmail/postoffice.h"
#include "platform/cvnmail/tests/fakeworld.h"

using namespace mail;
using mailtest::Keys;
using mailtest::Note;

namespace {

// The world is built from dir, so dir has to stay declared first: members are initialised in order
// of declaration and destroyed in reverse. NOSEND is the one user added without the right to send,
// and TEAM holds DORA and EVE, who are users in their own right.
struct Office {
    mailtest::TempDir dir;
    mailtest::FakeWorld world{dir};
    Office() {
        for (const char* u : {"SAM", "ANNA", "BERT", "CARL", "DORA", "EVE"}) world.add_user(u);
        world.add_user("NOSEND", false);
        world.add_group("TEAM", {"DORA", "EVE"});
        world.sign_in("SAM");
    }
};

// Subjects of a user's Inbox, with how often each is there.
std::map<std::string, int> Inbox(PostOffice& po, const std::string& login) {
    Mailbox* mb = nullptr;
    std::map<std::string, int> out;
    EXPECT_EQ(po.of(login, &mb), MAIL_OK);
    for (const std::string& k : Keys(*mb)) {
        Header h;
        Body b;
        // Mode 0 leaves the status untouched, so a test can still find MAIL_STATUS_NEW after this
        // walk.
        EXPECT_EQ(mb->read(kInbox, k, 0, &h, &b), MAIL_OK);
        ++out[h.subject.value_or("")];
    }
    return out;
}

TEST(PostOffice, EveryAddresseeAndGroupMemberGetsOneCopyFromTheSignedInUser) {
    Office o;
    o.world.set_sync_writes(true);  // every commit flushed
    PostOffice po(o.world);
    auto [h, b] = Note({"ANNA", "BERT"}, "plan", {"CARL"});
    h.sender = Address{MAIL_ADDR_SENDER, MAIL_ADDRFLAG_USER, 0, "FORGED", "FORGED"};
    h.to.push_back(mailtest::Group("TEAM"));
    b.cc.push_back(h.to[0]);  // ANNA twice: still one copy
    std::vector<SendStatus> status;
    Identity id{};
    ASSERT_EQ(po.send(h, b, true, &status, &id), MAIL_OK);
    ASSERT_EQ(status.size(), 5u);
    for (const SendStatus& s : status) EXPECT_EQ(s.result, MAIL_OK) << s.name;
    for (const char* u : {"ANNA", "BERT", "CARL", "DORA", "EVE"}) {
        EXPECT_EQ(Inbox(po, u), (std::map<std::string, int>{{"plan", 1}})) << u;
        Mailbox* mb = nullptr;
        po.of(u, &mb);
        Header ch;
        Body cb;
        ASSERT_EQ(mb->read(kInbox, Keys(*mb)[0], 0, &ch, &cb), MAIL_OK);
        EXPECT_EQ(ch.sender->address, "SAM") << "the library stamps the sender";
        EXPECT_EQ(ch.status, MAIL_STATUS_NEW);
        EXPECT_EQ(ch.identity, id);
        EXPECT_TRUE(cb.bcc.empty()) << "no Bcc list in a delivered copy";
    }
    // SAM is no addressee, and a failure notice would land here too, so an empty Inbox also shows
    // that none was written.
    EXPECT_TRUE(Inbox(po, "SAM").empty());
}

TEST(PostOffice, SendResultsAndTheFailureNotice) {
    Office o;
    PostOffice po(o.world);
    auto [h, b] = Note({"ANNA", "NOBODY"}, "x");
    std::vector<SendStatus> status;
    // One unknown name turns the overall result into MAIL_ERR_PARTIAL without holding back ANNA's
    // copy; the status list tells the two apart, in the order the addressees were given.
    EXPECT_EQ(po.send(h, b, true, &status, nullptr), MAIL_ERR_PARTIAL);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0].result, MAIL_OK);
    EXPECT_EQ(status[1].result, MAIL_ERR_PARTIAL);
    auto sam = Inbox(po, "SAM");
    ASSERT_EQ(sam.count("Undeliverable mail"), 1u);
    auto [e, eb] = Note({}, "empty");
    EXPECT_EQ(po.send(e, eb, true, nullptr, nullptr), MAIL_ERR_NOADDRESSEE);
    o.world.sign_in("NOSEND");
    // The note still names NOBODY, yet the answer is MAIL_ERR_NORIGHT and not MAIL_ERR_PARTIAL: a
    // missing right outranks an unknown addressee.
    EXPECT_EQ(po.send(h, b, true, nullptr, nullptr), MAIL_ERR_NORIGHT);
    EXPECT_EQ(po.send_note({"ANNA"}, "notice", "from a user without the right"), MAIL_OK);
    o.world.sign_in("");
    EXPECT_EQ(po.send(h, b, false, nullptr, nullptr), MAIL_ERR_NOWORLD);
}

TEST(PostOffice, QueuedWhileUndockedAndNeverDeliveredTwice) {
    Office o;
    PostOffice po(o.world);
    o.world.set_dock(-1);
    auto [h, b] = Note({"ANNA"}, "queued");
    Identity id{};
    ASSERT_EQ(po.send(h, b, true, nullptr, &id), MAIL_OK);
    Mailbox* local = nullptr;
    ASSERT_EQ(po.own(&local), MAIL_OK);
    // While undocked, own() gives the local mailbox; its Outbox keys start with CVNWIN: and not
    // with MAIL:.
    auto queued = Keys(*local, kOutbox, MAIL_VIEW_UNSENT);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].rfind("CVNWIN:", 0), 0u);
    EXPECT_TRUE(Inbox(po, "ANNA").empty());
    // Docked: the Outbox moves back, the queued item is sent; a second send
    // (its DEL_OUTBOXITEM never ran) delivers nothing more.
    ASSERT_EQ(po.dock(true, true), MAIL_OK);
    // dock() runs while the world still reports undocked, and the state is switched afterwards.
    // own() has to be asked again after that, because the pointer in local belongs to the undocked
    // mailbox.
    o.world.set_dock(1);
    Mailbox* mine = nullptr;
    ASSERT_EQ(po.own(&mine), MAIL_OK);
    auto keys = Keys(*mine, kOutbox, MAIL_VIEW_UNSENT);
    ASSERT_EQ(keys.size(), 1u);
    Header qh;
    Body qb;
    ASSERT_EQ(mine->read(kOutbox, keys[0], 0, &qh, &qb), MAIL_OK);
    // The identity given out when the note was queued survives the move; without it the second
    // send below could not be recognised as a repeat.
    EXPECT_EQ(qh.identity, id);
    ASSERT_EQ(po.send(qh, qb, true, nullptr, nullptr), MAIL_OK);
    ASSERT_EQ(po.send(qh, qb, true, nullptr, nullptr), MAIL_OK);
    EXPECT_EQ(Inbox(po, "ANNA"), (std::map<std::string, int>{{"queued", 1}}));
    ASSERT_EQ(mine->remove(kOutbox, keys[0]), MAIL_OK);
}

TEST(PostOffice, ASendLeftHalfDoneIsFinishedAtTheNextOpening) {
    Office o;
    PostOffice po(o.world);
    Mailbox* mine = nullptr;
    ASSERT_EQ(po.own(&mine), MAIL_OK);
    auto [h, b] = Note({"ANNA", "BERT"}, "half");
    PendingSend s;
    // The same identity goes into the pending record and the header, as finishing the send has to
    // match ANNA's existing copy.
    s.identity = o.world.new_identity();
    h.identity = s.identity;
    s.targets = {{"ANNA", 0, 0}, {"BERT", 0, 1}};
    s.header = PackHeader(h);
    s.body = PackBody(b);
    ASSERT_EQ(mine->begin_send(s), MAIL_OK);
    bool added = false;
    Mailbox* anna = nullptr;
    ASSERT_EQ(po.of("ANNA", &anna), MAIL_OK);
    ASSERT_EQ(anna->deliver(s.identity, s.header, s.body, &added), MAIL_OK);  // then the process died
    PostOffice later(o.world);
    int finished = 0;
    ASSERT_EQ(later.finish_pending(&finished), MAIL_OK);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Inbox(later, "ANNA"), (std::map<std::string, int>{{"half", 1}}));
    EXPECT_EQ(Inbox(later, "BERT"), (std::map<std::string, int>{{"half", 1}}));
    ASSERT_EQ(later.finish_pending(&finished), MAIL_OK);
    EXPECT_EQ(finished, 0);
}

#ifndef _WIN32
// A process that sends to three users and a group is killed at random
// points; after the next opening every message is in every recipient's
// Inbox exactly once, or in none and still queued. Odd rounds queue first
// and send the queue with a DEL_OUTBOXITEM after each send.
TEST(PostOffice, KillsNeverLoseOrDoubleAMessage) {
    Office o;
    std::mt19937 rng(77);
    const std::vector<std::string> recipients = {"ANNA", "BERT", "CARL", "DORA", "EVE"};
    for (int round = 0; round < 100; ++round) {
        bool viaQueue = round % 2 == 1;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PostOffice po(o.world);
            // The child never leaves this loop, so no destructor of its copy of the Office runs;
            // SIGKILL ends it.
            for (int i = 0;; ++i) {
                // Mailboxes carry over from round to round, so round and counter together keep
                // each subject unique, such as r3-0 and r4-0.
                auto [h, b] = Note({"ANNA", "BERT", "CARL"}, "r" + std::to_string(round) + "-" + std::to_string(i));
                h.to.push_back(mailtest::Group("TEAM"));
                if (!viaQueue) {
                    po.send(h, b, true, nullptr, nullptr);
                    continue;
                }
                o.world.set_dock(-1);
                po.send(h, b, true, nullptr, nullptr);
                po.dock(true, true);
                o.world.set_dock(0);
                Mailbox* mine = nullptr;
                po.own(&mine);
                for (const std::string& k : Keys(*mine, kOutbox, MAIL_VIEW_UNSENT)) {
                    Header qh;
                    Body qb;
                    if (mine->read(kOutbox, k, 0, &qh, &qb) != MAIL_OK) continue;
                    // A kill between the send and the remove leaves the item queued though it was
                    // delivered; the parent sends it again and the identity keeps it single.
                    if (po.send(qh, qb, true, nullptr, nullptr) == MAIL_OK) mine->remove(kOutbox, k);
                }
            }
        }
        // The delay runs from 2000 to 41999 microseconds, so kills can fall at different stages of
        // a send.
        usleep(2000 + rng() % 40000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // The next opening as the sender finishes what was left, and the
        // Outbox's queue is sent again.
        o.world.set_dock(0);
        PostOffice po(o.world);
        int finished = 0;
        ASSERT_EQ(po.finish_pending(&finished), MAIL_OK) << round;
        // A queue left undocked comes back with docking.
        ASSERT_EQ(po.dock(true, true), MAIL_OK);
        Mailbox* mine = nullptr;
        ASSERT_EQ(po.own(&mine), MAIL_OK);
        for (const std::string& k : Keys(*mine, kOutbox, MAIL_VIEW_UNSENT)) {
            Header qh;
            Body qb;
            ASSERT_EQ(mine->read(kOutbox, k, 0, &qh, &qb), MAIL_OK);
            ASSERT_EQ(po.send(qh, qb, true, nullptr, nullptr), MAIL_OK);
            ASSERT_EQ(mine->remove(kOutbox, k), MAIL_OK);
        }
        std::vector<PendingSend> left;
        ASSERT_EQ(mine->pending(&left), MAIL_OK);
        EXPECT_TRUE(left.empty());
        std::map<std::string, std::map<std::string, int>> boxes;
        std::set<std::string> seen;
        for (const std::string& u : recipients) {
            boxes[u] = Inbox(po, u);
            for (auto& [subject, n] : boxes[u]) seen.insert(subject);
        }
        // A subject one recipient has must be with all five. Looking up a missing subject yields 0
        // and fails, while a message that reached nobody never enters the set.
        for (const std::string& subject : seen)
            for (const std::string& u : recipients)
                ASSERT_EQ(boxes[u][subject], 1) << "round " << round << ": " << subject << " in " << u;
        for (const std::string& u : recipients) {
            Mailbox* mb = nullptr;
            po.of(u, &mb);
            int n = 0, r = 0, in = 0, out = 0;
            ASSERT_EQ(mb->unread(&n), MAIL_OK);
            mb->recount(&r, &in, &out);
            ASSERT_EQ(n, r);
        }
    }
}
#endif

}  // namespace
