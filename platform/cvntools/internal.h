// Helpers shared by the sources of the tools library; not exported.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/cvntools.h"

namespace cvntools {

// Days from 1 January of the year 1 to 1 January of the year (any year,
// 64-bit so that out-of-range years cannot overflow).
int64_t DaysBeforeYear(int64_t year);
// Days of the year before the month (1-12).
int DaysBeforeMonth(int month, int year);

// Copies text into out of size bytes (size > 0), always terminated.
void CopyText(char* out, size_t size, const char* text);

// Fills the record with the system's settings (the user's locale in the
// Windows tree, the built-in defaults natively).
void ReadSystemIntl(CVNINTL* out);

// Case-insensitive ASCII comparison of n characters.
bool EqualNoCase(const char* a, const char* b, size_t n);

}  // namespace cvntools

#include <string>

namespace cvntools {

// A text field of a record, read up to its NUL or its end.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string(field, n);
}

// Writes text into out of CVN_TEXT_MAX bytes and returns out.
char* PutText(char* out, const std::string& text);

}  // namespace cvntools
