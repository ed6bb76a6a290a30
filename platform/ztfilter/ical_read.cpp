// The iCalendar reader (RFC 5545). Three passes, the first two before
// anything is handed out: the file is unfolded into content lines and
// parsed into components (every fault refuses the whole file), then each
// event and to-do is checked and turned into items, repeating events
// expanded into single appointments. Times move from their own frame (UTC,
// floating, or a TZID of the file's VTIMEZONE) into the workstation's zone.
#include <algorithm>
#include <map>
#include <memory>

#include "platform/ztfilter.h"
#include "platform/ztfilter/lines.h"
#include "platform/ztfilter/posixzone.h"
#include "platform/ztfilter/rrule.h"

namespace ztfilter {

namespace {

// Counts the components open at once; a VALARM in a VEVENT in a VCALENDAR takes three.
constexpr size_t kMaxDepth = 8;

// ParseContentLine stores the name and the parameter keys in upper case, so lookups must use upper
// case too. The value stays as written, with its backslash escapes; Unescape is applied later, and
// just to text.
struct Prop {
    size_t line = 0;
    std::string name, value;
    std::vector<std::pair<std::string, std::string>> params;
    // Gives the first match. A missing parameter and an empty one both give "", and callers treat
    // them alike.
    std::string Param(std::string_view key) const {
        for (const auto& [k, v] : params)
            if (k == key) return v;
        return "";
    }
};

// line is that of the BEGIN, for faults that concern the whole component. Find gives the first
// property of a name and points into props, so the Comp must stay in place while such a pointer is
// in use.
struct Comp {
    size_t line = 0;
    std::string name;
    std::vector<Prop> props;
    std::vector<Comp> subs;
    const Prop* Find(std::string_view key) const {
        for (const Prop& p : props)
            if (p.name == key) return &p;
        return nullptr;
    }
};

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// One content line: name *(";" param) ":" value.
bool ParseContentLine(const Line& line, Prop* prop, ReadFault* fault) {
    // The first ";" or ":" ends the name, and the first ":" outside quotes starts the value;
    // colons after that belong to the value. With TZID="A:B" the parameter is A:B, without the
    // quotes.
    const std::string& s = line.text;
    size_t i = 0;
    while (i < s.size() && s[i] != ';' && s[i] != ':') ++i;
    if (i == s.size()) return Fail(fault, line.number, "a line without a colon");
    if (i == 0) return Fail(fault, line.number, "a line without a property name");
    prop->line = line.number;
    prop->name = Upper(s.substr(0, i));
    // Here s[i] is ";" or ":". Each round reads one parameter and stops on the next of these two,
    // so the loop ends at the colon before the value.
    while (s[i] == ';') {
        const size_t eq = s.find('=', i + 1);
        if (eq == std::string::npos) return Fail(fault, line.number, "a parameter without \"=\"");
        std::string key = Upper(s.substr(i + 1, eq - i - 1)), value;
        i = eq + 1;
        while (i < s.size() && s[i] != ';' && s[i] != ':') {
            if (s[i] == '"') {
                const size_t close = s.find('"', i + 1);
                if (close == std::string::npos) return Fail(fault, line.number, "an unclosed quote in a parameter");
                value.append(s, i + 1, close - i - 1);
                i = close + 1;
            } else value.push_back(s[i++]);
        }
        if (i == s.size()) return Fail(fault, line.number, "a line without a colon");
        prop->params.emplace_back(std::move(key), std::move(value));
    }
    prop->value = s.substr(i + 1);
    return true;
}

// Unfolds and parses the file into its top components.
bool ParseFile(std::string_view file, std::vector<Comp>* top, ReadFault* fault) {
    std::vector<Line> lines;
    const std::vector<std::string_view> physical = SplitLines(file);
    for (size_t n = 0; n < physical.size(); ++n) {
        const std::string_view p = physical[n];
        // Unfolding drops just the one leading blank or tab, so "SUMM" followed by " ARY:x"
        // becomes SUMMARY:x. The joined line keeps the number of its first physical line for
        // faults.
        if (!p.empty() && (p[0] == ' ' || p[0] == '\t')) {
            if (lines.empty()) return Fail(fault, n + 1, "a continuation with nothing before it");
            lines.back().text.append(p.substr(1));
        } else if (!p.empty()) lines.push_back(Line{n + 1, std::string(p)});
        // Tested after each piece, so a long run of continuations is stopped while it grows.
        if (!lines.empty() && lines.back().text.size() > kMaxLineBytes)
            return Fail(fault, lines.back().number, "a line over 1 MiB");
    }
    // The open components, innermost last. At its END a component moves into its parent, or into
    // top when none is open, so the finished tree owns everything by value.
    std::vector<Comp> stack;
    for (const Line& line : lines) {
        // Checked after unfolding, because a fold may fall between the bytes of one character and
        // leave both pieces invalid by themselves.
        if (!ValidUtf8(line.text)) return Fail(fault, line.number, "bad UTF-8");
        Prop prop;
        if (!ParseContentLine(line, &prop, fault)) return false;
        if (prop.name == "BEGIN") {
            if (stack.size() >= kMaxDepth) return Fail(fault, line.number, "components nested too deep");
            stack.push_back(Comp{line.number, Upper(prop.value), {}, {}});
        } else if (prop.name == "END") {
            const std::string name = Upper(prop.value);
            // Two faults look alike here. If the name is open further out, the innermost component
            // lacks its END, as when END:VCALENDAR comes inside a VEVENT; if it is open nowhere,
            // this END is the stray one.
            if (stack.empty() || stack.back().name != name) {
                const bool open = std::any_of(stack.begin(), stack.end(), [&](const Comp& c) { return c.name == name; });
                if (open) return Fail(fault, stack.back().line, "BEGIN:" + stack.back().name + " without its END");
                return Fail(fault, line.number, "END:" + prop.value + " without its BEGIN");
            }
            Comp done = std::move(stack.back());
            stack.pop_back();
            (stack.empty() ? *top : stack.back().subs).push_back(std::move(done));
        } else {
            if (stack.empty()) return Fail(fault, line.number, "a property outside BEGIN:VCALENDAR");
            stack.back().props.push_back(std::move(prop));
        }
    }
    if (!stack.empty()) return Fail(fault, stack.back().line, "BEGIN:" + stack.back().name + " without its END");
    if (top->empty()) return Fail(fault, 0, "no BEGIN:VCALENDAR");
    for (const Comp& c : *top)
        if (c.name != "VCALENDAR") return Fail(fault, c.line, "a " + c.name + " outside VCALENDAR");
    return true;
}

// Takes each backslash with the character after it, from left to right, so an escaped backslash
// followed by n stays a backslash and an n, not a line break. A lone backslash at the end is kept.
std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        const char c = s[++i];
        if (c == 'n' || c == 'N') out += "\r\n";
        else out.push_back(c);
    }
    return out;
}


// A zone of a VTIMEZONE: its observances, each with an onset in local
// wall time and a yearly rule or none.
class FileZone : public Zone {
public:
    // The offsets are minutes to add to UTC, from before the onset and to after it. A wall time of
    // the onset therefore becomes UTC by taking away from. A negative ordinal counts from the end
    // of the month, -1 being the last such weekday; 0 is refused by ReadZone.
    struct Observance {
        int64_t onset = 0;  // wall minutes, in the offset before
        int from = 0, to = 0;
        bool yearly = false;
        int month = 0, ordinal = 0, weekday = 0;  // the yearly rule: nth weekday of month
        int until_year = 9999;
    };
    std::vector<Observance> observances;

    // Works in two passes. The first finds the earliest onset and takes the offset before it as
    // the answer for times older than all changes. The second looks for the latest onset not after
    // utc and takes the offset it leads to.
    int OffsetAtUtc(int64_t utc) const override {
        int y, m, d;
        SplitDay(static_cast<int32_t>(utc / 1440), &y, &m, &d);
        int64_t best = INT64_MIN;
        int offset = observances.empty() ? 0 : observances.front().from;
        int64_t earliest = INT64_MAX;
        for (const Observance& o : observances) {
            if (o.onset - o.from < earliest) {
                earliest = o.onset - o.from;
                offset = o.from;
            }
        }
        for (const Observance& o : observances) {
            const auto consider = [&](int64_t wall) {
                const int64_t at = wall - o.from;
                // The onset must have passed, be later than the best so far, and not lie before
                // the observance's own start, since a yearly rule could otherwise reach back
                // before it.
                if (at <= utc && at > best && wall >= o.onset) {
                    best = at;
                    offset = o.to;
                }
            };
            // For a rule, the onsets of this year and the last are tried. Early in January those
            // of this year may still be ahead, and the change in force is then one from last year.
            if (!o.yearly) consider(o.onset);
            else
                for (int year = y - 1; year <= y && year <= o.until_year; ++year) consider(Onset(o, year));
        }
        return offset;
    }

private:
    // For the second Sunday of March 2024, March 1 is a Friday: 2 days on is Sunday the 3rd, 7
    // more the 10th. For the last Sunday of October 2024, the 31st is a Thursday, and 4 days back
    // gives the 27th.
    static int64_t Onset(const Observance& o, int year) {
        // The second remainder keeps the minute from 0 to 1439 even for an onset before day 0.
        const int minute = static_cast<int>(((o.onset % 1440) + 1440) % 1440);
        int32_t day;
        if (o.ordinal > 0) {
            const int32_t first = DayOf(year, o.month, 1);
            day = first + (o.weekday - Weekday(first) + 7) % 7 + 7 * (o.ordinal - 1);
        } else {
            const int32_t last = DayOf(year, o.month + 1, 1) - 1;
            day = last - (Weekday(last) - o.weekday + 7) % 7 - 7 * (-o.ordinal - 1);
        }
        return int64_t{day} * 1440 + minute;
    }
};

// A time value in its own frame.
struct When {
    int64_t wall = 0;  // minutes since day 0 (date-only: the day's midnight)
    bool date_only = false;
    bool utc = false;
    // Not owned: it points to a zone held by the Reader's zones_ or named_.
    const Zone* zone = nullptr;  // null: floating or UTC
    int32_t Day() const { return static_cast<int32_t>(wall / 1440); }
};

// Run sorts the components into lists of pointers, then ReadEvent and ReadTodo turn them into
// items. The pointers lead into the tree given to Run, which must outlive them unchanged. Items go
// to out_ before later components are checked, so the caller must discard the result on a fault.
class Reader {
public:
    Reader(const ReadOptions& options, ReadResult* out, ReadFault* fault)
        : options_(options), out_(out), fault_(fault) {}

    bool Run(const std::vector<Comp>& top) {
        // Zones are read first, in a loop of their own, because an event may stand before the
        // VTIMEZONE it names.
        for (const Comp& cal : top)
            for (const Comp& c : cal.subs)
                if (c.name == "VTIMEZONE" && !ReadZone(c)) return false;
        for (const Comp& cal : top)
            for (const Comp& c : cal.subs) {
                if (c.name == "VEVENT") {
                    // ReadEvent uses DTSTART without testing for it and relies on this check,
                    // which covers overrides as well.
                    if (!c.Find("DTSTART")) return Fail(fault_, c.line, "a VEVENT without DTSTART");
                    const Prop* rid = c.Find("RECURRENCE-ID");
                    const Prop* uid = c.Find("UID");
                    // An override is held back under its UID until its event is read. Without a
                    // UID it cannot be matched and is treated as an event of its own.
                    if (rid && uid) overrides_[uid->value].push_back(&c);
                    else events_.push_back(&c);
                } else if (c.name == "VTODO") todos_.push_back(&c);
                else if (c.name != "VTIMEZONE") out_->report.Leave(c.name);
            }
        // Overrides whose event is not in the file stand alone.
        for (auto& [uid, list] : overrides_) {
            // ReadEvent reaches overrides through their event alone, so without this step one with
            // no such event would be lost unnoticed.
            const bool master = std::any_of(events_.begin(), events_.end(), [&](const Comp* e) {
                const Prop* u = e->Find("UID");
                return u && u->value == uid;
            });
            if (!master)
                for (const Comp* c : list) events_.push_back(c);
        }
        for (const Comp* c : events_)
            if (!ReadEvent(*c)) return false;
        for (const Comp* c : todos_)
            if (!ReadTodo(*c)) return false;
        return true;
    }

private:
    bool ReadZone(const Comp& c) {
        const Prop* id = c.Find("TZID");
        if (!id) return Fail(fault_, c.line, "a VTIMEZONE without TZID");
        auto zone = std::make_unique<FileZone>();
        for (const Comp& sub : c.subs) {
            if (sub.name != "STANDARD" && sub.name != "DAYLIGHT") continue;
            FileZone::Observance o;
            const Prop* start = sub.Find("DTSTART");
            const Prop* from = sub.Find("TZOFFSETFROM");
            const Prop* to = sub.Find("TZOFFSETTO");
            if (!start || !from || !to) return Fail(fault_, sub.line, "a zone observance without its times");
            When w;
            // The onset is read without a zone, as it is wall time in the offset before the
            // change.
            if (!ParseTime(*start, &w, false)) return false;
            o.onset = w.wall;
            if (!ParseOffset(*from, &o.from) || !ParseOffset(*to, &o.to)) return false;
            if (const Prop* rule = sub.Find("RRULE")) {
                RepeatRule r;
                std::string reason;
                if (!ParseRepeatRule(rule->value, &r, &reason)) return Fail(fault_, rule->line, reason);
                if (r.freq != RepeatRule::kYearly || r.by_month.size() != 1 || r.by_day.size() != 1)
                    return Fail(fault_, rule->line, "a zone rule other than a yearly weekday of a month");
                o.yearly = true;
                o.month = r.by_month[0];
                o.weekday = r.by_day[0].day;
                o.ordinal = r.by_day[0].ordinal;
                if (!r.by_monthday.empty()) {  // e.g. BYMONTHDAY=8..14 with BYDAY=SU: the second Sunday
                    // Days 1 to 7 hold the first of a weekday, 8 to 14 the second: (8 - 1) / 7 + 1
                    // = 2. The first listed day decides. This must precede the test for 0, since
                    // BYDAY=SU may come without a place.
                    o.ordinal = (r.by_monthday[0] - 1) / 7 + 1;
                }
                if (o.ordinal == 0) return Fail(fault_, rule->line, "a zone rule without the weekday's place");
                if (!r.until.empty()) {
                    int y;
                    if (!Digits(r.until, 0, 4, &y)) return Fail(fault_, rule->line, "a bad date in UNTIL");
                    o.until_year = y;
                }
            }
            zone->observances.push_back(o);
        }
        if (zone->observances.empty()) return Fail(fault_, c.line, "a VTIMEZONE without STANDARD or DAYLIGHT");
        // A later VTIMEZONE with the same TZID replaces the earlier one. No When points to the old
        // zone yet, because the times of events are read afterwards.
        zones_[id->value] = std::move(zone);
        return true;
    }

    bool ParseOffset(const Prop& p, int* out) {
        // Takes a sign with four or six digits. The sign covers hours and minutes together: -0330
        // gives -(3 * 60 + 30) = -210. Seconds must be digits but are not used.
        const std::string& v = p.value;
        int h, m, s = 0;
        if ((v.size() != 5 && v.size() != 7) || (v[0] != '+' && v[0] != '-') || !Digits(v, 1, 2, &h) ||
            !Digits(v, 3, 2, &m) || (v.size() == 7 && !Digits(v, 5, 2, &s)) || m > 59)
            return Fail(fault_, p.line, "a bad zone offset");
        *out = (v[0] == '-' ? -1 : 1) * (h * 60 + m);
        return true;
    }

    // DATE or DATE-TIME text in the property's frame.
    bool ParseValue(const Prop& p, std::string_view v, When* w, bool zoned) {
        int y, mo, d, h = 0, mi = 0, s = 0;
        // Eight characters make a date even without VALUE=DATE; with VALUE=DATE any other length
        // is refused below.
        const bool dateOnly = v.size() == 8 || Upper(p.Param("VALUE")) == "DATE";
        // The order matters: y, mo and d have no value until their digits are read, and && stops
        // at the first failure. The last test compares the day with the length of its month.
        bool ok = Digits(v, 0, 4, &y) && Digits(v, 4, 2, &mo) && Digits(v, 6, 2, &d) && y >= 1 && mo >= 1 &&
                  mo <= 12 && d >= 1 && d <= DayOf(y, mo + 1, 1) - DayOf(y, mo, 1);
        if (ok && dateOnly) ok = v.size() == 8;
        else if (ok) {
            ok = (v.size() == 15 || (v.size() == 16 && v[15] == 'Z')) && v[8] == 'T' && Digits(v, 9, 2, &h) &&
                 Digits(v, 11, 2, &mi) && Digits(v, 13, 2, &s) && h < 24 && mi < 60 && s < 61;
        }
        if (!ok) return Fail(fault_, p.line, "a bad date in " + p.name);
        if (s) out_->report.Leave("seconds");
        *w = When{};
        w->date_only = dateOnly;
        w->wall = int64_t{DayOf(y, mo, d)} * 1440 + h * 60 + mi;
        // A length of 16 has passed the test for a closing Z, so it means UTC.
        w->utc = !dateOnly && v.size() == 16;
        const std::string tzid = p.Param("TZID");
        // A TZID counts for a local time alone, not for a date or a UTC time. The file's own zones
        // come before the named ones, and an unknown name is a fault instead of a guess at the
        // offset.
        if (zoned && !dateOnly && !w->utc && !tzid.empty()) {
            auto it = zones_.find(tzid);
            if (it != zones_.end()) w->zone = it->second.get();
            else if ((w->zone = NamedZone(tzid)) == nullptr) return Fail(fault_, p.line, "unknown TZID " + tzid);
        }
        return true;
    }

    bool ParseTime(const Prop& p, When* w, bool zoned = true) { return ParseValue(p, p.value, w, zoned); }

    // Minutes since day 0 of the workstation's wall clock.
    int64_t Local(const When& w) const {
        // A date is not moved between zones, or an all-day item could land on the neighbouring
        // day. A floating time, the last case, is taken as the workstation's own; a zoned one goes
        // through UTC.
        if (w.date_only) return w.wall;
        if (w.utc) return options_.zone->ToLocal(w.wall);
        if (w.zone) return options_.zone->ToLocal(w.zone->ToUtc(w.wall));
        return w.wall;
    }
    // A moment to compare occurrences by.
    static int64_t Moment(const When& w) {
        // Gives wall minutes for dates and floating times and UTC minutes for the others, so two
        // values compare properly when both are of the same kind.
        if (w.date_only || (!w.utc && !w.zone)) return w.wall;
        return w.zone ? w.zone->ToUtc(w.wall) : w.wall;
    }

    // Adds up the parts in minutes and applies the sign last: -PT15M gives -15 and P1DT2H gives
    // 1440 + 120 = 1560. PT90S gives 1, and the lost seconds are noted.
    bool ParseDuration(const Prop& p, int64_t* minutes) {
        const std::string& v = p.value;
        size_t i = 0;
        int sign = 1;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) sign = v[i++] == '-' ? -1 : 1;
        if (i >= v.size() || v[i++] != 'P') return Fail(fault_, p.line, "a bad duration in " + p.name);
        int64_t total = 0, seconds = 0;
        bool time = false, any = false;
        while (i < v.size()) {
            if (v[i] == 'T') { time = true; ++i; continue; }
            int64_t n = 0;
            size_t digits = 0;
            // Nine digits at most keep n far from overflowing when multiplied. A tenth would be
            // taken for the unit and refused.
            while (i < v.size() && v[i] >= '0' && v[i] <= '9' && digits < 9) { n = n * 10 + (v[i++] - '0'); ++digits; }
            if (!digits || i >= v.size()) return Fail(fault_, p.line, "a bad duration in " + p.name);
            const char unit = v[i++];
            // The T decides which units may follow: M counts as minutes after it and is refused
            // before it.
            if (unit == 'W' && !time) total += n * 7 * 1440;
            else if (unit == 'D' && !time) total += n * 1440;
            else if (unit == 'H' && time) total += n * 60;
            else if (unit == 'M' && time) total += n;
            else if (unit == 'S' && time) seconds += n;
            else return Fail(fault_, p.line, "a bad duration in " + p.name);
            any = true;
        }
        if (!any) return Fail(fault_, p.line, "a bad duration in " + p.name);
        if (seconds % 60) out_->report.Leave("seconds");
        *minutes = sign * (total + seconds / 60);
        return true;
    }

    // The summary comes first and so forms the first line, as the subject does in the CSV reader.
    // Empty parts add no line break.
    std::string Text(const Comp& c) {
        std::string text;
        for (const char* key : {"SUMMARY", "DESCRIPTION", "LOCATION"})
            if (const Prop* p = c.Find(key)) {
                std::string part = Unescape(p->value);
                if (part.empty()) continue;
                if (!text.empty()) text += "\r\n";
                text += part;
            }
        std::string ansi = options_.code_page->FromUtf8(text, &out_->report.replaced);
        if (ansi.size() > FilterRecord::kTextMax) {
            ansi.resize(FilterRecord::kTextMax);
            ++out_->report.cut;
        }
        return ansi;
    }

    // Puts into the report what the items do not carry. The caller names the properties it handles
    // itself; the list below holds those passed over for events and tasks alike, among them the
    // three that Text uses.
    void NoteLeftOver(const Comp& c, std::initializer_list<const char*> carried) {
        static const char* const kBookkeeping[] = {"UID", "DTSTAMP", "SEQUENCE", "CREATED", "LAST-MODIFIED",
                                                  "SUMMARY", "DESCRIPTION", "LOCATION", "TRANSP", "CLASS"};
        for (const Prop& p : c.props) {
            const auto same = [&](const char* k) { return p.name == k; };
            if (std::none_of(std::begin(kBookkeeping), std::end(kBookkeeping), same) &&
                std::none_of(carried.begin(), carried.end(), same))
                out_->report.Leave(p.name);
        }
        // The first VALARM goes unmentioned, as it is the one ReadAlarm takes; a second or later
        // one is noted.
        int alarms = 0;
        for (const Comp& sub : c.subs)
            if (sub.name != "VALARM" || ++alarms > 1) out_->report.Leave(sub.name);
    }

    // Alarm of an item starting (local) at start and ending at end.
    bool ReadAlarm(const Comp& c, int64_t start, int64_t end, Item* item) {
        const Comp* alarm = nullptr;
        for (const Comp& sub : c.subs)
            if (sub.name == "VALARM") { alarm = &sub; break; }
        if (!alarm) return true;
        const Prop* trigger = alarm->Find("TRIGGER");
        if (!trigger) return Fail(fault_, alarm->line, "a VALARM without TRIGGER");
        int64_t at;
        if (Upper(trigger->Param("VALUE")) == "DATE-TIME") {
            When w;
            if (!ParseTime(*trigger, &w)) return false;
            at = Local(w);
        } else {
            int64_t offset;
            if (!ParseDuration(*trigger, &offset)) return false;
            // With a start of 14:30, -PT15M gives 14:15 and a lead of 15. The lead is counted from
            // the start even when the trigger is related to the end.
            at = (Upper(trigger->Param("RELATED")) == "END" ? end : start) + offset;
        }
        item->alarm = true;
        // Start, end and length all 0 mark an item without a time, by the same test CsvWrite uses,
        // and such an item gets no alarm. The trigger has been parsed by now, so a bad one is
        // still a fault.
        if (item->start == 0 && item->end == 0 && item->length == 0) {
            out_->report.Leave("VALARM of an item without time");
            item->alarm = false;
            return true;
        }
        const int64_t lead = start - at;
        // An alarm after the start or more than 32767 minutes before it stays on but goes off at
        // the start, and is noted.
        if (lead < 0 || lead > 32767) {
            out_->report.Leave("TRIGGER");
            item->lead = 0;
        } else item->lead = static_cast<uint16_t>(lead);
        return true;
    }

    // The item of one occurrence from local start to local end.
    Item Timed(int64_t s, int64_t e, const std::string& text) {
        Item item;
        item.text = text;
        item.date = static_cast<int32_t>(s / 1440);
        item.start = static_cast<int16_t>(s % 1440);
        int64_t last = e;
        // 22:00 to midnight becomes 1320 to 1439 with length 119 on one day. An item of no length
        // at midnight is left alone, since the minute before would precede its start.
        if (e > s && e % 1440 == 0) last = e - 1;  // ending at midnight: the day before, 23:59
        item.end_date = static_cast<int32_t>(last / 1440);
        item.end = static_cast<int16_t>(last % 1440);
        item.length = item.end_date == item.date ? static_cast<int16_t>(item.end - item.start) : 0;
        return item;
    }

    // Collects the starts of all occurrences first: the rule's days, RDATE added, EXDATE and moved
    // instances taken out. It then makes one item for each. An event without a rule passes through
    // the same steps with a single start.
    bool ReadEvent(const Comp& c) {
        ++out_->report.read;
        When start, end;
        const Prop* dtstart = c.Find("DTSTART");
        if (!ParseTime(*dtstart, &start)) return false;
        int64_t span;  // wall minutes (date-only: whole days)
        if (const Prop* dtend = c.Find("DTEND")) {
            if (!ParseTime(*dtend, &end)) return false;
            if (end.date_only != start.date_only) return Fail(fault_, dtend->line, "DTEND of another kind than DTSTART");
            // Timed events compare real moments, so a start and an end in different zones give the
            // minutes truly elapsed.
            span = start.date_only ? end.wall - start.wall : Moment(end) - Moment(start);
            if (span < 0) return Fail(fault_, dtend->line, "an end before its start");
        } else if (const Prop* dur = c.Find("DURATION")) {
            if (!ParseDuration(*dur, &span)) return false;
            if (span < 0) return Fail(fault_, dur->line, "an end before its start");
        } else span = start.date_only ? 1440 : 0;
        if (start.date_only && span == 0) span = 1440;

        std::vector<When> starts{start};
        const Prop* rrule = c.Find("RRULE");
        if (rrule && !c.Find("RECURRENCE-ID")) {
            RepeatRule rule;
            std::string reason;
            if (!ParseRepeatRule(rrule->value, &rule, &reason)) return Fail(fault_, rrule->line, reason);
            for (const std::string& d : rule.dropped) out_->report.Leave("RRULE " + d);
            if (rule.freq == RepeatRule::kFiner) out_->report.Leave("RRULE FREQ finer than a day");
            int64_t until = -1;
            if (!rule.until.empty()) {
                When u;
                // A copy named UNTIL, so that a fault names the right part, and without
                // parameters, so that none of the RRULE's own is applied to the date.
                Prop p = *rrule;
                p.name = "UNTIL";
                p.params.clear();
                if (!ParseValue(p, rule.until, &u, false)) return false;
                // A date includes its whole day, up to 23:59. A UTC limit is brought into the
                // start's zone, because the rule is expanded in that wall time.
                if (u.date_only) until = u.wall + 1439;
                else if (u.utc && start.zone) until = start.zone->ToLocal(u.wall);
                else until = u.wall;  // UTC with a UTC start, or floating
            }
            const int32_t last = options_.expand_to ? options_.expand_to : start.Day() + 366;
            bool more = false;
            // The inner minimum keeps the subtraction of unsigned numbers from wrapping once the
            // file's total has reached its limit; room is then 0.
            const size_t room = std::min(kMaxOccurrencesPerEvent, kMaxOccurrencesPerFile - std::min(kMaxOccurrencesPerFile, occurrences_));
            const std::vector<int32_t> days =
                ExpandRepeatRule(rule, start.Day(), static_cast<int>(start.wall % 1440), until, last, room, &more);
            if (more) out_->report.Leave("occurrences past the limit");
            occurrences_ += days.size();
            starts.clear();
            for (const int32_t d : days) {
                When w = start;
                // Each day gets the start's time of day in the event's own frame, so a meeting at
                // 9:00 stays at 9:00 there when the clocks change.
                w.wall = int64_t{d} * 1440 + start.wall % 1440;
                starts.push_back(w);
            }
        }
        if (rrule) {
            for (const Prop& p : c.props) {
                if (p.name != "RDATE" && p.name != "EXDATE") continue;
                std::string_view list = p.value;
                while (!list.empty()) {
                    const size_t comma = list.find(',');
                    When w;
                    if (!ParseValue(p, list.substr(0, comma), &w, true)) return false;
                    if (p.name == "EXDATE")
                        starts.erase(std::remove_if(starts.begin(), starts.end(), [&](const When& s) {
                                         // A date takes out every occurrence on that day, a time
                                         // just those at exactly that moment. Moved instances are
                                         // matched the same way below.
                                         return w.date_only ? s.Day() == w.Day() : Moment(s) == Moment(w);
                                     }), starts.end());
                    else starts.push_back(w);
                    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
                }
            }
        } else if (c.Find("RDATE") || c.Find("EXDATE")) out_->report.Leave("RDATE or EXDATE without RRULE");
        // Moved instances: the override's own event takes the place of the
        // occurrence it names.
        const Prop* uid = c.Find("UID");
        std::vector<const Comp*> moved;
        // An override carries a RECURRENCE-ID and so gets no list of its own. This keeps the call
        // of ReadEvent at the end from going deeper than one level.
        if (uid && !c.Find("RECURRENCE-ID")) {
            auto it = overrides_.find(uid->value);
            if (it != overrides_.end()) moved = it->second;
        }
        for (const Comp* o : moved) {
            When rid;
            if (!ParseTime(*o->Find("RECURRENCE-ID"), &rid)) return false;
            starts.erase(std::remove_if(starts.begin(), starts.end(), [&](const When& s) {
                             return rid.date_only ? s.Day() == rid.Day() : Moment(s) == Moment(rid);
                         }), starts.end());
        }
        if (starts.size() > 1) out_->report.expanded += starts.size();
        // Done once ahead of the loop, so that replaced characters, cuts and leftover properties
        // are counted once for the event and not for each occurrence.
        const std::string text = Text(c);
        NoteLeftOver(c, {"DTSTART", "DTEND", "DURATION", "RRULE", "RDATE", "EXDATE", "RECURRENCE-ID"});
        // RDATE entries were added at the end, so the order has to be restored.
        std::sort(starts.begin(), starts.end(), [](const When& a, const When& b) { return Moment(a) < Moment(b); });
        for (const When& s : starts) {
            Item item;
            if (s.date_only) {
                item.text = text;
                item.date = s.Day();
                // The end of a date span is the day after the last one: 2880 minutes from day 10
                // end on day 11. A span with a part of a day, say 1500 minutes, ends on the day it
                // reaches, also 11.
                item.end_date = static_cast<int32_t>(s.Day() + span / 1440 - (span % 1440 ? 0 : 1));
                if (item.end_date < item.date) item.end_date = item.date;
            } else {
                When e = s;
                const int64_t ls = Local(s);
                int64_t le;
                if (s.utc || s.zone) {
                    // The span is added in UTC, so the elapsed time stays the same over a clock
                    // change, though the local end may shift. A floating time has no zone and is
                    // added on the wall clock.
                    le = options_.zone->ToLocal(Moment(s) + span);
                } else {
                    e.wall = s.wall + span;
                    le = Local(e);
                }
                item = Timed(ls, le, text);
                if (!ReadAlarm(c, ls, le, &item)) return false;
            }
            out_->appointments.push_back(std::move(item));
        }
        for (const Comp* o : moved)  // an event of its own, without a rule
            if (!ReadEvent(*o)) return false;
        return true;
    }

    bool ReadTodo(const Comp& c) {
        ++out_->report.read;
        Item item;
        When w;
        if (const Prop* p = c.Find("DTSTART")) {
            if (!ParseTime(*p, &w)) return false;
            // A task keeps just the day, taken after conversion: a UTC time late in the evening
            // may fall on the next day here.
            item.date = static_cast<int32_t>(Local(w) / 1440);
        }
        if (const Prop* p = c.Find("DUE")) {
            if (!ParseTime(*p, &w)) return false;
            item.end_date = static_cast<int32_t>(Local(w) / 1440);
            if (item.date && item.end_date < item.date) return Fail(fault_, p->line, "an end before its start");
        }
        // One date serves for both. With neither given, both stay 0 and the task is kept without a
        // date, unlike a CSV row, which is refused.
        if (!item.date) item.date = item.end_date;
        if (!item.end_date) item.end_date = item.date;
        item.priority = 3;
        if (const Prop* p = c.Find("PRIORITY")) {
            int v = 0;
            if (p->value.size() != 1 || !Digits(p->value, 0, 1, &v)) return Fail(fault_, p->line, "a bad PRIORITY");
            // 1 and 2 become 0, 3 and 4 become 1, 5 and 6 become 2, and 7 to 9 become 3; for 9, (9
            // - 1) / 2 = 4 is capped. 0 counts as the lowest, like a missing PRIORITY.
            item.priority = v == 0 ? 3 : static_cast<uint16_t>((v - 1) / 2 > 3 ? 3 : (v - 1) / 2);
        }
        item.text = Text(c);
        NoteLeftOver(c, {"DTSTART", "DUE", "PRIORITY"});
        for (const Comp& sub : c.subs)
            if (sub.name == "VALARM") out_->report.Leave("VALARM of a task");
        out_->tasks.push_back(std::move(item));
        return true;
    }

    // A zone the file names without describing it: one of the system's
    // names, or an IANA name.
    const Zone* NamedZone(const std::string& tzid) {
        // Each name is looked up once and kept in named_, which owns the zone. The system's rule
        // is tried first, and the IANA name serves if there is none or it does not parse. Null
        // makes ParseValue refuse the file.
        auto it = named_.find(tzid);
        if (it != named_.end()) return it->second.get();
        auto zone = std::make_unique<PosixZone>();
        std::string rule;
        const bool system = options_.system_zone && options_.system_zone(tzid, &rule) && zone->Parse(rule);
        if (!system && !IanaZone(tzid, zone.get())) return nullptr;
        return (named_[tzid] = std::move(zone)).get();
    }

    const ReadOptions& options_;
    ReadResult* out_;
    ReadFault* fault_;
    std::map<std::string, std::unique_ptr<FileZone>> zones_;
    std::map<std::string, std::unique_ptr<PosixZone>> named_;
    // Keyed by UID, in file order within each; every component in it has a RECURRENCE-ID, which
    // ReadEvent counts on.
    std::map<std::string, std::vector<const Comp*>> overrides_;
    std::vector<const Comp*> events_, todos_;
    // Total of expanded days over the whole file, held against kMaxOccurrencesPerFile.
    size_t occurrences_ = 0;
};

}  // namespace

bool IcalRead(std::string_view file, const ReadOptions& options, ReadResult* out, ReadFault* fault) {
    *out = ReadResult{};
    *fault = ReadFault{};
    if (file.size() > kMaxFileBytes) return Fail(fault, 0, "a file over 64 MiB");
    // Declared before the reader, so the tree outlives the pointers the reader keeps into it.
    std::vector<Comp> top;
    ReadResult result;
    if (!ParseFile(DropBom(file), &top, fault)) return false;
    Reader reader(options, &result, fault);
    if (!reader.Run(top)) return false;
    // Events and to-dos go to separate lists, so both are added, whereas the CSV reader puts each
    // row into both and counts one.
    result.report.delivered = result.appointments.size() + result.tasks.size();
    *out = std::move(result);
    return true;
}

}  // namespace ztfilter
