// The command table (see commandtable.h).
#include "contact/automation/logic/commandtable.h"

#include "common/talk.h"
#include "contact/automation/logic/commandstring.h"

namespace contact::automation {

namespace {

constexpr CommandArg t = CommandArg::kText, tn = CommandArg::kTextRequired, fv = CommandArg::kFieldValue,
                     n = CommandArg::kNumber, nr = CommandArg::kNumberRaw, lr = CommandArg::kLongRaw;
// Some neighbouring rows differ here on purpose of the work they do. The commands that begin
// editing (80 and 81) ask for card, while those that act during it (82 to 98, and the alias 158)
// ask for edit. Likewise OpenNotepad asks for card, but CloseNotepad and NoteText ask for pad.
// ViewSide is the one row with view.
constexpr CommandCheck none = CommandCheck::kNone, card = CommandCheck::kCard, pad = CommandCheck::kNotepad,
                       view = CommandCheck::kView, edit = CommandCheck::kEditing;
// The value open goes with the rows that open or select a database or card (0, 3, 4, 5 and the
// aliases 145 and 146), and done with BackupDB and RestoreDB alone. The two rows marked never,
// SetState and NoteReturn, are also the two whose service is snone.
constexpr CommandResult op = CommandResult::kOperation, one = CommandResult::kAlways,
                        never = CommandResult::kNever, open = CommandResult::kOpen,
                        done = CommandResult::kWhenDone;
// The service cannot be told from the command's name: SelectDatabase goes to srec but OpenDatabase
// to scard, and GroupEditStart to srec but GroupEditEnd to scard. An alias row repeats its
// original's service, check, result and arguments, because ParseCommand reads the alias's own row;
// a change to one must be made in the other.
constexpr Service scard = Service::kCard, sframe = Service::kFrame,
                         snotes = Service::kNotes, srec = Service::kRecords,
                         sdb = Service::kDbTools, snone = Service::kNothing;

// name, step shared with, check, result, service, argument count, arguments
constexpr std::array<CommandSpec, kCommandCount> kCommands = {{
    {"OpenCard", -1, none, open, scard, 1, {t}},  // 0
    {"CloseCard", -1, none, op, scard, 0, {}},  // 1
    {"CloseAllCards", -1, none, op, scard, 0, {}},  // 2
    {"SelectDatabase", -1, none, open, srec, 1, {tn}},  // 3
    {"OpenDatabase", -1, none, open, scard, 1, {tn}},  // 4
    {"FileOpen", 4, none, open, scard, 1, {tn}},  // 5
    {"CopyDB", -1, none, op, sdb, 2, {tn, tn}},  // 6
    {"BackupDB", -1, none, done, sdb, 2, {tn, tn}},  // 7
    {"RestoreDB", -1, none, done, sdb, 2, {tn, tn}},  // 8
    {"SetState", -1, none, never, snone, 0, {}},  // 9
    {"ShowSortField", -1, none, one, srec, 3, {nr, fv, nr}},  // 10
    {"ShowSelectedRecords", -1, none, one, srec, 2, {nr, nr}},  // 11
    {"ShowTagged", -1, none, one, srec, 1, {nr}},  // 12
    {"ShowUserTagged", -1, none, one, srec, 1, {nr}},  // 13
    {"ShowKeyword", -1, none, one, srec, 2, {t, nr}},  // 14
    {"ShowRepeat", -1, none, one, srec, 0, {}},  // 15
    {"ShowList", -1, none, one, srec, 1, {nr}},  // 16
    {"NewRecord", -1, none, one, scard, 0, {}},  // 17
    {"DeleteRecord", -1, none, op, scard, 0, {}},  // 18
    {"NewContact", -1, none, one, scard, 0, {}},  // 19
    {"DeleteContact", -1, none, op, scard, 0, {}},  // 20
    {"SetField", -1, none, op, scard, 2, {nr, fv}},  // 21
    {"CutRecord", -1, none, op, srec, 0, {}},  // 22
    {"CopyRecord", -1, none, op, srec, 0, {}},  // 23
    {"PasteRecord", -1, none, op, srec, 0, {}},  // 24
    {"TimerStart", -1, none, op, snotes, 0, {}},  // 25
    {"TimerStop", -1, none, op, snotes, 0, {}},  // 26
    {"TimerReset", -1, none, op, snotes, 0, {}},  // 27
    {"PrimaryContact", -1, none, op, scard, 0, {}},  // 28
    {"AddKeyword", -1, none, op, snotes, 1, {t}},  // 29
    {"ChangeKeyword", -1, none, op, snotes, 2, {t, t}},  // 30
    {"DeleteKeyword", -1, none, op, snotes, 1, {t}},  // 31
    {"NextRecord", -1, none, op, srec, 0, {}},  // 32
    {"PreviousRecord", -1, none, op, srec, 0, {}},  // 33
    {"NextContact", -1, none, op, scard, 0, {}},  // 34
    {"PreviousContact", -1, none, op, scard, 0, {}},  // 35
    {"PlaceBookmark", -1, none, one, scard, 0, {}},  // 36
    {"GotoBookmark", -1, none, one, scard, 0, {}},  // 37
    {"TagRecord", -1, none, one, scard, 0, {}},  // 38
    {"UntagRecord", -1, none, one, scard, 0, {}},  // 39
    {"UserTagRecord", -1, none, one, scard, 0, {}},  // 40
    {"UserUntagRecord", -1, none, one, scard, 0, {}},  // 41
    {"OpenNotepad", -1, card, op, snotes, 0, {}},  // 42
    {"CloseNotepad", -1, pad, one, snotes, 0, {}},  // 43
    {"GotoNotepad", -1, pad, op, snotes, 1, {n}},  // 44
    {"NoteText", -1, pad, op, snotes, 1, {t}},  // 45
    {"NoteNewLine", -1, pad, op, snotes, 0, {}},  // 46
    {"NoteStampInsert", -1, none, op, snotes, 0, {}},  // 47
    {"NoteStampEdit", -1, none, op, snotes, 0, {}},  // 48
    {"NoteDeleteEntry", -1, none, op, snotes, 0, {}},  // 49
    {"NoteSort", -1, none, op, snotes, 0, {}},  // 50
    {"NoteKeyword", -1, none, op, snotes, 0, {}},  // 51
    {"NoteCut", -1, none, op, snotes, 0, {}},  // 52
    {"NoteCopy", -1, none, op, snotes, 0, {}},  // 53
    {"NotePaste", -1, none, op, snotes, 0, {}},  // 54
    {"NoteRead", -1, none, op, snotes, 1, {t}},  // 55
    {"NoteWrite", -1, none, op, snotes, 4, {t, n, n, n}},  // 56
    {"NotePrint", -1, none, op, snotes, 3, {n, n, n}},  // 57
    {"NoteViewFull", -1, pad, one, snotes, 0, {}},  // 58
    {"NoteViewHalf", -1, pad, one, snotes, 0, {}},  // 59
    {"NoteSearch", -1, none, op, snotes, 1, {t}},  // 60
    {"NoteSearchReplace", -1, none, op, snotes, 2, {t, t}},  // 61
    {"NoteSpell", -1, none, op, snotes, 2, {n, n}},  // 62
    {"NoteUp", -1, none, op, snotes, 1, {n}},  // 63
    {"NoteDown", -1, none, op, snotes, 1, {n}},  // 64
    {"NoteLeft", -1, none, op, snotes, 1, {n}},  // 65
    {"NoteRight", -1, none, op, snotes, 1, {n}},  // 66
    {"NoteBackspace", -1, none, op, snotes, 1, {n}},  // 67
    {"NoteDelete", -1, none, op, snotes, 1, {n}},  // 68
    {"NoteWordLeft", -1, none, op, snotes, 1, {n}},  // 69
    {"NoteWordRight", -1, none, op, snotes, 1, {n}},  // 70
    {"NoteStartLine", -1, none, op, snotes, 1, {n}},  // 71
    {"NoteEndLine", -1, none, op, snotes, 1, {n}},  // 72
    {"NotePgUp", -1, none, op, snotes, 1, {n}},  // 73
    {"NotePgDn", -1, none, op, snotes, 1, {n}},  // 74
    {"NoteStartFile", -1, none, op, snotes, 1, {n}},  // 75
    {"NoteEndFile", -1, none, op, snotes, 1, {n}},  // 76
    {"NoteTopView", -1, none, op, snotes, 1, {n}},  // 77
    {"NoteEndView", -1, none, op, snotes, 1, {n}},  // 78
    {"NoteReturn", -1, none, never, snone, 0, {}},  // 79
    {"RecordEditStart", -1, card, one, scard, 0, {}},  // 80
    {"GroupEditStart", -1, card, one, srec, 0, {}},  // 81
    {"GotoField", -1, edit, one, scard, 1, {n}},  // 82
    {"FieldText", -1, edit, one, scard, 1, {t}},  // 83
    {"FieldLastEntry", -1, edit, one, scard, 0, {}},  // 84
    {"FieldMenu", -1, edit, one, scard, 0, {}},  // 85
    {"FieldLeft", -1, edit, one, scard, 1, {n}},  // 86
    {"FieldRight", -1, edit, one, scard, 1, {n}},  // 87
    {"FieldBackspace", -1, edit, one, scard, 1, {n}},  // 88
    {"FieldDelete", -1, edit, one, scard, 1, {n}},  // 89
    {"FieldWordLeft", -1, edit, one, scard, 1, {n}},  // 90
    {"FieldWordRight", -1, edit, one, scard, 1, {n}},  // 91
    {"FieldStart", -1, edit, one, scard, 1, {n}},  // 92
    {"FieldEnd", -1, edit, one, scard, 1, {n}},  // 93
    {"FieldCopy", -1, edit, one, scard, 0, {}},  // 94
    {"FieldCut", -1, edit, one, scard, 0, {}},  // 95
    {"FieldPaste", -1, edit, one, scard, 0, {}},  // 96
    {"RecordEditEnd", -1, edit, one, scard, 0, {}},  // 97
    {"GroupEditEnd", 97, edit, one, scard, 0, {}},  // 98
    {"ClipfileUpload", -1, card, op, srec, 3, {t, t, n}},  // 99
    {"ClipfileDownload", -1, card, op, srec, 3, {t, t, t}},  // 100
    {"ClipfileWipe", -1, card, op, srec, 1, {t}},  // 101
    {"Import", -1, none, op, srec, 5, {t, t, t, t, t}},  // 102
    {"Export", -1, none, op, srec, 3, {t, t, t}},  // 103
    {"ViewSide", -1, view, op, scard, 1, {n}},  // 104
    {"GroupTag", -1, card, op, srec, 0, {}},  // 105
    {"GroupUntag", -1, card, op, srec, 0, {}},  // 106
    {"GroupInvertTags", -1, card, op, srec, 0, {}},  // 107
    {"GroupUserTag", -1, card, op, srec, 0, {}},  // 108
    {"GroupUserUntag", -1, card, op, srec, 0, {}},  // 109
    {"GroupInvertUserTags", -1, card, op, srec, 0, {}},  // 110
    {"GroupAddKeyword", -1, card, op, srec, 1, {t}},  // 111
    {"GroupChangeKeyword", -1, card, op, srec, 2, {t, t}},  // 112
    {"GroupDeleteKeyword", -1, card, op, srec, 1, {t}},  // 113
    {"GroupDelete", -1, card, op, srec, 0, {}},  // 114
    {"PrintReport", -1, none, op, srec, 0, {}},  // 115
    {"PrintLetter", -1, none, op, srec, 0, {}},  // 116
    {"PrintLabels", -1, none, op, srec, 0, {}},  // 117
    {"PrintFax", -1, none, op, srec, 0, {}},  // 118
    {"PrintEmail", -1, none, op, srec, 0, {}},  // 119
    {"RecSelEdit", -1, none, op, srec, 1, {t}},  // 120
    {"RecSelAll", -1, none, op, srec, 0, {}},  // 121
    {"RecSelRestricted", -1, none, op, srec, 0, {}},  // 122
    {"RecSelCurrent", -1, none, op, srec, 0, {}},  // 123
    {"RecSelField", -1, none, op, srec, 3, {n, t, t}},  // 124
    {"RecSelKwdIncAll", -1, none, op, srec, 2, {n, t}},  // 125
    {"RecSelKwdIncAny", -1, none, op, srec, 2, {n, t}},  // 126
    {"RecSelKwdExcAll", -1, none, op, srec, 2, {n, t}},  // 127
    {"RecSelKwdExcAny", -1, none, op, srec, 2, {n, t}},  // 128
    {"RecSelNoteText", -1, none, op, srec, 1, {t}},  // 129
    {"RecSelNoteNo", -1, none, op, srec, 2, {n, n}},  // 130
    {"RecSelContents", -1, none, op, srec, 2, {n, t}},  // 131
    {"RecSelSortOrder", -1, none, op, srec, 2, {n, n}},  // 132
    {"RecSelTagged", -1, none, op, srec, 1, {n}},  // 133
    {"RecSelUserTagged", -1, none, op, srec, 1, {n}},  // 134
    {"RecSelReset", -1, none, op, srec, 0, {}},  // 135
    {"RecSelLoad", -1, none, op, srec, 1, {t}},  // 136
    {"RecSelSave", -1, none, op, srec, 2, {t, t}},  // 137
    {"RecSelAllContacts", -1, none, op, srec, 0, {}},  // 138
    {"RecSelPrimaryContacts", -1, none, op, srec, 0, {}},  // 139
    {"RecSelSecondaryContacts", -1, none, op, srec, 0, {}},  // 140
    {"CascadeCards", -1, none, one, scard, 0, {}},  // 141
    {"ArrangeIcons", -1, none, one, scard, 0, {}},  // 142
    {"ActivateContactManager", -1, none, one, sframe, 0, {}},  // 143
    {"MVSetRecord", -1, none, op, scard, 3, {lr, lr, t}},  // 144
    {"SelectDB", 3, none, open, srec, 1, {tn}},  // 145
    {"LoadDB", 4, none, open, scard, 1, {tn}},  // 146
    {"SearchSortField", 10, none, one, srec, 3, {nr, fv, nr}},  // 147
    {"SearchSelected", 11, none, one, srec, 2, {nr, nr}},  // 148
    {"SearchTagged", 12, none, one, srec, 1, {nr}},  // 149
    {"SearchUserTagged", 13, none, one, srec, 1, {nr}},  // 150
    {"SearchKeyword", 14, none, one, srec, 2, {t, nr}},  // 151
    {"SearchOpenList", 15, none, one, srec, 0, {}},  // 152
    {"SearchUseList", 16, none, one, srec, 1, {nr}},  // 153
    {"RecordTag", 38, none, one, scard, 0, {}},  // 154
    {"RecordUntag", 39, none, one, scard, 0, {}},  // 155
    {"RecordUserTag", 40, none, one, scard, 0, {}},  // 156
    {"RecordUserUntag", 41, none, one, scard, 0, {}},  // 157
    {"FieldGoto", 82, edit, one, scard, 1, {n}},  // 158
    {"RecordGoto", -1, none, op, scard, 3, {t, lr, lr}},  // 159
    {"RecordFind", -1, none, op, scard, 3, {t, lr, lr}},  // 160
    {"MaximizeContactManager", -1, none, one, sframe, 0, {}},  // 161
    {"MinimizeContactManager", -1, none, one, sframe, 0, {}},  // 162
    {"RestoreContactManager", -1, none, one, sframe, 0, {}},  // 163
}};

}  // namespace

// Hands out the constant table itself, which lasts for the whole run; its positions are the
// indexes that FindCommand returns.
const std::array<CommandSpec, kCommandCount>& CommandTable() { return kCommands; }

// Searches from the top and compares whole names without regard to case, so "opencard" gives 0 and
// "Open" finds nothing. The result is the row as named, which for an alias is the alias's own:
// "LoadDB" gives 146, and CommandStep turns that into 4.
int FindCommand(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kCommandCount; ++i)
        if (talk::SameName(name, kCommands[i].name)) return i;
    return -1;
}

// Maps an alias to the row whose work it shares: 145 gives 3, while 144 has no original and gives
// 144. Only one hop is made, so an alias must name an original row and never another alias.
int CommandStep(int index) {
    // Lets the -1 of a failed FindCommand pass through without reading outside the table.
    if (index < 0 || index >= kCommandCount) return -1;
    // Row 0 is a real command, so -1 and not 0 marks a row that has its own step.
    return kCommands[index].sameAs >= 0 ? kCommands[index].sameAs : index;
}

// Reads one command in the order name, row, arguments. The caller has to look at index and status
// before using the values, as both early returns leave the result incomplete. Rights and names are
// not judged here; that is the work of commandchecks.cpp.
ParsedCommand ParseCommand(std::string_view command) {
    ParsedCommand parsed;
    std::string_view args;
    // CommandName also sets args to the argument text, so this must run before the cursor is made
    // from it.
    parsed.index = FindCommand(CommandName(command, &args));
    // An unknown name leaves status and count as ParsedCommand starts them; the negative index is
    // what tells it apart.
    if (parsed.index < 0) return parsed;
    const CommandSpec& spec = kCommands[parsed.index];
    ArgumentCursor cursor(args);
    // Set before the loop, so it is the full number even when an empty argument ends the reading
    // early. CopyDB with an empty second name comes back with index 6, count 2, the first value
    // filled and kEmptyArgument.
    parsed.count = spec.argCount;
    // The row sets the number of turns, not the text: whatever follows the last expected argument
    // is not read.
    for (uint8_t i = 0; i < spec.argCount; ++i) {
        // Taken exactly once per turn, since the cursor moves on with each call. This keeps
        // values[i] on the argument at position i, which the name table in commandchecks.cpp
        // relies on.
        std::string_view raw = cursor.NextRaw();
        CommandValue& v = parsed.values[i];
        // Fills either text or number, depending on the kind; the other member keeps its starting
        // value.
        switch (spec.args[i]) {
        case CommandArg::kText:
        case CommandArg::kTextRequired:
        case CommandArg::kFieldValue:
            // A field value is read just like plain text here; its own kind only tells users of
            // the table apart what the argument is.
            v.text = Unquote(raw);
            // Tested after Unquote, so what counts is the text that is left and not the raw
            // argument.
            if (spec.args[i] == CommandArg::kTextRequired && v.text.empty()) {
                parsed.status = ParsedCommand::Status::kEmptyArgument;
                return parsed;
            }
            break;
        // Unquoted first, unlike the two raw kinds below, which hand the argument to the reader as
        // it was written. GotoNotepad takes its number this way, ShowList takes the raw one.
        case CommandArg::kNumber: v.number = ReadNumber16(Unquote(raw)); break;
        case CommandArg::kNumberRaw: v.number = ReadNumber16(raw); break;
        // The 32-bit reader serves MVSetRecord, RecordGoto and RecordFind, whose numbers may be
        // larger than 16 bits hold, such as 70,000.
        case CommandArg::kLongRaw: v.number = ReadNumber32(raw); break;
        }
    }
    // Reached only when no required text was empty. It does not vouch for the numbers, which are
    // stored as the readers return them.
    parsed.status = ParsedCommand::Status::kOk;
    return parsed;
}

}  // namespace contact::automation
