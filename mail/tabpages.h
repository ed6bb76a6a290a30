// Tabbed pages of a dialog: each page is a dialog template of the
// program's resources whose controls are built as children of the dialog,
// at the place of an anchor control, the first time the page is shown.
// A hidden page keeps its controls but not their texts, so that the
// mnemonics of a hidden page do nothing; showing it gives them back.
//
// A page procedure is called with (dialog, message, wParam, lParam) and the
// messages WM_INITDIALOG (load the record into the page's controls, each
// time it is shown), WM_DESTROY (store the controls into the record, each
// time it is hidden) and WM_COMMAND for the page's controls.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zmail {

using PageProc = INT_PTR (*)(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

class TabbedPages {
public:
    static constexpr int kTitleMax = 40;
    static constexpr int kSavedTextMax = 64;

    struct Page {
        UINT templateId = 0;  // also the string id of its title and its help context
        PageProc proc = nullptr;
        std::string title;
        std::vector<HWND> controls;
        std::vector<std::string> saved;
        bool built = false;
    };

    // anchorId: the control whose top left corner is the pages' origin;
    // tabsId: the tab control, kept behind the shown page's controls.
    TabbedPages(HINSTANCE instance, int anchorId, int tabsId, HANDLE helpStack = nullptr)
        : instance_(instance), anchorId_(anchorId), tabsId_(tabsId), helpStack_(helpStack) {}

    void Add(UINT templateId, PageProc proc);
    size_t count() const { return pages_.size(); }
    const Page& page(int i) const { return pages_[static_cast<size_t>(i)]; }
    int current() const { return current_; }

    // Loads each page's title from the string table (the template id).
    void LoadTitles();
    // Shows page (building it on first use); -1 hides the shown one only.
    // The help context of the shown page is pushed on the help stack.
    void Switch(HWND dialog, int page);
    // Hides and stores the shown page and frees every page's controls.
    void End(HWND dialog);

private:
    bool Build(HWND dialog, Page& p);
    void Show(HWND dialog, Page& p);
    void Hide(HWND dialog, Page& p);

    HINSTANCE instance_;
    int anchorId_, tabsId_;
    HANDLE helpStack_;
    std::vector<Page> pages_;
    int current_ = -1;
};

}  // namespace zmail
