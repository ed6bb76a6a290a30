// One open database: its extras, record and contact images and record
// locks (formats at the top of platform/cvndb.h).
#include "platform/cvndb/database.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "store/lang.h"

namespace cvndb {

std::string BaseOf(const char* path) {
    std::string p = path ? path : "";
    if (p.size() > 4) {
        std::string ext = p.substr(p.size() - 4);
        store::StoreAsciiUpper(ext);
        if (ext == ".CVN") p.resize(p.size() - 4);
    }
    return p;
}

bool FileExists(const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

std::string SlotText(const char* s) { return std::string(s, strnlen(s, kSlotSize - 1)); }

void PutSlot(char* s, const std::string& t) {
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
    return kDbIo;
}

}  // namespace cvndb

using namespace cvndb;

CvnDatabase::CvnDatabase() { ApplySettings(env); }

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

bool extras_empty(const ExtrasShape& sh, const Extras& x, const char (*slot)[kSlotSize]) {
    if (x.created.day || x.created.user || x.modified.day || x.modified.user) return false;
    if (x.action[0] || x.action[1] || x.action[2]) return false;
    for (int s = sh.text_from; s < sh.slots; ++s)
        for (int i = 0; i < (s >= sh.date_from ? 4 : 1); ++i)
            if (slot[s][i]) return false;
    return true;
}

}  // namespace

uint32_t CvnDatabase::extras_of(const ExtrasShape& sh, uint32_t owner) {
    if (!eix) return 0;
    uint8_t k[4];
    key4(k, owner);
    store::IdxKey got;
    if (store::IdxFindKey(*eix, sh.index, k, 4, got)) return 0;
    if (got.length != 4 || codec::get_u32(got.bytes, 0) != owner) return 0;
    return got.rec;
}

int CvnDatabase::read_extras(const ExtrasShape& sh, uint32_t owner, Extras& x, char (*slot)[kSlotSize]) {
    uint32_t at = extras_of(sh, owner);
    if (!at) return kDbOk;
    std::vector<uint8_t> b(X::kMax + 1);
    size_t n = 0;
    if (store::Result e = extras->read(at, b.data(), b.size(), n)) return e == store::Result::kIo ? kDbIo : kDbDamaged;
    const uint8_t* p = b.data();
    if (n < X::kHead || codec::get<X::Owner>(p) != owner) return kDbDamaged;
    x.created = {static_cast<int32_t>(codec::get<X::CreatedDay>(p)), static_cast<int32_t>(codec::get<X::CreatedUser>(p))};
    x.modified = {static_cast<int32_t>(codec::get<X::ModifiedDay>(p)),
                  static_cast<int32_t>(codec::get<X::ModifiedUser>(p))};
    x.action[0] = static_cast<int32_t>(codec::get<X::ActionLast>(p));
    x.action[1] = static_cast<int32_t>(codec::get<X::ActionToDate>(p));
    x.action[2] = static_cast<int32_t>(codec::get<X::ActionTotal>(p));
    codec::Reader r(p + X::kHead, n - X::kHead);
    for (int s = sh.text_from; s < sh.date_from; ++s) {
        size_t len = strnlen(reinterpret_cast<const char*>(r.here()), r.remaining());
        if (len >= r.remaining() || len >= kSlotSize) return kDbDamaged;
        PutSlot(slot[s], std::string(reinterpret_cast<const char*>(r.here()), len));
        r.skip(len + 1);
    }
    for (int s = sh.date_from; s < sh.slots; ++s) {
        int32_t day = r.i32();
        std::memset(slot[s], 0, kSlotSize);
        std::memcpy(slot[s], &day, 4);
    }
    return r.ok() && r.remaining() == 0 ? kDbOk : kDbDamaged;
}

int CvnDatabase::write_extras(const ExtrasShape& sh, uint32_t owner, const Extras& x, const char (*slot)[kSlotSize]) {
    uint32_t at = extras_of(sh, owner);
    if (!at && extras_empty(sh, x, slot)) return kDbOk;
    if (!extras || !eix) return kDbAbsent;
    std::vector<uint8_t> b(X::kMax, 0);
    uint8_t* p = b.data();
    codec::put<X::Owner>(p, owner);
    codec::put<X::CreatedDay>(p, static_cast<uint32_t>(x.created.day));
    codec::put<X::CreatedUser>(p, static_cast<uint32_t>(x.created.user));
    codec::put<X::ModifiedDay>(p, static_cast<uint32_t>(x.modified.day));
    codec::put<X::ModifiedUser>(p, static_cast<uint32_t>(x.modified.user));
    codec::put<X::ActionLast>(p, static_cast<uint32_t>(x.action[0]));
    codec::put<X::ActionToDate>(p, static_cast<uint32_t>(x.action[1]));
    codec::put<X::ActionTotal>(p, static_cast<uint32_t>(x.action[2]));
    codec::Writer w(p + X::kHead, X::kMax - X::kHead);
    for (int s = sh.text_from; s < sh.date_from; ++s) {
        std::string t = SlotText(slot[s]);
        w.bytes(t.data(), t.size());
        w.u8(0);
    }
    for (int s = sh.date_from; s < sh.slots; ++s) {
        int32_t day;
        std::memcpy(&day, slot[s], 4);
        w.i32(day);
    }
    if (!w.ok()) return kDbTooLong;
    size_t len = X::kHead + w.pos();
    if (at) return DbErrorOf(extras->rewrite(at, p, len));
    uint32_t a = 0;
    if (store::Result e = extras->add(p, len, a)) return DbErrorOf(e);
    uint8_t k[4];
    key4(k, owner);
    if (store::Result e = store::IdxInsertKey(*eix, sh.index, k, 4, a, false)) {
        (void)extras->remove(a);
        return DbErrorOf(e);
    }
    return kDbOk;
}

int CvnDatabase::drop_extras(const ExtrasShape& sh, uint32_t owner) {
    uint32_t at = extras_of(sh, owner);
    if (!at) return kDbOk;
    uint8_t k[4];
    key4(k, owner);
    if (store::Result e = store::IdxDeleteKey(*eix, sh.index, k, 4, at)) return DbErrorOf(e);
    return DbErrorOf(extras->remove(at));
}

// --- record images --------------------------------------------------------------

int CvnDatabase::to_image(uint32_t addr, const store::StoreCardRecord& r, RecordImage& img) {
    auto out = std::make_unique<RecordImage>();
    std::memset(out.get(), 0, sizeof *out);
    for (int s = 0; s < kStoredRecordSlots; ++s) PutSlot(out->slot[s], r.text[static_cast<size_t>(s)]);
    out->tag = r.tag;
    for (int n = 0; n < kNotepads; ++n) out->notepad[n] = static_cast<int32_t>(r.notepads[static_cast<size_t>(n)]);
    out->holder = static_cast<int32_t>(r.claim);
    out->id = static_cast<int32_t>(addr);
    out->address = addr;
    Extras x;
    if (int e = read_extras(kRecordExtras, addr, x, out->slot)) return e;
    out->created = x.created;
    out->modified = x.modified;
    out->action_last = x.action[0];
    out->action_to_date = x.action[1];
    out->action_total = x.action[2];
    img = *out;
    return kDbOk;
}

Extras CvnDatabase::extras_of_image(const RecordImage& img) {
    Extras x;
    x.created = img.created;
    x.modified = img.modified;
    x.action[0] = img.action_last;
    x.action[1] = img.action_to_date;
    x.action[2] = img.action_total;
    return x;
}

void CvnDatabase::from_image(const RecordImage& img, store::StoreCardRecord& r) {
    for (int s = 0; s < kStoredRecordSlots; ++s) r.text[static_cast<size_t>(s)] = SlotText(img.slot[s]);
    r.tag = img.tag;
    for (int n = 0; n < kNotepads; ++n) r.notepads[static_cast<size_t>(n)] = static_cast<uint32_t>(img.notepad[n]);
}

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
    auto out = std::make_unique<ContactImage>();
    std::memset(out.get(), 0, sizeof *out);
    for (int s = 0; s < C::kTexts; ++s) PutSlot(out->slot[s], c.text[static_cast<size_t>(s)]);
    for (int i = 0; i < C::kNumbers; ++i) std::memcpy(out->slot[C::kTexts + i], &c.numbers[static_cast<size_t>(i)], 4);
    out->owner = static_cast<int32_t>(c.owner);
    out->secondary = c.number;
    out->id = static_cast<int32_t>(addr);
    out->address = addr;
    Extras x;
    if (int e = read_extras(kContactExtras, addr, x, out->slot)) return e;
    out->created = x.created;
    out->modified = x.modified;
    img = *out;
    return kDbOk;
}

void CvnDatabase::from_contact(const ContactImage& img, store::StoreContactRecord& c) {
    using C = store::StoreContactRecord;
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
    if (store::Result e = contacts->count(n)) return DbErrorOf(e);
    // Each turn deletes one contact, so the contacts of the file bound the walk.
    for (uint32_t guard = n + 1; guard; --guard) {
        store::StoreContactRecord c;
        uint32_t a = 0;
        store::Result r = contacts->first_of(c, record, a);
        if (r == store::Result::kNotFound) return kDbOk;
        if (r) return DbErrorOf(r);
        if (store::Result e = contacts->remove(a)) return DbErrorOf(e);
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
        if (got.length != 4 || codec::get_u32(got.bytes, 0) != record) return kDbOk;
        if (store::Result e = store::IdxDeleteKey(*eix, kHistoryIndex, k, 4, got.rec)) return DbErrorOf(e);
        if (history_at == got.rec) history_at = 0;
        if (store::Result e = history->remove(got.rec)) return DbErrorOf(e);
    }
    return kDbDamaged;
}

// --- locks ----------------------------------------------------------------------

bool CvnDatabase::hold(uint32_t addr, bool* taken) {
    *taken = false;
    if (held.count(addr)) return true;
    if (!locks.is_open() || !locks.try_lock(addr, 1)) return false;
    *taken = true;
    return true;
}

void CvnDatabase::drop(uint32_t addr) { locks.unlock(addr, 1); }
