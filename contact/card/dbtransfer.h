// Databases made and merged for the transfers: the empty temporary copy of
// a database's configuration, and the merge of one database into another.
#pragma once

#include <windows.h>

#include "contact/records/logic/mergepurgedef.h"
#include "platform/cvndb.h"

namespace contact {

// A new, empty database in the temporary folder with db's description,
// configuration and level; flag is CREATE_DB's. 0 on failure. The caller
// closes it with DISCARD_DB.
HDB DbCreateTempCopy(HDB db, int flag);

// Merges every record of source into target under the definition in the
// owner's progress window; report: the closing box. True when the walk
// ended (also when cancelled between records), false when a step failed.
bool DbMergeDatabase(HWND owner, HWND card, HDB target, HDB source, const MergePurgeDefinition& definition,
                     bool report);

}  // namespace contact
