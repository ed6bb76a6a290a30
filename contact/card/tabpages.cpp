// Tabbed pages from dialog templates (tabpages.h).
#include "contact/card/tabpages.h"

#include "contact/card/logic/pagetemplate.h"
#include "platform/ctl3d.h"

namespace contact {

namespace {

// Makes a page's controls on first use and afterwards only shows, hides and forgets them.
// DlgShowTabPage drives this: it finds the row, has DlgBuildTabPage create the windows, and calls
// the page procedure. DlgBuildTabPage alone never calls that procedure. The row's controls and
// texts share one index and must keep the same length.
HINSTANCE InstanceOf(HWND dialog) {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
}

bool KeepsTextWhileHidden(HWND control) {
    const LRESULT code = SendMessageA(control, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_WANTCHARS) return true;
    // SS_NOPREFIX makes a static show an ampersand as it is, so its text holds no mnemonic that
    // would have to be cleared.
    return (code & DLGC_STATIC) && (GetWindowLongA(control, GWL_STYLE) & SS_NOPREFIX);
}

POINT PageOrigin(HWND dialog) {
    POINT origin = {0, 0};
    if (HWND placeholder = GetDlgItem(dialog, kTabPagePlaceholderId)) {
        RECT r;
        GetWindowRect(placeholder, &r);
        origin = {r.left, r.top};
        ScreenToClient(dialog, &origin);
    }
    return origin;
}

}  // namespace

TabPageEntry* TabPageRow(int page, TabPageEntry* table) {
    if (page < 0 || !table) return nullptr;
    // The table carries no length, so the rows are checked from the start. With two pages and an
    // end row, page 5 stops at row 2 and nothing beyond it is read.
    for (int i = 0; i <= page; ++i)
        if (table[i].templateId == 0) return nullptr;
    return &table[page];
}

bool DlgBuildTabPage(HWND dialog, int page, TabPageEntry* table) {
    TabPageEntry* row = TabPageRow(page, table);
    if (!row) return false;
    if (row->built) return true;
    HINSTANCE instance = InstanceOf(dialog);
    HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(row->templateId), MAKEINTRESOURCEA(5));  // RT_DIALOG
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    std::optional<PageTemplate> t = bytes ? ReadPageTemplate(bytes, SizeofResource(instance, found)) : std::nullopt;
    if (!t) return false;

    const POINT origin = PageOrigin(dialog);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    row->controls.clear();
    for (const PageControl& c : t->controls) {
        RECT r = {c.x, c.y, c.x + c.cx, c.y + c.cy};
        // Template units become pixels here. The origin is already in pixels, so it may be added
        // only afterwards.
        MapDialogRect(dialog, &r);
        OffsetRect(&r, origin.x, origin.y);
        // WS_VISIBLE is removed so that a new page stays hidden until it is shown.
        const DWORD style = (c.style | WS_CHILD) & ~static_cast<DWORD>(WS_VISIBLE);
        HWND w = CreateWindowExA(c.exStyle, c.className.c_str(), c.text.c_str(), style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(static_cast<WORD>(c.id))),
                                 instance, nullptr);
        if (!w) continue;
        Ctl3dSubclassCtl(w);
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        row->controls.push_back(w);
    }
    // One zeroed text per created control; an empty first character means that nothing is saved.
    row->texts.assign(row->controls.size(), {});
    row->built = true;
    return true;
}

void DlgShowTabPage(int show, HWND dialog, int page, TabPageEntry* table) {
    TabPageEntry* row = TabPageRow(page, table);
    if (!row) return;
    // This also holds for show 0: hiding an unbuilt page builds and initialises it first.
    if (!row->built) {
        if (!DlgBuildTabPage(dialog, page, table)) return;
        if (row->proc) row->proc(dialog, WM_INITDIALOG, 0, 0);
    }
    if (show) {
        for (size_t i = 0; i < row->controls.size(); ++i) {
            if (row->texts[i][0]) SetWindowTextA(row->controls[i], row->texts[i].data());
            // The saved text is used once, so showing the page again does not overwrite what has
            // changed since.
            row->texts[i][0] = 0;
            ShowWindow(row->controls[i], SW_SHOWNA);
        }
        return;
    }
    for (size_t i = 0; i < row->controls.size(); ++i) {
        HWND c = row->controls[i];
        ShowWindow(c, SW_HIDE);
        if (KeepsTextWhileHidden(c)) {
            row->texts[i][0] = 0;
            continue;
        }
        // The buffer takes 63 characters and a NUL, so a longer text comes back cut to 63.
        GetWindowTextA(c, row->texts[i].data(), static_cast<int>(kTabPageTextSize));
        SetWindowTextA(c, "");
    }
    // The procedure runs after the clearing: it can still read edit fields and control states, but
    // not the texts saved above.
    if (row->proc) row->proc(dialog, kTabPageStore, 0, 0);
}

void DlgRevealTabPage(HWND dialog, int page, TabPageEntry* table) {
    (void)dialog;
    TabPageEntry* row = TabPageRow(page, table);
    // A page that was never built is left alone here, not built.
    if (!row || !row->built) return;
    for (HWND c : row->controls)
        SetWindowPos(c, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void DlgFreeTabPages(TabPageEntry* table) {
    for (TabPageEntry* row = table; row && row->templateId; ++row) {
        row->controls.clear();
        row->texts.clear();
        row->built = false;
    }
}

}  // namespace contact
