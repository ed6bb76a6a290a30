/*
 * Sends the form's item to the addresses of a contact selection, one batch after another.
 * ItemMergeSend holds the window while Run connects, sets up the buffers and the progress window,
 * and gives RunMergeSend a walker that supplies contacts and a sink that reports and sends. Each
 * batch goes through the run's single list into a newly built header and body. Meanwhile
 * ItemMergeRelay passes the conversation's records to the library. Every stage is noted in the
 * MergeRun, from which ItemMergeEnd undoes it after success and failure alike.
 */
#include "mail/mergesend.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/bytecodec.h"
#include "mail/frame.h"
#include "mail/logic/formlayout.h"
#include "mail/logic/mergesend.h"
#include "mail/macro.h"
#include "mail/resource.h"
#include "mail/send.h"

namespace zmail {

namespace {

// Byte 4 of a packed address entry holds its size.
constexpr size_t kPackedEntrySize = 4;
// Room for the fixed part, for the address twice with a terminator each, since AddRow passes it as
// both texts, and for 8 spare bytes.
constexpr size_t kEntryRoom = MAIL_ADDRESS_FIXED + 2 * (kMergeAddressMax + 1) + 8;

// The contact program's selection through the mail library.
class StoreWalker : public MergeWalker {
public:
    StoreWalker(HMAILCONTEXT context, uint16_t card) : context_(context), card_(card) {}
    bool First() override {
        uint8_t reply[MergeStepLayout::kSize];
        return Take(reply, FIRST_MERGERECORD(context_, reply, sizeof reply));
    }
    bool Next() override {
        uint8_t reply[MergeStepLayout::kSize];
        return Take(reply, NEXT_MERGERECORD(context_, reply, sizeof reply));
    }
    std::string Address() override {
        char text[kMergeAddressMax + 1] = "";
        return GET_MERGEADDRESS(context_, text, sizeof text) ? text : "";
    }
    MergeIdentity Current() override { return at_; }

private:
    // An unreadable reply and the end of the selection both answer false, so either one stops the
    // walk. The identity of the last good contact is kept then.
    bool Take(const uint8_t* reply, UINT n) {
        std::optional<MergeStep> step = ReadMergeStep(reply, n, card_);
        if (!step || step->end) return false;
        at_ = step->at;
        return true;
    }
    HMAILCONTEXT context_;
    uint16_t card_;
    MergeIdentity at_;
};

// Asks for the first item each time, because the item just handled is gone and could not serve as
// the starting point for the next.
void EmptyList(HMEMLIST list) {
    while (HMEMITEM item = NEXTMEMLISTITEM(list, nullptr, MEMLIST_NEXT)) DELETEMEMLISTITEM(list, item);
}

// A list item: the 14-byte prefix, then the address's packed entry.
bool AddRow(HMEMLIST list, const MergeAddress& a) {
    // The buffer is used as a MailAddress, hence the alignment.
    alignas(8) uint8_t entry[kEntryRoom];
    const char* text = a.address.c_str();
    UINT n = MAKE_ADDRESS(MAIL_ADDR_RECIPIENT, MAIL_ADDRFLAG_USER, text, text, reinterpret_cast<MailAddress*>(entry),
                          sizeof entry);
    // The entry is packed before it is copied into the list; ItemBuildHeader unpacks it again at
    // its final place in the header.
    if (n == 0 || !PACK_ADDRESS(reinterpret_cast<MailAddress*>(entry))) return false;
    HMEMITEM item = ADDMEMLISTITEM(list, static_cast<uint32_t>(MergeRowPrefixLayout::kSize + n));
    auto* row = item ? static_cast<uint8_t*>(LOCKMEMLISTITEM(item)) : nullptr;
    if (!row) {
        // An item that cannot be locked is removed again, so the list keeps no row without
        // contents.
        if (item) DELETEMEMLISTITEM(list, item);
        return false;
    }
    const auto prefix = BuildMergeRowPrefix(a.from);
    std::memcpy(row, prefix.data(), prefix.size());
    std::memcpy(row + prefix.size(), entry, n);
    UNLOCKMEMLISTITEM(item);
    return true;
}

// The packed entry of a list item and its size; 0 when the item is damaged.
uint32_t EntryOf(HMEMITEM item, const uint8_t** entry) {
    // The item stays locked on return, since the entry points into it, and also when 0 is
    // answered. The caller unlocks it in both cases.
    const uint32_t size = MEMLISTITEMSIZE(item);
    auto* row = static_cast<const uint8_t*>(LOCKMEMLISTITEM(item));
    if (!row) return 0;
    *entry = row + MergeRowPrefixLayout::kSize;
    // This test makes the size field readable and keeps the subtraction below from wrapping. An
    // item of 100 bytes, for example, can hold an entry of at most 100 - 14 = 86.
    if (size < MergeRowPrefixLayout::kSize + MAIL_ADDRESS_FIXED) return 0;
    const uint32_t n = codec::get_u32(*entry, kPackedEntrySize);
    return n >= MAIL_ADDRESS_FIXED && n <= size - MergeRowPrefixLayout::kSize ? n : 0;
}

// Keeps references only: the window state and the run must outlive the sink. The progress window,
// list and buffers must be set up in the run before the first call.
class WindowSink : public MergeSink {
public:
    WindowSink(MailWindowState& s, MergeRun& run) : s_(s), run_(run) {}
    void Gathered(const std::string& address) override {
        char text[kMergeAddressMax + 64];
        // The string table's text serves as the format and must contain exactly one %s. A result
        // too long for the buffer is cut off.
        std::snprintf(text, sizeof text, MailLoadText(IDS_MERGE_ADDRESS, 0), address.c_str());
        SETSTATUSTEXT(run_.progress, text);
    }
    bool Cancelled() override { return DIDSTATUSWINDOWCANCEL(run_.progress) != FALSE; }
    int SendBatch(const std::vector<MergeAddress>& batch) override {
        // Emptied at the start as well as at the end, because a batch that returns early leaves
        // its rows behind.
        EmptyList(run_.list);
        for (const MergeAddress& a : batch)
            if (!AddRow(run_.list, a)) return IDS_NO_MEMORY;
        MailFormRecord form = ItemMakeForm(s_);
        form.to = nullptr;  // the merge's addresses take the To list's place
        MailItemBody* b = run_.buffers->body();
        UINT bodySize = BUILD_ITEMBODY(&form, b, MAIL_BODY_BUFFER, MAIL_BUILD_SEND);
        if (!bodySize) return IDS_NO_MEMORY;
        int r = ItemSendBatch(s_, run_.list, run_.buffers->header(), MAIL_HEADER_BUFFER, b, bodySize);
        EmptyList(run_.list);
        return r;
    }

private:
    MailWindowState& s_;
    MergeRun& run_;
};

// Each thing is stored in the run as soon as it exists, so any early return leaves ItemMergeEnd an
// exact record of what to undo.
int Run(MailWindowState& s, MergeRun& run) {
    run.list = CREATEMEMLIST();
    if (!run.list) return IDS_NO_MEMORY;
    run.context = MailContextOf(s.frame);
    uint32_t conv = CONNECT_MERGE(run.context);
    if (!conv) return IDS_NO_CONTACT_LINK;
    run.connected = true;
    // Set before the merge begins, because ItemMergeRelay recognises the replies by this number
    // and would turn them away without it.
    s.mergeConversation = conv;
    // The frame stays out of reach while the merge waits for its replies.
    run.frameDisabled = EnableWindow(s.frame, FALSE) == 0;
    const UINT card = BEGIN_MERGE(run.context);
    if (!card) return IDS_NO_MEMORY;
    if (!CHECK_MERGE(run.context, 0) || !CHECK_MERGE(run.context, 1)) return IDS_CANCELLED;
    run.buffers = std::make_unique<ItemBuffers>(true);
    if (!run.buffers->ok()) return IDS_NO_MEMORY;
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(s.frame, GWLP_HINSTANCE));
    run.progress = CREATESTATUSWINDOW(instance, s.frame, TRUE);
    if (!run.progress) return IDS_NO_MEMORY;
    SETSTATUSTEXT(run.progress, MailLoadText(IDS_MERGE_SEARCHING, 0));
    CENTRECHILDWINDOW(run.progress);
    ShowWindow(run.progress, SW_SHOWNORMAL);
    StoreWalker walker(run.context, static_cast<uint16_t>(card));
    WindowSink sink(s, run);
    return RunMergeSend(walker, sink, true);
}

}  // namespace

int ItemMergeSend(MailWindowState& s) {
    if (!MailUserMaySend(CMD_MERGE_SEND)) return IDS_CANCELLED;
    if (s.mergeConversation) return IDS_CANCELLED;  // one merge at a time
    // Declared before the run, so it is released last: the window state is still there when
    // ItemMergeEnd writes to it.
    MailWndHold hold(s);  // the replies' waits run other programs' commands
    MergeRun run;
    run.frame = s.frame;
    HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    int result = Run(s, run);
    ItemMergeEnd(&s, run);
    SetCursor(cursor);
    return result;
}

// Works in two passes over the list: the first adds up the sizes, the second copies, and nothing
// is written unless the total fits. Two entries of 60 and 70 bytes with the subject "Hello" need
// 60 + 70 + 6 = 136 bytes beyond the fixed part and the sender.
UINT ItemBuildHeader(const MailWindowState& s, MailItemHeader* header, UINT size, HMEMLIST list) {
    if (!header || !list) return 0;
    const UINT senderSize = GET_SENDERSIZE();
    char subject[256] = "";
    if (HWND c = MailWndControl(s, kCtlSubject)) GetWindowTextA(c, subject, sizeof subject);
    size_t total = MAIL_HEADER_FIXED + senderSize;
    uint16_t count = 0;
    for (HMEMITEM item = NEXTMEMLISTITEM(list, nullptr, MEMLIST_NEXT); item;
         item = NEXTMEMLISTITEM(list, item, MEMLIST_NEXT)) {
        const uint8_t* entry = nullptr;
        const uint32_t n = EntryOf(item, &entry);
        UNLOCKMEMLISTITEM(item);
        // The header's count is taken from 16 bits, so a list that would pass 65535 is refused
        // instead of wrapping to 0.
        if (n == 0 || count == UINT16_MAX) return 0;
        total += n;
        ++count;
    }
    total += std::strlen(subject) + 1;
    if (total > size) return 0;

    auto* base = reinterpret_cast<uint8_t*>(header);
    // Fields not set below stay zero; the attachment count is one, and ItemSendBatch fills it in
    // afterwards.
    std::memset(base, 0, MAIL_HEADER_FIXED);
    header->size = static_cast<uint32_t>(total);
    header->type = 0;
    header->status = MAIL_STATUS_NEW;
    HWND receipt = MailWndControl(s, kCtlReceipt);
    header->receipt = receipt && SendMessageA(receipt, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    header->date = TODAY();
    header->time = NOW();
    size_t at = MAIL_HEADER_FIXED;
    if (senderSize) {
        if (!GET_SENDER(reinterpret_cast<MailAddress*>(base + at), senderSize)) return 0;
        // This pointer, like those to the recipients and the subject, leads into the same block,
        // so the header cannot simply be copied elsewhere.
        header->sender = reinterpret_cast<MailAddress*>(base + at);
        at += senderSize;
    }
    header->recipients = reinterpret_cast<MailAddress*>(base + at);
    for (HMEMITEM item = NEXTMEMLISTITEM(list, nullptr, MEMLIST_NEXT); item;
         item = NEXTMEMLISTITEM(list, item, MEMLIST_NEXT)) {
        const uint8_t* entry = nullptr;
        const uint32_t n = EntryOf(item, &entry);
        if (n) std::memcpy(base + at, entry, n);
        UNLOCKMEMLISTITEM(item);
        if (n == 0 || !UNPACK_ADDRESS(reinterpret_cast<MailAddress*>(base + at), n)) return 0;
        at += n;
    }
    header->recipientCount = count;
    std::memcpy(base + at, subject, std::strlen(subject) + 1);
    header->subject = reinterpret_cast<char*>(base + at);
    return static_cast<UINT>(total);
}

int ItemSendBatch(MailWindowState& s, HMEMLIST list, MailItemHeader* header, UINT headerSize, MailItemBody* body,
                  UINT bodyLength) {
    MailFrameState* f = GetFrameState(s.frame);
    if (!f || !f->mailbox) return IDS_NO_MEMORY;
    UINT size = ItemBuildHeader(s, header, headerSize, list);
    if (!size) return IDS_NO_MEMORY;
    header->attachmentCount = body->attachmentCount;
    // An empty list still gives a valid header size, so the missing recipient is noticed only
    // here.
    if (header->recipientCount == 0) return IDS_NO_ADDRESSEE;
    // One status record for every addressee of the item: 51 recipients, 2 Cc and 1 Bcc make 54.
    const size_t entries = size_t{header->recipientCount} + body->ccCount + body->bccCount;
    std::vector<uint8_t> status(entries * MAIL_SENDSTATUS_SIZE, 0);
    // Marked beforehand, so an entry that the send does not touch carries this code and not zero.
    for (size_t i = 0; i < entries; ++i) codec::put_u16(status.data(), i * MAIL_SENDSTATUS_SIZE, MAIL_ERR_PARTIAL);
    const int sent = SEND_MAILITEM(f->mailbox, header, size, body, bodyLength, status.data(), 0);
    const int result = BatchResult(sent);
    if (result != IDS_DONE) return result;
    ItemAfterSend(s.frame, header, size, body, bodyLength, status.data());
    return IDS_DONE;
}

// Each part is reset once it is taken down, so a second call finds nothing left to do. The state
// may be null when there is no window to update.
void ItemMergeEnd(MailWindowState* s, MergeRun& run) {
    if (run.progress) DESTROYSTATUSWINDOW(run.progress);
    run.progress = nullptr;
    // EnableWindow reported at the start whether the frame was already disabled. Only a frame that
    // this run disabled is enabled again.
    if (run.frameDisabled) EnableWindow(run.frame, TRUE);
    run.frameDisabled = false;
    run.buffers.reset();
    if (run.connected) {
        // The merge is ended while the conversation it runs over is still connected.
        END_MERGE(run.context);
        DISCONNECT_MERGE(run.context);
        run.connected = false;
    }
    if (run.list) {
        EmptyList(run.list);
        DESTROYMEMLIST(run.list);
        run.list = nullptr;
    }
    if (s) s->mergeConversation = 0;
}

bool ItemMergeRelay(MailWindowState& s, const MailDdeRecord* record) {
    // The zero test comes first, as a record with conversation 0 would otherwise match a window
    // with no merge running.
    if (!record || !s.mergeConversation || record->conversation != s.mergeConversation) return false;
    MERGE_RETURNDATA(MailContextOf(s.frame), record);
    return true;
}

}  // namespace zmail
