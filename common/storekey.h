// The version-6 store's built-in key.
//
// Stored passwords in the store files (set, menu, index and record files,
// notes file) are scrambled with this six-character key before they go
// into a header's password slot. The converter and the contact program's
// database engine must use the same value, or neither can open the other's
// files. A setting may override it; this value is its default.
//
// The scrambling is obfuscation, not encryption: anyone with this key can
// read a stored password back.
#pragma once

#include <string_view>

namespace storekey {

// Six characters; the scrambler also uses the terminating NUL as its
// seventh key position.
inline constexpr char kDefault[] = "Z6KEYS";
inline constexpr unsigned kLength = 6;
static_assert(sizeof(kDefault) == kLength + 1);

// Name of the setting that overrides the key, and its profile section:
// the contact program and the converter read it from there
// (common/storekeysetting.h).
inline constexpr char kSettingName[] = "sStoreKey";
inline constexpr char kSettingSection[] = "Contact Manager";

// The longest key a setting may give; an empty one stands for kDefault.
inline constexpr unsigned kMaxLength = 15;
inline constexpr bool Acceptable(std::string_view key) { return key.size() <= kMaxLength; }

}  // namespace storekey
