// The table control's model: columns and their edges, the rows in the tools
// library's row store, sorting, selection, the keyboard and scroll moves and
// the hit tests. Window-free: the window (table.cpp) measures the font,
// paints and sends the notifications; everything it decides from goes here.
//
// A row is one item of the row store:
//   RowHead (selection mark, data value, the row's own text or null),
//   one 32-bit offset per column from the item's start to the cell's data
//   (0 = empty cell), then the cell data: a text cell's text with its NUL;
//   a picture cell's bitmap and mask (64 bits each) and its size plus 2 in
//   each direction (16 bits each); a date-and-time cell's day number
//   (32 bits) and minutes (16 bits).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cvntools.h"

namespace tablelogic {

enum CellKind : uint16_t { kTextCell = 0, kPictureCell = 1, kDateTimeCell = 2 };

// Layout flags.
constexpr uint16_t kLayoutSorted = 0x0001;
constexpr uint16_t kLayoutNoHeadings = 0x0004;
// Column flags.
constexpr uint16_t kColumnPixels = 0x0001;
constexpr uint16_t kColumnShortDate = 0x0010;
constexpr uint16_t kColumnCentred = 0x0020;
constexpr uint16_t kColumnRight = 0x0040;
constexpr uint16_t kColumnHidden = 0x0400;
constexpr uint16_t kColumnNewestFirst = 0x2000;

struct ColumnSpec {
    std::string heading;
    uint16_t kind = kTextCell;
    uint16_t flags = 0;
    uint16_t width = 0;
    uint16_t minimum = 0;
};

struct Column {
    ColumnSpec spec;
    int width = 0;          // computed width in pixels
    int left = 0;           // left edge
    int right = 0;          // right edge = left + hiddenBefore + width
    int hiddenBefore = 0;   // width of the hidden columns just before it
    bool hidden() const { return (spec.flags & kColumnHidden) != 0; }
};

// One cell as the owner hands it over.
struct CellIn {
    const char* text = nullptr;
    uint64_t bitmap = 0;
    uint64_t mask = 0;
    uint16_t pictureWidth = 0;   // bitmap size + 2, 0 when unknown
    uint16_t pictureHeight = 0;
    uint32_t day = 0;
    uint16_t minutes = 0;
};

// One cell as stored.
struct Cell {
    uint16_t kind = kTextCell;
    bool empty = true;
    const char* text = nullptr;  // points into the row; valid while the row lives
    uint64_t bitmap = 0;
    uint64_t mask = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    uint32_t day = 0;
    uint16_t minutes = 0;
};

enum class NavKey { kUp, kDown, kLeft, kRight, kPageUp, kPageDown, kHome, kEnd };
enum class ScrollMove { kLineUp, kLineDown, kPageUp, kPageDown, kThumb, kTop, kBottom };

// Text comparison for sorting and finding (lstrcmp on Windows).
using TextCompare = int (*)(const char*, const char*);

class TableModel {
public:
    TableModel();
    ~TableModel();
    TableModel(const TableModel&) = delete;
    TableModel& operator=(const TableModel&) = delete;

    // Layout: false for no columns or when the row list cannot be made
    // (the model is then unchanged).
    bool SetLayout(uint16_t flags, uint16_t sortColumn, const std::vector<ColumnSpec>& columns);
    // The built-in layout: one column headed "empty" over the whole width.
    static std::vector<ColumnSpec> BuiltInColumns();
    void SetTextCompare(TextCompare compare) { compare_ = compare; }

    // Geometry. SetFontHeight takes tmHeight of the font.
    void SetFontHeight(int tmHeight);
    // Column edges and rowsPerPage for a client area.
    void LayOut(int clientWidth, int clientHeight);
    bool ScrollBarNeeded() const { return rowCount() > rowsPerPage_; }
    // Called when the scroll bar is hidden: the page starts at row 0.
    void ScrollBarHidden() { topRow_ = 0; }

    // Rows.
    int rowCount() const { return static_cast<int>(MEMLISTCOUNT(rows_)); }
    int AddRow(int position, const CellIn* cells);       // position or -1
    bool DeleteRow(int row);
    int FindRowData(uint32_t data) const;               // -1 when none
    bool ReplaceRow(int row, const CellIn* cells);
    void Reset();
    bool SetSel(int row, bool selected);                 // also makes it current
    bool GetSel(int row) const;
    bool SetRowData(int row, uint32_t data);
    uint32_t GetRowData(int row) const;
    bool SetRowText(int row, const char* text);
    const char* RowText(int row) const;                  // null without text
    int FindRowText(const char* text) const;
    int NextSelected(int after) const;
    bool SelectOnly(int row);
    Cell CellAt(int row, int column) const;
    // A copy of the row's item for the owner (free it with FREEMEMLISTITEM),
    // and the cells of such a copy.
    HMEMITEM CopyRow(int row) const;
    std::vector<Cell> CellsOf(HMEMITEM copy) const;

    // Sorting: SetSortColumn re-sorts when the column changes; false out of range.
    bool SetSortColumn(int column);
    int sortColumn() const { return sortColumn_; }
    bool sorted() const { return (flags_ & kLayoutSorted) != 0; }
    void Sort();

    // Keyboard and scroll bar. Navigate returns false (and changes nothing)
    // on an empty table, where no selection notice is due.
    bool Navigate(NavKey key, bool shift);
    void Scroll(ScrollMove move, int thumb);

    // Mouse. RowAt: the row under y, -1 none. HeadingAt: the visible column
    // whose heading holds (x, y), -1 none. GapAt: the visible column whose
    // right-hand gap holds x (not after the last), -1 none.
    int RowAt(int y) const;
    int HeadingAt(int x, int y) const;
    int GapAt(int x) const;
    void Click(int row, bool shift, bool ctrl);
    bool FinishResize(int column, int x);

    // State read by the window.
    int currentRow() const { return currentRow_; }
    int anchorRow() const { return anchorRow_; }
    int topRow() const { return topRow_; }
    int rowsPerPage() const { return rowsPerPage_; }
    int clickedRow() const { return clickedRow_; }
    void SetClickedRow(int r) { clickedRow_ = r; }
    int rowHeight() const { return rowHeight_; }
    int headerHeight() const { return headerHeight_; }
    int rowsTop() const { return rowsTop_; }
    uint16_t flags() const { return flags_; }
    int availableWidth() const { return availableWidth_; }
    bool columnsResized() const { return columnsResized_; }
    const std::vector<Column>& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    int ColumnWidth(int column) const;  // right - left, -1 out of range
    int firstVisible() const;
    int lastVisible() const;

private:
    HMEMITEM Item(int row) const { return row < 0 ? nullptr : MEMLISTITEMAT(rows_, static_cast<uint32_t>(row)); }
    HMEMITEM MakeRow(const CellIn* cells, const uint8_t* old) const;
    bool RowGreaterThanCells(const uint8_t* row, const CellIn* cells) const;
    int InsertPlace(const CellIn* cells) const;
    void FreeRowText(HMEMITEM item);
    void ClearSelection();
    void SelectRange(int a, int b);  // adds rows a..b to the selection
    void MarkRange();
    void MoveTo(int row, bool shift);
    void SpreadResize(int clientWidth, int oldAvailable);
    void Edges();

    std::vector<Column> columns_;
    HMEMLIST rows_ = nullptr;
    TextCompare compare_;
    uint16_t flags_ = 0;
    int sortColumn_ = 0;
    int rowHeight_ = 0;
    int headerHeight_ = 0;
    int rowsTop_ = 7;
    int availableWidth_ = 0;
    int clientWidth_ = 0;
    int currentRow_ = -1;
    int anchorRow_ = -1;
    int topRow_ = 0;
    int rowsPerPage_ = 1;
    int clickedRow_ = -1;
    bool columnsResized_ = false;
    bool inOrder_ = true;  // rows are known to be in sort order (allows a binary search)
    // The selection: the rows whose mark is selectMark_, and the rows
    // rangeFirst_ .. rangeLast_ (none while rangeFirst_ is -1). Clearing takes
    // a new mark and a Shift move sets the range, so that neither walks the
    // rows; the range's rows take the mark (MarkRange) before rows move or
    // another range is added.
    uint32_t selectMark_ = 1;
    int rangeFirst_ = -1;
    int rangeLast_ = -1;
};

}  // namespace tablelogic
