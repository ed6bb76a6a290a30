/*
 * Carries out what other programs ask of the mail frame, as command text or as macro blocks.
 * RunCommand takes one text command at a time, finds its number, splits its arguments and acts;
 * false ends the walk. A macro block is parsed into a Request and goes to MacroCall, MacroObject
 * or MacroConvert. Both roads use SharedFrameCommand and the same folder record helpers, and hand
 * what the frame does not do itself to a mail window, usually the active one. Text commands show
 * trouble in a message box or stay silent, while macro requests are answered through the mail
 * context.
 */
#include "mail/automation.h"

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "common/storekeysetting.h"
#include "common/talk.h"
#include "mail/logic/cmdtable.h"
#include "mail/logic/folders.h"
#include "mail/macro.h"
#include "mail/mailwindow.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvnmail.h"

namespace zmail {

namespace {

constexpr int kPlace[5] = {0, -1, -1, -1, -1};

// Spaces and tabs inside the text stay: "  a b\t" has b = 2 and e = 4, so three characters from
// index 2 give "a b". Text of blanks alone comes back empty, which the folder commands treat as no
// name given.
std::string Strip(std::string_view text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = text.find_last_not_of(" \t");
    return std::string(text.substr(b, e - b + 1));
}

// Window handles arrive from macro callers as plain numbers, so one is used only after it proves
// to be a live window directly under this frame's MDI client.
bool IsMdiChild(const MailFrameState& s, HWND w) { return w && IsWindow(w) && GetParent(w) == s.mdiClient; }

// Used after a dialog command has been sent: if the user opened a folder, it is now the active
// child and becomes the answer. Any other kind of child counts as no folder.
HWND ActiveFolderWindow(HWND frame) {
    HWND child = MailActiveChild(frame);
    return child && MailChildType(child) == kTypeFolder ? child : nullptr;
}

// A merge note being composed.
HWND OpenMergeNote(const MailFrameState& s) {
    MailWindowRequest r;
    r.formKind = kFormMerge;
    r.font = s.itemFont;
    return MailWndOpen(Program().instance, s.mdiClient, r);
}

// The folder record of a command: file name, description, private flag
// and the password's stored form (none when empty).
bool FillFolderRecord(uint8_t* record, const std::string& file, const std::string& description, bool isPrivate,
                      const std::string& password) {
    // Zeroed first, so that the password field is blank when the function returns early for an
    // empty password.
    std::memset(record, 0, MAIL_FOLDERRECORD_SIZE);
    codec::put_text<MailFolderLayout::FileName>(record, file.substr(0, 80));
    codec::put_text<MailFolderLayout::Description>(record, description.substr(0, 63));
    codec::put<MailFolderLayout::Private>(record, isPrivate ? 1 : 0);
    if (password.empty()) return true;
    std::string key;
    if (!storekey::ReadSetting(key)) key = storekey::kDefault;
    return FolderSetPassword(record, password, key);
}

// Overwrites the description only when there is a current user and the folder is found for that
// user; otherwise the record keeps what FillFolderRecord put there. 63 characters leave room for
// the terminator in the 64-byte buffer.
void LookUpDescription(uint8_t* record, const std::string& file) {
    LPCSTR user = GET_MAILUSER();
    char description[64] = "";
    if (user && FIND_FOLDER(file.c_str(), user, description, 63))
        codec::put_text<MailFolderLayout::Description>(record, description);
}

void Activate(HWND frame) {
    if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
    else PostMessageA(frame, WM_ACTIVATE, 1, 0);
}

// The commands both roads share; false for an id that is not one of them.
bool SharedFrameCommand(HWND frame, MailFrameState& s, int id) {
    switch (id) {
    case 1070: Activate(frame); return true;
    // Already minimised still counts as handled, so the id is not passed on to a child.
    case 1071: if (!IsIconic(frame)) ShowWindow(frame, SW_MINIMIZE); return true;
    case 1072: ShowWindow(frame, SW_SHOWMAXIMIZED); return true;
    case 1124: OPEN_ADDRESSBOOK(frame, FrameGetMailPrefText(frame, kPrefMailDirectory)); return true;
    case 1181: SendMessageA(s.mdiClient, WM_MDICASCADE, 0, 0); return true;
    case 1182: SendMessageA(s.mdiClient, WM_MDITILE, 0, 0); return true;
    case 1183: SendMessageA(s.mdiClient, WM_MDITILE, 1, 0); return true;
    case 1184: SendMessageA(s.mdiClient, WM_MDIICONARRANGE, 0, 0); return true;
    // Goes to the frame as its own menu command, unlike the neighbouring window commands, because
    // closing all means more than one MDI message: CloseAll minimises the Inbox and Outbox and
    // closes folders and items.
    case 1186: SendMessageA(frame, WM_COMMAND, CMD_CLOSE_ALL, 0); return true;
    case 1190: SendMessageA(s.mdiClient, WM_MDINEXT, 0, 0); return true;
    case 1191: SendMessageA(s.mdiClient, WM_MDINEXT, 0, 1); return true;
    default: return false;
    }
}

// --- command strings ----------------------------------------------------------

void OpenFolderByName(HWND frame, const std::vector<std::string>& args, int command) {
    // A blank name falls back to the menu command, where the user picks the folder. The command
    // number serves both here and in MailOpenFolderWindow, so opening and opening in a new window
    // share this path.
    std::string file = Strip(args[0]);
    if (file.empty()) {
        SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(command), 0);
        return;
    }
    uint8_t record[MAIL_FOLDERRECORD_SIZE];
    if (!FillFolderRecord(record, file, "", false, Strip(args[1]))) return;
    LookUpDescription(record, file);
    int result = 0;
    // No window with result 0 means the opening was cancelled, so nothing is shown. A password
    // failure has its own text; other failures are reported as no such folder.
    if (!MailOpenFolderWindow(frame, record, command, kPlace, &result) && result != 0)
        MailFrameMessageBox(frame, result == MAIL_ERR_PASSWORD ? SendResultText(result) : IDS_NO_FOLDER, 0);
    SecureZeroMemory(record, sizeof record);
}

void NewFolderByName(HWND frame, const std::vector<std::string>& args) {
    std::string file = Strip(args[0]);
    if (file.empty()) {
        SendMessageA(frame, WM_COMMAND, CMD_OPEN_FOLDER, 0);
        return;
    }
    uint8_t record[MAIL_FOLDERRECORD_SIZE];
    // The third argument is read as a number: "1" makes the folder private, while blank text or a
    // word gives 0 and leaves it public. The && keeps MailCreateFolderWindow from running on a
    // record that could not be filled.
    bool made = FillFolderRecord(record, file, Strip(args[1]), std::atoi(Strip(args[2]).c_str()) != 0,
                                 Strip(args[3])) &&
                MailCreateFolderWindow(frame, record);
    if (!made) MailFrameMessageBox(frame, IDS_NO_FOLDER, 0);
    // The record holds the stored form of the password, so it is wiped once the window has been
    // made or refused.
    SecureZeroMemory(record, sizeof record);
}

// MailRunCommand: false ends the string.
bool RunCommand(HWND frame, MailFrameState& s, std::string_view command) {
    std::string name;
    std::optional<size_t> at = CmdSplitName(command, &name);
    if (!at) return false;  // a name over 255 characters
    std::string_view rest = command.substr(*at);
    std::optional<std::vector<std::string>> args = MailSplitArguments(rest);
    if (!args) return false;  // an argument over 255 characters
    // A name not in the table keeps its negative id unless it is the merge name, which becomes
    // 1256. The negative id matches no case below and reaches the active child through the default
    // branch.
    int id = MailFindCommand(name);
    if (id < 0) {
        HandOffName h = MailHandOffName(name);
        if (h == HandOffName::kIgnored) return true;
        if (h == HandOffName::kMailMerge) id = 1256;
    }
    if (SharedFrameCommand(frame, s, id)) return true;
    switch (id) {
    // Too few arguments skip this command but return true, so the commands after it still run. The
    // size check also guards the indexing in NewFolderByName, which reads args[0] to args[3].
    case 1051: if (args->size() >= 4) NewFolderByName(frame, *args); return true;
    case 1052: if (args->size() >= 2) OpenFolderByName(frame, *args, CMD_OPEN_FOLDER); return true;
    case 1180: if (args->size() >= 2) OpenFolderByName(frame, *args, CMD_NEW_WINDOW); return true;
    // Posted: a frame that closes must not be used by the rest of the walk.
    // Refused now while a run holds a window: put off, it would run after.
    case 1063:
        if (MailFrameHeld(frame)) return false;
        PostMessageA(frame, WM_CLOSE, 0, 0);
        return true;
    case 1108: case 1109: MailOpenItemWindow(frame, id == 1109 ? 1 : 0); return true;
    case 1256: OpenMergeNote(s); return true;
    case 1123: if (s.inbox) SendMessageA(s.inbox, kChildRefresh, 0, 0); return true;
    case 1185: {
        HWND child = MailActiveChild(frame);
        return child && MailCloseChildWindow(frame, child);  // refused while a run holds it
    }
    default: {
        HWND child = MailActiveChild(frame);
        if (!child) return false;
        std::string text(rest);
        // Sent, not posted, because the child gets a pointer into the local string, which is gone
        // once this case ends.
        SendMessageA(child, kChildCommand, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(text.c_str()));
        return true;
    }
    }
}

// --- macro requests -----------------------------------------------------------

struct Request {
    HWND frame;
    MailFrameState& s;
    HMAILCONTEXT ctx;
    WPARAM type;
    LPARAM block;
    const talk::CallView& call;

    void Status(UINT status = kMacroDone) const { MACRO_RETURNSTATUS(ctx, call.callId, status); }
    void Bad() const { MACRO_BADCOMMAND(ctx, call.callId); }
    void Folder(HWND w) const { MACRO_RETURNFOLDER(ctx, call.callId, w, w ? kMacroDone : kMacroFailed); }
    // Passes the original block on, and with it the duty to reply. SendMessageA returns only when
    // the child is done, so the block is still locked by MailRunMacroBlock while the child reads
    // it.
    void Hand(HWND w) const { SendMessageA(w, kChildMacro, type, block); }
    std::string Text(size_t i) const {
        if (i >= call.args.size() || !call.args[i].Is(talk::Type::kString)) return {};
        auto d = call.args[i].data;
        // The length is bounded by the argument's own size, since the bytes need not end in a
        // zero.
        return Strip(std::string_view(reinterpret_cast<const char*>(d.data()), strnlen(reinterpret_cast<const char*>(d.data()), d.size())));
    }
    bool Empty(size_t i) const { return i >= call.args.size() || call.args[i].data.empty(); }
    // A window named by a NUMBER argument; nullptr for none (0, or not a number).
    HWND Window(size_t i) const {
        auto n = NumberArgument(call, i);
        if (!n || *n == 0) return nullptr;
        return reinterpret_cast<HWND>(static_cast<UINT_PTR>(*n));
    }
};

// Calls whose first argument may name the target window. MacroCall then checks that window; for an
// id not listed here it goes straight to the active child. Ranges have gaps, such as 1103, 1104
// and 1256, so a new id must be added by hand.
bool NamesItsWindow(uint32_t id) {
    return (id >= 1100 && id <= 1102) || (id >= 1105 && id <= 1107) || (id >= 1187 && id <= 1189) || id == 1200 ||
           id == 1201 || (id >= 1210 && id <= 1212) || id == 1230 || id == 1231 || (id >= 1240 && id <= 1255) ||
           (id >= 1257 && id <= 1265) || (id >= 1270 && id <= 1276);
}

void MacroOpenFolder(const Request& r, int command) {
    if (r.call.args.size() != 2) return r.Bad();
    // Tests the raw argument, not the stripped text: an argument with no data opens the dialog
    // command, while one of blanks alone or of another type goes on and is answered as failed.
    if (r.Empty(0)) {
        SendMessageA(r.frame, WM_COMMAND, static_cast<WPARAM>(command), 0);
        return r.Folder(ActiveFolderWindow(r.frame));
    }
    std::string file = r.Text(0);
    uint8_t record[MAIL_FOLDERRECORD_SIZE];
    if (file.empty() || !FillFolderRecord(record, file, "", false, r.Text(1))) return r.Folder(nullptr);
    LookUpDescription(record, file);
    int result = 0;
    HWND w = MailOpenFolderWindow(r.frame, record, command, kPlace, &result);
    SecureZeroMemory(record, sizeof record);
    // A null window with result 0 is a cancelled opening and is answered as done; only a real
    // error is answered as failed.
    if (w || result == 0) MACRO_RETURNFOLDER(r.ctx, r.call.callId, w, kMacroDone);
    else r.Folder(nullptr);
}

void MacroNewFolder(const Request& r) {
    if (r.call.args.size() != 4) return r.Bad();
    if (r.Empty(0)) {
        SendMessageA(r.frame, WM_COMMAND, CMD_OPEN_FOLDER, 0);
        return r.Folder(ActiveFolderWindow(r.frame));
    }
    std::string file = r.Text(0);
    // A missing or non-number argument leaves the folder public.
    auto privateFlag = NumberArgument(r.call, 2);
    uint8_t record[MAIL_FOLDERRECORD_SIZE];
    HWND w = nullptr;
    if (!file.empty() && FillFolderRecord(record, file, r.Text(1), privateFlag && *privateFlag != 0, r.Text(3)))
        w = MailCreateFolderWindow(r.frame, record);
    SecureZeroMemory(record, sizeof record);
    r.Folder(w);
}

void MacroCall(const Request& r) {
    const uint32_t id = r.call.function;
    // Interface macros come before the shared commands and get the raw block. This lock nests
    // inside the one held by MailRunMacroBlock, so it needs its own GlobalUnlock.
    if (id >= kFirstInterfaceMacro && id <= kLastInterfaceMacro) {
        HGLOBAL h = reinterpret_cast<HGLOBAL>(r.block);
        const void* p = GlobalLock(h);
        DO_INTERFACEMACRO(r.s.mailbox, static_cast<UINT>(r.type), id, p);
        GlobalUnlock(h);
        return r.Status();
    }
    if (SharedFrameCommand(r.frame, r.s, static_cast<int>(id))) return r.Status();
    switch (id) {
    case 1051: return MacroNewFolder(r);
    case 1052: return MacroOpenFolder(r, CMD_OPEN_FOLDER);
    case 1180: return MacroOpenFolder(r, CMD_NEW_WINDOW);
    case 1063:
        // The reply goes out before the close is posted, so the caller has its answer before the
        // frame starts to go. A frame held by a run refuses at once.
        if (MailFrameHeld(r.frame)) return r.Status(kMacroFailed);
        r.Status();
        PostMessageA(r.frame, WM_CLOSE, 0, 0);
        return;
    case 1108: case 1109: {
        HWND w = MailOpenItemWindow(r.frame, id == 1109 ? 1 : 0);
        MACRO_RETURNMAILITEM(r.ctx, r.call.callId, w, w ? kMacroDone : kMacroFailed);
        return;
    }
    case 1123:
        // Posted, so the reply does not wait for the Inbox to finish refreshing.
        if (r.s.inbox) PostMessageA(r.s.inbox, kChildRefresh, 0, 0);
        return r.Status();
    case 1185: {
        if (r.call.args.empty()) return r.Bad();
        // A NUMBER argument names the window and must be an MDI child, so 0 is answered as a bad
        // command. An argument of another type means the active child; if there is none, the call
        // still counts as done.
        HWND w = NumberArgument(r.call, 0) ? r.Window(0) : MailActiveChild(r.frame);
        if (NumberArgument(r.call, 0) && !IsMdiChild(r.s, w)) return r.Bad();
        if (w && !MailCloseChildWindow(r.frame, w)) return r.Status(kMacroFailed);
        return r.Status();
    }
    default: break;
    }
    if (NamesItsWindow(id)) {
        if (r.call.args.empty()) return r.Bad();
        // A window of 0, or an argument that is not a number, falls through to the active child
        // below.
        if (HWND w = r.Window(0)) {
            if (!IsMdiChild(r.s, w)) return r.Bad();
            return r.Hand(w);
        }
    }
    HWND child = MailActiveChild(r.frame);
    if (!child) return r.Bad();
    r.Hand(child);
}

// Inbox and Outbox requests are handed to those windows even when another child is active; 110 and
// 111 are answered here with the window itself. When the window is not open, the caller still gets
// a reply with failed status.
void MacroObject(const Request& r) {
    const uint32_t id = r.call.function;
    HWND box = nullptr;
    switch (id) {
    case 104: case 106: case 107: box = r.s.inbox; break;
    case 105: case 108: case 109: box = r.s.outbox; break;
    case 110: case 111: {
        HWND w = id == 110 ? r.s.inbox : r.s.outbox;
        MACRO_OBJECTWINDOW(r.ctx, r.call.callId, w, w ? kMacroDone : kMacroFailed);
        return;
    }
    default: {
        HWND child = MailActiveChild(r.frame);
        if (child) r.Hand(child);
        else MACRO_OBJECTUNKNOWN(r.ctx, r.call.callId);
        return;
    }
    }
    if (box) r.Hand(box);
    else MACRO_OBJECTNUMBER(r.ctx, r.call.callId, 0, kMacroFailed);
}

// A conversion: only a folder window to an item window, the same window;
// anything else fails, so the caller never waits for an answer.
void MacroConvert(HMAILCONTEXT ctx, std::span<const uint8_t> bytes) {
    auto convert = talk::ReadConvert(bytes);
    if (!convert) {
        MACRO_QUERYFAIL(ctx, talk::CallIdOf(bytes), kMacroFailed);
        return;
    }
    const talk::Value& v = convert->source;
    // The size test comes before ReadDouble because a window value is one 8-byte double, and 0
    // stands for no window.
    bool served = talk::SameName(v.name, "FOLDER") && talk::SameName(convert->targetName, "MAILITEM") &&
                  v.data.size() == 8 && talk::ReadDouble(v.data.data()) != 0;
    if (served) MACRO_QUERYNUMBER(ctx, convert->callId, talk::ReadDouble(v.data.data()), kMacroDone);
    else MACRO_QUERYFAIL(ctx, convert->callId, kMacroFailed);
}

}  // namespace

// The server status is cleared after the walk, also when a command ends it early by returning
// false.
void MailRunCommandString(HWND frame, MailFrameState& s, const char* text) {
    if (!text) return;
    SET_SERVERSTATUS("Busy");
    MailWalkCommandString(text, [&](std::string_view command) { return RunCommand(frame, s, command); });
    SET_SERVERSTATUS("");
}

void MailRunMacroBlock(HWND frame, MailFrameState& s, WPARAM type, LPARAM block) {
    if (type != kRequestCommand && type != kRequestConvert && type != kRequestObject) return;
    HGLOBAL h = reinterpret_cast<HGLOBAL>(block);
    if (!h) return;
    // GlobalSize may be larger than the size the block was allocated with, so the span can end in
    // spare bytes.
    const SIZE_T size = GlobalSize(h);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
    if (!p) return;
    std::span<const uint8_t> bytes(p, size);
    HMAILCONTEXT ctx = s.mailContext;
    if (type == kRequestConvert) {
        MacroConvert(ctx, bytes);
    } else if (auto call = talk::ReadCall(bytes)) {
        Request r{frame, s, ctx, type, block, *call};
        if (type == kRequestCommand) MacroCall(r);
        else MacroObject(r);
    } else if (type == kRequestCommand) {
        // The call could not be parsed, but the caller still needs a reply, so CallIdOf takes the
        // id from the raw bytes.
        MACRO_BADCOMMAND(ctx, talk::CallIdOf(bytes));
    } else {
        MACRO_OBJECTUNKNOWN(ctx, talk::CallIdOf(bytes));
    }
    GlobalUnlock(h);
}

}  // namespace zmail
