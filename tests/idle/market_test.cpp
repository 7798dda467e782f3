// The market counters and sale, the sprite cache, the label row, and the pooled fly-to effect
// of gains on the simulated clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/content/library.h"
#include "engine/core/trace.h"
#include "engine/engine_types.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "frame/frame_types.h"
#include "frame/variables.h"
#include "idle/arcade_manager.h"
#include "idle/idle_types.h"
#include "idle/on_resource_collect.h"
#include "player/player_types.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Runs the market manager over counters built in code, and the fly-to effect in a small scene
// loaded from written files, stepping the world in fixed 10 ms frames so that times can be
// compared with numbers worked out by hand. The manager is tested alone and with the effect
// attached, where a gain or sale sets icons flying. A timeline helper turns frame-by-frame
// visibility into show and hide times. The last part feeds broken scenes and assets to the content
// check and looks for its messages.
constexpr float kDt = 0.01f;

using TempDir = testsupport::TempDir;

void registerTypes() {
    registerEngineTypes();
    frame::registerTypes();
    idle::registerTypes();
    player::registerTypes();
}

/// Counters of the market built in code: seven counter assets, the manager and its label row.
struct Counters {
    // Each counter has its own allocation, so the pointers stored in data stay valid while this
    // vector grows.
    std::vector<std::unique_ptr<frame::IntVariable>> values;
    idle::ArcadeData data;
    idle::ArcadeManager* manager = nullptr;
    std::vector<SceneObject*> labels;
    std::vector<engine::ui::Text*> texts;

    // Fills the counters and the manager's per-kind lists side by side, so index i means the same
    // kind in each. coinsManager is left unset; a test that wants the effect assigns it
    // afterwards.
    void build(World& world, int32_t rate) {
        for (auto& c : data.CurrentResources) {
            values.push_back(std::make_unique<frame::IntVariable>());
            c = values.back().get();
        }
        data.ResourceToCoinMultiply = rate;
        manager = world.createObject("ArcadeManager")->addComponent<idle::ArcadeManager>();
        manager->ArcadeData = &data;
        for (int i = 0; i < frame::kResourceKindCount; ++i) {
            SceneObject* label = world.createObject("Label" + std::to_string(i));
            // Labels start hidden, which lets a test tell which gains brought one up.
            label->setActive(false);
            labels.push_back(label);
            manager->ResourceLabels.emplace_back(label);
            texts.push_back(world.createObject("Count", label)->addComponent<engine::ui::Text>());
            manager->ResourceTexts.emplace_back(texts.back());
            manager->ResourceSprites.push_back("sprite" + std::to_string(i));
        }
    }
    int32_t& value(int i) { return data.CurrentResources[size_t(i)]->Value; }
};

// --- the sale --------------------------------------------------------------------------------

struct SaleCase {
    // units is the starting count of kind 1, rate how many units make one coin, coins the whole
    // coins expected.
    int32_t units;
    int32_t rate;
    int32_t coins;
};

class Sale : public ::testing::TestWithParam<SaleCase> {};

// A sale with at least one coin in it: the coins are credited and their label comes up (it was
// hidden: the coins were set without a gain), kind 1 is emptied. With too few units for a coin
// nothing changes at all.
TEST_P(Sale, TurnsWholeCoinsOfKindOneAndDropsTheRest) {
    const SaleCase c = GetParam();
    World world;
    Counters market;
    market.build(world, c.rate);
    // Kind 0 starts at 5 to show that coins are added, not set; kind 2 must come out untouched.
    market.value(0) = 5;
    market.value(1) = c.units;
    market.value(2) = 4;
    // Opened after the market is built, so the trace holds just what the sale writes; the events
    // are copied out before it is closed.
    Trace::get().openInMemory();
    market.manager->SellResourceButton();
    const std::vector<nlohmann::json> events = Trace::get().events();
    Trace::get().close();

    // 10 units at rate 3 give 3 coins and leave 0, the tenth unit being dropped; 2 units at rate 3
    // give no coin and stay 2.
    const int32_t left = c.coins > 0 ? 0 : c.units;
    EXPECT_EQ(market.value(0), 5 + c.coins);
    EXPECT_EQ(market.value(1), left);
    EXPECT_EQ(market.value(2), 4);
    EXPECT_EQ(market.labels[0]->activeSelf(), c.coins > 0) << "the coin label";
    ASSERT_EQ(events.size(), 1u);
    if (c.coins > 0) {
        EXPECT_EQ(market.texts[0]->text, std::to_string(5 + c.coins));
        EXPECT_EQ(market.texts[1]->text, "0");
        EXPECT_EQ(events[0]["ev"], "sale");
        EXPECT_EQ(events[0]["coins"], c.coins);
    } else {
        EXPECT_EQ(events[0]["ev"], "sale_refused");
        EXPECT_EQ(events[0]["logs"], c.units);
    }
}

// Units are divided by the rate. The table covers a remainder, an exact multiple, too few units,
// none, one unit per coin, and rates of 0 and below, which are refused like a sale with too few
// units.
INSTANTIATE_TEST_SUITE_P(Market, Sale,
                         ::testing::Values(SaleCase{10, 3, 3}, SaleCase{9, 3, 3}, SaleCase{2, 3, 0},
                                           SaleCase{0, 3, 0}, SaleCase{7, 1, 7}, SaleCase{10, 0, 0},
                                           SaleCase{10, -3, 0}));

// --- sprites and the label row -----------------------------------------------------------------

TEST(Market, ResourceSpritesFollowTheKindTableAndUnknownKindsKeepTheLastOne) {
    World world;
    Counters market;
    market.build(world, 1);
    idle::ArcadeManager& m = *market.manager;
    struct Case {
        int32_t kind;
        const char* sprite;
    };
    // The order matters, since an unknown kind keeps the sprite of the case before it: -1 and 7
    // follow kind 2 and still give sprite2. Kinds 3 and 4 share the sprite of kind 0, and 9 that
    // of kind 6.
    const Case cases[] = {{0, "sprite0"}, {1, "sprite1"},  {2, "sprite2"}, {3, "sprite0"},
                          {4, "sprite0"}, {5, "sprite5"},  {6, "sprite6"}, {9, "sprite6"},
                          {2, "sprite2"}, {-1, "sprite2"}, {7, "sprite2"}, {5, "sprite5"}};
    for (const Case& c : cases) {
        EXPECT_EQ(m.getResourceSprite(c.kind), c.sprite) << "kind " << c.kind;
        EXPECT_EQ(m.resourceSpriteImg, c.sprite) << "kind " << c.kind;
    }
}

TEST(Market, GainsShowTheirLabelForGoodAndUnknownKindsCountAsCoins) {
    World world;
    Counters market;
    market.build(world, 1);
    idle::ArcadeManager& m = *market.manager;

    // The amount comes first, then the kind. Kind 9 has no counter, so the 2 are added to the
    // coins.
    m.IncreaseResource(2, 9);
    EXPECT_EQ(market.value(0), 2);
    m.IncreaseResource(3, 5);
    m.DecreaseResource(1, 5);
    m.DecreaseResource(4, 1);  // a loss may take a counter below 0
    EXPECT_EQ(market.value(5), 2);
    EXPECT_EQ(market.value(1), -4);
    // Kind 1 changed as well, but a loss does not bring up its label.
    for (int i = 0; i < frame::kResourceKindCount; ++i)
        EXPECT_EQ(market.labels[size_t(i)]->activeSelf(), i == 0 || i == 5) << i;

    // A reset rewrites the texts and leaves the labels as they were, shown or hidden.
    m.resetResourceData();
    for (int i = 0; i < frame::kResourceKindCount; ++i) {
        EXPECT_EQ(market.texts[size_t(i)]->text, "0") << i;
        EXPECT_EQ(market.labels[size_t(i)]->activeSelf(), i == 0 || i == 5) << i;
    }
}

// --- the fly-to effect ------------------------------------------------------------------------

/// A scene with the effect over a pool of `pool` icons: six kind labels T1..T6 and a coin
/// counter at known places, icons starting at the effect's first pooled icon.
struct FlyWorld {
    // The world is declared after the folder, library and services so that it is destroyed before
    // them, while what it was given still exists.
    TempDir dir;
    ContentLibrary content;
    Services services;
    World world;
    idle::OnResourceCollect* effect = nullptr;
    SceneObject* parent = nullptr;

    explicit FlyWorld(int pool) {
        registerTypes();
        dir.write("scenes.json", R"({"scenes": ["Fly"]})");
        dir.write(
            "templates/FlyIcon.json",
            R"({"name": "FlyIcon", "position": [1, 2, 3], "components": [{"type": "Image"}]})");
        std::string targets;
        std::string list;
        // Target k stands at x = 10k, so T2 is at 20 and T6 at 60, and the landing place tells the
        // kind. T0 is written in the scene text and is not listed as a target; coming first, it
        // lets each target added here begin with a comma.
        for (int k = 1; k <= 6; ++k) {
            targets += R"(, {"name": "T)" + std::to_string(k) + R"(", "position": [)" +
                       std::to_string(10 * k) + ", 0, 0]}";
            list += std::string(k == 1 ? "" : ", ") + "\"Targets/T" + std::to_string(k) + "\"";
        }
        // maxAmount sets the pool size. With a delay of 0.1 s and a duration of 0.5 s, icon n
        // (counted from 1) is due to launch at 0.1n and to land at 0.1n + 0.5.
        dir.write("scenes/Fly.json", R"({"objects": [
          {"name": "Effect", "components": [{"type": "OnResourceCollect",
            "duration": 0.5, "delay": 0.1, "maxAmount": )" +
                                         std::to_string(pool) + R"(,
            "ResourceParent": "Icons", "resourcePrefab": "FlyIcon",
            "resourceTargetPositions": [)" +
                                         list +
                                         R"(],
            "coinTargetPosition": "Coins", "coinSprite": "icon_coin"}]},
          {"name": "Icons"},
          {"name": "Coins", "position": [0, 0, -50]},
          {"name": "Targets", "children": [{"name": "T0"})" +
                                         targets + R"(]}
        ]})");
        std::vector<std::string> problems;
        EXPECT_TRUE(content.load(dir.path, problems) && content.validateAll(problems))
            << (problems.empty() ? "" : problems.front());
        world.setServices(&services);
        world.addSystem<TweenSystem>(world);
        content.attachTo(world);
        EXPECT_TRUE(world.loadSceneNow("Fly"));
        world.step(kDt);  // the effect starts and makes its pool
        effect = world.find("Effect")->getComponent<idle::OnResourceCollect>();
        parent = world.find("Icons");
    }
    // This body runs before the members are destroyed, so the global pointer is cleared while the
    // library still exists.
    ~FlyWorld() { ContentLibrary::setCurrent(nullptr); }

    double now() { return world.time().time; }
};

/// When each icon was shown and hidden, and when the group was hidden, seen frame by frame.
struct Timeline {
    std::vector<std::vector<double>> shown, hidden;
    std::vector<double> groupHidden;

    void run(FlyWorld& w, double seconds) {
        const size_t n = w.effect->resourceList.size();
        shown.resize(n);
        hidden.resize(n);
        // The icons are taken as hidden at the start and the group as it is now, because OnCollect
        // shows the group at once but launches the first icon only after a delay.
        std::vector<bool> was(n, false);
        bool group = w.parent->activeSelf();
        const double end = w.now() + seconds;
        while (w.now() < end) {
            // A change is stamped with the time at the end of the frame it is seen in, up to one
            // 10 ms frame late; the tolerances in the tests allow for this.
            w.world.step(kDt);
            for (size_t i = 0; i < n; ++i) {
                const bool on = w.effect->resourceList[i]->activeSelf();
                if (on && !was[i]) shown[i].push_back(w.now());
                if (!on && was[i]) hidden[i].push_back(w.now());
                was[i] = on;
            }
            if (group && !w.parent->activeSelf()) groupHidden.push_back(w.now());
            group = w.parent->activeSelf();
        }
    }
};

TEST(FlyTo, IconsLaunchOnePerDelayLandAfterTheDurationAndTheGroupHidesAfterTheLast) {
    FlyWorld w(5);
    ASSERT_EQ(w.effect->resourceList.size(), 5u);
    EXPECT_FALSE(w.parent->activeSelf());
    EXPECT_EQ(w.effect->startPosition, (Vec3{1, 2, 3}));

    const double t0 = w.now();
    w.effect->OnCollect(3, 0, "");
    EXPECT_TRUE(w.parent->activeSelf());
    // All five pooled icons get the sprite, though just three will fly.
    for (auto& icon : w.effect->resourceList)
        EXPECT_EQ(icon->getComponent<engine::ui::Image>()->sprite, "icon_coin");
    Timeline line;
    line.run(w, 2.0);

    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(line.shown[i].size(), 1u) << i;
        ASSERT_EQ(line.hidden[i].size(), 1u) << i;
        // Launches are due at 0.1, 0.2 and 0.3 s and landings at 0.6, 0.7 and 0.8 s after the
        // call; the last landing also hides the group.
        EXPECT_NEAR(line.shown[i][0] - t0, 0.1 * double(i + 1), 0.015) << i;
        EXPECT_NEAR(line.hidden[i][0] - line.shown[i][0], 0.5, 0.025) << i;
    }
    for (size_t i = 3; i < 5; ++i) EXPECT_TRUE(line.shown[i].empty()) << i;
    ASSERT_EQ(line.groupHidden.size(), 1u);
    EXPECT_NEAR(line.groupHidden[0] - t0, 0.8, 0.015);
    for (auto& icon : w.effect->resourceList) EXPECT_EQ(icon->position(), w.effect->startPosition);
}

TEST(FlyTo, IconsFlyToTheCounterOfTheirKind) {
    struct Case {
        int32_t which;
        Vec3 target;
        const char* sprite;
    };
    const Case cases[] = {{0, {0, 0, -50}, "icon_coin"},
                          {2, {20, 0, 0}, "icon_stone"},
                          {6, {60, 0, 0}, "icon_plank"}};
    for (const Case& c : cases) {
        // A new world per case, so the clock starts near 0, which the wait below relies on.
        FlyWorld w(2);
        // The time test in the wait keeps the loop going until the first icon has launched; at the
        // start that icon is still hidden and the loop would end at once.
        w.effect->OnCollect(2, c.which, c.sprite);
        // The first icon landed (0.1 s wait + 0.5 s flight) and hid; the group stays shown
        // until the second one lands.
        while (w.effect->resourceList[0]->activeSelf() || w.now() < 0.2) w.world.step(kDt);
        ASSERT_TRUE(w.parent->activeSelf()) << c.which;
        // Read while the second icon is still in flight, because once the effect is over the icons
        // are back at the start position.
        const Vec3 p = w.effect->resourceList[0]->position();
        EXPECT_NEAR(p.x, c.target.x, 1e-3f) << c.which;
        EXPECT_NEAR(p.z, c.target.z, 1e-3f) << c.which;
        EXPECT_EQ(w.effect->resourceList[1]->getComponent<engine::ui::Image>()->sprite, c.sprite);
    }
}

TEST(FlyTo, AnEffectLaunchesAtMostThePoolAndAnEmptyPoolPlaysNothing) {
    {
        FlyWorld w(4);
        const double t0 = w.now();
        w.effect->OnCollect(25, 0, "");
        Timeline line;
        // Were all 25 launched, the last would land at 25 * 0.1 + 0.5 = 3.0 s, so 4 s is long
        // enough to catch an icon flying twice. Four icons end it at 0.9 s.
        line.run(w, 4.0);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(line.shown[i].size(), 1u) << i;
        ASSERT_EQ(line.groupHidden.size(), 1u);
        EXPECT_NEAR(line.groupHidden[0] - t0, 4 * 0.1 + 0.5, 0.015);
    }
    {
        // With no icon there is no landing to hide the group again, so the group must not be shown
        // in the first place.
        FlyWorld w(0);
        EXPECT_TRUE(w.effect->resourceList.empty());
        w.effect->OnCollect(3, 1, "icon_wood");
        w.effect->OnCollect(2, 0, "");
        EXPECT_FALSE(w.parent->activeSelf());
        for (int i = 0; i < 100; ++i) w.world.step(kDt);
        EXPECT_FALSE(w.parent->activeSelf());
        EXPECT_TRUE(w.parent->children().empty());
    }
}

TEST(FlyTo, GainsAndSalesOfTheMarketPlayTheEffect) {
    FlyWorld w(8);
    Counters market;
    market.build(w.world, 3);
    market.manager->coinsManager = w.effect;
    // 10 units at rate 3 make three coins, landed after 3 * 0.1 + 0.5 = 0.8 s, so the 1.5 s run is
    // over well after the effect and before the next gain.
    market.value(1) = 10;
    market.manager->SellResourceButton();  // three coins fly to the coin counter
    Timeline line;
    line.run(w, 1.5);
    size_t flown = 0;
    for (auto& s : line.shown) flown += s.size();
    EXPECT_EQ(flown, 3u);
    EXPECT_EQ(w.effect->targetPosition.get(), w.world.find("Coins"));

    // Target and sprite are set within the call, so no frame is stepped before they are checked.
    // The sprite is the one the manager holds for kind 5.
    market.manager->IncreaseResource(2, 5);
    EXPECT_EQ(w.effect->targetPosition.get(), w.world.find("Targets/T5"));
    EXPECT_EQ(w.effect->resourceList[0]->getComponent<engine::ui::Image>()->sprite, "sprite5");
}

// --- content checks -----------------------------------------------------------------------------

std::vector<std::string> loadProblems(const std::string& scene, const std::string& assets) {
    registerTypes();
    TempDir dir;
    dir.write("scenes.json", R"({"scenes": ["Market"]})");
    dir.write("scenes/Market.json", scene);
    dir.write("templates/FlyIcon.json",
              R"({"name": "FlyIcon", "components": [{"type": "Image"}]})");
    dir.write("assets/market/counters.json", assets);
    ContentLibrary content;
    std::vector<std::string> problems;
    // A failed load skips validation, so an asset error hides the scene's problems until it is put
    // right.
    if (content.load(dir.path, problems)) content.validateAll(problems);
    return problems;
}

bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (auto& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

TEST(MarketContent, PerKindTablesTheSaleRateAndTheEffectAreChecked) {
    std::string counters;
    std::string list;
    for (int i = 0; i < 7; ++i) {
        // Each entry ends in a comma because the data asset follows the seven counters in the same
        // object.
        counters += "\"c" + std::to_string(i) + "\": {\"type\": \"IntVariable\"}, ";
        list += std::string(i ? ", " : "") + "\"market/counters/c" + std::to_string(i) + "\"";
    }
    const std::string badAssets = "{" + counters +
                                  R"("data": {"type": "ArcadeData", "ResourceToCoinMultiply": 0,
                                     "CurrentResources": [)" +
                                  list + "]}}";
    // Holds several mistakes on purpose: six labels where seven are needed, no images, no
    // MarketPanel, and five targets where six are needed. The seven sprites are right, so their
    // absence from the problems shows that each table is checked by itself.
    const std::string scene = R"({"objects": [
      {"name": "Panel"}, {"name": "Icons"}, {"name": "L"},
      {"name": "Fly", "components": [{"type": "OnResourceCollect", "ResourceParent": "Icons",
        "resourcePrefab": "FlyIcon", "resourceTargetPositions": ["L", "L", "L", "L", "L"],
        "coinTargetPosition": "L"}]},
      {"name": "ArcadeManager", "components": [{"type": "ArcadeManager",
        "ArcadeData": "market/counters/data", "coinsManager": "Fly#OnResourceCollect",
        "ResourceLabels": ["L", "L", "L", "L", "L", "L"],
        "ResourceSprites": ["a", "b", "c", "d", "e", "f", "g"]}]}
    ]})";
    std::vector<std::string> problems = loadProblems(scene, badAssets);
    EXPECT_TRUE(mentions(problems,
                         "assets/market/counters.json: data: "
                         "ArcadeData.ResourceToCoinMultiply: the sale rate must be "
                         "positive"));
    // The asset failed, so the library is empty: fix it and look at the scene.
    std::string goodAssets = badAssets;
    // The search text must match the JSON above exactly, or replace throws on the position not
    // found.
    goodAssets.replace(goodAssets.find("\"ResourceToCoinMultiply\": 0"),
                       std::string("\"ResourceToCoinMultiply\": 0").size(),
                       "\"ResourceToCoinMultiply\": 3");
    problems = loadProblems(scene, goodAssets);
    EXPECT_TRUE(mentions(problems,
                         "scenes/Market.json: ArcadeManager: "
                         "ArcadeManager.ResourceLabels: needs 7 entries"));
    EXPECT_TRUE(mentions(problems, "ArcadeManager.ResourceImages: needs 7 entries"));
    EXPECT_TRUE(mentions(problems, "ArcadeManager.MarketPanel: required"));
    EXPECT_FALSE(mentions(problems, "ArcadeManager.ResourceSprites"));
    EXPECT_TRUE(mentions(problems,
                         "scenes/Market.json: Fly: "
                         "OnResourceCollect.resourceTargetPositions: needs 6 entries"));

    const std::string noEffect = R"({"objects": [{"name": "ArcadeManager", "components": [
      {"type": "ArcadeManager", "ArcadeData": "market/counters/data"}]}]})";
    problems = loadProblems(noEffect, goodAssets);
    EXPECT_TRUE(mentions(problems, "ArcadeManager.coinsManager: required"));
}

}  // namespace
