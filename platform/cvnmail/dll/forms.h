// What the item form's calls share inside the library: the rows of a
// CvnEditList as address values, the world's names for typed names, and
// the attachment list's nodes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/cvnmail.h"
#include "platform/cvnmail/item.h"

namespace mail {

bool RegisterEditList(HINSTANCE module);
// The rows of a list of this process, its typed text taken in first;
// nothing for a window that is not a CvnEditList.
std::optional<std::vector<Address>> EditListRows(HWND list);
// Replaces the rows (and the text that shows them).
bool EditListSetRows(HWND list, const std::vector<Address>& rows);

// A typed name as an address: a world user as recipient, else a world
// group as group, else a recipient of that name.
Address AddressOfName(const std::string& name);
// Whether a name is a world user's or group's.
bool KnownName(const std::string& name);

// The nodes of an attachment list, in order, and the attachments they
// make in a body (the kinds whose data can be stored; a picture at its
// place in `text`, the message text, when given).
std::vector<MailAttachNode> AttachNodes(HMEMLIST list);
std::vector<Attachment> AttachmentsOf(HMEMLIST list, HWND text = nullptr);
// The node of an id among them, or null.
const MailAttachNode* AttachNodeById(const std::vector<MailAttachNode>& nodes, UINT id);
// A node's data (kinds 3, 4, 12) written to a new file; false when it
// could not be written whole.
bool WriteAttachData(const MailAttachNode& n, const char* target);

// Text of a window, at most `limit` characters.
std::string WindowText(HWND w, size_t limit);

}  // namespace mail
