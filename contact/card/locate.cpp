// Databases located by name and records shown from outside (see locate.h).
#include "contact/card/locate.h"

#include <memory>

#include "contact/automation/service.h"
#include "contact/card/card.h"
#include "contact/card/settings.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/records/records.h"
#include "platform/cvndb.h"
#include "platform/cvnfile.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

constexpr size_t kMaxSetPath = 80;

// The folder a profile key's path names, with its trailing "\", or empty.
std::string ProfileFolder(const char* key, bool isFile) {
    char value[MAX_PATH] = "";
    GETCVNPROFILESTRING(kContactSection, key, "", value, sizeof value);
    if (!value[0]) return {};
    char folder[MAX_PATH] = "";
    if (isFile) {
        if (!FILENAMEPATH(value, folder)) return {};
    } else {
        lstrcpynA(folder, value, sizeof folder);
        if (!FIXPATH(folder, sizeof folder)) return {};
    }
    return folder;
}

// True when the database opens and the record (and the contact, when not
// 0, under that record) can be read. `toAddresses` turns identities into
// addresses first.
bool HoldsRecord(const std::string& path, int32_t* record, int32_t* contact, bool toAddresses) {
    HDB db = OPEN_DB(path.c_str());
    if (!db) return false;
    if (toAddresses) {
        *record = static_cast<int32_t>(RECORD_ADDRESS(db, *record));
        *contact = *contact ? static_cast<int32_t>(CONTACT_ADDRESS(db, *contact)) : 0;
    }
    auto rec = std::make_unique<cvndb::RecordImage>();
    auto con = std::make_unique<cvndb::ContactImage>();
    bool ok = *record != 0 && READ_RECORD(db, rec.get(), static_cast<uint32_t>(*record), -1) == cvndb::kDbOk;
    if (ok && *contact != 0)
        ok = READ_CONTACT(db, con.get(), static_cast<uint32_t>(*contact), -1) == cvndb::kDbOk &&
             con->owner == *record;
    FREE_RECORDBUFFER(rec.get());
    FREE_CONTACTBUFFER(con.get());
    CLOSE_DB(db);
    return ok;
}

// The full path of a set file, for comparing places.
std::string FullPath(const std::string& path) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    std::string s = n && n < sizeof full ? std::string(full, n) : path;
    if (!SameNameNoCase(FileNameOf(s).substr(BaseNameOf(s).size()), ".cvn")) s += ".CVN";
    return s;
}

// The card shows the place found; the frame comes forward.
bool ShowFound(HWND frame, HWND card, const std::string& path, int32_t record, int32_t contact) {
    if (!CardIsViewMode(card) && !CardEndActiveMode(card)) return false;
    // The card's own database is named as the card has it, so that it is
    // not opened again.
    std::string own = DbGetFileName(card);
    const std::string& file = !own.empty() && SameNameNoCase(FullPath(own), FullPath(path)) ? own : path;
    bool shown = CardGotoPosition(card, CardPosition{file, record, contact});
    if (shown) SearchGotoRecordCard(card, record, contact);
    CardRefreshRecord(card);
    if (!shown) return false;
    SetActiveWindow(frame);
    DdeAdviseFieldChange(card, -1);
    return true;
}

}  // namespace

bool DbLocate(std::string* path, const std::string& name, const DbLocateCheck& check) {
    auto accepts = [&](const std::string& candidate) {
        *path = candidate;
        return candidate.size() <= kMaxSetPath && DB_EXISTS(candidate.c_str()) && (!check || check(candidate));
    };
    if (!path->empty() && check && accepts(*path)) return true;
    if (name.empty()) return false;
    if (accepts(name)) return true;
    for (const std::string& folder : {ProfileFolder("sDefaultDatabase", true), ProfileFolder("sDatabasePath", false)})
        if (!folder.empty() && accepts(folder + name)) return true;
    return false;
}

bool DbLocateByAddress(std::string* path, const std::string& name, int32_t record, int32_t contact) {
    return DbLocate(path, name, [&](const std::string& candidate) {
        int32_t r = record, c = contact;
        return HoldsRecord(candidate, &r, &c, false);
    });
}

bool DbLocateById(std::string* path, const std::string& name, int32_t* record, int32_t* contact, int32_t recordId,
                  int32_t contactId) {
    *record = *contact = 0;
    return DbLocate(path, name, [&](const std::string& candidate) {
        int32_t r = recordId, c = contactId;
        if (!HoldsRecord(candidate, &r, &c, true)) return false;
        *record = r;
        *contact = c;
        return true;
    });
}

bool CardGotoRecord(HWND frame, HWND card, const std::string& name, int32_t record, int32_t contact) {
    if (!card) card = CardOpenEmpty(frame);
    if (!card) return false;
    std::string path;
    return DbLocateByAddress(&path, name, record, contact) && ShowFound(frame, card, path, record, contact);
}

bool CardFindRecord(HWND frame, HWND card, const std::string& name, int32_t recordId, int32_t contactId) {
    if (!card) card = CardOpenEmpty(frame);
    if (!card) return false;
    // The card's own database comes first only for its own name: the same
    // identities in another database name other records.
    std::string path = DbGetFileName(card);
    if (!name.empty() && !SameNameNoCase(BaseNameOf(path), BaseNameOf(name))) path.clear();
    int32_t record = 0, contact = 0;
    return DbLocateById(&path, name, &record, &contact, recordId, contactId) &&
           ShowFound(frame, card, path, record, contact);
}

}  // namespace contact
