// The files of the mail store: a store file (store/file.h) opened for
// reading and writing, created empty when asked and missing, with what the
// rollback journal needs besides (cutting and syncing) and the file's write
// lock: one byte far above any data, so that it never blocks a read.
#pragma once

#include <string>

#include "common/journal.h"
#include "store/file.h"

namespace mail {

class DiskFile : public journal::File {
public:
    // Opens for reading and writing; with create a missing file is made
    // empty (an existing one is never cut).
    bool open(const std::string& path, bool create);
    void close() { f_.close(); }
    bool is_open() const { return f_.is_open() && !f_.read_only(); }
    const std::string& path() const { return f_.path(); }
    // Syncing (flushing to the disk) is off unless asked for: a killed
    // process loses nothing without it, a power cut may lose the last
    // changes.
    void set_sync_writes(bool on) { sync_ = on; }

    bool read_at(uint64_t off, void* buf, size_t n) override { return f_.read_at(off, buf, n); }
    bool write_at(uint64_t off, const void* buf, size_t n) override { return f_.write_at(off, buf, n); }
    int64_t size() override { return f_.size(); }
    bool truncate(uint64_t size) override;
    bool sync() override;

    // The write lock, waited for up to `ms` milliseconds.
    bool lock(int ms);
    void unlock();

private:
    store::StoreFile f_;
    bool sync_ = false;
    bool locked_ = false;
};

bool RemoveFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace mail
