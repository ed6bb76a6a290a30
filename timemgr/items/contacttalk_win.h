// The time manager's talk with the contact program's service ZCONTACT:
// topic CVNINFO for the current record's fields, database name and
// numbers, topic COMMAND for the execute string that shows a linked
// record. The conversations are kept in ItemHost; the Link dialog, while
// open, follows the advised company and contact name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace timemgr {

// Opens whichever of the two conversations is closed; true when the
// information conversation is open.
bool DdeConnectContacts();
// Ends both conversations.
void DdeDisconnectContacts();
// Ends them and the client-only service, at the program's end.
void DdeStopContactTalk();
bool DdeContactsConnected();

// Fields of the contact program's current record, at most 80 bytes; a
// failed request shows its error text and answers "".
std::string DdeRequestCompany();
std::string DdeRequestName();
std::string DdeRequestPhone();
std::string DdeRequestFax();
std::string DdeRequestAddress1();
std::string DdeRequestAddress2();
std::string DdeRequestCity();
std::string DdeRequestState();
std::string DdeRequestPostcode();
std::string DdeRequestCountry();
std::string DdeRequestDbLink();
// Numbers of the current record; a failed request shows its error text
// and answers 0.
int32_t DdeRequestProRecNo();
int32_t DdeRequestConRecNo();
int32_t DdeRequestProId();
int32_t DdeRequestConId();
// Pokes "timelink" (an empty text) before the Link dialog opens.
void DdePokeTimeLink();
// Asks the contact program to show the record: "[RecordFind(db,proid,conid)]"
// on COMMAND, then brings it to the front. A refused string shows 2236;
// nothing happens while the command conversation is closed.
void DdeShowContactRecord(const std::string& database, int32_t proid, int32_t conid);
// Starts or advises the advised items the Link dialog follows.
void DdeAdviseLinkFields(bool on);

// Starts ZCONTACT.EXE from the program folder, minimised without activation.
void FrameStartContactProgram();

}  // namespace timemgr
