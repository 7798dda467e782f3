// Levels past the last authored one: each is made from an authored layout (which machines and
// purchase points are offered, at which prices, and the helpers on hire) and a set of stores
// drawn from a table of store kinds and sizes, by a seeded rule, so that the same level number
// is the same level in every run and no two levels in a row share a layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "frame/resource_type.h"
#include "levels/game_manager.h"

namespace levelgen {

/// A store a generated level may ask for: its kind, its size at the first level past the
/// authored ones (it grows from there as a replayed level's stores do), and the store slot it
/// fills (the slot's machine tier makes it).
struct StoreKind {
    frame::ResourceType kind = frame::ResourceType::Type1;
    int32_t size = 0;
    int32_t slot = 0;
};

/// The layouts a world prefers (world numbers as the player sees them, from 1).
struct WorldLayouts {
    int32_t world = 1;
    std::vector<levels::GameLevelManager*> layouts;
};

/// A generated level: the level asset the game plays, and what it was made from.
struct GeneratedLevel {
    levels::GameLevelManager level;
    /// The authored layout it uses ("Level7").
    std::string layout;
    /// The order in which the layout's locked areas are offered: a seeded permutation of the
    /// layout's areas by their authored index (empty while the layout has none); `level.areas`
    /// lists them in this order.
    std::vector<int32_t> areaOrder;
};

class LevelRule : public engine::Asset {
  public:
    int32_t seed = 0;
    /// The layouts any world may use.
    std::vector<levels::GameLevelManager*> layouts;
    /// The store kinds and sizes, by slot.
    std::vector<StoreKind> stores;
    /// Worlds that offer layouts of their own in place of `layouts`.
    std::vector<WorldLayouts> worlds;

    /// The layouts offered in `world` (0-based, as saved).
    const std::vector<levels::GameLevelManager*>& layoutsFor(int32_t world) const;
    /// Level `level` (0-based; at least `authoredCount`) in `world` (0-based) of a game with
    /// `authoredCount` authored levels. Store sizes are final (already grown).
    GeneratedLevel generate(int32_t level, int32_t world, size_t authoredCount) const;
    /// The index in `layoutsFor(world)` of the layout of level `level`.
    size_t layoutIndex(int32_t level, int32_t world, size_t authoredCount) const;
    /// Problems of the table that need the authored levels: every slot of every layout needs a
    /// store kind, and a store kind must be one an authored level asks of that slot (the kinds
    /// its machine tier is known to make). "field: message" lines.
    std::vector<std::string> problemsWith(
        const std::vector<levels::GameLevelManager*>& authored) const;
};

/// The order of `count` locked areas in generated level `level`: a permutation seeded by the
/// level, which differs from the authored order whenever there are two areas or more.
std::vector<int32_t> areaOrderFor(int32_t seed, int32_t level, int32_t count);

/// "Level7" for the asset "levels/levels/Level7".
std::string layoutName(const engine::Asset* asset);

void registerTypes();

}  // namespace levelgen
