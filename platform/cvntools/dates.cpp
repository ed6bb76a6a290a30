// Calendar arithmetic, names, date texts and the date parser.
//
// Day numbers count from 1 January of the year 1 (day 0) in the proleptic
// Gregorian calendar; a 400-year cycle has 146,097 days. Years 1 to 9999
// are valid, so day numbers run from 0 to CVN_DAY_MAX.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cvntools/internal.h"

namespace cvntools {

namespace {

// Converts between day numbers and calendar dates, and formats and parses dates in the user's
// order and separator. Split turns a day number into day, month and year, DATETOJULIAN goes the
// other way, and most of the other calendar functions rest on these two. Text passes through
// Tokenize and then to either the relative or the absolute parser. Out-of-range day numbers are
// clamped by Split but refused by DATETOJULIAN with -1. Day 0 is a real date in the arithmetic but
// stands for "no date" in text.
const int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// Monday comes first to match the index that DAYOFWEEK returns.
const char* const kDayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                  "Friday", "Saturday", "Sunday"};
// Indexed from 0, so code holding a month of 1 to 12 subtracts one.
const char* const kMonthNames[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

bool Leap(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// Rounds towards minus infinity where plain division rounds towards zero: FloorDiv(-1, 12) is -1,
// not 0. Month and year steps that fall below zero depend on this.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

struct Ymd {
    int day, month, year;
};

// Clamps the day number, estimates the year from the average year length and lets the two loops
// correct it. For 730,119 (1 January 2000) the estimate is 1999, and the second loop moves it to
// 2000.
Ymd Split(int32_t n) {
    if (n < 0) n = 0;
    if (n > CVN_DAY_MAX) n = CVN_DAY_MAX;
    int64_t year = static_cast<int64_t>(n) * 400 / 146097 + 1;
    while (DaysBeforeYear(year) > n) --year;
    while (DaysBeforeYear(year + 1) <= n) ++year;
    int r = static_cast<int>(n - DaysBeforeYear(year));
    // Searches down from December for the last month that starts on or before the zero-based day
    // r. January starts at 0, so the search ends there at the latest.
    int month = 12;
    while (month > 1 && DaysBeforeMonth(month, static_cast<int>(year)) > r) --month;
    return {r - DaysBeforeMonth(month, static_cast<int>(year)) + 1, month, static_cast<int>(year)};
}

// A step of a whole number of months, the day kept or cut to the month.
int32_t StepMonths(int32_t n, int months) {
    Ymd d = Split(n);
    // Counting months from year 0 makes the carry plain: January 2000 less one month is 23,999,
    // which divides into year 1999 and month 12.
    int64_t index = static_cast<int64_t>(d.year) * 12 + (d.month - 1) + months;
    int64_t year = FloorDiv(index, 12);
    int month = static_cast<int>(index - year * 12) + 1;
    // Steps off either end of the calendar stop at its first or last day instead of failing.
    if (year < 1) return 0;
    if (year > 9999) return CVN_DAY_MAX;
    int y = static_cast<int>(year);
    int day = d.day;
    int len = DAYSINMONTH(month, y);
    // 31 January plus one month becomes 28 or 29 February. A step back then gives 28 or 29
    // January, so NEXTMONTH and PREVMONTH do not always undo each other.
    if (day > len) day = len;
    return DATETOJULIAN(day, month, y);
}

}  // namespace

// Year 1 gives 0 and year 0 gives -366. WEEKNO and DATETOJULIAN can ask for years just outside 1
// to 9999, so the result may be negative.
int64_t DaysBeforeYear(int64_t year) {
    int64_t y = year - 1;
    return y * 365 + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400);
}

int DaysBeforeMonth(int month, int year) {
    if (month < 1 || month > 12) return 0;
    // The leap day counts from March on: March starts at 59, or at 60 in a leap year.
    return kDaysBefore[month] + (month > 2 && Leap(year) ? 1 : 0);
}

// No buffer size is passed in, so the caller must provide CVN_TEXT_MAX characters.
char* PutText(char* out, const std::string& text) {
    CopyText(out, CVN_TEXT_MAX, text.c_str());
    return out;
}

}  // namespace cvntools

using namespace cvntools;

namespace {

std::string Two(int v, bool zero) {
    char b[16];
    std::snprintf(b, sizeof b, zero ? "%02d" : "%d", v);
    return b;
}

std::string Four(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d", v);
    return b;
}

// The year is written with four digits, so year 90 appears as "0090" and is not taken for a
// two-digit year when parsed again. An unknown order falls back to month first.
std::string ShortDate(const CVNINTL& intl, const Ymd& d) {
    std::string sep = FieldText(intl.dateSep);
    bool zero = intl.dayLeadingZero != 0;
    switch (intl.dateOrder) {
        case DATE_ORDER_DMY:
            return Two(d.day, zero) + sep + Two(d.month, zero) + sep + Four(d.year);
        case DATE_ORDER_YMD:
            return Four(d.year) + sep + Two(d.month, zero) + sep + Two(d.day, zero);
        default:
            return Two(d.month, zero) + sep + Two(d.day, zero) + sep + Four(d.year);
    }
}

std::string FullDate(const CVNINTL& intl, const Ymd& d, int weekday) {
    // A year below 100 keeps four digits, so that it does not read as 19xx.
    std::string day = std::to_string(d.day), year = d.year < 100 ? Four(d.year) : std::to_string(d.year);
    std::string wd = kDayNames[weekday], mn = kMonthNames[d.month - 1];
    switch (intl.dateOrder) {
        case DATE_ORDER_DMY: return wd + ", " + day + " " + mn + " " + year;
        case DATE_ORDER_YMD: return wd + ", " + year + " " + mn + " " + day;
        default: return wd + ", " + mn + " " + day + ", " + year;
    }
}

// ---- parser

enum class Tok { Digits, Word, Other };
// Digits and Word hold a whole run, while Other holds a single character, blanks included.
struct Token {
    Tok kind;
    std::string text;
};

// Digits and letters split even without a separator, so "6MAR90" gives "6", "MAR" and "90". No
// character is dropped; the parsers decide which ones they accept.
std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        // The character tests need an unsigned value, because a negative char is undefined
        // behaviour for them.
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t j = i + 1;
        if (std::isdigit(c)) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            out.push_back({Tok::Digits, s.substr(i, j - i)});
        } else if (std::isalpha(c)) {
            while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
            out.push_back({Tok::Word, s.substr(i, j - i)});
        } else {
            out.push_back({Tok::Other, s.substr(i, 1)});
        }
        i = j;
    }
    return out;
}

// Index of the name that the word abbreviates (at least three letters), -1.
int MatchName(const std::string& word, const char* const* names, int count) {
    // Three letters are enough to tell all the names apart, while two would leave "Ma" open
    // between March and May.
    if (word.size() < 3) return -1;
    for (int k = 0; k < count; ++k) {
        // The length test comes first so that a word longer than the name cannot match it.
        if (word.size() <= std::strlen(names[k]) && EqualNoCase(word.c_str(), names[k], word.size()))
            return k;
    }
    return -1;
}

bool IsUnit(const std::string& word) {
    if (word.size() != 1) return false;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return c == 'D' || c == 'W' || c == 'M' || c == 'Y';
}

// "+3W", "-1M", "*+1Y", "+2": a signed count of units from a base.
int ParseRelative(const std::vector<Token>& toks, int32_t given, int32_t* result) {
    int64_t base = TODAY();
    int sign = 1;
    char unit = 'D';
    int64_t count = 0;
    bool haveCount = false;
    for (const Token& t : toks) {
        switch (t.kind) {
            case Tok::Digits:
                // One number of at most seven digits is accepted, which keeps the conversion and
                // the multiplications below far from overflow.
                if (haveCount || t.text.size() > 7) return 0;
                count = std::stoll(t.text);
                haveCount = true;
                break;
            case Tok::Word:
                if (!IsUnit(t.text)) return 0;
                unit = static_cast<char>(std::toupper(static_cast<unsigned char>(t.text[0])));
                break;
            case Tok::Other:
                if (t.text == "+") sign = 1;
                else if (t.text == "-") sign = -1;
                else if (t.text == "*") {
                    // The base is the value the caller's variable held on entry, so it must itself
                    // be a valid day number.
                    if (given < 0 || given > CVN_DAY_MAX) return 0;
                    base = given;
                } else if (t.text != " ") return 0;
                break;
        }
    }
    int64_t r;
    if (unit == 'D' || unit == 'W') {
        r = base + sign * (unit == 'W' ? 7 : 1) * count;
    } else {
        // Unlike StepMonths, this does not cut the day: 31 January with "+1M" asks for 31
        // February, which becomes 3 March, or 2 March in a leap year.
        Ymd d = Split(static_cast<int32_t>(base));
        int64_t months = (unit == 'Y' ? 12 : 1) * count * sign;
        int64_t index = static_cast<int64_t>(d.year) * 12 + (d.month - 1) + months;
        int64_t year = FloorDiv(index, 12);
        int month = static_cast<int>(index - year * 12) + 1;
        if (year < 1 || year > 9999) return 0;
        // A day the new month lacks runs into the next month.
        r = DATETOJULIAN(d.day, month, static_cast<int>(year));
    }
    if (r < 0 || r > CVN_DAY_MAX) return 0;
    *result = static_cast<int32_t>(r);
    return 1;
}

// A two-digit year means the year with those last two digits that lies
// from 79 years before this year to 20 years after it ("90" is 1990, "26"
// is 2026 when typed in 2026).
int WindowTwoDigitYear(int yy) {
    int d, m, now;
    DATEFROMJULIAN(TODAY(), &d, &m, &now);
    int year = (now / 100) * 100 + yy;
    if (year > now + 20) year -= 100;
    else if (year < now - 79) year += 100;
    return year;
}

// Collects the digit groups, deals them out to the roles left in the user's order, then checks the
// resulting date. The result is written only on success.
int ParseAbsolute(const CVNINTL& intl, const std::vector<Token>& toks, int32_t* result) {
    // Field roles in the user's order: 'd', 'm', 'y'.
    const char* order = intl.dateOrder == DATE_ORDER_DMY   ? "dmy"
                        : intl.dateOrder == DATE_ORDER_YMD ? "ymd"
                                                           : "mdy";
    int month = 0;
    std::vector<std::string> groups;  // digit groups in the order typed
    for (const Token& t : toks) {
        if (t.kind == Tok::Word) {
            int m = MatchName(t.text, kMonthNames, 12);
            // A second month name is refused, as is a word that is no month.
            if (m < 0 || month) return 0;
            month = m + 1;
        } else if (t.kind == Tok::Digits) {
            groups.push_back(t.text);
        } else {
            unsigned char c = static_cast<unsigned char>(t.text[0]);
            if (!(c == '/' || c == '.' || c == '-' || c == ',' || c == ' ' ||
                  t.text == FieldText(intl.dateSep)))
                return 0;
        }
    }
    // Roles left for the digit groups.
    std::string roles;
    for (const char* p = order; *p; ++p)
        if (!(month && *p == 'm')) roles += *p;
    // Cut long runs: a day or month group holds at most two digits, a year
    // four, so "010290" reads as 01, 02, 90.
    std::vector<std::string> fields;
    for (const std::string& g : groups) {
        std::string rest = g;
        while (!rest.empty()) {
            // More groups than roles means the text is no date. This check also keeps the index
            // into roles within range, here and in the loop below.
            if (fields.size() >= roles.size()) return 0;
            size_t cap = roles[fields.size()] == 'y' ? 4 : 2;
            if (fields.size() + 1 == roles.size()) cap = 4;  // the last group takes what is left
            if (rest.size() > cap) {
                // Nothing can take the rest of an overlong last group, so a last group of more
                // than four digits fails.
                if (fields.size() + 1 == roles.size()) return 0;
                fields.push_back(rest.substr(0, cap));
                rest = rest.substr(cap);
            } else {
                fields.push_back(rest);
                rest.clear();
            }
        }
    }
    int day = 0, year = 0;
    bool haveYear = false;
    for (size_t k = 0; k < fields.size(); ++k) {
        // Each field holds one to four digits, so the conversion cannot fail or overflow.
        int v = std::stoi(fields[k]);
        switch (roles[k]) {
            case 'd': day = v; break;
            case 'm': month = v; break;
            case 'y':
                year = v;
                haveYear = true;
                // The number of digits typed decides, not the value: "90" goes through the window,
                // while "0090" stays year 90.
                if (fields[k].size() == 2) year = WindowTwoDigitYear(year);
                break;
        }
    }
    if (!haveYear) {
        // Day and month alone: this year.
        if (fields.size() + 1 != roles.size() || roles.back() != 'y') return 0;
        int d, m;
        DATEFROMJULIAN(TODAY(), &d, &m, &year);
    }
    // Needed before the conversion, because DATETOJULIAN would roll 31 February into March instead
    // of refusing it. It also catches a day or month that was left at 0.
    if (!DATEISVALID(day, month, year)) return 0;
    *result = DATETOJULIAN(day, month, year);
    return 1;
}

}  // namespace

extern "C" {

int CVNAPI ISLEAPYEAR(int year) { return Leap(year) ? 1 : 0; }

int CVNAPI DAYSINMONTH(int month, int year) {
    static const int len[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return len[month] + (month == 2 && Leap(year) ? 1 : 0);
}

int CVNAPI DATEISVALID(int day, int month, int year) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DAYSINMONTH(month, year);
}

// Accepts months outside 1 to 12 and days outside the month and carries them over: month 13 of
// 1999 is January 2000, and day 0 is the last day of the month before. Returns -1 if the result
// leaves the valid range.
int32_t CVNAPI DATETOJULIAN(int day, int month, int year) {
    int64_t index = static_cast<int64_t>(year) * 12 + (month - 1);
    int64_t y = FloorDiv(index, 12);
    int m = static_cast<int>(index - y * 12) + 1;
    // The limits are wider than the valid years because the day can bring the result back: day 0
    // of January 10000 is 31 December 9999.
    if (y < -1 || y > 10001) return -1;
    int64_t n = DaysBeforeYear(y) + DaysBeforeMonth(m, static_cast<int>(y)) + day - 1;
    if (n < 0 || n > CVN_DAY_MAX) return -1;
    return static_cast<int32_t>(n);
}

// Any of the three pointers may be null. A day number out of range gives the first or last valid
// date.
void CVNAPI DATEFROMJULIAN(int32_t dayNumber, int* day, int* month, int* year) {
    Ymd d = Split(dayNumber);
    if (day) *day = d.day;
    if (month) *month = d.month;
    if (year) *year = d.year;
}

// Returns 0 for Monday to 6 for Sunday. The second remainder keeps negative numbers in range: -1
// gives 6.
int CVNAPI DAYOFWEEK(int32_t dayNumber) {
    // Day 0 (1 January 1) is a Monday: 726,467 = 7 x 103,781.
    return static_cast<int>(((dayNumber % 7) + 7) % 7);
}

int CVNAPI ISWEEKEND(int32_t dayNumber) { return DAYOFWEEK(dayNumber) >= 5 ? 1 : 0; }

int CVNAPI MONTHDAYS(int32_t dayNumber) {
    Ymd d = Split(dayNumber);
    return DAYSINMONTH(d.month, d.year);
}

int32_t CVNAPI NEXTMONTH(int32_t dayNumber) { return StepMonths(dayNumber, 1); }
int32_t CVNAPI PREVMONTH(int32_t dayNumber) { return StepMonths(dayNumber, -1); }
int32_t CVNAPI NEXTYEAR(int32_t dayNumber) { return StepMonths(dayNumber, 12); }
int32_t CVNAPI PREVYEAR(int32_t dayNumber) { return StepMonths(dayNumber, -12); }

// With Monday as first weekday this is the ISO week number. For 1 January 2000, a Saturday, the
// week starts on 27 December and its fourth day is 30 December 1999, day 363 of that year counted
// from 0, so the result is 363 / 7 + 1 = 52.
int CVNAPI WEEKNO(int32_t dayNumber, int firstWeekday) {
    if (firstWeekday < 0 || firstWeekday > 6) firstWeekday = 0;
    if (dayNumber < 0) dayNumber = 0;
    if (dayNumber > CVN_DAY_MAX) dayNumber = CVN_DAY_MAX;
    int64_t weekStart = dayNumber - (DAYOFWEEK(dayNumber) - firstWeekday + 7) % 7;
    // The week belongs to the year that holds its fourth day.
    int64_t fourth = weekStart + 3;
    // Near day 0 the fourth day can be negative, for instance -3 for day 0 when weeks start on
    // Tuesday, so this needs FloorDiv.
    int64_t year = FloorDiv(fourth * 400, 146097) + 1;
    while (DaysBeforeYear(year) > fourth) --year;
    while (DaysBeforeYear(year + 1) <= fourth) ++year;
    return static_cast<int>((fourth - DaysBeforeYear(year)) / 7 + 1);
}

// Returns 0 on a day without a quarter instant, otherwise 1 for new moon, 2 for first quarter, 3
// for full moon and 4 for last quarter. Time is measured in quarter lunations since the epoch, so
// whole numbers are the instants.
int CVNAPI LUNARPHASE(int32_t dayNumber) {
    // Mean lunation from the new moon of 6 January 2000, 18:14 UTC
    // (day number 730,124 plus 0.76 of a day).
    const double synodic = 29.530588853;
    const double epoch = 730124.0 + 0.7597;
    double a = (dayNumber - epoch) / synodic * 4.0;
    double b = (dayNumber + 1 - epoch) / synodic * 4.0;
    // The first quarter instant at or after the start of the day.
    double q = std::ceil(a);
    // An instant exactly at the end of the day belongs to the next day, so it is not reported
    // twice.
    if (q >= b) return 0;
    int64_t k = static_cast<int64_t>(q);
    return static_cast<int>(((k % 4) + 4) % 4) + 1;
}

void CVNAPI DATETOTM(int32_t dayNumber, struct tm* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    Ymd d = Split(dayNumber);
    out->tm_mday = d.day;
    out->tm_mon = d.month - 1;
    out->tm_year = d.year - 1900;
    // Here Sunday is 0, so the Monday-based index moves up by one and 6 wraps to 0.
    out->tm_wday = (DAYOFWEEK(dayNumber) + 1) % 7;
    out->tm_yday = DaysBeforeMonth(d.month, d.year) + d.day - 1;
    // A negative value leaves it to mktime to work out daylight saving time.
    out->tm_isdst = -1;
}

char* CVNAPI DAYNAME(int weekday, char* out) {
    CopyText(out, CVN_NAME_MAX, weekday >= 0 && weekday < 7 ? kDayNames[weekday] : "");
    return out;
}

char* CVNAPI DAYSHORTNAME(int weekday, char* out) {
    // Four characters hold three letters and the ending zero.
    CopyText(out, 4, weekday >= 0 && weekday < 7 ? kDayNames[weekday] : "");
    return out;
}

// The month counts from 0 here, unlike in DAYSINMONTH and DATETOJULIAN: 0 is January, and 12 gives
// an empty text.
char* CVNAPI MONTHNAME(int month, char* out) {
    CopyText(out, CVN_NAME_MAX, month >= 0 && month < 12 ? kMonthNames[month] : "");
    return out;
}

char* CVNAPI MONTHSHORTNAME(int month, char* out) {
    CopyText(out, 4, month >= 0 && month < 12 ? kMonthNames[month] : "");
    return out;
}

char* CVNAPI STRDATEINTL(const CVNINTL* intl, int32_t dayNumber, char* out, int form) {
    if (!out) return out;
    // Tested before Split, which would otherwise clamp the number and print a date for "no date".
    if (!intl || dayNumber <= 0 || dayNumber > CVN_DAY_MAX) return PutText(out, "");
    Ymd d = Split(dayNumber);
    int wd = DAYOFWEEK(dayNumber);
    switch (form) {
        case DATE_FORM_LONG:
            return PutText(out, std::string(kDayNames[wd], 3) + " " + ShortDate(*intl, d));
        case DATE_FORM_FULL:
            return PutText(out, FullDate(*intl, d, wd));
        default:
            return PutText(out, ShortDate(*intl, d));
    }
}

char* CVNAPI STRDATE(int32_t dayNumber, char* out, int form) {
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    return STRDATEINTL(&intl, dayNumber, out, form);
}

// The day number is both input and output: its old value serves as the base for "*", and it is 0
// after any failure past the null check.
int CVNAPI PARSEDATEINTL(const CVNINTL* intl, const char* text, int32_t* dayNumber) {
    if (!dayNumber) return 0;
    int32_t given = *dayNumber;
    *dayNumber = 0;
    if (!intl || !text) return 0;
    // The scan stops at 256 characters, so longer or unterminated text is refused without reading
    // further.
    size_t len = 0;
    while (len < 256 && text[len] != '\0') ++len;
    std::string s(text, len);
    if (s.size() >= 256) return 0;
    for (char& c : s)
        if (c == '\t') c = ' ';
    std::vector<Token> toks = Tokenize(s);
    // Blanks at both ends, then a leading weekday name and its comma.
    auto blank = [](const Token& t) { return t.kind == Tok::Other && t.text == " "; };
    while (!toks.empty() && blank(toks.front())) toks.erase(toks.begin());
    while (!toks.empty() && blank(toks.back())) toks.pop_back();
    if (!toks.empty() && toks.front().kind == Tok::Word &&
        MatchName(toks.front().text, kDayNames, 7) >= 0) {
        // The weekday is dropped without being compared with the date. This lets the long and full
        // forms of STRDATEINTL be read back.
        toks.erase(toks.begin());
        while (!toks.empty() && (blank(toks.front()) || toks.front().text == ","))
            toks.erase(toks.begin());
    }
    if (toks.empty()) return 0;
    // A minus sign marks a relative date only at the front, since elsewhere it is a separator, as
    // in "6-1-2000". A plus, a star or a unit letter does so anywhere.
    bool relative = toks.front().text == "-";
    for (const Token& t : toks)
        if (t.text == "+" || t.text == "*" || (t.kind == Tok::Word && IsUnit(t.text))) relative = true;
    int32_t n = 0;
    int ok = relative ? ParseRelative(toks, given, &n) : ParseAbsolute(*intl, toks, &n);
    // Day 0 is what callers store for "no date", so it is not a typed date.
    if (!ok || n <= 0) return 0;
    *dayNumber = n;
    return 1;
}

int CVNAPI PARSEDATE(const char* text, int32_t* dayNumber) {
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    return PARSEDATEINTL(&intl, text, dayNumber);
}

// Writes exactly eight characters and no ending zero, so the result is an array and not a string.
void CVNAPI GETDATECHARS(char* out) {
    if (!out) return;
    // Keys 1-4, then the separator the user types beside "/" and "-" (which
    // date fields always take) and the units of relative dates beyond days.
    std::memcpy(out, "TCNP.WMY", 8);
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    char sep = intl.dateSep[0];
    // Only a single-character separator that has no other meaning in a date field replaces the
    // dot. The test for zero comes first because strchr would find the ending zero.
    if (sep && intl.dateSep[1] == '\0' && !std::strchr("/-+* TCNPWMYD0123456789", sep)) out[4] = sep;
}

}  // extern "C"
