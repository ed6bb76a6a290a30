// The holidays file (holidays.h).
#include "timemgr/items/holidays.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/signature.h"

namespace timemgr {

namespace {

// Keeps one fixed-size record per day of the year in a file. AnniReadDay and AnniWriteDay check
// the date, let Open supply a file with a verified header, seek to RecordOffset and return the
// text's length. Open creates a missing file with blank records, so even a read can write to disk.
struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// Accepts 31 February too: each month has 31 slots in the file, so the offset stays valid.
bool ValidDay(int day, int month) { return day >= 1 && day <= 31 && month >= 1 && month <= 12; }

long RecordOffset(int day, int month) {
    // 1 March lies (3 - 1) * 31 + 0 = 62 records past the header.
    return static_cast<long>(kAnniHeaderSize + ((month - 1) * 31 + (day - 1)) * AnniDayRecord::kSize);
}

bool Create(const std::string& path) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    uint8_t header[kAnniHeaderSize];
    sig::write_plain_header(header, kAnniSignature, kAnniVersion);
    bool ok = std::fwrite(header, 1, sizeof header, f.get()) == sizeof header;
    for (int m = 0; ok && m < 12; ++m) {
        for (int d = 0; ok && d < 31; ++d) {
            AnniRecord r{};
            // Day and month are stored counting from 0, unlike the parameters of the functions
            // here.
            codec::put<AnniDayRecord::Day>(r.data(), static_cast<uint32_t>(d));
            codec::put<AnniDayRecord::Month>(r.data(), static_cast<uint32_t>(m));
            ok = std::fwrite(r.data(), 1, r.size(), f.get()) == r.size();
        }
    }
    // release() keeps Closer from closing a second time; fclose comes first so that it runs even
    // after a failed write, and its result reveals data that could not be flushed.
    return std::fclose(f.release()) == 0 && ok;
}

// The file opened for reading and writing, made when missing, with its
// header checked.
File Open(const std::string& path) {
    File f(std::fopen(path.c_str(), "r+b"));
    if (!f) {
        if (!Create(path)) return nullptr;
        f.reset(std::fopen(path.c_str(), "r+b"));
        if (!f) return nullptr;
    }
    uint8_t header[kAnniHeaderSize];
    if (std::fread(header, 1, sizeof header, f.get()) != sizeof header ||
        !sig::check_signature(header, sig::kSignatureSize, kAnniSignature) ||
        codec::get<sig::PlainHeader::Version>(header) != kAnniVersion)
        return nullptr;
    return f;
}

size_t TextLength(const AnniRecord& r) {
    return strnlen(reinterpret_cast<const char*>(r.data() + AnniDayRecord::Text::offset), AnniDayRecord::Text::width);
}

}  // namespace

size_t AnniReadDay(const std::string& path, int day, int month, AnniRecord* record) {
    record->fill(0);
    if (!ValidDay(day, month)) return 0;
    File f = Open(path);
    if (!f || std::fseek(f.get(), RecordOffset(day, month), SEEK_SET) != 0 ||
        std::fread(record->data(), 1, record->size(), f.get()) != record->size()) {
        // A short read may have filled part of the record, so it is cleared again.
        record->fill(0);
        return 0;
    }
    // A text that fills its field without its NUL ends at the field's end.
    (*record)[AnniDayRecord::kSize - 1] = 0;
    return TextLength(*record);
}

size_t AnniWriteDay(const std::string& path, int day, int month, const AnniRecord& record) {
    if (!ValidDay(day, month)) return 0;
    File f = Open(path);
    if (!f || std::fseek(f.get(), RecordOffset(day, month), SEEK_SET) != 0 ||
        std::fwrite(record.data(), 1, record.size(), f.get()) != record.size())
        return 0;
    // Closed by hand because buffered data may fail to reach the disk only now. A result of 0 can
    // also mean that an empty text was written.
    if (std::fclose(f.release()) != 0) return 0;
    return TextLength(record);
}

}  // namespace timemgr
