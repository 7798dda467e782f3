// The resource kinds of the island and the rule that maps a kind to a per-kind table index.
#pragma once

#include <cstdint>

namespace frame {

/// Kind 0 is the market's coin counter; kinds 1 to 6 are the carried resources.
enum class ResourceType : int32_t {
    Type0 = 0,
    Type1 = 1,
    Type2 = 2,
    Type3 = 3,
    Type4 = 4,
    woodWithoutBark = 5,
    Plank = 6,
};

/// Every per-kind table (counters, templates, carried lists, sprites) has this many entries.
inline constexpr int kResourceKindCount = 7;

/// Index of a kind in a per-kind table: its value for 1 to 6, else 0 (values outside the
/// enumeration included).
constexpr int kindIndex(ResourceType type) {
    const auto v = static_cast<int32_t>(type);
    return v >= 1 && v <= 6 ? v : 0;
}

}  // namespace frame
