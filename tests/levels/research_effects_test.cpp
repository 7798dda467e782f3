// Research does what each row says: the shipped island launched with one row's levels in the
// save, against one without, measured where the effect shows in play (the back's capacity, the
// chopping pace, the walking speed, the hand-over pace, the income, the hired helpers' speed and
// load, the welcome-back offer's cap), for every row of the shipped research catalogue.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ambient_test_world.h"
#include "effects/effects.h"
#include "engine/audio/audio_system.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "frame/pref_keys.h"
#include "game/game_types.h"
#include "helpers/helper.h"
#include "idle/idle_manager.h"
#include "idle/offline_earnings.h"
#include "idle/upgrade.h"
#include "player/player_attack.h"
#include "player/player_motor.h"
#include "stack/player_collectable.h"

namespace ambienttest {
namespace {

constexpr double kNow = 1800000000.0;
/// Long enough away that every cap is reached.
constexpr double kAwaySeconds = 100.0 * 3600.0;

struct FixedClock : WallClock {
    double nowUtc() const override { return kNow; }
};

/// What the effects change, as the island shows it.
struct Measured {
    double capacity = 0, chopSeconds = 0, walkSpeed = 0, stepSeconds = 0, income = 0,
           helperSpeed = 0, helperCapacity = 0, welcomeBack = 0, capHours = 0;
};

/// One launch of the shipped island over a save with the given research levels.
Measured launch(const std::vector<int32_t>& levels) {
    game::registerTypes();
    AmbientWorld w;
    PreferenceStore prefs;
    RecordingVibration vibration;
    RecordingLinks links;
    NullNativeBridge bridge;
    HeadlessAds ads;
    FixedClock clock;
    prefs.open(w.dir / "save.json");
    prefs.setInt(frame::keys::HasPlayed, 1);
    prefs.setDouble(frame::keys::lastSeenUtc, kNow - kAwaySeconds);
    for (size_t i = 0; i < levels.size(); ++i)
        prefs.setInt(frame::keys::indexed(frame::keys::researchStatus, int32_t(i)), levels[i]);
    w.services.prefs = &prefs;
    w.services.vibration = &vibration;
    w.services.links = &links;
    w.services.nativeBridge = &bridge;
    w.services.ads = &ads;
    w.services.clock = &clock;
    w.world.addSystem<AudioSystem>(w.world);
    w.world.addSystem<RenderSystem>(w.world);
    Random::seed(3);
    idle::OfflineReport::get() = {};
    std::vector<std::string> problems;
    EXPECT_TRUE(w.library.load(std::string(DRIFTWOOD_SOURCE_DIR) + "/content", problems));
    w.library.attachTo(w.world);
    EXPECT_TRUE(w.world.loadSceneNow("Main"));
    w.run(4.0f);  // past the loader, which makes the welcome-back offer

    Measured m;
    World& world = w.world;
    SceneObject* player = world.findWithTag("Player");
    EXPECT_NE(player, nullptr);
    if (!player) return m;
    auto* stack = player->getComponentInChildren<stack::PlayerCollectable>(true);
    auto* attack = player->getComponentInChildren<player::PlayerAttack>(true);
    auto* motor = player->getComponentInChildren<player::PlayerMotor>(true);
    EXPECT_TRUE(stack && attack && motor);
    if (!stack || !attack || !motor) return m;
    m.capacity = stack->MaxCollectableCount->Value;
    m.chopSeconds = attack->CheckSeconds();
    m.stepSeconds = stack->StepSeconds();
    motor->MoveForward(1.0f, 0.0f);
    m.walkSpeed = motor->rb->velocity().length();
    m.income = idle::IdleManager::Instance()->IncomePerSecond();
    std::vector<helpers::Helper*> found;
    for (SceneObject* root : world.roots()) root->getComponentsInChildren(found, true);
    EXPECT_FALSE(found.empty());
    if (!found.empty()) {
        m.helperSpeed = found.front()->currentSpeed();
        m.helperCapacity = found.front()->currentCapacity();
    }
    m.welcomeBack = idle::OfflineReport::get().amount;
    std::vector<idle::OfflineEarnings*> offline;
    for (SceneObject* root : world.roots()) root->getComponentsInChildren(offline, true);
    if (!offline.empty()) m.capHours = offline.front()->maximumHours;
    return m;
}

TEST(ResearchEffects, EveryShippedRowChangesWhatItSaysByItsAmountPerLevel) {
    constexpr int32_t kLevel = 4;
    const Measured base = launch({});
    ASSERT_GT(base.capacity, 0);
    ASSERT_GT(base.welcomeBack, 0) << "no welcome-back offer was made";
    ASSERT_GT(base.capHours, 0);

    engine::ContentLibrary library;
    std::vector<std::string> problems;
    ASSERT_TRUE(library.load(std::string(DRIFTWOOD_SOURCE_DIR) + "/content", problems));
    const auto* research = library.asset<idle::CD_Upgrade>("idle/research/catalogue");
    ASSERT_NE(research, nullptr);
    std::vector<bool> covered(effects::kEffectCount, false);
    for (size_t row = 0; row < research->UpgradeItemsCommon.size(); ++row) {
        const idle::UpgradeModel& model = research->UpgradeItemsCommon[row];
        SCOPED_TRACE(testing::Message() << "row " << row << " (" << model.ItemTitle << ", "
                                        << effects::kEffectNames[size_t(model.Effect)] << ")");
        covered[size_t(model.Effect)] = true;
        std::vector<int32_t> levels(row + 1, 0);
        levels[row] = kLevel;
        const Measured m = launch(levels);
        const double amount = kLevel * model.EffectPerLevel;
        const double share = 1.0 + amount;
        using E = effects::Effect;
        // The row's own effect, and nothing else changed.
        struct Check {
            E effect;
            double measured, unchanged, expected;
        } checks[] = {
            {E::CarryCapacity, m.capacity, base.capacity, base.capacity + amount},
            {E::ChopSpeed, m.chopSeconds, base.chopSeconds, base.chopSeconds / share},
            {E::WalkSpeed, m.walkSpeed, base.walkSpeed, base.walkSpeed * share},
            {E::HandOverPace, m.stepSeconds, base.stepSeconds, base.stepSeconds / share},
            {E::Income, m.income, base.income, base.income + amount},
            {E::HelperSpeed, m.helperSpeed, base.helperSpeed, base.helperSpeed * share},
            {E::HelperCapacity, m.helperCapacity, base.helperCapacity,
             base.helperCapacity + amount},
        };
        for (const Check& c : checks) {
            const double want = c.effect == model.Effect ? c.expected : c.unchanged;
            EXPECT_NEAR(c.measured, want, 1e-3 * std::max(1.0, std::fabs(want)))
                << effects::kEffectNames[size_t(c.effect)];
        }
        // The offer pays the capped time at the income: the cap grows by the hours, and the
        // income row raises the rate.
        const double hours = base.capHours + (model.Effect == E::WelcomeBackCap ? amount : 0.0);
        EXPECT_NEAR(m.welcomeBack / base.welcomeBack,
                    hours / base.capHours * (m.income / base.income), 1e-6);
    }
    for (size_t e = 0; e < covered.size(); ++e)
        EXPECT_TRUE(covered[e]) << "no shipped row gives " << effects::kEffectNames[e];
}

}  // namespace
}  // namespace ambienttest
