// Choosing addressees: the addressing dialog over the world's users and
// groups and the signed-in user's address book, and the address book
// itself (its dialog and the entries the mail program adds).
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/cvnmail/addressbook.h"
#include "platform/cvnmail/dll/forms.h"
#include "platform/cvnmail/dll/library.h"
#include "platform/cvnmail/dll/resource.h"
#include "platform/cvnworld.h"

using namespace mail;

namespace {

// Bounds each walk over users or groups, so that a chain of ids that never reaches 0 still ends.
constexpr int kUsersMax = 10000;
constexpr char kTransport[] = "MAIL";

// The sizes are compared first, which lets std::equal read b without running past its end.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Builds the book's path from the given directory, or from the post office when that is null or
// empty. The result is empty when there is no directory or nobody is signed in, and callers test
// for that. C:\MAIL with the login SAM gives C:\MAIL\SAM.ADB; a directory ending in a slash or
// colon gets no backslash added.
std::string BookPath(LPCSTR directory) {
    std::string dir = directory ? directory : "";
    if (dir.empty()) dir = Lib().world.post_office();
    auto me = Lib().world.signed_in();
    if (dir.empty() || !me) return {};
    if (dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
    return dir + UpperLogin(me->login) + ".ADB";
}

// A missing or unreadable book reads as an empty one. It is opened without create, so merely
// looking at a book makes no file.
std::vector<BookEntry> BookEntries(const std::string& path) {
    std::vector<BookEntry> out;
    AddressBook book;
    if (path.empty() || book.open(path, false) != MAIL_OK || book.list(&out) != MAIL_OK) out.clear();
    return out;
}

std::string Text(UINT id) {
    char t[256] = "";
    LoadStringA(Lib().module, id, t, sizeof t);
    return t;
}

void Say(HWND d, UINT id, const std::string& name) {
    std::string f = Text(id);
    size_t at = f.find("%s");
    // The name is cut to 100 characters to keep the message box readable; a text without %s is
    // shown as it is.
    if (at != std::string::npos) f.replace(at, 2, name.substr(0, 100));
    MessageBoxA(d, f.c_str(), Text(IDS_ADDR_CAPTION).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

Address OfBook(const BookEntry& e) {
    Address a;
    a.kind = e.kind;
    a.flags = e.flags;
    a.name = e.name;
    a.address = e.address;
    return a;
}

// ---------------------------------------------------------------- the addressing dialog

struct Chooser {
    std::vector<Address> candidates;  // in the order of the names list
    std::vector<BookEntry> book;
    // Working copies of To, Cc and Bcc, indexed like kListIds. The caller's windows are written
    // only by Finish, so Cancel leaves them as they were.
    std::vector<Address> lists[3];
    // A null window means the caller does not offer that list.
    HWND windows[3] = {};
    bool merge = false;
    HANDLE help = nullptr;
};

constexpr int kListIds[3] = {IDC_ADDR_TO, IDC_ADDR_CC, IDC_ADDR_BCC};

// The address of a typed or chosen name: a world user or group, or an
// entry of the address book; nothing for any other name.
std::optional<Address> Known(const Chooser& c, const std::string& name) {
    // World names win over the book: an entry whose name equals that of a user or group is not
    // reached by it. Within the book the first entry matching by name or by address is taken.
    if (KnownName(name)) return AddressOfName(name);
    for (const BookEntry& e : c.book)
        if (SameText(e.name, name) || SameText(e.address, name)) return OfBook(e);
    return std::nullopt;
}

// Tells whether a row may be handed back. A group must carry an address that names an existing
// group; any other row passes if its address or, failing that, its name is known.
bool RowKnown(const Chooser& c, const Address& a) {
    if (a.kind == MAIL_ADDR_GROUP) return a.address && Lib().world.group(*a.address);
    for (const std::optional<std::string>* t : {&a.address, &a.name})
        if (*t && Known(c, **t)) return true;
    return false;
}

void ShowList(HWND d, const Chooser& c, int which) {
    HWND list = GetDlgItem(d, kListIds[which]);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // The temporary made by shown() lives until SendMessageA has returned, which is as long as the
    // pointer is needed.
    for (const Address& a : c.lists[which]) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(a.shown().c_str()));
}

// Fills the names list with users, then groups, then book entries. Each row's item data is its
// index in candidates, so AddTo finds the right address even if the list box orders its rows
// differently.
void FillNames(HWND d, Chooser& c) {
    HWND names = GetDlgItem(d, IDC_ADDR_NAMES);
    auto add = [&](const std::string& shown, Address a) {
        LRESULT at = SendMessageA(names, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        // A row the list box refused gets no candidate, since nothing could refer to it.
        if (at < 0) return;
        SendMessageA(names, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(c.candidates.size()));
        c.candidates.push_back(std::move(a));
    };
    UserRecord u = {};
    int guard = 0;
    for (int32_t id = FIRST_USER(&u); id != 0 && guard++ < kUsersMax; id = NEXT_USER(id, &u))
        add(std::string(u.login) + (u.fullName[0] ? std::string("  (") + u.fullName + ")" : ""), AddressOfName(u.login));
    GroupRecord g = {};
    guard = 0;
    for (int32_t id = FIRST_GROUP(&g); id != 0 && guard++ < kUsersMax; id = NEXT_GROUP(id, &g))
        add(std::string(g.name) + "  " + Text(IDS_ADDR_GROUPMARK), AddressOfName(g.name));
    for (const BookEntry& e : c.book) add(e.name + "  <" + e.address + ">", OfBook(e));
}

// A typed name goes first; the rows selected in the names list are used only when the typed field
// is blank after trimming spaces.
void AddTo(HWND d, Chooser& c, int which) {
    char typed[256] = "";
    GetDlgItemTextA(d, IDC_ADDR_TYPED, typed, sizeof typed);
    std::string name = typed;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    // Two addresses count as the same when their shown texts match without regard to case, so a
    // list does not get the same visible row twice.
    auto has = [&](const Address& a) {
        for (const Address& r : c.lists[which])
            if (SameText(r.shown(), a.shown())) return true;
        return false;
    };
    if (!name.empty()) {
        auto a = Known(c, name);
        // An unknown name stays in the field, so the user can correct it.
        if (!a) return Say(d, IDS_ADDR_UNKNOWN, name);
        if (!has(*a)) c.lists[which].push_back(*a);
        SetDlgItemTextA(d, IDC_ADDR_TYPED, "");
    } else {
        HWND names = GetDlgItem(d, IDC_ADDR_NAMES);
        int n = static_cast<int>(SendMessageA(names, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            if (SendMessageA(names, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
            auto at = static_cast<size_t>(SendMessageA(names, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            // A failed LB_GETITEMDATA gives -1, which turns into a huge size_t and is dropped by
            // the bound test.
            if (at < c.candidates.size() && !has(c.candidates[at])) c.lists[which].push_back(c.candidates[at]);
        }
    }
    ShowList(d, c, which);
}

// Removes the selected rows of all three lists in one go. Row i of a list box is taken to be
// element i of its vector, so these boxes must keep the order in which ShowList adds.
void RemoveChosen(HWND d, Chooser& c) {
    for (int which = 0; which < 3; ++which) {
        HWND list = GetDlgItem(d, kListIds[which]);
        // Runs from the last row to the first, so an erase does not shift the rows still to be
        // looked at.
        for (int i = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)) - 1; i >= 0; --i)
            if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 &&
                static_cast<size_t>(i) < c.lists[which].size())
                c.lists[which].erase(c.lists[which].begin() + i);
        ShowList(d, c, which);
    }
}

// Checks every row before any window is written, so one unknown addressee leaves all of the
// caller's lists unchanged and the dialog open.
bool Finish(HWND d, Chooser& c) {
    for (const auto& l : c.lists)
        for (const Address& a : l)
            if (!RowKnown(c, a)) {
                Say(d, IDS_ADDR_UNKNOWN, a.shown());
                return false;
            }
    for (int which = 0; which < 3; ++which)
        if (c.windows[which]) EditListSetRows(c.windows[which], c.lists[which]);
    return true;
}

INT_PTR CALLBACK ChooseDlgProc(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the Chooser, which is why WM_COMMAND tests it.
    auto* c = reinterpret_cast<Chooser*>(GetWindowLongPtrA(d, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        c = reinterpret_cast<Chooser*>(lParam);
        SetWindowLongPtrA(d, DWLP_USER, lParam);
        CENTRECHILDWINDOW(d);
        FillNames(d, *c);
        for (int which = 0; which < 3; ++which) {
            ShowList(d, *c, which);
            // The To list is closed for a merge note even when its window was given.
            bool offered = c->windows[which] && !(which == 0 && c->merge);
            EnableWindow(GetDlgItem(d, kListIds[which]), offered);
            // This, and the subtraction in WM_COMMAND, need the three add buttons to have
            // consecutive ids in the order To, Cc, Bcc.
            EnableWindow(GetDlgItem(d, IDC_ADDR_TO_ADD + which), offered);
        }
        // Matches the 256-byte buffer in AddTo, less its NUL.
        SendDlgItemMessageA(d, IDC_ADDR_TYPED, EM_LIMITTEXT, 255, 0);
        return TRUE;
    case WM_COMMAND:
        if (!c) return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_ADDR_TO_ADD:
        case IDC_ADDR_CC_ADD:
        case IDC_ADDR_BCC_ADD: AddTo(d, *c, LOWORD(wParam) - IDC_ADDR_TO_ADD); return TRUE;
        case IDC_ADDR_REMOVE: RemoveChosen(d, *c); return TRUE;
        case IDC_ADDR_HELP:
            if (c->help) SHOWHELPCONTEXT(c->help, 0);
            return TRUE;
        case IDOK:
            if (Finish(d, *c)) EndDialog(d, 1);
            return TRUE;
        case IDCANCEL: EndDialog(d, 0); return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------- the address book dialog

struct BookDialog {
    std::string path;
    // Element i belongs to row i of the list box; the delete button picks the id by that position.
    std::vector<BookEntry> entries;
};

// Reads the book anew after each change, so rows and entries stay in step and changes by other
// programs show up too.
void FillBook(HWND d, BookDialog& b) {
    b.entries = BookEntries(b.path);
    HWND list = GetDlgItem(d, IDC_BOOK_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const BookEntry& e : b.entries) {
        std::string shown = e.name == e.address ? e.name : e.name + "  <" + e.address + ">";
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
}

INT_PTR CALLBACK BookDlgProc(HWND d, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* b = reinterpret_cast<BookDialog*>(GetWindowLongPtrA(d, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(d, DWLP_USER, lParam);
        CENTRECHILDWINDOW(d);
        SendDlgItemMessageA(d, IDC_BOOK_NAME, EM_LIMITTEXT, AddressBook::kTextMax, 0);
        FillBook(d, *reinterpret_cast<BookDialog*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (!b) return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_BOOK_ADD: {
            char name[AddressBook::kTextMax + 1] = "";
            GetDlgItemTextA(d, IDC_BOOK_NAME, name, sizeof name);
            if (!name[0]) return TRUE;
            AddressBook book;
            bool added = false;
            BookEntry e;
            // The dialog asks for one text only, which serves as both name and address.
            e.name = e.address = name;
            e.transport = kTransport;
            // The value of added is not looked at: an address already in the book counts as
            // success and gives no message.
            if (book.open(b->path, true) != MAIL_OK || book.add(e, &added) != MAIL_OK)
                Say(d, IDS_BOOK_NOT_WRITTEN, name);
            SetDlgItemTextA(d, IDC_BOOK_NAME, "");
            FillBook(d, *b);
            return TRUE;
        }
        case IDC_BOOK_DELETE: {
            LRESULT at = SendDlgItemMessageA(d, IDC_BOOK_LIST, LB_GETCURSEL, 0, 0);
            // LB_GETCURSEL is negative when no row is chosen.
            if (at < 0 || static_cast<size_t>(at) >= b->entries.size()) return TRUE;
            AddressBook book;
            if (book.open(b->path, false) == MAIL_OK) book.remove(b->entries[static_cast<size_t>(at)].id);
            FillBook(d, *b);
            return TRUE;
        }
        case IDOK:
        case IDCANCEL: EndDialog(d, 1); return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

extern "C" {

// Lets the user edit up to three address lists and returns 1 only after OK. Cancel, an unreadable
// list and a dialog that could not be shown all return 0.
int WINAPI CHOOSE_ADDRESSES(HWND owner, HANDLE helpStack, DWORD helpId, UINT, HWND to, HWND cc, HWND bcc,
                            LPCSTR directory, DWORD mergeNote, HMAILCONTEXT) {
    Chooser c;
    c.windows[0] = to;
    c.windows[1] = cc;
    c.windows[2] = bcc;
    c.merge = mergeNote == 1;
    c.help = helpStack;
    for (int which = 0; which < 3; ++which)
        if (c.windows[which]) {
            auto rows = EditListRows(c.windows[which]);
            if (!rows) return Fail(MAIL_ERR_ARGUMENT), 0;
            c.lists[which] = std::move(*rows);
        }
    c.book = BookEntries(BookPath(directory));
    // The help context must be pushed and popped in a pair around the modal dialog, whatever its
    // result.
    if (helpStack) PUSHHELPCONTEXT(helpStack, helpId);
    INT_PTR r = DialogBoxParamA(Lib().module, "MAILADDRESS", owner, ChooseDlgProc, reinterpret_cast<LPARAM>(&c));
    if (helpStack) POPHELPCONTEXT(helpStack);
    return r == 1 ? 1 : 0;
}

BOOL WINAPI OPEN_ADDRESSBOOK(HWND owner, LPCSTR directory) {
    BookDialog b{BookPath(directory), {}};
    // Without a path there is no signed-in user or no directory, so no dialog is shown.
    if (b.path.empty()) return Fail(MAIL_ERR_NOWORLD), FALSE;
    return DialogBoxParamA(Lib().module, "MAILADDRESSBOOK", owner, BookDlgProc, reinterpret_cast<LPARAM>(&b)) == 1;
}

BOOL WINAPI ADD_ADDRESSBOOK(const MailAddress* entry, UINT, LPCSTR transport, LPCSTR directory) {
    auto a = entry ? ReadAddress(entry, entry->size) : std::nullopt;
    std::string path = BookPath(directory);
    if (!a || path.empty()) return Fail(MAIL_ERR_ARGUMENT), FALSE;
    BookEntry e;
    // The book stores just two kinds: a group stays a group and anything else becomes a recipient.
    e.kind = a->kind == MAIL_ADDR_GROUP ? MAIL_ADDR_GROUP : MAIL_ADDR_RECIPIENT;
    e.flags = a->flags;
    e.name = a->shown();
    // The shown name stands in for a missing address, since the book tells its entries apart by
    // address.
    e.address = a->address ? *a->address : e.name;
    // A long transport is cut to kTextMax bytes, whereas a name or address beyond that makes add()
    // refuse the entry.
    e.transport = transport ? std::string(transport, strnlen(transport, AddressBook::kTextMax)) : kTransport;
    AddressBook book;
    bool added = false;
    int r = book.open(path, true);
    if (r == MAIL_OK) r = book.add(e, &added);
    // TRUE also covers an address that was already there.
    return r == MAIL_OK ? TRUE : (Fail(r), FALSE);
}

}  // extern "C"
