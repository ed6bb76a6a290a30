// Number and currency texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cvntools.h"

namespace {

// Numbers and amounts are turned into text and back under settings passed explicitly, so the
// machine's locale plays no part. The US set is the library's default, and the German one is
// derived from it by changing separators, currency text and sign layout. Small helpers wrap the
// formatting calls so that results can be compared as strings. The parsing tests feed the
// formatter's own output back in and then try malformed texts.
CVNINTL Us() {
    CVNINTL intl;
    DEFAULTINTLSETTINGS(&intl);
    return intl;
}

CVNINTL German() {
    CVNINTL intl = Us();
    std::strcpy(intl.decimalSep, ",");
    std::strcpy(intl.thousandSep, ".");
    std::strcpy(intl.currency, "EUR");
    // Position 3 puts the currency text after the amount with a space between, as in "1.234,50
    // EUR". Negative layout 1 puts the minus sign in front, as in "-0,25 EUR".
    intl.currencyPosition = 3;
    intl.negativeCurrency = 1;
    return intl;
}

std::string Num(const CVNINTL& intl, double v, int decimals) {
    char out[CVN_TEXT_MAX];
    // The result is copied into the returned string before out goes out of scope.
    return STRNUMBERINTL(&intl, v, decimals, out);
}

std::string Cur(const CVNINTL& intl, double v) {
    char out[CVN_TEXT_MAX];
    return STRCURRENCYINTL(&intl, v, out);
}

TEST(NumberText, Formats) {
    CVNINTL us = Us(), de = German(), noZero = Us();
    noZero.numberLeadingZero = 0;
    EXPECT_EQ(Num(us, 1234.5, 2), "1,234.50");
    EXPECT_EQ(Num(us, -1234567.891, 1), "-1,234,567.9");
    // Rounding carries into a fourth integer digit, so the thousands separator can only be placed
    // after rounding.
    EXPECT_EQ(Num(us, 999.999, 2), "1,000.00");
    EXPECT_EQ(Num(us, 12, 0), "12");
    EXPECT_EQ(Num(us, -0.001, 2), "0.00");  // no "-0.00"
    EXPECT_EQ(Num(us, 0.5, 2), "0.50");
    EXPECT_EQ(Num(noZero, 0.5, 2), ".50");
    EXPECT_EQ(Num(de, 1234.5, 2), "1.234,50");
    EXPECT_EQ(Num(us, 3.14159, -1), "3.14");  // the settings' default decimals
    // A value too large to write gives an empty text, and so does the infinity on the next line.
    EXPECT_EQ(Num(us, 1e300, 2), "");
    EXPECT_EQ(Num(us, 1.0 / 0.0, 2), "");
    // About 1e17 with nine decimals, to strain the buffer. Only the length is checked here, not
    // the digits.
    std::string big = Num(us, 999999999999999999.0 / 10, 9);
    EXPECT_LT(big.size(), static_cast<size_t>(CVN_TEXT_MAX));
}

TEST(NumberText, Currency) {
    CVNINTL us = Us(), de = German(), paren = Us();
    // Layout 0 writes negative amounts in parentheses with no minus sign.
    paren.negativeCurrency = 0;
    EXPECT_EQ(Cur(us, 1234.5), "$1,234.50");
    EXPECT_EQ(Cur(us, -2), "-$2.00");
    EXPECT_EQ(Cur(paren, -2), "($2.00)");
    EXPECT_EQ(Cur(de, 1234.5), "1.234,50 EUR");
    EXPECT_EQ(Cur(de, -0.25), "-0,25 EUR");
}

TEST(NumberParse, ReadsWhatItWrites) {
    CVNINTL intls[] = {Us(), German()};
    // Each value has at most two decimals, so writing it with two loses nothing and the same
    // double must come back.
    const double values[] = {0, 1, -1, 0.5, 1234.5, -1234567.25, 1e12, 0.01};
    for (const CVNINTL& intl : intls) {
        for (double v : values) {
            // 99 is not among the values, so a parser that leaves its output alone would be
            // noticed.
            double back = 99;
            std::string n = Num(intl, v, 2), c = Cur(intl, v);
            EXPECT_EQ(STRTONUMBERINTL(&intl, n.c_str(), &back), 1) << n;
            EXPECT_DOUBLE_EQ(back, v) << n;
            EXPECT_EQ(STRTOCURRENCYINTL(&intl, c.c_str(), &back), 1) << c;
            EXPECT_DOUBLE_EQ(back, v) << c;
        }
    }
    CVNINTL paren = Us();
    paren.negativeCurrency = 0;
    double back = 0;
    EXPECT_EQ(STRTOCURRENCYINTL(&paren, "($2.00)", &back), 1);
    EXPECT_DOUBLE_EQ(back, -2.0);
}

TEST(NumberParse, Errors) {
    CVNINTL us = Us();
    // The list covers blanks, a second decimal point, trailing characters, a doubled sign,
    // unpaired parentheses and separators without digits on both sides. "$5" is here because the
    // plain number parser does not accept a currency symbol.
    const char* bad[] = {"", "  ", "abc", "1.2.3", "12a", "--1", "(1", "1)", ",5", "1,", "$5", "(1) x"};
    for (const char* text : bad) {
        // Starting at 7 shows that a failed parse sets the output to 0 rather than leaving it
        // unchanged.
        double v = 7;
        EXPECT_EQ(STRTONUMBERINTL(&us, text, &v), 0) << text;
        EXPECT_EQ(v, 0.0) << text;
    }
    double v = 0;
    EXPECT_EQ(STRTOCURRENCYINTL(&us, "$$5", &v), 0);
    EXPECT_EQ(STRTONUMBERINTL(&us, " -12.5 ", &v), 1);
    EXPECT_DOUBLE_EQ(v, -12.5);
    std::string longText(200, '9');
    EXPECT_EQ(STRTONUMBERINTL(&us, longText.c_str(), &v), 0);
}

}  // namespace
