// A check of a whole database below the engine, for the crash and
// concurrency tests: every index verifies; every record, contact, keyword
// and history event has its keys in every index that should hold them and
// no index holds more; no block, slot or page is both in use and free, and
// none is in use twice. The engine must not have the database open.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cvndb/tests/engine_util.h"
#include "store/contacts.h"
#include "store/fixfile.h"
#include "store/header.h"
#include "store/index.h"
#include "store/keywords.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/storebase.h"
#include "store/varfile.h"

namespace integrity {

// A store file read whole, its units unscrambled on request.
struct RawFile {
    // The file as it lies on disk. Header fields are read from here directly, while blocks and
    // pages go through unit().
    std::vector<uint8_t> bytes;
    // Derived from the file's own header. It keeps its default value when the file is too short to
    // hold one, so callers check the size before they read units.
    store::DataKey key;
    RawFile(const std::string& path, store::HeaderShape shape) : bytes(enginetest::read_all(path)) {
        if (bytes.size() >= shape.size()) key = store::StoreDataKey(bytes.data(), shape);
    }
    // Unscrambles a copy in out, which must have room for n bytes; the file image stays as it was.
    // Returns false and leaves out alone when the unit would run past the end.
    bool unit(uint64_t at, size_t n, uint8_t* out) const {
        // The address is 64 bits wide, so adding a unit size to a 32-bit file address cannot wrap
        // round to a small number.
        if (at + n > bytes.size()) return false;
        std::memcpy(out, bytes.data() + at, n);
        key.apply(out, n, store::kUnscramble);
        return true;
    }
};

// Works in two stages. The stores are first walked through their own classes and compared with
// their indexes; then the raw files are walked unit by unit to account for blocks, slots and
// pages. Problems and note heads are not reset between runs, so use a new object for each check.
class Checker {
public:
    // The path of the database without an extension; the passes append their own, such as ".RDT".
    explicit Checker(std::string base) : base_(std::move(base)) {}

    // "" when all holds, else what does not. flags: the card indexes 5-16
    // that the database keeps (bit k for index 5 + k).
    std::string run(uint16_t flags) {
        flags_ = flags;
        // The passes below use the opened stores through their pointers, so a failed open has to
        // end the run here.
        if (!open()) return problem_;
        // Must run before note_blocks(), which starts from the notepad heads collected here. The
        // four store passes must also precede index_pages(), which relies on the indexes having
        // been verified.
        cards();
        contacts();
        keywords();
        history();
        for (const char* x : {".RDT", ".CDT", ".XDT", ".HDT", ".IDT"}) var_blocks(x);
        fix_slots();
        note_blocks();
        for (const char* x : {".RIX", ".CIX", ".KIX", ".EIX"}) index_pages(x);
        return problem_;
    }

private:
    // Keeps the first problem, since later ones are often its consequences. The walks of the raw
    // files also stop as soon as one is recorded.
    void fail(const std::string& what) {
        if (problem_.empty()) problem_ = what;
    }

    // A nonzero result means failure, and the else chain stops at the first store that does not
    // open.
    bool open() {
        const std::string& key = env_.builtin_key;
        if (store::CardStore::open(env_, base_, key, cards_)) fail("the card store does not open");
        else if (store::ContactStore::open(env_, base_, key, contacts_)) fail("the contact store does not open");
        else if (store::KeywordStore::open(env_, base_, key, keywords_)) fail("the keyword store does not open");
        else if (store::IdxOpen(env_, base_ + ".EIX", key, eix_)) fail("the engine's index does not open");
        else if (store::RecVarOpen(env_, base_ + ".HDT", key, hdt_)) fail("the history does not open");
        return problem_.empty();
    }

    // Every index verifies; its keys are counted.
    size_t verified(store::IdxHandle& h, int index, const char* what) {
        // Starts at 0, so the callers compare a defined number whatever IdxVerify reports.
        size_t keys = 0;
        if (store::IdxVerify(h, index, keys)) fail(std::string(what) + " index " + std::to_string(index) + " does not verify");
        return keys;
    }

    // Looks for the key together with the record's address. Two cards with the same text therefore
    // each need an entry of their own.
    void has(store::IdxHandle& h, const store::StoreKey& k, uint32_t rec, const char* what) {
        if (store::IdxFindEntry(h, k.index, k.bytes, k.length, rec))
            fail(std::string(what) + " " + std::to_string(rec) + " lacks its key in index " + std::to_string(k.index));
    }

    void cards() {
        // The number of keys each index should hold. With every expected key found and the totals
        // equal, there is no room for extra entries; an optional index that is not kept must hold
        // 0.
        std::vector<size_t> want(store::kCardIndexes, 0);
        store::StoreCardRecord r;
        uint32_t a = 0;
        size_t n = 0;
        // The walk ends at the first nonzero result. The limit of a million ends it too if the
        // list runs in a loop.
        for (store::Result e = cards_->first_in_list(r, a); !e && n < 1000000; e = cards_->next_in_list(r, a, true, a), ++n) {
            for (int i = 0; i < store::kCardTextIndexes; ++i) {
                // Optional indexes start at kCardOptionalFirst, which is bit 0. With flags 0x0801,
                // bits 0 and 11 are set, so indexes 5 and 16 are checked and 6 to 15 are skipped.
                if (i >= store::kCardOptionalFirst && !((flags_ >> (i - store::kCardOptionalFirst)) & 1)) continue;
                has(cards_->index(), store::StoreTextKey(i, r.text[store::kCardIndexText[static_cast<size_t>(i)]]), a, "card");
                ++want[static_cast<size_t>(i)];
            }
            // The tag index holds tagged cards alone, with the card's own address as the key, so
            // its expected total can be below the number of cards.
            if (r.tag) {
                has(cards_->index(), store::StoreIntKey(store::kCardTagIndex, static_cast<int32_t>(a)), a, "card");
                ++want[store::kCardTagIndex];
            }
            // A head of kNoteNone means the notepad is empty. The others are kept as starting
            // points for the walk of .NDT.
            for (uint32_t head : r.notepads)
                if (head != store::kNoteNone) note_heads_.push_back(head);
        }
        for (int i = 0; i < store::kCardIndexes; ++i)
            if (verified(cards_->index(), i, "card") != want[static_cast<size_t>(i)])
                fail("card index " + std::to_string(i) + " holds other keys than its cards'");
    }

    void contacts() {
        size_t n = 0;
        store::StoreContactRecord c;
        uint32_t a = 0;
        for (store::Result e = contacts_->first_in_list(c, a); !e && n < 1000000; e = contacts_->next_in_list(c, a, true, a)) {
            ++n;
            store::StoreKey k;
            // Index 0 combines the owner and the contact's number in one key of fixed size, so it
            // is built by hand here.
            k.index = 0;
            store::StoreContactOwnerKey(c.owner, c.number, k.bytes);
            k.length = store::kContactOwnerKeySize;
            has(contacts_->index(), k, a, "contact");
            // Text indexes 1 to 4 map to entries 0 to 3 of kContactIndexText, hence the i - 1.
            for (int i = 1; i <= 4; ++i)
                has(contacts_->index(), store::StoreTextKey(i, c.text[store::kContactIndexText[static_cast<size_t>(i - 1)]]), a,
                    "contact");
            // The remaining indexes hold numbers: index 5 takes numbers[0], index 6 takes
            // numbers[1], and so on.
            for (int i = 5; i < store::kContactIndexes; ++i)
                has(contacts_->index(), store::StoreIntKey(i, c.numbers[static_cast<size_t>(i - 5)]), a, "contact");
        }
        // No contact index is optional, so each must hold exactly one key per contact, unlike
        // those of the cards.
        for (int i = 0; i < store::kContactIndexes; ++i)
            if (verified(contacts_->index(), i, "contact") != n) fail("contact index " + std::to_string(i) + " holds other keys");
    }

    void keywords() {
        size_t n = 0;
        store::StoreKeywordRecord k;
        uint32_t s = 0;
        for (store::Result e = keywords_->first_in_list(k, s); !e && n < 1000000; e = keywords_->next_in_list(k, s, true, s)) {
            ++n;
            uint8_t packed[store::StoreKeywordLayout::kSize];
            (void)store::StoreKeywordPack(k, packed);
            store::StoreKey key;
            key.index = 0;
            // The key of index 0 is the whole packed record, while index 1 holds the keyword text
            // alone.
            std::memcpy(key.bytes, packed, sizeof packed);
            key.length = static_cast<int>(sizeof packed);
            has(keywords_->index(), key, s, "keyword");
            has(keywords_->index(), store::StoreTextKey(1, k.keyword), s, "keyword");
        }
        for (int i = 0; i < 2; ++i)
            if (verified(keywords_->index(), i, "keyword") != n) fail("keyword index " + std::to_string(i) + " holds other keys");
    }

    void history() {
        size_t n = 0;
        // One byte longer than the head and the largest data together.
        std::vector<uint8_t> ev(cvndb::kHistoryHead + cvndb::kHistoryMaxData + 1);
        uint32_t a = 0;
        for (store::Result e = hdt_->first(a); !e && n < 1000000; e = hdt_->next(a, a)) {
            // Counted before it is read, so an event that does not read still takes part in the
            // comparison with the index.
            ++n;
            size_t got = 0;
            // An event shorter than its head has no dependable record number to build a key from.
            if (hdt_->read(a, ev.data(), ev.size(), got) || got < cvndb::kHistoryHead) {
                fail("a history event does not read");
                continue;
            }
            // The key is the number of the record the event belongs to, while the entry points at
            // the event. Several events of one record share a key and differ in address.
            has(*eix_, store::StoreIntKey(0, static_cast<int32_t>(codec::get_u32(ev.data(), cvndb::HistoryHead::kRecord))), a,
                "event");
        }
        if (verified(*eix_, 0, "history") != n) fail("the history index holds other keys");
    }

    // A unit in use or free, once: on the grid, inside the file, not seen.
    bool take(std::set<uint64_t>& seen, uint64_t a, uint64_t first, uint64_t size, uint64_t file, const std::string& what) {
        // The lower bound is tested first, so the subtraction cannot wrap. With first 100, size 50
        // and a file of 250 bytes, 150 passes, 160 is off the grid, and 250 fails because its unit
        // would end at 300.
        if (a < first || (a - first) % size || a + size > file) {
            fail(what + " names " + std::to_string(a) + ", off its file's grid");
            return false;
        }
        // A second visit also happens when a chain runs in a loop, so this check is what ends the
        // raw walks on a damaged file.
        if (!seen.insert(a).second) {
            fail(what + ": " + std::to_string(a) + " is both in use and free, or in use twice");
            return false;
        }
        return true;
    }

    void var_blocks(const char* ext) {
        using H = store::RecVarFileHeader;
        using B = store::RecVarBlockLayout;
        // Read again from disk, apart from the store classes, so the chains are judged by the
        // bytes of the file.
        RawFile f(base_ + ext, store::kStoreShape);
        if (f.bytes.size() < H::kSize) return fail(std::string(ext) + " is cut");
        std::set<uint64_t> seen;
        const uint64_t file = f.bytes.size();
        uint8_t b[B::kSize];
        std::string what = std::string(ext) + " block";
        // Two levels of chain: the outer loop goes from record to record, the inner one through
        // the blocks of a record. Address 0 ends either.
        for (uint32_t rec = codec::get<H::First>(f.bytes.data()); rec && problem_.empty();) {
            uint32_t next_rec = 0;
            for (uint32_t at = rec; at && problem_.empty();) {
                // The address is checked before the block is read, and the links are used only
                // after both steps succeed.
                if (!take(seen, at, H::kSize, B::kSize, file, what) || !f.unit(at, B::kSize, b)) return;
                // The link to the next record is taken from a record's first block, so it has to
                // be saved before the buffer is reused for the blocks that follow.
                if (at == rec) next_rec = codec::get<B::NextRecord>(b);
                at = codec::get<B::NextBlock>(b);
            }
            rec = next_rec;
        }
        // Shares the set with the blocks in use, so a block on both lists is caught. A free block
        // keeps its link in its first four bytes.
        for (uint32_t at = codec::get<H::FreeHead>(f.bytes.data()); at && problem_.empty();) {
            if (!take(seen, at, H::kSize, B::kSize, file, what + " (free)") || !f.unit(at, B::kSize, b)) return;
            at = codec::get_u32(b, 0);
        }
    }

    void fix_slots() {
        using H = store::RecFixFileHeader;
        using S = store::RecFixSlotLayout;
        // Slot heads and links are read straight from these bytes, with no unscrambling, so
        // RawFile is not needed.
        std::vector<uint8_t> f = enginetest::read_all(base_ + ".KDT");
        if (f.size() < H::kSize) return fail(".KDT is cut");
        // The slot size is not fixed: it is the slot head plus the record length given in the
        // file's header.
        const uint64_t size = S::kHead + codec::get<H::RecordLength>(f.data());
        std::set<uint64_t> seen;
        // The step expression reads the slot at the current address, which take() has by then
        // shown to lie inside the file.
        for (uint32_t at = codec::get<H::First>(f.data()); at && problem_.empty(); at = codec::get<S::Next>(f.data() + at)) {
            if (!take(seen, at, H::kSize, size, f.size(), ".KDT slot")) return;
            // The mark in the slot must agree with the chain it is on: clear on the list of
            // records, set on the free list.
            if (codec::get<S::Deleted>(f.data() + at)) fail(".KDT lists a deleted slot");
        }
        for (uint32_t at = codec::get<H::FreeHead>(f.data()); at && problem_.empty(); at = codec::get<S::Next>(f.data() + at)) {
            if (!take(seen, at, H::kSize, size, f.size(), ".KDT slot (free)")) return;
            if (!codec::get<S::Deleted>(f.data() + at)) fail(".KDT has a free slot in use");
        }
    }

    void note_blocks() {
        using H = store::NoteFileHeader;
        RawFile f(base_ + ".NDT", store::kNoteShape);
        if (f.bytes.size() < H::kSize) return fail(".NDT is cut");
        std::set<uint64_t> seen;
        uint8_t b[store::kNoteBlockSize];
        // One walk serves the notepads and the free list alike. Its end is kNoteNone, not 0 as in
        // the other files.
        auto walk = [&](uint32_t at, const std::string& what) {
            while (at != store::kNoteNone && problem_.empty()) {
                if (!take(seen, at, H::kSize, store::kNoteBlockSize, f.bytes.size(), what) ||
                    !f.unit(at, store::kNoteBlockSize, b))
                    return;
                at = codec::get_u32(b, 4);
            }
        };
        // Two notepads that lead to the same block are caught here, since all walks share one set.
        for (uint32_t head : note_heads_) walk(head, ".NDT block");
        // The head of the free list is stored in two halves: low 0x2345 and high 0x0001 give
        // 0x00012345. The shift binds tighter than the or, so no brackets are needed.
        walk(codec::get<H::FreeLow>(f.bytes.data()) | codec::get<H::FreeHigh>(f.bytes.data()) << 16, ".NDT block (free)");
    }

    void index_pages(const char* ext) {
        using H = store::IdxFileHeader;
        using P = store::IdxPageLayout;
        RawFile f(base_ + ext, store::kStoreShape);
        if (f.bytes.size() < H::kSize) return fail(std::string(ext) + " is cut");
        std::set<uint64_t> seen;
        std::string what = std::string(ext) + " page";
        uint8_t p[P::kSize];
        // The version in the file's header decides the entry layout: a head of 10 bytes with the
        // child's address at offset 6, or one of 6 bytes with it at offset 0.
        bool new_layout = store::StoreHeaderVersion(f.bytes.data(), store::kStoreShape) == store::kIdxVersion;
        int count = static_cast<int>(codec::get<H::Count>(f.bytes.data()));
        for (int i = 0; i < count && problem_.empty(); ++i) {
            // Each index is a tree with its own root, four bytes apart in the header. The vector
            // is a stack of pages still to visit, which avoids recursion.
            std::vector<uint32_t> todo{codec::get_u32(f.bytes.data(), H::Roots::offset + 4 * static_cast<size_t>(i))};
            while (!todo.empty() && problem_.empty()) {
                uint32_t at = todo.back();
                todo.pop_back();
                if (!take(seen, at, H::kSize, P::kSize, f.bytes.size(), what) || !f.unit(at, P::kSize, p)) return;
                // A leaf has no child pages, but take() has already entered it as in use.
                if (codec::get<P::Leaf>(p)) continue;
                // Children of an internal page, from its entries (verified
                // above, so their layout holds).
                size_t used = codec::get<P::Used>(p), head = new_layout ? 10 : 6;
                for (size_t off = 0; off + head <= used;) {
                    const uint8_t* e = p + P::Area::offset + off;
                    // The key length is at offset 4 in both layouts. A negative or zero length
                    // means that no key bytes follow the head.
                    int16_t k = codec::get_i16(e, 4);
                    todo.push_back(codec::get_u32(e, new_layout ? 6 : 0));
                    // With a key of 5 bytes the step is 15 in the new layout and 11 in the other;
                    // with length -1 it is the head alone.
                    off += head + (k > 0 ? static_cast<size_t>(k) : 0);
                }
            }
        }
        // Runs after all the trees, so a free page that some tree still uses is already in the
        // set.
        for (uint32_t at = codec::get<H::FreeHead>(f.bytes.data()); at && problem_.empty();) {
            if (!take(seen, at, H::kSize, P::kSize, f.bytes.size(), what + " (free)") || !f.unit(at, P::kSize, p)) return;
            at = codec::get_u32(p, 0);
        }
    }

    std::string base_;
    uint16_t flags_ = 0;
    // Declared before the stores that are opened with it. Members are destroyed in reverse order,
    // so it outlives them.
    store::StoreEnv env_;
    std::unique_ptr<store::CardStore> cards_;
    std::unique_ptr<store::ContactStore> contacts_;
    std::unique_ptr<store::KeywordStore> keywords_;
    std::unique_ptr<store::IdxHandle> eix_;
    std::unique_ptr<store::RecVarFile> hdt_;
    // Filled by cards() and read by note_blocks().
    std::vector<uint32_t> note_heads_;
    // Empty as long as no check has failed; run() returns it as its result.
    std::string problem_;
};

// The optional card indexes the database keeps, from its header.
inline uint16_t CardIndexFlags(HDB db) {
    // Needs an open database, while Checker needs it closed: fetch the flags first, close the
    // database, then run the check.
    const cvndb::DbHeader* h = LOCK_DBHEADER(db);
    uint16_t flags = 0;
    // Fields 25 to 36 become bits 0 to 11, the same bits that stand for card indexes 5 to 16. An
    // indexed field 36 sets bit 11, which is index 16. Without a header the result is 0.
    for (int f = 25; f <= 36; ++f)
        if (h && (h->config.fields[f].options & cvndb::kFieldIndexed)) flags = static_cast<uint16_t>(flags | 1u << (f - 25));
    return flags;
}

}  // namespace integrity
