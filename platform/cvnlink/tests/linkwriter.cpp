// LINKWRITER <store path> <first record identity> <count> <start event>:
// waits for the named event, then adds count links through CVNLINK, one
// record identity after the other. For the test of two programs at once.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "common/bytecodec.h"
#include "platform/cvnlink.h"

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
    if (go) {
        WaitForSingleObject(go, 30000);
        CloseHandle(go);
    }
    CVNLINKSTORE store = CVNCREATELINK(argv[1]);
    if (!store) return 3;
    int first = std::atoi(argv[2]);
    int count = std::atoi(argv[3]);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t rec[CVNLINK_RECORD_SIZE] = {};
        codec::put_u32(rec, 9, static_cast<uint32_t>(first + i));
        codec::put_u32(rec, 13, 1);
        codec::put_u16(rec, 17, 1);
        codec::put_u32(rec, 19, static_cast<uint32_t>(first + i));
        if (!CVNADDLINK(store, rec)) ++failed;
    }
    CVNCLOSELINK(store);
    return failed ? 4 : 0;
}
