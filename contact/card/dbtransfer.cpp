// Temporary databases and database merges for the record transfers.
#include "contact/card/dbtransfer.h"

#include <cstring>
#include <string>

#include "common/textload.h"
#include "contact/records/mergepurge.h"
#include "contact/records/mergepurgeres.h"
#include "platform/cvnfile.h"

namespace contact {

// The header's values are copied into locals and the lock is given back before CREATE_DB runs, so
// nothing read later points into the locked header.
HDB DbCreateTempCopy(HDB db, int flag) {
    if (!db) return 0;
    std::string config, description;
    int level = 0;
    {
        cvndb::DbHeader* header = LOCK_DBHEADER(db);
        if (!header) return 0;
        char base[MAX_PATH] = "";
        FILENAMEPATHBASE(header->path, base);
        config = std::string(base) + ".CVN";
        // strnlen stops at the array's end, so a description that fills it without a closing zero
        // is still read within bounds.
        description.assign(header->description, strnlen(header->description, sizeof header->description));
        level = header->config.level;
        UNLOCK_DBHEADER(db);
    }
    char temp[MAX_PATH] = "", base[MAX_PATH] = "";
    if (!CVNTEMPFILENAME(temp)) return 0;
    FILENAMEPATHBASE(temp, base);
    // Only the name's base goes on to CREATE_DB, so a file left under the full temporary name is
    // removed first.
    FILEDELETE(temp);
    if (!*base) return 0;
    return CREATE_DB(base, "", description.c_str(), config.c_str(), level, flag);
}

bool DbMergeDatabase(HWND owner, HWND, HDB target, HDB source, const MergePurgeDefinition& definition,
                     bool report) {
    if (!target || !source) return false;
    // The mode is forced on a copy, which leaves the caller's definition as it was.
    MergePurgeDefinition d = definition;
    d.mode = kMergePurgeMerge;
    return MergePurgeRunDatabases(owner, d, source, target, TextLoad(IDS_MP_MERGING), nullptr, report);
}

}  // namespace contact
