// What is on the player's back is what the counters say: every change of a carried counter —
// chopping, a sale, a hand-over, a payment, a throw-away, a capacity change, a scene load — is
// matched by items arriving on or leaving the back, checked at the end of every frame. Also the
// short sign over the player: "full" on a refused pick-up, "nothing to sell" at the market.
#include "ads/sdk.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/graphics.h"
#include "player/tree_health.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "stations/trigger_zones.h"
#include "tests/stack/stack_test_world.h"
#include "ui/tutorial_line_manager.h"

namespace {

using namespace stacktest;

struct CarriedWorld : StackWorld {
    SceneObject* sellPoint = world.createObject("MarketCounter");
    SceneObject* trashMouth = world.createObject("TrashMouth");
    SceneObject* takerObject = world.createObject("Debarker");
    stations::Taker* taker = takerObject->addComponent<stations::Taker>();
    SceneObject* takerParent = world.createObject("Slots", takerObject);

    CarriedWorld() : StackWorld(10) {
        taker->MaxTakerCount = 20;
        sellPoint->setPosition({-8, 1, 2});
        trashMouth->setPosition({6, 0, -6});
        market->SellPoint = sellPoint;
        data.ResourceToCoinMultiply = 3;
        frame();
    }

    /// A tree of `logs` logs at `at`, felled by one hit.
    player::TreeHealth* fell(Vec3 at, int32_t logs) {
        SceneObject* tree = world.createObject("Tree");
        tree->setPosition(at);
        auto* health = tree->addComponent<player::TreeHealth>();
        health->maxHealth = variable<frame::FloatVariable>(1.0f);
        health->resourceAmount = variable<frame::IntVariable>(logs);
        health->Init();
        health->GetDamage(1.0f);
        return health;
    }

    /// The first carried kind whose items on the back differ from its counter (0: none).
    int32_t mismatch() const {
        for (int32_t k = 1; k < frame::kResourceKindCount; ++k) {
            const auto kind = static_cast<ResourceType>(k);
            if (stack->CarriedCount(kind) != counter(kind)) return k;
        }
        return 0;
    }
    /// Runs `seconds`, asserting at the end of every frame that the back matches the counters.
    void runChecked(float seconds, const char* step) {
        const int n = int(seconds / kDt + 0.5f);
        for (int i = 0; i < n; ++i) {
            frame();
            const int32_t k = mismatch();
            ASSERT_EQ(k, 0) << step << ": kind " << k << " has "
                            << stack->CarriedCount(static_cast<ResourceType>(k))
                            << " items on the back and a counter of "
                            << counter(static_cast<ResourceType>(k))
                            << " at t=" << world.time().time;
        }
    }
};

TEST(CarriedEqualsCounters, EveryFrameThroughChoppingSaleHandOverPaymentTrashAndCapacity) {
    CarriedWorld w;
    TraceScope trace;

    // Chopping: the tree's four logs are credited and fly from the tree onto the back.
    const Vec3 treeAt{5, 0, 9};
    w.fell(treeAt, 4);
    EXPECT_EQ(w.counter(ResourceType::Type1), 4);
    ASSERT_EQ(w.list(ResourceType::Type1).size(), 4u);
    for (auto& log : w.list(ResourceType::Type1)) {
        EXPECT_EQ(log->parent(), w.stackParent);
        EXPECT_NEAR((log->position() - (treeAt + Vec3{0, 1, 0})).length(), 0, 1e-3f);
    }
    w.runChecked(0.3f, "chopping");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_NEAR((w.list(ResourceType::Type1)[3]->localPosition() - PlayerCollectable::StackSlot(3))
                    .length(),
                0, 1e-4f)
        << "landed in its slot";
    EXPECT_EQ(w.stack->TotalCollectedCount, 4);

    // A capacity change touches neither.
    w.stack->OnVideoResult(Pelko::AdState::SUCC);
    EXPECT_EQ(w.capacity->Value, 11);
    w.runChecked(0.05f, "capacity");

    // Hand-over of two logs, payment of one.
    w.stack->Give(w.taker, {10, 0, 0}, 2, ResourceType::Type1, w.takerParent, {1, 1, 1});
    w.runChecked(0.3f, "hand-over");
    SceneObject* pointObject = w.world.createObject("Point");
    auto* point = pointObject->addComponent<stations::PurchasableItem>();
    point->Price = 1;
    w.runChecked(0.05f, "point starts");
    w.stack->Purchase(ResourceType::Type1, {0, 0, 8}, point->runtimePrice, point);
    w.runChecked(0.4f, "payment");
    EXPECT_TRUE(point->isPurchased);
    EXPECT_EQ(w.counter(ResourceType::Type1), 1);

    // Sale: seven logs make two coins; all seven fly off the back to the market's counter.
    w.carry(ResourceType::Type1, 6);
    w.carry(ResourceType::Plank, 2);
    const std::vector<Ref<SceneObject>> sold = w.list(ResourceType::Type1);
    w.market->SellResourceButton();
    EXPECT_EQ(w.counter(ResourceType::Type0), 2);
    EXPECT_TRUE(w.list(ResourceType::Type1).empty());
    for (const auto& log : sold) EXPECT_EQ(log->parent(), nullptr) << "off the back at once";
    w.frame();
    const Vec3 sellAt = w.sellPoint->position();
    const float before = (sold[0]->position() - sellAt).length();
    w.runChecked(0.1f, "sale");
    ASSERT_TRUE(sold[0]);
    EXPECT_LT((sold[0]->position() - sellAt).length(), before) << "flying to the sell point";
    w.runChecked(0.2f, "sale lands");
    for (const auto& log : sold) EXPECT_FALSE(log) << "gone when landed";
    EXPECT_EQ(w.stack->TotalCollectedCount, 2) << "the planks";
    ASSERT_EQ(trace.named("sale").size(), 1u);
    EXPECT_EQ(trace.named("sale")[0]["coins"], 2);

    // Throw-away: each item leaves with its counter; a log picked up meanwhile stays, counted.
    w.carry(ResourceType::Type1, 3);
    w.stack->trashAllCollect(w.trashMouth);
    w.runChecked(0.1f, "throw-away");
    w.stack->Collect({0, 0, 0}, ResourceType::Type1);
    w.runChecked(0.5f, "throw-away ends");
    EXPECT_FALSE(w.stack->isTrashing);
    EXPECT_EQ(w.counter(ResourceType::Type0), 0) << "coins cleared as before";
    EXPECT_EQ(w.counter(ResourceType::Plank), 0);
    EXPECT_EQ(w.counter(ResourceType::Type1), 1);
    EXPECT_EQ(w.stack->TotalCollectedCount, 1);
}

// A scene load (next level, world purchase) builds a new player with an empty back; the counters
// live on, so the new stack rebuilds its items from them, in their slots from the first frame.
TEST(CarriedEqualsCounters, ANewSceneRebuildsTheItemsFromTheCounters) {
    CarriedWorld w;
    w.carry(ResourceType::Type1, 3);
    w.carry(ResourceType::Plank, 2);
    w.data.CurrentResources[0]->Value = 7;  // coins are never carried

    w.world.destroy(w.player);
    w.player = w.world.createObject("Player");
    w.player->setTag("Player");
    w.stackParent = w.world.createObject("StackParent", w.player);
    PlayerCollectable* old = w.stack;
    w.stack = w.player->addComponent<PlayerCollectable>();
    w.stack->CollectedList.resize(frame::kResourceKindCount);
    w.stack->StackParent = w.stackParent;
    w.stack->collectMoveDuration = old->collectMoveDuration;
    w.stack->CollectedItemsOffset = old->CollectedItemsOffset;
    w.stack->MaxCollectableCount = old->MaxCollectableCount;
    w.stack->ResourcePrefabs = old->ResourcePrefabs;
    w.stack->CurrentCollectedCounts = old->CurrentCollectedCounts;
    w.runChecked(0.05f, "scene load");

    EXPECT_EQ(w.stack->TotalCollectedCount, 5);
    EXPECT_EQ(w.stackParent->childCount(), 5u);
    EXPECT_TRUE(w.list(ResourceType::Type0).empty());
    ASSERT_EQ(w.list(ResourceType::Plank).size(), 2u);
    EXPECT_NEAR((w.list(ResourceType::Plank)[1]->localPosition() - PlayerCollectable::StackSlot(4))
                    .length(),
                0, 1e-4f);

    // The market finds the new player: a sale takes the rebuilt logs off its back.
    w.market->SellResourceButton();
    w.runChecked(0.3f, "sale after the load");
    EXPECT_EQ(w.counter(ResourceType::Type0), 8);
    EXPECT_EQ(w.stackParent->childCount(), 2u);
}

// --- the guide after a purchase ------------------------------------------------------------------

// The guide moves on after a purchase paid with goods, whether they were carried items (a
// felled tree's logs) or units only credited to the counter.
TEST(GuideHook, APurchasePaidWithChoppedOrCreditedLogsAdvancesTheGuide) {
    const struct {
        const char* name;
        bool chopped;
    } cases[] = {{"chopped logs", true}, {"counter-credited logs", false}};
    for (const auto& c : cases) {
        CarriedWorld w;
        SceneObject* guideObject = w.world.createObject("Guide");
        auto* guide = guideObject->addComponent<::ui::TutorialLineManager>();
        // The line points at the purchase point first; its step moves it on to the next target.
        SceneObject* pointObject = w.world.createObject("Point");
        guide->tutorialPoint.emplace_back(pointObject);
        for (int i = 0; i < 2; ++i) guide->tutorialPoint.emplace_back(w.world.createObject("T"));
        auto* relay = pointObject->addComponent<stations::ObjectTrigger>();
        relay->targetTag = "Player";
        relay->triggeredObject.reset(w.player);
        auto* point = pointObject->addComponent<stations::PurchasableItem>();
        point->purchasableType = ResourceType::Type1;
        point->Price = 3;
        w.frame();

        if (c.chopped)
            w.fell({4, 0, 4}, 3);
        else
            w.market->IncreaseResource(3, 1);
        point->TriggerEnter();
        w.run(0.5f);
        EXPECT_TRUE(point->isPurchased) << c.name;
        EXPECT_EQ(guide->counter, 1) << c.name;
        EXPECT_EQ(w.counter(ResourceType::Type1), 0) << c.name;
    }
}

// --- the sign over the player --------------------------------------------------------------------

struct SignWorld : CarriedWorld {
    AudioSystem* audio = world.addSystem<AudioSystem>(world);
    SceneObject* sign = world.createObject("Sign", player);
    engine::ui::Text* text = world.createObject("Text", sign)->addComponent<engine::ui::Text>();
    AudioSource* sound = world.createObject("Sound", player)->addComponent<AudioSource>();
    std::unique_ptr<AudioClip> clip = std::make_unique<AudioClip>();

    SignWorld() {
        sign->setActive(false);
        clip->setSamples(std::vector<int16_t>(44100 * 2, 1000), 44100);
        sound->playOnAwake = false;
        sound->clip = clip.get();
        stack->signPanel = sign;
        stack->signText = text;
        stack->signSound = sound;
        stack->signDisplayDuration = 0.9f;
    }
};

TEST(Sign, AFullBackRefusesAPickUpWithTheFullSignAndOneSoftSound) {
    SignWorld w;
    w.capacity->Value = 2;
    w.carry(ResourceType::Type1, 2);
    EXPECT_FALSE(w.sign->activeSelf()) << "accepted pick-ups show nothing";

    w.stack->Collect({0, 0, 0}, ResourceType::Type1);
    EXPECT_TRUE(w.sign->activeSelf());
    EXPECT_EQ(w.text->text, "满了");
    EXPECT_TRUE(w.sound->isPlaying());
    EXPECT_EQ(w.counter(ResourceType::Type1), 2);

    // Refused again while it is up (a giver offering every step): it stays up, the sound is
    // not started over, and it goes 0.9 s after the last refusal.
    w.run(0.5f);
    w.stack->Collect({0, 0, 0}, ResourceType::Type1);
    EXPECT_NEAR(w.sound->time(), 0.5f, 0.03f);
    w.run(0.8f);
    EXPECT_TRUE(w.sign->activeSelf());
    w.run(0.15f);
    EXPECT_FALSE(w.sign->activeSelf());
    EXPECT_EQ(w.mismatch(), 0);
}

// Chopped logs obey the capacity as every pick-up does: a full back leaves the tree standing
// with its logs, a back with some room takes what fits and the tree keeps the rest until there
// is room for them.
TEST(Sign, AFullBackLeavesTheTreeStandingWithItsLogs) {
    SignWorld w;
    w.capacity->Value = 10;
    w.carry(ResourceType::Type1, 8);
    int hits = 0, falls = 0;
    player::TreeHealth* tree = w.fell({4, 0, 4}, 4);  // one hit fells it
    tree->OnDamage.addListener([&] { ++hits; });
    tree->OnDeath.addListener([&] { ++falls; });
    EXPECT_EQ(w.counter(ResourceType::Type1), 10) << "the two logs that fit";
    EXPECT_EQ(w.list(ResourceType::Type1).size(), 10u);
    EXPECT_FALSE(tree->IsDead()) << "it still holds logs";
    EXPECT_EQ(tree->LogsLeft(), 2);
    EXPECT_TRUE(w.sign->activeSelf());
    EXPECT_EQ(w.text->text, "满了");

    // Full: a swing does nothing to it.
    tree->GetDamage(1.0f);
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(w.counter(ResourceType::Type1), 10);
    EXPECT_EQ(tree->LogsLeft(), 2);

    // Room for three: the next swing takes its last two logs and it falls.
    w.stack->SendOff(ResourceType::Type1, 3, {0, 0, 0});
    w.market->DecreaseResource(3, 1);
    tree->GetDamage(1.0f);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(falls, 1);
    EXPECT_TRUE(tree->IsDead());
    EXPECT_EQ(w.counter(ResourceType::Type1), 9);
    w.runChecked(0.3f, "chopping at capacity");
    EXPECT_LE(w.counter(ResourceType::Type1), w.capacity->Value);

    // Grown again, it holds all its logs.
    tree->Respawn();
    EXPECT_EQ(tree->LogsLeft(), 4);
    EXPECT_FALSE(tree->IsDead());
}

// With too few logs for one coin the sale changes nothing: no coin flight, no logs lost, and
// the player is told. A whole sale hides the sign of nothing.
TEST(Sign, ASaleWithNothingToSellSaysSoAndKeepsTheLogs) {
    const struct { int32_t logs; } cases[] = {{0}, {2}};
    for (const auto& c : cases) {
        SignWorld w;
        TraceScope trace;
        w.carry(ResourceType::Type1, c.logs);
        w.market->SellResourceButton();
        EXPECT_TRUE(w.sign->activeSelf()) << c.logs;
        EXPECT_EQ(w.text->text, "没有可卖的") << c.logs;
        EXPECT_EQ(w.counter(ResourceType::Type0), 0) << c.logs;
        EXPECT_EQ(w.counter(ResourceType::Type1), c.logs);
        EXPECT_EQ(int32_t(w.list(ResourceType::Type1).size()), c.logs);
        EXPECT_TRUE(trace.named("sale").empty()) << c.logs;
        EXPECT_EQ(trace.named("sale_refused").size(), 1u) << c.logs;
    }
}

}  // namespace
