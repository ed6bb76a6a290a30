/*
 * Moves read inbox items older than a set number of days into the archive folder named in the mail
 * preferences. Each item is first written to the folder, and its key is kept so that the inbox
 * copies can be deleted in one pass at the end. The result is a status code for the caller, on
 * success as well as on failure.
 */
#include "mail/archive.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "mail/common.h"
#include "mail/folderitems.h"
#include "mail/folderopen.h"
#include "mail/frame.h"
#include "mail/mailtable.h"
#include "mail/resource.h"
#include "platform/cvntools.h"

namespace zmail {

UINT InboxArchive(HWND frame) {
    ItemBuffers buffers(true);
    if (!buffers.ok()) return IDS_NO_MEMORY;
    const char* named = FrameGetMailPrefText(frame, kPrefArchiveFolder);
    std::string name = named ? std::string(named).substr(0, 79) : std::string();
    uint8_t record[MAIL_FOLDERRECORD_SIZE] = {};
    char description[64] = "";
    LPCSTR user = GET_MAILUSER();
    if (name.empty() || !user || !FIND_FOLDER(name.c_str(), user, description, 63)) return IDS_NO_FOLDER;
    codec::put_text<MailFolderLayout::FileName>(record, name);
    codec::put_text<MailFolderLayout::Description>(record, description);
    FolderOpenResult opened = FolderOpenChecked(frame, record);
    if (opened.result != 1) return static_cast<UINT>(opened.result);
    int32_t days = FrameGetMailPref(frame, kPrefArchiveDays);
    // A setting below 1 counts as one day. With 30 days and today as day 1000 the cut-off is 970:
    // an item dated 969 moves, one dated 970 stays.
    const int32_t cutOff = TODAY() - (days < 1 ? 1 : days);
    HMAILBOX mailbox = static_cast<HMAILBOX>(SendMessageA(frame, kFrameGetMailbox, 0, 0));
    Hourglass wait;
    MailFrameSetStatusText(frame, IDS_ARCHIVING);
    MailItemHeader* h = buffers.header();
    MailItemBody* b = buffers.body();
    std::vector<std::string> moved;
    std::string key;
    for (LPCSTR next; (next = NEXT_INBOXITEM(mailbox, key.empty() ? nullptr : key.c_str(), MAIL_VIEW_READ, nullptr));) {
        // The key advances before any skip below, so an item that can't be read or is too recent
        // doesn't stall the walk.
        key.assign(next, strnlen(next, MAIL_KEY_MAX));
        if (!READ_INBOXITEM(mailbox, key.c_str(), 5, h, MAIL_HEADER_BUFFER, b, MAIL_BODY_BUFFER)) continue;
        if (h->date >= cutOff) continue;
        DWORD added = 0;
        // Only a write that returns 0 marks the item for deletion; one that fails stays in the
        // inbox.
        if (FolderWriteItem(opened.folder, h, h->size, b, b->size, &added) == 0) moved.push_back(key);
    }
    // Removed after the walk, which goes by the keys still there.
    for (const std::string& k : moved) DEL_INBOXITEM(mailbox, k.c_str());
    MailFrameSetStatusText(frame, 0);
    CLOSE_FOLDER(opened.folder);
    return IDS_DONE;
}

}  // namespace zmail
