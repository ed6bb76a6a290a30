/*
 * Ties three text controls of a message window to fields of another program over DDE. Linking
 * opens a conversation, advises the three fields and then requests their present texts; later
 * changes come in as records through ItemContactRelay. The window's contactLink holds the
 * conversation and is 0 while unlinked, which is what the toggle, the unlink and the relay test.
 */
#include "mail/contactlink.h"

#include "mail/common.h"
#include "mail/frame.h"
#include "mail/logic/formlayout.h"
#include "mail/macro.h"
#include "mail/resource.h"
#include "platform/cvndde.h"

namespace zmail {

namespace {

struct LinkField {
    const char* item;
    int control;
};
constexpr LinkField kFields[] = {{"FIELDINFONAME", kCtlCaller}, {"FIELDINFOCOMPANY", kCtlCompany}, {"FIELDINFOPHONE", kCtlPhone}};
constexpr size_t kFieldText = 512;

void SetCaption(MailWindowState& s, UINT text) {
    if (HWND button = MailWndControl(s, kCtlLink)) SetWindowTextA(button, MailLoadText(text, 0));
}

void SetField(MailWindowState& s, int control, const char* text) {
    if (HWND c = MailWndControl(s, control)) SetWindowTextA(c, text);
}

void Link(MailWindowState& s) {
    HMAILCONTEXT ctx = MailContextOf(s.frame);
    uint32_t conv = OPEN_CONTACTLINK(ctx);
    if (!conv) {
        MailFrameMessageBox(s.frame, IDS_NO_CONTACT_LINK, 0);
        return;
    }
    for (UINT field = 0; field < 3; ++field) {
        if (ADVISE_CONTACTLINK(ctx, field, TRUE)) continue;
        CLOSE_CONTACTLINK(ctx);
        MailFrameMessageBox(s.frame, IDS_NO_CONTACT_LINK, 0);
        return;
    }
    // Stored before the requests because ItemContactRelay drops records while contactLink is 0; a
    // failed advise has already returned with it still 0.
    s.contactLink = conv;
    for (const LinkField& f : kFields) {
        // Starts empty for each field; when a request fails, the control keeps the text it had.
        char text[kFieldText] = "";
        if (DDETRANSACTION(conv, CVNDDE_REQUEST, f.item, CF_TEXT, text, sizeof text) == CVNDDE_OK)
            SetField(s, f.control, text);
    }
    SetCaption(s, IDS_BTN_UNLINK);
}

}  // namespace

void ItemContactUnlink(MailWindowState& s) {
    if (!s.contactLink) return;
    HMAILCONTEXT ctx = MailContextOf(s.frame);
    for (UINT field = 0; field < 3; ++field) ADVISE_CONTACTLINK(ctx, field, FALSE);
    CLOSE_CONTACTLINK(ctx);
    s.contactLink = 0;
    SetCaption(s, IDS_BTN_LINK);
}

void ItemToggleContactLink(MailWindowState& s) {
    if (s.contactLink) ItemContactUnlink(s);
    else Link(s);
}

void ItemOnContactAdvise(MailWindowState& s, const char* topic, const char* item, const char* text) {
    if (!topic || lstrcmpiA(topic, "CVNINFO") != 0 || !item) return;
    // Item names compare without regard to case, and a null text empties the control.
    for (const LinkField& f : kFields)
        if (lstrcmpiA(item, f.item) == 0) SetField(s, f.control, text ? text : "");
}

void ItemContactRelay(MailWindowState& s, const MailDdeRecord* record) {
    // The number must match, so a late record of another conversation cannot overwrite the linked
    // fields.
    if (!record || !s.contactLink || record->conversation != s.contactLink) return;
    if (record->kind == MAIL_DDE_ENDED) ItemContactUnlink(s);
    else ItemOnContactAdvise(s, record->topic, record->item, record->data);
}

}  // namespace zmail
