// Dialog pages from templates (tabpages.h).
#include "timemgr/views/tabpages.h"

#include "platform/ctl3d.h"
#include "timemgr/views/logic/pagetemplate.h"

namespace timemgr {

namespace {

// Creates a page's controls inside the dialog when first needed, then switches pages by hiding and
// showing them. Row, used by the build, show and reveal calls, walks from the start because only
// the end row tells the table's length: with three pages, index 3 meets id 0 and gives null.
// Within a row, texts[i] belongs to controls[i], so both vectors must keep the same size and
// order.
TabPageEntry* Row(int page, TabPageEntry* table) {
    if (page < 0 || !table) return nullptr;
    for (int i = 0; i <= page; ++i)
        if (table[i].templateId == 0) return nullptr;
    return &table[page];
}

HINSTANCE InstanceOf(HWND dialog) {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
}

// The texts a hidden control keeps: edit fields and combo boxes, and
// static texts without prefix processing, keep their own.
bool KeepsItsText(HWND control) {
    const LRESULT code = SendMessageA(control, WM_GETDLGCODE, 0, 0);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    return (code & DLGC_WANTCHARS) || ((code & DLGC_STATIC) && (style & SS_NOPREFIX));
}

void CallPage(const TabPageEntry& row, HWND dialog, UINT msg) {
    if (row.proc) row.proc(dialog, msg, 0, 0);
}

}  // namespace

void DlgBuildTabPage(HWND dialog, int page, TabPageEntry* table) {
    TabPageEntry* row = Row(page, table);
    if (!row || row->created) return;
    HINSTANCE instance = InstanceOf(dialog);
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(row->templateId), reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    // A missing template leaves created false, so the next show tries again.
    if (!bytes) return;
    auto info = ReadDialogTemplate(static_cast<const uint8_t*>(bytes), SizeofResource(instance, found));
    if (!info) return;

    POINT origin = {0, 0};
    if (HWND marker = GetDlgItem(dialog, kTabPageOrigin)) {
        RECT r;
        GetWindowRect(marker, &r);
        origin = {r.left, r.top};
        ScreenToClient(dialog, &origin);
    }
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    std::vector<HWND> controls;
    for (const TemplateControl& c : info->controls) {
        RECT r = {c.x, c.y, c.x + c.cx, c.y + c.cy};
        // Template units become pixels here, and the origin, already in client pixels, is added
        // afterwards: a mapped left of 12 with an origin of 10 lands at 22.
        MapDialogRect(dialog, &r);
        HWND w = CreateWindowExA(c.exStyle, c.className.c_str(), c.text.c_str(), c.style, r.left + origin.x,
                                 r.top + origin.y, r.right - r.left, r.bottom - r.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id)), instance, nullptr);
        // A control that cannot be made is skipped, so an index in controls may differ from its
        // place in the template.
        if (!w) continue;
        Ctl3dSubclassCtl(w);
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        controls.push_back(w);
    }
    row->controls = std::move(controls);
    // One zeroed buffer per control; an empty first character means that no text is saved.
    row->texts.assign(row->controls.size(), {});
    row->created = true;
}

void DlgShowTabPage(int show, HWND dialog, int page, TabPageEntry* table) {
    TabPageEntry* row = Row(page, table);
    if (!row) return;
    if (!row->created) DlgBuildTabPage(dialog, page, table);
    if (show) {
        for (size_t i = 0; i < row->controls.size(); ++i) {
            if (row->texts[i][0]) SetWindowTextA(row->controls[i], row->texts[i].data());
            ShowWindow(row->controls[i], SW_SHOW);
        }
        // Comes after the texts are back, so that what the page procedure fills in is not
        // overwritten by them.
        CallPage(*row, dialog, WM_INITDIALOG);
        return;
    }
    for (size_t i = 0; i < row->controls.size(); ++i) {
        HWND c = row->controls[i];
        ShowWindow(c, SW_HIDE);
        if (KeepsItsText(c)) {
            row->texts[i][0] = 0;
        } else {
            // Keeps up to 63 characters. Hide a page only while it is in view: a second hide would
            // read the emptied text and save that over the real one.
            GetWindowTextA(c, row->texts[i].data(), static_cast<int>(kTabPageTextSize));
            SetWindowTextA(c, "");
        }
    }
    CallPage(*row, dialog, TABPAGE_STORE);
}

void DlgRevealTabPage(HWND dialog, int page, TabPageEntry* table) {
    TabPageEntry* row = Row(page, table);
    if (!row || !row->created) return;
    // The zeros are ignored because of the no-move and no-size flags, and keeping the Z order
    // preserves the tab order.
    for (HWND c : row->controls)
        SetWindowPos(c, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

// Call it only when the dialog is finished; the windows are not destroyed here, so a later show in
// the same dialog would create a second set.
void DlgFreeTabPages(TabPageEntry* table) {
    for (TabPageEntry* row = table; row && row->templateId; ++row) {
        row->controls.clear();
        row->texts.clear();
        row->created = false;
    }
}

}  // namespace timemgr
