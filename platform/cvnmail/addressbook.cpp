/*
 * Keeps address book entries in memory, backed by a log of entry and delete records. The log gets
 * three callbacks in open: one clears the map, one applies a record to it, and one rewrites the
 * live entries as records. Adding and removing only append records; neither edits the map
 * directly, so apply holds the rules for what may enter or leave it.
 */
#include "platform/cvnmail/addressbook.h"

#include <cctype>

#include "common/bytecodec.h"
#include "platform/cvnmail.h"

namespace mail {

namespace {

enum Kind : uint16_t { kEntry = 1, kDelete = 3 };
const char kSignature[] = "CVNMAIL ADB 1";
constexpr size_t kEntryHead = 8;
constexpr size_t kEntriesMax = 100000;

// Compares byte by byte through tolower, so "Bob@X" equals "bob@x"; multibyte characters get no
// case folding as a whole.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Layout is id, kind and flags in 8 bytes, then three texts, each behind a 16-bit length. Name
// "Bob", address "a@b" and an empty transport take 8 + 5 + 5 + 2 = 20 bytes. The field order must
// match apply.
std::vector<uint8_t> Encode(const BookEntry& e) {
    std::vector<uint8_t> d(kEntryHead);
    codec::put_u32(d.data(), 0, e.id);
    codec::put_u16(d.data(), 4, e.kind);
    codec::put_u16(d.data(), 6, e.flags);
    for (const std::string* t : {&e.name, &e.address, &e.transport}) {
        size_t at = d.size();
        d.resize(at + 2 + t->size());
        codec::put_u16(d.data(), at, static_cast<uint16_t>(t->size()));
        std::memcpy(d.data() + at + 2, t->data(), t->size());
    }
    return d;
}

}  // namespace

bool AddressBook::apply(uint16_t kind, const uint8_t* p, size_t n) {
    // The length test comes first, so the id is read only from a payload of exactly four bytes.
    // Deleting an unknown id fails.
    if (kind == kDelete) return n == 4 && entries_.erase(codec::get_u32(p, 0)) == 1;
    if (kind != kEntry || entries_.size() >= kEntriesMax) return false;
    codec::Reader r(p, n);
    BookEntry e;
    e.id = r.u32();
    e.kind = r.u16();
    e.flags = r.u16();
    for (std::string* t : {&e.name, &e.address, &e.transport}) {
        uint16_t len = r.u16();
        if (len > kTextMax || !r.need(len)) return false;
        t->assign(reinterpret_cast<const char*>(r.here()), len);
        r.skip(len);
    }
    // Leftover bytes, a zero id or an id already present reject the record before the map changes.
    if (!r.ok() || r.remaining() != 0 || e.id == 0 || entries_.count(e.id)) return false;
    entries_[e.id] = std::move(e);
    return true;
}

std::vector<LogRecord> AddressBook::snapshot() const {
    std::vector<LogRecord> out;
    for (const auto& [id, e] : entries_) out.push_back({kEntry, Encode(e)});
    return out;
}

int AddressBook::open(const std::string& path, bool create) {
    LogFile::Owner o;
    o.reset = [this] { entries_.clear(); };
    o.apply = [this](uint16_t k, const uint8_t* p, size_t n, uint32_t) { return apply(k, p, n); };
    o.snapshot = [this] { return snapshot(); };
    return log_.open(path, kSignature, create, std::move(o));
}

int AddressBook::list(std::vector<BookEntry>* out) {
    return log_.read([&] {
        out->clear();
        for (const auto& [id, e] : entries_) out->push_back(e);
        return MAIL_OK;
    });
}

int AddressBook::add(const BookEntry& given, bool* added) {
    *added = false;
    if (given.name.size() > kTextMax || given.address.size() > kTextMax || given.transport.size() > kTextMax ||
        given.address.empty())
        return MAIL_ERR_ARGUMENT;
    return log_.change([&](LogChange& c) {
        // A matching address counts as success, but added stays false and the stored entry keeps
        // its old name and flags.
        for (const auto& [id, e] : entries_)
            if (SameText(e.address, given.address)) return MAIL_OK;
        if (entries_.size() >= kEntriesMax) return MAIL_ERR_TOOLARGE;
        BookEntry e = given;
        e.id = codec::get_u32(c.owner(), 0);
        // Zero in the owner area means no next id is recorded, so numbering resumes after the
        // highest key: 7 gives 8.
        if (e.id == 0) e.id = entries_.empty() ? 1 : entries_.rbegin()->first + 1;
        if (!c.append(kEntry, Encode(e))) return MAIL_ERR_FAILED;
        // Storing the next id keeps a removed highest id from being handed out again.
        codec::put_u32(c.owner(), 0, e.id + 1);
        *added = true;
        return MAIL_OK;
    });
}

int AddressBook::remove(uint32_t id) {
    return log_.change([&](LogChange& c) {
        auto it = entries_.find(id);
        if (it == entries_.end()) return MAIL_ERR_NOTFOUND;
        // Re-encoding the entry gives its payload size, which with the record head is the space
        // reported dead.
        c.dead(static_cast<uint32_t>(Encode(it->second).size() + LogFile::kRecordHead));
        std::vector<uint8_t> d(4);
        codec::put_u32(d.data(), 0, id);
        return c.append(kDelete, d) ? MAIL_OK : MAIL_ERR_FAILED;
    });
}

}  // namespace mail
