// The time-of-day field's rules, window-free: setting a value, overtyping
// its four digits and the morning/afternoon marker, the shown text and the
// clipboard texts. A value is minutes after midnight, -1 for no time.
#pragma once

#include <string>

namespace cvnctl::timefield {

// The Windows time format ([intl] iTime, iTLZero, s1159, s2359, sTime).
struct Format {
    bool clock24 = false;
    bool leading_zero = false;
    std::string morning = "am";    // lower case, at most 20 characters
    std::string afternoon = "pm";
    char separator = ':';
};

// Builds a format from the raw profile values: texts cut to 20 characters
// and turned to lower case (ASCII), empty texts and separators replaced by
// the defaults.
Format MakeFormat(int i_time, int i_tlzero, const std::string& s1159, const std::string& s2359,
                  const std::string& s_time);

constexpr int kLastPlace = 4;  // 0, 1 hour digits, 2, 3 minute digits, 4 the marker

struct Fields {
    int value = -1;
    int hours = 0;     // as shown
    int minutes = 0;
    bool afternoon = false;
    int caret = 0;
};

// Sets a value and the shown fields (hours limited to 23, or 12 in the
// 12-hour form; minutes of 60 or more become 0).
void Set(Fields& f, const Format& fmt, int minutes_after_midnight);
// The value from the shown fields after a typed change.
void Recompute(Fields& f, const Format& fmt);
// No time; the caret back at 0.
void Clear(Fields& f);

enum class Typed { kAccepted, kRefused, kIgnored };
// A digit typed at the caret. Hours stay within 0-23 and minutes within
// 0-59; a refused digit changes nothing. A first digit above 2 is a
// one-digit hour and moves the caret on to the minutes.
Typed TypeDigit(Fields& f, const Format& fmt, int digit);
// The separator (or ':') typed right after the first hour digit: that
// digit was a one-digit hour ("9:" gives 9), the caret moves on to the
// minutes. Elsewhere it is ignored.
Typed TypeSeparator(Fields& f, const Format& fmt, char c);
// A letter in the 12-hour form: the first letter of the morning or the
// afternoon text switches the marker. Other letters are ignored.
Typed TypeLetter(Fields& f, const Format& fmt, char c);

// The text as painted; empty for no time.
std::string ShownText(const Fields& f, const Format& fmt);
// The text put on the clipboard; empty for no time.
std::string CopyText(const Fields& f, const Format& fmt);
// Reads a pasted text: up to two digits of hour, up to two of minutes, and
// the first letter of the afternoon text right after the minutes adds 12
// hours. A text without a nonzero hour and nonzero minutes, with more digits
// than a field holds or with an hour beyond 23 or minutes beyond 59 gives no
// time.
void Paste(Fields& f, const Format& fmt, const std::string& text);

// The caret place for a click at x in a field whose digits are digit_width
// wide and whose separator is separator_width wide.
int PlaceAt(int x, int digit_width, int separator_width);
// The caret's x for a place.
int CaretX(int place, int digit_width, int separator_width);

}  // namespace cvnctl::timefield
