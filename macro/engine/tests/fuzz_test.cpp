// A seeded run of fixed length over the fuzz body: mutations of a macro
// file and of line bodies through the reader, the walks, evaluation and the
// module-record reader. No crash, no hang, no sanitizer report.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "macro/engine/tests/fuzz/fuzz_one.h"

using namespace mtest;

TEST(Fuzz, SeededMutationsOfFilesAndLines) {
    std::ifstream f(std::string(MACRO_FIXTURES) + "/wine_written.MAC", std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(f)), {});
    ASSERT_FALSE(file.empty());
    const std::vector<Bytes> seeds = {
        file,
        line('@', expr(1, {call(':', 2, 1, {expr(0, {var(':', -1)}), empty()}), sub('+', 1, empty())})),
        line('>', branch('<', '*', 1, condition(1, '=', expr(0, {text(':', "ab")}), empty()))),
        line('?', condition(0, '+', expr(0, {number(':', 2), var('/', 1)}), empty())),
    };
    std::mt19937 rng(20261227);
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    for (int round = 0; round < 4000; ++round) {
        Bytes b = seeds[pick(seeds.size())];
        for (int m = 1 + static_cast<int>(pick(4)); m > 0; --m) {
            switch (pick(5)) {
            case 0: if (!b.empty()) b[pick(b.size())] = static_cast<uint8_t>(rng()); break;
            case 1: b.insert(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size() + 1)), static_cast<uint8_t>(rng())); break;
            case 2: if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(pick(b.size()))); break;
            case 3: b.resize(pick(b.size() + 1)); break;
            case 4: if (!b.empty()) b[pick(b.size())] = static_cast<uint8_t>(pick(6)); break;   // small kinds
            }
        }
        MacroFuzzOne(b.data(), b.size());
    }
}
