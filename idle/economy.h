// The idle economy seen as a whole: the ledger of money earned and spent as JSON, and the
// cheapest purchase of the idle layer that still adds something (a building with a free point,
// a research row below its last level, a world beyond the one the player has).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "frame/idle_data.h"

namespace engine {
class World;
}

namespace idle {

class CD_Build;
class RD_Build;
class RD_Upgrade;
class CD_WorldData;

/// {"earned": {"income": …, "taps": …, "rewards": …, "offline": …},
///  "spent": {"build": …, "research": …, "world": …}}
nlohmann::json ledgerJson(const frame::MoneyLedger& ledger);

struct Purchase {
    /// "build", "research" or "world".
    const char* what = "";
    int32_t row = 0;
    int32_t price = 0;
};

/// The levels a research row can reach.
inline constexpr int32_t kResearchLevels = 10;

/// The cheapest useful purchase among the given catalogues (any may be null); ties go to the
/// build catalogue, then research, then worlds, then the lower row.
std::optional<Purchase> cheapestUsefulPurchase(const CD_Build* buildCatalogue,
                                               const RD_Build* builds, const RD_Upgrade* research,
                                               const CD_WorldData* worlds, int32_t worldLevel);
/// The same (worlds above the highest one owned) for the running scene's catalogues (the build and
/// research managers and the world window).
std::optional<Purchase> cheapestUsefulPurchase(engine::World& world);

}  // namespace idle
