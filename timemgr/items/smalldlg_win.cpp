// Group members and the user choice (smalldlg_win.h).
#include "timemgr/items/smalldlg_win.h"

#include <cstring>

#include "common/bytecodec.h"
#include "common/textload.h"
#include "platform/cvnappdb.h"
#include "platform/cvndlg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/editfields_win.h"

namespace timemgr {

namespace {

using cvnappdb::AppUserList;

// Runs two modal dialogs over blocks the caller owns: one turns a packed member list into list box
// selections and back, the other yields a login name. A block arrives in the lParam of
// WM_INITDIALOG, is kept as a window property and is fetched again on WM_COMMAND. List rows carry
// the user or group identifier as item data, so rows are matched by identifier and not by the text
// shown. Opening pushes a help context that EndSmall pops again. The password functions run after
// the user dialog has closed and decide whether its choice stands.
constexpr DWORD kHelpMembers = 27, kHelpSelectUser = 13, kHelpAskPassword = 14;
constexpr int kUsersList = 650, kGroupsList = 651, kNotify = 122, kReset = 652;
constexpr int kOwnButton = 501, kChoiceList = 503;
constexpr UINT kEnterPassword = 2341;
constexpr char kMembersProp[] = "Users";
constexpr char kSelUserProp[] = "SelUser";

// Lives on the stack of SelectMembersDialog, which the modal call keeps in place; the list is
// written only on OK.
struct MembersRun {
    std::vector<uint8_t>* list;
    bool noNotify;
};

// An identifier of 0 ends the walk. A user without a full name is shown by login, and a null
// except leaves nobody out. The data goes to the index LB_ADDSTRING returned, because a sorted
// list may insert the row anywhere.
void FillUsers(HWND list, const char* except) {
    UserRecord u = {};
    for (int32_t id = FIRST_USER(&u); id; id = NEXT_USER(id, &u)) {
        if (except && lstrcmpiA(u.login, except) == 0) continue;
        const LRESULT i = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u.fullName[0] ? u.fullName : u.login));
        if (i >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(i), id);
    }
}

// The list item holding this identifier, -1 when none.
int ItemOf(HWND list, int32_t id) {
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        if (static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == id) return i;
    return -1;
}

// Adds one row to a multiple selection and leaves the other rows as they are; an identifier
// without a row is ignored.
void SelectId(HWND list, int32_t id) {
    const int i = ItemOf(list, id);
    if (i >= 0) SendMessageA(list, LB_SETSEL, TRUE, i);
}

// Returns row indexes, not identifiers. A count of 0 or LB_ERR gives an empty vector, so callers
// can loop without a check.
std::vector<int> Selected(HWND list) {
    const int n = static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
    std::vector<int> items(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) SendMessageA(list, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(items.data()));
    return items;
}

// The users must be in the list box before the stored names are read, since SelectId finds a row
// by the identifier FillUsers attached.
void MembersOnInit(HWND dialog, MembersRun* run) {
    CENTRECHILDWINDOW(dialog);
    PushHelp(kHelpMembers);
    SetPropA(dialog, kMembersProp, run);
    HWND users = GetDlgItem(dialog, kUsersList), groups = GetDlgItem(dialog, kGroupsList);
    FillUsers(users, nullptr);
    GroupRecord g = {};
    for (int32_t id = FIRST_GROUP(&g); id; id = NEXT_GROUP(id, &g)) {
        const LRESULT i = SendMessageA(groups, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g.name));
        if (i >= 0) SendMessageA(groups, LB_SETITEMDATA, static_cast<WPARAM>(i), id);
    }
    const std::vector<uint8_t>& list = *run->list;
    // A list shorter than its fixed part counts as empty, and so does one whose count claims more
    // entries than its bytes hold. With the sizes in the header a count of 3 needs 3 x 13 + 17 =
    // 56 bytes, so 55 bytes select nobody.
    size_t count = list.size() >= AppUserList::kFixed ? codec::get<AppUserList::Count>(list.data()) : 0;
    if (AppUserList::SizeFor(count) > list.size()) count = 0;
    for (size_t m = 0; m < count; ++m) {
        const std::string name = codec::get_text(list.data(), AppUserList::NameAt(m), cvnappdb::kNameSize);
        // A stored login that no longer names a user selects nothing, and so is missing from the
        // list that OK writes.
        if (int32_t id = FIND_USER(name.c_str())) SelectId(users, id);
    }
    const bool notify = list.size() >= AppUserList::kFixed && codec::get<AppUserList::Notify>(list.data()) != 0;
    CheckDlgButton(dialog, kNotify, notify ? BST_CHECKED : BST_UNCHECKED);
    // Disabling keeps the check mark, so OK still stores the flag the list came with.
    EnableWindow(GetDlgItem(dialog, kNotify), !run->noNotify);
}

// Replaces the user selection with the members of all the selected groups together. Users picked
// by hand before are dropped, and a member of two groups is simply selected twice to the same
// effect.
void MembersOnGroups(HWND dialog) {
    HWND users = GetDlgItem(dialog, kUsersList), groups = GetDlgItem(dialog, kGroupsList);
    SendMessageA(users, WM_SETREDRAW, FALSE, 0);
    // Index -1 makes LB_SETSEL act on every row.
    SendMessageA(users, LB_SETSEL, FALSE, -1);
    for (int g : Selected(groups)) {
        const int32_t group = static_cast<int32_t>(SendMessageA(groups, LB_GETITEMDATA, static_cast<WPARAM>(g), 0));
        for (int32_t u = FIRST_GROUP_MEMBER(group); u; u = NEXT_GROUP_MEMBER(group, u)) SelectId(users, u);
    }
    // Turning redraw back on does not repaint what changed meanwhile, hence the InvalidateRect.
    SendMessageA(users, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(users, nullptr, TRUE);
}

// Builds a fresh buffer from the selected rows and moves it into the caller's list last.
// Selections beyond kMaxMembers are cut off before the buffer is sized, so count, size and entries
// agree.
void MembersOnOk(HWND dialog, MembersRun* run) {
    HWND users = GetDlgItem(dialog, kUsersList);
    std::vector<int> chosen = Selected(users);
    if (chosen.size() > AppUserList::kMaxMembers) chosen.resize(AppUserList::kMaxMembers);
    std::vector<uint8_t> list(AppUserList::SizeFor(chosen.size()), 0);
    codec::put<AppUserList::Count>(list.data(), static_cast<uint32_t>(chosen.size()));
    codec::put<AppUserList::Notify>(list.data(), IsDlgButtonChecked(dialog, kNotify) == BST_CHECKED ? 1u : 0u);
    for (size_t m = 0; m < chosen.size(); ++m) {
        char name[CVNWORLD_LOGIN_SIZE] = "";
        USER_NAME(static_cast<int32_t>(SendMessageA(users, LB_GETITEMDATA, static_cast<WPARAM>(chosen[m]), 0)), name);
        codec::put_text(list.data(), AppUserList::NameAt(m), cvnappdb::kNameSize, name);
    }
    *run->list = std::move(list);
}

// Shared ending of both dialogs: the property goes while the window still exists, and PopHelp
// matches the PushHelp of the init handler. The result becomes the return value of
// DialogBoxParamA.
void EndSmall(HWND dialog, const char* prop, int result) {
    RemovePropA(dialog, prop);
    PopHelp();
    EndDialog(dialog, result);
}

// chosen starts as the shown user, so an OK without a pick hands that user back.
struct SelUserBlock {
    std::string chosen;
    std::string own;
};

void SelUserOnInit(HWND dialog, SelUserBlock* b) {
    CENTRECHILDWINDOW(dialog);
    PushHelp(kHelpSelectUser);
    SetPropA(dialog, kSelUserProp, b);
    FillUsers(GetDlgItem(dialog, kChoiceList), b->own.c_str());
    char full[CVNWORLD_FULLNAME_SIZE] = "";
    if (int32_t own = FIND_USER(b->own.c_str())) USER_FULLNAME(own, full);
    SetDlgItemTextA(dialog, kOwnButton, full[0] ? full : b->own.c_str());
}

// Without a selected row, or when USER_NAME fails, chosen keeps its value, yet the dialog still
// ends with 1.
void SelUserChoose(HWND dialog, SelUserBlock* b) {
    HWND list = GetDlgItem(dialog, kChoiceList);
    const LRESULT sel = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (sel >= 0) {
        char name[CVNWORLD_LOGIN_SIZE] = "";
        if (USER_NAME(static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)), name))
            b->chosen = name;
    }
    EndSmall(dialog, kSelUserProp, 1);
}

struct PasswordCheck {
    int32_t user;
};

// Called back by PASSWORDDIALOG with the typed text; a null text is checked as an empty password.
BOOL CALLBACK CheckUserPassword(const char* typed, void* data) {
    return CHECK_USER_PASSWORD(static_cast<PasswordCheck*>(data)->user, typed ? typed : "");
}

}  // namespace

extern "C" INT_PTR CALLBACK SelUsersDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        MembersOnInit(dialog, reinterpret_cast<MembersRun*>(lParam));
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    auto* run = static_cast<MembersRun*>(GetPropA(dialog, kMembersProp));
    switch (LOWORD(wParam)) {
    case kGroupsList: MembersOnGroups(dialog); return TRUE;
    case kReset: SendDlgItemMessageA(dialog, kUsersList, LB_SETSEL, FALSE, -1); return TRUE;
    case IDOK:
        // The list must be read before EndSmall, while the controls and the property are still in
        // use.
        if (run) MembersOnOk(dialog, run);
        EndSmall(dialog, kMembersProp, 1);
        return TRUE;
    case IDCANCEL: EndSmall(dialog, kMembersProp, 0); return TRUE;
    case kEdHelp: ShowHelp(kHelpMembers); return TRUE;
    default: return FALSE;
    }
}

int SelectMembersDialog(HWND owner, std::vector<uint8_t>* list, bool noNotify) {
    MembersRun run{list, noNotify};
    // DialogBoxParamA gives -1 when the dialog cannot be created; comparing with 1 turns that into
    // 0, the same as Cancel.
    return DialogBoxParamA(ItemsInstance(), "SELUSERS", owner, SelUsersDlgProc, reinterpret_cast<LPARAM>(&run)) == 1;
}

extern "C" INT_PTR CALLBACK SELECTUSER(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SelUserOnInit(dialog, reinterpret_cast<SelUserBlock*>(lParam));
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    auto* b = static_cast<SelUserBlock*>(GetPropA(dialog, kSelUserProp));
    switch (LOWORD(wParam)) {
    case kOwnButton:
        if (b) b->chosen = b->own;
        EndSmall(dialog, kSelUserProp, 1);
        return TRUE;
    case kChoiceList:
        // Only a double click chooses; other notifications of the list are taken without effect.
        if (HIWORD(wParam) == LBN_DBLCLK && b) SelUserChoose(dialog, b);
        return TRUE;
    case IDOK:
        if (b) SelUserChoose(dialog, b);
        else EndSmall(dialog, kSelUserProp, 1);
        return TRUE;
    case IDCANCEL: EndSmall(dialog, kSelUserProp, 0); return TRUE;
    case kEdHelp: ShowHelp(kHelpSelectUser); return TRUE;
    default: return FALSE;
    }
}

int ViewUserHasPassword(const std::string& user) {
    const int32_t id = FIND_USER(user.c_str());
    return id && USER_HASPASSWORD(id) ? 1 : 0;
}

int ViewAskUserPassword(HWND owner, const std::string& user) {
    const int32_t id = FIND_USER(user.c_str());
    if (!id) return 0;
    char full[CVNWORLD_FULLNAME_SIZE] = "";
    USER_FULLNAME(id, full);
    const std::string title = TextLoad(kEnterPassword);
    // The title, the prompt text and this check are passed by pointer, so they must stay in scope
    // until PASSWORDDIALOG returns.
    PasswordCheck check{id};
    PasswordBlock b = {};
    b.title = title.c_str();
    b.prompt = full[0] ? full : user.c_str();
    b.maxLength = 8;
    b.tries = 3;
    b.hidden = 1;
    b.help = SELFILEHELP;
    b.helpContext = kHelpAskPassword;
    b.check = CheckUserPassword;
    b.checkData = &check;
    return PASSWORDDIALOG(owner, &b) ? 1 : 0;
}

std::string ViewSelectUserDialog(HWND owner, const std::string& shown) {
    char own[CVNWORLD_LOGIN_SIZE] = "";
    USER_NAME(CURRENT_USER(), own);
    SelUserBlock b{shown, own};
    if (DialogBoxParamA(ItemsInstance(), "SELUSER", owner, SELECTUSER, reinterpret_cast<LPARAM>(&b)) != 1)
        return shown;
    // Logins compare without case. With ANNA signed in and shown, choosing BERT makes other true
    // and a password may be asked; once BERT is shown, going back to ANNA or staying with BERT
    // asks nothing.
    const bool other = lstrcmpiA(b.chosen.c_str(), shown.c_str()) != 0 && lstrcmpiA(b.chosen.c_str(), own) != 0;
    if (other && ViewUserHasPassword(b.chosen) && !ViewAskUserPassword(owner, b.chosen)) return shown;
    return b.chosen;
}

}  // namespace timemgr
