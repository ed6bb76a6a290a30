/*
 * Shows one page of controls at a time inside a dialog, creating each page from its template on
 * first use. A switch hides the old page, which stores its data through the page procedure, and
 * then shows the new one, which loads its data the same way. The control list and the saved texts
 * of a page run in parallel by index, and the help stack is pushed and popped along with the shown
 * page.
 */
#include "mail/tabpages.h"

#include "mail/logic/dlgtemplate.h"
#include "platform/ctl3d.h"
#include "platform/cvntools.h"

namespace zmail {

namespace {

constexpr UINT kWantsChars = DLGC_WANTCHARS;
constexpr UINT kStaticCode = DLGC_STATIC;
constexpr LONG kStaticNoPrefix = SS_NOPREFIX;

std::string TextOf(HWND w, int max) {
    // One byte more than max, because GetWindowTextA counts the terminator; the resize then trims
    // the string to what was read.
    std::string s(static_cast<size_t>(max) + 1, '\0');
    int n = GetWindowTextA(w, s.data(), max + 1);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

// Controls that keep their text while hidden: those that take characters
// and statics without mnemonics.
bool KeepsText(HWND w) {
    LRESULT code = SendMessageA(w, WM_GETDLGCODE, 0, 0);
    if (code & kWantsChars) return true;
    return (code & kStaticCode) && (GetWindowLongA(w, GWL_STYLE) & kStaticNoPrefix);
}

}  // namespace

void TabbedPages::Add(UINT templateId, PageProc proc) {
    Page p;
    p.templateId = templateId;
    p.proc = proc;
    pages_.push_back(std::move(p));
}

void TabbedPages::LoadTitles() {
    for (Page& p : pages_) {
        char text[kTitleMax + 1] = "";
        // A missing string gives an empty title and doesn't stop the loading of the others.
        if (LoadStringA(instance_, p.templateId, text, sizeof text) <= 0) text[0] = 0;
        p.title = text;
    }
}

bool TabbedPages::Build(HWND dialog, Page& p) {
    HRSRC res = FindResourceA(instance_, MAKEINTRESOURCEA(p.templateId), MAKEINTRESOURCEA(5));
    HGLOBAL block = res ? LoadResource(instance_, res) : nullptr;
    const void* data = block ? LockResource(block) : nullptr;
    auto t = data ? ReadDialogTemplate(data, SizeofResource(instance_, res)) : std::nullopt;
    if (!t) return false;
    // Without an anchor control the page starts at the dialog's top left corner.
    POINT origin = {0, 0};
    if (HWND anchor = GetDlgItem(dialog, anchorId_)) {
        RECT r;
        GetWindowRect(anchor, &r);
        origin = {r.left, r.top};
        ScreenToClient(dialog, &origin);
    }
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    for (const DialogItem& item : t->items) {
        RECT r = {item.x, item.y, item.x + item.cx, item.y + item.cy};
        // Template positions are in dialog units and the origin is in pixels, so the mapping comes
        // before the offset. With base units of 8 by 16, x = 8 becomes 8 * 8 / 4 = 16 pixels, and
        // an origin of 10 moves it to 26.
        MapDialogRect(dialog, &r);
        OffsetRect(&r, origin.x, origin.y);
        // Controls are created hidden whatever the template says, as Show reveals them. The id
        // passes through a signed 16-bit value, so 65535 becomes -1.
        HWND w = CreateWindowExA(item.exStyle, item.className.c_str(), item.text.c_str(),
                                 (item.style | WS_CHILD) & ~WS_VISIBLE, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(static_cast<int16_t>(item.id))),
                                 instance_, nullptr);
        // A control that can't be created is left out, and the page still counts as built.
        if (!w) continue;
        Ctl3dSubclassCtl(w);
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        p.controls.push_back(w);
    }
    p.saved.assign(p.controls.size(), std::string());
    p.built = true;
    return true;
}

void TabbedPages::Show(HWND dialog, Page& p) {
    // A page that can't be built gets no WM_INITDIALOG, and Hide skips it too, so its procedure
    // never stores what it didn't load.
    if (!p.built && !Build(dialog, p)) return;
    for (size_t i = 0; i < p.controls.size(); ++i) {
        // Texts come back before the procedure runs, so whatever it sets has the last word.
        if (!p.saved[i].empty()) SetWindowTextA(p.controls[i], p.saved[i].c_str());
        ShowWindow(p.controls[i], SW_SHOWNA);
    }
    if (p.proc) p.proc(dialog, WM_INITDIALOG, 0, 0);
}

void TabbedPages::Hide(HWND dialog, Page& p) {
    if (!p.built) return;
    for (size_t i = 0; i < p.controls.size(); ++i) {
        HWND w = p.controls[i];
        ShowWindow(w, SW_HIDE);
        if (KeepsText(w)) {
            p.saved[i].clear();
            continue;
        }
        // A text longer than kSavedTextMax, 64 characters, comes back cut to that length.
        p.saved[i] = TextOf(w, kSavedTextMax);
        SetWindowTextA(w, "");
    }
    // Called after the texts are emptied; controls that keep theirs can still be read here.
    if (p.proc) p.proc(dialog, WM_DESTROY, 0, 0);
}

void TabbedPages::Switch(HWND dialog, int page) {
    if (page == current_) return;
    if (current_ >= 0) {
        Hide(dialog, pages_[static_cast<size_t>(current_)]);
        if (helpStack_) POPHELPCONTEXT(helpStack_);
    }
    // While the new page's WM_INITDIALOG runs, current() gives -1. A page number out of range ends
    // here, with the old page hidden and its help context popped.
    current_ = -1;
    if (page < 0 || page >= static_cast<int>(pages_.size())) return;
    Page& p = pages_[static_cast<size_t>(page)];
    Show(dialog, p);
    current_ = page;
    if (HWND tabs = GetDlgItem(dialog, tabsId_))
        SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (helpStack_) PUSHHELPCONTEXT(helpStack_, p.templateId);
}

void TabbedPages::End(HWND dialog) {
    // The shown page has to be stored before its controls are destroyed. The pages stay in the
    // list, so a later Switch builds them anew.
    Switch(dialog, -1);
    for (Page& p : pages_) {
        for (HWND w : p.controls) DestroyWindow(w);
        p.controls.clear();
        p.saved.clear();
        p.built = false;
    }
}

}  // namespace zmail
