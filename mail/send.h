// Sending from the mail program: an item of the item form to its
// addressees, with the sent copy and the Outbox's record, and the read
// receipt of a received item. Results are text ids of the string table.
#pragma once

#include <windows.h>

#include "platform/cvnmail.h"

namespace zmail {

// Sends the form's item through the frame's mailbox: 234 without the send
// right (macros and command strings included), 512 memory, 511 without a
// recipient, 513 when the store did not send to everyone, 515 sent. With
// setting 21 the sent copy is kept; the Outbox's record is added; the
// Outbox window hears of both.
int ItemSend(HWND frame, const MailFormRecord& form);

// What follows a send that went: with setting 21 the sent copy, then the
// Outbox's record, each announced to the Outbox window.
void ItemAfterSend(HWND frame, MailItemHeader* header, UINT headerSize, const MailItemBody* body, UINT bodySize,
                   void* status);

// The "Message Delivery Receipt" of a received item, back to its sender,
// built in 1,024-byte blocks (the other user's texts cut to fit). True when
// the store took it.
bool ItemSendReadReceipt(HMAILBOX mailbox, const MailItemHeader& header, const MailItemBody& body);

}  // namespace zmail
