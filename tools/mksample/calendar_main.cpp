// MKSAMPLE's --calendar step: the sample calendar of an installation.
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/storekey.h"
#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "tools/mksample/calendar.h"

namespace mksample {

namespace {

constexpr size_t kMaxDiary = 79;  // what the time manager reads of DefaultDiary

int Fail(const std::string& text) {
    std::fprintf(stderr, "MKSAMPLE: %s\n", text.c_str());
    return 1;
}

}  // namespace

int CalendarMain(const std::string& path, const std::string& login) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // When the buffer is too small the call returns the size it needs, so a large n means that
    // full holds no usable path.
    if (n == 0 || n >= sizeof full) return Fail("not a valid path: " + path);
    std::string base = full;
    // The store adds its own extensions, so C:\DATA\OFFICE.APP becomes C:\DATA\OFFICE.
    if (base.size() > 4 && _stricmp(base.c_str() + base.size() - 4, ".APP") == 0) base.resize(base.size() - 4);
    // Checked before anything is created, so no calendar is written that the profile could not
    // name.
    if (base.size() > kMaxDiary)
        return Fail("calendar path too long (at most " + std::to_string(kMaxDiary) + " characters): " + base);

    char key[64] = "";
    GETCVNPROFILESTRING("Contact Manager", storekey::kSettingName, storekey::kDefault, key, sizeof key);
    // The key has to be set before WriteSampleCalendar creates the store.
    if (!SET_APPSETTINGS(key)) return Fail(std::string("the profile's ") + storekey::kSettingName + " is not a valid store key");

    CalendarOptions options;
    options.today = TODAY();
    // An empty user name would be refused by WriteSampleCalendar.
    options.user = login.empty() ? "USER" : login;
    std::string message;
    CalendarOutcome outcome = WriteSampleCalendar(base, options, &message);
    if (outcome != CalendarOutcome::kWritten) return Fail(message);
    std::printf("%s\n", message.c_str());
    // The profile changes only after the calendar is written; if this fails, the calendar stays.
    if (!WRITECVNPROFILESTRING("Time Manager", "DefaultDiary", base.c_str()))
        return Fail("cannot write the default diary into the profile");
    std::printf("default diary: %s\n", base.c_str());
    return 0;
}

}  // namespace mksample
