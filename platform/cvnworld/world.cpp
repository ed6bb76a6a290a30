// The world of one program: attachment, sign-in, and the users, groups and
// rights of the installation.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/cvndlg.h"
#include "platform/cvnworld.h"
#include "platform/cvnworld/installation.h"

using namespace world;

namespace {

// Window property that marks a frame as attached. COUNTWORLDS finds the frames of other programs
// by it, so the name must be the same in every program that is to be counted.
constexpr char kWorldProp[] = "CvnWorld";
// Holds for both ways of asking, the installed prompt and the dialog.
constexpr int kPasswordTries = 3;
constexpr int kAdminWord = CVNWORLD_RIGHT_ADMIN_WORD;
constexpr uint16_t kAdminBit = CVNWORLD_RIGHT_ADMIN;

int g_attached = 0;          // CREATEWORLD calls not yet matched by DESTROYWORLD
int32_t g_user = 0;          // signed-in user
// Null selects the dialog of CVNDLG.DLL; see AskPassword.
CvnPasswordPrompt g_prompt = nullptr;

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The login name to sign in with: CVNWORLD_USER, else the desktop's user.
std::string SignInName(std::string* desktopName) {
    char buf[256];
    DWORD n = GetEnvironmentVariableA("CVNWORLD_USER", buf, sizeof buf);
    // On a buffer that is too small the call returns the size needed, so n < sizeof buf means the
    // value was copied whole. An unset or empty variable gives 0 and falls through to the
    // desktop's name.
    if (n > 0 && n < sizeof buf) {
        *desktopName = buf;
        // This name is not filtered or shortened as the desktop's is; SignIn refuses it if it is
        // no valid login.
        return Upper(buf);
    }
    DWORD size = sizeof buf;
    std::string name = GetUserNameA(buf, &size) ? std::string(buf) : std::string();
    *desktopName = name;
    std::string login;
    // Keeps the characters a login may have, up to 8: "Anna Maria" becomes "ANNAMARI". If none is
    // left, the login is "USER".
    for (char c : Upper(name)) {
        if (login.size() == kLoginMax) break;
        if (valid_login(std::string(1, c))) login += c;
    }
    return login.empty() ? std::string("USER") : login;
}

void FillUser(const User& u, UserRecord* out) {
    // Clears the password field along with the rest, so callers learn from hasPassword only
    // whether there is one.
    std::memset(out, 0, sizeof *out);
    out->id = u.id;
    CopyOut(u.login, out->login, sizeof out->login);
    CopyOut(u.fullName, out->fullName, sizeof out->fullName);
    out->hasPassword = u.password.empty() ? 0 : 1;
}

// Members are not part of the record; callers walk them with FIRST_GROUP_MEMBER and
// NEXT_GROUP_MEMBER.
void FillGroup(const Group& g, GroupRecord* out) {
    std::memset(out, 0, sizeof *out);
    out->id = g.id;
    CopyOut(g.name, out->name, sizeof out->name);
    CopyOut(g.text, out->text, sizeof out->text);
}

// A text field of a caller's record, which may lack its NUL.
std::string Field(const char* p, size_t width) { return std::string(p, strnlen(p, width)); }

std::array<uint16_t, kRightsWords> AllRights() {
    std::array<uint16_t, kRightsWords> r;
    r.fill(0xFFFF);
    return r;
}

// A null record means no rights at all, which is what ADD_USER gives when called without one.
std::array<uint16_t, kRightsWords> RightsFrom(const UserRightsRecord* rights) {
    std::array<uint16_t, kRightsWords> r{};
    if (rights)
        for (size_t i = 0; i < kRightsWords; ++i) r[i] = rights->words[i];
    return r;
}

// Looks the rights up on each call instead of keeping them from the sign-in, so it goes by what
// ReadUsers returns now. If the users cannot be read or the user is gone, the answer is no.
bool SignedInIsAdmin() {
    if (g_user == 0) return false;
    auto db = ReadUsers();
    const User* u = db ? db->user(g_user) : nullptr;
    return u && (u->rights[kAdminWord] & kAdminBit) != 0;
}

// Each call takes a new salt, so setting the same password again does not depend on the old one.
// On false, *out is left as it was.
bool HashFor(const char* password, PasswordHash* out) {
    std::array<uint8_t, kSaltSize> salt{};
    if (!RandomSalt(&salt)) return false;
    *out = make_password_hash(password, salt);
    SecureZeroMemory(salt.data(), salt.size());
    return true;
}

bool CheckPassword(int32_t user, const char* typed) {
    auto db = ReadUsers();
    const User* u = db ? db->user(user) : nullptr;
    // A null password counts as the empty one. An unknown user or an unreadable list gives false.
    return u && verify_password(u->password, typed ? typed : "");
}

// Carries the user's identifier through the dialog's untyped checkData pointer to DialogCheck.
struct CheckData {
    int32_t user;
};

// Called back by the dialog with the typed text; the user is looked up again by identifier each
// time.
BOOL CALLBACK DialogCheck(const char* typed, void* data) {
    return CheckPassword(static_cast<CheckData*>(data)->user, typed) ? TRUE : FALSE;
}

// Asks for the user's password: through the installed prompt, or the
// password dialog of CVNDLG.DLL (from the program directory).
bool AskPassword(HWND owner, const User& u) {
    if (g_prompt != nullptr) {
        for (int i = 0; i < kPasswordTries; ++i) {
            // A fresh zeroed buffer for each try. The last byte is set to 0 afterwards, so the
            // text ends inside the buffer even if the prompt filled all 64 bytes.
            char typed[64] = {};
            BOOL answered = g_prompt(owner, u.login.c_str(), u.fullName.c_str(), typed, sizeof typed);
            typed[sizeof typed - 1] = 0;
            bool ok = answered && verify_password(u.password, typed);
            // The typed text is wiped before any return, which is why the result is kept in ok
            // first.
            SecureZeroMemory(typed, sizeof typed);
            // A cancelled prompt ends the asking at once, without using up the remaining tries.
            if (!answered) return false;
            if (ok) return true;
        }
        return false;
    }
    // Loaded once from the program directory and kept for the process.
    static HMODULE lib = nullptr;
    // A failed load leaves lib null, so the next call tries again.
    if (lib == nullptr) {
        std::string dll = ProgramDirectory() + "\\CVNDLG.DLL";
        // With the full path, this flag makes Windows look for the DLL's own dependencies in the
        // DLL's directory first.
        lib = LoadLibraryExA(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (lib == nullptr) return false;
    }
    using Dialog = BOOL(WINAPI*)(HWND, const PasswordBlock*);
    auto dialog = reinterpret_cast<Dialog>(reinterpret_cast<void*>(GetProcAddress(lib, "PASSWORDDIALOG")));
    bool ok = false;
    // If the DLL lacks the entry point, ok stays false and the password counts as not given.
    if (dialog != nullptr) {
        CheckData data{u.id};
        PasswordBlock block = {};
        block.title = "Sign in";
        // The block keeps only a pointer to this text, so the string must live until the dialog
        // returns. A user without a full name and with login ANNA sees "Password for ANNA:".
        std::string prompt = "Password for " + (u.fullName.empty() ? u.login : u.fullName) + ":";
        block.prompt = prompt.c_str();
        // Passwords share the 8-character limit of logins, as WRITE_USER, ADD_USER and
        // SET_USER_PASSWORD enforce.
        block.maxLength = kLoginMax;
        block.tries = kPasswordTries;
        block.hidden = 1;
        block.check = DialogCheck;
        block.checkData = &data;
        ok = dialog(owner, &block) != 0;
    }
    return ok;
}

// Signs in the user of this desktop; 0 on failure.
int32_t SignIn(HWND owner) {
    std::string desktop;
    std::string login = SignInName(&desktop);
    if (!valid_login(login)) return 0;
    // addUser refuses full names longer than 127 bytes or with control characters, so the
    // desktop's name is cut and cleaned to fit before the first user is made.
    std::string full = desktop.size() <= kFullNameMax ? desktop : desktop.substr(0, kFullNameMax);
    for (char& c : full)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    // The first start of an installation without users makes this one,
    // with every right.
    auto db = ReadUsers();
    // An unreadable list is a failure and not an empty installation; otherwise a user with every
    // right would be created here.
    if (!db) return 0;
    if (db->users().empty()) {
        ChangeUsers([&](UserDb& d) {
            // Tested again on the database being changed, because another program may have added
            // the first user since the read above.
            if (!d.users().empty()) return false;
            return d.addUser(login, full, AllRights()) != 0;
        });
        // Read again whatever the outcome: the lookup below then works with the users that exist
        // now, whoever added them.
        db = ReadUsers();
        if (!db) return 0;
    }
    const User* u = db->findUser(login);
    if (u == nullptr) return 0;
    // A user without a password is signed in without being asked.
    if (!u->password.empty() && !AskPassword(owner, *u)) return 0;
    return u->id;
}

BOOL CALLBACK CountWorld(HWND hwnd, LPARAM lParam) {
    // Returning TRUE keeps the enumeration going to the next window.
    if (GetPropA(hwnd, kWorldProp) != nullptr) ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

// EnumWindows also visits the windows of other programs; the process check leaves their marks
// alone, so they are still counted.
BOOL CALLBACK UntagOwn(HWND hwnd, LPARAM) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId()) RemovePropA(hwnd, kWorldProp);
    return TRUE;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetModule(instance);
        // DllMain does nothing on thread start and end, so those notifications are switched off.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" {

// Only the first call signs in; later ones just raise the count and keep the same user. Returns
// the number of open attachments, or 0 with nothing changed when the profile is missing or the
// sign-in fails. Each success needs one DESTROYWORLD.
UINT WINAPI CREATEWORLD(HWND frame, LPCSTR, UINT) {
    if (g_attached == 0) {
        std::string profile = ProfilePath();
        if (profile.empty() || GetFileAttributesA(profile.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
        int32_t user = SignIn(frame);
        if (user == 0) return 0;
        g_user = user;
    }
    ++g_attached;
    // The value only has to be non-null, as CountWorld tests for nothing else.
    if (frame != nullptr) SetPropA(frame, kWorldProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
    return static_cast<UINT>(g_attached);
}

// Calls beyond the number of CREATEWORLD calls are ignored. The last matching one signs the user
// out and removes the mark from any top-level window of this process that still has it, for
// example when an earlier call passed a null frame.
void WINAPI DESTROYWORLD(HWND frame) {
    if (g_attached == 0) return;
    if (frame != nullptr) RemovePropA(frame, kWorldProp);
    if (--g_attached == 0) {
        EnumWindows(UntagOwn, 0);
        g_user = 0;
    }
}

// Counts marked top-level windows, not calls: two CREATEWORLD calls with the same frame count
// once, and one with a null frame not at all.
int WINAPI COUNTWORLDS(void) {
    int n = 0;
    EnumWindows(CountWorld, reinterpret_cast<LPARAM>(&n));
    return n;
}

int32_t WINAPI CURRENT_USER(void) { return g_user; }

// Either buffer may be null. Those given are emptied first, so they hold an empty string on
// failure; they must have room for CVNWORLD_LOGIN_SIZE and CVNWORLD_FULLNAME_SIZE bytes.
BOOL WINAPI GETUSER(LPSTR login, LPSTR fullName) {
    if (login) login[0] = 0;
    if (fullName) fullName[0] = 0;
    if (g_user == 0) return FALSE;
    auto db = ReadUsers();
    const User* u = db ? db->user(g_user) : nullptr;
    if (!u) return FALSE;
    if (login) CopyOut(u->login, login, CVNWORLD_LOGIN_SIZE);
    if (fullName) CopyOut(u->fullName, fullName, CVNWORLD_FULLNAME_SIZE);
    return TRUE;
}

BOOL WINAPI USER_RIGHTS(int32_t user, UserRightsRecord* out) {
    if (out == nullptr) return FALSE;
    std::memset(out, 0, sizeof *out);
    auto db = ReadUsers();
    const User* u = db ? db->user(user) : nullptr;
    if (!u) return FALSE;
    for (size_t i = 0; i < kRightsWords; ++i) out->words[i] = u->rights[i];
    return TRUE;
}

// Empties the buffer before the lookup. A null buffer gives FALSE even if the user exists.
BOOL WINAPI USER_NAME(int32_t user, LPSTR out) {
    if (out) out[0] = 0;
    auto db = ReadUsers();
    const User* u = db ? db->user(user) : nullptr;
    return u && out && CopyOut(u->login, out, CVNWORLD_LOGIN_SIZE);
}

BOOL WINAPI USER_FULLNAME(int32_t user, LPSTR out) {
    if (out) out[0] = 0;
    auto db = ReadUsers();
    const User* u = db ? db->user(user) : nullptr;
    return u && out && CopyOut(u->fullName, out, CVNWORLD_FULLNAME_SIZE);
}

int32_t WINAPI FIND_USER(LPCSTR login) {
    if (login == nullptr) return 0;
    auto db = ReadUsers();
    const User* u = db ? db->findUser(login) : nullptr;
    return u ? u->id : 0;
}

BOOL WINAPI READ_USER(int32_t user, UserRecord* out) {
    if (out == nullptr) return FALSE;
    auto db = ReadUsers();
    const User* u = db ? db->user(user) : nullptr;
    if (!u) {
        std::memset(out, 0, sizeof *out);
        return FALSE;
    }
    FillUser(*u, out);
    return TRUE;
}

// Changes the full name and, if one is given, the password. The login in the record is ignored,
// and an empty password field keeps the present password; SET_USER_PASSWORD can remove it.
BOOL WINAPI WRITE_USER(const UserRecord* rec) {
    if (rec == nullptr) return FALSE;
    // The signed-in user may change its own full name and password; others
    // need the right to manage users.
    if (rec->id != g_user && !SignedInIsAdmin()) return FALSE;
    std::string pw = Field(rec->password, sizeof rec->password);
    if (pw.size() > kLoginMax) return FALSE;  // 8 characters at most
    PasswordHash hash;
    bool newPassword = !pw.empty();
    if (newPassword && !HashFor(pw.c_str(), &hash)) return FALSE;
    SecureZeroMemory(pw.data(), pw.size());
    std::string full = Field(rec->fullName, sizeof rec->fullName);
    return ChangeUsers([&](UserDb& db) {
        // An unknown user already fails here, so the result of setPassword needs no check.
        if (db.setFullName(rec->id, full) != DbError::None) return false;
        if (newPassword) db.setPassword(rec->id, hash);
        return true;
    });
}

int32_t WINAPI ADD_USER(const UserRecord* rec, const UserRightsRecord* rights) {
    if (rec == nullptr || !SignedInIsAdmin()) return 0;
    std::string pw = Field(rec->password, sizeof rec->password);
    if (pw.size() > kLoginMax) return 0;
    PasswordHash hash;
    if (!pw.empty() && !HashFor(pw.c_str(), &hash)) return 0;
    SecureZeroMemory(pw.data(), pw.size());
    int32_t id = 0;
    // Logins are stored in upper case, as SignInName also produces them.
    std::string login = Upper(Field(rec->login, sizeof rec->login));
    std::string full = Field(rec->fullName, sizeof rec->fullName);
    ChangeUsers([&](UserDb& db) {
        // The identifier leaves the lambda through the captured id, since ChangeUsers only reports
        // success or failure.
        id = db.addUser(login, full, RightsFrom(rights));
        if (id != 0 && !hash.empty()) db.setPassword(id, hash);
        return id != 0;
    });
    return id;
}

BOOL WINAPI DELETE_USER(int32_t user) {
    // Even an administrator cannot delete the user it is signed in as.
    if (user == g_user || !SignedInIsAdmin()) return FALSE;
    return ChangeUsers([&](UserDb& db) { return db.removeUser(user) == DbError::None; });
}

// Replaces all eight words; a caller that wants to change one bit must read the rights with
// USER_RIGHTS first.
BOOL WINAPI SET_USER_RIGHTS(int32_t user, const UserRightsRecord* rights) {
    if (rights == nullptr || !SignedInIsAdmin()) return FALSE;
    return ChangeUsers([&](UserDb& db) { return db.setRights(user, RightsFrom(rights)) == DbError::None; });
}

int32_t WINAPI FIRST_USER(UserRecord* out) {
    auto db = ReadUsers();
    if (!db || db->users().empty()) return 0;
    if (out) FillUser(db->users().front(), out);
    return db->users().front().id;
}

// Continues a walk begun with FIRST_USER, in stored order. With users 1, 4 and 7, passing 4 gives
// 7 and passing 7 gives 0. Each call reads the users anew, so the walk also ends with 0 if the
// previous user has been deleted meanwhile.
int32_t WINAPI NEXT_USER(int32_t previous, UserRecord* out) {
    auto db = ReadUsers();
    if (!db) return 0;
    const auto& users = db->users();
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (size_t i = 0; i + 1 < users.size(); ++i) {
        if (users[i].id == previous) {
            if (out) FillUser(users[i + 1], out);
            return users[i + 1].id;
        }
    }
    return 0;
}

BOOL WINAPI USER_HASPASSWORD(int32_t user) {
    auto db = ReadUsers();
    const User* u = db ? db->user(user) : nullptr;
    return u && !u->password.empty();
}

BOOL WINAPI CHECK_USER_PASSWORD(int32_t user, LPCSTR password) { return CheckPassword(user, password); }

// Succeeds without asking when the user has no password. The signed-in user stays the same
// whatever the answer.
BOOL WINAPI ASK_USER_PASSWORD(HWND owner, int32_t user) {
    auto db = ReadUsers();
    const User* u = db ? db->user(user) : nullptr;
    if (!u) return FALSE;
    if (u->password.empty()) return TRUE;
    return AskPassword(owner, *u);
}

BOOL WINAPI SET_USER_PASSWORD(int32_t user, LPCSTR password) {
    if (user != g_user && !SignedInIsAdmin()) return FALSE;
    PasswordHash hash;
    // A null or empty password skips the hashing and leaves hash empty, which removes the
    // password.
    if (password != nullptr && password[0] != 0) {
        if (std::strlen(password) > kLoginMax || !HashFor(password, &hash)) return FALSE;
    }
    return ChangeUsers([&](UserDb& db) { return db.setPassword(user, hash) == DbError::None; });
}

int32_t WINAPI FIND_GROUP(LPCSTR name) {
    if (name == nullptr) return 0;
    auto db = ReadUsers();
    const Group* g = db ? db->findGroup(name) : nullptr;
    return g ? g->id : 0;
}

BOOL WINAPI READ_GROUP(int32_t group, GroupRecord* out) {
    if (out == nullptr) return FALSE;
    auto db = ReadUsers();
    const Group* g = db ? db->group(group) : nullptr;
    if (!g) {
        std::memset(out, 0, sizeof *out);
        return FALSE;
    }
    FillGroup(*g, out);
    return TRUE;
}

int32_t WINAPI FIRST_GROUP(GroupRecord* out) {
    auto db = ReadUsers();
    if (!db || db->groups().empty()) return 0;
    if (out) FillGroup(db->groups().front(), out);
    return db->groups().front().id;
}

// Walks the groups as NEXT_USER walks the users, with 0 at the end or when the previous group is
// gone.
int32_t WINAPI NEXT_GROUP(int32_t previous, GroupRecord* out) {
    auto db = ReadUsers();
    if (!db) return 0;
    const auto& groups = db->groups();
    for (size_t i = 0; i + 1 < groups.size(); ++i) {
        if (groups[i].id == previous) {
            if (out) FillGroup(groups[i + 1], out);
            return groups[i + 1].id;
        }
    }
    return 0;
}

// The new group starts without members. Its name is stored in upper case and must meet the same
// rules as a login.
int32_t WINAPI ADD_GROUP(const GroupRecord* rec) {
    if (rec == nullptr || !SignedInIsAdmin()) return 0;
    int32_t id = 0;
    std::string name = Upper(Field(rec->name, sizeof rec->name));
    std::string text = Field(rec->text, sizeof rec->text);
    ChangeUsers([&](UserDb& db) {
        id = db.addGroup(name, text);
        return id != 0;
    });
    return id;
}

BOOL WINAPI DELETE_GROUP(int32_t group) {
    if (!SignedInIsAdmin()) return FALSE;
    return ChangeUsers([&](UserDb& db) { return db.removeGroup(group) == DbError::None; });
}

// 0 stands for an empty group as well as for an unknown one; it cannot be a member, since
// identifiers start at 1.
int32_t WINAPI FIRST_GROUP_MEMBER(int32_t group) {
    auto db = ReadUsers();
    const Group* g = db ? db->group(group) : nullptr;
    return g && !g->members.empty() ? g->members.front() : 0;
}

// A member occurs once in a group at most, so the previous identifier marks one definite place in
// the list.
int32_t WINAPI NEXT_GROUP_MEMBER(int32_t group, int32_t previous) {
    auto db = ReadUsers();
    const Group* g = db ? db->group(group) : nullptr;
    if (!g) return 0;
    for (size_t i = 0; i + 1 < g->members.size(); ++i)
        if (g->members[i] == previous) return g->members[i + 1];
    return 0;
}

// Adding a user who is already a member gives FALSE, just as an unknown group or user does.
BOOL WINAPI ADD_GROUP_MEMBER(int32_t group, int32_t user) {
    if (!SignedInIsAdmin()) return FALSE;
    return ChangeUsers([&](UserDb& db) { return db.addMember(group, user) == DbError::None; });
}

BOOL WINAPI REMOVE_GROUP_MEMBER(int32_t group, int32_t user) {
    if (!SignedInIsAdmin()) return FALSE;
    return ChangeUsers([&](UserDb& db) { return db.removeMember(group, user) == DbError::None; });
}

// Applies to the whole process from the next password request on; null brings back the dialog.
void WINAPI CVNSETPASSWORDPROMPT(CvnPasswordPrompt prompt) { g_prompt = prompt; }

}  // extern "C"
