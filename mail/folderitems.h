// Items of mail folders as the program handles them: reading an item's two
// records with their checks, writing an item (with copies of its file
// attachments), deleting one item or a whole folder, and moving or copying
// an item between folders. Results are text ids of the string table (0 or
// 499 done).
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/cvnmail.h"

namespace zmail {

// ItemReadFolderRecords: 0, 509 a record could not be read, 510 a record
// whose check differs or a header without its body key.
int ItemReadFolderRecords(HMAILFOLDER folder, DWORD key, MailItemHeader* header, UINT headerSize,
                          MailItemBody* body, UINT bodySize);
// ItemDeleteFolderRecords: both records in one change, then the item's
// attachment copies; 0, 503 not deleted, 512 the item could not be read.
int ItemDeleteFolderRecords(HMAILFOLDER folder, DWORD key);
// FolderWriteItem: the item added whole, its file attachments copied beside
// the folder; 0, 527 an attachment could not be copied, 524 not written.
// `headerKey` receives the new item's key.
int FolderWriteItem(HMAILFOLDER folder, const MailItemHeader* header, UINT headerSize, const MailItemBody* body,
                    UINT bodySize, DWORD* headerKey);
// FolderDeleteAll: opens the folder (password check), deletes every item
// and then the folder, telling every window (each item, then the folder); 499, 234 cancelled, the text of a failed opening, or
// 503 at the first item that cannot be deleted (the rest stays).
int FolderDeleteAll(HWND owner, uint8_t* record);
// Moves (or copies) item `key` of the open folder `from` (its record
// `fromRecord`) into the folder of `toRecord`: nothing into its own folder
// (0); the item stays where it was unless the target took it whole.
int FolderMoveItem(HWND owner, HMAILFOLDER from, const uint8_t* fromRecord, DWORD key, uint8_t* toRecord,
                   bool copy);
// The same into the open folder `to` (its record `toRecord`); every window
// hears of the added item and, unless copying, of the removed one.
int FolderTransferItem(HWND frame, HMAILFOLDER from, const uint8_t* fromRecord, DWORD key, HMAILFOLDER to,
                       const uint8_t* toRecord, bool copy);

}  // namespace zmail
