// FakeClock: a clock for tests, installed in the tools library with
// SETCVNCLOCK while it lives. Its wall clock reads a local date and time the
// test sets and moves; its monotonic milliseconds move only with Advance.
// Every DLL of the process reads time through CVNTOOLS.DLL, so the fake
// reaches the controls and the libraries as well. Header-only (window-free):
// a test that uses it links CVNTOOLS.
#pragma once

#include <cassert>
#include <cstdint>

#include "platform/cvntools.h"

namespace testsupport {

class FakeClock {
public:
    FakeClock(int year = 1990, int month = 1, int day = 1, int hour = 9, int minute = 0, int second = 0) {
        assert(current_ == nullptr && "one FakeClock at a time");
        current_ = this;
        Set(year, month, day, hour, minute, second);
        SETCVNCLOCK(&FakeClock::Ticks, &FakeClock::Wall);
    }
    ~FakeClock() {
        SETCVNCLOCK(nullptr, nullptr);
        current_ = nullptr;
    }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    // Sets the wall clock (the monotonic count stays).
    void Set(int year, int month, int day, int hour, int minute, int second = 0, int millisecond = 0) {
        SetDay(DATETOJULIAN(day, month, year), hour * 60 + minute, second, millisecond);
    }
    void SetDay(int32_t day_number, int minutes, int second = 0, int millisecond = 0) {
        local_ms_ = (static_cast<int64_t>(day_number) * 1440 + minutes) * 60000 + second * 1000 + millisecond;
    }
    // Moves the wall clock and the monotonic count together.
    void Advance(uint64_t ms) {
        local_ms_ += static_cast<int64_t>(ms);
        ticks_ += ms;
    }
    void AdvanceMinutes(int minutes) { Advance(static_cast<uint64_t>(minutes) * 60000); }
    // Moves only the wall clock (a user changing the time), backwards too.
    void ShiftWall(int64_t ms) { local_ms_ += ms; }

    uint64_t ticks() const { return ticks_; }
    int32_t day_number() const { return static_cast<int32_t>(local_ms_ / 86400000); }
    int minutes() const { return static_cast<int>((local_ms_ % 86400000) / 60000); }

private:
    static uint64_t CVNAPI Ticks() { return current_ ? current_->ticks_ : 0; }
    static void CVNAPI Wall(CVNWALLTIME* out) {
        if (!current_ || !out) return;
        const int64_t ms = current_->local_ms_;
        const int32_t day_number = static_cast<int32_t>(ms / 86400000);
        int day = 0, month = 0, year = 0;
        DATEFROMJULIAN(day_number, &day, &month, &year);
        const int64_t in_day = ms % 86400000;
        out->year = static_cast<int16_t>(year);
        out->month = static_cast<int16_t>(month);
        out->day = static_cast<int16_t>(day);
        out->hour = static_cast<int16_t>(in_day / 3600000);
        out->minute = static_cast<int16_t>(in_day / 60000 % 60);
        out->second = static_cast<int16_t>(in_day / 1000 % 60);
        out->millisecond = static_cast<int16_t>(in_day % 1000);
        out->reserved = 0;
        // The fake's local time is taken as UTC.
        out->utcSeconds = (static_cast<int64_t>(day_number) - DATETOJULIAN(1, 1, 1970)) * 86400 + in_day / 1000;
    }

    static inline FakeClock* current_ = nullptr;
    int64_t local_ms_ = 0;  // milliseconds since day 0, 00:00 local
    uint64_t ticks_ = 1000000;
};

}  // namespace testsupport
