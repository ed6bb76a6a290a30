// CVNLINK's exports: a per-process table of open stores over LinkStore.
#include "platform/cvnlink.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/cvnlink/linkstore.h"

// Turns numeric handles into LinkStore objects and maps each store result to a BOOL or a handle.
// Opening and creating share one path that resolves the file name, opens the file, lets the store
// check or initialise it and only then enters it in the table. The record calls look the handle up
// there first and refuse an unknown handle or a null record.
static_assert(CVNLINK_RECORD_SIZE == cvnlink::LinkRecord::kSize);

namespace {

struct OpenStore {
    CVNLINKSTORE id;
    std::unique_ptr<cvnlink::LinkStore> store;
};

std::vector<OpenStore> g_stores;
CVNLINKSTORE g_next = 1;

cvnlink::LinkStore* Find(CVNLINKSTORE id) {
    for (OpenStore& s : g_stores)
        if (s.id == id && id != 0) return s.store.get();
    return nullptr;
}

CVNLINKSTORE OpenOrCreate(LPCSTR path, bool create) {
    if (!path) return 0;
    std::string name = cvnlink::StoreFileName(path, MAX_PATH);
    if (name.empty()) return 0;
    std::unique_ptr<cvnlink::LinkFile> file = cvnlink::OpenLinkFile(name, create);
    if (!file) return 0;
    auto store = std::make_unique<cvnlink::LinkStore>(std::move(file));
    // A store that fails its check gets no handle; returning here destroys it along with the file
    // it took over.
    if ((create ? store->Create() : store->Open()) != cvnlink::Result::kOk) return 0;
    CVNLINKSTORE id = g_next++;
    // Zero means failure to the callers, so the counter steps over it when it wraps after
    // 0xFFFFFFFF.
    if (g_next == 0) g_next = 1;
    g_stores.push_back({id, std::move(store)});
    return id;
}

}  // namespace

extern "C" {

CVNLINKSTORE WINAPI CVNOPENLINK(LPCSTR path) { return OpenOrCreate(path, false); }

CVNLINKSTORE WINAPI CVNCREATELINK(LPCSTR path) { return OpenOrCreate(path, true); }

void WINAPI CVNCLOSELINK(CVNLINKSTORE store) {
    for (size_t i = 0; i < g_stores.size(); ++i) {
        if (g_stores[i].id == store) {
            g_stores.erase(g_stores.begin() + static_cast<long>(i));
            return;
        }
    }
}

BOOL WINAPI CVNADDLINK(CVNLINKSTORE store, const void* record) {
    cvnlink::LinkStore* s = Find(store);
    if (!s || !record) return FALSE;
    return s->Add(static_cast<const uint8_t*>(record)) == cvnlink::Result::kOk;
}

BOOL WINAPI CVNFIRSTLINK(CVNLINKSTORE store, void* record, int mode) {
    cvnlink::LinkStore* s = Find(store);
    if (!s || !record) return FALSE;
    // The match goes to a local buffer first because record is also the search key.
    uint8_t found[cvnlink::LinkRecord::kSize];
    if (s->Find(static_cast<const uint8_t*>(record), mode ? 1 : 0, found) != cvnlink::Result::kOk) return FALSE;
    std::memcpy(record, found, sizeof found);
    return TRUE;
}

BOOL WINAPI CVNDELETELINK(CVNLINKSTORE store, const void* record) {
    cvnlink::LinkStore* s = Find(store);
    if (!s || !record) return FALSE;
    return s->Delete(static_cast<const uint8_t*>(record)) == cvnlink::Result::kOk;
}

}  // extern "C"
