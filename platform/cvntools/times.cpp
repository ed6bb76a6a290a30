// Time-of-day texts and the time parser. A time of day is minutes after
// midnight (0-1439), -1 for none.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cvntools/internal.h"

using namespace cvntools;

namespace {

// Turns minutes after midnight into text and typed text back into minutes. TimeText is the one
// formatter behind the string calls and the time length, so they agree on range, separator and
// marks. The calls without a settings argument fetch the current record first and then do the same
// work. PARSETIMEINTL reads by its own rules, which accept more spellings than TimeText writes.
std::string TimeText(const CVNINTL& intl, int minutes, bool shortForm) {
    if (minutes < 0 || minutes >= 1440) return "";
    int h = minutes / 60, m = minutes % 60;
    std::string sep = FieldText(intl.timeSep);
    char b[32];
    if (intl.clock24) {
        std::snprintf(b, sizeof b, intl.hourLeadingZero ? "%02d" : "%d", h);
        std::string t = b;
        std::snprintf(b, sizeof b, "%02d", m);
        return t + sep + b;
    }
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    int h12 = h % 12 == 0 ? 12 : h % 12;
    std::snprintf(b, sizeof b, intl.hourLeadingZero ? "%02d" : "%d", h12);
    std::string t = b;
    // The short form drops separator and minutes on the hour: 720 gives "12" and the afternoon
    // mark, while 570 keeps its 30.
    if (!(shortForm && m == 0)) {
        std::snprintf(b, sizeof b, "%02d", m);
        t += sep + b;
    }
    return t + (h < 12 ? FieldText(intl.am) : FieldText(intl.pm));
}

// Case-insensitive: does text at p start with word (non-empty)?
bool StartsWith(const std::string& s, size_t p, const std::string& word) {
    // p must not lie beyond the end of s, or the unsigned subtraction wraps to a huge number. An
    // empty word never matches, so a blank mark or separator in the settings is not found
    // everywhere.
    return !word.empty() && s.size() - p >= word.size() &&
           EqualNoCase(s.c_str() + p, word.c_str(), word.size());
}

}  // namespace

extern "C" {

char* CVNAPI STRTIMEINTL(const CVNINTL* intl, int16_t minutes, char* out) {
    if (!out) return out;
    if (!intl) return PutText(out, "");
    return PutText(out, TimeText(*intl, minutes, false));
}

char* CVNAPI STRTIME(int16_t minutes, char* out) {
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    return STRTIMEINTL(&intl, minutes, out);
}

char* CVNAPI STRSHORTTIME(int16_t minutes, char* out) {
    if (!out) return out;
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    return PutText(out, TimeText(intl, minutes, true));
}

// Reads from left to right with p as the position: blanks, hour digits, an optional separator with
// minutes, blanks, an optional morning or afternoon mark, blanks. The output is set to CVN_NO_TIME
// before the text is looked at, so a later refusal leaves that value behind.
int CVNAPI PARSETIMEINTL(const CVNINTL* intl, const char* text, int16_t* minutes) {
    if (!minutes) return 0;
    *minutes = CVN_NO_TIME;
    if (!intl || !text) return 0;
    size_t len = 0;
    while (len < 64 && text[len] != '\0') ++len;
    // A text of 64 characters or more is refused whole, not cut and read in part.
    if (len >= 64) return 0;
    std::string s(text, len);
    std::string am = FieldText(intl->am), pm = FieldText(intl->pm), sep = FieldText(intl->timeSep);
    std::string hours, mins;
    int marker = 0;  // 1 morning, 2 afternoon
    bool separated = false;
    size_t p = 0;
    auto skipBlanks = [&] {
        while (p < s.size() && s[p] == ' ') ++p;
    };
    skipBlanks();
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) hours += s[p++];
    // Colon and full stop are accepted whatever separator the settings name.
    if (p < s.size() && (s[p] == ':' || s[p] == '.' || StartsWith(s, p, sep))) {
        p += (s[p] == ':' || s[p] == '.') ? 1 : sep.size();
        separated = true;
        while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) mins += s[p++];
        // A separator calls for exactly two minute digits, so "9:5" and "9:" are refused.
        if (mins.size() != 2) return 0;
    }
    skipBlanks();
    if (p < s.size()) {
        // The marks from the settings are tried before the plain letters, so a longer mark is
        // consumed whole and leaves nothing over to be refused below.
        if (StartsWith(s, p, am)) { marker = 1; p += am.size(); }
        else if (StartsWith(s, p, pm)) { marker = 2; p += pm.size(); }
        else if (std::tolower(static_cast<unsigned char>(s[p])) == 'a') {
            marker = 1;
            ++p;
            if (p < s.size() && std::tolower(static_cast<unsigned char>(s[p])) == 'm') ++p;
        } else if (std::tolower(static_cast<unsigned char>(s[p])) == 'p') {
            marker = 2;
            ++p;
            // The m is optional, so "9:30p" and "9:30 pm" read the same.
            if (p < s.size() && std::tolower(static_cast<unsigned char>(s[p])) == 'm') ++p;
        } else {
            return 0;
        }
        skipBlanks();
        // Text left over after the mark refuses the whole input, as in "9:30 pmx".
        if (p != s.size()) return 0;
    }
    // At least one digit is needed, and the limit of four keeps the numbers small for stoi.
    if (hours.empty() || hours.size() > 4) return 0;
    if (!separated && hours.size() > 2) {  // "930", "1230"
        // The last two digits are the minutes: "930" becomes 9 and 30. One or two digits alone
        // stay a plain hour.
        mins = hours.substr(hours.size() - 2);
        hours = hours.substr(0, hours.size() - 2);
    }
    int h = std::stoi(hours), m = mins.empty() ? 0 : std::stoi(mins);
    if (m > 59) return 0;
    if (marker) {
        if (h < 1 || h > 12) return 0;
        // The remainder turns 12 into 0 before the afternoon adds 12: 12am gives 0, 12:15pm gives
        // 12 * 60 + 15 = 735, and 9:30p gives 1290.
        h = h % 12 + (marker == 2 ? 12 : 0);
    } else if (h > 23) {
        return 0;
    }
    *minutes = static_cast<int16_t>(h * 60 + m);
    return 1;
}

int CVNAPI PARSETIME(const char* text, int16_t* minutes) {
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    return PARSETIMEINTL(&intl, text, minutes);
}

int CVNAPI INTERNATIONALTIMESTRING(const CVNINTL* intl, const struct tm* when, char* out, int size) {
    if (!intl || !when || !out || size <= 0) return 0;
    // Emptied before the checks that follow, so an hour out of range or a buffer too small leaves
    // "" behind.
    out[0] = '\0';
    if (when->tm_hour < 0 || when->tm_hour > 23 || when->tm_min < 0 || when->tm_min > 59) return 0;
    std::string t = TimeText(*intl, when->tm_hour * 60 + when->tm_min, false);
    if (t.size() + 1 > static_cast<size_t>(size)) return 0;
    std::memcpy(out, t.c_str(), t.size() + 1);
    return static_cast<int>(t.size());
}

int CVNAPI INTERNATIONALTIMELENGTH(const CVNINTL* intl) {
    if (!intl) return 0;
    size_t longest = 0;
    // The samples have one-digit and two-digit hours on both sides of noon, so the longer of the
    // two marks is counted with a two-digit hour.
    for (int m : {0, 9 * 60 + 59, 10 * 60 + 59, 12 * 60 + 59, 21 * 60 + 59, 23 * 60 + 59})
        longest = std::max(longest, TimeText(*intl, m, false).size());
    return static_cast<int>(longest);
}

int CVNAPI INTERNATIONALDATELENGTH(const CVNINTL* intl, int form) {
    if (!intl) return 0;
    // Every weekday in every month, with two-digit days and a four-digit year.
    size_t longest = 0;
    char text[CVN_TEXT_MAX];
    // Days 22 to 28 are seven days in a row that exist in February too, so each weekday comes up
    // once in each month.
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            longest = std::max(longest, std::strlen(STRDATEINTL(intl, DATETOJULIAN(day, month, 2000), text, form)));
    return static_cast<int>(longest);
}

}  // extern "C"
