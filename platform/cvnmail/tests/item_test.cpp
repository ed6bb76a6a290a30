/*
 * Builds a few sample mail items and checks that the packed, struct and whole-item encodings give
 * them back unchanged and refuse damaged input. Samples() supplies the shared data: the round trip
 * test sends each sample through all three forms, the damage tests overwrite chosen offsets in a
 * packed record or a struct, and the random test mutates the same records thousands of times. The
 * offsets in the damage tables are tied to the packed layout, so a layout change means changing
 * them too. The last test stands apart and checks view filters through their raw byte form.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "common/bytecodec.h"
#include "platform/cvnmail/item.h"

using namespace mail;

namespace {

// A null pointer becomes an absent value, not an empty text, so that the round trip can tell the
// two apart.
Address Addr(uint16_t kind, const char* name, const char* address) {
    Address a;
    a.kind = kind;
    a.name = name ? std::optional<std::string>(name) : std::nullopt;
    a.address = address ? std::optional<std::string>(address) : std::nullopt;
    return a;
}

struct Sample {
    const char* what;
    Header h;
    Body b;
};

// The order matters to the damage tests: they take the header of sample 0, which has recipients
// and a subject, and the body of sample 1, which has attachments and a phone message.
std::vector<Sample> Samples() {
    std::vector<Sample> out;
    {
        Sample s{"note with To, Cc and Bcc", {}, {}};
        s.h.sender = Addr(MAIL_ADDR_SENDER, "ANNA", "ANNA");
        // One entry has both texts, one lacks the address and one lacks the name, so each optional
        // field is packed both present and absent.
        s.h.to = {Addr(2, "BERT", "BERT"), Addr(0, "SALES", nullptr), Addr(2, nullptr, "CARL")};
        s.h.subject = "Quarter figures";
        s.h.date = 740123;
        s.h.time = 615;
        s.h.identity[3] = 9;
        s.b.cc = {Addr(2, "DORA", "DORA")};
        s.b.bcc = {Addr(2, "EVE", "EVE"), Addr(2, "FRED", "FRED")};
        s.b.note = "Line one\r\nLine two";
        out.push_back(s);
    }
    {
        Sample s{"phone message with attachments", {}, {}};
        s.h.type = 1;
        s.h.to = {Addr(2, "BERT", "BERT")};
        s.h.attachmentCount = 2;
        s.b.textKind = 1;
        s.b.phone.caller = "Mr Smith";
        s.b.phone.number = "555 0100";
        s.b.phone.text = "Call back";
        s.b.phone.urgent = 1;
        Attachment a;
        a.kind = 0;
        a.fileName = "C:\\DATA\\REPORT.TXT";
        a.description = "Report";
        a.position = 4;
        Attachment p;
        p.kind = 12;
        p.data = {1, 2, 3, 4, 5};
        s.b.attachments = {a, p};
        out.push_back(s);
    }
    {
        Sample s{"empty item", {}, {}};
        s.b.hasText = false;
        out.push_back(s);
    }
    return out;
}

TEST(MailItem, RecordsRoundTripInBothForms) {
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.what);
        std::vector<uint8_t> ph = PackHeader(s.h), pb = PackBody(s.b);
        EXPECT_EQ(ph.size(), HeaderSize(s.h));
        EXPECT_EQ(ph.size() % 8, 0u);
        auto h = UnpackHeader(ph.data(), ph.size());
        auto b = UnpackBody(pb.data(), pb.size());
        ASSERT_TRUE(h && b);
        EXPECT_EQ(*h, s.h);
        EXPECT_EQ(*b, s.b);
        // Struct form in a program's buffer and back.
        alignas(8) static uint8_t hbuf[MAIL_HEADER_BUFFER], bbuf[MAIL_BODY_BUFFER + 1];
        // The buffers are static and are not cleared between samples, so a later sample is written
        // over the bytes of an earlier one. The alignment is needed because they are read as
        // structs below.
        ASSERT_EQ(WriteHeader(s.h, hbuf, sizeof hbuf), ph.size());
        ASSERT_EQ(WriteBody(s.b, bbuf, sizeof bbuf), pb.size());
        auto sh = ReadHeader(reinterpret_cast<MailItemHeader*>(hbuf), sizeof hbuf);
        auto sb = ReadBody(reinterpret_cast<MailItemBody*>(bbuf), sizeof bbuf);
        ASSERT_TRUE(sh && sb);
        EXPECT_EQ(*sh, s.h);
        EXPECT_EQ(*sb, s.b);
        // The packed item of message files.
        std::vector<uint8_t> item = PackItem(s.h, s.b);
        Header ih;
        Body ib;
        ASSERT_TRUE(UnpackItem(item.data(), item.size(), &ih, &ib));
        EXPECT_EQ(ih, s.h);
        EXPECT_EQ(ib, s.b);
        // One byte less than the packed size has to be refused.
        EXPECT_FALSE(UnpackItem(item.data(), item.size() - 1, &ih, &ib));
    }
}

TEST(MailItem, DamagedPackedRecordsAreRefusedWithinTheirBytes) {
    const Sample s = Samples()[0];
    const std::vector<uint8_t> good = PackHeader(s.h);
    // Bytes 46 to 49 of a packed header hold the offset of the first recipient entry. The cases
    // below use it to reach into that entry, for example its size at first + 4.
    const uint32_t first = codec::get_u32(good.data(), 46);
    struct Case {
        const char* what;
        size_t off;
        uint32_t value;
        int width;
        size_t cut;
    };
    // Each row makes one change: a cut other than 0 shortens the record, a width of 4 or 2
    // overwrites that many bytes at off, and a width of 0 overwrites nothing.
    const Case cases[] = {
        {"cut short", 0, 0, 0, good.size() - 8},
        {"size above the bytes given", 0, static_cast<uint32_t>(good.size() + 8), 4, 0},
        {"size below the fixed part", 0, 40, 4, 0},
        {"recipient count too large", 44, 200, 2, 0},
        {"recipients point at the fixed part (self-link)", 46, 8, 4, 0},
        {"sender points at itself in the fixed part", 40, 40, 4, 0},
        {"recipient entry misaligned", 46, first + 4, 4, 0},
        {"recipient entry size 0", first + 4, 0, 4, 0},
        {"recipient entry size past the record", first + 4, 0x10000, 4, 0},
        {"subject past the end", 50, static_cast<uint32_t>(good.size()), 4, 0},
        {"subject without NUL", 50, static_cast<uint32_t>(good.size() - 1), 4, 0},
        {"name offset outside its entry", first + 12, 0x400, 4, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.cut) bad.resize(c.cut);
        if (c.width == 4) codec::put_u32(bad.data(), c.off, c.value);
        if (c.width == 2) codec::put_u16(bad.data(), c.off, static_cast<uint16_t>(c.value));
        // The subject offset now names the last byte of the record. With that byte set to 'x', no
        // NUL lies between the subject's start and the end.
        if (c.what == std::string("subject without NUL")) bad.back() = 'x';
        EXPECT_FALSE(UnpackHeader(bad.data(), bad.size())) << c.what;
    }
    const std::vector<uint8_t> body = PackBody(Samples()[1].b);
    const uint32_t attach = codec::get_u32(body.data(), 38), part = codec::get_u32(body.data(), 46);
    const Case bodyCases[] = {
        {"attachment count too large", 36, 5000, 2, 0},
        {"attachment data past the end", attach + 48 + 8, 0x7FFFFFFF, 4, 0},
        {"text part points at the fixed part (self-link)", 46, 0, 4, 0},
        {"text part misaligned", 46, part + 2, 4, 0},
        {"phone message past the end", part + 10, static_cast<uint32_t>(body.size() - 8), 4, 0},
        {"Cc count with no entries", 30, 3, 2, 0},
    };
    for (const Case& c : bodyCases) {
        std::vector<uint8_t> bad = body;
        // A value of 0 is written as 8, so the self-link row stores 8 at offset 46, an offset that
        // lies before the field itself.
        if (c.width == 4) codec::put_u32(bad.data(), c.off, c.value == 0 ? 8 : c.value);
        if (c.width == 2) codec::put_u16(bad.data(), c.off, static_cast<uint16_t>(c.value));
        EXPECT_FALSE(UnpackBody(bad.data(), bad.size())) << c.what;
    }
}

TEST(MailItem, StructsWithPointersOutsideTheirRecordAreRefused) {
    const Sample s = Samples()[0];
    alignas(8) static uint8_t buf[MAIL_HEADER_BUFFER];
    alignas(8) static char elsewhere[16] = "outside";
    uint32_t size = WriteHeader(s.h, buf, sizeof buf);
    auto* h = reinterpret_cast<MailItemHeader*>(buf);
    EXPECT_FALSE(ReadHeader(h, size - 8)) << "capacity below the size";
    char* subject = h->subject;
    h->subject = elsewhere;
    EXPECT_FALSE(ReadHeader(h, sizeof buf)) << "subject outside the record";
    // The pointer is put back before the entry size is damaged, so that the next refusal can come
    // only from the size.
    h->subject = subject;
    h->recipients[0].size = 4096;
    EXPECT_FALSE(ReadHeader(h, sizeof buf)) << "entry size past the record";
    EXPECT_EQ(WriteHeader(s.h, buf, 100), 0u) << "a record that does not fit is not written";
}

// Random damage of valid records and random bytes: every decoder stays
// inside its bytes (the sanitizers watch), and what it accepts packs again.
TEST(MailItem, RandomInputNeverCrashesTheDecoders) {
    // The seed is fixed, so a failing round comes up again on the next run.
    std::mt19937 rng(20240611);
    std::vector<std::vector<uint8_t>> seeds;
    for (const Sample& s : Samples()) {
        seeds.push_back(PackHeader(s.h));
        seeds.push_back(PackBody(s.b));
        seeds.push_back(PackItem(s.h, s.b));
    }
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> d = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 6);
        // An edit may cut the record to nothing, and the modulo by d.size() in the other edits
        // would then divide by zero.
        for (int e = 0; e < edits && !d.empty(); ++e) {
            switch (rng() % 4) {
            case 0: d[rng() % d.size()] = static_cast<uint8_t>(rng()); break;
            case 1: d.resize(rng() % (d.size() + 1)); break;
            case 2:
                // The offset leaves room for four bytes: with 10 bytes it runs from 0 to 6. Values
                // below 512 look like real offsets and counts, which takes the damage deeper into
                // the decoders than large numbers would.
                if (d.size() >= 4) codec::put_u32(d.data(), rng() % (d.size() - 3), rng() % 512);
                break;
            default: d.insert(d.begin() + static_cast<long>(rng() % d.size()), static_cast<uint8_t>(rng())); break;
            }
        }
        if (auto h = UnpackHeader(d.data(), d.size())) {
            ++accepted;
            auto again = PackHeader(*h);
            EXPECT_TRUE(UnpackHeader(again.data(), again.size()));
        }
        if (auto b = UnpackBody(d.data(), d.size())) {
            ++accepted;
            auto again = PackBody(*b);
            EXPECT_TRUE(UnpackBody(again.data(), again.size()));
        }
        Header ih;
        Body ib;
        UnpackItem(d.data(), d.size(), &ih, &ib);
    }
    // The repack checks run only on accepted input, so the test would prove nothing about them if
    // each mutation were refused.
    EXPECT_GT(accepted, 0);
}

TEST(MailItem, ViewFilterMatchesNamesSubjectsAndDays) {
    Header h;
    h.sender = Addr(1, "Anna Berg", "ANNA");
    h.to = {Addr(2, "Bert", "BERT")};
    h.subject = "Quarterly Figures";
    h.date = 1000;
    // Kind 1 searches the sender, 2 the recipients and 4 the subject, for a part of the text in
    // either case: "berg" finds "Anna Berg". Kind 3 compares days: with end 0 the date must equal
    // start, so 1000 matches and 999 does not, while 990 to 1000 includes its last day. Kind 7
    // lets the header through.
    struct Case {
        uint16_t kind;
        int32_t start, end;
        const char* text;
        bool match;
    } cases[] = {
        {0, 0, 0, "", true},      {1, 0, 0, "berg", true},    {1, 0, 0, "anna", true},
        {1, 0, 0, "bert", false}, {2, 0, 0, "BER", true},     {2, 0, 0, "anna", false},
        {3, 1000, 0, "", true},   {3, 999, 0, "", false},     {3, 990, 1000, "", true},
        {3, 1001, 1005, "", false}, {4, 0, 0, "figures", true}, {4, 0, 0, "budget", false},
        {7, 0, 0, "zzz", true},
    };
    for (const Case& c : cases) {
        uint8_t raw[MAIL_FILTER_SIZE];
        // Going through the raw bytes makes each row test WriteFilter and ReadFilter along with
        // the match.
        WriteFilter({c.kind, c.start, c.end, c.text}, raw);
        EXPECT_EQ(MatchFilter(h, ReadFilter(raw)), c.match) << c.kind << " " << c.text;
    }
}

}  // namespace
