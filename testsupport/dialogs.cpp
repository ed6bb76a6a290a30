// DialogDriver: scripted dialogs and message boxes.
//
// The CBT hook sees each dialog-class window as it is created and subclasses
// it. When the dialog has run WM_INITDIALOG (its controls exist), the
// subclass posts itself kRunScript; the script runs when the dialog's modal
// loop dispatches that message, so it acts on a dialog that is up.
#include "testsupport/testsupport.h"

namespace testsupport {
namespace {

// Per thread, like the hook, so CbtProc and DialogSubclass, which are static, find the driver of
// the thread they run on.
thread_local DialogDriver* t_driver = nullptr;
const char kOldProcProp[] = "TestSupportDialogProc";
// Registered messages have numbers of their own, so they do not clash with the WM_USER messages a
// dialog may define.
const UINT kRunScript = RegisterWindowMessageA("TestSupportRunDialogScript");
const UINT kCheckClosed = RegisterWindowMessageA("TestSupportDialogClosed");

bool IsDialogClass(LPCSTR name) {
    // A class may be given as an atom instead of a string; 0x8002 is 32770, the number in
    // "#32770".
    if (IS_INTRESOURCE(name)) return LOWORD(reinterpret_cast<ULONG_PTR>(name)) == 0x8002;
    return lstrcmpiA(name, "#32770") == 0;
}

std::string WindowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    // The reported length may be larger than the text, so the string is cut to the count actually
    // copied.
    n = GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

std::string ClassOf(HWND hwnd) {
    char buf[64] = {};
    GetClassNameA(hwnd, buf, sizeof buf);
    return buf;
}

bool IsPushLike(HWND button) {
    LONG type = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

ShownDialog Snapshot(HWND dialog) {
    ShownDialog d;
    d.caption = WindowText(dialog);
    // Walks the direct children in z-order. Icon and bitmap statics are left out, while each
    // control of class Button is listed, check boxes and group boxes included.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        std::string cls = ClassOf(c);
        if (lstrcmpiA(cls.c_str(), "Static") == 0) {
            LONG type = GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK;
            if (type == SS_ICON || type == SS_BITMAP) continue;
            std::string t = WindowText(c);
            if (!t.empty()) d.statics.push_back(t);
        } else if (lstrcmpiA(cls.c_str(), "Button") == 0) {
            d.buttons.push_back({GetDlgCtrlID(c), WindowText(c)});
        }
    }
    return d;
}

}  // namespace

bool ShownDialog::HasStatic(const std::string& text) const {
    for (const auto& s : statics) {
        if (s == text) return true;
    }
    return false;
}
bool ShownDialog::StaticContains(const std::string& part) const {
    for (const auto& s : statics) {
        if (s.find(part) != std::string::npos) return true;
    }
    return false;
}
bool ShownDialog::HasButton(int id) const {
    for (const auto& b : buttons) {
        if (b.first == id) return true;
    }
    return false;
}

// ---------------------------------------------------------------- control

std::string DialogControl::Caption() const { return WindowText(hwnd_); }
std::string DialogControl::Text(int id) const { return WindowText(Item(id)); }
void DialogControl::SetText(int id, const std::string& text) const {
    SetDlgItemTextA(hwnd_, id, text.c_str());
}
bool DialogControl::IsChecked(int id) const {
    return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
// BM_SETCHECK does not notify the dialog; Click is the call that also sends the command.
void DialogControl::SetCheck(int id, bool on) const {
    SendMessageA(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
bool DialogControl::SelectString(int id, const std::string& text) const {
    HWND item = Item(id);
    std::string cls = ClassOf(item);
    bool combo = lstrcmpiA(cls.c_str(), "ComboBox") == 0;
    // Starting at -1 searches the whole list for the entire string, ignoring case. A miss gives a
    // negative result and leaves the selection as it was.
    LRESULT i = SendMessageA(item, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                             static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (i < 0) return false;
    if (combo) {
        SendMessageA(item, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // Setting a selection by message raises no notification, so the dialog is sent the one a
        // user's choice would cause.
        SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item));
    } else {
        LONG style = GetWindowLongA(item, GWL_STYLE);
        // LB_SETCURSEL is for single-selection lists only. In the others LB_SETSEL adds the item
        // and keeps what is already selected.
        if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
            SendMessageA(item, LB_SETSEL, TRUE, i);
        } else {
            SendMessageA(item, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(item));
    }
    return true;
}
void DialogControl::Click(int id) const {
    HWND item = Item(id);
    if (item) {
        // Automatic buttons change their own state on a real click. Only the command is sent here,
        // so the state is changed first and the dialog's handler reads the new one.
        LONG type = GetWindowLongA(item, GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX) {
            SetCheck(id, !IsChecked(id));
        } else if (type == BS_AUTORADIOBUTTON) {
            CheckRadioButton(hwnd_, id, id, id);
        }
    }
    SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

// ---------------------------------------------------------------- driver

DialogDriver::DialogDriver() {
    // Drivers can nest: the newest one on the thread takes the dialogs and its destructor gives
    // them back to the one before, so they must be destroyed in reverse order.
    previous_ = t_driver;
    t_driver = this;
    hook_ = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
}

DialogDriver::~DialogDriver() {
    if (hook_) UnhookWindowsHookEx(hook_);
    t_driver = previous_;
}

// Scripts are tried in the order they were added, each is used once, and an empty caption matches
// any dialog.
void DialogDriver::Expect(const std::string& caption, Script script) {
    scripts_.push_back({caption, std::move(script)});
}

void DialogDriver::ExpectClick(const std::string& caption, int id) {
    Expect(caption, [id](DialogControl& d) { d.Click(id); });
}

size_t DialogDriver::UnexpectedCount() const {
    size_t n = 0;
    for (const auto& d : shown_) {
        if (!d.scripted) ++n;
    }
    return n;
}

LRESULT CALLBACK DialogDriver::CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    DialogDriver* self = t_driver;
    if (code == HCBT_CREATEWND && self) {
        auto* cbt = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
        HWND hwnd = reinterpret_cast<HWND>(wParam);
        if (cbt->lpcs && IsDialogClass(cbt->lpcs->lpszClass)) {
            // The hook runs before the window gets its first messages, so the subclass is in place
            // well before WM_INITDIALOG. The old procedure is kept as a window property because
            // several dialogs may be up at once.
            LONG_PTR old = SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DialogSubclass));
            SetPropA(hwnd, kOldProcProp, reinterpret_cast<HANDLE>(old));
        }
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}

LRESULT CALLBACK DialogDriver::DialogSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Fetched before the message is passed on, since handling WM_NCDESTROY removes the property.
    auto old = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kOldProcProp));
    if (msg == kRunScript) {
        if (t_driver) t_driver->Run(hwnd);
        return 0;
    }
    if (msg == kCheckClosed) {
        // Still here after the default action: the dialog procedure ignored
        // the command, so end it directly rather than keep the test waiting.
        EndDialog(hwnd, static_cast<INT_PTR>(wParam));
        return 0;
    }
    LRESULT r = old ? CallWindowProcA(old, hwnd, msg, wParam, lParam) : DefDlgProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_INITDIALOG) {
        PostMessageA(hwnd, kRunScript, 0, 0);
    } else if (msg == WM_NCDESTROY) {
        // This is the last message a window receives, so the property is no longer needed and is
        // removed as windows must do before they are gone.
        RemovePropA(hwnd, kOldProcProp);
    }
    return r;
}

// Takes the first script that fits the caption, or else closes the dialog itself. A scripted
// dialog is not closed here: its script has to do that.
void DialogDriver::Run(HWND dialog) {
    ShownDialog shown = Snapshot(dialog);
    for (size_t i = 0; i < scripts_.size(); ++i) {
        if (!scripts_[i].caption.empty() && scripts_[i].caption != shown.caption) continue;
        // The script is moved out and its entry erased before it runs, because it may open another
        // dialog whose Run changes scripts_ in the meantime. Recording the dialog first also keeps
        // shown_ in the order of appearance.
        Script script = std::move(scripts_[i].script);
        scripts_.erase(scripts_.begin() + static_cast<std::ptrdiff_t>(i));
        shown.scripted = true;
        shown_.push_back(shown);
        DialogControl control(dialog);
        script(control);
        return;
    }
    // Nobody expected this box: close it the way a careful user would.
    int close = 0;
    // The least committing answer comes first: a box with Yes and No has no Cancel button, so it
    // is closed with No. A control that has one of these ids but is not a button is passed over.
    for (int want : {IDCANCEL, IDNO, IDOK}) {
        HWND b = GetDlgItem(dialog, want);
        if (b && lstrcmpiA(ClassOf(b).c_str(), "Button") == 0) {
            close = want;
            break;
        }
    }
    if (!close) {
        for (const auto& b : shown.buttons) {
            // Snapshot also lists check boxes, radio buttons and group boxes, which would not
            // close the dialog, so the first real push button is taken.
            if (IsPushLike(GetDlgItem(dialog, b.first))) {
                close = b.first;
                break;
            }
        }
    }
    if (!close) close = IDCANCEL;
    // Recorded before the command is sent, since handling it may bring up another box that is
    // recorded in turn. `scripted` is not set here, which is what UnexpectedCount counts.
    shown.closed_with = close;
    shown_.push_back(shown);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(close, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, close)));
    // A modal loop that ended discards this; one still running gets it.
    if (IsWindow(dialog)) PostMessageA(dialog, kCheckClosed, static_cast<WPARAM>(close), 0);
}

}  // namespace testsupport
