// The table control's model (see table_logic.h).
#include "controls/table_logic.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace tablelogic {
namespace {

// Keeps a table's rows as single memory blocks in an ordered list and works out column edges,
// sorting, selection and scrolling from them. SetLayout has to succeed before rows can be added,
// since it creates the list; LayOut then turns the column specs into pixel edges that the hit
// tests read. New cells pass through MakeRow, which packs them into a block, and InsertPlace,
// which finds their position in a sorted table. Row positions are plain indexes held in the
// current row, anchor, top row and selected range, so code that adds, removes or reorders rows
// must adjust or drop them. Selection lives partly in a mark inside the row and partly in that
// range, and GetSel combines the two.
struct RowHead {
    uint32_t mark;  // the row is selected while this is the model's selection mark
    uint32_t data;
    char* text;  // the row's own text (new[]), null = none
};

// The offset table starts right after the head. With 8-byte pointers the head takes 16 bytes, so
// in a two-column row the offsets fill bytes 16 to 23 and cell data begins at 24.
constexpr size_t kOffsetsAt = sizeof(RowHead);
constexpr size_t kPictureBytes = 8 + 8 + 2 + 2;
constexpr size_t kDateBytes = 4 + 2;

RowHead* Head(void* bytes) { return static_cast<RowHead*>(bytes); }
const RowHead* Head(const void* bytes) { return static_cast<const RowHead*>(bytes); }

uint32_t CellOffset(const uint8_t* row, int column) {
    uint32_t off;
    std::memcpy(&off, row + kOffsetsAt + 4 * static_cast<size_t>(column), 4);
    return off;
}

int DefaultCompare(const char* a, const char* b) { return std::strcmp(a, b); }

// The sort key of one cell, taken from a stored row or from new cells.
struct Key {
    bool present = false;
    const char* text = nullptr;
    uint32_t day = 0;
    uint16_t minutes = 0;
};

// A zero offset gives a key with present false. A picture cell gives a present key without a
// value, because pictures have no order of their own.
Key StoredKey(const uint8_t* row, int column, uint16_t kind) {
    Key k;
    uint32_t off = CellOffset(row, column);
    if (off == 0) return k;
    k.present = true;
    if (kind == kTextCell) {
        k.text = reinterpret_cast<const char*>(row + off);
    } else if (kind == kDateTimeCell) {
        // Copied byte by byte because the data may follow a text of any length and so need not be
        // aligned for a 32-bit read.
        std::memcpy(&k.day, row + off, 4);
        std::memcpy(&k.minutes, row + off + 4, 2);
    }
    return k;
}

// Must yield the same key that StoredKey would give once these cells are stored, or a new row
// would be placed by a different order than the sort uses. A date is present even with day 0, as
// MakeRow stores it for a new row too.
Key NewKey(const CellIn& c, uint16_t kind) {
    Key k;
    if (kind == kTextCell) {
        k.present = c.text != nullptr;
        k.text = c.text;
    } else {
        k.present = true;
        k.day = c.day;
        k.minutes = c.minutes;
    }
    return k;
}

// Whether a row with key r compares greater than one with key n.
bool KeyGreater(const Key& r, const Key& n, uint16_t kind, uint16_t flags, TextCompare compare) {
    // True whichever way round the keys are passed, so a new row goes in front of all others. This
    // is no usable order for a sort routine, which is why Sort handles pictures separately.
    if (kind == kPictureCell) return true;
    if (kind == kTextCell) {
        // Empty texts come first: an empty row is not greater than anything, and a filled row is
        // greater than an empty cell. The compare function therefore gets no null pointer from
        // here.
        if (!r.present) return false;
        if (!n.present) return true;
        return compare(r.text, n.text) > 0;
    }
    if (kind != kDateTimeCell) return false;
    // The day decides and the minutes break ties. Day 10 at minute 45 is greater than day 10 at
    // minute 30; with kColumnNewestFirst the test is swapped, so the later one counts as smaller
    // and comes first. Text columns ignore that flag.
    bool greater = r.day != n.day ? r.day > n.day : r.minutes > n.minutes;
    bool less = r.day != n.day ? r.day < n.day : r.minutes < n.minutes;
    return (flags & kColumnNewestFirst) ? less : greater;
}

// Carries the sort settings to CompareRows, which is a plain callback and cannot reach the model.
// Sort keeps it on its stack for the length of the call.
struct SortContext {
    int column;
    uint16_t kind;
    uint16_t flags;
    TextCompare compare;
};

// Builds a three-way result from KeyGreater asked in both directions, so that sorting and
// InsertPlace share one definition of order. Rows that are greater neither way return 0.
int CVNAPI CompareRows(const void* a, const void* b, void* context) {
    auto* ctx = static_cast<const SortContext*>(context);
    Key ka = StoredKey(static_cast<const uint8_t*>(a), ctx->column, ctx->kind);
    Key kb = StoredKey(static_cast<const uint8_t*>(b), ctx->column, ctx->kind);
    if (KeyGreater(kb, ka, ctx->kind, ctx->flags, ctx->compare)) return -1;
    if (KeyGreater(ka, kb, ctx->kind, ctx->flags, ctx->compare)) return 1;
    return 0;
}

}  // namespace

TableModel::TableModel() : compare_(DefaultCompare) {}

TableModel::~TableModel() {
    if (rows_) {
        // Reset comes first because the row texts are separate new[] blocks that are deleted
        // through the row heads, which must still exist at that point.
        Reset();
        DESTROYMEMLIST(rows_);
    }
}

std::vector<ColumnSpec> TableModel::BuiltInColumns() {
    ColumnSpec c;
    c.heading = "empty";
    c.kind = kTextCell;
    c.flags = 2;
    c.width = 100;
    c.minimum = 100;
    return {c};
}

// Replaces the columns and drops all rows. The sort column is not range-checked here; while it is
// out of range, Sort does nothing and sorted inserts go to the end.
bool TableModel::SetLayout(uint16_t flags, uint16_t sortColumn, const std::vector<ColumnSpec>& columns) {
    if (columns.empty()) return false;
    // The new list is made before the old one is touched, so a failure leaves the rows and columns
    // as they were.
    HMEMLIST list = CREATEMEMLIST();
    if (!list) return false;
    if (rows_) {
        Reset();
        DESTROYMEMLIST(rows_);
    }
    rows_ = list;
    columns_.clear();
    for (const ColumnSpec& s : columns) {
        Column c;
        c.spec = s;
        if (c.spec.heading.size() > 55) c.spec.heading.resize(55);
        columns_.push_back(c);
    }
    flags_ = flags;
    sortColumn_ = sortColumn;
    currentRow_ = anchorRow_ = clickedRow_ = -1;
    rangeFirst_ = rangeLast_ = -1;
    topRow_ = 0;
    columnsResized_ = false;
    availableWidth_ = 0;
    inOrder_ = true;
    // Taking off the 2 that SetFontHeight adds keeps the row height while the heading height is
    // worked out again for the new flags. A row height of 18 is passed as 16 and comes back as 18.
    SetFontHeight(rowHeight_ > 0 ? rowHeight_ - 2 : 0);
    return true;
}

// Derives all vertical measures from the font. A font height of 16 gives rows of 18; a sorted
// table then has a heading of 23 and rows starting at 30, while a table without headings starts
// its rows at 7. LayOut must run afterwards, as rowsPerPage_ depends on these values.
void TableModel::SetFontHeight(int tmHeight) {
    rowHeight_ = tmHeight + 2;
    if (flags_ & kLayoutNoHeadings) headerHeight_ = 0;
    else headerHeight_ = rowHeight_ + ((flags_ & kLayoutSorted) ? 5 : 3);
    rowsTop_ = headerHeight_ + 7;
}

int TableModel::firstVisible() const {
    for (int i = 0; i < columnCount(); ++i)
        if (!columns_[i].hidden()) return i;
    return -1;
}

int TableModel::lastVisible() const {
    for (int i = columnCount() - 1; i >= 0; --i)
        if (!columns_[i].hidden()) return i;
    return -1;
}

// Sets the page size, then the column widths, then the edges. Widths come from the specs until the
// user has resized a column; after that the current widths are kept and the change in space is
// spread over them.
void TableModel::LayOut(int clientWidth, int clientHeight) {
    if (columns_.empty()) return;
    int v = 0;
    for (const Column& c : columns_) v += c.hidden() ? 0 : 1;
    // Takes off the margins and the 4-pixel gaps that Edges puts between visible columns. Three
    // visible columns in 400 pixels leave 400 - 6 - 8 - 2 = 384; Edges then ends at 4 + 384 + 2 *
    // 4 = 396, which leaves 4 at the right.
    int available = clientWidth - 2 * v - 8;
    if (v > 2) available -= 2 * (v - 2);
    // Done before the width check below, so the page size follows the height even when the client
    // area is too narrow for columns. It stays at least 1, since paging and scrolling move by it.
    rowsPerPage_ = rowHeight_ == 0 ? 1 : (clientHeight - rowsTop_ - 3) / rowHeight_;
    if (rowsPerPage_ < 1) rowsPerPage_ = 1;
    if (available <= 0 || v == 0) return;
    // SpreadResize needs the previous space to know how much was gained or lost, so it is saved
    // before being overwritten.
    int oldAvailable = availableWidth_;
    availableWidth_ = available;
    clientWidth_ = clientWidth;
    if (columnsResized_) {
        SpreadResize(clientWidth, oldAvailable);
        return;
    }
    int total = 0;
    bool percent = false;
    for (Column& c : columns_) {
        if (c.spec.flags & kColumnPixels) {
            c.width = c.spec.width;
        } else {
            // The spec width is a percentage here, rounded down: 33 of 384 pixels gives 126.
            c.width = c.spec.width * available / 100;
            percent = true;
        }
        total += c.width;
    }
    // Too wide: shrink from the last column backwards, down to the minimums.
    for (int i = columnCount() - 1; i >= 0 && total > available; --i) {
        Column& c = columns_[i];
        // How far this column may shrink, in the spec's own unit. For a percentage column the next
        // line turns it into pixels: width 40 and minimum 25 leave 15 percent, or 57 of 384
        // pixels.
        int room = c.spec.width > c.spec.minimum ? c.spec.width - c.spec.minimum : 0;
        if (!(c.spec.flags & kColumnPixels)) room = room * available / 100;
        int take = std::min(room, total - available);
        c.width -= take;
        total -= take;
    }
    // The rounding of the percentages: a pixel more or less in turn.
    if (percent) {
        // Ends the loop when a full pass changes nothing, as when the pixel columns alone are too
        // wide and the percentage columns have reached 0.
        bool any = true;
        while (total != available && any) {
            any = false;
            for (Column& c : columns_) {
                if (total == available) break;
                if (c.spec.flags & kColumnPixels) continue;
                if (total < available) {
                    ++c.width;
                    ++total;
                    any = true;
                } else if (c.width > 0) {
                    --c.width;
                    --total;
                    any = true;
                }
            }
        }
    }
    Edges();
}

// Turns widths into edges. A visible column takes in the width of the hidden ones just before it:
// a hidden column of 20 followed by a visible one of 50 gives the visible one left 4 and right 74,
// and the next column starts at 78. Must run after widths change, since hit tests read the edges.
void TableModel::Edges() {
    int x = 4;
    int pending = 0;
    int last = lastVisible();
    for (int i = 0; i < columnCount(); ++i) {
        Column& c = columns_[i];
        if (c.hidden()) {
            if (i > last) continue;  // placed with the last visible column
            // Hidden columns lie side by side without gaps, inside the space of the visible column
            // that follows.
            c.left = x + pending;
            c.right = c.left + c.width;
            c.hiddenBefore = 0;
            pending += c.width;
            continue;
        }
        c.left = x;
        c.hiddenBefore = pending;
        pending = 0;
        if (i == last) {
            // Trailing hidden columns go to the last visible one.
            for (int j = i + 1; j < columnCount(); ++j) {
                columns_[j].left = c.left + c.hiddenBefore;
                c.hiddenBefore += columns_[j].width;
                columns_[j].right = columns_[j].left + columns_[j].width;
            }
        }
        c.right = c.left + c.hiddenBefore + c.width;
        x = c.right + 4;
    }
}

// Hands the gained or lost pixels out one at a time over the visible columns, so the user's
// proportions roughly hold. Going from 384 to 391 with three columns adds 3, 2 and 2. Hidden
// columns keep their width. LayOut calls this with at least one visible column, which the lookup
// of the last one relies on.
void TableModel::SpreadResize(int clientWidth, int oldAvailable) {
    int delta = availableWidth_ - oldAvailable;
    std::vector<int> visible;
    for (int i = 0; i < columnCount(); ++i)
        if (!columns_[i].hidden()) visible.push_back(i);
    bool any = true;
    while (delta != 0 && any) {
        any = false;
        for (int i : visible) {
            if (delta == 0) break;
            Column& c = columns_[i];
            if (delta > 0) {
                ++c.width;
                --delta;
                any = true;
            } else if (c.width > 0) {
                --c.width;
                ++delta;
                any = true;
            }
        }
    }
    // The edges must be current before the last column is stretched, because its new width is
    // measured from its left edge.
    Edges();
    Column& last = columns_[lastVisible()];
    // Makes the last visible column end 4 pixels before the client edge, whatever the spreading
    // left over. If the columns before it already reach past that point, its width stays as it is.
    int width = clientWidth - 4 - last.left - last.hiddenBefore;
    if (width >= 0) {
        last.width = width;
        last.right = clientWidth - 4;
    }
}

// Includes the hidden columns that the visible one has taken in, so it can be larger than the
// column's own width field.
int TableModel::ColumnWidth(int column) const {
    if (column < 0 || column >= columnCount()) return -1;
    return columns_[column].right - columns_[column].left;
}

// ---- rows ----------------------------------------------------------------

HMEMITEM TableModel::MakeRow(const CellIn* cells, const uint8_t* old) const {
    size_t n = columns_.size();
    size_t size = kOffsetsAt + 4 * n;
    std::vector<Key> keep(n);
    for (size_t i = 0; i < n; ++i) {
        uint16_t kind = columns_[i].spec.kind;
        const CellIn& c = cells[i];
        if (kind == kTextCell) {
            const char* text = c.text;
            if (!text && old) {
                Key k = StoredKey(old, static_cast<int>(i), kind);
                text = k.present ? k.text : nullptr;
            }
            // May point into the old row, so that row must stay alive and unchanged until the
            // second pass has copied the text.
            keep[i].text = text;
            keep[i].present = text != nullptr;
            if (text) size += std::strlen(text) + 1;
        } else if (kind == kPictureCell) {
            size += kPictureBytes;
        } else if (kind == kDateTimeCell) {
            keep[i].day = c.day;
            keep[i].minutes = c.minutes;
            if (c.day == 0 && old) keep[i] = StoredKey(old, static_cast<int>(i), kind);
            size += kDateBytes;
        }
    }
    // Offsets and the item size are 32 bits wide, so a larger row is refused before anything is
    // allocated.
    if (size > UINT32_MAX) return nullptr;
    HMEMITEM item = ALLOCMEMLISTITEM(static_cast<uint32_t>(size));
    if (!item) return nullptr;
    auto* row = static_cast<uint8_t*>(LOCKMEMLISTITEM(item));
    size_t at = kOffsetsAt + 4 * n;
    for (size_t i = 0; i < n; ++i) {
        uint16_t kind = columns_[i].spec.kind;
        uint32_t off = 0;
        if (kind == kTextCell) {
            if (keep[i].present) {
                off = static_cast<uint32_t>(at);
                size_t len = std::strlen(keep[i].text) + 1;
                std::memcpy(row + at, keep[i].text, len);
                at += len;
            }
        } else if (kind == kPictureCell) {
            off = static_cast<uint32_t>(at);
            std::memcpy(row + at, &cells[i].bitmap, 8);
            std::memcpy(row + at + 8, &cells[i].mask, 8);
            std::memcpy(row + at + 16, &cells[i].pictureWidth, 2);
            std::memcpy(row + at + 18, &cells[i].pictureHeight, 2);
            at += kPictureBytes;
        } else if (kind == kDateTimeCell) {
            off = static_cast<uint32_t>(at);
            std::memcpy(row + at, &keep[i].day, 4);
            std::memcpy(row + at + 4, &keep[i].minutes, 2);
            at += kDateBytes;
        }
        std::memcpy(row + kOffsetsAt + 4 * i, &off, 4);
    }
    // Both passes must treat the kinds alike; a new cell kind has to be added to the two of them
    // together.
    assert(at == size);
    // The replacement keeps the selection mark, the data value and the text pointer. Until
    // ReplaceRow settles it, two items point to the same text, and just one of them may go on
    // owning it.
    if (old) {
        const RowHead* h = Head(old);
        Head(row)->mark = h->mark;
        Head(row)->data = h->data;
        Head(row)->text = h->text;
    }
    UNLOCKMEMLISTITEM(item);
    return item;
}

bool TableModel::RowGreaterThanCells(const uint8_t* row, const CellIn* cells) const {
    // With no valid sort column no row counts as greater, so InsertPlace returns the end of the
    // list.
    if (sortColumn_ < 0 || sortColumn_ >= columnCount()) return false;
    const ColumnSpec& spec = columns_[sortColumn_].spec;
    return KeyGreater(StoredKey(row, sortColumn_, spec.kind), NewKey(cells[sortColumn_], spec.kind), spec.kind,
                      spec.flags, compare_);
}

// Finds the first row that is greater than the new cells, so a new row lands after its equals. For
// keys 3, 5, 5, 8 and a new 5, the bisection looks at index 2 (not greater), then at index 3
// (greater), and returns 3.
int TableModel::InsertPlace(const CellIn* cells) const {
    int count = rowCount();
    if (inOrder_) {
        // Rows are in order: the first row that compares greater by bisection.
        int lo = 0, hi = count;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            auto* row = static_cast<const uint8_t*>(LOCKMEMLISTITEM(Item(mid)));
            if (RowGreaterThanCells(row, cells)) hi = mid;
            else lo = mid + 1;
        }
        return lo;
    }
    // After ReplaceRow the order may be broken and bisection could miss the place, so the rows are
    // tried from the top.
    for (int i = 0; i < count; ++i) {
        auto* row = static_cast<const uint8_t*>(LOCKMEMLISTITEM(Item(i)));
        if (RowGreaterThanCells(row, cells)) return i;
    }
    return count;
}

// Returns the index the row got, or -1. A sorted table ignores the position asked for; otherwise a
// position outside 0 to count means the end.
int TableModel::AddRow(int position, const CellIn* cells) {
    if (!rows_ || !cells) return -1;
    int count = rowCount();
    int place;
    if (sorted()) place = InsertPlace(cells);
    else place = (position < 0 || position > count) ? count : position;
    HMEMITEM item = MakeRow(cells, nullptr);
    if (!item) return -1;
    // The range holds indexes, which would cover the wrong rows after the insertion, so its rows
    // take the mark while the numbers still fit. With no range rangeLast_ is -1 and the test
    // fails.
    if (place <= rangeLast_) MarkRange();  // the rows of the range move
    if (!ATTACHMEMLISTITEMAT(rows_, static_cast<uint32_t>(place), item)) {
        FREEMEMLISTITEM(item);
        return -1;
    }
    // The current row and the anchor stay on their rows.
    if (currentRow_ >= place) ++currentRow_;
    if (anchorRow_ >= place) ++anchorRow_;
    return place;
}

// Needed before an item is deleted for good, because the text is a separate block that the item
// merely points to.
void TableModel::FreeRowText(HMEMITEM item) {
    RowHead* h = Head(LOCKMEMLISTITEM(item));
    delete[] h->text;
    h->text = nullptr;
}

// Removes the row and moves the current row and anchor up with their rows. If the deleted row was
// one of them, that one becomes none rather than passing to a neighbour.
bool TableModel::DeleteRow(int row) {
    HMEMITEM item = Item(row);
    if (!item) return false;
    if (row <= rangeLast_) MarkRange();  // the rows of the range move
    FreeRowText(item);
    DELETEMEMLISTITEM(rows_, item);
    if (currentRow_ == row) currentRow_ = -1;
    else if (row < currentRow_) --currentRow_;
    if (anchorRow_ == row) anchorRow_ = -1;
    else if (row < anchorRow_) --anchorRow_;
    int count = rowCount();
    // Keeps the top row inside the table: with top row 5 and 5 rows left, it becomes 4.
    if (topRow_ > 0 && topRow_ >= count) topRow_ = count > 0 ? count - 1 : 0;
    return true;
}

int TableModel::FindRowData(uint32_t data) const {
    for (int i = 0; i < rowCount(); ++i)
        if (Head(LOCKMEMLISTITEM(Item(i)))->data == data) return i;
    return -1;
}

// Builds a new item and swaps it into the same position, since a changed text can need a block of
// another size. The current row, anchor and range stay valid because no index changes.
bool TableModel::ReplaceRow(int row, const CellIn* cells) {
    HMEMITEM old = Item(row);
    if (!old || !cells) return false;
    HMEMITEM fresh = MakeRow(cells, static_cast<const uint8_t*>(LOCKMEMLISTITEM(old)));
    if (!fresh) return false;
    // The neighbours are looked up while the old item is still in the list; they are what marks
    // its position once it is detached.
    HMEMITEM prev = NEXTMEMLISTITEM(rows_, old, MEMLIST_PREVIOUS);
    HMEMITEM next = NEXTMEMLISTITEM(rows_, old, MEMLIST_NEXT);
    DETACHMEMLISTITEM(rows_, old);
    int ok = prev ? ATTACHMEMLISTITEM(rows_, prev, fresh, MEMLIST_AFTER)
                  : ATTACHMEMLISTITEM(rows_, next, fresh, MEMLIST_BEFORE);
    if (!ok) {
        // Put the old row back; the text stays with it.
        if (prev) ATTACHMEMLISTITEM(rows_, prev, old, MEMLIST_AFTER);
        else ATTACHMEMLISTITEM(rows_, next, old, MEMLIST_BEFORE);
        // Both items hold the same text pointer at this point, and the old row goes on owning it.
        Head(LOCKMEMLISTITEM(fresh))->text = nullptr;
        FREEMEMLISTITEM(fresh);
        return false;
    }
    FREEMEMLISTITEM(old);  // its text now belongs to the new item
    // The new cells may sort elsewhere but the row is not moved. Inserts search row by row until
    // Sort or Reset sets this again.
    inOrder_ = false;
    return true;
}

// Empties the table but keeps the columns, the list itself and the selection mark. Taking the
// first item again and again avoids stepping on from one that has just been deleted.
void TableModel::Reset() {
    if (!rows_) return;
    while (HMEMITEM item = NEXTMEMLISTITEM(rows_, nullptr, MEMLIST_NEXT)) {
        FreeRowText(item);
        DELETEMEMLISTITEM(rows_, item);
    }
    topRow_ = 0;
    currentRow_ = -1;
    anchorRow_ = -1;
    rangeFirst_ = rangeLast_ = -1;
    inOrder_ = true;
}

bool TableModel::SetSel(int row, bool selected) {
    HMEMITEM item = Item(row);
    if (!item) return false;
    // Without this, a row inside the range would still count as selected after its mark is
    // cleared. With range 3 to 5, deselecting row 4 first marks all three and then sets row 4 to
    // 0.
    MarkRange();
    // 0 can stand for unselected because selectMark_ starts at 1 and ClearSelection skips 0.
    Head(LOCKMEMLISTITEM(item))->mark = selected ? selectMark_ : 0;
    currentRow_ = row;
    return true;
}

bool TableModel::GetSel(int row) const {
    HMEMITEM item = Item(row);
    if (!item) return false;
    return (rangeFirst_ >= 0 && row >= rangeFirst_ && row <= rangeLast_) ||
           Head(LOCKMEMLISTITEM(item))->mark == selectMark_;
}

bool TableModel::SetRowData(int row, uint32_t data) {
    HMEMITEM item = Item(row);
    if (!item) return false;
    Head(LOCKMEMLISTITEM(item))->data = data;
    return true;
}

// Returns 0 for a missing row as well, which cannot be told from a stored 0.
uint32_t TableModel::GetRowData(int row) const {
    HMEMITEM item = Item(row);
    return item ? Head(LOCKMEMLISTITEM(item))->data : 0;
}

// Stores a private copy, or removes the text when null is passed. The copy is made before the old
// text is deleted, so running out of memory leaves the old text in place, and passing the row's
// current text works too.
bool TableModel::SetRowText(int row, const char* text) {
    HMEMITEM item = Item(row);
    if (!item) return false;
    char* copy = nullptr;
    if (text) {
        size_t len = std::strlen(text) + 1;
        copy = new (std::nothrow) char[len];
        if (!copy) return false;
        std::memcpy(copy, text, len);
    }
    RowHead* h = Head(LOCKMEMLISTITEM(item));
    delete[] h->text;
    h->text = copy;
    return true;
}

// The pointer belongs to the row and ends with the next SetRowText on it or with the row's
// deletion.
const char* TableModel::RowText(int row) const {
    HMEMITEM item = Item(row);
    return item ? Head(LOCKMEMLISTITEM(item))->text : nullptr;
}

// Equality is decided by the compare function that also sorts, so setting another one changes what
// is found here.
int TableModel::FindRowText(const char* text) const {
    if (!text) return -1;
    for (int i = 0; i < rowCount(); ++i) {
        const char* t = RowText(i);
        if (t && compare_(t, text) == 0) return i;
    }
    return -1;
}

// Start with a negative value and pass the last result back in to walk the selection; -1 ends it.
int TableModel::NextSelected(int after) const {
    int from = after < 0 ? 0 : after + 1;
    for (int i = from; i < rowCount(); ++i)
        if (GetSel(i)) return i;
    return -1;
}

// Taking a new mark unselects the marked rows at once, since their stored marks no longer match.
void TableModel::ClearSelection() {
    rangeFirst_ = rangeLast_ = -1;
    if (++selectMark_ == 0) {
        // The mark came round again: no row may keep an old one.
        for (int i = 0; i < rowCount(); ++i) Head(LOCKMEMLISTITEM(Item(i)))->mark = 0;
        selectMark_ = 1;
    }
}

// Takes the ends in either order and cuts them to the existing rows; on an empty table b becomes
// -1 and nothing is added. Adding does not clear, so callers that want a fresh selection call
// ClearSelection first.
void TableModel::SelectRange(int a, int b) {
    if (a > b) std::swap(a, b);
    a = std::max(a, 0);
    b = std::min(b, rowCount() - 1);
    if (a > b) return;
    // Rows directly next to the range count as touching. With range 3 to 5, adding 6 to 8 gives 3
    // to 8, while adding 8 to 9 marks rows 3 to 5 and starts a new range.
    if (rangeFirst_ >= 0 && a <= rangeLast_ + 1 && b >= rangeFirst_ - 1) {
        // Touching the range: the range grows.
        rangeFirst_ = std::min(a, rangeFirst_);
        rangeLast_ = std::max(b, rangeLast_);
        return;
    }
    MarkRange();
    rangeFirst_ = a;
    rangeLast_ = b;
}

void TableModel::MarkRange() {
    // The test for i >= 0 makes this a no-op while there is no range. The indexes must still match
    // the rows, so it has to run before rows are inserted or removed.
    for (int i = rangeFirst_; i >= 0 && i <= rangeLast_; ++i) Head(LOCKMEMLISTITEM(Item(i)))->mark = selectMark_;
    rangeFirst_ = rangeLast_ = -1;
}

bool TableModel::SelectOnly(int row) {
    if (!Item(row)) return false;
    ClearSelection();
    SelectRange(row, row);
    currentRow_ = row;
    return true;
}

// A missing row or column gives an empty cell of the default kind; an empty cell in a real column
// still reports that column's kind.
Cell TableModel::CellAt(int row, int column) const {
    Cell c;
    HMEMITEM item = Item(row);
    if (!item || column < 0 || column >= columnCount()) return c;
    auto* bytes = static_cast<const uint8_t*>(LOCKMEMLISTITEM(item));
    c.kind = columns_[column].spec.kind;
    uint32_t off = CellOffset(bytes, column);
    if (off == 0) return c;
    c.empty = false;
    if (c.kind == kTextCell) {
        c.text = reinterpret_cast<const char*>(bytes + off);
    } else if (c.kind == kPictureCell) {
        uint16_t w, h;
        std::memcpy(&c.bitmap, bytes + off, 8);
        std::memcpy(&c.mask, bytes + off + 8, 8);
        std::memcpy(&w, bytes + off + 16, 2);
        std::memcpy(&h, bytes + off + 18, 2);
        c.pictureWidth = w;
        c.pictureHeight = h;
    } else if (c.kind == kDateTimeCell) {
        std::memcpy(&c.day, bytes + off, 4);
        std::memcpy(&c.minutes, bytes + off + 4, 2);
    }
    return c;
}

// A plain byte copy works because the offsets count from the item's own start. The caller owns the
// result.
HMEMITEM TableModel::CopyRow(int row) const {
    HMEMITEM item = Item(row);
    if (!item) return nullptr;
    uint32_t size = MEMLISTITEMSIZE(item);
    HMEMITEM copy = ALLOCMEMLISTITEM(size);
    if (!copy) return nullptr;
    std::memcpy(LOCKMEMLISTITEM(copy), LOCKMEMLISTITEM(item), size);
    Head(LOCKMEMLISTITEM(copy))->text = nullptr;  // the row's own text stays the row's
    return copy;
}

// Reads the copy by the current columns, so it has to come from a row made under the same layout.
// Text pointers in the result point into the copy and end with it.
std::vector<Cell> TableModel::CellsOf(HMEMITEM copy) const {
    std::vector<Cell> out(columns_.size());
    if (!copy) return out;
    auto* bytes = static_cast<const uint8_t*>(LOCKMEMLISTITEM(copy));
    uint32_t size = MEMLISTITEMSIZE(copy);
    // A block too short for the whole offset table gives empty cells for all columns.
    if (size < kOffsetsAt + 4 * columns_.size()) return out;
    for (size_t i = 0; i < columns_.size(); ++i) {
        Cell& c = out[i];
        c.kind = columns_[i].spec.kind;
        uint32_t off = CellOffset(bytes, static_cast<int>(i));
        if (off == 0 || off >= size) continue;
        c.empty = false;
        if (c.kind == kTextCell) {
            c.text = reinterpret_cast<const char*>(bytes + off);
        } else if (c.kind == kPictureCell && off + kPictureBytes <= size) {
            std::memcpy(&c.bitmap, bytes + off, 8);
            std::memcpy(&c.mask, bytes + off + 8, 8);
        } else if (c.kind == kDateTimeCell && off + kDateBytes <= size) {
            std::memcpy(&c.day, bytes + off, 4);
            std::memcpy(&c.minutes, bytes + off + 4, 2);
        }
    }
    return out;
}

// ---- sorting -------------------------------------------------------------

bool TableModel::SetSortColumn(int column) {
    if (column < 0 || column >= columnCount()) return false;
    if (column != sortColumn_) {
        sortColumn_ = column;
        Sort();
    }
    return true;
}

// Puts the rows in order and drops the selection, current row and anchor, whose indexes no longer
// match the rows.
void TableModel::Sort() {
    if (!sorted() || !rows_ || sortColumn_ < 0 || sortColumn_ >= columnCount()) return;
    uint16_t kind = columns_[sortColumn_].spec.kind;
    if (kind == kPictureCell) {
        // Every row compares greater than the one placed before it.
        REVERSEMEMLIST(rows_);
    } else {
        // Placing each row before the first that compares greater is a stable sort.
        SortContext ctx{sortColumn_, kind, columns_[sortColumn_].spec.flags, compare_};
        SORTMEMLIST(rows_, CompareRows, &ctx);
    }
    ClearSelection();
    currentRow_ = -1;
    anchorRow_ = -1;
    topRow_ = 0;
    inOrder_ = true;
}

// ---- keyboard and scroll bar ----------------------------------------------

void TableModel::MoveTo(int row, bool shift) {
    if (shift) {
        // The anchor is taken from the current row before that changes, and is then kept for later
        // Shift moves.
        if (anchorRow_ < 0) anchorRow_ = currentRow_ >= 0 ? currentRow_ : row;
        ClearSelection();
        SelectRange(anchorRow_, row);
    } else {
        ClearSelection();
        SelectRange(row, row);
        anchorRow_ = -1;
    }
    currentRow_ = row;
}

bool TableModel::Navigate(NavKey key, bool shift) {
    int count = rowCount();
    if (count == 0) return false;
    int last = count - 1;
    // Used when there is no current row, and for Up on row 0. It adds row 0 to the selection
    // without clearing it and ignores Shift.
    auto firstRow = [&] {
        SelectRange(0, 0);
        currentRow_ = 0;
        topRow_ = 0;
    };
    switch (key) {
    case NavKey::kUp:
    case NavKey::kLeft:
        if (currentRow_ <= 0) {
            firstRow();
        } else {
            MoveTo(currentRow_ - 1, shift);
            if (currentRow_ < topRow_) topRow_ = currentRow_;
        }
        break;
    case NavKey::kDown:
    case NavKey::kRight:
        if (currentRow_ < 0) {
            firstRow();
        } else if (currentRow_ < last) {
            MoveTo(currentRow_ + 1, shift);
            if (currentRow_ >= topRow_ + rowsPerPage_) ++topRow_;
        }
        break;
    case NavKey::kPageUp:
        if (currentRow_ < 0) {
            firstRow();
        } else {
            MoveTo(std::max(0, currentRow_ - rowsPerPage_), shift);
            if (currentRow_ < topRow_) topRow_ = currentRow_;
        }
        break;
    case NavKey::kPageDown:
        if (currentRow_ < 0) {
            int row = std::min(rowsPerPage_ + 1, last);
            SelectRange(row, row);
            currentRow_ = row;
            topRow_ = row;
        } else {
            int old = currentRow_;
            MoveTo(std::min(topRow_ + rowsPerPage_, last), shift);
            // Moves the page by as many rows as the current row moved, so it keeps its place on
            // the page. With page size 10, top row 0 and current row 3, the current row becomes 10
            // and the top row 7.
            topRow_ += currentRow_ - old;
            if (currentRow_ >= topRow_ + rowsPerPage_) ++topRow_;
            // The current row may lie off the page, for example after SetSel. From top row 0 and
            // current row 30 the move goes back to row 10 and the sum above turns negative; this
            // brings it back to 0.
            topRow_ = std::clamp(topRow_, 0, last);
        }
        break;
    case NavKey::kHome:
    case NavKey::kEnd: {
        if (currentRow_ < 0) topRow_ = 0;
        // Home and End go to the first and last row of the visible page, not of the table.
        int row = key == NavKey::kHome ? topRow_ : std::min(topRow_ + rowsPerPage_ - 1, last);
        if (currentRow_ < 0 && key == NavKey::kHome) row = 0;
        MoveTo(row, shift);
        break;
    }
    }
    return true;
}

// Moves the current row and the page but leaves the selection and anchor alone, unlike Navigate.
// With no current row, the moves count from the top of the table.
void TableModel::Scroll(ScrollMove move, int thumb) {
    int count = rowCount();
    if (count == 0) return;
    int last = count - 1;
    switch (move) {
    case ScrollMove::kLineUp:
        currentRow_ = std::max(0, currentRow_ - 1);
        if (currentRow_ < topRow_) topRow_ = currentRow_;
        break;
    case ScrollMove::kLineDown:
        currentRow_ = std::min(last, currentRow_ + 1);
        if (currentRow_ >= topRow_ + rowsPerPage_) topRow_ = currentRow_ - rowsPerPage_ + 1;
        break;
    case ScrollMove::kPageUp:
        currentRow_ = std::max(0, currentRow_ - rowsPerPage_);
        topRow_ = std::max(0, topRow_ - rowsPerPage_);
        break;
    case ScrollMove::kPageDown:
        currentRow_ = std::min(last, std::max(currentRow_, 0) + rowsPerPage_);
        topRow_ = std::min(last, topRow_ + rowsPerPage_);
        break;
    case ScrollMove::kThumb:
        currentRow_ = std::clamp(thumb, 0, last);
        if (currentRow_ < topRow_) topRow_ = currentRow_;
        else if (currentRow_ > topRow_ + rowsPerPage_ - 1) topRow_ = currentRow_ - rowsPerPage_ + 1;
        break;
    case ScrollMove::kTop:
        currentRow_ = 0;
        topRow_ = 0;
        break;
    case ScrollMove::kBottom:
        currentRow_ = last;
        topRow_ = std::max(0, count - rowsPerPage_);
        break;
    }
}

// ---- mouse ---------------------------------------------------------------

int TableModel::RowAt(int y) const {
    // The height test also guards the division below.
    if (rowHeight_ <= 0 || y <= rowsTop_) return -1;
    // With rows starting at 30 and a height of 18, y from 31 to 48 is the first row on the page
    // and 49 begins the second.
    int onPage = (y - rowsTop_ - 1) / rowHeight_;
    if (onPage >= rowsPerPage_) return -1;
    int row = topRow_ + onPage;
    return row < rowCount() ? row : -1;
}

int TableModel::HeadingAt(int x, int y) const {
    if ((flags_ & kLayoutNoHeadings) || y < 4 || y > headerHeight_ + 4) return -1;
    for (int i = 0; i < columnCount(); ++i) {
        const Column& c = columns_[i];
        if (!c.hidden() && x >= c.left && x <= c.right) return i;
    }
    return -1;
}

// The gap is the 4 pixels Edges leaves between visible columns. Its first pixel is the column's
// right edge, which HeadingAt also accepts, so the caller's order of tests decides there.
int TableModel::GapAt(int x) const {
    int last = lastVisible();
    for (int i = 0; i < last; ++i) {
        const Column& c = columns_[i];
        if (c.hidden()) continue;
        if (x >= c.right && x < c.right + 4) return i;
    }
    return -1;
}

// A plain click selects just this row, Ctrl adds it, and Shift selects from the anchor. When no
// row was current, the row is added whatever keys are held.
void TableModel::Click(int row, bool shift, bool ctrl) {
    if (!Item(row)) return;
    // Stored relative to the top of the page, not as a table index.
    clickedRow_ = row - topRow_;
    int old = currentRow_;
    currentRow_ = row;
    if (old < 0) {
        SelectRange(row, row);
    } else if (shift) {
        // Uses the row that was current before this click, which is why it was saved first.
        if (anchorRow_ < 0) anchorRow_ = old;
        ClearSelection();
        SelectRange(anchorRow_, row);
    } else {
        if (!ctrl) ClearSelection();
        SelectRange(row, row);
        anchorRow_ = -1;
    }
}

// Moves the border between a visible column and the next visible one. The last visible column is
// refused, as it has no neighbour to trade width with.
bool TableModel::FinishResize(int column, int x) {
    int last = lastVisible();
    if (column < 0 || column >= last || columns_[column].hidden()) return false;
    int next = column + 1;
    while (next <= last && columns_[next].hidden()) ++next;
    Column& c = columns_[column];
    Column& n = columns_[next];
    int newRight;
    // Dropping the border left of the column's own part leaves it 4 pixels wide; dropping it past
    // the neighbour's right edge puts it 6 pixels before that edge.
    if (x < c.left + c.hiddenBefore) newRight = c.left + c.hiddenBefore + 4;
    else if (x > n.right) newRight = n.right - 6;
    else newRight = x;
    int delta = newRight - c.right;
    c.right = newRight;
    c.width = c.right - c.left - c.hiddenBefore;
    // The neighbour gives or takes the same amount and its right edge stays, so later columns do
    // not move. Dragging a border from 100 to 120 turns a neighbour at 104 to 200 into 124 to 200,
    // with 76 pixels instead of 96.
    n.left += delta;
    n.width = n.right - n.left - n.hiddenBefore;
    if (n.width < 0) n.width = 0;
    // From here on LayOut keeps these widths instead of computing them from the specs, until
    // SetLayout clears the flag.
    columnsResized_ = true;
    return true;
}

}  // namespace tablelogic
