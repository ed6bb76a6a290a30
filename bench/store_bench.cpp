// Fills a database of cards with two contacts and three keywords each
// through the stores, then times looking up cards by their sort field at
// random, walking the sort index in order and updating cards; does the
// same work in SQLite with the same rows and indexes (one transaction per
// change, synchronous off) and prints each figure with its ratio to
// SQLite, and the peak memory of the fill. Run it by hand; it checks
// nothing.
//
//   store_bench [cards [folder]]      (default 100,000 cards, a temp folder)
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "store/contacts.h"
#include "store/keywords.h"
#include "store/records.h"
#include "store/setlayout.h"

using namespace store;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Peak resident memory in KiB (VmHWM); clear_peak() starts a new peak.
long PeakKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}
void ClearPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

const char* const kTypes[] = {"Retail", "Wholesale", "Manufacturing", "Services", "Government", "Education",
                              "Health", "Transport", "Finance", "Farming"};
const char* const kWords[] = {"GOLF", "WINE", "BOOKS", "TENNIS", "SAILING", "OPERA", "CHESS", "GARDEN",
                              "TRAVEL", "MUSIC", "ART", "FOOTBALL", "CRICKET", "COOKING", "FILM"};

// Company names in an order unlike the order of adding.
std::string Company(int i, int n) {
    uint64_t k = (static_cast<uint64_t>(i) * 2654435761u) % static_cast<uint64_t>(n);
    char buf[40];
    std::snprintf(buf, sizeof buf, "Company %07llu Pty", static_cast<unsigned long long>(k));
    return buf;
}

StoreCardRecord MakeCard(int i, int n) {
    StoreCardRecord c;
    c.text[0] = Company(i, n);
    c.text[1] = std::to_string(i % 997 + 1) + " Main Street";
    c.text[2] = "Level " + std::to_string(i % 40);
    c.text[3] = "Suburb " + std::to_string(i % 500);
    c.text[4] = "VIC";
    c.text[5] = std::to_string(3000 + i % 900);
    c.text[6] = kTypes[i % 10];
    c.text[7] = i % 3 ? "Small" : "Large";
    c.text[8] = "Rep " + std::to_string(i % 50);
    c.tag = static_cast<uint16_t>(i % 10 == 0);
    return c;
}

StoreContactRecord MakeContact(int i, int k, uint32_t owner) {
    StoreContactRecord p;
    p.owner = owner;
    p.number = static_cast<uint16_t>(k);
    p.text[0] = k ? "Ms" : "Mr";
    char buf[40];
    std::snprintf(buf, sizeof buf, "Person %d %c", i, k ? 'B' : 'A');
    p.text[1] = buf;
    std::snprintf(buf, sizeof buf, "03 9%07d", 1000000 + i % 8000000);
    p.text[2] = buf;
    std::snprintf(buf, sizeof buf, "03 8%07d", 1000000 + i % 8000000);
    p.text[3] = buf;
    p.text[6] = k ? "Manager" : "Director";
    p.text[7] = k ? "Sales" : "Board";
    std::snprintf(buf, sizeof buf, "P%d", i * 2 + k);
    p.text[8] = buf;
    p.numbers = {726467 + i % 3000, 726467 + i % 2000, 0, 0};
    return p;
}

std::string Keyword(int i, int k) { return kWords[(i + 5 * k) % 15]; }

struct Figures {
    double add = 0, lookup = 0, walk = 0, update = 0;  // seconds
    long peak_kib = 0;
};

void Die(const char* what) {
    std::fprintf(stderr, "store_bench: %s\n", what);
    std::exit(1);
}

// --- the stores --------------------------------------------------------------

Figures RunStore(const std::string& base, int n, const std::vector<int>& lookups, const std::vector<int>& updates) {
    Figures f;
    StoreEnv env;
    uint8_t body[SetFileBody::kSize] = {};
    std::unique_ptr<CardStore> cards;
    std::unique_ptr<ContactStore> contacts;
    std::unique_ptr<KeywordStore> keywords;
    if (StoreCardCreate(env, base, env.builtin_key, cards) || StoreContactCreate(env, base, env.builtin_key, contacts) ||
        StoreKeywordCreate(env, base, env.builtin_key, keywords))
        Die("cannot create the store files");
    cards->set_body(body);
    std::vector<uint32_t> addr(static_cast<size_t>(n));

    ClearPeak();
    auto t = Clock::now();
    for (int i = 0; i < n; ++i) {
        uint32_t a = 0, other = 0;
        if (cards->add(MakeCard(i, n), a)) Die("adding a card failed");
        addr[static_cast<size_t>(i)] = a;
        for (int k = 0; k < 2; ++k)
            if (contacts->add(MakeContact(i, k, a), other)) Die("adding a contact failed");
        for (int k = 0; k < 3; ++k)
            if (keywords->add({a, Keyword(i, k)}, other)) Die("adding a keyword failed");
    }
    f.add = Seconds(t);
    f.peak_kib = PeakKiB();

    StoreCardRecord r;
    t = Clock::now();
    for (int i : lookups) {
        uint32_t a = 0;
        if (cards->find(r, Company(i, n), 0, a) || a != addr[static_cast<size_t>(i)]) Die("a lookup missed its card");
    }
    f.lookup = Seconds(t);

    t = Clock::now();
    int walked = 0;
    uint32_t at = 0;
    for (Result e = cards->edge(r, 0, false, at); !e; e = cards->step(r, 0, true, at)) ++walked;
    f.walk = Seconds(t);
    if (walked != n) Die("the walk missed cards");

    t = Clock::now();
    for (int i : updates) {
        StoreCardRecord c = MakeCard(i, n);
        c.text[8] = "Rep changed " + std::to_string(i % 7);
        c.text[1] = "Updated street";
        if (cards->update(addr[static_cast<size_t>(i)], c)) Die("an update failed");
    }
    f.update = Seconds(t);
    return f;
}

// --- SQLite ------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::fprintf(stderr, "store_bench: %s\n  %s\n", msg ? msg : "?", sql);
        std::exit(1);
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "store_bench: %s\n  %s\n", sqlite3_errmsg(db), sql.c_str());
        std::exit(1);
    }
    return s;
}

void Step(sqlite3_stmt* s, int want) {
    if (sqlite3_step(s) != want) Die("an SQLite statement failed");
    sqlite3_reset(s);
}

void BindText(sqlite3_stmt* s, int col, const std::string& t) {
    sqlite3_bind_text(s, col, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

void BindCard(sqlite3_stmt* s, const StoreCardRecord& c) {
    for (int k = 0; k < StoreCardRecord::kTexts; ++k) BindText(s, k + 1, c.text[static_cast<size_t>(k)]);
    sqlite3_bind_int(s, 26, c.tag);
    sqlite3_bind_int64(s, 27, c.claim);
    uint8_t notes[40];
    for (int k = 0; k < 10; ++k) codec::put_u32(notes, static_cast<size_t>(4 * k), c.notepads[static_cast<size_t>(k)]);
    sqlite3_bind_blob(s, 28, notes, sizeof notes, SQLITE_TRANSIENT);
}

// Reads a whole card row, as the store unpacks a whole record.
void ReadCard(sqlite3_stmt* s, StoreCardRecord& c) {
    for (int k = 0; k < StoreCardRecord::kTexts; ++k) {
        const unsigned char* t = sqlite3_column_text(s, k + 1);
        c.text[static_cast<size_t>(k)] = t ? reinterpret_cast<const char*>(t) : "";
    }
    c.tag = static_cast<uint16_t>(sqlite3_column_int(s, 26));
    c.claim = static_cast<uint32_t>(sqlite3_column_int64(s, 27));
    const void* b = sqlite3_column_blob(s, 28);
    if (b && sqlite3_column_bytes(s, 28) == 40)
        for (int k = 0; k < 10; ++k) c.notepads[static_cast<size_t>(k)] = codec::get_u32(static_cast<const uint8_t*>(b), static_cast<size_t>(4 * k));
}

Figures RunSqlite(const std::string& path, int n, const std::vector<int>& lookups, const std::vector<int>& updates) {
    Figures f;
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Die("cannot open the SQLite database");
    Exec(db, "PRAGMA synchronous=OFF");
    std::string cols, marks;
    for (int k = 1; k <= 25; ++k) {
        cols += "t" + std::to_string(k) + " TEXT,";
        marks += "?,";
    }
    Exec(db, ("CREATE TABLE cards(id INTEGER PRIMARY KEY," + cols + "tag INTEGER, claim INTEGER, notes BLOB)").c_str());
    // The card indexes of the store: texts 1, 6, 7, 8 and 9 without case,
    // and the tagged cards.
    for (int k : {1, 6, 7, 8, 9})
        Exec(db, ("CREATE INDEX c" + std::to_string(k) + " ON cards(t" + std::to_string(k) + " COLLATE NOCASE)").c_str());
    Exec(db, "CREATE INDEX ctag ON cards(id) WHERE tag<>0");
    Exec(db,
         "CREATE TABLE contacts(id INTEGER PRIMARY KEY, owner INTEGER, number INTEGER, p1 TEXT, p2 TEXT, p3 TEXT, "
         "p4 TEXT, p5 TEXT, p6 TEXT, p7 TEXT, p8 TEXT, p9 TEXT, n1 INTEGER, n2 INTEGER, n3 INTEGER, n4 INTEGER, "
         "claim INTEGER)");
    Exec(db, "CREATE INDEX p0 ON contacts(owner, number)");
    for (int k : {2, 9, 7, 8})
        Exec(db, ("CREATE INDEX p" + std::to_string(k) + " ON contacts(p" + std::to_string(k) + " COLLATE NOCASE)").c_str());
    for (int k = 1; k <= 4; ++k)
        Exec(db, ("CREATE INDEX n" + std::to_string(k) + " ON contacts(n" + std::to_string(k) + ")").c_str());
    Exec(db, "CREATE TABLE keywords(id INTEGER PRIMARY KEY, owner INTEGER, keyword TEXT)");
    Exec(db, "CREATE INDEX k0 ON keywords(owner, keyword COLLATE NOCASE)");
    Exec(db, "CREATE INDEX k1 ON keywords(keyword COLLATE NOCASE)");

    sqlite3_stmt* add_card = Prepare(db, "INSERT INTO cards VALUES(NULL," + marks + "?,?,?)");
    sqlite3_stmt* add_contact = Prepare(db, "INSERT INTO contacts VALUES(NULL,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* add_keyword = Prepare(db, "INSERT INTO keywords VALUES(NULL,?,?)");
    std::vector<int64_t> ids(static_cast<size_t>(n));

    ClearPeak();
    auto t = Clock::now();
    for (int i = 0; i < n; ++i) {
        BindCard(add_card, MakeCard(i, n));
        Step(add_card, SQLITE_DONE);
        int64_t id = sqlite3_last_insert_rowid(db);
        ids[static_cast<size_t>(i)] = id;
        for (int k = 0; k < 2; ++k) {
            StoreContactRecord p = MakeContact(i, k, static_cast<uint32_t>(id));
            sqlite3_bind_int64(add_contact, 1, id);
            sqlite3_bind_int(add_contact, 2, p.number);
            for (int x = 0; x < 9; ++x) BindText(add_contact, 3 + x, p.text[static_cast<size_t>(x)]);
            for (int x = 0; x < 4; ++x) sqlite3_bind_int(add_contact, 12 + x, p.numbers[static_cast<size_t>(x)]);
            sqlite3_bind_int(add_contact, 16, 0);
            Step(add_contact, SQLITE_DONE);
        }
        for (int k = 0; k < 3; ++k) {
            sqlite3_bind_int64(add_keyword, 1, id);
            BindText(add_keyword, 2, Keyword(i, k));
            Step(add_keyword, SQLITE_DONE);
        }
    }
    f.add = Seconds(t);
    f.peak_kib = PeakKiB();

    StoreCardRecord r;
    sqlite3_stmt* find = Prepare(db, "SELECT * FROM cards WHERE t1 >= ?1 COLLATE NOCASE ORDER BY t1 COLLATE NOCASE LIMIT 1");
    t = Clock::now();
    for (int i : lookups) {
        BindText(find, 1, Company(i, n));
        if (sqlite3_step(find) != SQLITE_ROW) Die("an SQLite lookup missed its card");
        ReadCard(find, r);
        if (sqlite3_column_int64(find, 0) != ids[static_cast<size_t>(i)]) Die("an SQLite lookup found another card");
        sqlite3_reset(find);
    }
    f.lookup = Seconds(t);

    sqlite3_stmt* walk = Prepare(db, "SELECT * FROM cards ORDER BY t1 COLLATE NOCASE");
    t = Clock::now();
    int walked = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
        ReadCard(walk, r);
        ++walked;
    }
    f.walk = Seconds(t);
    if (walked != n) Die("the SQLite walk missed cards");

    std::string set;
    for (int k = 1; k <= 25; ++k) set += "t" + std::to_string(k) + "=?,";
    sqlite3_stmt* update = Prepare(db, "UPDATE cards SET " + set + "tag=?, claim=?, notes=? WHERE id=?29");
    t = Clock::now();
    for (int i : updates) {
        StoreCardRecord c = MakeCard(i, n);
        c.text[8] = "Rep changed " + std::to_string(i % 7);
        c.text[1] = "Updated street";
        BindCard(update, c);
        sqlite3_bind_int64(update, 29, ids[static_cast<size_t>(i)]);
        Step(update, SQLITE_DONE);
    }
    f.update = Seconds(t);

    for (sqlite3_stmt* s : {add_card, add_contact, add_keyword, find, walk, update}) sqlite3_finalize(s);
    sqlite3_close(db);
    return f;
}

void Line(const char* what, double store_s, double sqlite_s, int count, double target) {
    double a = store_s * 1e6 / count, b = sqlite_s * 1e6 / count;
    double ratio = sqlite_s > 0 ? store_s / sqlite_s : 0;
    std::printf("%-28s %10.2f us %10.2f us %8.2f   %s (at most %.0fx)\n", what, a, b, ratio,
                ratio <= target ? "met   " : "missed", target);
}

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (n <= 0) n = 100000;
    std::filesystem::path dir = argc > 2 ? std::filesystem::path(argv[2])
                                         : std::filesystem::temp_directory_path() / ("store_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    std::mt19937 rng(20261221);
    std::vector<int> lookups(static_cast<size_t>(std::min(n, 20000))), updates(static_cast<size_t>(std::min(n, 10000)));
    for (int& i : lookups) i = static_cast<int>(rng() % static_cast<unsigned>(n));
    for (int& i : updates) i = static_cast<int>(rng() % static_cast<unsigned>(n));

    std::printf("store_bench: %d cards with 2 contacts and 3 keywords each, in %s\n", n, dir.string().c_str());
    std::fflush(stdout);
    Figures s = RunStore((dir / "BENCH").string(), n, lookups, updates);
    Figures q = RunSqlite((dir / "bench.sqlite").string(), n, lookups, updates);

    std::printf("\n%-28s %13s %13s %8s\n", "per operation", "store", "SQLite", "ratio");
    Line("adding a card (6 records)", s.add, q.add, n, 2);
    Line("lookup by sort field", s.lookup, q.lookup, static_cast<int>(lookups.size()), 1);
    Line("walk in sort index order", s.walk, q.walk, n, 1);
    Line("updating a card", s.update, q.update, static_cast<int>(updates.size()), 2);
    std::printf("\nwhole runs: adding %.2f s / %.2f s, walking %.3f s / %.3f s\n", s.add, q.add, s.walk, q.walk);
    std::printf("peak memory while filling: store %.1f MiB (%s: under 32 MiB), SQLite %.1f MiB\n",
                s.peak_kib / 1024.0, s.peak_kib >= 0 && s.peak_kib < 32 * 1024 ? "met" : "missed", q.peak_kib / 1024.0);

    if (argc <= 2) std::filesystem::remove_all(dir);
    return 0;
}
