// MKOLDDB: writes an old database of made-up data for tests and
// benchmarks of the converter.
//
//   MKOLDDB <kind> <base> [count [seed]]
//
// kind is one of sample, owner, empty, shortd, nod, damaged (the sample
// with a truncated A.DAT) or generated (count prospects from seed); base
// is the path of the files without their letter and ".DAT".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/mkolddb/oldfix.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: MKOLDDB <kind> <base> [count [seed]]\n"
                     "kinds: sample owner empty shortd nod damaged generated\n");
        return 2;
    }
    const std::string kind = argv[1], base = argv[2];
    oldfix::Database d;
    if (kind == "generated") {
        const long count = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 100;
        const unsigned long seed = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1;
        if (count < 0 || count > 1000000) {
            std::fprintf(stderr, "MKOLDDB: count must be 0 to 1000000\n");
            return 2;
        }
        d = oldfix::GeneratedDatabase(static_cast<int>(count), static_cast<uint32_t>(seed));
    } else if (!oldfix::KindDatabase(kind == "damaged" ? "sample" : kind, d)) {
        std::fprintf(stderr, "MKOLDDB: no fixture kind '%s'\n", kind.c_str());
        return 2;
    }
    if (!oldfix::WriteDatabase(base, d) ||
        (kind == "damaged" && !oldfix::DamageFile(base + "A.DAT", oldfix::Damage::kTruncated))) {
        std::fprintf(stderr, "MKOLDDB: cannot write %s*.DAT\n", base.c_str());
        return 1;
    }
    std::printf("%s: %zu prospects (%s)\n", base.c_str(), d.prospects.size(), kind.c_str());
    return 0;
}
