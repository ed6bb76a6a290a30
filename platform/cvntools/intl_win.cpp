// The user's international settings, read from the Windows locale.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/cvntools/internal.h"

namespace cvntools {

namespace {

// Builds a settings record from the user's Windows locale by laying down the built-in defaults and
// then overwriting the fields whose queries succeed. A query that fails, or a number outside its
// checked range, leaves the default standing, so the record is complete either way. Texts pass
// through a temporary buffer and are cut to the size of their field.
bool Locale(LCTYPE type, char* out, int size) {
    char buf[80];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf) <= 0) return false;
    CopyText(out, static_cast<size_t>(size), buf);
    return true;
}

bool LocaleInt(LCTYPE type, int16_t* out) {
    char buf[16];
    // Without LOCALE_RETURN_NUMBER the value arrives as decimal text, hence the atoi.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, sizeof buf) <= 0) return false;
    *out = static_cast<int16_t>(std::atoi(buf));
    return true;
}

void Lower(char* s) { CharLowerBuffA(s, static_cast<DWORD>(std::strlen(s))); }

}  // namespace

void ReadSystemIntl(CVNINTL* out) {
    // Must come first: it clears the whole record and would wipe out fields read before it.
    DEFAULTINTLSETTINGS(out);
    int16_t v;
    // v is set only on success, so the call has to stand before the range tests.
    if (LocaleInt(LOCALE_IDATE, &v) && v >= 0 && v <= 2) {
        // LOCALE_IDATE: 0 month-day-year, 1 day-month-year, 2 year-month-day.
        out->dateOrder = v == 0 ? DATE_ORDER_MDY : v == 1 ? DATE_ORDER_DMY : DATE_ORDER_YMD;
    }
    if (LocaleInt(LOCALE_IDAYLZERO, &v)) out->dayLeadingZero = v ? 1 : 0;
    if (LocaleInt(LOCALE_ITIME, &v)) out->clock24 = v ? 1 : 0;
    if (LocaleInt(LOCALE_ITLZERO, &v)) out->hourLeadingZero = v ? 1 : 0;
    Locale(LOCALE_SDATE, out->dateSep, sizeof out->dateSep);
    Locale(LOCALE_STIME, out->timeSep, sizeof out->timeSep);
    if (Locale(LOCALE_S1159, out->am, sizeof out->am)) Lower(out->am);
    if (Locale(LOCALE_S2359, out->pm, sizeof out->pm)) Lower(out->pm);
    Locale(LOCALE_SCURRENCY, out->currency, sizeof out->currency);
    if (LocaleInt(LOCALE_ICURRENCY, &v) && v >= 0 && v <= 3) out->currencyPosition = v;
    if (LocaleInt(LOCALE_ICURRDIGITS, &v) && v >= 0 && v <= 9) out->currencyDigits = v;
    Locale(LOCALE_SDECIMAL, out->decimalSep, sizeof out->decimalSep);
    Locale(LOCALE_STHOUSAND, out->thousandSep, sizeof out->thousandSep);
    if (LocaleInt(LOCALE_IDIGITS, &v) && v >= 0 && v <= 9) out->numberDigits = v;
    if (LocaleInt(LOCALE_ILZERO, &v)) out->numberLeadingZero = v ? 1 : 0;
    // Reduces the locale's many negative formats to two: 0 keeps parentheses, and a value such as
    // 5 becomes 1, a leading minus.
    if (LocaleInt(LOCALE_INEGCURR, &v)) out->negativeCurrency = v == 0 ? 0 : 1;
    // A separator the parser could mistake for a sign falls back to "/".
    if (out->dateSep[0] == '\0' || out->dateSep[0] == '+' || out->dateSep[0] == '*')
        CopyText(out->dateSep, sizeof out->dateSep, "/");
    if (out->timeSep[0] == '\0') CopyText(out->timeSep, sizeof out->timeSep, ":");
}

}  // namespace cvntools
