// The database engine against SQLite, like with like, each engine in a
// process of its own. Every engine stores the same cards (a card with two
// contacts and three keywords, each with its creation and change stamps)
// under the same indexes, one change per call or statement:
//   store          the engine (CVNDB) with its journal, iSyncWrites 0
//   wal            SQLite, journal_mode=WAL, synchronous=OFF
//   rollback       SQLite, its default rollback journal, synchronous=OFF
// then, on the databases those filled, more cards are added with flushes:
//   store-sync     the engine with iSyncWrites 1
//   wal-full       SQLite WAL, synchronous=FULL
//   rollback-full  SQLite rollback journal, synchronous=FULL
// Each UPDATE sets only the columns that changed. The program prints every
// figure with its ratio to SQLite, the system calls per operation (from a
// second, smaller run of each process under strace, when strace is there)
// and the peak memory of each process. It checks nothing: run it by hand.
//
//   store_bench [cards [sync cards [counted cards]]]
//       (default 100,000 cards, 2,000 added with flushes, 5,000 counted)
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cvndb.h"

// POSIX leaves the declaration of this variable to the program. Spawn hands it on, so the workers
// run in the same environment.
extern char** environ;

using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The kernel's high-water mark of this process's resident memory, in KiB, or -1 when the line is
// missing. The mark never falls while a process runs, so engines sharing a process could not be
// told apart by it.
long PeakKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Ends the process at once with status 1. std::exit does not run the destructors of local objects,
// so the folder of the run stays behind. A worker that dies here makes RunWorker in the parent die
// as well.
void Die(const std::string& what) {
    std::fprintf(stderr, "store_bench: %s\n", what.c_str());
    std::exit(1);
}

// A phase begins: under strace this call marks the place in the trace.
void Mark(const char* phase) {
    // The path need not exist and the answer is dropped: what counts is that the call shows the
    // phase's name in the trace, where CountCalls looks for it. Mark is called before the clock is
    // read, so it is outside the timed spans.
    std::string p = std::string("/bench-phase/") + phase;
    (void)access(p.c_str(), F_OK);
}

// --- the cards -----------------------------------------------------------------

const char* const kTypes[] = {"Retail", "Wholesale", "Manufacturing", "Services", "Government", "Education",
                              "Health", "Transport", "Finance", "Farming"};
const char* const kWords[] = {"GOLF", "WINE", "BOOKS", "TENNIS", "SAILING", "OPERA", "CHESS", "GARDEN",
                              "TRAVEL", "MUSIC", "ART", "FOOTBALL", "CRICKET", "COOKING", "FILM"};

// Company names in an order unlike the order of adding; cards from n on
// (added with flushes) get names of their own.
std::string Company(int i, int n) {
    // The multiplier is a prime larger than an int can hold, so for i below n the products give n
    // different remainders: with n 100,000, card 1 is number 35761 and card 2 is 71522. Names must
    // be unique, because a lookup has to come back with exactly the card it was made for. Cards
    // from n on keep their own number, which no filled card has. The zeros in front make text
    // order the same as number order up to seven digits.
    uint64_t k = i < n ? (static_cast<uint64_t>(i) * 2654435761u) % static_cast<uint64_t>(n) : static_cast<uint64_t>(i);
    char buf[40];
    std::snprintf(buf, sizeof buf, "Company %07llu Pty", static_cast<unsigned long long>(k));
    return buf;
}

// The part of a card that varies: the first nine text fields, the tag, and the day of the change
// stamp. The rest of a record is the same for all cards and is set by each engine.
struct Card {
    std::string text[9];
    int tag = 0;
    int32_t day = 0;
};

// Depends on i and n alone, so a card can be made again for a lookup or an update instead of being
// kept, and both engines store the same data. Cards hold no state here that would add to the peak
// memory.
Card MakeCard(int i, int n) {
    Card c;
    c.text[0] = Company(i, n);
    c.text[1] = std::to_string(i % 997 + 1) + " Main Street";
    c.text[2] = "Level " + std::to_string(i % 40);
    c.text[3] = "Suburb " + std::to_string(i % 500);
    c.text[4] = "VIC";
    c.text[5] = std::to_string(3000 + i % 900);
    c.text[6] = kTypes[i % 10];
    c.text[7] = i % 3 ? "Small" : "Large";
    c.text[8] = "Rep " + std::to_string(i % 50);
    // One card in ten is tagged, which decides how many cards the partial index of the SQLite
    // schema holds.
    c.tag = i % 10 == 0;
    c.day = 726467 + i % 3000;
    return c;
}

// What an update changes: the street and the representative (an indexed
// field), and the change stamp.
void Change(Card& c, int i) {
    c.text[1] = "Updated street";
    // No card is filled with a name of this form, so the first update of a card really moves its
    // index entry. Updates are drawn with repeats, and a second update of the same card writes the
    // same values again.
    c.text[8] = "Rep changed " + std::to_string(i % 7);
    c.day += 1;
}

// One contact: nine texts and four numbers. The numbers have no initial value, so MakePerson sets
// all four, while texts 4 and 5 are left empty.
struct Person {
    std::string text[9];
    int32_t number[4];
};

Person MakePerson(int i, int k) {
    Person p;
    char buf[40];
    p.text[0] = k ? "Ms" : "Mr";
    std::snprintf(buf, sizeof buf, "Person %d %c", i, k ? 'B' : 'A');
    p.text[1] = buf;
    // The number part runs from 1000000 to 8999999 and so has seven digits for every card. Both
    // contacts of a card get the same two phone numbers.
    std::snprintf(buf, sizeof buf, "03 9%07d", 1000000 + i % 8000000);
    p.text[2] = buf;
    std::snprintf(buf, sizeof buf, "03 8%07d", 1000000 + i % 8000000);
    p.text[3] = buf;
    p.text[6] = k ? "Manager" : "Director";
    p.text[7] = k ? "Sales" : "Board";
    // Doubling i leaves room for both contacts, so the codes do not repeat: card 3 has P6 and P7.
    std::snprintf(buf, sizeof buf, "P%d", i * 2 + k);
    p.text[8] = buf;
    p.number[0] = 726467 + i % 3000;
    p.number[1] = 726467 + i % 2000;
    p.number[2] = p.number[3] = 0;
    return p;
}

// The three words of a card lie five apart in a list of 15 and are therefore always different:
// card 0 has GOLF, OPERA and ART. With a change to the list or the step this has to be checked
// again.
std::string Keyword(int i, int k) { return kWords[(i + 5 * k) % 15]; }

constexpr int32_t kUser = 7;

// The work of every engine, the same for each.
struct Work {
    int n = 0;                 // cards filled
    int first = 0;             // number of the first card to add
    int count = 0;             // cards to add
    std::vector<int> lookups;  // cards looked up
    std::vector<int> updates;  // cards updated
};

// The seed is fixed and the sequence of mt19937 is laid down by the C++ standard, so each worker
// process draws the same cards in the same order. The lists are capped at 20,000 lookups and
// 10,000 updates. main calls this too, to learn how many operations to divide by. n must be above
// zero, since it is the divisor of the draw.
Work MakeWork(int n) {
    Work w;
    w.n = n;
    std::mt19937 rng(20261221);
    w.lookups.resize(static_cast<size_t>(std::min(n, 20000)));
    w.updates.resize(static_cast<size_t>(std::min(n, 10000)));
    for (int& i : w.lookups) i = static_cast<int>(rng() % static_cast<unsigned>(n));
    for (int& i : w.updates) i = static_cast<int>(rng() % static_cast<unsigned>(n));
    return w;
}

struct Figures {
    double add = 0, lookup = 0, walk = 0, update = 0;  // seconds
};

// --- the engine ----------------------------------------------------------------

class Engine {
public:
    // The sync setting is made before create or open is called. The two images are allocated once
    // and reused for all cards, so allocation is not part of each operation.
    explicit Engine(bool sync) {
        SET_DBSYNCWRITES(sync ? 1 : 0);
        rec_ = std::make_unique<cvndb::RecordImage>();
        con_ = std::make_unique<cvndb::ContactImage>();
    }
    ~Engine() {
        if (db_) CLOSE_DB(db_);
    }
    void create(const std::string& base) {
        db_ = CREATE_DB(base.c_str(), "", "Benchmark", nullptr, 1, 0);
        if (!db_) Die("cannot create the database");
    }
    void open(const std::string& base) {
        db_ = OPEN_DB(base.c_str());
        if (!db_) Die("cannot open the database");
    }
    // Clears the whole image before filling it, so that nothing of the card before stays in the
    // fields not set here.
    void image(const Card& c) {
        CLEAR_RECORDBUFFER(rec_.get());
        for (int k = 0; k < 9; ++k) PUT_RECORDFIELD(rec_.get(), k, c.text[k].c_str());
        rec_->tag = static_cast<uint16_t>(c.tag);
        rec_->created = {726000, kUser};
        rec_->modified = {c.day, kUser};
    }
    // The record goes first because its address becomes the owner of the two contacts and three
    // keywords. One card is thus six separate changes, the same as the six inserts on the SQLite
    // side.
    uint32_t add(int i, int n) {
        image(MakeCard(i, n));
        uint32_t a = ADD_RECORD(db_, rec_.get(), -1);
        if (!a) Die("adding a card failed");
        for (int k = 0; k < 2; ++k) {
            Person p = MakePerson(i, k);
            CLEAR_CONTACTBUFFER(con_.get());
            for (int x = 0; x < 9; ++x) PUT_CONTACTFIELD(con_.get(), x, p.text[x].c_str());
            // The four numbers follow the nine texts, in slots 9 to 12, and are stored as their
            // raw four bytes rather than as text.
            for (int x = 0; x < 4; ++x) std::memcpy(con_->slot[9 + x], &p.number[x], 4);
            con_->owner = static_cast<int32_t>(a);
            con_->secondary = static_cast<uint16_t>(k);
            con_->created = {726000, kUser};
            con_->modified = {726000 + i % 100, kUser};
            if (!ADD_CONTACT(db_, con_.get())) Die("adding a contact failed");
        }
        for (int k = 0; k < 3; ++k) {
            cvndb::KeywordImage kw{};
            kw.owner = static_cast<int32_t>(a);
            std::snprintf(kw.text, sizeof kw.text, "%s", Keyword(i, k).c_str());
            if (!ADD_KEYWORD(db_, &kw)) Die("adding a keyword failed");
        }
        return a;
    }
    uint32_t find(const std::string& key) { return FIND_RECORD(db_, rec_.get(), key.c_str(), 0); }
    // Starts with a search and follows the same index to the end, where the address returned is 0.
    // Each step brings the record into the shared image, so the walk is charged for reading whole
    // cards.
    int walk() {
        int walked = 0;
        for (uint32_t a = FIND_RECORD(db_, rec_.get(), "", 0); a; a = FIND_NEXTRECORD(db_, rec_.get(), 0, 1)) ++walked;
        return walked;
    }
    // Makes the card afresh, changes it and hands over the complete image, since WRITE_RECORD
    // takes a record and not single fields.
    void update(uint32_t addr, int i, int n) {
        Card c = MakeCard(i, n);
        Change(c, i);
        image(c);
        if (WRITE_RECORD(db_, addr, rec_.get()) != cvndb::kDbOk) Die("an update failed");
    }

private:
    HDB db_ = nullptr;
    std::unique_ptr<cvndb::RecordImage> rec_;
    std::unique_ptr<cvndb::ContactImage> con_;
};

// With fill, creates the database and times the four phases. Without it, opens the database an
// earlier worker filled and only adds cards, leaving the other figures 0. The closing of the
// database happens in Engine's destructor, after the last figure is taken.
Figures RunEngine(const std::string& base, const Work& w, bool fill, bool sync) {
    Figures f;
    Engine e(sync);
    std::vector<uint32_t> addr;
    if (fill) {
        e.create(base);
        // Sized before the clock starts. The addresses are needed later to check the lookups and
        // to aim the updates.
        addr.resize(static_cast<size_t>(w.n));
        Mark("add");
        auto t = Clock::now();
        for (int i = 0; i < w.n; ++i) addr[static_cast<size_t>(i)] = e.add(i, w.n);
        f.add = Seconds(t);
        Mark("lookup");
        t = Clock::now();
        for (int i : w.lookups)
            if (e.find(Company(i, w.n)) != addr[static_cast<size_t>(i)]) Die("a lookup missed its card");
        f.lookup = Seconds(t);
        Mark("walk");
        t = Clock::now();
        // The count must be exact: a walk that skipped or repeated cards would give a time that
        // cannot be compared.
        if (e.walk() != w.n) Die("the walk missed cards");
        f.walk = Seconds(t);
        Mark("update");
        t = Clock::now();
        for (int i : w.updates) e.update(addr[static_cast<size_t>(i)], i, w.n);
        f.update = Seconds(t);
        Mark("end");
        return f;
    }
    e.open(base);
    Mark("add");
    auto t = Clock::now();
    for (int i = w.first; i < w.first + w.count; ++i) e.add(i, w.n);
    f.add = Seconds(t);
    Mark("end");
    return f;
}

// --- SQLite ----------------------------------------------------------------------

void Exec(sqlite3* db, const std::string& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK)
        Die(std::string(msg ? msg : "?") + "\n  " + sql);
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) Die(std::string(sqlite3_errmsg(db)) + "\n  " + sql);
    return s;
}

// Runs a statement that is expected to finish with the given code, then resets it so that it can
// be bound and run again. Outside a BEGIN, SQLite commits each statement by itself, which gives
// the one change per call that the engine is measured with.
void Step(sqlite3_stmt* s, int want) {
    if (sqlite3_step(s) != want) Die("an SQLite statement failed");
    sqlite3_reset(s);
}

void BindText(sqlite3_stmt* s, int col, const std::string& t) {
    // SQLITE_TRANSIENT makes SQLite take its own copy. It is needed because callers pass temporary
    // strings that are gone before the statement is stepped.
    sqlite3_bind_text(s, col, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

// The columns of the engine's record: 25 texts, tag, claim, notepads, the
// two stamps and the action times.
const char* const kCardColumns =
    "t1 TEXT, t2 TEXT, t3 TEXT, t4 TEXT, t5 TEXT, t6 TEXT, t7 TEXT, t8 TEXT, t9 TEXT, t10 TEXT, t11 TEXT, "
    "t12 TEXT, t13 TEXT, t14 TEXT, t15 TEXT, t16 TEXT, t17 TEXT, t18 TEXT, t19 TEXT, t20 TEXT, t21 TEXT, "
    "t22 TEXT, t23 TEXT, t24 TEXT, t25 TEXT, tag INTEGER, claim INTEGER, notes BLOB, created_day INTEGER, "
    "created_user INTEGER, modified_day INTEGER, modified_user INTEGER, action_last INTEGER, "
    "action_to_date INTEGER, action_total INTEGER";
// 25 texts, tag, claim and notes make 28, the four stamp columns 32, and the three action columns
// 35. The placeholders of the insert and the loop in read_row use this number, so it must change
// together with the column list.
constexpr int kCardColumnCount = 35;

class Sqlite {
public:
    // The order matters: the journal mode is set before anything is written, and the tables must
    // exist before the statements that name them are prepared. An existing file is removed only
    // when a new one is to be filled, as the runs with flushes build on it.
    Sqlite(const std::string& path, bool wal, bool full, bool create) {
        if (create) std::filesystem::remove(path);
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) Die("cannot open the SQLite database");
        if (wal) Exec(db_, "PRAGMA journal_mode=WAL");
        // This setting belongs to the connection and is not kept in the file, so it is given on
        // each opening.
        Exec(db_, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
        if (create) schema();
        std::string marks;
        for (int k = 0; k < kCardColumnCount; ++k) marks += ",?";
        add_card_ = Prepare(db_, "INSERT INTO cards VALUES(NULL" + marks + ")");
        add_contact_ = Prepare(db_, "INSERT INTO contacts VALUES(NULL,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        add_keyword_ = Prepare(db_, "INSERT INTO keywords VALUES(NULL,?,?)");
        // Finds the first card at or after the key, not just an equal one. The NOCASE collation is
        // that of index c1; with another collation SQLite could not use the index and would scan
        // and sort.
        find_ = Prepare(db_, "SELECT * FROM cards WHERE t1 >= ?1 COLLATE NOCASE ORDER BY t1 COLLATE NOCASE LIMIT 1");
        walk_ = Prepare(db_, "SELECT * FROM cards ORDER BY t1 COLLATE NOCASE");
        update_ = Prepare(db_, "UPDATE cards SET t2=?1, t9=?2, modified_day=?3, modified_user=?4 WHERE id=?5");
    }
    ~Sqlite() {
        // Statements are finalised first, since sqlite3_close refuses to close a connection that
        // still has some.
        for (sqlite3_stmt* s : {add_card_, add_contact_, add_keyword_, find_, walk_, update_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    int64_t add(int i, int n) {
        Card c = MakeCard(i, n);
        // Binds all 25 texts. Those after the ninth are empty strings, not NULL.
        for (int k = 0; k < 25; ++k) BindText(add_card_, k + 1, k < 9 ? c.text[k] : std::string());
        sqlite3_bind_int(add_card_, 26, c.tag);
        sqlite3_bind_int(add_card_, 27, 0);
        uint8_t notes[40];
        std::memset(notes, 0xFF, sizeof notes);
        sqlite3_bind_blob(add_card_, 28, notes, sizeof notes, SQLITE_TRANSIENT);
        // The order follows columns 29 to 35: the creation stamp, the change stamp and the three
        // action values.
        int32_t nums[] = {726000, kUser, c.day, kUser, 0, 0, 0};
        for (int k = 0; k < 7; ++k) sqlite3_bind_int(add_card_, 29 + k, nums[k]);
        Step(add_card_, SQLITE_DONE);
        // Taken before the contacts are inserted, because each insert on this connection replaces
        // the last row id.
        int64_t id = sqlite3_last_insert_rowid(db_);
        for (int k = 0; k < 2; ++k) {
            Person p = MakePerson(i, k);
            // The 20 parameters are the owner and number in 1 and 2, the texts in 3 to 11, the
            // numbers in 12 to 15, and the claim and the two stamps in 16 to 20.
            sqlite3_bind_int64(add_contact_, 1, id);
            sqlite3_bind_int(add_contact_, 2, k);
            for (int x = 0; x < 9; ++x) BindText(add_contact_, 3 + x, p.text[x]);
            for (int x = 0; x < 4; ++x) sqlite3_bind_int(add_contact_, 12 + x, p.number[x]);
            int32_t more[] = {0, 726000, kUser, 726000 + i % 100, kUser};
            for (int x = 0; x < 5; ++x) sqlite3_bind_int(add_contact_, 16 + x, more[x]);
            Step(add_contact_, SQLITE_DONE);
        }
        for (int k = 0; k < 3; ++k) {
            sqlite3_bind_int64(add_keyword_, 1, id);
            BindText(add_keyword_, 2, Keyword(i, k));
            Step(add_keyword_, SQLITE_DONE);
        }
        return id;
    }
    // Returns 0 when no card is at or after the key, which is not an id SQLite gives out here, as
    // its own numbering starts at 1.
    int64_t find(const std::string& key) {
        BindText(find_, 1, key);
        int64_t id = 0;
        if (sqlite3_step(find_) == SQLITE_ROW) {
            read_row(find_);
            id = sqlite3_column_int64(find_, 0);
        }
        // The statement stops after one row, so the reset is what ends its read and frees it for
        // the next key.
        sqlite3_reset(find_);
        return id;
    }
    int walk() {
        int walked = 0;
        while (sqlite3_step(walk_) == SQLITE_ROW) {
            read_row(walk_);
            ++walked;
        }
        sqlite3_reset(walk_);
        return walked;
    }
    void update(int64_t id, int i, int n) {
        Card c = MakeCard(i, n);
        Change(c, i);
        BindText(update_, 1, c.text[1]);
        BindText(update_, 2, c.text[8]);
        sqlite3_bind_int(update_, 3, c.day);
        sqlite3_bind_int(update_, 4, kUser);
        sqlite3_bind_int64(update_, 5, id);
        Step(update_, SQLITE_DONE);
    }

private:
    void schema() {
        Exec(db_, std::string("CREATE TABLE cards(id INTEGER PRIMARY KEY, ") + kCardColumns + ")");
        // The engine's card indexes: texts 1, 6, 7, 8 and 9 without case,
        // and the tagged cards.
        for (int k : {1, 6, 7, 8, 9})
            Exec(db_, "CREATE INDEX c" + std::to_string(k) + " ON cards(t" + std::to_string(k) + " COLLATE NOCASE)");
        // A partial index: it holds just the tagged cards, so nine out of ten inserts do not touch
        // it.
        Exec(db_, "CREATE INDEX ctag ON cards(id) WHERE tag<>0");
        Exec(db_,
             "CREATE TABLE contacts(id INTEGER PRIMARY KEY, owner INTEGER, number INTEGER, p1 TEXT, p2 TEXT, p3 TEXT, "
             "p4 TEXT, p5 TEXT, p6 TEXT, p7 TEXT, p8 TEXT, p9 TEXT, n1 INTEGER, n2 INTEGER, n3 INTEGER, "
             "n4 INTEGER, claim INTEGER, created_day INTEGER, created_user INTEGER, modified_day INTEGER, "
             "modified_user INTEGER)");
        // Also serves to find a card's contacts in their order. With the loops below a contact has
        // nine indexes, so each insert of one updates nine trees besides the table.
        Exec(db_, "CREATE INDEX p0 ON contacts(owner, number)");
        for (int k : {2, 9, 7, 8})
            Exec(db_, "CREATE INDEX p" + std::to_string(k) + " ON contacts(p" + std::to_string(k) + " COLLATE NOCASE)");
        for (int k = 1; k <= 4; ++k)
            Exec(db_, "CREATE INDEX n" + std::to_string(k) + " ON contacts(n" + std::to_string(k) + ")");
        Exec(db_, "CREATE TABLE keywords(id INTEGER PRIMARY KEY, owner INTEGER, keyword TEXT)");
        Exec(db_, "CREATE INDEX k0 ON keywords(owner, keyword COLLATE NOCASE)");
        Exec(db_, "CREATE INDEX k1 ON keywords(keyword COLLATE NOCASE)");
    }
    // Takes every column of a card row, as the engine hands out a whole card.
    void read_row(sqlite3_stmt* s) {
        // Starts at 1 because column 0 is the id. Fetching a column makes SQLite decode it, and
        // the sum kept in sink_ gives the values a use. The sum is unsigned, so it may wrap round.
        for (int k = 1; k <= kCardColumnCount; ++k) {
            if (sqlite3_column_type(s, k) == SQLITE_TEXT) {
                const unsigned char* t = sqlite3_column_text(s, k);
                sink_ += t ? t[0] : 0;
            } else {
                sink_ += static_cast<unsigned>(sqlite3_column_int(s, k));
            }
        }
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt *add_card_, *add_contact_, *add_keyword_, *find_, *walk_, *update_;
    unsigned sink_ = 0;
};

// Has the same phases, marks and checks as RunEngine, so that the figures and the traces can be
// set side by side. Whether the file is created afresh follows from fill.
Figures RunSqlite(const std::string& path, const Work& w, bool fill, bool wal, bool full) {
    Figures f;
    Sqlite q(path, wal, full, fill);
    if (!fill) {
        Mark("add");
        auto t = Clock::now();
        for (int i = w.first; i < w.first + w.count; ++i) q.add(i, w.n);
        f.add = Seconds(t);
        Mark("end");
        return f;
    }
    std::vector<int64_t> ids(static_cast<size_t>(w.n));
    Mark("add");
    auto t = Clock::now();
    for (int i = 0; i < w.n; ++i) ids[static_cast<size_t>(i)] = q.add(i, w.n);
    f.add = Seconds(t);
    Mark("lookup");
    t = Clock::now();
    for (int i : w.lookups)
        if (q.find(Company(i, w.n)) != ids[static_cast<size_t>(i)]) Die("an SQLite lookup missed its card");
    f.lookup = Seconds(t);
    Mark("walk");
    t = Clock::now();
    if (q.walk() != w.n) Die("the SQLite walk missed cards");
    f.walk = Seconds(t);
    Mark("update");
    t = Clock::now();
    for (int i : w.updates) q.update(ids[static_cast<size_t>(i)], i, w.n);
    f.update = Seconds(t);
    Mark("end");
    return f;
}

// --- one worker process ---------------------------------------------------------------

// store_bench --worker <engine> <folder> <cards> <sync cards>
int Worker(const std::string& engine, const std::string& dir, int n, int sync_cards) {
    // Runs one engine and reports on standard output. The cards to add start at n, right after the
    // filled ones, so their names are new.
    Work w = MakeWork(n);
    w.first = n;
    w.count = sync_cards;
    // An engine and its variant with flushes share a path. The filling run must therefore come
    // first, in the same folder and with the same n.
    std::string base = dir + "/BENCH", wal = dir + "/wal.sqlite", rb = dir + "/rollback.sqlite";
    Figures f;
    if (engine == "store") f = RunEngine(base, w, true, false);
    else if (engine == "store-sync") f = RunEngine(base, w, false, true);
    else if (engine == "wal") f = RunSqlite(wal, w, true, true, false);
    else if (engine == "wal-full") f = RunSqlite(wal, w, false, true, true);
    else if (engine == "rollback") f = RunSqlite(rb, w, true, false, false);
    else if (engine == "rollback-full") f = RunSqlite(rb, w, false, false, true);
    else Die("no engine " + engine);
    // RunWorker reads this line back, so the word in front, the order and the number of values
    // must stay the same on both sides.
    std::printf("figures %.9f %.9f %.9f %.9f %ld\n", f.add, f.lookup, f.walk, f.update, PeakKiB());
    return 0;
}

// --- the driver ---------------------------------------------------------------------------

struct Run {
    // What the parent knows of one engine: the times from its worker, its peak memory, and the
    // call counts from a separate run, which stay empty when nothing is counted.
    Figures f;
    long peak_kib = -1;
    std::map<std::string, double> calls;  // system calls per phase
};

std::string Self() {
    char buf[4096];
    // readlink does not terminate what it writes, so the string is built from the length it
    // returns.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) Die("cannot find this program");
    return std::string(buf, static_cast<size_t>(n));
}

// Runs argv, its output into out; the exit status.
int Spawn(const std::vector<std::string>& argv, std::string& out) {
    // The child's standard output goes into the pipe, while its error output stays that of the
    // parent, so the messages from Die are seen. The pipe is read to its end before waitpid: a
    // child that fills the pipe would otherwise wait for a reader for ever.
    int fd[2];
    if (pipe(fd) != 0) Die("no pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fd[1], 1);
    posix_spawn_file_actions_addclose(&fa, fd[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) Die("cannot start " + argv[0]);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must close its copy of the writing end. While that is open, read never reports
    // the end of the output and the loop would hang.
    close(fd[1]);
    char buf[4096];
    ssize_t got;
    while ((got = read(fd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that was ended by a signal has no exit status and gives -1, which callers treat as
    // failed like every other value but 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Run RunWorker(const std::string& engine, const std::string& dir, int n, int sync_cards) {
    std::string out;
    if (Spawn({Self(), "--worker", engine, dir, std::to_string(n), std::to_string(sync_cards)}, out) != 0)
        Die("the " + engine + " process failed");
    Run r;
    std::istringstream in(out.substr(out.find("figures ")));
    std::string word;
    in >> word >> r.f.add >> r.f.lookup >> r.f.walk >> r.f.update >> r.peak_kib;
    return r;
}

bool HaveStrace() {
    std::string out;
    return Spawn({"strace", "-V"}, out) == 0;
}

// Counts the system calls of each phase of a worker run under strace.
std::map<std::string, double> CountCalls(const std::string& engine, const std::string& dir, int n, int sync_cards) {
    // The trace goes to a file of its own, so the worker's output does not mix with it. The file
    // is removed once it has been read.
    std::string trace = dir + "/" + engine + ".trace", out;
    Spawn({"strace", "-f", "-qq", "-o", trace, Self(), "--worker", engine, dir, std::to_string(n), std::to_string(sync_cards)},
          out);
    std::map<std::string, double> calls;
    std::ifstream in(trace);
    std::string line, phase;
    long count = 0;
    while (std::getline(in, line)) {
        // A mark closes the phase before it and opens its own. The name stands between the 13
        // characters of the path prefix and the closing quote. The mark itself is not counted,
        // calls before the first mark are left out, and those after the mark "end" are never
        // stored.
        size_t at = line.find("/bench-phase/");
        if (at != std::string::npos) {
            if (!phase.empty()) calls[phase] = static_cast<double>(count);
            size_t end = line.find('"', at);
            phase = line.substr(at + 13, end - at - 13);
            count = 0;
            continue;
        }
        // Counts one line as one call. Lines with +++ tell of an exit and lines with --- of a
        // signal, and "<... " begins the second half of a call that strace split in two, whose
        // first half has been counted already.
        if (!phase.empty() && line.find("+++") == std::string::npos && line.find("---") == std::string::npos &&
            line.find("<... ") == std::string::npos)
            ++count;
    }
    std::filesystem::remove(trace);
    return calls;
}

double Us(double s, int ops) { return ops ? s * 1e6 / ops : 0; }

// Column a is the store, b the engine its goal is measured against, and c a further one for
// comparison. A ratio below 1 means the store is faster: 8 against 10 gives 0.80, which meets a
// goal of 0.8. A divisor of 0 gives the ratio 0 instead of a division by zero.
void Row(const char* what, double a, double b, double c, double goal) {
    double ra = b > 0 ? a / b : 0, rc = c > 0 ? a / c : 0;
    std::printf("%-24s %10.2f %10.2f %6.2f  %-12s", what, a, b, ra, goal > 0 ? (ra <= goal ? "met" : "missed") : "");
    if (goal > 0) std::printf("(<= %.1f) ", goal);
    else std::printf("         ");
    if (c > 0) std::printf("%10.2f %6.2f", c, rc);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // The program starts itself again for each engine. This test comes before the reading of the
    // card counts, so a worker never takes the path of the driver.
    if (argc >= 6 && std::strcmp(argv[1], "--worker") == 0)
        return Worker(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    int sync_cards = argc > 2 ? std::atoi(argv[2]) : 2000;
    int counted = argc > 3 ? std::atoi(argv[3]) : 5000;
    // atoi gives 0 for text that is no number, so such an argument falls back to the default just
    // as a negative one does.
    if (n <= 0) n = 100000;
    if (sync_cards <= 0) sync_cards = 2000;
    if (counted <= 0) counted = 5000;
    counted = std::min(counted, n);
    // A tenth of the counted cards, but no more than were asked for with flushes and at least one:
    // by default 500, the smaller of 2,000 and 5,000 / 10.
    int counted_sync = std::max(1, std::min(sync_cards, counted / 10));
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time apart. The timed and counted runs have folders of
    // their own, so the smaller databases do not replace the timed ones.
    fs::path dir = fs::temp_directory_path() / ("store_bench." + std::to_string(::getpid()));
    fs::create_directories(dir / "timed");
    fs::create_directories(dir / "counted");
    Work w = MakeWork(n);
    std::printf("store_bench: %d cards (2 contacts, 3 keywords each), then %d more with flushes, in %s\n", n,
                sync_cards, dir.string().c_str());
    std::fflush(stdout);

    // The three filling engines must stand before their variants with flushes, which open the
    // databases left by the first three.
    const char* const engines[] = {"store", "wal", "rollback", "store-sync", "wal-full", "rollback-full"};
    std::map<std::string, Run> runs;
    for (const char* e : engines) {
        // These runs are not traced, as strace slows each system call; the calls are counted in a
        // second set of runs.
        runs[e] = RunWorker(e, (dir / "timed").string(), n, sync_cards);
        std::printf("  %s done\n", e);
        std::fflush(stdout);
    }
    bool counting = HaveStrace();
    if (counting)
        for (const char* e : engines) runs[e].calls = CountCalls(e, (dir / "counted").string(), counted, counted_sync);

    // References into a std::map stay valid when further entries are added, so these can be held
    // to the end.
    const Run &s = runs["store"], &q = runs["wal"], &r = runs["rollback"];
    int lookups = static_cast<int>(w.lookups.size()), updates = static_cast<int>(w.updates.size());
    std::printf("\nmicroseconds per operation   store  SQLite WAL  ratio  goal              SQLite rollback ratio\n");
    Row("adding a card", Us(s.f.add, n), Us(q.f.add, n), Us(r.f.add, n), 1.0);
    Row("lookup by sort field", Us(s.f.lookup, lookups), Us(q.f.lookup, lookups), Us(r.f.lookup, lookups), 0.7);
    Row("walk in sort order", Us(s.f.walk, n), Us(q.f.walk, n), Us(r.f.walk, n), 0.7);
    Row("updating a card", Us(s.f.update, updates), Us(q.f.update, updates), Us(r.f.update, updates), 1.0);
    const Run &ss = runs["store-sync"], &qf = runs["wal-full"], &rf = runs["rollback-full"];
    // Offices share databases on network folders, where SQLite's WAL does
    // not work: with flushes the store is held against its rollback journal.
    std::printf("\nwith flushes (iSyncWrites 1 / synchronous=FULL), %d cards added to the %d\n", sync_cards, n);
    std::printf("microseconds per operation   store  SQLite rollback ratio goal               SQLite WAL ratio\n");
    // The two SQLite columns change places here: the rollback journal is second and has the goal,
    // and WAL is shown beside it.
    Row("adding a card", Us(ss.f.add, sync_cards), Us(rf.f.add, sync_cards), Us(qf.f.add, sync_cards), 0.8);

    if (counting) {
        std::printf("\nsystem calls per operation (%d cards, %d with flushes, under strace)\n", counted, counted_sync);
        std::printf("%-24s %10s %10s %10s\n", "", "store", "SQLite WAL", "rollback");
        // Calls per operation in one phase. A phase missing from the trace gives 0.0, so a zero in
        // this table can also mean that nothing was counted.
        auto per = [](const Run& run, const char* phase, int ops) {
            auto it = run.calls.find(phase);
            return it == run.calls.end() || ops == 0 ? 0.0 : it->second / ops;
        };
        // Made for the smaller number of cards, since its lookups and updates are the ones the
        // traced workers did: with 5,000 cards, 5,000 of each.
        Work c = MakeWork(counted);
        int cl = static_cast<int>(c.lookups.size()), cu = static_cast<int>(c.updates.size());
        std::printf("%-24s %10.1f %10.1f %10.1f\n", "adding a card", per(s, "add", counted), per(q, "add", counted),
                    per(r, "add", counted));
        std::printf("%-24s %10.1f %10.1f %10.1f\n", "lookup by sort field", per(s, "lookup", cl), per(q, "lookup", cl),
                    per(r, "lookup", cl));
        std::printf("%-24s %10.1f %10.1f %10.1f\n", "walk in sort order", per(s, "walk", counted), per(q, "walk", counted),
                    per(r, "walk", counted));
        std::printf("%-24s %10.1f %10.1f %10.1f\n", "updating a card", per(s, "update", cu), per(q, "update", cu),
                    per(r, "update", cu));
        std::printf("%-24s %10.1f %10.1f %10.1f\n", "adding, with flushes", per(ss, "add", counted_sync),
                    per(qf, "add", counted_sync), per(rf, "add", counted_sync));
    } else {
        std::printf("\n(no strace: system calls not counted)\n");
    }
    std::printf("\npeak memory per process (MiB):");
    for (const char* e : engines) std::printf(" %s %.1f", e, runs[e].peak_kib / 1024.0);
    std::printf("\n");
    fs::remove_all(dir);
    return 0;
}
