// Number and currency texts in the international settings: decimal and
// thousands separators, the currency symbol and its place, negative amounts.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cvntools/internal.h"

using namespace cvntools;

namespace {

// Digits of |value| with decimals places, grouped by the settings; empty for
// a value that is not finite or too large to write out.
std::string Unsigned(const CVNINTL& intl, double value, int decimals) {
    // Below 1e18 there are at most 18 whole digits, so with 9 decimals the text takes 28
    // characters and fits raw. The empty result is the failure signal that Number and Currency
    // test for.
    if (!std::isfinite(value) || std::fabs(value) >= 1e18) return "";
    char raw[64];
    std::snprintf(raw, sizeof raw, "%.*f", decimals, std::fabs(value));
    std::string digits = raw, frac;
    // With zero decimals there is no dot; frac stays empty and no decimal separator is written.
    size_t dot = digits.find('.');
    if (dot != std::string::npos) {
        frac = digits.substr(dot + 1);
        digits.erase(dot);
    }
    std::string thousand = FieldText(intl.thousandSep), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: "1234567" gets one
        // before index 1 (6 left) and index 4 (3 left), giving "1,234,567".
        if (i && (digits.size() - i) % 3 == 0) out += thousand;
        out += digits[i];
    }
    // The lone zero is dropped only when decimals follow it: 0.5 at two places becomes ".50",
    // while 0 at no places stays "0".
    if (out == "0" && !frac.empty() && !intl.numberLeadingZero) out.clear();
    if (!frac.empty()) out += FieldText(intl.decimalSep) + frac;
    return out;
}

// Tells whether the value rounds to zero at this many places, so that -0.004 at two places is
// written "0.00" without a minus.
bool IsZeroText(double value, int decimals) {
    char raw[64];
    std::snprintf(raw, sizeof raw, "%.*f", decimals, std::fabs(value));
    for (const char* p = raw; *p; ++p)
        if (*p >= '1' && *p <= '9') return false;
    return true;
}

std::string Number(const CVNINTL& intl, double value, int decimals) {
    // A count outside 0 to 9, such as -1, selects the settings' own count, and 2 if that is out of
    // range as well.
    if (decimals < 0 || decimals > 9) decimals = intl.numberDigits >= 0 && intl.numberDigits <= 9 ? intl.numberDigits : 2;
    std::string digits = Unsigned(intl, value, decimals);
    if (digits.empty()) return "";
    return (value < 0 && !IsZeroText(value, decimals) ? "-" : "") + digits;
}

std::string Currency(const CVNINTL& intl, double value) {
    int decimals = intl.currencyDigits >= 0 && intl.currencyDigits <= 9 ? intl.currencyDigits : 2;
    std::string digits = Unsigned(intl, value, decimals);
    if (digits.empty()) return "";
    std::string sym = FieldText(intl.currency), amount;
    // For 5 with "$" and two digits: 1 gives "5.00$", 2 gives "$ 5.00", 3 gives "5.00 $", and 0 or
    // an unknown position gives "$5.00".
    switch (intl.currencyPosition) {
        case 1: amount = digits + sym; break;
        case 2: amount = sym + " " + digits; break;
        case 3: amount = digits + " " + sym; break;
        default: amount = sym + digits; break;
    }
    // The sign goes around the symbol and digits together, so -5 becomes "($5.00)" or "-$5.00".
    if (value < 0 && !IsZeroText(value, decimals))
        return intl.negativeCurrency == 0 ? "(" + amount + ")" : "-" + amount;
    return amount;
}

// Reads "-1,234.50", "(1.5)", "$ 12", "12 $": digits with separators of the
// settings, a sign or parentheses and, for amounts, the currency symbol.
int ReadNumber(const CVNINTL& intl, const char* text, double* out, bool currency) {
    if (!out) return 0;
    *out = 0.0;
    if (!text) return 0;
    size_t len = 0;
    while (len < 128 && text[len] != '\0') ++len;
    // A text of 128 characters or more is refused rather than cut, since a shortened number would
    // be a different number.
    if (len >= 128) return 0;
    std::string s(text, len);
    std::string sym = FieldText(intl.currency), dec = FieldText(intl.decimalSep),
                thousand = FieldText(intl.thousandSep);
    if (dec.empty()) dec = ".";
    bool negative = false, paren = false, haveSym = false, haveDigit = false, inFrac = false;
    std::string plain;  // digits and one '.', for strtod
    size_t p = 0;
    // Tests whether w stands at the current position; an empty setting matches nothing.
    auto starts = [&](const std::string& w) {
        return !w.empty() && s.compare(p, w.size(), w) == 0;
    };
    while (p < s.size()) {
        char c = s[p];
        // Spaces are skipped wherever they stand, even between digits, so "1 234" reads as 1234.
        if (c == ' ') {
            ++p;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            plain += c;
            haveDigit = true;
            ++p;
        } else if (starts(dec) && !inFrac) {
            // The settings' separator is turned into the '.' that strtod reads in the "C" locale.
            // It is tested before the thousands separator, so if both settings are the same text,
            // the first one met is the decimal point.
            plain += '.';
            inFrac = true;
            p += dec.size();
        } else if (starts(thousand) && haveDigit && !inFrac && p + thousand.size() < s.size() &&
                   std::isdigit(static_cast<unsigned char>(s[p + thousand.size()]))) {
            // Needs a digit somewhere before and one directly after, but group lengths are not
            // checked: with "," as the separator, "1,23" reads as 123 and "1," is refused.
            p += thousand.size();
        } else if ((c == '-' || c == '+') && !haveDigit && !negative && !paren) {
            // The sign must come before the first digit but may stand on either side of the
            // symbol: as amounts, "-$5" and "$-5" both give -5.
            negative = c == '-';
            ++p;
        } else if (c == '(' && !haveDigit && !negative && !paren) {
            paren = true;
            ++p;
        } else if (c == ')' && paren) {
            // Closing the parenthesis makes the value negative, and only spaces may follow:
            // "(1.5)" gives -1.5, while "(5) $" is refused.
            paren = false;
            negative = true;
            ++p;
            while (p < s.size() && s[p] == ' ') ++p;
            if (p != s.size()) return 0;
        } else if (currency && starts(sym) && !haveSym) {
            haveSym = true;
            p += sym.size();
        } else {
            return 0;
        }
    }
    // Refuses texts without a digit, such as "-", and an unclosed parenthesis, as in "(5".
    if (!haveDigit || paren) return 0;
    double v = std::strtod(plain.c_str(), nullptr);
    if (!std::isfinite(v)) return 0;
    *out = negative ? -v : v;
    return 1;
}

}  // namespace

extern "C" {

char* CVNAPI STRNUMBERINTL(const CVNINTL* intl, double value, int decimals, char* out) {
    if (!out) return out;
    return PutText(out, intl ? Number(*intl, value, decimals) : "");
}

char* CVNAPI STRNUMBER(double value, int decimals, char* out) {
    CVNINTL intl;
    // Works on a private copy, so the whole text follows one record even if another thread changes
    // the settings meanwhile.
    GETINTLSETTINGS(&intl);
    return STRNUMBERINTL(&intl, value, decimals, out);
}

char* CVNAPI STRCURRENCYINTL(const CVNINTL* intl, double value, char* out) {
    if (!out) return out;
    return PutText(out, intl ? Currency(*intl, value) : "");
}

char* CVNAPI STRCURRENCY(double value, char* out) {
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    return STRCURRENCYINTL(&intl, value, out);
}

int CVNAPI STRTONUMBERINTL(const CVNINTL* intl, const char* text, double* value) {
    // The comma expression stores 0.0 before yielding 0, matching how ReadNumber leaves the target
    // on bad text.
    if (!intl) return value ? (*value = 0.0, 0) : 0;
    return ReadNumber(*intl, text, value, false);
}

int CVNAPI STRTONUMBER(const char* text, double* value) {
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    return ReadNumber(intl, text, value, false);
}

int CVNAPI STRTOCURRENCYINTL(const CVNINTL* intl, const char* text, double* value) {
    if (!intl) return value ? (*value = 0.0, 0) : 0;
    // The symbol is allowed here but not required, so a plain "12" is also a valid amount.
    return ReadNumber(*intl, text, value, true);
}

int CVNAPI STRTOCURRENCY(const char* text, double* value) {
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    return ReadNumber(intl, text, value, true);
}

}  // extern "C"
