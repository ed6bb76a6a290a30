// Texts of the field drag and the record copy.
#pragma once

#define IDS_HINT_FIELDDRAG 193
#define IDS_COPYING_RECORDS 6175
#define IDS_COPY_FIELD 6403
#define IDS_MOVE_FIELD 6404
#define IDS_CONFIRM_COPY 6405
#define IDS_CONFIRM_MOVE 6406
