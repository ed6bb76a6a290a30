// FIELDMENUDLGPROC: the dialog FIELDMENU that shows, edits and picks from
// the pop-up menu of a field. The menu is the database item whose number is
// the field number (logic/fieldmenu.h gives its two stored forms); it is
// read when the dialog opens and written back when the dialog closes, but
// only when it was read, changed and may be edited.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/fieldedit.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/logic/fieldmenu.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace contact {

namespace {

// The dialog's parameter block, kept in its DWLP_USER word.
struct FieldMenuDialog {
    const char* caption = "";
    std::string fieldName;
    HWND card = nullptr;
    // Decides the form of the menu: nonzero is a free list of entries, zero a fixed set of
    // kMenuSlots rows in which the row number is the slot number.
    int level = 0;
    // False means the stored bytes are OEM text, converted after reading and back before writing.
    bool ansi = false;
    int field = 0;
    char* entry = nullptr;  // the chosen entry (kSlotSize bytes), or null
    bool editAllowed = false;
    // Longest entry in characters, without the terminating zero.
    int maxEntry = 0;
    uint32_t position = 0;  // where the item is stored, 0 none
    bool loaded = false;    // the stored menu was read (or there is none)
    bool changed = false;
};

// Null until WM_INITDIALOG has stored the block; a dialog gets some messages before that.
FieldMenuDialog* StateOf(HWND dialog) {
    return reinterpret_cast<FieldMenuDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_MENU_LIST); }

// Replaces byte for byte, so the length stays the same, and leaves zero bytes alone whatever the
// table holds at index 0.
void Convert(std::vector<uint8_t>& bytes, const unsigned char* table) {
    for (uint8_t& b : bytes)
        if (b) b = table[b];
}

// An invalid row gives an empty string. The buffer has one byte more for the zero LB_GETTEXT
// writes: a row of 5 characters is read into 6 bytes and cut back to 5.
std::string Row(HWND list, int row) {
    const LRESULT n = SendMessageA(list, LB_GETTEXTLEN, row, 0);
    if (n < 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
}

// LB_ERR, which is -1, when no row is selected; callers test for a negative value.
int Selected(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LB_GETCURSEL, 0, 0)); }

// Rows of the slot form were composed by MenuRowText, so the entry has to be taken out of them
// again.
std::string EntryOfRow(const FieldMenuDialog& s, const std::string& row) { return s.level ? row : MenuRowEntry(row); }

// Keeps the order of the list box, which for the slot form makes the index in the result the slot
// number.
std::vector<std::string> Entries(HWND dialog, const FieldMenuDialog& s) {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessageA(List(dialog), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(EntryOfRow(s, Row(List(dialog), i)));
    return out;
}

void Load(HWND dialog, FieldMenuDialog& s) {
    HDB db = CardGetDatabase(s.card);
    std::vector<uint8_t> data(65536);
    size_t length = 0;
    s.position = db ? READ_DBITEM(db, s.field, data.size(), &length, data.data()) : 0;
    // A menu is taken as read when it came whole, or when there is none;
    // one that could not be read is never written over.
    const int error = db ? DB_LASTERROR(db) : cvndb::kDbBadArgument;
    // A nonzero position needs kDbOk and position 0 needs kDbNotFound. Any other pairing leaves
    // loaded false: the dialog opens on an empty menu and Store writes nothing.
    s.loaded = db && (s.position ? error == cvndb::kDbOk : error == cvndb::kDbNotFound);
    if (!s.loaded) length = 0;
    data.resize(length);
    // Runs after the resize, so only the bytes really read are converted, and before the parsing,
    // so the entries are ANSI text for the list box.
    if (!s.ansi) Convert(data, Program().oemToAnsi);
    const std::vector<std::string> entries = ParseFieldMenu(data.data(), data.size(), s.level, s.field);
    HWND list = List(dialog);
    if (s.level) {
        for (const std::string& e : entries) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
        return;
    }
    int tab = 6;
    // A single value applies to all stops: tabs fall at 6, 12, 18 and so on, in dialog units.
    SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    // Empty slots get a row too, which keeps row and slot numbers equal. The loop relies on
    // ParseFieldMenu giving at least kMenuSlots entries at level 0, even from no bytes.
    for (int slot = 0; slot < kMenuSlots; ++slot) {
        const std::string row = MenuRowText(slot, entries[static_cast<size_t>(slot)], s.maxEntry);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    }
}

// Called from WM_DESTROY, so changes are written however the dialog was closed, Cancel included.
void Store(HWND dialog, const FieldMenuDialog& s) {
    HDB db = CardGetDatabase(s.card);
    if (!db || !s.loaded || !s.changed || !s.editAllowed) return;
    std::vector<uint8_t> data = BuildFieldMenu(Entries(dialog, s), s.level, s.field);
    if (!s.ansi) Convert(data, Program().ansiToOem);
    // Uses the position found by Load, which is 0 when the field had no menu yet.
    WRITE_DBITEM(db, s.position, s.field, data.size(), data.data());
}

// The entry text asked of the user; false on cancel.
bool AskEntry(HWND dialog, const FieldMenuDialog& s, std::string* text) {
    char buffer[cvndb::kSlotSize] = "";
    // The count of lstrcpynA includes the zero: with maxEntry 30 it is 31, and 30 characters are
    // kept. The text passed in is the proposal shown, and it stays unchanged on cancel.
    lstrcpynA(buffer, text->c_str(), s.maxEntry + 1);
    if (!CVNGETSTR(dialog, Program().helpStack, 8054, TextLoad(IDS_MENU_ENTRY_PROMPT), TextLoad(IDS_TEXT_CAPTION),
                   buffer, s.maxEntry, 0, FALSE))
        return false;
    *text = buffer;
    return true;
}

// The stored menu's length with one more entry: it must stay an item.
bool Fits(HWND dialog, const FieldMenuDialog& s, const std::string& extra) {
    // Builds the whole item for trial, so the overhead of the stored form is counted. The later
    // OEM conversion does not change the size.
    std::vector<std::string> entries = Entries(dialog, s);
    entries.push_back(extra);
    return BuildFieldMenu(entries, s.level, s.field).size() <= cvndb::kMaxItem;
}

void OnAdd(HWND dialog, FieldMenuDialog& s) {
    std::string text;
    // Only the free list can grow; the slot form has a fixed number of rows.
    if (s.level && s.editAllowed && AskEntry(dialog, s, &text)) {
        if (!Fits(dialog, s, text)) {
            CVNREFUSEDKEY();
        } else {
            // The returned index is where the row landed, which need not be the end if the list
            // sorts.
            LRESULT at = SendMessageA(List(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageA(List(dialog), LB_SETCURSEL, at, 0);
            s.changed = true;
        }
    }
    SetFocus(List(dialog));
}

void OnEdit(HWND dialog, FieldMenuDialog& s) {
    const int sel = Selected(dialog);
    if (sel < 0 || !s.editAllowed) return;
    HWND list = List(dialog);
    std::string text = EntryOfRow(s, Row(list, sel));
    if (AskEntry(dialog, s, &text)) {
        // The row is replaced by deleting and adding. A free entry may land elsewhere, but a slot
        // goes back in at sel: editing row 3 deletes row 3 and inserts at 3, so the rows below
        // regain their numbers.
        SendMessageA(list, LB_DELETESTRING, sel, 0);
        LRESULT at = s.level ? SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()))
                             : SendMessageA(list, LB_INSERTSTRING, sel,
                                            reinterpret_cast<LPARAM>(MenuRowText(sel, text, s.maxEntry).c_str()));
        SendMessageA(list, LB_SETCURSEL, at, 0);
        s.changed = true;
    }
    SetFocus(list);
}

void OnDelete(HWND dialog, FieldMenuDialog& s) {
    const int sel = Selected(dialog);
    if (sel < 0 || !s.editAllowed) return;
    HWND list = List(dialog);
    SendMessageA(list, LB_DELETESTRING, sel, 0);
    // A slot is emptied, not removed, or the later entries would move to other slots.
    if (!s.level)
        SendMessageA(list, LB_INSERTSTRING, sel, reinterpret_cast<LPARAM>(MenuRowText(sel, "", s.maxEntry).c_str()));
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    // Selects the row that moved up, or the new last one: deleting row 4 of 5 leaves n = 4, so row
    // 3 is chosen. With no rows left the value is -1, which clears the selection.
    SendMessageA(list, LB_SETCURSEL, sel < n ? sel : n - 1, 0);
    s.changed = true;
    SetFocus(GetDlgItem(dialog, IDC_MENU_DELETE));
}

void OnOk(HWND dialog, FieldMenuDialog& s) {
    // A caller that passed no buffer wants no choice, so OK does nothing and the dialog stays
    // open.
    if (!s.entry) return;
    const int sel = Selected(dialog);
    const std::string text = sel >= 0 ? EntryOfRow(s, Row(List(dialog), sel)) : std::string();
    // The caller's buffer must have kSlotSize bytes; a longer text is cut and still ends in a
    // zero. With no selection it becomes empty.
    lstrcpynA(s.entry, text.c_str(), cvndb::kSlotSize);
    EndDialog(dialog, 1);
}

BOOL OnInitDialog(HWND dialog, FieldMenuDialog* s) {
    // The block lives on the stack of FieldMenuRun, which is enough because DialogBoxParamA
    // returns only after the dialog is gone.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    SetDlgItemTextA(dialog, IDC_MENU_FIELD, s->fieldName.c_str());
    Load(dialog, *s);
    if (!s->level) EnableWindow(GetDlgItem(dialog, IDC_MENU_ADD), FALSE);
    if (!s->editAllowed)
        for (int id : {IDC_MENU_ADD, IDC_MENU_EDIT, IDC_MENU_DELETE}) EnableWindow(GetDlgItem(dialog, id), FALSE);
    if (!s->entry) ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
    CENTRECHILDWINDOW(dialog);
    SetWindowTextA(dialog, s->caption);
    SetFocus(List(dialog));
    // FALSE keeps the focus just set; TRUE would let the dialog manager choose the control.
    return FALSE;
}

BOOL OnCommand(HWND dialog, FieldMenuDialog& s, int id, int code) {
    switch (id) {
    case IDC_MENU_ADD: OnAdd(dialog, s); return TRUE;
    case IDC_MENU_EDIT: OnEdit(dialog, s); return TRUE;
    case IDC_MENU_DELETE: OnDelete(dialog, s); return TRUE;
    case IDOK: OnOk(dialog, s); return TRUE;
    case IDCANCEL: EndDialog(dialog, 2); return TRUE;
    case IDC_MENU_HELP: SHOWHELPCONTEXT(Program().helpStack, 0); return TRUE;
    case IDC_MENU_LIST:
        if (code != LBN_DBLCLK) return FALSE;
        // A double click picks the entry when the caller wants one, otherwise it edits the row.
        if (s.entry) OnOk(dialog, s);
        else OnEdit(dialog, s);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

extern "C" INT_PTR CALLBACK FIELDMENUDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    FieldMenuDialog* s = StateOf(dialog);
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(dialog, reinterpret_cast<FieldMenuDialog*>(lParam));
    case WM_COMMAND: return s ? OnCommand(dialog, *s, LOWORD(wParam), HIWORD(wParam)) : FALSE;
    case WM_DESTROY:
        // The list box still exists at this point, since a parent gets WM_DESTROY before its
        // children are destroyed, so Store can read the rows.
        if (s) Store(dialog, *s);
        return FALSE;
    default: return FALSE;
    }
}

bool FieldMenuRun(HWND owner, HWND card, const char* caption, int field, char* entry, bool editAllowed) {
    const cvndb::DbHeader* h = CardLockHeader(card);
    if (!h || field < 0 || field >= kFieldCount) {
        CardUnlockHeader(card);
        return false;
    }
    FieldMenuDialog s;
    s.caption = caption ? caption : "";
    // The name is read up to 21 characters, so it needs no terminating zero in the header. The
    // copy allows the header to be unlocked before the modal dialog runs.
    s.fieldName.assign(h->config.fields[field].name, strnlen(h->config.fields[field].name, 21));
    CardUnlockHeader(card);
    s.card = card;
    s.level = static_cast<int>(CardWord(card, kSlotLevel));
    s.ansi = CardWord(card, kSlotAnsi) != 0;
    s.field = field;
    s.entry = entry;
    s.editAllowed = editAllowed;
    s.maxEntry = MenuEntryMax(field, s.level);
    HANDLE help = Program().helpStack;
    // Pushed and popped around the dialog with the same handle, also when the dialog could not be
    // created.
    if (help) PUSHHELPCONTEXT(help, 8023);
    const INT_PTR r = DialogBoxParamA(Program().instance, "FIELDMENU", owner, FIELDMENUDLGPROC,
                                      reinterpret_cast<LPARAM>(&s));
    if (help) POPHELPCONTEXT(help);
    if (r == -1) {
        _OOPS(TextLoad(IDS_NO_DIALOG), "FIELDMENU");
        return false;
    }
    // Only OnOk ends with 1; Cancel ends with 2 and gives false.
    return r == 1;
}

}  // namespace contact
