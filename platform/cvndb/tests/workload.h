// A workload of cards for the crash and concurrency tests: what a writer
// process does to its own cards (all ids begin with its prefix), one
// engine call per step, and the model of what its cards must then hold.
// The writer notes each step in its log before the call ("B <step>") and
// its answer after it ("E <code>"), so that the tests know every call that
// returned and the one a kill interrupted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cvndb.h"

namespace workload {

struct Card {
    int version = 0;  // fields, tag and change stamp follow from it
    std::multiset<std::string> contacts;  // a card may have two contacts of one name
    std::multiset<std::string> keywords;
    std::map<int, std::string> notes;  // notepad -> text
    int history = 0;
    bool operator==(const Card&) const = default;
};
using State = std::map<std::string, Card>;  // by id (the card's text 1)

// One step: what it is and what it works on.
struct Step {
    std::string kind;  // add, update, contact, uncontact, keyword, unkeyword, note, history, delete, blocks
    std::string id;
    std::string arg;
    int n = 0;
    std::string text() const {
        std::ostringstream o;
        o << kind << ' ' << id << ' ' << (arg.empty() ? "-" : arg) << ' ' << n;
        return o.str();
    }
    static bool parse(const std::string& line, Step& s) {
        std::istringstream in(line);
        if (!(in >> s.kind >> s.id >> s.arg >> s.n)) return false;
        if (s.arg == "-") s.arg.clear();
        return true;
    }
};

// The texts of a card at a version: text 1 is the id, the others change
// with the version (text 6, index 1, among them).
inline std::string Field(const std::string& id, int version, int slot) {
    if (slot == 0) return id;
    return "F" + std::to_string(slot) + "v" + std::to_string(version) + "-" + id.substr(0, 6);
}
constexpr int kFieldSlots[] = {0, 1, 2, 5, 6, 7, 8, 13};

inline void FillRecord(const std::string& id, int version, cvndb::RecordImage& r) {
    CLEAR_RECORDBUFFER(&r);
    for (int s : kFieldSlots) PUT_RECORDFIELD(&r, s, Field(id, version, s).c_str());
    r.tag = static_cast<uint16_t>(version % 2);
    r.created = {700000, 5};
    r.modified = {700000 + version, 5};
}

inline std::string NoteText(const std::string& id, int pad, int seed) {
    std::string t;
    for (int i = 0; i < 40 + seed % 500; ++i) t.push_back(static_cast<char>('a' + (i * 7 + seed + pad) % 26));
    return id + ":" + t;
}

// One of the equal elements, as DEL_CONTACT and DEL_KEYWORD remove one.
inline void EraseOne(std::multiset<std::string>& m, const std::string& v) {
    auto it = m.find(v);
    if (it != m.end()) m.erase(it);
}

// What a step changes in the model; a step that failed changes nothing.
inline void Apply(State& st, const Step& s) {
    if (s.kind == "add") {
        st[s.id] = Card{};
    } else if (s.kind == "delete") {
        st.erase(s.id);
    } else if (st.count(s.id)) {
        Card& c = st[s.id];
        if (s.kind == "update") c.version = s.n;
        else if (s.kind == "contact") c.contacts.insert(s.arg);
        else if (s.kind == "uncontact") EraseOne(c.contacts, s.arg);
        else if (s.kind == "keyword") c.keywords.insert(s.arg);
        else if (s.kind == "unkeyword") EraseOne(c.keywords, s.arg);
        else if (s.kind == "note") {
            c.notes[std::stoi(s.arg)] = NoteText(s.id, std::stoi(s.arg), s.n);
            c.version = s.n;
        } else if (s.kind == "history") {
            ++c.history;
        }
    }
}

// --- reading a database back -----------------------------------------------------

// The state of the cards whose ids begin with prefix; problem gets the
// first thing that does not hold together (a field not of its version, a
// broken note chain).
inline State ReadState(HDB db, const std::string& prefix, std::string* problem,
                       std::map<std::string, uint32_t>* addresses = nullptr) {
    State st;
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    auto note = [&](const char* what, const std::string& id) {
        if (problem->empty()) *problem = std::string(what) + " of " + id;
    };
    int guard = 0;
    for (uint32_t a = FIRST_RECORD(db, rec.get()); a && guard < 100000; a = NEXT_RECORD(db, rec.get(), a, 1), ++guard) {
        std::string id(rec->slot[0]);
        if (id.compare(0, prefix.size(), prefix) != 0) continue;
        Card c;
        c.version = rec->modified.day - 700000;
        auto want = std::make_unique<cvndb::RecordImage>();
        FillRecord(id, c.version, *want);
        for (int s : kFieldSlots)
            if (std::strcmp(rec->slot[s], want->slot[s]) != 0) note("a field", id);
        if (rec->tag != want->tag || rec->created.day != want->created.day) note("the tag or stamp", id);
        for (uint32_t ca = FIRST_RECORDCONTACT(db, con.get(), a); ca; ca = NEXT_RECORDCONTACT(db, con.get(), a, 1)) {
            std::string name(con->slot[1]);
            if (std::strcmp(con->slot[2], ("T" + name).c_str()) != 0) note("a contact", id);
            c.contacts.insert(name);
        }
        cvndb::KeywordImage k{};
        for (uint32_t ka = FIRST_RECORDKEYWORD(db, &k, a); ka; ka = NEXT_RECORDKEYWORD(db, &k, a, 1))
            c.keywords.insert(k.text);
        for (int pad = 0; pad < cvndb::kNotepads; ++pad) {
            if (rec->notepad[pad] == -1) continue;
            std::string text;
            uint8_t b[cvndb::kNoteBlock];
            uint32_t at = static_cast<uint32_t>(rec->notepad[pad]);
            for (int blocks = 0; at != 0xFFFFFFFFu; ++blocks) {
                if (blocks > 100 || READ_NOTEBLOCK(db, b, at) != cvndb::kDbOk) {
                    note("a note chain", id);
                    break;
                }
                uint16_t count;
                std::memcpy(&count, b + 8, 2);
                text.append(reinterpret_cast<const char*>(b + 14), count);
                std::memcpy(&at, b + 4, 4);
            }
            c.notes[pad] = text;
        }
        c.history = static_cast<int>(COUNT_HISTORY(db, a));
        if (addresses) (*addresses)[id] = a;
        st[id] = c;
    }
    if (DB_LASTERROR(db) != cvndb::kDbOk && DB_LASTERROR(db) != cvndb::kDbNotFound) note("the walk", "the database");
    return st;
}

// What a card holds, for a message.
inline std::string Describe(const Card& c) {
    std::ostringstream o;
    o << "version " << c.version << ", history " << c.history << ", contacts";
    for (const std::string& n : c.contacts) o << ' ' << n;
    o << ", keywords";
    for (const std::string& k : c.keywords) o << ' ' << k;
    o << ", notes";
    for (const auto& [pad, text] : c.notes) o << ' ' << pad << ':' << text.size();
    return o.str();
}

// The first difference of two states, or "".
inline std::string Difference(const State& a, const State& b) {
    for (const auto& [id, c] : a) {
        auto it = b.find(id);
        if (it == b.end()) return id + " is missing";
        if (!(it->second == c)) return id + " differs: " + Describe(c) + " against " + Describe(it->second);
    }
    for (const auto& [id, c] : b)
        if (!a.count(id)) return id + " is there but should not be";
    return "";
}

// --- the writer's side -------------------------------------------------------------

class Writer {
public:
    Writer(HDB db, std::string prefix, uint32_t seed) : db_(db), prefix_(std::move(prefix)), rng_(seed) {
        std::string problem;
        mine_ = ReadState(db_, prefix_, &problem, &addr_);
        for (const auto& [id, c] : mine_) {
            size_t dash = id.rfind('-');
            next_ = std::max(next_, std::atoi(id.c_str() + dash + 1) + 1);
        }
        rec_ = std::make_unique<cvndb::RecordImage>();
        con_ = std::make_unique<cvndb::ContactImage>();
    }

    // The next step over the writer's own cards.
    Step choose() {
        std::uniform_int_distribution<int> d(0, 99);
        int roll = d(rng_);
        if (mine_.empty() || roll < (mine_.size() > 40 ? 5 : 18)) return {"add", prefix_ + "-" + std::to_string(next_), "", 0};
        auto it = mine_.begin();
        std::advance(it, static_cast<long>(rng_() % mine_.size()));
        const std::string& id = it->first;
        const Card& c = it->second;
        int n = static_cast<int>(rng_() % 1000) + 1;
        if (roll < 34) return {"update", id, "", n};
        if (roll < 48) return {"contact", id, "P" + std::to_string(n) + "x" + id.substr(prefix_.size(), 4), 0};
        if (roll < 54 && !c.contacts.empty()) return {"uncontact", id, *c.contacts.begin(), 0};
        if (roll < 68) return {"keyword", id, "W" + std::to_string(n % 9), 0};
        if (roll < 73 && !c.keywords.empty()) return {"unkeyword", id, *c.keywords.begin(), 0};
        if (roll < 83) return {"note", id, std::to_string(n % 3), n};
        if (roll < 90) return {"history", id, "", n};
        return {"delete", id, "", 0};
    }

    using Log = std::function<void(const std::string&)>;

    // Runs the step, noting each engine call in log; the engine's answer.
    int perform(const Step& s, const Log& log) {
        if (s.kind == "note") return perform_note(s, log);
        return logged(s, log, [&] { return call(s); });
    }

    const State& mine() const { return mine_; }

private:
    template <class F>
    int logged(const Step& s, const Log& log, F f) {
        log("B " + s.text());
        int e = f();
        log("E " + std::to_string(e));
        if (e == cvndb::kDbOk) Apply(mine_, s);
        return e;
    }

    uint32_t contact_of(uint32_t card, const std::string& name) {
        for (uint32_t ca = FIRST_RECORDCONTACT(db_, con_.get(), card); ca; ca = NEXT_RECORDCONTACT(db_, con_.get(), card, 1))
            if (name == con_->slot[1]) return ca;
        return 0;
    }

    int call(const Step& s) {
        if (s.kind == "add") {
            FillRecord(s.id, 0, *rec_);
            uint32_t a = ADD_RECORD(db_, rec_.get(), -1);
            if (!a) return DB_LASTERROR(db_);
            addr_[s.id] = a;
            ++next_;
            return cvndb::kDbOk;
        }
        uint32_t a = addr_[s.id];
        if (s.kind == "update") {
            FillRecord(s.id, s.n, *rec_);
            keep_notes(s.id);
            return WRITE_RECORD(db_, a, rec_.get());
        }
        if (s.kind == "contact") {
            CLEAR_CONTACTBUFFER(con_.get());
            PUT_CONTACTFIELD(con_.get(), 1, s.arg.c_str());
            PUT_CONTACTFIELD(con_.get(), 2, ("T" + s.arg).c_str());
            PUT_CONTACTFIELD(con_.get(), 20, "further");
            con_->owner = static_cast<int32_t>(a);
            con_->secondary = static_cast<uint16_t>(mine_[s.id].contacts.size());
            con_->created = {700001, 5};
            return ADD_CONTACT(db_, con_.get()) ? cvndb::kDbOk : DB_LASTERROR(db_);
        }
        if (s.kind == "uncontact") return DEL_CONTACT(db_, contact_of(a, s.arg));
        if (s.kind == "keyword") {
            cvndb::KeywordImage k{};
            k.owner = static_cast<int32_t>(a);
            std::snprintf(k.text, sizeof k.text, "%s", s.arg.c_str());
            return ADD_KEYWORD(db_, &k) ? cvndb::kDbOk : DB_LASTERROR(db_);
        }
        if (s.kind == "unkeyword") return DEL_KEYWORD(db_, FIND_RECORDKEYWORD(db_, a, s.arg.c_str()));
        if (s.kind == "history") {
            uint8_t ev[cvndb::kHistoryHead + 8] = {};
            std::memcpy(ev + cvndb::HistoryHead::kRecord, &a, 4);
            uint16_t len = 8;
            std::memcpy(ev + cvndb::HistoryHead::kLength, &len, 2);
            std::memcpy(ev + cvndb::kHistoryHead, "history!", 8);
            return ADD_HISTORY(db_, ev);
        }
        if (s.kind == "delete") return DEL_RECORD(db_, a);
        return cvndb::kDbBadArgument;
    }

    // The notepad heads the card has now go back with a rewrite.
    void keep_notes(const std::string& id) {
        auto now = std::make_unique<cvndb::RecordImage>();
        if (READ_RECORD(db_, now.get(), addr_[id], -1) == cvndb::kDbOk)
            std::memcpy(rec_->notepad, now->notepad, sizeof now->notepad);
    }

    // A notepad: its blocks (calls of their own, which change no card),
    // then the card with its new head, then the old chain freed.
    int perform_note(const Step& s, const Log& log) {
        std::string text = NoteText(s.id, std::stoi(s.arg), s.n);
        size_t blocks = (text.size() + 255) / 256;
        std::vector<uint32_t> at;
        const Step side{"blocks", s.id, "", 0};
        for (size_t i = 0; i < blocks; ++i) {
            uint32_t b = 0;
            if (int e = logged(side, log, [&] { return (b = ADD_NOTEBLOCK(db_)) ? cvndb::kDbOk : DB_LASTERROR(db_); }))
                return e;
            at.push_back(b);
        }
        for (size_t i = 0; i < blocks; ++i) {
            uint8_t blk[cvndb::kNoteBlock] = {};
            uint32_t next = i + 1 < blocks ? at[i + 1] : 0xFFFFFFFFu;
            std::memcpy(blk, &addr_[s.id], 4);
            std::memcpy(blk + 4, &next, 4);
            uint16_t count = static_cast<uint16_t>(std::min<size_t>(256, text.size() - i * 256));
            std::memcpy(blk + 8, &count, 2);
            std::memcpy(blk + 14, text.data() + i * 256, count);
            if (int e = logged(side, log, [&] { return WRITE_NOTEBLOCK(db_, blk, at[i]); })) return e;
        }
        FillRecord(s.id, s.n, *rec_);
        keep_notes(s.id);
        int pad = std::stoi(s.arg);
        int32_t old = rec_->notepad[pad];
        rec_->notepad[pad] = static_cast<int32_t>(at[0]);
        if (int e = logged(s, log, [&] { return WRITE_RECORD(db_, addr_[s.id], rec_.get()); })) return e;
        if (old != -1) logged(side, log, [&] { return DEL_NOTEBLOCK(db_, static_cast<uint32_t>(old)); });
        return cvndb::kDbOk;
    }

    HDB db_;
    std::string prefix_;
    std::mt19937 rng_;
    State mine_;
    std::map<std::string, uint32_t> addr_;
    int next_ = 0;
    std::unique_ptr<cvndb::RecordImage> rec_;
    std::unique_ptr<cvndb::ContactImage> con_;
};

// --- a writer's log --------------------------------------------------------------

// What a log tells: the model after every step that returned, and the
// step a kill interrupted (kind empty when none).
struct LogReading {
    State done;
    Step open;
    int steps = 0;
    bool ready = false;
};

inline LogReading ReadLog(const std::string& text, State start) {
    LogReading r;
    r.done = std::move(start);
    std::istringstream in(text);
    std::string line;
    Step pending;
    bool have = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "R") r.ready = true;
        if (line.size() > 2 && line[0] == 'B') {
            have = Step::parse(line.substr(2), pending);
        } else if (line.size() > 2 && line[0] == 'E' && have) {
            if (std::atoi(line.c_str() + 2) == cvndb::kDbOk) Apply(r.done, pending);
            ++r.steps;
            have = false;
        }
    }
    if (have) r.open = pending;
    return r;
}

}  // namespace workload
