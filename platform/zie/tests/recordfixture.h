// A small import block as the contact program fills it: a few named
// fields, the date fields flagged, "Field n" for the rest, two notepads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "platform/zie.h"
#include "platform/zie/record.h"

namespace zie::fixture {

inline std::vector<uint8_t> ParamsBlock(int level) {
    using P = ImpExpParams;
    std::vector<uint8_t> b(P::kSize, 0);
    codec::put_text<P::DbFile>(b.data(), "C:\\DATA\\SAMPLE.CVN");
    codec::put_text<P::DbDescription>(b.data(), "Sample");
    codec::put<P::DbLevel>(b.data(), static_cast<uint32_t>(level));
    for (int f = 0; f < 76; ++f) {
        std::string name = "Field " + std::to_string(f);
        if (f == 0) name = "Company";
        if (f == 2) name = "Name";
        if (f == 5) name = "City";
        if (f == 8) name = "Phone";
        if (f == 13) name = "Department";
        if (f == 17) name = "Birthday";
        const bool date = (f >= 17 && f <= 20) || (f >= 54 && f <= 57) || f >= 72;
        const size_t at = P::Fields::offset + static_cast<size_t>(f) * P::kFieldEntry;
        codec::put_u16(b.data(), at, date ? 1 : 0);
        codec::put_text(b.data(), at + 2, P::kFieldNameWidth, name);
    }
    codec::put_text(b.data(), P::NotepadNames::offset, P::kNotepadNameWidth, "Notes");
    codec::put_text(b.data(), P::NotepadNames::offset + P::kNotepadNameWidth, P::kNotepadNameWidth, "Orders");
    return b;
}

// The database that block describes.
inline Database DatabaseOf(int level) {
    const std::vector<uint8_t> block = ParamsBlock(level);
    Database db;
    ReadDatabase(block.data(), block.size(), &db);
    return db;
}

}  // namespace zie::fixture
