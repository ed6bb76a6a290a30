// A user's address book: the file <directory>\<LOGIN>.ADB, a record log
// (logfile.h, signature "CVNMAIL ADB 1") of names the user mails to.
// Records (payloads, little-endian):
//   1 entry:  0 4 id; 4 2 address kind; 6 2 address flags; 8 three texts,
//             each a u16 length and its bytes: name, address, transport
//   3 delete: 0 4 id
// Owner area: 0 4 next id.
// Invariants: ids are unique, nonzero and rise; each text is at most
//   kTextMax bytes; no two live entries have the same address (without
//   regard to case).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/cvnmail/logfile.h"

namespace mail {

struct BookEntry {
    uint32_t id = 0;
    uint16_t kind = 2;       // an address kind of platform/cvnmail.h
    uint16_t flags = 0x100;
    std::string name, address, transport;
    bool operator==(const BookEntry&) const = default;
};

class AddressBook {
public:
    static constexpr size_t kTextMax = 255;

    int open(const std::string& path, bool create);
    void close() { log_.close(); }
    int list(std::vector<BookEntry>* out);
    // Adds an entry unless one of that address is there (*added false then);
    // texts longer than kTextMax are refused (MAIL_ERR_ARGUMENT).
    int add(const BookEntry& e, bool* added);
    int remove(uint32_t id);

private:
    bool apply(uint16_t kind, const uint8_t* p, size_t n);
    std::vector<LogRecord> snapshot() const;

    LogFile log_;
    std::map<uint32_t, BookEntry> entries_;
};

}  // namespace mail
