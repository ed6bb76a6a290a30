// The search list's rows over the card's search.
#include "contact/records/logic/showlist.h"

#include <utility>

namespace contact {

// Lays out the search list's columns and keeps its rows as copies of the card, which does the
// searching. Store copies the card into a slot and tells the view; Take copies a slot back, and
// StepFrom uses that to move the search on from an edge row. FillRows works outward from a start
// slot, while LineUp, LineDown and the paging calls shift the rows. The card is shared state:
// filling and scrolling leave it on the last record reached, not on the selected row.
ShowListColumns ShowListLayoutColumns(const cvndb::SearchSlot (&entries)[6], int unit) {
    ShowListColumns c;
    const int u = unit < 1 ? 1 : unit, room = 78 * u;
    int x = 20;
    for (int i = 0; i < 6; ++i) {
        c.edges[i] = x;
        int w = entries[i].length;
        // A skipped entry still has its edge, so its column has zero width and the next one starts
        // at the same x.
        if (entries[i].field < 0 || w <= 0) continue;
        // With unit 8 the room is 624. A length of 30 gives heading x 28 and width 240, ending at
        // 268; a following length of 60 starts at 276 and is cut to 43, ending at 620.
        if (x + u <= room) x += u;
        while (w > 0 && x + w * u > room) --w;
        c.headingX[i] = x;
        c.headingWidth[i] = w * u;
        x += w * u;
    }
    c.edges[6] = x;
    c.listWidth = x > room ? x : room;
    return c;
}

// At least one slot exists, so front() and back() are valid when scrolling; each pointer is null
// until Store fills it.
ShowListRows::ShowListRows(HDB db, CardRecordBuffer& card, int count, SearchEnv* env, ShowListView* view)
    : db_(db), card_(card), env_(env), view_(view), rows_(static_cast<size_t>(count < 1 ? 1 : count)) {}

const ShowListRow* ShowListRows::At(int slot) const {
    return slot >= 0 && slot < count() ? rows_[static_cast<size_t>(slot)].get() : nullptr;
}

const ShowListRow* ShowListRows::ById(uint32_t id) const {
    for (const auto& r : rows_)
        if (r && r->id == id) return r.get();
    return nullptr;
}

ShowListRow* ShowListRows::ById(uint32_t id) {
    for (auto& r : rows_)
        if (r && r->id == id) return r.get();
    return nullptr;
}

bool ShowListRows::StoredOk(int slot) const {
    const ShowListRow* r = At(slot);
    return r && r->recordAddress;
}

void ShowListRows::Store(int slot) {
    auto& r = rows_[static_cast<size_t>(slot)];
    if (!r) {
        r = std::make_unique<ShowListRow>();
        r->id = nextId_++;
    }
    COPY_RECORDBUFFER(&r->record, &card_.record);
    COPY_CONTACTBUFFER(&r->contact, &card_.contact);
    // Without an environment, a user tag or a record address the lookup is skipped and the row
    // counts as untagged.
    r->userTagged = env_ && !env_->userTag.empty() && card_.recordAddress &&
                    FIND_RECORDKEYWORD(db_, static_cast<uint32_t>(card_.recordAddress), env_->userTag.c_str());
    r->recordAddress = card_.recordAddress;
    r->contactAddress = card_.contactAddress;
    r->keywordId = card_.keywordId;
    r->nextRecord = card_.nextRecord;
    r->nextContact = card_.nextContact;
    r->nextKeyword = card_.nextKeyword;
    r->prevRecord = card_.prevRecord;
    r->prevContact = card_.prevContact;
    r->prevKeyword = card_.prevKeyword;
    if (view_) view_->Stored(slot, *r);
}

bool ShowListRows::Take(int slot) {
    if (!StoredOk(slot)) return false;
    const ShowListRow& r = *rows_[static_cast<size_t>(slot)];
    COPY_RECORDBUFFER(&card_.record, &r.record);
    COPY_CONTACTBUFFER(&card_.contact, &r.contact);
    card_.recordAddress = r.recordAddress;
    card_.contactAddress = r.contactAddress;
    card_.keywordId = r.keywordId;
    card_.nextRecord = r.nextRecord;
    card_.nextContact = r.nextContact;
    card_.nextKeyword = r.nextKeyword;
    card_.prevRecord = r.prevRecord;
    card_.prevContact = r.prevContact;
    card_.prevKeyword = r.prevKeyword;
    return true;
}

// Copies whatever the card holds now, so the card must already be on this row's record; an empty
// slot stays empty.
void ShowListRows::Retake(int slot) {
    if (StoredOk(slot)) Store(slot);
}

void ShowListRows::EmptyAll() {
    for (auto& r : rows_) {
        if (!r) continue;
        const uint32_t id = r->id;
        *r = ShowListRow{};
        // The id survives, so ById still finds the row; its zero record address is what makes
        // StoredOk treat it as empty.
        r->id = id;
        CLEAR_RECORDBUFFER(&r->record);
        CLEAR_CONTACTBUFFER(&r->contact);
    }
}

// The card on the row's record, its place in the search taken again, then
// one step.
bool ShowListRows::StepFrom(int slot, int direction) {
    if (!Take(slot)) return false;
    const ShowListRow& r = *rows_[static_cast<size_t>(slot)];
    if (!SearchGotoRecord(db_, card_, static_cast<uint32_t>(r.recordAddress), static_cast<uint32_t>(r.contactAddress),
                          env_))
        return false;
    return SearchStep(db_, card_, direction, env_) != 0;
}

ShowListRows::Fill ShowListRows::FillRows(bool startAtCurrent, const std::function<int()>& between) {
    const int n = count();
    // With 12 rows the sort-field mode starts at slot 4, leaving four slots above for earlier
    // records.
    const int k = SearchModeOf(card_) == kSearchSortField ? n / 3 : 0;
    bool placed;
    if (startAtCurrent) {
        placed = SearchGotoRecord(db_, card_, static_cast<uint32_t>(card_.recordAddress),
                                  static_cast<uint32_t>(card_.contactAddress), env_) != 0;
    } else {
        // A value beyond the last entry shows the last records.
        placed = SearchFirst(db_, card_, env_) || (!(env_ && env_->stopKey) && SearchStep(db_, card_, 0, env_));
    }
    if (!placed) return env_ && env_->stopKey ? kStopped : kNothing;
    Store(k);
    selected_ = k;
    auto stop = [&]() -> int {
        if (env_ && env_->stopKey) return env_->stopKey == 2 ? 2 : 1;  // 2: Enter
        return between ? between() : 0;
    };
    int halt = 0;
    for (int slot = k + 1; slot < n && !halt; ++slot) {
        if (!SearchStep(db_, card_, 1, env_)) {
            // A step can fail because of a key press as well as at the search's end, so the stop
            // state is read before leaving.
            halt = stop();
            break;
        }
        Store(slot);
        halt = stop();
    }
    // The downward pass left the card near the bottom, so it returns to the start row before the
    // slots above are filled backwards.
    if (!halt && k > 0 && Take(k)) {
        const ShowListRow& r = *rows_[static_cast<size_t>(k)];
        SearchGotoRecord(db_, card_, static_cast<uint32_t>(r.recordAddress), static_cast<uint32_t>(r.contactAddress),
                         env_);
        for (int slot = k - 1; slot >= 0 && !halt; --slot) {
            if (!SearchStep(db_, card_, 0, env_)) {
                halt = stop();
                break;
            }
            Store(slot);
            halt = stop();
        }
    }
    return halt == 2 ? kPick : halt == 1 ? kStopped : kFilled;
}

bool ShowListRows::LineUp() {
    // Steps before anything moves, so a failed step leaves the rows and the view as they are.
    if (!StepFrom(0, 0)) return false;
    if (view_) view_->Shifted(true);
    std::unique_ptr<ShowListRow> dropped = std::move(rows_.back());
    for (size_t i = rows_.size() - 1; i > 0; --i) rows_[i] = std::move(rows_[i - 1]);
    rows_[0] = std::move(dropped);  // its block is reused for the new row
    // A new id keeps the reused block from passing for the row that was dropped.
    if (rows_[0]) rows_[0]->id = nextId_++;
    Store(0);
    return true;
}

bool ShowListRows::LineDown() {
    const int last = count() - 1;
    // An empty last slot also ends here, so a list that is not full does not scroll down.
    if (!StepFrom(last, 1)) return false;
    if (view_) view_->Shifted(false);
    std::unique_ptr<ShowListRow> dropped = std::move(rows_.front());
    for (size_t i = 0; i + 1 < rows_.size(); ++i) rows_[i] = std::move(rows_[i + 1]);
    rows_.back() = std::move(dropped);
    if (rows_.back()) rows_.back()->id = nextId_++;
    Store(last);
    return true;
}

int ShowListRows::PageUp(int selected) {
    int left = count() - 1;
    while (left > 0 && LineUp()) --left;
    // Lines that could not scroll move the selection instead: with 10 rows and slot 5 selected, 4
    // scrolled lines leave 5, giving slot 0, while a full 9 keep slot 5.
    const int s = selected - left;
    return s < 0 ? 0 : s;
}

int ShowListRows::PageDown(int selected) {
    int left = count() - 1;
    while (left > 0 && LineDown()) --left;
    const int s = selected + left;
    return s > count() - 1 ? count() - 1 : s;
}

}  // namespace contact
