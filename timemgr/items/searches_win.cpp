// The searches through their dialogs (searches_win.h).
#include "timemgr/items/searches_win.h"

#include <string>

#include "common/textload.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "timemgr/items/askdlg_win.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/status_win.h"

namespace timemgr {

namespace {

constexpr UINT kToBeforeFrom = 2228;
constexpr UINT kCaption = 2316;
constexpr UINT kNoFreeTime = 2317;
constexpr DWORD kHelpNoFreeTime = 17;
constexpr UINT kNoMatch = 2320;

void Tell(HWND owner, DWORD help, UINT text) {
    const std::string caption = TextLoad(kCaption);
    // The text goes through "%s" so that a percent sign in it is not taken for a format. With help
    // 0 the help style is left out.
    _MESSAGEBOXHELP(owner, Items().helpStack, help, CVNMB_STYLE(0x0001 | 0x0800, help ? 0x0002 : 0), caption.c_str(),
                    "%s", TextLoad(text));
}
constexpr UINT kStatusText = 201;  // the command's own line: "Search for free time"

}  // namespace

bool AppFindFreeTimeDialog(HWND owner, HAPPDB calendar, const PrefRecord& prefs, int view_kind, const char* user,
                           uint32_t current_date, FreeTimeTaken* taken) {
    FreeTimeRequest r;
    r.from = current_date;
    r.to = current_date + 7;
    // The length offered first is the day view's interval, or 30 minutes when the setting is not
    // positive.
    r.minutes = static_cast<uint16_t>(prefs.DayInterval > 0 ? prefs.DayInterval : 30);
    r.workingWeekOnly = r.workingHoursOnly = 1;
    if (!FindFreeDialog(owner, &r)) return false;
    // A last date of 0 means no end and is let through; it would otherwise count as lying before
    // the first.
    if (r.to && r.to < r.from) {
        FrameReportError(kToBeforeFrom);
        return false;
    }
    FreeTimeSearch search(calendar, prefs, AppBusyFilterOf(prefs, view_kind), {user}, r);
    // A search without an end runs under a status window; its scale shows
    // the years gone through.
    ItemStatusWindow status(r.to ? nullptr : owner, kStatusText);
    // Day 730 after the start shows 730 / 365 = 2. After 100 the scale begins again at 0, so it
    // stays within 0 to 100 however long the search runs.
    auto keep_on = [&status, &r](uint32_t day) { return status.KeepOn(static_cast<int>((day - r.from) / 365 % 101)); };
    bool offered = false;
    FreeSlot slot;
    // A length of 0 minutes starts no search and leads to the message below. With a last date an
    // empty function is passed, so no status is asked for.
    while (r.minutes && search.Next(&slot, r.to ? std::function<bool(uint32_t)>() : keep_on)) {
        offered = true;
        switch (FoundFreeDialog(owner, {slot.day, static_cast<int16_t>(slot.minute), r.minutes})) {
        case kFoundSet:
            taken->slot = slot;
            taken->minutes = r.minutes;
            return true;
        case kFoundFindNext:
            // The search goes on where the refused slot ends: 540 with 30 minutes continues at 570
            // on the same day.
            search.ContinueAt(slot.minute + r.minutes);
            break;
        case kFoundNextDay:
            search.NextDay();
            break;
        default:
            return false;
        }
    }
    // The message is for a search that found nothing at all; after an offered slot or a cancelled
    // search the user already knows how it ended.
    if (!offered && !status.Cancelled()) Tell(owner, kHelpNoFreeTime, kNoFreeTime);
    return false;
}

int AppSearchDescriptionDialog(HWND owner, HAPPDB calendar, const PrefRecord& prefs, int view_kind, const char* user,
                               uint32_t current_date, FoundItem* found) {
    SearchDescBlock b;
    b.from = b.to = current_date;
    // The three answers differ for the caller: 0 when the dialog was left, 1 with found filled, -1
    // when nothing matched and the user has been told.
    if (!SearchDescDialog(owner, &b)) return 0;
    if (AppSearchDescription(calendar, prefs, view_kind, user, b.from, b.to, b.text.c_str(), found)) return 1;
    Tell(owner, 0, kNoMatch);
    return -1;
}

}  // namespace timemgr
