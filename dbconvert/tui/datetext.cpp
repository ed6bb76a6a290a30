/*
 * Converts day numbers and minutes after midnight into the fixed-width texts of the screen, and
 * sorts typed text back into a layout or into its parts. DateSettingsFromConfig decodes the
 * settings from a raw record, and the text makers take the result as a parameter, so no state is
 * kept here. The char* functions fill the caller's buffer in place and return it.
 */
#include "dbconvert/tui/datetext.h"

#include <cstdio>
#include <cstring>

namespace tui {

TuiDateSettings DateSettingsFromConfig(const installset::Record& record) {
    using L = ConfigDateLayout;
    TuiDateSettings s;
    s.dateOrder = static_cast<int16_t>(codec::get<L::DateOrder>(record.data()));
    s.clock24 = static_cast<int16_t>(codec::get<L::Clock>(record.data()));
    s.dateSeparator = static_cast<char>(codec::get<L::DateSeparator>(record.data()));
    s.timeSeparator = static_cast<char>(codec::get<L::TimeSeparator>(record.data()));
    return s;
}

CVNINTL DateSettingsIntl(const TuiDateSettings& settings) {
    CVNINTL intl;
    DEFAULTINTLSETTINGS(&intl);
    // An order other than MDY or YMD becomes DMY, in step with the default case of DateText.
    intl.dateOrder = settings.dateOrder == DATE_ORDER_MDY || settings.dateOrder == DATE_ORDER_YMD
                         ? settings.dateOrder
                         : static_cast<int16_t>(DATE_ORDER_DMY);
    intl.clock24 = settings.clock24 != 0;
    // Zeroing both arrays first drops the default separators, so only the one character set below
    // remains in each.
    std::memset(intl.dateSep, 0, sizeof intl.dateSep);
    std::memset(intl.timeSep, 0, sizeof intl.timeSep);
    intl.dateSep[0] = settings.dateSeparator;
    intl.timeSep[0] = settings.timeSeparator;
    return intl;
}

char* DateText(const TuiDateSettings& settings, int32_t dayNumber, char* out) {
    if (dayNumber == 0) {
        std::memset(out, ' ', kDateTextLength);
        out[kDateTextLength] = '\0';
        return out;
    }
    int day = 0, month = 0, year = 0;
    DATEFROMJULIAN(dayNumber, &day, &month, &year);
    char weekday[CVN_NAME_MAX];
    DAYSHORTNAME(DAYOFWEEK(dayNumber), weekday);
    // A NUL printed with %c would end the text early, so a blank stands in for it and the width
    // stays 14.
    const char sep = settings.dateSeparator ? settings.dateSeparator : ' ';
    const size_t size = kDateTextLength + 1;
    switch (settings.dateOrder) {
        case DATE_ORDER_MDY:
            std::snprintf(out, size, "%.3s %2.2d%c%2.2d%c%4.4d", weekday, month, sep, day, sep, year);
            break;
        case DATE_ORDER_YMD:
            std::snprintf(out, size, "%.3s %4.4d%c%2.2d%c%2.2d", weekday, year, sep, month, sep, day);
            break;
        default:
            std::snprintf(out, size, "%.3s %2.2d%c%2.2d%c%4.4d", weekday, day, sep, month, sep, year);
            break;
    }
    return out;
}

char* TimeText(const TuiDateSettings& settings, char* out, int minutes, bool withSeparator) {
    const size_t size = kTimeTextLength + 1;
    if (minutes < 0 || minutes >= 24 * 60) {
        std::snprintf(out, size, "%7s", "");
        return out;
    }
    const int hours = minutes / 60;
    const char sep = withSeparator && settings.timeSeparator ? settings.timeSeparator : ' ';
    if (settings.clock24) {
        std::snprintf(out, size, "%2.2d%c%2.2d  ", hours, sep, minutes % 60);
    } else {
        // Midnight and noon both show as 12: with ":" as separator, 0 gives "12:00am", 750 gives
        // "12:30pm" and 785 gives " 1:05pm".
        const int shown = hours == 0 ? 12 : hours > 12 ? hours - 12 : hours;
        std::snprintf(out, size, "%2d%c%2.2d%s", shown, sep, minutes % 60, hours < 12 ? "am" : "pm");
    }
    return out;
}

char* TimeTextWithSep(const TuiDateSettings& settings, char* out, int minutes) {
    return TimeText(settings, out, minutes, true);
}

char* TimeParseText(const char* text, char* out) {
    std::memcpy(out, kBlankTimeLayout, sizeof kBlankTimeLayout);
    int p = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9') {
            if (p < 5) out[p++] = *c;
        } else if (*c == ':') {
            // A typed colon jumps to the minutes, so "9:30p" becomes "9 :30pm" with the hour left
            // in the first column.
            p = 3;
        } else if (*c == 'A' || *c == 'a') {
            std::memcpy(out + 5, "am", 2);
        } else if (*c == 'P' || *c == 'p') {
            std::memcpy(out + 5, "pm", 2);
        }
        // Index 2 holds the layout's colon and must be stepped over: "0930" fills 0, 1, 3 and 4
        // and gives "09:30  ".
        if (c[1] != '\0' && p == 2) p = 3;
    }
    return out;
}

std::string DateKeepChars(const char* text) {
    std::string kept;
    for (; *text != '\0'; ++text)
        if ((*text >= '0' && *text <= '9') || *text == '/' || *text == ':' || *text == '.') kept += *text;
    return kept;
}

int TimeFromParts(int hours, int minutes, bool pm) {
    if (hours == 0 && minutes == 0) return 0;
    // Hour 12 before noon counts as 0: 12:30 am gives 30, and 1:05 pm gives 60 + 720 + 5 = 785.
    int value = hours == 12 && !pm ? 0 : hours * 60;
    if (pm && hours != 12) value += 720;
    return value + minutes;
}

bool TimeToParts(int& hours, int& minutes, bool& pm, int value) {
    hours = value / 60;
    minutes = value % 60;
    // Must be read before the hour is folded to 1-12: 785 gives hour 13, so pm is set and the hour
    // becomes 1.
    pm = hours > 11;
    if (hours > 12) hours -= 12;
    if (hours == 0) hours = 12;
    return pm;
}

}  // namespace tui
