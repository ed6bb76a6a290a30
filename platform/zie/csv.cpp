// The CSV reader and writer.
//
// Format read (RFC 4180 as spreadsheets write it):
//   file    = [BOM] row *(eol row) [eol]
//   row     = value *(sep value)         sep: ',', ';' or tab, as asked
//   value   = quoted / plain
//   quoted  = '"' *(any byte but '"' / '""') '"'   (holds sep, '"' doubled, CR, LF)
//   plain   = *(any byte but sep, CR, LF)          (a '"' after its start is kept)
//   eol     = CR LF / LF / CR
// The first row is the header. A row with no byte at all is skipped.
// Bytes are UTF-8 (checked strictly) or Windows-1252 as asked; a UTF-8
// byte order mark (EF BB BF) makes the file UTF-8 and is not part of the
// first value.
//
// Refused, with the line named: an unclosed quote (the line it opened
// on), text after a closing quote, a row wider than the header, a header
// over 1,024 columns, bad UTF-8, a row over 1 MiB, a file without a
// header row. The whole file is checked before the table is given.
#include "platform/zie/csv.h"

#include <cassert>

#include "platform/zie/text.h"

namespace zie {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Splits the bytes into rows of raw values, line numbers kept.
class Splitter {
public:
    Splitter(std::string_view text, char sep, Fault* fault) : text_(text), sep_(sep), fault_(fault) {}

    bool Run(std::vector<CsvRow>* rows) {
        while (at_ < text_.size()) {
            if (EndOfLine()) continue;  // a row with no byte at all
            CsvRow row;
            row.line = line_;
            if (!Row(&row)) return false;
            rows->push_back(std::move(row));
        }
        return true;
    }

private:
    // Steps over a line end at the read position; false when there is none.
    bool EndOfLine() {
        const char c = text_[at_];
        if (c != '\r' && c != '\n') return false;
        at_ += c == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n' ? 2 : 1;
        ++line_;
        return true;
    }

    bool TooLong(size_t begun) const { return at_ - begun > kCsvMaxRowBytes; }

    bool Row(CsvRow* row) {
        const size_t begun = at_;
        while (true) {
            std::string value;
            if (at_ < text_.size() && text_[at_] == '"') {
                if (!Quoted(*row, begun, &value)) return false;
            } else {
                const size_t from = at_;
                while (at_ < text_.size() && text_[at_] != sep_ && text_[at_] != '\r' && text_[at_] != '\n') ++at_;
                value.assign(text_.substr(from, at_ - from));
            }
            if (TooLong(begun)) return Fail(fault_, row->line, "a row over 1 MiB");
            row->values.push_back(std::move(value));
            if (row->values.size() > kCsvMaxColumns) return Fail(fault_, row->line, "a row over 1,024 columns");
            if (at_ == text_.size()) return true;
            if (text_[at_] == sep_) {
                ++at_;
                continue;
            }
            EndOfLine();
            return true;
        }
    }

    bool Quoted(const CsvRow& row, size_t begun, std::string* value) {
        const size_t opened = line_;
        ++at_;
        while (true) {
            if (at_ == text_.size()) return Fail(fault_, opened, "an unclosed quote");
            if (TooLong(begun)) return Fail(fault_, row.line, "a row over 1 MiB");
            const char c = text_[at_];
            if (c == '"') {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                    value->push_back('"');
                    at_ += 2;
                    continue;
                }
                ++at_;
                break;
            }
            if (c == '\n' || (c == '\r' && (at_ + 1 >= text_.size() || text_[at_ + 1] != '\n'))) ++line_;
            value->push_back(c);
            ++at_;
        }
        if (at_ < text_.size() && text_[at_] != sep_ && text_[at_] != '\r' && text_[at_] != '\n')
            return Fail(fault_, line_, "text after a closing quote");
        return true;
    }

    std::string_view text_;
    char sep_;
    Fault* fault_;
    size_t at_ = 0, line_ = 1;
};

bool NeedsQuotes(std::string_view v, char sep) {
    if (v.empty()) return false;
    if (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t') return true;
    for (const char c : v)
        if (c == sep || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

void WriteRow(const std::vector<std::string>& values, char sep, std::string* out) {
    // An empty line would be read as no row at all.
    if (values.empty() || (values.size() == 1 && values[0].empty())) {
        out->append("\"\"\r\n");
        return;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out->push_back(sep);
        const std::string& v = values[i];
        if (!NeedsQuotes(v, sep)) {
            out->append(v);
            continue;
        }
        out->push_back('"');
        for (const char c : v) {
            if (c == '"') out->push_back('"');
            out->push_back(c);
        }
        out->push_back('"');
    }
    out->append("\r\n");
}

}  // namespace

bool CsvOptionsFromText(std::string_view text, CsvOptions* options, std::string* unknown) {
    CsvOptions o = *options;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '\t') ++j;
        if (j == i) break;
        const std::string word = AsciiUpper(text.substr(i, j - i));
        if (word == "UTF-8" || word == "UTF8") o.encoding = CsvEncoding::kUtf8;
        else if (word == "WINDOWS-1252" || word == "CP1252" || word == "ANSI") o.encoding = CsvEncoding::kWindows1252;
        else if (word == "COMMA") o.separator = ',';
        else if (word == "SEMICOLON") o.separator = ';';
        else if (word == "TAB") o.separator = '\t';
        else {
            if (unknown) *unknown = std::string(text.substr(i, j - i));
            return false;
        }
        i = j;
    }
    *options = o;
    return true;
}

bool CsvRead(std::string_view file, const CsvOptions& options, CsvTable* table, Fault* fault) {
    assert(options.separator == ',' || options.separator == ';' || options.separator == '\t');
    *table = CsvTable{};
    CsvEncoding encoding = options.encoding;
    if (file.substr(0, kBom.size()) == kBom) {
        file.remove_prefix(kBom.size());
        encoding = CsvEncoding::kUtf8;
    }
    if (encoding == CsvEncoding::kUtf8) {
        const size_t bad = Utf8BadOffset(file);
        if (bad != std::string_view::npos) return Fail(fault, LineOfOffset(file, bad), "bad UTF-8");
    }
    std::vector<CsvRow> rows;
    if (!Splitter(file, options.separator, fault).Run(&rows)) return false;
    if (rows.empty()) return Fail(fault, 1, "no header row");
    const size_t columns = rows.front().values.size();
    for (const CsvRow& row : rows)
        if (row.values.size() > columns) return Fail(fault, row.line, "a row wider than its header");
    if (encoding == CsvEncoding::kWindows1252)
        for (CsvRow& row : rows)
            for (std::string& v : row.values) v = Cp1252ToUtf8(v);
    table->header = std::move(rows.front().values);
    rows.erase(rows.begin());
    table->rows = std::move(rows);
    return true;
}

std::string CsvWrite(const CsvTable& table, char separator) {
    std::string out(kBom);
    WriteRow(table.header, separator, &out);
    for (const CsvRow& row : table.rows) WriteRow(row.values, separator, &out);
    return out;
}

}  // namespace zie
