// What the open files of the store share: the memory pool, the language
// tables, the index page cache, the built-in key, the lock wait and the
// clock of the change stamps. A program keeps one StoreEnv for all the
// databases it has open (or one each); nothing of the store lives in
// statics.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "common/storekey.h"
#include "store/cache.h"
#include "store/file.h"
#include "store/lang.h"
#include "store/pool.h"

namespace store {

class StoreTxn;

struct StoreEnv {
    StoreEnv() = default;
    // An environment whose page cache holds cache_slots pages (its pool
    // grows by their room).
    explicit StoreEnv(int cache_slots)
        : pool(StorePool::kDefaultMaxParagraphs +
               static_cast<uint32_t>(cache_slots) * static_cast<uint32_t>(kIdxPageSize / StorePool::kParagraph + 2)),
          cache(pool, cache_slots) {}

    StorePool pool;
    StoreLang lang{pool};
    PageCache cache{pool};
    // The key passwords are scrambled with; a setting may replace it.
    std::string builtin_key = storekey::kDefault;
    // Wait between two tries of a header lock.
    LockWait lock_wait = StoreWaitOneSecond;
    // The change the files opened in this environment are bound to (null:
    // none; every operation then commits on its own).
    StoreTxn* txn = nullptr;
    // Seconds since 1970 for the change stamps.
    std::function<uint32_t()> clock = [] { return static_cast<uint32_t>(std::time(nullptr)); };
};

}  // namespace store
