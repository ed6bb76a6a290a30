// A test build's store that fails its writes once a budget of bytes is
// spent, as a disk that fills does: the write that would pass the budget
// puts down what still fits and fails, and so does every write after it.
// Linked in front of the store's file layer with the linker's --wrap of
// store::os::write_at (dbconvert/CMakeLists.txt); the converter's own
// code is the same as in the program. Also a volume of little room, for
// the free space asked before a conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbconvert/fs.h"

namespace convtest {

// Bytes still to be written (negative: no limit, as at start).
void SetWriteBudget(int64_t bytes);
int64_t WriteBudget();
// Bytes written since the budget was last set.
uint64_t BytesWritten();

// The system's file system on a volume with only free bytes of room (and
// twice that in all).
class RoomFs final : public conv::ConvFs {
public:
    RoomFs(conv::ConvFs& real, uint64_t free) : real_(real), free_(free) {}
    char separator() const override { return real_.separator(); }
    char listSeparator() const override { return real_.listSeparator(); }
    bool ignoresCase() const override { return real_.ignoresCase(); }
    bool getEnv(const std::string& n, std::string& v) override { return real_.getEnv(n, v); }
    std::string currentDir() override { return real_.currentDir(); }
    bool changeDir(const std::string& d) override { return real_.changeDir(d); }
    bool exists(const std::string& p) override { return real_.exists(p); }
    bool size(const std::string& p, uint64_t& n) override { return real_.size(p, n); }
    bool remove(const std::string& p) override { return real_.remove(p); }
    bool rename(const std::string& f, const std::string& t) override { return real_.rename(f, t); }
    bool list(const std::string& d, std::vector<conv::ConvDirEntry>& e) override { return real_.list(d, e); }
    uint16_t driveKind(int d) override { return real_.driveKind(d); }
    int currentDrive() override { return real_.currentDrive(); }
    bool selectDrive(int d) override { return real_.selectDrive(d); }
    bool space(const std::string&, uint64_t& freeBytes, uint64_t& totalBytes) override {
        freeBytes = free_;
        totalBytes = free_ * 2;
        return true;
    }

private:
    conv::ConvFs& real_;
    uint64_t free_;
};

}  // namespace convtest
