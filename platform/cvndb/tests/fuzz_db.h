// Fuzzing every file of a database: an input is a list of changes to the
// files of a small database (or of one a writer died in, with its hot
// journal); the engine then opens it and walks, reads and changes it. No
// call may loop, read out of bounds or crash, and no walk may run on for
// more steps than its file has room for records. Shared by the libFuzzer
// target (fuzz_db.cpp) and the seeded test that runs everywhere.
//
// Input: byte 0 picks the database (even: whole, odd: with a hot
// journal); then changes of 8 bytes each and their data:
//   0 file   1 what   2-4 place (scaled to the file's length)   5 length
//   6-7 value
// what % 4: 0 overwrite length bytes with the data that follows, 1 cut
// the file there, 2 put the 16-bit value, scrambled as the file's units
// are, into the unit at that place, 3 the same with a 32-bit link made of
// the value scaled to the file's length.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/journal.h"
#include "platform/cvndb.h"
#include "platform/cvndb/tests/engine_util.h"
#include "store/file.h"
#include "store/header.h"
#include "store/txn.h"

namespace fuzzdb {

// The files of a database by extension, their units and where they begin.
struct FileKind {
    const char* ext;
    size_t first;  // first unit
    size_t unit;   // unit size (0: no units)
    bool notes;    // the notes file's header shape
};
inline constexpr FileKind kFiles[] = {
    {".CVN", 0, 0, false},     {".MDT", 0, 0, false},   {".RDT", 53, 128, false}, {".RIX", 209, 1038, false},
    {".NDT", 40, 270, true},   {".CDT", 53, 128, false}, {".CIX", 209, 1038, false}, {".KDT", 55, 31, false},
    {".KIX", 209, 1038, false}, {".XRM", 64, 40, false}, {".XCM", 64, 40, false},  {".XDT", 53, 128, false},
    {".HDT", 53, 128, false},  {".IDT", 53, 128, false}, {".EIX", 209, 1038, false}, {".JNL", 0, 0, false},
};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

using Files = std::vector<std::vector<uint8_t>>;  // by kFiles

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    store::StoreFile f;
    std::vector<uint8_t> b;
    if (!f.open_shared(path, store::kOpenRead, false)) return b;
    b.resize(static_cast<size_t>(std::max<int64_t>(f.size(), 0)));
    if (!b.empty() && !f.read_at(0, b.data(), b.size())) b.clear();
    return b;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& b) {
    store::StoreFile f;
    if (f.create(path, false) && !b.empty()) f.write_at(0, b.data(), b.size());
}

inline Files ReadAll(const std::string& base) {
    Files out;
    for (const FileKind& k : kFiles) out.push_back(ReadFile(base + k.ext));
    return out;
}

inline void WriteAll(const std::string& base, const Files& files) {
    for (size_t i = 0; i < kFileCount; ++i) WriteFile(base + kFiles[i].ext, files[i]);
    store::os::remove_file(base + ".LCK");
}

// The two databases the inputs change: a whole one, and one whose writer
// died in its commit (the files as the commit left them, and its journal).
struct Seeds {
    Files whole, hot;
};

inline void FillSeed(HDB db) {
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    for (int i = 0; i < 12; ++i) {
        CLEAR_RECORDBUFFER(rec.get());
        PUT_RECORDFIELD(rec.get(), 0, ("Firm " + std::to_string(i)).c_str());
        PUT_RECORDFIELD(rec.get(), 1, std::string(20 + i, 'a').c_str());
        PUT_RECORDFIELD(rec.get(), 30, "further text");
        rec->tag = static_cast<uint16_t>(i % 2);
        rec->created = {700000 + i, 3};
        uint32_t a = ADD_RECORD(db, rec.get(), -1);
        for (int k = 0; k < 2; ++k) {
            CLEAR_CONTACTBUFFER(con.get());
            PUT_CONTACTFIELD(con.get(), 1, ("Name " + std::to_string(i * 2 + k)).c_str());
            PUT_CONTACTFIELD(con.get(), 14, "more");
            con->owner = static_cast<int32_t>(a);
            con->secondary = static_cast<uint16_t>(k);
            con->created = {700001, 3};
            ADD_CONTACT(db, con.get());
        }
        cvndb::KeywordImage kw{};
        kw.owner = static_cast<int32_t>(a);
        std::strcpy(kw.text, i % 3 ? "GOLF" : "WINE");
        ADD_KEYWORD(db, &kw);
        uint8_t ev[cvndb::kHistoryHead + 4] = {};
        std::memcpy(ev + cvndb::HistoryHead::kRecord, &a, 4);
        uint16_t len = 4;
        std::memcpy(ev + cvndb::HistoryHead::kLength, &len, 2);
        ADD_HISTORY(db, ev);
        rec->notepad[0] = static_cast<int32_t>(enginetest::WriteNotepad(db, std::string(300 + i, 'n')));
        WRITE_RECORD(db, a, rec.get());
    }
    uint8_t item[10] = "item";
    WRITE_DBITEM(db, 0, 3, sizeof item, item);
}

inline Seeds MakeSeeds(const std::string& base) {
    Seeds s;
    HDB db = CREATE_DB(base.c_str(), "", "Fuzz", nullptr, 2, 0);
    if (!db) return s;
    FillSeed(db);
    CLOSE_DB(db);
    Files before = ReadAll(base);
    // One more change; its files, and a journal of the bytes it changed
    // as a writer that died after writing them would have left it.
    db = OPEN_DB(base.c_str());
    auto rec = std::make_unique<cvndb::RecordImage>();
    uint32_t first = FIRST_RECORD(db, rec.get());
    PUT_RECORDFIELD(rec.get(), 0, "Changed firm");
    WRITE_RECORD(db, first, rec.get());
    DEL_RECORD(db, NEXT_RECORD(db, rec.get(), first, 1));
    CLOSE_DB(db);
    Files after = ReadAll(base);
    std::vector<journal::TargetSize> targets;
    std::vector<journal::Image> images;
    for (size_t i = 0; i + 1 < kFileCount; ++i) {
        if (before[i] == after[i] || before[i].empty()) continue;
        uint32_t id = store::StoreTxnTargetId(base + kFiles[i].ext);
        targets.push_back({id, before[i].size()});
        images.push_back({id, 0, before[i].data(), before[i].size()});
    }
    struct Mem : journal::File {
        std::vector<uint8_t> d;
        bool read_at(uint64_t off, void* buf, size_t n) override {
            if (off + n > d.size()) return false;
            std::memcpy(buf, d.data() + off, n);
            return true;
        }
        bool write_at(uint64_t off, const void* buf, size_t n) override {
            if (off + n > d.size()) d.resize(off + n);
            std::memcpy(d.data() + off, buf, n);
            return true;
        }
        int64_t size() override { return static_cast<int64_t>(d.size()); }
        bool truncate(uint64_t n) override {
            d.resize(n);
            return true;
        }
        bool sync() override { return true; }
    } j;
    if (!targets.empty()) journal::Stage(j, targets, images, false);
    s.whole = before;
    s.hot = after;
    s.hot[kFileCount - 1] = j.d;
    return s;
}

// Applies the input's changes to files; what follows the database choice.
inline void Change(Files& files, const uint8_t* p, size_t n) {
    while (n >= 8) {
        const FileKind& kind = kFiles[p[0] % kFileCount];
        std::vector<uint8_t>& f = files[p[0] % kFileCount];
        uint32_t place = p[2] | p[3] << 8 | p[4] << 16;
        size_t len = p[5] % 65;
        uint16_t value = static_cast<uint16_t>(p[6] | p[7] << 8);
        int what = p[1] % 4;
        p += 8;
        n -= 8;
        size_t at = f.empty() ? 0 : static_cast<size_t>(place % (f.size() + 1));
        if (what == 0) {
            size_t take = std::min(len, n);
            if (at + take > f.size()) f.resize(at + take);
            std::memcpy(f.data() + at, p, take);
            p += take;
            n -= take;
        } else if (what == 1) {
            f.resize(at);
        } else if (kind.unit && f.size() >= kind.first + kind.unit) {
            // A field inside a unit, as the file's owner would read it.
            size_t units = (f.size() - kind.first) / kind.unit;
            size_t u = kind.first + (place % units) * kind.unit;
            size_t field = (place >> 12) % (kind.unit - 3);
            store::DataKey key = store::StoreDataKey(f.data(), kind.notes ? store::kNoteShape : store::kStoreShape);
            key.apply(f.data() + u, kind.unit, store::kUnscramble);
            if (what == 2) codec::put_u16(f.data(), u + field, value);
            else codec::put_u32(f.data(), u + field, static_cast<uint32_t>(static_cast<uint64_t>(value) * (f.size() + 64) / 65536));
            key.apply(f.data() + u, kind.unit, store::kScramble);
        }
    }
}

// A walk may not take more steps than records fit in the files.
struct Bound {
    size_t limit;
    explicit Bound(const Files& f) {
        size_t bytes = 0;
        for (const auto& b : f) bytes += b.size();
        limit = bytes / 31 + 16;
    }
};

// Follows next from first until it gives 0; more steps than the bound
// allows is a walk that loops.
template <class Next>
void Walk(const Bound& bound, uint32_t first, Next next) {
    size_t steps = 0;
    for (uint32_t at = first; at; at = next(at))
        if (++steps > bound.limit) __builtin_trap();
}

// Opens, walks, reads and changes the database at base.
inline void Exercise(const std::string& base, const Bound& bound) {
    HDB db = OPEN_DB(base.c_str());
    if (!db) return;
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    cvndb::KeywordImage kw{};
    std::vector<uint32_t> cards;
    Walk(bound, FIRST_RECORD(db, rec.get()), [&](uint32_t at) {
        cards.push_back(at);
        return NEXT_RECORD(db, rec.get(), at, 1);
    });
    for (uint32_t a : cards) {
        if (READ_RECORD(db, rec.get(), a, 0) != cvndb::kDbOk) continue;
        Walk(bound, FIRST_RECORDCONTACT(db, con.get(), a), [&](uint32_t) { return NEXT_RECORDCONTACT(db, con.get(), a, 1); });
        Walk(bound, FIRST_RECORDKEYWORD(db, &kw, a), [&](uint32_t) { return NEXT_RECORDKEYWORD(db, &kw, a, 1); });
        uint8_t ev[cvndb::kHistoryHead + cvndb::kHistoryMaxData];
        Walk(bound, FIRST_HISTORY(db, ev, a, sizeof ev), [&](uint32_t) { return NEXT_HISTORY(db, ev, a, sizeof ev, 1); });
        (void)COUNT_HISTORY(db, a);
        for (int32_t head : rec->notepad) {
            if (head == -1) continue;
            uint8_t b[cvndb::kNoteBlock];
            Walk(bound, static_cast<uint32_t>(head), [&](uint32_t at) {
                bool more = READ_NOTEBLOCK(db, b, at) == cvndb::kDbOk && codec::get_u32(b, 4) != 0xFFFFFFFFu;
                return more ? codec::get_u32(b, 4) : 0u;
            });
            (void)SEARCH_NOTEPAD(db, static_cast<uint32_t>(head), "zq");
        }
    }
    Walk(bound, FIND_RECORD(db, rec.get(), "", 0), [&](uint32_t) { return FIND_NEXTRECORD(db, rec.get(), 0, 1); });
    Walk(bound, FIND_RECORD(db, rec.get(), "", 5), [&](uint32_t) { return FIND_NEXTRECORD(db, rec.get(), 5, 0); });
    Walk(bound, FIRST_CONTACT(db, con.get()), [&](uint32_t at) { return NEXT_CONTACT(db, con.get(), at, 1); });
    Walk(bound, FIND_CONTACT(db, con.get(), "", 1), [&](uint32_t) { return FIND_NEXTCONTACT(db, con.get(), 1, 1); });
    Walk(bound, FIRST_KEYWORD(db, &kw), [&](uint32_t at) { return NEXT_KEYWORD(db, &kw, at, 1); });
    size_t n = 0;
    uint8_t item[64];
    (void)READ_DBITEM(db, 3, sizeof item, &n, item);
    // Changes, on whatever holds together.
    CLEAR_RECORDBUFFER(rec.get());
    PUT_RECORDFIELD(rec.get(), 0, "Added");
    uint32_t added = ADD_RECORD(db, rec.get(), -1);
    if (added) {
        CLEAR_CONTACTBUFFER(con.get());
        con->owner = static_cast<int32_t>(added);
        (void)ADD_CONTACT(db, con.get());
        kw.owner = static_cast<int32_t>(added);
        std::strcpy(kw.text, "NEW");
        (void)ADD_KEYWORD(db, &kw);
    }
    if (!cards.empty() && READ_RECORD(db, rec.get(), cards.front(), -1) == cvndb::kDbOk) {
        PUT_RECORDFIELD(rec.get(), 0, "Rewritten");
        (void)WRITE_RECORD(db, cards.front(), rec.get());
    }
    if (cards.size() > 1) (void)DEL_RECORD(db, cards.back());
    (void)WRITE_DBITEM(db, 0, 4, 4, item);
    CLOSE_DB(db);
}

// The fuzzing of one input: the seeds are made once, in a folder of the
// process's own.
inline int FuzzOne(const uint8_t* data, size_t size) {
    static std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("cvndbfuzz-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    static Seeds seeds = MakeSeeds(dir + "/SEED");
    if (size == 0 || seeds.whole.empty()) return 0;
    Files files = data[0] % 2 ? seeds.hot : seeds.whole;
    Change(files, data + 1, size - 1);
    std::string base = dir + "/DB";
    WriteAll(base, files);
    Exercise(base, Bound(files));
    return 0;
}

}  // namespace fuzzdb
