// Mail notices of item operations, sent through the mail library's note
// list (ordinal 64 of CVNMAIL.DLL in the program folder): a failure is
// reported to the user at once (2216 the library, 2217 and 2218 the
// sending).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace timemgr {

// A note to one user; false when it could not be sent.
bool AppSendNotice(const std::string& user, const std::string& subject, const std::string& body);
// A note to every member of an AppUserList (empty names left out).
bool AppSendGroupNotice(const std::vector<uint8_t>& list, const std::string& subject, const std::string& body);

}  // namespace timemgr
