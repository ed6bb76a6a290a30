// The talk with the contact program (contacttalk_win.h).
#include "timemgr/items/contacttalk_win.h"

#include <cstring>
#include <optional>

#include "common/textload.h"
#include "platform/cvndde.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"
#include "timemgr/items/calfiles_win.h"
#include "timemgr/items/logic/contactrules.h"

namespace timemgr {

namespace {

// Keeps two DDE conversations with one service: the information one answers requests, takes the
// poke and sends advised fields, the command one carries execute strings. Their handles, the
// service's and the Link dialog's are shared through Items(), where 0 means closed.
// DdeConnectContacts has to succeed before the requests can answer. Advised data comes back
// through ClientProc, while requests return their text directly.
constexpr char kService[] = "ZCONTACT";
constexpr char kInfoTopic[] = "CVNINFO", kCommandTopic[] = "COMMAND";
constexpr char kCompanyItem[] = "fieldinfocompany", kNameItem[] = "fieldinfoname";
constexpr DWORD kAnswerSize = 80;
constexpr UINT kExecuteFailed = 2236;
constexpr int kLinkCompany = 101, kLinkName = 102;

// Advised company and contact name go into the open Link dialog.
LONG WINAPI ClientProc(CVNDDESERVICE, CVNDDECONV conv, UINT code, LPCSTR, LPCSTR item, UINT format,
                       const void* data, DWORD length) {
    ItemHost& h = Items();
    // Data is taken only from the information conversation, as text and while the Link dialog is
    // open; anything else is answered 0 and leaves the dialog alone.
    if (code != CVNDDE_DATA || conv != h.talkInfo || !h.linkDialog || format != CF_TEXT || !data) return 0;
    // The text ends at its NUL or at length, whichever comes first, so data sent without a
    // terminator isn't read past its end.
    const std::string text(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), length));
    const std::string shown = text.substr(0, kAnswerSize - 1);
    if (lstrcmpiA(item, kCompanyItem) == 0) SetDlgItemTextA(h.linkDialog, kLinkCompany, shown.c_str());
    else if (lstrcmpiA(item, kNameItem) == 0) SetDlgItemTextA(h.linkDialog, kLinkName, shown.c_str());
    else return 0;
    return 1;
}

// One CF_TEXT request on the information conversation; 2202.. on failure.
std::string Request(const char* item, UINT failText) {
    // One byte more than the transaction may fill, so the NUL set below has room even after an
    // answer of the full 80 bytes.
    char answer[kAnswerSize + 1] = "";
    const CVNDDECONV info = Items().talkInfo;
    // A closed conversation is reported with the same error text as a refused request.
    if (!info || DDETRANSACTION(info, CVNDDE_REQUEST, item, CF_TEXT, answer, kAnswerSize) != CVNDDE_OK) {
        FrameReportError(failText);
        return "";
    }
    answer[kAnswerSize] = 0;
    return answer;
}

int32_t RequestNumber(const char* item, UINT failText) { return ContactNumber(Request(item, failText)); }

}  // namespace

bool DdeConnectContacts() {
    ItemHost& h = Items();
    // Registered once and kept over disconnects; ClientProc is given here, so it serves both
    // conversations.
    if (!h.talkService)
        h.talkService = DDEREGISTERSERVICE(h.instance ? h.instance : GetModuleHandleA(nullptr), nullptr, nullptr, 0,
                                           nullptr, ClientProc, nullptr);
    if (!h.talkService) return false;
    if (!h.talkInfo) h.talkInfo = DDECONNECT(h.talkService, 1, kService, kInfoTopic, 0);
    if (!h.talkCommand) h.talkCommand = DDECONNECT(h.talkService, 1, kService, kCommandTopic, 0);
    // The command conversation may have failed to open although this is true; DdeShowContactRecord
    // tests for it on its own.
    return h.talkInfo != 0;
}

void DdeDisconnectContacts() {
    ItemHost& h = Items();
    if (h.talkInfo) DDEDISCONNECT(h.talkInfo);
    if (h.talkCommand) DDEDISCONNECT(h.talkCommand);
    // Zeroed so that the next DdeConnectContacts opens them again and requests in between fail at
    // once.
    h.talkInfo = h.talkCommand = 0;
}

void DdeStopContactTalk() {
    // The conversations belong to the service, so they are ended before it is unregistered.
    DdeDisconnectContacts();
    ItemHost& h = Items();
    if (h.talkService) DDEUNREGISTERSERVICE(h.talkService);
    h.talkService = 0;
}

bool DdeContactsConnected() { return Items().talkInfo != 0; }

std::string DdeRequestCompany() { return Request(kCompanyItem, 2202); }
std::string DdeRequestName() { return Request(kNameItem, 2203); }
std::string DdeRequestPhone() { return Request("fieldinfophone", 2220); }
std::string DdeRequestFax() { return Request("fieldinfofax", 2221); }
std::string DdeRequestAddress1() { return Request("fieldinfo4", 2222); }
std::string DdeRequestAddress2() { return Request("fieldinfo5", 2223); }
std::string DdeRequestCity() { return Request("fieldinfo6", 2224); }
std::string DdeRequestState() { return Request("fieldinfo7", 2225); }
std::string DdeRequestPostcode() { return Request("fieldinfo8", 2226); }
std::string DdeRequestCountry() { return Request("fieldinfo39", 2227); }
std::string DdeRequestDbLink() { return Request("dblink", 2204); }
int32_t DdeRequestProRecNo() { return RequestNumber("prorecno", 2205); }
int32_t DdeRequestConRecNo() { return RequestNumber("conrecno", 2206); }
int32_t DdeRequestProId() { return RequestNumber("proid", 2233); }
int32_t DdeRequestConId() { return RequestNumber("conid", 2234); }

void DdePokeTimeLink() {
    char empty[1] = "";
    // The length of 1 counts the NUL, which is all an empty text has.
    if (CVNDDECONV info = Items().talkInfo) DDETRANSACTION(info, CVNDDE_POKE, "timelink", CF_TEXT, empty, 1);
}

void DdeAdviseLinkFields(bool on) {
    const CVNDDECONV info = Items().talkInfo;
    if (!info) return;
    // ClientProc knows just these two items; a further one needs a branch there as well. Stopping
    // goes through the same list, so each advise started has its matching end.
    for (const char* item : {kCompanyItem, kNameItem})
        DDETRANSACTION(info, on ? CVNDDE_ADVISE : CVNDDE_UNADVISE, item, CF_TEXT, nullptr, 0);
}

void DdeShowContactRecord(const std::string& database, int32_t proid, int32_t conid) {
    const CVNDDECONV command = Items().talkCommand;
    if (!command) return;
    const std::optional<std::string> text = RecordFindCommand(database, proid, conid);
    if (!text) {
        // No command could be built, so the message names the database instead of the command.
        _OOPS(TextLoad(kExecuteFailed), database.c_str());
        return;
    }
    // A writable copy for the transaction's data pointer; text stays untouched for the error
    // message.
    std::string data = *text;
    if (DDETRANSACTION(command, CVNDDE_EXECUTE, data.c_str(), CF_TEXT, data.data(),
                       static_cast<DWORD>(data.size() + 1)) != CVNDDE_OK) {
        _OOPS(TextLoad(kExecuteFailed), text->c_str());
        return;
    }
    CVNLAUNCH(MAKEINTRESOURCEA(1), "", SW_SHOWNORMAL);
}

void FrameStartContactProgram() { CVNLAUNCH(MAKEINTRESOURCEA(1), "", SW_SHOWMINNOACTIVE); }

}  // namespace timemgr
