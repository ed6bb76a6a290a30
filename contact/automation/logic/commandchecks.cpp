// Rights and names of the commands of execute strings (see commandchecks.h).
#include "contact/automation/logic/commandchecks.h"

#include <iterator>

#include "contact/card/resource.h"

namespace contact::automation {

namespace {

// Screens a command before it runs with two tables keyed by step: one gives the menu command whose
// rights apply, the other the arguments that hold names. Going by step holds an alias to its
// original's entries, so SelectDB (145) is checked as SelectDatabase (3). CommandRightsAllow
// expects the step from its caller, while CheckCommandNames works it out from the index. A step
// without an entry passes, so a new command that needs a right or carries a name must be entered
// here.
struct MenuItem {
    int step;
    uint16_t command;
};

// Steps that do the work of a menu command; the others need no right.
constexpr MenuItem kMenuItems[] = {
    {0, CMD_CARD_OPEN},         {1, CMD_CARD_CLOSE},        {2, CMD_CARD_CLOSEALL},
    {3, CMD_CARD_OPEN},         {4, CMD_FILE_OPEN},         {6, CMD_FILE_COPY},
    {7, CMD_DB_BACKUP},         {8, CMD_DB_RESTORE},        {10, CMD_SEARCH_SORT},
    {11, CMD_SEARCH_SELECTED},  {12, CMD_SEARCH_PTAGS},     {13, CMD_SEARCH_UTAGS},
    {14, CMD_SEARCH_KEYWORD},   {15, CMD_SEARCH_OPEN},      {16, CMD_SEARCH_WINDOW},
    {17, CMD_INSERT},           {18, CMD_DELETE},           {19, CMD_ADD_CONTACT},
    {20, CMD_REMOVE_CONTACT},   {21, CMD_MODIFY},           {22, CMD_CUT},
    {23, CMD_COPY},             {24, CMD_PASTE},            {25, CMD_ACTION_START},
    {26, CMD_ACTION_STOP},      {27, CMD_GROUP_RESETTIMER}, {28, CMD_MAKE_PRIMARY},
    {29, CMD_KEYWORDS},         {30, CMD_KEYWORDS},         {31, CMD_KEYWORDS},
    {32, CMD_NEXT_RECORD},      {33, CMD_PREV_RECORD},      {34, CMD_NEXT_CONTACT},
    {35, CMD_PREV_CONTACT},     {36, CMD_BOOKMARK_PLACE},   {37, CMD_BOOKMARK_GOTO},
    {38, CMD_TAG},              {39, CMD_UNTAG},            {40, CMD_UTAG},
    {41, CMD_UUNTAG},           {42, CMD_NOTEPAD},          {80, CMD_MODIFY},
    {81, CMD_GROUP_EDIT},       {99, CMD_CLIP_UPLOAD},      {100, CMD_CLIP_DOWNLOAD},
    {101, CMD_CLIP_WIPE},       {102, CMD_IMPORT},          {103, CMD_EXPORT},
    {105, CMD_GROUP_PTAG},      {106, CMD_GROUP_PUNTAG},    {107, CMD_GROUP_PINV},
    {108, CMD_GROUP_UTAG},      {109, CMD_GROUP_UUNTAG},    {110, CMD_GROUP_UINV},
    {111, CMD_GROUP_KWADD},     {112, CMD_GROUP_KWCHANGE},  {113, CMD_GROUP_KWDELETE},
    {114, CMD_GROUP_DELETE},    {115, CMD_PRINT_REPORT},    {116, CMD_PRINT_LETTER},
    {117, CMD_PRINT_LABELS},    {118, CMD_PRINT_FAX},       {119, CMD_MAIL_MERGE},
    {141, CMD_CARD_CASCADE},    {142, CMD_CARD_ARRANGE},
};

// The kind picks both the check and the length limit: 80 characters for a file, 127 for a folder,
// and the driver rules with their 8.
enum class NameKind : uint8_t { kFile, kFolder, kDriver };

// Argument positions count from 0 and must agree with the command table: {100, 2} is the third
// argument of ClipfileDownload.
struct NameArg {
    int step;
    uint8_t arg;
    NameKind kind;
};

// The arguments that name files, folders and drivers.
constexpr NameArg kNameArgs[] = {
    {6, 0, NameKind::kFile},    {6, 1, NameKind::kFile},     // CopyDB
    {7, 0, NameKind::kFile},    {7, 1, NameKind::kFolder},   // BackupDB
    {8, 0, NameKind::kFile},    {8, 1, NameKind::kFolder},   // RestoreDB
    {55, 0, NameKind::kFile},   {56, 0, NameKind::kFile},    // NoteRead, NoteWrite
    {99, 0, NameKind::kFile},                                // ClipfileUpload
    {100, 0, NameKind::kFile},  {100, 2, NameKind::kFile},   // ClipfileDownload and its definition
    {101, 0, NameKind::kFile},                               // ClipfileWipe
    {102, 0, NameKind::kDriver}, {103, 0, NameKind::kDriver},  // Import, Export
    {136, 0, NameKind::kFile},  {137, 0, NameKind::kFile},   // RecSelLoad, RecSelSave
};

// The empty test has to come first, since both checks below would answer kEmpty. Required names
// are caught earlier, when ParseCommand stops with kEmptyArgument.
NameError CheckName(const std::string& name, NameKind kind) {
    if (name.empty()) return NameError::kNone;  // left out: the operation asks or does without
    switch (kind) {
    case NameKind::kFile: return CheckFileName(name, kFileNameChars);
    case NameKind::kFolder: return CheckFileName(name, kFolderChars);
    case NameKind::kDriver: return CheckDriverName(name);
    }
    return NameError::kNone;
}

}  // namespace

// A step of -1 finds no entry either and gives 0, so the answer does not tell whether the command
// exists.
uint16_t CommandMenuItem(int step) {
    for (const MenuItem& m : kMenuItems)
        if (m.step == step) return m.command;
    return 0;
}

bool CommandRightsAllow(int step, const RightsWords& rights) {
    uint16_t item = CommandMenuItem(step);
    return item == 0 || CardViewRightsAllow(item, rights);
}

NameError CheckCommandNames(const ParsedCommand& command) {
    const int step = CommandStep(command.index);
    for (const NameArg& a : kNameArgs) {
        // The count is the number of arguments the command takes, not how many the caller wrote.
        // The test keeps the read below within the values that belong to this command.
        if (a.step != step || a.arg >= command.count) continue;
        // Table order decides which error is reported: for CopyDB a bad source name hides a bad
        // second one.
        if (NameError e = CheckName(command.values[a.arg].text, a.kind); e != NameError::kNone) return e;
    }
    return NameError::kNone;
}

}  // namespace contact::automation
