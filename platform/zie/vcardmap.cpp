// The vCard driver's mapping between cards and records.
#include "platform/zie/vcardmap.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace zie {

namespace {

// Fields the mapping finds by name.
enum NamedField {
    // The order here must match kFieldNames, because each value indexes both that table and
    // Places::named; kNamedFields stays last, as it gives the size of both.
    kTitleField, kCountryField, kMailCountryField, kEmailField, kSecondEmailField, kWebField, kBirthdayField,
    kPagerField, kMainPhoneField, kNamedFields
};
constexpr const char* kFieldNames[kNamedFields] = {"Title",  "Country",  "Mail country", "E-mail",    "Second e-mail",
                                                   "Web site", "Birthday", "Pager",        "Main phone"};

// The named fields of a database (-1 for one it lacks) and the fields of
// its level, looked up once for a whole file.
struct Places {
    // A name the database lacks leaves -1 in named, so test an entry before using it as an index;
    // ToNamed, Take and Text do so.
    explicit Places(const Database& db) : level(LevelFields(db)) {
        for (int i = 0; i < kNamedFields; ++i) named[i] = FieldOfName(db, kFieldNames[i]);
    }
    int named[kNamedFields];
    std::vector<int> level;
};

// The property that carries any other field, and its parameter naming it;
// the same for notepads 2 to 10.
constexpr char kFieldProperty[] = "X-CORVANE-FIELD";
constexpr char kFieldParam[] = "X-FIELD";
constexpr char kNotepadProperty[] = "X-CORVANE-NOTEPAD";
constexpr char kNotepadParam[] = "X-NOTEPAD";

enum PhoneSlot { kOffice, kFax, kMobile, kHome, kPager, kMain };

// The result is a view into the caller's text, so trim a temporary only within one expression or
// copy the result into a string. Line breaks are not trimmed.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// CR LF, a lone CR and a lone LF each count as one break. The result has at least one line, even
// for empty text, which is why Address may read lines[0] without a check; "a\r\nb\n" gives "a",
// "b" and "".
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(text[i]);
        }
    }
    return lines;
}

// Parts are trimmed and blank ones skipped, so no separator is doubled or left at an end: {"Acme",
// "Sales", "", " East "} from 1 with ", " gives "Sales, East".
std::string Join(const std::vector<std::string>& parts, size_t from, std::string_view between) {
    std::string out;
    for (size_t i = from; i < parts.size(); ++i) {
        const std::string_view part = Trim(parts[i]);
        if (part.empty()) continue;
        if (!out.empty()) out += between;
        out += part;
    }
    return out;
}

std::string Component(const std::vector<std::string>& parts, size_t i) { return i < parts.size() ? parts[i] : ""; }

// The scheme must be passed in upper case, since only the value is folded for the comparison. A
// value that is nothing but the scheme stays as it is.
std::string WithoutScheme(std::string_view value, std::string_view scheme) {
    if (value.size() > scheme.size() && AsciiUpper(value.substr(0, scheme.size())) == scheme)
        value.remove_prefix(scheme.size());
    return std::string(value);
}

// The property's name with its types, as notepad 1 names it.
std::string Label(const VcfProperty& p) {
    // A TYPE value may itself hold a comma list, so each one is split again: values "work,voice"
    // and "pref" on a TEL give "TEL (WORK,VOICE,PREF)".
    std::string types;
    for (const VcfParam& param : p.params) {
        if (param.name != "TYPE") continue;
        for (const std::string& v : param.values)
            for (const std::string& word : VcfComponents(v, ','))
                if (!Trim(word).empty()) types += (types.empty() ? "" : ",") + AsciiUpper(Trim(word));
    }
    return types.empty() ? p.name : p.name + " (" + types + ")";
}

// 0 for TYPE=pref, else the PREF parameter (1-100), else after them all.
int PrefRank(const VcfProperty& p) {
    if (p.HasType("pref")) return 0;
    if (const VcfParam* pref = p.Param("PREF"); pref && !pref->values.empty()) {
        // atoi gives 0 for text that is no number, which falls outside 1 to 100 and so ranks as if
        // no preference were given.
        const int n = std::atoi(pref->values.front().c_str());
        if (n >= 1 && n <= 100) return n;
    }
    return 101;
}

// The sort must be stable: properties of equal rank keep their order in the card, and that order
// decides which is offered to a field first.
void SortByPref(std::vector<const VcfProperty*>* props) {
    std::stable_sort(props->begin(), props->end(),
                     [](const VcfProperty* a, const VcfProperty* b) { return PrefRank(*a) < PrefRank(*b); });
}

// The first matching type wins, so the order of the tests matters: "home,fax" is a fax and
// "home,cell" a mobile. A number typed only as work or voice, or not typed at all, goes to the
// office slot.
PhoneSlot SlotOfPhone(const VcfProperty& p) {
    if (p.HasType("fax")) return kFax;
    if (p.HasType("cell") || p.HasType("mobile")) return kMobile;
    if (p.HasType("pager")) return kPager;
    if (p.HasType("main") || p.HasType("x-main")) return kMain;
    if (p.HasType("home")) return kHome;
    return kOffice;
}

bool DigitsOnly(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The field X-FIELD names: by its name, else "Field n" for field n of the
// level; -1 for none.
int FieldOfLabel(const Database& db, std::string_view label) {
    // A real field name goes before the "Field n" form, so a field that happens to be called
    // "Field 12" is found by its name.
    const int named = FieldOfName(db, label);
    if (named >= 0) return named;
    const std::string upper = AsciiUpper(Trim(label));
    // The prefix test comes first because substr(6) needs at least six characters. Eight
    // characters in all leave room for two digits, as in "FIELD 12", so atoi cannot overflow; the
    // next line still checks the number against kFieldCount and the field's width.
    if (upper.rfind("FIELD ", 0) != 0 || !DigitsOnly(upper.substr(6)) || upper.size() > 8) return -1;
    const int f = std::atoi(upper.c_str() + 6);
    return f < kFieldCount && db.fields[static_cast<size_t>(f)].width ? f : -1;
}

// A birthday as "YYYY-MM-DD" or, without a year, "--MM-DD"; the value
// as it came when it has neither form.
std::string BirthdayText(std::string_view value) {
    value = Trim(value);
    // A time after 'T' is dropped: "19850412T1030" is read as "19850412" and comes out as
    // "1985-04-12". Without a 'T', find gives npos and the whole value is kept.
    const std::string_view date = value.substr(0, value.find('T'));
    std::string digits;
    for (const char c : date)
        if (c != '-') digits.push_back(c);
    // Only the shape is tested, not whether month and day exist. The leading "--" tells the two
    // forms apart: "--0412" becomes "--04-12", while "1985" has four digits but no dashes and is
    // returned unchanged.
    if (digits.size() == 8 && DigitsOnly(digits) && date.substr(0, 2) != "--")
        return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
    if (digits.size() == 4 && DigitsOnly(digits) && date.substr(0, 2) == "--")
        return "--" + digits.substr(0, 2) + "-" + digits.substr(2, 2);
    return std::string(value);
}

// Fills one record from one card. Read first settles which FN, N and ORG count and whether the
// card is an organisation's, then hands out the properties; phones, e-mails and addresses are held
// back, as their places depend on preference and type across the whole card. Values reach the
// record through fit_. The database and places are held by reference and must outlive the reader.
class CardReader {
public:
    CardReader(const Database& db, const Places& places, Record* record, std::vector<FitReport>* report)
        : db_(db), places_(places), record_(record), fit_(db, report) {}

    void Read(const VcfCard& card) {
        fit_.Start(record_, card.line);
        // The first FN, N and ORG are remembered by address. A later one of the same name fails
        // the pointer tests in the second loop and ends in Other, which passes its text to
        // Overflow.
        const VcfProperty* fn = nullptr;
        const VcfProperty* n = nullptr;
        const VcfProperty* org = nullptr;
        bool orgCard = false;
        for (const VcfProperty& p : card.properties) {
            if (p.name == "FN" && !fn) fn = &p;
            else if (p.name == "N" && !n) n = &p;
            else if (p.name == "ORG" && !org) org = &p;
            else if (p.name == "KIND") orgCard = orgCard || AsciiUpper(Trim(p.value)) == "ORG";
            else if (p.name == "X-ABSHOWAS") orgCard = orgCard || AsciiUpper(Trim(p.value)) == "COMPANY";
        }
        // Without an N, an FN equal to the first ORG unit marks an organisation. CardWriter counts
        // on this: it adds an N when a person's name repeats the company.
        if (fn && org && !n && Trim(VcfText(fn->value)) == Trim(Component(VcfComponents(org->value), 0)))
            orgCard = true;

        // These point into card.properties, which must not change until the three calls at the end
        // are done.
        std::vector<const VcfProperty*> phones, emails, addresses;
        for (const VcfProperty& p : card.properties) {
            if (&p == fn) {
                // On an organisation's card the FN is not put in the contact name, and Name is
                // told not to compose one either.
                if (!orgCard) fit_.Field(kFieldName, p.name, Trim(VcfText(p.value)));
            } else if (&p == n) {
                Name(p, fn == nullptr && !orgCard);
            } else if (&p == org) {
                const std::vector<std::string> units = VcfComponents(p.value);
                // "Acme;Sales;East" gives the company "Acme" and the department "Sales, East".
                fit_.Field(kFieldCompany, p.name, Trim(Component(units, 0)));
                fit_.Field(kFieldDepartment, p.name, Join(units, 1, ", "));
            } else if (p.name == "TEL") {
                phones.push_back(&p);
            } else if (p.name == "EMAIL") {
                emails.push_back(&p);
            } else if (p.name == "ADR") {
                addresses.push_back(&p);
            } else {
                Other(p);
            }
        }
        Phones(phones);
        Emails(emails);
        Addresses(addresses);
    }

private:
    int Named(NamedField which) const { return places_.named[which]; }

    // Into the field of that name; notepad 1 when the database has none.
    void ToNamed(NamedField field, const std::string& label, std::string_view value) {
        // An empty value is not sent to Overflow, so a missing field adds no empty entry.
        const int f = Named(field);
        if (f >= 0) fit_.Field(f, label, value);
        else if (!value.empty()) fit_.Overflow(label, value);
    }

    void Name(const VcfProperty& p, bool composeName) {
        const std::vector<std::string> parts = VcfComponents(p.value);  // family;given;additional;prefix;suffix
        // The family name is the surname key, cut to the key's width: the
        // name itself stays whole in the contact name.
        std::string family = Utf8ToAnsi(Trim(Component(parts, 0)), nullptr);
        // The cut is made on the single-byte form, where a byte is a character; cutting UTF-8
        // could split one. It may leave a blank at the end, hence the second Trim: "De la Cruz" at
        // a width of 6 becomes "De la " and then "De la".
        family.resize(std::min(family.size(), db_.fields[kFieldSurnameKey].width));
        fit_.Field(kFieldSurnameKey, p.name, Cp1252ToUtf8(std::string(Trim(family))));
        ToNamed(kTitleField, p.name, Trim(Component(parts, 3)));
        if (composeName) {
            // The prefix is left out, as it has just gone to the title field: "Doe;Jane;Q;Dr;Jr"
            // composes "Jane Q Doe Jr".
            const std::vector<std::string> order = {Component(parts, 1), Component(parts, 2), Component(parts, 0),
                                                    Component(parts, 4)};
            fit_.Field(kFieldName, p.name, Join(order, 0, " "));
        }
    }

    void Other(const VcfProperty& p) {
        const std::string& name = p.name;
        // These are dropped without a report; KIND and X-ABSHOWAS have already done their work in
        // the first loop of Read.
        if (name == "PRODID" || name == "REV" || name == "PROFILE" || name == "KIND" || name == "X-ABSHOWAS") return;
        if (name == "PHOTO" || name == "LOGO" || name == "SOUND" || name == "KEY") {
            fit_.NotStored(name);
            return;
        }
        // Both forms are needed: full keeps the outer blanks for notepads and generic fields, text
        // serves the short fields and the tests for an empty value.
        const std::string full = VcfText(p.value);
        const std::string text(Trim(full));
        if (name == "TITLE") {
            fit_.Field(kFieldPosition, name, text);
        } else if (name == "URL") {
            ToNamed(kWebField, Label(p), text);
        } else if (name == "BDAY") {
            Birthday(text);
        } else if (name == "CATEGORIES") {
            // The raw value is split, not text: once the escapes are read, a comma inside a
            // keyword would look like a separator.
            for (const std::string& word : VcfComponents(p.value, ',')) fit_.Keyword(name, word);
        } else if (name == "NOTE") {
            fit_.Notepad(0, name, full);
        } else if (name == kFieldProperty) {
            const VcfParam* which = p.Param(kFieldParam);
            // Without an X-FIELD value the property's own name serves as the label, so the text
            // still reaches Overflow when no field matches.
            const std::string field = which && !which->values.empty() ? which->values.front() : name;
            const int f = FieldOfLabel(db_, field);
            if (f >= 0) fit_.Field(f, field, full);
            else if (!text.empty()) fit_.Overflow(field, full);
        } else if (name == kNotepadProperty) {
            const VcfParam* which = p.Param(kNotepadParam);
            const std::string pad = which && !which->values.empty() ? which->values.front() : name;
            // Notepad names are kept in the single-byte code page (CardWriter converts them to
            // UTF-8), so the name is converted back before it is compared.
            const std::string ansi = Utf8ToAnsi(pad, nullptr);
            int n = NotepadOfName(db_, ansi);
            if (n < 0) n = UnnamedNotepadOf(db_, ansi);
            if (n >= 0) fit_.Notepad(n, pad, full);
            else if (!text.empty()) fit_.Overflow(pad, full);
        } else if (!text.empty()) {
            fit_.Overflow(Label(p), full);
        }
    }

    void Birthday(const std::string& value) {
        const std::string text = BirthdayText(value);
        // Only a date field refuses a birthday without a year; a text field takes "--04-12" as it
        // stands. The test for f >= 0 must come first, as f is -1 when the database has no such
        // field.
        const int f = Named(kBirthdayField);
        if (f >= 0 && db_.fields[static_cast<size_t>(f)].date && text.substr(0, 2) == "--")
            fit_.Overflow("BDAY", text, FitCase::kBadDate);  // a day number needs its year
        else
            ToNamed(kBirthdayField, "BDAY", text);
    }

    void Phones(std::vector<const VcfProperty*> phones) {
        // Sorting first means that of several numbers for one slot the preferred one is offered to
        // the field first.
        SortByPref(&phones);
        for (const VcfProperty* p : phones) {
            const std::string number(Trim(WithoutScheme(Trim(VcfText(p->value)), "TEL:")));
            switch (SlotOfPhone(*p)) {
            case kOffice: fit_.Field(kFieldPhones[0], Label(*p), number); break;
            case kFax: fit_.Field(kFieldPhones[1], Label(*p), number); break;
            case kMobile: fit_.Field(kFieldPhones[2], Label(*p), number); break;
            case kHome: fit_.Field(kFieldPhones[3], Label(*p), number); break;
            case kPager: ToNamed(kPagerField, Label(*p), number); break;
            case kMain: ToNamed(kMainPhoneField, Label(*p), number); break;
            }
        }
    }

    void Emails(std::vector<const VcfProperty*> emails) {
        SortByPref(&emails);
        // Holds just the e-mail fields the database has, the main one first, so that the preferred
        // address meets it first in FirstFree.
        std::vector<int> fields;
        for (const NamedField which : {kEmailField, kSecondEmailField})
            if (Named(which) >= 0) fields.push_back(Named(which));
        for (const VcfProperty* p : emails) {
            const std::string address(Trim(WithoutScheme(Trim(VcfText(p->value)), "MAILTO:")));
            fit_.FirstFree(fields.data(), fields.size(), Label(*p), address);
        }
    }

    // Work addresses to the street block, home ones to the mail block; one
    // of neither kind takes the first block no earlier address took.
    void Addresses(std::vector<const VcfProperty*> addresses) {
        SortByPref(&addresses);
        bool taken[2] = {false, false};
        std::vector<const VcfProperty*> untyped;
        for (const VcfProperty* p : addresses) {
            // An address typed both work and home counts as work.
            const int block = p->HasType("work") ? 0 : p->HasType("home") ? 1 : -1;
            if (block < 0) untyped.push_back(p);
            else Address(*p, block, &taken[block]);
        }
        // Untyped addresses wait until the typed ones are placed, so they cannot take a block a
        // later typed one needs: an untyped address followed by a work one ends in the mail block.
        // With both blocks taken this picks block 1, and Address sends the text to Overflow.
        for (const VcfProperty* p : untyped) Address(*p, taken[0] ? 1 : 0, &taken[taken[0] ? 1 : 0]);
    }

    void Address(const VcfProperty& p, int block, bool* taken) {
        // pobox;extended;street;locality;region;code;country
        const std::vector<std::string> parts = VcfComponents(p.value);
        const std::string label = Label(p);
        // A taken block turns the whole address into one line. Joining with "\n" and splitting
        // again also breaks up a street of several lines, so "Box 7;;1 Main St\nFloor
        // 2;Springfield" becomes "1 Main St, Floor 2, Box 7, Springfield".
        if (*taken) {
            const std::vector<std::string> lines = {Component(parts, 2), Component(parts, 1), Component(parts, 0),
                                                    Component(parts, 3), Component(parts, 4), Component(parts, 5),
                                                    Component(parts, 6)};
            const std::string all = Join(SplitLines(Join(lines, 0, "\n")), 0, ", ");
            if (!all.empty()) fit_.Overflow(label, all);
            return;
        }
        *taken = true;
        // The first street line fills the first field; further street lines, the extended address
        // and the PO box share the second, parted by ", ".
        std::vector<std::string> lines = SplitLines(Component(parts, 2));
        lines.push_back(Component(parts, 1));
        lines.push_back(Component(parts, 0));
        const int* fields = block == 0 ? kFieldAddress1 : kFieldAddress2;
        fit_.Field(fields[0], label, Trim(lines[0]));
        fit_.Field(fields[1], label, Join(lines, 1, ", "));
        fit_.Field(fields[2], label, Trim(Component(parts, 3)));
        fit_.Field(fields[3], label, Trim(Component(parts, 4)));
        fit_.Field(fields[4], label, Trim(Component(parts, 5)));
        ToNamed(block == 0 ? kCountryField : kMailCountryField, label, Trim(Component(parts, 6)));
    }

    const Database& db_;
    const Places& places_;
    Record* record_;
    Fitter fit_;
};

// Builds one card from one record. Fields with a vCard property of their own are taken first, and
// done_ marks them; whatever is left of the level then goes out as generic field properties. A
// writer serves for one call of Write, which moves the card out.
class CardWriter {
public:
    CardWriter(const Record& record, const Database& db, const Places& places, std::string_view version)
        : record_(record), db_(db), places_(places), four_(version != "3.0") {
        card_.version = std::string(version);
    }

    VcfCard Write() {
        const std::string name = Take(kFieldName);
        // Read with Text, not Take, so the field is not marked yet; the Take further down marks
        // it, and without that the loop over the level would write the company a second time.
        const std::string company = Text(kFieldCompany);
        const std::string surname = Take(kFieldSurnameKey);
        const std::string title = TakeNamed(kTitleField);
        // Both versions require an FN, so the company stands in when there is no contact name.
        Add("FN", {}, VcfEscape(name.empty() ? company : name));
        if (name.empty() && !company.empty()) {
            // KIND belongs to 4.0, so 3.0 uses X-ABSHOWAS instead; CardReader::Read understands
            // both.
            if (four_) Add("KIND", {}, "org");
            else Add("X-ABSHOWAS", {}, "COMPANY");
        }
        // A name that repeats the company keeps an N, so that it is not read
        // back as an organisation's card.
        if (!four_ || !surname.empty() || !title.empty() || (!name.empty() && name == company)) {
            // The given name is the contact name less a surname at its end: "Jane Doe" with "Doe"
            // gives "Jane". The match is exact, so a key in other case, or one cut to its width,
            // leaves the whole name as the given name. The length test keeps the unsigned
            // subtraction from wrapping.
            std::string given(Trim(name));
            if (!surname.empty() && given.size() >= surname.size() &&
                given.compare(given.size() - surname.size(), surname.size(), surname) == 0)
                given = std::string(Trim(std::string_view(given).substr(0, given.size() - surname.size())));
            Add("N", {}, VcfEscape(surname) + ";" + VcfEscape(given) + ";;" + VcfEscape(title) + ";");
        }
        const std::string department = Take(kFieldDepartment);
        Take(kFieldCompany);
        // A department without a company is written as ";Sales", so that it stays in the second
        // place and is not read back as the company.
        if (!company.empty() || !department.empty())
            Add("ORG", {}, VcfEscape(company) + (department.empty() ? "" : ";" + VcfEscape(department)));
        if (const std::string position = Take(kFieldPosition); !position.empty()) Add("TITLE", {}, VcfEscape(position));
        Address(kFieldAddress1, kCountryField, "work");
        Address(kFieldAddress2, kMailCountryField, "home");
        // The types must lead SlotOfPhone back to the same field; "work" with "fax" does, because
        // fax is tested first there.
        Phone(Take(kFieldPhones[0]), {"work", "voice"});
        Phone(Take(kFieldPhones[1]), {"work", "fax"});
        Phone(Take(kFieldPhones[2]), {"cell"});
        Phone(Take(kFieldPhones[3]), {"home", "voice"});
        Phone(TakeNamed(kPagerField), {"pager"});
        Phone(TakeNamed(kMainPhoneField), {"main"});
        // The mark of preference makes PrefRank place this address before the second one, which
        // has none and ranks 101, so both return to their own fields.
        if (const std::string mail = TakeNamed(kEmailField); !mail.empty())
            Add("EMAIL", four_ ? std::vector<VcfParam>{{"PREF", {"1"}}} : std::vector<VcfParam>{{"TYPE", {"internet", "pref"}}},
                VcfEscape(mail));
        if (const std::string mail = TakeNamed(kSecondEmailField); !mail.empty())
            Add("EMAIL", four_ ? std::vector<VcfParam>{} : std::vector<VcfParam>{{"TYPE", {"internet"}}}, VcfEscape(mail));
        if (const std::string web = TakeNamed(kWebField); !web.empty()) Add("URL", {}, VcfEscape(web));
        // Must run before the loop over the level, which picks up a birthday that was left
        // unmarked here.
        Birthday();
        if (!record_.keywords.empty()) {
            std::string list;
            // Each keyword is escaped before joining, so only the commas between keywords stay
            // bare: "a,b" and "c" give "a\,b,c".
            for (const std::string& k : record_.keywords) list += (list.empty() ? "" : ",") + VcfEscape(Cp1252ToUtf8(k));
            Add("CATEGORIES", {}, list);
        }
        if (const std::string note = record_.NotepadText(0); !note.empty()) Add("NOTE", {}, VcfEscape(Cp1252ToUtf8(note)));
        for (int n = 1; n < kNotepadCount; ++n) {
            const std::string text = record_.NotepadText(n);
            if (text.empty()) continue;
            std::string pad = Cp1252ToUtf8(std::string(Trim(db_.notepads[static_cast<size_t>(n)])));
            // A quoted parameter value cannot hold a double quote, so quotes are taken out of the
            // name. If nothing remains, the number counted from 1 is used, "Notepad 2" for n = 1.
            pad.erase(std::remove(pad.begin(), pad.end(), '"'), pad.end());
            if (pad.empty()) pad = "Notepad " + std::to_string(n + 1);
            Add(kNotepadProperty, {{kNotepadParam, {pad}}}, VcfEscape(Cp1252ToUtf8(text)));
        }
        for (const int f : places_.level) {
            // Take gives "" for a field already written, so just the leftovers get through.
            const std::string value = Take(f);
            if (value.empty()) continue;
            std::string field = Cp1252ToUtf8(std::string(Trim(db_.fields[static_cast<size_t>(f)].name)));
            field.erase(std::remove(field.begin(), field.end(), '"'), field.end());
            // FieldOfLabel reads this form back; the number is the field's index, counted from 0.
            if (field.empty()) field = "Field " + std::to_string(f);
            Add(kFieldProperty, {{kFieldParam, {field}}}, VcfEscape(value));
        }
        return std::move(card_);
    }

private:
    // The field's value as UTF-8 (a date as "YYYY-MM-DD"); "" for a field
    // the level lacks.
    std::string Text(int f) const {
        // A width of 0 means the level lacks the field; -1 is accepted so that results of a name
        // lookup can be passed straight in.
        if (f < 0 || !db_.fields[static_cast<size_t>(f)].width) return {};
        const auto i = static_cast<size_t>(f);
        return db_.fields[i].date ? TextOfDay(record_.day[i]) : Cp1252ToUtf8(record_.text[i]);
    }
    // The value, and the field marked as written.
    std::string Take(int f) {
        if (f < 0 || done_[static_cast<size_t>(f)]) return {};
        // The mark is set even when the value is empty, so a second Take of the same field gives
        // "".
        done_[static_cast<size_t>(f)] = true;
        return Text(f);
    }
    std::string TakeNamed(NamedField which) { return Take(places_.named[which]); }

    void Add(const char* name, std::vector<VcfParam> params, std::string value) {
        card_.properties.push_back(VcfProperty{"", name, std::move(params), std::move(value), 0});
    }

    void Phone(const std::string& number, std::vector<std::string> types) {
        if (!number.empty()) Add("TEL", {{"TYPE", std::move(types)}}, VcfEscape(number));
    }

    void Address(const int* fields, NamedField country, const char* type) {
        std::string parts[6];
        for (int i = 0; i < 5; ++i) parts[i] = Take(fields[i]);
        parts[5] = TakeNamed(country);
        bool any = false;
        for (const std::string& p : parts) any = any || !p.empty();
        if (!any) return;
        std::string street = parts[0];
        // The break is added even when the first line is empty, so that on reading SplitLines puts
        // the second line back in the second field.
        if (!parts[1].empty()) street += "\n" + parts[1];
        // The two leading semicolons leave PO box and extended address empty, giving for example
        // ";;1 Main St\nFloor 2;Springfield;IL;62701;USA".
        Add("ADR", {{"TYPE", {type}}},
            ";;" + VcfEscape(street) + ";" + VcfEscape(parts[2]) + ";" + VcfEscape(parts[3]) + ";" +
                VcfEscape(parts[4]) + ";" + VcfEscape(parts[5]));
    }

    // A birthday with a year, or a text field holding "--MM-DD"; any other
    // text is left to the generic field property.
    void Birthday() {
        const int f = places_.named[kBirthdayField];
        // Text leaves the field unmarked; Take follows once the form is accepted.
        const std::string text = Text(f);
        if (text.empty()) return;
        const std::string iso = BirthdayText(text);
        const bool full = iso.size() == 10 && iso[4] == '-' && DayOfText(iso);
        // Comparing with the field's own text keeps this to the exact form: "--0412" would come
        // back as "--04-12", so it goes out as a generic field and returns unchanged.
        const bool noYear = iso.size() == 7 && iso.substr(0, 2) == "--" && iso == text;
        if (!full && !noYear) return;
        Take(f);
        std::string out = iso;
        // 4.0 gets the form without dashes, "19850412", but the leading "--" of a date without a
        // year must stay, so the removal starts after it: "--04-12" becomes "--0412".
        if (four_) out.erase(std::remove(out.begin() + (noYear ? 2 : 0), out.end(), '-'), out.end());
        Add("BDAY", {}, out);
    }

    const Record& record_;
    const Database& db_;
    const Places& places_;
    const bool four_;
    bool done_[kFieldCount] = {};
    VcfCard card_;
};

}  // namespace

void VcfCardToRecord(const VcfCard& card, const Database& db, Record* record, std::vector<FitReport>* report) {
    // The temporary Places lives to the end of this statement, long enough for Read. VcfImport
    // builds one for the whole file instead of one per card.
    CardReader(db, Places(db), record, report).Read(card);
}

bool VcfVersionFromText(std::string_view text2, std::string* version) {
    // "", "vcard" and "VCARD 4.0" all mean 4.0, and "vcard 3.0" means 3.0. Anything else, 2.1
    // included, fails and leaves *version untouched.
    std::string word = AsciiUpper(Trim(text2));
    if (word.rfind("VCARD", 0) == 0) word = std::string(Trim(std::string_view(word).substr(5)));
    if (word.empty() || word == "4.0") *version = "4.0";
    else if (word == "3.0") *version = "3.0";
    else return false;
    return true;
}

bool VcfImport(std::string_view file, std::string_view text2, const Database& db, std::vector<Record>* out,
               std::vector<FitReport>* report, Fault* fault) {
    // Cleared first and filled at the very end, so a failure leaves the caller with no records.
    // The version is parsed only to reject an unknown option; it does not affect how the cards are
    // read.
    out->clear();
    std::string version;
    if (!VcfVersionFromText(text2, &version)) return Fail(fault, 0, "an option not known: " + std::string(text2));
    std::vector<VcfCard> cards;
    if (!VcfRead(file, &cards, fault)) return false;
    std::vector<Record> records;
    records.reserve(cards.size());
    const Places places(db);
    for (const VcfCard& card : cards) {
        Record record;
        CardReader(db, places, &record, report).Read(card);
        // A card that put nothing in the record is skipped, so there may be fewer records than
        // cards.
        if (!record.Empty()) records.push_back(std::move(record));
    }
    *out = std::move(records);
    return true;
}

VcfCard VcfCardOfRecord(const Record& record, const Database& db, std::string_view version) {
    return CardWriter(record, db, Places(db), version).Write();
}

bool VcfExport(const Database& db, const std::vector<Record>& records, std::string_view text2, std::string* out,
               Fault* fault) {
    // An unknown option fails before *out is touched.
    std::string version;
    if (!VcfVersionFromText(text2, &version)) return Fail(fault, 0, "an option not known: " + std::string(text2));
    std::vector<VcfCard> cards;
    cards.reserve(records.size());
    const Places places(db);
    for (const Record& r : records) cards.push_back(CardWriter(r, db, places, version).Write());
    *out = VcfWrite(cards, version);
    return true;
}

}  // namespace zie
