// Times the contact program's cards on a large database, in this process
// under Wine: start-up to the first card of the database beside the same
// start-up without a database, moving to the next card, and finding the
// first card at or after a company name by the sort field. Prints the
// figures with the goals; it checks nothing.
//
//   card_bench [cards [folder]]     (default 100,000 cards, a temp folder)
//
// The folder keeps an installation and the database between runs; a
// database of another size there is written again.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "contact/card/card.h"
#include "contact/card/frame.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/logic/workspace.h"
#include "contact/records/logic/searchnav.h"
#include "platform/cvndb.h"
#include "platform/cvnworld.h"

using namespace contact;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// Company names in an order unlike the order of adding.
std::string Company(int i, int n) {
    uint64_t k = (static_cast<uint64_t>(i) * 2654435761u) % static_cast<uint64_t>(n);
    char buf[40];
    std::snprintf(buf, sizeof buf, "Company %07llu Pty", static_cast<unsigned long long>(k));
    return buf;
}

void WriteText(const std::string& path, const std::string& text) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    if (h != INVALID_HANDLE_VALUE) {
        WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
        CloseHandle(h);
    }
}

// The database of n cards with one contact each; false when it cannot be
// written.
bool EnsureDatabase(const std::string& base, int n) {
    if (DB_EXISTS(base.c_str())) {
        HDB db = OPEN_DB(base.c_str());
        bool fits = db && COUNT_RECORDS(db) == static_cast<uint32_t>(n);
        if (db) CLOSE_DB(db);
        if (fits) return true;
        DEL_DB(base.c_str());
    }
    Clock::time_point start = Clock::now();
    HDB db = CREATE_DB(base.c_str(), "", "Benchmark cards", nullptr, 2, 0);
    if (!db) return false;
    cvndb::DbHeader* h = LOCK_DBHEADER(db);
    std::strcpy(h->config.fields[0].name, "Company name");
    std::strcpy(h->config.fields[2].name, "Contact name");
    UNLOCK_DBHEADER(db);
    WRITE_DBHEADER(db, 1);
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    for (int i = 0; i < n; ++i) {
        CLEAR_RECORDBUFFER(rec.get());
        PUT_RECORDFIELD(rec.get(), 0, Company(i, n).c_str());
        PUT_RECORDFIELD(rec.get(), 1, "1 Main Street");
        uint32_t r = ADD_RECORD(db, rec.get(), -1);
        if (!r) {
            DISCARD_DB(db);
            return false;
        }
        CLEAR_CONTACTBUFFER(con.get());
        char name[32];
        std::snprintf(name, sizeof name, "Contact %d", i);
        PUT_CONTACTFIELD(con.get(), 1, name);
        con->owner = static_cast<int32_t>(r);
        if (!ADD_CONTACT(db, con.get())) {
            DISCARD_DB(db);
            return false;
        }
        if ((i + 1) % 10000 == 0) std::printf("  written %d cards (%.0f s)\n", i + 1, Ms(start) / 1000);
    }
    CLOSE_DB(db);
    std::printf("database of %d cards written in %.1f s\n", n, Ms(start) / 1000);
    return true;
}

// The card entry at the first card of the company-name order.
std::string FirstCardEntry(const std::string& base) {
    HDB db = OPEN_DB(base.c_str());
    if (!db) return {};
    uint32_t r = 0, c = 0;
    FirstCompanyRecord(db, &r, &c);
    CLOSE_DB(db);
    CardEntry e;
    e.file = base + ".CVN";
    e.record = static_cast<int32_t>(r);
    e.contact = static_cast<int32_t>(c);
    e.panes = 15;
    e.active = 1;
    return FormatCardEntry(e);
}

// Throws away what the frame left in the queue (the selection it offers
// without cards).
void Drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

HWND Start(double* ms) {
    Clock::time_point t = Clock::now();
    HWND frame = FrameInitInstance(GetModuleHandleA(nullptr), SW_SHOWNORMAL, "");
    *ms = Ms(t);
    return frame;
}

void Stop(HWND frame) {
    if (frame && IsWindow(frame)) DestroyWindow(frame);
    FrameExitInstance(GetModuleHandleA(nullptr));
    Drain();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (n < 10) n = 10;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = argc > 2 ? argv[2] : std::string(temp) + "card_bench";
    std::string shared = folder + "\\shared", local = folder + "\\local", data = shared + "\\DATA";
    for (const std::string& d : {folder, shared, local, data, shared + "\\POSTOFF"})
        CreateDirectoryA(d.c_str(), nullptr);
    std::string profile = folder + "\\CORVANE.INI";
    SetEnvironmentVariableA("CVNWORLD_PROFILE", profile.c_str());
    std::string base = data + "\\BENCH";

    std::printf("card benchmark: %d cards in %s\n", n, base.c_str());
    if (!EnsureDatabase(base, n)) {
        std::printf("the database could not be written\n");
        return 1;
    }
    std::string entry = FirstCardEntry(base);
    if (!RegisterContactClasses(GetModuleHandleA(nullptr))) return 1;
    auto profileWith = [&](const std::string& card) {
        WriteText(profile, "[Installation]\r\nSharedData=" + shared + "\r\nLocalData=" + local +
                               "\r\n[Contact Manager]\r\niIsZoomed=0\r\niWidth=1200\r\niHeight=860\r\nsCard1=" +
                               card + "\r\n");
    };

    // Start-up without a database and with the workspace's card on it.
    std::vector<double> bare, withCard;
    for (int round = 0; round < 3; ++round) {
        double ms = 0;
        profileWith("");
        HWND frame = Start(&ms);
        if (!frame) return 1;
        bare.push_back(ms);
        Stop(frame);
        profileWith(entry);
        frame = Start(&ms);
        if (!frame || !CardIsCardWindow(FrameGetActiveChild(frame))) return 1;
        withCard.push_back(ms);
        Stop(frame);
    }

    double ms = 0;
    HWND frame = Start(&ms);
    HWND card = FrameGetActiveChild(frame);
    // 1,000 moves to the next card, each shown on the card.
    Clock::time_point t = Clock::now();
    int moved = 0;
    for (int i = 0; i < 1000; ++i) {
        int32_t before = CardLockRecord(card)->recordAddress;
        SendMessageA(frame, WM_COMMAND, CMD_NEXT_RECORD, 0);
        moved += CardLockRecord(card)->recordAddress != before;
    }
    double move = Ms(t) / 1000;
    // 1,000 finds of the first card at or after a random company name.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, n - 1);
    t = Clock::now();
    int found = 0;
    for (int i = 0; i < 1000; ++i) {
        CardRecordBuffer* b = CardLockRecord(card);
        std::string key = Company(pick(rng), n).substr(0, 13);
        found += SearchSortFieldFrom(CardGetDatabase(card), *b, 0, key);
        CardRefreshRecord(card);
    }
    double find = Ms(t) / 1000;

    // Where a move's time goes: the step in the index, the counts, the
    // fields and lists shown again, the indicators.
    auto mean = [](int times, auto&& work) {
        Clock::time_point at = Clock::now();
        for (int i = 0; i < times; ++i) work(i);
        return Ms(at) / times;
    };
    HDB db = CardGetDatabase(card);
    double step = mean(200, [&](int i) { SearchStep(db, *CardLockRecord(card), i % 2); });
    double counts = mean(200, [&](int) { CardUpdateCounts(card); });
    double fields = mean(200, [&](int) {
        CardSyncDisplayCopy(card);
        CardRepaintFieldValues(card);
    });
    double contacts = mean(200, [&](int) { CardFillContactList(card); });
    double keywords = mean(200, [&](int) { CardFillKeywordList(card); });
    double indicators = mean(200, [&](int) { CardRepaintIndicators(card); });
    Stop(frame);

    double open = Median(withCard) - Median(bare);
    std::printf("start-up without a database        %8.1f ms (median of 3)\n", Median(bare));
    std::printf("start-up to the first card         %8.1f ms (median of 3)   goal within 300 ms: %s\n",
                Median(withCard), Median(withCard) <= 300 ? "met" : "missed");
    std::printf("  the database's share             %8.1f ms\n", open);
    std::printf("move to the next card, mean        %8.2f ms   goal within 20 ms: %s (%d moves)\n", move,
                move <= 20 ? "met" : "missed", moved);
    std::printf("find by the sort field, mean       %8.2f ms   goal within 20 ms: %s (%d found)\n", find,
                find <= 20 ? "met" : "missed", found);
    std::printf("a move's parts, mean: step %.2f ms, counts %.2f ms, fields %.2f ms, contacts %.2f ms, "
                "keywords %.2f ms, indicators %.2f ms\n",
                step, counts, fields, contacts, keywords, indicators);
    return 0;
}
