// A calendar in a temporary folder and the writes that tests and
// benchmarks of the item layer fill it with: plain, group (a key per
// member) and repeating (the one key (owner, 0, 0)) appointments.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "timemgr/items/records.h"
#include "timemgr/settings/prefs.h"

namespace timemgr::testcal {

// Settings of a working day of 09:00-17:00 without siesta, Monday to
// Friday, half-hour intervals; the daily view shows incomplete, group and
// repeating items.
inline PrefRecord WorkingDayPrefs() {
    PrefRecord p{};
    p.DayInterval = 30;
    p.WorkDayStart = 540;
    p.WorkDayEnd = 1020;
    p.SiestaStart = p.SiestaEnd = -1;
    p.WorkWeekStart = 1;
    p.WorkWeekEnd = 5;
    p.DayViewIncomplete = p.DayViewGroup = p.DayViewRepeating = 1;
    return p;
}

// The writes into any open calendar.
inline uint32_t AddPlain(HAPPDB cal, AppImage r, const char* text = "") {
    if (!WRITE_APPNOTES(cal, r.data(), text)) return 0;
    return ADD_APP(cal, r.data(), 1);
}
inline uint32_t AddGroup(HAPPDB cal, AppImage r, const std::vector<std::string>& members, const char* text = "") {
    codec::put_text<AppRecord::Owner>(r.data(), cvnappdb::kGroupOwner);
    codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemGroup);
    if (!WRITE_APPNOTES(cal, r.data(), text)) return 0;
    const uint32_t n = ADD_APP(cal, r.data(), 0);
    std::vector<uint8_t> l(AppUserList::SizeFor(members.size()), 0);
    codec::put<AppUserList::Count>(l.data(), static_cast<uint32_t>(members.size()));
    for (size_t i = 0; i < members.size(); ++i) codec::put_text(l.data(), AppUserList::NameAt(i), 9, members[i]);
    if (!n || !WRITE_APPUSERLIST(cal, r.data(), l.data(), static_cast<uint32_t>(l.size())) ||
        !WRITE_APP(cal, r.data(), n))
        return 0;
    for (const std::string& m : members) {
        AppImage k = r;
        codec::put_text<AppRecord::Owner>(k.data(), m);
        if (!ADD_APPINDEXES(cal, k.data(), n)) return 0;
    }
    return n;
}
// A repeating appointment of rule kind `rule` with rule words w from the
// record's date on, without end.
inline uint32_t AddRepeating(HAPPDB cal, AppImage r, uint16_t rule, const std::vector<uint16_t>& w, const char* text = "") {
    codec::put<AppRecord::Kind>(r.data(), cvnappdb::kItemRepeating);
    codec::put<AppRecord::RuleKind>(r.data(), rule);
    codec::put<AppRecord::EndKind>(r.data(), kEndNone);
    for (size_t i = 0; i < w.size(); ++i) codec::put_u16(r.data(), AppRecord::RuleWord(i), w[i]);
    if (!WRITE_APPNOTES(cal, r.data(), text)) return 0;
    const uint32_t n = ADD_APP(cal, r.data(), 0);
    codec::put<AppRecord::Date>(r.data(), 0);
    codec::put<AppRecord::Start>(r.data(), 0);
    return n && ADD_APPINDEXES(cal, r.data(), n) ? n : 0;
}

class Calendar {
public:
    explicit Calendar(const std::string& name) {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        cal_ = CREATE_APPOINT((dir_ / name).string().c_str(), "", "", "");
    }
    ~Calendar() {
        if (cal_) CLOSE_APPOINT(cal_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;
    HAPPDB Handle() const { return cal_; }

    uint32_t Plain(AppImage r, const char* text = "") { return AddPlain(cal_, r, text); }
    uint32_t Group(AppImage r, const std::vector<std::string>& members, const char* text = "") {
        return AddGroup(cal_, r, members, text);
    }
    // A repeating appointment of rule kind `rule` with rule words w from the
    // record's date on, without end.
    uint32_t Repeating(AppImage r, uint16_t rule, const std::vector<uint16_t>& w, const char* text = "") {
        return AddRepeating(cal_, r, rule, w, text);
    }

private:
    std::filesystem::path dir_;
    HAPPDB cal_ = 0;
};

}  // namespace timemgr::testcal
