// Second process of the engine's lock tests: opens a database and tries
// to lock one record.
//   cvndb_peer <base> <record address> <user> [hold]
// Prints "locked", or "held <holder>" when another handle has it. With
// "hold" it keeps the lock until a line arrives on its input.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cvndb.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    HDB db = OPEN_DB(argv[1]);
    if (!db) {
        std::printf("noopen\n");
        return 1;
    }
    uint32_t addr = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    int32_t user = static_cast<int32_t>(std::strtol(argv[3], nullptr, 10));
    static cvndb::RecordImage img;
    CLEAR_RECORDBUFFER(&img);
    if (LOCK_RECORD(db, &img, addr, user)) {
        std::printf("locked\n");
        std::fflush(stdout);
        if (argc > 4 && std::strcmp(argv[4], "hold") == 0) {
            char line[16];
            if (!std::fgets(line, sizeof line, stdin)) {}
        }
        UNLOCK_RECORD(db, &img, addr);
    } else {
        std::printf("held %d\n", static_cast<int>(img.holder));
    }
    std::fflush(stdout);
    CLOSE_DB(db);
    return 0;
}
