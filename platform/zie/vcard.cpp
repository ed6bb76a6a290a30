// The vCard reader and writer.
//
// Format read (vCard 2.1, RFC 2426 for 3.0, RFC 6350 for 4.0):
//   file     = [BOM] *(card / blank line)
//   card     = "BEGIN:VCARD" eol *line "END:VCARD" eol     (names in any case)
//   line     = [group "."] name *(";" param) ":" value eol
//   param    = pname ["=" pvalue *("," pvalue)]             pvalue may be "quoted"
//   eol      = CR LF / LF / CR
// A line that starts with a blank or tab continues the one before it: in
// 3.0 and 4.0 that one character goes, in 2.1 it stays. A 2.1 parameter
// without "=" is a TYPE (WORK, HOME, PREF...) or, for QUOTED-PRINTABLE,
// BASE64, 8BIT and 7BIT, the ENCODING. A quoted-printable value that ends
// in "=" goes on in the next line. Values are UTF-8 unless CHARSET names
// ISO-8859-1 or Windows-1252; base64 values are kept as written.
//
// Refused, with the line named: BEGIN without END:VCARD (the BEGIN line),
// END or a property outside a card, BEGIN inside a card, a line without a
// colon, a continuation with nothing before it, a VERSION other than 2.1,
// 3.0 or 4.0, bad UTF-8, bad quoted-printable, a CHARSET not known, a
// line over 1 MiB once unfolded. The whole file is checked before any card
// is given.
#include "platform/zie/vcard.h"

#include "platform/zie/text.h"

namespace zie {

namespace {

// Bytes in one written line, without its CR LF; a continuation's leading blank counts.
constexpr size_t kFoldOctets = 75;

bool SameNoCase(std::string_view a, std::string_view b) { return AsciiUpper(a) == AsciiUpper(b); }

// Returns a view into the same bytes, so it lives only as long as the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The physical lines, without their ends.
std::vector<std::string_view> PhysicalLines(std::string_view text) {
    // Empty lines are kept, since Reader takes a line's index plus one as its number in the file.
    // The views point into text, which must outlive them.
    std::vector<std::string_view> lines;
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(from, i - from));
        // Steps over the LF of a CR LF, or the pair would count as two lines and every later
        // number would be off.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        from = i + 1;
    }
    // A last line without an end still counts; a file that ends in a break gets no extra empty
    // line.
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Gives raw bytes in whatever charset the value was written in: "=C3=A9" becomes the two bytes C3
// A9. DecodeValue reads the charset afterwards.
bool DecodeQuotedPrintable(std::string_view in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '=') {
            out->push_back(in[i]);
            continue;
        }
        // JoinSoftBreaks has already joined the other soft breaks; a "=" can remain here when the
        // file had no further line.
        if (i + 1 == in.size()) break;  // a soft break at the very end
        if (i + 2 >= in.size() || Hex(in[i + 1]) < 0 || Hex(in[i + 2]) < 0) return false;
        out->push_back(static_cast<char>(Hex(in[i + 1]) * 16 + Hex(in[i + 2])));
        i += 2;
    }
    return true;
}

// Parses "[group.]name *(;param):value"; false for a line without a colon.
bool ParseLine(std::string_view line, VcfProperty* p) {
    size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    std::string_view name = Trim(line.substr(0, i));
    // The last dot splits, so "a.b.TEL" has group "a.b" and name "TEL".
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        p->group = std::string(name.substr(0, dot));
        name.remove_prefix(dot + 1);
    }
    p->name = AsciiUpper(name);
    while (i < line.size() && line[i] == ';') {
        ++i;
        size_t j = i;
        while (j < line.size() && line[j] != '=' && line[j] != ';' && line[j] != ':') ++j;
        VcfParam param;
        param.name = AsciiUpper(Trim(line.substr(i, j - i)));
        i = j;
        if (i < line.size() && line[i] == '=') {
            // One pass for each value of the parameter; the ++i steps over the "=" the first time
            // and over a comma after that.
            do {
                ++i;
                std::string v;
                if (i < line.size() && line[i] == '"') {
                    const size_t close = line.find('"', i + 1);
                    // An unclosed quote leaves no colon that could end the name part, so Run
                    // reports it as a line without a colon.
                    if (close == std::string_view::npos) return false;
                    v = std::string(line.substr(i + 1, close - i - 1));
                    i = close + 1;
                } else {
                    // A bare value ends at a comma, semicolon or colon; a value holding one of
                    // these has to be quoted.
                    j = i;
                    while (j < line.size() && line[j] != ',' && line[j] != ';' && line[j] != ':') ++j;
                    v = std::string(line.substr(i, j - i));
                    i = j;
                }
                param.values.push_back(std::move(v));
            } while (i < line.size() && line[i] == ',');
        } else if (!param.name.empty()) {
            // 2.1: a bare word.
            const bool encoding = param.name == "QUOTED-PRINTABLE" || param.name == "BASE64" ||
                                  param.name == "8BIT" || param.name == "7BIT";
            // The word becomes the value and its kind the name: "TEL;HOME:" reads like
            // "TEL;TYPE=HOME:", so later code handles one form.
            param.values.push_back(param.name);
            param.name = encoding ? "ENCODING" : "TYPE";
        }
        // Drops the empty parameter that a doubled or trailing ";" leaves.
        if (!param.name.empty()) p->params.push_back(std::move(param));
    }
    // Also catches stray text after a closing quote, where both loops stop short of a colon.
    if (i >= line.size() || line[i] != ':') return false;
    // Only the first colon outside quotes divides the line; later ones belong to the value, so
    // "NOTE:a:b" gives "a:b".
    p->value = std::string(line.substr(i + 1));
    return true;
}

// Upper case and trimmed, so callers compare with upper case constants; a missing parameter and an
// empty one both give "".
std::string FirstValue(const VcfProperty& p, std::string_view name) {
    const VcfParam* param = p.Param(name);
    return param && !param->values.empty() ? AsciiUpper(Trim(param->values.front())) : std::string();
}

bool QuotedPrintable(const VcfProperty& p) { return FirstValue(p, "ENCODING") == "QUOTED-PRINTABLE"; }

// The value as UTF-8: quoted-printable decoded, the CHARSET read.
bool DecodeValue(VcfProperty* p, Fault* fault) {
    // Parameters are checked as UTF-8 whatever CHARSET says, because CHARSET applies to the value
    // alone.
    for (const VcfParam& param : p->params)
        for (const std::string& v : param.values)
            if (Utf8BadOffset(v) != std::string_view::npos) return Fail(fault, p->line, "bad UTF-8");
    const std::string encoding = FirstValue(*p, "ENCODING");
    // Base64 leaves before the charset and UTF-8 steps, so its value is neither converted nor
    // checked.
    if (encoding == "BASE64" || encoding == "B") return true;
    if (encoding == "QUOTED-PRINTABLE") {
        std::string bytes;
        if (!DecodeQuotedPrintable(p->value, &bytes)) return Fail(fault, p->line, "bad quoted-printable");
        p->value = std::move(bytes);
    }
    // Must follow the quoted-printable step, as the charset describes the decoded bytes: "=E9" in
    // ISO-8859-1 becomes E9, then C3 A9 in UTF-8.
    const std::string charset = FirstValue(*p, "CHARSET");
    if (charset == "ISO-8859-1" || charset == "WINDOWS-1252" || charset == "CP1252") {
        p->value = Cp1252ToUtf8(p->value);
        return true;
    }
    if (!charset.empty() && charset != "UTF-8" && charset != "US-ASCII")
        return Fail(fault, p->line, "a CHARSET not known: " + charset);
    if (Utf8BadOffset(p->value) != std::string_view::npos) return Fail(fault, p->line, "bad UTF-8");
    return true;
}

// Works through the physical lines once: Run builds a property from one or more of them, and Take
// moves it into the open card. lines_ holds views, so the file's bytes must outlive the Reader.
// After a fault, stop: the state is left in mid-card.
class Reader {
public:
    Reader(std::string_view file, Fault* fault) : lines_(PhysicalLines(file)), fault_(fault) {}

    bool Run(std::vector<VcfCard>* cards) {
        while (k_ < lines_.size()) {
            if (lines_[k_].empty()) {
                ++k_;
                continue;
            }
            // Taken before Unfold and JoinSoftBreaks move k_, so a fault names the line where the
            // property starts.
            const size_t number = k_ + 1;
            // Unfold consumes the continuations that follow a line, so one met here has nothing to
            // join, as at the top of the file or after an empty line.
            if (lines_[k_][0] == ' ' || lines_[k_][0] == '\t')
                return Fail(fault_, number, "a continuation with nothing before it");
            std::string logical;
            if (!Unfold(&logical)) return Fail(fault_, number, "a line over 1 MiB");
            VcfProperty p;
            p.line = number;
            if (!ParseLine(logical, &p)) return Fail(fault_, number, "a line without a colon");
            // Has to wait for ParseLine, since only the parameters tell whether a final "=" is a
            // soft break or part of the value.
            if (QuotedPrintable(p) && !JoinSoftBreaks(&p.value)) return Fail(fault_, number, "a line over 1 MiB");
            if (!Take(std::move(p), cards)) return false;
        }
        if (open_) return Fail(fault_, card_.line, "BEGIN:VCARD without END:VCARD");
        return true;
    }

private:
    // Moves k_ past the line and its continuations. The rule follows the version Take has stored
    // so far, so before a card's VERSION line the leading blank is dropped as in 3.0.
    bool Unfold(std::string* logical) {
        *logical = std::string(lines_[k_++]);
        while (k_ < lines_.size() && !lines_[k_].empty() && (lines_[k_][0] == ' ' || lines_[k_][0] == '\t')) {
            logical->append(lines_[k_].substr(card_.version == "2.1" ? 0 : 1));
            ++k_;
            // Checked while joining, so that a long run of continuations cannot grow the string
            // far past the limit; the check after the loop covers a single long line.
            if (logical->size() > kVcfMaxLineBytes) return false;
        }
        return logical->size() <= kVcfMaxLineBytes;
    }

    // Each "=" at the end is replaced by the whole next physical line, leading blanks included,
    // whatever that line looks like: "a=" then "b" gives "ab". At the end of the file the "="
    // stays, and DecodeQuotedPrintable drops it.
    bool JoinSoftBreaks(std::string* value) {
        while (!value->empty() && value->back() == '=' && k_ < lines_.size()) {
            value->pop_back();
            value->append(lines_[k_++]);
            if (value->size() > kVcfMaxLineBytes) return false;
        }
        return true;
    }

    // The order of the tests matters: BEGIN is the one line allowed while no card is open, so it
    // comes before the open_ test. BEGIN or END with a value other than VCARD is kept as an
    // ordinary property.
    bool Take(VcfProperty p, std::vector<VcfCard>* cards) {
        const std::string value = AsciiUpper(Trim(p.value));
        if (p.name == "BEGIN" && value == "VCARD") {
            if (open_) return Fail(fault_, p.line, "BEGIN:VCARD inside a card");
            open_ = true;
            card_ = VcfCard{};
            card_.line = p.line;
            return true;
        }
        if (!open_) return Fail(fault_, p.line, "a line outside BEGIN:VCARD and END:VCARD");
        if (p.name == "END" && value == "VCARD") {
            open_ = false;
            cards->push_back(std::move(card_));
            // Clears the version as well; the next BEGIN line is unfolded before its card starts
            // and must not follow the old card's 2.1 rule.
            card_ = VcfCard{};
            return true;
        }
        if (p.name == "VERSION") {
            if (value != "2.1" && value != "3.0" && value != "4.0")
                return Fail(fault_, p.line, "a VERSION other than 2.1, 3.0 or 4.0");
            // Kept apart from the properties, since VcfWrite puts out its own VERSION line. If a
            // card has several, the last one counts.
            card_.version = value;
            return true;
        }
        if (!DecodeValue(&p, fault_)) return false;
        card_.properties.push_back(std::move(p));
        return true;
    }

    std::vector<std::string_view> lines_;
    Fault* fault_;
    // Index of the next physical line not yet consumed; its number in the file is one more.
    size_t k_ = 0;
    bool open_ = false;
    VcfCard card_;
};

// Quotes a value that ParseLine would otherwise end early: "work,home" stays one value instead of
// becoming two.
std::string ParamValue(const std::string& v) {
    return v.find_first_of(":;,") == std::string::npos ? v : "\"" + v + "\"";
}

// Breaks one logical line into physical ones that Unfold joins again by dropping the blank. 100
// ASCII bytes become a line of 75 and a line of a blank and 25.
void Fold(const std::string& line, std::string* out) {
    size_t from = 0;
    size_t room = kFoldOctets;
    while (line.size() - from > room) {
        // The loop below moves the cut back while it would fall inside a UTF-8 character; end
        // stays above from, so each round makes progress.
        size_t end = from + room;
        while (end > from + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
        out->append(line, from, end - from);
        out->append("\r\n ");
        from = end;
        // The blank written before the next piece takes one of its 75 bytes.
        room = kFoldOctets - 1;
    }
    out->append(line, from, std::string::npos);
    out->append("\r\n");
}

}  // namespace

// The first match wins when a name is repeated. The pointer goes into params and is good only
// until that vector changes.
const VcfParam* VcfProperty::Param(std::string_view wanted) const {
    for (const VcfParam& p : params)
        if (SameNoCase(p.name, wanted)) return &p;
    return nullptr;
}

bool VcfProperty::HasType(std::string_view type) const {
    for (const VcfParam& p : params) {
        // Compared exactly, as ParseLine stores names in upper case; a property built by hand
        // needs "TYPE" spelled so.
        if (p.name != "TYPE") continue;
        // A quoted list such as TYPE="work,voice" arrives as one value, so each value is split at
        // its commas too.
        for (const std::string& v : p.values)
            for (const std::string& word : VcfComponents(v, ','))
                if (SameNoCase(Trim(word), type)) return true;
    }
    return false;
}

bool VcfRead(std::string_view file, std::vector<VcfCard>* cards, Fault* fault) {
    cards->clear();
    // Left in place, the mark would become part of the first property's name and BEGIN would not
    // be recognised.
    if (file.substr(0, 3) == "\xEF\xBB\xBF") file.remove_prefix(3);
    // Cards gather here first, so that a fault in a late card leaves the caller's vector empty and
    // not half filled.
    std::vector<VcfCard> read;
    if (!Reader(file, fault).Run(&read)) return false;
    *cards = std::move(read);
    return true;
}

std::string VcfText(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        const char c = value[++i];
        if (c == 'n' || c == 'N') out.push_back('\n');
        else if (c == '\\' || c == ',' || c == ';') out.push_back(c);
        else {
            out.push_back('\\');  // not an escape (2.1 writes paths as they are)
            out.push_back(c);
        }
    }
    return out;
}

// Splits first and unescapes each part afterwards, so an escaped separator stays in its part:
// "a\;b;c" gives "a;b" and "c". Unescaping the whole value beforehand would lose that difference.
std::vector<std::string> VcfComponents(std::string_view value, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    // The pass at i == size() closes the last part: "a;b;" gives three parts, the last one empty,
    // and an empty value gives one empty part.
    for (size_t i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] == '\\') {
            ++i;
            continue;
        }
        if (i == value.size() || value[i] == separator) {
            parts.push_back(VcfText(value.substr(from, i - from)));
            from = i + 1;
        }
    }
    return parts;
}

std::string VcfEscape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Skips the CR of a CR LF, and the LF then writes the single "\n". A lone CR is written
        // the same way, so VcfText reads it back as a line feed.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') out.append("\\n");
        else if (c == '\\' || c == ',' || c == ';') out.append({'\\', c});
        else out.push_back(c);
    }
    return out;
}

// The version argument goes into every card, whatever card.version says. Names and values are
// written as they stand, so text has to pass through VcfEscape beforehand; a raw line break in a
// value would split the line.
std::string VcfWrite(const std::vector<VcfCard>& cards, std::string_view version) {
    std::string out;
    for (const VcfCard& card : cards) {
        out.append("BEGIN:VCARD\r\nVERSION:").append(version).append("\r\n");
        for (const VcfProperty& p : card.properties) {
            std::string line = p.group.empty() ? p.name : p.group + "." + p.name;
            for (const VcfParam& param : p.params) {
                line.append(";").append(param.name).append("=");
                for (size_t i = 0; i < param.values.size(); ++i)
                    line.append(i ? "," : "").append(ParamValue(param.values[i]));
            }
            line.append(":").append(p.value);
            // Folds only once the line is complete, since the limit counts group, name and
            // parameters along with the value.
            Fold(line, &out);
        }
        out.append("END:VCARD\r\n");
    }
    return out;
}

}  // namespace zie
