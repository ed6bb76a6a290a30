// The installation's store key as the programs read it from the profile:
// sStoreKey of section "Contact Manager" through the world library, the
// built-in key when the setting is missing. The contact program hands it
// to the database engine, the converter to the stores it writes, so both
// take the key from one place.
#pragma once

#include <string>

#include "common/storekey.h"
#include "platform/cvnworld.h"

namespace storekey {

// The setting into key; false when it is refused (longer than kMaxLength).
inline bool ReadSetting(std::string& key) {
    char text[64];  // longer than any key taken, so a longer one shows
    GETCVNPROFILESTRING(kSettingSection, kSettingName, kDefault, text, sizeof text);
    key = text;
    return Acceptable(key);
}

}  // namespace storekey
