// The frame's folder commands (New, Open, Modify, Delete, New Window), the
// folder windows they open, and the window list kept across sessions.
#include <cstring>
#include <string>

#include "common/bytecodec.h"
#include "mail/common.h"
#include "mail/folderdialogs.h"
#include "mail/folderitems.h"
#include "mail/frame.h"
#include "mail/logic/folders.h"
#include "mail/logic/texts.h"
#include "mail/macro.h"
#include "mail/mailwindow.h"
#include "mail/program.h"
#include "mail/resource.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"

namespace zmail {

namespace {

// A preference with no text gives an empty string, because building a std::string from a null
// pointer is undefined; callers can then always pass c_str() to the dialogs.
std::string MailDirectory(HWND frame) {
    const char* d = FrameGetMailPrefText(frame, kPrefMailDirectory);
    return d ? d : "";
}

// The window comes back without an open folder. The caller still owns the folder handle and must
// pass it on with kChildOpenFolder or kChildKeepFolder, or close it when this answers null.
HWND NewFolderWindow(HWND frame, const uint8_t* record, const int place[5]) {
    MailFrameState* f = GetFrameState(frame);
    if (!f) return nullptr;
    MailWindowRequest r;
    r.mode = kModeFolder;
    r.formKind = kFormStored;
    r.font = f->itemFont;
    r.folderRecord = record;
    // The order in place is minimised, x, y, width, height, so {0, -1, -1, -1, -1} asks for a
    // window that is not minimised and passes -1 for all four measures.
    r.minimised = place[0] != 0;
    r.x = place[1];
    r.y = place[2];
    r.width = place[3];
    r.height = place[4];
    return MailWndOpen(Program().instance, f->mdiClient, r);
}

// Only the active child counts: a folder window lying behind an active Inbox gives null.
HWND ActiveFolderWindow(HWND frame) {
    HWND child = MailActiveChild(frame);
    return child && MailChildType(child) == kTypeFolder ? child : nullptr;
}

void NewFolder(HWND frame) {
    uint8_t record[MAIL_FOLDERRECORD_SIZE] = {};
    if (!FolderNewDialog(frame, MailDirectory(frame).c_str(), record)) return;
    // From here the folder handle belongs to the new window, so nothing has to be closed in this
    // function.
    if (!MailCreateFolderWindow(frame, record)) {
        MailFrameMessageBox(frame, IDS_NO_FOLDER, 0);
        return;
    }
    std::string file = codec::get_text<MailFolderLayout::FileName>(record);
    std::string description = codec::get_text<MailFolderLayout::Description>(record);
    // Reached only after the window exists, so a cancelled or failed command is not recorded; the
    // two texts and the number follow the order of the letters in the format.
    MailRecordCommand(frame, 1051, "ssi*",
                      {talk::EventValue::Text(file), talk::EventValue::Text(description),
                       talk::EventValue::Number(codec::get<MailFolderLayout::Private>(record))});
}

void OpenFolder(HWND frame, int command) {
    uint8_t record[MAIL_FOLDERRECORD_SIZE] = {};
    MailFrameState* f = GetFrameState(frame);
    bool pushed = f && f->helpStack && PUSHHELPCONTEXT(f->helpStack, HELP_OPEN_FOLDER);
    bool chosen = FolderChooseDialog(frame, MailDirectory(frame).c_str(), record, nullptr, HELP_OPEN_FOLDER);
    // The pop comes before the cancel return and only after a successful push, which keeps the
    // help stack balanced on both paths.
    if (pushed) POPHELPCONTEXT(f->helpStack);
    if (!chosen) return;
    // A password length left in the record by the chooser must not reach the password check in
    // MailOpenFolderWindow.
    codec::put<MailFolderLayout::PasswordLength>(record, 0);
    const int place[5] = {0, -1, -1, -1, -1};
    int result = 0;
    HWND w = MailOpenFolderWindow(frame, record, command, place, &result);
    if (!w) {
        // A result of 0 means the user cancelled, so it passes without a message.
        if (result == MAIL_ERR_PASSWORD) MailFrameMessageBox(frame, SendResultText(result), 0);
        else if (result != 0) MailFrameMessageBox(frame, IDS_NO_FOLDER, 0);
        return;
    }
    std::string file = codec::get_text<MailFolderLayout::FileName>(record);
    MailRecordCommand(frame, command == CMD_OPEN_FOLDER ? 1052 : 1180, "s*",
                      {talk::EventValue::Text(file)});
}

void ModifyFolder(HWND frame) {
    // An open folder window handles the change itself; the dialogs below serve only when the
    // active child is of another type.
    if (HWND w = ActiveFolderWindow(frame)) {
        SendMessageA(w, kChildModifyFolder, 0, 0);
        return;
    }
    uint8_t record[MAIL_FOLDERRECORD_SIZE] = {};
    FolderOpenResult opened =
        FolderOpenViaDialog(frame, MailDirectory(frame).c_str(), record, MailLoadText(IDS_MODIFY_FOLDER, 4),
                            HELP_MODIFY_FOLDER);
    if (opened.result == 0) return;
    if (opened.result != 1) {
        MailFrameMessageBox(frame, opened.result == MAIL_ERR_PASSWORD ? SendResultText(opened.result) : IDS_NO_FOLDER, 0);
        return;
    }
    uint8_t changed[MAIL_FOLDERRECORD_SIZE];
    FolderModifyDialog(frame, opened.folder, record, changed);
    // No window takes over this handle, so it is closed here once the dialog has ended.
    CLOSE_FOLDER(opened.folder);
}

}  // namespace

HWND MailOpenFolderWindow(HWND frame, uint8_t* record, int command, const int place[5], int* result) {
    // The folder is opened before any window is made, so a cancelled or wrong password leaves no
    // empty window behind.
    FolderOpenResult opened = FolderOpenChecked(frame, record);
    *result = opened.result;
    if (opened.result != 1) return nullptr;
    HWND w = command == CMD_OPEN_FOLDER ? ActiveFolderWindow(frame) : nullptr;
    if (!w) w = NewFolderWindow(frame, record, place);
    if (!w) {
        // The handle has no owner yet and would leak. The result still holds 1 from the opening,
        // so it is replaced to keep the caller from reading success.
        CLOSE_FOLDER(opened.folder);
        *result = IDS_NO_FOLDER;
        return nullptr;
    }
    // This hands the folder to the window. It must be sent, not posted: record is usually a local
    // buffer of the caller, valid only until the call returns.
    SendMessageA(w, kChildOpenFolder, static_cast<WPARAM>(opened.folder), reinterpret_cast<LPARAM>(record));
    return w;
}

HWND MailCreateFolderWindow(HWND frame, uint8_t* record) {
    HMAILFOLDER folder = FolderCreateRecord(record);
    if (!folder) return nullptr;
    const int place[5] = {0, -1, -1, -1, -1};
    HWND w = NewFolderWindow(frame, record, place);
    if (!w) {
        CLOSE_FOLDER(folder);
        return nullptr;
    }
    SendMessageA(w, kChildKeepFolder, static_cast<WPARAM>(folder), reinterpret_cast<LPARAM>(record));
    return w;
}

void MailDeleteFolder(HWND frame) {
    uint8_t record[MAIL_FOLDERRECORD_SIZE] = {};
    if (HWND w = ActiveFolderWindow(frame)) {
        // The window writes its folder's record straight into this buffer, so both branches leave
        // the same data for the question and the deletion.
        SendMessageA(w, kChildFolderRecord, 0, reinterpret_cast<LPARAM>(record));
    } else {
        MailFrameState* f = GetFrameState(frame);
        bool pushed = f && f->helpStack && PUSHHELPCONTEXT(f->helpStack, HELP_DELETE_FOLDER);
        bool chosen = FolderChooseDialog(frame, MailDirectory(frame).c_str(), record,
                                         MailLoadText(IDS_DELETE_FOLDER, 4), HELP_DELETE_FOLDER);
        if (pushed) POPHELPCONTEXT(f->helpStack);
        if (!chosen) return;
    }
    MailFrameState* f = GetFrameState(frame);
    std::string description = codec::get_text<MailFolderLayout::Description>(record);
    int answer = _MESSAGEBOXHELP(frame, f ? f->helpStack : nullptr, HELP_DELETE_FOLDER, CVNMB_STYLE(0x808, 0x100A),
                                 Program().caption, MailLoadText(IDS_DELETE_FOLDER_ASK, 1), description.c_str());
    if (answer != IDYES) return;
    int result = FolderDeleteAll(frame, record);
    // The result doubles as a text id, so every outcome except done and cancelled is shown as its
    // own message.
    if (result != IDS_DONE && result != IDS_CANCELLED) MailFrameMessageBox(frame, static_cast<UINT>(result), 0);
}

void MailReopenFolderWindows(HWND frame) {
    // Keeps mouse and keyboard input from the frame while the folders open. The loop skips bad
    // slots with continue instead of returning, so the frame is always enabled again.
    EnableWindow(frame, FALSE);
    LPCSTR user = GET_MAILUSER();
    for (int slot = kSlotWindowListFirst; slot <= kSlotWindowListLast && user; ++slot) {
        char text[256] = "";
        if (GET_MAILSETTING(slot, text, sizeof text) <= 0) continue;
        text[sizeof text - 1] = 0;
        auto line = ParseWindowListLine(text);
        if (!line) continue;
        char description[64] = "";
        // The limit of 63 leaves the last byte of the zeroed buffer as terminator. A folder the
        // user no longer has is passed over.
        if (!FIND_FOLDER(line->file.c_str(), user, description, 63)) continue;
        uint8_t record[MAIL_FOLDERRECORD_SIZE] = {};
        codec::put_text<MailFolderLayout::FileName>(record, line->file);
        codec::put_text<MailFolderLayout::Description>(record, description);
        int result = 0;
        // CMD_NEW_WINDOW gives each line its own window; CMD_OPEN_FOLDER would load the second
        // folder into the window just opened for the first. The result is not read, so one failure
        // does not stop the later slots.
        MailOpenFolderWindow(frame, record, CMD_NEW_WINDOW, line->place.data(), &result);
    }
    EnableWindow(frame, TRUE);
}

// True means the command was one of these five, even if the user cancelled or it failed.
bool MailFolderCommand(HWND frame, int command) {
    switch (command) {
    case CMD_NEW_FOLDER: NewFolder(frame); return true;
    case CMD_OPEN_FOLDER: case CMD_NEW_WINDOW: OpenFolder(frame, command); return true;
    case CMD_MODIFY_FOLDER: ModifyFolder(frame); return true;
    case CMD_DELETE_FOLDER: MailDeleteFolder(frame); return true;
    default: return false;
    }
}

}  // namespace zmail
