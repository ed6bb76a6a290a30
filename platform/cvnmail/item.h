// Mail items as values, and their two forms in a buffer: the packed,
// pointer-free records and the structs of platform/cvnmail.h. Both forms
// share one canonical layout (fixed part, then the variable parts in a
// fixed order), so a record keeps its size when it is packed or unpacked.
// Every decoder checks each offset, count and text against the record's
// size and the bytes it was given; a damaged record is refused whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cvnmail.h"

namespace mail {

using Identity = std::array<uint8_t, MAIL_IDENTITY_SIZE>;

struct Address {
    uint16_t kind = MAIL_ADDR_RECIPIENT;
    uint16_t flags = MAIL_ADDRFLAG_USER;
    int32_t user = 0;
    std::optional<std::string> name;
    std::optional<std::string> address;
    bool operator==(const Address&) const = default;
    // The name to show: the name, else the address, else "".
    std::string shown() const { return name ? *name : address ? *address : std::string(); }
};

struct Header {
    uint32_t check = 0;
    uint16_t type = 0;
    uint16_t status = MAIL_STATUS_NEW;
    uint16_t receipt = 0;
    int32_t date = 0;
    int16_t time = -1;
    Identity identity{};
    uint16_t storeFlags = 0;
    std::optional<Address> sender;
    std::vector<Address> to;
    std::optional<std::string> subject;
    uint16_t attachmentCount = 0;
    uint32_t bodyKey = 0;
    bool operator==(const Header&) const = default;
};

struct Attachment {
    uint16_t kind = 0;
    uint16_t flags = 0;
    uint32_t position = 0;
    std::vector<uint8_t> data;
    std::optional<std::string> fileName;
    std::optional<std::string> description;
    bool operator==(const Attachment&) const = default;
};

struct Phone {
    std::optional<std::string> caller, company, number, text;
    uint16_t pleaseCall = 0, returned = 0, urgent = 0, willCall = 0;
    bool operator==(const Phone&) const = default;
};

struct Body {
    uint32_t check = 0;
    Identity identity{};
    std::vector<Address> bcc;
    std::vector<Address> cc;
    std::vector<Attachment> attachments;
    bool hasText = true;
    uint16_t textKind = 0;  // 0 note
    std::optional<std::string> note;
    Phone phone;
    bool operator==(const Body&) const = default;
};

// Sizes of the canonical layout.
uint32_t AddressSize(const Address& a);
uint32_t HeaderSize(const Header& h);
uint32_t BodySize(const Body& b);

// Packed form. Encoders answer the record's bytes; decoders the value, or
// nothing for damaged bytes (at most `n` bytes are read).
std::vector<uint8_t> PackHeader(const Header& h);
std::vector<uint8_t> PackBody(const Body& b);
std::optional<Header> UnpackHeader(const uint8_t* p, size_t n);
std::optional<Body> UnpackBody(const uint8_t* p, size_t n);
std::vector<uint8_t> PackAddress(const Address& a);
std::optional<Address> UnpackAddress(const uint8_t* p, size_t n);

// Struct form. Writers lay the record out at `out` (8-aligned, `room`
// bytes) and answer its size, 0 when it does not fit. Readers take a
// struct whose pointers must all lie inside its `size` bytes (and inside
// `capacity`); nothing for anything else.
uint32_t WriteHeader(const Header& h, void* out, size_t room);
uint32_t WriteBody(const Body& b, void* out, size_t room);
uint32_t WriteAddress(const Address& a, void* out, size_t room);
std::optional<Header> ReadHeader(const MailItemHeader* s, size_t capacity);
std::optional<Body> ReadBody(const MailItemBody* s, size_t capacity);
std::optional<Address> ReadAddress(const MailAddress* s, size_t capacity);

// CRC-32 of a packed record's bytes 0-3 and 8 to its size (0 for a record
// whose size field is out of range).
uint32_t RecordChecksum(const uint8_t* p, size_t n);

// The packed item: "CMI1", header size, body size, CRC, header, body.
constexpr size_t kPackedItemHead = 16;
std::vector<uint8_t> PackItem(const Header& h, const Body& b);
bool UnpackItem(const uint8_t* p, size_t n, Header* h, Body* b);

// View filter (138 bytes as the windows keep it).
struct ViewFilter {
    uint16_t kind = 0;
    int32_t start = 0;
    int32_t end = 0;
    std::string text;
};
ViewFilter ReadFilter(const uint8_t* p);  // p: 138 bytes
void WriteFilter(const ViewFilter& f, uint8_t* p);
// Names and subjects by case-insensitive substring, days inclusive; an end
// day of 0 means the start day alone; kinds outside 1-4 pass everything.
bool MatchFilter(const Header& h, const ViewFilter& f);
bool ContainsNoCase(std::string_view hay, std::string_view needle);

}  // namespace mail
