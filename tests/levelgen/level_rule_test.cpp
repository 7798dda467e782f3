// Levels past the authored ones, made by the shipped level rule: the same level number makes the
// same level whatever was made before, levels in a row never share a layout, every store of
// every made level is one the island's offered machines can make (and every offered machine is
// paid in a kind the island makes), and a bad rule is named by file, object and field.
#include "levelgen/level_rule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/game_types.h"
#include "app/host/standin_host.h"
#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/platform/headless.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/pref_keys.h"
#include "levels/game_manager.h"
#include "player/tree_health.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;

constexpr int32_t kFirstMade = 10;  // "第 11 关", the first level past the authored ten
constexpr int32_t kLastChecked = 200;
constexpr int32_t kWorlds = 3;

/// The shipped game in this process, headless, its save in a folder of its own.
struct Game : testsupport::ShippedGame {
    explicit Game(const fs::path& contentDir = app::shippedContentDir())
        : ShippedGame("levelgen", nullptr, contentDir) {}
    ~Game() override {
        world.reset();
        levels::GameManager::instance.reset(nullptr);
    }

    const levelgen::LevelRule& rule() const {
        auto* r = dynamic_cast<levelgen::LevelRule*>(content.asset("levels/levels/Generated"));
        EXPECT_NE(r, nullptr) << "the shipped level rule";
        static const levelgen::LevelRule none;
        return r ? *r : none;
    }

    /// The main scene of level `level` (0-based) in world `worldShown` (0-based), set up.
    levels::GameManager& play(int32_t level, int32_t worldShown) {
        world.reset();
        levels::GameManager::instance.reset(nullptr);
        prefs.setInt(frame::keys::LevelNo, level);
        prefs.setInt(frame::keys::worldLevel, worldShown);
        newWorld();
        EXPECT_TRUE(world->loadSceneNow("Main"));
        world->step(1.0f / 60.0f);
        SceneObject* managers = world->find("Managers/GameManager");
        EXPECT_NE(managers, nullptr);
        return *managers->getComponent<levels::GameManager>();
    }
};

/// Everything a level made by the rule is, for comparing two makings.
std::string describe(const levelgen::GeneratedLevel& made) {
    std::string s = made.layout;
    for (const levels::levelData& slot : made.level.levels)
        s += " " + std::to_string(frame::kindIndex(slot.takerType)) + "x" +
             std::to_string(slot.maxCounter) + "/" + std::to_string(slot.purchasablePrice_1) + "," +
             std::to_string(slot.purchasablePrice_2) + (slot.basicMachineBothActive ? "b" : "") +
             (slot.medMachineBothActive ? "m" : "") + (slot.proMachineBothActive ? "p" : "");
    for (const auto& [name, price] : made.level.helperPrices)
        s += " " + name + ":" + std::to_string(price.hire);
    return s;
}

TEST(LevelRule, TheSameLevelNumberMakesTheSameLevelAndLevelsInARowDiffer) {
    Game game;
    const levelgen::LevelRule& rule = game.rule();
    ASSERT_GE(rule.layouts.size(), 2u);
    const size_t authored = 10;
    for (int32_t worldShown = 0; worldShown < kWorlds; ++worldShown) {
        SCOPED_TRACE("world " + std::to_string(worldShown + 1));
        // Made in ascending order, then again in descending order: no making depends on another.
        std::vector<std::string> up;
        for (int32_t n = kFirstMade; n <= kLastChecked; ++n)
            up.push_back(describe(rule.generate(n, worldShown, authored)));
        for (int32_t n = kLastChecked; n >= kFirstMade; --n)
            EXPECT_EQ(describe(rule.generate(n, worldShown, authored)), up[size_t(n - kFirstMade)])
                << "level " << n;
        std::set<std::string> layoutsSeen;
        std::string before;
        for (int32_t n = kFirstMade; n <= kLastChecked; ++n) {
            const levelgen::GeneratedLevel made = rule.generate(n, worldShown, authored);
            EXPECT_NE(made.layout, before) << "levels " << n - 1 << " and " << n;
            before = made.layout;
            layoutsSeen.insert(made.layout);
            // The stores grow level by level from the table's sizes.
            for (size_t k = 0; k < made.level.levels.size(); ++k) {
                const levels::levelData& slot = made.level.levels[k];
                bool fromTable = false;
                for (const levelgen::StoreKind& s : rule.stores)
                    fromTable = fromTable ||
                                (s.slot == int32_t(k) && s.kind == slot.takerType &&
                                 slot.maxCounter == levels::storeSizeForLevel(s.size, n, authored));
                EXPECT_TRUE(fromTable) << "level " << n << " slot " << k;
            }
        }
        // Every layout the world offers comes round.
        EXPECT_EQ(layoutsSeen.size(), rule.layoutsFor(worldShown).size());
    }
    // The second and third worlds offer layouts of their own.
    EXPECT_NE(&rule.layoutsFor(1), &rule.layouts);
    EXPECT_NE(&rule.layoutsFor(2), &rule.layouts);
    // A level far past the checked ones is made without a walk over the levels before it.
    EXPECT_FALSE(rule.generate(2'000'000'000, 0, authored).layout.empty());
}

TEST(LevelRule, AreaOrdersArePermutationsAwayFromTheAuthoredOrder) {
    for (int32_t count : {0, 1, 2, 3, 5})
        for (int32_t n = kFirstMade; n < kFirstMade + 40; ++n) {
            const std::vector<int32_t> order = levelgen::areaOrderFor(30, n, count);
            ASSERT_EQ(order.size(), size_t(count));
            EXPECT_EQ(std::set<int32_t>(order.begin(), order.end()).size(), size_t(count));
            bool authored = true;
            for (int32_t i = 0; i < count; ++i) authored = authored && order[size_t(i)] == i;
            if (count >= 2) {
                EXPECT_FALSE(authored) << count << " areas, level " << n;
            }
            EXPECT_EQ(order, levelgen::areaOrderFor(30, n, count));
        }
}

/// The kinds the island can make with the machines its level offers, the way the hint planner
/// reaches a kind: trees give raw goods; an offered machine's taker turns what it takes into
/// what its giver gives, and a giver with no taker (the five-count machine) makes its kind by
/// itself.
std::set<int> reachableKinds(engine::World& world, const levels::GameManager& manager,
                             std::vector<const stations::PurchasableItem*>& offered) {
    std::set<int> kinds{0};  // coins: the market buys any goods
    std::vector<player::TreeHealth*> trees;
    for (SceneObject* root : world.roots()) root->getComponentsInChildren(trees, true);
    for (const player::TreeHealth* tree : trees)
        kinds.insert(frame::kindIndex(tree->collectableType));
    std::vector<stations::Taker*> takers;
    std::vector<stations::Giver*> givers;
    for (const auto* tier : {&manager.basicMachineBothActive, &manager.medMachineBothActive,
                             &manager.proMachineBothActive})
        for (const auto& point : *tier) {
            if (!point || !point->activeInHierarchy()) continue;
            offered.push_back(point->getComponent<stations::PurchasableItem>());
            point->getComponentsInChildren(takers, true);
            point->getComponentsInChildren(givers, true);
        }
    for (bool grew = true; grew;) {
        grew = false;
        auto add = [&](int kind) { grew = kinds.insert(kind).second || grew; };
        for (const stations::Taker* t : takers)
            if (t->giver && kinds.count(frame::kindIndex(t->takerType)))
                add(frame::kindIndex(t->giver->collectableType));
        for (const stations::Giver* g : givers) {
            bool fed = false;
            for (const stations::Taker* t : takers) fed = fed || t->giver.get() == g;
            if (!fed) add(frame::kindIndex(g->collectableType));
        }
    }
    return kinds;
}

TEST(LevelRule, EveryMadeLevelCanBeWonWithTheMachinesItOffers) {
    Game game;
    for (int32_t worldShown = 0; worldShown < kWorlds; ++worldShown)
        for (int32_t n = kFirstMade; n <= kLastChecked; ++n) {
            SCOPED_TRACE("world " + std::to_string(worldShown + 1) + ", level " +
                         std::to_string(n));
            levels::GameManager& manager = game.play(n, worldShown);
            ASSERT_NE(manager.currentLevelData, nullptr);
            const levelgen::GeneratedLevel made = game.rule().generate(n, worldShown, 10);
            EXPECT_EQ(manager.currentLayout, made.layout);
            ASSERT_EQ(manager.currentLevelTaker.size(), made.level.levels.size());
            std::vector<const stations::PurchasableItem*> offered;
            const std::set<int> kinds = reachableKinds(*game.world, manager, offered);
            EXPECT_FALSE(offered.empty());
            for (size_t k = 0; k < manager.currentLevelTaker.size(); ++k) {
                const stations::Taker* store = manager.currentLevelTaker[k].get();
                ASSERT_NE(store, nullptr);
                EXPECT_EQ(store->takerType, made.level.levels[k].takerType);
                EXPECT_EQ(store->MaxTakerCount, made.level.levels[k].maxCounter);
                // The slot's first machine is offered at the layout's price.
                const auto* tiers =
                    std::array{&manager.basicMachineBothActive, &manager.medMachineBothActive,
                               &manager.proMachineBothActive}[k];
                ASSERT_FALSE(tiers->empty());
                EXPECT_EQ(tiers->front()->getComponent<stations::PurchasableItem>()->Price,
                          made.level.levels[k].purchasablePrice_1);
                EXPECT_TRUE(kinds.count(frame::kindIndex(store->takerType)))
                    << "store " << k << " takes kind " << frame::kindIndex(store->takerType)
                    << ", which no offered machine makes";
            }
            for (const stations::PurchasableItem* point : offered) {
                ASSERT_NE(point, nullptr);
                EXPECT_TRUE(kinds.count(frame::kindIndex(point->purchasableType)))
                    << point->object()->name() << " is paid in a kind the island cannot make";
            }
        }
}

// A bad rule is refused with the file, the object and the field.
TEST(LevelRule, BadRulesAreNamedByFileObjectAndField) {
    struct Case {
        const char* what;
        nlohmann::json rule;  // fields replaced in the shipped rule
        const char* message;
    };
    const Case cases[] = {
        {"one layout",
         {{"layouts", {"levels/levels/Level7"}}},
         "Generated: LevelRule.layouts: needs two layouts at least"},
        {"an empty store",
         {{"stores", {{{"kind", "Plank"}, {"size", 0}, {"slot", 1}}}}},
         "LevelRule.stores[0].size: a store needs at least one item"},
        {"a kind the slot's machines do not make",
         {{"stores",
           {{{"kind", "Type3"}, {"size", 9}, {"slot", 0}},
            {{"kind", "Plank"}, {"size", 9}, {"slot", 1}},
            {{"kind", "Type3"}, {"size", 9}, {"slot", 2}}}}},
         "GameManager.levelRule: stores[0].kind: no authored level asks this kind of slot 0"},
        {"a slot no store fills",
         {{"stores",
           {{{"kind", "Plank"}, {"size", 9}, {"slot", 1}},
            {{"kind", "Type3"}, {"size", 9}, {"slot", 2}}}}},
         "GameManager.levelRule: layouts[0]: layout Level5 has a slot 0 that no entry of stores"},
        {"a world with one layout",
         {{"worlds", {{{"world", 2}, {"layouts", {"levels/levels/Level6"}}}}}},
         "LevelRule.worlds[0].layouts: needs two layouts at least"},
        {"coins for a store",
         {{"stores", {{{"kind", "Type0"}, {"size", 9}, {"slot", 0}}}}},
         "LevelRule.stores[0].kind: a store takes a carried kind, not coins"},
    };
    const fs::path shipped = app::shippedContentDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path copy = fs::temp_directory_path() /
                              ("driftwood-levelgen-content-" + std::to_string(::getpid()));
        fs::remove_all(copy);
        fs::copy(shipped, copy, fs::copy_options::recursive);
        const fs::path file = copy / "assets/levels/levels.json";
        nlohmann::json levels = nlohmann::json::parse(std::ifstream(file));
        for (const auto& [field, value] : c.rule.items()) levels["Generated"][field] = value;
        std::ofstream(file) << levels.dump(1);
        app::registerAllTypes();
        engine::ContentLibrary library;
        std::vector<std::string> problems;
        EXPECT_FALSE(library.load(copy, problems) && library.validateAll(problems));
        std::string all;
        for (const std::string& p : problems) all += p + "\n";
        EXPECT_NE(all.find(c.message), std::string::npos) << all;
        fs::remove_all(copy);
    }
}

}  // namespace
