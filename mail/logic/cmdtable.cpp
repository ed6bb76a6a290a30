/*
 * Turns macro command text into command ids and argument lists. MailWalkCommandString cuts a
 * string into bracketed commands, CmdSplitName takes the name off one, MailFindCommand looks it
 * up, and MailSplitArguments cuts up what follows the bracket. The functions share only the
 * constant table and keep no state between calls.
 */
#include "mail/logic/cmdtable.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace zmail {

namespace {

constexpr MailCommandName kTable[] = {
    {1051, "NewMailFolder"}, {1052, "OpenMailFolder"}, {1059, "MailPrint"}, {1063, "MailExit"},
    {1070, "ActivateMailManager"}, {1071, "MinimizeMailManager"}, {1072, "MaximizeMailManager"},
    {1100, "MailCut"}, {1101, "MailCopy"}, {1102, "MailPaste"}, {1105, "MailInsertTextFile"},
    {1106, "MailInsertGraphic"}, {1107, "LinkToContact"}, {1270, "MailItemReadFromFile"},
    {1271, "MailItemSaveToFile"}, {1272, "MailItemSpellCheckDialog"}, {1273, "MailItemSpellCheckCancel"},
    {1108, "NewNoteItem"}, {1109, "NewPhoneItem"}, {1110, "ListMailItems"}, {1116, "ReadMailItem"},
    {1111, "NextMailItem"}, {1112, "PreviousMailItem"}, {1113, "ReplyToMailItem"}, {1114, "ForwardMailItem"},
    {1115, "MoveMailItem"}, {1117, "SaveMailItem"}, {1118, "DeleteMailItem"}, {1119, "SendMailItem"},
    {1120, "MergeSendMailItem"}, {1122, "MailAttachments"}, {1123, "CheckMail"}, {1124, "MailAddressBook"},
    {1140, "SortMailByRecipient"}, {1141, "SortMailBySender"}, {1142, "SortMailByDate"},
    {1143, "SortMailBySubject"}, {1144, "FilterMailOn"}, {1145, "ViewAllMail"}, {1146, "ViewUnreadMail"},
    {1147, "ViewReadMail"}, {1148, "ViewSentMail"}, {1149, "ViewUnsentMail"}, {1180, "NewFolderWindow"},
    {1181, "CascadeMailWindows"}, {1182, "TileMailVertically"}, {1183, "TileMailHorizontally"},
    {1184, "ArrangeMailIcons"}, {1185, "CloseMailWindow"}, {1186, "CloseAllMailWindows"},
    {1187, "MinimizeMailWindow"}, {1188, "MaximizeMailWindow"}, {1189, "RestoreMailWindow"},
    {1190, "NextMailWindow"}, {1191, "PreviousMailWindow"}, {1200, "OpenMailAddressList"},
    {1201, "CloseMailAddressList"}, {1202, "NewMailAddress"}, {1210, "GetMailFolderCount"},
    {1211, "GetMailFolderDesc"}, {1212, "GetMailFolderType"}, {1230, "GetMailItemSubject"},
    {1231, "GetMailItemType"}, {1240, "ClearMailItemToList"}, {1241, "AddMailItemToRecipient"},
    {1274, "AddMailItemToGroupRecipient"}, {1242, "ClearMailItemCcList"}, {1243, "AddMailItemCcRecipient"},
    {1275, "AddMailItemCcGroupRecipient"}, {1244, "ClearMailItemBccList"}, {1245, "AddMailItemBccRecipient"},
    {1276, "AddMailItemBccGroupRecipient"}, {1246, "SetMailItemSubject"}, {1248, "SetMailItemCaller"},
    {1249, "SetMailItemCompany"}, {1250, "SetMailItemPhone"}, {1251, "SetMailItemPlease"},
    {1252, "SetMailItemReturn"}, {1253, "SetMailItemUrgent"}, {1254, "SetMailItemWillCall"},
    {1247, "SetMailItemText"}, {1255, "MailItemReceiptRequired"}, {1257, "AttachFileToMailItem"},
    {1258, "AttachContactToMailItem"}, {1259, "AttachAppointToMailItem"}, {1260, "MailItemAttachmentCount"},
    {1261, "MailItemAttachmentType"}, {1262, "MailItemAttachmentDescription"},
    {1263, "DetachFileFromMailItem"}, {1264, "DetachContactFromMailItem"},
    {1265, "DetachAppointFromMailItem"}, {1256, "MergeSendNote"},
};
// Stops the build when a row is added or lost without this count being changed too.
static_assert(std::size(kTable) == 92);

bool SameNoCase(std::string_view a, std::string_view b) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which letters beyond ASCII can have.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const MailCommandName> MailCommandTable() { return kTable; }

// Ignores case but needs the whole name, so a space before or after it gives -1.
int MailFindCommand(std::string_view name) {
    for (const MailCommandName& c : kTable)
        if (SameNoCase(name, c.name)) return c.id;
    return -1;
}

// Returns where the arguments start: "MailCut(x)" gives the name "MailCut" and 8. Without a "("
// the whole command is the name and the result is its length, so the argument text is empty. A
// name that is too long leaves *name untouched.
std::optional<size_t> CmdSplitName(std::string_view command, std::string* name) {
    size_t open = command.find('(');
    size_t end = open == std::string_view::npos ? command.size() : open;
    if (end > kCommandCutMax) return std::nullopt;
    name->assign(command.substr(0, end));
    return open == std::string_view::npos ? command.size() : open + 1;
}

// The first "," or ")" ends an argument, and there is no quoting. For "a,b)" position 0 gives "a",
// kMore and a next of 2; position 2 gives "b" and kLast. *next is set only with kMore.
ArgumentEnd MailNextArgument(std::string_view text, size_t pos, std::string* out, size_t* next) {
    pos = std::min(pos, text.size());
    size_t end = text.find_first_of(",)", pos);
    if (end == std::string_view::npos) end = text.size();
    out->clear();
    if (end - pos > kCommandCutMax) return ArgumentEnd::kTooLong;
    out->assign(text.substr(pos, end - pos));
    if (end < text.size() && text[end] == ',') {
        *next = end + 1;
        return ArgumentEnd::kMore;
    }
    return ArgumentEnd::kLast;
}

// Empty text gives one empty argument, not an empty list, and "a," gives "a" and "". One argument
// that is too long fails the whole list.
std::optional<std::vector<std::string>> MailSplitArguments(std::string_view text) {
    std::vector<std::string> args;
    size_t pos = 0;
    // Each step takes at least its ",": the walk ends within the text.
    for (;;) {
        std::string arg;
        size_t next = pos;
        ArgumentEnd e = MailNextArgument(text, pos, &arg, &next);
        if (e == ArgumentEnd::kTooLong) return std::nullopt;
        args.push_back(std::move(arg));
        if (e == ArgumentEnd::kLast) return args;
        pos = next;
    }
}

// Text outside brackets is skipped, and a second "[" before the "]" starts the command anew, so
// "[A[B]" runs only "B". False means that `run` refused a closed command, and the rest was not
// run.
bool MailWalkCommandString(std::string_view text, const std::function<bool(std::string_view command)>& run) {
    std::optional<size_t> start;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') {
            start = i + 1;
        } else if (text[i] == ']' && start) {
            std::string_view command = text.substr(*start, i - *start);
            start.reset();
            if (!run(command)) return false;
        }
    }
    // A last command without its "]" still runs up to the end of the text, but its result does not
    // change the return value.
    if (start) run(text.substr(*start));
    return true;
}

HandOffName MailHandOffName(std::string_view name) {
    if (SameNoCase(name, "MailMerge")) return HandOffName::kMailMerge;
    if (SameNoCase(name, "FileClose") || SameNoCase(name, "FileExit")) return HandOffName::kIgnored;
    return HandOffName::kNone;
}

}  // namespace zmail
