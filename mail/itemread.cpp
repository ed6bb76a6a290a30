/*
 * Reads an Inbox item into the caller's buffers and, if it was still unread, carries out what a
 * first opening brings with it. The frame supplies the mailbox and the settings, and is also the
 * way to the Inbox. The follow-up steps run in a fixed order: receipt, status, notice, address
 * book.
 */
#include "mail/itemread.h"

#include <cstring>
#include <string>

#include "mail/frame.h"
#include "mail/logic/settings.h"
#include "mail/mailboxes.h"
#include "mail/resource.h"
#include "mail/send.h"

namespace zmail {

namespace {

constexpr uint16_t kInboxOpened = 1;
constexpr char kTransportSeparator = ':';

void TellInbox(HWND frame, const char* key, const MailItemHeader& h) {
    MailChangeNotice n;
    n.kind = kInboxOpened;
    n.command = CMD_READ;
    std::strncpy(n.key, key, MAIL_KEY_MAX);
    n.attachmentCount = h.attachmentCount;
    // SendMessageA returns only after the notice is handled, so the notice can live on the stack.
    SendMessageA(frame, kFrameRelayChange, 0, reinterpret_cast<LPARAM>(&n));
}

// The key text up to its first ':' names the transport the item came by.
void AddSenderToBook(HWND frame, const char* key, const MailItemHeader& h) {
    if (!h.sender) return;
    std::string transport = key;
    // Without a separator find gives npos, and the whole key becomes the transport.
    transport = transport.substr(0, transport.find(kTransportSeparator));
    const char* dir = FrameGetMailPrefText(frame, kPrefMailDirectory);
    ADD_ADDRESSBOOK(h.sender, 1, transport.c_str(), dir ? dir : "");
}

}  // namespace

int ItemReadInboxRecords(HWND frame, const char* key, UINT mode, MailItemHeader* header, MailItemBody* body) {
    MailFrameState* s = GetFrameState(frame);
    if (!s || !key ||
        !READ_INBOXITEM(s->mailbox, key, mode, header, MAIL_HEADER_BUFFER, body, MAIL_BODY_BUFFER))
        return IDS_NOT_READ;
    if (header->status != MAIL_STATUS_UNREAD) return 0;
    if (header->receipt) ItemSendReadReceipt(s->mailbox, *header, *body);
    header->status = MAIL_STATUS_READ;
    TellInbox(frame, key, *header);
    if (FrameGetMailPref(frame, kPrefAddressBookAutoInsert)) AddSenderToBook(frame, key, *header);
    return 0;
}

}  // namespace zmail
