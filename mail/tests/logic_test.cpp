// The mail program's rules without windows: idle tasks, settings, column
// widths, views, menu states, the new-mail check, texts and frame rules.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "mail/logic/columns.h"
#include "mail/logic/dlgtemplate.h"
#include "mail/logic/folders.h"
#include "mail/logic/formlayout.h"
#include "mail/logic/framerules.h"
#include "mail/logic/idletasks.h"
#include "mail/logic/menustates.h"
#include "mail/logic/newmail.h"
#include "mail/logic/replies.h"
#include "mail/logic/settings.h"
#include "mail/logic/texts.h"
#include "mail/logic/views.h"
#include "platform/cvnmail.h"

namespace zmail {
namespace {

// ---------------------------------------------------------------- idle tasks

std::vector<uintptr_t> g_ran;
// Tasks are plain functions that get one word, so the result has to go through the global g_ran.
// The word tells which task ran, and the order of the entries is the order of the runs.
void Record(uintptr_t word) { g_ran.push_back(word); }

// Slots are handed out lowest first, so each Add returns the loop counter. Once the table is full,
// Add answers -1, and a slot freed in the middle is the next one taken: 7 is removed and 7 comes
// back.
TEST(IdleTasks, SixteenSlotsThenRefusedAndAFreedSlotIsTakenAgain) {
    IdleTasks t;
    // This check has to stay ahead of the first Add, because it covers the state of the table
    // before it is set up.
    EXPECT_FALSE(t.Remove(0)) << "before the first task the table is not set up";
    for (int i = 0; i < IdleTasks::kSlots; ++i) EXPECT_EQ(t.Add(Record, static_cast<uintptr_t>(i)), i);
    EXPECT_EQ(t.Add(Record, 99), -1);
    EXPECT_TRUE(t.Remove(7));
    EXPECT_EQ(t.Add(Record, 77), 7);
    // Slot numbers run from 0 to 15, so 16 is the first one past the end and -1 the first one
    // before the start. Both must be refused, not used as an index.
    EXPECT_FALSE(t.Remove(16));
    EXPECT_FALSE(t.Remove(-1));
}

// RunNext runs one task per pass and carries on after the slot that ran last. A task added later
// therefore gets its turn on the very next pass.
TEST(IdleTasks, TwoTasksAlternateStrictlyAndOneRunsEveryPass) {
    IdleTasks t;
    // The list is shared by the whole test program, so it is emptied before its order is compared.
    g_ran.clear();
    EXPECT_FALSE(t.RunNext());
    int a = t.Add(Record, 1);
    EXPECT_TRUE(t.RunNext());
    EXPECT_TRUE(t.RunNext());
    int b = t.Add(Record, 2);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(t.RunNext());
    // The two passes with one task give 1, 1. After the second Add the six passes start with the
    // new task and give 2, 1, 2, 1, 2, 1.
    EXPECT_EQ(g_ran, (std::vector<uintptr_t>{1, 1, 2, 1, 2, 1, 2, 1}));
    t.Remove(a);
    t.Remove(b);
    EXPECT_FALSE(t.busy());
    EXPECT_FALSE(t.RunNext());
}

// ---------------------------------------------------------------- settings

// A store that keeps the profile and the slots in maps and lists every write.
class FakeStore : public SettingsStore {
public:
    // Numbers are kept as text here, as a profile would hold them, so a test can set a number or a
    // text in the same way.
    std::map<std::string, std::string> profile;
    std::map<int, std::string> slots;
    // Profile keys and slots go into one list, a slot as "slot 66", so a test can compare the
    // order of writes across both kinds of storage.
    std::vector<std::string> writes;

    // A missing key gives the default. A stored text goes through std::stoi, which throws when it
    // doesn't start with a number, so a test must not leave an empty text under a number key.
    int32_t GetInt(const char* key, int32_t def) override {
        auto it = profile.find(key);
        return it == profile.end() ? def : std::stoi(it->second);
    }
    // The limit applies to the default as well as to the stored text.
    std::string GetText(const char* key, const char* def, int maxChars) override {
        auto it = profile.find(key);
        return (it == profile.end() ? std::string(def) : it->second).substr(0, static_cast<size_t>(maxChars));
    }
    void WriteInt(const char* key, int32_t v) override { Write(key, std::to_string(v)); }
    void WriteText(const char* key, const char* v) override { Write(key, v); }
    // The count test comes first because operator[] would otherwise create an empty entry, and
    // std::stoi would throw on it. A missing slot reads as 0.
    int32_t GetSlot(int slot) override { return slots.count(slot) ? std::stoi(slots[slot]) : 0; }
    std::string GetSlotText(int slot, int maxChars) override {
        return slots.count(slot) ? slots[slot].substr(0, static_cast<size_t>(maxChars)) : "";
    }
    void SetSlot(int slot, int32_t v) override { WriteSlot(slot, std::to_string(v)); }
    void SetSlotText(int slot, const char* t) override { WriteSlot(slot, t); }

private:
    // Both public writers end here. The map keeps the last value of a key, while the list keeps
    // each write, so a key written twice shows up twice.
    void Write(const std::string& key, const std::string& v) {
        profile[key] = v;
        writes.push_back(key);
    }
    void WriteSlot(int slot, const std::string& v) {
        slots[slot] = v;
        writes.push_back("slot " + std::to_string(slot));
    }
};

// The font size is held between 8 and 14: 20 becomes 14, 3 becomes 8, and 12 passes unchanged. A
// missing size gives 10. The other checks show the defaults that come out of a store without those
// keys.
TEST(Settings, LoadTakesDefaultsAndForcesTheFontSize) {
    struct Case {
        const char* size;
        int want;
    };
    for (Case c : {Case{nullptr, 10}, Case{"20", 14}, Case{"3", 8}, Case{"12", 12}}) {
        FakeStore store;
        // A null size leaves the key out altogether, which takes the path of the default and not
        // that of a stored value.
        if (c.size) store.profile["iFontSize"] = c.size;
        // An empty face name that is really stored must still end as "helv", so the loader can't
        // rely on the default for missing keys alone.
        store.profile["sFontFace"] = "";
        MailSettings s;
        MailLoadSettings(s, store);
        EXPECT_EQ(s.fontSize, c.want) << (c.size ? c.size : "missing");
        EXPECT_STREQ(s.fontFace, "helv");
        EXPECT_EQ(s.saveOnExit, 1);
        // The smallest signed 16-bit value comes out when no position was stored, so it can't be
        // mistaken for an ordinary coordinate.
        EXPECT_EQ(s.frameX, -32768);
        EXPECT_EQ(s.checkInterval, 10);
        EXPECT_EQ(s.purgeDays, 14);
        EXPECT_EQ(s.saveCopy, 1);
        EXPECT_EQ(s.inboxSortColumn, 1);
    }
}

// The settings are loaded and then saved to the same store, and the whole list of writes is
// compared. A write that is added, dropped or moved fails the test.
TEST(Settings, SaveWritesTheFixedOrderAndOnlyTheFlagWhenSaveOnExitIsOff) {
    FakeStore store;
    // This key is read into noDeleteConfirmation but doesn't occur in the list of writes below:
    // saving leaves it alone.
    store.profile["iDisableDeleteConfirmation"] = "1";
    store.slots[67] = "ARCHIVE";
    store.slots[43] = "C:\\THIRD";
    MailSettings s;
    MailLoadSettings(s, store);
    EXPECT_EQ(s.noDeleteConfirmation, 1);
    // The third member belongs to slot 43, not 42, because the slots are used in the order 40, 41,
    // 43, 44, 42.
    EXPECT_STREQ(s.lastFolders[2], "C:\\THIRD");
    MailSaveSettings(s, store);
    const std::vector<std::string> order = {
        "iSaveOnExit", "iMailIconic", "iMailXpos", "iMailYpos", "iMailWidth", "iMailHeight", "sFontFace",
        "iFontSize", "iFontBold", "iAddressBookAutoInsert", "sMailDirectory", "iEnableInboxAlarm",
        "iCheckInterval", "iEnableAudibleAlarm", "iEnableVisualAlarm", "sInboxAlarmNoise", "iInboxFilter",
        "iInboxIconic", "iInboxXpos", "iInboxYpos", "iInboxWidth", "iInboxHeight", "slot 66", "slot 67",
        "slot 68", "iSaveMessagesOnSend", "iEnableOutboxPurge", "iPurgeInterval", "iOutboxFilter",
        "iOutboxIconic", "iOutboxXpos", "iOutboxYpos", "iOutboxWidth", "iOutboxHeight", "iFolderWidth",
        "iFolderHeight", "iItemWidth", "iItemHeight", "slot 40", "slot 41", "slot 43", "slot 44", "slot 42",
        "slot 60", "slot 61", "slot 62", "slot 63"};
    EXPECT_EQ(store.writes, order);
    // Slot 67 is among the slots written, so the unchanged text shows that saving writes back what
    // was loaded and doesn't blank it.
    EXPECT_EQ(store.slots[67], "ARCHIVE");

    // A fresh store is used so that its list holds the writes of the second save alone. The flag
    // itself must still be written, or the next load would see the old value and save everything
    // again.
    FakeStore off;
    s.saveOnExit = 0;
    MailSaveSettings(s, off);
    EXPECT_EQ(off.writes, std::vector<std::string>{"iSaveOnExit"});
    EXPECT_EQ(off.profile["iSaveOnExit"], "0");
}

TEST(Settings, IndexesGetAndSetTheirMembers) {
    MailSettings s;
    // The alarm sound, the purge flag and the purge days are set through
    // their indexes like every other edit of the preferences pages.
    EXPECT_TRUE(MailPrefSetText(s, kPrefAlarmSound, "C:\\DING.WAV"));
    EXPECT_TRUE(MailPrefSet(s, kPrefPurgeOn, 1));
    EXPECT_TRUE(MailPrefSet(s, kPrefPurgeDays, 30));
    EXPECT_STREQ(s.alarmSound, "C:\\DING.WAV");
    EXPECT_EQ(MailPrefGet(s, kPrefPurgeOn), 1);
    EXPECT_EQ(MailPrefGet(s, kPrefPurgeDays), 30);
    // Window sizes of folder and item windows and the read-only keys are not taken.
    for (int i = kPrefFolderWidth; i <= kPrefOutboxSortColumn; ++i) EXPECT_FALSE(MailPrefSet(s, i, 5)) << i;
    // The loop above tried to store 5 through each of those indexes. A refused set must report
    // false and also leave the member as it was.
    EXPECT_EQ(s.noDeleteConfirmation, 0);
    // Indexes without a member.
    for (int i : {0, 32, 39, 45, 54, 56, 59, 64, 65, 69}) {
        EXPECT_EQ(MailPrefGet(s, i), 0) << i;
        EXPECT_FALSE(MailPrefSet(s, i, 1)) << i;
        EXPECT_EQ(MailPrefText(s, i), nullptr) << i;
    }
    // A text index refuses a number and a number index a text.
    EXPECT_FALSE(MailPrefSet(s, kPrefMailDirectory, 1));
    EXPECT_FALSE(MailPrefSetText(s, kPrefCheckInterval, "1"));
    // Words are sign-extended, the start views zero-extended.
    MailPrefSet(s, kPrefInboxX, -5);
    MailPrefSet(s, kPrefInboxStartView, -1);
    EXPECT_EQ(MailPrefGet(s, kPrefInboxX), -5);
    // -1 has all sixteen bits set, so a zero-extended read gives 65535, while the -5 above comes
    // back as -5.
    EXPECT_EQ(MailPrefGet(s, kPrefInboxStartView), 0xFFFF);
    // The folders of the file dialogs: slots 40, 41, 43, 44, 42 in member order.
    MailPrefSetText(s, 42, "FIFTH");
    // Index 42 is the number of the slot, but its member is the fifth, since 42 comes last in the
    // slot order.
    EXPECT_STREQ(s.lastFolders[4], "FIFTH");
    EXPECT_STREQ(MailPrefText(s, 42), "FIFTH");
    // 100 characters are cut to 80. That strlen finds 80 also shows that the cut text still has
    // its ending zero inside the member.
    std::string longText(100, 'x');
    MailPrefSetText(s, kPrefMailDirectory, longText.c_str());
    EXPECT_EQ(std::strlen(s.mailDirectory), 80u);
}

// Settings without a stored placement give position 5, 5 and leave the size to the system default.
// With stored values, each coordinate is raised to at least 5 and each size is limited by the
// screen.
TEST(Settings, FramePlacementKeepsTheFrameOnTheScreen) {
    MailSettings s;
    FramePlacement p = MailReadFramePlacement(s, 1024, 768);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
    EXPECT_TRUE(p.defaultSize);
    s.frameX = 100;
    s.frameY = 2;
    s.frameWidth = 3000;
    s.frameHeight = 500;
    p = MailReadFramePlacement(s, 1024, 768);
    EXPECT_EQ(p.x, 100);
    // The stored y of 2 is below the margin and is raised to 5, while x = 100 is kept.
    EXPECT_EQ(p.y, 5);
    EXPECT_FALSE(p.defaultSize);
    // The width limit is the screen width less 10: 1024 - 10 = 1014, so the stored 3000 is cut.
    EXPECT_EQ(p.width, 1014);
    EXPECT_EQ(p.height, 500);
    s.frameHeight = 900;
    // The height limit leaves more room than the width limit: 768 - 40 = 728. The 500 from before
    // was below it and passed unchanged.
    EXPECT_EQ(MailReadFramePlacement(s, 1024, 768).height, 728);
}

// ---------------------------------------------------------------- column widths

TEST(Columns, SlotTextsAreCheckedAndWideTablesKeepTheirWidths) {
    struct Case {
        const char* text;
        ColumnWidths want;
    };
    // Cases that expect d are texts that must be refused as a whole. One bad number replaces all
    // three widths, never just its own.
    const ColumnWidths d = kDefaultColumnWidths;
    // The sum is limited but need not be 100: 50 + 30 + 29 = 109 is taken and 50 + 30 + 30 = 110
    // is refused. "0 50 50" adds up to 100 and fails for its zero, "10 20" for the missing third
    // number.
    for (Case c : {Case{"50 30 29", {50, 30, 29}}, Case{"25 20 55", {25, 20, 55}}, Case{"50 30 30", d},
                   Case{"0 50 50", d}, Case{"101 5 5", d}, Case{"", d}, Case{"10 20", d}, Case{"a b c", d},
                   Case{"-5 50 50", d}}) {
        EXPECT_EQ(ColumnWidthsOr(c.text), c.want) << c.text;
    }
    // Parsing alone reports the refusal as an empty optional. ColumnWidthsOr is the step that puts
    // the defaults in its place.
    EXPECT_EQ(ParseColumnWidths("50 30 30"), std::nullopt);

    // Columns 2,000 pixels wide together: 16-bit arithmetic would wrap
    // 1,070 x 100. Column 1 holds the 30-pixel picture column.
    ColumnWidths w = WidthsToSave(30, 530, 400, 1070);
    // The total is 530 + 400 + 1070 = 2000. Column 1 counts without its picture part: 500 of 2000
    // is 25. Then 400 gives 20, and 1070 gives 53.5, rounded to 54. The sum stays at 99 because
    // the 30 pixels are in the total but in no column.
    EXPECT_EQ(w, (ColumnWidths{25, 20, 54}));
    EXPECT_EQ(FormatColumnWidths(w), "25 20 54");
    // What is saved has to pass the checks made on loading, or the user's widths would be replaced
    // by the defaults at the next start.
    EXPECT_EQ(ColumnWidthsOr(FormatColumnWidths(w)), w);
    // Rounded as MulDiv rounds; pixels kept when the columns have no width.
    EXPECT_EQ(WidthsToSave(30, 105, 61, 134), (ColumnWidths{25, 20, 45}));
    EXPECT_EQ(WidthsToSave(0, 0, 0, 0), (ColumnWidths{0, 0, 0}));
    // Halves round away from zero: -7 / 2 is -3.5 and gives -4, where plain integer division would
    // give -3.
    EXPECT_EQ(MulDivRound(-7, 1, 2), -4);
    // A zero divisor is answered with -1 and never divided by.
    EXPECT_EQ(MulDivRound(5, 1, 0), -1);
}

// ---------------------------------------------------------------- views

TEST(Views, StartViewsChecksTitlesAndSortCommands) {
    // Settings 1 and 2 pick the two partial views of each window. Other values, such as 7 for the
    // Inbox or 0 for the Outbox, fall back to the view of all items.
    EXPECT_EQ(InboxViewOfSetting(1), kViewUnread);
    EXPECT_EQ(InboxViewOfSetting(2), kViewRead);
    EXPECT_EQ(InboxViewOfSetting(7), kViewAll);
    EXPECT_EQ(OutboxViewOfSetting(1), kViewUnsent);
    EXPECT_EQ(OutboxViewOfSetting(2), kViewSent);
    EXPECT_EQ(OutboxViewOfSetting(0), kViewAll);
    // The read view has a check value of its own, 229, which also occurs as an item in the Mail
    // menu's states below. It therefore goes through CheckedViewItem to become the command of the
    // View menu.
    EXPECT_EQ(InboxCheckValue(kViewRead), 229);
    EXPECT_EQ(CheckedViewItem(229), kCmdViewRead);
    EXPECT_EQ(InboxCheckValue(kViewUnread), kCmdViewUnread);
    EXPECT_EQ(OutboxCheckValue(kViewSent), kCmdViewSent);
    EXPECT_EQ(OutboxCheckValue(kViewUnsent), kCmdViewUnsent);
    EXPECT_EQ(OutboxCheckValue(kViewAll), kCmdViewAll);
    EXPECT_EQ(InboxTitleIds(kViewUnread).view, 599u);
    EXPECT_EQ(OutboxTitleIds(kViewUnsent).view, 601u);
    EXPECT_EQ(OutboxTitleIds(kViewAll).prefix, 603u);
    // Column 1 means the sender in the Inbox and the recipient in the Outbox, so the same stored
    // column number gives different commands for the two windows.
    EXPECT_EQ(InboxSortCommand(1), kCmdSortSender);
    EXPECT_EQ(OutboxSortCommand(1), kCmdSortRecipient);
    EXPECT_EQ(OutboxSortCommand(3), kCmdSortSubject);
    EXPECT_EQ(SortColumnOfCommand(kCmdSortDate), 2);
    // Sort columns run from 1 to 3, and a stored number outside that range moves to the nearer
    // end.
    EXPECT_EQ(ClampSortColumn(9), 3);
    EXPECT_EQ(ClampSortColumn(0), 1);
    // Only status 3 shows the New pictures; 5 (received, unread) the Open ones.
    EXPECT_EQ(RowPictureOfStatus(3), kPictureNew);
    EXPECT_EQ(RowPictureOfStatus(5), kPictureOpen);
    EXPECT_EQ(RowPictureOfStatus(1), kPictureUnsent);
    EXPECT_EQ(RowPictureOfStatus(2), kPictureSent);
}

// ---------------------------------------------------------------- menu states

std::string States(const std::vector<ItemState>& items) {
    // Writes each item as its id, E for enabled or G for grey, and then c or u for items that
    // carry a check mark. A grey, unchecked item 242 becomes "242Gu ". The expected strings end in
    // a blank because each item adds one.
    std::string s;
    for (const ItemState& i : items) {
        s += std::to_string(i.id) + (i.enabled ? "E" : "G");
        // The mark is optional. An item without one gets no letter, which keeps "has no check
        // mark" apart from "is unchecked".
        if (i.checked) s += *i.checked ? "c" : "u";
        s += " ";
    }
    return s;
}

// The expected strings are the same in both rounds of the loop: for these two kinds of window the
// send right changes none of the states compared here.
TEST(MenuStates, InboxAndOutboxFollowTheTablesWithAndWithoutTheSendRight) {
    for (bool right : {true, false}) {
        MenuContext c;
        c.maySend = right;
        c.kind = 1;
        // The sort command in the context decides which of the items 241 to 244 carries the check
        // mark, here 243.
        c.sortCommand = 243;
        EXPECT_EQ(States(MailMenuStates(c)),
                  "223G 224G 225G 226E 227E 228G 229E 230E 231E 232G 233G 234G 235G ");
        EXPECT_EQ(States(EditMenuStates(c)), "220G 214G 215G 216G 217G 218G 211G 212G 213G ");
        EXPECT_EQ(States(ViewMenuStates(c)), "242Gu 241Eu 243Ec 244Eu 245E 246E 247E 248E 249G 250G ");
        // The same context goes on with only the kind and the sort command changed. Items 241 and
        // 242 swap roles: the first is grey for kind 2, the second for kind 1.
        c.kind = 2;
        c.sortCommand = 242;
        EXPECT_EQ(States(MailMenuStates(c)),
                  "223G 224G 225G 226G 227E 228G 229E 230E 231E 232E 233G 234G 235G ");
        EXPECT_EQ(States(ViewMenuStates(c)), "242Ec 241Gu 243Eu 244Eu 245E 246E 247G 248G 249E 250E ");
        EXPECT_TRUE(SendInterfaceItemEnabled(c));
    }
}

// One context is changed step by step, so each check also depends on the assignments before it.
// Kind 7 starts without the send right, which leaves 232 and 233 grey; granting the right enables
// exactly these two.
TEST(MenuStates, ComposingNeedsTheSendRightAndAnIconicWindowGreysItsItems) {
    MenuContext c;
    c.kind = 7;
    c.cutPossible = true;
    EXPECT_EQ(States(MailMenuStates(c)), "223G 224G 225G 226G 227G 228G 229G 230E 231G 232G 233G 234E 235E ");
    c.maySend = true;
    EXPECT_EQ(States(MailMenuStates(c)), "223G 224G 225G 226G 227G 228G 229G 230E 231G 232E 233E 234E 235E ");
    EXPECT_EQ(States(EditMenuStates(c)), "220E 214E 215E 216E 217E 218G 211E 212E 213G ");
    // With the right still granted, kind 8 differs from kind 7 in a single item of this menu: 232
    // is grey again.
    c.kind = 8;
    EXPECT_EQ(States(MailMenuStates(c)), "223G 224G 225G 226G 227G 228G 229G 230E 231G 232G 233E 234E 235E ");
    c.kind = 5;
    EXPECT_EQ(States(EditMenuStates(c)), "220G 214G 215E 216G 217G 218G 211G 212E 213G ");
    // An empty list of states can't say by itself that the whole menu is grey, so ViewMenuAllGrey
    // answers that question. For kind 9 the lists are empty too.
    EXPECT_TRUE(ViewMenuAllGrey(5));
    EXPECT_TRUE(ViewMenuStates(c).empty());
    c.kind = 1;
    // Kind 1 had enabled items in the test above, so here it is the iconic flag that turns them
    // grey.
    c.iconic = true;
    for (const ItemState& i : MailMenuStates(c)) EXPECT_FALSE(i.enabled) << i.id;
    c.kind = 9;
    EXPECT_TRUE(MailMenuStates(c).empty());
    EXPECT_TRUE(EditMenuStates(c).empty());
    EXPECT_FALSE(DockingItemEnabled(0));
    EXPECT_TRUE(DockingItemEnabled(-1));
    // All three conditions must hold together. The refusals further down pass 0xFFFF, which has
    // every right bit set, so they can come only from the false flag or from the number 231.
    EXPECT_TRUE(UserMaySend(232, true, kSendRight));
    EXPECT_FALSE(UserMaySend(232, true, 0));
    EXPECT_FALSE(UserMaySend(232, false, 0xFFFF));
    EXPECT_FALSE(UserMaySend(231, true, 0xFFFF));
}

// ---------------------------------------------------------------- new-mail check

// Records what the machine asks for; fills answer from a script.
class FakeHost : public CheckHost {
public:
    std::vector<int> fills;      // the answers Fill gives, in turn (then 0)
    // When false, SetTimer reports failure, as a system that has run out of timers would.
    bool timers = true;
    bool playable = true;
    // AddIdleTask answers this number. A test sets it to -1 to act as a full idle-task table.
    int freeSlot = 3;
    int flashes = 0, beeps = 0, exclamations = 0, sounds = 0, warnings = 0, resets = 0;
    std::vector<unsigned> timerSets;
    std::vector<int> removed;
    int killed = 0;

    void StartCount(bool) override {}
    // Each call uses up one answer. In these tests -1 means that the fill has not finished, 0 that
    // nothing is new, and a positive number that there is new mail.
    int Fill(bool) override {
        if (fills.empty()) return 0;
        int r = fills.front();
        fills.erase(fills.begin());
        return r;
    }
    void ResetTable() override { ++resets; }
    void ShowCount() override {}
    // The request is noted even when it is about to fail, so timerSets lists attempts, not running
    // timers.
    bool SetTimer(unsigned ms) override {
        timerSets.push_back(ms);
        return timers;
    }
    void KillTimer() override { ++killed; }
    void Flash() override { ++flashes; }
    void Beep() override { ++beeps; }
    void ExclamationBeep() override { ++exclamations; }
    // Counts the attempt whether or not the sound can be played; the machine must act on the
    // return value.
    bool PlaySound() override {
        ++sounds;
        return playable;
    }
    int AddIdleTask() override { return freeSlot; }
    void RemoveIdleTask(int slot) override { removed.push_back(slot); }
    void WarnNoTimer() override { ++warnings; }
};

// Switches on the periodic check and both alarms and leaves the other settings at their defaults.
// It returns a copy, so a test may change it freely.
CheckSettings AllAlarms() {
    CheckSettings s;
    s.checkingOn = s.sound = s.flash = true;
    return s;
}

// The request itself starts the alarm, with one sound and the first flash. Eleven ticks add eleven
// flashes, and the last of them also ends the alarm: the state is idle again, the countdown is
// back at 10, and the one-minute timer is set.
TEST(NewMailCheck, AnAlarmWithEveryOptionPlaysOnceAndFlashesTwelveTimes) {
    FakeHost h;
    NewMailCheck m;
    CheckSettings s = AllAlarms();
    h.fills = {3};
    ASSERT_TRUE(m.RequestNow(h, s));
    EXPECT_EQ(m.state(), kCheckAlarm);
    EXPECT_EQ(h.sounds, 1);
    EXPECT_EQ(h.flashes, 1);
    EXPECT_FALSE(m.RequestNow(h, s)) << "a check request is ignored while the alarm rings";
    for (int i = 0; i < 11; ++i) m.Tick(h, s, false);
    EXPECT_EQ(h.flashes, 12);
    EXPECT_EQ(h.sounds, 1);
    EXPECT_EQ(h.beeps, 0);
    EXPECT_EQ(m.state(), kCheckIdle);
    EXPECT_EQ(m.countdown(), 10);
    EXPECT_EQ(h.timerSets.back(), kMinuteTimer);

    // Without the visual alarm only the last tick flashes.
    FakeHost quiet;
    NewMailCheck q;
    s.flash = false;
    quiet.fills = {1};
    q.RequestNow(quiet, s);
    for (int i = 0; i < 11; ++i) q.Tick(quiet, s, false);
    EXPECT_EQ(quiet.flashes, 1);
}

// One beep comes with the request and one with each of the first ten ticks, which makes 11. The
// eleventh tick closes the alarm and adds none. The exclamation beep sounds once, when the sound
// fails.
TEST(NewMailCheck, AnUnplayableSoundBeepsAtOnceAndOnEveryTick) {
    FakeHost h;
    h.playable = false;
    h.fills = {2};
    NewMailCheck m;
    CheckSettings s = AllAlarms();
    m.RequestNow(h, s);
    EXPECT_EQ(h.exclamations, 1);
    EXPECT_EQ(h.beeps, 1);
    EXPECT_TRUE(m.repeatBeep());
    // Ten ticks stop just short of the end, since an alarm closes on its eleventh.
    for (int i = 0; i < 10; ++i) m.Tick(h, s, false);
    EXPECT_EQ(h.beeps, 11);
    m.Tick(h, s, false);
    EXPECT_EQ(h.beeps, 11) << "the closing tick only flashes";
}

// ResetTable is called once per check, so the number of resets counts the checks made. One comes
// from the request and three from the three ticks, because a countdown of 1 is used up by every
// tick.
TEST(NewMailCheck, PeriodicChecksCountMinutesAndNeedTheSetting) {
    FakeHost h;
    NewMailCheck m;
    CheckSettings s;
    s.checkingOn = true;
    s.interval = 0;  // counts as one minute
    m.RequestNow(h, s);
    EXPECT_EQ(h.resets, 1);
    EXPECT_EQ(m.countdown(), 1);
    for (int minute = 0; minute < 3; ++minute) m.Tick(h, s, false);
    EXPECT_EQ(h.resets, 4) << "every minute checks";

    s.interval = 3;
    s.checkingOn = false;
    FakeHost off;
    NewMailCheck n;
    n.RequestNow(off, s);  // a forced check still runs
    EXPECT_EQ(off.resets, 1);
    // Ten ticks are well past the interval of 3, so the countdown has run out while checking is
    // off. The minute timer keeps going all the same, which lets the setting take effect later
    // without a restart.
    for (int minute = 0; minute < 10; ++minute) n.Tick(off, s, false);
    EXPECT_EQ(off.resets, 1);
    EXPECT_EQ(off.timerSets.back(), kMinuteTimer);
    s.checkingOn = true;
    n.Tick(off, s, false);
    EXPECT_EQ(off.resets, 2) << "the used-up countdown asks the setting again each minute";

    // No timer at the end of a check warns once.
    FakeHost none;
    none.timers = false;
    NewMailCheck k;
    // The request runs a complete check, and it is the attempt to set the next timer that fails.
    k.RequestNow(none, s);
    EXPECT_EQ(none.warnings, 1);
}

// The four scripted answers are used up by the request, a step, a timer tick and another step, in
// that order. Idle task and timer both drive the same fill, so it goes on even if one of them
// isn't called for a while.
TEST(NewMailCheck, ABackgroundCheckStepsUntilTheFillEnds) {
    FakeHost h;
    NewMailCheck m;
    CheckSettings s = AllAlarms();
    s.background = true;
    h.fills = {-1, -1, -1, 2};
    m.RequestNow(h, s);
    EXPECT_EQ(m.state(), kCheckBackground);
    EXPECT_EQ(m.idleTask(), 3);
    EXPECT_EQ(h.timerSets.back(), kHalfSecondTimer);
    EXPECT_FALSE(m.RequestNow(h, s));
    m.BackgroundStep(h, s);
    m.Tick(h, s, false);  // the half-second timer steps too
    EXPECT_EQ(m.state(), kCheckBackground);
    m.BackgroundStep(h, s);
    EXPECT_EQ(m.state(), kCheckAlarm);
    // The slot must be given back exactly once when the fill ends, or the idle task would go on
    // taking a place in the table.
    EXPECT_EQ(h.removed, std::vector<int>{3});
    EXPECT_EQ(m.idleTask(), -1);
    m.BackgroundStep(h, s);  // only in state 1
    EXPECT_EQ(m.state(), kCheckAlarm);

    // A full idle-task table ends the check as if nothing was new, and
    // frees no other task's slot.
    FakeHost full;
    full.freeSlot = -1;
    full.fills = {-1};
    NewMailCheck f;
    f.RequestNow(full, s);
    EXPECT_EQ(f.state(), kCheckIdle);
    // The -1 for "no slot" must not be handed to RemoveIdleTask.
    EXPECT_TRUE(full.removed.empty());
    EXPECT_EQ(full.timerSets.back(), kMinuteTimer);

    // The window going away ends a running background check.
    FakeHost gone;
    gone.fills = {-1};
    NewMailCheck g;
    g.RequestNow(gone, s);
    g.Stop(gone);
    EXPECT_EQ(gone.removed, std::vector<int>{3});
    EXPECT_EQ(g.state(), kCheckIdle);
}

// ---------------------------------------------------------------- texts

TEST(Texts, SlotsKeepTheirTextsUntilReusedOrFreedBySlotZero) {
    // Counting the loader's calls tells a refused slot apart from one that was loaded with an
    // empty text.
    int loads = 0;
    TextSlots t([&](unsigned id, char* text, int size) {
        ++loads;
        return std::snprintf(text, static_cast<size_t>(size), "text %u", id);
    });
    const char* a = t.Load(10, 3);
    const char* b = t.Load(11, 4);
    EXPECT_STREQ(a, "text 10");
    EXPECT_STREQ(b, "text 11");
    // Slot 9 is not available. The caller still gets an empty string and no null pointer, and the
    // loader isn't called, so the count stays at 2.
    EXPECT_STREQ(t.Load(12, 9), "");
    EXPECT_EQ(loads, 2);
    // Loading into slot 0 uses the shared text and frees the numbered slots. The pointers a and b
    // must not be read from here on.
    EXPECT_STREQ(t.Load(13, 0), "text 13");
    EXPECT_FALSE(t.SlotHolds(3));
    EXPECT_FALSE(t.SlotHolds(4));
    EXPECT_EQ(t.Load(14, -1), t.shared());
}

TEST(Texts, FilterDescriptionsByKind) {
    // The map stands in for the string resources. An id that isn't listed gives an empty text.
    auto text = [](unsigned id) {
        return std::map<unsigned, std::string>{
            {654, "Sender: "}, {655, "Recipient: "}, {656, "Subject: "}, {657, "On Date: "}, {658, " to "}}[id];
    };
    // A made-up date form keeps the expected texts independent of the system's date settings.
    auto date = [](int32_t d) { return "d" + std::to_string(d); };
    struct Case {
        ViewFilter f;
        std::string want;
    };
    // Kind 0 means no filter and gives no text at all, while an unknown kind such as 9 still gets
    // its brackets. Names are cut to 24 characters. A date range whose end is 0 or equals its
    // start is shown as a single day.
    for (const Case& c : std::vector<Case>{
             {{0, 0, 0, "x"}, ""},
             {{1, 0, 0, std::string(30, 'n')}, " [Sender: " + std::string(24, 'n') + "]"},
             {{2, 0, 0, "BERT"}, " [Recipient: BERT]"},
             {{4, 0, 0, "hello"}, " [Subject: hello]"},
             {{3, 700, 700, ""}, " [On Date: d700]"},
             {{3, 700, 0, ""}, " [On Date: d700]"},
             {{3, 700, 710, ""}, " [d700 to d710]"},
             {{9, 0, 0, "x"}, " []"}}) {
        EXPECT_EQ(FilterDescription(c.f, text, date), c.want) << c.f.kind;
    }
    uint8_t record[kViewFilterSize];
    // The filter goes through its fixed-size record and back, and the copy that was read is then
    // compared. "abc" and "ABC" count as the same filter text, but another end date makes a
    // different filter.
    WriteViewFilter({3, 5, 6, "abc"}, record);
    ViewFilter back = ReadViewFilter(record);
    EXPECT_EQ(back.kind, 3);
    EXPECT_EQ(back.to, 6);
    EXPECT_TRUE(SameViewFilter(back, {3, 5, 6, "ABC"}));
    EXPECT_FALSE(SameViewFilter(back, {3, 5, 7, "abc"}));
    EXPECT_TRUE(SameViewFilter({1, 1, 2, "x"}, {1, 3, 4, "X"})) << "dates count only for a date filter";
}

TEST(Texts, ItemDescriptionsLineEndsResultsAndWindowListLines) {
    // The empty braces set all members to zero or null, so the function sees just the members
    // filled in below.
    MailItemHeader h{};
    char subject[] = "Lunch";
    h.subject = subject;
    MailTextPart note{0, nullptr};
    MailItemBody b{};
    b.text = &note;
    EXPECT_EQ(ItemDescription(&h, &b, "Phone Message: from %s\n"), "Lunch");
    MailPhoneMessage phone{};
    MailTextPart call{1, &phone};
    b.text = &call;
    // The phone record is all zero and so has no caller. The name's place in the pattern stays
    // empty and the rest of the text remains.
    EXPECT_EQ(ItemDescription(&h, &b, "Phone Message: from %s\n"), "Phone Message: from \n");
    EXPECT_EQ(ItemDescription(nullptr, nullptr, "x"), "");
    EXPECT_EQ(ItemDescriptionOfForm(true, "Carl", "Phone Message: from %s\n"), "Phone Message: from Carl\n");
    EXPECT_EQ(ItemDescriptionOfForm(false, std::nullopt, "x"), "");
    // 300 characters are cut to 254.
    EXPECT_EQ(ItemDescriptionOfForm(false, std::string(300, 's'), "x").size(), 254u);

    char t1[] = "a\r\r\nb";
    // All carriage returns go, also two in a row, and the line feed stays.
    StripCarriageReturns(t1);
    EXPECT_STREQ(t1, "a\nb");
    char t2[] = "\r\r\r";
    StripCarriageReturns(t2);
    EXPECT_STREQ(t2, "");
    char t3[] = "\x81\rx\r";
    // The function marks 0x81 as a lead byte. The first \r is then the second byte of that
    // character and is kept, while the one after x stands alone and is removed.
    StripCarriageReturns(t3, [](unsigned char c) { return c == 0x81; });
    EXPECT_STREQ(t3, "\x81\rx") << "the byte after a lead byte is part of its character";

    // 5 and -1 both give 520, the text for results that have none of their own, so any code that
    // comes back can be shown to the user.
    const std::map<int, unsigned> results = {{0, 234}, {1, 499}, {2, 512}, {20, 513},
                                             {29, 715}, {32, 511}, {5, 520}, {-1, 520}};
    for (auto [r, id] : results) EXPECT_EQ(SendResultText(r), id) << r;

    // The file name may contain blanks, so the five numbers have to be taken from the end of the
    // line. What stands before them is the name.
    auto l = ParseWindowListLine("C:\\MAIL\\MY SALES FOLDER 0 10 20 300 200");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->file, "C:\\MAIL\\MY SALES FOLDER");
    EXPECT_EQ(l->place, (std::array<int, 5>{0, 10, 20, 300, 200}));
    EXPECT_EQ(FormatWindowListLine(*l), "C:\\MAIL\\MY SALES FOLDER 0 10 20 300 200");
    auto negative = ParseWindowListLine("F 0 -1 -1 -1 -1");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->place[4], -1);
    // The refused lines are an empty one, one with four numbers, one with five numbers but no
    // name, and two whose last word isn't a complete number. "5x" must not be read as 5.
    for (const char* bad : {"", "F 1 2 3 4", "0 1 2 3 4", "F 1 2 3 4 x", "F 1 2 3 4 5x"})
        EXPECT_FALSE(ParseWindowListLine(bad)) << bad;
}

// ---------------------------------------------------------------- frame rules

TEST(FrameRules, LaunchingInterfaceIdsDockingAndAccelerators) {
    // The program numbers have gaps, 3 to 5 and 6 to 8, so they can't be worked out from the
    // command by a fixed offset. 276 lies just past the range and gives 0.
    const std::map<int, int> launch = {{270, 1}, {271, 2}, {272, 3}, {273, 5}, {274, 6}, {275, 8}, {276, 0}};
    for (auto [cmd, program] : launch) EXPECT_EQ(LaunchProgramOf(cmd), program) << cmd;
    // The id packs both parts into one number: 4207 is 4000 + 2 x 100 + 7. The next two checks
    // take it apart again.
    EXPECT_EQ(InterfaceCommandId(2, 7), 4207);
    EXPECT_EQ(InterfacePositionOf(4207), 2);
    EXPECT_EQ(InterfaceItemOf(4207), 7);
    EXPECT_TRUE(IsInterfaceCommand(4207));
    EXPECT_FALSE(IsInterfaceCommand(5207));
    EXPECT_TRUE(IsSendInterfaceCommand(SendInterfaceCommandId(1, 0)));
    // The position moves one place, from 4 to 5, when the flag is set, so it has to be worked out
    // afresh whenever the flag changes.
    EXPECT_EQ(OtherMenuPosition(false), 4);
    EXPECT_EQ(OtherMenuPosition(true), 5);
    EXPECT_EQ(MacroMenuPosition(true, false, true), 6);

    // The description is a 34-byte head, with the title at 0 and the number of items at 32,
    // followed by items of 38 bytes: 34 + 2 x 38 = 110. The array starts zeroed, so the copied
    // texts end in a zero without one being written.
    uint8_t d[34 + 2 * 38] = {};
    std::memcpy(d, "Fax", 3);
    d[32] = 2;
    d[34 + 0] = 3;                     // a separator
    // The second item starts at 34 + 38 = 72. Its text lies 2 bytes in, its number 34 and its
    // flags 36, which puts the number at byte 106.
    std::memcpy(d + 34 + 38 + 2, "Send fax", 8);
    d[34 + 38 + 34] = 7;
    d[34 + 38 + 36] = 0x08;
    auto m = ReadInterfaceMenu(d, sizeof d);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, "Fax");
    ASSERT_EQ(m->items.size(), 2u);
    EXPECT_TRUE(m->items[0].separator);
    EXPECT_EQ(m->items[1].text, "Send fax");
    EXPECT_EQ(m->items[1].number, 7);
    EXPECT_EQ(m->items[1].flags, 0x08);
    EXPECT_FALSE(ReadInterfaceMenu(d, sizeof d - 1)) << "an item cut off refuses the description";
    // 20 bytes don't even hold the 34-byte head, so the number of items must not be read from
    // them.
    EXPECT_FALSE(ReadInterfaceMenu(d, 20));

    // Of the six combinations, two pass: -1 with both flags false, and 1 with both flags true. A
    // request of 0 is refused.
    EXPECT_FALSE(DockRequestAllowed(false, 1, true)) << "a dock while docked";
    EXPECT_FALSE(DockRequestAllowed(false, 0, true));
    EXPECT_TRUE(DockRequestAllowed(false, -1, false));
    EXPECT_TRUE(DockRequestAllowed(true, 1, true));
    EXPECT_FALSE(DockRequestAllowed(true, 1, false));
    EXPECT_FALSE(DockRequestAllowed(true, -1, true));
    EXPECT_EQ(DockResultOf(1), kDockDone);
    EXPECT_EQ(DockResultOf(0), kDockNotDone);
    EXPECT_EQ(DockResultOf(6), kDockFailed);
    EXPECT_STREQ(AcceleratorName(1), "ZmailInboxAccel");
    EXPECT_STREQ(AcceleratorName(5), "ZmailPhoneAccel");
    // Past the last name the answer is null, so a caller has to test it before use.
    EXPECT_EQ(AcceleratorName(6), nullptr);
}

// ---------------------------------------------------------------- dialog templates

// A DIALOG resource as the resource compiler writes it.
std::vector<uint8_t> Template() {
    std::vector<uint8_t> t;
    // Appends the low byte first, and u32 below appends the low word first. The result has the
    // byte order of a resource file whatever machine runs the test.
    auto u16 = [&](uint16_t v) {
        t.push_back(static_cast<uint8_t>(v));
        t.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    };
    // Template texts are 16-bit characters closed by a zero word. An empty text is therefore a
    // single zero word, not nothing.
    auto text = [&](const char* s) {
        for (; *s; ++s) u16(static_cast<uint8_t>(*s));
        u16(0);
    };
    u32(0x40000040);  // WS_CHILD | DS_SETFONT
    u32(0);
    u16(2);  // items
    u16(0), u16(0), u16(240), u16(120);
    u16(0), u16(0);  // no menu, no class
    text("");        // caption
    // Point size and face are part of the template only because the style above contains
    // DS_SETFONT. Without that bit the items would follow the caption directly.
    u16(8), text("MS Sans Serif");
    // Each item has to start at a multiple of four bytes, hence the padding first. The head here
    // is 54 bytes, so the first item starts at 56. That item takes 70 bytes and ends at 126, so
    // the second starts at 128.
    auto item = [&](uint32_t style, int16_t x, uint16_t id, bool atom, const char* cls, const char* caption) {
        while (t.size() % 4) t.push_back(0);
        u32(style), u32(0), u16(static_cast<uint16_t>(x)), u16(8), u16(150), u16(10), u16(id);
        // 0xFFFF says that a class number follows in place of a name, and 0x80 is the number of
        // the button class. The reader is expected to turn it into "button".
        if (atom) u16(0xFFFF), u16(0x80);
        else text(cls);
        text(caption);
        u16(0);
    };
    item(0x50010003, 10, 160, true, nullptr, "&Save settings on exit");
    item(0x50000000, 20, 162, false, "TabbedDialog", "");
    return t;
}

TEST(DialogTemplates, ItemsAreReadAndACutTemplateIsRefused) {
    std::vector<uint8_t> t = Template();
    auto d = ReadDialogTemplate(t.data(), t.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pointSize, 8);
    EXPECT_EQ(d->face, "MS Sans Serif");
    ASSERT_EQ(d->items.size(), 2u);
    EXPECT_EQ(d->items[0].className, "button");
    EXPECT_EQ(d->items[0].text, "&Save settings on exit");
    EXPECT_EQ(d->items[0].id, 160);
    EXPECT_EQ(d->items[1].className, "TabbedDialog");
    EXPECT_EQ(d->items[1].x, 20);
    // Of the 176 bytes, the cuts leave nothing, a part of the head, a part of the first item, and
    // all but the last byte. The last one shows that even the closing word of the last item is
    // checked.
    for (size_t cut : {size_t{0}, size_t{10}, t.size() / 2, t.size() - 1})
        EXPECT_FALSE(ReadDialogTemplate(t.data(), cut)) << cut;
    // Byte 8 is the low byte of the item count, after the two 32-bit styles. It turns 2 items into
    // 255.
    t[8] = 0xFF;  // more items than the template holds
    EXPECT_FALSE(ReadDialogTemplate(t.data(), t.size()));
    // Version 1 followed by FFFF opens an extended template, whose fields are laid out
    // differently. It must be refused and not read as a plain one.
    std::vector<uint8_t> extended = {1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ReadDialogTemplate(extended.data(), extended.size()));
}

// ---------------------------------------------------------------- item form

TEST(FormLayout, EachKindHasItsControlsInTabOrder) {
    // In the lists, a phone message has controls 14 to 20 where a note has 13, and 31 is added
    // only when it is composed. The merge form is the composed note without 7 and 10. Stored items
    // from source 0 have 22 in front and lack 25.
    struct Case {
        FormShape shape;
        std::vector<int> ids;
    } cases[] = {
        {{kFormComposed, false, 0}, {30, 25, 5, 28, 7, 10, 8, 11, 9, 12, 13, 21}},
        {{kFormStored, false, 1}, {23, 24, 30, 25, 3, 10, 27, 11, 33, 13, 21}},
        {{kFormStored, false, 0}, {22, 23, 24, 30, 3, 10, 27, 11, 33, 13, 21}},
        {{kFormMerge, false, 0}, {30, 25, 5, 28, 8, 11, 9, 12, 13, 21}},
        {{kFormComposed, true, 0}, {30, 25, 5, 28, 7, 10, 8, 11, 9, 12, 14, 15, 16, 31, 17, 18, 19, 20, 21}},
        {{kFormStored, true, 2}, {23, 24, 30, 25, 3, 10, 27, 11, 33, 14, 15, 16, 17, 18, 19, 20, 21}},
    };
    for (const Case& c : cases) {
        // The number names the case in a failure message: kind times ten plus the source, and 100
        // more for a phone message.
        SCOPED_TRACE(c.shape.formKind * 10 + c.shape.source + (c.shape.phone ? 100 : 0));
        EXPECT_EQ(FormControls(c.shape), c.ids);
        // The rectangles are compared by id and in order, so a control that is missing, extra or
        // out of tab order fails.
        std::vector<int> laid;
        FormMeasures m;
        m.width = 500;
        m.height = 400;
        m.lineHeight = 16;
        for (const FormRect& r : FormLayout(c.shape, m)) laid.push_back(r.id);
        EXPECT_EQ(laid, c.ids) << "every control gets its rectangle";
    }
}

TEST(FormLayout, TheSumsOfComposedAndStoredNotesAndPhoneMessages) {
    FormMeasures m;
    m.width = 503;
    m.height = 400;
    m.lineHeight = 16;  // rows 24 high, 28 apart
    m.to = 14, m.cc = 15, m.bcc = 20, m.subject = 40, m.sender = 38, m.date = 26, m.receipt = 90;
    m.link = 22, m.unlink = 34;
    m.flags[0] = 60, m.flags[1] = 50, m.flags[2] = 40, m.flags[3] = 45;
    // A control missing from the layout gives an empty rectangle, so the test reports a mismatch
    // and doesn't follow a null pointer.
    auto rect = [](const std::vector<FormRect>& l, int id) {
        const FormRect* r = FindFormRect(l, id);
        return r ? *r : FormRect{};
    };
    // Composed note: b = (503 - 110 - 10) / 3 = 127; L = 26; A = 462.
    auto l = FormLayout({kFormComposed, false, 0}, m);
    EXPECT_EQ(rect(l, kCtlSend), (FormRect{kCtlSend, 127, 0, 254, 22}));
    // The receipt box follows three buttons of 127: 381 + 5 = 386. It is 90 + 20 = 110 wide and
    // ends at 496.
    EXPECT_EQ(rect(l, kCtlReceipt), (FormRect{kCtlReceipt, 386, 0, 496, 22}));
    EXPECT_EQ(rect(l, kCtlToButton), (FormRect{kCtlToButton, 5, 28, 31, 52}));
    EXPECT_EQ(rect(l, kCtlBcc), (FormRect{kCtlBcc, 36, 84, 498, 108}));
    EXPECT_EQ(rect(l, kCtlSubject), (FormRect{kCtlSubject, 50, 112, 498, 136}));
    // The fourth row starts at 112 and is 24 high. With 6 more the text starts at 142 and fills
    // the rest of the window.
    EXPECT_EQ(rect(l, kCtlText), (FormRect{kCtlText, 0, 142, 503, 400}));
    // Stored note from the Inbox: five buttons, the first three 101 wide;
    // L = 15, S = 38, M = (503 - 30 - 48) / 2 = 212.
    l = FormLayout({kFormStored, false, 1}, m);
    // 503 / 5 is 100 with 3 left over. The first three buttons take one pixel more each, so the
    // row ends at 3 x 101 + 2 x 100 = 503, flush with the window.
    EXPECT_EQ(rect(l, kCtlNext), (FormRect{kCtlNext, 0, 0, 101, 22}));
    EXPECT_EQ(rect(l, kCtlSave), (FormRect{kCtlSave, 303, 0, 403, 22}));
    EXPECT_EQ(rect(l, kCtlDelete), (FormRect{kCtlDelete, 403, 0, 503, 22}));
    EXPECT_EQ(rect(l, kCtlTo), (FormRect{kCtlTo, 25, 28, 237, 52}));
    // The To field ends at 25 + 212 = 237. The label of 38 with 5 on each side puts the sender at
    // 285, and 285 + 212 = 497.
    EXPECT_EQ(rect(l, kCtlSender), (FormRect{kCtlSender, 285, 28, 497, 52}));
    EXPECT_EQ(rect(l, kCtlDate), (FormRect{kCtlDate, 285, 56, 497, 80}));
    EXPECT_EQ(rect(l, kCtlText).top, 114);
    // Composed phone message: the fields (A + L - K - 10) / 3 = 146 wide, the
    // Link button at the right edge, 8 above the field row; the flags with
    // (503 - 15 - 275) / 3 = 71 between them.
    l = FormLayout({kFormComposed, true, 0}, m);
    EXPECT_EQ(rect(l, kCtlCc), (FormRect{kCtlCc, 36, 56, 249, 80}));
    EXPECT_EQ(rect(l, kCtlBccButton), (FormRect{kCtlBccButton, 254, 56, 280, 80}));
    EXPECT_EQ(rect(l, kCtlCompany), (FormRect{kCtlCompany, 156, 100, 302, 124}));
    // The button is 40 wide, 6 more than the longer of its two captions (34 against 22), so the
    // caption can change without moving anything.
    EXPECT_EQ(rect(l, kCtlLink), (FormRect{kCtlLink, 458, 92, 498, 124}));
    // Each flag is its label plus 20. The first runs from 5 to 85, the gap of 71 leads to 156, and
    // 50 + 20 = 70 gives the right edge, 226.
    EXPECT_EQ(rect(l, kCtlReturned), (FormRect{kCtlReturned, 156, 128, 226, 152}));
    EXPECT_EQ(rect(l, kCtlText).top, 158);
    // A window too narrow for its labels gives empty controls, never negative.
    m.width = 20;
    for (const FormRect& r : FormLayout({kFormComposed, true, 0}, m)) EXPECT_GE(r.right, r.left) << r.id;
}

}  // namespace
}  // namespace zmail

// Replies and forwards of a received note that had a Cc; a stored item
// shows what it holds.
TEST(Replies, ListsSubjectAndTextOfRepliesForwardsAndStoredItems) {
    using zmail::Opening;
    const std::string sender = "ANNA";
    const std::vector<std::string> to = {"SAM", "BERT"}, cc = {"CARL"}, bcc = {"DORA"};
    // A reply goes to the sender alone and drops the Cc. A forward starts without a recipient and
    // keeps the Cc. For a stored item the lists and subject stay as they are even when it is
    // opened as a reply, and its Bcc comes out empty.
    struct Case {
        Opening how;
        bool stored;
        std::vector<std::string> to, cc, bcc;
        const char* subject;
        size_t shift;
    } cases[] = {
        {Opening::Reply, false, {"ANNA"}, {}, {"DORA"}, "RE: X", 53},
        {Opening::Forward, false, {}, {"CARL"}, {"DORA"}, "FWD: X", 53},
        {Opening::Show, false, {"SAM", "BERT"}, {"CARL"}, {"DORA"}, "X", 0},
        {Opening::Reply, true, {"SAM", "BERT"}, {"CARL"}, {}, "X", 0},
    };
    for (const Case& c : cases) {
        auto lists = zmail::OpenedLists(c.how, c.stored, &sender, to, cc, bcc);
        EXPECT_EQ(lists.to, c.to) << static_cast<int>(c.how) << c.stored;
        EXPECT_EQ(lists.cc, c.cc) << static_cast<int>(c.how) << c.stored;
        EXPECT_EQ(lists.bcc, c.bcc) << static_cast<int>(c.how) << c.stored;
        EXPECT_EQ(zmail::OpenedSubject(c.how, c.stored, "X"), c.subject);
        // The shift is the length of what is put before the original text: 4 line feeds, the 47
        // characters of the separator line and 2 more line feeds make 53. The two must change
        // together.
        EXPECT_EQ(zmail::OpenedTextShift(c.how, c.stored), c.shift);
    }
    EXPECT_EQ(zmail::OpenedText(Opening::Reply, false, "body"),
              "\n\n\n\n---------- start of original message ----------\n\nbody");
    EXPECT_EQ(zmail::OpenedText(Opening::Show, false, "body"), "body");
    EXPECT_TRUE(zmail::OpenedLists<std::string>(Opening::Reply, false, nullptr, to, cc, bcc).to.empty())
        << "no sender: nobody to reply to";
}

// The receipt's lines, and another user's long texts cut so that the text
// stays inside its block.
TEST(Replies, ReceiptTextsAndTheirCutsWithinTheBlock) {
    // The size of the block the receipt has to fit in. ReceiptText takes it as an argument and
    // must never return more characters than this.
    constexpr size_t kRoom = 903;
    zmail::ReceiptFacts f;
    f.about = "X";
    f.reader = "B";
    f.readDate = "Sunday, December 27, 2026";
    f.readTime = "5:01";
    f.sender = "A";
    f.sentDate = "Saturday, December 26, 2026";
    f.sentTime = "17:45";
    EXPECT_EQ(zmail::ReceiptText(f, kRoom), "Message Subject: X\r\n"
                                     "Message Read by: B on Sunday, December 27, 2026 5:01\r\n"
                                     "Message Sent by: A on Saturday, December 26, 2026 17:45\r\n");
    f.about.clear();
    // rfind with position 0 tests how the text begins. With an empty subject the blank after the
    // colon goes too, and for a phone message the first line ends in a line feed alone.
    EXPECT_EQ(zmail::ReceiptText(f, kRoom).rfind("Message Subject:\r\nMessage Read by: B", 0), 0u);
    f.phone = true;
    f.about = "Mr Smith";
    EXPECT_EQ(zmail::ReceiptText(f, kRoom).rfind("Phone Message: from Mr Smith\nMessage Read by", 0), 0u);

    f.phone = false;
    // The pairs make the subject, the sender or both too long by far. In the last pair, 900 and
    // 100 would each fit alone but not together with the fixed lines, so the cut has to look at
    // the sum.
    for (auto [subject, sender] : {std::pair<size_t, size_t>{5000, 5}, {5, 5000}, {5000, 5000}, {900, 100}}) {
        f.about = std::string(subject, 's');
        f.sender = std::string(sender, 'n');
        std::string t = zmail::ReceiptText(f, kRoom);
        ASSERT_FALSE(t.empty());
        EXPECT_LE(t.size(), kRoom) << subject << " " << sender;
        EXPECT_NE(t.find("Message Read by: B on Sunday, December 27, 2026 5:01\r\n"), std::string::npos);
        EXPECT_NE(t.find("Message Sent by: n"), std::string::npos) << "the sender keeps a part of the name";
        // The last eight characters are a blank, the time and the line end. They must survive,
        // which shows that the names are shortened and not the end of the finished text.
        EXPECT_EQ(t.substr(t.size() - 8), " 17:45\r\n");
    }
    f.reader = std::string(2000, 'r');
    EXPECT_EQ(zmail::ReceiptText(f, kRoom), "") << "our own line too long: no receipt, nothing written past the block";
    // The first five characters are "Anna " with a blank at the end, and the result doesn't keep
    // that blank.
    EXPECT_EQ(zmail::CutName("Anna Maria Smith", 5), "Anna");
    EXPECT_EQ(zmail::CutName("Anna", 40), "Anna");
}

// A private folder's password in any case of its letters, three tries,
// cancel and a failed dialog; the record's file name is never cut.
TEST(Folders, PasswordsAttemptsAndTheFileName) {
    // Building and matching must use the same key: the check with "OTHERK" below fails although
    // the password is right.
    constexpr char kKey[] = "Z6KEYS";
    uint8_t rec[MAIL_FOLDERRECORD_SIZE];
    ASSERT_TRUE(zmail::FolderBuildRecord(rec, true, "C:\\Mail.Old\\Sales.fml", "Sales", "Secret", kKey));
    // Only the extension of the last part goes. The dot in "Mail.Old" belongs to a directory and
    // stays.
    EXPECT_EQ(codec::get_text<MailFolderLayout::FileName>(rec), "C:\\Mail.Old\\Sales");
    EXPECT_EQ(codec::get<MailFolderLayout::Private>(rec), 1u);
    EXPECT_EQ(codec::get<MailFolderLayout::PasswordLength>(rec), 6u);
    EXPECT_NE(std::memcmp(rec + MailFolderLayout::Password::offset, "secret", 6), 0) << "not kept as typed";
    EXPECT_TRUE(zmail::FolderPasswordMatches(rec, "sECRET", kKey));
    EXPECT_FALSE(zmail::FolderPasswordMatches(rec, "Secre", kKey));
    EXPECT_FALSE(zmail::FolderPasswordMatches(rec, "Secret", "OTHERK")) << "another key, another form";

    // Plays the dialog from a list of answers: 1 means a password was entered, 2 cancelled, -1
    // that the dialog failed. The password is checked against rec as it is at the time of the
    // call, so building another record changes what run accepts.
    auto run = [&](std::vector<std::pair<int, std::string>> answers, int* asked) {
        *asked = 0;
        return zmail::FolderPasswordAttempts(
            [&](std::string* typed) {
                // at() throws when more prompts come than the script has answers, so one try too
                // many fails the test.
                auto [answer, text] = answers.at(static_cast<size_t>((*asked)++));
                *typed = text;
                return answer;
            },
            [&](const std::string& typed) {
                // Takes the part of a store that can't check the password. Its error code must
                // come through unchanged and not count as a wrong try.
                if (typed == "broken") return static_cast<int>(MAIL_ERR_DAMAGED);
                return zmail::FolderPasswordMatches(rec, typed, kKey) ? 1 : 0;
            });
    };
    int asked = 0;
    EXPECT_EQ(run({{1, "sECRET"}}, &asked), 1);
    EXPECT_EQ(run({{1, "wrong"}, {1, "no"}, {1, "SECRET"}}, &asked), 1);
    EXPECT_EQ(run({{1, "a"}, {1, "b"}, {1, "c"}}, &asked), MAIL_ERR_PASSWORD);
    // run sets the counter back to 0 each time, so the 3 belongs to the last call alone.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(zmail::SendResultText(MAIL_ERR_PASSWORD), 715u);
    // Cancelling after a wrong try gives 0, not the password error.
    EXPECT_EQ(run({{1, "a"}, {2, ""}}, &asked), 0) << "cancelled";
    EXPECT_EQ(run({{-1, ""}}, &asked), 2) << "the dialog failed";
    EXPECT_EQ(run({{1, "broken"}}, &asked), MAIL_ERR_DAMAGED) << "the store's error ends the attempts";

    // An empty password matches only an empty one.
    ASSERT_TRUE(zmail::FolderBuildRecord(rec, true, "Plain", "", "", kKey));
    EXPECT_TRUE(zmail::FolderPasswordMatches(rec, "", kKey));
    EXPECT_FALSE(zmail::FolderPasswordMatches(rec, "x", kKey));

    // Extensions only after the last separator; long paths and passwords refused.
    EXPECT_EQ(zmail::FolderNameWithoutExtension("C:\\Mail.Old\\Sales"), "C:\\Mail.Old\\Sales");
    // One extension is removed, not all of them.
    EXPECT_EQ(zmail::FolderNameWithoutExtension("Q1.Sales.fml"), "Q1.Sales");
    EXPECT_EQ(zmail::FolderNameWithoutExtension("D:Team.fml"), "D:Team");
    // Without its extension this path is 3 + 80 = 83 characters and is refused. The next name has
    // 84 with its extension but 80 without, and is taken: the limit counts what is stored, and a
    // long name is refused rather than shortened.
    std::string longPath = "C:\\" + std::string(80, 'f') + ".fml";
    EXPECT_FALSE(zmail::FolderBuildRecord(rec, false, longPath, "", "", kKey));
    EXPECT_TRUE(zmail::FolderBuildRecord(rec, false, std::string(80, 'f') + ".fml", "", "", kKey));
    // 17 characters are too long for a password, and the record is refused instead of keeping a
    // shortened one.
    EXPECT_FALSE(zmail::FolderBuildRecord(rec, true, "Sales", "", std::string(17, 'p'), kKey));
}
