// Test records for the clip downloads: a record with contacts, keywords,
// notepads and history written into a database through the engine, the
// item stream of a database's records made with the stream writers, and
// a record read back whole for comparison.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "contact/card/logic/fieldmap.h"
#include "contact/card/logic/historyevent.h"
#include "contact/notes/logic/notelayout.h"
#include "contact/records/logic/clipfmt.h"
#include "platform/cvndb.h"

namespace cliptest {

struct Card {
    std::string company;
    std::vector<std::string> contacts;  // contact names, the primary first
    std::vector<std::string> keywords;
    std::vector<std::pair<int, std::string>> notes;  // notepad, text (one block per 256 bytes)
    std::vector<std::string> history;                // texts of user events
    // The two stamps differ in both parts, so created and modified taken for each other show up in
    // a comparison.
    cvndb::Stamp created{1000, 7};
    cvndb::Stamp modified{1200, 8};
};

// Writes a text as a chain of linked blocks and returns the address of the first, which the caller
// must store in the record's notepad entry; nothing here links the chain to its record.
inline int32_t WriteNotes(HDB db, uint32_t owner, const std::string& text) {
    using NB = notes::NoteBlock;
    std::vector<uint32_t> at;
    // The blocks are all added before one is written, because a block's forward link needs the
    // address of the block after it. A text of 300 characters takes two blocks, with 256 and 44
    // used; an empty text still takes one.
    for (size_t i = 0; i == 0 || i < text.size(); i += 256) at.push_back(ADD_NOTEBLOCK(db));
    for (size_t i = 0; i < at.size(); ++i) {
        uint8_t b[NB::kSize] = {};
        const std::string part = text.substr(i * 256, 256);
        codec::put<NB::Owner>(b, owner);
        // -1 ends the chain at both sides: as the last block's forward link and as the first
        // block's backward link.
        codec::put<NB::Next>(b, i + 1 < at.size() ? static_cast<int32_t>(at[i + 1]) : -1);
        codec::put<NB::Used>(b, static_cast<uint16_t>(part.size()));
        codec::put<NB::Prev>(b, i ? static_cast<int32_t>(at[i - 1]) : -1);
        std::memcpy(b + NB::Text::offset, part.data(), part.size());
        WRITE_NOTEBLOCK(db, b, at[i]);
    }
    return static_cast<int32_t>(at[0]);
}

inline uint32_t AddCard(HDB db, const Card& c) {
    auto r = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(r.get());
    contact::FieldStoreValue(r.get(), nullptr, 0, c.company.c_str());
    r->created = c.created;
    r->modified = c.modified;
    // The record goes in first, since its address is the owner stored in its contacts, keywords,
    // note blocks and events.
    const uint32_t a = ADD_RECORD(db, r.get(), -1);
    for (size_t i = 0; i < c.contacts.size(); ++i) {
        auto k = std::make_unique<cvndb::ContactImage>();
        CLEAR_CONTACTBUFFER(k.get());
        contact::FieldStoreValue(nullptr, k.get(), contact::kContactNameField, c.contacts[i].c_str());
        k->owner = static_cast<int32_t>(a);
        // The first contact is the primary one, with 0 here; those after it are marked secondary.
        k->secondary = i ? 1 : 0;
        k->created = c.created;
        ADD_CONTACT(db, k.get());
    }
    for (const std::string& w : c.keywords) {
        cvndb::KeywordImage k{};
        k.owner = static_cast<int32_t>(a);
        // At most 16 characters are copied into the zeroed image, so a longer keyword is cut.
        std::strncpy(k.text, w.c_str(), 16);
        ADD_KEYWORD(db, &k);
    }
    if (!c.notes.empty()) {
        // The image from before ADD_RECORD may be out of date by now, so the record is read again
        // and the notepad entries are set in what the database holds.
        READ_RECORD(db, r.get(), a, 0);
        // The pad is used directly as an index and has to be 0 to 9. Two notes for the same pad
        // would leave the first chain without a reference.
        for (auto& [pad, text] : c.notes) r->notepad[pad] = WriteNotes(db, a, text);
        WRITE_RECORD(db, a, r.get());
    }
    for (const std::string& h : c.history) {
        contact::HistoryEventBlock e;
        e.setRecord(static_cast<int32_t>(a));
        // The contact, date, time and user are fixed values; 5 is not the address of a contact
        // added above, so a comparison can follow it through unchanged.
        e.setContact(5);
        e.setDate(2000);
        e.setTime(600);
        e.setUser("ANNA");
        e.setKind(contact::kHistoryUser);
        e.setText(h);
        ADD_HISTORY(db, e.bytes());
    }
    return a;
}

// The stream of every record of db in file order, as the upload orders it.
inline std::vector<uint8_t> StreamOf(HDB db) {
    using namespace contact::clip;
    // The result holds items only, without a head in front or an end byte behind; a caller that
    // needs either has to add it.
    ClipBuffer b;
    b.Init();
    auto r = std::make_unique<cvndb::RecordImage>();
    auto k = std::make_unique<cvndb::ContactImage>();
    std::vector<uint8_t> packed(20000);
    for (uint32_t a = FIRST_RECORD(db, r.get()); a; a = NEXT_RECORD(db, r.get(), a, 1)) {
        int32_t n = PACK_RECORD(r.get(), packed.data(), packed.size(), 1, 1);
        // The pack calls return the packed length, and just that much of the 20000-byte work
        // buffer goes into the item.
        ClipPutRecord(b, {packed.begin(), packed.begin() + n});
        for (uint32_t c = FIRST_RECORDCONTACT(db, k.get(), a); c; c = NEXT_RECORDCONTACT(db, k.get(), a, 1)) {
            n = PACK_CONTACT(k.get(), packed.data(), packed.size(), 1, 1);
            ClipPutContact(b, {packed.begin(), packed.begin() + n});
        }
        cvndb::KeywordImage w{};
        for (uint32_t id = FIRST_RECORDKEYWORD(db, &w, a); id; id = NEXT_RECORDKEYWORD(db, &w, a, 1))
            ClipPutKeyword(b, a, w.text);
        for (uint8_t pad = 0; pad < 10; ++pad) {
            uint8_t block[kNoteBlockSize];
            // The step to the next block reads the link out of the block just loaded, so the loop
            // stops on a failed read before it can use that link.
            for (int32_t at = r->notepad[pad]; at != -1 && READ_NOTEBLOCK(db, block, static_cast<uint32_t>(at)) == 0;
                 at = codec::get<notes::NoteBlock::Next>(block))
                ClipPutNoteBlock(b, pad, block);
        }
        std::vector<uint8_t> e(cvndb::kHistoryHead + cvndb::kHistoryMaxData);
        for (uint32_t h = FIRST_HISTORY(db, e.data(), a, e.size()); h; h = NEXT_HISTORY(db, e.data(), a, e.size(), 1)) {
            // The buffer is sized for the largest event and may still hold the tail of a longer
            // one, so the item is cut to the head plus the data length that the event states.
            const size_t len = cvndb::kHistoryHead + codec::get_u16(e.data(), cvndb::HistoryHead::kLength);
            ClipPutHistory(b, {e.begin(), e.begin() + static_cast<std::ptrdiff_t>(len)});
        }
    }
    return b.Bytes();
}

// A record read back: company, contact names (primary first) with their
// primary flags, keywords, each notepad's text with its chain checked, and
// the history texts.
struct ReadBack {
    std::string company;
    std::vector<std::string> contacts;
    std::vector<int> secondary;
    std::vector<std::string> keywords;
    std::vector<std::pair<int, std::string>> notes;
    std::vector<std::string> history;
    std::vector<uint32_t> historyContacts;
    cvndb::Stamp created{}, modified{};
    bool chainsSound = true;  // owner, forward and backward links, bounded
};

inline ReadBack Read(HDB db, uint32_t a) {
    ReadBack out;
    auto r = std::make_unique<cvndb::RecordImage>();
    // A record that cannot be read gives an empty result with chainsSound still true, so a test
    // has to look at the contents as well.
    if (READ_RECORD(db, r.get(), a, 0) != 0) return out;
    out.company = r->slot[0];
    out.created = r->created;
    out.modified = r->modified;
    auto k = std::make_unique<cvndb::ContactImage>();
    for (uint32_t c = FIRST_RECORDCONTACT(db, k.get(), a); c; c = NEXT_RECORDCONTACT(db, k.get(), a, 1)) {
        // The name's place in the contact image comes from the field map, the same map the store
        // functions work with.
        out.contacts.push_back(k->slot[contact::kFieldMap[contact::kContactNameField].contactSlot]);
        out.secondary.push_back(k->secondary);
    }
    cvndb::KeywordImage w{};
    for (uint32_t id = FIRST_RECORDKEYWORD(db, &w, a); id; id = NEXT_RECORDKEYWORD(db, &w, a, 1))
        out.keywords.push_back(w.text);
    using NB = notes::NoteBlock;
    for (int pad = 0; pad < 10; ++pad) {
        if (r->notepad[pad] == -1) continue;
        std::string text;
        int32_t prev = -1;
        int steps = 0;
        uint8_t b[NB::kSize];
        for (int32_t at = r->notepad[pad]; at != -1; at = codec::get<NB::Next>(b)) {
            // The backward link has to name the block just visited, or -1 for the first. The limit
            // of 1000 steps ends a chain that runs in a circle, and any mismatch stops the walk
            // with the text gathered so far.
            if (++steps > 1000 || READ_NOTEBLOCK(db, b, static_cast<uint32_t>(at)) != 0 ||
                codec::get<NB::Owner>(b) != a || codec::get<NB::Prev>(b) != prev) {
                out.chainsSound = false;
                break;
            }
            text.append(reinterpret_cast<char*>(b + NB::Text::offset), codec::get<NB::Used>(b));
            prev = at;
        }
        out.notes.push_back({pad, text});
    }
    std::vector<uint8_t> e(cvndb::kHistoryHead + cvndb::kHistoryMaxData);
    for (uint32_t h = FIRST_HISTORY(db, e.data(), a, e.size()); h; h = NEXT_HISTORY(db, e.data(), a, e.size(), 1)) {
        // The text is taken from just behind the head up to its first NUL.
        out.history.push_back(reinterpret_cast<const char*>(e.data() + cvndb::kHistoryHead));
        out.historyContacts.push_back(codec::get_u32(e.data(), cvndb::HistoryHead::kContact));
    }
    return out;
}

// The records of db in file order.
inline std::vector<uint32_t> Records(HDB db) {
    std::vector<uint32_t> out;
    auto r = std::make_unique<cvndb::RecordImage>();
    for (uint32_t a = FIRST_RECORD(db, r.get()); a; a = NEXT_RECORD(db, r.get(), a, 1)) out.push_back(a);
    return out;
}

}  // namespace cliptest
