/*
 * Queues made-up key and mouse records in the fixture's input and checks which event codes
 * KbdReadEvent turns them into and how those codes are named. The tests that read events queue
 * their whole input first, so events must come out in the order of the records, and one too many
 * or too few shows at the next read. After() puts milliseconds between records, which the
 * double-click, held-button and clock checks depend on. The name lookup is also tested by itself,
 * without the fixture.
 */
#include <gtest/gtest.h>

#include "dbconvert/tui/keynames.h"
#include "tui_fixture.h"

using namespace tui;

namespace {

class Events : public tuitest::TuiTest {};

}  // namespace

// Plain characters come back as their CP437 byte, so U+00E4 gives 0x84. Ctrl with a letter is
// 0xE000 plus the letter's place in the alphabet: Ctrl+M is 0xE00D and so stays apart from Enter,
// which is 13. Right Alt with left Ctrl counts as neither when the record carries a character: the
// '@' row must give a bare '@'.
TEST_F(Events, KeyRecordsBecomeEventCodesAndKeyNames) {
    struct Case {
        // The first three fields go into the record; the other three are what must come back for
        // it.
        uint16_t vk;
        char16_t ch;
        uint32_t state;
        TuiEventCode code;
        const char* shortName;
        const char* longName;
    } cases[] = {
        {'A', u'a', 0, 'a', "a", "a"},
        {'A', u'A', kShift, 'A', "A", "A"},
        {'A', 1, kLeftCtrl, 0xE001, "Ctrl+A", "Ctrl+A"},
        {'M', 13, kRightCtrl, 0xE00D, "Ctrl+M", "Ctrl+M"},
        {'Z', u'z', kLeftAlt, 0x2C00, "Alt+Z", "Alt+Z"},
        {'2', u'2', kLeftAlt, 0x7900, "Alt+2", "Alt+2"},
        {'0', u'0', kLeftAlt, 0x8100, "Alt+0", "Alt+0"},
        {vk::kReturn, 13, 0, 13, "\u25C4\u2500\u2518", "Enter"},
        {vk::kReturn, 10, kLeftCtrl, 10, "Ctrl+\u25C4\u2500\u2518", "Ctrl+Enter"},
        {vk::kTab, 9, 0, 9, "\u2500\u2500\u25BA\u2502", "Tab"},
        {vk::kTab, 9, kShift, 0x0F00, "\u2502\u25C4\u2500\u2500", "Shift+Tab"},
        {vk::kTab, 0, kLeftCtrl, 0x9400, "Ctrl+Tab", "Ctrl+Tab"},
        {vk::kBack, 8, 0, 8, "\u25C4\u2500", "Backspace"},
        {vk::kBack, 127, kLeftCtrl, 127, "\u2302", "\u2302"},
        {vk::kEscape, 27, 0, 27, "Esc", "Esc"},
        {vk::kSpace, u' ', 0, ' ', " ", " "},
        {vk::kSpace, u' ', kLeftCtrl, 0xFC20, "Ctrl+Space", "Ctrl+Space"},
        {vk::kSpace, u' ', kLeftAlt, 0xFD20, "Alt+Space", "Alt+Space"},
        {vk::kLeft, 0, 0, 0x4B00, "\u2190", "Left"},
        {vk::kLeft, 0, kShift | kEnhancedKey, 0xFC00, "Shift+\u2190", "Shift+Left"},
        {vk::kLeft, 0, kLeftCtrl, 0x7300, "Ctrl+\u2190", "Ctrl+Left"},
        {vk::kUp, 0, kLeftCtrl, 0x8D00, "Ctrl+\u2191", "Ctrl+Up"},
        {vk::kEnd, 0, kShift, 0xFC03, "Shift+End", "Shift+End"},
        {vk::kInsert, 0, kShift, 0xA000, "Shift+Ins", "Shift+Ins"},
        {vk::kDelete, 0, 0, 0x5300, "Del", "Del"},
        {vk::kDelete, 0, kShift, 0xA100, "Shift+Del", "Shift+Del"},
        {vk::kPrior, 0, kLeftCtrl, 0x8400, "Ctrl+PgUp", "Ctrl+PgUp"},
        {vk::kF1, 0, 0, 0x3B00, "F1", "F1"},
        {vk::kF10, 0, kShift, 0x5D00, "Shift+F10", "Shift+F10"},
        {vk::kF1, 0, kLeftCtrl, 0x5E00, "Ctrl+F1", "Ctrl+F1"},
        {vk::kF1 + 1, 0, kLeftAlt, 0x6900, "Alt+F2", "Alt+F2"},
        {vk::kF12, 0, kLeftCtrl, 0x8A00, "Ctrl+F12", "Ctrl+F12"},
        {vk::kF11, 0, 0, 0x8500, "F11", "F11"},
        {vk::kOemMinus, u'-', kLeftAlt, 0x8200, "Alt+Minus", "Alt+Minus"},
        {vk::kOemPlus, u'=', kLeftAlt, 0x8300, "Alt+Equal", "Alt+Equal"},
        {vk::kOem1, u';', kLeftAlt, 0x2700, "Alt+;", "Alt+;"},
        {vk::kAdd, u'+', kLeftCtrl, 0x9000, "Ctrl+Plus", "Ctrl+Plus"},
        {vk::kNumpad0 + 7, u'7', kNumLock, '7', "7", "7"},
        {'Q', u'@', kRightAlt | kLeftCtrl, '@', "@", "@"},  // AltGr
        {0, u'\u00E4', 0, 0x84, "\u00E4", "\u00E4"},
    };
    // All rows are queued before the first read, so a row that gave no event or two would shift
    // the ones after it.
    for (const Case& c : cases) input.Key(c.vk, c.ch, c.state);
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, KbdReadEvent(tui)) << std::hex << "vk " << c.vk << " state " << c.state;
        // Names are CP437 bytes and the literals UTF-8, hence the conversion. Ctrl+Backspace is
        // code 127 and gets the picture of that byte as its name.
        EXPECT_EQ(c.shortName, Cp437ToUtf8(KeyNameShort(c.code))) << std::hex << c.code;
        EXPECT_EQ(c.longName, Cp437ToUtf8(KeyNameLong(c.code))) << std::hex << c.code;
    }
    EXPECT_EQ(0, input.exhausted);
}

// Alt counts as a key of its own only if nothing else happened while it was down. The first line
// repeats the press, as a held key does, and must still give a single EvAltAlone. Alt+X gives
// 0x2D00 and nothing on release. A release that carries a character gives that character, here
// U+00E9 as 0x82.
TEST_F(Events, AltAloneOnceAndNotAfterAnotherKey) {
    input.KeyDown(vk::kMenu, 0, kLeftAlt).KeyDown(vk::kMenu, 0, kLeftAlt).KeyUp(vk::kMenu);
    input.KeyDown(vk::kMenu, 0, kLeftAlt).Key('X', u'x', kLeftAlt).KeyUp(vk::kMenu);
    input.KeyDown(vk::kMenu, 0, kLeftAlt).KeyUp(vk::kMenu, u'\u00E9');  // Alt and keypad digits
    // Esc closes the queue: a surplus event from the Alt releases would be read in its place.
    input.Key(vk::kEscape, 27);
    EXPECT_EQ(EvAltAlone, KbdReadEvent(tui));
    EXPECT_EQ(0x2D00, KbdReadEvent(tui));
    EXPECT_EQ(0x82, KbdReadEvent(tui));
    EXPECT_EQ(EvEsc, KbdReadEvent(tui));
    EXPECT_EQ(0, input.exhausted);
}

// One record with a repeat count of 3 must give three events, so the reader has to keep the rest
// of the count between calls.
TEST_F(Events, RepeatedKeysComeAsOftenAsTheRecordSays) {
    TuiInputRecord r;
    r.virtualKey = vk::kDown;
    r.repeatCount = 3;
    input.Record(r);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(EvDown, KbdReadEvent(tui));
}

// Function keys and Alt+digit codes run in steps of 0x100. Alt+2 is 0x7900 and Alt+0 is 0x8100,
// eight steps on, because 0 follows 9 as on the keyboard. Codes without a name give an empty
// string, not null, while 0xB500 gives "Ctrl+?".
TEST(KeyNames, RangesAndTables) {
    struct Case {
        uint16_t code;
        const char* name;
    } cases[] = {
        {0x5E00, "Ctrl+F1"}, {0x7900, "Alt+2"},     {0x8100, "Alt+0"},    {0x2C00, "Alt+Z"},
        {0x1E00, "Alt+A"},   {0x8A00, "Ctrl+F12"},  {0x8600, "F12"},      {0x8700, "Shift+F11"},
        {0x8C00, "Alt+F12"}, {0x4400, "F10"},       {0xE01A, "Ctrl+Z"},   {0xFD00, ""},
        {0xB500, "Ctrl+?"},  {0x7100, "Alt+F10"},   {0x0001, ""},         {0x4C00, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.name, KeyNameLong(c.code)) << std::hex << c.code;
    // The short name is the CP437 left arrow, byte 0x1B, which has the same value as the Esc
    // character; it must be drawn or converted, not sent to a terminal as it is.
    EXPECT_EQ("\x1B", KeyNameShort(0x4B00));
    EXPECT_EQ("Left", KeyNameLong(0x4B00));
    // The last argument asks for the long name. Entry 2 has none, so its short name is returned
    // instead; a code that isn't in the table gives nullptr.
    const TuiKeyNameEntry table[] = {{1, "s", "l"}, {2, "t", nullptr}};
    EXPECT_STREQ("l", KeyTableLookup(1, table, 2, true));
    EXPECT_STREQ("t", KeyTableLookup(2, table, 2, true));
    EXPECT_EQ(nullptr, KeyTableLookup(3, table, 2, false));
}

// The gaps decide each result. The second pair of presses is 90 ms apart and makes one double
// click; the right-button pair is 420 ms apart and stays two clicks. The 600 ms pauses keep one
// case from running into the next.
TEST_F(Events, ClicksDoubleClicksAndHeldButtons) {
    // One click.
    input.Mouse(10, 5, kLeftButton).After(30).Mouse(10, 5, 0).After(600);
    // Two clicks within five ticks.
    input.Mouse(11, 6, kLeftButton).After(30).Mouse(11, 6, 0).After(60).Mouse(11, 6, kLeftButton).After(30);
    input.Mouse(11, 6, 0).After(600);
    // Two right clicks further apart than the window: two clicks.
    input.Mouse(12, 7, kRightButton).After(20).Mouse(12, 7, 0).After(400);
    input.Mouse(12, 7, kRightButton).After(20).Mouse(12, 7, 0).After(600);
    // Held for a second, then released.
    input.Mouse(13, 8, kLeftButton).After(1000).Mouse(14, 8, 0).After(100);
    input.Key(vk::kEscape, 27);

    EXPECT_EQ(EvLeftClick, KbdReadEvent(tui));
    EXPECT_EQ(10, tui.events.MouseColumn);
    EXPECT_EQ(5, tui.events.MouseRow);
    EXPECT_EQ(EvLeftDouble, KbdReadEvent(tui));
    EXPECT_EQ(EvRightClick, KbdReadEvent(tui));
    EXPECT_EQ(EvRightClick, KbdReadEvent(tui));
    int held = 0;
    // Declared outside the loop because the event that ends it is checked afterwards: it must be
    // the release, reported at column 14 where the button came up, not at 13 where it went down.
    TuiEventCode code;
    while ((code = KbdReadEvent(tui)) == EvLeftHeld) ++held;
    EXPECT_GT(held, 5);   // repeated once a tick while down
    EXPECT_LT(held, 30);  // ... not in a busy loop
    EXPECT_EQ(EvLeftUp, code);
    EXPECT_EQ(14, tui.events.MouseColumn);
    EXPECT_EQ(EvEsc, KbdReadEvent(tui));
    EXPECT_EQ(0, input.exhausted);
}

TEST_F(Events, WithoutAMouseRecordsAreDropped) {
    input.mouse = false;
    // The flag is cleared before this second Tui is built, since the fixture's own was made while
    // the flag still had its earlier value.
    Tui noMouse(pool, lang, input);
    input.Mouse(1, 1, kLeftButton).After(20).Mouse(1, 1, 0).Key('A', u'a');
    EXPECT_EQ('a', KbdReadEvent(noMouse));
}

TEST_F(Events, TheClockIsDrawnAtOnceThenOnceAMinuteAndWaitingNeverSpins) {
    KbdShowClock(tui);
    // 125000 ms is two minutes and five seconds, so the clock passes two full minutes before the
    // key arrives.
    input.After(125000).Key(vk::kEscape, 27);  // 9:02:05
    EXPECT_EQ(EvEsc, KbdReadEvent(tui));
    EXPECT_EQ("Mon 01/01/1990", tuitest::Text(input.shown, 2, 1, 14));
    EXPECT_EQ(" 9:02am", tuitest::Text(input.shown, 71, 1, 7));
    EXPECT_EQ("30*14", tuitest::Attrs(input.shown, 2, 1, 14));
    // 9:00 at once, 9:01 and 9:02 at the minutes: three waits for three draws.
    EXPECT_LE(input.waits, 4);
    EXPECT_EQ(DATETOJULIAN(1, 1, 1990), tui.events.today);
    // Minutes are counted from midnight: 9 * 60 + 2 = 542.
    EXPECT_EQ(9 * 60 + 2, tui.events.minutes);
}
