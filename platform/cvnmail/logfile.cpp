/*
 * Keeps a log of records behind one checked header page, shared between processes by a file lock
 * and undoable through a journal. Each call locks the file, rolls back a half-done change and,
 * except for a header read, replays the records it has not yet seen into the owner's callbacks. A
 * change then appends records, and only after that seals and writes the header and commits. The
 * header copy and the end, count and dead totals in memory run ahead of the file during a change,
 * so a failed change clears known_ to force a full replay.
 */
#include "platform/cvnmail/logfile.h"

#include <cassert>
#include <cstring>

#include "common/bytecodec.h"
#include "platform/cvnmail.h"

namespace mail {

namespace {

struct H {
    using Signature = codec::Field<0, 16>;
    using Version = codec::Field<16, 4>;
    using Generation = codec::Field<20, 4>;
    using End = codec::Field<24, 4>;
    using Count = codec::Field<28, 4>;
    using Dead = codec::Field<32, 4>;
    using Crc = codec::Field<508, 4>;
    static constexpr size_t kSize = codec::end_of<Crc>;
};
static_assert(H::kSize == LogFile::kHeaderSize);
static_assert(LogFile::kOwnerOffset + LogFile::kOwnerSize <= 504);

constexpr uint16_t kRecordMark = 0xA55A;
constexpr uint32_t kVersion = 1;
// The id of the log file inside its journal: change() protects pages under it and recover() maps
// it back to file_, so both must use the same value.
constexpr uint32_t kJournalTarget = 1;

}  // namespace

// A failure sticks: later appends in the same change are refused, and change() turns failed_ into
// MAIL_ERR_FAILED even if its function answered MAIL_OK.
bool LogChange::append(uint16_t kind, const std::vector<uint8_t>& data) {
    if (failed_) return false;
    if (!f_.append_record(kind, data)) failed_ = true;
    return !failed_;
}

void LogChange::dead(uint32_t bytes) { f_.dead_ += bytes; }

// Points into the header copy in memory, so what is written here reaches the file only when
// change() seals and writes the header after its function returns.
uint8_t* LogChange::owner() { return f_.header_ + LogFile::kOwnerOffset; }

int LogFile::open(const std::string& path, const std::string& signature, bool create, Owner owner) {
    assert(signature.size() < 16);
    close();
    if (!create && !FileExists(path)) return MAIL_ERR_NOTFOUND;
    if (!file_.open(path, create)) return create ? MAIL_ERR_FAILED : MAIL_ERR_NOTFOUND;
    if (!journal_.open(path + ".JNL", true)) {
        file_.close();
        return MAIL_ERR_FAILED;
    }
    signature_ = signature;
    owner_ = std::move(owner);
    known_ = false;
    return MAIL_OK;
}

void LogFile::close() {
    file_.close();
    journal_.close();
    known_ = false;
}

void LogFile::write_fresh_header() {
    std::memset(header_, 0, sizeof header_);
    codec::put_text<H::Signature>(header_, signature_);
    codec::put<H::Version>(header_, kVersion);
    codec::put<H::End>(header_, kHeaderSize);
    seal_header();
}

void LogFile::seal_header() {
    codec::put<H::Generation>(header_, generation_);
    codec::put<H::End>(header_, end_ ? end_ : kHeaderSize);
    codec::put<H::Count>(header_, count_);
    codec::put<H::Dead>(header_, dead_);
    // The checksum covers bytes 0-507, the owner's area included, so it must be put last.
    codec::put<H::Crc>(header_, journal::Crc32(header_, 508));
}

// On MAIL_OK the lock stays held and the caller owes an end_call(); on an error it has already
// been released.
int LogFile::begin() {
    int r = recover();
    if (r != MAIL_OK) return r;
    int c = catch_up();
    if (c != MAIL_OK) file_.unlock();
    return c;
}

int LogFile::recover() {
    if (!is_open()) return MAIL_ERR_ARGUMENT;
    if (!file_.lock(kLockWaitMs)) return MAIL_ERR_BUSY;
    // The rollback comes before the size and header are looked at, because both may still show the
    // unfinished change.
    journal::Result r = journal::RollBack(journal_, [this](uint32_t id) -> journal::File* {
        return id == kJournalTarget ? &file_ : nullptr;
    });
    if (r != journal::Result::kOk) {
        file_.unlock();
        return r == journal::Result::kIo ? MAIL_ERR_FAILED : MAIL_ERR_DAMAGED;
    }
    int64_t size = file_.size();
    if (size < 0) {
        file_.unlock();
        return MAIL_ERR_FAILED;
    }
    if (size < kHeaderSize) {
        // A file shorter than its header holds nothing: it is (re)made.
        generation_ = end_ = count_ = dead_ = 0;
        write_fresh_header();
        end_ = kHeaderSize;
        if (!file_.write_at(0, header_, kHeaderSize) || !file_.truncate(kHeaderSize) || !file_.sync()) {
            file_.unlock();
            return MAIL_ERR_FAILED;
        }
        known_ = false;
    }
    return MAIL_OK;
}

void LogFile::end_call() { file_.unlock(); }

int LogFile::read_checked_header(uint8_t* h, int64_t* size) {
    *size = file_.size();
    if (*size < kHeaderSize || !file_.read_at(0, h, kHeaderSize)) return MAIL_ERR_FAILED;
    if (codec::get<H::Crc>(h) != journal::Crc32(h, 508) || codec::get_text<H::Signature>(h) != signature_ ||
        codec::get<H::Version>(h) != kVersion)
        return MAIL_ERR_DAMAGED;
    uint32_t end = codec::get<H::End>(h);
    if (end < kHeaderSize || end > kMaxEnd || static_cast<int64_t>(end) > *size) return MAIL_ERR_DAMAGED;
    return MAIL_OK;
}

int LogFile::catch_up() {
    uint8_t h[kHeaderSize];
    int64_t size = 0;
    int r = read_checked_header(h, &size);
    if (r != MAIL_OK) return r;
    uint32_t gen = codec::get<H::Generation>(h), end = codec::get<H::End>(h);
    uint32_t from = end_;
    // Example: with end_ at 1000 and the same generation, a file end of 1200 replays just bytes
    // 1000-1199. A new generation, or an end below 1000, means the known offsets no longer hold,
    // so the owner is reset and bytes 512-1199 are replayed.
    if (!known_ || gen != generation_ || end < end_) {
        owner_.reset();
        from = kHeaderSize;
    }
    std::memcpy(header_, h, sizeof h);
    generation_ = gen;
    count_ = codec::get<H::Count>(h);
    dead_ = codec::get<H::Dead>(h);
    if (!replay(from, end)) {
        known_ = false;
        return MAIL_ERR_DAMAGED;
    }
    end_ = end;
    known_ = true;
    return MAIL_OK;
}

bool LogFile::replay(uint32_t from, uint32_t to) {
    if (from >= to) return from == to;
    std::vector<uint8_t> buf(to - from);
    if (!file_.read_at(from, buf.data(), buf.size())) return false;
    size_t pos = 0;
    while (pos < buf.size()) {
        if (buf.size() - pos < kRecordHead) return false;
        const uint8_t* r = buf.data() + pos;
        uint16_t kind = codec::get_u16(r, 0);
        uint32_t len = codec::get_u32(r, 4);
        // The length is compared with the bytes left after the head, not added to pos, so a huge
        // stored length cannot wrap past the check.
        if (codec::get_u16(r, 2) != kRecordMark || kind == 0 || len > buf.size() - pos - kRecordHead) return false;
        if (journal::Crc32(r + kRecordHead, len) != codec::get_u32(r, 8)) return false;
        if (!owner_.apply(kind, r + kRecordHead, len, from + static_cast<uint32_t>(pos) + kRecordHead)) return false;
        pos += kRecordHead + len;
    }
    return true;
}

// Writes the record at end_, then hands it to the owner just as replay() would. A 20-byte payload
// at end_ 512 gives a 32-byte record, a payload offset of 524 and a new end_ of 544. Other
// processes do not see it until the header is written.
bool LogFile::append_record(uint16_t kind, const std::vector<uint8_t>& data) {
    if (data.size() > kMaxEnd - end_ - kRecordHead) return false;
    std::vector<uint8_t> r(kRecordHead + data.size());
    codec::put_u16(r.data(), 0, kind);
    codec::put_u16(r.data(), 2, kRecordMark);
    codec::put_u32(r.data(), 4, static_cast<uint32_t>(data.size()));
    codec::put_u32(r.data(), 8, journal::Crc32(data.data(), data.size()));
    if (!data.empty()) std::memcpy(r.data() + kRecordHead, data.data(), data.size());
    if (!file_.write_at(end_, r.data(), r.size())) return false;
    uint32_t at = end_ + kRecordHead;
    end_ += static_cast<uint32_t>(r.size());
    ++count_;
    return owner_.apply(kind, r.data() + kRecordHead, data.size(), at);
}

int LogFile::rewrite_records() {
    // The snapshot must be taken before the reset and the first append: the owner may read old
    // payloads from the file, and the appends below overwrite them from offset 512 on.
    std::vector<LogRecord> live = owner_.snapshot();
    end_ = kHeaderSize;
    count_ = 0;
    dead_ = 0;
    // Tells other processes that their offsets are stale, even if the new end happens to lie
    // beyond theirs.
    ++generation_;
    owner_.reset();
    for (const LogRecord& r : live)
        if (!append_record(r.kind, r.data)) return MAIL_ERR_FAILED;
    return file_.truncate(end_) ? MAIL_OK : MAIL_ERR_FAILED;
}

int LogFile::read(const std::function<int()>& fn) {
    int b = begin();
    if (b != MAIL_OK) return b;
    int r = fn();
    end_call();
    return r;
}

// Works on a local copy of the header and leaves header_, end_ and known_ alone, so the next
// catch_up() still replays what was missed. The pointer given to fn is good only during the call.
int LogFile::read_header(const std::function<int(const uint8_t* owner)>& fn) {
    int b = recover();
    if (b != MAIL_OK) return b;
    uint8_t h[kHeaderSize];
    int64_t size = 0;
    int r = read_checked_header(h, &size);
    if (r == MAIL_OK) r = fn(h + kOwnerOffset);
    end_call();
    return r;
}

int LogFile::change(const std::function<int(LogChange&)>& fn, bool rewrite) {
    int b = begin();
    if (b != MAIL_OK) return b;
    journal::Journal j(journal_);
    int64_t size = file_.size();
    if (j.begin({{kJournalTarget, &file_}}) != journal::Result::kOk ||
        j.protect(kJournalTarget, 0, kHeaderSize) != journal::Result::kOk) {
        if (j.active()) j.abandon();
        end_call();
        return MAIL_ERR_FAILED;
    }
    // Bytes past end (none after a clean commit) are never relied on.
    (void)size;
    LogChange c(*this);
    int r = fn(c);
    if (r == MAIL_OK && c.failed_) r = MAIL_ERR_FAILED;
    const uint32_t body = end_ - kHeaderSize;
    // Example: with a body of 200000 bytes, 120000 dead bytes exceed both 65536 and half the body,
    // so the records are rewritten; 60000 would not be enough.
    if (r == MAIL_OK && (rewrite || (dead_ > (64u << 10) && dead_ > body / 2))) {
        // A rewrite overwrites records in place, so the whole body, with the records fn has just
        // appended, goes into the journal first.
        if (j.protect(kJournalTarget, kHeaderSize, body) != journal::Result::kOk) r = MAIL_ERR_FAILED;
        else r = rewrite_records();
    }
    if (r == MAIL_OK) {
        seal_header();
        if (!file_.write_at(0, header_, kHeaderSize) || j.commit() != journal::Result::kOk) r = MAIL_ERR_FAILED;
    }
    if (r != MAIL_OK) {
        if (j.active()) j.abandon();
        known_ = false;  // the owner's state saw what was undone
    }
    end_call();
    return r;
}

}  // namespace mail
