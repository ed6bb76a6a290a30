// Texts of the word-processor and mail hand-off.
#pragma once

#define IDS_HO_NO_ZWP 7510      // "Unable to connect to ZWP.COMMAND"
#define IDS_HO_NO_ZMAIL 7511    // "Unable to connect to ZMAIL.COMMAND"
#define IDS_HO_REFUSED 7512     // "%s did not carry out the command %s"
