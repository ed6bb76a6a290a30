// A converted database written as the converter writes one: the card,
// notes, keyword and contact stores created with the store's built-in
// key and filled prospect by prospect (card, contact, notepad chains, the
// card rewritten with its chains, keywords), then the set file (a 78-byte
// header and the 1,705-byte template body with the old database's field
// and notepad names; 1,783 bytes) and the empty menu file (259 bytes).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "engine_util.h"
#include "store/contacts.h"
#include "store/env.h"
#include "store/keywords.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/scramble.h"
#include "store/setlayout.h"

namespace enginetest {

// One prospect of the old database, with its converted notepads (text as
// the chains hold it) and its keywords as the converter stores them.
struct OldProspect {
    std::string company, title, contact, street1, street2, suburb, state, postcode;
    std::string office, facsimile, position, department, business_type, business_size, representative;
    int32_t first_contact = 0, last_contact = 0, next_contact = 0;
    uint16_t flag = 0;
    std::string search_key;
    std::array<std::string, 10> notepads;  // empty: no chain
    std::vector<std::string> keywords;
};

struct OldDatabase {
    // The 18 field names and 10 notepad names of <base>D.DAT.
    std::array<std::string, 18> field_names;
    std::array<std::string, 10> notepad_names;
    std::vector<OldProspect> prospects;
    // Index flags of the optional fields in the set body: the converter
    // writes 0; another value stands for a body changed since.
    uint16_t index_flags = 0;
};

// Where the prospects went.
struct Converted {
    std::vector<uint32_t> cards, contacts;
    std::vector<std::array<uint32_t, 10>> chains;
};

// A small old database: a prospect with notes in notepads 2 and 7 (the
// second of exactly 256 bytes, so two blocks) and keywords to trim and
// raise, one with neither, one tagged; field names with blanks around.
inline OldDatabase SampleOldDatabase() {
    OldDatabase d;
    d.field_names = {"  Firm  ", "Title", "Contact", "Street 1", "Street 2", "Town", "State", "Zip", "Phone",
                     "Fax", "Job", "Section", "Trade", "Size", "Rep", "First", "Last", "Next"};
    d.notepad_names = {"Calls", "Visits", "Orders", "Notepad 4", "Notepad 5",
                       "Notepad 6", "Quotes", "Notepad 8", "Notepad 9", "Last pad"};
    OldProspect acme;
    acme.company = "Acme Tools";
    acme.title = "Ms";
    acme.contact = "Ann Smith";
    acme.street1 = "1 High Street";
    acme.suburb = "Carlton";
    acme.state = "VIC";
    acme.postcode = "3053";
    acme.office = "03 9555 0100";
    acme.facsimile = "03 9555 0101";
    acme.position = "Buyer";
    acme.department = "Purchasing";
    acme.business_type = "Retail";
    acme.business_size = "Small";
    acme.representative = "JB";
    acme.first_contact = 726000;
    acme.last_contact = 726100;
    acme.next_contact = 726200;
    acme.search_key = "SMITH";
    acme.notepads[1] = "Called about the spring order.\nWill ring back.";
    acme.notepads[6] = std::string(250, 'q') + " quote";
    acme.keywords = {"supplier  ", "vip", "   "};
    OldProspect bolt;
    bolt.company = "Bolt & Nut";
    bolt.contact = "Bob Jones";
    bolt.postcode = "2000";
    bolt.search_key = "JONES";
    OldProspect cog;
    cog.company = "Cog Works";
    cog.contact = "Cy Brown";
    cog.flag = 1;
    cog.keywords = {"Gears"};
    d.prospects = {acme, bolt, cog};
    return d;
}

// An old database without prospects whose names are the template's own.
inline OldDatabase TemplateOldDatabase(uint16_t index_flags) {
    OldDatabase d;
    d.field_names = {"Company name", "Title", "Contact name", "Street address 1", "Street address 2", "Suburb",
                     "State", "Postcode", "Office", "Facsimile", "Position", "Department", "Type of business",
                     "Size of business", "Representative", "First contact", "Last contact", "Next contact"};
    for (size_t n = 0; n < d.notepad_names.size(); ++n) d.notepad_names[n] = "Notepad " + std::to_string(n + 1);
    d.index_flags = index_flags;
    return d;
}

// The template body of the set file, the old names not yet in it.
inline std::vector<uint8_t> TemplateSetBody() {
    static const char* const names[37] = {
        "Company name", "Title", "Contact name", "Street address 1", "Street address 2", "Suburb", "State",
        "Postcode", "Office", "Facsimile", "Mobile", "Home", "Position", "Department", "Type of business",
        "Size of business", "Representative", "First contact", "Last contact", "Next contact", "Next visit",
        "Mail address 1", "Mail address 2", "Mail suburb", "Mail state", "Postcode", "User 1", "User 2",
        "User 3", "User 4", "User 5", "User 6", "User 7", "User 8", "User 9", "User 10", "User 11"};
    std::vector<uint8_t> b(store::SetFileBody::kSize, 0);
    for (int i = 0; i < 37; ++i) codec::put_text(b.data(), 21 * static_cast<size_t>(i), 21, names[i]);
    std::vector<std::vector<uint16_t>> recs = {
        {1, 33, 2, 4, 3, 18, 6, 8, 7, 3, 0, 0},    {8, 10, 1, 22, 3, 16, 6, 14, 7, 4, 0, 0},
        {15, 10, 1, 22, 6, 14, 7, 4, 3, 16, 0, 0}, {16, 10, 1, 22, 6, 14, 7, 4, 3, 16, 0, 0},
        {17, 10, 1, 22, 6, 14, 7, 4, 3, 16, 0, 0}, {26, 10, 1, 22, 3, 16, 24, 14, 25, 4, 0, 0}};
    for (uint16_t k = 7; k <= 16; ++k)
        recs.push_back({static_cast<uint16_t>(27 + k - 7), 20, 1, 22, static_cast<uint16_t>(28 + k - 7), 20, 0, 0, 0,
                        0, 0, 0});
    for (const auto& r : std::vector<std::vector<uint16_t>>{
             {37, 20, 1, 22, 36, 20, 0, 0, 0, 0, 0, 0}, {3, 23, 1, 26, 7, 3, 9, 15, 0, 0, 0, 0},
             {3, 23, 1, 26, 7, 3, 9, 15, 0, 0, 0, 0},   {13, 18, 1, 23, 3, 20, 7, 4, 0, 0, 0, 0},
             {14, 18, 1, 20, 3, 12, 6, 12, 7, 4, 0, 0}, {18, 15, 3, 20, 1, 28, 7, 4, 0, 0, 0, 0},
             {19, 15, 1, 20, 6, 12, 7, 4, 3, 16, 0, 0}, {20, 15, 19, 15, 2, 3, 3, 20, 6, 10, 0, 0},
             {21, 15, 20, 15, 2, 3, 3, 20, 6, 10, 0, 0}})
        recs.push_back(r);
    EXPECT_EQ(recs.size(), 25u);  // records 26-28 stay zero
    for (size_t r = 0; r < recs.size(); ++r)
        for (size_t w = 0; w < 12; ++w) codec::put_u16(b.data(), 777 + 24 * r + 2 * w, recs[r][w]);
    for (int n = 0; n < 10; ++n) {
        codec::put_text(b.data(), 1451 + 21 * static_cast<size_t>(n), 21, "Notepad " + std::to_string(n + 1));
        codec::put_u16(b.data(), 1661 + 2 * static_cast<size_t>(n), 15);
    }
    return b;
}

// The set file as the converter writes it: the old names (field names
// trimmed) in the template body, the password as typed scrambled into the
// header, the body scrambled with the header's slot when there is one.
inline std::vector<uint8_t> ConvertedSetFile(const OldDatabase& old, const std::string& password,
                                             std::string_view builtin_key) {
    std::vector<uint8_t> body = TemplateSetBody();
    codec::put<store::SetFileBody::IndexFlags>(body.data(), old.index_flags);
    for (size_t i = 0; i < old.field_names.size(); ++i) {
        std::string n = old.field_names[i];
        n.erase(n.find_last_not_of(' ') + 1);
        n.erase(0, std::min(n.size(), n.find_first_not_of(' ')));
        size_t slot = i < 10 ? i : i + 2;
        codec::put_text(body.data(), 21 * slot, 21, n);
    }
    for (size_t n = 0; n < old.notepad_names.size(); ++n)
        codec::put_text(body.data(), 1451 + 21 * n, 21, old.notepad_names[n]);
    std::vector<uint8_t> file(store::SetFileHeader::kSize, 0);
    std::memcpy(file.data(), "Z6SET Vers 1.0\x1A", 15);
    if (!password.empty()) {
        std::memcpy(file.data() + 16, password.data(), password.size());
        store::StoreScramblePassword(file.data() + 16, password.size(), builtin_key);
        codec::put_u16(file.data(), 33, static_cast<uint16_t>(password.size()));
        store::StoreScrambleBlock(body.data(), body.size(), file.data() + 16, static_cast<uint16_t>(password.size()),
                                  store::kScramble);
    }
    codec::put_u16(file.data(), 35, 0x0110);
    codec::put_text(file.data(), 37, 41, "Converted Database");
    file.insert(file.end(), body.begin(), body.end());
    EXPECT_EQ(file.size(), 1783u);
    return file;
}

inline std::vector<uint8_t> ConvertedMenuFile(std::string_view builtin_key) {
    std::vector<uint8_t> file(259, 0);
    std::memcpy(file.data(), "Z6MNU Vers 1.0\x1A", 15);
    std::memcpy(file.data() + 16, builtin_key.data(), builtin_key.size());
    store::StoreScramblePassword(file.data() + 16, builtin_key.size(), builtin_key);
    codec::put_u16(file.data(), 33, static_cast<uint16_t>(builtin_key.size()));
    codec::put_u16(file.data(), 35, 0x0100);
    return file;
}

// Converts old into the files of base, as the converter does.
inline Converted WriteConverted(const std::string& base, const OldDatabase& old, const std::string& password) {
    using store::Result;
    store::StoreEnv env;
    const std::string key = env.builtin_key;
    Converted out;
    // The converter's set body of this conversion: the index flags the
    // card store reads while cards are added.
    std::vector<uint8_t> flags_body = TemplateSetBody();
    codec::put<store::SetFileBody::IndexFlags>(flags_body.data(), old.index_flags);
    {
        std::unique_ptr<store::CardStore> cards;
        std::unique_ptr<store::NoteStore> notes;
        std::unique_ptr<store::KeywordStore> keywords;
        std::unique_ptr<store::ContactStore> contacts;
        EXPECT_EQ(Result::kOk, store::StoreCardCreate(env, base, key, cards));
        EXPECT_EQ(Result::kOk, store::StoreNoteCreate(env, base, key, notes));
        EXPECT_EQ(Result::kOk, store::StoreKeywordCreate(env, base, key, keywords));
        EXPECT_EQ(Result::kOk, store::StoreContactCreate(env, base, key, contacts));
        if (!cards || !notes || !keywords || !contacts) return out;
        cards->set_body(flags_body.data());
        for (const OldProspect& p : old.prospects) {
            store::StoreCardRecord card;
            card.text[0] = p.company;
            card.text[1] = p.street1;
            card.text[2] = p.street2;
            card.text[3] = p.suburb;
            card.text[4] = p.state;
            card.text[5] = p.postcode;
            card.text[6] = p.business_type;
            card.text[7] = p.business_size;
            card.text[8] = p.representative;
            card.tag = p.flag;
            uint32_t a = 0;
            EXPECT_EQ(Result::kOk, store::StoreCardAdd(*cards, card, a));
            store::StoreContactRecord c;
            c.owner = a;
            c.number = 0;
            c.text = {p.title, p.contact, p.office, p.facsimile, "", "", p.position, p.department, p.search_key};
            c.numbers = {p.first_contact, p.last_contact, p.next_contact, 0};
            uint32_t ca = 0;
            EXPECT_EQ(Result::kOk, store::StoreContactAdd(*contacts, c, ca));
            std::array<uint32_t, 10> chains;
            chains.fill(store::kNoteNone);
            bool any = false;
            for (size_t n = 0; n < 10; ++n) {
                if (p.notepads[n].empty()) continue;
                // The text and its final 0 byte, 256 bytes a block.
                std::string text = p.notepads[n] + '\0';
                uint32_t at = 0;
                EXPECT_EQ(Result::kOk, store::StoreNoteAllocBlock(*notes, at));
                chains[n] = at;
                for (size_t pos = 0; pos < text.size(); pos += 256) {
                    size_t used = std::min<size_t>(256, text.size() - pos);
                    uint32_t next = store::kNoteNone;
                    if (pos + used < text.size()) {
                        EXPECT_EQ(Result::kOk, store::StoreNoteAllocBlock(*notes, next));
                    }
                    uint8_t blk[store::kNoteBlockSize] = {};
                    codec::put_u32(blk, 0, a);
                    codec::put_u32(blk, 4, next);
                    codec::put_u16(blk, 8, static_cast<uint16_t>(used));
                    std::memcpy(blk + 14, text.data() + pos, used);
                    EXPECT_EQ(Result::kOk, store::StoreNoteWriteBlock(*notes, blk, at));
                    at = next;
                }
                any = true;
            }
            if (any) {
                for (size_t n = 0; n < 10; ++n) card.notepads[n] = chains[n];
                EXPECT_EQ(Result::kOk, store::StoreCardUpdate(*cards, a, card));
            }
            for (std::string k : p.keywords) {
                k.erase(k.find_last_not_of(' ') + 1);
                if (k.empty()) continue;
                for (char& ch : k)
                    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
                uint32_t slot = 0;
                EXPECT_EQ(Result::kOk, store::StoreKeywordAdd(*keywords, {a, k}, slot));
            }
            out.cards.push_back(a);
            out.contacts.push_back(ca);
            out.chains.push_back(chains);
        }
    }
    write_all(base + ".CVN", ConvertedSetFile(old, password, key));
    write_all(base + ".MDT", ConvertedMenuFile(key));
    return out;
}

}  // namespace enginetest
