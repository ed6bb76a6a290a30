/*
 * Builds name and address texts by picking words and initials out of field texts and joining them
 * into lines. The configuration's special roles give the field numbers, the field values give the
 * texts, and a type number selects the recipe. Everything is composed in strings first and copied
 * to the caller's buffer in one last step, which is the only place where length is limited. The
 * single-field functions skip the roles and use the same word helpers directly.
 */
#include "contact/card/logic/composer.h"

#include <cstring>
#include <string>
#include <string_view>

namespace contact {
namespace {

// Blank-separated words of a text, runs of blanks as one separator.
struct Words {
    // The slots overlap in short texts: one word fills slots 0 and 2, and with two words slots 1
    // and 2 are equal. The views point into the split text, so it must outlive them.
    std::string_view list[3];  // the first two and the last
    int count = 0;
};

Words SplitWords(std::string_view text) {
    Words w;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        // Trailing blanks end here, so they do not count as an empty word.
        if (i == text.size()) break;
        size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        std::string_view word = text.substr(start, i - start);
        if (w.count < 2) w.list[w.count] = word;
        w.list[2] = word;
        // Counts every word, also those not kept in the list; MiddleInitial relies on this to know
        // that a third one exists.
        ++w.count;
    }
    return w;
}

void Store(std::string_view text, char* out) {
    // Cuts the text to 2047 bytes so that the NUL always fits in the buffer.
    size_t n = text.size() < kComposedTextSize - 1 ? text.size() : kComposedTextSize - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

std::string Initial(std::string_view word) {
    return word.empty() ? std::string() : std::string(1, word[0]) + ".";
}

std::string_view FieldText(const FieldValues& values, int field) {
    return values.Text(field);  // "" for -1 and fields out of range
}

std::string LastWord(const FieldValues& values, int field) {
    return SurnameOf(FieldText(values, field));
}
std::string FirstWord(const FieldValues& values, int field) {
    std::string_view text = FieldText(values, field);
    // A leading blank is the first blank found, so " Ann Lee" gives an empty text, unlike
    // FirstInitial, which skips blanks.
    size_t blank = text.find(' ');
    return blank == std::string_view::npos ? std::string() : std::string(text.substr(0, blank));
}
std::string FirstInitial(const FieldValues& values, int field) {
    std::string_view text = FieldText(values, field);
    size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : Initial(text.substr(first));
}
std::string MiddleInitial(const FieldValues& values, int field) {
    Words w = SplitWords(FieldText(values, field));
    // "Ann Mary Lee" gives "M.", while "Ann Lee" gives nothing because its second word is the
    // last. With four words it is still the second that counts.
    return w.count >= 3 ? Initial(w.list[1]) : std::string();
}
std::string LastInitial(const FieldValues& values, int field) {
    Words w = SplitWords(FieldText(values, field));
    // For a single word the last is also the first, so "Ann" gives "A.".
    return w.count ? Initial(w.list[2]) : std::string();
}

// Appends pieces, each but the last followed by a blank when not empty.
class Line {
public:
    // An empty piece adds no blank, so gaps do not double up: city "Bern", no state and postal
    // code "3000" give "Bern 3000 " before the country is added.
    Line& Piece(std::string_view piece) {
        text_ += piece;
        if (!piece.empty()) text_ += ' ';
        return *this;
    }
    // Returns a copy, so the result outlives the temporary Line it was chained on.
    std::string End(std::string_view last) { return text_ += last; }

private:
    std::string text_;
};

// Field numbers, not texts; -1 marks a role without a field and reads as empty.
struct Address {
    int line1, line2, city, state, postal, country;
};

Address StreetOf(const cvndb::DbConfig& c) {
    using namespace cvndb;
    return {c.special[kStreet1],     c.special[kStreet2],      c.special[kStreetCity],
            c.special[kStreetState], c.special[kStreetPostal], c.special[kStreetCountry]};
}
Address MailOf(const cvndb::DbConfig& c) {
    using namespace cvndb;
    return {c.special[kMail1],     c.special[kMail2],      c.special[kMailCity],
            c.special[kMailState], c.special[kMailPostal], c.special[kMailCountry]};
}

// The town line in one of three orders.
std::string TownLine(const FieldValues& v, const Address& a, int order) {
    auto t = [&](int field) { return FieldText(v, field); };
    switch (order) {
    case 0: return Line().Piece(t(a.city)).Piece(t(a.state)).Piece(t(a.postal)).End(t(a.country));
    case 1: return Line().Piece(t(a.city)).Piece(t(a.postal)).Piece(t(a.state)).End(t(a.country));
    default: return Line().Piece(t(a.postal)).Piece(t(a.city)).Piece(t(a.state)).End(t(a.country));
    }
}

std::string Compose(const cvndb::DbConfig& c, int type, const FieldValues& v) {
    const int name = c.special[cvndb::kContactName];
    const std::string_view title = FieldText(v, c.special[cvndb::kTitle]);
    const Address street = StreetOf(c), mail = MailOf(c);
    // Types 14-18 take the mail address only when its first line is filled.
    const Address& postal = FieldText(v, mail.line1).empty() ? street : mail;
    switch (type) {
    case 0: return FirstWord(v, name);
    case 1: return LastWord(v, name);
    case 2: return FirstInitial(v, name);
    case 3: return MiddleInitial(v, name);
    case 4: return LastInitial(v, name);
    case 5: return Line().Piece(title).End(FieldText(v, name));
    case 6: return Line().Piece(title).Piece(FirstInitial(v, name)).End(LastWord(v, name));
    case 7:
        return Line()
            .Piece(title)
            .Piece(FirstInitial(v, name))
            .Piece(MiddleInitial(v, name))
            .End(LastWord(v, name));
    // The subtraction turns the type into TownLine's order: type 9 becomes order 1, city before
    // postal code before state.
    case 8: case 9: case 10: return TownLine(v, street, type - 8);
    case 11: case 12: case 13: return TownLine(v, mail, type - 11);
    case 14: return std::string(FieldText(v, postal.line1));
    case 15: return std::string(FieldText(v, postal.line2));
    case 16: return std::string(FieldText(v, postal.city));
    case 17: return std::string(FieldText(v, postal.state));
    case 18: return std::string(FieldText(v, postal.postal));
    case 19: case 20: case 21: {
        std::string text = TownLine(v, mail, type - 19);
        return text.empty() ? TownLine(v, street, type - 19) : text;
    }
    default: return std::string();
    }
}

}  // namespace

void CardComposeNameText(const cvndb::DbHeader& header, int type, const FieldValues& values,
                         char* out) {
    Store(Compose(header.config, type, values), out);
}

void ComposeLastWord(const FieldValues& values, int field, char* out) {
    Store(LastWord(values, field), out);
}
void ComposeFirstWord(const FieldValues& values, int field, char* out) {
    Store(FirstWord(values, field), out);
}
void ComposeFirstInitial(const FieldValues& values, int field, char* out) {
    Store(FirstInitial(values, field), out);
}
void ComposeMiddleInitial(const FieldValues& values, int field, char* out) {
    Store(MiddleInitial(values, field), out);
}
void ComposeLastInitial(const FieldValues& values, int field, char* out) {
    Store(LastInitial(values, field), out);
}

}  // namespace contact
