// Users, groups, members and rights of an installation, and their file
// <SharedData>\USERS.DAT. Window-free.
//
// File format (little-endian, no padding):
//   offset 0   16  signature "ZWUSR Vers 1.0", 0x1A, NUL padding
//   offset 16   2  version (1)
//   offset 18   4  next identifier: above every identifier in the file
//   offset 22   2  user count U
//   offset 24   2  group count G
//   offset 26      U user records of 211 bytes:
//       0   4  identifier (> 0)
//       4   9  login name, 1 to 8 characters, NUL-terminated
//      13 128  full name, NUL-terminated
//     141  16  rights: 8 words
//     157   2  flags (0; bit 0 set when a password hash follows)
//     159   4  PBKDF2 iterations (0 without a password)
//     163  16  salt
//     179  32  PBKDF2-HMAC-SHA256 of the password (zero without one)
//   then G group records of 79 + 4 * M bytes:
//       0   4  identifier (> 0)
//       4   9  name, 1 to 8 characters, NUL-terminated
//      13  64  text, NUL-terminated
//      77   2  member count M
//      79 4*M  user identifiers of the members
//   and nothing after the last group.
// Invariants: identifiers are unique over users and groups and below the
// next identifier; login names and group names are unique without regard
// to case; members name users of the file, each at most once in a group.
// A password is never stored, only its salted hash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvnworld/password.h"

namespace world {

constexpr size_t kRightsWords = 8;
constexpr size_t kLoginMax = 8;
constexpr size_t kFullNameMax = 127;
constexpr size_t kGroupTextMax = 63;
constexpr uint32_t kMaxIterations = 10000000;

struct UsersFileHeader {
    using Signature = codec::Field<0, 16>;
    using Version = codec::Field<16, 2>;
    using NextId = codec::Field<18, 4>;
    using UserCount = codec::Field<22, 2>;
    using GroupCount = codec::Field<24, 2>;
    static constexpr size_t kSize = codec::end_of<GroupCount>;
};
static_assert(UsersFileHeader::kSize == 26);

struct UserRecordLayout {
    using Id = codec::Field<0, 4>;
    using Login = codec::Field<4, 9>;
    using FullName = codec::Field<13, 128>;
    using Rights = codec::Field<141, 2 * kRightsWords>;
    using Flags = codec::Field<157, 2>;
    using Iterations = codec::Field<159, 4>;
    using Salt = codec::Field<163, kSaltSize>;
    using Hash = codec::Field<179, kHashSize>;
    static constexpr size_t kSize = codec::end_of<Hash>;
};
static_assert(UserRecordLayout::kSize == 211);

struct GroupRecordLayout {
    using Id = codec::Field<0, 4>;
    using Name = codec::Field<4, 9>;
    using Text = codec::Field<13, 64>;
    using MemberCount = codec::Field<77, 2>;
    static constexpr size_t kFixedSize = codec::end_of<MemberCount>;
};
static_assert(GroupRecordLayout::kFixedSize == 79);

constexpr char kUsersSignature[] = "ZWUSR Vers 1.0";
constexpr uint16_t kUsersVersion = 1;

struct User {
    int32_t id = 0;
    std::string login;
    std::string fullName;
    std::array<uint16_t, kRightsWords> rights{};
    PasswordHash password;
};

struct Group {
    int32_t id = 0;
    std::string name;
    std::string text;
    std::vector<int32_t> members;
};

enum class DbError { None, Damaged, BadName, Duplicate, NotFound, Full };

class UserDb {
public:
    const std::vector<User>& users() const { return users_; }
    const std::vector<Group>& groups() const { return groups_; }
    int32_t nextId() const { return nextId_; }

    const User* user(int32_t id) const;
    const User* findUser(std::string_view login) const;  // without regard to case
    const Group* group(int32_t id) const;
    const Group* findGroup(std::string_view name) const;

    // New user; its id, or 0 with the reason in *error.
    int32_t addUser(std::string_view login, std::string_view fullName,
                    const std::array<uint16_t, kRightsWords>& rights, DbError* error = nullptr);
    DbError removeUser(int32_t id);  // also from every group
    DbError setFullName(int32_t id, std::string_view fullName);
    DbError setRights(int32_t id, const std::array<uint16_t, kRightsWords>& rights);
    DbError setPassword(int32_t id, const PasswordHash& hash);  // empty hash: none

    int32_t addGroup(std::string_view name, std::string_view text, DbError* error = nullptr);
    DbError removeGroup(int32_t id);
    DbError addMember(int32_t group, int32_t user);
    DbError removeMember(int32_t group, int32_t user);

    std::vector<uint8_t> encode() const;
    // Decodes a whole file; on damage returns nullopt with a reason.
    static std::optional<UserDb> decode(const uint8_t* data, size_t size, std::string* why = nullptr);

private:
    User* userMut(int32_t id);
    Group* groupMut(int32_t id);
    std::vector<User> users_;
    std::vector<Group> groups_;
    int32_t nextId_ = 1;
};

bool valid_login(std::string_view login);
bool equal_no_case(std::string_view a, std::string_view b);

}  // namespace world
