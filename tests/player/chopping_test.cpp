// Automatic chopping: the facing rule, the fixed 10-slot check, node health, death and
// regrowth, and the credit of felled trees to the counters.
#include <string>

#include "engine/anim/animator.h"
#include "engine/ui/graphics.h"
#include "idle/arcade_manager.h"
#include "player/animation_motor.h"
#include "player/player_attack.h"
#include "player/resource_effects.h"
#include "player/tree_health.h"
#include "tests/player/player_test_world.h"

namespace {

using namespace playertest;
using player::PlayerAttack;
using player::TreeHealth;

// Checks the chopping loop from the swing to the coin counters in worlds built by code. The
// player's attack looks for shapes on the resource layer at a fixed interval, keeps those in front
// and damages the nodes they belong to; a node that runs out of health hides its mesh and credits
// its yield to the arcade manager. The nodes share the world's variable objects for health, yield
// and regrowth, so a test changes them all by setting one value before they start. Further tests
// cover the shake and grow-in effects and the manager's counters, sale, sprites and labels by
// calling them directly.
constexpr int kResource = 8;

// With the default values a check deals 1 damage to a node of 3 health every 0.5 s, so a node with
// one shape falls at the third check and yields 4 units.
struct ChopWorld : TestWorld {
    SceneObject* player = nullptr;
    PlayerAttack* attack = nullptr;
    frame::FloatVariable* delay = number(0.5f);
    frame::FloatVariable* maxHealth = number(3.0f);
    frame::IntVariable* yield = variable<frame::IntVariable>(4);
    frame::FloatVariable* regrow = number(2.0f);
    idle::ArcadeData data;
    idle::ArcadeManager* manager = nullptr;

    ChopWorld() {
        // Each kind gets a variable of its own starting at 0, so no count carries over from one
        // test to another.
        for (auto& c : data.CurrentResources) c = variable<frame::IntVariable>(0);
        manager = world.createObject("ArcadeManager")->addComponent<idle::ArcadeManager>();
        manager->ArcadeData = &data;
    }

    /// The player at the origin facing +Z; it starts (and checks) in the next frame, after
    /// the nodes made before it have started.
    void spawn() {
        player = world.createObject("Player");
        player->addComponent<player::AnimationMotor>();
        attack = player->addComponent<PlayerAttack>();
        attack->_attackRange = number(1.5f);
        // The mask is built from the layer index, so the attack finds just the shapes that node()
        // or a test puts on that layer.
        attack->_attackMask = LayerMask::layer(kResource);
        attack->_attackDelay = delay;
        attack->_damage = number(1.0f);
    }

    /// A node at `at` (a tree facing the player when in front of it) with `shapes` trunk
    /// colliders on the resource layer; counts the hits it takes.
    TreeHealth* node(Vec3 at, int shapes = 1, int* hits = nullptr) {
        SceneObject* root = world.createObject("Tree");
        root->setPosition(at);
        auto* tree = root->addComponent<TreeHealth>();
        tree->collectableType = frame::ResourceType::Type1;
        tree->maxHealth = maxHealth;
        tree->resourceAmount = yield;
        tree->regenerateTime = regrow;
        // The mesh is a child of its own, so it can be hidden on death without switching off the
        // root and its components.
        tree->_mesh = world.createObject("Mesh", root);
        for (int i = 0; i < shapes; ++i) {
            // The trunk shapes all sit at the node's position and overlap, so one check reaches
            // them together.
            SceneObject* shape = world.createObject("Trunk " + std::to_string(i), root);
            shape->setLayer(kResource);
            shape->addComponent<BoxCollider>()->size = {0.4f, 2, 0.4f};
        }
        if (hits) tree->OnDamage.addListener([hits] { ++*hits; });
        return tree;
    }
};

// One row of the facing table: where the player stands, which way it looks, the target and whether
// the target counts as in front.
struct FacingCase {
    const char* name;
    Vec3 position;
    Vec3 forward;
    Vec3 target;
    bool passes;
};

class Facing : public ::testing::TestWithParam<FacingCase> {};

TEST_P(Facing, ReachesWhatIsInFrontWithinSixtyDegrees) {
    const FacingCase& c = GetParam();
    // A target at the player's own position, or straight above it, leaves no horizontal direction
    // to compare and still counts as in front.
    EXPECT_EQ(PlayerAttack::Facing(c.position, c.forward, c.target), c.passes);
}

// The cosine of the angle decides, with the limit at 0.5: 45 degrees gives 0.71 and passes, 70
// degrees gives 0.34 and fails. In the pitched case the flattened forward is (0, 0, 1) and the
// cosine 0.53 passes; without flattening it would be 0.8 x 0.53 = 0.42 and fail.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Facing,
    ::testing::Values(
        FacingCase{"AheadAtTheOrigin", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, true},
        FacingCase{"AheadFarFromTheOrigin", {10, 0, 10}, {1, 0, 0}, {12, 3, 10}, true},
        FacingCase{"Behind", {10, 0, 10}, {0, 0, 1}, {10, 0, 8}, false},
        FacingCase{"Beside", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, false},
        FacingCase{"FortyFiveDegrees", {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, true},
        FacingCase{"SeventyDegrees", {0, 0, 0}, {0, 0, 1}, {0.94f, 0, 0.34f}, false},
        // A pitched facing is flattened and normalised before the comparison.
        FacingCase{"PitchedFacing", {0, 0, 0}, {0, 0.6f, 0.8f}, {0.848f, 0, 0.53f}, true},
        FacingCase{"AtTheOwnPosition", {5, 0, 5}, {0, 0, 1}, {5, 0, 5}, true},
        FacingCase{"StraightAbove", {5, 0, 5}, {0, 0, 1}, {5, 2, 5}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Chopping, DamagesNodesInFrontOnlyAndFirstCheckIsImmediate) {
    ChopWorld w;
    int ahead = 0, behind = 0;
    w.node({0, 0, 1}, 1, &ahead);
    w.node({0, 0, -1}, 1, &behind);
    w.spawn();
    // One frame of 0.02 s is far shorter than the delay of 0.5 s, so a hit here must come from the
    // check made at the start.
    w.frame(0.02f);
    EXPECT_EQ(ahead, 1);
    EXPECT_EQ(behind, 0);
}

// Anything on the resource layer in front makes the woodcutter swing, node or not.
TEST(Chopping, ShapeWithoutANodeStillFiresTheChopAnimation) {
    // The same rock is tried in front of the player and behind it; the trigger may be set just for
    // the one in front.
    for (const float z : {1.0f, -1.0f}) {
        ChopWorld w;
        SceneObject* rock = w.world.createObject("Rock");
        rock->setPosition({0, 0, z});
        rock->setLayer(kResource);
        rock->addComponent<BoxCollider>();
        w.spawn();
        AnimatorController controller;
        controller.parameters.push_back({"Chop", AnimatorParameterType::Trigger});
        // The single state has no transitions, so nothing uses up the trigger before the test
        // reads it.
        controller.states.push_back({"Idle"});
        controller.prepare();
        w.player->addComponent<Animator>()->controller = &controller;
        // The motor addresses the parameter by name, so this has to match the one added to the
        // controller.
        w.player->getComponent<player::AnimationMotor>()->_triggerParameter._parameterName = "Chop";
        w.frame(0.02f);
        EXPECT_EQ(w.player->getComponent<Animator>()->getTrigger(Animator::StringToHash("Chop")),
                  z > 0)
            << z;
    }
}

TEST(Chopping, DeathAtExactlyZeroHidesTheMeshAndCreditsTheKind) {
    ChopWorld w;
    int deaths = 0;
    TreeHealth* tree = w.node({0, 0, 1});
    w.spawn();
    // Two hits of 1.5 bring 3.0 to exactly 0 without rounding, which shows that death comes at
    // zero and not just below it.
    w.attack->_damage->Value = 1.5f;
    tree->OnDeath.addListener([&] { ++deaths; });
    w.run(0.6f);  // checks at 0 and 0.5 s
    EXPECT_FLOAT_EQ(tree->currentHealth, 0.0f);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(tree->_mesh->activeSelf());
    EXPECT_EQ(w.manager->Counter(1), 4);
}

TEST(Chopping, DeadNodeIgnoresHitsUntilItRespawns) {
    ChopWorld w;
    int hits = 0, deaths = 0;
    TreeHealth* tree = w.node({0, 0, 1}, 1, &hits);
    tree->OnDeath.addListener([&] { ++deaths; });
    w.spawn();
    w.frame(0.02f);
    // The first check left 2 health, so this hit takes it to -3; the excess damage is not cut off
    // at zero.
    tree->GetDamage(5);
    ASSERT_EQ(deaths, 1);
    // The earlier hits are cleared, so the count below covers the dead node alone.
    hits = 0;
    tree->GetDamage(1);
    w.run(1.0f);  // two more checks
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(deaths, 1);
    EXPECT_FLOAT_EQ(tree->currentHealth, -3.0f);
    // The yield is still 4: the hits after death did not credit it a second time.
    EXPECT_EQ(w.manager->Counter(1), 4);

    // Respawning restores the full health of 3 rather than adding to the negative value, and the
    // node takes damage again.
    tree->Respawn();
    EXPECT_FLOAT_EQ(tree->currentHealth, 3.0f);
    EXPECT_TRUE(tree->_mesh->activeSelf());
    tree->GetDamage(1);
    EXPECT_EQ(hits, 1);
    EXPECT_FLOAT_EQ(tree->currentHealth, 2.0f);
}

TEST(Chopping, EachOverlappingShapeOfANodeHitsOnce) {
    ChopWorld w;
    int hits = 0;
    TreeHealth* tree = w.node({0, 0, 1}, 3, &hits);
    w.spawn();
    w.frame(0.02f);
    // Damage is dealt per shape, not per node, so three shapes take all 3 health in a single
    // check.
    EXPECT_EQ(hits, 3);
    EXPECT_FLOAT_EQ(tree->currentHealth, 0.0f);
}

TEST(Chopping, OnlyTenShapesAreLookedAtPerCheck) {
    ChopWorld w;
    int hits = 0;
    // The health is raised before the nodes start, so none of them dies during the check.
    w.maxHealth->Value = 100.0f;
    // The eleven nodes span x from -0.5 to 0.5 at z = 1. The farthest is about 1.12 away and 27
    // degrees off, within range and facing, so only the slot limit can leave one out.
    for (int i = 0; i < 11; ++i) w.node({-0.5f + 0.1f * float(i), 0, 1}, 1, &hits);
    w.spawn();
    w.frame(0.02f);
    EXPECT_EQ(hits, PlayerAttack::kMaxTargets);
}

TEST(Chopping, DelayIsReadOnceAtStart) {
    ChopWorld w;
    int hits = 0;
    w.maxHealth->Value = 100.0f;
    w.node({0, 0, 1}, 1, &hits);
    w.spawn();
    w.frame(0.02f);
    // If the delay were read again, 1.2 s at 0.1 s would bring about a dozen hits instead of
    // three.
    w.delay->Value = 0.1f;
    w.run(1.2f);  // checks at 0, 0.5 and 1.0 s
    EXPECT_EQ(hits, 3);
}

TEST(Regrowth, RegenerateSuccessfulFiresAfterTheRegrowTime) {
    ChopWorld w;
    int regrown = 0;
    TreeHealth* tree = w.node({5, 0, 5});
    tree->RegenerateSuccessful.addListener([&] { ++regrown; });
    w.frame(0.02f);
    // With a regrow time of 2 s, the event must be absent after 1.9 s and present after 2.1 s. No
    // player exists in this world, and the node grows back all the same.
    tree->StartRegeneration();
    w.run(1.9f);
    EXPECT_EQ(regrown, 0);
    w.run(0.2f);
    EXPECT_EQ(regrown, 1);
}

TEST(Regrowth, ATreeWaitsToGrowBackUntilTheIslanderIsClearOfItsTrunk) {
    ChopWorld w;
    w.spawn();
    w.player->setTag("Player");
    int regrown = 0;
    TreeHealth* tree = w.node({0, 0, 0.5f});  // felled, the islander steps onto its stump
    // The player stands 0.5 away from the trunk, inside the clearance of 1.
    tree->regrowClearance = 1.0f;
    tree->RegenerateSuccessful.addListener([&] { ++regrown; });
    w.frame(0.02f);
    tree->StartRegeneration();
    // Five seconds is well past the regrow time of 2 s, so it is the player alone that holds the
    // tree back.
    w.run(5.0f);
    EXPECT_EQ(regrown, 0) << "no trunk grows around the islander";
    w.player->setPosition({1.2f, 0, 0.5f});  // just clear of it
    // The regrow time does not start over once the player has left: 0.6 s is enough, not another 2
    // s.
    w.run(0.6f);
    EXPECT_EQ(regrown, 1);
}

/// A node with a hit shake of 0.3 s, 20 degrees about x and z.
player::OnResourceHit* shakingTree(ChopWorld& w, SceneObject*& tree) {
    tree = w.world.createObject("Tree");
    // The start is turned by 40 degrees so that returning to it differs from being reset to no
    // rotation.
    tree->setEulerAngles({0, 40, 0});
    auto* hit = tree->addComponent<player::OnResourceHit>();
    hit->duration = w.number(0.3f);
    hit->strength = w.variable<frame::Vector3Variable>(Vec3{20, 0, 20});
    hit->vibration = w.variable<frame::IntVariable>(10);
    hit->randomness = w.number(45.0f);
    hit->fadeOut = w.variable<frame::BoolVariable>(true);
    // The effect component starts in this frame, before a test calls StartFX().
    w.frame(0.02f);
    return hit;
}

TEST(Effects, ShakeReturnsToTheOrientationItStartedFrom) {
    ChopWorld w;
    SceneObject* tree = nullptr;
    player::OnResourceHit* hit = shakingTree(w, tree);
    hit->StartFX();
    w.run(0.1f);
    EXPECT_GT(angle(tree->rotation(), Quat::euler(0, 40, 0)), 0.01f);  // shaking
    // By now 0.7 s have passed since the hit, well beyond the shake's 0.3 s.
    w.run(0.6f);
    EXPECT_LT(angle(tree->rotation(), Quat::euler(0, 40, 0)), 0.01f);
}

// The second hit remembers the orientation the first shake had already disturbed, and that is
// where the node settles.
TEST(Effects, SecondHitSettlesOnTheOrientationItFound) {
    ChopWorld w;
    SceneObject* tree = nullptr;
    player::OnResourceHit* hit = shakingTree(w, tree);
    hit->StartFX();
    w.run(0.06f);
    const Quat disturbed = tree->rotation();
    // The shake must have turned the node clearly away from its start, or settling on either
    // orientation would look the same.
    ASSERT_GT(angle(disturbed, Quat::euler(0, 40, 0)), 0.5f);
    hit->StartFX();
    w.run(1.0f);
    EXPECT_LT(angle(tree->rotation(), disturbed), 0.05f);
}

TEST(Effects, GrowInRestartedMidwayKeepsThePartlyGrownScale) {
    ChopWorld w;
    SceneObject* tree = w.world.createObject("Tree");
    // A scale of 2 tells growing back to the node's own size from growing to the default of 1.
    tree->setLocalScale({2, 2, 2});
    auto* grow = tree->addComponent<player::OnRegenerate>();
    grow->tweenTime = w.number(1.0f);
    grow->_easeType = Ease::Linear;
    w.frame(0.02f);
    grow->Tween();
    // Tween() takes the current scale as its goal and drops to zero at once, before any frame
    // runs.
    EXPECT_EQ(tree->localScale(), Vec3::zero());
    w.run(1.1f);
    EXPECT_NEAR(tree->localScale().x, 2.0f, 1e-4f);

    grow->Tween();
    w.run(0.5f);
    // Halfway through a linear second the scale is near 1.0, half of 2; the bounds below only make
    // sure that the tween is under way.
    const float partly = tree->localScale().x;
    ASSERT_GT(partly, 0.2f);
    ASSERT_LT(partly, 1.8f);
    // The restart takes that partial scale as its new goal, so the node ends near 1.0 and does not
    // return to 2.
    grow->Tween();
    w.run(1.1f);
    EXPECT_NEAR(tree->localScale().x, partly, 1e-4f);
}

TEST(Counters, KindsOutsideTheCarriedRangeCountAsCoins) {
    ChopWorld w;
    // The amount comes first and the kind second: kind 9 lies outside the range, so its 2 units
    // land in the coin counter.
    w.manager->IncreaseResource(2, 9);
    w.manager->IncreaseResource(3, 6);
    w.manager->DecreaseResource(5, 6);
    EXPECT_EQ(w.manager->Counter(0), 2);
    // Kind 6 is the last one with a counter of its own, and a counter may fall below zero: 3 - 5 =
    // -2.
    EXPECT_EQ(w.manager->Counter(6), -2);
    w.manager->resetResourceData();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(w.manager->Counter(i), 0) << i;
}

// The rate is the number of units of kind 1 per coin; the remainder of the division is lost. A
// sale that would yield no coin (a rate of 0 or below, or too few units) sells nothing.
TEST(Counters, SaleTurnsKindOneIntoCoins) {
    const struct {
        int rate;
        int units;
        int coins;
        // At a rate of 3, ten units give 10 / 3 = 3 coins and the odd unit is lost, leaving none.
        // A refused sale keeps all ten.
        int left;
    } cases[] = {{3, 10, 3, 0}, {0, 10, 0, 10}, {-3, 10, 0, 10}, {4, 0, 0, 0}};
    for (const auto& c : cases) {
        ChopWorld w;
        w.data.ResourceToCoinMultiply = c.rate;
        // Five coins are there beforehand, to show that a sale adds to the balance and does not
        // replace it.
        w.manager->IncreaseResource(5, 0);
        w.manager->IncreaseResource(c.units, 1);
        w.manager->SellResourceButton();
        EXPECT_EQ(w.manager->Counter(0), 5 + c.coins) << c.rate;
        EXPECT_EQ(w.manager->Counter(1), c.left) << c.rate;
    }
}

TEST(Counters, MarketPanelFollowsTheDoorZone) {
    ChopWorld w;
    SceneObject* panel = w.world.createObject("MarketPanel");
    panel->setActive(false);
    w.manager->MarketPanel = panel;
    w.manager->OpenMarketPanel();
    EXPECT_TRUE(panel->activeSelf());
    w.manager->CloseMarketPanel();
    EXPECT_FALSE(panel->activeSelf());
}

TEST(Counters, SpriteTableAndItsCache) {
    ChopWorld w;
    // Kinds 3 and 4 have entries of their own, yet the lookup gives the coin sprite for them.
    w.manager->ResourceSprites = {"coin", "log", "stone", "s3", "s4", "bare", "plank"};
    const struct {
        int kind;
        // The order of the rows matters: 9 and -1 lie outside the table and return the sprite
        // found last, which is the stone looked up just before them.
        const char* sprite;
    } cases[] = {{0, "coin"}, {1, "log"},   {2, "stone"}, {3, "coin"},  {4, "coin"},
                 {5, "bare"}, {6, "plank"}, {2, "stone"}, {9, "stone"}, {-1, "stone"}};
    for (const auto& c : cases) {
        EXPECT_EQ(w.manager->getResourceSprite(c.kind), c.sprite) << c.kind;
        // The cached sprite must follow each lookup, since the out-of-range kinds answer from it.
        EXPECT_EQ(w.manager->resourceSpriteImg, c.sprite) << c.kind;
    }
}

TEST(Counters, LabelsOnceShownStayAfterAReset) {
    ChopWorld w;
    std::vector<engine::ui::Text*> texts;
    for (int i = 0; i < 7; ++i) {
        SceneObject* label = w.world.createObject("Label " + std::to_string(i));
        // All labels start hidden, so one that is active at the end was switched on by a change of
        // its counter.
        label->setActive(false);
        w.manager->ResourceLabels.push_back(label);
        texts.push_back(w.world.createObject("Text")->addComponent<engine::ui::Text>());
        w.manager->ResourceTexts.push_back(texts.back());
    }
    w.frame(0.02f);
    w.manager->IncreaseResource(3, 2);
    w.manager->DecreaseResource(1, 4);
    EXPECT_EQ(texts[2]->text, "3");
    // The text follows the counter even when it goes negative and its label stays hidden.
    EXPECT_EQ(texts[4]->text, "-1");
    w.manager->resetResourceData();
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(texts[size_t(i)]->text, "0") << i;
        // Kind 2 rose above zero and keeps its label after the reset; kind 4 only fell to -1, so
        // its label was not shown.
        EXPECT_EQ(w.manager->ResourceLabels[size_t(i)]->activeSelf(), i == 2) << i;
    }
}

}  // namespace
