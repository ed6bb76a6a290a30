// A small contact database for the card tests, written through the engine:
// cards with their contacts (the first is the primary) and keywords, in a
// scratch folder that goes at the end.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/cvndb.h"

namespace cardtest {

struct TestContact {
    std::string name;
    std::string office;  // field 8 (a phone field)
};

struct TestCard {
    std::string company;
    std::vector<TestContact> contacts;
    std::vector<std::string> keywords;
    std::string phone;  // field 59 (levels 1 and 2)
};

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("cardtest-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

struct Written {
    std::vector<uint32_t> records;               // in the order given
    std::vector<std::vector<uint32_t>> contacts;  // per record
};

// Creates the database at base (with ".CVN" for its set file) and writes
// the cards. Field 0 (company), 2 (contact name) and 8 get names; fields 8
// and 59 are phone fields and field 26 is hidden.
inline bool WriteTestDatabase(const std::string& base, const std::vector<TestCard>& cards, Written* out,
                              int level = 2, const std::string& password = "", const std::string& restricted = "",
                              const std::string& description = "Test customers") {
    HDB db = CREATE_DB(base.c_str(), password.c_str(), description.c_str(), nullptr, level, 0);
    if (!db) return false;
    cvndb::DbHeader* h = LOCK_DBHEADER(db);
    std::strcpy(h->config.fields[0].name, "Company name");
    std::strcpy(h->config.fields[2].name, "Contact name");
    std::strcpy(h->config.fields[8].name, "Office");
    std::strcpy(h->config.fields[26].name, "Account");
    h->config.fields[8].attributes |= 0x20;
    h->config.fields[59].attributes |= 0x20;
    h->config.fields[26].attributes |= 0x08;
    std::memset(h->restricted, 0, sizeof h->restricted);
    std::memcpy(h->restricted, restricted.data(), restricted.size());
    h->restricted_length = static_cast<uint16_t>(restricted.size());
    UNLOCK_DBHEADER(db);
    if (WRITE_DBHEADER(db, 1) != cvndb::kDbOk) {
        CLOSE_DB(db);
        return false;
    }
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    Written w;
    for (const TestCard& c : cards) {
        CLEAR_RECORDBUFFER(rec.get());
        PUT_RECORDFIELD(rec.get(), 0, c.company.c_str());
        PUT_RECORDFIELD(rec.get(), 14, ("ACC-" + c.company.substr(0, 3)).c_str());
        if (level && !c.phone.empty()) PUT_RECORDFIELD(rec.get(), 28, c.phone.c_str());
        uint32_t r = ADD_RECORD(db, rec.get(), -1);
        if (!r) {
            CLOSE_DB(db);
            return false;
        }
        w.records.push_back(r);
        w.contacts.emplace_back();
        for (size_t k = 0; k < c.contacts.size(); ++k) {
            CLEAR_CONTACTBUFFER(con.get());
            PUT_CONTACTFIELD(con.get(), 1, c.contacts[k].name.c_str());
            PUT_CONTACTFIELD(con.get(), 2, c.contacts[k].office.c_str());
            con->owner = static_cast<int32_t>(r);
            con->secondary = k == 0 ? 0 : static_cast<uint16_t>(k);
            uint32_t a = ADD_CONTACT(db, con.get());
            if (!a) {
                CLOSE_DB(db);
                return false;
            }
            w.contacts.back().push_back(a);
        }
        for (const std::string& word : c.keywords) {
            cvndb::KeywordImage kw = {};
            kw.owner = static_cast<int32_t>(r);
            std::strncpy(kw.text, word.c_str(), 16);
            if (!ADD_KEYWORD(db, &kw)) {
                CLOSE_DB(db);
                return false;
            }
        }
    }
    if (out) *out = w;
    return CLOSE_DB(db) == cvndb::kDbOk;
}

// Four companies whose company-name order differs from their file order.
inline std::vector<TestCard> FourCompanies() {
    return {
        {"Harbour Print", {{"Tom Baxter", "5550 4411"}, {"Lisa Nguyen", "5550 4412"}}, {"CUSTOMER", "SYDNEY"}, "5550 4410"},
        {"Blue Gum Landscaping", {{"Greg Walker", "5550 7711"}}, {"CUSTOMER"}, ""},
        {"Swan Valley Computing",
         {{"Mark Jensen", "5550 6001"}, {"Olivia Brooks", "5550 6010"}, {"Sam Doyle", "5550 6020"}},
         {"SUPPLIER", "IT"},
         "5550 6000"},
        {"Adelaide Hills Bakery", {}, {"SUPPLIER"}, ""},
    };
}

}  // namespace cardtest
