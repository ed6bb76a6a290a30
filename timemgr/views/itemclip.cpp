// Appointments on the clipboard (itemclip.h).
#include "timemgr/views/itemclip.h"

#include <cstdio>
#include <cstring>

#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "timemgr/views/itemrecords.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/weeklist.h"

namespace timemgr {

namespace {

constexpr size_t kNotesBuffer = 30000;
constexpr size_t kPadding = 32;

std::string DateText(uint32_t day) {
    char out[CVN_TEXT_MAX] = "";
    return STRDATE(static_cast<int32_t>(day), out, 1);
}

std::string TimeText(int16_t minutes) {
    char out[CVN_TEXT_MAX] = "";
    return STRTIME(minutes, out);
}

}  // namespace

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
    if (!format) return;
    HGLOBAL h = BlockOf(data, size);
    if (h && !SetClipboardData(format, h)) GlobalFree(h);
}

std::vector<uint8_t> Read(UINT format) {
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
    return std::string(chars, strnlen(chars, bytes.size()));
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
        LockedEntry e(entry);
        const PlannerEntryBlock* b = e.block();
        if (!b || !b->calendar || !READ_APP(b->calendar, item.record.data(), b->recordNumber)) return false;
        std::vector<char> text(kNotesBuffer, 0);
        if (codec::get<AppRecord::TextPos>(item.record.data()) && !READ_APPNOTES(b->calendar, item.record.data(), text.data()))
            return false;
        text.back() = 0;
        item.text = text.data();
        item.list = ItemMembers(b->calendar, item.record);
    }
    return ClipPut(owner, Planner().appointFormat, AppClipWrite({item}), AppItemText(item), CsvText(item));
}

bool ClipPut(HWND owner, UINT format, const std::vector<uint8_t>& block, const std::string& text,
             const std::string& csv) {
    if (block.empty() || !OpenClipboard(owner)) return false;
    EmptyClipboard();
    Put(format, block.data(), block.size());
    Put(CF_TEXT, text.c_str(), text.size() + 1);
    Put(Planner().textFormat, csv.c_str(), csv.size() + 1);
    CloseClipboard();
    return true;
}

ClipContents AppReadClipboard(HWND owner) { return ClipReadItems(owner, {Planner().appointFormat}); }

ClipContents ClipReadItems(HWND owner, std::initializer_list<UINT> formats) {
    ClipContents c;
    if (!OpenClipboard(owner)) return c;
    for (UINT format : formats) {
        if (c.any || !format || !IsClipboardFormatAvailable(format)) continue;
        const std::vector<uint8_t> bytes = Read(format);
        // A block may come padded to its allocation's granule: a few
        // bytes behind the last item are let go, nothing else.
        for (size_t n = bytes.size(); n > 0 && n + kPadding >= bytes.size() && !c.any; --n) {
            c.appointments.clear();
            const ClipError e = AppClipRead(bytes.data(), n, &c.appointments);
            c.any = e == ClipError::kNone;
            if (e != ClipError::kNone && e != ClipError::kTrailing) break;
        }
        if (c.any) c.format = format;
    }
    if (!c.any) {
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
