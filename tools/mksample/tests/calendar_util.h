// What the sample calendar's tests share: a folder of their own and the
// day the sample's week is taken from.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "platform/cvntools.h"

namespace calendartest {

class Scratch {
public:
    Scratch() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("mkcalendar-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline const int32_t kToday = DATETOJULIAN(14, 3, 2024);  // a Thursday
inline const int32_t kMonday = kToday - 3;

}  // namespace calendartest
