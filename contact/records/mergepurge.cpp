// Merge/purge runs of the contact program over its open databases.
#include "contact/records/mergepurge.h"

#include <windows.h>

#include <memory>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/recordops.h"
#include "contact/card/registry.h"
#include "contact/card/resource.h"
#include "contact/records/mergepurgeres.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvntools.h"
#include "platform/cvnworld.h"

namespace contact {

// Connects the merge/purge engine to the program's windows and runs it over open databases.
// MergePurgeRunDatabases names two temporary files, opens the work tables in a local state and
// hands the engine a hooks object bound to the owner window. The engine reaches cancelling,
// progress, texts and stamps through that object, and Notify turns the changes it knows into
// broadcasts to the cards. The tables are closed before the closing boxes appear, and the counts
// are copied out last.
bool CardMergePurgeHooks::Poll() { return ProgressPoll(owner_) != 0; }

void CardMergePurgeHooks::ShowProgress(const std::string& text) { ProgressSetText(owner_, text.c_str()); }

void CardMergePurgeHooks::ShowPercent(int percent) { ProgressSetPercent(owner_, percent); }

void CardMergePurgeHooks::Notify(int message, HDB db, uint32_t record, uint32_t contact, int value) {
    // The owner is the frame itself (every command and DDE import runs so)
    // or a window of a card.
    HWND frame = owner_ == Program().frame ? owner_ : CardGetFrame(owner_);
    // Without a frame there are no cards to reach, so the change is not announced.
    if (!frame) return;
    const int32_t id = static_cast<int32_t>(record);
    switch (message) {
    case kMpRecordAdded: {
        // The broadcast gets a pointer to this local, so a receiver must not keep it after the
        // call.
        SyncDatabase r{db};
        CardBroadcast(frame, nullptr, kCardCountsChanged, 0, reinterpret_cast<LPARAM>(&r));
        break;
    }
    case kMpRecordDeleted: {
        SyncRecord r{db, id};
        CardBroadcast(frame, nullptr, kCardRecordDeleted, 0, reinterpret_cast<LPARAM>(&r));
        // A deletion sends two messages: the deleted record first, then the changed count of its
        // database.
        SyncDatabase counts{db};
        CardBroadcast(frame, nullptr, kCardCountsChanged, 0, reinterpret_cast<LPARAM>(&counts));
        break;
    }
    case kMpContactAdded: {
        auto r = std::make_unique<SyncContactImage>();
        r->db = db;
        CLEAR_CONTACTBUFFER(&r->contact);
        // The contact is read back from the database to send its image; if that fails, no card is
        // told.
        if (GET_CONTACT(db, &r->contact, contact) != cvndb::kDbOk) break;
        r->recordId = id;
        r->contactId = static_cast<int32_t>(contact);
        CardBroadcast(frame, nullptr, kCardContactsChanged, 0, reinterpret_cast<LPARAM>(r.get()));
        break;
    }
    case kMpTagChanged: {
        SyncTag r{db, id, static_cast<uint16_t>(value)};
        CardBroadcast(frame, nullptr, kCardPublicTagChanged, 0, reinterpret_cast<LPARAM>(&r));
        break;
    }
    case kMpUserTagsChanged: {
        SyncRecord r{db, id};
        CardBroadcast(frame, nullptr, kCardUserTagChanged, 0, reinterpret_cast<LPARAM>(&r));
        break;
    }
    default: break;
    }
}

std::string CardMergePurgeHooks::UserTag() { return FrameFormatUserName(); }

bool CardMergePurgeHooks::DeleteRecord(HDB db, uint32_t record) { return DbDeleteRecord(db, record); }

cvndb::Stamp CardMergePurgeHooks::StampNow() { return CardStampNow(); }

void CardMergePurgeHooks::FillEvent(HistoryEventBlock& event) {
    event.setDate(TODAY());
    event.setTime(NOW());
    char login[CVNWORLD_LOGIN_SIZE] = "";
    // When GETUSER fails, the event's user stays as it was.
    if (GETUSER(login, nullptr)) event.setUser(login);
    event.setProgram(kHistoryProgramContact);
}

std::string CardMergePurgeHooks::Text(int id) {
    const char* text = TextLoad(static_cast<UINT>(id));
    // A missing or empty resource falls back to the base class's text.
    return text && *text ? std::string(text) : MergePurgeHooks::Text(id);
}

std::string CardMergePurgeHooks::DayText(int32_t day) {
    char text[CVN_TEXT_MAX];
    // The returned std::string copies the text before the local buffer goes out of scope.
    return STRDATE(day, text, DATE_FORM_LONG);
}

bool MergePurgeRunDatabases(HWND owner, const MergePurgeDefinition& d, HDB source, HDB dest, const char* title,
                            MergePurgeState* counts, bool report) {
    char recordFile[MAX_PATH] = "", indexFile[MAX_PATH] = "";
    // This return and the one for a missing progress window leave *counts unwritten.
    if (!CVNTEMPFILENAME(recordFile) || !CVNTEMPFILENAME(indexFile)) return false;
    MergePurgeState s;
    bool ok = false;
    {
        // The inner block ends this scope before the boxes below are shown.
        ProgressScope progress(owner, TRUE);
        if (!progress.window()) return false;
        ProgressShow(owner, TRUE);
        HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        if (MergePurgeOpenWorkTables(&s, recordFile, indexFile)) {
            s.title = title ? title : "";
            CardMergePurgeHooks hooks(owner);
            ok = MergePurgeDrive(hooks, d, &s, source, dest);
        }
        // Also reached when opening failed, so the call has to accept tables that are not all
        // open.
        MergePurgeCloseWorkTables(&s);
        SetCursor(old);
    }
    if (ok && report) {
        // With 12 inserted and 3 duplicates, a merge passes 12 and 3 to its text and a purge only
        // the 3.
        const std::string inserted = std::to_string(s.inserted), found = std::to_string(s.duplicates);
        if (d.mode == kMergePurgePurge)
            _MESSAGEBOXHELP(owner, Program().helpStack, 0, CVNMB_STYLE(0x841, 0), TextLoad(IDS_MP_TITLE), "%s",
                            FillFormat(TextLoad(IDS_MP_PURGE_DONE), {found}).c_str());
        else
            _MESSAGEBOXHELP(owner, Program().helpStack, 0, CVNMB_STYLE(0x841, 0), TextLoad(IDS_MP_TITLE), "%s",
                            FillFormat(TextLoad(IDS_MP_MERGE_DONE), {inserted, found}).c_str());
    }
    // Records a merge could not copy whole are said, not passed over.
    if (s.insertFailures)
        _OOPSOK(TextLoad(IDS_MP_NOT_COPIED), static_cast<long>(s.insertFailures));
    // Written after a failed drive as well, so the caller then gets the counts reached so far.
    if (counts) *counts = s;
    return ok;
}

int MergePurgeAskOnImport(HWND owner, HDB, const char* title) {
    const int answer = _MESSAGEBOXHELP(owner, Program().helpStack, HELP_MP_ASK_IMPORT, CVNMB_STYLE(0x810, 0),
                                       title ? title : "", "%s", TextLoad(IDS_MP_ASK_IMPORT));
    // An answer other than Yes or No, a failed box included, counts as Cancel.
    return answer == IDYES ? 2 : answer == IDNO ? 1 : 0;
}

}  // namespace contact
