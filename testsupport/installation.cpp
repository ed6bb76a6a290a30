#include "testsupport/installation.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/installset.h"
#include "common/suitemsg.h"
#include "platform/cvnworld.h"

namespace testsupport {

namespace {

bool GetEnv(const char* name, std::string* out) {
    char buf[1024];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return false;
    *out = buf;
    return true;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

// A text into a record's field with its NUL; false when it does not fit.
bool CopyField(char* field, size_t size, const std::string& text) {
    if (text.size() >= size) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

// Programs of the suite that a test started (or that the programs it
// started started in turn) run on the installation: they end with it, so
// that none outlives its test. Each Windows test runs on a desktop of its
// own, so every suite frame of another process is one of this test's.
void EndProgramsOfTheSuite() {
    for (HWND frame : suitemsg::FindFrames()) {
        DWORD pid = 0;
        GetWindowThreadProcessId(frame, &pid);
        if (pid == 0 || pid == GetCurrentProcessId()) continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (!process) continue;
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

UserRightsRecord RightsRecord(const RightsWords& words) {
    UserRightsRecord r = {};
    for (size_t i = 0; i < words.size(); ++i) r.words[i] = words[i];
    return r;
}

// Removes the folder and everything in it, each entry once. Under Wine a
// file that some handle still holds stays listed after its deletion, and a
// removal that looks again for what is left never ends; here such a folder
// stays behind, named on stderr.
void RemoveTree(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> entries;  // parents before their children
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) fs::remove(*it, ec);
    if (!fs::remove(root, ec) || ec) std::fprintf(stderr, "test installation %s left behind\n", root.c_str());
}

// The folder of the running program (the build's program folder).
std::string ModuleFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

}  // namespace

RightsWords AllRights() {
    RightsWords r;
    r.fill(0xFFFF);
    return r;
}

RightsWords NoRights() { return RightsWords{}; }

Installation::Installation() {
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH) throw std::runtime_error("no temporary folder");
    static int counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string candidate = std::string(temp) + "cvninst" + std::to_string(GetCurrentProcessId()) + "_" +
                                std::to_string(++counter);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            root_ = candidate;
            break;
        }
    }
    if (root_.empty()) throw std::runtime_error("cannot make a test installation");
    program_ = root_ + "\\program";
    shared_ = root_ + "\\shared";
    local_ = root_ + "\\local";
    CreateDirectoryA(program_.c_str(), nullptr);
    CreateDirectoryA(shared_.c_str(), nullptr);
    CreateDirectoryA(local_.c_str(), nullptr);
    profile_ = program_ + "\\CORVANE.INI";
    std::string ini = "[Installation]\r\nSharedData=" + shared_ + "\r\nLocalData=" + local_ + "\r\n";
    WriteFileBytes(profile_, std::vector<uint8_t>(ini.begin(), ini.end()));
    // What the converter reads of the installation: the settings file, whose
    // database directory is the shared DATA folder relative to the program
    // folder, and the colour file the build writes.
    CreateDirectoryA((shared_ + "\\DATA").c_str(), nullptr);
    installset::Record settings;
    installset::Encode({"+..\\shared\\DATA\\"}, settings);
    WriteFileBytes(program_ + "\\" + installset::kFileName, std::vector<uint8_t>(settings.begin(), settings.end()));
    CopyFileA((ModuleFolder() + "CORVANE.CLR").c_str(), (program_ + "\\CORVANE.CLR").c_str(), FALSE);
    hadProfile_ = GetEnv("CVNWORLD_PROFILE", &oldProfile_);
    hadUser_ = GetEnv("CVNWORLD_USER", &oldUser_);
    SetEnvironmentVariableA("CVNWORLD_PROFILE", profile_.c_str());
    SetEnvironmentVariableA("CVNWORLD_USER", nullptr);
}

Installation::~Installation() {
    EndProgramsOfTheSuite();
    SetEnvironmentVariableA("CVNWORLD_PROFILE", hadProfile_ ? oldProfile_.c_str() : nullptr);
    SetEnvironmentVariableA("CVNWORLD_USER", hadUser_ ? oldUser_.c_str() : nullptr);
    RemoveTree(root_);
}

int32_t Installation::AddUser(const std::string& login, const std::string& fullName, const RightsWords& rights,
                              const std::string& password) {
    return Add(User{login, fullName, rights, password});
}

int32_t Installation::AddGroup(const std::string& name, const std::string& text,
                               const std::vector<int32_t>& members) {
    return Add(Group{name, text, members});
}

int32_t Installation::Add(Entry entry) {
    plan_.push_back(std::move(entry));
    int32_t id = WriteUsers();
    if (id == 0) {
        plan_.pop_back();
        WriteUsers();
    }
    return id;
}

int32_t Installation::WriteUsers() {
    if (CURRENT_USER() != 0) throw std::runtime_error("test users are made before the world starts");
    DeleteFileA(usersPath().c_str());
    const User* first = plan_.empty() ? nullptr : std::get_if<User>(&plan_.front());
    if (!first) return 0;
    // An installation without users makes the first user who signs in, with
    // every right.
    std::string signedIn;
    bool hadSignedIn = GetEnv("CVNWORLD_USER", &signedIn);
    SetEnvironmentVariableA("CVNWORLD_USER", first->login.c_str());
    int32_t last = 0;
    if (CREATEWORLD(nullptr, "", 1) != 0) {
        const int32_t me = CURRENT_USER();
        last = me;
        for (size_t i = 1; i < plan_.size() && last != 0; ++i) {
            if (const User* u = std::get_if<User>(&plan_[i])) {
                UserRecord rec = {};
                UserRightsRecord rights = RightsRecord(u->rights);
                bool fits = CopyField(rec.login, sizeof rec.login, u->login) &&
                            CopyField(rec.fullName, sizeof rec.fullName, u->fullName) &&
                            CopyField(rec.password, sizeof rec.password, u->password);
                last = fits ? ADD_USER(&rec, &rights) : 0;
            } else {
                const Group& g = std::get<Group>(plan_[i]);
                GroupRecord rec = {};
                bool fits = CopyField(rec.name, sizeof rec.name, g.name) && CopyField(rec.text, sizeof rec.text, g.text);
                last = fits ? ADD_GROUP(&rec) : 0;
                for (int32_t m : g.members)
                    if (last != 0 && !ADD_GROUP_MEMBER(last, m)) last = 0;
            }
        }
        // The first user's own name, password and rights come last: until
        // then it may manage the others.
        UserRecord own = {};
        UserRightsRecord rights = RightsRecord(first->rights);
        bool ok = READ_USER(me, &own) && CopyField(own.fullName, sizeof own.fullName, first->fullName) &&
                  CopyField(own.password, sizeof own.password, first->password) && WRITE_USER(&own) &&
                  SET_USER_RIGHTS(me, &rights);
        if (!ok) last = 0;
        DESTROYWORLD(nullptr);
    }
    SetEnvironmentVariableA("CVNWORLD_USER", hadSignedIn ? signedIn.c_str() : nullptr);
    return last;
}

void Installation::SignInAs(const std::string& login) { SetEnvironmentVariableA("CVNWORLD_USER", login.c_str()); }

void Installation::SetProfile(const std::string& section, const std::string& key, const std::string& value) {
    if (!WRITECVNPROFILESTRING(section.c_str(), key.c_str(), value.c_str()))
        throw std::runtime_error("refused profile key " + key);
}

std::vector<uint8_t> Installation::ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
