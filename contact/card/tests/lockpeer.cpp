// CARDLOCKPEER <database> <record address> <user> <ready event>: a second
// process that holds the engine's lock of one record for a user until it is
// ended. It sets the ready event once it holds the lock; it ends with 3
// when the lock is refused.
#include <windows.h>

#include <cstdlib>

#include "platform/cvndb.h"

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    HDB db = OPEN_DB(argv[1]);
    if (!db) return 1;
    static cvndb::RecordImage image;
    CLEAR_RECORDBUFFER(&image);
    const uint32_t record = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const int32_t user = static_cast<int32_t>(std::strtol(argv[3], nullptr, 10));
    if (!LOCK_RECORD(db, &image, record, user)) return 3;
    if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[4])) SetEvent(ready);
    Sleep(INFINITE);
    return 0;
}
