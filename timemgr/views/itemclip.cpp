// Appointments on the clipboard (itemclip.h).
#include "timemgr/views/itemclip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/ranges.h"
#include "timemgr/items/status_win.h"
#include "timemgr/views/itemrecords.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

// Size of the scratch buffer a note is read into; ReadItem closes its last byte with a zero.
constexpr size_t kNotesBuffer = 30000;
// The greatest number of surplus bytes ClipReadItems will drop from the end of a block.
constexpr size_t kPadding = 32;
constexpr UINT kToBeforeFrom = 2228, kCopyingAppointments = 2345, kDamagedBlock = 2349;

std::string DateText(uint32_t day) {
    char out[CVN_TEXT_MAX] = "";
    return STRDATE(static_cast<int32_t>(day), out, 1);
}

std::string TimeText(int16_t minutes) {
    char out[CVN_TEXT_MAX] = "";
    return STRTIME(minutes, out);
}

}  // namespace

// Follows the user's order of day, month and year, with slashes and no leading zeros: 7 March 2024
// becomes 3/7/2024, 2024/3/7 or 7/3/2024. Any order other than the first two counts as day first.
std::string ClipNumericDate(uint32_t day) {
    int d = 0, m = 0, y = 0;
    DATEFROMJULIAN(static_cast<int32_t>(day), &d, &m, &y);
    CVNINTL intl;
    GETINTLSETTINGS(&intl);
    char out[32];
    if (intl.dateOrder == DATE_ORDER_MDY) std::snprintf(out, sizeof out, "%d/%d/%d", m, d, y);
    else if (intl.dateOrder == DATE_ORDER_YMD) std::snprintf(out, sizeof out, "%d/%d/%d", y, m, d);
    else std::snprintf(out, sizeof out, "%d/%d/%d", d, m, y);
    return out;
}

namespace {

// The "Csv" line: dates in the user's order, times, the quoted text.
std::string CsvText(const ClipItem& item) {
    const uint8_t* r = item.record.data();
    return ClipNumericDate(codec::get<AppRecord::Date>(r)) + "," + TimeText(codec::get_i16(r, AppRecord::Start::offset)) +
           "," + ClipNumericDate(codec::get<AppRecord::EndDate>(r)) + "," +
           TimeText(codec::get_i16(r, AppRecord::End::offset)) + "," + AppCsvQuoted(item.text) + "\r\n";
}

HGLOBAL BlockOf(const void* data, size_t size) {
    // The clipboard requires movable memory. The caller owns the block returned; on failure
    // nothing stays allocated and the result is null.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    void* p = h ? GlobalLock(h) : nullptr;
    if (!p) {
        if (h) GlobalFree(h);
        return nullptr;
    }
    std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

void Put(UINT format, const void* data, size_t size) {
    // Format 0 stands for one that could not be registered, so there is nothing to put.
    if (!format) return;
    HGLOBAL h = BlockOf(data, size);
    // Once SetClipboardData accepts the block it belongs to the system and must not be freed here;
    // a refused one is still ours.
    if (h && !SetClipboardData(format, h)) GlobalFree(h);
}

std::vector<uint8_t> Read(UINT format) {
    // Needs the clipboard open. The handle remains the clipboard's property, so the bytes are
    // copied out and the block is unlocked but not freed.
    HANDLE h = format ? GetClipboardData(format) : nullptr;
    const void* p = h ? GlobalLock(h) : nullptr;
    if (!p) return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(p);
    std::vector<uint8_t> out(bytes, bytes + GlobalSize(h));
    GlobalUnlock(h);
    return out;
}

std::string TextOf(const std::vector<uint8_t>& bytes) {
    const auto* chars = reinterpret_cast<const char*>(bytes.data());
    // Ends at the first zero or at the end of the block, so text without a terminator is not read
    // past its memory.
    return std::string(chars, strnlen(chars, bytes.size()));
}

bool GroupShown(const PrefRecord& p, int view_kind) {
    switch (view_kind) {
    case kViewWeekly:
        return p.WeekViewGroup != 0;
    case kViewMonthly:
        return p.MonthViewGroup != 0;
    case kViewYearly:
        return p.YearViewGroup != 0;
    default:
        return p.DayViewGroup != 0;
    }
}

// The record, its text and member list; false when the store cannot read it.
bool ReadItem(HAPPDB calendar, uint32_t number, std::vector<char>* text, ClipItem* item) {
    // The text buffer is the caller's and can serve many items; its first byte is cleared after
    // the record is read, so an item without notes does not inherit the text before it.
    if (!READ_APP(calendar, item->record.data(), number)) return false;
    (*text)[0] = 0;
    if (codec::get<AppRecord::TextPos>(item->record.data()) && !READ_APPNOTES(calendar, item->record.data(), text->data()))
        return false;
    // Guarantees an end for the string built next, however long the note was.
    text->back() = 0;
    item->text = text->data();
    item->list = ItemMembers(calendar, item->record);
    return true;
}

}  // namespace

std::string AppItemText(const ClipItem& item) {
    const uint8_t* r = item.record.data();
    return DateText(codec::get<AppRecord::Date>(r)) + " " + TimeText(codec::get_i16(r, AppRecord::Start::offset)) +
           " - " + DateText(codec::get<AppRecord::EndDate>(r)) + " " +
           TimeText(codec::get_i16(r, AppRecord::End::offset)) + "\r\n" + item.text;
}

bool AppCopyToClipboard(HWND owner, HGLOBAL entry) {
    ClipItem item;
    {
        // The block closes before the clipboard is touched: all that is needed has been copied
        // into item, and waiting for the clipboard does not keep the entry in use.
        LockedEntry e(entry);
        const PlannerEntryBlock* b = e.block();
        std::vector<char> text(kNotesBuffer, 0);
        if (!b || !b->calendar || !ReadItem(b->calendar, b->recordNumber, &text, &item)) return false;
    }
    return ClipPut(owner, Planner().appointFormat, AppClipWrite({item}), AppItemText(item), CsvText(item));
}

int AppCopyRange(const ItemContext& c, const DateRangeBlock& range) {
    // Both ends belong to the range, so equal dates copy one day.
    if (!c.calendar || !c.block || !c.prefs || range.from > range.to) return 0;
    const std::vector<RangeItem> found =
        AppCopyRangeItems(c.calendar, c.block->shownUser, static_cast<int32_t>(range.from),
                          static_cast<int32_t>(range.to), GroupShown(*c.prefs, c.block->viewKind));
    std::vector<ClipItem> items;
    std::string text, csv;
    {
        ItemStatusWindow status(c.view, kCopyingAppointments);
        // Counted in 64 bits, because the + 1 would overflow 32 bits for the widest range. From
        // 100 to 109 makes 10 days, and an item on day 105 shows 5 * 100 / 10 = 50 percent.
        const uint64_t days = uint64_t{range.to} - range.from + 1;
        std::vector<char> notes(kNotesBuffer, 0);
        for (const RangeItem& f : found) {
            // An item that began before the range counts as no progress; the subtraction must not
            // go below zero.
            const uint64_t done = f.date > range.from ? f.date - range.from : 0;
            // Cancel ends the gathering, but the items read so far are still put on the clipboard.
            if (!status.KeepOn(static_cast<int>(std::min<uint64_t>(done * 100 / days, 100)))) break;
            ClipItem item;
            if (!ReadItem(c.calendar, f.recordNumber, &notes, &item)) continue;
            text += AppItemText(item) + "\r\n";
            csv += CsvText(item);
            // Moved last, since both text forms above still read the item.
            items.push_back(std::move(item));
        }
        if (!status.Cancelled()) status.KeepOn(100);
    }
    // With nothing to offer the clipboard keeps what it had.
    if (items.empty()) return 0;
    HWND owner = Planner().frame ? Planner().frame : c.view;
    return ClipPut(owner, Planner().appointFormat, AppClipWrite(items), text, csv) ? static_cast<int>(items.size()) : 0;
}

int AppCopyRangeDialog(const ItemContext& c, int32_t from, int32_t to) {
    if (!c.calendar || !c.block) return 0;
    // Negative days become 0 before the cast, which would otherwise turn them into huge unsigned
    // dates.
    DateRangeBlock r{0, static_cast<uint32_t>(std::max(from, 0)), static_cast<uint32_t>(std::max(to, 0))};
    if (!AppRangeDialog(c.view, "COPYAPPOINTRANGE", &r)) return 0;
    // The dialog can change both dates, so their order is checked after it; AppCopyRange would
    // just return 0 without telling the user.
    if (r.to < r.from) {
        FrameReportError(kToBeforeFrom);
        return 0;
    }
    return AppCopyRange(c, r) > 0 ? 1 : 0;
}

namespace {

// Another program may hold the clipboard open for a moment: try again for
// up to half a second before giving up.
bool OpenClipboardPatiently(HWND owner) {
    // Twenty tries with 25 ms between them make the half second.
    for (int tries = 0; tries < 20; ++tries) {
        if (OpenClipboard(owner)) return true;
        Sleep(25);
    }
    return false;
}

}  // namespace

bool ClipPut(HWND owner, UINT format, const std::vector<uint8_t>& block, const std::string& text,
             const std::string& csv) {
    // Both refusals come before EmptyClipboard, so a failed copy does not destroy the former
    // contents.
    if (block.empty() || !OpenClipboardPatiently(owner)) return false;
    // Emptying also makes owner the clipboard's owner, which has to happen before data is set.
    EmptyClipboard();
    Put(format, block.data(), block.size());
    // The + 1 takes in the closing zero that readers of CF_TEXT rely on.
    Put(CF_TEXT, text.c_str(), text.size() + 1);
    Put(Planner().textFormat, csv.c_str(), csv.size() + 1);
    CloseClipboard();
    return true;
}

void ClipReportDamaged() { FrameReportError(kDamagedBlock); }

ClipContents AppReadClipboard(HWND owner) {
    // Appointments are tried before tasks, since the first format present decides.
    return ClipReadItems(owner, {Planner().appointFormat, Planner().taskFormat});
}

ClipContents ClipReadItems(HWND owner, std::initializer_list<UINT> formats) {
    ClipContents c;
    // A clipboard that stays busy gives an empty result, neither any nor damaged.
    if (!OpenClipboardPatiently(owner)) return c;
    for (UINT format : formats) {
        // The first format present settles the matter, because it sets either any or damaged and
        // the rest are then skipped.
        if (c.any || c.damaged || !format || !IsClipboardFormatAvailable(format)) continue;
        const std::vector<uint8_t> bytes = Read(format);
        // A block may come padded to its allocation's granule: a few
        // bytes behind the last item are let go, nothing else. A block of
        // no items is not one this program writes.
        for (size_t n = bytes.size(); n > 0 && n + kPadding >= bytes.size(); --n) {
            // Each round tries the block one byte shorter. With 100 bytes of items in a block of
            // 110, lengths 110 to 101 report kTrailing and 100 succeeds; any other error ends the
            // tries at once.
            std::vector<ClipItem> items;
            const ClipError e = AppClipRead(bytes.data(), n, &items);
            if (e == ClipError::kNone && !items.empty()) {
                c.appointments = std::move(items);
                c.any = true;
                c.format = format;
            }
            if (e != ClipError::kTrailing) break;
        }
        c.damaged = !c.any;
    }
    // Plain text is a fallback for when none of the given formats is there; a damaged block is
    // reported as such and not replaced by its text.
    if (!c.any && !c.damaged) {
        for (UINT format : {static_cast<UINT>(CF_TEXT), static_cast<UINT>(CF_OEMTEXT)}) {
            if (!IsClipboardFormatAvailable(format)) continue;
            c.text = TextOf(Read(format));
            c.any = true;
            break;
        }
    }
    CloseClipboard();
    return c;
}

}  // namespace timemgr
