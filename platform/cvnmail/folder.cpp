#include "platform/cvnmail/folder.h"

#include <cstring>

#include "platform/cvnmail/item.h"

namespace mail {

namespace {

enum Kind : uint16_t { kItem = 1, kDelete = 3 };
constexpr uint32_t kFolderItemHead = 8;
constexpr size_t kNextKey = 184;
const char kSignature[] = "CVNMAIL FML 1";

}  // namespace

std::string FolderPath(const uint8_t* record) {
    std::string name = codec::get_text<FolderRec::FileName>(record);
    return name.empty() ? std::string() : name + ".fml";
}

bool SamePassword(const uint8_t* a, const uint8_t* b) {
    uint32_t la = codec::get<FolderRec::PasswordLength>(a), lb = codec::get<FolderRec::PasswordLength>(b);
    if (la != lb || la > FolderRec::Password::width) return false;
    return std::memcmp(a + FolderRec::Password::offset, b + FolderRec::Password::offset, la) == 0;
}

bool Folder::apply(uint16_t kind, const uint8_t* p, size_t n, uint32_t at) {
    if (kind == kItem) {
        if (n < kFolderItemHead) return false;
        uint32_t key = codec::get_u32(p, 0);
        if (key == 0 || p[4] > 1 || items_.count(key)) return false;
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
    if (!valid || codec::get_u32(data, 0) != n) return MAIL_ERR_DAMAGED;
    return log_.change([&](LogChange& c) {
        uint32_t k = codec::get_u32(c.owner(), kNextKey);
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
        c.dead(it->second.recordBytes + 4 + LogFile::kRecordHead);
        std::vector<uint8_t> d(4);
        codec::put_u32(d.data(), 0, key);
        return c.append(kDelete, d) ? MAIL_OK : MAIL_ERR_FAILED;
    });
}

}  // namespace mail
