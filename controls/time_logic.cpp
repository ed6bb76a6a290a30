/*
 * Keeps a time of day in two linked forms, minutes after midnight and the hours, minutes and
 * afternoon flag being edited, and turns them into text and caret positions. Set derives the shown
 * fields from a value; the typing functions go the other way, changing the fields and letting
 * Recompute derive the value. They edit a copy and store it only on acceptance, so a refused or
 * ignored key leaves the caller's Fields as they were.
 */
#include "controls/time_logic.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace cvnctl::timefield {

namespace {
std::string Lower20(const std::string& s, const char* fallback) {
    std::string t = s.empty() ? fallback : s.substr(0, 20);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}
char FirstLower(const std::string& s) {
    return s.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
}
}  // namespace

Format MakeFormat(int i_time, int i_tlzero, const std::string& s1159, const std::string& s2359,
                  const std::string& s_time) {
    Format f;
    f.clock24 = i_time == 1;
    f.leading_zero = i_tlzero == 1;
    f.morning = Lower20(s1159, "am");
    f.afternoon = Lower20(s2359, "pm");
    f.separator = s_time.empty() ? ':' : s_time[0];
    return f;
}

// In the 12-hour form the flag is taken before 12 is subtracted: 810 gives 13, so afternoon, then
// hour 1, minute 30. Midnight stays hour 0 here. Passing -1 keeps that value and leaves 0:00 in
// the fields.
void Set(Fields& f, const Format& fmt, int m) {
    f.value = m;
    f.hours = m / 60;
    f.minutes = m % 60;
    f.afternoon = false;
    if (!fmt.clock24) {
        f.afternoon = f.hours > 11;
        if (f.hours > 12) f.hours -= 12;
    }
    if (f.minutes >= 60 || f.minutes < 0) f.minutes = 0;
    if (f.hours < 0) f.hours = 0;
    f.hours = std::min(f.hours, fmt.clock24 ? 23 : 12);
}

void Recompute(Fields& f, const Format& fmt) {
    if (!fmt.clock24 && f.hours > 12) f.afternoon = true;
    // Hour 12 of the afternoon is already 720 minutes and typed hours above 12 are 24-hour
    // figures, so only smaller hours gain 720: 1:30 pm is 60 + 30 + 720 = 810.
    f.value = f.hours * 60 + f.minutes + (f.afternoon && f.hours < 12 ? 720 : 0);
}

void Clear(Fields& f) { f = Fields{}; }

Typed TypeDigit(Fields& f, const Format& fmt, int d) {
    if (d < 0 || d > 9 || f.caret >= kLastPlace) return Typed::kIgnored;
    Fields n = f;
    if (n.value == -1) {
        n.hours = n.minutes = 0;
        n.afternoon = false;
    }
    switch (n.caret) {
    case 0:
        if (d > 2) {  // no tens of hours: a one-digit hour, the caret on to the minutes
            n.hours = d;
            // The increment after the switch makes this 2, the tens of minutes: 9 typed into an
            // empty field gives 9:00.
            n.caret = 1;
            break;
        }
        n.hours = d * 10 + n.hours % 10;
        if (n.hours > 23) n.hours = d * 10;  // 2 over 09 gives 20, never 29
        break;
    case 1:
        if ((n.hours / 10) * 10 + d > 23) return Typed::kRefused;
        n.hours = (n.hours / 10) * 10 + d;
        break;
    case 2:
        if (d > 5) return Typed::kRefused;
        n.minutes = d * 10 + n.minutes % 10;
        break;
    case 3:
        if ((n.minutes / 10) * 10 + d > 59) return Typed::kRefused;
        n.minutes = (n.minutes / 10) * 10 + d;
        break;
    }
    n.caret++;
    Recompute(n, fmt);
    f = n;
    return Typed::kAccepted;
}

Typed TypeLetter(Fields& f, const Format& fmt, char c) {
    if (fmt.clock24) return Typed::kIgnored;
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Fields n = f;
    if (n.value == -1) {
        n.hours = n.minutes = 0;
        n.afternoon = false;
    }
    // Morning is tested first, so it wins if both texts begin with the same letter. With no time
    // set, its letter gives value 0 and the afternoon letter gives 720.
    if (l == FirstLower(fmt.morning)) {
        if (n.hours == 12) n.hours = 0;
        n.afternoon = false;
    } else if (l == FirstLower(fmt.afternoon)) {
        if (n.hours == 0) n.hours = 12;
        n.afternoon = true;
    } else {
        return Typed::kIgnored;
    }
    Recompute(n, fmt);
    f = n;
    return Typed::kAccepted;
}

Typed TypeSeparator(Fields& f, const Format& fmt, char c) {
    if (c != fmt.separator && c != ':') return Typed::kIgnored;
    if (f.caret != 1 || f.value == -1) return Typed::kIgnored;
    Fields n = f;
    // From no time, typing 1 makes the hour 10 with the caret at 1; the separator then makes it 1,
    // value 60.
    n.hours /= 10;  // the one digit typed was the hour
    n.caret = 2;
    Recompute(n, fmt);
    f = n;
    return Typed::kAccepted;
}

namespace {
std::string Build(int hours, int minutes, const Format& fmt, const std::string* marker) {
    char text[64];
    // Without leading zeros the hour is padded with a space, so it still fills two places.
    std::snprintf(text, sizeof text, fmt.leading_zero ? "%2.2d%c%2.2d%s" : "%2d%c%2.2d%s", hours, fmt.separator,
                  minutes, marker ? marker->c_str() : "");
    return text;
}
}  // namespace

std::string ShownText(const Fields& f, const Format& fmt) {
    if (f.value == -1) return {};
    if (fmt.clock24) return Build(f.hours, f.minutes, fmt, nullptr);
    return Build(f.hours == 0 ? 12 : f.hours, f.minutes, fmt, f.afternoon ? &fmt.afternoon : &fmt.morning);
}

std::string CopyText(const Fields& f, const Format& fmt) {
    if (f.value == -1) return {};
    if (fmt.clock24) return Build(f.hours, f.minutes, fmt, nullptr);
    // Hour and marker come from the value, not the fields: 15 typed in the 12-hour form is shown
    // as 15 but copied as 3 with the afternoon text.
    const int after_midnight = f.value / 60;
    const int hour = after_midnight > 12 ? after_midnight - 12 : after_midnight;
    return Build(hour, f.minutes, fmt, after_midnight < 12 ? &fmt.morning : &fmt.afternoon);
}

void Paste(Fields& f, const Format& fmt, const std::string& text) {
    size_t i = 0;
    auto skip = [&] { while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i; };
    // Reads the digits of one field; -1 when there are more than it holds.
    auto number = [&]() {
        int v = 0, count = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            v = v * 10 + (text[i] - '0');
            ++i;
            // Stopping at the third digit makes a run such as 1430 give -1, which ends in Clear
            // below.
            if (++count > 2) return -1;
        }
        return v;
    };
    skip();
    int hour = number();
    skip();
    const int minutes = number();
    if (hour > 0 && hour < 12 && i < text.size() &&
        std::tolower(static_cast<unsigned char>(text[i])) == FirstLower(fmt.afternoon)) {
        hour += 12;
    }
    if (hour <= 0 || minutes <= 0 || hour > 23 || minutes > 59) {
        Clear(f);
        return;
    }
    Set(f, fmt, hour * 60 + minutes);
}

int PlaceAt(int x, int digit_width, int separator_width) {
    if (digit_width <= 0) return 0;
    // Past both hour digits the separator's width comes off first: with widths 8 and 4, x = 22
    // gives 18 / 8 = 2, and CaretX answers 22 for place 2.
    const int xp = x > 2 * digit_width ? x - separator_width : x;
    return std::clamp(xp / digit_width, 0, kLastPlace);
}

int CaretX(int place, int digit_width, int separator_width) {
    return 2 + place * digit_width + (place > 1 ? separator_width : 0);
}

}  // namespace cvnctl::timefield
