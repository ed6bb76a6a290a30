// The Preferences pages' shared steps (pagekit.h).
#include "timemgr/settings/dialog/pagekit.h"

#include <string>

#include "platform/cvndlg.h"
#include "timemgr/items/calfiles_win.h"

namespace timemgr {

namespace {

// Moves single values between dialog controls and preference fields for the pages that call it.
// Fill steps put a value into a control, store steps read it back, and number and text conversion
// is left to the PrefStored, PrefPutText and PrefBrowsedPath helpers. Two lookups return what
// hangs on the dialog window: the state object from its DWLP_USER slot and the working copy from a
// window property. Nothing is kept here between calls, so control ids and fields come from the
// caller.
constexpr int kTypedMax = 255;
constexpr UINT kBrowsePathSize = 100;
constexpr WORD kBrowseFlags = CVNFD_DESCRIBE | CVNFD_PATHMUSTEXIST | CVNFD_FILEMUSTEXIST;

// Text beyond 255 characters is cut, with the terminator in the last byte. A missing control gives
// an empty string.
std::string TypedText(HWND dialog, int id) {
    char text[kTypedMax + 1] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

}  // namespace

// An unset slot reads as zero and so as null; callers test for that.
PrefDialogState* PrefStateOf(HWND dialog) {
    return reinterpret_cast<PrefDialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

PrefRecord* PrefCopyOf(HWND dialog) { return static_cast<PrefRecord*>(GetPropA(dialog, kPrefCopyProp)); }

void PrefFillCheck(HWND dialog, int id, int16_t value) {
    CheckDlgButton(dialog, id, value ? BST_CHECKED : BST_UNCHECKED);
}

// A missing or indeterminate box counts as unchecked and stores 0.
int16_t PrefStoreCheck(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void PrefFillRadio(HWND dialog, int first, int last, int checked) { CheckRadioButton(dialog, first, last, checked); }

int PrefCheckedRadio(HWND dialog, int first, int last) {
    // The group's ids must be consecutive, and 0 cannot be a button's id because it means none.
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
    return 0;
}

void PrefFillList(HWND dialog, int id, const char* const* texts, int count, int selected) {
    // Without the reset a second fill would append to the old entries.
    SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
    // Position -1 leaves the list with no selection.
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void PrefFillNumbers(HWND dialog, int id, int count, int selected) {
    SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
    // The number itself becomes the item's data, which an owner-drawn list gets back when it
    // draws.
    for (int i = 0; i < count; ++i) SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void PrefStoreList(HWND dialog, int id, int16_t* field) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (at != CB_ERR) *field = static_cast<int16_t>(at);
}

void PrefFillNumber(HWND dialog, int id, int16_t value) {
    // The cast stops sign extension: -1 shows as 65535, not 4294967295.
    SetDlgItemInt(dialog, id, static_cast<uint16_t>(value), FALSE);
}

int16_t PrefStoreNumber(HWND dialog, int id) { return PrefStoredNumber(TypedText(dialog, id).c_str()); }

int16_t PrefStoreInterval(HWND dialog, int id) { return PrefStoredInterval(TypedText(dialog, id).c_str()); }

void PrefFillText(HWND dialog, int id, const char* text) {
    // The limit binds typing, not text set by the program.
    SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, kPrefTextMax, 0);
    SetDlgItemTextA(dialog, id, PrefStoredText(text).c_str());
}

void PrefStoreText(HWND dialog, int id, char* field, size_t size) {
    PrefPutText(field, size, TypedText(dialog, id).c_str());
}

void PrefEnable(HWND dialog, std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (HWND c = GetDlgItem(dialog, id)) EnableWindow(c, on);
}

void PrefBrowse(HWND dialog, int edit, const char* title, const char* filter, bool describe, DWORD help,
                bool keep_extension) {
    // One pattern with an empty description, then the closing empty pair.
    std::string filters = filter;
    // With c_str's own terminator, "*.app" ends in four null bytes, nine in all.
    filters.append(1, '\0').append(1, '\0').append(1, '\0');
    char path[kBrowsePathSize] = "";
    FileDialogBlock b = {};
    b.title = title;
    // The block points at path and filters, so both must outlive the call.
    b.path = path;
    b.filters = filters.c_str();
    b.flags = kBrowseFlags;
    b.describe = describe ? APPDESCRIPTION : nullptr;
    b.help = SELFILEHELP;
    b.helpData = help;
    b.pathSize = sizeof path;
    // A cancelled dialog or an empty path leaves the edit field untouched.
    if (!TYPEDFILEDIALOG(dialog, &b) || !path[0]) return;
    path[sizeof path - 1] = 0;
    // A path too long for the field leaves it as it was.
    const std::string kept = PrefBrowsedPath(path, keep_extension);
    if (!kept.empty()) SetDlgItemTextA(dialog, edit, kept.c_str());
}

}  // namespace timemgr
