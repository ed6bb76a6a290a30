// Column widths of the Inbox and Outbox tables, kept in a setting slot of
// the mail store as "%d %d %d": the widths of columns 1, 2 and 3 in percent
// of the table's client width (column 0 is the fixed picture column).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zmail {

using ColumnWidths = std::array<int, 3>;

constexpr ColumnWidths kDefaultColumnWidths = {25, 20, 55};

// Three decimal numbers separated by blanks, each 1 to 100, their sum
// below 110; nothing otherwise (an empty, damaged or out-of-range text).
std::optional<ColumnWidths> ParseColumnWidths(std::string_view text);
// The widths of a slot, or the defaults.
ColumnWidths ColumnWidthsOr(std::string_view text, ColumnWidths fallback = kDefaultColumnWidths);

// The values to save from the laid-out pixel widths of columns 0 to 3
// (column 1 holds the picture column 0 at its left): column 1 less column
// 0, column 2, column 3, each in percent of the width the columns share
// (columns 1 to 3 together), rounded as MulDiv rounds, so that the table
// lays them out again as they were; the pixels as they are when the
// columns have no width.
ColumnWidths WidthsToSave(int col0, int col1, int col2, int col3);
std::string FormatColumnWidths(const ColumnWidths& w);

// a * b / c rounded to the nearest integer, halves away from zero, as the
// Win32 MulDiv computes it; -1 when c is 0.
int MulDivRound(int a, int b, int c);

}  // namespace zmail
