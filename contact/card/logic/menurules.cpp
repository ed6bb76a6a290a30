/*
 * Answers from constant tables whether a command may run: what it needs of the active card, which
 * rights the user must hold, and whether it is carried out at all. CardViewAllows finds the
 * command's rule, then checks its need through Meets and its rights through RightsMet;
 * CardViewRightsAllow takes the same path without the card. CommandIsBuilt, IsFrameCommand and
 * IsCardCommand are separate questions. CardViewAllows can therefore accept a command that
 * CommandIsBuilt refuses, and a caller deciding on a menu item needs both answers. No state is
 * kept between calls.
 */
#include "contact/card/logic/menurules.h"

#include <algorithm>
#include <iterator>

#include "contact/card/historyres.h"
#include "contact/card/resource.h"

namespace contact {

namespace {

// What a command needs of the active card.
enum Need : uint8_t {
    // Holds even without a card, so the rights alone decide.
    kNothing,
    kCard,
    kRecord,
    // Does not ask for a shown record, so CMD_INSERT stays available on a card that shows none.
    kWritable,
    kWritableRecord,
    kHistoryLevel,  // a record and a database above level 1
    kFourSides,     // a database level other than 0
    kUnrestricted,  // a card opened without restriction
};

// Names one bit of the rights words: {1, 13} is bit 13 of word 1. The word is signed so that -1
// can mark an unused slot.
struct Right {
    int8_t word;  // -1: none
    int8_t bit;
};

// Ties a command to one card need and up to two rights, which must both hold: CMD_CUT asks for bit
// 14 of word 0, as CMD_DELETE does, and for bit 8, as CMD_COPY does. Write unused slots as kNone.
// A slot left out is zero-filled to {0, 0}, which demands bit 0 of word 0.
struct Rule {
    uint16_t command;
    Need need;
    Right rights[2];
};

// RightsMet skips this on its negative word and ignores the bit. The skip matters because HasRight
// returns false for word -1, which would refuse every user.
constexpr Right kNone = {-1, 0};

// Card view rules, by command.
constexpr Rule kCardViewRules[] = {
    // File
    {CMD_FILE_NEW, kNothing, {{0, 10}, kNone}},
    {CMD_FILE_OPEN, kNothing, {{0, 10}, kNone}},
    {CMD_CARD_OPEN, kNothing, {{0, 10}, kNone}},
    {CMD_FILE_COPY, kNothing, {{0, 10}, kNone}},
    {CMD_FILE_MERGE, kWritable, {{0, 11}, kNone}},
    {CMD_FILE_PURGE, kWritable, {{0, 11}, kNone}},
    {CMD_DB_REBUILD, kNothing, {{0, 11}, kNone}},
    {CMD_DB_BACKUP, kNothing, {{0, 11}, kNone}},
    {CMD_DB_RESTORE, kNothing, {{0, 11}, kNone}},
    {CMD_DB_FIXPRIMARY, kNothing, {{0, 11}, kNone}},
    {CMD_DB_CONVERT, kNothing, {{0, 11}, kNone}},
    {CMD_DB_CONFIG, kUnrestricted, {{0, 11}, kNone}},
    {CMD_IMPORT, kWritable, {{0, 6}, kNone}},
    {CMD_EXPORT, kCard, {{0, 7}, kNone}},
    {CMD_CLIP_UPLOAD, kCard, {{0, 8}, kNone}},
    {CMD_CLIP_DOWNLOAD, kCard, {{0, 8}, kNone}},
    {CMD_CLIP_COUNT, kCard, {{0, 8}, kNone}},
    {CMD_CLIP_WIPE, kCard, {{0, 8}, kNone}},
    // Card pop-up
    {CMD_CARD_CLOSE, kCard, {kNone, kNone}},
    {CMD_CARD_CLOSEALL, kCard, {kNone, kNone}},
    {CMD_CARD_CASCADE, kCard, {kNone, kNone}},
    {CMD_CARD_ARRANGE, kCard, {kNone, kNone}},
    // Edit
    {CMD_CUT, kRecord, {{0, 14}, {0, 8}}},
    {CMD_COPY, kRecord, {{0, 8}, kNone}},
    {CMD_COPY_SELECTED, kCard, {{0, 8}, kNone}},
    {CMD_PASTE, kWritable, {{0, 12}, {0, 8}}},
    {CMD_INSERT, kWritable, {{0, 12}, kNone}},
    {CMD_MODIFY, kWritableRecord, {{0, 13}, kNone}},
    {CMD_DELETE, kWritableRecord, {{0, 14}, kNone}},
    {CMD_TAG, kWritableRecord, {{0, 15}, kNone}},
    {CMD_UNTAG, kWritableRecord, {{0, 15}, kNone}},
    {CMD_TAG_INVERT, kWritableRecord, {{0, 15}, kNone}},
    {CMD_UTAG, kWritableRecord, {{0, 15}, kNone}},
    {CMD_UUNTAG, kWritableRecord, {{0, 15}, kNone}},
    {CMD_UTAG_INVERT, kWritableRecord, {{0, 15}, kNone}},
    {CMD_ACTION_START, kWritableRecord, {{0, 13}, kNone}},
    {CMD_ACTION_STOP, kWritableRecord, {{0, 13}, kNone}},
    {CMD_ADD_CONTACT, kWritableRecord, {{0, 12}, kNone}},
    {CMD_EDIT_CONTACT, kWritableRecord, {{0, 13}, kNone}},
    {CMD_REMOVE_CONTACT, kWritableRecord, {{0, 14}, kNone}},
    {CMD_MAKE_PRIMARY, kWritableRecord, {{0, 13}, kNone}},
    // Search
    {CMD_SEARCH_SORT, kCard, {kNone, kNone}},
    {CMD_SEARCH_PTAGS, kCard, {kNone, kNone}},
    {CMD_SEARCH_UTAGS, kCard, {kNone, kNone}},
    {CMD_SEARCH_KEYWORD, kCard, {kNone, kNone}},
    {CMD_SEARCH_SELECTED, kCard, {kNone, kNone}},
    {CMD_SEARCH_OPEN, kCard, {kNone, kNone}},
    {CMD_BOOKMARK_PLACE, kRecord, {kNone, kNone}},
    {CMD_BOOKMARK_GOTO, kCard, {kNone, kNone}},
    {CMD_SEARCH_KEEP, kCard, {kNone, kNone}},
    {CMD_SEARCH_RETURN, kCard, {kNone, kNone}},
    // View
    {CMD_SIDE_NEXT, kCard, {kNone, kNone}},
    {CMD_SIDE1, kCard, {kNone, kNone}},
    {CMD_SIDE2, kCard, {kNone, kNone}},
    {CMD_SIDE3, kFourSides, {kNone, kNone}},
    {CMD_SIDE4, kFourSides, {kNone, kNone}},
    {CMD_NOTEPAD, kRecord, {kNone, kNone}},
    {CMD_KEYWORDS, kRecord, {kNone, kNone}},
    {CMD_APPOINTMENT, kRecord, {kNone, kNone}},
    {CMD_NEXT_CONTACT, kRecord, {kNone, kNone}},
    {CMD_PREV_CONTACT, kRecord, {kNone, kNone}},
    {CMD_NEXT_RECORD, kCard, {kNone, kNone}},
    {CMD_PREV_RECORD, kCard, {kNone, kNone}},
    {CMD_HISTORY, kHistoryLevel, {kNone, kNone}},
    {CMD_TOGGLE_CONTACTS, kCard, {kNone, kNone}},
    {CMD_TOGGLE_KEYWORDS, kCard, {kNone, kNone}},
    // Print
    {CMD_PRINT_REPORT, kCard, {{1, 2}, kNone}},
    {CMD_PRINT_LETTER, kCard, {{1, 3}, kNone}},
    {CMD_PRINT_LABELS, kCard, {{1, 4}, kNone}},
    {CMD_PRINT_FAX, kCard, {{4, 0}, kNone}},
    {CMD_MAIL_MERGE, kCard, {kNone, kNone}},
    // Group
    {CMD_GROUP_PTAG, kWritable, {{0, 15}, kNone}},
    {CMD_GROUP_PUNTAG, kWritable, {{0, 15}, kNone}},
    {CMD_GROUP_UTAG, kWritable, {{0, 15}, kNone}},
    {CMD_GROUP_UUNTAG, kWritable, {{0, 15}, kNone}},
    {CMD_GROUP_PINV, kWritable, {{0, 15}, kNone}},
    {CMD_GROUP_UINV, kWritable, {{0, 15}, kNone}},
    {CMD_GROUP_KWADD, kWritable, {{1, 13}, kNone}},
    {CMD_GROUP_KWCHANGE, kWritable, {{1, 14}, kNone}},
    {CMD_GROUP_KWDELETE, kWritable, {{1, 15}, kNone}},
    {CMD_GROUP_EDIT, kWritable, {{0, 13}, kNone}},
    {CMD_GROUP_DELETE, kWritable, {{0, 14}, kNone}},
    {CMD_GROUP_COUNT, kCard, {kNone, kNone}},
    {CMD_GROUP_ADDNOTES, kWritable, {{1, 7}, kNone}},
    {CMD_GROUP_RESETTIMER, kWritable, {kNone, kNone}},
};

// Tests a rule's need against the context. Every case but kNothing requires c.card, so the other
// context fields count only with an active card: level 2 without a card meets neither
// kHistoryLevel nor kFourSides.
bool Meets(Need need, const CardViewContext& c) {
    switch (need) {
    case kNothing: return true;
    case kCard: return c.card;
    case kRecord: return c.card && c.record;
    case kWritable: return c.card && c.writable;
    case kWritableRecord: return c.card && c.record && c.writable;
    // Stricter than the level test for four sides: a card at level 1 has sides 3 and 4 but no
    // history.
    case kHistoryLevel: return c.card && c.record && c.level > 1;
    case kFourSides: return c.card && c.level != 0;
    case kUnrestricted: return c.card && !c.restricted;
    }
    // Reached only by a need without a case above; refusing keeps its command disabled.
    return false;
}

// The commands this build carries out.
constexpr uint16_t kBuilt[] = {
    CMD_ABOUT,        CMD_EXIT,         CMD_LAUNCH_WP,     CMD_LAUNCH_TIME,   CMD_LAUNCH_CLOCK,
    CMD_LAUNCH_CALC,  CMD_LAUNCH_DIALER, CMD_LAUNCH_MAIL,  CMD_MACRO_MANAGER, CMD_MACRO_RECORD,
    CMD_MACRO_PLAY,   CMD_MACRO_EDITBAR, CMD_MACRO_LOADBAR, CMD_MACRO_STOP,   CMD_HELP_CONTENTS,
    CMD_HELP_SEARCH,  CMD_HELP_HELP,
    // Cards.
    CMD_CARD_OPEN,    CMD_CARD_CLOSE,   CMD_CARD_CLOSEALL, CMD_CARD_CASCADE,  CMD_CARD_ARRANGE,
    CMD_FILE_OPEN,    CMD_SIDE_NEXT,    CMD_SIDE1,         CMD_SIDE2,         CMD_SIDE3,
    CMD_SIDE4,        CMD_NEXT_RECORD,  CMD_PREV_RECORD,   CMD_NEXT_CONTACT,  CMD_PREV_CONTACT,
    CMD_APPOINTMENT,  CMD_TOGGLE_CONTACTS, CMD_TOGGLE_KEYWORDS,
    // Records, contacts, tags, bookmarks and the kept search state.
    CMD_INSERT,       CMD_MODIFY,       CMD_DELETE,        CMD_TAG,           CMD_UNTAG,
    CMD_TAG_INVERT,   CMD_UTAG,         CMD_UUNTAG,        CMD_UTAG_INVERT,   CMD_ADD_CONTACT,
    CMD_EDIT_CONTACT, CMD_REMOVE_CONTACT, CMD_MAKE_PRIMARY, CMD_BOOKMARK_PLACE, CMD_BOOKMARK_GOTO,
    CMD_SEARCH_KEEP,  CMD_SEARCH_RETURN, CMD_DB_FIXPRIMARY, CMD_DB_CONVERT,
    CMD_DB_BACKUP,    CMD_DB_RESTORE,
    CMD_DB_REBUILD,   CMD_DB_CONFIG,
    CMD_SEARCH_PTAGS, CMD_SEARCH_UTAGS, CMD_SEARCH_SELECTED,
    CMD_SEARCH_KEYWORD, CMD_SEARCH_OPEN, CMD_SEARCH_SORT, CMD_SEARCH_WINDOW,
    // Keywords and the group operations.
    CMD_KEYWORDS,     CMD_GROUP_PTAG,   CMD_GROUP_PUNTAG,  CMD_GROUP_PINV,    CMD_GROUP_UTAG,
    CMD_GROUP_UUNTAG, CMD_GROUP_UINV,   CMD_GROUP_KWADD,   CMD_GROUP_KWCHANGE, CMD_GROUP_KWDELETE,
    CMD_GROUP_DELETE, CMD_GROUP_COUNT,  CMD_GROUP_ADDNOTES, CMD_GROUP_EDIT,
    // Merge/purge.
    CMD_FILE_PURGE,
    // Clip files and the record clipboard.
    CMD_CLIP_DOWNLOAD, CMD_PASTE,
    // Preferences.
    CMD_PREFERENCES,
    // New, copy and merge.
    CMD_FILE_NEW,     CMD_FILE_COPY,    CMD_FILE_MERGE,
    // The docking window.
    CMD_DOCKING,
    // Clip file upload, count and wipe; copy, cut and copy selected.
    CMD_CLIP_UPLOAD,  CMD_CLIP_COUNT,   CMD_CLIP_WIPE,     CMD_CUT,           CMD_COPY,          CMD_COPY_SELECTED,
    // The import and export drivers.
    CMD_IMPORT,       CMD_EXPORT,
    // The word-processor and mail hand-off.
    CMD_PRINT_REPORT, CMD_PRINT_LETTER, CMD_PRINT_LABELS, CMD_PRINT_FAX,     CMD_MAIL_MERGE,
    // The mail forms.
    CMD_SEND_NOTE,    CMD_SEND_PHONE,   CMD_SEND_MERGE,
    // The card editor.
    CMD_EDIT_ACCEPT,  CMD_EDIT_QUIT,    CMD_EDIT_ACCEPT_NOTEPAD, CMD_EDIT_FIELDMENU, CMD_EDIT_LASTENTRY,
    CMD_EDIT_CUT,     CMD_EDIT_COPY,    CMD_EDIT_PASTE,    CMD_EDIT_CLEAR,    CMD_EDIT_KEYWORD,
    CMD_EDIT_DATE,    CMD_EDIT_TIME,    CMD_EDIT_USER,     CMD_EDIT_TIMER,    CMD_EDIT_UPPER,
    CMD_EDIT_LOWER,   CMD_EDIT_WORDS,
    // The notepads.
    CMD_NOTEPAD,      CMD_NOTE_DELETE,  CMD_NOTE_REFORMAT, CMD_NOTE_STAMP,   CMD_NOTE_STAMP_EDIT,
    CMD_NOTE_FULL,    CMD_NOTE_HALF,
    CMD_NOTE_SORT,    CMD_NOTE_WORDS,   CMD_NOTE_CUT,      CMD_NOTE_COPY,     CMD_NOTE_PASTE,
    CMD_NOTE_KEYWORD, CMD_NOTE_READ,    CMD_NOTE_WRITE,    CMD_NOTE_FIND,     CMD_NOTE_REPLACE,
    CMD_NOTE_SPELL,   CMD_NOTE_PRINT,
    CMD_NOTE_PAD1,    CMD_NOTE_PAD1 + 1, CMD_NOTE_PAD1 + 2, CMD_NOTE_PAD1 + 3, CMD_NOTE_PAD1 + 4,
    CMD_NOTE_PAD1 + 5, CMD_NOTE_PAD1 + 6, CMD_NOTE_PAD1 + 7, CMD_NOTE_PAD1 + 8, CMD_NOTE_PAD10,
    // The history window.
    CMD_HISTORY,
    CMD_HISTORY_WRITE, CMD_HISTORY_PRINT, CMD_HISTORY_EXPAND, CMD_HISTORY_DELETE, CMD_HISTORY_DELETE_RANGE,
    CMD_HISTORY_SORT_DATE, CMD_HISTORY_SORT_USER, CMD_HISTORY_SORT_CATEGORY, CMD_HISTORY_SORT_TEXT,
    CMD_HISTORY_FULL, CMD_HISTORY_HALF, CMD_HISTORY_ONLY,
    // Actions.
    CMD_ACTION_START, CMD_ACTION_STOP, CMD_GROUP_RESETTIMER,
};

// A command listed here is no card command even when it has a card view rule. CMD_FILE_PURGE is in
// both tables, so IsFrameCommand is true for it and IsCardCommand false, while its rule still
// governs whether it is enabled.
constexpr uint16_t kFrameCommands[] = {
    CMD_ABOUT,        CMD_EXIT,        CMD_CARD_OPEN,     CMD_CARD_CASCADE,  CMD_CARD_ARRANGE,
    CMD_FILE_OPEN,    CMD_FILE_NEW,    CMD_FILE_COPY,     CMD_DB_REBUILD,    CMD_DB_BACKUP,
    CMD_DB_RESTORE,   CMD_DB_FIXPRIMARY, CMD_FILE_MERGE,  CMD_FILE_PURGE,    CMD_DB_CONVERT,
    CMD_DB_CONFIG,
    CMD_PREFERENCES,  CMD_DOCKING,     CMD_SEARCH_WINDOW, CMD_LAUNCH_WP,     CMD_LAUNCH_TIME,
    CMD_LAUNCH_CLOCK, CMD_LAUNCH_CALC, CMD_LAUNCH_DIALER, CMD_LAUNCH_MAIL,   CMD_SEND_NOTE,
    CMD_SEND_PHONE,   CMD_SEND_MERGE,  CMD_MACRO_MANAGER, CMD_MACRO_RECORD,  CMD_MACRO_PLAY,
    CMD_MACRO_EDITBAR, CMD_MACRO_LOADBAR, CMD_MACRO_STOP, CMD_HELP_CONTENTS, CMD_HELP_SEARCH,
    CMD_HELP_HELP,
};

// The length is deduced from the array itself, so a list can grow without a count to maintain. The
// search is linear and needs no sorted order.
template <size_t N>
bool Contains(const uint16_t (&list)[N], uint16_t v) {
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

// One missing right is enough to refuse, and a rule with two kNone slots passes for every user.
// For CMD_PASTE, a word 0 of 0x1000 has bit 12 but not bit 8 and fails; 0x1100 has both and
// passes.
bool RightsMet(const Rule& r, const RightsWords& rights) {
    for (const Right& right : r.rights)
        if (right.word >= 0 && !HasRight(rights, right.word, right.bit)) return false;
    return true;
}

// Returns the first match, so a second row for the same command would have no effect. The pointer
// leads into the constant table and stays valid. Null means that the command has no rule, which
// both callers take as permission.
const Rule* RuleOf(uint16_t command) {
    for (const Rule& r : kCardViewRules)
        if (r.command == command) return &r;
    return nullptr;
}

}  // namespace

// Kinds 2 to 5 share the card edit set. Any kind not tested for, kChildNone included, gets the
// card view set, so that set also serves when there is no child.
MenuSet MenuSetOfKind(int kind) {
    if (kind == kChildNotepad) return kSetNotepad;
    if (kind >= kChildCardEditFirst && kind <= kChildCardEditLast) return kSetCardEdit;
    if (kind == kChildHistory) return kSetHistory;
    return kSetCardView;
}

// A command without a rule is allowed, so a new command that depends on the card or on a right
// must be given a row in kCardViewRules. CMD_SIDE3 has no rights but needs four sides: with a card
// it is allowed at level 1 and refused at level 0.
bool CardViewAllows(uint16_t command, const CardViewContext& context) {
    const Rule* r = RuleOf(command);
    // The null test must come first, since the rest reads through r.
    return !r || (Meets(r->need, context) && RightsMet(*r, context.rights));
}

// Leaves out Meets, so the answer does not depend on a card. With word 1 at 0x0004,
// CMD_PRINT_REPORT passes here even when no card is open, while CardViewAllows refuses it.
bool CardViewRightsAllow(uint16_t command, const RightsWords& rights) {
    const Rule* r = RuleOf(command);
    return !r || RightsMet(*r, rights);
}

// The macro commands have no row in kCardViewRules, so CardViewAllows accepts them whatever the
// rights; their rights are tested only here.
bool MacroRightsAllow(uint16_t command, const RightsWords& rights) {
    switch (command) {
    case CMD_MACRO_PLAY: return HasRight(rights, 1, 5);
    // These four share one right, separate from the one for playing. A word 1 of 0x0020 allows
    // Play and refuses these; 0x0040 does the opposite.
    case CMD_MACRO_RECORD:
    case CMD_MACRO_STOP:
    case CMD_MACRO_EDITBAR:
    case CMD_MACRO_LOADBAR: return HasRight(rights, 1, 6);
    // CMD_MACRO_MANAGER ends up here as well and needs no right.
    default: return true;
    }
}

bool CommandIsBuilt(uint16_t command) {
    // The user launch commands are recognised by their id range, both ends included, and so are
    // not listed in kBuilt. Any other command must be entered there to count as carried out.
    if (command >= CMD_LAUNCH_USER_FIRST && command <= CMD_LAUNCH_USER_LAST) return true;
    return Contains(kBuilt, command);
}

bool IsFrameCommand(uint16_t command) { return Contains(kFrameCommands, command); }

// A card command has a card view rule and is not on the frame list. The two answers are therefore
// never both true, but both can be false: CMD_EDIT_ACCEPT is in neither table.
bool IsCardCommand(uint16_t command) {
    for (const Rule& r : kCardViewRules)
        if (r.command == command) return !IsFrameCommand(command);
    return false;
}

}  // namespace contact
