/*
 * Condenses the money economy into figures for reports and traces. One half turns a ledger of
 * amounts earned and spent into JSON; the other searches the build, research and world catalogues
 * for the lowest price that still buys something. The scene version of the search only gathers the
 * catalogues from the running managers and hands them to the version that takes them as arguments.
 */
#include "idle/economy.h"

#include "engine/scene/world.h"
#include "idle/build.h"
#include "idle/upgrade.h"
#include "idle/world_manager.h"

namespace idle {

nlohmann::json ledgerJson(const frame::MoneyLedger& ledger) {
    nlohmann::json earned = nlohmann::json::object(), spent = nlohmann::json::object();
    for (size_t i = 0; i < ledger.earned.size(); ++i)
        earned[frame::MoneyLedger::kSourceNames[i]] = ledger.earned[i];
    for (size_t i = 0; i < ledger.spent.size(); ++i)
        spent[frame::MoneyLedger::kKindNames[i]] = ledger.spent[i];
    return {{"earned", std::move(earned)}, {"spent", std::move(spent)}};
}

std::optional<Purchase> cheapestUsefulPurchase(const CD_Build* buildCatalogue,
                                               const RD_Build* builds, const RD_Upgrade* research,
                                               const CD_WorldData* worlds, int32_t worldLevel) {
    std::optional<Purchase> best;
    // Only a strictly lower price replaces the best so far, so the order of the loops below
    // decides ties: with a building and a research row both at 50, the building stays. Prices of
    // zero or less are ignored.
    auto consider = [&](const char* what, size_t row, int32_t price) {
        if (price <= 0) return;
        if (!best || price < best->price) best = Purchase{what, int32_t(row), price};
    };
    if (buildCatalogue && builds)
        for (size_t i = 0; i < buildCatalogue->buildItems.size(); ++i) {
            if (i >= builds->buildPrices.size() || i >= builds->buildAmounts.size()) break;
            const size_t points = buildCatalogue->buildItems[i].itemPrefab.objPoints.size();
            // With 3 points, counts 0 to 2 still qualify and 3 does not.
            if (builds->buildAmounts[i] >= 0 && size_t(builds->buildAmounts[i]) < points)
                consider("build", i, builds->buildPrices[i]);
        }
    if (research)
        for (size_t i = 0; i < research->upgradePrices.size(); ++i) {
            // A row without a stored level counts as level 0.
            const int32_t level =
                i < research->upgradeAmounts.size() ? research->upgradeAmounts[i] : 0;
            if (level < kResearchLevels) consider("research", i, research->upgradePrices[i]);
        }
    if (worlds)
        for (size_t i = 0; i < worlds->worldPrices.size(); ++i)
            if (int32_t(i) > worldLevel) consider("world", i, worlds->worldPrices[i]);
    return best;
}

// An absent manager gives null, which drops its catalogue from the search.
std::optional<Purchase> cheapestUsefulPurchase(engine::World&) {
    const Build* build = Build::instance.get();
    const Upgrade* upgrade = Upgrade::instance.get();
    const WorldManager* worlds = WorldManager::instance.get();
    return cheapestUsefulPurchase(
        build ? build->cd_Build : nullptr, build ? build->rd_Build : nullptr,
        upgrade ? upgrade->rd_Upgrade : nullptr, worlds ? worlds->worldData : nullptr,
        worlds ? worlds->ownedWorld() : 0);
}

}  // namespace idle
