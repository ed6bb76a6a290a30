// vCard files as phones and mail programs write them, byte for byte, with
// the record each card must give in a database named like the sample one.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zie {
namespace corpus {

// What one card must leave in the database: field values by field name,
// a date field's as "YYYY-MM-DD"; the keywords, notepad 1 and how many
// values the report names as moved to notepad 1, as given "?" for
// characters the code page lacks and as photos left out.
struct VcfExpected {
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> keywords;
    std::string notepad1;
    size_t moved = 0;
    size_t replaced = 0;
    size_t photos = 0;
};

struct VcfSample {
    const char* name;
    std::string bytes;
    std::vector<VcfExpected> cards;
};

inline std::vector<VcfSample> VcfSamples() {
    return {
        // An older phone's 2.1 export: bare types, quoted-printable UTF-8
        // and ISO-8859-1 with a soft line break, five phone numbers, a
        // base64 photo folded with a blank line after it, CR LF.
        {"phone 2.1",
         "BEGIN:VCARD\r\n"
         "VERSION:2.1\r\n"
         "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;Dr.;\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\n"
         "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller Bau GmbH\r\n"
         "TEL;CELL;PREF:+49 170 1234567\r\n"
         "TEL;WORK;VOICE:+49 89 5550 100\r\n"
         "TEL;WORK;FAX:+49 89 5550 199\r\n"
         "TEL;HOME:+49 89 5550 200\r\n"
         "TEL;CAR:+49 171 5550 300\r\n"
         "EMAIL;INTERNET:juergen@muellerbau.example\r\n"
         "ADR;WORK;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:;;Hauptstra=DFe 5=0D=0A=\r\n"
         "Hinterhaus;M=FCnchen;BY;80331;Deutschland\r\n"
         "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n"
         " /9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgK\r\n"
         " CgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/\r\n"
         "\r\n"
         "END:VCARD\r\n",
         {{{{"Company name", "M\xC3\xBCller Bau GmbH"},
            {"Title", "Dr."},
            {"Contact name", "J\xC3\xBCrgen M\xC3\xBCller"},
            {"Surname", "M\xC3\xBCller"},
            {"Street address 1", "Hauptstra\xC3\x9F" "e 5"},
            {"Street address 2", "Hinterhaus"},
            {"Suburb", "M\xC3\xBCnchen"},
            {"State", "BY"},
            {"Postcode", "80331"},
            {"Country", "Deutschland"},
            {"Office", "+49 89 5550 100"},
            {"Facsimile", "+49 89 5550 199"},
            {"Mobile", "+49 170 1234567"},
            {"Home", "+49 89 5550 200"},
            {"E-mail", "juergen@muellerbau.example"}},
           {},
           "TEL (CAR): +49 171 5550 300",
           1,
           0,
           1}}},
        // A mail program's 2.1 export in its ANSI code page: Windows-1252
        // named by CHARSET, a quoted-printable note over two lines, a
        // formatted label, the program's own X- properties.
        {"mail program 2.1",
         "BEGIN:VCARD\r\n"
         "VERSION:2.1\r\n"
         "N;LANGUAGE=en-au:O'Brien;Karen\r\n"
         "FN:Karen O'Brien\r\n"
         "ORG;CHARSET=Windows-1252:Caf\xE9 Southern Cross;Sales\r\n"
         "TITLE:Sales representative\r\n"
         "NOTE;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE:Prefers e-mail.=0D=0ACall before 10 =80 urgent only.\r\n"
         "TEL;WORK;VOICE:(03) 5550 2201\r\n"
         "TEL;CELL;VOICE:0491 570 102\r\n"
         "ADR;WORK;PREF:;;220 Flinders Lane;Melbourne;VIC;3000;Australia\r\n"
         "LABEL;WORK;PREF;ENCODING=QUOTED-PRINTABLE:220 Flinders Lane=0D=0A=\r\n"
         "Melbourne VIC 3000\r\n"
         "X-MS-OL-DEFAULT-POSTAL-ADDRESS:2\r\n"
         "URL;WORK:http://www.southerncross.example\r\n"
         "EMAIL;PREF;INTERNET:karen@southerncross.example\r\n"
         "REV:20261201T010203Z\r\n"
         "END:VCARD\r\n",
         {{{{"Company name", "Caf\xC3\xA9 Southern Cross"},
            {"Department", "Sales"},
            {"Contact name", "Karen O'Brien"},
            {"Surname", "O'Brien"},
            {"Position", "Sales representative"},
            {"Street address 1", "220 Flinders Lane"},
            {"Suburb", "Melbourne"},
            {"State", "VIC"},
            {"Postcode", "3000"},
            {"Country", "Australia"},
            {"Office", "(03) 5550 2201"},
            {"Mobile", "0491 570 102"},
            {"Web site", "http://www.southerncross.example"},
            {"E-mail", "karen@southerncross.example"}},
           {},
           "Prefers e-mail.\nCall before 10 \xE2\x82\xAC urgent only.\n"
           "LABEL (WORK,PREF): 220 Flinders Lane\nMelbourne VIC 3000\n"
           "X-MS-OL-DEFAULT-POSTAL-ADDRESS: 2",
           2,
           0,
           0}}},
        // An address book's 3.0 export: groups with their labels, types
        // in lists and apart, home and work addresses, a folded base64
        // photo, escapes, categories, a birthday without a year, LF; then
        // a card with only an organisation and one with only an e-mail.
        {"address book 3.0",
         "BEGIN:VCARD\n"
         "VERSION:3.0\n"
         "PRODID:-//Address Book//EN\n"
         "N:Nguyen;Lisa;;Ms;\n"
         "FN:Lisa Nguyen\n"
         "ORG:Harbour Print\\, Pty Ltd;Sales\n"
         "TITLE:Manager\n"
         "item1.EMAIL;type=INTERNET;type=WORK;type=pref:lisa@harbour.example\n"
         "item1.X-ABLabel:_$!<Work>!$_\n"
         "EMAIL;TYPE=INTERNET,HOME:lisa.n@mail.example\n"
         "EMAIL;TYPE=INTERNET:lisa.old@mail.example\n"
         "TEL;type=WORK;type=VOICE;type=pref:(02) 5550 1201\n"
         "TEL;TYPE=CELL,VOICE:0491 570 101\n"
         "TEL;TYPE=WORK,FAX:(02) 5550 1209\n"
         "item2.ADR;type=WORK;type=pref:;Level 3;12 Quay St\\nPier 3;Sydney;NSW;2000;Australia\n"
         "item2.X-ABADR:au\n"
         "ADR;TYPE=HOME:;;4 Wattle Rd;Glebe;NSW;2037;\n"
         "NOTE:Prefers calls\\nafter 10\\; never on Fridays. A long note that the pr\n"
         " ogram folded.\n"
         "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD\n"
         "  /2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8Q\n"
         "  EBEQCgwSExIQEw8QEBD/\n"
         "CATEGORIES:Customer,Sydney\n"
         "BDAY:--0415\n"
         "URL:https://harbour.example\n"
         "END:VCARD\n"
         "\n"
         "BEGIN:VCARD\n"
         "VERSION:3.0\n"
         "ORG:Blue Gum Landscaping\n"
         "END:VCARD\n"
         "BEGIN:VCARD\n"
         "VERSION:3.0\n"
         "EMAIL:orders@wattle.example\n"
         "END:VCARD\n",
         {{{{"Company name", "Harbour Print, Pty Ltd"},
            {"Department", "Sales"},
            {"Title", "Ms"},
            {"Contact name", "Lisa Nguyen"},
            {"Surname", "Nguyen"},
            {"Position", "Manager"},
            {"Street address 1", "12 Quay St"},
            {"Street address 2", "Pier 3, Level 3"},
            {"Suburb", "Sydney"},
            {"State", "NSW"},
            {"Postcode", "2000"},
            {"Country", "Australia"},
            {"Mail address 1", "4 Wattle Rd"},
            {"Mail suburb", "Glebe"},
            {"Mail state", "NSW"},
            {"Mail postcode", "2037"},
            {"Office", "(02) 5550 1201"},
            {"Facsimile", "(02) 5550 1209"},
            {"Mobile", "0491 570 101"},
            {"E-mail", "lisa@harbour.example"},
            {"Second e-mail", "lisa.n@mail.example"},
            {"Web site", "https://harbour.example"}},
           {"CUSTOMER", "SYDNEY"},
           "Prefers calls\nafter 10; never on Fridays. A long note that the program folded.\n"
           "X-ABLABEL: _$!<Work>!$_\n"
           "X-ABADR: au\n"
           "BDAY: --04-15\n"
           "EMAIL (INTERNET): lisa.old@mail.example",
           4,
           0,
           1},
          {{{"Company name", "Blue Gum Landscaping"}}, {}, "", 0, 0, 0},
          {{{"E-mail", "orders@wattle.example"}}, {}, "", 0, 0, 0}}},
        // A 4.0 card of a contacts server: quoted parameter values, a
        // value URI, PREF as a parameter, UTF-8 folded between two
        // characters, a letter the code page lacks, a full birthday, a
        // name only in FN, a keyword twice.
        {"contacts server 4.0",
         "BEGIN:VCARD\r\n"
         "VERSION:4.0\r\n"
         "UID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\r\n"
         "FN:Ren\xC3\xA9\r\n"
         " e Dupont\r\n"
         "ORG:Atelier \xC5\x81ukasz Dupont\r\n"
         "TEL;VALUE=uri;TYPE=\"voice,work\":tel:+33-1-5555-5555\r\n"
         "TEL;TYPE=cell:+33 6 12 34 56 78\r\n"
         "TEL;TYPE=pager:+33 6 99 99 99 99\r\n"
         "EMAIL;TYPE=home:rene.d@mail.example\r\n"
         "EMAIL;TYPE=work;PREF=1:rene@atelier.example\r\n"
         "ADR;TYPE=home;LABEL=\"12 Rue de Rivoli\\nParis, France\":;;12 Rue de Rivoli;Paris;;75001;France\r\n"
         "BDAY:19850412\r\n"
         "CATEGORIES:Clients,Paris,Clients\r\n"
         "X-SKYPE:rene.dupont\r\n"
         "END:VCARD\r\n",
         {{{{"Company name", "Atelier ?ukasz Dupont"},
            {"Contact name", "Ren\xC3\xA9" "e Dupont"},
            {"Mail address 1", "12 Rue de Rivoli"},
            {"Mail suburb", "Paris"},
            {"Mail postcode", "75001"},
            {"Mail country", "France"},
            {"Office", "+33-1-5555-5555"},
            {"Mobile", "+33 6 12 34 56 78"},
            {"Pager", "+33 6 99 99 99 99"},
            {"E-mail", "rene@atelier.example"},
            {"Second e-mail", "rene.d@mail.example"},
            {"Birthday", "1985-04-12"}},
           {"CLIENTS", "PARIS"},
           "UID: urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\n"
           "X-SKYPE: rene.dupont",
           2,
           1,
           0}}},
    };
}

}  // namespace corpus
}  // namespace zie
