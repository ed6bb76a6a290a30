/*
 * Keeps a mail folder's headers and bodies as records of one log and finds them through an
 * in-memory index from key to file position. The log is given callbacks that clear the index, feed
 * it a record and collect the live records, so the index follows the log and has no other source.
 * Lookups run inside log_.read and changes inside log_.change, which is where the index and the
 * owner area may be touched. New keys come from a counter in the owner area. Items with attachment
 * copies go through write_item, which first sweeps up after writers that died.
 */
#include "platform/cvnmail/folder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/cvnmail/item.h"

namespace mail {

namespace {

// These numbers are stored in the file, so they cannot be renumbered; apply refuses any other
// kind.
enum Kind : uint16_t { kItem = 1, kDelete = 3 };
constexpr uint32_t kFolderItemHead = 8;
// Lies just past the 183-byte folder record, so set_info can overwrite that record without
// disturbing the key counter.
constexpr size_t kNextKey = 184;
const char kSignature[] = "CVNMAIL FML 1";
// This offset and the check offset below must agree with the packed layouts in item.cpp (BodyKey
// at 56, Check at 4), because write_item patches already packed bytes.
constexpr size_t kHeaderBodyKey = 56;
constexpr size_t kRecordCheck = 4;  // of a header and of a body
constexpr size_t kSweepBound = 100000;  // directory entries looked at

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string NamePart(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// With copy_options::none an existing target is an error, so a copy never overwrites a file.
bool CopyOne(const std::string& from, const std::string& to) {
    std::error_code ec;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec) && !ec;
}

}  // namespace

std::string FolderPath(const uint8_t* record) {
    std::string name = codec::get_text<FolderRec::FileName>(record);
    return name.empty() ? std::string() : name + ".fml";
}

bool SamePassword(const uint8_t* a, const uint8_t* b) {
    uint32_t la = codec::get<FolderRec::PasswordLength>(a), lb = codec::get<FolderRec::PasswordLength>(b);
    // The length comes out of the record, so it is held against the field's width before it bounds
    // the compare. Two passwords of length 0 match.
    if (la != lb || la > FolderRec::Password::width) return false;
    return std::memcmp(a + FolderRec::Password::offset, b + FolderRec::Password::offset, la) == 0;
}

// Brings the index up to date with one record and returns false for one that breaks the folder's
// rules: key 0, a part above 1, a key already present, or a delete of a key that is not there.
bool Folder::apply(uint16_t kind, const uint8_t* p, size_t n, uint32_t at) {
    if (kind == kItem) {
        if (n < kFolderItemHead) return false;
        uint32_t key = codec::get_u32(p, 0);
        if (key == 0 || p[4] > 1 || items_.count(key)) return false;
        // The entry points past the 8-byte head. A payload of 108 bytes at 1000 gives at 1008 and
        // size 100, while recordBytes is 108 plus the log's own record head.
        items_[key] = {p[4], at + kFolderItemHead, static_cast<uint32_t>(n - kFolderItemHead),
                       static_cast<uint32_t>(n + LogFile::kRecordHead)};
        return true;
    }
    if (kind == kDelete) {
        if (n != 4) return false;
        return items_.erase(codec::get_u32(p, 0)) == 1;
    }
    return false;
}

// Rebuilds one item record per live entry in rising key order; deleted items and their delete
// records are left out.
std::vector<LogRecord> Folder::snapshot() {
    std::vector<LogRecord> out;
    for (auto& [key, e] : items_) {
        LogRecord r{kItem, std::vector<uint8_t>(kFolderItemHead + e.size, 0)};
        codec::put_u32(r.data.data(), 0, key);
        r.data[4] = e.part;
        if (!log_.read_at(e.at, r.data.data() + kFolderItemHead, e.size)) return {};
        out.push_back(std::move(r));
    }
    return out;
}

int Folder::open(const std::string& path) {
    LogFile::Owner o;
    // The callbacks hold this, so the Folder must stay at its address while the log is open.
    o.reset = [this] { reset(); };
    o.apply = [this](uint16_t k, const uint8_t* p, size_t n, uint32_t at) { return apply(k, p, n, at); };
    o.snapshot = [this] { return snapshot(); };
    return log_.open(path, kSignature, false, std::move(o));
}

int Folder::create(const std::string& path, const FolderBytes& record) {
    if (FileExists(path)) return MAIL_ERR_EXISTS;
    LogFile::Owner o;
    o.reset = [this] { reset(); };
    o.apply = [this](uint16_t k, const uint8_t* p, size_t n, uint32_t at) { return apply(k, p, n, at); };
    o.snapshot = [this] { return snapshot(); };
    int r = log_.open(path, kSignature, true, std::move(o));
    if (r != MAIL_OK) return r;
    return log_.change([&](LogChange& c) {
        std::memcpy(c.owner(), record.data(), record.size());
        // Keys start at 1 because 0 means "from the start" in next and is refused by apply.
        codec::put_u32(c.owner(), kNextKey, 1);
        return MAIL_OK;
    });
}

int Folder::info(FolderBytes* out) {
    return log_.read([&] {
        std::memcpy(out->data(), log_.owner(), out->size());
        return MAIL_OK;
    });
}

int Folder::set_info(const FolderBytes& record) {
    return log_.change([&](LogChange& c) {
        std::memcpy(c.owner(), record.data(), record.size());
        return MAIL_OK;
    });
}

int Folder::next(unsigned part, uint32_t previous, uint32_t* key) {
    return log_.read([&] {
        *key = 0;
        // The search is for the first greater key, so previous need not exist any more and a
        // caller may delete an item and go on from its key. With headers 6 and 8 and body 7,
        // next(0, 6) gives 8.
        for (auto it = items_.upper_bound(previous); it != items_.end(); ++it)
            if (it->second.part == part) {
                *key = it->first;
                break;
            }
        return MAIL_OK;
    });
}

int Folder::read(unsigned part, uint32_t key, std::vector<uint8_t>* out) {
    return log_.read([&] {
        auto it = items_.find(key);
        if (it == items_.end() || it->second.part != part) return MAIL_ERR_NOTFOUND;
        out->resize(it->second.size);
        return log_.read_at(it->second.at, out->data(), out->size()) ? MAIL_OK : MAIL_ERR_FAILED;
    });
}

int Folder::add(unsigned part, const uint8_t* data, size_t n, uint32_t* key) {
    if (part > 1 || data == nullptr) return MAIL_ERR_ARGUMENT;
    bool valid = part == 0 ? UnpackHeader(data, n).has_value() : UnpackBody(data, n).has_value();
    // The unpackers accept bytes after the record, so its own size field is compared too: it must
    // be exactly n.
    if (!valid || codec::get_u32(data, 0) != n) return MAIL_ERR_DAMAGED;
    return log_.change([&](LogChange& c) {
        uint32_t k = codec::get_u32(c.owner(), kNextKey);
        // A counter of 0 means none is stored; the key then follows the highest one in the index.
        if (k == 0) k = items_.empty() ? 1 : items_.rbegin()->first + 1;
        std::vector<uint8_t> d(kFolderItemHead + n, 0);
        codec::put_u32(d.data(), 0, k);
        d[4] = static_cast<uint8_t>(part);
        std::memcpy(d.data() + kFolderItemHead, data, n);
        if (!c.append(kItem, d)) return MAIL_ERR_FAILED;
        codec::put_u32(c.owner(), kNextKey, k + 1);
        *key = k;
        return MAIL_OK;
    });
}

int Folder::remove(unsigned part, uint32_t key) {
    return log_.change([&](LogChange& c) {
        auto it = items_.find(key);
        if (it == items_.end() || it->second.part != part) return MAIL_ERR_NOTFOUND;
        // Counts as dead both the item's record and the delete record about to be written, which
        // has 4 bytes of payload plus the head. The entry is read before the append, as applying
        // the delete erases it.
        c.dead(it->second.recordBytes + 4 + LogFile::kRecordHead);
        std::vector<uint8_t> d(4);
        codec::put_u32(d.data(), 0, key);
        return c.append(kDelete, d) ? MAIL_OK : MAIL_ERR_FAILED;
    });
}

}  // namespace mail

namespace mail {

std::string Folder::copy_stem() const {
    std::string p = log_.path();
    // The extension is cut in any letter case: "Inbox.FML" gives "Inbox~".
    if (p.size() > 4 && Lower(p.substr(p.size() - 4)) == ".fml") p.resize(p.size() - 4);
    return p + "~";
}

// Sorts the files that start with the folder's stem into markers and copies. Without a marker
// nothing is removed; with one, each copy whose name no stored body mentions goes. Names are
// compared in lower case and without their directory.
void Folder::sweep_copies() {
    namespace fs = std::filesystem;
    std::string stem = copy_stem();
    fs::path dir = fs::path(stem).parent_path();
    if (dir.empty()) dir = ".";
    std::string prefix = Lower(NamePart(stem));
    std::vector<fs::path> markers, copies;
    std::error_code ec;
    size_t seen = 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end && seen < kSweepBound; it.increment(ec), ++seen) {
        std::string name = Lower(it->path().filename().string());
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        (name.size() > 4 && name.substr(name.size() - 4) == ".pnd" ? markers : copies).push_back(it->path());
    }
    if (markers.empty()) return;
    std::set<std::string> named;
    for (auto& [key, e] : items_) {
        if (e.part != 1) continue;
        std::vector<uint8_t> data(e.size);
        if (!log_.read_at(e.at, data.data(), data.size())) return;  // nothing is removed on doubt
        auto b = UnpackBody(data.data(), data.size());
        if (!b) continue;
        for (const Attachment& a : b->attachments)
            if (a.fileName) named.insert(Lower(NamePart(*a.fileName)));
    }
    for (const fs::path& c : copies)
        if (!named.count(Lower(c.filename().string()))) fs::remove(c, ec);
    // The markers go last, so a sweep that is cut short leaves them for the next writer to find.
    for (const fs::path& m : markers) fs::remove(m, ec);
}

int Folder::write_item(std::vector<uint8_t> header, std::vector<uint8_t> body,
                       const std::vector<std::pair<std::string, std::string>>& copies, const std::string& marker,
                       uint32_t* headerKey) {
    if (!UnpackHeader(header.data(), header.size()) || !UnpackBody(body.data(), body.size()) ||
        header.size() < MAIL_HEADER_FIXED)
        return MAIL_ERR_DAMAGED;
    codec::put_u32(body.data(), kRecordCheck, RecordChecksum(body.data(), body.size()));
    std::vector<std::string> made;
    int r = log_.change([&](LogChange& c) {
        // Must come before this writer's own marker is made, or the sweep would take it for a
        // left-over one.
        sweep_copies();
        if (!copies.empty()) {
            if (marker.empty() || !DiskFile().open(marker, true)) return MAIL_ERR_FAILED;
            for (const auto& [from, to] : copies) {
                if (!CopyOne(from, to)) return MAIL_ERR_COPY;
                // Only finished copies are listed. A target that already existed makes the copy
                // fail and is therefore not deleted below.
                made.push_back(to);
            }
        }
        // The body takes key k and the header k + 1, so a counter of 5 gives body 5, header 6 and
        // then 7.
        uint32_t k = codec::get_u32(c.owner(), kNextKey);
        if (k == 0) k = items_.empty() ? 1 : items_.rbegin()->first + 1;
        std::vector<uint8_t> d(kFolderItemHead + body.size(), 0);
        codec::put_u32(d.data(), 0, k);
        d[4] = 1;
        std::memcpy(d.data() + kFolderItemHead, body.data(), body.size());
        if (!c.append(kItem, d)) return MAIL_ERR_FAILED;
        codec::put_u32(header.data(), kHeaderBodyKey, k);
        // The header's check covers its body key, so it can be computed only after that key is
        // written.
        codec::put_u32(header.data(), kRecordCheck, RecordChecksum(header.data(), header.size()));
        d.assign(kFolderItemHead + header.size(), 0);
        codec::put_u32(d.data(), 0, k + 1);
        std::memcpy(d.data() + kFolderItemHead, header.data(), header.size());
        if (!c.append(kItem, d)) return MAIL_ERR_FAILED;
        codec::put_u32(c.owner(), kNextKey, k + 2);
        *headerKey = k + 1;
        return MAIL_OK;
    });
    if (r != MAIL_OK)
        for (const std::string& m : made) RemoveFile(m);
    if (!marker.empty()) RemoveFile(marker);
    return r;
}

int Folder::remove_pair(uint32_t headerKey, uint32_t bodyKey) {
    return log_.change([&](LogChange& c) {
        auto h = items_.find(headerKey);
        auto b = items_.find(bodyKey);
        // Both items are checked before either is deleted. As the parts must differ, the two keys
        // cannot be the same one.
        if (h == items_.end() || h->second.part != 0 || b == items_.end() || b->second.part != 1)
            return MAIL_ERR_NOTFOUND;
        for (uint32_t key : {headerKey, bodyKey}) {
            c.dead(items_[key].recordBytes + 4 + LogFile::kRecordHead);
            std::vector<uint8_t> d(4);
            codec::put_u32(d.data(), 0, key);
            if (!c.append(kDelete, d)) return MAIL_ERR_FAILED;
        }
        return MAIL_OK;
    });
}

}  // namespace mail
