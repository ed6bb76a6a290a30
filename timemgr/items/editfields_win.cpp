// The editors' shared fields (editfields_win.h).
#include "timemgr/items/editfields_win.h"

#include <vector>

#include "common/textload.h"
#include "controls/cvnctl_date.h"
#include "controls/cvnctl_time.h"
#include "platform/cvntools.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/logic/editrules.h"
#include "timemgr/items/typelist_win.h"

namespace timemgr {

namespace {

// Keeps start, length and end of an item in step while a dialog is edited. OnTimeNotice reads the
// controls, lets the rules of editrules.h work out the three times, stores them through TimeWords
// in the editor's block and writes the fields that follow from the change back to the dialog.
// Lengths are passed around in minutes; the unit on show lives in a window property and matters
// only where text is made or read.
constexpr UINT kUnitTexts = 2600;  // "minutes", "hours"
constexpr char kUnitShownProp[] = "LengthUnit";

// A missing property reads as 0, which is minutes.
int UnitShown(HWND dialog) { return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(dialog, kUnitShownProp))); }
void SetUnitShown(HWND dialog, int unit) {
    SetPropA(dialog, kUnitShownProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(unit)));
}

// The reported length may be larger than the text really is, so the string is cut at the first
// null after reading.
std::string WindowText(HWND w) {
    const int n = GetWindowTextLengthA(w);
    std::string s(static_cast<size_t>(n < 0 ? 0 : n) + 1, '\0');
    GetWindowTextA(w, s.data(), static_cast<int>(s.size()));
    s.resize(std::char_traits<char>::length(s.c_str()));
    return s;
}

void FillLengthList(HWND dialog, int unit) {
    HWND box = GetDlgItem(dialog, kEdLength);
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    // The entries go in the order of kLengthChoices because LengthNow turns a selected index
    // straight back into minutes; a sorted box would break that.
    for (int m : kLengthChoices) SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LengthText(m, unit).c_str()));
}

void ShowLength(HWND dialog, int length) {
    SetDlgItemTextA(dialog, kEdLength, LengthText(length, UnitShown(dialog)).c_str());
}

// The length as the box reads at this notice: a chosen list entry is not
// in the box's text yet.
int LengthNow(HWND dialog, int code) {
    HWND box = GetDlgItem(dialog, kEdLength);
    std::string text = WindowText(box);
    if (code == CBN_SELCHANGE) {
        const LRESULT sel = SendMessageA(box, CB_GETCURSEL, 0, 0);
        // With nothing selected, or an index outside the table, the text of the box decides
        // instead.
        if (sel >= 0 && static_cast<size_t>(sel) < kLengthChoices.size()) return kLengthChoices[static_cast<size_t>(sel)];
    }
    return LengthFromText(text, UnitShown(dialog));
}

void Apply(const ItemTimes& in, const TimeWords& t) {
    *t.start = static_cast<int16_t>(in.start);
    *t.length = static_cast<int16_t>(in.length);
    *t.end = static_cast<int16_t>(in.end);
}

}  // namespace

HINSTANCE ItemsInstance() { return Items().instance ? Items().instance : GetModuleHandleA(nullptr); }
void PushHelp(DWORD context) { PUSHHELPCONTEXT(Items().helpStack, context); }
void PopHelp() { POPHELPCONTEXT(Items().helpStack); }
void ShowHelp(DWORD context) { SHOWHELPCONTEXT(Items().helpStack, context); }

uint32_t GetDateField(HWND dialog, int id) {
    return static_cast<uint32_t>(SendDlgItemMessageA(dialog, id, DATE_GETDATE, 0, 0));
}
void SetDateField(HWND dialog, int id, uint32_t day) {
    SendDlgItemMessageA(dialog, id, DATE_SETDATE, 0, static_cast<LPARAM>(day));
}
int16_t GetTimeField(HWND dialog, int id) {
    return static_cast<int16_t>(SendDlgItemMessageA(dialog, id, TIME_GETTIME, 0, 0));
}
void SetTimeField(HWND dialog, int id, int minutes) {
    // The casts keep a negative time within the low word: -1 travels as 0x0000FFFF, and the
    // int16_t cast in GetTimeField makes such a word -1 again.
    SendDlgItemMessageA(dialog, id, TIME_SETTIME, 0, MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(minutes)), 0));
}

void FillLengthBoxes(HWND dialog, int unit, int length) {
    // Any other value falls back to minutes, because the unit also serves as the index of the
    // entry selected below.
    unit = unit == kLengthHours ? kLengthHours : kLengthMinutes;
    HWND units = GetDlgItem(dialog, kEdUnit);
    SendMessageA(units, CB_RESETCONTENT, 0, 0);
    for (UINT i = 0; i < 2; ++i) SendMessageA(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TextLoad(kUnitTexts + i)));
    SendMessageA(units, CB_SETCURSEL, static_cast<WPARAM>(unit), 0);
    // Must come before ShowLength, which reads the unit from this property.
    SetUnitShown(dialog, unit);
    FillLengthList(dialog, unit);
    ShowLength(dialog, length);
}

int16_t GetLengthField(HWND dialog) { return static_cast<int16_t>(LengthNow(dialog, 0)); }

// Answers true for its four controls even when it ignores the notice code, so the caller's own
// switch does not see them.
bool OnTimeNotice(HWND dialog, int id, int code, const TimeWords& t) {
    switch (id) {
    case kEdFrom: {
        if (code != EN_CHANGE) return true;
        ItemTimes now{GetTimeField(dialog, kEdFrom), GetLengthField(dialog), GetTimeField(dialog, kEdTo)};
        const ItemTimes after = TimesAfterStart(now);
        Apply(after, t);
        // A start below 0 means no time of day: the block takes the result, but the other boxes
        // are left as they stand.
        if (after.start >= 0) {
            SetTimeField(dialog, kEdTo, after.end);
            ShowLength(dialog, after.length);
        }
        return true;
    }
    case kEdLength: {
        // The code is not filtered here, since typing and choosing both change the length;
        // LengthNow tells them apart. The old end comes from the block, not from the To box.
        ItemTimes now{GetTimeField(dialog, kEdFrom), LengthNow(dialog, code), *t.end};
        const ItemTimes after = TimesAfterLength(now);
        Apply(after, t);
        if (after.start >= 0) SetTimeField(dialog, kEdTo, after.end);
        return true;
    }
    case kEdTo: {
        if (code != EN_CHANGE) return true;
        // The length is the minutes held in the block, so it does not pass through the text of the
        // length box and its unit.
        ItemTimes now{GetTimeField(dialog, kEdFrom), *t.length, GetTimeField(dialog, kEdTo)};
        const ItemTimes after = TimesAfterEnd(now);
        Apply(after, t);
        if (after.start >= 0) ShowLength(dialog, after.length);
        return true;
    }
    case kEdUnit: {
        if (code != CBN_SELCHANGE) return true;
        const int unit = static_cast<int>(SendDlgItemMessageA(dialog, kEdUnit, CB_GETCURSEL, 0, 0));
        if (unit < 0 || unit == UnitShown(dialog)) return true;
        // Read while the old unit is still recorded; after SetUnitShown the same text would be
        // taken in the new unit, so 90 minutes could become 90 hours.
        const int minutes = GetLengthField(dialog);
        SetUnitShown(dialog, unit);
        FillLengthList(dialog, unit);
        ShowLength(dialog, minutes);
        return true;
    }
    default:
        return false;
    }
}

// Only greys or enables the controls. The tick and the stored flag stay, so they count again once
// the start allows an alarm.
void EnableAlarm(HWND dialog, int start, bool alarm) {
    EnableWindow(GetDlgItem(dialog, kEdAlarm), AlarmAllowed(start));
    EnableWindow(GetDlgItem(dialog, kEdLead), LeadAllowed(start, alarm));
}

void FillTypeBox(HWND dialog, int id, int type) {
    HWND box = GetDlgItem(dialog, id);
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    // The number itself is passed where a string pointer would go. An owner-drawn box without
    // strings keeps it as the item's data, which GetTypeBox reads back.
    for (int n = 0; n < kAppTypes; ++n) SendMessageA(box, CB_ADDSTRING, 0, n);
    SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(type >= 0 && type < kAppTypes ? type : 0), 0);
}

int GetTypeBox(HWND dialog, int id) {
    const LRESULT sel = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (sel < 0) return 0;
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

void SetItemText(HWND dialog, const std::string& text) {
    // The limit holds for typing only and does not cut text set by the program, hence the substr
    // below as well.
    SendDlgItemMessageA(dialog, kEdText, EM_LIMITTEXT, kItemTextBlock - 1, 0);
    SetDlgItemTextA(dialog, kEdText, text.substr(0, kItemTextBlock - 1).c_str());
}

std::string GetItemText(HWND dialog) {
    std::vector<char> text(kItemTextBlock, '\0');
    GetDlgItemTextA(dialog, kEdText, text.data(), static_cast<int>(text.size()));
    return text.data();
}

void KeepEditorProps(HWND dialog, const char* blockProp, void* block, HAPPDB calendar) {
    // The window keeps a bare pointer and owns nothing; the block must outlive the dialog.
    SetPropA(dialog, blockProp, block);
    SetPropA(dialog, kCalendarProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(calendar)));
}

// To be called while the window still exists, as Windows expects properties to be removed before a
// window is destroyed. Afterwards a lookup of the block gives null, which the command handlers
// check for.
void DropEditorProps(HWND dialog, const char* blockProp) {
    RemovePropA(dialog, blockProp);
    RemovePropA(dialog, kCalendarProp);
    RemovePropA(dialog, kUnitShownProp);
}

HAPPDB EditorCalendar(HWND dialog) {
    return static_cast<HAPPDB>(reinterpret_cast<UINT_PTR>(GetPropA(dialog, kCalendarProp)));
}

}  // namespace timemgr
