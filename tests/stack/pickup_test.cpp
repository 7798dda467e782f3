// Pick-ups onto the carried stack: capacity per kind, the column slots, the flight in, the
// regrouping by kind, and pickups lying on the ground.
#include "engine/physics/physics.h"
#include "stack/collectable_item.h"
#include "tests/stack/stack_test_world.h"

namespace {

using namespace stacktest;

// Pairs an index on the stack with the local position StackSlot must return for it.
struct SlotCase {
    int32_t j;
    Vec3 slot;
};

class Slots : public ::testing::TestWithParam<SlotCase> {};

// The cases pin y = 0.32 * (j % 10) and z = -0.3 * (j / 10). Index 25 is the sixth item of the
// third column, so y is 5 * 0.32 = 1.6 and z is 2 * -0.3 = -0.6.
TEST_P(Slots, ColumnsOfTenGrowUpThenBack) {
    const Vec3 s = PlayerCollectable::StackSlot(GetParam().j);
    EXPECT_NEAR(s.x, GetParam().slot.x, 1e-5f);
    EXPECT_NEAR(s.y, GetParam().slot.y, 1e-5f);
    EXPECT_NEAR(s.z, GetParam().slot.z, 1e-5f);
}

// Indices 9 and 10 sit on either side of the column change: the height drops from 2.88 back to 0
// while z steps to -0.3.
INSTANTIATE_TEST_SUITE_P(Stack, Slots,
                         ::testing::Values(SlotCase{0, {0, 0, 0}}, SlotCase{1, {0, 0.32f, 0}},
                                           SlotCase{9, {0, 2.88f, 0}}, SlotCase{10, {0, 0, -0.3f}},
                                           SlotCase{25, {0, 1.6f, -0.6f}}));

TEST(Pickup, AcceptedItemCountsOnceAndFliesToItsSlotAndStraightens) {
    StackWorld w;
    TraceScope trace;
    int collected = 0;
    w.stack->onCollect.addListener([&] { ++collected; });
    // Turning the stack node makes local and world rotation differ, so an item that merely kept
    // its world rotation would fail the identity check after landing.
    w.stackParent->setEulerAngles({0, 90, 0});
    // All eleven are picked up within one frame, before any flight lands, so each slot has to come
    // from the number already accepted and not from where items have arrived. The eleventh gets
    // index 10, the first of the second column.
    for (int i = 0; i < 11; ++i) w.stack->Collect({1, 0, 2}, ResourceType::Type1);
    ASSERT_EQ(w.stackParent->childCount(), 11u);
    SceneObject* newest = w.stackParent->child(10);
    // No frame has run yet, so the item must still be where it was created, in world space.
    EXPECT_NEAR((newest->position() - Vec3{1, 0, 2}).length(), 0, 1e-4f)
        << "made at the pick-up point";
    EXPECT_EQ(w.stack->stackPos, PlayerCollectable::StackSlot(10));

    // A flight takes 0.2 s, which is 16 steps of 0.0125 s; 0.3 s is 24 steps, so every item has
    // landed.
    w.run(0.3f);
    EXPECT_EQ(collected, 11);
    EXPECT_EQ(w.counter(ResourceType::Type1), 11);
    EXPECT_EQ(w.stack->TotalCollectedCount, 11);
    EXPECT_EQ(w.list(ResourceType::Type1).size(), 11u);
    EXPECT_NEAR((w.stackParent->child(9)->localPosition() - Vec3{0, 2.88f, 0}).length(), 0, 1e-4f);
    EXPECT_NEAR((newest->localPosition() - Vec3{0, 0, -0.3f}).length(), 0, 1e-4f);
    EXPECT_EQ(newest->localRotation(), Quat::identity()) << "straightened on landing";

    const auto events = trace.named("collect");
    ASSERT_EQ(events.size(), 11u);
    EXPECT_EQ(events.back()["kind"], 1);
    EXPECT_EQ(events.back()["counter"], 11);
    EXPECT_EQ(events.back()["total"], 11);
}

TEST(Pickup, CapacityHoldsPerKindAndARefusalChangesNothing) {
    StackWorld w(3);
    TraceScope trace;
    int collected = 0;
    w.stack->onCollect.addListener([&] { ++collected; });
    // Fills the kind exactly to its capacity of 3, so the next pick-up is the first one refused.
    w.carry(ResourceType::Type1, 3);
    w.stack->Collect({0, 0, 0}, ResourceType::Type1);
    EXPECT_EQ(collected, 3);
    EXPECT_EQ(w.counter(ResourceType::Type1), 3);
    EXPECT_EQ(w.stack->TotalCollectedCount, 3);
    EXPECT_EQ(w.stackParent->childCount(), 3u);
    ASSERT_EQ(trace.named("collect_refused").size(), 1u);
    EXPECT_EQ(trace.named("collect_refused")[0]["kind"], 1);

    // The total goes to 4, above the limit of 3, which shows that the limit is compared with the
    // kind's own counter and not with TotalCollectedCount.
    w.stack->Collect({0, 0, 0}, ResourceType::Plank);
    EXPECT_EQ(w.counter(ResourceType::Plank), 1) << "another kind has its own room";
    EXPECT_EQ(w.stack->TotalCollectedCount, 4);

    // Counters credited without items (chopping) fill the kind's room too.
    w.market->IncreaseResource(3, 5);
    // The list is empty but the counter has already reached 3, so this pick-up is refused: room is
    // judged by the counter, not by the number of listed items.
    w.stack->Collect({0, 0, 0}, ResourceType::woodWithoutBark);
    EXPECT_EQ(w.list(ResourceType::woodWithoutBark).size(), 0u);
}

TEST(Pickup, KindsOutsideTheEnumerationUseTheCoinEntry) {
    StackWorld w;
    // 42 names no kind and falls back to index 0, so the counter and the list stay in step on the
    // same entry.
    w.stack->Collect({0, 0, 0}, static_cast<ResourceType>(42));
    EXPECT_EQ(w.counter(ResourceType::Type0), 1);
    EXPECT_EQ(w.list(ResourceType::Type0).size(), 1u);
}

TEST(Layout, RegroupsByKindSkippingCoinsInColumnsOfTen) {
    StackWorld w;
    // Differs from the 0.32 spacing of StackSlot on purpose: pick-ups still land at StackSlot
    // positions, while the relayout below has to use this offset.
    w.stack->CollectedItemsOffset->Value = 0.5f;
    w.carry(ResourceType::Plank, 1);
    w.carry(ResourceType::Type1, 1);
    w.carry(ResourceType::Plank, 1);
    w.carry(ResourceType::Type0, 1);
    SceneObject* coin = w.list(ResourceType::Type0)[0].get();
    const Vec3 coinSlot = coin->localPosition();
    EXPECT_NEAR((coinSlot - PlayerCollectable::StackSlot(3)).length(), 0, 1e-4f);
    // One log and nine of these fill indices 0 to 9, so the two planks get indices 10 and 11 and
    // must open the second column at z = -0.3.
    w.carry(ResourceType::woodWithoutBark, 9);

    // Planks were picked up first but end up last, since the order is now by kind. The coin takes
    // no index, otherwise everything after it would shift by one.
    w.stack->SetPositionsRight();
    auto at = [](SceneObject* o) { return o->localPosition(); };
    EXPECT_NEAR((at(w.list(ResourceType::Type1)[0].get()) - Vec3{0, 0, 0}).length(), 0, 1e-4f);
    EXPECT_NEAR((at(w.list(ResourceType::woodWithoutBark)[0].get()) - Vec3{0, 0.5f, 0}).length(), 0,
                1e-4f);
    EXPECT_NEAR((at(w.list(ResourceType::woodWithoutBark)[8].get()) - Vec3{0, 4.5f, 0}).length(), 0,
                1e-4f);
    EXPECT_NEAR((at(w.list(ResourceType::Plank)[0].get()) - Vec3{0, 0, -0.3f}).length(), 0, 1e-4f);
    EXPECT_NEAR((at(w.list(ResourceType::Plank)[1].get()) - Vec3{0, 0.5f, -0.3f}).length(), 0,
                1e-4f);
    EXPECT_EQ(at(coin), coinSlot) << "the coin entry is left alone";
}

TEST(Layout, ARelayoutMovesOnlyTheItemsWhoseSlotChanged) {
    StackWorld w;
    w.stack->CollectedItemsOffset->Value = 0.32f;
    w.carry(ResourceType::Type1, 12);
    w.carry(ResourceType::Plank, 3);
    // Settles the layout first, so that the versions read below are a baseline from which a
    // repeated relayout can be judged.
    w.stack->SetPositionsRight();
    auto versions = [&](ResourceType kind) {
        std::vector<uint32_t> v;
        for (auto& item : w.list(kind)) v.push_back(item->placementVersion());
        return v;
    };
    // placementVersion reveals a write even when the position written equals the old one, which
    // comparing positions could not show.
    const auto logs = versions(ResourceType::Type1), planks = versions(ResourceType::Plank);
    w.stack->SetPositionsRight();
    EXPECT_EQ(versions(ResourceType::Type1), logs) << "laid out already: nothing moves";
    EXPECT_EQ(versions(ResourceType::Plank), planks);

    // The newest log leaves (as a hand-over step takes it): the logs keep their slots, the
    // planks behind them move up one.
    SceneObject* gone = w.list(ResourceType::Type1).back().get();
    w.list(ResourceType::Type1).pop_back();
    gone->setParent(nullptr, true);
    w.stack->SetPositionsRight();
    // Drops the version of the log that left, so both vectors have eleven entries and can be
    // compared whole.
    auto kept = logs;
    kept.pop_back();
    EXPECT_EQ(versions(ResourceType::Type1), kept);
    const auto moved = versions(ResourceType::Plank);
    // Eleven logs remain, so the planks go from indices 12, 13 and 14 to 11, 12 and 13; each must
    // have been written and must sit in its new slot.
    for (size_t i = 0; i < moved.size(); ++i) {
        EXPECT_NE(moved[i], planks[i]) << "plank " << i;
        EXPECT_NEAR((w.list(ResourceType::Plank)[i]->localPosition() -
                     PlayerCollectable::StackSlot(int32_t(11 + i)))
                        .length(),
                    0, 1e-4f);
    }
}

// Adds one log lying at (5, 0, 5) and a collider on the player. The tests call onTriggerEnter
// themselves, so they depend on no physics step or overlap.
struct GroundWorld : StackWorld {
    SceneObject* pickup = world.createObject("Pickup");
    SceneObject* mesh = world.createObject("Mesh", pickup);
    stack::CollectableItem* item = pickup->addComponent<stack::CollectableItem>();
    SphereCollider* playerCollider = player->addComponent<SphereCollider>();

    explicit GroundWorld(int32_t maxCount = 20) : StackWorld(maxCount) {
        pickup->setPosition({5, 0, 5});
        item->Mesh = mesh;
        item->targetTag = "Player";
        item->collectableType = ResourceType::Type1;
    }
};

TEST(GroundPickup, TakenOnceByTheTaggedObjectEvenWhenRefused) {
    {
        GroundWorld w;
        SceneObject* other = w.world.createObject("Walker");
        auto* otherCollider = other->addComponent<SphereCollider>();
        w.item->onTriggerEnter(*otherCollider);
        EXPECT_FALSE(w.item->isCollected) << "an untagged object passes by";
        // The second call stands for a repeated contact; isCollected must stop it, or the counter
        // would read 2.
        w.item->onTriggerEnter(*w.playerCollider);
        w.item->onTriggerEnter(*w.playerCollider);
        EXPECT_TRUE(w.item->isCollected);
        EXPECT_FALSE(w.mesh->activeSelf());
        EXPECT_EQ(w.counter(ResourceType::Type1), 1) << "taken once";
        ASSERT_EQ(w.stackParent->childCount(), 1u);
        EXPECT_NEAR((w.stackParent->child(0)->position() - Vec3{5, 0, 5}).length(), 0, 1e-4f);
    }
    {
        // With a capacity of 0 even the first pick-up is refused, yet the ground item is used up.
        GroundWorld w(0);
        w.item->onTriggerEnter(*w.playerCollider);
        EXPECT_TRUE(w.item->isCollected) << "consumed although the stack is full";
        EXPECT_FALSE(w.mesh->activeSelf());
        EXPECT_EQ(w.counter(ResourceType::Type1), 0);
        EXPECT_EQ(w.stackParent->childCount(), 0u);
    }
}

}  // namespace
