// The iCalendar writer: VERSION 2.0, PRODID, a UID and DTSTAMP per item,
// timed appointments in UTC, the others as dates (DTEND exclusive), the
// alarm as a VALARM, tasks as VTODO with PRIORITY; UTF-8, CR LF, lines
// folded at 75 octets, never inside a character.
#include <cstdio>

#include "platform/ztfilter.h"
#include "platform/ztfilter/lines.h"

namespace ztfilter {

namespace {

// A CR LF pair is taken as one break, so it gives one \n escape and not two; a lone CR or LF gives
// the same escape.
std::string Escape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' || c == ';' || c == ',') { out.push_back('\\'); out.push_back(c); }
        else if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') { out += "\\n"; ++i; }
        else if (c == '\n' || c == '\r') out += "\\n";
        else out.push_back(c);
    }
    return out;
}


// Division rounds toward zero, so negative minutes are shifted to get the floor: -1 gives day -1
// and minute 1439, that is 23:59 of the day before.
std::string UtcText(int64_t minutes) {
    const int64_t day = minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440;
    const int m = static_cast<int>(minutes - day * 1440);
    char s[32];
    std::snprintf(s, sizeof s, "%sT%02d%02d00Z", DayText(static_cast<int32_t>(day), "").c_str(), m / 60, m % 60);
    return s;
}

class Out {
public:
    // Appends the content line folded at 75 octets.
    void Line(std::string_view s) {
        size_t room = 75;
        while (s.size() > room) {
            // Steps back over UTF-8 continuation bytes (binary 10xxxxxx) until the next line would
            // begin on the first byte of a character.
            size_t cut = room;
            while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
            text.append(s.substr(0, cut));
            text += "\r\n ";
            s.remove_prefix(cut);
            // The space that opens a continuation line counts toward its 75 octets: 160 ASCII
            // octets are split 75, 74 and 11.
            room = 74;
        }
        text.append(s);
        text += "\r\n";
    }
    std::string text;
};

// The first line of the text becomes SUMMARY and whatever follows the first break DESCRIPTION. A
// text that ends with its first break gets no DESCRIPTION.
void PutText(Out* out, const CodePage& page, std::string_view text) {
    const std::string utf8 = page.ToUtf8(text);
    const size_t br = utf8.find_first_of("\r\n");
    out->Line("SUMMARY:" + Escape(std::string_view(utf8).substr(0, br)));
    if (br == std::string::npos) return;
    size_t rest = br + 1;
    if (utf8[br] == '\r' && rest < utf8.size() && utf8[rest] == '\n') ++rest;
    if (rest < utf8.size()) out->Line("DESCRIPTION:" + Escape(std::string_view(utf8).substr(rest)));
}

bool Untimed(const Item& item) { return item.start == 0 && item.end == 0 && item.length == 0; }

}  // namespace

std::string IcalWrite(const std::vector<Item>& appointments, const std::vector<Item>& tasks,
                      const WriteOptions& options) {
    Out out;
    out.Line("BEGIN:VCALENDAR");
    out.Line("VERSION:2.0");
    out.Line("PRODID:-//Corvane//Time Manager//EN");
    size_t n = 0;
    // The counter runs on through appointments and tasks, so no two items of one file share a UID.
    const auto head = [&](const char* kind) {
        out.Line(std::string("BEGIN:") + kind);
        out.Line("UID:" + options.uid_seed + "-" + std::to_string(++n) + "@ztime");
        out.Line("DTSTAMP:" + UtcText(options.stamp));
    };
    for (const Item& a : appointments) {
        head("VEVENT");
        // An end date before the start date, such as 0 for none, counts as the start date: date
        // 100 alone gives DTEND day 101.
        const int32_t last = a.end_date < a.date ? a.date : a.end_date;
        if (Untimed(a)) {
            out.Line("DTSTART;VALUE=DATE:" + DayText(a.date, ""));
            out.Line("DTEND;VALUE=DATE:" + DayText(last + 1, ""));
        } else {
            const int64_t s = int64_t{a.date} * 1440 + a.start;
            int64_t e = int64_t{last} * 1440 + a.end;
            // Without an end time on the same day the length decides: start 600 and length 90 end
            // at minute 690, 11:30. On a later last day, end 0 stays midnight.
            if (a.end == 0 && last == a.date) e = s + a.length;
            // An end before the start is raised to it, giving an event of no duration.
            if (e < s) e = s;
            out.Line("DTSTART:" + UtcText(options.zone->ToUtc(s)));
            out.Line("DTEND:" + UtcText(options.zone->ToUtc(e)));
        }
        PutText(&out, *options.code_page, a.text);
        if (a.alarm && !Untimed(a)) {
            // With lead 0, alarm_at 540 and start 600 the lead is 60, written as -PT60M.
            const int lead = ExportLead(a);
            out.Line("BEGIN:VALARM");
            out.Line("ACTION:DISPLAY");
            out.Line("DESCRIPTION:Reminder");
            out.Line("TRIGGER:-PT" + std::to_string(lead) + "M");
            out.Line("END:VALARM");
        }
        out.Line("END:VEVENT");
    }
    for (const Item& t : tasks) {
        head("VTODO");
        if (t.date) out.Line("DTSTART;VALUE=DATE:" + DayText(t.date, ""));
        if (t.end_date) out.Line("DUE;VALUE=DATE:" + DayText(t.end_date, ""));
        // Priorities 0, 1, 2 and 3 become 1, 3, 5 and 7; anything above 3 is written as 7.
        out.Line("PRIORITY:" + std::to_string(1 + 2 * (t.priority > 3 ? 3 : t.priority)));
        PutText(&out, *options.code_page, t.text);
        out.Line("END:VTODO");
    }
    out.Line("END:VCALENDAR");
    return out.text;
}

}  // namespace ztfilter
