// Second process of the engine's lock tests: opens a database and tries
// to lock one record.
//   cvndb_peer <base> <record address> <user> [hold]
// Prints "locked", or "held <holder>" when another handle has it. With
// "hold" it keeps the lock until a line arrives on its input.
//   cvndb_peer <base> write <record address> <name> <further slot>
//   cvndb_peer <base> add <name>
// rewrite a card's name and its slot 30 (not indexed), or add a card;
// they print "written" or "added <address>".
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
    static cvndb::RecordImage card;
    if (std::strcmp(argv[2], "write") == 0 && argc > 5) {
        uint32_t at = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
        bool ok = GET_RECORD(db, &card, at) == cvndb::kDbOk;
        PUT_RECORDFIELD(&card, 0, argv[4]);
        PUT_RECORDFIELD(&card, 30, argv[5]);
        ok = ok && WRITE_RECORD(db, at, &card) == cvndb::kDbOk;
        std::printf(ok ? "written\n" : "failed\n");
        CLOSE_DB(db);
        return ok ? 0 : 1;
    }
    if (std::strcmp(argv[2], "add") == 0) {
        CLEAR_RECORDBUFFER(&card);
        PUT_RECORDFIELD(&card, 0, argv[3]);
        uint32_t at = ADD_RECORD(db, &card, -1);
        std::printf("added %u\n", static_cast<unsigned>(at));
        CLOSE_DB(db);
        return at ? 0 : 1;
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
