// Converting a calendar of the older version (convert.h).
#include "timemgr/items/convert.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "common/bytecodec.h"
#include "timemgr/items/walk.h"

namespace timemgr {

namespace {

using cvnappdb::AppRecord;

// The set's files in the order they are put in place: the header, whose
// version marks the calendar current, last.
const char* const kSetFiles[] = {".ADT", ".ADM", ".AIX", ".TDO", ".TDT", ".TDM", ".TIX", ".ATP", ".APP"};
constexpr char kCopySuffix[] = "~CV";
constexpr size_t kCopyPiece = 32768;

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void Remove(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Copies one file whole; a copy cut short is removed.
bool CopyFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    std::vector<char> buf(kCopyPiece);
    while (ok) {
        size_t n = std::fread(buf.data(), 1, buf.size(), in);
        if (n && std::fwrite(buf.data(), 1, n, out) != n) ok = false;
        if (n < buf.size()) {
            ok = ok && !std::ferror(in);
            break;
        }
    }
    std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) Remove(to);
    return ok;
}

void RemoveCopy(const std::string& copy) {
    for (const char* ext : kSetFiles) Remove(copy + ext);
    Remove(copy + ".JNL");
}

// A fresh identifier, never 0 and never one the run gave already.
void FreshId(uint8_t* rec, AppIdSource& ids, std::set<uint32_t>& given) {
    do AppNewId(rec, ids);
    while (!codec::get<AppRecord::Id>(rec) || !given.insert(codec::get<AppRecord::Id>(rec)).second);
}

// Every record of one side, each once; false once cancelled or when a
// record could not be written.
bool ConvertSide(HAPPDB h, bool tasks, CalRunProgress& p, const OldUserNames& names, AppIdSource& ids,
                 std::set<uint32_t>& given, uint32_t total, uint32_t* done, bool* cancelled) {
    // The records first, then the rewrites: a walk of the index meets a
    // group item once per member.
    std::vector<uint32_t> numbers;
    std::set<uint32_t> seen;
    uint8_t rec[AppRecord::kSize] = {};
    uint8_t key[cvnappdb::AppIndexKey::kSize] = {};
    AppWalkFrom(h, tasks ? WalkOrder::kTasksByDate : WalkOrder::kAppointments, rec, key, nullptr,
                [&](uint32_t n, const uint8_t*, const uint8_t*) {
                    if (seen.insert(n).second) numbers.push_back(n);
                    return true;
                });
    for (uint32_t n : numbers) {
        ++*done;
        p.Scale(total ? static_cast<int>(uint64_t{*done} * 100 / total) : 0);
        uint8_t item[AppRecord::kSize];
        if (tasks ? READ_TODO(h, item, n) : READ_APP(h, item, n)) {
            CalConvertRecord(item, tasks, names);
            FreshId(item, ids, given);
            if (!(tasks ? WRITE_TODO(h, item, n) : WRITE_APP(h, item, n))) return false;
        }
        if (p.Cancelled()) {
            *cancelled = true;
            return true;
        }
    }
    return true;
}

// Converts the copy; kDone when it ran to its end and is marked current.
CalRunResult ConvertCopy(const std::string& copy, CalRunProgress& p, const OldUserNames& names, AppIdSource& ids) {
    HAPPDB h = OPEN_APPOINT(copy.c_str(), "", "", 0);
    if (!h) return CalRunResult::kFailed;
    const uint32_t total = COUNT_TODOS(h) + COUNT_APPOINTMENTS(h);
    uint32_t done = 0;
    std::set<uint32_t> given;
    bool cancelled = false;
    p.Phase(kConvertAppsText);
    bool ok = ConvertSide(h, false, p, names, ids, given, total, &done, &cancelled);
    if (ok && !cancelled && ISTODOOPEN(h)) {
        p.Phase(kConvertTasksText);
        ok = ConvertSide(h, true, p, names, ids, given, total, &done, &cancelled);
    }
    if (ok && !cancelled) ok = APPOINT_UPDATEVERSION(h) != 0;
    ok = CLOSE_APPOINT(h) && ok;
    if (cancelled) return CalRunResult::kCancelled;
    return ok ? CalRunResult::kDone : CalRunResult::kFailed;
}

}  // namespace

void CalConvertRecord(uint8_t* r, bool task, const OldUserNames& names) {
    char name[cvnappdb::kNameSize];
    const uint32_t owner_id = codec::get_u32(r, 12), set_by_id = codec::get_u32(r, 16);
    std::memset(name, 0, sizeof name);
    if (owner_id && names && names(owner_id, name) && name[0]) {
        name[sizeof name - 1] = 0;
        codec::put_text<AppRecord::Owner>(r, name);
    }
    std::memset(name, 0, sizeof name);
    if (set_by_id && names && names(set_by_id, name) && name[0]) {
        name[sizeof name - 1] = 0;
        codec::put_text<AppRecord::SetBy>(r, name);
    } else if (!set_by_id && owner_id) {
        // An old record set by nobody: the set-by name is empty.
        codec::put_text<AppRecord::SetBy>(r, "");
    }
    if (task) {
        codec::put_u16(r, 4, 0);
        std::memset(r + 10, 0, 10);
    } else {
        codec::put<AppRecord::EndDate>(r, codec::get<AppRecord::Date>(r));
        const int16_t start = codec::get_i16(r, AppRecord::Start::offset);
        if (codec::get_i16(r, AppRecord::End::offset) < start)
            codec::put_i16(r, AppRecord::End::offset, static_cast<int16_t>(start + 30));
        std::memset(r + 12, 0, 8);
    }
    std::memset(r + 89, 0, 2);
}

CalRunResult CalConvertCalendar(const std::string& base, CalRunProgress& progress, const OldUserNames& names,
                                AppIdSource& ids) {
    HAPPDB h = base.empty() ? 0 : OPEN_APPOINT(base.c_str(), "", "", 0);
    if (!h) return CalRunResult::kOpenFailed;
    // The copy is made under the calendar's write lock, which holds every
    // writer off until the converted files are in place.
    const std::string copy = base + kCopySuffix;
    bool held = BEGIN_APPCHANGE(h) != 0;
    RemoveCopy(copy);
    std::vector<const char*> files;
    bool ok = held;
    for (const char* ext : kSetFiles) {
        if (!ok || !Exists(base + ext)) continue;
        ok = CopyFile(base + ext, copy + ext);
        files.push_back(ext);
    }
    CalRunResult r = ok ? ConvertCopy(copy, progress, names, ids) : CalRunResult::kFailed;
    if (held) END_APPCHANGE(h);
    CLOSE_APPOINT(h);
    if (r == CalRunResult::kDone) {
        for (const char* ext : files) {
            std::error_code ec;
            std::filesystem::rename(copy + ext, base + ext, ec);
            if (ec) {
                r = CalRunResult::kFailed;
                break;
            }
        }
    }
    RemoveCopy(copy);
    return r;
}

}  // namespace timemgr
