// The CSV reader and writer (RFC 4180). The reader finds the separator in
// the header row (",", ";" or tab, the most used), matches the headings
// without regard to case against ours and those calendar programs and
// spreadsheets write, and checks every row before any item is handed out.
// A file with a UTF-8 byte order mark must be UTF-8; without one it is
// UTF-8 when it reads as such, else Windows-1252.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ztfilter.h"
#include "platform/ztfilter/lines.h"

namespace ztfilter {

namespace {

// kColumns is the number of known columns and sizes the array ReadRow fills. kUnknown shares its
// value, one past the end of that array, so it must be tested for before it serves as an index. A
// new column goes in before kColumns.
enum Column {
    kSubject, kStartDate, kStartTime, kEndDate, kEndTime, kAllDay, kDescription, kLocation, kReminder,
    kReminderDate, kReminderTime, kReminderMinutes, kPriority, kColumns, kUnknown = kColumns,
};

struct Heading {
    const char* name;
    Column column;
};
// The names are in lower case, because Run compares them with a trimmed, lower-cased heading. Its
// search runs on to the end of the table, so of two equal names the later would win.
constexpr Heading kHeadings[] = {
    {"subject", kSubject}, {"title", kSubject}, {"summary", kSubject}, {"text", kSubject}, {"name", kSubject},
    {"start date", kStartDate}, {"startdate", kStartDate}, {"start", kStartDate}, {"date", kStartDate},
    {"begin date", kStartDate}, {"start time", kStartTime}, {"starttime", kStartTime}, {"time", kStartTime},
    {"end date", kEndDate}, {"enddate", kEndDate}, {"end", kEndDate}, {"due date", kEndDate}, {"due", kEndDate},
    {"date due", kEndDate}, {"end time", kEndTime}, {"endtime", kEndTime}, {"all day event", kAllDay},
    {"all day", kAllDay}, {"allday", kAllDay}, {"all-day", kAllDay}, {"description", kDescription},
    {"notes", kDescription}, {"note", kDescription}, {"body", kDescription}, {"details", kDescription},
    {"location", kLocation}, {"where", kLocation}, {"reminder on/off", kReminder}, {"reminder", kReminder},
    {"alarm", kReminder}, {"reminder date", kReminderDate}, {"reminder time", kReminderTime},
    {"reminder minutes", kReminderMinutes}, {"alarm lead", kReminderMinutes}, {"priority", kPriority},
};

std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    return out;
}

// The result points into the argument and must not outlive it. Line breaks are kept, so a quoted
// field holding just a line break does not count as empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Counts the three candidates outside quotes as far as the first line break. The header a;b;c,d
// has two semicolons against one comma, so it gives the semicolon. A doubled quote flips the state
// twice and so leaves it as it was.
char CsvSeparator(std::string_view text) {
    size_t counts[3] = {0, 0, 0};
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r')) break;
        else if (!quoted && c == ',') ++counts[0];
        else if (!quoted && c == ';') ++counts[1];
        else if (!quoted && c == '\t') ++counts[2];
    }
    // Ties go to the comma first, then to the semicolon before the tab. A header of one column,
    // with nothing to count, gives the comma.
    if (counts[1] > counts[0] && counts[1] >= counts[2]) return ';';
    if (counts[2] > counts[0] && counts[2] > counts[1]) return '\t';
    return ',';
}

// Cuts the text into rows in one pass, adding them to what rows already holds. On a fault the rows
// found before it stay there, so the result must be checked. A line break at the very end starts
// no further row.
bool CsvSplitRows(std::string_view text, char sep, std::vector<CsvRow>* rows, ReadFault* fault) {
    size_t line = 1, i = 0;
    while (i < text.size()) {
        CsvRow row;
        row.line = line;
        const size_t begun = i;
        std::string field;
        bool quotedField = false;
        while (true) {
            if (i - begun > kMaxLineBytes) return Fail(fault, row.line, "a row over 1 MiB");
            // The end of the text closes the last field as a line break would: "a," gives two
            // fields, the second empty. This test must come before text[i] is read.
            if (i == text.size()) { row.fields.push_back(std::move(field)); break; }
            const char c = text[i];
            // A quote opens a quoted part just at the start of a field; further on it is an
            // ordinary character. Text after the closing quote is joined on, so "a"b reads as ab.
            if (c == '"' && field.empty() && !quotedField) {
                const size_t opened = line;
                quotedField = true;
                ++i;
                while (true) {
                    if (i == text.size()) return Fail(fault, opened, "an unclosed quote");
                    if (i - begun > kMaxLineBytes) return Fail(fault, row.line, "a row over 1 MiB");
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') { field.push_back('"'); i += 2; continue; }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n') ++line;
                    field.push_back(text[i++]);
                }
                continue;
            }
            if (c == sep) { row.fields.push_back(std::move(field)); field.clear(); quotedField = false; ++i; continue; }
            if (c == '\r' || c == '\n') {
                row.fields.push_back(std::move(field));
                // CR LF is passed over as one break. Taken singly, its LF would count a second
                // line and shift the line numbers of later faults.
                i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
                ++line;
                break;
            }
            field.push_back(c);
            ++i;
        }
        // Empty lines are dropped, but a row of bare separators has several fields and stays; as a
        // data row it is then refused by ReadRow.
        const bool blank = row.fields.size() == 1 && Trim(row.fields[0]).empty();
        if (!blank) rows->push_back(std::move(row));
    }
    return true;
}

namespace {

// "14:30", "14:30:00", "2:30 PM", "2 pm"; minutes or -1.
int ParseClock(std::string_view s) {
    s = Trim(s);
    int h = 0, m = 0, sec = 0;
    size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i < 2) h = h * 10 + (s[i++] - '0');
    if (i == 0) return -1;
    if (i < s.size() && s[i] == ':') {
        if (!Digits(s, i + 1, 2, &m)) return -1;
        i += 3;
        if (i < s.size() && s[i] == ':') {
            if (!Digits(s, i + 1, 2, &sec)) return -1;
            i += 3;
        }
    }
    std::string rest = Lower(Trim(s.substr(i)));
    if (rest == "am" || rest == "a.m." || rest == "pm" || rest == "p.m.") {
        if (h < 1 || h > 12) return -1;
        // The hour 12 counts as 0 before the half day is added: 12:30 am is 30 minutes, 12:30 pm
        // is 750 and 2 pm is 840.
        h = h % 12 + (rest[0] == 'p' ? 12 : 0);
    } else if (!rest.empty()) return -1;
    if (h > 23 || m > 59 || sec > 59) return -1;
    return h * 60 + m;
}

// Run builds columns_ from the header, then ReadRow uses it to place the fields of each row.
// Results go to out_ row by row, before later rows are checked, so CsvRead passes in a result of
// its own. An object reads one file, since columns_ is not cleared.
class Reader {
public:
    Reader(const ReadOptions& options, ReadResult* out, ReadFault* fault) : options_(options), out_(out), fault_(fault) {}

    bool Run(const std::vector<CsvRow>& rows) {
        if (rows.empty()) return Fail(fault_, 0, "no header row");
        const CsvRow& header = rows[0];
        for (const std::string& h : header.fields) {
            Column col = kUnknown;
            const std::string name = Lower(Trim(h));
            for (const Heading& k : kHeadings)
                if (name == k.name) col = k.column;
            // The first heading for a column keeps it. With Title and Subject both present, the
            // second becomes unknown and is noted, so it cannot overwrite the first in ReadRow.
            if (col != kUnknown && std::find(columns_.begin(), columns_.end(), col) != columns_.end()) col = kUnknown;
            if (col == kUnknown && !name.empty()) out_->report.Leave(std::string(Trim(h)));
            // Unknown columns are entered too, so that columns_[i] belongs to field i of a row.
            columns_.push_back(col);
        }
        if (std::find(columns_.begin(), columns_.end(), kStartDate) == columns_.end() &&
            std::find(columns_.begin(), columns_.end(), kEndDate) == columns_.end())
            return Fail(fault_, header.line, "a header without a date column");
        for (size_t r = 1; r < rows.size(); ++r)
            if (!ReadRow(rows[r])) return false;
        return true;
    }

private:
    // Reads year-month-day text itself and leaves other forms to options_.parse_date. *minute is
    // set only when a time follows the date, so the caller's -1 survives a plain date.
    bool Date(const CsvRow& row, std::string_view text, int32_t* day, int* minute) {
        text = Trim(text);
        int y, m, d;
        if (text.size() >= 10 && text[4] == '-' && text[7] == '-' && Digits(text, 0, 4, &y) && Digits(text, 5, 2, &m) &&
            Digits(text, 8, 2, &d)) {
            // The length of a month is the distance between two firsts: March 1, 2023 lies 28 days
            // after February 1, so 2023-02-29 is refused. For December, DayOf gets month 13.
            if (y < 1 || m < 1 || m > 12 || d < 1 || d > DayOf(y, m + 1, 1) - DayOf(y, m, 1))
                return Fail(fault_, row.line, "a bad date " + std::string(text));
            *day = DayOf(y, m, d);
            if (text.size() > 10) {
                if (text[10] != 'T' && text[10] != ' ') return Fail(fault_, row.line, "a bad date " + std::string(text));
                const int t = ParseClock(text.substr(11));
                if (t < 0) return Fail(fault_, row.line, "a bad time " + std::string(text));
                *minute = t;
            }
            return true;
        }
        // A view need not end in a zero byte, so the callback gets a copy. Its day must be above
        // 0, because ReadRow takes 0 for no date.
        const std::string copy(text);
        if (options_.parse_date && copy.size() < 64 && options_.parse_date(copy.c_str(), day) && *day > 0) return true;
        return Fail(fault_, row.line, "a bad date " + copy);
    }

    bool Yes(std::string_view s) {
        const std::string v = Lower(Trim(s));
        return v == "true" || v == "yes" || v == "1" || v == "x" || v == "on";
    }

    bool ReadRow(const CsvRow& row) {
        // A shorter row is fine, as its missing fields stay empty; a longer one would read past
        // the end of columns_ below.
        if (row.fields.size() > columns_.size()) return Fail(fault_, row.line, "a row wider than its header");
        ++out_->report.read;
        std::string v[kColumns];
        for (size_t i = 0; i < row.fields.size(); ++i)
            if (columns_[i] != kUnknown) v[columns_[i]] = row.fields[i];
        Item item;
        int startMinute = -1, endMinute = -1;
        if (!Trim(v[kStartDate]).empty() && !Date(row, v[kStartDate], &item.date, &startMinute)) return false;
        if (!Trim(v[kEndDate]).empty() && !Date(row, v[kEndDate], &item.end_date, &endMinute)) return false;
        if (!item.date) item.date = item.end_date;
        if (!item.end_date) item.end_date = item.date;
        if (!item.date) return Fail(fault_, row.line, "a row without a date");
        if (!Trim(v[kStartTime]).empty() && (startMinute = ParseClock(v[kStartTime])) < 0)
            return Fail(fault_, row.line, "a bad time " + v[kStartTime]);
        if (!Trim(v[kEndTime]).empty() && (endMinute = ParseClock(v[kEndTime])) < 0)
            return Fail(fault_, row.line, "a bad time " + v[kEndTime]);
        const bool allDay = Yes(v[kAllDay]) || startMinute < 0;
        if (item.end_date < item.date) return Fail(fault_, row.line, "an end before its start");
        // Copied before the times are set, so the task carries the dates of the row but not its
        // times, length or alarm.
        Item task = item;
        if (!allDay) {
            if (endMinute < 0) endMinute = startMinute;
            if (item.end_date == item.date && endMinute < startMinute)
                return Fail(fault_, row.line, "an end before its start");
            item.start = static_cast<int16_t>(startMinute);
            item.end = static_cast<int16_t>(endMinute);
            // Within one day the length is at most 1439 and fits: 14:30 to 16:00 is 870 to 960,
            // length 90. Over several days it is 0.
            item.length = item.end_date == item.date ? static_cast<int16_t>(endMinute - startMinute) : 0;
        } else if (allDay && endMinute == 0 && item.end_date > item.date && !Trim(v[kEndTime]).empty()) {
            // May 1 to May 2 at 0:00 becomes May 1 alone. The midnight must come from the end time
            // column; an end date by itself already names the last day.
            --item.end_date;  // spreadsheets end an all-day event at the next midnight
        }
        if (Yes(v[kReminder]) && !allDay) {
            item.alarm = true;
            if (!Trim(v[kReminderMinutes]).empty()) {
                int lead = 0;
                const std::string_view t = Trim(v[kReminderMinutes]);
                if (t.size() > 5 || !Digits(t, 0, t.size(), &lead)) return Fail(fault_, row.line, "a bad reminder");
                item.lead = static_cast<uint16_t>(lead);
            } else if (!Trim(v[kReminderTime]).empty()) {
                int32_t day = item.date;
                int unused = -1;
                if (!Trim(v[kReminderDate]).empty() && !Date(row, v[kReminderDate], &day, &unused)) return false;
                const int at = ParseClock(v[kReminderTime]);
                if (at < 0) return Fail(fault_, row.line, "a bad time " + v[kReminderTime]);
                // Both moments are counted in minutes from day 0, in 64 bits. For an item at 14:30
                // and a reminder at 23:30 the day before, the lead is 870 + 1440 - 1410 = 900.
                const int64_t lead = (int64_t{item.date} * 1440 + item.start) - (int64_t{day} * 1440 + at);
                if (lead >= 0 && lead <= 32767) item.lead = static_cast<uint16_t>(lead);
                else out_->report.Leave("Reminder Time");
            }
        }
        // 3 stands for an empty priority, for 4, low and d, and for unknown texts, which are
        // noted. CsvWrite adds 1, so its 1 to 4 read back as 0 to 3.
        task.priority = 3;
        const std::string p = Lower(Trim(v[kPriority]));
        if (p == "1" || p == "high" || p == "a") task.priority = 0;
        else if (p == "2" || p == "normal" || p == "medium" || p == "b") task.priority = 1;
        else if (p == "3" || p == "c") task.priority = 2;
        else if (!p.empty() && p != "4" && p != "low" && p != "d") out_->report.Leave("Priority " + p);
        std::string text;
        for (const Column c : {kSubject, kDescription, kLocation}) {
            const std::string& part = v[c];
            if (Trim(part).empty()) continue;
            std::string norm;  // line breaks as CR LF
            for (size_t i = 0; i < part.size(); ++i) {
                // The CR of a pair is skipped and its LF then writes both; otherwise CR LF would
                // turn into two breaks.
                if (part[i] == '\r' && i + 1 < part.size() && part[i + 1] == '\n') continue;
                if (part[i] == '\r' || part[i] == '\n') norm += "\r\n";
                else norm.push_back(part[i]);
            }
            if (!text.empty()) text += "\r\n";
            text += norm;
        }
        text = options_.code_page->FromUtf8(text, &out_->report.replaced);
        // The limit counts characters of the converted text, so the cut comes after the
        // conversion.
        if (text.size() > FilterRecord::kTextMax) {
            text.resize(FilterRecord::kTextMax);
            ++out_->report.cut;
        }
        item.text = task.text = text;
        out_->appointments.push_back(std::move(item));
        out_->tasks.push_back(std::move(task));
        return true;
    }

    const ReadOptions& options_;
    ReadResult* out_;
    ReadFault* fault_;
    std::vector<Column> columns_;
};

// Quotes a field that holds one of the three separators, a quote or a line break, or has a blank
// at either end: 5" disk becomes "5"" disk".
std::string Quoted(std::string_view s) {
    const bool need = s.find_first_of(",;\"\r\n\t") != std::string_view::npos ||
                      (!s.empty() && (s.front() == ' ' || s.back() == ' '));
    if (!need) return std::string(s);
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"') out += "\"\"";
        else out.push_back(c);
    }
    return out + "\"";
}


std::string Clock(int minute) {
    char s[8];
    std::snprintf(s, sizeof s, "%02d:%02d", minute / 60 % 24, minute % 60);
    return s;
}

}  // namespace

bool CsvRead(std::string_view file, const ReadOptions& options, ReadResult* out, ReadFault* fault) {
    *out = ReadResult{};
    *fault = ReadFault{};
    if (file.size() > kMaxFileBytes) return Fail(fault, 0, "a file over 64 MiB");
    std::string text;
    const bool bom = file.substr(0, 3) == "\xEF\xBB\xBF";
    const std::string_view body = DropBom(file);
    // Receives the place where the check stopped. With a byte order mark the line feeds before it,
    // plus one, give the line of the fault; without one the text is converted instead.
    size_t bad = 0;
    if (ValidUtf8(body, &bad)) text.assign(body);
    else if (bom) return Fail(fault, 1 + static_cast<size_t>(std::count(body.begin(), body.begin() + bad, '\n')), "bad UTF-8");
    else text = Windows1252().ToUtf8(body);
    std::vector<CsvRow> rows;
    if (!CsvSplitRows(text, CsvSeparator(text), &rows, fault)) return false;
    // Filled aside and moved to *out at the end, so a failed read leaves *out empty.
    ReadResult result;
    Reader reader(options, &result, fault);
    if (!reader.Run(rows)) return false;
    result.report.delivered = result.appointments.size();
    *out = std::move(result);
    return true;
}

std::string CsvWrite(const std::vector<Item>& items, bool tasks, const WriteOptions& options) {
    std::string out = "\xEF\xBB\xBF";
    // Each heading is one that kHeadings knows, so CsvRead can read the file back; Due Date
    // returns as the end date.
    out += tasks ? "Subject,Start Date,Due Date,Priority,Description\r\n"
                 : "Subject,Start Date,Start Time,End Date,End Time,All Day Event,Reminder On/Off,Reminder Minutes,"
                   "Description\r\n";
    for (const Item& item : items) {
        const std::string utf8 = options.code_page->ToUtf8(item.text);
        size_t br = utf8.find_first_of("\r\n");
        std::string subject = utf8.substr(0, br), description;
        if (br != std::string::npos) {
            // Steps onto the LF of a CR LF pair, so that br + 1 is the first character after the
            // break in either case.
            if (utf8[br] == '\r' && br + 1 < utf8.size() && utf8[br + 1] == '\n') ++br;
            description = utf8.substr(br + 1);
        }
        const int32_t last = item.end_date < item.date ? item.date : item.end_date;
        std::string row = Quoted(subject) + "," + DayText(item.date, "-") + ",";
        if (tasks) row += DayText(last, "-") + "," + std::to_string(1 + (item.priority > 3 ? 3 : item.priority)) + ",";
        else {
            const bool untimed = item.start == 0 && item.end == 0 && item.length == 0;
            int end = item.end;
            // A timed item whose end is 0 on its own day gets its end from the length: start 600
            // and length 90 give 690, written as 11:30.
            if (!untimed && end == 0 && last == item.date) end = item.start + item.length;
            row += untimed ? "," : Clock(item.start) + ",";
            row += DayText(last, "-") + ",";
            // Clock would write 1440 as 00:00, which on the same day lies before the start; the
            // cap makes it 23:59.
            row += untimed ? "," : Clock(end < 1440 ? end : 1439) + ",";
            row += untimed ? "True," : "False,";
            const bool alarm = item.alarm && !untimed;
            const int lead = ExportLead(item);
            row += alarm ? "True," + std::to_string(lead) + "," : "False,,";
        }
        row += Quoted(description) + "\r\n";
        out += row;
    }
    return out;
}

}  // namespace ztfilter
