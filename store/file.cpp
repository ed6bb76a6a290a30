/*
 * Gives the store one file object that works directly on an operating system handle or, while a
 * change is active, through the transaction. in_change() makes that choice for each positioned
 * read, write, size and lock call. Sequential read() and write() keep their place in pos_ and
 * build on the same choice, and the byte, line and word functions build on them. Text translation
 * happens only in the byte functions, so blocks and words pass unaltered even in a text file.
 */
#include "store/file.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "store/txn.h"

namespace store {

StoreFile& StoreFile::operator=(StoreFile&& o) noexcept {
    if (this != &o) {
        close();
        h_ = o.h_;
        path_ = std::move(o.path_);
        mode_ = o.mode_;
        access_ = o.access_;
        text_ = o.text_;
        pos_ = o.pos_;
        txn_ = o.txn_;
        change_ = o.change_;
        known_size_ = o.known_size_;
        known_epoch_ = o.known_epoch_;
        // The transaction refers to the file object, so it must learn the new one before o lets go
        // of the change. txn_ was copied above and is already the right one.
        if (change_) txn_->moved(o, *this);
        o.h_ = os::kNoFile;
        o.change_ = nullptr;
    }
    return *this;
}

bool StoreFile::in_change() const { return txn_ && txn_->active(); }

bool StoreFile::open_shared(const std::string& path, int mode, bool text) {
    close();
    if (mode < kOpenRead || mode > kOpenAppend) return false;
    int access = mode == kOpenRead ? 0 : 1;
    os::Handle h = os::open(path, access, false);
    // A file that cannot be opened for writing is tried again for reading. mode_ then becomes
    // kOpenRead whatever was asked for, so the caller has to look at the mode before relying on
    // writes.
    if (h == os::kNoFile && access == 1) {
        access = 0;
        h = os::open(path, 0, false);
    }
    if (h == os::kNoFile) return false;
    h_ = h;
    path_ = path;
    mode_ = access == 0 ? kOpenRead : mode;
    access_ = access;
    text_ = text;
    pos_ = 0;
    return true;
}

bool StoreFile::create(const std::string& path, bool text) {
    close();
    os::Handle h = os::open(path, 1, true);
    if (h == os::kNoFile) return false;
    h_ = h;
    path_ = path;
    mode_ = kOpenReadWrite;
    access_ = 1;
    text_ = text;
    pos_ = 0;
    return true;
}

void StoreFile::close() {
    // A file in a change keeps its handle open there until the change ends.
    if (change_) txn_->adopt(*this);
    else if (h_ != os::kNoFile) os::close(h_);
    h_ = os::kNoFile;
}

// Outside a change the file is closed and opened again with the access it had obtained; if that
// fails it stays closed. In a change the handle is kept and the call succeeds at once.
bool StoreFile::reopen() {
    if (h_ == os::kNoFile) return false;
    if (in_change()) return true;
    os::close(h_);
    h_ = os::open(path_, access_, false);
    return h_ != os::kNoFile;
}

// A short read counts as failure here; read_some() reports the bytes it got instead.
bool StoreFile::read_at(uint64_t off, void* buf, size_t n) {
    size_t got = 0;
    return read_some(off, buf, n, &got) && got == n;
}

bool StoreFile::read_some(uint64_t off, void* buf, size_t n, size_t* got) {
    *got = 0;
    if (!is_open()) return false;
    return in_change() ? txn_->read(*this, off, buf, n, got) : os::read_at(h_, off, buf, n, got);
}

bool StoreFile::write_at(uint64_t off, const void* buf, size_t n) {
    if (!is_open() || read_only()) return false;
    // A write outside a change does not pass through txn_, so known_epoch_ is reset here.
    if (!in_change()) known_epoch_ = 0;
    return in_change() ? txn_->write(*this, off, buf, n) : os::write_at(h_, off, buf, n);
}

void StoreFile::holds(uint64_t off, const void* bytes, size_t n) {
    if (is_open() && in_change()) txn_->holds(*this, off, bytes, n);
}

int64_t StoreFile::size() const {
    if (!is_open()) return -1;
    return in_change() ? txn_->size(*const_cast<StoreFile*>(this)) : os::size(h_);
}

bool StoreFile::try_lock(uint64_t off, uint64_t len) {
    if (!is_open()) return false;
    return in_change() ? txn_->lock(*this, off, len) : os::try_lock(h_, off, len, !read_only());
}

bool StoreFile::unlock(uint64_t off, uint64_t len) {
    if (!is_open()) return false;
    return in_change() ? txn_->unlock(*this, off, len) : os::unlock(h_, off, len);
}

size_t StoreFile::read(void* buf, size_t n) {
    if (!is_open() || pos_ < 0) return 0;
    if (!in_change()) {
        size_t got = 0;
        if (!os::read_at(h_, static_cast<uint64_t>(pos_), buf, n, &got)) return 0;
        pos_ += static_cast<int64_t>(got);
        return got;
    }
    // read_at() wants the full count, so the request is first cut to what is left: at position 10
    // of 14 bytes, a read of 8 becomes 4. A size of -1 also ends in 0 bytes.
    int64_t end = size();
    if (end <= pos_) return 0;
    size_t got = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), end - pos_));
    if (!read_at(static_cast<uint64_t>(pos_), buf, got)) return 0;
    pos_ += static_cast<int64_t>(got);
    return got;
}

bool StoreFile::write(const void* buf, size_t n) {
    if (!is_open() || read_only()) return false;
    // Append mode moves to the end before each write, whatever seek() set. A failed size() gives
    // -1, which the next test catches.
    if (mode_ == kOpenAppend) pos_ = size();
    if (pos_ < 0 || !write_at(static_cast<uint64_t>(pos_), buf, n)) return false;
    pos_ += static_cast<int64_t>(n);
    return true;
}

int64_t StoreFile::seek(int64_t pos) {
    if (!is_open() || pos < 0) return -1;
    pos_ = pos;
    return pos_;
}

void StoreWaitOneSecond(int) { std::this_thread::sleep_for(std::chrono::seconds(1)); }

// Makes up to eleven tries with a wait after each of the first ten, about ten seconds with
// StoreWaitOneSecond. wait receives 1 to 10. A closed file ends the loop after one try, since it
// cannot be locked.
bool StoreLockRange(StoreFile& f, uint64_t off, uint64_t len, const LockWait& wait) {
    constexpr int kMoreTries = 10;
    for (int attempt = 0;; ++attempt) {
        if (f.try_lock(off, len)) return true;
        if (!f.is_open() || attempt == kMoreTries) return false;
        if (wait) wait(attempt + 1);
    }
}

// A failed open shows only in is_open() of the returned file.
StoreFile StoreFileOpenShared(const std::string& path, int mode, bool text) {
    StoreFile f;
    f.open_shared(path, mode, text);
    return f;
}

StoreFile StoreFileCreate(const std::string& path, bool text) {
    StoreFile f;
    f.create(path, text);
    return f;
}

bool StoreFileReadBlock(StoreFile& f, void* buf, size_t n) { return f.read(buf, n) == n; }

bool StoreFileWriteBlock(StoreFile& f, const void* buf, size_t n) { return f.write(buf, n); }

namespace {
int raw_byte(StoreFile& f) {
    uint8_t b;
    return f.read(&b, 1) == 1 ? b : -1;
}
bool raw_put(StoreFile& f, uint8_t b) { return f.write(&b, 1); }
}  // namespace

int StoreFileReadByte(StoreFile& f) {
    int b = raw_byte(f);
    if (!f.text() || b < 0) return b;
    // In text mode 0x1A marks the end. Stepping back keeps the position on it, so further reads
    // give -1 again.
    if (b == 0x1A) {
        f.seek(f.tell() - 1);
        return -1;
    }
    // CR LF is read as one '\n'. A CR before anything else is returned as it is, and the byte read
    // after it is put back.
    if (b == '\r') {
        int n = raw_byte(f);
        if (n == '\n') return '\n';
        if (n >= 0) f.seek(f.tell() - 1);
    }
    return b;
}

// Steps back one byte, not one character. After a CR LF pair that lands on the LF, which still
// reads as '\n'.
int64_t StoreFileUnreadByte(StoreFile& f) {
    if (f.tell() <= 0) return f.tell();
    return f.seek(f.tell() - 1);
}

int StoreFileWriteByte(StoreFile& f, int b) {
    uint8_t c = static_cast<uint8_t>(b);
    if (f.text() && c == '\n' && !raw_put(f, '\r')) return -1;
    return raw_put(f, c) ? c : -1;
}

void StoreFileWriteText(StoreFile& f, const std::string& text) {
    for (char c : text) StoreFileWriteByte(f, static_cast<uint8_t>(c));
}

// Returns true when the end is reached, even if characters were collected: a last line "abc"
// without a line end gives "abc" and true, so the caller must look at line as well. A NUL ends a
// line like '\n'.
bool StoreFileReadLine(StoreFile& f, std::string& line) {
    line.clear();
    for (;;) {
        int b = StoreFileReadByte(f);
        if (b < 0) return true;
        if (b == '\n' || b == 0) return false;
        line.push_back(static_cast<char>(b));
    }
}

bool StoreFileReadWord(StoreFile& f, uint16_t& w) {
    uint8_t b[2];
    if (f.read(b, 2) != 2) return false;
    // Low byte first: the bytes 34 12 (hex) give 0x1234, and StoreFileWriteWord writes them in
    // that order.
    w = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

int StoreFileWriteWord(StoreFile& f, uint16_t w) {
    uint8_t b[2] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
    return f.write(b, 2) ? 2 : 0;
}

}  // namespace store
