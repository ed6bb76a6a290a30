// Which field indexes a configuration change rebuilds, from the index bits
// of each field's attribute word before and after. Window-free.
#pragma once

#include <array>
#include <cstdint>

namespace contact {

constexpr int kIndexedFields = 76;
constexpr std::uint16_t kAttrIndexed = 0x1000;   // bit 12
constexpr std::uint16_t kAttrNumeric = 0x2000;   // bit 13
constexpr std::uint16_t kAttrNonExact = 0x4000;  // bit 14

// Bit 0 removes the old entries, bit 1 builds the new ones.
enum class IndexAction : std::uint8_t { None = 0, Remove = 1, Build = 2, Rebuild = 3 };

IndexAction FieldIndexAction(std::uint16_t oldAttributes, std::uint16_t newAttributes);
inline bool ActionRemoves(IndexAction a) { return (static_cast<int>(a) & 1) != 0; }
inline bool ActionBuilds(IndexAction a) { return (static_cast<int>(a) & 2) != 0; }

using FieldAttributes = std::array<std::uint16_t, kIndexedFields>;
using IndexActions = std::array<IndexAction, kIndexedFields>;

// The action of every field; `any` tells whether one is not None.
IndexActions ChangedIndexActions(const FieldAttributes& oldAttributes,
                                 const FieldAttributes& newAttributes, bool* any);

// The question asked before the changed indexes are rebuilt.
inline constexpr const char* kReorganiseIndexesQuestion =
    "Re-organising of indexes is required. Choose OK to start. If you choose Cancel, you must "
    "rebuild the database at a later stage.";

}  // namespace contact
