// A throw-away installation for Windows tests: a temporary folder with a
// program folder holding the profile file CORVANE.INI, the settings file
// CORVANE.SET (its database directory the shared DATA folder, named with
// "+" from the program folder) and the colour file CORVANE.CLR, a shared
// data folder with its DATA folder and a local data folder. While it lives, CVNWORLD_PROFILE names its
// profile (for this process and the programs it starts), so the world
// library works on it; at the end the suite's programs still running in
// other processes are ended and the folder is removed.
//
//     testsupport::Installation inst;
//     inst.AddUser("ANNA", "Anna Berg", AllRights());
//     inst.SignInAs("ANNA");
//     ASSERT_NE(CREATEWORLD(frame, "", 1), 0u);
//
// Users and groups are made through the world library's own calls, as an
// administrator makes them, before the test's world starts: AddUser and
// AddGroup write the installation's users afresh each time (a new users
// file, the first user signed in for the while and made with every right,
// adding the others and taking its own name, password and rights last), so
// every user gets the rights asked for and ids come out in the order of the
// calls. They throw while a world is signed in in this process.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace testsupport {

using RightsWords = std::array<uint16_t, 8>;
RightsWords AllRights();
RightsWords NoRights();

class Installation {
public:
    Installation();
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    const std::string& root() const { return root_; }
    const std::string& programDir() const { return program_; }
    const std::string& sharedDir() const { return shared_; }
    const std::string& localDir() const { return local_; }
    const std::string& profilePath() const { return profile_; }
    std::string usersPath() const { return shared_ + "\\USERS.DAT"; }

    // A user with these rights and, when password is not empty, that
    // password; its id (0 when the users file refused it).
    int32_t AddUser(const std::string& login, const std::string& fullName, const RightsWords& rights,
                    const std::string& password = "");
    // A group with these members; its id.
    int32_t AddGroup(const std::string& name, const std::string& text, const std::vector<int32_t>& members);
    // The world signs in this login name (CVNWORLD_USER).
    void SignInAs(const std::string& login);
    // Sets a profile key (appends the section when missing).
    void SetProfile(const std::string& section, const std::string& key, const std::string& value);

    // Whole file contents, for checks of what was stored.
    static std::vector<uint8_t> ReadFileBytes(const std::string& path);

private:
    struct User {
        std::string login, fullName;
        RightsWords rights;
        std::string password;
    };
    struct Group {
        std::string name, text;
        std::vector<int32_t> members;
    };
    using Entry = std::variant<User, Group>;
    // Adds an entry to the plan and writes the users; the entry's id, 0 (and
    // the plan as it was) when the world refused it.
    int32_t Add(Entry entry);
    // Writes the users of the plan; the id of the last entry, 0 when one was
    // refused.
    int32_t WriteUsers();

    std::string root_, program_, shared_, local_, profile_;
    std::string oldProfile_, oldUser_;
    bool hadProfile_ = false, hadUser_ = false;
    std::vector<Entry> plan_;
};

}  // namespace testsupport
