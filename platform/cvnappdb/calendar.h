// One open calendar of the appointment store: its files, its write lock
// and the operations the library's calls run on it (formats and rules at
// the top of calendar.cpp).
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cvnappdb.h"
#include "store/env.h"
#include "store/file.h"
#include "store/fixfile.h"
#include "store/index.h"
#include "store/txn.h"
#include "store/varfile.h"

namespace cvnappdb {

using Key = std::array<uint8_t, AppIndexKey::kSize>;
using Record = std::array<uint8_t, AppRecord::kSize>;

// The records, memo and index of appointments or of tasks.
struct ItemFiles {
    std::unique_ptr<store::RecFixFile> records;
    std::unique_ptr<store::RecVarFile> memo;
    std::unique_ptr<store::IdxHandle> index;
    // The last entry each index's walk handed out, and the index whose walk
    // the index file's cursor still stands on (-1: none; a change moves it).
    struct Walk {
        Key key{};
        uint32_t rec = 0;
        bool has = false;
    };
    Walk walk[2];
    int cursor = -1;
    bool open() const { return records && memo && index; }
};

class Calendar {
public:
    // Opens or creates the set at base (a full path without extension);
    // null with *err set on failure.
    static std::unique_ptr<Calendar> Open(const std::string& base, std::string_view password,
                                          const std::string& legend, const std::string& store_key, int* err);
    static std::unique_ptr<Calendar> Create(const std::string& base, const std::string& description,
                                            std::string_view password, const std::string& legend,
                                            const std::string& store_key, int* err);
    ~Calendar();
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

    int error = kAppOk;
    bool Fail(int e) {
        error = e;
        // A store that failed inside a change may have made part of it.
        if (depth_ > 0 && (e == kAppIo || e == kAppDamaged)) failed_ = true;
        return false;
    }

    // The change bracket: the outermost Begin takes the write lock and
    // opens one change of all the files; its End commits the change once
    // (false when it could not, or when a call inside failed in the store
    // and the change was dropped) and gives the lock back.
    bool Begin();
    bool End();
    // Each commit flushed to the disk (survives a power cut).
    void SetSync(bool on) { txn_.set_sync(on); }
    // For tests: the nth record add or rewrite from now fails as a failed
    // write would (0: none).
    void FailRecordWriteAt(uint32_t n) { fail_write_at_ = n; }
    // Whether the lock can be had at all (a calendar with write access).
    bool Lockable() const;
    // A reader's look for a change a dead writer left (rolled back).
    bool LookForWriter();

    // Header.
    int version() const { return version_; }
    const std::string& base() const { return base_; }
    bool UpdateVersion();
    bool Description(char* out);
    bool SetDescription(const char* text);
    bool TasksOpen() const { return tasks_.open(); }
    uint32_t Count(bool tasks);

    // Items of either side (tasks when tasks is set).
    uint32_t Add(bool tasks, uint8_t* rec, bool add_key);
    bool Read(bool tasks, uint8_t* rec, uint32_t number);
    bool Write(bool tasks, const uint8_t* rec, uint32_t number);
    bool Delete(bool tasks, uint32_t number, bool remove_key);
    bool AddIndexes(bool tasks, const uint8_t* rec, uint32_t number);
    bool DelIndexes(bool tasks, const uint8_t* rec, uint32_t number);
    uint32_t First(bool tasks, int index, uint8_t* rec, uint8_t* key);
    uint32_t Next(bool tasks, int index, uint8_t* rec, uint8_t* key, bool forward);
    bool ChangeTime(const uint8_t* block, uint32_t number);

    bool ReadText(bool tasks, const uint8_t* rec, char* out);
    bool WriteText(bool tasks, uint8_t* rec, const char* text);
    bool DeleteText(bool tasks, uint8_t* rec);
    uint32_t ListSize(bool tasks, const uint8_t* rec);
    bool ReadList(bool tasks, const uint8_t* rec, uint8_t* out, uint32_t size);
    bool WriteList(bool tasks, uint8_t* rec, const uint8_t* list, uint32_t size);
    bool DeleteList(bool tasks, uint8_t* rec);

    bool AddAlarm(const uint8_t* rec, uint32_t number);
    bool DelAlarm(const uint8_t* rec, uint32_t number);
    uint32_t FirstAlarm(uint8_t* rec, uint8_t* key);

    bool GetType(int type, uint8_t* out);
    bool PutType(int type, const uint8_t* rec);

    // Builds both index files anew from the record files.
    bool Rebuild();

    // A caller's re-index (REINDEX_OPEN): under the write lock, new empty
    // index files under temporary names stand in for the old ones until
    // EndReindex puts them in place (keep) or drops them.
    using KeyCompare = int(CVNAPPDB_CALL*)(const void*, const void*);
    bool BeginReindex(KeyCompare apps, KeyCompare by_date, KeyCompare by_priority);
    uint32_t ReindexRecord(bool tasks, uint32_t after, uint8_t* rec);
    bool ReindexKey(bool tasks, int index, const uint8_t* key, uint32_t number);
    // others(false) before the new files are moved into place, others(true)
    // after: the other handles of the calendar let their index files go
    // and open them again (ReleaseIndexes, ReopenIndexes).
    bool EndReindex(bool keep, const std::function<void(bool)>& others = {});
    void ReleaseIndexes();
    void ReopenIndexes();

private:
    Calendar() = default;
    bool OpenJournal(bool create);
    void ForgetCached();
    bool OpenFiles(std::string_view password, bool create, const std::string& legend);
    // Open's reading of the header and opening of the other files.
    bool ReadOpened(std::string_view password, const std::string& legend, int* err);
    bool OpenSide(ItemFiles& side, const char* rec_ext, const char* memo_ext, const char* index_ext,
                  std::string_view password, bool create, bool by_priority);
    bool OpenTypes(std::string_view password, bool create, const std::string& legend);
    static void SetCompares(ItemFiles& side, bool by_priority);
    bool RebuildSide(bool tasks);
    bool ReadHeader();
    bool WriteHeader();

    ItemFiles& Side(bool tasks) { return tasks ? tasks_ : apps_; }
    bool RecordWriteFails() { return fail_write_at_ && --fail_write_at_ == 0; }
    bool SideOpen(bool tasks);
    static bool ValidNumber(uint32_t number);
    bool ReadStored(ItemFiles& side, uint32_t number, uint8_t* rec);
    bool InsertKey(ItemFiles& side, int index, const Key& key, uint32_t number);
    bool RemoveKey(ItemFiles& side, int index, const Key& key, uint32_t number);
    bool AddUserKeys(bool tasks, const uint8_t* rec, const char* user, uint32_t number);
    bool RemoveUserKeys(bool tasks, const uint8_t* rec, const char* user, uint32_t number);
    std::vector<std::string> KeyHolders(ItemFiles& side, const uint8_t* rec);
    bool UserIndexes(bool tasks, const uint8_t* rec, uint32_t number, bool add);
    bool PutMemo(bool tasks, uint8_t* rec, size_t pos_at, const uint8_t* bytes, size_t len);
    bool DropMemo(bool tasks, uint8_t* rec, size_t pos_at);
    bool SetAlarms(const uint8_t* rec, uint32_t number, uint32_t stamp);
    uint32_t Walk(ItemFiles& side, int index, uint8_t* rec, uint8_t* key, bool first, bool forward);
    bool Usable(ItemFiles& side, uint32_t number, uint8_t* rec);
    int64_t WalkLimit(ItemFiles& side) const;

    uint32_t fail_write_at_ = 0;  // FailRecordWriteAt's count, 0 off
    // Field order: the environment and the change outlive the files that
    // use them.
    store::StoreEnv env_;
    store::StoreEnv reindex_env_;  // the new index files of a re-index, outside the change
    store::StoreTxn txn_;  // <base>.JNL: the write lock and the journal
    std::string base_;
    std::string password_;  // the files' key, for an index file made anew
    uint16_t version_ = 0;
    uint8_t header_[CalendarHeader::kSize] = {};
    store::StoreFile header_file_;
    store::StoreFile change_file_;  // .TDO
    ItemFiles apps_;
    ItemFiles tasks_;
    std::unique_ptr<store::RecFixFile> types_;
    uint32_t type_at_[kTypes] = {};
    int depth_ = 0;        // open brackets
    bool failed_ = false;
    bool journal_writable_ = false;  // a call of the open change failed in the store
    bool reindexing_ = false;
    std::unique_ptr<store::IdxHandle> kept_index_[2];  // the old index files during a re-index
};

}  // namespace cvnappdb
