// The rows of the search list: a fixed number of rows, each a snapshot of
// the card's place in its search (images, addresses, keyword entry and
// neighbours), filled from the search and scrolled a record at a time in
// both directions. Never more rows than the list shows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "contact/card/logic/cardbuffer.h"
#include "contact/records/logic/searchnav.h"

namespace contact {

struct ShowListRow {
    uint32_t id = 0;  // the list's item value, never 0
    cvndb::RecordImage record = {};
    cvndb::ContactImage contact = {};
    bool userTagged = false;
    int32_t recordAddress = 0, contactAddress = 0, keywordId = 0;
    int32_t nextRecord = 0, nextContact = 0, nextKeyword = 0;
    int32_t prevRecord = 0, prevContact = 0, prevKeyword = 0;
};

// What the list window is told, so that it holds the same rows.
class ShowListView {
public:
    virtual ~ShowListView() = default;
    // Rows move one place down (up); the row pushed out goes after this.
    virtual void Shifted(bool down) = 0;
    virtual void Stored(int slot, const ShowListRow& row) = 0;
};

// The columns of the list from the six entries of a search-window layout
// and the card's layout unit: each column's left edge (and the last one's
// right edge), its heading's place and width, and the list's width
// (without its scroll bar).
struct ShowListColumns {
    int edges[7] = {};
    int headingX[6] = {}, headingWidth[6] = {};
    int listWidth = 0;
};
ShowListColumns ShowListLayoutColumns(const cvndb::SearchSlot (&entries)[6], int unit);

class ShowListRows {
public:
    // How a fill ended.
    enum Fill { kNothing, kFilled, kStopped, kPick };

    ShowListRows(HDB db, CardRecordBuffer& card, int count, SearchEnv* env, ShowListView* view = nullptr);

    int count() const { return static_cast<int>(rows_.size()); }
    const ShowListRow* At(int slot) const;
    const ShowListRow* ById(uint32_t id) const;
    ShowListRow* ById(uint32_t id);
    int selected() const { return selected_; }

    // Fills the rows from the search: around the card's current record
    // (start at current) or from the search's first record; in the
    // sort-field mode the start row is a third down. Between rows between()
    // says 0 go on, 1 stop, 2 pick the selected row.
    Fill FillRows(bool startAtCurrent, const std::function<int()>& between);
    // One record in at the top (bottom): false when the search ends there.
    bool LineUp();
    bool LineDown();
    // A page from the selected row: the new selection.
    int PageUp(int selected);
    int PageDown(int selected);
    // Puts the card on the row's snapshot (and its place in the search);
    // false for an empty row.
    bool Take(int slot);
    // Takes the row's snapshot again from the card.
    void Retake(int slot);
    // Every snapshot emptied; the rows stay.
    void EmptyAll();

private:
    void Store(int slot);
    bool StepFrom(int slot, int direction);
    bool StoredOk(int slot) const;

    HDB db_;
    CardRecordBuffer& card_;
    SearchEnv* env_;
    ShowListView* view_;
    std::vector<std::unique_ptr<ShowListRow>> rows_;
    uint32_t nextId_ = 1;
    int selected_ = -1;
};

}  // namespace contact
