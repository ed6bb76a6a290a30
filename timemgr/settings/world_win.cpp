// PrefWorld over the world library, and what loading asks of Windows.
#include <windows.h>

#include <vector>

#include "platform/cvnworld.h"
#include "timemgr/settings/world.h"

namespace timemgr {

// Passes the settings' profile and user calls on to the world library and turns its C buffers and
// return codes into strings and bools. No state is kept between calls, so each one asks the
// library anew. Lookups that yield nothing come back as an empty string or false. Apart from the
// class, one function gathers the directory and screen size that loading starts from.
std::string WorldPrefs::GetProfileString(const char* section, const char* key, const char* def, int size) {
    if (size <= 0) return {};
    std::vector<char> buf(static_cast<size_t>(size), '\0');
    int n = GETCVNPROFILESTRING(section, key, def, buf.data(), size);
    return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

int32_t WorldPrefs::GetProfileInt(const char* section, const char* key, int32_t def) {
    return GETCVNPROFILEINT(section, key, def);
}

void WorldPrefs::WriteProfileString(const char* section, const char* key, const char* value) {
    WRITECVNPROFILESTRING(section, key, value);
}

void WorldPrefs::WriteProfileInt(const char* section, const char* key, int32_t value) {
    WRITECVNPROFILEINT(section, key, value);
}

bool WorldPrefs::GetUser(std::string* login) {
    char name[CVNWORLD_LOGIN_SIZE] = "";
    // An empty name counts as nobody signed in, and *login is then left untouched.
    if (!GETUSER(name, nullptr) || !name[0]) return false;
    *login = name;
    return true;
}

std::string WorldPrefs::GetPostOfficePath(int size) {
    std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 1), '\0');
    if (!GETCVNPOSTOFFICEPATH(buf.data(), size)) return {};
    return buf.data();
}

PrefStartup PrefStartupOfSystem() {
    PrefStartup s;
    char dir[MAX_PATH] = "";
    DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
    // The call returns 0 on failure and the size it needs when the buffer is too small. In both
    // cases dir holds no usable path, so current_directory keeps its initial value.
    if (n > 0 && n < sizeof dir) s.current_directory = dir;
    s.screen_width = GetSystemMetrics(SM_CXFULLSCREEN);
    s.screen_height = GetSystemMetrics(SM_CYFULLSCREEN);
    return s;
}

}  // namespace timemgr
