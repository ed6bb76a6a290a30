/*
 * Fills a new appointment store from fixed tables whose dates are offsets from the Monday of
 * today's week. WriteSampleCalendar checks its arguments, refuses if a calendar file is already
 * there, creates the store and lends the handle to a Writer, whose Run walks the tables in turn
 * and stops at the first failure. Appointments, notes and tasks are built as record images in
 * memory, then written with their texts and index entries between BEGIN_APPCHANGE and
 * END_APPCHANGE. A failed run is undone by closing the store and removing its files.
 */
#include "tools/mksample/calendar.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/bytecodec.h"
#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "timemgr/items/records.h"

namespace mksample {

namespace {

using namespace cvnappdb;
using Image = std::array<uint8_t, AppRecord::kSize>;

// The tables name a role, not a login, because the logins are known only at run time; Writer::Name
// turns the role into the name from the options.
enum Who { kUser, kColleague };

struct Plain {
    int day;  // from the Monday of the week
    // Minutes from midnight: 540 is 9:00 and 600 is 10:00.
    int16_t start, end;
    const char* text;
    uint16_t type;
    uint16_t flags;  // besides confirmed or tentative
    Who who, set_by;
    // Goes into AlarmLead as it stands; it is nonzero only in the row that carries kFlagAlarm.
    int16_t lead;
};
// Offsets run past the week where needed: day 7 is the Monday after it.
const Plain kPlain[] = {
    {0, 540, 600, "Sales meeting with Northwind Traders", 1, kFlagAlarm, kUser, kUser, 15},
    {0, 840, 870, "Call Harriet Dunn about the spring order", 2, 0, kUser, kColleague, 0},
    {1, 660, 750, "Visit Fabrikam, Leeds", 3, 0, kUser, kUser, 0},
    {2, 750, 810, "Lunch with Tom Kerr", 8, kFlagTentative, kUser, kUser, 0},
    {3, 960, 1020, "Quarterly figures", 9, kFlagComplete, kUser, kUser, 0},
    {4, 600, 630, "Dentist", 7, 0, kUser, kUser, 0},
    {7, 570, 660, "Interview: new assistant", 12, 0, kUser, kUser, 0},
    {1, 540, 570, "Order stationery", 0, 0, kColleague, kColleague, 0},
    {3, 600, 720, "Training: the new accounts system", 6, 0, kColleague, kColleague, 0},
};

struct Group {
    int day;
    int16_t start, end;
    const char* text;
    uint16_t type;
};
const Group kGroups[] = {
    {2, 900, 960, "Team meeting", 1},
    {11, 780, 840, "Office lunch", 8},
};

// A marker, not an offset. It must stay clear of the real offsets in kRepeating, which may be
// negative.
constexpr int kFirstOfMonth = -1000;  // the first day of today's month

struct Repeating {
    // A negative day starts the rule in the past: -28 is the Monday four weeks before this one.
    int day;
    int16_t start, end;
    const char* text;
    uint16_t type;
    Who who;
    uint16_t rule, end_kind, count, unit;
    // Words a row leaves out are zero, so {1} means 1 followed by zeros.
    uint16_t w[AppRecord::kRuleWords];
};
const Repeating kRepeating[] = {
    {-28, 510, 540, "Weekly planning", 10, kUser, 1, 2, 0, 0, {6, 0}},             // every Monday
    {kFirstOfMonth, 960, 1020, "Month-end report", 9, kColleague, 2, 2, 0, 0, {1, 0, 5, 1}},  // last working day
    {-7, 480, 495, "Check the post", 0, kUser, 0, 0, 3, 3, {1}},                   // working days, 3 months
};

struct Notes {
    int day;  // -1: today
    Who who;
    const char* text;
};
const Notes kNotes[] = {
    {-1, kUser, "Remember: the auditors arrive on Thursday."},
    {0, kColleague, "Back from leave; catch up on the orders."},
};

struct Task {
    int due, commence;  // from the Monday; commence -100 none
    uint16_t priority;
    uint16_t flags;
    const char* text;
    Who who;
    bool group;
};
// Zero cannot stand for "none" here, since commence 0 is the Monday itself, as in the hotel task.
constexpr int kNone = -100;
const Task kTasks[] = {
    {1, kNone, 0, 0, "Send the price list to Northwind", kUser, false},
    {4, 0, 1, 0, "Book the hotel for the trade fair", kUser, false},
    {9, kNone, 2, kFlagComplete, "Renew the van insurance", kUser, false},
    {2, kNone, 3, 0, "Order toner for the printer", kColleague, false},
    {11, kNone, 1, 0, "Update the customer list", kColleague, false},
    {14, 7, 2, 0, "Plan the summer party", kUser, true},
};

struct Type {
    int index;
    const char* name;
    uint32_t colour;
    uint16_t switches;  // icon in the high byte
};
// The index is the number that the type column of the appointment tables refers to. Types used
// there but not listed here, such as 8 or 12, keep what the new store gives them.
const Type kTypes[] = {
    {1, "Meeting", 0x008000, 0x010F},
    {2, "Telephone call", 0x0080FF, 0x020F},
    {3, "Customer visit", 0x800080, 0x030F},
    {9, "Reports", 0x000080, 0x0A0F},
};

// Borrows both the store handle and the options: the caller closes the handle, and the options
// must outlive the Writer.
class Writer {
public:
    Writer(HAPPDB cal, const CalendarOptions& o) : cal_(cal), o_(o) {
        // Every offset in the tables counts from this day, so DAYOFWEEK has to give 0 for a
        // Monday. With today 1002, a Wednesday, the result is then 1000.
        monday_ = static_cast<uint32_t>(o.today - DAYOFWEEK(o.today));
    }

    // Stops at the first item that fails and leaves the earlier ones in the store; the caller
    // removes the files.
    bool Run() {
        for (const Type& t : kTypes)
            if (!SetType(t)) return false;
        for (const Plain& p : kPlain)
            if (!AddPlain(p)) return false;
        for (const Group& g : kGroups)
            if (!AddGroup(g)) return false;
        for (const Repeating& r : kRepeating)
            if (!AddRepeating(r)) return false;
        for (const Notes& n : kNotes)
            if (!AddNotes(n)) return false;
        for (const Task& t : kTasks)
            if (!AddTask(t)) return false;
        return true;
    }

private:
    const std::string& Name(Who w) const { return w == kUser ? o_.user : o_.colleague; }
    // A negative offset wraps as unsigned, and the addition wraps it back: with Monday 1000,
    // Day(-28) is 972.
    uint32_t Day(int d) const { return monday_ + static_cast<uint32_t>(d); }

    Image App(uint32_t date, int16_t start, int16_t end, uint16_t flags, const std::string& owner,
              const std::string& set_by) {
        Image r = timemgr::AppNewRecord(date, start, end, flags, owner, set_by);
        // The id is set once on the finished image, so copies made later, as in AddGroup, start
        // from the same bytes.
        timemgr::AppNewId(r.data());
        return r;
    }

    // The member list of a group item, user first and colleague second. The buffer starts zeroed,
    // and the names fit because WriteSampleCalendar has refused longer ones.
    std::vector<uint8_t> Both() const {
        std::vector<uint8_t> l(AppUserList::SizeFor(2), 0);
        codec::put<AppUserList::Count>(l.data(), 2);
        codec::put_text(l.data(), AppUserList::NameAt(0), kNameSize, o_.user);
        codec::put_text(l.data(), AppUserList::NameAt(1), kNameSize, o_.colleague);
        return l;
    }

    // An item written whole in one bracket.
    template <class Body>
    bool Whole(Body body) {
        if (!BEGIN_APPCHANGE(cal_)) return false;
        bool ok = body();
        // Reached when the body returns false too, so a bracket that was opened is closed again.
        END_APPCHANGE(cal_);
        return ok;
    }

    bool SetType(const Type& t) {
        uint8_t rec[AppTypeRecord::kSize];
        // Reads the type first, so that fields not set below keep their stored values when the
        // record is put back.
        if (!GET_APPTYPE(cal_, t.index, rec)) return false;
        codec::put_text<AppTypeRecord::Description>(rec, t.name);
        codec::put<AppTypeRecord::Colour>(rec, t.colour);
        codec::put<AppTypeRecord::Switches>(rec, t.switches);
        return PUT_APPTYPE(cal_, t.index, rec);
    }

    bool AddPlain(const Plain& p) {
        // Confirmed is added unless the row says tentative, so an item never gets both from here.
        // The lunch row becomes tentative plus type 8 shifted into place.
        uint16_t flags = static_cast<uint16_t>(p.flags | (p.flags & kFlagTentative ? 0 : kFlagConfirmed) |
                                               p.type << kFlagTypeShift);
        Image r = App(Day(p.day), p.start, p.end, flags, Name(p.who), Name(p.set_by));
        codec::put_i16(r.data(), AppRecord::AlarmLead::offset, p.lead);
        // The last argument is 1 here; the methods that pass 0 add the index entries themselves
        // with ADD_APPINDEXES.
        return Whole([&] { return WRITE_APPNOTES(cal_, r.data(), p.text) && ADD_APP(cal_, r.data(), 1); });
    }

    // Stores one record under kGroupOwner and files it once for each of the two users.
    bool AddGroup(const Group& g) {
        Image r = App(Day(g.day), g.start, g.end, static_cast<uint16_t>(kFlagConfirmed | g.type << kFlagTypeShift),
                      kGroupOwner, o_.user);
        codec::put<AppRecord::Kind>(r.data(), kItemGroup);
        std::vector<uint8_t> list = Both();
        return Whole([&] {
            uint32_t n = WRITE_APPNOTES(cal_, r.data(), g.text) ? ADD_APP(cal_, r.data(), 0) : 0;
            // The record is written again at n after the user list, so that the stored copy
            // matches the image as that call left it.
            if (!n || !WRITE_APPUSERLIST(cal_, r.data(), list.data(), static_cast<uint32_t>(list.size())) ||
                !WRITE_APP(cal_, r.data(), n))
                return false;
            for (Who w : {kUser, kColleague}) {
                // Only the copy gets the user's name; both index entries lead to the same record
                // n.
                Image k = r;
                codec::put_text<AppRecord::Owner>(k.data(), Name(w));
                if (!ADD_APPINDEXES(cal_, k.data(), n)) return false;
            }
            return true;
        });
    }

    bool AddRepeating(const Repeating& p) {
        // Today less its day of the month plus 1: on the 17th this goes back 16 days, to the 1st.
        uint32_t first = p.day == kFirstOfMonth ? static_cast<uint32_t>(o_.today - DayOfMonth(o_.today) + 1) : Day(p.day);
        Image r = App(first, p.start, p.end, static_cast<uint16_t>(kFlagConfirmed | p.type << kFlagTypeShift),
                      Name(p.who), Name(p.who));
        codec::put<AppRecord::Kind>(r.data(), kItemRepeating);
        codec::put<AppRecord::RuleKind>(r.data(), p.rule);
        codec::put<AppRecord::EndKind>(r.data(), p.end_kind);
        codec::put<AppRecord::DurationCount>(r.data(), p.count);
        codec::put<AppRecord::DurationUnit>(r.data(), p.unit);
        for (size_t i = 0; i < AppRecord::kRuleWords; ++i) codec::put_u16(r.data(), AppRecord::RuleWord(i), p.w[i]);
        return Whole([&] {
            uint32_t n = WRITE_APPNOTES(cal_, r.data(), p.text) ? ADD_APP(cal_, r.data(), 0) : 0;
            Image k = r;
            // The index entry is filed under date 0 and start 0, while the stored record keeps its
            // real first day and time.
            codec::put<AppRecord::Date>(k.data(), 0);
            codec::put<AppRecord::Start>(k.data(), 0);
            return n && ADD_APPINDEXES(cal_, k.data(), n);
        });
    }

    bool AddNotes(const Notes& n) {
        uint32_t date = n.day < 0 ? static_cast<uint32_t>(o_.today) : Day(n.day);
        // As the time manager keeps a day's notes: no time, end 0, no end date.
        Image r = App(date, -1, 0, 0, Name(n.who), "");
        // App takes no end date, so the field is cleared after the record has been prepared.
        codec::put<AppRecord::EndDate>(r.data(), 0u);
        return Whole([&] { return WRITE_APPNOTES(cal_, r.data(), n.text) && ADD_APP(cal_, r.data(), 1); });
    }

    bool AddTask(const Task& t) {
        // Tasks share the appointment image type, so the TaskRecord fields must fit into
        // AppRecord::kSize. Unset fields stay zero.
        Image r{};
        codec::put<TaskRecord::Due>(r.data(), Day(t.due));
        codec::put<TaskRecord::Commence>(r.data(), t.commence == kNone ? 0 : Day(t.commence));
        // The mask keeps the priority from spilling into the other flag bits.
        codec::put<TaskRecord::Flags>(r.data(), static_cast<uint16_t>(t.flags | (t.priority & kFlagPriority)));
        codec::put_text<TaskRecord::Owner>(r.data(), t.group ? std::string(kGroupOwner) : Name(t.who));
        codec::put_text<TaskRecord::SetBy>(r.data(), Name(t.who));
        codec::put<TaskRecord::Kind>(r.data(), t.group ? kItemGroup : kItemPlain);
        timemgr::TaskNewId(r.data());
        std::vector<uint8_t> list = Both();
        return Whole([&] {
            uint32_t n = WRITE_TODONOTES(cal_, r.data(), t.text) ? ADD_TODO(cal_, r.data(), t.group ? 0 : 1) : 0;
            if (!n) return false;
            // A plain task is complete once added; a group task goes on like AddGroup, with a user
            // list, a rewrite and an index entry for each user.
            if (!t.group) return true;
            if (!WRITE_TODOUSERLIST(cal_, r.data(), list.data(), static_cast<uint32_t>(list.size())) ||
                !WRITE_TODO(cal_, r.data(), n))
                return false;
            for (Who w : {kUser, kColleague}) {
                Image k = r;
                codec::put_text<TaskRecord::Owner>(k.data(), Name(w));
                if (!ADD_TODOINDEXES(cal_, k.data(), n)) return false;
            }
            return true;
        });
    }

    static int DayOfMonth(int32_t day) {
        int d = 0, m = 0, y = 0;
        DATEFROMJULIAN(day, &d, &m, &y);
        return d;
    }

    HAPPDB cal_;
    const CalendarOptions& o_;
    uint32_t monday_ = 0;
};

// Serves both the check before creation and the clean-up after a failure, so the clean-up deals
// with files that were absent at the start. A new extension belongs here for both.
const char* const kCalendarFiles[] = {".APP", ".ADT", ".ADM", ".AIX", ".TDO", ".TDT", ".TDM", ".TIX", ".ATP"};

bool AnyFileOf(const std::string& base) {
    for (const char* ext : kCalendarFiles) {
        if (FILE* f = std::fopen((base + ext).c_str(), "rb")) {
            std::fclose(f);
            return true;
        }
    }
    return false;
}

}  // namespace

// Counts table rows, not what was written; a group item counts once although both users see it.
CalendarTotals SampleCalendarTotals() {
    CalendarTotals t;
    t.plain = static_cast<uint32_t>(std::size(kPlain));
    t.group = static_cast<uint32_t>(std::size(kGroups));
    t.repeating = static_cast<uint32_t>(std::size(kRepeating));
    t.notes = static_cast<uint32_t>(std::size(kNotes));
    t.tasks = static_cast<uint32_t>(std::size(kTasks));
    t.types = static_cast<uint32_t>(std::size(kTypes));
    return t;
}

CalendarOutcome WriteSampleCalendar(const std::string& base, const CalendarOptions& options, std::string* message) {
    // Names must be shorter than kNameSize to leave room for the terminator.
    if (base.empty() || options.user.empty() || options.user.size() >= kNameSize ||
        options.colleague.size() >= kNameSize || options.today <= 0) {
        *message = "no calendar path, or no user name of at most 8 characters";
        return CalendarOutcome::kBadArgument;
    }
    if (AnyFileOf(base)) {
        *message = "a calendar is already there: " + base;
        return CalendarOutcome::kExists;
    }
    HAPPDB cal = CREATE_APPOINT(base.c_str(), kCalendarDescription, "", "");
    if (!cal) {
        *message = "the appointment store cannot create " + base + " (error " +
                   std::to_string(APPDB_LASTERROR(0)) + ")";
        return CalendarOutcome::kFailed;
    }
    bool ok = Writer(cal, options).Run();
    // Read while the handle is still open, as the close below ends its use.
    int error = APPDB_LASTERROR(cal);
    CLOSE_APPOINT(cal);
    if (!ok) {
        for (const char* ext : kCalendarFiles) std::remove((base + ext).c_str());
        *message = "the sample calendar could not be written (error " + std::to_string(error) + ")";
        return CalendarOutcome::kFailed;
    }
    // With the present tables this gives 9 + 2 + 3 + 2 = 16 appointments and 6 tasks.
    CalendarTotals t = SampleCalendarTotals();
    *message = "sample calendar " + base + ": " + std::to_string(t.plain + t.group + t.repeating + t.notes) +
               " appointments and " + std::to_string(t.tasks) + " tasks for " + options.user + " and " +
               options.colleague;
    return CalendarOutcome::kWritten;
}

}  // namespace mksample
