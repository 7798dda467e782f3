// A set of layers (bit i = layer i), used to filter physics queries and by game code.
#pragma once

#include <cstdint>

#include "engine/content/registry.h"

namespace engine {

struct LayerMask {
    uint32_t value = 0;

    static constexpr LayerMask all() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask none() { return {0u}; }
    static constexpr LayerMask layer(int l) {
        return {l >= 0 && l < 32 ? (1u << uint32_t(l)) : 0u};
    }
    constexpr bool contains(int l) const {
        return l >= 0 && l < 32 && ((value >> uint32_t(l)) & 1u) != 0;
    }
    constexpr LayerMask operator|(LayerMask o) const { return {value | o.value}; }
    constexpr LayerMask operator&(LayerMask o) const { return {value & o.value}; }
    constexpr LayerMask operator~() const { return {~value}; }
    constexpr bool operator==(const LayerMask&) const = default;
};

/// Content form: an integer bit mask (e.g. 5 = layers 0 and 2; -1 = every layer) or a list of
/// layer numbers 0..31 (e.g. [0, 2]).
template <>
struct FieldCodec<LayerMask> {
    static std::string name() { return "layer mask"; }
    static bool read(const Json& v, LayerMask& out, LoadContext& ctx);
};

}  // namespace engine
