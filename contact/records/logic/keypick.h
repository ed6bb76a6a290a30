// The rows of the keyword picker: every distinct keyword text of the
// database's text index once, in its order, never a text that begins with
// a blank. The picker shows a window of a fixed number of rows and moves
// it over the index a row or a page at a time, or by a typed letter.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/cvndb.h"

namespace contact {

struct KeyPickRow {
    uint32_t entry = 0;  // the first index entry of the text
    std::string text;
};

// The first row whose text is not below from.
std::optional<KeyPickRow> KeyPickFirstFrom(HDB db, const std::string& from);
// The row after and the row before a row.
std::optional<KeyPickRow> KeyPickAfter(HDB db, const KeyPickRow& row);
std::optional<KeyPickRow> KeyPickBefore(HDB db, const KeyPickRow& row);

// A window of at most size rows over the index.
class KeyPickWindow {
public:
    KeyPickWindow(HDB db, int size) : db_(db), size_(size < 1 ? 1 : size) {}

    const std::vector<KeyPickRow>& rows() const { return rows_; }
    int size() const { return size_; }

    // Rows from the first text not below from.
    void FillFrom(const std::string& from);
    // Rows that end at the first text not below from (fewer above it when
    // the index starts sooner).
    void FillEndingAt(const std::string& from);
    // One row in at the top (bottom); false when the index ends there.
    bool LineUp();
    bool LineDown();
    // A page back (on) from the selected row: the new selection.
    int PageUp(int selected);
    int PageDown(int selected);
    // Type-ahead of the character c in the list: the new selection.
    int TypeAhead(int selected, char c);

private:
    bool Begins(int row, char c) const;

    HDB db_;
    int size_;
    std::vector<KeyPickRow> rows_;
};

}  // namespace contact
