// Merge Send of a merge note: the contact program's current selection
// walked over the mail library's merge calls, each contact's e-mail address
// gathered under a progress window and sent in batches of 51. Results are
// text ids of the string table.
#pragma once

#include <windows.h>

#include <memory>

#include "mail/common.h"
#include "mail/mailwindow.h"
#include "platform/cvnmail.h"
#include "platform/cvntools.h"

namespace zmail {

// What a merge send set up, taken down by ItemMergeEnd.
struct MergeRun {
    HWND frame = nullptr;
    HMAILCONTEXT context = 0;
    bool connected = false;
    HMEMLIST list = nullptr;
    HWND progress = nullptr;
    bool frameDisabled = false;
    std::unique_ptr<ItemBuffers> buffers;
};

// 515 when every batch went (also when no contact had an address), 234
// without the send right or when the merge is not ready, 518 without the
// contact program, 512 memory, 712 without a first record, else the text
// of the batch that failed (earlier batches stay sent).
int ItemMergeSend(MailWindowState& s);

// One batch to the list's addresses with the form's subject and receipt
// flag: 512 memory, 511 no recipient, the store's failure text, else 499.
int ItemSendBatch(MailWindowState& s, HMEMLIST list, MailItemHeader* header, UINT headerSize, MailItemBody* body,
                  UINT bodyLength);

// The header of a merge batch: the sender, the list's entries as its
// recipients, the form's subject; its size, 0 when it does not fit.
UINT ItemBuildHeader(const MailWindowState& s, MailItemHeader* header, UINT size, HMEMLIST list);

// Takes down what the run set up; clears the window's merge conversation.
void ItemMergeEnd(MailWindowState* s, MergeRun& run);

// Message 1072 while a merge runs: the merge conversation's records go to
// the mail library. True when the record was the merge's.
bool ItemMergeRelay(MailWindowState& s, const MailDdeRecord* record);

}  // namespace zmail
