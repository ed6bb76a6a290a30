// The converter's side of the record manager: one call, and the start and
// stop of the record manager the run uses (ours, in process: nothing is
// searched for or run).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dbconvert/conv.h"

namespace conv {

// One call of the record manager: operation, the caller's 128-byte
// position block, the data buffer with its length (in and out), the key
// buffer with its length, the key number. Answers the status.
int ConvCallBtrieve(Conv& c, int operation, uint8_t* position, void* data, uint16_t& dataLength, void* key,
                    size_t keyLength, int keyNumber);

// Starts the record manager and checks its version (4.00 or later);
// failures are shown. True when it is ready; only then is it marked
// started.
bool ConvFindRecordManager(Conv& c);
bool ConvStartRecordManager(Conv& c);
// Sends the stop when this run started the record manager and answers its
// status; 2 without a call otherwise.
int ConvStopRecordManager(Conv& c);

}  // namespace conv
