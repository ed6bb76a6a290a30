// Old databases for tests and benchmarks; see tools/mkolddb/oldfix.h.
#include "tools/mkolddb/oldfix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

#include "dbconvert/oldrecords.h"

namespace oldfix {

namespace {
using conv::OldConfigLayout;
using conv::OldKeywordLayout;
using conv::OldNoteLayout;
using conv::OldProspectLayout;
using recmgr::RmFileShape;
using recmgr::RmSegment;

// A text into its field: NUL-padded, without a NUL when it fills the field.
template <class F>
bool put(std::vector<uint8_t>& r, const std::string& text) {
    // The false result for a text that is too long is what lets the record builders refuse it
    // instead of cutting it short.
    return codec::put_text(r.data(), F::offset, F::width, text, false);
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The flush pushes buffered bytes out before the stream's state is read; otherwise a write
    // that fails when the stream closes would still be reported as success.
    return static_cast<bool>(out.flush());
}

// Common part of the three file headers. Equal min and max describe records of one fixed length;
// the order of the key segments is the order in which keys are compared.
RmFileShape shape_of(uint16_t min, uint16_t max, std::vector<RmSegment> key, const std::string& owner, char letter) {
    RmFileShape s;
    s.flags = recmgr::kRmFlagSynthetic;
    s.minLength = min;
    s.maxLength = max;
    s.key = std::move(key);
    // A salt of the file's own, the same at every run.
    std::array<uint8_t, 8> salt{'M', 'K', 'O', 'L', 'D', 'D', 'B', static_cast<uint8_t>(letter)};
    // The seven fixed letters and the file letter fill the 8 salt bytes. The salt differs between
    // A, B and C, yet repeated runs with the same owner name start from the same input.
    recmgr::RmSetOwner(s, salt, owner);
    return s;
}

// Texts for the sample's notes of a given converted length: lines of
// letters ended by 13, each line shorter than 68 columns.
std::string lines_of(size_t length, char letter) {
    std::string t;
    // A full round adds 49 letters and a 13, which is 50 bytes, and the rest goes in without a 13.
    // For length 255 five rounds give 250 bytes and the last line has 5 letters; for 128 two
    // rounds leave 28. The result is exactly length bytes, and empty for 0.
    while (t.size() < length) {
        const size_t room = length - t.size();
        if (room <= 50) {
            t.append(room, letter);
        } else {
            t.append(49, letter);
            t.push_back('\r');
        }
    }
    return t;
}

// A small random source that is the same on every machine.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : s_(seed) {}
    uint32_t next(uint32_t bound) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which keeps the sequence
        // independent of the platform. The shift drops the low 8 bits, which repeat after short
        // cycles in a generator of this kind. The result is 0 to bound - 1, so bound must not be
        // 0.
        s_ = s_ * 1664525u + 1013904223u;
        return (s_ >> 8) % bound;
    }

private:
    uint32_t s_;
};
}  // namespace

// Starts from a zeroed record, so short texts are padded and bytes that no field covers stay 0.
// The chain stops at the first text that does not fit, and the empty vector then tells
// WriteDatabase to give up.
std::vector<uint8_t> ProspectRecord(const Prospect& p) {
    using L = OldProspectLayout;
    std::vector<uint8_t> r(L::kSize, 0);
    bool ok = put<L::Company>(r, p.company) && put<L::Title>(r, p.title) && put<L::Contact>(r, p.contact) &&
              put<L::Street1>(r, p.street1) && put<L::Street2>(r, p.street2) && put<L::Suburb>(r, p.suburb) &&
              put<L::State>(r, p.state) && put<L::Postcode>(r, p.postcode) && put<L::Office>(r, p.office) &&
              put<L::Facsimile>(r, p.facsimile) && put<L::Position>(r, p.position) &&
              put<L::Department>(r, p.department) && put<L::BusinessType>(r, p.businessType) &&
              put<L::BusinessSize>(r, p.businessSize) && put<L::Representative>(r, p.representative) &&
              put<L::SearchKey>(r, p.searchKey);
    if (!ok) return {};
    // The casts keep the bit pattern of the signed dates, so the same 4 bytes read back as the
    // same int32_t.
    codec::put<L::FirstContact>(r.data(), static_cast<uint32_t>(p.firstContact));
    codec::put<L::LastContact>(r.data(), static_cast<uint32_t>(p.lastContact));
    codec::put<L::NextContact>(r.data(), static_cast<uint32_t>(p.nextContact));
    codec::put<L::Flag>(r.data(), p.flag);
    return r;
}

// A note is a fixed head followed by its text, with neither a length nor an ending NUL inside: the
// end of the record is the end of the text. An empty text is valid and gives the shortest record,
// the head alone. The owner is the prospect's position in A.DAT.
std::vector<uint8_t> NoteRecord(uint32_t owner, const Note& n) {
    using L = OldNoteLayout;
    if (n.text.size() > L::kMaxText) return {};
    std::vector<uint8_t> r(L::kTextOffset, 0);
    codec::put<L::Owner>(r.data(), owner);
    codec::put<L::Notepad>(r.data(), n.notepad);
    codec::put<L::Date>(r.data(), static_cast<uint32_t>(n.date));
    codec::put<L::Time>(r.data(), n.time);
    std::memcpy(r.data() + L::KeyBytes::offset, n.keyBytes.data(), n.keyBytes.size());
    r.insert(r.end(), n.text.begin(), n.text.end());
    return r;
}

// The record starts out zeroed, so a keyword shorter than its field is padded with NULs. An empty
// vector means the keyword is too long.
std::vector<uint8_t> KeywordRecord(uint32_t owner, const Keyword& k) {
    using L = OldKeywordLayout;
    std::vector<uint8_t> r(L::kSize, 0);
    codec::put<L::Owner>(r.data(), owner);
    std::memcpy(r.data() + L::Unread::offset, k.unread.data(), k.unread.size());
    if (!put<L::Keyword>(r, k.text)) return {};
    return r;
}

std::vector<uint8_t> ConfigRecord(const Database& d) {
    using L = OldConfigLayout;
    std::vector<uint8_t> r(L::kSize, 0);
    // Name i begins i * kNameSize bytes into the block. With 21 bytes a name, name 13 lies at 273,
    // and the 18 names end at 378, where the unread bytes begin.
    for (size_t i = 0; i < d.fieldNames.size(); ++i)
        if (!codec::put_text(r.data(), L::FieldNames::offset + i * L::kNameSize, L::kNameSize, d.fieldNames[i], false))
            return {};
    // The result can be ignored because the mark is a constant of 36 characters, far shorter than
    // the unread area.
    codec::put_text(r.data(), L::Unread::offset, L::Unread::width, kSyntheticMark);
    for (size_t i = 0; i < d.notepadNames.size(); ++i)
        if (!codec::put_text(r.data(), L::NotepadNames::offset + i * L::kNameSize, L::kNameSize, d.notepadNames[i],
                             false))
            return {};
    return r;
}

RmFileShape ProspectShape(const std::string& owner) {
    return shape_of(OldProspectLayout::kSize, OldProspectLayout::kSize,
                   {{OldProspectLayout::Company::offset, OldProspectLayout::Company::width, recmgr::kRmBytes}}, owner,
                   'A');
}

// The smallest length is the head alone, which admits a note without text. Owner leads the key, so
// the notes of one prospect stand together in key order, then run by notepad, date and time; the
// six further bytes decide between entries that agree in all four.
RmFileShape NoteShape(const std::string& owner) {
    using L = OldNoteLayout;
    return shape_of(L::kTextOffset, L::kMaxSize,
                   {{L::Owner::offset, 4, recmgr::kRmInteger},
                    {L::Notepad::offset, 2, recmgr::kRmInteger},
                    {L::Date::offset, 4, recmgr::kRmInteger},
                    {L::Time::offset, 2, recmgr::kRmInteger},
                    {L::KeyBytes::offset, L::KeyBytes::width, recmgr::kRmBytes}},
                   owner, 'B');
}

RmFileShape KeywordShape(const std::string& owner) {
    using L = OldKeywordLayout;
    return shape_of(L::kSize, L::kSize,
                   {{L::Owner::offset, 4, recmgr::kRmInteger},
                    {L::Unread::offset, L::Unread::width, recmgr::kRmBytes},
                    {L::Keyword::offset, L::Keyword::width, recmgr::kRmBytes}},
                   owner, 'C');
}

// Builds A, B and C in memory first, so a prospect, note or keyword that does not fit returns
// false before any file is touched. ConfigRecord runs after those three are written, so a name
// that is too long, like a failed write, can leave part of the set on disk.
bool WriteDatabase(const std::string& base, const Database& d, std::vector<uint32_t>* positions) {
    recmgr::RmFileWriter a(ProspectShape(d.owner)), b(NoteShape(d.owner)), c(KeywordShape(d.owner));
    std::vector<uint32_t> at;
    for (const Prospect& p : d.prospects) {
        std::vector<uint8_t> r = ProspectRecord(p);
        if (r.empty()) return false;
        // The position is known only once the record is added, and notes and keywords store it as
        // their owner. All prospects therefore go in before the first note is built, and at[i]
        // belongs to prospects[i].
        at.push_back(a.add(r));
    }
    // Notes in the reverse of key 0's order, keywords as given.
    struct Pending {
        std::vector<uint8_t> key, record;
    };
    std::vector<Pending> notes;
    const RmFileShape note_shape = NoteShape(d.owner);
    for (size_t i = 0; i < d.prospects.size(); ++i) {
        for (const Note& n : d.prospects[i].notes) {
            // The key buffer gets its full size here because RmRecordKey writes through a bare
            // pointer.
            Pending pn{std::vector<uint8_t>(note_shape.keySize()), NoteRecord(at[i], n)};
            if (pn.record.empty()) return false;
            recmgr::RmRecordKey(note_shape, pn.record.data(), pn.key.data());
            notes.push_back(std::move(pn));
        }
        for (const Keyword& k : d.prospects[i].keywords) {
            std::vector<uint8_t> r = KeywordRecord(at[i], k);
            if (r.empty()) return false;
            c.add(r);
        }
    }
    // The test for > 0 sorts downwards and is false for equal keys, as a sort predicate must be;
    // the stable sort keeps such notes in the order given. In the sample, Bolt's notes come before
    // Acme's because its position is higher, and Acme's entry dated 726003 comes before 726002.
    std::stable_sort(notes.begin(), notes.end(), [&](const Pending& x, const Pending& y) {
        return recmgr::RmCompareKeys(note_shape, x.key.data(), y.key.data()) > 0;
    });
    for (const Pending& n : notes) b.add(n.record);

    if (!write_file(base + "A.DAT", a.bytes()) || !write_file(base + "B.DAT", b.bytes()) ||
        !write_file(base + "C.DAT", c.bytes()))
        return false;
    // Removed first so that a D.DAT from an earlier run does not survive when the config is
    // kMissing. The result is ignored because there is often nothing to remove.
    std::remove((base + "D.DAT").c_str());
    if (d.config != ConfigFile::kMissing) {
        std::vector<uint8_t> config = ConfigRecord(d);
        if (config.empty()) return false;
        // The minimum keeps resize from lengthening the record with zeros. A shortLength of 400
        // keeps the 18 field names and the first 22 bytes of the mark.
        if (d.config == ConfigFile::kShort) config.resize(std::min(d.shortLength, config.size()));
        if (!write_file(base + "D.DAT", config)) return false;
    }
    // Set only on success; after a false return the caller's vector is as it was.
    if (positions) *positions = at;
    return true;
}

std::array<std::string, 18> DefaultFieldNames() {
    return {"Company name",     "Title",        "Contact name",    "Street address 1", "Street address 2",
            "Suburb",           "State",        "Postcode",        "Office",           "Facsimile",
            "Position",         "Department",   "Type of business", "Size of business", "Representative",
            "First contact",    "Last contact", "Next contact"};
}

// The tests address this data by index and count: Acme, Bolt and Cog as prospects 0, 1 and 2, with
// 9 + 2 + 0 notes and 4 + 0 + 1 keywords. Adding or moving an entry means changing those
// expectations too.
Database SampleDatabase() {
    Database d;
    // Blanks around a name have to be kept as they are. Name 13, 21 blanks, and name 17, 21
    // letters, fill their fields, so neither is followed by a NUL.
    d.fieldNames = {"  Firm  ", "Title", "Contact", "Street 1", "Street 2", "Town", "State", "Zip", "Phone",
                    "Fax", "Job", "Section", "Trade", std::string(21, ' '), "Rep", "First", "Last",
                    "ABCDEFGHIJKLMNOPQRSTU"};
    d.notepadNames = {"Calls",     "  Visits  ", "Orders",    "Notepad 4", "Notepad 5",
                      "Notepad 6", "Notepad 7",  "Notepad 8", "Notepad 9", "ABCDEFGHIJKLMNOPQRSTU"};

    // Full-width fields, control characters, a name longer than a stamp's.
    Prospect acme;
    acme.company = "Acme Tools and Hardware Supplies Pty Lt";
    acme.title = "Ms";
    acme.contact = "Annabel Smithson-Wallace";
    acme.street1 = "1\tHigh\x01Street";
    acme.suburb = "Carlton";
    acme.state = "VIC";
    acme.postcode = "3053";
    acme.office = "03 9555 0100";
    acme.facsimile = "0395550101012345678";
    acme.position = "Senior Purchasing Off";
    acme.department = "Purchasing";
    acme.businessType = "Retail";
    acme.businessSize = "Small";
    acme.representative = "JB-Representative-NSW";
    acme.firstContact = 726000;
    acme.lastContact = 726100;
    acme.nextContact = 726200;
    acme.searchKey = "SMITHSONWALLA";
    // Notepads of 255, 256 and 257 converted bytes; the second of two
    // entries that key 0 puts in date order.
    acme.notes.push_back({0, 726001, 540, {}, lines_of(255, 'a')});
    // The later date is pushed first on purpose: given order and key order differ, so only a
    // reader that follows the key puts the b text before the c text. Together they make 128 + 128
    // = 256 bytes.
    acme.notes.push_back({1, 726003, 600, {}, lines_of(128, 'c')});
    acme.notes.push_back({1, 726002, 600, {}, lines_of(128, 'b')});
    acme.notes.push_back({2, 726004, 0, {}, lines_of(257, 'd')});
    // A stamp with date and name; a long line without blanks; one with
    // blanks; a 15 for a blank; a stamp without date before a long line.
    acme.notes.push_back({3, 726010, 600, {}, "\x0E" "First call\rWill ring back"});
    acme.notes.push_back({4, 726011, 0, {}, std::string(80, 'x')});
    // 16 times 5 gives 80 characters, as long as the line of x above, so the two notes differ in
    // having blanks and not in length.
    std::string words;
    for (int i = 0; i < 16; ++i) words += "abcd ";
    acme.notes.push_back({5, 726012, 0, {}, words});
    acme.notes.push_back({6, 726013, 0, {}, "a\x0F" "b"});
    // Date 0 goes with 65535, the largest time its 16-bit field can hold.
    acme.notes.push_back({7, 0, 65535, {}, "\x0E" + std::string(60, 'y')});
    // Trailing blanks, blanks alone and a text that fills all 16 bytes are written as given;
    // nothing is trimmed on the way.
    acme.keywords = {{"supplier   ", {}}, {"      ", {}}, {"abcdefghijklmnop", {}}, {"vip", {}}};

    // No contact name: stamps without name, with and without a date.
    Prospect bolt;
    bolt.company = "Bolt & Nut";
    bolt.postcode = "2000";
    bolt.searchKey = "JONES";
    bolt.notes.push_back({0, 0, 61, {}, "\x0E" + std::string(78, 'z')});
    bolt.notes.push_back({9, 726050, 720, {}, "\x0E" "ok"});

    // Tagged; a keyword only.
    Prospect cog;
    cog.company = "Cog Works";
    cog.contact = "Cy Brown";
    cog.flag = 1;
    cog.keywords = {{"Gears", {}}};

    d.prospects = {acme, bolt, cog};
    return d;
}

// All random values come from one generator in sequence, so adding, removing or moving a draw
// changes everything made after it for the same seed.
Database GeneratedDatabase(int prospects, uint32_t seed) {
    static const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
    static const char* const kKeywords[] = {"supplier", "client", "vip", "lead", "partner", "Prospect", "old"};
    Lcg rnd(seed);
    Database d;
    d.fieldNames = DefaultFieldNames();
    for (size_t n = 0; n < d.notepadNames.size(); ++n) d.notepadNames[n] = "Notepad " + std::to_string(n + 1);
    // A negative count would become a huge size_t in reserve; with the maximum it gives an empty
    // database, as the loop below does not run either.
    d.prospects.reserve(static_cast<size_t>(std::max(prospects, 0)));
    for (int i = 0; i < prospects; ++i) {
        Prospect p;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s %s %05d", kWords[rnd.next(8)], kWords[rnd.next(8)], i);
        p.company = buf;
        std::snprintf(buf, sizeof buf, "Contact %05d", i);
        p.contact = buf;
        // House numbers run from 1 to 400 and start again: i = 399 gives 400, i = 400 gives 1.
        std::snprintf(buf, sizeof buf, "%d %s Street", i % 400 + 1, kWords[rnd.next(8)]);
        p.street1 = buf;
        p.suburb = kWords[rnd.next(8)];
        p.postcode = std::to_string(2000 + rnd.next(900));
        p.office = "03 9555 " + std::to_string(1000 + rnd.next(9000));
        p.businessType = kWords[rnd.next(8)];
        p.representative = "R" + std::to_string(rnd.next(20));
        p.firstContact = static_cast<int32_t>(726000 + rnd.next(3000));
        // The last contact is 0 to 299 after the first, never before it.
        p.lastContact = p.firstContact + static_cast<int32_t>(rnd.next(300));
        p.flag = rnd.next(10) == 0 ? 1 : 0;
        std::snprintf(buf, sizeof buf, "CONTACT%05d", i);
        p.searchKey = buf;
        // Up to 3 groups of 1 to 3 entries, so a prospect has at most 9 notes. Two groups may draw
        // the same notepad.
        const uint32_t notepads = rnd.next(4);
        for (uint32_t k = 0; k < notepads; ++k) {
            const auto pad = static_cast<uint16_t>(rnd.next(10));
            const uint32_t entries = 1 + rnd.next(3);
            for (uint32_t e = 0; e < entries; ++e) {
                std::string text;
                const uint32_t lines = 1 + rnd.next(6);
                // A line is at most 30 bytes, as in "Entry 2 charlie charlie 99999" with its 13,
                // so six lines make 180 bytes and stay well inside the limit NoteRecord sets.
                for (uint32_t l = 0; l < lines; ++l)
                    text += std::string("Entry ") + std::to_string(e) + " " + kWords[rnd.next(8)] + " " +
                            kWords[rnd.next(8)] + " " + std::to_string(rnd.next(100000)) + '\r';
                // Steps of 10 between groups and of 1 within them keep the dates apart even when
                // two groups share a notepad: k = 1, e = 2 gives 726012, k = 2, e = 0 gives
                // 726020. No two notes of a prospect have the same key.
                p.notes.push_back({pad, static_cast<int32_t>(726000 + 10 * k + e), static_cast<uint16_t>(480 + e), {},
                                   text});
            }
        }
        const uint32_t keywords = rnd.next(4);
        // At most 3 consecutive entries of a list of 7, so no keyword repeats within a prospect.
        // For i = 6 they are old, supplier and client.
        for (uint32_t k = 0; k < keywords; ++k) p.keywords.push_back({kKeywords[(i + k) % 7], {}});
        d.prospects.push_back(std::move(p));
    }
    return d;
}

// A known kind replaces the whole of d, so nothing from an earlier use remains; an unknown one
// leaves d untouched.
bool KindDatabase(const std::string& kind, Database& d) {
    if (kind == "sample") {
        d = SampleDatabase();
    } else if (kind == "owner") {
        d = SampleDatabase();
        d.owner = "Secret";
    } else if (kind == "empty") {
        d = Database{};
        d.fieldNames = DefaultFieldNames();
        for (size_t n = 0; n < d.notepadNames.size(); ++n) d.notepadNames[n] = "Notepad " + std::to_string(n + 1);
    } else if (kind == "shortd") {
        d = SampleDatabase();
        d.config = ConfigFile::kShort;
        d.shortLength = 400;
    } else if (kind == "nod") {
        d = SampleDatabase();
        d.config = ConfigFile::kMissing;
    } else {
        return false;
    }
    return true;
}

// Reads the whole file, changes it in memory and writes it back over the original, so damage done
// by repeated calls adds up.
bool DamageFile(const std::string& path, Damage how) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    using H = recmgr::RmFileHeader;
    // The edits below reach as far as the first record's length word, so a shorter file is
    // refused. A file that cannot be opened reads as empty and ends here too.
    if (b.size() < H::kSize + recmgr::kRmLengthWord) return false;
    switch (how) {
    case Damage::kTruncated: b.resize(b.size() - 1); break;
    case Damage::kBadSignature: b[0] = 'X'; break;
    case Damage::kLengthOutOfBounds:
        // The first length word follows the header directly. It becomes one more than the header
        // allows, for A.DAT 379 where 378 is the maximum.
        codec::put_u16(b.data(), H::kSize, static_cast<uint16_t>(codec::get<H::MaxLength>(b.data()) + 1));
        break;
    // The header now promises one record more than the file holds.
    case Damage::kCountTooHigh: codec::put<H::Count>(b.data(), codec::get<H::Count>(b.data()) + 1); break;
    case Damage::kSegmentOutside:
        // Offsets count from 0, so a segment that starts at MinLength lies just past the end of
        // the shortest record.
        codec::put_u16(b.data(), H::Segments::offset, static_cast<uint16_t>(codec::get<H::MinLength>(b.data())));
        break;
    }
    return write_file(path, b);
}

}  // namespace oldfix
