/*
 * Sends a composed item through the mail store, records what was sent, and builds the read receipt
 * that goes back to an item's sender. For a form, the body and header are built into shared
 * buffers, sent, and then passed unchanged to the step that saves the copy and the Outbox record,
 * so one build serves all three store calls. Each record that gets a key is announced to the
 * Outbox window. A receipt takes its own path: its header and body are laid out by hand in two
 * fixed blocks whose pointers lead into the blocks themselves.
 */
#include "mail/send.h"

#include <cstring>
#include <string>
#include <vector>

#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/replies.h"
#include "mail/logic/settings.h"
#include "mail/mailboxes.h"
#include "mail/resource.h"
#include "platform/cvntools.h"

namespace zmail {

namespace {

constexpr uint16_t kOutboxAdded = 2;
constexpr uint16_t kOutboxCommand = 239;
constexpr char kReceiptSubject[] = "Message Delivery Receipt";

// A send status array, unlocked and freed with its owner.
class StatusArray {
public:
    // A null block gives null data, which ItemSend takes as out of memory. The destructor unlocks
    // before it frees, and copying is deleted because two owners would free the block twice.
    explicit StatusArray(HGLOBAL block) : block_(block), data_(block ? GlobalLock(block) : nullptr) {}
    ~StatusArray() {
        if (data_) GlobalUnlock(block_);
        if (block_) GlobalFree(block_);
    }
    StatusArray(const StatusArray&) = delete;
    StatusArray& operator=(const StatusArray&) = delete;
    void* data() const { return data_; }

private:
    HGLOBAL block_;
    void* data_;
};

// A null or empty key is ignored, so a record the store did not keep is not announced. The message
// is sent, not posted, because the notice lives on this stack frame.
void TellOutbox(HWND frame, LPCSTR key) {
    MailFrameState* s = GetFrameState(frame);
    if (!key || !*key || !s || !s->outbox) return;
    MailChangeNotice n;
    n.kind = kOutboxAdded;
    n.command = kOutboxCommand;
    std::strncpy(n.key, key, MAIL_KEY_MAX);
    SendMessageA(s->outbox, kChildChange, 0, reinterpret_cast<LPARAM>(&n));
}

std::string LongDate(int32_t day) {
    char text[64] = "";
    STRDATE(day, text, DATE_FORM_LONG);
    return text;
}

std::string Time(int16_t minutes) {
    char text[32] = "";
    STRTIME(minutes, text);
    return text;
}

// The address stands in only when the name pointer is null; an empty name is returned as it is.
const char* NameOf(const MailAddress* a) {
    if (!a) return "";
    if (a->name) return a->name;
    return a->address ? a->address : "";
}

}  // namespace

int ItemSend(HWND frame, const MailFormRecord& form) {
    if (!MailUserMaySend(CMD_SEND)) return IDS_CANCELLED;
    MailFrameState* s = GetFrameState(frame);
    if (!s || !s->mailbox) return IDS_NO_MEMORY;
    ItemBuffers buffers(true);
    if (!buffers.ok()) return IDS_NO_MEMORY;
    HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Restores the cursor on each return below, the failing ones included.
    struct CursorBack {
        HCURSOR c;
        ~CursorBack() { SetCursor(c); }
    } back{cursor};
    MailItemHeader* h = buffers.header();
    MailItemBody* b = buffers.body();
    UINT bodySize = BUILD_ITEMBODY(&form, b, MAIL_BODY_BUFFER, MAIL_BUILD_SEND);
    UINT headerSize = bodySize ? BUILD_ITEMHEADER(&form, h, MAIL_HEADER_BUFFER, MAIL_BUILD_SEND) : 0;
    if (!bodySize || !headerSize) return IDS_NO_MEMORY;
    // The attachment count is known once the body is built, so it is carried into the header here,
    // before the header is sent or saved.
    h->attachmentCount = b->attachmentCount;
    // The recipient count is read from the built header, so this test can't come before the build.
    if (h->recipientCount == 0) return IDS_NO_ADDRESSEE;
    StatusArray status(ALLOC_SENDSTATUS(&form, MAIL_BUILD_SEND));
    if (!status.data()) return IDS_NO_MEMORY;
    // A failed send returns here, so neither a sent copy nor an Outbox record is made for it.
    if (SEND_MAILITEM(s->mailbox, h, headerSize, b, bodySize, status.data(), 0) != MAIL_OK) return IDS_SEND_FAILED;
    ItemAfterSend(frame, h, headerSize, b, bodySize, status.data());
    return IDS_SENT;
}

void ItemAfterSend(HWND frame, MailItemHeader* h, UINT headerSize, const MailItemBody* b, UINT bodySize,
                   void* status) {
    MailFrameState* s = GetFrameState(frame);
    if (!s || !s->mailbox) return;
    if (FrameGetMailPref(frame, kPrefSaveCopy)) {
        uint16_t was = h->status;
        // The saved copy is marked as sent, but the Outbox record below is made from the same
        // header, so the former status is put back first.
        h->status = MAIL_STATUS_SENT;
        LPCSTR key = SAVE_SENTITEM(s->mailbox, h, headerSize, b, bodySize);
        std::string kept = key ? key : "";
        h->status = was;
        TellOutbox(frame, kept.c_str());
    }
    LPCSTR key = ADD_OUTBOXITEM(s->mailbox, h, headerSize, b, bodySize, status);
    TellOutbox(frame, key);
}

bool ItemSendReadReceipt(HMAILBOX mailbox, const MailItemHeader& header, const MailItemBody& body) {
    // Elements of eight bytes keep the blocks aligned for the structures laid over them, and the
    // vectors start zeroed, so fields not set below stay zero or null.
    std::vector<uint64_t> headerBlock(kReceiptBlock / 8), bodyBlock(kReceiptBlock / 8);
    auto* hb = reinterpret_cast<uint8_t*>(headerBlock.data());
    auto* bb = reinterpret_cast<uint8_t*>(bodyBlock.data());

    ReceiptFacts f;
    const auto* part = body.text;
    // A text part of nonzero kind holds a phone message instead of plain text; the receipt then
    // names the caller in place of the subject.
    f.phone = part && part->kind != 0;
    if (f.phone) {
        const auto* phone = static_cast<const MailPhoneMessage*>(part->text);
        f.about = phone && phone->caller ? phone->caller : "";
    } else {
        f.about = header.subject ? header.subject : "";
    }
    LPCSTR reader = GET_MAILUSER();
    if (!reader) return false;
    f.reader = reader;
    f.readDate = LongDate(TODAY());
    f.readTime = Time(NOW());
    f.sender = NameOf(header.sender);
    f.sentDate = LongDate(header.date);
    f.sentTime = Time(header.time);

    // Body: the note text behind its text part.
    constexpr size_t kTextAt = MAIL_BODY_FIXED + MAIL_TEXTPART_FIXED;
    // The limit leaves one byte for the terminator, which the copy below takes along with the
    // text.
    std::string text = ReceiptText(f, kReceiptBlock - kTextAt - 1);
    if (text.empty()) return false;
    auto* b = reinterpret_cast<MailItemBody*>(bb);
    auto* textPart = reinterpret_cast<MailTextPart*>(bb + MAIL_BODY_FIXED);
    std::memcpy(bb + kTextAt, text.c_str(), text.size() + 1);
    textPart->kind = 0;
    textPart->text = bb + kTextAt;
    b->text = textPart;
    b->textLength = static_cast<uint32_t>(text.size());
    b->size = static_cast<uint32_t>(kTextAt + text.size() + 1);

    // Header: the reader as sender, the item's sender as the one recipient.
    auto* h = reinterpret_cast<MailItemHeader*>(hb);
    h->type = 0;
    h->status = MAIL_STATUS_NEW;
    h->date = TODAY();
    h->time = NOW();
    size_t at = MAIL_HEADER_FIXED;
    // Room for the subject is held back from both addresses, since it is written last. It is 25
    // bytes: 24 characters and the terminator.
    size_t subjectRoom = sizeof kReceiptSubject;
    UINT n = MAKE_ADDRESS(MAIL_ADDR_SENDER, MAIL_ADDRFLAG_USER, reader, reader, reinterpret_cast<MailAddress*>(hb + at),
                          static_cast<UINT>(kReceiptBlock - at - subjectRoom));
    if (!n) return false;
    h->sender = reinterpret_cast<MailAddress*>(hb + at);
    at += n;
    // The recipient's entry holds its name twice beside its fixed part.
    size_t room = kReceiptBlock - at - subjectRoom;
    // Without this test the unsigned subtraction below would wrap around to a huge length.
    if (room < MAIL_ADDRESS_FIXED + 16) return false;
    // The name is passed twice, so it gets half of what is left: with 216 bytes beyond the fixed
    // part, (216 - 16) / 2 allows 100 for each copy.
    std::string to = CutName(f.sender, (room - MAIL_ADDRESS_FIXED - 16) / 2);
    if (to.empty()) return false;
    n = MAKE_ADDRESS(MAIL_ADDR_RECIPIENT, MAIL_ADDRFLAG_USER, to.c_str(), to.c_str(),
                     reinterpret_cast<MailAddress*>(hb + at), static_cast<UINT>(room));
    if (!n) return false;
    h->recipients = reinterpret_cast<MailAddress*>(hb + at);
    h->recipientCount = 1;
    at += n;
    std::memcpy(hb + at, kReceiptSubject, sizeof kReceiptSubject);
    h->subject = reinterpret_cast<char*>(hb + at);
    h->size = static_cast<uint32_t>(at + sizeof kReceiptSubject);
    // Both blocks must outlive this call, because the header and body point to addresses and texts
    // inside them.
    return SEND_NOTICE(mailbox, h, h->size, b, b->size, nullptr, 0) == MAIL_OK;
}

}  // namespace zmail
