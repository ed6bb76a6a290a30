// The item form into records: BUILD_ITEMBODY and BUILD_ITEMHEADER read the
// form's windows (its address lists, texts, check boxes and attachment
// list) into a body and a header, ALLOC_SENDSTATUS makes the send status
// array of its addressees.
#include <cstring>

#include "platform/cvnmail/dll/forms.h"
#include "platform/cvnmail/dll/library.h"

using namespace mail;

namespace {

// Turns the windows of a filled-in form into flat records. Each exported call checks the form
// first and reads its windows into a Body, a Header or address lists; WriteBody and WriteHeader
// then lay out the bytes, while the status array is written here directly. A failing call records
// its error through Fail and answers 0 or null. No call depends on another having run before it.
constexpr size_t kFieldLimit = 255;
constexpr size_t kTextLimit = 32768;
constexpr size_t kNameInStatus = 88;

// A list of the form: its rows; an absent window gives none, a window that
// is not a list gives nothing.
std::optional<std::vector<Address>> Rows(HWND list) {
    if (!list) return std::vector<Address>{};
    return EditListRows(list);
}

uint16_t Checked(HWND box) { return box && SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0; }

// An absent window gives no value, which stays distinct from a window whose text is empty.
std::optional<std::string> Field(HWND w) {
    if (!w) return std::nullopt;
    return WindowText(w, kFieldLimit);
}

bool ValidForm(const MailFormRecord* form) { return form && form->itemType <= 1; }

}  // namespace

extern "C" {

UINT WINAPI BUILD_ITEMBODY(const MailFormRecord* form, MailItemBody* body, UINT size, UINT) {
    if (!ValidForm(form) || !body) return Fail(MAIL_ERR_ARGUMENT), 0;
    auto cc = Rows(form->cc), bcc = Rows(form->bcc);
    // An absent list has passed as no rows, so this refuses only a handle to some other kind of
    // window.
    if (!cc || !bcc) return Fail(MAIL_ERR_ARGUMENT), 0;
    Body b;
    b.cc = std::move(*cc);
    b.bcc = std::move(*bcc);
    if (form->attachments) b.attachments = AttachmentsOf(form->attachments, form->text);
    std::string text = WindowText(form->text, kTextLimit);
    b.textKind = form->itemType;
    if (form->itemType == 0) {
        b.note = text;
    } else {
        b.phone.caller = Field(form->caller);
        b.phone.company = Field(form->company);
        b.phone.number = Field(form->phone);
        b.phone.pleaseCall = Checked(form->pleaseCall);
        b.phone.returned = Checked(form->returned);
        b.phone.urgent = Checked(form->urgent);
        b.phone.willCall = Checked(form->willCall);
        b.phone.text = text;
    }
    UINT n = WriteBody(b, body, size);
    return n ? n : (Fail(MAIL_ERR_TOOLARGE), 0);
}

UINT WINAPI BUILD_ITEMHEADER(const MailFormRecord* form, MailItemHeader* header, UINT size, UINT flag) {
    if (!ValidForm(form) || !header) return Fail(MAIL_ERR_ARGUMENT), 0;
    auto to = Rows(form->to);
    if (!to) return Fail(MAIL_ERR_ARGUMENT), 0;
    Header h;
    h.type = form->itemType;
    h.status = flag == MAIL_BUILD_SEND ? MAIL_STATUS_NEW : MAIL_STATUS_READ;
    h.receipt = Checked(form->receipt);
    h.date = Lib().world.today();
    h.time = Lib().world.now();
    h.sender = Lib().po.sender();
    h.to = std::move(*to);
    // Only type 0 reads a subject, empty when its window is absent; type 1 leaves the header's
    // default.
    if (form->itemType == 0) h.subject = Field(form->subject).value_or("");
    UINT n = WriteHeader(h, header, size);
    return n ? n : (Fail(MAIL_ERR_TOOLARGE), 0);
}

HGLOBAL WINAPI ALLOC_SENDSTATUS(const MailFormRecord* form, UINT) {
    if (!ValidForm(form)) return Fail(MAIL_ERR_ARGUMENT), nullptr;
    std::optional<std::vector<Address>> lists[3] = {Rows(form->to), Rows(form->cc), Rows(form->bcc)};
    size_t count = 0;
    // Every list is checked here, before the fill loop dereferences it.
    for (const auto& l : lists) {
        if (!l) return Fail(MAIL_ERR_ARGUMENT), nullptr;
        count += l->size();
    }
    // Room for at least one entry is asked for, since a movable block of zero bytes cannot be
    // locked and a form without addressees would end as a failure. The caller owns the returned
    // block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<size_t>(count, 1) * MAIL_SENDSTATUS_SIZE);
    auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return Fail(MAIL_ERR_FAILED), nullptr;
    }
    // Entries follow in list order, and the second word tells the list: two rows in `to`, none in
    // `cc` and one in `bcc` give three entries with 0, 0 and 2.
    for (uint16_t list = 0; list < 3; ++list)
        for (const Address& a : *lists[list]) {
            codec::put_u16(p, 0, MAIL_ERR_PARTIAL);
            codec::put_u16(p, 2, list);
            codec::put_text(p, 4, 89, a.shown().substr(0, kNameInStatus));
            p += MAIL_SENDSTATUS_SIZE;
        }
    GlobalUnlock(block);
    return block;
}

}  // extern "C"
