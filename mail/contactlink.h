// A phone message's Caller, Company and Phone Number tied to the current
// card of the contact program while linked.
#pragma once

#include "mail/mailwindow.h"
#include "platform/cvnmail.h"

namespace zmail {

// ItemToggleContactLink: links when not linked (text 518 when the link
// cannot be made), unlinks when linked.
void ItemToggleContactLink(MailWindowState& s);
// Unlinks when linked (also when the window goes).
void ItemContactUnlink(MailWindowState& s);
// Message 1072: the link's advised data or its end; records of other
// conversations are left alone.
void ItemContactRelay(MailWindowState& s, const MailDdeRecord* record);
// ItemOnContactAdvise: one advised value of the CVNINFO topic.
void ItemOnContactAdvise(MailWindowState& s, const char* topic, const char* item, const char* text);

}  // namespace zmail
