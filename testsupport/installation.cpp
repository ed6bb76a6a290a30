#include "testsupport/installation.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/cvnworld/profile.h"
#include "platform/cvnworld/usersfile.h"

namespace testsupport {

namespace {

// Quick hashes: a test installation's passwords need no slow hash.
constexpr uint32_t kTestIterations = 1000;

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

world::UserDb LoadUsers(const std::string& path) {
    std::vector<uint8_t> bytes = Installation::ReadFileBytes(path);
    if (bytes.empty()) return world::UserDb();
    auto db = world::UserDb::decode(bytes.data(), bytes.size());
    if (!db) throw std::runtime_error("damaged users file " + path);
    return *db;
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
    hadProfile_ = GetEnv("CVNWORLD_PROFILE", &oldProfile_);
    hadUser_ = GetEnv("CVNWORLD_USER", &oldUser_);
    SetEnvironmentVariableA("CVNWORLD_PROFILE", profile_.c_str());
    SetEnvironmentVariableA("CVNWORLD_USER", nullptr);
}

Installation::~Installation() {
    SetEnvironmentVariableA("CVNWORLD_PROFILE", hadProfile_ ? oldProfile_.c_str() : nullptr);
    SetEnvironmentVariableA("CVNWORLD_USER", hadUser_ ? oldUser_.c_str() : nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

int32_t Installation::AddUser(const std::string& login, const std::string& fullName, const RightsWords& rights,
                              const std::string& password) {
    world::UserDb db = LoadUsers(usersPath());
    int32_t id = db.addUser(login, fullName, rights);
    if (id == 0) return 0;
    if (!password.empty()) {
        std::array<uint8_t, world::kSaltSize> salt{};
        for (size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<uint8_t>(id * 31 + i);
        db.setPassword(id, world::make_password_hash(password, salt, kTestIterations));
    }
    WriteFileBytes(usersPath(), db.encode());
    return id;
}

int32_t Installation::AddGroup(const std::string& name, const std::string& text,
                               const std::vector<int32_t>& members) {
    world::UserDb db = LoadUsers(usersPath());
    int32_t id = db.addGroup(name, text);
    if (id == 0) return 0;
    for (int32_t m : members)
        if (db.addMember(id, m) != world::DbError::None) return 0;
    WriteFileBytes(usersPath(), db.encode());
    return id;
}

void Installation::SignInAs(const std::string& login) { SetEnvironmentVariableA("CVNWORLD_USER", login.c_str()); }

void Installation::SetProfile(const std::string& section, const std::string& key, const std::string& value) {
    std::vector<uint8_t> bytes = ReadFileBytes(profile_);
    world::ProfileText p(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!p.set(section, key, value)) throw std::runtime_error("refused profile key " + key);
    std::string t = p.text();
    WriteFileBytes(profile_, std::vector<uint8_t>(t.begin(), t.end()));
}

std::vector<uint8_t> Installation::ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
