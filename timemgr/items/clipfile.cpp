// Clip files: the header, the item stream, the writers and the reader
// (clipfile.h holds the format).
#include "timemgr/items/clipfile.h"

#include <cassert>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "timemgr/items/walk.h"

namespace timemgr {

namespace {

using cvnappdb::AppIndexKey;

// Carries appointments and tasks between a calendar store and a clip file. On the way out
// ClipUploadFile prepares the header and calls a writer, which walks the store with ItemWalk and
// puts each record, text and member list into one encoded item; the header's count is rewritten
// last. On the way in ClipDownloadRun takes the stream item by item through ClipReadItem, filters
// by kind and owner, and hands each one to ItemStoreCopy, which stores it under its own bracket of
// changes. The running count of bytes left, not the header's item count, decides where the stream
// ends.
bool IsTaskKind(uint16_t kind) { return kind == kClipTask; }

// Only the ASCII letters change, whatever the locale; bytes from 128 up pass through as they are.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

bool SameUser(const std::string& a, const uint8_t* b, size_t width) {
    return cvnappdb::SameName(a.c_str(), a.size(), reinterpret_cast<const char*>(b), width);
}

bool WriteAll(std::FILE* f, const std::vector<uint8_t>& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Reads an item of the store and writes it to f.
bool WriteStored(std::FILE* f, HAPPDB cal, bool task, const uint8_t* record, std::vector<char>& text) {
    ClipEntry e;
    e.kind = task ? kClipTask : kClipApp;
    std::memcpy(e.record.data(), record, AppRecord::kSize);
    text[0] = 0;
    // A zero TextPos means the item has no text. The entry then keeps an empty string, which
    // ClipEncodeItem still writes as one NUL.
    if (codec::get<AppRecord::TextPos>(record)) {
        if (!(task ? READ_TODONOTES(cal, record, text.data()) : READ_APPNOTES(cal, record, text.data()))) return false;
        // Ends the buffer whatever the store put there, so the assignment below stays inside it.
        // The text is then at most one byte shorter than kTextMax and still fits with its NUL.
        text.back() = 0;
        e.text = text.data();
    }
    const uint32_t size = task ? SIZE_TODOUSERLIST(cal, record) : SIZE_APPUSERLIST(cal, record);
    if (size) {
        // The size comes from the store, so it is held to the largest legal list before anything
        // is allocated for it.
        if (size > AppUserList::kMaxSize) return false;
        e.list.resize(size);
        if (!(task ? READ_TODOUSERLIST(cal, record, e.list.data(), size)
                   : READ_APPUSERLIST(cal, record, e.list.data(), size)) ||
            !ItemListValid(e.list))
            return false;
    }
    // An empty result is ClipEncodeItem's refusal, and it counts as a failure like a short write.
    const std::vector<uint8_t> bytes = ClipEncodeItem(e);
    return !bytes.empty() && WriteAll(f, bytes);
}

// Writes the one selected record, found by number rather than by a walk. Number 0 is not an error:
// it writes nothing and leaves the failed flag alone, so the upload still succeeds with no items.
uint32_t WriteSelected(std::FILE* f, HAPPDB cal, bool task, uint32_t selected, bool* failed) {
    if (!selected) return 0;
    AppImage r{};
    std::vector<char> text(cvnappdb::kTextMax);
    if (!(task ? READ_TODO(cal, r.data(), selected) : READ_APP(cal, r.data(), selected)) ||
        !WriteStored(f, cal, task, r.data(), text)) {
        *failed = true;
        return 0;
    }
    return 1;
}

}  // namespace

ClipHeader ClipNewHeader(const std::string& description) {
    // Zeroed first, so a new header counts 0 items and the unused part of the description holds
    // zeros.
    ClipHeader h{};
    std::memcpy(h.data(), kClipSignature, sizeof kClipSignature);
    codec::put<ClipfileHeader::Version>(h.data(), kClipVersion);
    // The field is 81 bytes wide; cutting at 80 characters keeps its last byte for the NUL.
    const std::string d = description.substr(0, kClipDescriptionMax);
    codec::put_text<ClipfileHeader::Description>(h.data(), d);
    return h;
}

bool ClipHeaderValid(const uint8_t* header) {
    return codec::get_text<ClipfileHeader::Signature>(header) == std::string(kClipSignature) &&
           codec::get<ClipfileHeader::Version>(header) == kClipVersion;
}

std::string ClipHeaderDescription(const uint8_t* header) {
    return codec::get_text(header, ClipfileHeader::Description::offset, kClipDescriptionMax);
}

std::string ClipFileName(const std::string& path) {
    std::string up = Upper(path);
    const size_t slash = up.find_last_of("\\/:");
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    // Searched only from the file's own name on, so a folder called X.ACL does not count. The text
    // may stand anywhere in that name: "my.acl.old" becomes "MY.ACL.OLD" with nothing added.
    if (up.find(".ACL", name) == std::string::npos) up += ".ACL";
    return up;
}

// Visits items in key order; record and key are the walk's cursor, which each step hands back to
// the store to find the next one. A false from in_range or from visit ends the walk, so a filter
// that only wants to skip an item must answer true from visit. The item on which visit stops is
// still counted.
uint32_t ItemWalk(HAPPDB calendar, WalkOrder order, uint8_t* record, uint8_t* key, const WalkRange& in_range,
                  const WalkVisit& visit) {
    const bool tasks = order != WalkOrder::kAppointments;
    const int sort = order == WalkOrder::kTasksByPriority ? 1 : 0;
    const uint64_t records = tasks ? COUNT_TODOS(calendar) : COUNT_APPOINTMENTS(calendar);
    // A ceiling on steps in case the keys lead in a circle. With 255 members at most, 3 records
    // allow 4 x 256 = 1024 steps.
    const uint64_t bound = (records + 1) * (AppUserList::kMaxMembers + 1);
    uint32_t visited = 0, previous = 0;
    WalkKey previousKey{};
    uint32_t n = tasks ? FIRST_TODO(calendar, record, key, sort) : FIRST_APP(calendar, record, key);
    for (uint64_t steps = 0; n && steps < bound; ++steps) {
        // Number and key must both repeat to end the walk, since a group item can follow itself
        // under another member's key. The first pass cannot match because previous is 0 and n is
        // not.
        if (n == previous && std::memcmp(previousKey.data(), key, previousKey.size()) == 0) break;
        if (in_range && !in_range(record, key)) break;
        ++visited;
        if (!visit(n, record, key)) break;
        previous = n;
        // Kept before the next step, which moves key on in place.
        std::memcpy(previousKey.data(), key, previousKey.size());
        n = tasks ? NEXT_TODO(calendar, record, key, sort, 1) : NEXT_APP(calendar, record, key, 1);
    }
    return visited;
}

bool ItemListValid(const std::vector<uint8_t>& list) {
    // Checked first because the count is read from these bytes.
    if (list.size() < AppUserList::kFixed) return false;
    const uint32_t count = codec::get<AppUserList::Count>(list.data());
    // The size must match the count exactly: 2 members need 2 x 13 + 17 = 43 bytes.
    return count >= 1 && count <= AppUserList::kMaxMembers && AppUserList::SizeFor(count) == list.size();
}

// Builds the whole item in memory, or returns nothing when the reader would not give it back
// unchanged. For example "Lunch" without a list has n = 6 and m = 0: the length field says 122 and
// the item takes 128 bytes, with the text at 120 and the list size at 126.
std::vector<uint8_t> ClipEncodeItem(const ClipEntry& item) {
    const size_t n = item.text.size() + 1;
    // A NUL inside the text is refused because ClipReadItem ends the text at the first one.
    if (n > cvnappdb::kTextMax || item.text.find('\0') != std::string::npos) return {};
    if (!item.list.empty() && !ItemListValid(item.list)) return {};
    const size_t m = item.list.size();
    std::vector<uint8_t> out(ClipfileItem::kHeadSize + ClipfileItem::kFixed + n + m);
    uint8_t* p = out.data();
    codec::put<ClipfileItem::Kind>(p, item.kind);
    codec::put<ClipfileItem::Length>(p, static_cast<uint32_t>(ClipfileItem::kFixed + n + m));
    std::memcpy(p + ClipfileItem::Record::offset, item.record.data(), AppRecord::kSize);
    codec::put<ClipfileItem::TextLength>(p, static_cast<uint32_t>(n));
    std::memcpy(p + ClipfileItem::TextLength::end, item.text.c_str(), n);
    const size_t at = ClipfileItem::TextLength::end + n;
    // Fits 16 bits: the longest list is 255 x 13 + 17 = 3332 bytes.
    codec::put_u16(p, at, static_cast<uint16_t>(m));
    if (m) std::memcpy(p + at + 2, item.list.data(), m);
    return out;
}

ClipItemError ClipReadItem(std::FILE* f, uint64_t* left, ClipEntry* item) {
    uint8_t head[ClipfileItem::kHeadSize];
    // Fewer than 6 bytes cannot hold an item's head, so a short tail counts as the end of the
    // stream and not as damage.
    if (*left < sizeof head) return ClipItemError::kEnd;
    if (std::fread(head, 1, sizeof head, f) != sizeof head) return ClipItemError::kIo;
    *left -= sizeof head;
    const uint16_t kind = static_cast<uint16_t>(codec::get<ClipfileItem::Kind>(head));
    const uint32_t length = codec::get<ClipfileItem::Length>(head);
    if (kind != kClipApp && kind != kClipTask) return ClipItemError::kBadKind;
    // The smallest item: a text of one byte and no list.
    if (length < ClipfileItem::kFixed + 1) return ClipItemError::kBadLength;
    // Must come before the allocation: a damaged length could otherwise ask for up to 4 GB.
    if (length > *left) return ClipItemError::kCut;
    std::vector<uint8_t> body(length);
    if (std::fread(body.data(), 1, length, f) != length) return ClipItemError::kIo;
    *left -= length;
    codec::Reader in(body.data(), body.size());
    ClipEntry e;
    e.kind = kind;
    in.bytes(e.record.data(), AppRecord::kSize);
    const uint16_t n = in.u16();
    if (!in.ok() || n == 0 || n > cvnappdb::kTextMax) return ClipItemError::kBadText;
    if (!in.need(n)) return ClipItemError::kBadLength;
    const char* text = reinterpret_cast<const char*>(in.here());
    if (text[n - 1] != 0) return ClipItemError::kBadText;
    // Stops at the first NUL, which may stand before the last byte.
    e.text.assign(text, strnlen(text, n));
    in.skip(n);
    const uint16_t m = in.u16();
    // The parts must fill the length exactly, so bytes left over are refused as well as missing
    // ones. This also keeps the m list bytes copied next inside the body.
    if (!in.ok() || ClipfileItem::kFixed + n + m != length) return ClipItemError::kBadLength;
    e.list.assign(in.here(), in.here() + m);
    // The caller's entry is filled only after this last check; on any error it stays as it was.
    if (m && !ItemListValid(e.list)) return ClipItemError::kBadList;
    *item = std::move(e);
    return ClipItemError::kNone;
}

uint32_t ClipWriteApps(std::FILE* f, HAPPDB calendar, const std::string& user, uint32_t selected,
                       const ClipUploadOptions& o, bool* failed) {
    *failed = false;
    // The single item goes out whatever its date or owner; range and user apply only to the walk
    // below.
    if (o.currentItem) return WriteSelected(f, calendar, false, selected, failed);
    std::vector<char> text(cvnappdb::kTextMax);
    AppImage r{};
    WalkKey key = AppWalkKey(o.allUsers ? "" : user.c_str(), o.from, 0);
    uint32_t written = 0;
    // Record numbers already met, so that an item with several keys is written once.
    std::set<uint32_t> seen;
    ItemWalk(
        calendar, WalkOrder::kAppointments, r.data(), key.data(),
        [&](const uint8_t*, const uint8_t* k) { return o.allUsers || SameUser(user, k, AppIndexKey::User::width); },
        [&](uint32_t number, const uint8_t* rec, const uint8_t*) {
            // A group item comes once under each member's key.
            if (!seen.insert(number).second) return true;
            const int32_t date = codec::get_i32(rec, AppRecord::Date::offset);
            // Out of range skips the item and does not end the walk: with all users, the next
            // user's earlier dates may still follow.
            if (date < static_cast<int32_t>(o.from) || date > static_cast<int32_t>(o.to)) return true;
            if (!WriteStored(f, calendar, false, rec, text)) {
                *failed = true;
                return false;
            }
            ++written;
            return true;
        });
    return written;
}

uint32_t ClipWriteTasks(std::FILE* f, HAPPDB calendar, const std::string& user, uint32_t selected,
                        const ClipUploadOptions& o, bool* failed) {
    *failed = false;
    if (o.currentItem) return WriteSelected(f, calendar, true, selected, failed);
    std::vector<char> text(cvnappdb::kTextMax);
    AppImage r{};
    // Starts at date 0 and not at o.from, because the dates are chosen in the visit and may be
    // completion dates, which the walk's order need not follow.
    WalkKey key = AppWalkKey(o.allUsers ? "" : user.c_str(), 0, 0);
    uint32_t written = 0;
    std::set<uint32_t> seen;
    ItemWalk(
        calendar, WalkOrder::kTasksByDate, r.data(), key.data(),
        [&](const uint8_t*, const uint8_t* k) { return o.allUsers || SameUser(user, k, AppIndexKey::User::width); },
        [&](uint32_t number, const uint8_t* rec, const uint8_t*) {
            // A group item comes once under each member's key.
            if (!seen.insert(number).second) return true;
            const uint32_t date = codec::get_u32(rec, o.byCompletion ? TaskRecord::Due::offset : TaskRecord::Commence::offset);
            // A bound of 0 is open, unlike for appointments. With from 0 and to set, a task whose
            // date is 0 passes; with from set it is skipped.
            if ((o.from && date < o.from) || (o.to && date > o.to)) return true;
            if (!WriteStored(f, calendar, true, rec, text)) {
                *failed = true;
                return false;
            }
            ++written;
            return true;
        });
    return written;
}

ClipFileResult ClipUploadFile(const std::string& path, bool append, const std::string& description,
                              const ClipWriter& writer, uint32_t* written) {
    *written = 0;
    // "r+b" keeps the contents and needs an existing file, while "w+b" empties an old one. A file
    // that cannot be opened for appending is therefore reported as not being a clip file.
    std::FILE* f = std::fopen(path.c_str(), append ? "r+b" : "w+b");
    if (!f) return append ? ClipFileResult::kNotClipfile : ClipFileResult::kCannotCreate;
    ClipHeader h{};
    if (append) {
        if (std::fread(h.data(), 1, h.size(), f) != h.size() || !ClipHeaderValid(h.data())) {
            std::fclose(f);
            return ClipFileResult::kNotClipfile;
        }
    } else {
        h = ClipNewHeader(description);
        if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) {
            std::fclose(f);
            return ClipFileResult::kCannotCreate;
        }
    }
    std::error_code ec;
    const uintmax_t before = std::filesystem::file_size(path, ec);
    // The seek also serves the stream: after the header was read, C requires a positioning call
    // before the first write.
    bool failed = ec || std::fseek(f, 0, SEEK_END) != 0;
    uint32_t n = failed ? 0 : writer(f, &failed);
    if (!failed) {
        const uint32_t count = codec::get<ClipfileHeader::Count>(h.data());
        // Adds to the count already there: 5 items and an upload of 3 give 8. The header goes out
        // after the items, so a writer that fails leaves the old count in place.
        codec::put<ClipfileHeader::Count>(h.data(), count + n);
        failed = std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), f) != h.size();
    }
    // The close stands first so that it runs even after a failure. It also flushes the buffer, so
    // a full disk may show only here.
    failed = std::fclose(f) != 0 || failed;
    if (failed) {
        // What was there before the upload stays: the old items and count.
        if (!ec) std::filesystem::resize_file(path, before, ec);
        return ClipFileResult::kWriteFailed;
    }
    *written = n;
    return ClipFileResult::kOk;
}

// Works on its own copy of the record, so the positions and keys set here do not reach the caller.
// Once the bracket is open every path runs on to END_APPCHANGE; a failed step only clears ok,
// which skips the later ones.
uint32_t ItemStoreCopy(HAPPDB calendar, bool task, AppImage r, const std::string& text,
                       const std::vector<uint8_t>& list) {
    const uint16_t kind = static_cast<uint16_t>(codec::get<AppRecord::Kind>(r.data()));
    // The group flag alone is not enough: without a list there are no members to key by, and the
    // item takes its owner's key.
    const bool group = (kind & cvnappdb::kItemGroup) && !list.empty();
    const bool repeating = !task && (kind & cvnappdb::kItemRepeating);
    // These values belong to the calendar the record came from and mean nothing in this one.
    codec::put<AppRecord::TextPos>(r.data(), 0);
    codec::put<AppRecord::ListPos>(r.data(), 0);
    codec::put<AppRecord::Stored>(r.data(), 0);
    if (!BEGIN_APPCHANGE(calendar)) return 0;
    bool ok = text.empty() || (task ? WRITE_TODONOTES(calendar, r.data(), text.c_str())
                                    : WRITE_APPNOTES(calendar, r.data(), text.c_str()));
    // Group items and repeating appointments are added without the owner's key, because their keys
    // are made further down.
    const int ownerKey = group || repeating ? 0 : 1;
    const uint32_t number = !ok ? 0 : task ? ADD_TODO(calendar, r.data(), ownerKey) : ADD_APP(calendar, r.data(), ownerKey);
    ok = number != 0;
    // The list goes in after the record has its number, so the record is then written again under
    // that number.
    if (ok && !list.empty()) {
        const uint32_t size = static_cast<uint32_t>(list.size());
        ok = (task ? WRITE_TODOUSERLIST(calendar, r.data(), list.data(), size)
                   : WRITE_APPUSERLIST(calendar, r.data(), list.data(), size)) &&
             (task ? WRITE_TODO(calendar, r.data(), number) : WRITE_APP(calendar, r.data(), number));
    }
    if (ok && group) {
        const uint32_t count = codec::get<AppUserList::Count>(list.data());
        for (uint32_t i = 0; ok && i < count; ++i) {
            // Each key is made from a copy with the member's name as owner; the stored record
            // keeps its real owner. Three members give three keys to one record. A group item that
            // also repeats takes this branch and not the next.
            AppImage k = r;
            codec::put_text<AppRecord::Owner>(k.data(), codec::get_text(list.data(), AppUserList::NameAt(i), 9));
            ok = task ? ADD_TODOINDEXES(calendar, k.data(), number) : ADD_APPINDEXES(calendar, k.data(), number);
        }
    } else if (ok && repeating) {
        AppImage k = r;
        codec::put<AppRecord::Date>(k.data(), 0);
        codec::put<AppRecord::Start>(k.data(), 0);
        ok = ADD_APPINDEXES(calendar, k.data(), number);
    }
    const bool committed = END_APPCHANGE(calendar) != 0;
    return ok && committed ? number : 0;
}

ClipDownloadResult ClipDownloadRun(std::FILE* f, uint64_t left, HAPPDB calendar, int which, int whose,
                                   const std::string& user, uint32_t count,
                                   const std::function<bool(int percent)>& keepOn) {
    ClipDownloadResult res;
    for (uint64_t counter = 1;; ++counter) {
        // Counts every item read, also those skipped. Item 3 of 8 gives 37; a header count of 0
        // gives 0 and avoids the division.
        const int percent = count ? static_cast<int>(counter * 100 / count) : 0;
        // Capped because the count passes the total: with 8 items the ninth pass, which finds the
        // end, would give 112, and the header's count may be too low.
        if (keepOn && !keepOn(percent > 100 ? 100 : percent)) {
            res.cancelled = true;
            break;
        }
        ClipEntry e;
        const ClipItemError err = ClipReadItem(f, &left, &e);
        if (err == ClipItemError::kEnd) break;
        if (err != ClipItemError::kNone) {
            res.error = err;
            break;
        }
        const bool task = IsTaskKind(e.kind);
        // Filtered only after the whole item was read, so the stream stands at the next item, and
        // damage ends the run even in an item of the unwanted kind.
        if ((task && which == kClipAppsOnly) || (!task && which == kClipTasksOnly)) continue;
        if (whose == kClipCurrentUser && !SameUser(user, e.record.data() + AppRecord::Owner::offset,
                                                   AppRecord::Owner::width))
            continue;
        // Only the record's owner changes. A group item's keys still come from its member list.
        if (whose == kClipToCurrentUser) codec::put_text<AppRecord::Owner>(e.record.data(), user.substr(0, 8));
        AppNewId(e.record.data());
        if (!ItemStoreCopy(calendar, task, e.record, e.text, e.list)) {
            // Ends the run. The items before it stay, since each had its own bracket.
            res.storeFailed = true;
            break;
        }
        ++res.added;
    }
    return res;
}

}  // namespace timemgr
