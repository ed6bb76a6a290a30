// The sample calendar as the appointment store reads it back: each user's
// items under their keys, the group items under both, the notes of the day,
// the repeating rules, the tasks in both sorts and the named types.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/cvnappdb.h"
#include "platform/cvntools.h"
#include "tools/mksample/tests/calendar_util.h"
#include "timemgr/items/repeat.h"
#include "tools/mksample/calendar.h"

using namespace cvnappdb;

namespace {

using Image = std::array<uint8_t, AppRecord::kSize>;
using calendartest::kMonday;
using calendartest::kToday;

// A fixed day and user, so that the dates and key owners expected below do not change with the day
// of the run.
mksample::CalendarOptions Options() {
    mksample::CalendarOptions o;
    o.today = kToday;
    o.user = "ANNA";
    return o;
}

// One index entry with its text. date and time come from the key, kind from the record; a
// repeating item has date 0 and a note of the day has time -1.
struct Item {
    uint32_t date;
    int16_t time;
    std::string text;
    uint16_t kind;
};

// Collects what the index holds under one user, in index order. A negative sort walks the
// appointments; 0 walks the tasks by date and 1 by priority.
std::vector<Item> Walk(HAPPDB cal, const char* user, int sort = -1) {
    std::vector<Item> out;
    std::array<uint8_t, AppIndexKey::kSize> k{};
    // Only the user is filled in; date and time stay zero, so the search starts at the front of
    // that user's entries.
    codec::put_text<AppIndexKey::User>(k.data(), user);
    Image r{};
    std::vector<char> text(kTextMax);
    uint32_t n = sort < 0 ? FIRST_APP(cal, r.data(), k.data()) : FIRST_TODO(cal, r.data(), k.data(), sort);
    // The index runs on into the next user's keys, so the walk ends when the key's user changes as
    // well as at 0. The limit of 100 ends the loop even if the store kept returning entries.
    while (n && codec::get_text<AppIndexKey::User>(k.data()) == user && out.size() < 100) {
        // The text belongs to the record now in r, so it has to be read before the next step
        // overwrites r and k.
        EXPECT_TRUE(sort < 0 ? READ_APPNOTES(cal, r.data(), text.data()) : READ_TODONOTES(cal, r.data(), text.data()));
        out.push_back({codec::get<AppIndexKey::Date>(k.data()), codec::get_i16(k.data(), AppIndexKey::Time::offset),
                       text.data(), static_cast<uint16_t>(codec::get<AppRecord::Kind>(r.data()))});
        n = sort < 0 ? NEXT_APP(cal, r.data(), k.data(), 1) : NEXT_TODO(cal, r.data(), k.data(), sort, 1);
    }
    return out;
}

// Reduces a walk to its texts, so that one comparison checks both content and order.
std::vector<std::string> Texts(const std::vector<Item>& items) {
    std::vector<std::string> t;
    for (const Item& i : items) t.push_back(i.text);
    return t;
}

}  // namespace

TEST(SampleCalendar, EachUsersItemsUnderTheirKeys) {
    calendartest::Scratch dir;
    const std::string base = dir.file("CORVANE");
    std::string message;
    ASSERT_EQ(mksample::WriteSampleCalendar(base, Options(), &message), mksample::CalendarOutcome::kWritten) << message;
    HAPPDB cal = OPEN_APPOINT(base.c_str(), "", "", 1);
    ASSERT_NE(cal, 0u);
    mksample::CalendarTotals t = mksample::SampleCalendarTotals();
    // Notes of the day and repeating items are counted as appointments; tasks have a count of
    // their own.
    EXPECT_EQ(COUNT_APPOINTMENTS(cal), t.plain + t.group + t.repeating + t.notes);
    EXPECT_EQ(COUNT_TODOS(cal), t.tasks);
    char desc[kDescriptionSize];
    GET_APPDESC(cal, desc);
    EXPECT_STREQ(desc, mksample::kCalendarDescription);

    std::vector<Item> anna = Walk(cal, "ANNA");
    EXPECT_EQ(Texts(anna), (std::vector<std::string>{
                               "Weekly planning", "Check the post", "Sales meeting with Northwind Traders",
                               "Call Harriet Dunn about the spring order", "Visit Fabrikam, Leeds",
                               "Lunch with Tom Kerr", "Team meeting", "Remember: the auditors arrive on Thursday.",
                               "Quarterly figures", "Dentist", "Interview: new assistant", "Office lunch"}));
    // Repeating items are keyed under date 0, which puts them ahead of the dated ones. Entry 7 is
    // the note of the day, keyed under its date with -1 in place of a time.
    EXPECT_EQ(anna[0].date, 0u);
    EXPECT_EQ(anna[7].date, static_cast<uint32_t>(kToday));
    EXPECT_EQ(anna[7].time, -1);
    std::vector<Item> robin = Walk(cal, "ROBIN");
    EXPECT_EQ(Texts(robin), (std::vector<std::string>{
                                "Month-end report", "Back from leave; catch up on the orders.", "Order stationery",
                                "Team meeting", "Training: the new accounts system", "Office lunch"}));
    // The group item is found under the member's own name and keeps its group kind; the walk for
    // the group owner below finds no entries.
    EXPECT_EQ(robin[3].kind, kItemGroup);
    EXPECT_TRUE(Walk(cal, kGroupOwner).empty());

    // The repeating rules fall where they should.
    timemgr::PrefRecord prefs{};
    // Monday to Friday as the work week; the rule for the last working day of the month depends on
    // it.
    prefs.WorkWeekStart = 1;
    prefs.WorkWeekEnd = 5;
    Image r{};
    std::array<uint8_t, AppIndexKey::kSize> k{};
    // The date in k is still zero, so the first entry found is the repeating "Month-end report".
    codec::put_text<AppIndexKey::User>(k.data(), "ROBIN");
    ASSERT_NE(FIRST_APP(cal, r.data(), k.data()), 0u);
    EXPECT_EQ(timemgr::AppOccursOn(prefs, r.data(), DATETOJULIAN(29, 3, 2024)), 1);  // Friday, the last working day
    // The 31st is the last day of the month but a Sunday, so the rule has already fallen on Friday
    // the 29th.
    EXPECT_EQ(timemgr::AppOccursOn(prefs, r.data(), DATETOJULIAN(31, 3, 2024)), 0);
    codec::put_text<AppIndexKey::User>(k.data(), "ANNA");
    // The earlier search may have moved k, so the date is set back to 0 along with the new user to
    // reach the repeating "Weekly planning".
    codec::put<AppIndexKey::Date>(k.data(), 0);
    ASSERT_NE(FIRST_APP(cal, r.data(), k.data()), 0u);
    // The weekly rule falls on Monday and not on the day after.
    EXPECT_EQ(timemgr::AppOccursOn(prefs, r.data(), kMonday), 1);
    EXPECT_EQ(timemgr::AppOccursOn(prefs, r.data(), kMonday + 1), 0);

    // Tasks: by date and by priority, the group task for both.
    EXPECT_EQ(Texts(Walk(cal, "ANNA", 0)),
              (std::vector<std::string>{"Send the price list to Northwind", "Book the hotel for the trade fair",
                                        "Renew the van insurance", "Plan the summer party"}));
    EXPECT_EQ(Texts(Walk(cal, "ANNA", 1)),
              (std::vector<std::string>{"Send the price list to Northwind", "Book the hotel for the trade fair",
                                        "Renew the van insurance", "Plan the summer party"}));
    EXPECT_EQ(Texts(Walk(cal, "ROBIN", 1)), (std::vector<std::string>{"Update the customer list",
                                                                      "Plan the summer party",
                                                                      "Order toner for the printer"}));

    uint8_t type[AppTypeRecord::kSize];
    ASSERT_TRUE(GET_APPTYPE(cal, 1, type));
    EXPECT_EQ(codec::get_text<AppTypeRecord::Description>(type), "Meeting");
    // The number checked is in the high byte of Switches, so the low byte is shifted out first:
    // 0x0100 gives 1.
    EXPECT_EQ(codec::get<AppTypeRecord::Switches>(type) >> 8, 1u);
    CLOSE_APPOINT(cal);

    // Never written over, and a name too long for a user is refused.
    EXPECT_EQ(mksample::WriteSampleCalendar(base, Options(), &message), mksample::CalendarOutcome::kExists);
    // A fresh file name is used with the bad user, so the refusal cannot come from a calendar that
    // already exists.
    mksample::CalendarOptions bad = Options();
    bad.user = "TOOLONGNAME";
    EXPECT_EQ(mksample::WriteSampleCalendar(dir.file("OTHER"), bad, &message), mksample::CalendarOutcome::kBadArgument);
}
