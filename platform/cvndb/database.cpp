// One open database: its extras, record and contact images and record
// locks (formats at the top of platform/cvndb.h).
#include "platform/cvndb/database.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "store/lang.h"

namespace cvndb {

// Turns what the stores keep about a record or contact into the fixed images callers see, and
// back. A read passes through give or give_contact, which builds the image from the store's record
// plus read_extras and leaves its outcome in err. write_extras takes the opposite way, splitting
// extras between a map slot (stamps, action times) and a variable-length record (further slots)
// whose address that slot holds. The delete walks empty out what belongs to a record. Store
// results become engine codes through DbErrorOf, and the lock functions weigh the held table
// against byte locks in the lock file.
std::string BaseOf(const char* path) {
    std::string p = path ? path : "";
    // The test is for more than four characters, so a bare ".CVN" stays whole instead of becoming
    // an empty base. "abc.cvn" gives "abc"; "abc" comes back unchanged.
    if (p.size() > 4) {
        std::string ext = p.substr(p.size() - 4);
        store::StoreAsciiUpper(ext);
        if (ext == ".CVN") p.resize(p.size() - 4);
    }
    return p;
}

// Results are not looked at: a file that cannot be removed does not keep the later ones from being
// tried, and the caller is not told of it.
void RemoveDatabaseFiles(const std::string& base) {
    for (const char* x : kDataFiles) store::os::remove_file(base + x);
    store::os::remove_file(base + kLockFile);
    store::os::remove_file(base + kJournalFile);
}

// The error_code form answers false, without throwing, for a path that cannot be examined; a
// directory is false too.
bool FileExists(const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// The bound keeps a slot without a NUL from being read past its end.
std::string SlotText(const char* s) { return std::string(s, strnlen(s, kSlotSize - 1)); }

void PutSlot(char* s, const std::string& t) {
    // Clearing the whole slot first removes the tail of a longer old text, and the byte the copy
    // never reaches stays as the closing NUL.
    std::memset(s, 0, kSlotSize);
    std::memcpy(s, t.data(), std::min<size_t>(t.size(), kSlotSize - 1));
}

int DbErrorOf(store::Result r) {
    using R = store::Result;
    switch (r.code()) {
    case R::kOk: return kDbOk;
    case R::kNotFound: return kDbNotFound;
    case R::kExists: return kDbBadArgument;
    case R::kClaimed: return kDbHeldByOther;
    case R::kNoMemory: return kDbNoMemory;
    case R::kIo: return kDbIo;
    case R::kBadSignature:
    case R::kBadVersion: return kDbBadFile;
    case R::kBadPassword: return kDbBadPassword;
    case R::kLocked: return kDbLocked;
    case R::kReadOnly: return kDbReadOnly;
    case R::kTooLong: return kDbTooLong;
    case R::kBadArgument: return kDbBadArgument;
    case R::kDamaged: return kDbDamaged;
    }
    // Reached only by a code the switch does not list; it counts as an input/output failure rather
    // than success.
    return kDbIo;
}

}  // namespace cvndb

using namespace cvndb;

CvnDatabase::CvnDatabase() {
    ApplySettings(env);
    env.txn = &txn;
    // Header locks are held for microseconds by readers and for one call
    // by a writer: short waits first, then longer ones, about nine seconds
    // over the ten tries, so that a writer slowed by a loaded machine does
    // not fail a reader.
    env.lock_wait = [](int attempt) {
        // Attempts count from 1, as 0 would shift by a negative amount. The waits are 1, 4, 16,
        // 64, 256 and 1024 ms, then 2000 ms for tries 7 to 10: 9365 ms in all.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 << (2 * attempt - 2), 2000)));
    };
    txn.set_sync(SyncWrites());
    // The callback keeps this object's address, so the database must stay where it was built;
    // copying is deleted for the class.
    txn.set_reset([this] { forget_cached(); });
}

store::Result CvnDatabase::open_journal() {
    store::Result r = txn.open(base, true);
    // The open can fail and still leave a journal open. That case is noted as read-only, and the
    // journal is then only checked, not recovered.
    journal_read_only = r != store::Result::kOk;
    if (!txn.is_open()) return store::Result::kOk;  // none there, none can be made
    return r == store::Result::kOk ? txn.recover() : txn.check();
}

void CvnDatabase::forget_cached() {
    // Any of these may be null, since a database need not have all its files open.
    if (cards) cards->forget();
    if (contacts) contacts->forget();
    if (keywords) keywords->forget();
    if (notes) notes->forget();
    for (auto* f : {&extras, &history, &items})
        if (*f) (*f)->forget();
    if (eix) eix->forget();
}

CvnDbFile::CvnDbFile() { ApplySettings(env); }

CvnDatabase::~CvnDatabase() {
    std::fill(set_password.begin(), set_password.end(), '\0');
    std::memset(hdr.password, 0, sizeof hdr.password);
    std::memset(hdr.restricted, 0, sizeof hdr.restricted);
}

// --- extras -------------------------------------------------------------------

namespace {

using X = ExtrasLayout;

void key4(uint8_t* k, uint32_t v) { codec::put_u32(k, 0, v); }

// A text is empty when its first byte is NUL, but a day number needs all four bytes tested: day
// 256 is stored as 00 01 00 00, so its first byte alone would pass for empty.
bool further_empty(const ExtrasShape& sh, const char (*slot)[kSlotSize]) {
    for (int s = sh.text_from; s < sh.slots; ++s)
        for (int i = 0; i < (s >= sh.date_from ? 4 : 1); ++i)
            if (slot[s][i]) return false;
    return true;
}

bool stamps_empty(const Extras& x) {
    return !(x.created.day || x.created.user || x.modified.day || x.modified.user || x.action[0] || x.action[1] ||
             x.action[2]);
}

}  // namespace

// Leaves further empty unless the map slot names a record of further slots; callers take that as
// "all blank". Without a map or an owner, x keeps the values it came with, so it must arrive
// cleared. After an error, further may be half filled and must not be used.
int CvnDatabase::read_extras(const ExtrasShape& sh, uint32_t owner, Extras& x, std::vector<uint8_t>& further) {
    further.clear();
    ExtrasMap* map = map_of(sh);
    if (!map) return kDbOk;
    ExtrasSlot s;
    // A store result tests true when it is a failure, so this branch is the error path here and in
    // the similar lines below.
    if (store::Result e = map->read(owner, s)) return DbErrorOf(e);
    if (!s.owner) return kDbOk;
    x.created = {s.created[0], s.created[1]};
    x.modified = {s.modified[0], s.modified[1]};
    for (int i = 0; i < 3; ++i) x.action[i] = s.action[i];
    if (!s.texts) return kDbOk;
    if (!extras) return kDbDamaged;
    std::vector<uint8_t> b(X::kMax + 1);
    size_t n = 0;
    if (store::Result e = extras->read(s.texts, b.data(), b.size(), n)) return e == store::Result::kIo ? kDbIo : kDbDamaged;
    const uint8_t* p = b.data();
    // The record repeats its owner's address, so a map slot pointing at another record's texts is
    // found out here.
    if (n < X::kHead || codec::get<X::Owner>(p) != owner) return kDbDamaged;
    further.assign(static_cast<size_t>(sh.slots - sh.text_from) * kSlotSize, 0);
    auto slot = [&](int t) { return reinterpret_cast<char*>(further.data()) + static_cast<size_t>(t - sh.text_from) * kSlotSize; };
    codec::Reader r(p + X::kHead, n - X::kHead);
    for (int t = sh.text_from; t < sh.date_from; ++t) {
        size_t len = strnlen(reinterpret_cast<const char*>(r.here()), r.remaining());
        // A length equal to what remains means no NUL came before the end, and an exhausted record
        // gives 0 >= 0 and is caught as well. The second test keeps room for the NUL in the slot.
        if (len >= r.remaining() || len >= kSlotSize) return kDbDamaged;
        std::memcpy(slot(t), r.here(), len);
        r.skip(len + 1);
    }
    for (int t = sh.date_from; t < sh.slots; ++t) {
        int32_t day = r.i32();
        std::memcpy(slot(t), &day, 4);
    }
    // Day numbers read past the end show up only here, through ok(). Bytes left over are damage
    // too, as the record must match the shape exactly.
    return r.ok() && r.remaining() == 0 ? kDbOk : kDbDamaged;
}

// The further slots are written before the map slot, because a newly added record's address is
// known only then and must go into the slot.
int CvnDatabase::write_extras(const ExtrasShape& sh, uint32_t owner, const Extras& x, const char (*slot)[kSlotSize]) {
    ExtrasMap* map = map_of(sh);
    bool further = !further_empty(sh, slot);
    // Without a map, having nothing to store is a success; only real content is refused.
    if (!map) return stamps_empty(x) && !further ? kDbOk : kDbAbsent;
    ExtrasSlot old;
    if (store::Result e = map->read(owner, old)) return DbErrorOf(e);
    ExtrasSlot s;
    // The old address is carried over so that existing further slots are rewritten rather than
    // added a second time.
    s.texts = old.texts;
    if (further) {
        if (!extras) return kDbAbsent;
        std::vector<uint8_t> b(X::kMax, 0);
        // The rest of the head stays zero: stamps and action times live in the map slot, and
        // read_extras takes them from there.
        codec::put<X::Owner>(b.data(), owner);
        codec::Writer w(b.data() + X::kHead, X::kMax - X::kHead);
        // Blank texts still cost their NUL, which keeps the positions. A contact has 14 texts
        // here, slots 13 to 26; with "ab" in one and the others blank they take 3 + 13 = 16 bytes.
        for (int t = sh.text_from; t < sh.date_from; ++t) {
            std::string text = SlotText(slot[t]);
            w.bytes(text.data(), text.size());
            w.u8(0);
        }
        for (int t = sh.date_from; t < sh.slots; ++t) {
            int32_t day;
            std::memcpy(&day, slot[t], 4);
            w.i32(day);
        }
        if (!w.ok()) return kDbTooLong;
        size_t len = X::kHead + w.pos();
        store::Result e = s.texts ? extras->rewrite(s.texts, b.data(), len) : extras->add(b.data(), len, s.texts);
        if (e) return DbErrorOf(e);
    } else if (s.texts) {
        if (store::Result e = extras->remove(s.texts)) return DbErrorOf(e);
        // Zeroed so that the slot written below does not point at the record just removed.
        s.texts = 0;
    }
    if (stamps_empty(x) && !s.texts) {
        // Nothing to keep: an empty slot stays as it is.
        return old.owner ? DbErrorOf(map->write(owner, ExtrasSlot{})) : kDbOk;
    }
    s.owner = owner;
    s.created[0] = x.created.day;
    s.created[1] = x.created.user;
    s.modified[0] = x.modified.day;
    s.modified[1] = x.modified.user;
    for (int i = 0; i < 3; ++i) s.action[i] = x.action[i];
    return DbErrorOf(map->write(owner, s));
}

int CvnDatabase::drop_extras(const ExtrasShape& sh, uint32_t owner) {
    ExtrasMap* map = map_of(sh);
    if (!map) return kDbOk;
    ExtrasSlot s;
    if (store::Result e = map->read(owner, s)) return DbErrorOf(e);
    // A slot without an owner has nothing to drop, so dropping twice succeeds.
    if (!s.owner) return kDbOk;
    if (s.texts && extras)
        if (store::Result e = extras->remove(s.texts)) return DbErrorOf(e);
    return DbErrorOf(map->write(owner, ExtrasSlot{}));
}

// --- record images --------------------------------------------------------------

namespace {

// A text into a slot of an image cleared before.
void PutCleared(char* slot, const std::string& t) { std::memcpy(slot, t.data(), std::min<size_t>(t.size(), kSlotSize - 1)); }

}  // namespace

// The image is filled only once everything read: a failed read leaves the
// caller's buffer as it was.
int CvnDatabase::to_image(uint32_t addr, const store::StoreCardRecord& r, RecordImage& img) {
    Extras x;
    std::vector<uint8_t> further;
    if (int e = read_extras(kRecordExtras, addr, x, further)) return e;
    // PutCleared writes no NUL and relies on this clearing, which also leaves the further slots
    // blank when there are none.
    std::memset(&img, 0, sizeof img);
    for (int s = 0; s < kStoredRecordSlots; ++s) PutCleared(img.slot[s], r.text[static_cast<size_t>(s)]);
    if (!further.empty()) std::memcpy(img.slot[kRecordExtras.text_from], further.data(), further.size());
    img.tag = r.tag;
    for (int n = 0; n < kNotepads; ++n) img.notepad[n] = static_cast<int32_t>(r.notepads[static_cast<size_t>(n)]);
    img.holder = static_cast<int32_t>(r.claim);
    img.id = static_cast<int32_t>(addr);
    img.address = addr;
    img.created = x.created;
    img.modified = x.modified;
    img.action_last = x.action[0];
    img.action_to_date = x.action[1];
    img.action_total = x.action[2];
    return kDbOk;
}

// Carries only stamps and action times; write_extras takes the further slots as a separate
// argument.
Extras CvnDatabase::extras_of_image(const RecordImage& img) {
    Extras x;
    x.created = img.created;
    x.modified = img.modified;
    x.action[0] = img.action_last;
    x.action[1] = img.action_to_date;
    x.action[2] = img.action_total;
    return x;
}

// The holder and the address in the image are not taken over, so r.claim keeps its value whatever
// the caller put in the image.
void CvnDatabase::from_image(const RecordImage& img, store::StoreCardRecord& r) {
    for (int s = 0; s < kStoredRecordSlots; ++s) r.text[static_cast<size_t>(s)] = SlotText(img.slot[s]);
    r.tag = img.tag;
    for (int n = 0; n < kNotepads; ++n) r.notepads[static_cast<size_t>(n)] = static_cast<uint32_t>(img.notepad[n]);
}

// 0 stands for failure, with the reason in err. Success also sets err, clearing an earlier error.
uint32_t CvnDatabase::give(store::Result found, uint32_t addr, const store::StoreCardRecord& r, RecordImage* buf) {
    if (found) {
        fail(found);
        return 0;
    }
    if (int e = to_image(addr, r, *buf)) {
        fail(e);
        return 0;
    }
    fail(kDbOk);
    return addr;
}

// --- contact images -------------------------------------------------------------

int CvnDatabase::to_contact(uint32_t addr, const store::StoreContactRecord& c, ContactImage& img) {
    using C = store::StoreContactRecord;
    Extras x;
    std::vector<uint8_t> further;
    if (int e = read_extras(kContactExtras, addr, x, further)) return e;
    std::memset(&img, 0, sizeof img);
    for (int s = 0; s < C::kTexts; ++s) PutCleared(img.slot[s], c.text[static_cast<size_t>(s)]);
    // Numbers travel as four raw bytes, not as text, in the slots right after the texts;
    // from_contact copies them back the same way.
    for (int i = 0; i < C::kNumbers; ++i) std::memcpy(img.slot[C::kTexts + i], &c.numbers[static_cast<size_t>(i)], 4);
    if (!further.empty()) std::memcpy(img.slot[kContactExtras.text_from], further.data(), further.size());
    img.owner = static_cast<int32_t>(c.owner);
    img.secondary = c.number;
    img.id = static_cast<int32_t>(addr);
    img.address = addr;
    img.created = x.created;
    img.modified = x.modified;
    return kDbOk;
}

void CvnDatabase::from_contact(const ContactImage& img, store::StoreContactRecord& c) {
    using C = store::StoreContactRecord;
    // Unlike a record's holder, the owner is taken from the image, so a caller's change to it
    // reaches the store record.
    c.owner = static_cast<uint32_t>(img.owner);
    c.number = img.secondary;
    for (int s = 0; s < C::kTexts; ++s) c.text[static_cast<size_t>(s)] = SlotText(img.slot[s]);
    for (int i = 0; i < C::kNumbers; ++i) std::memcpy(&c.numbers[static_cast<size_t>(i)], img.slot[C::kTexts + i], 4);
}

uint32_t CvnDatabase::give_contact(store::Result found, uint32_t addr, const store::StoreContactRecord& c,
                                   ContactImage* buf) {
    if (found) {
        fail(found);
        return 0;
    }
    if (int e = to_contact(addr, c, *buf)) {
        fail(e);
        return 0;
    }
    fail(kDbOk);
    return addr;
}

// --- what goes with a record ------------------------------------------------------

int CvnDatabase::delete_contacts_of(uint32_t record) {
    if (!contacts) return kDbOk;
    uint32_t n = 0;
    // With two contacts the guard starts at 3: two turns delete and the third finds nothing, which
    // is the normal end. Running out of turns means the index and the file disagree, hence damage.
    if (store::Result e = contacts->count(n)) return DbErrorOf(e);
    // Each turn deletes one contact, so the contacts of the file bound the walk.
    for (uint32_t guard = n + 1; guard; --guard) {
        store::StoreContactRecord c;
        uint32_t a = 0;
        store::Result r = contacts->first_of(c, record, a);
        if (r == store::Result::kNotFound) return kDbOk;
        if (r) return DbErrorOf(r);
        if (store::Result e = contacts->remove(a)) return DbErrorOf(e);
        // The extras are keyed by the contact's address, so they can still be found after the
        // contact itself is gone.
        if (int e = drop_extras(kContactExtras, a)) return e;
    }
    return kDbDamaged;
}

int CvnDatabase::delete_history_of(uint32_t record) {
    if (!history || !eix) return kDbOk;
    uint8_t k[4];
    key4(k, record);
    uint32_t n = 0;
    if (store::Result e = history->count(n)) return DbErrorOf(e);
    for (uint32_t guard = n + 1; guard; --guard) {
        store::IdxKey got;
        store::Result r = store::IdxFindKey(*eix, kHistoryIndex, k, 4, got);
        if (r == store::Result::kNotFound) return kDbOk;
        if (r) return DbErrorOf(r);
        // The search may stop at another record's key, so the key is compared before anything is
        // deleted; a different one means this record has no events left.
        if (got.length != 4 || codec::get_u32(got.bytes, 0) != record) return kDbOk;
        if (store::Result e = store::IdxDeleteKey(*eix, kHistoryIndex, k, 4, got.rec)) return DbErrorOf(e);
        // A history walk must not go on from an event that no longer exists.
        if (history_at == got.rec) history_at = 0;
        if (store::Result e = history->remove(got.rec)) return DbErrorOf(e);
    }
    return kDbDamaged;
}

// --- locks ----------------------------------------------------------------------

bool CvnDatabase::hold(uint32_t addr, bool* taken) {
    *taken = false;
    // Already held counts as success with *taken false, which tells the caller that this call has
    // no lock of its own to give back.
    if (held.count(addr)) return true;
    if (!locks.is_open() || !locks.try_lock(addr, 1)) return false;
    *taken = true;
    return true;
}

// Does not consult or change held, so it belongs to a lock that hold reported as taken; dropping a
// record still listed there would leave the table claiming a lock that is gone.
void CvnDatabase::drop(uint32_t addr) { locks.unlock(addr, 1); }

bool CvnDatabase::free_of_others(uint32_t addr) const {
    // This handle's own locks count as free. With the lock file closed, every record not held is
    // answered as not free. No lock is kept, so the answer can be out of date at once; hold is
    // what secures a record.
    return held.count(addr) || (locks.is_open() && locks.lockable(addr, 1));
}
