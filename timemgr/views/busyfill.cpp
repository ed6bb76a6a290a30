// The free-time and people views' busy fill (busyfill.h).
#include "timemgr/views/busyfill.h"

#include "timemgr/items/fill.h"
#include "timemgr/views/plannerlist.h"

namespace timemgr {

namespace {

// A list window whose items all go to one row.
class RowPort final : public PlannerListPort {
public:
    RowPort(HWND list, WPARAM row) : list_(list), row_(row) {}
    // The fill's own wParam is replaced for PLM_ADDITEM alone; other messages pass through as they
    // come, and the list's answer goes back to the fill.
    intptr_t Send(unsigned msg, uintptr_t wparam, intptr_t lparam) override {
        return SendMessageA(list_, msg, msg == PLM_ADDITEM ? row_ : wparam, lparam);
    }
    uint32_t EntryRecordNumber(intptr_t) override { return 0; }
    void Busy(bool) override {}

private:
    HWND list_;
    WPARAM row_;
};

// The items of one day marked into a busy map.
class MapPort final : public PlannerListPort {
public:
    explicit MapPort(FreeBusyMap* map) : map_(map) {}
    // Takes PLM_ADDITEM with an entry and answers 1; anything else is answered 0 and leaves the
    // map as it was.
    intptr_t Send(unsigned msg, uintptr_t, intptr_t lparam) override {
        if (msg != PLM_ADDITEM || !lparam) return 0;
        const auto* e = reinterpret_cast<const AppListEntry*>(lparam);
        map_->Mark(0, e->start, e->end);
        return 1;
    }
    uint32_t EntryRecordNumber(intptr_t) override { return 0; }
    void Busy(bool) override {}

private:
    // Borrowed from the caller, so the map must outlive the port.
    FreeBusyMap* map_;
};

}  // namespace

void ViewAddBusy(HWND list, WPARAM row, HAPPDB calendar, const PrefRecord* prefs, const char* user,
                 const char* current_user, int32_t first, int count, int view) {
    // Refusing first <= 0 here also keeps a negative day from turning into a huge number in the
    // unsigned cast below.
    if (!list || first <= 0 || count <= 0) return;
    RowPort port(list, row);
    AppFillBusyTo(port, calendar, prefs, user, current_user, static_cast<uint32_t>(first),
                  static_cast<uint16_t>(count), view);
}

void ViewMarkBusyDay(FreeBusyMap* map, HAPPDB calendar, const PrefRecord* prefs, const std::vector<std::string>& users,
                     const char* current_user, int32_t day) {
    // One port serves all the users, so their appointments gather in the same column; an empty
    // list of users marks nothing.
    MapPort port(map);
    for (const std::string& u : users)
        AppFillBusyTo(port, calendar, prefs, u.c_str(), current_user, static_cast<uint32_t>(day), 1, kFillFree);
}

}  // namespace timemgr
