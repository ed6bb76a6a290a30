// Fix primary contacts, Convert to version 2, and the same database.
#include "contact/card/dbrepair.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/dbopen.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/card/settings.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/card/logic/dbtools.h"
#include "contact/card/logic/historyevent.h"
#include "contact/records/records.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

// Sets the primary marker of each contact by its place in its record, raises a database to level
// 2, and compares two handles by the path in their headers. Both commands check the same right,
// let the user pick a database and open it through OpenAsked, whose caller must close the handle.
// The primary fix walks the records, compares the markers it reads and has DbFixRecordPrimary
// rewrite the records that differ. The conversion changes the locked header in place, stores it
// and then tells the open cards.
constexpr int kRightTools = 11;
// A record has few contacts; the bound keeps a damaged chain short.
constexpr int kMaxContactsOfRecord = 10000;

// The database the user picks, lower case; empty on cancel.
std::string PickDatabase(HWND frame, UINT title, DWORD help) {
    char name[81] = "";
    if (!SelDatabaseFile(frame, TextLoad(title), name, help)) return {};
    return LowerAscii(name);
}

// Opened with its password asked; null (after the error box) when not.
HDB OpenAsked(HWND owner, const char* name) {
    HDB db = OPEN_DB(name);
    if (!db) {
        _OOPS(TextLoad(IDS_CANNOT_OPEN), name);
        return nullptr;
    }
    // No card is given, so the check only grants or refuses. On refusal the handle is closed here,
    // because the caller gets null.
    if (!DbAskPassword(owner, nullptr, db)) {
        CLOSE_DB(db);
        return nullptr;
    }
    return db;
}

void Notice(HWND owner, DWORD help, UINT text, const char* name) {
    // The text is itself the format and name its argument, so a text used here may hold at most
    // one %s.
    _MESSAGEBOXHELP(owner, Program().helpStack, help, CVNMB_OK | CVNMB_NOTICE, TextLoad(IDS_MESSAGE),
                    TextLoad(text), name);
}

struct Contact {
    // Kept beside the image because WRITE_CONTACT needs it to put the changed contact back in its
    // place.
    uint32_t address;
    std::unique_ptr<cvndb::ContactImage> image;
};

// The record's contacts in the order the engine gives them (primary first).
bool ReadContacts(HDB db, uint32_t record, std::vector<Contact>* out) {
    auto image = std::make_unique<cvndb::ContactImage>();
    CLEAR_CONTACTBUFFER(image.get());
    uint32_t a = FIRST_RECORDCONTACT(db, image.get(), record);
    for (int n = 0; a && n < kMaxContactsOfRecord; ++n) {
        auto copy = std::make_unique<cvndb::ContactImage>();
        // The engine reads each contact into the same image, so it is copied before the next call
        // overwrites it.
        COPY_CONTACTBUFFER(copy.get(), image.get());
        // The order must be kept, since a contact's index in this vector decides its marker.
        out->push_back({a, std::move(copy)});
        a = NEXT_RECORDCONTACT(db, image.get(), record, 1);
    }
    FREE_CONTACTBUFFER(image.get());
    return true;
}

std::vector<uint16_t> MarkersOf(const std::vector<Contact>& contacts) {
    std::vector<uint16_t> m;
    for (const Contact& c : contacts) m.push_back(c.image->secondary);
    return m;
}

}  // namespace

// --- fix primary contacts -------------------------------------------------------------

int DbFixRecordPrimary(HDB db, uint32_t record) {
    std::vector<Contact> contacts;
    try {
        ReadContacts(db, record, &contacts);
    } catch (const std::bad_alloc&) {
        // Reading comes before the first write, so running out of memory here leaves the record
        // unchanged.
        return 1;
    }
    for (size_t i = 0; i < contacts.size(); ++i) {
        const uint16_t marker = PrimaryMarkerAt(i);
        // Contacts that already have the right marker are not written, so a second run over a
        // fixed record writes nothing.
        if (contacts[i].image->secondary == marker) continue;
        contacts[i].image->secondary = marker;
        // A contact that could not be written leaves the record unfixed.
        if (WRITE_CONTACT(db, contacts[i].address, contacts[i].image.get()) != cvndb::kDbOk) return 1;
    }
    return 0;
}

int DbFixDatabasePrimaries(HWND owner, HDB db, const char* name) {
    const uint32_t total = COUNT_RECORDS(db);
    auto image = std::make_unique<cvndb::RecordImage>();
    CLEAR_RECORDBUFFER(image.get());
    uint32_t walked = 0, fixed = 0;
    // 0 when the walk ran through, 1 when a record could not be fixed, 2 when the user stopped it.
    // Records fixed before a stop stay fixed.
    int result = 0;
    // Each record once: the walk is bounded by the count taken at its start.
    for (uint32_t a = FIND_RECORD(db, image.get(), "", 0); a && walked <= total;
         a = FIND_NEXTRECORD(db, image.get(), 0, 1)) {
        std::vector<Contact> contacts;
        ReadContacts(db, a, &contacts);
        // Checked on the markers alone, so a record in order costs reading but no writing.
        // DbFixRecordPrimary reads the contacts again for itself.
        if (PrimaryNeedsFix(MarkersOf(contacts))) {
            if (DbFixRecordPrimary(db, a) != 0) {
                result = 1;
                break;
            }
            ++fixed;
        }
        ++walked;
        ProgressSetText(owner, FillFormat(TextLoad(IDS_FIXING), {name ? name : "", std::to_string(walked),
                                                                  std::to_string(fixed)})
                                   .c_str());
        // Multiplied in 64 bits so that a large count cannot overflow: 30 of 120 gives 3000 / 120
        // = 25.
        ProgressSetPercent(owner, total ? static_cast<int>(static_cast<uint64_t>(walked) * 100 / total) : 100);
        // Polled after the record is finished, so a cancel does not leave it half done. Unlike the
        // index rebuilds, no question is asked.
        if (!ProgressPoll(owner)) {
            result = 2;
            break;
        }
    }
    FREE_RECORDBUFFER(image.get());
    return result;
}

bool DbFixPrimaryContacts(HWND frame) {
    if (!HasRight(Program().rights, 0, kRightTools)) return false;
    const std::string name = PickDatabase(frame, IDS_SELECT_TO_FIX, 8038);
    if (name.empty()) return false;
    HDB db = OpenAsked(frame, name.c_str());
    if (!db) return false;
    // Without a progress window nothing is started, and the database is closed unchanged.
    if (!ProgressOpen(frame, TRUE)) {
        CLOSE_DB(db);
        return false;
    }
    const int result = DbFixDatabasePrimaries(frame, db, name.c_str());
    ProgressClose(frame);
    CLOSE_DB(db);
    // A cancelled run returns false just as a failed one does.
    return result == 0;
}

// --- conversion -------------------------------------------------------------------------

bool DbConvertToVersion2(HWND owner, HWND, const char* name) {
    if (!name || !name[0]) return false;
    HDB db = OpenAsked(owner, name);
    if (!db) return false;
    cvndb::DbHeader* h = LOCK_DBHEADER(db);
    bool ok = h != nullptr;
    // A database already at level 2 gets a notice but counts as success, so DbConvertCommand goes
    // on to offer the next choice.
    if (ok && h->config.level == 2) {
        Notice(owner, 8511, IDS_ALREADY_VERSION_TWO, name);
    } else if (ok) {
        // Changes the locked header itself, which WRITE_DBHEADER then stores; the lock is
        // therefore held until after the write and the notice.
        h->config.level = 2;
        // Field changes are kept only once the user switches them on.
        h->config.history_mask |= 0x0002;
        // A header that was not stored is not announced as converted.
        ok = WRITE_DBHEADER(db, 1) == cvndb::kDbOk;
        if (ok) {
            // The notice is freed at the end of this block and its db is closed soon after, so a
            // card must copy what it needs while handling the message.
            auto notice = std::make_unique<CardConfigNotice>();
            notice->db = db;
            notice->config = h->config;
            HWND frame = Program().frame;
            CardBroadcast(frame, nullptr, kCardConfigChanged, 0, reinterpret_cast<LPARAM>(notice.get()));
            Notice(owner, 8512, IDS_CONVERTED, name);
        }
    }
    // Unlocked before the close, and only when the lock was obtained.
    if (h) UNLOCK_DBHEADER(db);
    CLOSE_DB(db);
    return ok;
}

bool DbConvertCommand(HWND frame, HWND card, const char* name) {
    if (!HasRight(Program().rights, 0, kRightTools)) return false;
    // A given name is converted once and its result returned. Without one the loop keeps asking
    // until the user cancels or a conversion fails.
    if (name && name[0]) return DbConvertToVersion2(frame, card, name);
    for (;;) {
        const std::string picked = PickDatabase(frame, IDS_SELECT_TO_CONVERT, 8510);
        if (picked.empty() || !DbConvertToVersion2(frame, card, picked.c_str())) break;
    }
    return false;
}

// --- the same database ----------------------------------------------------------------------

bool DbSameDatabase(HDB a, HDB b) {
    if (!a || !b) return false;
    // One handle is the same database by itself, so neither header has to be locked.
    if (a == b) return true;
    const cvndb::DbHeader* ha = LOCK_DBHEADER(a);
    const cvndb::DbHeader* hb = LOCK_DBHEADER(b);
    // Two handles opened separately on one file still match, because the stored paths are compared
    // without regard to case. Each length is bounded by its field, in case a path fills it without
    // a terminator.
    bool same = ha && hb && SameNameNoCase(std::string_view(ha->path, strnlen(ha->path, sizeof ha->path)),
                                           std::string_view(hb->path, strnlen(hb->path, sizeof hb->path)));
    UNLOCK_DBHEADER(a);
    UNLOCK_DBHEADER(b);
    return same;
}

}  // namespace contact
