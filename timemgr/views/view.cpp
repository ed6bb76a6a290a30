// AppViewWClass and the view helpers (view.h).
#include "timemgr/views/view.h"

#include "platform/cvntools.h"
#include "timemgr/views/dayview.h"
#include "timemgr/views/freeview.h"
#include "timemgr/views/peopleview.h"
#include "timemgr/views/monthview.h"
#include "timemgr/views/draw.h"
#include "timemgr/views/logic/caption.h"
#include "timemgr/views/logic/viewdates.h"
#include "timemgr/views/logic/viewkinds.h"
#include "timemgr/views/plannerlist.h"
#include "timemgr/views/planner.h"
#include "timemgr/views/taskview.h"
#include "timemgr/views/yearview.h"

namespace timemgr {

namespace {

constexpr int kMoonSize = 8;
// A negative height asks GDI for the height of the characters alone; a positive one, like the
// fallback 8 in CalCreateViewFonts, is the height of the whole cell.
constexpr int kTitleFontHeight = -16;

// The returned function keeps the dc handle and measures in whatever font is selected when it
// runs, so select the font first and use it only while the dc is valid.
TextMeasure MeasureIn(HDC dc) {
    return [dc](const std::string& text) {
        SIZE s = {};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
        return static_cast<int>(s.cx);
    };
}

// The caller owns the font and must delete it. The fields not set here stay zero, which leaves
// width and the rest to the font mapper.
HFONT MakeFont(int height, int weight) {
    LOGFONTA lf = {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lstrcpynA(lf.lfFaceName, "Helv", LF_FACESIZE);
    return CreateFontIndirectA(&lf);
}

int KindOf(HWND view) {
    const CalendarWindowBlock* block = CalBlock(GetParent(view));
    return block ? block->viewKind : 0;
}

}  // namespace

extern "C" LRESULT CALLBACK APPVIEWWNDPROC(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The kind is read from the parent's block for each message, so after a change of viewKind the
    // very next message goes to another procedure.
    switch (KindOf(view)) {
    case kViewDaily:
    case kViewWeekly:
        return DayViewProc(view, msg, wParam, lParam);
    case kViewMonthly:
        return MonthViewProc(view, msg, wParam, lParam);
    case kViewYearly:
        return YearViewProc(view, msg, wParam, lParam);
    case kViewTaskList:
        return TaskViewProc(view, msg, wParam, lParam);
    case kViewFreeTime:
        return FreeViewProc(view, msg, wParam, lParam);
    case kViewPeople:
        return PeopleViewProc(view, msg, wParam, lParam);
    default:
        return DefWindowProcA(view, msg, wParam, lParam);
    }
}

void ViewDrawMoonPhase(HDC dc, int32_t day, int x, int y) {
    const int phase = LUNARPHASE(day);
    // Only 1 to 4 have a picture; the check also keeps phase - 1 within 0 to 3 for the moon array.
    if (phase < 1 || phase > 4) return;
    const PlannerBitmaps& b = Planner().bitmaps;
    // The mask must go first: SRCAND blackens the moon's shape and keeps the background elsewhere,
    // then SRCPAINT adds the picture into the black. In the reverse order the mask would wipe out
    // the picture.
    ViewDrawBitmap(dc, x, y, b.moonMask, kMoonSize, kMoonSize, SRCAND);
    ViewDrawBitmap(dc, x, y, b.moon[phase - 1], kMoonSize, kMoonSize, SRCPAINT);
}

std::string CalGetFileTitle(HAPPDB calendar) {
    char path[cvnappdb::kPathMax] = "";
    // A failed lookup gives the same empty title as no calendar.
    if (!calendar || !APPOINT_FNAME(calendar, path)) return {};
    return CalFileTitleOf(path);
}

void CalCreateViewFonts(const PrefRecord* prefs, CalendarWindowBlock* block) {
    // The old fonts go first so that their handles don't leak. A list that was given the old
    // viewFont needs ViewConfigureList again afterwards.
    CalDeleteViewFonts(block);
    block->viewFont = MakeFont(prefs ? ViewFontHeight(*prefs) : 8, 0);
    block->titleFont = MakeFont(kTitleFontHeight, FW_BOLD);
}

void CalDeleteViewFonts(CalendarWindowBlock* block) {
    if (block->viewFont) DeleteObject(block->viewFont);
    if (block->titleFont) DeleteObject(block->titleFont);
    // Clearing the handles makes a second call harmless, but a new block must start with both
    // null.
    block->viewFont = block->titleFont = nullptr;
}

// The measuring function as first argument picks the other overload, so this is no recursion.
int ViewDayNameFit(HDC dc, int width) { return ViewDayNameFit(MeasureIn(dc), width); }

std::string ViewFormatRangeTitle(HDC dc, int32_t first, int count, int width, int week_start, int show_week_numbers) {
    return ViewFormatRangeTitle(MeasureIn(dc), first, count, width, week_start, show_week_numbers);
}

void ViewConfigureList(HWND list, const PrefRecord* prefs, const CalendarWindowBlock* block) {
    if (!list || !prefs || !block) return;
    const PrefRecord& p = *prefs;
    // The first value goes into the low word and the second into the high word: 540 and 1020
    // become 0x03FC021C. A negative value keeps its 16 bits, so -1 arrives as 0xFFFF.
    auto pair = [](int16_t low, int16_t high) {
        return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high)));
    };
    auto send = [list](UINT msg, WPARAM w, LPARAM l) { SendMessageA(list, msg, w, l); };
    send(PLM_SETWORKHOURS, 0, pair(p.WorkDayStart, p.WorkDayEnd));
    send(PLM_SETWORKWEEK, 0, pair(p.WorkWeekStart, p.WorkWeekEnd));
    send(PLM_SETWEEKSTART, static_cast<WPARAM>(p.WeekStart), 0);
    send(PLM_SETWEEKNUMBERS, static_cast<WPARAM>(p.ShowWeekNumbers), 0);
    send(PLM_SETSIESTA, 0, pair(p.SiestaStart, p.SiestaEnd));
    send(PLM_SETCOLOUR1, 1, static_cast<LPARAM>(ViewBackgroundColour(p, 0)));
    send(PLM_SETCOLOUR2, 1, static_cast<LPARAM>(ViewBackgroundColour(p, 1)));
    send(PLM_SETLINECOLOUR, 1, static_cast<LPARAM>(ViewLineColour(p)));
    send(PLM_SETPASTCOLOUR, 1, static_cast<LPARAM>(ViewPaletteColour(p.TaskPastColour, "TaskPastColour")));
    send(PLM_SETCURRENTCOLOUR, 1, static_cast<LPARAM>(ViewPaletteColour(p.TaskCurrentColour, "TaskCurrentColour")));
    send(PLM_SETFUTURECOLOUR, 1, static_cast<LPARAM>(ViewPaletteColour(p.TaskFutureColour, "TaskFutureColour")));
    // The daily view has one column whatever the preferences say.
    send(PLM_SETDAYCOLUMNS, block->viewKind == kViewDaily ? 1 : static_cast<WPARAM>(ViewDayColumns(p)), 0);
    send(PLM_SETINTERVAL, static_cast<WPARAM>(block->viewKind == kViewFreeTime ? p.FreeInterval : p.DayInterval), 1);
    // The list only borrows the font; the block still owns it and deletes it in
    // CalDeleteViewFonts.
    send(WM_SETFONT, reinterpret_cast<WPARAM>(block->viewFont), 1);
}

void ViewNotifyItemsChanged(HWND view, WPARAM calendar) {
    // SendMessage returns only after the calendar window has handled the notice.
    SendMessageA(GetParent(view), PVM_ITEMSCHANGED, calendar, reinterpret_cast<LPARAM>(view));
}

}  // namespace timemgr
