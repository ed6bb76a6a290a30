// The library's calls: handles, checked against the table of open
// calendars, and each call handed to its calendar.
#include <cstring>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/storekey.h"
#include "platform/cvnappdb.h"
#include "platform/cvnappdb/calendar.h"
#include "platform/cvnappdb/fullpath.h"

using namespace cvnappdb;

namespace {

// The calendars open in this process, by handle. Handles count up and are
// never given twice, so a closed handle stays refused.
class Calendars {
public:
    // Takes ownership of the calendar and answers its handle. 0 means "no calendar" to callers, so
    // the counter steps over it.
    HAPPDB Add(std::unique_ptr<Calendar> c) {
        std::lock_guard<std::mutex> hold(m_);
        if (next_ == 0) next_ = 1;
        HAPPDB h = next_++;
        open_[h] = std::move(c);
        return h;
    }
    // The pointer is lent: the table stays the owner, and it holds good until Remove is called for
    // that handle. The lock covers the lookup, not the caller's use of the calendar.
    Calendar* Find(HAPPDB h) {
        std::lock_guard<std::mutex> hold(m_);
        auto it = open_.find(h);
        return it == open_.end() ? nullptr : it->second.get();
    }
    bool Remove(HAPPDB h) {
        // Declared before the lock, so it is destroyed after the lock is let go: the calendar's
        // destructor runs without holding up calls on other handles.
        std::unique_ptr<Calendar> gone;
        std::lock_guard<std::mutex> hold(m_);
        auto it = open_.find(h);
        if (it == open_.end()) return false;
        gone = std::move(it->second);
        open_.erase(it);
        return true;
    }
    // Each open calendar other than h on the same base.
    template <class Fn>
    void ForOthers(HAPPDB h, const std::string& base, Fn fn) {
        // The mutex stays held while fn runs and is not recursive, so fn must not call back into a
        // method of this table that locks it.
        std::lock_guard<std::mutex> hold(m_);
        for (auto& [handle, c] : open_)
            if (handle != h && c->base() == base) fn(*c);
    }
    void SetOpenError(int e) { open_error_ = e; }
    int open_error() const { return open_error_; }
    void SetStoreKey(const std::string& key) {
        std::lock_guard<std::mutex> hold(m_);
        store_key_ = key;
    }
    // Answers a copy, because another thread may set a new key once the lock is gone.
    std::string store_key() {
        std::lock_guard<std::mutex> hold(m_);
        return store_key_;
    }
    void SetSync(bool on) { sync_ = on; }
    bool sync() const { return sync_; }

private:
    std::mutex m_;
    // The sole owner of each open calendar; taking an entry out destroys the calendar.
    std::map<HAPPDB, std::unique_ptr<Calendar>> open_;
    HAPPDB next_ = 1;
    // Kept here and not in a calendar, since an open that fails leaves no handle to ask.
    int open_error_ = kAppOk;
    std::string store_key_ = storekey::kDefault;
    // Atomic, so it is read and set without the mutex.
    std::atomic<bool> sync_{false};
};

// Built at the first call, so no caller can meet a table that is not yet constructed.
Calendars& Table() {
    static Calendars table;
    return table;
}

constexpr size_t kMaxStoreKey = 15;

// The base path of a calendar name: a final ".APP" dropped, made full; ""
// when it is no usable name.
std::string BaseOf(const char* name) {
    if (!name || !*name) return {};
    std::string n = name;
    // A name that is just ".APP" is left whole, as dropping the ending would leave nothing.
    // Otherwise "anna.app" and "anna.APP" both become "anna"; the upper-casing is done on a copy
    // of the tail, so the rest of the name keeps its case.
    if (n.size() > 4) {
        std::string tail = n.substr(n.size() - 4);
        for (char& ch : tail) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        if (tail == ".APP") n.resize(n.size() - 4);
    }
    std::string full = FullPath(n);
    // Leaves room for a four-character extension and the NUL: a base of 255 characters passes (259
    // < 260), one of 256 is refused.
    if (full.size() + 4 >= kPathMax) return {};
    return full;
}

// The files' password: the one given, or the store key.
std::string PasswordOf(const char* password) {
    // The store key is read at the time of the call, so a key set later reaches the calendars
    // opened after it.
    return password && *password ? std::string(password) : Table().store_key();
}

// The common end of the calls that give out a handle: it records the outcome for
// APPDB_LASTERROR(0) and answers 0 when there is no calendar. The sync setting is passed on before
// Add, so no call can reach the calendar without it.
HAPPDB Opened(std::unique_ptr<Calendar> c, int err) {
    Table().SetOpenError(err);
    if (!c) return 0;
    c->SetSync(Table().sync());
    return Table().Add(std::move(c));
}

uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

}  // namespace

// Declares c in the calling function and returns from that function when the handle is unknown. It
// needs a parameter named cal and, being several statements, must stand at block level and not as
// the body of an if without braces.
#define CALENDAR_OR(fail)               \
    Calendar* c = Table().Find(cal);    \
    if (!c) return fail;

extern "C" {

int CVNAPPDB_CALL SET_APPSETTINGS(const char* store_key) {
    std::string key = store_key && *store_key ? store_key : storekey::kDefault;
    // Refused before anything is stored, so the former key stays in force.
    if (key.size() > kMaxStoreKey) return 0;
    Table().SetStoreKey(key);
    return 1;
}

int CVNAPPDB_CALL SET_APPSYNCWRITES(int on) {
    if (on != 0 && on != 1) return 0;
    Table().SetSync(on == 1);
    return 1;
}

int CVNAPPDB_CALL APPDB_TESTFAILWRITE(HAPPDB cal, uint32_t nth) {
    CALENDAR_OR(0)
    c->FailRecordWriteAt(nth);
    return 1;
}

int CVNAPPDB_CALL APPDB_LASTERROR(HAPPDB cal) {
    // Handled before the lookup, which would refuse 0 as an unknown handle.
    if (!cal) return Table().open_error();
    // Answers kAppBadHandle here, where most calls answer 0, because 0 would read as kAppOk.
    CALENDAR_OR(kAppBadHandle)
    return c->error;
}

HAPPDB CVNAPPDB_CALL OPEN_APPOINT(const char* name, const char* password, const char* legend, int flag) {
    std::string base = BaseOf(name);
    if (base.empty()) return Opened(nullptr, kAppBadArgument);
    int err = kAppOk;
    // A null or unusable legend becomes an empty base, so it does not refuse the open at this
    // point; an unusable calendar name does.
    auto c = Calendar::Open(base, PasswordOf(password), BaseOf(legend), Table().store_key(), &err);
    return Opened(std::move(c), err);
}

HAPPDB CVNAPPDB_CALL CREATE_APPOINT(const char* name, const char* description, const char* password,
                                    const char* legend) {
    std::string base = BaseOf(name);
    if (base.empty()) return Opened(nullptr, kAppBadArgument);
    int err = kAppOk;
    auto c = Calendar::Create(base, description ? description : "", PasswordOf(password), BaseOf(legend),
                              Table().store_key(), &err);
    return Opened(std::move(c), err);
}

// Taking the handle out destroys its calendar; a second close of the same handle finds nothing and
// answers 0.
int CVNAPPDB_CALL CLOSE_APPOINT(HAPPDB cal) { return Table().Remove(cal) ? 1 : 0; }

int CVNAPPDB_CALL REINDEX_APPOINT(const char* name, const char* password) {
    std::string base = BaseOf(name);
    // Starts as the bad-argument error, so a name that gives no base reports it without a branch
    // of its own.
    int err = kAppBadArgument;
    std::unique_ptr<Calendar> c;
    if (!base.empty()) c = Calendar::Open(base, PasswordOf(password), std::string(), Table().store_key(), &err);
    if (!c) {
        Table().SetOpenError(err);
        return 0;
    }
    // The calendar never enters the table: no handle exists for it, and it is destroyed when this
    // call returns. That is why its error is copied to the table below.
    bool ok = c->Rebuild();
    Table().SetOpenError(ok ? kAppOk : c->error);
    return ok ? 1 : 0;
}

HAPPDB CVNAPPDB_CALL REINDEX_OPEN(const char* name, const char* password, CvnAppKeyCompare apps,
                                  CvnAppKeyCompare tasks_by_date, CvnAppKeyCompare tasks_by_priority) {
    std::string base = BaseOf(name);
    int err = kAppBadArgument;
    std::unique_ptr<Calendar> c;
    if (!base.empty()) c = Calendar::Open(base, PasswordOf(password), std::string(), Table().store_key(), &err);
    // The handle is given out only once the run has begun. On failure the reason is copied first,
    // because reset destroys the calendar that holds it; Opened then gets null and answers 0.
    if (c && !c->BeginReindex(apps, tasks_by_date, tasks_by_priority)) {
        err = c->error;
        c.reset();
    }
    return Opened(std::move(c), err);
}

uint32_t CVNAPPDB_CALL REINDEX_RECORD(HAPPDB cal, int tasks, uint32_t after, void* record) {
    CALENDAR_OR(0)
    if (!record) return 0;
    // Any nonzero tasks picks the task side, 0 the appointments.
    return c->ReindexRecord(tasks != 0, after, Bytes(record));
}

int CVNAPPDB_CALL REINDEX_ADDKEY(HAPPDB cal, int tasks, int index, const void* key, uint32_t number) {
    CALENDAR_OR(0)
    if (!key) return 0;
    return c->ReindexKey(tasks != 0, index, Bytes(key), number);
}

// Only keep 1 keeps the new files; any other value drops them.
int CVNAPPDB_CALL REINDEX_CLOSE(HAPPDB cal, int keep) {
    CALENDAR_OR(0)
    bool ok = c->EndReindex(keep == 1, [&](bool reopen) {
        // Lets EndReindex make this process's other handles on the same base let go of their index
        // files (false) and open them again (true). The handle being closed is left out.
        Table().ForOthers(cal, c->base(), [reopen](Calendar& o) { reopen ? o.ReopenIndexes() : o.ReleaseIndexes(); });
    });
    // The error must be read before Remove destroys the calendar. The handle is gone after this
    // call even when it fails, so the reason is found under APPDB_LASTERROR(0).
    Table().SetOpenError(ok ? kAppOk : c->error);
    Table().Remove(cal);
    return ok ? 1 : 0;
}

int CVNAPPDB_CALL APPOINT_VERSION(HAPPDB cal) {
    CALENDAR_OR(0)
    return c->version();
}

int CVNAPPDB_CALL APPOINT_UPDATEVERSION(HAPPDB cal) {
    CALENDAR_OR(0)
    return c->UpdateVersion();
}

int CVNAPPDB_CALL APPOINT_FNAME(HAPPDB cal, char* out) {
    CALENDAR_OR(0)
    if (!out) return 0;
    // BaseOf allows a base at most 255 characters, so path, extension and NUL come to at most 260
    // bytes, which is kPathMax.
    std::string path = c->base() + ".APP";
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

int CVNAPPDB_CALL GET_APPDESC(HAPPDB cal, char* out) {
    CALENDAR_OR(0)
    return out && c->Description(out);
}

int CVNAPPDB_CALL PUT_APPDESC(HAPPDB cal, const char* text) {
    // A null text is passed on as an empty description and not refused.
    CALENDAR_OR(0)
    return c->SetDescription(text ? text : "");
}

int CVNAPPDB_CALL ISTODOOPEN(HAPPDB cal) {
    CALENDAR_OR(0)
    return c->TasksOpen();
}

uint32_t CVNAPPDB_CALL COUNT_APPOINTMENTS(HAPPDB cal) {
    CALENDAR_OR(0)
    return c->Count(false);
}

uint32_t CVNAPPDB_CALL COUNT_TODOS(HAPPDB cal) {
    CALENDAR_OR(0)
    return c->Count(true);
}

int CVNAPPDB_CALL BEGIN_APPCHANGE(HAPPDB cal) {
    CALENDAR_OR(0)
    return c->Begin();
}

int CVNAPPDB_CALL END_APPCHANGE(HAPPDB cal) {
    CALENDAR_OR(0)
    return c->End() ? 1 : 0;
}

// --- appointments --------------------------------------------------------------

uint32_t CVNAPPDB_CALL ADD_APP(HAPPDB cal, void* record, int add_key) {
    // One set of Calendar methods serves both sides: the leading false picks appointments, true
    // picks tasks. A null record answers 0, the number that stands for no record.
    CALENDAR_OR(0)
    return record ? c->Add(false, Bytes(record), add_key != 0) : 0;
}

int CVNAPPDB_CALL READ_APP(HAPPDB cal, void* record, uint32_t number) {
    CALENDAR_OR(0)
    return record && c->Read(false, Bytes(record), number);
}

int CVNAPPDB_CALL WRITE_APP(HAPPDB cal, const void* record, uint32_t number) {
    CALENDAR_OR(0)
    return record && c->Write(false, Bytes(record), number);
}

int CVNAPPDB_CALL CHG_APP(HAPPDB cal, const void* time_block, uint32_t number) {
    CALENDAR_OR(0)
    return time_block && c->ChangeTime(Bytes(time_block), number);
}

int CVNAPPDB_CALL DEL_APP(HAPPDB cal, uint32_t number, int remove_key) {
    // Needs no record from the caller, just the number; remove_key says whether the keys go as
    // well.
    CALENDAR_OR(0)
    return c->Delete(false, number, remove_key != 0);
}

int CVNAPPDB_CALL ADD_APPINDEXES(HAPPDB cal, const void* record, uint32_t number) {
    CALENDAR_OR(0)
    return record && c->AddIndexes(false, Bytes(record), number);
}

int CVNAPPDB_CALL DEL_APPINDEXES(HAPPDB cal, const void* record, uint32_t number) {
    CALENDAR_OR(0)
    return record && c->DelIndexes(false, Bytes(record), number);
}

uint32_t CVNAPPDB_CALL FIRST_APP(HAPPDB cal, void* record, void* key) {
    // The key is read and written, so both buffers are required. Index 0 holds the walk keys; the
    // alarms have index 1 and their own call.
    CALENDAR_OR(0)
    return record && key ? c->First(false, 0, Bytes(record), Bytes(key)) : 0;
}

uint32_t CVNAPPDB_CALL NEXT_APP(HAPPDB cal, void* record, void* key, int forward) {
    // Goes on from the key the caller hands in, so the key of the previous step should come back
    // unchanged. Any nonzero forward walks on, 0 walks back.
    CALENDAR_OR(0)
    return record && key ? c->Next(false, 0, Bytes(record), Bytes(key), forward != 0) : 0;
}

int CVNAPPDB_CALL READ_APPNOTES(HAPPDB cal, const void* record, char* out) {
    // No size is passed, so out must have room for kTextMax bytes whatever the length of the text.
    CALENDAR_OR(0)
    return record && out && c->ReadText(false, Bytes(record), out);
}

int CVNAPPDB_CALL WRITE_APPNOTES(HAPPDB cal, void* record, const char* text) {
    CALENDAR_OR(0)
    return record && text && c->WriteText(false, Bytes(record), text);
}

int CVNAPPDB_CALL DEL_APPNOTES(HAPPDB cal, void* record) {
    CALENDAR_OR(0)
    return record && c->DeleteText(false, Bytes(record));
}

uint32_t CVNAPPDB_CALL SIZE_APPUSERLIST(HAPPDB cal, const void* record) {
    // 0 stands for no list as well as for a refused handle; APPDB_LASTERROR tells the unknown
    // handle apart.
    CALENDAR_OR(0)
    return record ? c->ListSize(false, Bytes(record)) : 0;
}

int CVNAPPDB_CALL READ_APPUSERLIST(HAPPDB cal, const void* record, void* list, uint32_t size) {
    CALENDAR_OR(0)
    return record && list && c->ReadList(false, Bytes(record), Bytes(list), size);
}

int CVNAPPDB_CALL WRITE_APPUSERLIST(HAPPDB cal, void* record, const void* list, uint32_t size) {
    CALENDAR_OR(0)
    return record && list && c->WriteList(false, Bytes(record), Bytes(list), size);
}

int CVNAPPDB_CALL DEL_APPUSERLIST(HAPPDB cal, void* record) {
    CALENDAR_OR(0)
    return record && c->DeleteList(false, Bytes(record));
}

int CVNAPPDB_CALL ADD_APPALARM(HAPPDB cal, const void* record, uint32_t number) {
    // Alarms exist for appointments alone, so these methods take no side argument.
    CALENDAR_OR(0)
    return record && c->AddAlarm(Bytes(record), number);
}

int CVNAPPDB_CALL DEL_APPALARM(HAPPDB cal, const void* record, uint32_t number) {
    CALENDAR_OR(0)
    return record && c->DelAlarm(Bytes(record), number);
}

uint32_t CVNAPPDB_CALL FIRST_APPALARM(HAPPDB cal, void* record, void* key) {
    CALENDAR_OR(0)
    return record && key ? c->FirstAlarm(Bytes(record), Bytes(key)) : 0;
}

int CVNAPPDB_CALL GET_APPTYPE(HAPPDB cal, int type, void* record) {
    // The type number is passed on as it came; its range is not checked here.
    CALENDAR_OR(0)
    return record && c->GetType(type, Bytes(record));
}

int CVNAPPDB_CALL PUT_APPTYPE(HAPPDB cal, int type, const void* record) {
    CALENDAR_OR(0)
    return record && c->PutType(type, Bytes(record));
}

// --- tasks -------------------------------------------------------------------------

uint32_t CVNAPPDB_CALL ADD_TODO(HAPPDB cal, void* record, int add_key) {
    // From here on the calls mirror the appointment ones with true as the side.
    CALENDAR_OR(0)
    return record ? c->Add(true, Bytes(record), add_key != 0) : 0;
}

int CVNAPPDB_CALL READ_TODO(HAPPDB cal, void* record, uint32_t number) {
    CALENDAR_OR(0)
    return record && c->Read(true, Bytes(record), number);
}

int CVNAPPDB_CALL WRITE_TODO(HAPPDB cal, const void* record, uint32_t number) {
    CALENDAR_OR(0)
    return record && c->Write(true, Bytes(record), number);
}

int CVNAPPDB_CALL DEL_TODO(HAPPDB cal, uint32_t number, int remove_key) {
    CALENDAR_OR(0)
    return c->Delete(true, number, remove_key != 0);
}

int CVNAPPDB_CALL ADD_TODOINDEXES(HAPPDB cal, const void* record, uint32_t number) {
    CALENDAR_OR(0)
    return record && c->AddIndexes(true, Bytes(record), number);
}

int CVNAPPDB_CALL DEL_TODOINDEXES(HAPPDB cal, const void* record, uint32_t number) {
    CALENDAR_OR(0)
    return record && c->DelIndexes(true, Bytes(record), number);
}

uint32_t CVNAPPDB_CALL FIRST_TODO(HAPPDB cal, void* record, void* key, int sort) {
    // Any nonzero sort is brought to index 1, so a sort of 5 walks by priority just as 1 does.
    CALENDAR_OR(0)
    return record && key ? c->First(true, sort ? 1 : 0, Bytes(record), Bytes(key)) : 0;
}

uint32_t CVNAPPDB_CALL NEXT_TODO(HAPPDB cal, void* record, void* key, int sort, int forward) {
    // A walk should keep the sort it began with: the same key stands at a different place in the
    // other index, so changing it midway could skip or repeat tasks.
    CALENDAR_OR(0)
    return record && key ? c->Next(true, sort ? 1 : 0, Bytes(record), Bytes(key), forward != 0) : 0;
}

int CVNAPPDB_CALL READ_TODONOTES(HAPPDB cal, const void* record, char* out) {
    CALENDAR_OR(0)
    return record && out && c->ReadText(true, Bytes(record), out);
}

int CVNAPPDB_CALL WRITE_TODONOTES(HAPPDB cal, void* record, const char* text) {
    CALENDAR_OR(0)
    return record && text && c->WriteText(true, Bytes(record), text);
}

int CVNAPPDB_CALL DEL_TODONOTES(HAPPDB cal, void* record) {
    CALENDAR_OR(0)
    return record && c->DeleteText(true, Bytes(record));
}

uint32_t CVNAPPDB_CALL SIZE_TODOUSERLIST(HAPPDB cal, const void* record) {
    CALENDAR_OR(0)
    return record ? c->ListSize(true, Bytes(record)) : 0;
}

int CVNAPPDB_CALL READ_TODOUSERLIST(HAPPDB cal, const void* record, void* list, uint32_t size) {
    // The size is that of the caller's buffer; SIZE_TODOUSERLIST gives the bytes needed.
    CALENDAR_OR(0)
    return record && list && c->ReadList(true, Bytes(record), Bytes(list), size);
}

int CVNAPPDB_CALL WRITE_TODOUSERLIST(HAPPDB cal, void* record, const void* list, uint32_t size) {
    CALENDAR_OR(0)
    return record && list && c->WriteList(true, Bytes(record), Bytes(list), size);
}

int CVNAPPDB_CALL DEL_TODOUSERLIST(HAPPDB cal, void* record) {
    // The record is not const here, unlike in the reading calls, so the caller's image may be
    // changed.
    CALENDAR_OR(0)
    return record && c->DeleteList(true, Bytes(record));
}

}  // extern "C"
