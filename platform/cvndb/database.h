// One open database of the engine (formats at the top of platform/cvndb.h).
// Internal to CVNDB.
#pragma once

#include <cassert>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvndb.h"
#include "platform/cvndb/setfile.h"
#include "store/contacts.h"
#include "store/env.h"
#include "store/index.h"
#include "store/keywords.h"
#include "store/lang.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/storebase.h"
#include "store/varfile.h"

namespace cvndb {

constexpr int kExtrasIndex = 0;
constexpr int kHistoryIndex = 1;
constexpr int kContactExtrasIndex = 2;
constexpr int kEixIndexes = 3;
constexpr int kStoredContactSlots = 13;  // texts 1-9, numbers 1-4
constexpr int kFirstContactExtraDate = 27;
constexpr size_t kExtrasHead = 32;
constexpr size_t kExtrasMax = kExtrasHead + 16 * kSlotSize + 4 * 4;
constexpr size_t kHistoryMax = kHistoryHead + kHistoryMaxData;
constexpr size_t kItemMax = 2 + kMaxItem;
constexpr int kFirstDateSlot = 41;

// Files of a database by extension; the engine's own ones last.
inline const char* const kDataFiles[] = {".CVN", ".MDT", ".RDT", ".RIX", ".NDT", ".CDT", ".CIX",
                                  ".KDT", ".KIX", ".XDT", ".HDT", ".IDT", ".EIX"};

inline std::string base_of(const char* path) {
    std::string p = path ? path : "";
    if (p.size() > 4) {
        std::string ext = p.substr(p.size() - 4);
        store::StoreAsciiUpper(ext);
        if (ext == ".CVN") p.resize(p.size() - 4);
    }
    return p;
}

inline bool exists(const std::string& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

inline int of_store(int r) {
    switch (r) {
    case store::kStoreOk: return kDbOk;
    case store::kStoreNotFound: return kDbNotFound;
    case store::kStoreNoMemory: return kDbNoMemory;
    case store::kStoreBadFile: return kDbBadFile;
    case store::kStoreBadPassword: return kDbBadPassword;
    case store::kStoreLocked: return kDbLocked;
    case store::kStoreReadOnly: return kDbReadOnly;
    case store::kStoreTooLong: return kDbTooLong;
    case store::kStoreDamaged: return kDbDamaged;
    default: return kDbIo;
    }
}

inline std::string slot_text(const char* s) { return std::string(s, strnlen(s, kSlotSize - 1)); }

inline void put_slot(char* s, const std::string& t) {
    std::memset(s, 0, kSlotSize);
    std::memcpy(s, t.data(), t.size() < kSlotSize ? t.size() : kSlotSize - 1);
}

inline void key4(uint8_t* k, uint32_t v) { codec::put_u32(k, 0, v); }

// Gives a store environment the engine's settings (SET_DBSETTINGS): the
// language tables of the program directory and the built-in key.
void ApplySettings(store::StoreEnv& env);

}  // namespace cvndb

using namespace cvndb;

// Which of the engine's extras an extras record holds: the slots beyond
// what the store keeps, texts in [text_from, date_from), day numbers in
// [date_from, slots).
struct ExtrasShape {
    int index;  // .EIX index that finds the record
    int text_from;
    int date_from;
    int slots;
};
inline constexpr ExtrasShape kRecordExtras{kExtrasIndex, kStoredRecordSlots, kFirstDateSlot, kRecordSlots};
inline constexpr ExtrasShape kContactExtras{kContactExtrasIndex, kStoredContactSlots, kFirstContactExtraDate,
                                            kContactSlots};

// The extras of one record or contact as they travel to and from .XDT.
struct Extras {
    Stamp created{};
    Stamp modified{};
    int32_t action[3] = {};
};

struct CvnDatabase {
    store::StoreEnv env;
    DbHeader hdr{};
    SetBody1 body1{};
    int set_version = 0;
    std::string base;
    std::string password;  // as the set file gives it; memory only
    bool read_only = false;
    bool rebuild = false;  // OPEN_DBREBUILD: data files opened one at a time
    std::unique_ptr<store::CardStore> cards;
    std::unique_ptr<store::NoteStore> notes;
    std::unique_ptr<store::ContactStore> contacts;
    std::unique_ptr<store::KeywordStore> keywords;
    std::unique_ptr<store::RecVarFile> extras, history, items;
    std::unique_ptr<store::IdxHandle> eix;
    store::StoreFile locks;
    std::map<uint32_t, int32_t> held;  // records this handle has locked, and for whom
    uint32_t history_at = 0;  // last event a history walk gave
    uint32_t record_at = 0;   // where the last index read of a record stood
    uint32_t contact_at = 0;  // the same for contacts
    int err = 0;

    CvnDatabase() { ApplySettings(env); }
    CvnDatabase(const CvnDatabase&) = delete;
    CvnDatabase& operator=(const CvnDatabase&) = delete;
    ~CvnDatabase() {
        std::fill(password.begin(), password.end(), '\0');
        std::memset(hdr.password, 0, sizeof hdr.password);
        std::memset(hdr.restricted, 0, sizeof hdr.restricted);
    }

    int fail(int e) { return err = e; }

    // --- extras -----------------------------------------------------------
    uint32_t extras_of(const ExtrasShape& sh, uint32_t owner) {
        if (!eix) return 0;
        uint8_t k[4];
        key4(k, owner);
        store::IdxKey got;
        if (store::IdxFindKey(*eix, sh.index, k, 4, got) != store::kIdxOk) return 0;
        if (got.length != 4 || codec::get_u32(got.bytes, 0) != owner) return 0;
        return got.rec;
    }

    static bool extras_empty(const ExtrasShape& sh, const Extras& x, const char (*slot)[kSlotSize]) {
        if (x.created.day || x.created.user || x.modified.day || x.modified.user) return false;
        if (x.action[0] || x.action[1] || x.action[2]) return false;
        for (int s = sh.text_from; s < sh.slots; ++s)
            for (int i = 0; i < (s >= sh.date_from ? 4 : 1); ++i)
                if (slot[s][i]) return false;
        return true;
    }

    int read_extras(const ExtrasShape& sh, uint32_t owner, Extras& x, char (*slot)[kSlotSize]) {
        uint32_t at = extras_of(sh, owner);
        if (!at) return kDbOk;
        std::vector<uint8_t> b(kExtrasMax + 1);
        size_t n = extras->read(at, b.data(), b.size());
        if (n < kExtrasHead || codec::get_u32(b.data(), 0) != owner) return kDbDamaged;
        const uint8_t* p = b.data();
        x.created = {codec::get_i32(p, 4), codec::get_i32(p, 8)};
        x.modified = {codec::get_i32(p, 12), codec::get_i32(p, 16)};
        for (int i = 0; i < 3; ++i) x.action[i] = codec::get_i32(p, 20 + 4 * static_cast<size_t>(i));
        size_t off = kExtrasHead;
        for (int s = sh.text_from; s < sh.date_from; ++s) {
            size_t len = strnlen(reinterpret_cast<const char*>(p + off), n - off);
            if (off + len >= n || len >= kSlotSize) return kDbDamaged;
            put_slot(slot[s], std::string(reinterpret_cast<const char*>(p + off), len));
            off += len + 1;
        }
        for (int s = sh.date_from; s < sh.slots; ++s) {
            if (off + 4 > n) return kDbDamaged;
            int32_t day = codec::get_i32(p, off);
            std::memset(slot[s], 0, kSlotSize);
            std::memcpy(slot[s], &day, 4);
            off += 4;
        }
        return off == n ? kDbOk : kDbDamaged;
    }

    int write_extras(const ExtrasShape& sh, uint32_t owner, const Extras& x, const char (*slot)[kSlotSize]) {
        uint32_t at = extras_of(sh, owner);
        if (!at && extras_empty(sh, x, slot)) return kDbOk;
        if (!extras || !eix) return kDbAbsent;
        std::vector<uint8_t> b(kExtrasMax, 0);
        uint8_t* p = b.data();
        codec::put_u32(p, 0, owner);
        codec::put_i32(p, 4, x.created.day);
        codec::put_i32(p, 8, x.created.user);
        codec::put_i32(p, 12, x.modified.day);
        codec::put_i32(p, 16, x.modified.user);
        for (int i = 0; i < 3; ++i) codec::put_i32(p, 20 + 4 * static_cast<size_t>(i), x.action[i]);
        size_t off = kExtrasHead;
        for (int s = sh.text_from; s < sh.date_from; ++s) {
            std::string t = slot_text(slot[s]);
            std::memcpy(p + off, t.data(), t.size());
            off += t.size() + 1;
        }
        for (int s = sh.date_from; s < sh.slots; ++s) {
            int32_t day;
            std::memcpy(&day, slot[s], 4);
            codec::put_i32(p, off, day);
            off += 4;
        }
        assert(off <= kExtrasMax);
        if (at) return extras->rewrite(at, p, off) ? kDbIo : kDbOk;
        uint32_t a = extras->add(p, off);
        if (!a) return kDbIo;
        uint8_t k[4];
        key4(k, owner);
        if (store::IdxInsertKey(*eix, sh.index, k, 4, a, false) != store::kIdxOk) {
            extras->remove(a);
            return kDbIo;
        }
        return kDbOk;
    }

    int drop_extras(const ExtrasShape& sh, uint32_t owner) {
        uint32_t at = extras_of(sh, owner);
        if (!at) return kDbOk;
        uint8_t k[4];
        key4(k, owner);
        if (store::IdxDeleteKey(*eix, sh.index, k, 4, at) != store::kIdxOk) return kDbIo;
        return extras->remove(at) ? kDbIo : kDbOk;
    }

    // --- record images ----------------------------------------------------
    int to_image(uint32_t addr, const store::StoreCardRecord& r, RecordImage& img) {
        auto out = std::make_unique<RecordImage>();
        std::memset(out.get(), 0, sizeof *out);
        for (int s = 0; s < kStoredRecordSlots; ++s) put_slot(out->slot[s], r.text[static_cast<size_t>(s)]);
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

    static Extras extras_of_image(const RecordImage& img) {
        Extras x;
        x.created = img.created;
        x.modified = img.modified;
        x.action[0] = img.action_last;
        x.action[1] = img.action_to_date;
        x.action[2] = img.action_total;
        return x;
    }

    static void from_image(const RecordImage& img, store::StoreCardRecord& r) {
        for (int s = 0; s < kStoredRecordSlots; ++s) r.text[static_cast<size_t>(s)] = slot_text(img.slot[s]);
        r.tag = img.tag;
        for (int n = 0; n < kNotepads; ++n) r.notepads[static_cast<size_t>(n)] = static_cast<uint32_t>(img.notepad[n]);
    }

    uint32_t give(uint32_t addr, const store::StoreCardRecord& r, RecordImage* buf) {
        if (!addr) {
            err = of_store(cards->last_error());
            if (err == kDbOk) err = kDbNotFound;
            return 0;
        }
        if (int e = to_image(addr, r, *buf)) {
            err = e;
            return 0;
        }
        err = kDbOk;
        return addr;
    }

    // --- contact images ---------------------------------------------------
    int to_contact(uint32_t addr, const store::StoreContactRecord& c, ContactImage& img) {
        auto out = std::make_unique<ContactImage>();
        std::memset(out.get(), 0, sizeof *out);
        for (int s = 0; s < store::StoreContactRecord::kTexts; ++s) put_slot(out->slot[s], c.text[static_cast<size_t>(s)]);
        for (int i = 0; i < store::StoreContactRecord::kNumbers; ++i)
            std::memcpy(out->slot[store::StoreContactRecord::kTexts + i], &c.numbers[static_cast<size_t>(i)], 4);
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

    static void from_contact(const ContactImage& img, store::StoreContactRecord& c) {
        c.owner = static_cast<uint32_t>(img.owner);
        c.number = img.secondary;
        for (int s = 0; s < store::StoreContactRecord::kTexts; ++s) c.text[static_cast<size_t>(s)] = slot_text(img.slot[s]);
        for (int i = 0; i < store::StoreContactRecord::kNumbers; ++i)
            std::memcpy(&c.numbers[static_cast<size_t>(i)], img.slot[store::StoreContactRecord::kTexts + i], 4);
    }

    uint32_t give_contact(uint32_t addr, const store::StoreContactRecord& c, ContactImage* buf) {
        if (!addr) {
            err = of_store(contacts->last_error());
            if (err == kDbOk) err = kDbNotFound;
            return 0;
        }
        if (int e = to_contact(addr, c, *buf)) {
            err = e;
            return 0;
        }
        err = kDbOk;
        return addr;
    }

    // --- locks ------------------------------------------------------------
    // Takes the byte-range lock of a record unless this handle has it;
    // *taken says whether it was taken now.
    bool hold(uint32_t addr, bool* taken) {
        *taken = false;
        if (held.count(addr)) return true;
        if (!locks.is_open() || !locks.try_lock(addr, 1)) return false;
        *taken = true;
        return true;
    }
    void drop(uint32_t addr) { locks.unlock(addr, 1); }
};
