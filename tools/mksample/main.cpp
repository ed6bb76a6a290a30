// MKSAMPLE: writes the sample contact database of an installation.
//
//   MKSAMPLE [--default] [--workspace] <database path>  create the sample database
//   MKSAMPLE --name-default [--workspace] <database path> only name an existing one
//   MKSAMPLE --calendar <calendar path>     the sample calendar (calendar.h)
//   MKSAMPLE --macro <macro path>           the sample macro (samplemacro.h)
//
// The path is the database's base path, with or without ".CVN". An
// existing database is never replaced. --default then names the new
// database in the installation's profile as the contact program's default
// database ("Contact Manager", sDefaultDatabase, the full path of its set
// file) and, when the profile names no database folder yet, its folder as
// sDatabasePath. The database is written with the installation's store key
// (sStoreKey), as the contact program opens it. --workspace also names the
// database in the contact program's workspace (sCard1) at its first record
// in company-name order with that record's primary contact, as a returning
// user's profile would.
// Exit code: 0 done, 1 refused or failed, 2 usage.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/storekey.h"
#include "contact/card/logic/workspace.h"
#include "contact/records/logic/searchnav.h"
#include "platform/cvndb.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "tools/mksample/calendar.h"
#include "tools/mksample/sample.h"
#include "tools/mksample/samplemacro.h"

namespace {

constexpr char kSection[] = "Contact Manager";

int Usage() {
    std::fprintf(stderr,
                 "usage: MKSAMPLE [--default] [--workspace] <database path>\n"
                 "       MKSAMPLE --name-default [--workspace] <database path>\n"
                 "       MKSAMPLE --calendar <calendar path>\n"
                 "       MKSAMPLE --macro <macro path>\n");
    return 2;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "MKSAMPLE: %s\n", text.c_str());
    return 1;
}

// The login name the world signs in: CVNWORLD_USER, else the desktop's.
std::string LoginName() {
    char name[256] = "";
    DWORD n = GetEnvironmentVariableA("CVNWORLD_USER", name, sizeof name);
    if (n == 0 || n >= sizeof name) {
        DWORD size = sizeof name;
        if (!GetUserNameA(name, &size)) name[0] = 0;
    }
    std::string login(name, strnlen(name, 8));
    for (char& c : login) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return login;
}

// The installation's store key and program folder for the engine.
bool ApplyEngineSettings(std::string* error) {
    char key[64] = "";
    GETCVNPROFILESTRING(kSection, storekey::kSettingName, storekey::kDefault, key, sizeof key);
    char dir[MAX_PATH] = "";
    GETCVNPROGRAMPATH(dir, sizeof dir);
    if (SET_DBSETTINGS(dir, key) != cvndb::kDbOk) {
        *error = std::string("the profile's ") + storekey::kSettingName + " is not a valid store key";
        return false;
    }
    return true;
}

bool FullPath(const std::string& path, std::string* out) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return false;
    *out = full;
    return true;
}

int NameDefault(const std::string& set) {
    if (!WRITECVNPROFILESTRING(kSection, "sDefaultDatabase", set.c_str()))
        return Fail("cannot write the default database into the profile");
    char folder[MAX_PATH] = "";
    GETCVNPROFILESTRING(kSection, "sDatabasePath", "", folder, sizeof folder);
    if (!folder[0]) {
        std::string dir = set.substr(0, set.find_last_of('\\'));
        if (!WRITECVNPROFILESTRING(kSection, "sDatabasePath", dir.c_str()))
            return Fail("cannot write the database folder into the profile");
    }
    std::printf("default database: %s\n", set.c_str());
    return 0;
}

// The first record of the company-name index and its primary contact, in
// the workspace's first card entry.
int NameInWorkspace(const std::string& base, const std::string& set) {
    HDB db = OPEN_DB(base.c_str());
    if (!db) return Fail("cannot open " + set);
    uint32_t record = 0, contact = 0;
    contact::FirstCompanyRecord(db, &record, &contact);
    CLOSE_DB(db);
    if (!record) return Fail("no record in " + set);
    contact::CardEntry e;
    e.file = set;
    e.record = static_cast<int32_t>(record);
    e.contact = static_cast<int32_t>(contact);
    e.panes = 15;
    e.active = 1;
    if (!WRITECVNPROFILESTRING(kSection, contact::CardEntryKey(1).c_str(), contact::FormatCardEntry(e).c_str()))
        return Fail("cannot write the workspace into the profile");
    std::printf("workspace: %s\n", set.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef MKSAMPLE_CALENDAR
    if (argc == 3 && std::strcmp(argv[1], "--calendar") == 0) return mksample::CalendarMain(argv[2], LoginName());
#endif
#ifdef MKSAMPLE_MACRO
    if (argc == 3 && std::strcmp(argv[1], "--macro") == 0) return mksample::MacroMain(argv[2]);
#endif
    bool name_default = false, only_name = false, workspace = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--default") name_default = true;
        else if (a == "--name-default") only_name = true;
        else if (a == "--workspace") workspace = true;
        else if (!a.empty() && a[0] == '-') return Usage();
        else if (!path) path = argv[i];
        else return Usage();
    }
    if (!path || !*path || (name_default && only_name)) return Usage();

    std::string full;
    if (!FullPath(path, &full)) return Fail(std::string("not a valid path: ") + path);
    std::string base = mksample::BaseOf(full);
    std::string set = base + ".CVN";
    if (set.size() > mksample::kMaxDefaultPath)
        return Fail("database path too long (at most " + std::to_string(mksample::kMaxDefaultPath) +
                    " characters with .CVN): " + set);

    std::string error;
    if (!ApplyEngineSettings(&error)) return Fail(error);

    if (only_name) {
        if (!DB_EXISTS(base.c_str())) return Fail("no database at " + set);
        int r = NameDefault(set);
        return r || !workspace ? r : NameInWorkspace(base, set);
    }

    mksample::Options options;
    options.today = TODAY();
    options.user = LoginName();
    std::string message;
    mksample::Outcome outcome = mksample::WriteSample(base, options, &message);
    if (outcome != mksample::Outcome::kWritten) return Fail(message);
    std::printf("%s\n", message.c_str());
    int r = name_default ? NameDefault(set) : 0;
    return r || !workspace ? r : NameInWorkspace(base, set);
}
