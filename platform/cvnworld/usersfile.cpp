/*
 * Keeps the users and groups of an installation in two vectors and converts them to and from one
 * flat byte image. Changes go through methods that check names, uniqueness and capacity before
 * they touch anything, so a refused call leaves the lists as they were. Users and groups draw
 * their identifiers from one shared counter, which is stored in the image as well. encode sizes
 * its buffer first and then fills it front to back; decode walks the same layout and rejects the
 * whole image at the first broken rule, users before groups because members are checked against
 * the users already read.
 */
#include "platform/cvnworld/usersfile.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "common/signature.h"

namespace world {

namespace {

// Folds only the ASCII letters, independent of the locale: 'a' (97) becomes 'A' (65), while bytes
// above 127 compare as they are.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The length limits passed in are one less than the field widths (127 for 128 bytes, 63 for 64),
// which leaves room for the NUL. The unsigned cast lets bytes above 127 pass; as signed chars they
// would be negative and count as control characters.
bool printable_text(std::string_view s, size_t max) {
    if (s.size() > max) return false;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 32) return false;
    return true;
}

// The NUL-terminated text of a field, or false when the field has no NUL.
bool read_text(const uint8_t* p, size_t off, size_t width, std::string* out) {
    // The NUL must lie inside the field: a login field with 9 filled bytes is refused here instead
    // of being taken as a 9-character name.
    if (std::memchr(p + off, 0, width) == nullptr) return false;
    *out = codec::get_text(p, off, width);
    return true;
}

}  // namespace

bool equal_no_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Group names go through this check too. Space and control characters fail as u <= 32; bytes above
// 127 are accepted. The limit of 8 matches the 9-byte name fields with their NUL.
bool valid_login(std::string_view login) {
    if (login.empty() || login.size() > kLoginMax) return false;
    for (char c : login) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 32 || c == '|' || c == '\\' || c == '/' || c == ':' || c == '=' || c == '[' || c == ']')
            return false;
    }
    return true;
}

// The pointer points into the vector, so adding or removing a user can invalidate it. Groups are
// not searched: the identifier of a group gives null here.
const User* UserDb::user(int32_t id) const {
    for (const User& u : users_)
        if (u.id == id) return &u;
    return nullptr;
}
// Casting const away is allowed because the method itself is not const, so the element found is a
// modifiable one.
User* UserDb::userMut(int32_t id) { return const_cast<User*>(user(id)); }

const User* UserDb::findUser(std::string_view login) const {
    for (const User& u : users_)
        if (equal_no_case(u.login, login)) return &u;
    return nullptr;
}

const Group* UserDb::group(int32_t id) const {
    for (const Group& g : groups_)
        if (g.id == id) return &g;
    return nullptr;
}
Group* UserDb::groupMut(int32_t id) { return const_cast<Group*>(group(id)); }

const Group* UserDb::findGroup(std::string_view name) const {
    for (const Group& g : groups_)
        if (equal_no_case(g.name, name)) return &g;
    return nullptr;
}

// The checks run in the order name, duplicate, capacity, and the first failure is the one
// reported. *error is also written on success, with None.
int32_t UserDb::addUser(std::string_view login, std::string_view fullName,
                        const std::array<uint16_t, kRightsWords>& rights, DbError* error) {
    DbError e = DbError::None;
    if (!valid_login(login) || !printable_text(fullName, kFullNameMax)) e = DbError::BadName;
    else if (findUser(login) != nullptr) e = DbError::Duplicate;
    else if (users_.size() >= 0xFFFF || nextId_ <= 0 || nextId_ == INT32_MAX) e = DbError::Full;
    if (error) *error = e;
    if (e != DbError::None) return 0;
    User u;
    // The counter only moves forward, so the identifier of a removed user or group is not given
    // out again.
    u.id = nextId_++;
    u.login = std::string(login);
    u.fullName = std::string(fullName);
    u.rights = rights;
    users_.push_back(u);
    return u.id;
}

DbError UserDb::removeUser(int32_t id) {
    auto it = std::find_if(users_.begin(), users_.end(), [&](const User& u) { return u.id == id; });
    if (it == users_.end()) return DbError::NotFound;
    users_.erase(it);
    // The identifier must leave the member lists as well, because decode refuses a file in which a
    // member names no user.
    for (Group& g : groups_) g.members.erase(std::remove(g.members.begin(), g.members.end(), id), g.members.end());
    return DbError::None;
}

DbError UserDb::setFullName(int32_t id, std::string_view fullName) {
    User* u = userMut(id);
    if (!u) return DbError::NotFound;
    if (!printable_text(fullName, kFullNameMax)) return DbError::BadName;
    u->fullName = std::string(fullName);
    return DbError::None;
}

DbError UserDb::setRights(int32_t id, const std::array<uint16_t, kRightsWords>& rights) {
    User* u = userMut(id);
    if (!u) return DbError::NotFound;
    u->rights = rights;
    return DbError::None;
}

// An empty hash takes the password away: encode then leaves the flag and the password fields at
// zero.
DbError UserDb::setPassword(int32_t id, const PasswordHash& hash) {
    User* u = userMut(id);
    if (!u) return DbError::NotFound;
    u->password = hash;
    return DbError::None;
}

// Works like addUser, with the same counter, so a user and a group never share an identifier. A
// user and a group may have the same name, since only groups are searched for duplicates.
int32_t UserDb::addGroup(std::string_view name, std::string_view text, DbError* error) {
    DbError e = DbError::None;
    if (!valid_login(name) || !printable_text(text, kGroupTextMax)) e = DbError::BadName;
    else if (findGroup(name) != nullptr) e = DbError::Duplicate;
    else if (groups_.size() >= 0xFFFF || nextId_ <= 0 || nextId_ == INT32_MAX) e = DbError::Full;
    if (error) *error = e;
    if (e != DbError::None) return 0;
    Group g;
    g.id = nextId_++;
    g.name = std::string(name);
    g.text = std::string(text);
    groups_.push_back(g);
    return g.id;
}

// No other list needs cleaning: members are users, so no group can refer to the removed one.
DbError UserDb::removeGroup(int32_t id) {
    auto it = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.id == id; });
    if (it == groups_.end()) return DbError::NotFound;
    groups_.erase(it);
    return DbError::None;
}

DbError UserDb::addMember(int32_t group, int32_t userId) {
    Group* g = groupMut(group);
    // A missing group and a missing user give the same result. Since only users are searched, a
    // group cannot become a member of a group.
    if (!g || !user(userId)) return DbError::NotFound;
    if (std::find(g->members.begin(), g->members.end(), userId) != g->members.end()) return DbError::Duplicate;
    // The member count is a 2-byte field in the file.
    if (g->members.size() >= 0xFFFF) return DbError::Full;
    g->members.push_back(userId);
    return DbError::None;
}

DbError UserDb::removeMember(int32_t group, int32_t userId) {
    Group* g = groupMut(group);
    if (!g) return DbError::NotFound;
    auto it = std::find(g->members.begin(), g->members.end(), userId);
    if (it == g->members.end()) return DbError::NotFound;
    g->members.erase(it);
    return DbError::None;
}

std::vector<uint8_t> UserDb::encode() const {
    // The exact size is computed before writing. Two users and one group with three members need
    // 26 + 2 * 211 + 79 + 4 * 3 = 539 bytes.
    size_t size = UsersFileHeader::kSize + users_.size() * UserRecordLayout::kSize;
    for (const Group& g : groups_) size += GroupRecordLayout::kFixedSize + 4 * g.members.size();
    // The zero fill matters: the flags, iterations, salt and hash of a user without a password are
    // not written below and must read as zero.
    std::vector<uint8_t> out(size, 0);
    uint8_t* p = out.data();
    sig::write_signature(p, UsersFileHeader::Signature::width, kUsersSignature);
    codec::put<UsersFileHeader::Version>(p, kUsersVersion);
    codec::put<UsersFileHeader::NextId>(p, static_cast<uint32_t>(nextId_));
    codec::put<UsersFileHeader::UserCount>(p, static_cast<uint32_t>(users_.size()));
    codec::put<UsersFileHeader::GroupCount>(p, static_cast<uint32_t>(groups_.size()));
    size_t at = UsersFileHeader::kSize;
    for (const User& u : users_) {
        uint8_t* r = p + at;
        codec::put<UserRecordLayout::Id>(r, static_cast<uint32_t>(u.id));
        // Names were length-checked when they were added or decoded, so they fit their fields.
        bool ok = codec::put_text<UserRecordLayout::Login>(r, u.login) &&
                  codec::put_text<UserRecordLayout::FullName>(r, u.fullName);
        assert(ok);
        (void)ok;
        for (size_t i = 0; i < kRightsWords; ++i) codec::put_u16(r, UserRecordLayout::Rights::offset + 2 * i, u.rights[i]);
        if (!u.password.empty()) {
            codec::put<UserRecordLayout::Flags>(r, 1);
            codec::put<UserRecordLayout::Iterations>(r, u.password.iterations);
            std::memcpy(r + UserRecordLayout::Salt::offset, u.password.salt.data(), kSaltSize);
            std::memcpy(r + UserRecordLayout::Hash::offset, u.password.hash.data(), kHashSize);
        }
        at += UserRecordLayout::kSize;
    }
    for (const Group& g : groups_) {
        uint8_t* r = p + at;
        codec::put<GroupRecordLayout::Id>(r, static_cast<uint32_t>(g.id));
        bool ok = codec::put_text<GroupRecordLayout::Name>(r, g.name) &&
                  codec::put_text<GroupRecordLayout::Text>(r, g.text);
        assert(ok);
        (void)ok;
        codec::put<GroupRecordLayout::MemberCount>(r, static_cast<uint32_t>(g.members.size()));
        for (size_t i = 0; i < g.members.size(); ++i)
            codec::put_u32(r, GroupRecordLayout::kFixedSize + 4 * i, static_cast<uint32_t>(g.members[i]));
        at += GroupRecordLayout::kFixedSize + 4 * g.members.size();
    }
    // Sizing and writing must advance by the same amounts; a change of the layout has to be made
    // in both.
    assert(at == out.size());
    return out;
}

std::optional<UserDb> UserDb::decode(const uint8_t* data, size_t size, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<UserDb> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (data == nullptr || size < UsersFileHeader::kSize) return fail("file too short for its header");
    if (!sig::check_signature(data, UsersFileHeader::Signature::width, kUsersSignature))
        return fail("not a users file");
    if (codec::get<UsersFileHeader::Version>(data) != kUsersVersion) return fail("unknown version");
    UserDb db;
    uint32_t next = codec::get<UsersFileHeader::NextId>(data);
    // Identifiers are held as int32_t, so the counter must fit one. An empty database still stores
    // at least 1.
    if (next == 0 || next > INT32_MAX) return fail("bad next identifier");
    db.nextId_ = static_cast<int32_t>(next);
    size_t userCount = codec::get<UsersFileHeader::UserCount>(data);
    size_t groupCount = codec::get<UsersFileHeader::GroupCount>(data);
    size_t at = UsersFileHeader::kSize;
    // Dividing the remaining bytes avoids multiplying a count from the file. With 400 bytes left,
    // 400 / 211 gives 1, so a count of 2 is refused before any record is read.
    if ((size - at) / UserRecordLayout::kSize < userCount) return fail("user records cut short");
    std::vector<int32_t> ids;
    // Shared by the user and group loops, which makes identifiers unique across both. With next =
    // 3, the values 1 and 2 pass once each; 0, 3 and a second 2 fail.
    auto take_id = [&](uint32_t raw) -> bool {
        if (raw == 0 || raw >= next) return false;
        int32_t id = static_cast<int32_t>(raw);
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) return false;
        ids.push_back(id);
        return true;
    };
    for (size_t i = 0; i < userCount; ++i, at += UserRecordLayout::kSize) {
        const uint8_t* r = data + at;
        User u;
        uint32_t raw = codec::get<UserRecordLayout::Id>(r);
        if (!take_id(raw)) return fail("bad or repeated user identifier");
        u.id = static_cast<int32_t>(raw);
        if (!read_text(r, UserRecordLayout::Login::offset, UserRecordLayout::Login::width, &u.login) ||
            !valid_login(u.login))
            return fail("bad login name");
        // The current user is not in db yet, so this compares it with the earlier records only.
        if (db.findUser(u.login)) return fail("repeated login name");
        if (!read_text(r, UserRecordLayout::FullName::offset, UserRecordLayout::FullName::width, &u.fullName))
            return fail("bad full name");
        for (size_t k = 0; k < kRightsWords; ++k) u.rights[k] = codec::get_u16(r, UserRecordLayout::Rights::offset + 2 * k);
        uint32_t flags = codec::get<UserRecordLayout::Flags>(r);
        uint32_t iterations = codec::get<UserRecordLayout::Iterations>(r);
        // Only bit 0 is defined, so a file with any other bit set is rejected rather than read
        // with that bit ignored.
        if (flags & ~1u) return fail("unknown user flags");
        if (flags & 1u) {
            if (iterations == 0 || iterations > kMaxIterations) return fail("bad password iterations");
            u.password.iterations = iterations;
            std::memcpy(u.password.salt.data(), r + UserRecordLayout::Salt::offset, kSaltSize);
            std::memcpy(u.password.hash.data(), r + UserRecordLayout::Hash::offset, kHashSize);
        } else if (iterations != 0) {
            return fail("password iterations without a password");
        }
        db.users_.push_back(std::move(u));
    }
    for (size_t i = 0; i < groupCount; ++i) {
        // Group records vary in length, so each is checked on its own. at never exceeds size here,
        // thanks to this check and the member check below, so the subtraction cannot wrap.
        if (size - at < GroupRecordLayout::kFixedSize) return fail("group record cut short");
        const uint8_t* r = data + at;
        Group g;
        uint32_t raw = codec::get<GroupRecordLayout::Id>(r);
        if (!take_id(raw)) return fail("bad or repeated group identifier");
        g.id = static_cast<int32_t>(raw);
        if (!read_text(r, GroupRecordLayout::Name::offset, GroupRecordLayout::Name::width, &g.name) ||
            !valid_login(g.name))
            return fail("bad group name");
        if (db.findGroup(g.name)) return fail("repeated group name");
        if (!read_text(r, GroupRecordLayout::Text::offset, GroupRecordLayout::Text::width, &g.text))
            return fail("bad group text");
        size_t members = codec::get<GroupRecordLayout::MemberCount>(r);
        at += GroupRecordLayout::kFixedSize;
        if ((size - at) / 4 < members) return fail("group members cut short");
        for (size_t k = 0; k < members; ++k) {
            // A raw value above INT32_MAX turns negative and matches no user, as user identifiers
            // are positive.
            int32_t m = static_cast<int32_t>(codec::get_u32(data, at + 4 * k));
            if (!db.user(m)) return fail("member is no user");
            if (std::find(g.members.begin(), g.members.end(), m) != g.members.end()) return fail("repeated member");
            g.members.push_back(m);
        }
        at += 4 * members;
        db.groups_.push_back(std::move(g));
    }
    // The counts must account for every byte, so a longer file is refused too.
    if (at != size) return fail("bytes after the last group");
    return db;
}

}  // namespace world
