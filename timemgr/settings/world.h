// The settings' reach into the system in the Windows tree: the world
// library's profile and user calls, the current directory and the screen.
#pragma once

#include "timemgr/settings/prefs.h"

namespace timemgr {

// PrefWorld over CVNWORLD.DLL.
class WorldPrefs final : public PrefWorld {
public:
    std::string GetProfileString(const char* section, const char* key, const char* def, int size) override;
    int32_t GetProfileInt(const char* section, const char* key, int32_t def) override;
    void WriteProfileString(const char* section, const char* key, const char* value) override;
    void WriteProfileInt(const char* section, const char* key, int32_t value) override;
    bool GetUser(std::string* login) override;
    std::string GetPostOfficePath(int size) override;
};

// The current directory and the full-screen client area.
PrefStartup PrefStartupOfSystem();

}  // namespace timemgr
