// String ids of the DDE service's texts (automation.rc).
#pragma once

#define IDS_IMPORT_KEYWORD 6097  // title of the keyword picker of an import
#define IDS_IMPORT_MERGE 6101    // title of the merge question and wizard of an import
#define IDS_IMPORTED 6658        // history text of an imported record
#define IDS_EXPORTED 6663  // history text of an exported record: the driver's two texts
