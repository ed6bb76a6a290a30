// The vCard reader on cards as phones and mail programs write them (2.1
// with quoted-printable and CHARSET, 3.0 with groups and a folded photo,
// 4.0 with quoted parameters), its refusals with the line named, and the
// 4.0 writer's folding and round trip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zie/tests/refusal.h"
#include "platform/zie/vcard.h"

namespace zie {
namespace {

// Parses card text held as literals, then checks the properties, the refusals and the writer's
// output against exact values. One test reads whole cards of each version, one walks a table of
// broken files, and one writes a card, measures its lines and reads it back. All three reach
// properties through this helper, which gives the nth exact match of a name, counted from 0, or
// null when there are fewer; the pointer looks into the card passed in.
const VcfProperty* Find(const VcfCard& c, const std::string& name, size_t nth = 0) {
    // The name is tested first, so nth goes down only on a match: for "TEL" and 1 the first TEL
    // lowers it to 0 and the second is returned.
    for (const VcfProperty& p : c.properties)
        if (p.name == name && nth-- == 0) return &p;
    return nullptr;
}

// An older phone's 2.1 export: bare types, quoted-printable in UTF-8 and
// in ISO-8859-1 with a soft line break, CR LF.
const char kPhone21[] =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\n"
    "TEL;CELL;PREF:+49 170 1234567\r\n"
    "TEL;WORK;VOICE:+49 89 555\r\n"
    "ADR;WORK;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:;;Hauptstra=DFe 5=0D=0A=\r\n"
    "Hinterhaus;M=FCnchen;;80331;Germany\r\n"
    "NOTE;QUOTED-PRINTABLE:Path C:\\temp=3D ok\r\n"
    "END:VCARD\r\n";

// A mail program's 3.0 export: groups with their labels, folded lines,
// a folded base64 photo, escapes, a birthday without a year, LF ends.
const char kMail30[] =
    "BEGIN:VCARD\n"
    "VERSION:3.0\n"
    "N:Nguyen;Lisa;;;\n"
    "FN:Lisa Nguyen\n"
    "ORG:Harbour Print\\, Pty Ltd;Sales\n"
    "TITLE:Manager\n"
    "item1.EMAIL;type=INTERNET;type=WORK;type=pref:lisa@harbour.example\n"
    "item1.X-ABLabel:_$!<Work>!$_\n"
    "EMAIL;TYPE=INTERNET,HOME:lisa.n@mail.example\n"
    "NOTE:Prefers calls\\nafter 10\\; never on Fridays. A long note that the pr\n"
    " ogram folded.\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD\n"
    "  /2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8Q\n"
    "  EBEQCgwSExIQEw8QEBD/\n"
    "CATEGORIES:Customer,Sydney\n"
    "BDAY:--0415\n"
    "END:VCARD\n"
    "\n"
    "BEGIN:VCARD\n"
    "VERSION:3.0\n"
    "ORG:Blue Gum Landscaping\n"
    "END:VCARD\n";

// RFC 6350's forms: quoted parameter values, a value URI, UTF-8 folded
// between two characters.
const char kCard40[] =
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Ren\xC3\xA9\r\n"
    " e Dupont\r\n"
    "TEL;VALUE=uri;TYPE=\"voice,home\":tel:+33-1-5555-5555\r\n"
    "ADR;TYPE=work;LABEL=\"1 Rue de Rivoli\\nParis, France\":;;1 Rue de Rivoli;Paris;;75001;France\r\n"
    "EMAIL:rene@example.fr\r\n"
    "BDAY:19850412\r\n"
    "END:VCARD\r\n";

TEST(VcfRead, CardsOfTheThreeVersions) {
    std::vector<VcfCard> cards;
    Fault fault;
    ASSERT_TRUE(VcfRead(kPhone21, &cards, &fault)) << fault.line << " " << fault.what;
    ASSERT_EQ(cards.size(), 1u);
    const VcfCard& phone = cards[0];
    EXPECT_EQ(phone.version, "2.1");
    EXPECT_EQ(VcfComponents(Find(phone, "N")->value),
              (std::vector<std::string>{"M\xC3\xBCller", "J\xC3\xBCrgen", "", "", ""}));
    EXPECT_EQ(Find(phone, "FN")->value, "J\xC3\xBCrgen M\xC3\xBCller");
    EXPECT_TRUE(Find(phone, "TEL", 0)->HasType("cell") && Find(phone, "TEL", 0)->HasType("PREF"));
    EXPECT_TRUE(Find(phone, "TEL", 1)->HasType("work") && !Find(phone, "TEL", 1)->HasType("cell"));
    const std::vector<std::string> adr = VcfComponents(Find(phone, "ADR")->value);
    ASSERT_EQ(adr.size(), 7u);
    // The = that ends the first file line is a soft break and vanishes, while =0D=0A is text and
    // stays in the street. =DF, one ISO-8859-1 byte, becomes C3 9F. The literal is split because a
    // hex escape would swallow the e after it.
    EXPECT_EQ(adr[2], "Hauptstra\xC3\x9F" "e 5\r\nHinterhaus");
    EXPECT_EQ(adr[3], "M\xC3\xBCnchen");
    // A backslash before t is no vCard escape, so it stays, while =3D becomes an equals sign.
    EXPECT_EQ(VcfText(Find(phone, "NOTE")->value), "Path C:\\temp= ok");
    EXPECT_EQ(Find(phone, "NOTE")->line, 9u);

    // The vector is filled again and then holds two cards, not three: a read replaces what was
    // there. The reference phone looks into the old contents and must not be used from here on.
    ASSERT_TRUE(VcfRead(kMail30, &cards, &fault)) << fault.line << " " << fault.what;
    ASSERT_EQ(cards.size(), 2u);
    const VcfCard& mail = cards[0];
    EXPECT_EQ(VcfComponents(Find(mail, "ORG")->value), (std::vector<std::string>{"Harbour Print, Pty Ltd", "Sales"}));
    const VcfProperty* work = Find(mail, "EMAIL", 0);
    EXPECT_EQ(work->group, "item1");
    EXPECT_TRUE(work->HasType("work") && work->HasType("pref") && !work->HasType("home"));
    // The file has X-ABLabel. The reader stores names in upper case and Find compares exactly, so
    // a mixed-case name here would give null.
    EXPECT_EQ(Find(mail, "X-ABLABEL")->group, "item1");
    EXPECT_TRUE(Find(mail, "EMAIL", 1)->HasType("home"));
    EXPECT_EQ(VcfText(Find(mail, "NOTE")->value),
              "Prefers calls\nafter 10; never on Fridays. A long note that the program folded.");
    const VcfProperty* photo = Find(mail, "PHOTO");
    // Unfolding drops the line end and one space. The photo's continuations start with two, so one
    // space stays at each joint, and the base64 is kept as text.
    EXPECT_EQ(photo->value,
              "/9j/4AAQSkZJRgABAQEASABIAAD /2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8Q"
              " EBEQCgwSExIQEw8QEBD/");
    EXPECT_EQ(VcfComponents(Find(mail, "CATEGORIES")->value, ','), (std::vector<std::string>{"Customer", "Sydney"}));
    EXPECT_EQ(Find(mail, "BDAY")->value, "--0415");
    EXPECT_EQ(Find(mail, "BDAY")->line, 16u);
    EXPECT_EQ(cards[1].line, 19u);
    EXPECT_EQ(Find(cards[1], "ORG")->value, "Blue Gum Landscaping");

    ASSERT_TRUE(VcfRead(kCard40, &cards, &fault)) << fault.line << " " << fault.what;
    const VcfCard& four = cards.at(0);
    EXPECT_EQ(Find(four, "FN")->value, "Ren\xC3\xA9" "e Dupont");
    const VcfProperty* tel = Find(four, "TEL");
    EXPECT_EQ(tel->value, "tel:+33-1-5555-5555");
    EXPECT_TRUE(tel->HasType("home") && tel->HasType("voice"));
    EXPECT_EQ(tel->Param("value")->values, (std::vector<std::string>{"uri"}));
    const VcfProperty* adr4 = Find(four, "ADR");
    // The comma inside the quotes does not cut the value in two, and the escaped line break stays
    // raw in the parameter until VcfText.
    EXPECT_EQ(VcfText(adr4->Param("LABEL")->values.at(0)), "1 Rue de Rivoli\nParis, France");
    EXPECT_EQ(VcfComponents(adr4->value).at(5), "75001");
}

TEST(VcfRead, BadFilesAreRefusedWithTheirLineAndNothingIsGiven) {
    const std::string head = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    std::string huge = head + "NOTE:x\r\n";
    for (size_t n = 0; n < kVcfMaxLineBytes / 999 + 2; ++n) huge += " " + std::string(999, 'y') + "\r\n";
    huge += "END:VCARD\r\n";
    const Refusal cases[] = {
        {"no END", head + "FN:A\r\n\r\nBEGIN:VCARD\r\nFN:B\r\n", 5, "BEGIN:VCARD inside a card"},
        {"cut off", "BEGIN:VCARD\nVERSION:4.0\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\n", 5, "BEGIN:VCARD without END:VCARD"},
        {"no colon", head + "FN:A\r\nTEL;HOME 555\r\nEND:VCARD\r\n", 4, "a line without a colon"},
        {"unclosed parameter quote", head + "ADR;LABEL=\"x:y\r\nEND:VCARD\r\n", 3, "a line without a colon"},
        {"continuation first", " FN:A\r\n", 1, "a continuation with nothing before it"},
        {"continuation after a blank", head + "\r\n  more\r\nEND:VCARD\r\n", 4,
         "a continuation with nothing before it"},
        {"version", "BEGIN:VCARD\r\nVERSION:5.0\r\nEND:VCARD\r\n", 2, "a VERSION other than 2.1, 3.0 or 4.0"},
        {"bad UTF-8", head + "FN:A\r\nNOTE:caf\xE9\r\nEND:VCARD\r\n", 4, "bad UTF-8"},
        {"bad UTF-8 after quoted-printable", head + "NOTE;ENCODING=QUOTED-PRINTABLE:caf=E9\r\nEND:VCARD\r\n", 3,
         "bad UTF-8"},
        {"bad quoted-printable", head + "NOTE;ENCODING=QUOTED-PRINTABLE:a=G1\r\nEND:VCARD\r\n", 3,
         "bad quoted-printable"},
        {"charset", head + "FN;CHARSET=KOI8-R:x\r\nEND:VCARD\r\n", 3, "a CHARSET not known: KOI8-R"},
        {"outside", "FN:A\r\n", 1, "a line outside BEGIN:VCARD and END:VCARD"},
        {"END alone", head + "END:VCARD\r\nEND:VCARD\r\n", 4, "a line outside BEGIN:VCARD and END:VCARD"},
        {"over 1 MiB unfolded", huge, 3, "a line over 1 MiB"},
    };
    for (const Refusal& c : cases) {
        // Starts with one card, so the check for an empty vector shows that a refused read clears
        // it.
        std::vector<VcfCard> cards(1);
        Fault fault;
        EXPECT_FALSE(VcfRead(c.bytes, &cards, &fault)) << c.name;
        EXPECT_EQ(fault.line, c.line) << c.name;
        EXPECT_EQ(fault.what, c.what) << c.name;
        EXPECT_TRUE(cards.empty()) << c.name;
    }
    // Windows-1252 named by its CHARSET is read.
    std::vector<VcfCard> cards;
    Fault fault;
    // Byte 80 is the euro sign in Windows-1252 but a control code in ISO-8859-1, so this value
    // fails if the two are taken for one.
    ASSERT_TRUE(VcfRead(head + "FN;CHARSET=windows-1252:Caf\xE9 \x80\r\nEND:VCARD\r\n", &cards, &fault));
    EXPECT_EQ(Find(cards.at(0), "FN")->value, "Caf\xC3\xA9 \xE2\x82\xAC");
}

TEST(VcfWrite, FoldsAt75OctetsBetweenCharactersAndReadsBack) {
    VcfCard card;
    VcfProperty fn;
    fn.name = "FN";
    fn.value = "Harbour Print";
    VcfProperty note;
    note.name = "NOTE";
    std::string text;
    for (int i = 0; i < 40; ++i) text += "\xC3\xA9\xE2\x82\xAC;,\n";
    note.value = VcfEscape(text);
    VcfProperty email;
    email.group = "item1";
    email.name = "EMAIL";
    // The colon in a:b would end the parameters if it stood bare, so the writer must quote this
    // value and the reader must drop the quotes.
    email.params = {{"TYPE", {"work", "pref"}}, {"LABEL", {"a:b"}}};
    email.value = "tom@harbour.example";
    card.properties = {fn, note, email};
    const std::string out = VcfWrite({card});
    EXPECT_EQ(out.substr(0, 44), "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Harbour Print\r\n");
    EXPECT_NE(out.find("\r\nitem1.EMAIL;TYPE=work,pref;LABEL=\"a:b\":tom@harbour.example\r\nEND:VCARD\r\n"),
              std::string::npos);
    size_t from = 0, folded = 0;
    while (from < out.size()) {
        const size_t end = out.find("\r\n", from);
        // Each line must end in CR LF. Going on without one would set from to npos + 2, which
        // wraps round to 1, and the loop would never end.
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - from, 75u);
        if (out[from] == ' ') {
            ++folded;
            ASSERT_GT(end - from, 1u);
            // UTF-8 bytes after the first of a character have 10 as their top bits. The euro sign
            // is E2 82 AC, so a line starting with 82 or AC was cut inside it.
            EXPECT_NE(static_cast<unsigned char>(out[from + 1]) & 0xC0, 0x80) << "folded inside a character";
        }
        from = end + 2;
    }
    // The note is 40 times 8 octets, 320 before escaping, and 325 with its name. The first line
    // holds 75 and a continuation 74 after its space, so at least four folds are needed.
    EXPECT_GT(folded, 3u);
    std::vector<VcfCard> back;
    Fault fault;
    ASSERT_TRUE(VcfRead(out, &back, &fault)) << fault.line << " " << fault.what;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].version, "4.0");
    EXPECT_EQ(VcfText(Find(back[0], "NOTE")->value), text);
    const VcfProperty* mail = Find(back[0], "EMAIL");
    EXPECT_EQ(mail->group, "item1");
    EXPECT_EQ(mail->Param("LABEL")->values, (std::vector<std::string>{"a:b"}));
    EXPECT_TRUE(mail->HasType("pref"));
    EXPECT_EQ(VcfWrite({card}, "3.0").substr(13, 13), "VERSION:3.0\r\n");
}

}  // namespace
}  // namespace zie
