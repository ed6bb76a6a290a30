// The record manager's start, stop and calls; see dbconvert/btrieve.h.
#include "dbconvert/btrieve.h"

#include "common/bytecodec.h"

namespace conv {

namespace {
constexpr int kLowestVersion = 400;
}

int ConvCallBtrieve(Conv& c, int operation, uint8_t* position, void* data, uint16_t& dataLength, void* key,
                    size_t keyLength, int keyNumber) {
    recmgr::RmCall call;
    call.operation = operation;
    call.position = position;
    call.data = data;
    call.dataLength = dataLength;
    call.key = key;
    call.keyLength = keyLength;
    call.keyNumber = keyNumber;
    const int status = c.recmgr.call(call);
    // The length is copied back whatever the status, so a caller that reuses its variable must set
    // it again before the next call.
    dataLength = call.dataLength;
    return status;
}

bool ConvFindRecordManager(Conv& c) { return ConvStartRecordManager(c); }

bool ConvStartRecordManager(Conv& c) {
    if (!c.recmgr.start()) {
        ConvError(c, "BTRIEVE not loaded. Run BTRIEVE first.");
        return false;
    }
    uint8_t position[recmgr::kRmPositionBlockSize] = {};
    uint8_t version[recmgr::kRmVersionSize] = {};
    uint16_t length = sizeof version;
    const int status = ConvCallBtrieve(c, recmgr::kRmVersion, position, version, length, nullptr, 0, 0);
    if (status == recmgr::kRmInactive) {
        ConvError(c, "BTRIEVE not loaded. Run BTRIEVE first.");
        return false;
    }
    // The version is two 16-bit numbers, compared as first * 100 + second: 4 and 0 give 400 and
    // pass, 3 and 99 give 399 and fail. A short answer is refused before its bytes are decoded.
    if (status != recmgr::kRmOk || length < recmgr::kRmVersionSize ||
        codec::get_u16(version, 0) * 100 + codec::get_u16(version, 2) < kLowestVersion) {
        ConvError(c, "This program requires BTRIEVE version 4.00 or greater");
        return false;
    }
    // Set only after both checks, so ConvStopRecordManager sends nothing after a failed start.
    c.recmgrStarted = true;
    return true;
}

int ConvStopRecordManager(Conv& c) {
    if (!c.recmgrStarted) return 2;
    uint8_t position[recmgr::kRmPositionBlockSize] = {};
    uint16_t length = 0;
    const int status = ConvCallBtrieve(c, recmgr::kRmStop, position, nullptr, length, nullptr, 0, 0);
    // Cleared even when the stop reports an error, so a second call answers 2 without reaching the
    // record manager.
    c.recmgrStarted = false;
    return status;
}

}  // namespace conv
