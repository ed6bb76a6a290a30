// Links to contact records (links_win.h).
#include "timemgr/items/links_win.h"

#include <algorithm>
#include <vector>

#include "common/bytecodec.h"
#include "common/suitemsg.h"
#include "common/textload.h"
#include "platform/cvnlink.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/contacttalk_win.h"
#include "timemgr/items/editfields_win.h"
#include "timemgr/items/logic/editrules.h"

namespace timemgr {

namespace {

using L = ContactLinkBlock;
using cvnappdb::AppRecord;
using cvnappdb::TaskRecord;

// Ties appointments and tasks to contact records. State lives in two places that must agree: an
// entry in the link store and kFlagLinked in the item's own record. LinkItem reads the record,
// lets DlgLinkContact fill the block's contact side over DDE, adds the item side, stores the entry
// and writes the record back. Showing runs the other way: the entry is found by kind and number,
// and its database and identities go to the contact program. Items() supplies the store handle,
// the settings and the open dialog's window to these steps.
static_assert(L::kKeySize == CVNLINK_RECORD_SIZE);

constexpr DWORD kHelpLink = 37;
constexpr int kCompany = 101, kName = 102, kUnlink = 103;
constexpr UINT kNoContactProgram = 2219, kRelinkCaption = 2346, kRelinkText = 2347;
constexpr DWORD kRelinkStyle = 0x0802;  // OK and Cancel, notice icon
constexpr DWORD kStartWaitMs = 10000;   // for a contact program just started to answer

constexpr uint16_t kTask = kLinkedTask, kAppointment = kLinkedAppointment;
constexpr uint16_t kHistoryKindAppointment = 21, kHistoryKindTask = 22, kHistoryProgramTime = 3;
using suitemsg::HistoryEventHeader;

bool FindItemLink(uint16_t kind, uint32_t number, LinkBlock* found) {
    return ItemFindLink(Items().linkStore, kind, number, found);
}

void ShowLinked(const LinkedItem& item, uint16_t kind) {
    if (!(item.flags & cvnappdb::kFlagLinked)) return;
    LinkBlock link{};
    // A flagged item with no entry in the store shows nothing and reports no error.
    if (!FindItemLink(kind, item.recordNumber, &link)) return;
    DdeConnectContacts();
    DdeShowContactRecord(codec::get_text<L::Database>(link.data()), codec::get_i32(link.data(), L::RecordId::offset),
                         codec::get_i32(link.data(), L::ContactId::offset));
}

void LinkItem(HWND owner, const LinkedItem& item, const std::string& shownUser, uint16_t kind) {
    const CVNLINKSTORE store = Items().linkStore;
    if (!store || !item.calendar) return;
    // Tasks share this buffer and are read below through AppRecord's Flags and Date, so the code
    // relies on both kinds of record fitting it and keeping those fields at the same offsets.
    std::array<uint8_t, AppRecord::kSize> record{};
    const bool task = kind == kTask;
    if (!(task ? READ_TODO(item.calendar, record.data(), item.recordNumber)
               : READ_APP(item.calendar, record.data(), item.recordNumber)))
        return;
    // Taken from the record just read, not from item.flags: the whole record is written back
    // below, and a list's older copy could restore outdated bits.
    uint16_t flags = static_cast<uint16_t>(codec::get<AppRecord::Flags>(record.data()));
    LinkBlock old{};
    const bool linked = (flags & cvnappdb::kFlagLinked) && FindItemLink(kind, item.recordNumber, &old);
    if (linked && !DlgAskRelink(owner)) return;
    LinkBlock link{};
    const int answer = DlgLinkContact(owner, &link);
    // Cancel leaves before the old entry is deleted, so nothing has changed yet.
    if (answer == 0) return;
    // Link and Unlink both drop the old entry; only answer 1 adds a new one.
    if (linked) CVNDELETELINK(store, old.data());
    if (answer == 1) {
        codec::put<L::ItemKind>(link.data(), kind);
        codec::put<L::ItemNumber>(link.data(), item.recordNumber);
        codec::put_text<L::ItemOwner>(link.data(), shownUser.substr(0, L::ItemOwner::width - 1));
        codec::put<L::ItemDate>(link.data(), codec::get<AppRecord::Date>(record.data()));
        // A task's link carries start 0, an appointment's the signed start from its record.
        codec::put_i16(link.data(), L::ItemStart::offset,
                       task ? int16_t{0} : codec::get_i16(record.data(), AppRecord::Start::offset));
        if (!CVNADDLINK(store, link.data())) return;
        flags |= cvnappdb::kFlagLinked;
    } else {
        flags &= static_cast<uint16_t>(~cvnappdb::kFlagLinked);
    }
    codec::put<AppRecord::Flags>(record.data(), flags);
    if (task) WRITE_TODO(item.calendar, record.data(), item.recordNumber);
    else WRITE_APP(item.calendar, record.data(), item.recordNumber);
}

void SetContactTexts(HWND dialog) {
    SetDlgItemTextA(dialog, kCompany, DdeRequestCompany().c_str());
    SetDlgItemTextA(dialog, kName, DdeRequestName().c_str());
}

// Undoes what WM_INITDIALOG set up. The shared window handle is cleared before the advises stop
// and the dialog ends, so that nobody finds a closing window through linkDialog. Every button must
// leave through here, or the help context and the advises stay behind.
void EndLink(HWND dialog, int result) {
    Items().linkDialog = nullptr;
    DdeAdviseLinkFields(false);
    PopHelp();
    EndDialog(dialog, result);
}

// A contact program just started answers once it stands.
bool ConnectAfterStart() {
    FrameStartContactProgram();
    // Messages are pumped on each round because a DDE conversation is carried by window messages.
    // The unsigned difference of ticks stays right when the counter wraps: from 0xFFFFFF00 to
    // 0x00000100 gives 512 ms. At least one attempt is made, however short the limit.
    const DWORD start = GetTickCount();
    do {
        FramePumpMessages();
        if (DdeConnectContacts()) return true;
        Sleep(100);
    } while (GetTickCount() - start < kStartWaitMs);
    return false;
}

}  // namespace

bool ItemFindLink(CVNLINKSTORE store, uint16_t kind, uint32_t number, LinkBlock* found) {
    if (!store || !number) return false;
    LinkBlock key{};
    codec::put<L::ItemKind>(key.data(), kind);
    codec::put<L::ItemNumber>(key.data(), number);
    if (!CVNFIRSTLINK(store, key.data(), 1)) return false;
    // A successful search is not taken as an exact match: kind and number are compared again, and
    // found is written only when both agree.
    if (codec::get<L::ItemKind>(key.data()) != kind || codec::get<L::ItemNumber>(key.data()) != number) return false;
    *found = key;
    return true;
}

void ItemRelink(CVNLINKSTORE store, uint16_t kind, const LinkBlock& old, const RelinkedItem& item) {
    std::vector<char> flat(cvnappdb::kTextMax, 0);
    const size_t chars = AppFlattenText(flat.data(), flat.size(), item.text ? item.text->c_str() : "");
    // Header, text and one more byte; the zero fill supplies the text's NUL, which DataLength
    // counts too. A flattened text of 5 characters gives a DataLength of 6.
    std::vector<uint8_t> event(HistoryEventHeader::kSize + chars + 1, 0);
    uint8_t* h = event.data();
    // An edited item's link holds no record and contact numbers of its own
    // (only a new link does): the link's identities stand in for them.
    uint32_t record = codec::get<L::RecordNumber>(old.data());
    uint32_t contact = codec::get<L::ContactNumber>(old.data());
    if (!record) record = codec::get<L::RecordId>(old.data());
    if (!contact) contact = codec::get<L::ContactId>(old.data());
    codec::put<HistoryEventHeader::Record>(h, record);
    codec::put<HistoryEventHeader::Contact>(h, contact);
    codec::put<HistoryEventHeader::Date>(h, item.eventDate);
    codec::put_i16(h, HistoryEventHeader::Time::offset, item.time);
    codec::put_text<HistoryEventHeader::User>(h, item.user);
    codec::put<HistoryEventHeader::Kind>(h, kind == kLinkedTask ? kHistoryKindTask : kHistoryKindAppointment);
    codec::put_u16(h, HistoryEventHeader::Program::offset, kHistoryProgramTime);
    codec::put<HistoryEventHeader::DataLength>(h, static_cast<uint32_t>(chars + 1));
    std::copy(flat.begin(), flat.begin() + static_cast<std::ptrdiff_t>(chars), event.begin() + HistoryEventHeader::kSize);
    // Sent before the store is checked, so the contact's history gets the event even when there is
    // no link store.
    HISTORYEVENT(nullptr, event.data());
    if (!store) return;
    CVNDELETELINK(store, old.data());
    // Copying the old block keeps its contact side; only the item's kind, number, owner, date and
    // time are replaced.
    LinkBlock link = old;
    codec::put<L::ItemKind>(link.data(), kind);
    codec::put<L::ItemNumber>(link.data(), item.number);
    codec::put_text<L::ItemOwner>(link.data(), item.user);
    codec::put<L::ItemDate>(link.data(), item.date);
    codec::put_i16(link.data(), L::ItemStart::offset, item.time);
    CVNADDLINK(store, link.data());
}

bool AppIsItemLinked(const LinkedItem& item) { return (item.flags & cvnappdb::kFlagLinked) != 0; }
bool TaskIsItemLinked(const LinkedItem& item) { return (item.flags & cvnappdb::kFlagLinked) != 0; }

void AppShowLinkedContact(const LinkedItem& item) { ShowLinked(item, kAppointment); }
void TaskShowLinkedContact(const LinkedItem& item) { ShowLinked(item, kTask); }

void AppLinkContact(HWND owner, const LinkedItem& item, const std::string& shownUser) {
    LinkItem(owner, item, shownUser, kAppointment);
}
void TaskLinkContact(HWND owner, const LinkedItem& item, const std::string& shownUser) {
    LinkItem(owner, item, shownUser, kTask);
}

int AppFindLink(LinkBlock* block, uint32_t date, const std::string& user) {
    const CVNLINKSTORE store = Items().linkStore;
    if (!store || !block) return 0;
    LinkBlock key{};
    // The search works on a copy, so the caller's block is untouched when nothing is found. On
    // success only the first kKeySize bytes are copied back and the rest of the block keeps its
    // content.
    std::copy(block->begin(), block->begin() + L::kKeySize, key.begin());
    codec::put<L::ItemDate>(key.data(), date);
    codec::put_i16(key.data(), L::ItemStart::offset, 0);
    codec::put_text<L::ItemOwner>(key.data(), user.substr(0, L::ItemOwner::width - 1));
    if (!CVNFIRSTLINK(store, key.data(), 0)) return 0;
    std::copy(key.begin(), key.begin() + L::kKeySize, block->begin());
    return 1;
}

void AppAppendContactText(std::string* text) {
    const PrefRecord* prefs = Items().prefs;
    if (!prefs || !text) return;
    ContactLinkSwitches s;
    s.company = prefs->LinkCompany != 0;
    s.contact = prefs->LinkContact != 0;
    s.address = prefs->LinkAddress != 0;
    s.phone = prefs->LinkPhone != 0;
    s.fax = prefs->LinkFax != 0;
    ContactDetails d;
    // Only the fields the settings ask for are requested, which saves a DDE request for each of
    // the others.
    if (s.company) d.company = DdeRequestCompany();
    if (s.contact) d.name = DdeRequestName();
    if (s.address) {
        d.address1 = DdeRequestAddress1();
        d.address2 = DdeRequestAddress2();
        d.city = DdeRequestCity();
        d.state = DdeRequestState();
        d.postcode = DdeRequestPostcode();
        d.country = DdeRequestCountry();
    }
    if (s.phone) d.phone = DdeRequestPhone();
    if (s.fax) d.fax = DdeRequestFax();
    AppendContactDetails(text, d, s);
}

int DlgAskRelink(HWND owner) {
    return _CVNMESSAGEBOXSIMPLE(owner, kRelinkStyle, TextLoad(kRelinkCaption), "%s", TextLoad(kRelinkText)) == IDOK;
}

int DlgLinkContact(HWND owner, LinkBlock* block) {
    if (!DdeConnectContacts() && !ConnectAfterStart()) {
        FrameReportError(kNoContactProgram);
        return 0;
    }
    // Edited as a copy, so Cancel or a dialog that fails to open leaves the caller's block as it
    // was.
    LinkBlock b = *block;
    const INT_PTR answer = DialogBoxParamA(ItemsInstance(), "LINK", owner, LINK, 0);
    if (answer == 1) {
        codec::put_text<L::Database>(b.data(), DdeRequestDbLink().substr(0, L::Database::width - 1));
        codec::put_i32(b.data(), L::RecordId::offset, DdeRequestProId());
        codec::put_i32(b.data(), L::ContactId::offset, DdeRequestConId());
        codec::put_i32(b.data(), L::RecordNumber::offset, DdeRequestProRecNo());
        codec::put_i32(b.data(), L::ContactNumber::offset, DdeRequestConRecNo());
    } else if (answer == 2) {
        // Clears the contact side in two pieces, before ItemKind and from RecordNumber to the end.
        // The item fields between them are kept, so the layout must hold them in that order.
        std::fill(b.begin(), b.begin() + L::ItemKind::offset, uint8_t{0});
        std::fill(b.begin() + L::RecordNumber::offset, b.end(), uint8_t{0});
    } else {
        return 0;
    }
    *block = b;
    return static_cast<int>(answer);
}

extern "C" INT_PTR CALLBACK LINK(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        CENTRECHILDWINDOW(dialog);
        PushHelp(kHelpLink);
        // Set before the advises start, so that a refresh they cause can already find the dialog.
        Items().linkDialog = dialog;
        DdeAdviseLinkFields(true);
        SetContactTexts(dialog);
        return TRUE;
    case kLinkRefresh: SetContactTexts(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // The results are those DlgLinkContact tells apart: 1 links, 2 unlinks, anything else
        // changes nothing.
        case IDOK: EndLink(dialog, 1); return TRUE;
        case kUnlink: EndLink(dialog, 2); return TRUE;
        case IDCANCEL: EndLink(dialog, 0); return TRUE;
        case kEdHelp: ShowHelp(kHelpLink); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace timemgr
