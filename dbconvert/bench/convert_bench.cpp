// Conversion benchmark: writes an old database of N made-up prospects with
// notes and keywords (MKOLDDB's generated kind), converts it with
// ConvDatabase and prints cards per second.
//
//   convert_bench [prospects [folder]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "dbconvert/btrieve.h"
#include "dbconvert/conv.h"
#include "dbconvert/convert.h"
#include "dbconvert/fs.h"
#include "dbconvert/tui/backend.h"
#include "store/env.h"
#include "tools/mkolddb/oldfix.h"

namespace {

// No screen: a box that waits is answered with Enter (and counted).
class QuietBackend final : public tui::TuiBackend {
public:
    void Present(const tui::TuiScreen&) override {}
    // Answers at once instead of waiting, and arms one Enter for ReadInput. The count goes up with
    // each wait, and main treats a count above 0 as a failed run.
    bool WaitInput(uint32_t) override {
        pending_ = true;
        ++boxes;
        return true;
    }
    bool ReadInput(tui::TuiInputRecord& r) override {
        if (!pending_) return false;
        r = tui::TuiInputRecord{};
        // The toggle turns one wait into two records, key down and then key up. The release clears
        // pending_, so a third read finds nothing, and the toggle is back at false for the next
        // press.
        r.keyDown = toggle_ = !toggle_;
        r.virtualKey = 0x0D;
        r.character = 13;
        if (!r.keyDown) pending_ = false;
        return true;
    }
    bool HasMouse() const override { return false; }
    int boxes = 0;

private:
    bool pending_ = false;
    bool toggle_ = false;
};

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int prospects = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::filesystem::path dir = argc > 2 ? std::filesystem::path(argv[2])
                                         : std::filesystem::temp_directory_path() /
                                               ("convbench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir / "old");
    std::filesystem::create_directories(dir / "new");
    const std::string source = (dir / "old" / "BENCH").string();

    auto t = std::chrono::steady_clock::now();
    const oldfix::Database old = oldfix::GeneratedDatabase(prospects, 7);
    size_t notes = 0, keywords = 0;
    for (const oldfix::Prospect& p : old.prospects) {
        notes += p.notes.size();
        keywords += p.keywords.size();
    }
    if (!oldfix::WriteDatabase(source, old)) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 1;
    }
    std::printf("old database: %d prospects, %zu note entries, %zu keywords, written in %.2f s\n", prospects, notes,
                keywords, seconds_since(t));

    store::StoreEnv env;
    QuietBackend backend;
    tui::Tui screen(env.pool, env.lang, backend);
    recmgr::RecMgr rm;
    std::unique_ptr<conv::ConvFs> fs = conv::ConvSystemFs();
    // The Conv holds references to the screen, the environment, the record manager and the file
    // system, so these are declared before it and outlive it.
    conv::Conv c(screen, env, rm, *fs);
    // A failure message goes to the backend that draws nothing, so only the exit status of 1 tells
    // of it.
    if (!conv::ConvStartRecordManager(c)) return 1;

    // The clock restarts here and is read before the record manager stops, so generating the old
    // database, starting and stopping stay out of the cards per second.
    t = std::chrono::steady_clock::now();
    const int answer = conv::ConvDatabase(c, source, (dir / "new").string() + "/", "");
    const double s = seconds_since(t);
    conv::ConvStopRecordManager(c);
    std::printf("converted: answer %d, %d messages, %.2f s, %.0f cards per second\n", answer, backend.boxes, s,
                s > 0 ? prospects / s : 0.0);
    // Only the temporary folder made above is removed; a folder named on the command line is kept
    // with both databases.
    if (argc <= 2) std::filesystem::remove_all(dir);
    // Success needs both the go-on answer and no wait for input at all, so a conversion that
    // finished after showing a box still exits with 1.
    return answer == conv::kConvGoOn && backend.boxes == 0 ? 0 : 1;
}
