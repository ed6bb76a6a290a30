/*
 * Reads, writes, deletes and moves the items of mail folders, each item being a header record and
 * a body record joined by the header's body key. Reading checks both records, and deleting and
 * transferring build on it with a pair of buffers of their own. A move writes to the target before
 * it deletes from the source. Failures come back as text ids, and other windows are told of each
 * change once it is made.
 */
#include "mail/folderitems.h"

#include <string>

#include "common/bytecodec.h"
#include "mail/common.h"
#include "mail/folderopen.h"
#include "mail/logic/texts.h"
#include "mail/mailboxes.h"
#include "mail/mailtable.h"
#include "mail/resource.h"

namespace zmail {

namespace {

// Same file name (without regard to case): the same folder.
bool SameFolder(const uint8_t* a, const uint8_t* b) {
    std::string x = codec::get_text<MailFolderLayout::FileName>(a);
    std::string y = codec::get_text<MailFolderLayout::FileName>(b);
    // Two records without a file name do not count as the same folder.
    return !x.empty() && lstrcmpiA(x.c_str(), y.c_str()) == 0;
}

int OpeningText(int result) { return result == 0 ? IDS_CANCELLED : static_cast<int>(SendResultText(result)); }

}  // namespace

// Each record is read, checked and only then unpacked, because the check is compared with the
// record as stored. The body key is taken from the unpacked header, and 0 there means a damaged
// item. After a failure the buffers may be partly filled.
int ItemReadFolderRecords(HMAILFOLDER folder, DWORD key, MailItemHeader* header, UINT headerSize,
                          MailItemBody* body, UINT bodySize) {
    if (!READ_FOLDERITEM(folder, 0, key, header, headerSize)) return IDS_NOT_READ;
    if (CHECKSUM_ITEMHEADER(header) != header->check) return IDS_CORRUPTED;
    if (!UNPACK_ITEMHEADER(header, headerSize)) return IDS_CORRUPTED;
    DWORD bodyKey = header->bodyKey;
    if (bodyKey == 0) return IDS_CORRUPTED;
    if (!READ_FOLDERITEM(folder, 1, bodyKey, body, bodySize)) return IDS_NOT_READ;
    if (CHECKSUM_ITEMBODY(body) != body->check) return IDS_CORRUPTED;
    if (!UNPACK_ITEMBODY(body, bodySize)) return IDS_CORRUPTED;
    return 0;
}

int ItemDeleteFolderRecords(HMAILFOLDER folder, DWORD key) {
    ItemBuffers buffers(true);
    if (!buffers.ok()) return IDS_NO_MEMORY;
    MailItemHeader* h = buffers.header();
    MailItemBody* b = buffers.body();
    // The item must be read first: its header gives the body key and its body the attachments to
    // delete.
    if (ItemReadFolderRecords(folder, key, h, MAIL_HEADER_BUFFER, b, MAIL_BODY_BUFFER) != 0) return IDS_NO_MEMORY;
    // Records first: a stop between leaves a stray copy, never an item
    // naming a removed file.
    if (!DEL_FOLDERITEMPAIR(folder, key, h->bodyKey)) return IDS_NOT_DELETED;
    if (b->attachmentCount) DEL_ATTACHFILES(b->attachments, b->attachmentCount, 1);
    return 0;
}

int FolderWriteItem(HMAILFOLDER folder, const MailItemHeader* header, UINT headerSize, const MailItemBody* body,
                    UINT bodySize, DWORD* headerKey) {
    *headerKey = WRITE_FOLDERITEM(folder, header, headerSize, body, bodySize, "");
    if (*headerKey) return 0;
    // The error is asked for straight after the failed write, before another call could change it.
    return GET_MAILERROR() == MAIL_ERR_COPY ? IDS_NOT_COPIED : IDS_NOT_WRITTEN;
}

int FolderDeleteAll(HWND owner, uint8_t* record) {
    FolderOpenResult opened = FolderOpenChecked(owner, record);
    if (opened.result != 1) return OpeningText(opened.result);
    Hourglass hourglass;
    // Each pass asks from the start again, as the item found before is gone: with keys 5 and 9 it
    // gets 5, then 9, then 0. A failed deletion must leave the loop, or the same key would keep
    // coming back.
    while (DWORD key = NEXT_FOLDERITEM(opened.folder, 0, 0)) {
        int r = ItemDeleteFolderRecords(opened.folder, key);
        if (r != 0) {
            CLOSE_FOLDER(opened.folder);
            // ItemDeleteFolderRecords also gives IDS_NO_MEMORY for an item it could not read, so
            // it is reported here as not deleted.
            return r == IDS_NO_MEMORY ? IDS_NOT_DELETED : r;
        }
        MailNotifyFolder(owner, kNoticeDeleted, key, record);
    }
    MailNotifyFolder(owner, kNoticeFolderGone, 0, record);
    if (!DELETE_FOLDER(opened.folder, 0)) return IDS_NOT_DELETED;
    return IDS_DONE;
}

int FolderMoveItem(HWND owner, HMAILFOLDER from, const uint8_t* fromRecord, DWORD key, uint8_t* toRecord,
                   bool copy) {
    // Tested before opening, so a move into the item's own folder asks for no password.
    if (SameFolder(fromRecord, toRecord)) return 0;
    FolderOpenResult target = FolderOpenChecked(owner, toRecord);
    if (target.result != 1) return OpeningText(target.result);
    int r = FolderTransferItem(owner, from, fromRecord, key, target.folder, toRecord, copy);
    CLOSE_FOLDER(target.folder);
    return r;
}

int FolderTransferItem(HWND frame, HMAILFOLDER from, const uint8_t* fromRecord, DWORD key, HMAILFOLDER to,
                       const uint8_t* toRecord, bool copy) {
    if (SameFolder(fromRecord, toRecord)) return 0;
    ItemBuffers buffers(true);
    if (!buffers.ok()) return IDS_NO_MEMORY;
    MailItemHeader* h = buffers.header();
    MailItemBody* b = buffers.body();
    if (int r = ItemReadFolderRecords(from, key, h, MAIL_HEADER_BUFFER, b, MAIL_BODY_BUFFER)) return r;
    DWORD added = 0;
    if (int r = FolderWriteItem(to, h, h->size, b, b->size, &added)) return r;
    MailNotifyFolder(frame, kNoticeAdded, added, toRecord, h, b);
    if (copy) return 0;
    // If this fails, the item stays in both folders and the added notice already sent remains
    // true.
    if (int r = ItemDeleteFolderRecords(from, key)) return r;
    MailNotifyFolder(frame, kNoticeDeleted, key, fromRecord);
    return 0;
}

}  // namespace zmail
