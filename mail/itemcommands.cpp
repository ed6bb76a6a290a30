// Commands of another program or a macro on the item a mail window shows.
// Conditions: composed is form kind 1 or 3, stored form kind 2, a box item
// one from the Inbox or the Outbox, editable a composed item that is not a
// box item. Commands whose handlers live elsewhere in the window run as
// its menu command.
#include "mail/itemcommands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/talk.h"
#include "mail/folderwindow.h"
#include "mail/frame.h"
#include "mail/logic/cmdtable.h"
#include "mail/logic/formlayout.h"
#include "mail/macro.h"
#include "mail/resource.h"
#include "mail/send.h"
#include "mail/spell.h"
#include "platform/cvnmail.h"

namespace zmail {

namespace {

constexpr int kSlotKeepItemAfterSend = 56;
// Longest text taken, without its terminator; buffers are one larger, 512 bytes.
constexpr size_t kTextArg = 511;
constexpr int kFetchCancelled = 653;  // the user cancelled a contact fetch

bool Composed(const MailWindowState& s) { return s.formKind == kFormComposed || s.formKind == kFormMerge; }
bool Stored(const MailWindowState& s) { return s.formKind == kFormStored; }
bool BoxItem(const MailWindowState& s) { return s.source == kSourceInbox || s.source == kSourceOutbox; }
// Also asks for item mode, which Composed does not, so a command tested with Composed may run in a
// window where one tested with Editable is refused.
bool Editable(const MailWindowState& s) { return s.mode == kModeItem && !BoxItem(s) && !Stored(s); }
bool Phone(const MailWindowState& s) { return s.itemType != 0; }

// Sent and not posted, so the handler has run when this returns. Its outcome is not known here: a
// command that answers done after Menu says that it was run, not that it succeeded.
void Menu(MailWindowState& s, int command) { SendMessageA(s.window, WM_COMMAND, static_cast<WPARAM>(command), 0); }

// A form need not have every control; for a missing one the call does nothing.
void SetText(MailWindowState& s, int id, const std::string& text) {
    if (HWND c = MailWndControl(s, id)) SetWindowTextA(c, text.c_str());
}

void SetCheck(MailWindowState& s, int id, int value) {
    if (HWND c = MailWndControl(s, id)) SendMessageA(c, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The recipient lists have consecutive control ids: 0 is To, 1 Cc and 2 Bcc.
HWND List(const MailWindowState& s, int which) { return MailWndControl(s, kCtlTo + which); }

void AddName(MailWindowState& s, int which, const std::string& name) {
    if (HWND list = List(s, which); list && !name.empty())
        SendMessageA(list, EDITLIST_ADDNAME, 1, reinterpret_cast<LPARAM>(name.c_str()));
}

// A group row: the entry (flags 0x500, 0x700 sent separately) behind the
// row prefix.
void AddGroup(MailWindowState& s, int which, const std::string& name, bool separately) {
    HWND list = List(s, which);
    if (!list || name.empty()) return;
    // The bytes are used as a MailAddress, so the buffer needs that type's alignment.
    alignas(MailAddress) uint8_t entry[MAIL_LISTROW_MAX] = {};
    auto* a = reinterpret_cast<MailAddress*>(entry);
    UINT size = MAKE_ADDRESS(MAIL_ADDR_GROUP, MAIL_ADDRFLAG_GROUP, name.c_str(), name.c_str(), a, 511);
    // Size 0 means that no entry was made. The sum makes sure that prefix and entry together still
    // fit a list row.
    if (size == 0 || size + MAIL_LISTROW_PREFIX > MAIL_LISTROW_MAX) return;
    // The flag is changed on the plain entry, before PACK_ADDRESS works on it in place and the
    // bytes are copied behind the zeroed prefix.
    if (separately) a->flags = MAIL_ADDRFLAG_SEPARATELY;
    std::vector<uint8_t> row(MAIL_LISTROW_PREFIX + size, 0);
    PACK_ADDRESS(a);
    std::memcpy(row.data() + MAIL_LISTROW_PREFIX, entry, size);
    // The row is a local vector; SendMessageA returns only after the list has handled it, so the
    // pointer stays valid long enough.
    SendMessageA(list, EDITLIST_ADDROW, row.size(), reinterpret_cast<LPARAM>(row.data()));
}

void ClearList(MailWindowState& s, int which) {
    if (HWND list = List(s, which)) SendMessageA(list, EDITLIST_RESET, 0, 0);
}

// SendMailItem and MergeSendMailItem: the window closes after a send
// unless setting 56 keeps it.
bool Send(MailWindowState& s) {
    // Any result but IDS_SENT leaves the window open and the item marked as it was.
    int result = ItemSend(s.frame, ItemMakeForm(s));
    if (result != IDS_SENT) return false;
    // Cleared before closing, so the close meets an unmodified item. Nothing may use s after
    // MailWndClose, as the window's state may be gone.
    s.modified = false;
    if (GET_MAILSETTING(kSlotKeepItemAfterSend, nullptr, 0) == 0) MailWndClose(s);
    return true;
}

// A contact of the contact program as an attachment at a text position,
// described by `name`: IDS_DONE, kFetchCancelled or the failure.
int AttachContact(MailWindowState& s, UINT position, const std::string& name, uint32_t recordId,
                  uint32_t contactId) {
    HGLOBAL record = GlobalAlloc(GHND, MAIL_CONTACTRECORD_SIZE);
    if (!record) return IDS_NO_MEMORY;
    char text[512] = "";
    int r;
    {
        MailWndHold hold(s);  // the conversation runs the thread's messages
        r = FETCH_CONTACT(s.window, record, text, sizeof text, recordId, contactId);
    }
    // Freed before the result is looked at, so a cancel or a failure does not leak the record.
    // Only the text is used from here on.
    GlobalFree(record);
    if (r != IDS_DONE) return r;
    // Kind 3 is a contact attachment; command 1261 reports it as 1.
    r = ADD_ATTACHMENT(s.attachList, 3, text, name.c_str(), position, MailWndControl(s, kCtlText));
    if (r == IDS_DONE) s.modified = true;
    return r;
}

void Show(MailWindowState& s, int id) {
    // The third command, 1189, falls to the last choice and restores the window.
    ShowWindow(s.window, id == 1187 ? SW_MINIMIZE : id == 1188 ? SW_MAXIMIZE : SW_RESTORE);
}

std::string Subject(const MailWindowState& s) {
    HWND c = MailWndControl(s, kCtlSubject);
    char text[kTextArg + 1] = "";
    if (c) GetWindowTextA(c, text, sizeof text);
    return text;
}

// Reads the arguments of one call by position. Argument 0 is the window, so a command's own
// arguments begin at 1. It only refers to the call and must not outlive it.
struct Args {
    const talk::CallView& call;
    std::string Text(size_t i) const {
        // A missing argument and one of another type both read as empty text, so callers need a
        // single test. The length is bounded by the data, which need not end with a zero.
        if (i >= call.args.size() || !call.args[i].Is(talk::Type::kString)) return {};
        auto d = call.args[i].data;
        const char* p = reinterpret_cast<const char*>(d.data());
        return std::string(p, strnlen(p, d.size()));
    }
    int Number(size_t i, int otherwise = 0) const {
        // A missing argument, or one that NumberToInt16 does not convert, gives the caller's
        // default.
        auto n = NumberArgument(call, i);
        auto v = n ? talk::NumberToInt16(*n) : std::nullopt;
        return v ? *v : otherwise;
    }
    // A record or contact id: a whole number from 0 to 2^32 - 1, else 0.
    uint32_t Id(size_t i) const {
        auto n = NumberArgument(call, i);
        // The range is tested before the cast, because converting a double outside the range of
        // uint32_t is undefined. The last comparison refuses fractions: 7.5 casts to 7, which
        // differs, and gives 0, while 7 passes.
        return n && *n >= 0 && *n <= 4294967295.0 && *n == static_cast<double>(static_cast<uint32_t>(*n))
                   ? static_cast<uint32_t>(*n)
                   : 0;
    }
    int Flag(size_t i) const {
        // A flag is two bytes, low byte first: 1, 0 gives 1 and 0, 1 gives 256, so callers test
        // for nonzero and not for 1. An argument that is no flag is read as a number.
        if (i < call.args.size() && call.args[i].Is(talk::Type::kFlag) && call.args[i].data.size() >= 2)
            return call.args[i].data[0] | (call.args[i].data[1] << 8);
        return Number(i);
    }
};

// A reply: a status, kAnswered when the command replied itself, or nothing
// for a bad command.
using Reply = std::optional<UINT>;
constexpr Reply kBad = std::nullopt;
// Marks a reply already given, so it must differ from every status a command returns.
constexpr UINT kAnswered = 0xFFFF;
Reply Ok(bool done) { return done ? kMacroDone : kMacroFailed; }

// How many arguments (with the window) a command takes; 0 any.
size_t Arity(uint32_t id) {
    // The window is counted: 1260 takes it alone, while 1258 takes it with a position, a name and
    // two ids. A command that lands in the default gets no count test and must cope with missing
    // arguments through the defaults in Args.
    switch (id) {
    case 1059: case 1260: return 1;
    case 1106: case 1200: case 1261: case 1262: case 1241: case 1243: case 1245: case 1246: case 1247: case 1248:
    case 1249: case 1250: case 1251: case 1252: case 1253: case 1254: case 1255: case 1270: return 2;
    case 1105: case 1263: case 1265: case 1271: case 1274: case 1275: case 1276: return 3;
    case 1257: case 1259: return 4;
    case 1258: case 1264: return 5;
    default: return 0;
    }
}

Reply RunMacro(MailWindowState& s, const talk::CallView& call, HMAILCONTEXT ctx) {
    const uint32_t id = call.function;
    const Args a{call};
    // Refuses a wrong number of arguments before any command has an effect.
    if (size_t n = Arity(id); n && call.args.size() != n) return kBad;
    switch (id) {
    case 1059: Menu(s, CMD_PRINT); return kMacroDone;
    // Cut and paste would change the text and need an editable item; 1101 between them skips that
    // test. The offset gives the menu command: 1102 becomes CMD_CUT + 2. An edit that is not
    // possible now is left out but still answered as done.
    case 1100: case 1102:
        if (!Editable(s)) return kBad;
        [[fallthrough]];
    case 1101: {
        int command = CMD_CUT + static_cast<int>(id - 1100);
        if (ItemCanEdit(s, command)) ItemEdit(s, command);
        return kMacroDone;
    }
    case 1105: if (!Editable(s)) return kBad; Menu(s, CMD_INSERT_TEXT); return kMacroDone;
    case 1106: if (!Editable(s)) return kBad; Menu(s, CMD_INSERT_GRAPHIC); return kMacroDone;
    case 1107: if (!Editable(s)) return kBad; Menu(s, CMD_LINK); return kMacroDone;
    case 1270: if (!Editable(s)) return kBad; Menu(s, CMD_READ_FILE); return kMacroDone;
    case 1271: Menu(s, CMD_SAVE_FILE); return kMacroDone;
    case 1272: if (!Editable(s)) return kBad; Menu(s, CMD_SPELL); return kMacroDone;
    case 1273:
        if (!s.spellSession) return kMacroFailed;
        MailSpellCheckEnd(s);
        return kMacroDone;
    case 1110: if (!Stored(s) || BoxItem(s)) return kBad; Menu(s, CMD_LIST); return kMacroDone;
    case 1111: case 1112:
        if (!Stored(s)) return kBad;
        Menu(s, id == 1111 ? CMD_NEXT_ITEM : CMD_PREVIOUS_ITEM);
        return kMacroDone;
    case 1113: if (!Stored(s) || s.source == kSourceOutbox) return kBad; Menu(s, CMD_REPLY); return kMacroDone;
    case 1114: if (!Stored(s)) return kBad; Menu(s, CMD_FORWARD); return kMacroDone;
    case 1117:
        // A stored item shown from a folder already lies in one, so saving it there again is a bad
        // command.
        if (Stored(s) && s.source == kSourceFolder) return kBad;
        return Ok(ItemSaveToFolder(s, nullptr) == IDS_SAVED);
    case 1118: if (!Stored(s)) return kBad; Menu(s, CMD_DELETE); return kMacroDone;
    case 1119:
        // Three ways: box items and merge forms are refused, a stored item goes through the menu
        // and is answered as done, and a composed one is sent here so that the answer tells
        // whether it was sent.
        if (BoxItem(s) || s.formKind == kFormMerge) return kBad;
        if (Stored(s)) {
            Menu(s, CMD_SEND);
            return kMacroDone;
        }
        return Ok(Send(s));
    case 1120:
        // The wrong kind of item is a bad command, while a missing right or form is a command that
        // failed.
        if (BoxItem(s) || (Stored(s) && s.source == kSourceFolder)) return kBad;
        if (!MailUserMaySend(CMD_MERGE_SEND) || !Composed(s)) return kMacroFailed;  // as the menu is greyed
        return Ok(MailWndMergeSend(s) == IDS_SENT);
    case 1122: {
        MailAttachContext actx = ItemAttachContext(s);
        // A stored item is not marked modified, whatever the dialog answers.
        if (SHOW_ATTACHMENTS(&actx) && !Stored(s)) s.modified = true;
        return kMacroDone;
    }
    case 1187: case 1188: case 1189: Show(s, static_cast<int>(id)); return kMacroDone;
    case 1200: {
        if (!Composed(s)) return kBad;
        int list = a.Number(1);
        // Any other number, or none that can be read, opens the To list.
        Menu(s, list == 1 ? kCtlCcButton : list == 2 ? kCtlBccButton : kCtlToButton);
        return kMacroDone;
    }
    case 1201: return kMacroDone;
    case 1230:
        // A phone message has no subject to give, so the caller gets a failure status with the
        // string.
        if (Phone(s)) MACRO_RETURNSTRING(ctx, call.callId, "", kMacroFailed);
        else MACRO_RETURNSTRING(ctx, call.callId, Subject(s).c_str(), kMacroDone);
        return kAnswered;
    case 1231: MACRO_RETURNNUMBER(ctx, call.callId, Phone(s) ? 1 : 0, kMacroDone); return kAnswered;
    // The To list can be changed only on an ordinary composed form. The merge form, which Composed
    // also accepts, is refused here but may change Cc and Bcc below.
    case 1240: if (s.formKind != kFormComposed) return kBad; ClearList(s, 0); return kMacroDone;
    case 1242: case 1244: if (!Composed(s)) return kBad; ClearList(s, id == 1242 ? 1 : 2); return kMacroDone;
    case 1241: if (s.formKind != kFormComposed) return kBad; AddName(s, 0, a.Text(1)); return kMacroDone;
    case 1243: case 1245: if (!Composed(s)) return kBad; AddName(s, id == 1243 ? 1 : 2, a.Text(1)); return kMacroDone;
    case 1274: case 1275: case 1276:
        if (s.formKind != kFormComposed) return kBad;
        // 1274, 1275 and 1276 become lists 0, 1 and 2.
        AddGroup(s, static_cast<int>(id - 1274), a.Text(1), a.Flag(2) != 0);
        return kMacroDone;
    // On a phone message the subject is passed over and the command still counts as done; the
    // phone fields below do the same on other items.
    case 1246: if (!Composed(s)) return kBad; if (!Phone(s)) SetText(s, kCtlSubject, a.Text(1)); return kMacroDone;
    case 1247: if (!Composed(s)) return kBad; SetText(s, kCtlText, a.Text(1)); return kMacroDone;
    case 1248: case 1249: case 1250:
        if (!Composed(s)) return kBad;
        // Relies on three consecutive control ids from kCtlCaller: 1250 sets kCtlCaller + 2.
        if (Phone(s)) SetText(s, kCtlCaller + static_cast<int>(id - 1248), a.Text(1));
        return kMacroDone;
    case 1251: case 1252: case 1253: case 1254: {
        if (!Composed(s)) return kBad;
        // The order must follow the command numbers, as 1251 picks the first box and 1254 the
        // last.
        static constexpr int kBoxes[] = {kCtlPleaseCall, kCtlReturned, kCtlUrgent, kCtlWillCall};
        if (Phone(s)) SetCheck(s, kBoxes[id - 1251], a.Flag(1));
        return kMacroDone;
    }
    case 1255: if (!Composed(s)) return kBad; SetCheck(s, kCtlReceipt, a.Flag(1)); return kMacroDone;
    case 1257: case 1259: {
        if (!Composed(s)) return kBad;
        std::string name = a.Text(2);
        if (name.empty()) return kMacroFailed;
        int r = ADD_ATTACHMENT(s.attachList, id == 1259 ? 4 : 0, name.c_str(), a.Text(3).c_str(),
                               static_cast<UINT>(std::max(0, a.Number(1))), MailWndControl(s, kCtlText));
        if (r == IDS_DONE) s.modified = true;
        return Ok(r == IDS_DONE);
    }
    case 1258: {
        if (!Composed(s)) return kBad;
        int r = AttachContact(s, static_cast<UINT>(std::max(0, a.Number(1))), a.Text(2), a.Id(3), a.Id(4));
        // A user who cancels the fetch has made a choice, so the macro is told done and not
        // failed.
        return Ok(r == IDS_DONE || r == kFetchCancelled);
    }
    case 1260: MACRO_RETURNNUMBER(ctx, call.callId, COUNT_ATTACHMENTS(s.attachList), kMacroDone); return kAnswered;
    case 1261: {
        // The default -1 becomes the largest unsigned index, so a missing number does not quietly
        // mean attachment 0.
        int kind = GET_ATTACHMENTTYPE(s.attachList, static_cast<UINT>(a.Number(1, -1)));
        if (kind < 0) MACRO_RETURNNUMBER(ctx, call.callId, 0, kMacroFailed);
        else MACRO_RETURNNUMBER(ctx, call.callId, kind == 4 ? 2 : kind == 3 ? 1 : 0, kMacroDone);
        return kAnswered;
    }
    case 1262: {
        char text[kTextArg + 1] = "";
        int n = GET_ATTACHMENTDESC(s.attachList, static_cast<UINT>(a.Number(1, -1)), text, sizeof text);
        MACRO_RETURNSTRING(ctx, call.callId, n < 0 ? "" : text, n < 0 ? kMacroFailed : kMacroDone);
        return kAnswered;
    }
    case 1263: {
        std::string target = a.Text(2);
        UINT id = GET_ATTACHMENT(s.attachList, static_cast<UINT>(a.Number(1, -1)));
        // Attachment ids start above 0 here: 0 means that the index named none.
        if (target.empty() || id == 0) return kMacroFailed;
        return Ok(DETACH_FILE(s.attachList, id, target.c_str()) == IDS_DONE);
    }
    case 1264: {
        UINT id = GET_ATTACHMENT(s.attachList, static_cast<UINT>(a.Number(1, -1)));
        if (id == 0) return kMacroFailed;
        HGLOBAL record = GlobalAlloc(GHND, MAIL_CONTACTRECORD_SIZE);
        if (!record) return kMacroFailed;
        int r;
        {
            MailWndHold hold(s);  // the contact program may ask its user first
            // The negative test for argument 2 comes before the cast, as for positions. The record
            // is scratch memory for the conversation and is freed on each outcome.
            r = DETACH_CONTACT(s.window, record, s.attachList, id, static_cast<UINT>(std::max(0, a.Number(2))),
                                   a.Text(3).c_str(), a.Text(4).c_str());
        }
        GlobalFree(record);
        return Ok(r == IDS_DONE || r == kFetchCancelled);
    }
    case 1265: {
        UINT id = GET_ATTACHMENT(s.attachList, static_cast<UINT>(a.Number(1, -1)));
        if (id == 0) return kMacroFailed;
        MailAttachContext actx = ItemAttachContext(s);
        // Declared after the context, so the hold lasts until DETACH_APPOINT has returned and its
        // result is compared.
        MailWndHold hold(s);
        return Ok(DETACH_APPOINT(static_cast<UINT>(a.Flag(2)), id, &actx) == IDS_DONE);
    }
    default: return kBad;
    }
}

}  // namespace

// Answers a command exactly once: as bad, with its status, or by the command itself when it
// returned kAnswered. Requests for an object are always unknown, and other request types are
// ignored.
void ItemMacroRequest(MailWindowState& s, WPARAM type, LPARAM block) {
    if (type != kRequestCommand && type != kRequestObject) return;
    // Fetched before the command runs, because a send may close the window; after RunMacro only
    // ctx and the call are used, not s.
    HMAILCONTEXT ctx = MailContextOf(s.frame);
    WithMacroCall(block, [&](const talk::CallView& call) {
        if (type == kRequestObject) {
            MACRO_OBJECTUNKNOWN(ctx, call.callId);
            return;
        }
        Reply r = call.function > 0xFFFF ? kBad : RunMacro(s, call, ctx);
        if (!r) MACRO_BADCOMMAND(ctx, call.callId);
        else if (*r != kAnswered) MACRO_RETURNSTATUS(ctx, call.callId, *r);
    });
}

// The same commands given as text. Nothing is replied, so a text that cannot be split, an unknown
// number or an unsuitable item simply has no effect.
void ItemCommandString(MailWindowState& s, int id, const char* text) {
    auto split = MailSplitArguments(text ? text : "");
    if (!split) return;
    std::vector<std::string> args;
    for (const std::string& a : *split) {
        // Trims blanks and tabs around each argument: for two blanks, "ab" and a blank, b is 2 and
        // e is 3, so two characters are kept. An argument of blanks alone becomes empty.
        size_t b = a.find_first_not_of(" \t"), e = a.find_last_not_of(" \t");
        args.push_back(b == std::string::npos ? std::string() : a.substr(b, e - b + 1));
    }
    // A missing argument reads as empty, so the tests below cover both cases; a number that cannot
    // be read becomes 0.
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
    auto number = [&](size_t i) { return std::atoi(arg(i).c_str()); };
    switch (id) {
    case 1059: Menu(s, CMD_PRINT); break;
    case 1100: case 1101: case 1102: ItemEdit(s, CMD_CUT + (id - 1100)); break;
    case 1105: Menu(s, CMD_INSERT_TEXT); break;
    case 1106: Menu(s, CMD_INSERT_GRAPHIC); break;
    case 1107: Menu(s, CMD_LINK); break;
    case 1110: Menu(s, CMD_LIST); break;
    // Only the direct way of sending is offered here; a stored item is passed over and not handed
    // to the menu.
    case 1119: if (!BoxItem(s) && s.formKind != kFormMerge && !Stored(s)) Send(s); break;
    case 1120: Menu(s, CMD_MERGE_SEND); break;
    case 1187: case 1188: case 1189: Show(s, id); break;
    case 1200: Menu(s, kCtlToButton); break;
    // The commands for clearing and adding alternate, so half the distance is the list: 1244 -
    // 1240 is 4, which gives 2, Bcc.
    case 1240: case 1242: case 1244: ClearList(s, (id - 1240) / 2); break;
    case 1241: case 1243: case 1245: AddName(s, (id - 1241) / 2, arg(1)); break;
    // Empty text leaves the field as it is, whereas the macro call above writes whatever text it
    // is given.
    case 1246: if (!Phone(s) && !arg(1).empty()) SetText(s, kCtlSubject, arg(1)); break;
    case 1247: if (!arg(1).empty()) SetText(s, kCtlText, arg(1)); break;
    case 1248: case 1249: case 1250: if (Phone(s) && !arg(1).empty()) SetText(s, kCtlCaller + (id - 1248), arg(1)); break;
    case 1251: case 1252: case 1253: case 1254: {
        static constexpr int kBoxes[] = {kCtlPleaseCall, kCtlReturned, kCtlUrgent, kCtlWillCall};
        if (Phone(s) && !arg(1).empty()) SetCheck(s, kBoxes[id - 1251], number(1));
        break;
    }
    case 1255: if (!arg(1).empty()) SetCheck(s, kCtlReceipt, number(1)); break;
    default: break;
    }
}

}  // namespace zmail
