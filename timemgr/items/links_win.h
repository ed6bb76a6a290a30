// Links of appointments and tasks to contact records: made from the
// contact program's current record through the Link dialog (LINK), kept
// in the link store (ItemHost::linkStore; with none every link step is
// skipped), found again, and shown in the contact program. An item carries
// flag 0x80 while it is linked.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/cvnappdb.h"
#include "platform/cvnlink.h"
#include "timemgr/items/records.h"

namespace timemgr {

using LinkBlock = std::array<uint8_t, ContactLinkBlock::kSize>;

// An item as the planner lists hold it.
struct LinkedItem {
    HAPPDB calendar = 0;
    uint32_t recordNumber = 0;
    uint16_t flags = 0;  // AppFlags
};

bool AppIsItemLinked(const LinkedItem& item);
bool TaskIsItemLinked(const LinkedItem& item);
// Asks the contact program to show the linked record (nothing for an
// item without flag 0x80, whatever the store holds).
void AppShowLinkedContact(const LinkedItem& item);
void TaskShowLinkedContact(const LinkedItem& item);
// Links the item to the contact program's current record: an item already
// linked is relinked only after the question; Link replaces its link
// entry (owner the shown user) and sets flag 0x80, Unlink removes the
// entry and clears the flag, Cancel changes nothing.
void AppLinkContact(HWND owner, const LinkedItem& item, const std::string& shownUser);
void TaskLinkContact(HWND owner, const LinkedItem& item, const std::string& shownUser);
// The link of the block's contact side for this date and user: 1 found
// (the first 38 bytes overwritten with the found link), 0 not.
int AppFindLink(LinkBlock* block, uint32_t date, const std::string& user);

// An item's entry in a link store (kind 1 appointment, 0 task); false
// without a store or an entry.
enum LinkedKind : uint16_t { kLinkedTask = 0, kLinkedAppointment = 1 };
bool ItemFindLink(CVNLINKSTORE store, uint16_t kind, uint32_t number, LinkBlock* link);
// A linked item written anew under `number` (an edit): the contact's
// history gets the item's event (its text flattened, under user, on
// event_date at time) and the old entry gives way to one for the new
// record on date at time.
struct RelinkedItem {
    uint32_t number = 0;
    const char* user = "";
    uint32_t date = 0;
    uint32_t eventDate = 0;
    int16_t time = 0;
    const std::string* text = nullptr;
};
void ItemRelink(CVNLINKSTORE store, uint16_t kind, const LinkBlock& old, const RelinkedItem& item);

// The Link dialog on the contact program's current contact (started when
// its conversation is not open). 1 Link: the block's contact side filled
// from the current record; 2 Unlink: the contact side cleared; 0 Cancel
// or no contact program (2219 said).
int DlgLinkContact(HWND owner, LinkBlock* block);
// Adds the contact program's current contact to an item's text, the fields
// the settings ask for one a line, within the 30,000-byte block.
void AppAppendContactText(std::string* text);
// The relink question (2346, 2347); nonzero for OK.
int DlgAskRelink(HWND owner);
extern "C" INT_PTR CALLBACK LINK(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The frame's private message that makes an open Link dialog ask again.
constexpr UINT kLinkRefresh = 1116;

}  // namespace timemgr
