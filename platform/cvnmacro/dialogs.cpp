// CVNMACRO's dialogs, built from in-memory templates: a one-line text
// dialog (Play Macro, Load Tool Bar) and the tool bar editor.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/cvnmacro/internal.h"
#include "platform/cvnmsg.h"

namespace cvnmacro {
namespace {

// Control ids.
enum : int {
    // The same number as kIdList below: the two belong to different dialogs, so they do not meet
    // in one window.
    kIdText = 101,
    kIdList = 101,
    kIdCaption = 102,
    kIdMacro = 103,
    kIdHelp = 104,
    kIdKey = 105,
    kIdAdd = 110,
    kIdRemove = 111,
    kIdUp = 112,
    kIdDown = 113,
};

// Builds a DLGTEMPLATE with DS_SETFONT and its items in memory.
class DialogTemplate {
public:
    // Writes the fixed part of the template. Windows reads it by position, so the order and width
    // of these fields must stay as they are; sizes are in dialog units, not pixels.
    DialogTemplate(const char* caption, short cx, short cy) {
        Align(4);
        // DS_SETFONT tells Windows that a point size and a font name follow the caption; without
        // the flag those words would not be expected there.
        DWORD style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        Dword(style);
        Dword(0);        // extended style
        // Remembers a position, not a pointer, because the vector may move its bytes as it grows.
        count_at_ = bytes_.size();
        Word(0);         // item count, set as items come
        Word(0);         // x
        Word(0);         // y
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(0);         // no menu
        Word(0);         // standard class
        Text(caption);
        Word(8);         // point size
        Text("MS Shell Dlg");
    }
    // kind: 0x0080 button, 0x0081 edit, 0x0082 static, 0x0083 list box
    void Item(WORD kind, int id, const char* text, DWORD style, short x, short y, short cx, short cy) {
        // Windows expects each item to start on a 4-byte boundary, and the texts before it can end
        // on an odd word.
        Align(4);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(static_cast<WORD>(id));
        // 0xFFFF says that the next word is the number of a predefined window class instead of the
        // first character of a class name.
        Word(0xFFFF);
        Word(kind);
        Text(text);
        Word(0);  // no creation data
        // Looked up after the item's bytes are in, when the buffer has reached its final place for
        // this call.
        WORD* count = reinterpret_cast<WORD*>(bytes_.data() + count_at_);
        ++*count;
    }
    // The pointer holds until the next Item, which may move the buffer, and no longer than this
    // object lives.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void Align(size_t n) {
        while (bytes_.size() % n) bytes_.push_back(0);
    }
    // Low byte first, the order in which Windows reads the template from memory.
    void Word(WORD w) {
        bytes_.push_back(static_cast<BYTE>(w));
        bytes_.push_back(static_cast<BYTE>(w >> 8));
    }
    void Dword(DWORD d) {
        Word(static_cast<WORD>(d));
        Word(static_cast<WORD>(d >> 16));
    }
    void Text(const char* s) {
        WCHAR wide[256];
        int n = MultiByteToWideChar(CP_ACP, 0, s, -1, wide, 256);
        // With length -1 the count includes the NUL. A text that cannot be converted becomes an
        // empty one, so its terminator is still there and the fields after it are read from the
        // right place.
        if (n <= 0) n = 1, wide[0] = 0;
        for (int i = 0; i < n; ++i) Word(wide[i]);
    }
    std::vector<BYTE> bytes_;
    size_t count_at_ = 0;
};

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083;

std::string ItemText(HWND dialog, int id) {
    char buf[256];
    GetDlgItemTextA(dialog, id, buf, sizeof buf);
    return buf;
}

// ---- one-line text dialog ------------------------------------------------

struct TextDialog {
    // Points at AskText's working copy, which the procedure overwrites on OK.
    std::string* text;
};

INT_PTR CALLBACK TextDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        // Keeps the pointer with the window, since later messages do not bring it again.
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        SendDlgItemMessageA(hwnd, kIdText, EM_LIMITTEXT, MAX_PATH - 1, 0);
        SetDlgItemTextA(hwnd, kIdText, reinterpret_cast<TextDialog*>(lParam)->text->c_str());
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            auto* d = reinterpret_cast<TextDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
            *d->text = ItemText(hwnd, kIdText);
            EndDialog(hwnd, IDOK);
            return TRUE;
        }
        // Esc and the close box arrive here too, as the dialog manager turns them into IDCANCEL.
        case IDCANCEL:
            EndDialog(hwnd, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// ---- tool bar editor -----------------------------------------------------

struct Editor {
    // Runs in step with keys: the same index means the same button in both, so adding, removing
    // and swapping must touch the two together.
    std::vector<Button> buttons;
    // Kept as text because a half-typed key need not be valid; Validate turns it into the button's
    // key and modifiers on OK.
    std::vector<std::string> keys;  // quick key names as typed
    // Index into buttons and keys, -1 when nothing is selected.
    int current = -1;
    // Setting an edit control's text sends EN_CHANGE at once, as typing does. While this is true
    // FieldChanged ignores it, so filling the fields is not taken for user input.
    bool filling = false;           // fields being set by the dialog itself
};

// Rebuilds the list in the order of the vector, so a list index is also an index into buttons. A
// current of -1 clears the selection.
void FillList(HWND hwnd, const Editor& e) {
    HWND list = GetDlgItem(hwnd, kIdList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const Button& b : e.buttons) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(b.caption.c_str()));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(e.current), 0);
}

void ShowCurrent(HWND hwnd, Editor& e) {
    e.filling = true;
    bool any = e.current >= 0;
    const Button empty;
    const Button& b = any ? e.buttons[e.current] : empty;
    SetDlgItemTextA(hwnd, kIdCaption, b.caption.c_str());
    SetDlgItemTextA(hwnd, kIdMacro, b.macro.c_str());
    SetDlgItemTextA(hwnd, kIdHelp, b.help.c_str());
    SetDlgItemTextA(hwnd, kIdKey, any ? e.keys[e.current].c_str() : "");
    // Without a selected button there is nothing to edit, remove or move, so these controls are
    // switched off together.
    for (int id : {kIdCaption, kIdMacro, kIdHelp, kIdKey, kIdRemove, kIdUp, kIdDown}) EnableWindow(GetDlgItem(hwnd, id), any);
    EnableWindow(GetDlgItem(hwnd, kIdAdd), e.buttons.size() < kMaxButtons);
    e.filling = false;
}

// The one way to change both the list and the fields after buttons were added, removed or moved.
// The index must be valid in buttons, or -1; it is stored first because both calls below read it.
void Select(HWND hwnd, Editor& e, int i) {
    e.current = i;
    FillList(hwnd, e);
    ShowCurrent(hwnd, e);
}

void FieldChanged(HWND hwnd, Editor& e, int id) {
    if (e.filling || e.current < 0) return;
    Button& b = e.buttons[e.current];
    std::string text = ItemText(hwnd, id);
    switch (id) {
    case kIdCaption:
        b.caption = text;
        e.filling = true;
        // A list box has no message to change an entry's text, so the entry is deleted and
        // inserted at the same index, then selected again because the deletion drops the
        // selection.
        SendDlgItemMessageA(hwnd, kIdList, LB_DELETESTRING, static_cast<WPARAM>(e.current), 0);
        SendDlgItemMessageA(hwnd, kIdList, LB_INSERTSTRING, static_cast<WPARAM>(e.current),
                            reinterpret_cast<LPARAM>(b.caption.c_str()));
        SendDlgItemMessageA(hwnd, kIdList, LB_SETCURSEL, static_cast<WPARAM>(e.current), 0);
        e.filling = false;
        break;
    case kIdMacro: b.macro = text; break;
    case kIdHelp: b.help = text; break;
    case kIdKey: e.keys[e.current] = text; break;
    }
}

// Checks every button; on a fault selects it and says why.
bool Validate(HWND hwnd, Editor& e) {
    for (size_t i = 0; i < e.buttons.size(); ++i) {
        Button& b = e.buttons[i];
        std::string fault;
        // Writes the parsed key into the button itself. Buttons before i have been through this
        // already, so the search for duplicates below compares their newly typed keys, not the old
        // ones. If buttons 0 and 2 share a key, the fault is found at i = 2.
        if (!ParseQuickKey(e.keys[i], &b.key, &b.modifiers))
            fault = "The quick key \"" + e.keys[i] +
                    "\" is not valid: use Ctrl or Alt with a letter, digit or function key, or F2 to F24.";
        else if (b.caption.empty())
            fault = "A button needs a caption.";
        else if (b.macro.empty())
            fault = "A button needs the name of its macro.";
        else if (FindQuickKey(std::vector<Button>(e.buttons.begin(), e.buttons.begin() + static_cast<long>(i)), b.key,
                              b.modifiers) >= 0)
            fault = "The quick key \"" + e.keys[i] + "\" is given to two buttons.";
        if (!fault.empty()) {
            // Selects the faulty button before the message, so the user sees it behind the box;
            // checking stops at this first fault.
            Select(hwnd, e, static_cast<int>(i));
            // The text holds what the user typed, so it goes in as an argument; a percent sign in
            // it would otherwise be read as a format.
            _OOPS("%s", fault.c_str());
            return false;
        }
    }
    std::vector<uint8_t> check;
    // The encoded bytes are dropped; what matters is whether the buttons can be put into the file
    // format.
    return EncodeToolbar(e.buttons, &check);
}

INT_PTR CALLBACK EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Editor* e = reinterpret_cast<Editor*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        // The value fetched at the top was read before the pointer was stored, so it is set again
        // here.
        e = reinterpret_cast<Editor*>(lParam);
        // One less than the field's width in the file, which leaves room for the NUL.
        SendDlgItemMessageA(hwnd, kIdCaption, EM_LIMITTEXT, ButtonRecord::Caption::width - 1, 0);
        SendDlgItemMessageA(hwnd, kIdMacro, EM_LIMITTEXT, ButtonRecord::Macro::width - 1, 0);
        SendDlgItemMessageA(hwnd, kIdHelp, EM_LIMITTEXT, ButtonRecord::Help::width - 1, 0);
        SendDlgItemMessageA(hwnd, kIdKey, EM_LIMITTEXT, 20, 0);
        Select(hwnd, *e, e->buttons.empty() ? -1 : 0);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        switch (id) {
        case kIdList:
            if (code == LBN_SELCHANGE) {
                // LB_GETCURSEL gives -1 when nothing is selected, the same value that current uses
                // for none.
                e->current = static_cast<int>(SendDlgItemMessageA(hwnd, kIdList, LB_GETCURSEL, 0, 0));
                ShowCurrent(hwnd, *e);
            }
            return TRUE;
        case kIdCaption:
        case kIdMacro:
        case kIdHelp:
        case kIdKey:
            if (code == EN_CHANGE) FieldChanged(hwnd, *e, id);
            return TRUE;
        case kIdAdd:
            if (e->buttons.size() < kMaxButtons) {
                // The empty macro name makes Validate refuse the dialog until the user fills it
                // in.
                e->buttons.push_back(Button{"New", "", "", 0, 0});
                e->keys.emplace_back();
                Select(hwnd, *e, static_cast<int>(e->buttons.size()) - 1);
                SetFocus(GetDlgItem(hwnd, kIdCaption));
            }
            return TRUE;
        case kIdRemove:
            if (e->current >= 0) {
                e->buttons.erase(e->buttons.begin() + e->current);
                e->keys.erase(e->keys.begin() + e->current);
                // After the erase the same index is the following button. If the last of three was
                // removed, index 2 is no longer below the size 2, so button 1 is selected;
                // removing the sole button gives -1.
                int next = e->current < static_cast<int>(e->buttons.size()) ? e->current
                                                                             : static_cast<int>(e->buttons.size()) - 1;
                Select(hwnd, *e, next);
            }
            return TRUE;
        case kIdUp:
        case kIdDown: {
            int other = e->current + (id == kIdUp ? -1 : 1);
            // Up on the first button gives -1 and Down on the last gives the size; both are left
            // without effect.
            if (e->current >= 0 && other >= 0 && other < static_cast<int>(e->buttons.size())) {
                std::swap(e->buttons[e->current], e->buttons[other]);
                std::swap(e->keys[e->current], e->keys[other]);
                Select(hwnd, *e, other);
            }
            return TRUE;
        }
        case IDOK:
            // The dialog stays open on a fault, so EditButtons receives IDOK just for buttons that
            // passed.
            if (Validate(hwnd, *e)) EndDialog(hwnd, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(hwnd, IDCANCEL);
            return TRUE;
        }
        break;
    }
    }
    return FALSE;
}

}  // namespace

bool AskText(HWND owner, const char* caption, const char* label, std::string* text) {
    DialogTemplate t(caption, 220, 62);
    t.Item(kStatic, -1, label, SS_LEFT, 7, 9, 60, 10);
    t.Item(kEdit, kIdText, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 68, 7, 145, 13);
    t.Item(kButton, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 107, 40, 50, 14);
    t.Item(kButton, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 163, 40, 50, 14);
    // The dialog works on a copy, so the caller's text is unchanged unless OK is chosen.
    std::string entry = *text;
    TextDialog d{&entry};
    INT_PTR r = DialogBoxIndirectParamA(Instance(), t.get(), owner, TextDialogProc, reinterpret_cast<LPARAM>(&d));
    // A dialog that could not be created returns something other than IDOK too, and counts as
    // cancelled.
    if (r != IDOK) return false;
    *text = entry;
    return true;
}

bool EditButtons(HWND owner, std::vector<Button>* buttons) {
    DialogTemplate t("Edit Tool Bar", 300, 150);
    // LBS_NOTIFY is needed for the LBN_SELCHANGE that EditorProc waits for. There is no LBS_SORT,
    // since sorting would part the list's indexes from those of the vector.
    t.Item(kListBox, kIdList, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, 7, 90, 116);
    // Each label comes right before its edit control, because Alt with the underlined letter moves
    // to the next control that can take the focus. The order of items is also the tab order.
    t.Item(kStatic, -1, "&Caption:", SS_LEFT, 105, 9, 50, 10);
    t.Item(kEdit, kIdCaption, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 160, 7, 133, 13);
    t.Item(kStatic, -1, "&Macro:", SS_LEFT, 105, 27, 50, 10);
    t.Item(kEdit, kIdMacro, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 160, 25, 133, 13);
    t.Item(kStatic, -1, "&Help text:", SS_LEFT, 105, 45, 50, 10);
    t.Item(kEdit, kIdHelp, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 160, 43, 133, 13);
    t.Item(kStatic, -1, "&Quick key:", SS_LEFT, 105, 63, 50, 10);
    t.Item(kEdit, kIdKey, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 160, 61, 133, 13);
    t.Item(kButton, kIdAdd, "&Add", BS_PUSHBUTTON | WS_TABSTOP, 7, 129, 42, 14);
    t.Item(kButton, kIdRemove, "&Remove", BS_PUSHBUTTON | WS_TABSTOP, 55, 129, 42, 14);
    t.Item(kButton, kIdUp, "&Up", BS_PUSHBUTTON | WS_TABSTOP, 105, 85, 42, 14);
    t.Item(kButton, kIdDown, "&Down", BS_PUSHBUTTON | WS_TABSTOP, 153, 85, 42, 14);
    t.Item(kButton, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 187, 129, 50, 14);
    t.Item(kButton, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 243, 129, 50, 14);
    Editor e;
    e.buttons = *buttons;
    // Gives keys one entry per button before the dialog starts, as ShowCurrent indexes both
    // vectors with the same number.
    for (const Button& b : e.buttons) e.keys.push_back(QuickKeyName(b.key, b.modifiers));
    INT_PTR r = DialogBoxIndirectParamA(Instance(), t.get(), owner, EditorProc, reinterpret_cast<LPARAM>(&e));
    if (r != IDOK) return false;
    *buttons = std::move(e.buttons);
    // OK counts as a change even when the buttons are the same as before.
    return true;
}

}  // namespace cvnmacro
