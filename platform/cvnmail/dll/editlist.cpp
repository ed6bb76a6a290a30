// CvnEditList: the To, Cc and Bcc lists of an item form. A superclass of
// the system EDIT control that keeps address rows beside its text: rows
// added by messages show as their names separated by "; ", and names the
// user types become rows when the rows are next read.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "platform/cvnmail/dll/forms.h"
#include "platform/cvnmail/dll/library.h"

using namespace mail;

namespace {

// Keeps two views of one list in step: the text in the EDIT window and the address rows in a
// ListState hung on the window as a property. ShowRows writes the rows out as text, and TakeText
// turns changed text back into rows; reading or adding rows runs TakeText first, so typed names
// count. RegisterEditList has to succeed before a window of the class exists, because it saves the
// system procedure that the others call through.
constexpr char kStateProp[] = "CvnEditListState";
constexpr size_t kTextLimit = 4096;
constexpr size_t kRowsMax = 1000;

struct Row {
    uint32_t handle = 0;
    Address address;
};

struct ListState {
    std::vector<Row> rows;
    // Handles count from 1 because 0 means "from the start" going into NextRow and "no row" coming
    // out.
    uint32_t nextHandle = 1;
    std::string shown;  // the text as the rows last set it
};

WNDPROC g_editProc = nullptr;

ListState* StateOf(HWND w) { return static_cast<ListState*>(GetPropA(w, kStateProp)); }

bool SameName(const std::string& a, const std::string& b) {
    // The casts matter: std::tolower is undefined for negative values, which a plain char above
    // 127 may have.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Only the ends are trimmed: in "  Ann Lee " b is 2 and e is 8, so the seven characters "Ann Lee"
// remain. A text of blanks alone gives an empty string.
std::string Trim(std::string s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string JoinNames(const std::vector<Row>& rows) {
    std::string out;
    for (const Row& r : rows) {
        if (!out.empty()) out += "; ";
        out += r.address.shown();
    }
    return out;
}

// Recording the text in shown lets the next TakeText see that nobody has typed since, and leave
// the rows as they are.
void ShowRows(HWND w, ListState& s) {
    s.shown = JoinNames(s.rows);
    CallWindowProcA(g_editProc, w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.shown.c_str()));
}

Row NewRow(ListState& s, Address a) { return Row{s.nextHandle++, std::move(a)}; }

// The typed text into rows: a name that equals a row's keeps that row.
void TakeText(HWND w, ListState& s) {
    std::string text = WindowText(w, kTextLimit);
    // Untouched text is not parsed again, so a row shown as "Lee, Ann" is not split at its comma.
    if (text == s.shown) return;
    std::vector<Row> old = std::move(s.rows), now;
    size_t start = 0;
    // The last name sets start to size + 1, which ends the loop: "Ann;Bob" has size 7 and start
    // runs 0, 4, 8. After a closing separator start equals size, and the empty name found there is
    // skipped.
    while (start <= text.size() && now.size() < kRowsMax) {
        size_t end = text.find_first_of(";,", start);
        if (end == std::string::npos) end = text.size();
        std::string name = Trim(text.substr(start, end - start));
        start = end + 1;
        if (name.empty()) continue;
        auto kept = std::find_if(old.begin(), old.end(), [&](const Row& r) { return SameName(r.address.shown(), name); });
        if (kept != old.end()) {
            now.push_back(std::move(*kept));
            // A kept row can be matched only once. With one row "Ann", the text "Ann; Ann" keeps
            // that row for the first name and makes a new one for the second.
            old.erase(kept);
        } else {
            now.push_back(NewRow(s, AddressOfName(name)));
        }
    }
    s.rows = std::move(now);
    s.shown = text;
}

// The record is a prefix followed by a packed address, and size counts both. It is unpacked before
// anything changes, so a bad record leaves the list alone. TakeText must come before ShowRows,
// which would otherwise overwrite names typed but not yet read.
LRESULT AddRow(HWND w, ListState& s, WPARAM size, LPARAM record) {
    if (!record || size < MAIL_LISTROW_PREFIX || size > MAIL_LISTROW_MAX || s.rows.size() >= kRowsMax) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(record);
    auto a = UnpackAddress(p + MAIL_LISTROW_PREFIX, size - MAIL_LISTROW_PREFIX);
    if (!a) return 0;
    TakeText(w, s);
    s.rows.push_back(NewRow(s, std::move(*a)));
    ShowRows(w, s);
    return 1;
}

// The caller walks the list by passing back the last handle: with rows 1 and 2, previous 0 gives
// 1, 1 gives 2 and 2 gives 0. A handle no longer in the list also gives 0. No buffer size is
// passed, so the buffer must have room for MAIL_LISTROW_MAX bytes.
LRESULT NextRow(HWND w, ListState& s, WPARAM previous, LPARAM buffer) {
    TakeText(w, s);
    auto it = s.rows.begin();
    if (previous) {
        it = std::find_if(s.rows.begin(), s.rows.end(), [&](const Row& r) { return r.handle == previous; });
        if (it != s.rows.end()) ++it;
    }
    if (it == s.rows.end() || !buffer) return 0;
    std::vector<uint8_t> packed = PackAddress(it->address);
    if (MAIL_LISTROW_PREFIX + packed.size() > MAIL_LISTROW_MAX) return 0;
    auto* out = reinterpret_cast<uint8_t*>(buffer);
    std::memset(out, 0, MAIL_LISTROW_PREFIX);
    std::memcpy(out + MAIL_LISTROW_PREFIX, packed.data(), packed.size());
    return it->handle;
}

LRESULT AddName(HWND w, ListState& s, LPARAM name) {
    const char* n = reinterpret_cast<const char*>(name);
    // No more than 256 characters of the name are read, so a missing terminator does not let the
    // read run on.
    std::string t = n ? Trim(std::string(n, strnlen(n, 256))) : std::string();
    if (t.empty() || s.rows.size() >= kRowsMax) return 0;
    TakeText(w, s);
    s.rows.push_back(NewRow(s, AddressOfName(t)));
    ShowRows(w, s);
    return 1;
}

LRESULT CALLBACK EditListProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListState* s = StateOf(w);
    switch (msg) {
    // The state must be in place before the EDIT procedure sees the window; returning FALSE stops
    // the window's creation.
    case WM_NCCREATE: {
        auto* fresh = new (std::nothrow) ListState;
        if (!fresh || !SetPropA(w, kStateProp, fresh)) {
            delete fresh;
            return FALSE;
        }
        break;
    }
    // After the state is freed the message still goes on to the EDIT procedure, which has its own
    // data to release.
    case WM_NCDESTROY:
        RemovePropA(w, kStateProp);
        delete s;
        s = nullptr;
        break;
    case EDITLIST_ADDROW: return s ? AddRow(w, *s, wParam, lParam) : 0;
    case EDITLIST_NEXTROW: return s ? NextRow(w, *s, wParam, lParam) : 0;
    case EDITLIST_RESET:
        if (!s) return 0;
        // nextHandle is not set back, so a handle from before the reset does not match a later
        // row.
        s->rows.clear();
        ShowRows(w, *s);
        return 1;
    case EDITLIST_ADDNAME: return s && wParam == 1 ? AddName(w, *s, lParam) : 0;
    case EDITLIST_SETREADONLY: return CallWindowProcA(g_editProc, w, EM_SETREADONLY, wParam != 0, 0);
    default: break;
    }
    return CallWindowProcA(g_editProc, w, msg, wParam, lParam);
}

}  // namespace

namespace mail {

bool RegisterEditList(HINSTANCE module) {
    WNDCLASSA wc = {};
    if (!GetClassInfoA(nullptr, "EDIT", &wc)) return false;
    // The system procedure has to be saved before the next line replaces it in wc. The other class
    // values, such as the extra window bytes, stay as EDIT needs them.
    g_editProc = wc.lpfnWndProc;
    wc.lpfnWndProc = EditListProc;
    wc.hInstance = module;
    wc.style |= CS_GLOBALCLASS;
    wc.lpszClassName = MAIL_EDITLIST_CLASS;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// nullopt means the window is not such a list; an empty vector means a list without rows.
std::optional<std::vector<Address>> EditListRows(HWND list) {
    ListState* s = list && IsWindow(list) ? StateOf(list) : nullptr;
    if (!s) return std::nullopt;
    TakeText(list, *s);
    std::vector<Address> out;
    for (const Row& r : s->rows) out.push_back(r.address);
    return out;
}

// More than kRowsMax rows are refused as a whole, with the old rows kept. Accepted rows all get
// new handles.
bool EditListSetRows(HWND list, const std::vector<Address>& rows) {
    ListState* s = list && IsWindow(list) ? StateOf(list) : nullptr;
    if (!s || rows.size() > kRowsMax) return false;
    s->rows.clear();
    for (const Address& a : rows) s->rows.push_back(NewRow(*s, a));
    ShowRows(list, *s);
    return true;
}

// A user is looked for first, so a name that is both user and group becomes the user. An unknown
// name still gives an address, with the name in both fields.
Address AddressOfName(const std::string& name) {
    Address a;
    a.name = name;
    a.address = name;
    if (auto u = Lib().world.user(name)) {
        a.user = u->id;
    } else if (Lib().world.group(name)) {
        a.kind = MAIL_ADDR_GROUP;
        a.flags = MAIL_ADDRFLAG_GROUP;
    }
    return a;
}

bool KnownName(const std::string& name) { return Lib().world.user(name) || Lib().world.group(name); }

std::string WindowText(HWND w, size_t limit) {
    if (!w) return {};
    LRESULT n = SendMessageA(w, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return {};
    // The limit leaves out the terminator: a text of 5000 with limit 4096 gets a buffer of 4097
    // and returns at most 4096 characters.
    size_t size = std::min<size_t>(static_cast<size_t>(n), limit) + 1;
    std::string out(size, '\0');
    LRESULT got = SendMessageA(w, WM_GETTEXT, size, reinterpret_cast<LPARAM>(out.data()));
    out.resize(got > 0 ? std::min<size_t>(static_cast<size_t>(got), size - 1) : 0);
    return out;
}

}  // namespace mail
