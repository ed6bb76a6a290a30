// libFuzzer target: run for minutes by hand (clang), e.g.
//   macro_fuzz -max_total_time=300 macro/engine/tests/fixtures
#include "macro/engine/tests/fuzz/fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mtest::MacroFuzzOne(data, size);
    return 0;
}
