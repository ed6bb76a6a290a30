// The store's directory over the world library.
#include "platform/cvnmail/dll/library.h"

#include <bcrypt.h>

#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace mail {

namespace {

// A user may send when this bit is set, whatever the others are: 0x0006 allows it, 0x0003 does
// not.
constexpr uint16_t kSendRight = 0x0004;  // rights word 3: the mail program's

// Id 0 stands for no user. If the rights cannot be read the user is still returned, but with
// maySend false.
std::optional<User> ById(int32_t id) {
    UserRecord r{};
    if (id == 0 || !READ_USER(id, &r)) return std::nullopt;
    UserRightsRecord rights{};
    User u;
    u.id = id;
    u.login = r.login;
    u.fullName = r.fullName;
    u.maySend = USER_RIGHTS(id, &rights) && (rights.words[3] & kSendRight) != 0;
    return u;
}

std::string PathOf(BOOL (WINAPI* get)(LPSTR, int)) {
    char buf[MAX_PATH];
    if (!get(buf, sizeof buf) || buf[0] == 0) return {};
    // The result is not looked at, since the directory usually exists already. Only the last level
    // is made, so its parent must be there.
    CreateDirectoryA(buf, nullptr);
    return buf;
}

}  // namespace

// Turns remembering off as well as emptying the cache, so later calls ask the world library each
// time.
void WorldDirectory::forget() {
    remember_ = false;
    me_.reset();
    postOffice_.clear();
    localGroup_.clear();
}

std::optional<User> WorldDirectory::signed_in() {
    int32_t id = CURRENT_USER();
    if (!remember_) return ById(id);
    if (id == 0) return std::nullopt;
    // The id is asked for on every call, so a change of user replaces the remembered one. A failed
    // lookup leaves me_ empty and is tried again next time.
    if (!me_ || me_->id != id) me_ = ById(id);
    return me_;
}

std::optional<User> WorldDirectory::user(const std::string& login) {
    if (login.empty() || login.size() > MAIL_NAME_MAX) return std::nullopt;
    return ById(FIND_USER(login.c_str()));
}

std::optional<std::vector<std::string>> WorldDirectory::group(const std::string& name) {
    int32_t g = name.empty() ? 0 : FIND_GROUP(name.c_str());
    // An unknown group gives no value, whereas a known group without members gives an empty list.
    if (g == 0) return std::nullopt;
    std::vector<std::string> out;
    int32_t m = FIRST_GROUP_MEMBER(g);
    // The bound ends the walk even if the member chain runs in a circle.
    for (int guard = 0; m != 0 && guard < 100000; ++guard) {
        char login[CVNWORLD_LOGIN_SIZE] = {};
        if (USER_NAME(m, login)) out.push_back(login);
        m = NEXT_GROUP_MEMBER(g, m);
    }
    return out;
}

std::string WorldDirectory::post_office() {
    if (!remember_) return PathOf(GETCVNPOSTOFFICEPATH);
    // An empty path is not remembered, so a failed lookup is repeated on the next call.
    if (postOffice_.empty()) postOffice_ = PathOf(GETCVNPOSTOFFICEPATH);
    return postOffice_;
}

std::string WorldDirectory::local_group() {
    if (!remember_) return PathOf(GETCVNLOCALGROUPPATH);
    if (localGroup_.empty()) localGroup_ = PathOf(GETCVNLOCALGROUPPATH);
    return localGroup_;
}
int WorldDirectory::dock_status() { return CVNDOCKSTATUS(); }

Identity WorldDirectory::new_identity() {
    Identity id{};
    BCryptGenRandom(nullptr, id.data(), static_cast<ULONG>(id.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return id;
}

bool WorldDirectory::sync_writes() { return GETCVNPROFILEINT("Installation", "iSyncWrites", 0) == 1; }

int32_t WorldDirectory::today() { return TODAY(); }
int16_t WorldDirectory::now() { return NOW(); }

}  // namespace mail
