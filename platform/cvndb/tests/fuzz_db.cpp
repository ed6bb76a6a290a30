// libFuzzer target over every file of a database (platform/cvndb/tests/fuzz_db.h).
#include "platform/cvndb/tests/fuzz_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzdb::FuzzOne(data, size); }
