// Menu rules and colour settings of the contact program.
#include <gtest/gtest.h>

#include "contact/card/logic/colours.h"
#include "contact/card/logic/menurules.h"
#include "contact/card/resource.h"

namespace contact {
namespace {

// Sets all sixteen bits in each word of the rights, so a command greyed in one of these tests is
// greyed by what that test changed and not by a missing right.
RightsWords All() {
    RightsWords r;
    r.fill(0xFFFF);
    return r;
}

// Starts from full rights and takes away one bit, counted from 0 at the low end. Without(0, 14)
// leaves word 0 at 0xBFFF and the rest at 0xFFFF. The word must be a valid index, and the bit must
// be 0 to 15: a bit of 16 would clear nothing and the right would still be there.
RightsWords Without(int word, int bit) {
    RightsWords r = All();
    // The complement is 32 bits wide, 0xFFFFBFFF for bit 14; the cast cuts it to the 16 bits of a
    // rights word.
    r[word] &= static_cast<uint16_t>(~(1u << bit));
    return r;
}

// The most permissive state, from which the tests switch off one thing at a time. Level 2 matters
// here: at level 1 CMD_HISTORY is already refused, so a lower start would hide what the rights do.
CardViewContext WritableRecord(RightsWords rights) {
    CardViewContext c;
    c.card = c.record = c.writable = true;
    c.level = 2;
    c.rights = rights;
    return c;
}

// Kinds 2 to 5 share the card edit set. A kind without a set of its own, such as 6, falls back to
// the card view set, as kChildNone and 0 do.
TEST(MenuRules, KindsChooseTheirMenuSet) {
    EXPECT_EQ(MenuSetOfKind(kChildNone), kSetCardView);
    EXPECT_EQ(MenuSetOfKind(0), kSetCardView);
    EXPECT_EQ(MenuSetOfKind(1), kSetNotepad);
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(MenuSetOfKind(k), kSetCardEdit) << k;
    EXPECT_EQ(MenuSetOfKind(8), kSetHistory);
    EXPECT_EQ(MenuSetOfKind(6), kSetCardView);
}

// Each row removes one right and checks both sides: the greyed commands must go off, and the kept
// ones must stay on. The kept list catches a rule tied to the wrong bit or to too many commands.
TEST(MenuRules, MissingRightGreysItsCommands) {
    struct Case {
        int word, bit;
        std::vector<uint16_t> greyed;
        std::vector<uint16_t> kept;
    };
    // A command may hang on two rights and so stand in two rows: CMD_CUT is greyed without bit 14
    // and also without bit 8, and CMD_PASTE without bit 12 or bit 8.
    const Case cases[] = {
        {0, 14, {CMD_CUT, CMD_DELETE, CMD_REMOVE_CONTACT}, {CMD_COPY, CMD_MODIFY, CMD_MAKE_PRIMARY}},
        {0, 13, {CMD_MODIFY, CMD_MAKE_PRIMARY, CMD_ACTION_START, CMD_ACTION_STOP}, {CMD_DELETE, CMD_CUT}},
        {0, 12, {CMD_PASTE, CMD_INSERT, CMD_ADD_CONTACT}, {CMD_MODIFY}},
        {0, 15, {CMD_TAG, CMD_UNTAG, CMD_UTAG, CMD_UUNTAG}, {CMD_INSERT}},
        {0, 8, {CMD_CUT, CMD_COPY, CMD_COPY_SELECTED, CMD_PASTE, CMD_CLIP_UPLOAD}, {CMD_INSERT}},
        {0, 10, {CMD_FILE_NEW, CMD_FILE_OPEN, CMD_FILE_COPY}, {CMD_FILE_MERGE}},
        {0, 11, {CMD_FILE_MERGE, CMD_FILE_PURGE, CMD_DB_REBUILD, CMD_DB_CONFIG}, {CMD_FILE_NEW}},
        {0, 6, {CMD_IMPORT}, {CMD_EXPORT}},
        {0, 7, {CMD_EXPORT}, {CMD_IMPORT}},
        {1, 2, {CMD_PRINT_REPORT}, {CMD_PRINT_LETTER}},
        {4, 0, {CMD_PRINT_FAX}, {CMD_PRINT_LABELS}},
    };
    for (const Case& c : cases) {
        CardViewContext ctx = WritableRecord(Without(c.word, c.bit));
        for (uint16_t id : c.greyed) EXPECT_FALSE(CardViewAllows(id, ctx)) << id << " word " << c.word << " bit " << c.bit;
        for (uint16_t id : c.kept) EXPECT_TRUE(CardViewAllows(id, ctx)) << id << " word " << c.word << " bit " << c.bit;
    }
}

// All rights are granted throughout this test, so a refusal can come only from the state of the
// card, its level or its restriction.
TEST(MenuRules, CardStateGatesItems) {
    CardViewContext none;
    none.rights = All();
    for (uint16_t id : {CMD_CARD_CLOSE, CMD_COPY, CMD_INSERT, CMD_EXPORT, CMD_BOOKMARK_PLACE, CMD_HISTORY})
        EXPECT_FALSE(CardViewAllows(id, none)) << id;
    // Making a new file needs no card, while the card view's popups as a whole are off without
    // one.
    EXPECT_TRUE(CardViewAllows(CMD_FILE_NEW, none));
    EXPECT_FALSE(CardViewPopupsEnabled(none));

    // On a read-only card, copying out still works; pasting, modifying and importing would change
    // the card and are refused.
    CardViewContext readOnly = WritableRecord(All());
    readOnly.writable = false;
    EXPECT_TRUE(CardViewAllows(CMD_COPY, readOnly));
    EXPECT_FALSE(CardViewAllows(CMD_PASTE, readOnly));
    EXPECT_FALSE(CardViewAllows(CMD_MODIFY, readOnly));
    EXPECT_FALSE(CardViewAllows(CMD_IMPORT, readOnly));

    // The level sets a lower bound for some commands. CMD_HISTORY is refused at level 1 though the
    // main states table allows it at level 2; CMD_SIDE3 passes at 1, and CMD_SIDE4 fails at 0.
    CardViewContext level1 = WritableRecord(All());
    level1.level = 1;
    EXPECT_FALSE(CardViewAllows(CMD_HISTORY, level1));
    EXPECT_TRUE(CardViewAllows(CMD_SIDE3, level1));
    level1.level = 0;
    EXPECT_FALSE(CardViewAllows(CMD_SIDE4, level1));

    CardViewContext restricted = WritableRecord(All());
    restricted.restricted = true;
    EXPECT_FALSE(CardViewAllows(CMD_DB_CONFIG, restricted));
}

// The card view rules in the program's main states: no card, a card with
// no record, a record on a writable card, a read-only card, a restricted
// card and a level 0 database.
TEST(MenuRules, EnabledStateOfEachCommandInTheMainStates) {
    // A failed row prints the state as its number in this list, so "state 3" means kReadOnly.
    enum State { kNoCard, kEmptyCard, kRecord, kReadOnly, kRestricted, kLevel0 };
    auto context = [](State s) {
        CardViewContext c = WritableRecord(All());
        switch (s) {
        // The fresh context replaces the rights as well as the card flags, so they are granted
        // again; otherwise the commands expected to work without a card would be judged on the
        // default rights.
        case kNoCard: c = CardViewContext{}; c.rights = All(); break;
        case kEmptyCard: c.record = false; break;
        case kRecord: break;
        case kReadOnly: c.writable = false; break;
        case kRestricted: c.restricted = true; break;
        case kLevel0: c.level = 0; break;
        }
        return c;
    };
    // Rows for one command read best across states: CMD_DB_CONFIG is off without a card, on with a
    // writable record and off again on a restricted card.
    const struct {
        State state;
        uint16_t command;
        bool enabled;
    } cases[] = {
        {kNoCard, CMD_FILE_OPEN, true},      {kNoCard, CMD_FILE_NEW, true},        {kNoCard, CMD_DB_REBUILD, true},
        {kNoCard, CMD_DB_CONFIG, false},     {kNoCard, CMD_IMPORT, false},         {kNoCard, CMD_EXPORT, false},
        {kNoCard, CMD_CARD_CLOSE, false},    {kNoCard, CMD_SEARCH_OPEN, false},    {kNoCard, CMD_FILE_MERGE, false},
        {kNoCard, CMD_SEND_NOTE, true},      {kNoCard, CMD_SEARCH_WINDOW, true},   {kNoCard, CMD_MAIL_MERGE, false},
        {kEmptyCard, CMD_INSERT, true},      {kEmptyCard, CMD_MODIFY, false},      {kEmptyCard, CMD_CUT, false},
        {kEmptyCard, CMD_COPY_SELECTED, true}, {kEmptyCard, CMD_BOOKMARK_PLACE, false},
        {kEmptyCard, CMD_BOOKMARK_GOTO, true}, {kEmptyCard, CMD_NOTEPAD, false},   {kEmptyCard, CMD_SEARCH_OPEN, true},
        {kRecord, CMD_MODIFY, true},         {kRecord, CMD_DELETE, true},          {kRecord, CMD_NOTEPAD, true},
        {kRecord, CMD_HISTORY, true},        {kRecord, CMD_SIDE4, true},           {kRecord, CMD_DB_CONFIG, true},
        {kRecord, CMD_GROUP_EDIT, true},     {kRecord, CMD_SEND_PHONE, true},      {kRecord, CMD_SEND_MERGE, true},
        {kReadOnly, CMD_MODIFY, false},      {kReadOnly, CMD_INSERT, false},       {kReadOnly, CMD_PASTE, false},
        {kReadOnly, CMD_IMPORT, false},      {kReadOnly, CMD_EXPORT, true},        {kReadOnly, CMD_COPY, true},
        {kReadOnly, CMD_GROUP_EDIT, false},  {kReadOnly, CMD_GROUP_COUNT, true},   {kReadOnly, CMD_FILE_PURGE, false},
        {kRestricted, CMD_DB_CONFIG, false}, {kRestricted, CMD_MODIFY, true},
        {kLevel0, CMD_SIDE3, false},         {kLevel0, CMD_SIDE2, true},           {kLevel0, CMD_HISTORY, false},
    };
    for (const auto& c : cases) {
        // A command counts as enabled only if the program builds it and the card view allows it.
        // An id dropped from the built list therefore fails its true rows here, whatever the menu
        // rules say.
        const bool enabled = CommandIsBuilt(c.command) && CardViewAllows(c.command, context(c.state));
        EXPECT_EQ(enabled, c.enabled) << "state " << c.state << " command " << c.command;
    }
}

// Two bits of word 1 divide the macro commands: bit 5 governs playing, bit 6 governs recording and
// the two bar commands. Taking one away must leave the other's command working. The manager asks
// for neither and passes with an empty set of rights.
TEST(MenuRules, MacroItemsFollowTheNotepadWordRights) {
    EXPECT_FALSE(MacroRightsAllow(CMD_MACRO_PLAY, Without(1, 5)));
    EXPECT_TRUE(MacroRightsAllow(CMD_MACRO_RECORD, Without(1, 5)));
    for (uint16_t id : {CMD_MACRO_RECORD, CMD_MACRO_EDITBAR, CMD_MACRO_LOADBAR})
        EXPECT_FALSE(MacroRightsAllow(id, Without(1, 6))) << id;
    EXPECT_TRUE(MacroRightsAllow(CMD_MACRO_PLAY, Without(1, 6)));
    EXPECT_TRUE(MacroRightsAllow(CMD_MACRO_MANAGER, RightsWords{}));
}

TEST(MenuRules, OnlyBuiltCommandsRun) {
    for (int id : {CMD_ABOUT, CMD_EXIT, CMD_LAUNCH_WP, CMD_MACRO_PLAY, CMD_HELP_CONTENTS, 1920, CMD_CARD_OPEN,
                   CMD_FILE_OPEN, CMD_NEXT_RECORD, CMD_SIDE4, CMD_TOGGLE_KEYWORDS, CMD_INSERT, CMD_MODIFY,
                   CMD_DB_CONVERT, CMD_DB_REBUILD, CMD_EDIT_ACCEPT, CMD_EDIT_WORDS, CMD_NOTEPAD, CMD_NOTE_STAMP, CMD_NOTE_STAMP_EDIT,
                   CMD_DB_BACKUP, CMD_DB_RESTORE, CMD_NOTE_PAD10, CMD_NOTE_SORT, CMD_NOTE_FIND, CMD_NOTE_PRINT,
                   CMD_SEARCH_SORT, CMD_CLIP_DOWNLOAD, CMD_PASTE, CMD_FILE_NEW, CMD_FILE_COPY, CMD_FILE_MERGE, CMD_CUT,
                   CMD_CLIP_UPLOAD, CMD_CLIP_WIPE, CMD_PREFERENCES, CMD_DB_CONFIG, CMD_DOCKING,
                   CMD_SEARCH_WINDOW, CMD_SEND_NOTE, CMD_SEND_PHONE, CMD_SEND_MERGE})
        EXPECT_TRUE(CommandIsBuilt(id)) << id;
    for (int id : {9000})
        EXPECT_FALSE(CommandIsBuilt(id)) << id;
    // The frame and card groups are checked from both sides: CMD_CARD_CLOSE belongs to the card
    // and not the frame, CMD_FILE_NEW is no card command.
    EXPECT_TRUE(IsFrameCommand(CMD_EXIT));
    EXPECT_TRUE(IsFrameCommand(CMD_DB_CONFIG));
    EXPECT_FALSE(IsFrameCommand(CMD_CARD_CLOSE));
    EXPECT_TRUE(IsCardCommand(CMD_CARD_CLOSE));
    EXPECT_TRUE(IsCardCommand(CMD_PASTE));
    EXPECT_FALSE(IsCardCommand(CMD_FILE_NEW));
}

// The first number decides whether the text counts at all. If it is missing, negative or above
// 255, the whole fallback colour is used; a later part that is missing or out of range is replaced
// alone. So "300 5 5" gives 10, 20, 30, but "5 300 7" gives 5, 20, 7.
TEST(Colours, ValuesAndDefaults) {
    const Rgb back = kColourKeys[kClrCardBack].fallback;
    EXPECT_EQ(back, (Rgb{192, 192, 192}));
    struct Case {
        const char* text;
        Rgb want;
    };
    // Three different parts, so a wrong result shows which of them was filled in from the
    // fallback. The last case, with 999999999999 as its blue, ends in 30 from here.
    const Rgb d{10, 20, 30};
    const Case cases[] = {
        {"1 2 3", {1, 2, 3}},
        {"  255   0 128", {255, 0, 128}},
        {"-1 -1 -1", d},
        {"", d},
        {"abc", d},
        {"300 5 5", d},
        {"5 300 7", {5, 20, 7}},
        {"5 6", {5, 6, 30}},
        {"5 6 999999999999", {5, 6, 30}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseColour(c.text, d), c.want) << '"' << c.text << '"';
}

// The kClr constants index kColourKeys directly, so the table must keep their order. An entry
// added to one and not the other would shift the later keys and give them a neighbour's name and
// default.
TEST(Colours, EveryKeyHasItsName) {
    EXPECT_STREQ(kColourKeys[kClrCardBack].key, "sClrCardBack");
    EXPECT_STREQ(kColourKeys[kClrTabSideTxt4].key, "sClrTabSideTxt4");
    EXPECT_EQ(kColourKeys[kClrCardFldEdit].fallback, (Rgb{255, 255, 180}));
    EXPECT_EQ(kColourKeys[kClrTabHistory].fallback, (Rgb{128, 128, 0}));
}

}  // namespace
}  // namespace contact
