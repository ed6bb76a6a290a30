// The appointment store's calendars: files, keys, the write lock and the
// operations on items.
//
// Files of a calendar <base>; every store file is keyed with the
// calendar's password (the store key when none is given):
//   <base>.APP  CalendarHeader, 59 bytes: "Z6APP Vers 1.0", 0x1A and NUL
//               padding (16), version u16 (512 current), description (41,
//               NUL-terminated). A plain file, not scrambled.
//   <base>.ADT  appointments: a fixed-length record file of the store
//               (store/fixfile.h) of 112-byte AppRecords, kept byte for
//               byte. A record's number is its slot address, 55 + k x 122.
//   <base>.ADM  their texts and member lists: a variable-length record file
//               (store/varfile.h). A text is its bytes and its NUL, at most
//               30,000 bytes; a list count x 13 + 17 bytes, at most 255
//               members.
//   <base>.AIX  an index file (store/index.h) with two indexes of key type 5
//               over 15-byte AppIndexKeys, each entry naming a record:
//                 0  (user, date, time): a plain appointment's key (owner,
//                    date, start), one key (member, date, start) per member
//                    of a group appointment and none for "$$GROUP", (owner,
//                    0, 0) for a repeating one; the notes of a day have
//                    start -1;
//                 1  alarms: (user, day, minute) of the alarm moment,
//                    start - lead, for every key holder of an appointment
//                    with the alarm flag; never for a repeating one.
//   <base>.TDT, <base>.TDM, <base>.TIX  tasks in the same way; a task's key
//               (owner or each member, completion date, flags & 3) is in
//               both indexes of .TIX: index 0 orders (user, completion date,
//               priority), index 1 (user, priority, completion date).
//   <base>.ATP  the 16 appointment types: a fixed-length record file of
//               47-byte AppTypeRecords in type order. When it is missing it
//               is made from the legend calendar's types, or built-in ones.
//   <base>.TDO  the change file: "Z6TDO Vers 1.0", 0x1A and NUL padding (16)
//               and the version u16 (18 bytes).
//   <base>.JNL  the rollback journal of the store (store/txn.h, common/
//               journal.h): empty between changes; a byte far beyond its
//               end is the calendar's write lock.
// Keys compare the user names without regard to case (ASCII letters), then
// the date as a signed 32-bit number, then the time (priority) as a signed
// 16-bit number; index 1 of .TIX takes the priority before the date. Equal
// keys are ordered by record number.
//
// Fields the store keeps: the text and list positions at 75 and 79, which
// WRITE_*NOTES and WRITE_*USERLIST put into the caller's image, and the word
// at 108, which only the store writes: 0, or for an appointment whose alarm
// keys were entered, day x 1440 + minute + 1 of the moment they carry, so
// that those keys are found again however the record changed since. A
// deleted record's bytes are zeroed before its slot is freed, so in a
// current calendar a record without an owner is no record.
//
// Invariants: an index-0 key names a live record whose owner (or one of
// whose members) and fields give that key; no key is entered for
// "$$GROUP"; an alarm key names a live appointment of its user. An alarm key
// whose record no longer has the alarm flag or no longer carries that
// moment is passed over by FIRST_APPALARM.
//
// Changes: every changing call is one change of the store (store/txn.h)
// over all the calendar's files: it takes the calendar's write lock (the
// journal's lock byte, between handles and processes, tried for up to ten
// seconds), makes its changes in memory and commits them once through the
// journal, whole or not at all; a bracket (BEGIN_APPCHANGE ..
// END_APPCHANGE) makes several calls one change. A call that fails in the
// store inside a change drops the whole change. A writer that dies inside
// a change leaves a hot journal, which the next opener, writer or reader
// rolls back. Every reading call holds the lock too, and so does opening,
// so that it never meets a change half made; a reader that brackets several calls sees the
// calendar as it was between two changes. A calendar without write access
// is read without the lock, after a look for a hot journal. Items are
// written record first and keys last, and deleted keys first and record
// last, so that a walk meets only keys of records that exist.
//
// Every walk is bounded: it passes over at most 256 entries for each record
// of its file (one key per member and one more) before it reports damage,
// and over at most 16 types.
//
// Rebuild (REINDEX_APPOINT) makes .AIX and .TIX anew under the write lock
// and enters, for every live record in file order, the keys its holders
// have by the rules above, with the alarm moment at 108 taken afresh; the
// record list is walked at most once over its count.
//
// A caller's re-index (REINDEX_OPEN) holds the write lock from its open to
// its close and builds <base>.AI~ and <base>.TI~, which are outside the
// change (written as they go); the old index files stay open beside them
// and untouched; the calendar's other handles in this process let theirs
// go while the new files are moved in, and open them again. The words at 108 that ADD_APPALARM sets are part of the
// change. Closing with keep commits the change, then moves .AI~ over .AIX
// and .TI~ over .TIX; without keep the change is dropped and the new files
// removed. A run killed midway leaves the old files and a journal that is
// not hot (nothing of a change reaches the files before its commit); a
// leftover temporary file is replaced by the next run.
#include "platform/cvnappdb/calendar.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "common/signature.h"
#include "platform/cvnappdb/fullpath.h"

namespace cvnappdb {

namespace {

constexpr char kChangeSignature[] = "Z6TDO Vers 1.0";
constexpr size_t kChangeHeaderSize = sig::PlainHeader::kSize;
constexpr int kLockTimeoutMs = 10000;
constexpr auto kHeaderLockPause = std::chrono::milliseconds(50);
constexpr size_t kRecordSize = AppRecord::kSize;
constexpr size_t kSlotSize = store::RecFixSlotLayout::kHead + kRecordSize;
constexpr size_t kFirstSlot = store::RecFixFileHeader::kSize;
constexpr size_t kMinEntry = store::IdxEntryLayout::kHead;
constexpr size_t kNameWidth = AppRecord::Owner::width;
constexpr size_t kMaxDescription = kDescriptionSize - 1;
constexpr uint16_t kAllPlanners = 0x000F;

struct BuiltInType {
    const char* name;
    uint32_t colour;
};
const BuiltInType kBuiltInTypes[kTypes] = {
    {"Appointment", 0xFF0000},  {"Meeting", 0x008000},  {"Telephone call", 0x0080FF}, {"Visit", 0x800080},
    {"Travel", 0x808000},       {"Holiday", 0x0000FF},  {"Training", 0x008080},       {"Personal", 0xFF00FF},
    {"Lunch", 0x00C0C0},        {"Deadline", 0x000080}, {"Review", 0x804000},         {"Presentation", 0x408000},
    {"Interview", 0x800000},    {"Reminder", 0x808080}, {"Private", 0x400080},        {"Other", 0xC0C0C0},
};

void BuiltInTypeRecord(int t, uint8_t* out) {
    std::memset(out, 0, AppTypeRecord::kSize);
    codec::put_text<AppTypeRecord::Description>(out, kBuiltInTypes[t].name);
    codec::put<AppTypeRecord::Colour>(out, kBuiltInTypes[t].colour);
    codec::put<AppTypeRecord::Switches>(out, kAllPlanners);
}

const char* OwnerOf(const uint8_t* rec) { return reinterpret_cast<const char*>(rec + AppRecord::Owner::offset); }
bool IsGroupOwner(const char* name) { return SameName(name, kNameWidth, kGroupOwner, sizeof kGroupOwner); }
bool IsRepeating(const uint8_t* rec) { return codec::get<AppRecord::Kind>(rec) & kItemRepeating; }
bool IsGroup(const uint8_t* rec) { return !IsRepeating(rec) && (codec::get<AppRecord::Kind>(rec) & kItemGroup); }

Key MakeKey(const char* user, uint32_t date, int16_t time) {
    Key k{};
    for (size_t n = 0; n < kNameWidth - 1 && user[n]; ++n) k[n] = static_cast<uint8_t>(user[n]);
    codec::put_u32(k.data(), AppIndexKey::Date::offset, date);
    codec::put_i16(k.data(), AppIndexKey::Time::offset, time);
    return k;
}

int CompareKeys(const uint8_t* a, size_t al, const uint8_t* b, size_t bl, bool priority_first) {
    if (al < AppIndexKey::kSize || bl < AppIndexKey::kSize) return al < bl ? -1 : al > bl ? 1 : 0;
    if (int c = CompareNames(reinterpret_cast<const char*>(a), kNameWidth, reinterpret_cast<const char*>(b),
                             kNameWidth))
        return c;
    int32_t da = codec::get_i32(a, AppIndexKey::Date::offset), db = codec::get_i32(b, AppIndexKey::Date::offset);
    int16_t ta = codec::get_i16(a, AppIndexKey::Time::offset), tb = codec::get_i16(b, AppIndexKey::Time::offset);
    if (priority_first && ta != tb) return ta < tb ? -1 : 1;
    if (da != db) return da < db ? -1 : 1;
    if (ta != tb) return ta < tb ? -1 : 1;
    return 0;
}

// The key an item has under one of its key holders.
Key MainKey(bool tasks, const uint8_t* rec, const char* user) {
    if (tasks)
        return MakeKey(user, codec::get<TaskRecord::Due>(rec),
                       static_cast<int16_t>(codec::get<TaskRecord::Flags>(rec) & kFlagPriority));
    if (IsRepeating(rec)) return MakeKey(user, 0, 0);
    return MakeKey(user, codec::get<AppRecord::Date>(rec), codec::get_i16(rec, AppRecord::Start::offset));
}

// The alarm moment of an appointment as the word at 108 keeps it; 0 when
// it has no alarm.
uint32_t AlarmStamp(const uint8_t* rec) {
    if (!(codec::get<AppRecord::Flags>(rec) & kFlagAlarm) || IsRepeating(rec)) return 0;
    int16_t start = codec::get_i16(rec, AppRecord::Start::offset);
    if (start < 0) return 0;
    int64_t moment = static_cast<int64_t>(codec::get<AppRecord::Date>(rec)) * 1440 + start -
                     codec::get_i16(rec, AppRecord::AlarmLead::offset);
    if (moment < 0 || moment >= UINT32_MAX) return 0;
    return static_cast<uint32_t>(moment + 1);
}

Key AlarmKey(const char* user, uint32_t stamp) {
    uint32_t moment = stamp - 1;
    return MakeKey(user, moment / 1440, static_cast<int16_t>(moment % 1440));
}

int OfIndex(store::Result r) {
    switch (r.code()) {
    case store::Result::kOk: return kAppOk;
    case store::Result::kNotFound: return kAppNotFound;
    case store::Result::kDamaged:
    case store::Result::kBadArgument: return kAppDamaged;
    case store::Result::kLocked: return kAppLocked;
    case store::Result::kReadOnly: return kAppReadOnly;
    default: return kAppIo;
    }
}

bool Exists(const std::string& path) {
    store::os::Handle h = store::os::open(path, 0, false);
    if (h == store::os::kNoFile) return false;
    store::os::close(h);
    return true;
}

const char* const kExtensions[] = {".APP", ".ADT", ".ADM", ".AIX", ".TDO", ".TDT", ".TDM", ".TIX", ".ATP"};
constexpr char kJournal[] = ".JNL";

// Holds the calendar's lock for one call. A change needs it; a read takes
// it so that it never meets a change half made, and reads a calendar that
// cannot be locked (read-only) as it is.
class Hold {
public:
    Hold(Calendar& c, bool reading)
        : c_(c), held_((!reading || c.Lockable()) && c.Begin()), ok_(held_ || (reading && c.LookForWriter())) {}
    ~Hold() {
        if (held_) c_.End();
    }
    bool ok() const { return ok_; }

private:
    Calendar& c_;
    bool held_;
    bool ok_;
};
struct Change : Hold {
    explicit Change(Calendar& c) : Hold(c, false) {}
};
struct Reading : Hold {
    explicit Reading(Calendar& c) : Hold(c, true) {}
};

}  // namespace

// --- opening ---------------------------------------------------------------

std::unique_ptr<Calendar> Calendar::Open(const std::string& base, std::string_view password,
                                         const std::string& legend, const std::string& store_key, int* err) {
    std::unique_ptr<Calendar> c(new Calendar);
    c->env_.builtin_key = store_key;
    c->env_.lock_wait = [](int) { std::this_thread::sleep_for(kHeaderLockPause); };
    c->env_.txn = &c->txn_;
    c->base_ = base;
    c->password_ = password;
    *err = kAppNoFile;
    if (!c->header_file_.open_shared(base + ".APP", store::kOpenReadWrite, false)) return nullptr;
    if (!c->OpenJournal(false)) {
        *err = c->error;
        return nullptr;
    }
    // The files' headers are read under the write lock, as every reading
    // call is: a change of another handle holds their header locks until it
    // ends.
    if (c->journal_writable_) {
        if (store::Result r = c->txn_.begin()) {
            *err = OfIndex(r);
            return nullptr;
        }
    }
    if (!c->ReadOpened(password, legend, err)) {
        c->txn_.abort();
        return nullptr;
    }
    // What opening made (a missing type file) is kept.
    if (c->journal_writable_ && c->txn_.commit()) {
        *err = kAppIo;
        return nullptr;
    }
    *err = kAppOk;
    return c;
}

bool Calendar::ReadOpened(std::string_view password, const std::string& legend, int* err) {
    *err = kAppBadFile;
    if (!header_file_.read_at(0, header_, sizeof header_) ||
        !sig::check_signature(header_, CalendarHeader::Signature::width, kCalendarSignature))
        return false;
    version_ = static_cast<uint16_t>(codec::get<CalendarHeader::Version>(header_));
    if (!OpenFiles(password, false, legend)) {
        *err = error;
        return false;
    }
    return true;
}

std::unique_ptr<Calendar> Calendar::Create(const std::string& base, const std::string& description,
                                           std::string_view password, const std::string& legend,
                                           const std::string& store_key, int* err) {
    if (description.size() > kMaxDescription) {
        *err = kAppTooLong;
        return nullptr;
    }
    for (const char* ext : kExtensions) {
        if (Exists(base + ext)) {
            *err = kAppExists;
            return nullptr;
        }
    }
    // A journal without its calendar is left over from one gone: it must
    // not roll anything into the new files.
    store::os::remove_file(base + kJournal);
    std::unique_ptr<Calendar> c(new Calendar);
    c->env_.builtin_key = store_key;
    c->env_.lock_wait = [](int) { std::this_thread::sleep_for(kHeaderLockPause); };
    c->env_.txn = &c->txn_;
    c->base_ = base;
    c->password_ = password;
    c->version_ = kCalendarVersion;
    sig::write_signature(c->header_, CalendarHeader::Signature::width, kCalendarSignature);
    codec::put<CalendarHeader::Version>(c->header_, kCalendarVersion);
    codec::put_text<CalendarHeader::Description>(c->header_, description);
    bool ok = c->header_file_.create(base + ".APP", false) && c->WriteHeader() && c->OpenJournal(true) &&
              c->OpenFiles(password, true, legend);
    if (!ok) {
        *err = c->error ? c->error : kAppIo;
        c.reset();
        for (const char* ext : kExtensions) store::os::remove_file(base + ext);
        store::os::remove_file(base + kJournal);
        return nullptr;
    }
    *err = kAppOk;
    return c;
}

Calendar::~Calendar() {
    if (reindexing_) EndReindex(false);
    if (depth_ > 0) {
        depth_ = 1;
        End();
    }
}

// The journal beside the calendar, made when it is missing; a hot one is
// rolled back before anything is read. A calendar whose journal cannot be
// written is read only.
bool Calendar::OpenJournal(bool create) {
    txn_.set_lock_timeout_ms(kLockTimeoutMs);
    txn_.set_reset([this] { ForgetCached(); });
    store::Result r = txn_.open(base_, true);
    journal_writable_ = !r;
    if (create && !journal_writable_) return Fail(kAppIo);
    if (!txn_.is_open()) return true;  // none there, none can be made
    r = journal_writable_ ? txn_.recover() : txn_.check();
    if (r) return Fail(OfIndex(r));
    header_file_.bind(&txn_);
    return true;
}

// After a roll-back the files may hold other bytes than the handles knew.
void Calendar::ForgetCached() {
    for (ItemFiles* side : {&apps_, &tasks_}) {
        if (side->records) side->records->forget();
        if (side->memo) side->memo->forget();
        if (side->index) side->index->forget();
        side->cursor = -1;
        side->walk[0] = side->walk[1] = ItemFiles::Walk{};
    }
    if (types_) types_->forget();
}

bool Calendar::OpenFiles(std::string_view password, bool create, const std::string& legend) {
    // The change file is the store's own: made when it is missing.
    const std::string change = base_ + ".TDO";
    if (!change_file_.open_shared(change, store::kOpenReadWrite, false) && change_file_.create(change, false)) {
        uint8_t h[kChangeHeaderSize];
        sig::write_plain_header(h, kChangeSignature, kCalendarVersion);
        if (!change_file_.write_at(0, h, sizeof h)) change_file_.close();
    }
    if (create && !change_file_.is_open()) return Fail(kAppIo);
    if (!OpenSide(apps_, ".ADT", ".ADM", ".AIX", password, create, false)) return false;
    if (!OpenSide(tasks_, ".TDT", ".TDM", ".TIX", password, create, true)) {
        if (create) return false;
        tasks_ = ItemFiles{};
    }
    error = kAppOk;
    return OpenTypes(password, create, legend) || !create;
}

bool Calendar::OpenSide(ItemFiles& side, const char* rec_ext, const char* memo_ext, const char* index_ext,
                        std::string_view password, bool create, bool by_priority) {
    const std::string rec = base_ + rec_ext, memo = base_ + memo_ext, index = base_ + index_ext;
    if (create) {
        if (store::RecFixCreate(env_, rec, kRecordSize, password, side.records) ||
            store::RecVarCreate(env_, memo, password, side.memo) || store::IdxCreate(env_, index, password, side.index) ||
            !side.open())
            return Fail(kAppIo);
        for (int i = 0; i < 2; ++i) {
            int added = -1;
            if (store::IdxAddIndex(*side.index, store::kKeyCustom, added) || added != i) return Fail(kAppIo);
        }
    } else {
        if (!Exists(rec) || !Exists(memo) || !Exists(index)) return Fail(kAppNoFile);
        if (store::RecFixOpen(env_, rec, password, side.records) || store::RecVarOpen(env_, memo, password, side.memo) ||
            store::IdxOpen(env_, index, password, side.index) || !side.open())
            return Fail(kAppBadFile);
        if (side.index->index_count() < 2 || side.index->key_type(0) != store::kKeyCustom ||
            side.index->key_type(1) != store::kKeyCustom)
            return Fail(kAppBadFile);
    }
    if (side.records->record_length() != kRecordSize) return Fail(kAppBadFile);
    SetCompares(side, by_priority);
    return true;
}

void Calendar::SetCompares(ItemFiles& side, bool by_priority) {
    for (int i = 0; i < 2; ++i) {
        bool priority_first = by_priority && i == 1;
        store::IdxSetCompare(*side.index, i, [priority_first](const uint8_t* a, size_t al, const uint8_t* b, size_t bl) {
            return CompareKeys(a, al, b, bl, priority_first);
        });
    }
}

bool Calendar::OpenTypes(std::string_view password, bool create, const std::string& legend) {
    const std::string path = base_ + ".ATP";
    if (!create && Exists(path)) {
        if (store::RecFixOpen(env_, path, password, types_)) types_.reset();
    } else {
        // Made from the legend's types when it has them, else built in.
        uint8_t seed[kTypes][AppTypeRecord::kSize];
        for (int t = 0; t < kTypes; ++t) BuiltInTypeRecord(t, seed[t]);
        if (!legend.empty() && legend != base_) {
            std::unique_ptr<store::RecFixFile> from;
            if (!store::RecFixOpen(env_, legend + ".ATP", password, from) &&
                from->record_length() == AppTypeRecord::kSize) {
                uint32_t a = 0;
                if (from->first(a)) a = 0;
                for (int t = 0; t < kTypes && a; ++t) {
                    if (from->read(a, seed[t])) BuiltInTypeRecord(t, seed[t]);
                    if (from->next(a, a)) a = 0;
                }
            }
        }
        if (store::RecFixCreate(env_, path, AppTypeRecord::kSize, password, types_)) types_.reset();
        for (int t = 0; types_ && t < kTypes; ++t) {
            uint32_t at = 0;
            if (types_->add(seed[t], at) || !at) types_.reset();
        }
    }
    if (!types_ || types_->record_length() != AppTypeRecord::kSize) {
        types_.reset();
        return Fail(kAppBadFile);
    }
    uint32_t a = 0;
    if (types_->first(a)) a = 0;
    for (int t = 0; t < kTypes && a; ++t) {
        type_at_[t] = a;
        if (types_->next(a, a)) a = 0;
    }
    return true;
}

// The header as the file has it now: another program may have changed it.
bool Calendar::ReadHeader() {
    uint8_t now[CalendarHeader::kSize];
    if (!header_file_.read_at(0, now, sizeof now)) return Fail(kAppIo);
    std::memcpy(header_, now, sizeof now);
    return true;
}

bool Calendar::WriteHeader() {
    if (!header_file_.write_at(0, header_, sizeof header_) || !header_file_.reopen()) return Fail(kAppIo);
    return true;
}

// --- the write lock --------------------------------------------------------

bool Calendar::Lockable() const { return journal_writable_ && !apps_.records->read_only(); }

bool Calendar::LookForWriter() {
    if (!txn_.is_open()) return true;
    store::Result r = txn_.check();
    return !r || Fail(OfIndex(r));
}

bool Calendar::Begin() {
    if (depth_ > 0) {
        ++depth_;
        return true;
    }
    if (!Lockable()) return Fail(kAppReadOnly);
    if (store::Result r = txn_.begin()) return Fail(OfIndex(r));
    depth_ = 1;
    failed_ = false;
    return true;
}

bool Calendar::End() {
    if (depth_ == 0) return true;
    if (--depth_ > 0) return true;
    if (failed_) {
        txn_.abort();
        failed_ = false;
        return false;
    }
    if (txn_.commit()) return Fail(kAppIo);
    return true;
}

// --- header ----------------------------------------------------------------

bool Calendar::UpdateVersion() {
    Change ch(*this);
    if (!ch.ok() || !ReadHeader()) return false;
    codec::put<CalendarHeader::Version>(header_, kCalendarVersion);
    if (!WriteHeader()) return false;
    version_ = kCalendarVersion;
    return true;
}

bool Calendar::Description(char* out) {
    Reading hold(*this);
    if (!hold.ok() || !ReadHeader()) return false;
    std::string d = codec::get_text<CalendarHeader::Description>(header_);
    std::memcpy(out, d.c_str(), d.size() + 1);
    return true;
}

bool Calendar::SetDescription(const char* text) {
    if (std::strlen(text) > kMaxDescription) return Fail(kAppTooLong);
    Change ch(*this);
    if (!ch.ok() || !ReadHeader()) return false;
    codec::put_text<CalendarHeader::Description>(header_, text);
    return WriteHeader();
}

uint32_t Calendar::Count(bool tasks) {
    uint32_t n = 0;
    if (!SideOpen(tasks) || Side(tasks).records->count(n)) return 0;
    return n;
}

// --- items -----------------------------------------------------------------

bool Calendar::SideOpen(bool tasks) {
    if (Side(tasks).open()) return true;
    return Fail(kAppNoTasks);
}

bool Calendar::ValidNumber(uint32_t number) {
    return number >= kFirstSlot && (number - kFirstSlot) % kSlotSize == 0;
}

bool Calendar::Usable(ItemFiles& side, uint32_t number, uint8_t* rec) {
    if (!ValidNumber(number) || side.records->read(number, rec)) return false;
    return version_ != kCalendarVersion || rec[AppRecord::Owner::offset] != 0;
}

bool Calendar::ReadStored(ItemFiles& side, uint32_t number, uint8_t* rec) {
    if (!Usable(side, number, rec)) return Fail(kAppNotFound);
    return true;
}

bool Calendar::InsertKey(ItemFiles& side, int index, const Key& key, uint32_t number) {
    side.cursor = -1;
    store::Result r = store::IdxInsertKey(*side.index, index, key.data(), static_cast<int>(key.size()), number, false);
    return !r || Fail(OfIndex(r));
}

bool Calendar::RemoveKey(ItemFiles& side, int index, const Key& key, uint32_t number) {
    side.cursor = -1;
    store::Result r = store::IdxDeleteKey(*side.index, index, key.data(), static_cast<int>(key.size()), number);
    return !r || r == store::Result::kNotFound || Fail(OfIndex(r));
}

bool Calendar::AddUserKeys(bool tasks, const uint8_t* rec, const char* user, uint32_t number) {
    ItemFiles& side = Side(tasks);
    Key k = MainKey(tasks, rec, user);
    if (!InsertKey(side, 0, k, number)) return false;
    if (tasks) return InsertKey(side, 1, k, number);
    uint32_t stamp = codec::get<AppRecord::Stored>(rec);
    return !stamp || InsertKey(side, 1, AlarmKey(user, stamp), number);
}

bool Calendar::RemoveUserKeys(bool tasks, const uint8_t* rec, const char* user, uint32_t number) {
    ItemFiles& side = Side(tasks);
    Key k = MainKey(tasks, rec, user);
    if (!RemoveKey(side, 0, k, number)) return false;
    if (tasks) return RemoveKey(side, 1, k, number);
    uint32_t stamp = codec::get<AppRecord::Stored>(rec);
    return !stamp || RemoveKey(side, 1, AlarmKey(user, stamp), number);
}

// The owner, or the members of a group item's list.
std::vector<std::string> Calendar::KeyHolders(ItemFiles& side, const uint8_t* rec) {
    std::vector<std::string> users;
    if (!IsGroup(rec)) {
        const char* owner = OwnerOf(rec);
        if (*owner && !IsGroupOwner(owner)) users.emplace_back(owner, strnlen(owner, kNameWidth));
        return users;
    }
    uint8_t list[AppUserList::kMaxSize];
    if (!codec::get<AppRecord::ListPos>(rec) || !ReadList(&side == &tasks_, rec, list, sizeof list)) return users;
    size_t count = codec::get<AppUserList::Count>(list);
    for (size_t i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(list + AppUserList::NameAt(i));
        size_t len = strnlen(name, kNameWidth);
        if (len && !IsGroupOwner(name)) users.emplace_back(name, len);
    }
    return users;
}

uint32_t Calendar::Add(bool tasks, uint8_t* rec, bool add_key) {
    if (!SideOpen(tasks)) return 0;
    if (!rec[AppRecord::Owner::offset]) return Fail(kAppBadArgument);
    Change ch(*this);
    if (!ch.ok()) return 0;
    ItemFiles& side = Side(tasks);
    Record r;
    std::memcpy(r.data(), rec, r.size());
    bool keyed = add_key && !IsGroupOwner(OwnerOf(r.data()));
    codec::put<AppRecord::Stored>(r.data(), !tasks && keyed ? AlarmStamp(r.data()) : 0);
    uint32_t number = 0;
    if (RecordWriteFails() || side.records->add(r.data(), number) || !number) return Fail(kAppIo);
    if (keyed && !AddUserKeys(tasks, r.data(), OwnerOf(r.data()), number)) return 0;
    codec::put<AppRecord::Stored>(rec, codec::get<AppRecord::Stored>(r.data()));
    error = kAppOk;
    return number;
}

bool Calendar::Read(bool tasks, uint8_t* rec, uint32_t number) {
    if (!SideOpen(tasks)) return false;
    Reading hold(*this);
    if (!hold.ok()) return false;
    Record r;
    if (!ReadStored(Side(tasks), number, r.data())) return false;
    std::memcpy(rec, r.data(), r.size());
    error = kAppOk;
    return true;
}

bool Calendar::Write(bool tasks, const uint8_t* rec, uint32_t number) {
    if (!SideOpen(tasks)) return false;
    if (!rec[AppRecord::Owner::offset]) return Fail(kAppBadArgument);
    Change ch(*this);
    if (!ch.ok()) return false;
    ItemFiles& side = Side(tasks);
    Record stored, r;
    if (!ReadStored(side, number, stored.data())) return false;
    std::memcpy(r.data(), rec, r.size());
    codec::put<AppRecord::Stored>(r.data(), codec::get<AppRecord::Stored>(stored.data()));
    if (RecordWriteFails() || side.records->rewrite(number, r.data())) return Fail(kAppIo);
    error = kAppOk;
    return true;
}

bool Calendar::Delete(bool tasks, uint32_t number, bool remove_key) {
    if (!SideOpen(tasks)) return false;
    Change ch(*this);
    if (!ch.ok()) return false;
    ItemFiles& side = Side(tasks);
    Record s;
    if (!ReadStored(side, number, s.data())) return false;
    const char* owner = OwnerOf(s.data());
    if (remove_key && !IsGroupOwner(owner) && !RemoveUserKeys(tasks, s.data(), owner, number)) return false;
    // Alarm keys of members whose keys the caller removed stay behind
    // otherwise; they are found through the list while it is there.
    uint32_t stamp = codec::get<AppRecord::Stored>(s.data());
    if (!tasks && stamp) {
        for (const std::string& u : KeyHolders(side, s.data()))
            if (!RemoveKey(side, 1, AlarmKey(u.c_str(), stamp), number)) return false;
    }
    Record zero{};
    if (side.records->rewrite(number, zero.data()) || side.records->remove(number)) return Fail(kAppIo);
    error = kAppOk;
    return true;
}

// The keys of the image's owner, for the stored record: added, the
// alarm's moment taken from the image; or removed, at the stored moment.
bool Calendar::UserIndexes(bool tasks, const uint8_t* rec, uint32_t number, bool add) {
    if (!SideOpen(tasks)) return false;
    const char* user = OwnerOf(rec);
    if (!*user || IsGroupOwner(user)) return Fail(kAppBadArgument);
    Change ch(*this);
    if (!ch.ok()) return false;
    ItemFiles& side = Side(tasks);
    Record stored, r;
    if (!ReadStored(side, number, stored.data())) return false;
    std::memcpy(r.data(), rec, r.size());
    uint32_t stamp = codec::get<AppRecord::Stored>(stored.data());
    if (add && !tasks && AlarmStamp(r.data()) != stamp) {
        stamp = AlarmStamp(r.data());
        codec::put<AppRecord::Stored>(stored.data(), stamp);
        if (side.records->rewrite(number, stored.data())) return Fail(kAppIo);
    }
    codec::put<AppRecord::Stored>(r.data(), stamp);
    if (!(add ? AddUserKeys(tasks, r.data(), user, number) : RemoveUserKeys(tasks, r.data(), user, number)))
        return false;
    error = kAppOk;
    return true;
}

bool Calendar::AddIndexes(bool tasks, const uint8_t* rec, uint32_t number) { return UserIndexes(tasks, rec, number, true); }
bool Calendar::DelIndexes(bool tasks, const uint8_t* rec, uint32_t number) { return UserIndexes(tasks, rec, number, false); }

bool Calendar::ChangeTime(const uint8_t* block, uint32_t number) {
    Change ch(*this);
    if (!ch.ok()) return false;
    Record s, r;
    if (!ReadStored(apps_, number, s.data())) return false;
    r = s;
    codec::put<AppRecord::Date>(r.data(), codec::get<AppTimeBlock::Date>(block));
    codec::put<AppRecord::Start>(r.data(), codec::get<AppTimeBlock::Start>(block));
    codec::put<AppRecord::EndDate>(r.data(), codec::get<AppTimeBlock::EndDate>(block));
    codec::put<AppRecord::End>(r.data(), codec::get<AppTimeBlock::End>(block));
    std::vector<std::string> holders;
    if (!IsRepeating(s.data())) holders = KeyHolders(apps_, s.data());
    for (const std::string& u : holders)
        if (!RemoveUserKeys(false, s.data(), u.c_str(), number)) return false;
    if (!IsRepeating(s.data())) codec::put<AppRecord::Stored>(r.data(), holders.empty() ? 0 : AlarmStamp(r.data()));
    if (apps_.records->rewrite(number, r.data())) return Fail(kAppIo);
    for (const std::string& u : holders)
        if (!AddUserKeys(false, r.data(), u.c_str(), number)) return false;
    error = kAppOk;
    return true;
}

// --- walks -----------------------------------------------------------------

int64_t Calendar::WalkLimit(ItemFiles& side) const {
    // Each record has at most one key per member of its list (and one more).
    uint32_t n = 0;
    if (side.records->count(n)) n = 0;
    return (static_cast<int64_t>(n) + 1) * (AppUserList::kMaxMembers + 1);
}

namespace {

bool PriorityFirst(const ItemFiles& side, const ItemFiles& tasks, int index) { return &side == &tasks && index == 1; }

// The first entry after key (before it, backwards), passing over entries
// equal to it and, with after_rec, those of equal key up to that record.
store::Result StepPast(store::IdxHandle& h, int index, const Key& key, bool priority_first, bool forward,
                       const uint32_t* after_rec, int64_t limit, store::IdxKey& got) {
    store::Result r = store::IdxFindKey(h, index, key.data(), static_cast<int>(key.size()), got);
    if (!forward) {
        if (r == store::Result::kNotFound) return store::IdxLastKey(h, index, got);
        if (r) return r;
        if (after_rec) {
            while (CompareKeys(got.bytes, static_cast<size_t>(got.length), key.data(), key.size(), priority_first) == 0 &&
                   got.rec < *after_rec && limit-- > 0)
                if ((r = store::IdxNextKey(h, index, got))) return r;
        }
        return store::IdxPrevKey(h, index, got);
    }
    while (!r &&
           CompareKeys(got.bytes, static_cast<size_t>(got.length), key.data(), key.size(), priority_first) == 0 &&
           (!after_rec || got.rec <= *after_rec)) {
        if (limit-- <= 0) return store::Result::kDamaged;
        r = store::IdxNextKey(h, index, got);
    }
    return r;
}

bool AlarmHolds(const uint8_t* rec, const store::IdxKey& k) {
    uint32_t stamp = codec::get<AppRecord::Stored>(rec);
    if (!stamp || !(codec::get<AppRecord::Flags>(rec) & kFlagAlarm) || IsRepeating(rec)) return false;
    return stamp == codec::get_u32(k.bytes, AppIndexKey::Date::offset) * 1440u +
                        static_cast<uint32_t>(codec::get_i16(k.bytes, AppIndexKey::Time::offset)) + 1;
}

}  // namespace

uint32_t Calendar::Walk(ItemFiles& side, int index, uint8_t* rec, uint8_t* key, bool first, bool forward) {
    store::IdxHandle& h = *side.index;
    ItemFiles::Walk& w = side.walk[index];
    const bool priority_first = PriorityFirst(side, tasks_, index);
    const bool alarms = &side == &apps_ && index == 1;
    const int64_t limit = WalkLimit(side);
    Key asked;
    std::memcpy(asked.data(), key, asked.size());
    store::IdxKey got;
    store::Result r;
    if (first) {
        r = store::IdxFindKey(h, index, asked.data(), static_cast<int>(asked.size()), got);
    } else if (w.has && asked == w.key) {
        // Where the last step stood: straight on while the cursor is still
        // there, else past that entry again.
        if (side.cursor == index)
            r = forward ? store::IdxNextKey(h, index, got) : store::IdxPrevKey(h, index, got);
        else
            r = StepPast(h, index, w.key, priority_first, forward, &w.rec, limit, got);
    } else {
        r = StepPast(h, index, asked, priority_first, forward, nullptr, limit, got);
    }
    side.cursor = index;
    Record found;
    for (int64_t passed = 0;; ++passed) {
        if (r == store::Result::kNotFound) {
            w.has = false;
            error = kAppOk;
            return 0;
        }
        if (r) {
            w.has = false;
            side.cursor = -1;
            return Fail(OfIndex(r));
        }
        if (got.length == static_cast<int>(AppIndexKey::kSize) && Usable(side, got.rec, found.data()) &&
            (!alarms || AlarmHolds(found.data(), got)))
            break;
        if (passed >= limit) {
            w.has = false;
            return Fail(kAppDamaged);
        }
        r = forward ? store::IdxNextKey(h, index, got) : store::IdxPrevKey(h, index, got);
    }
    std::memcpy(key, got.bytes, AppIndexKey::kSize);
    std::memcpy(w.key.data(), got.bytes, AppIndexKey::kSize);
    w.rec = got.rec;
    w.has = true;
    std::memcpy(rec, found.data(), found.size());
    error = kAppOk;
    return got.rec;
}

uint32_t Calendar::First(bool tasks, int index, uint8_t* rec, uint8_t* key) {
    if (!SideOpen(tasks)) return 0;
    Reading hold(*this);
    if (!hold.ok()) return 0;
    return Walk(Side(tasks), index, rec, key, true, true);
}

uint32_t Calendar::Next(bool tasks, int index, uint8_t* rec, uint8_t* key, bool forward) {
    if (!SideOpen(tasks)) return 0;
    Reading hold(*this);
    if (!hold.ok()) return 0;
    return Walk(Side(tasks), index, rec, key, false, forward);
}

uint32_t Calendar::FirstAlarm(uint8_t* rec, uint8_t* key) {
    Reading hold(*this);
    if (!hold.ok()) return 0;
    return Walk(apps_, 1, rec, key, true, true);
}

// --- alarms ----------------------------------------------------------------

bool Calendar::SetAlarms(const uint8_t* rec, uint32_t number, uint32_t stamp) {
    Change ch(*this);
    if (!ch.ok()) return false;
    Record s;
    if (!ReadStored(apps_, number, s.data())) return false;
    if (IsRepeating(s.data())) return true;
    std::vector<std::string> holders = KeyHolders(apps_, rec);
    // A re-index's new file holds no alarm keys of the record yet.
    uint32_t old = reindexing_ ? 0 : codec::get<AppRecord::Stored>(s.data());
    for (const std::string& u : holders) {
        if (old && !RemoveKey(apps_, 1, AlarmKey(u.c_str(), old), number)) return false;
        if (stamp && !InsertKey(apps_, 1, AlarmKey(u.c_str(), stamp), number)) return false;
    }
    if (stamp != old) {
        codec::put<AppRecord::Stored>(s.data(), stamp);
        if (apps_.records->rewrite(number, s.data())) return Fail(kAppIo);
    }
    error = kAppOk;
    return true;
}

bool Calendar::AddAlarm(const uint8_t* rec, uint32_t number) { return SetAlarms(rec, number, AlarmStamp(rec)); }
bool Calendar::DelAlarm(const uint8_t* rec, uint32_t number) { return SetAlarms(rec, number, 0); }

// --- texts and member lists ---------------------------------------------------

bool Calendar::ReadText(bool tasks, const uint8_t* rec, char* out) {
    if (!SideOpen(tasks)) return false;
    out[0] = 0;
    uint32_t pos = codec::get<AppRecord::TextPos>(rec);
    if (!pos) return true;
    Reading hold(*this);
    if (!hold.ok()) return false;
    std::vector<uint8_t> buf(kTextMax + 1);
    size_t n = 0;
    if (store::Result e = Side(tasks).memo->read(pos, buf.data(), buf.size(), n))
        return Fail(e == store::Result::kTooLong ? kAppDamaged : kAppNotFound);
    if (!n) return Fail(kAppNotFound);
    const void* nul = std::memchr(buf.data(), 0, n);
    if (!nul) return Fail(kAppDamaged);
    std::memcpy(out, buf.data(), static_cast<const uint8_t*>(nul) - buf.data() + 1);
    error = kAppOk;
    return true;
}

// A text or a list into the memo file: rewritten at the position the
// image names, or added and its position put into the image.
bool Calendar::PutMemo(bool tasks, uint8_t* rec, size_t pos_at, const uint8_t* bytes, size_t len) {
    Change ch(*this);
    if (!ch.ok()) return false;
    store::RecVarFile& memo = *Side(tasks).memo;
    uint32_t pos = codec::get_u32(rec, pos_at);
    if (pos) {
        if (memo.rewrite(pos, bytes, len)) return Fail(kAppIo);
    } else {
        if (memo.add(bytes, len, pos) || !pos) return Fail(kAppIo);
        codec::put_u32(rec, pos_at, pos);
    }
    error = kAppOk;
    return true;
}

bool Calendar::DropMemo(bool tasks, uint8_t* rec, size_t pos_at) {
    if (!SideOpen(tasks)) return false;
    uint32_t pos = codec::get_u32(rec, pos_at);
    if (!pos) return true;
    Change ch(*this);
    if (!ch.ok()) return false;
    if (Side(tasks).memo->remove(pos)) return Fail(kAppIo);
    codec::put_u32(rec, pos_at, 0);
    error = kAppOk;
    return true;
}

bool Calendar::WriteText(bool tasks, uint8_t* rec, const char* text) {
    if (!SideOpen(tasks)) return false;
    size_t len = strnlen(text, kTextMax);
    if (len >= kTextMax) return Fail(kAppTooLong);
    return PutMemo(tasks, rec, AppRecord::TextPos::offset, reinterpret_cast<const uint8_t*>(text), len + 1);
}

bool Calendar::DeleteText(bool tasks, uint8_t* rec) { return DropMemo(tasks, rec, AppRecord::TextPos::offset); }

namespace {

// The size of a well-formed list of these bytes, or 0.
uint32_t CheckedListSize(const uint8_t* list, size_t size) {
    if (size < AppUserList::kEntriesAt) return 0;
    size_t count = codec::get<AppUserList::Count>(list);
    if (count > AppUserList::kMaxMembers || size != AppUserList::SizeFor(count)) return 0;
    return static_cast<uint32_t>(size);
}

}  // namespace

uint32_t Calendar::ListSize(bool tasks, const uint8_t* rec) {
    if (!SideOpen(tasks)) return 0;
    error = kAppOk;
    if (!codec::get<AppRecord::ListPos>(rec)) return 0;
    uint8_t list[AppUserList::kMaxSize];
    if (!ReadList(tasks, rec, list, sizeof list)) return 0;
    return static_cast<uint32_t>(AppUserList::SizeFor(codec::get<AppUserList::Count>(list)));
}

bool Calendar::ReadList(bool tasks, const uint8_t* rec, uint8_t* out, uint32_t size) {
    if (!SideOpen(tasks)) return false;
    uint32_t pos = codec::get<AppRecord::ListPos>(rec);
    if (!pos) return Fail(kAppNotFound);
    Reading hold(*this);
    if (!hold.ok()) return false;
    uint8_t buf[AppUserList::kMaxSize + 1];
    size_t n = 0;
    if (store::Result e = Side(tasks).memo->read(pos, buf, sizeof buf, n))
        return Fail(e == store::Result::kTooLong ? kAppBadList : kAppNotFound);
    if (!n) return Fail(kAppNotFound);
    if (!CheckedListSize(buf, n)) return Fail(kAppBadList);
    if (n > size) return Fail(kAppBadArgument);
    std::memcpy(out, buf, n);
    error = kAppOk;
    return true;
}

bool Calendar::WriteList(bool tasks, uint8_t* rec, const uint8_t* list, uint32_t size) {
    if (!SideOpen(tasks)) return false;
    if (!CheckedListSize(list, size)) return Fail(kAppBadList);
    return PutMemo(tasks, rec, AppRecord::ListPos::offset, list, size);
}

bool Calendar::DeleteList(bool tasks, uint8_t* rec) { return DropMemo(tasks, rec, AppRecord::ListPos::offset); }

// --- types -----------------------------------------------------------------

bool Calendar::GetType(int type, uint8_t* out) {
    if (type < 0 || type >= kTypes) return Fail(kAppBadArgument);
    if (!types_) {
        // A calendar whose type file cannot be had shows the built-in types.
        BuiltInTypeRecord(type, out);
        return true;
    }
    Reading hold(*this);
    if (!hold.ok()) return false;
    if (!type_at_[type] || types_->read(type_at_[type], out)) return Fail(kAppNotFound);
    error = kAppOk;
    return true;
}

bool Calendar::PutType(int type, const uint8_t* rec) {
    if (type < 0 || type >= kTypes) return Fail(kAppBadArgument);
    if (!types_ || !type_at_[type]) return Fail(kAppNoFile);
    Change ch(*this);
    if (!ch.ok()) return false;
    if (types_->rewrite(type_at_[type], rec)) return Fail(kAppIo);
    error = kAppOk;
    return true;
}

// --- rebuilding the indexes ------------------------------------------------

// A new index file for one side, filled from its records in file order:
// each live record's keys under each of its key holders, as Add and
// AddIndexes enter them, and an appointment's alarm moment taken afresh.
bool Calendar::RebuildSide(bool tasks) {
    ItemFiles& side = Side(tasks);
    if (!side.open()) return tasks;  // a calendar without task files has no task index
    const std::string path = base_ + (tasks ? ".TIX" : ".AIX");
    side.index.reset();
    side.walk[0] = side.walk[1] = ItemFiles::Walk{};
    side.cursor = -1;
    if (Exists(path) && !store::os::remove_file(path)) return Fail(kAppIo);
    if (store::IdxCreate(env_, path, password_, side.index)) return Fail(kAppIo);
    for (int i = 0; i < 2; ++i) {
        int added = -1;
        if (store::IdxAddIndex(*side.index, store::kKeyCustom, added) || added != i) return Fail(kAppIo);
    }
    SetCompares(side, tasks);
    uint32_t count = 0;
    if (side.records->count(count)) return Fail(kAppDamaged);
    uint32_t a = 0;
    if (side.records->first(a)) a = 0;
    // The record list is walked at most once over: count records.
    for (uint32_t seen = 0; a; ++seen) {
        if (seen >= count) return Fail(kAppDamaged);
        Record r;
        if (!side.records->read(a, r.data()) && r[AppRecord::Owner::offset]) {
            if (!tasks) {
                const uint32_t stamp = AlarmStamp(r.data());
                if (stamp != codec::get<AppRecord::Stored>(r.data())) {
                    codec::put<AppRecord::Stored>(r.data(), stamp);
                    if (side.records->rewrite(a, r.data())) return Fail(kAppIo);
                }
            }
            for (const std::string& user : KeyHolders(side, r.data()))
                if (!AddUserKeys(tasks, r.data(), user.c_str(), a)) return false;
        }
        if (side.records->next(a, a)) a = 0;
    }
    return true;
}

bool Calendar::Rebuild() {
    Change ch(*this);
    if (!ch.ok()) return false;
    if (!RebuildSide(false) || !RebuildSide(true)) return false;
    error = kAppOk;
    return true;
}

// --- a caller's re-index ----------------------------------------------------

namespace {

constexpr const char* kReindexExt[2][2] = {{".AI~", ".AIX"}, {".TI~", ".TIX"}};

}  // namespace

bool Calendar::BeginReindex(KeyCompare apps, KeyCompare by_date, KeyCompare by_priority) {
    if (reindexing_ || !apps || !by_date || !by_priority) return Fail(kAppBadArgument);
    if (version_ != kCalendarVersion) return Fail(kAppBadFile);
    if (!Begin()) return false;
    reindex_env_.builtin_key = env_.builtin_key;
    reindex_env_.lock_wait = env_.lock_wait;
    const KeyCompare compares[2][2] = {{apps, apps}, {by_date, by_priority}};
    for (int t = 0; t < 2; ++t) {
        ItemFiles& side = Side(t == 1);
        if (!side.open()) continue;
        const std::string made = base_ + kReindexExt[t][0];
        std::unique_ptr<store::IdxHandle> fresh;
        bool ok = (!Exists(made) || store::os::remove_file(made)) &&
                  !store::IdxCreate(reindex_env_, made, password_, fresh);
        for (int i = 0; ok && i < 2; ++i) {
            int added = -1;
            ok = !store::IdxAddIndex(*fresh, store::kKeyCustom, added) && added == i;
            KeyCompare cmp = compares[t][i];
            if (ok)
                store::IdxSetCompare(*fresh, i, [cmp](const uint8_t* a, size_t al, const uint8_t* b, size_t bl) {
                    if (al != AppIndexKey::kSize || bl != AppIndexKey::kSize) return al < bl ? -1 : al > bl ? 1 : 0;
                    return cmp(a, b);
                });
        }
        if (!ok) {
            fresh.reset();
            store::os::remove_file(made);
            reindexing_ = true;  // what was made so far goes again
            EndReindex(false);
            return Fail(kAppIo);
        }
        kept_index_[t] = std::move(side.index);
        side.index = std::move(fresh);
        side.walk[0] = side.walk[1] = ItemFiles::Walk{};
        side.cursor = -1;
    }
    reindexing_ = true;
    error = kAppOk;
    return true;
}

uint32_t Calendar::ReindexRecord(bool tasks, uint32_t after, uint8_t* rec) {
    std::memset(rec, 0, kRecordSize);
    if (!reindexing_ || !Side(tasks).open()) return 0;
    store::RecFixFile& f = *Side(tasks).records;
    uint32_t a = 0;
    if (after ? f.next(after, a) : f.first(a)) return 0;
    if (a && f.read(a, rec)) std::memset(rec, 0, kRecordSize);
    return a;
}

bool Calendar::ReindexKey(bool tasks, int index, const uint8_t* key, uint32_t number) {
    if (!reindexing_ || (index != 0 && index != 1) || !ValidNumber(number)) return Fail(kAppBadArgument);
    if (!Side(tasks).open()) return Fail(kAppNoTasks);
    Key k;
    std::memcpy(k.data(), key, k.size());
    if (!InsertKey(Side(tasks), index, k, number)) return false;
    error = kAppOk;
    return true;
}

void Calendar::ReleaseIndexes() {
    for (ItemFiles* side : {&apps_, &tasks_}) {
        if (side->index) store::IdxClose(side->index);
        side->walk[0] = side->walk[1] = ItemFiles::Walk{};
        side->cursor = -1;
    }
}

void Calendar::ReopenIndexes() {
    for (int t = 0; t < 2; ++t) {
        ItemFiles& side = Side(t == 1);
        if (side.index || !side.records) continue;
        if (store::IdxOpen(env_, base_ + kReindexExt[t][1], password_, side.index)) side.index.reset();
        if (side.index) SetCompares(side, t == 1);
    }
}

bool Calendar::EndReindex(bool keep, const std::function<void(bool)>& others) {
    if (!reindexing_) return Fail(kAppBadArgument);
    reindexing_ = false;
    for (int t = 0; t < 2; ++t)
        if (kept_index_[t]) store::IdxClose(Side(t == 1).index);  // the new file, written through
    if (!keep) failed_ = true;
    bool ok = End() && keep;
    bool placed = true;
    if (ok && others) others(false);
    for (int t = 0; t < 2; ++t) {
        ItemFiles& side = Side(t == 1);
        if (!kept_index_[t]) continue;
        const std::string made = base_ + kReindexExt[t][0], real = base_ + kReindexExt[t][1];
        if (ok && placed) {
            store::IdxClose(kept_index_[t]);
            placed = MoveOver(made, real);
            if (store::IdxOpen(env_, real, password_, side.index)) side.index.reset();
        } else {
            side.index = std::move(kept_index_[t]);
            store::os::remove_file(made);
        }
        if (side.index) SetCompares(side, t == 1);
        side.walk[0] = side.walk[1] = ItemFiles::Walk{};
        side.cursor = -1;
    }
    if (ok && others) others(true);
    if (!ok || !placed) return Fail(kAppIo);
    error = kAppOk;
    return true;
}

}  // namespace cvnappdb
