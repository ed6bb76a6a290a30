// The note window's key table, the recording of typed text and keys, and
// the frame's heights, caption drag and scroll bar.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "contact/notes/logic/noteframegeom.h"
#include "contact/notes/logic/notekeys.h"

using namespace notes;

// Checks the mapping from key to number, from number to command name, and from the name back to
// the number. Ctrl+Tab has a number but no command name, so null is expected there, and
// EXPECT_STREQ accepts null on both sides.
TEST(NoteKeys, TableGivesEachKeyItsWorker) {
    struct Case {
        int vk;
        bool ctrl;
        int number;
        const char* command;
    } cases[] = {
        {kVkUp, false, 1180, "NoteUp"},          {kVkUp, true, 1180, "NoteUp"},
        {kVkDown, true, 1181, "NoteDown"},       {kVkLeft, false, 1182, "NoteLeft"},
        {kVkRight, false, 1183, "NoteRight"},    {kVkBack, true, 1184, "NoteBackspace"},
        {kVkDelete, false, 1185, "NoteDelete"},  {kVkLeft, true, 1186, "NoteWordLeft"},
        {kVkRight, true, 1187, "NoteWordRight"}, {kVkHome, false, 1188, "NoteStartLine"},
        {kVkEnd, false, 1189, "NoteEndLine"},    {kVkPrior, false, 1190, "NotePgUp"},
        {kVkNext, false, 1191, "NotePgDn"},      {kVkPrior, true, 1192, "NoteStartFile"},
        {kVkNext, true, 1193, "NoteEndFile"},    {kVkHome, true, 1194, "NoteTopView"},
        {kVkEnd, true, 1195, "NoteEndView"},     {kVkReturn, false, 1196, "NoteReturn"},
        {kVkTab, true, 1197, nullptr},           {'A', false, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.number, NoteKeyFunction(c.vk, c.ctrl)) << c.vk << " " << c.ctrl;
        // 0 means the key has no function, so there is no name to look up.
        if (!c.number) continue;
        const char* name = NoteKeyCommandName(c.number);
        EXPECT_STREQ(c.command, name);
        if (name) {
            EXPECT_EQ(c.number, NoteKeyFunctionOfCommand(name));
        }
    }
    EXPECT_EQ(0, NoteKeyFunctionOfCommand("NoteText"));
}

// Typed characters wait in the buffer until 64 are together or something else has to be recorded.
// Of 70 characters the first 64 become one event and six stay pending.
TEST(NoteKeys, TypedTextIsRecordedInPiecesOfSixtyFour) {
    NoteBuffer b;
    std::vector<NoteEvent> ev;
    std::string typed;
    for (int i = 0; i < 70; ++i) typed.push_back(static_cast<char>('a' + i % 26));
    for (char c : typed) NoteTypedChar(b, c, ev);
    ASSERT_EQ(1u, ev.size());
    EXPECT_EQ((NoteEvent{1153, typed.substr(0, 64), false}), ev[0]);
    // The pending text goes before the key's own event, so a replay repeats them in the order they
    // were typed.
    NoteKeyEvents(b, 1183, true, ev);  // the next key records the rest first
    ASSERT_EQ(3u, ev.size());
    EXPECT_EQ((NoteEvent{1153, typed.substr(64), false}), ev[1]);
    EXPECT_EQ((NoteEvent{1183, "", true}), ev[2]);

    // "ab" and Backspace: one event "a", no Backspace event.
    ev.clear();
    NoteTypedChar(b, 'a', ev);
    NoteTypedChar(b, 'b', ev);
    // Backspace takes the pending 'b' away again and leaves no trace in the recording.
    NoteKeyEvents(b, kNoteFnBackspace, false, ev);
    EXPECT_TRUE(ev.empty());
    NoteTypedFlush(b, ev);
    ASSERT_EQ(1u, ev.size());
    EXPECT_EQ("a", ev[0].text);
    // Backspace with nothing pending is recorded.
    NoteKeyEvents(b, kNoteFnBackspace, false, ev);
    EXPECT_EQ((NoteEvent{1184, "", false}), ev.back());
    NoteTypedFlush(b, ev);  // nothing pending: nothing recorded
    // The two events are the flushed \"a\" and the Backspace.
    EXPECT_EQ(2u, ev.size());
}

// With the bottom at 500 and heights from 40 to 400, the top may lie between 500 - 400 = 100 and
// 500 - 40 = 460. The caption counts from 1, so pad index 2 reads as 3.
TEST(NoteFrame, HeightsDragAndCaption) {
    NoteFrameHeights h = NoteFrameHeightsOf(20, 400);
    EXPECT_EQ(40, h.minimum);
    EXPECT_EQ(220, h.half);
    EXPECT_EQ(400, h.full);
    struct Case {
        int top;
        int want;
    } drags[] = {{0, 100}, {99, 100}, {300, 300}, {461, 460}, {500, 460}};  // bottom 500
    for (const Case& c : drags) EXPECT_EQ(c.want, NoteFrameClampTop(c.top, 500, h)) << c.top;
    EXPECT_EQ("Notepad 3: Calls", NoteCaptionText(2, "Calls"));
}

TEST(NoteFrame, ScrollBarScalesByTheEndLimit) {
    NoteBuffer b;
    b.end_limit = 0;
    // An empty text still gives a maximum of 1 and not 0.
    EXPECT_EQ(1, NoteScrollBarOf(b).maximum);
    b.end_limit = 100000;  // scale 4
    b.window_start = 4000;
    const char text[] = "line one\nline two";
    // The closing zero is left out, as the buffer's length alone marks the end of the text.
    std::memcpy(b.text.data(), text, sizeof text - 1);
    b.length = sizeof text - 1;
    b.caret = 12;  // in the second line, which starts at 9
    b.caret_offset = 4012;
    NoteScrollBar s = NoteScrollBarOf(b);
    EXPECT_EQ(25000, s.maximum);
    // The position follows the start of the caret's line: 4,009 / 4 = 1,002. The caret itself
    // would give 4,012 / 4 = 1,003.
    EXPECT_EQ((4000 + 9) / 4, s.position);
    // The way back multiplies by the same scale: 100 * 4.
    EXPECT_EQ(400, NoteScrollTarget(b, 100));
}
