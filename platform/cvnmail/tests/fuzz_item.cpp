// libFuzzer target: the decoders of packed headers, bodies, items and
// address entries take any bytes without reading past them or hanging.
#include <cstddef>
#include <cstdint>

#include "platform/cvnmail/item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mail;
    if (auto h = UnpackHeader(data, size)) {
        auto again = PackHeader(*h);
        if (!UnpackHeader(again.data(), again.size())) __builtin_trap();
    }
    if (auto b = UnpackBody(data, size)) {
        auto again = PackBody(*b);
        if (!UnpackBody(again.data(), again.size())) __builtin_trap();
    }
    UnpackAddress(data, size);
    Header h;
    Body b;
    UnpackItem(data, size, &h, &b);
    RecordChecksum(data, size);
    return 0;
}
