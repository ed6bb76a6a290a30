// Appointment types and national holidays (types_win.h).
#include "timemgr/items/types_win.h"

#include <array>
#include <cstdio>

#include "common/bytecodec.h"
#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/editfields_win.h"
#include "timemgr/items/holidays.h"
#include "timemgr/items/logic/editrules.h"
#include "timemgr/items/typelist_win.h"
#include "timemgr/settings/macroevents.h"

namespace timemgr {

namespace {

using cvnappdb::AppTypeRecord;
using TypeBytes = std::array<uint8_t, AppTypeRecord::kSize>;

// Runs four modal dialogs: the list of appointment types and its editor, and the list of holidays
// and its day editor. The type editor changes a copy of the record, which EditAndStore writes to
// the calendar only after OK; the day editor writes the holidays file itself before it closes. The
// lists map rows straight to types or days, so the row order must stay as filled. State that a
// dialog needs between messages hangs on its window as properties, set at WM_INITDIALOG and
// removed on closing. The launchers announce the macro events after the dialogs have ended.
constexpr DWORD kHelpTypes = 3, kHelpEditType = 4, kHelpHolidays = 5, kHelpEditHoliday = 6;
constexpr int kTypesList = 160, kEditButton = 161;
constexpr int kDescription = 153, kSample = 174, kIcons = 175, kDaily = 170, kMonthly = 172, kYearly = 173;
constexpr int kDayList = 180, kMonthBox = 181, kDayTitle = 182;
// The input limit of the edit fields; the buffers that read them add one for the terminator, 40
// bytes in all.
constexpr size_t kTypedMax = 39;
constexpr UINT kSwatchSetColour = WM_USER + 1;
constexpr UINT kHolidayNotWritten = 2963;
constexpr char kTypeProp[] = "AppType";
constexpr char kMonthProp[] = "Month", kDayProp[] = "Day";

// Closes a dialog and takes back the help context that its WM_INITDIALOG pushed. Closing with a
// bare EndDialog would leave the help stack one entry too deep.
void End(HWND dialog, int result) {
    PopHelp();
    EndDialog(dialog, result);
}

// Switches packs two values: the planner bits in the low byte and the icon number above it. 0x0305
// gives planner bits 5 here and icon 3 in IconOf.
uint8_t Planners(const TypeBytes& t) { return static_cast<uint8_t>(codec::get<AppTypeRecord::Switches>(t.data()) & 0xFF); }
int IconOf(const TypeBytes& t) { return codec::get<AppTypeRecord::Switches>(t.data()) >> 8; }

// ------------------------------------------------------------ type editor

void EditTypeOnInit(HWND dialog, TypeBytes* t) {
    CENTRECHILDWINDOW(dialog);
    PushHelp(kHelpEditType);
    // Points at the local copy in EditAndStore, which outlives the dialog because DialogBoxParamA
    // returns only after it has closed.
    SetPropA(dialog, kTypeProp, t);
    HWND icons = GetDlgItem(dialog, kIcons);
    // The icon number is passed where a string would go and comes back as itemData in
    // IconListDraw. Row and icon number are therefore equal, which the selection below and
    // EditTypeOnOk rely on.
    for (int i = 0; i < kTypeIconCount; ++i) SendMessageA(icons, LB_ADDSTRING, 0, i);
    SendDlgItemMessageA(dialog, kDescription, EM_LIMITTEXT, kTypedMax, 0);
    SetDlgItemTextA(dialog, kDescription, codec::get_text<AppTypeRecord::Description>(t->data()).c_str());
    const uint8_t bits = Planners(*t);
    CheckDlgButton(dialog, kDaily, ShowsInDaily(bits) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kMonthly, bits & kPlannerMonthly ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kYearly, bits & kPlannerYearly ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageA(dialog, kSample, kSwatchSetColour, 0, static_cast<LPARAM>(codec::get<AppTypeRecord::Colour>(t->data())));
    const int icon = IconOf(*t);
    // An icon number of 36 or more has no row, so row 0, no icon, is selected instead.
    SendMessageA(icons, LB_SETCURSEL, static_cast<WPARAM>(icon < kTypeIconCount ? icon : 0), 0);
}

// Changes only the description and the switches in the caller's copy; the rest of the record, its
// colour included, stays as it was read. Nothing reaches the calendar from here.
void EditTypeOnOk(HWND dialog, TypeBytes* t) {
    char text[kTypedMax + 1] = "";
    GetDlgItemTextA(dialog, kDescription, text, sizeof text);
    codec::put_text<AppTypeRecord::Description>(t->data(), text);
    const uint8_t bits = PlannerBits(IsDlgButtonChecked(dialog, kDaily) == BST_CHECKED,
                                     IsDlgButtonChecked(dialog, kMonthly) == BST_CHECKED,
                                     IsDlgButtonChecked(dialog, kYearly) == BST_CHECKED);
    LRESULT icon = SendDlgItemMessageA(dialog, kIcons, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL answers -1 without a selection, and shifting that would set all the icon bits.
    if (icon < 0) icon = 0;
    // The reverse of Planners and IconOf: bits 5 and icon 3 give 5 | 768 = 773, or 0x0305.
    codec::put<AppTypeRecord::Switches>(t->data(), static_cast<uint32_t>(bits | (icon << 8)));
}

// Runs the editor on a copy; true with the edited type stored.
bool EditAndStore(HWND owner, HAPPDB calendar, int type, TypeBytes* out) {
    TypeBytes t{};
    if (!GET_APPTYPE(calendar, type, t.data())) return false;
    // EDITTYPE ends with 1 on OK and 0 on Cancel, and a dialog that could not be created gives -1
    // or 0, so only 1 may lead to the store.
    if (DialogBoxParamA(ItemsInstance(), "EDITTYPE", owner, EDITTYPE, reinterpret_cast<LPARAM>(&t)) != 1) return false;
    // The caller's record is filled only after this succeeds, so on false it is left untouched.
    if (!PUT_APPTYPE(calendar, type, t.data())) return false;
    *out = t;
    return true;
}

// ------------------------------------------------------------ types list

void TypesOnEdit(HWND dialog) {
    HWND list = GetDlgItem(dialog, kTypesList);
    // The row is the type number, since SHOWAPPTYPES adds 0 to 15 in that order.
    const LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    HAPPDB calendar = EditorCalendar(dialog);
    TypeBytes t{};
    // Repainting is enough: TypeListDraw reads the record from the calendar again, and the rows
    // hold nothing but their numbers.
    if (EditAndStore(dialog, calendar, static_cast<int>(sel), &t)) InvalidateRect(list, nullptr, TRUE);
}

// -------------------------------------------------------------- holidays

void FillDayList(HWND dialog, int month) {
    HWND list = GetDlgItem(dialog, kDayList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const std::string path = AnniPath();
    // Days without a record get a line too. That keeps row + 1 equal to the day, as HolidaysOnEdit
    // assumes.
    for (int d = 1; d <= HolidayListDays(month); ++d) {
        AnniRecord r;
        const size_t n = AnniReadDay(path, d, month, &r);
        const std::string text = n ? codec::get_text<AnniDayRecord::Text>(r.data()) : std::string();
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(HolidayListLine(d, text).c_str()));
    }
}

int ShownMonth(HWND dialog) {
    const LRESULT sel = SendDlgItemMessageA(dialog, kMonthBox, CB_GETCURSEL, 0, 0);
    // Months count from 1 here and in the file calls, while the box's rows count from 0; without a
    // selection January is taken.
    return sel < 0 ? 1 : static_cast<int>(sel) + 1;
}

void HolidaysOnInit(HWND dialog) {
    CENTRECHILDWINDOW(dialog);
    PushHelp(kHelpHolidays);
    HWND months = GetDlgItem(dialog, kMonthBox);
    for (int m = 0; m < 12; ++m) {
        char name[CVN_NAME_MAX] = "";
        // MONTHNAME counts from 0, unlike the month numbers passed around in these dialogs.
        MONTHNAME(m, name);
        SendMessageA(months, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    // Selecting by message raises no CBN_SELCHANGE, so the day list has to be filled explicitly
    // for January.
    SendMessageA(months, CB_SETCURSEL, 0, 0);
    FillDayList(dialog, 1);
}

void HolidaysOnEdit(HWND dialog) {
    const LRESULT sel = SendDlgItemMessageA(dialog, kDayList, LB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    const int month = ShownMonth(dialog), day = static_cast<int>(sel) + 1;
    // Month goes in the low word and day in the high word, and EDITANNI unpacks them the same way:
    // 25 December travels as 12 and 25.
    if (DialogBoxParamA(ItemsInstance(), "EDITANNIVERSARY", dialog, EDITANNI, MAKELPARAM(month, day)) == 1) {
        FillDayList(dialog, month);
        // Refilling the list dropped the selection; this puts it back on the edited day.
        SendDlgItemMessageA(dialog, kDayList, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    }
}

void HolidayOnInit(HWND dialog, int month, int day) {
    CENTRECHILDWINDOW(dialog);
    PushHelp(kHelpEditHoliday);
    // The numbers themselves are stored as property values, not pointers, so nothing has to be
    // freed. HolidayOnOk reads them back when the text is saved.
    SetPropA(dialog, kMonthProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(month)));
    SetPropA(dialog, kDayProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(day)));
    AnniRecord r;
    const size_t n = AnniReadDay(AnniPath(), day, month, &r);
    char name[CVN_NAME_MAX] = "";
    MONTHNAME(month - 1, name);
    char title[64];
    std::snprintf(title, sizeof title, "%d %s", day, name);
    SetDlgItemTextA(dialog, kDayTitle, title);
    SendDlgItemMessageA(dialog, kDescription, EM_LIMITTEXT, kTypedMax, 0);
    // A read of 0 bytes means the day has no record, so the field starts empty and the buffer is
    // not looked at.
    SetDlgItemTextA(dialog, kDescription, n ? codec::get_text<AnniDayRecord::Text>(r.data()).c_str() : "");
}

// Stores the typed text; false (with the error said) when the file could
// not be written.
bool HolidayOnOk(HWND dialog) {
    const int month = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(dialog, kMonthProp)));
    const int day = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(dialog, kDayProp)));
    const std::string path = AnniPath();
    AnniRecord r;
    // Reads the day's present record first, so that the edit replaces only the fields set below.
    AnniReadDay(path, day, month, &r);
    // Day and month are stored counting from 0, though the calls take them from 1: 25 December is
    // written as 24 and 11.
    codec::put<AnniDayRecord::Day>(r.data(), static_cast<uint32_t>(day - 1));
    codec::put<AnniDayRecord::Month>(r.data(), static_cast<uint32_t>(month - 1));
    char text[kTypedMax + 1] = "";
    GetDlgItemTextA(dialog, kDescription, text, sizeof text);
    codec::put_text<AnniDayRecord::Text>(r.data(), text);
    // Starts as false, so the error is reported unless AnniWriteDay confirms the write.
    bool written = false;
    AnniWriteDay(path, day, month, r, &written);
    if (!written) FrameReportError(kHolidayNotWritten, path.c_str());
    return written;
}

}  // namespace

// Looks at the settings on every call, so the dialogs follow a changed path without being told.
std::string AnniPath() { return AnniPathOf(Items().prefs ? Items().prefs->AnniversaryPath : nullptr); }

extern "C" INT_PTR CALLBACK EDITTYPE(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: EditTypeOnInit(dialog, reinterpret_cast<TypeBytes*>(lParam)); return TRUE;
    case WM_MEASUREITEM:
        // Windows sends this message for a fixed-height owner-drawn list before WM_INITDIALOG, so
        // the answer must not depend on the dialog's properties.
        if (reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID != static_cast<UINT>(kIcons)) return FALSE;
        IconListMeasure(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DRAWITEM:
        if (reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlID != static_cast<UINT>(kIcons)) return FALSE;
        IconListDraw(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // The record is updated before the property goes and the dialog ends, because
            // EditAndStore stores the copy as soon as DialogBoxParamA returns 1.
            if (auto* t = static_cast<TypeBytes*>(GetPropA(dialog, kTypeProp))) EditTypeOnOk(dialog, t);
            RemovePropA(dialog, kTypeProp);
            End(dialog, 1);
            return TRUE;
        case IDCANCEL:
            RemovePropA(dialog, kTypeProp);
            End(dialog, 0);
            return TRUE;
        case kEdHelp: ShowHelp(kHelpEditType); return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

extern "C" INT_PTR CALLBACK SHOWAPPTYPES(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        CENTRECHILDWINDOW(dialog);
        PushHelp(kHelpTypes);
        SetPropA(dialog, kCalendarProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(lParam)));
        HWND list = GetDlgItem(dialog, kTypesList);
        // Adds the bare type numbers; TypeListDraw gets them as itemData and fetches the record
        // for each row it paints.
        for (int n = 0; n < kAppTypes; ++n) SendMessageA(list, LB_ADDSTRING, 0, n);
        SendMessageA(list, LB_SETCURSEL, 0, 0);
        SetFocus(list);
        // FALSE keeps the focus just set on the list; TRUE would let the dialog manager move it to
        // the first control.
        return FALSE;
    }
    case WM_MEASUREITEM:
        if (reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID != static_cast<UINT>(kTypesList)) return FALSE;
        TypeListMeasure(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DRAWITEM:
        if (reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlID != static_cast<UINT>(kTypesList)) return FALSE;
        TypeListDraw(EditorCalendar(dialog), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kTypesList:
            // A double click does the same as the edit button; the list's other notifications are
            // accepted without action.
            if (HIWORD(wParam) == LBN_DBLCLK) TypesOnEdit(dialog);
            return TRUE;
        case kEditButton: TypesOnEdit(dialog); return TRUE;
        case IDOK:
        case IDCANCEL:
            RemovePropA(dialog, kCalendarProp);
            End(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
            return TRUE;
        case kEdHelp: ShowHelp(kHelpTypes); return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

extern "C" INT_PTR CALLBACK ANNIVERSARIES(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: HolidaysOnInit(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kMonthBox:
            if (HIWORD(wParam) == CBN_SELCHANGE) FillDayList(dialog, ShownMonth(dialog));
            return TRUE;
        case kDayList:
            if (HIWORD(wParam) == LBN_DBLCLK) HolidaysOnEdit(dialog);
            return TRUE;
        case kEditButton: HolidaysOnEdit(dialog); return TRUE;
        case IDOK:
        // OK and Cancel are alike here, since the day editor has already written its changes to
        // the file.
        case IDCANCEL: End(dialog, 1); return TRUE;
        case kEdHelp: ShowHelp(kHelpHolidays); return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

extern "C" INT_PTR CALLBACK EDITANNI(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: HolidayOnInit(dialog, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // A text that could not be stored keeps the dialog open.
            if (!HolidayOnOk(dialog)) return TRUE;
            // Reached only after a successful write; HolidayOnOk still needs both properties when
            // the user tries again.
            RemovePropA(dialog, kMonthProp);
            RemovePropA(dialog, kDayProp);
            End(dialog, 1);
            return TRUE;
        case IDCANCEL:
            RemovePropA(dialog, kMonthProp);
            RemovePropA(dialog, kDayProp);
            End(dialog, 0);
            return TRUE;
        case kEdHelp: ShowHelp(kHelpEditHoliday); return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

void AppTypesDialog(HWND owner, HAPPDB calendar) {
    if (!calendar) return;
    DialogBoxParamA(ItemsInstance(), "APPTYPES", owner, SHOWAPPTYPES, static_cast<LPARAM>(calendar));
    // Sent however the dialog was closed, after any edits made in it are stored.
    MacroAnnounceEvent(1119);
}

void AppEditTypeDialog(HWND owner, HAPPDB calendar, int type) {
    if (!calendar) return;
    if (type < 0 || type >= kAppTypes) {
        // A number such as 16 or -1 opens the whole list, so event 1119 is announced in place of
        // 1120.
        AppTypesDialog(owner, calendar);
        return;
    }
    TypeBytes t{};
    // Cancel, a failed read and a failed store all end here without an event, so 1120 always
    // reports a stored type.
    if (!EditAndStore(owner, calendar, type, &t)) return;
    MacroAnnounceEvent(1120, "iis",
                       {talk::EventValue::Number(type), talk::EventValue::Number(IconOf(t)),
                        talk::EventValue::Text(codec::get_text<AppTypeRecord::Description>(t.data()))});
}

void AnniHolidaysDialog(HWND owner) {
    DialogBoxParamA(ItemsInstance(), "ANNIVERSARIES", owner, ANNIVERSARIES, 0);
    MacroAnnounceEvent(1121);
}

}  // namespace timemgr
