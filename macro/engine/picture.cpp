// Date and time pictures.
#include "macro/engine/picture.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/cvntools.h"

namespace {

// Turns date and time pictures into format records and writes dates and times by them. Both
// readers cut the picture with tokens, bring letter runs to small letters with word, and keep a
// small state that remembers which part came last, so that a separator can be tied to it. The
// writers see the record and not the picture, so one record can serve for many values. Nothing is
// reported as an error: a part the picture lacks stays 0 in the record and is left out of the
// text.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// j starts one past i, so each token holds at least one character; word and the readers rely on
// that when they take t[0]. "d/m" gives "d", "/" and "m".
std::vector<std::string> tokens(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i + 1;
        const char c = s[i];
        if (c == ' ') {
            while (j < s.size() && s[j] == ' ') ++j;
        } else if (is_letter(c)) {
            while (j < s.size() && s[j] == c) ++j;
        } else {
            while (j < s.size() && s[j] != ' ' && !is_letter(s[j])) ++j;
        }
        out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The token in small letters when it is a run of one letter, else empty.
std::string word(const std::string& t) {
    if (!is_letter(t[0])) return {};
    std::string w;
    for (char c : t) w += lower(c);
    return w;
}

std::string format(const char* f, int v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

}  // namespace

MacDateFormat MacReadDatePicture(std::string_view picture) {
    MacDateFormat f;
    enum { kNone, kWeekday, kDay, kMonth, kYear } state = kNone;
    bool ordered = false;
    // Only the first day, month or year token decides: "d yyyy mmm" is still written day, month,
    // year.
    auto order = [&](uint8_t o) {
        if (!ordered) f.order = o;
        ordered = true;
    };
    for (const std::string& t : tokens(picture)) {
        const std::string w = word(t);
        if (w == "wwww" || w == "www") {
            f.weekday = w.size() == 4 ? 1 : 2;
            state = kWeekday;
        } else if (w == "d" || w == "dd" || w == "ddd") {
            f.day = static_cast<uint8_t>(w.size());
            order(0);
            state = kDay;
        } else if (w == "m" || w == "mm" || w == "mmm" || w == "mmmm") {
            f.month = w.size() == 4 ? 3 : w.size() == 3 ? 4 : static_cast<uint8_t>(w.size());
            order(1);
            state = kMonth;
        } else if (w == "yy" || w == "yyyy") {
            f.year = w.size() == 4 ? 2 : 1;
            order(2);
            state = kYear;
        } else {
            // An unknown letter run lands here too and gives its first character. The state then
            // drops to kNone, so of ", " the comma is kept and the blank after it ignored.
            switch (state) {
            case kWeekday: f.weekday_sep = t[0]; break;
            case kDay: f.day_sep = t[0]; break;
            case kMonth: f.month_sep = t[0]; break;
            case kYear: f.year_sep = t[0]; break;
            case kNone: break;
            }
            state = kNone;
        }
    }
    return f;
}

MacTimeFormat MacReadTimePicture(std::string_view picture) {
    MacTimeFormat f;
    enum { kNone, kHours, kMinutes, kHalf } state = kNone;
    for (const std::string& t : tokens(picture)) {
        const std::string w = word(t);
        if (w == "h" || w == "hh" || w == "hhh") {
            f.hours = static_cast<uint8_t>(w.size());
            state = kHours;
        } else if (w == "mm") {
            f.minutes = 1;
            state = kMinutes;
        } else if (w == "a" || w == "aa") {
            f.day_half = static_cast<uint8_t>(w.size());
            state = kHalf;
        } else if (state == kHours) {
            // The state stays kHours, unlike in the date reader, so of several such tokens before
            // the minutes the last one wins.
            f.separator = t[0];
        }
    }
    return f;
}

std::string MacWriteDate(const MacDateFormat& f, int32_t day_number) {
    int day, month, year;
    DATEFROMJULIAN(day_number, &day, &month, &year);
    char name[CVN_NAME_MAX];
    std::string out;
    if (f.weekday) {
        int wd = DAYOFWEEK(day_number);
        out += f.weekday == 1 ? DAYNAME(wd, name) : DAYSHORTNAME(wd, name);
        if (f.weekday_sep) out += f.weekday_sep;
        out += ' ';
    }
    std::string d, m, y;
    if (f.day == 1 || f.day == 3) d = format("%d", day);
    if (f.day == 2) d = format("%2.2d", day);
    if (f.day == 3) {
        static constexpr const char* kSuffix[] = {"th", "st", "nd", "rd", "th", "th", "th", "th", "th", "th"};
        // 10 to 20 all take "th", which keeps 11, 12 and 13 from the table's "st", "nd" and "rd";
        // 21 gives 21 % 10 = 1, so "st".
        d += day >= 10 && day <= 20 ? "th" : kSuffix[day % 10];
    }
    if (f.month == 1) m = format("%d", month);
    if (f.month == 2) m = format("%2.2d", month);
    if (f.month == 3) m = MONTHNAME(month - 1, name);
    if (f.month == 4) m = MONTHSHORTNAME(month - 1, name);
    if (f.year == 1) y = format("%2.2d", year - 1900);
    if (f.year == 2) y = format("%4.4d", year);
    struct Part {
        bool present;
        const std::string* text;
        char sep;
    };
    const Part day_part{f.day != 0, &d, f.day_sep}, month_part{f.month != 0, &m, f.month_sep},
        year_part{f.year != 0, &y, f.year_sep};
    const Part order0[] = {day_part, month_part, year_part};
    const Part order1[] = {month_part, day_part, year_part};
    const Part order2[] = {year_part, month_part, day_part};
    const Part* parts = f.order == 1 ? order1 : f.order == 2 ? order2 : order0;
    // The last part present gets no separator even when the picture has one there: day 5, month 3,
    // year 1998 by "d/m/yyyy/" gives "5/3/1998".
    int last = -1;
    for (int i = 0; i < 3; ++i)
        if (parts[i].present) last = i;
    for (int i = 0; i < 3; ++i) {
        if (!parts[i].present) continue;
        out += *parts[i].text;
        if (i != last && parts[i].sep) out += parts[i].sep;
    }
    return out;
}

std::string MacWriteTime(const MacTimeFormat& f, int minutes) {
    const int m = minutes % 60, h = minutes / 60;
    // Hour 0 becomes 12, 12 stays, and 13 to 23 become 1 to 11. 785 minutes are h = 13 and m = 5,
    // so "h:mma" gives "1:05pm".
    const int h12 = h > 12 ? h - 12 : h == 0 ? 12 : h;
    std::string out;
    if (f.hours == 1) out = format("%d", h12);
    if (f.hours == 2) out = format("%2.2d", h12);
    if (f.hours == 3) out = format("%2.2d", h);
    if (f.minutes) {
        if (f.separator) out += f.separator;
        out += format("%2.2d", m);
    }
    if (f.day_half) out += h >= 12 ? (f.day_half == 1 ? "pm" : "PM") : (f.day_half == 1 ? "am" : "AM");
    return out;
}
