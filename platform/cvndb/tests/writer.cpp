// A writing process of the engine's crash and concurrency tests: works on
// the cards of its prefix (platform/cvndb/tests/workload.h) and notes every
// call in its log, each line with one write so that a kill loses none.
//   cvndb_writer <base> <log> <prefix> <seed> <steps>
// Writes "R" once the database is open, then the steps (0: until it is
// ended), then "D".
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/cvndb.h"
#include "platform/cvndb/tests/workload.h"

namespace {

class LogFile {
public:
    explicit LogFile(const std::string& path) {
#ifdef _WIN32
        h_ = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
#else
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
#endif
    }
    void line(const std::string& text) {
        std::string l = text + "\n";
#ifdef _WIN32
        DWORD n = 0;
        WriteFile(h_, l.data(), static_cast<DWORD>(l.size()), &n, nullptr);
#else
        if (::write(fd_, l.data(), l.size()) < 0) std::exit(3);
#endif
    }

private:
#ifdef _WIN32
    HANDLE h_;
#else
    int fd_;
#endif
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    LogFile log(argv[2]);
    HDB db = OPEN_DB(argv[1]);
    if (!db) {
        log.line("X open");
        return 1;
    }
    workload::Writer w(db, argv[3], static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    long steps = std::atol(argv[5]);
    log.line("R");
    for (long i = 0; steps == 0 || i < steps; ++i) w.perform(w.choose(), [&](const std::string& l) { log.line(l); });
    log.line("D");
    CLOSE_DB(db);
    return 0;
}
