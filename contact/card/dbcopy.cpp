// File Copy, Merge and Purge and their macro functions: the copy of a
// database under the progress window, the merge of another database into
// the card's and the purge of the card's own through the merge/purge engine.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "common/textload.h"
#include "contact/card/card.h"
#include "contact/card/dbcreate.h"
#include "contact/card/dbcreateres.h"
#include "contact/card/dbopen.h"
#include "contact/card/dbtransfer.h"
#include "contact/card/frameutil.h"
#include "contact/card/program.h"
#include "contact/card/resource.h"
#include "contact/card/services.h"
#include "contact/card/settings.h"
#include "contact/card/logic/cardtexts.h"
#include "contact/card/logic/historyevent.h"
#include "contact/card/logic/menurules.h"
#include "contact/records/mergepurge.h"
#include "contact/records/mergepurgeres.h"
#include "contact/records/records.h"
#include "platform/cvndb.h"
#include "platform/cvnfile.h"
#include "platform/cvnmsg.h"
#include "platform/cvnworld.h"

namespace contact {

namespace {

constexpr int kRightTools = 11;
constexpr int kNameChars = 80;

// The base path of a database name in full, for comparing two names.
std::string FullBase(const std::string& name) {
    char full[MAX_PATH] = "", base[MAX_PATH] = "";
    const DWORD n = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return name;
    return FILENAMEPATHBASE(full, base) ? std::string(base) : std::string(full);
}

bool SameDatabaseName(const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && lstrcmpiA(FullBase(a).c_str(), FullBase(b).c_str()) == 0;
}

constexpr int kReady = -1;

// The card's database and the definition a merge or purge runs under: the
// wizard's (fileName gets the file it was kept in) or the named file's.
// kReady, or the run's result: 1 refused for lack of the right, without a
// database or when the file could not be used, 2 the wizard was cancelled.
int PrepareRun(HWND frame, HWND card, const char* named, uint16_t mode, UINT title, HDB* db,
               MergePurgeDefinition* d, std::string* fileName) {
    // A refusal is a failure, never a merge or purge done.
    if (!HasRight(Program().rights, 0, kRightTools)) return 1;
    *db = card ? CardGetDatabase(card) : nullptr;
    if (!*db) {
        CVNREFUSEDKEY();
        return 1;
    }
    d->mode = mode;
    MergePurgeDefaultDefinition(d);
    if (!named || !named[0]) {
        HWND active = GetActiveWindow();
        if (!MergePurgeRun(active ? active : frame, *db, d, TextLoad(title), fileName)) return 2;
    } else if (!MergePurgeLoadDefinition(d, named) || !MergePurgeSortFieldIndexed(*db, *d)) {
        return 1;
    }
    d->mode = mode;
    return kReady;
}

// The source of a merge: the given name or the user's pick, never the
// card's own database; empty when the pick was cancelled.
std::string PickMergeSource(HWND frame, HWND card, const char* given) {
    const std::string own = DbGetFileName(card);
    std::string name = given ? given : "";
    for (;;) {
        if (name.empty()) {
            char picked[MAX_PATH] = "";
            lstrcpynA(picked, own.c_str(), kNameChars + 1);
            if (!SelDatabaseFile(frame, TextLoad(IDS_DBC_MERGE_SOURCE), picked, 8049)) return {};
            name = picked;
        }
        if (!SameDatabaseName(name, own)) return name;
        CVNREFUSEDKEY();
        _MESSAGEBOXHELP(frame, Program().helpStack, 8137, CVNMB_OK, TextLoad(IDS_MP_TITLE), "%s",
                        TextLoad(IDS_DBC_SAME_DATABASE));
        name.clear();
    }
}

}  // namespace

extern "C" int COPYDBCALLBACK(uint32_t total, uint32_t done, void* owner) {
    HWND window = static_cast<HWND>(owner);
    if (!ProgressPoll(window)) return 0;
    if (total) ProgressSetPercent(window, static_cast<int>(uint64_t{done} * 100 / total));
    return 1;
}

bool DbCopyDatabase(HWND owner, const char* source, const char* dest, int flag) {
    ContactProgram& p = Program();
    char from[MAX_PATH] = "", to[MAX_PATH] = "";
    if (source && source[0]) lstrcpynA(from, source, sizeof from);
    else if (!SelDatabaseFile(owner, TextLoad(IDS_DBC_COPY_SOURCE), from, 8039)) return false;
    if (dest && dest[0]) {
        lstrcpynA(to, dest, sizeof to);
    } else {
        char folder[81] = "", description[41] = "";
        GETCVNPROFILESTRING(kContactSection, "sDatabasePath", "", folder, sizeof folder);
        const FileTypeHandlers* type = DbTypeTableAcquire(p.instance);
        const BOOL named = NEWFILE(owner, p.helpStack, 8042, TextLoad(IDS_DBC_COPY_DEST), folder, to, description, 0,
                                   type);
        DbTypeTableRelease();
        if (!named) return false;
    }
    int copied = 0;
    {
        ProgressScope progress(owner, TRUE);
        if (!progress.window()) return false;
        ProgressSetText(owner, FillFormat(TextLoad(IDS_DBC_COPYING), {from, to}).c_str());
        ProgressShow(owner, TRUE);
        copied = COPY_DB(to, from, COPYDBCALLBACK, 0, owner, flag);
    }
    if (copied) MacroRecordEvent(1005, "ss", from, to);
    return copied != 0;
}

int DbMergeFromFile(HWND frame, HWND card, const char* source, const char* definition, bool report) {
    HDB target = nullptr;
    MergePurgeDefinition d;
    std::string fileName;
    const int r = PrepareRun(frame, card, definition, kMergePurgeMerge, IDS_MP_RUN_MERGE, &target, &d, &fileName);
    if (r != kReady) return r;
    // A cancelled choice of the source is a cancel, not a merge done.
    const std::string name = LowerAscii(PickMergeSource(frame, card, source));
    if (name.empty()) return 2;
    HDB from = OPEN_DB(name.c_str());
    if (!from) {
        if (report) _OOPS(TextLoad(IDS_CANNOT_OPEN), name.c_str());
        return 1;
    }
    if (!DbAskPassword(frame, nullptr, from)) {
        CLOSE_DB(from);
        return 1;
    }
    const bool merged = DbMergeDatabase(frame, card, target, from, d, true);
    CLOSE_DB(from);
    MacroRecordEvent(1006, "*SS", name.c_str(), fileName.c_str());
    return merged ? 0 : 2;
}

int DbPurgeCard(HWND frame, HWND card, const char* definition, int) {
    HDB db = nullptr;
    MergePurgeDefinition d;
    std::string fileName;
    const int r = PrepareRun(frame, card, definition, kMergePurgePurge, IDS_MP_RUN_PURGE, &db, &d, &fileName);
    if (r != kReady) return r;
    const bool purged = MergePurgeRunDatabases(frame, d, db, db, TextLoad(IDS_MP_PURGING), nullptr, true);
    MacroRecordEvent(1009, "*S", fileName.c_str());
    return purged ? 0 : 2;
}

// --- macro functions --------------------------------------------------------------------

namespace {

MacroAnswer Code(uint16_t code) {
    MacroAnswer a;
    a.code = code;
    return a;
}

// Merge and purge results as answer codes: done, failed, cancelled.
uint16_t WalkCode(int result) { return result == 0 ? 0 : result == 2 ? 6 : 2; }

MacroAnswer CopyDatabase(const MacroCall& c) {
    const std::string from = c.Text(0, ""), to = c.Text(1, "");
    return Code(DbCopyDatabase(c.frame, from.c_str(), to.c_str(), 0) ? 0 : 2);
}

MacroAnswer MergeDatabase(const MacroCall& c) {
    const std::string from = c.Text(1, ""), definition = c.Text(2, "");
    return Code(WalkCode(DbMergeFromFile(c.frame, c.card, from.c_str(), definition.c_str(), true)));
}

MacroAnswer PurgeDatabase(const MacroCall& c) {
    const std::string definition = c.Text(1, "");
    return Code(WalkCode(DbPurgeCard(c.frame, c.card, definition.c_str(), 0)));
}

constexpr CardMacroFunction kFunctions[] = {
    {1005, "MacroCopyDatabase", "ss", kNameChars, CopyDatabase},
    {1006, "MacroMergeDatabase", "css", kNameChars, MergeDatabase},
    {1009, "MacroPurgeDatabase", "cs", kNameChars, PurgeDatabase},
};

}  // namespace

const CardMacroFunction* FindDbFileMacroFunction(uint16_t number) {
    auto it = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                           [number](const CardMacroFunction& f) { return f.number == number; });
    return it == std::end(kFunctions) ? nullptr : &*it;
}

}  // namespace contact
