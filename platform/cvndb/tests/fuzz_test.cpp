// The fuzzing of every file of a database over seeded random inputs, in
// every build (the libFuzzer target runs where clang is installed).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/cvndb/tests/fuzz_db.h"

TEST(EngineFuzz, SeededChangesOfEveryFileFindNoLoopAndNoCrash) {
#ifdef _WIN32
    constexpr int kInputs = 60;
#else
    constexpr int kInputs = 400;
#endif
    std::mt19937 rng(1234);
    for (int i = 0; i < kInputs; ++i) {
        std::vector<uint8_t> in(1 + 8 * (1 + rng() % 6));
        for (uint8_t& b : in) b = static_cast<uint8_t>(rng());
        // Every file in turn, in every way of changing it.
        in[1] = static_cast<uint8_t>(i % fuzzdb::kFileCount);
        in[2] = static_cast<uint8_t>(i / fuzzdb::kFileCount);
        fuzzdb::FuzzOne(in.data(), in.size());
    }
    SUCCEED();
}
