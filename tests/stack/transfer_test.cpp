// The three paced transfers out of the carried stack: hand-over to a taker, payment at a
// purchase point and throw-away at the trash point, with counters as the truth of what is
// carried.
#include <algorithm>

#include "engine/core/run_report.h"
#include "engine/physics/physics.h"
#include "stack/trash_controller.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "tests/stack/stack_test_world.h"

namespace {

using namespace stacktest;

struct TransferWorld : StackWorld {
    SceneObject* takerObject = world.createObject("Debarker");
    stations::Taker* taker = takerObject->addComponent<stations::Taker>();
    SceneObject* takerParent = world.createObject("Slots", takerObject);
    Vec3 target{10, 0, 0};

    /// A taker with room for everything the tests hand over.
    TransferWorld() { taker->MaxTakerCount = 20; }

    // Starts a hand-over to the default taker; the finished template is passed only with
    // finalOutput.
    void give(int32_t amount, ResourceType kind, bool finalOutput = false) {
        stack->Give(taker, target, amount, kind, takerParent, {0.5f, 0.5f, 0.5f}, finalOutput,
                    finalOutput ? finalTemplate : nullptr);
    }
    /// The carried items of a kind, oldest first.
    std::vector<SceneObject*> items(ResourceType kind) {
        // These are plain pointers for comparing identity and reading items that survive. Tests
        // whose items get destroyed hold a Ref instead, which turns false.
        std::vector<SceneObject*> out;
        for (auto& r : list(kind)) out.push_back(r.get());
        return out;
    }
};

TEST(HandOver, NewestFirstOneEveryTenthOfASecondThenRegrouped) {
    TransferWorld w;
    TraceScope trace;
    w.carry(ResourceType::Type1, 5);
    // A snapshot in pick-up order: index 4 stays the newest log even while the live list shrinks.
    const std::vector<SceneObject*> carried = w.items(ResourceType::Type1);
    const double t0 = w.world.time().time;
    w.give(3, ResourceType::Type1);
    EXPECT_TRUE(w.stack->isGivingStart);
    w.stack->StopGiving();  // the player walks off at once: the hand-over still runs to its end

    // -1 marks an item that has not left, which is how the two remaining logs are recognised at
    // the end.
    std::vector<double> leftAt(5, -1);
    std::vector<int32_t> counters;
    while (w.world.time().time - t0 < 0.6) {
        w.frame();
        // The counter is read on the very frame an item is first seen under the taker, so the item
        // and its count must change together.
        for (size_t i = 0; i < carried.size(); ++i)
            if (leftAt[i] < 0 && carried[i]->parent() == w.takerParent) {
                leftAt[i] = w.world.time().time - t0;
                counters.push_back(w.counter(ResourceType::Type1));
            }
    }
    // The first log leaves after a full wait of 0.1 s, not at once. The tolerance of 0.015 s is
    // slightly more than one 0.0125 s step.
    EXPECT_NEAR(leftAt[4], 0.1, 0.015);
    EXPECT_NEAR(leftAt[3], 0.2, 0.015);
    EXPECT_NEAR(leftAt[2], 0.3, 0.015);
    EXPECT_LT(leftAt[1], 0);
    EXPECT_LT(leftAt[0], 0);
    EXPECT_EQ(counters, (std::vector<int32_t>{4, 3, 2}));
    EXPECT_FALSE(w.stack->isGivingStart);
    EXPECT_EQ(w.stack->TotalCollectedCount, 2);
    EXPECT_EQ(w.items(ResourceType::Type1), (std::vector<SceneObject*>{carried[0], carried[1]}));
    EXPECT_NEAR((carried[0]->localPosition() - PlayerCollectable::StackSlot(0)).length(), 0, 1e-4f);
    EXPECT_NEAR((carried[1]->localPosition() - PlayerCollectable::StackSlot(1)).length(), 0, 1e-4f);
    EXPECT_NEAR((carried[4]->position() - w.target).length(), 0, 1e-3f) << "landed";
    EXPECT_EQ(carried[4]->localRotation(), Quat::identity());

    const auto gives = trace.named("give");
    ASSERT_EQ(gives.size(), 3u);
    EXPECT_EQ(gives[0]["kind"], 1);
    EXPECT_EQ(gives[0]["taker"], "Debarker");
    // The event carries the counter after the item was taken off: 5 - 1 = 4 for the first, 2 for
    // the third.
    EXPECT_EQ(gives[0]["counter"], 4);
    EXPECT_EQ(gives[2]["counter"], 2);
    EXPECT_EQ(gives[2]["total"], 2);
}

// Each item reserves its slot before it leaves the back, counting the items on their way in from
// anyone (here two of a helper's): the taker never ends over its count.
TEST(HandOver, EachItemReservesItsSlotCountingWhatOthersHaveOnTheWay) {
    TransferWorld w;
    w.taker->MaxTakerCount = 3;
    w.frame();
    ASSERT_TRUE(w.taker->ReserveSlot());
    ASSERT_TRUE(w.taker->ReserveSlot());
    w.carry(ResourceType::Type1, 5);
    w.give(5, ResourceType::Type1);
    w.run(0.6f);
    EXPECT_EQ(w.counter(ResourceType::Type1), 4) << "one slot was free";
    EXPECT_FALSE(w.stack->isGivingStart);
    EXPECT_EQ(w.taker->TakedObjectsCount, 1);
    EXPECT_EQ(w.taker->FreeRoom(), 0);
    EXPECT_FALSE(w.taker->ReserveSlot());

    // The helper's two land; a new hand-over finds the taker full and sends nothing.
    for (int i = 0; i < 2; ++i) w.taker->ReceiveReserved(w.world.createObject("HelperLog"));
    EXPECT_EQ(w.taker->TakedObjectsCount, 3);
    EXPECT_EQ(w.taker->Incoming(), 0);
    w.give(5, ResourceType::Type1);
    w.run(0.3f);
    EXPECT_EQ(w.counter(ResourceType::Type1), 4);
    EXPECT_EQ(w.taker->TakedObjectsCount, 3);
}

TEST(HandOver, OneAtATimeAndNothingForAKindNotCarried) {
    TransferWorld w;
    w.carry(ResourceType::Type1, 2);
    w.give(5, ResourceType::Plank);
    EXPECT_FALSE(w.stack->isGivingStart) << "counter 0: nothing starts";

    w.give(1, ResourceType::Type1);
    SceneObject* other = w.world.createObject("Sawmill");
    auto* otherTaker = other->addComponent<stations::Taker>();
    otherTaker->MaxTakerCount = 20;
    w.stack->Give(otherTaker, w.target, 1, ResourceType::Type1, other, {1, 1, 1});
    EXPECT_EQ(w.stack->currentTaker.get(), w.taker) << "refused while one runs";
    w.run(0.15f);
    EXPECT_FALSE(w.stack->isGivingStart);
    w.stack->Give(otherTaker, w.target, 1, ResourceType::Type1, other, {1, 1, 1});
    EXPECT_EQ(w.stack->currentTaker.get(), otherTaker);
    w.run(0.15f);
    EXPECT_EQ(w.counter(ResourceType::Type1), 0);
    EXPECT_EQ(w.stack->TotalCollectedCount, 0);
}

TEST(HandOver, FinishedTakerReceivesAScaledFinishedObjectInPlaceOfEachItem) {
    TransferWorld w;
    w.carry(ResourceType::Type1, 2);
    // Held as a Ref because the object is destroyed during the test; a plain pointer would dangle.
    const Ref<SceneObject> newest = w.list(ResourceType::Type1).back();
    w.give(2, ResourceType::Type1, true);
    // Eight steps reach exactly the first due time, so one replacement exists and the second is
    // still to come.
    w.run(0.1f);
    EXPECT_FALSE(newest) << "the carried item is destroyed where it was";
    ASSERT_EQ(w.takerParent->childCount(), 1u);
    SceneObject* finished = w.takerParent->child(0);
    EXPECT_EQ(finished->name(), "Finished");
    EXPECT_EQ(finished->localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
    w.run(0.5f);
    EXPECT_EQ(w.takerParent->childCount(), 2u);
    // Compared in local space, unlike the world position checked for a plain hand-over.
    EXPECT_NEAR((finished->localPosition() - w.target).length(), 0, 1e-3f)
        << "flies to the target in the taker's own space";
    EXPECT_EQ(w.stackParent->childCount(), 0u);
}

// Felled trees and the market raise counters without items: such units are made at the top of
// the stack and delivered like carried ones, the carried item of the kind going first.
TEST(CountersAreTheTruth, CreditedUnitsAreMadeAtTheTopAndDelivered) {
    TransferWorld w;
    w.carry(ResourceType::Plank, 1);
    w.carry(ResourceType::Type1, 1);
    SceneObject* carriedLog = w.list(ResourceType::Type1)[0].get();
    // The log counter is now 3 with one log listed, so two units have no item yet.
    w.market->IncreaseResource(2, 1);  // credited to the counter alone
    // Asks for more than there is: the counter limits the hand-over to 3, one carried log and two
    // made on the way.
    w.give(10, ResourceType::Type1);

    w.run(0.1f);
    EXPECT_EQ(carriedLog->parent(), w.takerParent) << "the carried log leaves first";
    w.run(0.1f);
    ASSERT_EQ(w.takerParent->childCount(), 2u);
    SceneObject* made = w.takerParent->child(1);
    // Made at the top slot: one item (the plank) is left on the stack.
    EXPECT_NEAR((made->position() - w.stackParent->transformPoint(PlayerCollectable::StackSlot(1)))
                    .length(),
                0, 1e-3f);
    w.run(0.6f);
    EXPECT_EQ(w.takerParent->childCount(), 3u);
    EXPECT_EQ(w.counter(ResourceType::Type1), 0);
    EXPECT_EQ(w.stack->TotalCollectedCount, 1) << "the plank is still carried";
    EXPECT_EQ(w.stackParent->childCount(), 1u);
    EXPECT_FALSE(w.stack->isGivingStart);
}

TEST(CountersAreTheTruth, ParallelTransfersOfOneKindNeverOverdraw) {
    TransferWorld w;
    w.carry(ResourceType::Plank, 3);
    SceneObject* pointA = w.world.createObject("PointA");
    SceneObject* pointB = w.world.createObject("PointB");
    auto* a = pointA->addComponent<stations::PurchasableItem>();
    auto* b = pointB->addComponent<stations::PurchasableItem>();
    // The two payments and the hand-over ask for 9 planks when 3 are carried. Each must look at
    // the counter again at every step, since the others lower it between its own waits; an amount
    // fixed at the start would overdraw.
    w.stack->Purchase(ResourceType::Plank, {0, 0, 8}, 3, a);
    w.stack->Purchase(ResourceType::Plank, {0, 0, -8}, 3, b);
    w.give(3, ResourceType::Plank);
    int32_t lowest = w.counter(ResourceType::Plank);
    // 80 frames are one second, well past the 0.3 s that three items need at 0.1 s each.
    for (int i = 0; i < 80; ++i) {
        w.frame();
        lowest = std::min(lowest, w.counter(ResourceType::Plank));
    }
    EXPECT_EQ(lowest, 0) << "no transfer drives the counter below 0";
    EXPECT_EQ(w.stack->TotalCollectedCount, 0);
    EXPECT_TRUE(w.list(ResourceType::Plank).empty());
    EXPECT_EQ(w.stackParent->childCount(), 0u);
    // How the planks are shared among the three transfers is left open, so only an upper bound is
    // checked for the taker.
    EXPECT_LE(w.takerParent->childCount(), 3u);
    EXPECT_FALSE(w.stack->isGivingStart);
}

TEST(Payment, SendsWhatIsCarriedUpToThePriceAndDestroysItOnLanding) {
    TransferWorld w;
    w.carry(ResourceType::Plank, 2);
    const Ref<SceneObject> first = w.list(ResourceType::Plank)[0];
    const Ref<SceneObject> second = w.list(ResourceType::Plank)[1];
    SceneObject* pointObject = w.world.createObject("Point");
    auto* point = pointObject->addComponent<stations::PurchasableItem>();
    // The price is 5 but two planks are carried, so the payment ends when the counter reaches 0.
    w.stack->Purchase(ResourceType::Plank, {0, 0, 8}, 5, point);
    EXPECT_EQ(w.stack->currentPurchaseItem.get(), point);
    // Like StopGiving, this does not cancel the transfer already running; both planks still go.
    w.stack->StopPurchasing();
    w.run(0.1f);
    // Detached but still in flight, so the object must exist here; it is destroyed only on
    // landing.
    ASSERT_TRUE(second);
    EXPECT_EQ(second->parent(), nullptr) << "detached from the stack as it leaves";
    EXPECT_EQ(w.counter(ResourceType::Plank), 1);
    w.run(0.5f);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(w.counter(ResourceType::Plank), 0);
    EXPECT_EQ(w.stack->TotalCollectedCount, 0);

    // A payment of a kind not carried sends nothing.
    w.stack->Purchase(ResourceType::Type1, {0, 0, 8}, 5, point);
    w.run(0.3f);
    EXPECT_EQ(w.counter(ResourceType::Type1), 0);
}

// Adds the point that thrown-away items fly to.
struct TrashWorld : TransferWorld {
    SceneObject* marker = world.createObject("TrashMouth");
    TrashWorld() { marker->setPosition({-6, 1, 0}); }
};

TEST(ThrowAway, EmptiesEveryListAndCounterAtTwentyItemsASecond) {
    TrashWorld w;
    TraceScope trace;
    w.carry(ResourceType::Type1, 5);
    w.carry(ResourceType::Plank, 4);
    w.carry(ResourceType::Type0, 3);
    // Children are in pick-up order, 5 + 4 + 3 = 12 of them, so index 11 is the last coin and
    // index 0 the first log.
    const Ref<SceneObject> last = w.stackParent->child(11);
    const Ref<SceneObject> first = w.stackParent->child(0);
    const double t0 = w.world.time().time;
    w.stack->trashAllCollect(w.marker);
    w.stack->trashAllCollect(w.marker);  // ignored while one runs
    ASSERT_EQ(trace.named("trash").size(), 1u);
    EXPECT_EQ(trace.named("trash")[0]["items"], 12);

    // Rounds to 10 steps, 0.125 s: just enough for the first 0.1 s flight to finish, while the
    // oldest log has not been reached.
    w.run(0.12f);
    EXPECT_FALSE(last) << "the last child leaves at once on a 0.1 s flight";
    ASSERT_TRUE(first);
    double clearedAt = -1;
    while (w.world.time().time - t0 < 1.0) {
        w.frame();
        if (clearedAt < 0 && !w.stack->isTrashing) clearedAt = w.world.time().time - t0;
    }
    // Twelve items at 0.05 s each take 0.6 s.
    EXPECT_NEAR(clearedAt, 0.6, 0.02);
    EXPECT_FALSE(first);
    EXPECT_EQ(w.stackParent->childCount(), 0u);
    for (int k = 0; k < frame::kResourceKindCount; ++k) {
        EXPECT_EQ(w.market->Counter(k), 0) << "kind " << k;
        // The coin list is excluded because a throw-away leaves its entries in place, although the
        // coin counter goes to 0.
        if (k > 0) {
            EXPECT_TRUE(w.stack->CollectedList[size_t(k)].objects.empty()) << "kind " << k;
        }
    }
    EXPECT_EQ(w.stack->TotalCollectedCount, 0);
}

// A throw-away addresses children by the positions counted at its start; those that have gone
// (sent to a taker or a purchase point meanwhile) are skipped.
TEST(ThrowAway, PositionsPastTheLastChildAreSkipped) {
    {
        TrashWorld w;
        w.carry(ResourceType::Type1, 3);
        // Starts the routine directly with a count of 6 for three children. Positions 5, 4 and 3
        // hold nothing and must be passed over before 2, 1 and 0 are thrown away.
        w.stack->startRoutine(w.stack->trashAllCollectables(w.marker, 6));
        w.run(0.6f);
        EXPECT_FALSE(w.stack->isTrashing);
        EXPECT_EQ(w.stackParent->childCount(), 0u);
        EXPECT_EQ(w.counter(ResourceType::Type1), 0);
    }
    {
        TrashWorld w;
        w.carry(ResourceType::Type1, 6);
        w.give(6, ResourceType::Type1);
        // One log is handed over in this time, so the throw-away starts with five children while
        // the hand-over is still taking some of them.
        w.run(0.15f);
        w.stack->trashAllCollect(w.marker);
        SceneObject* pointObject = w.world.createObject("Point");
        // Now three routines draw on the same logs. Whichever gets an item, each must end, and the
        // list, counter and total must all come to 0.
        w.stack->Purchase(ResourceType::Type1, {0, 0, 8}, 6,
                          pointObject->addComponent<stations::PurchasableItem>());
        w.run(1.0f);
        EXPECT_FALSE(w.stack->isTrashing);
        EXPECT_FALSE(w.stack->isGivingStart);
        EXPECT_EQ(w.stackParent->childCount(), 0u);
        EXPECT_EQ(w.counter(ResourceType::Type1), 0);
        EXPECT_EQ(w.stack->TotalCollectedCount, 0);
    }
}

// Coins are thrown away with the rest, but their list is left as it was: what stays listed of
// them is gone, and coins the market pays out later are sent like credited ones.
TEST(ThrowAway, CoinsLeftListedAfterwardsAreNeverSentOrCounted) {
    TrashWorld w;
    w.carry(ResourceType::Type0, 2);
    w.stack->trashAllCollect(w.marker);
    w.run(0.4f);
    // Both entries are still listed, but the coins they refer to have been destroyed.
    ASSERT_EQ(w.list(ResourceType::Type0).size(), 2u);
    nlohmann::json report;
    RunReport::get().fillJson(report, w.world);
    // The report has to count live items, not list entries; counting entries would give 2.
    EXPECT_EQ(report["stack"][0], 0);

    // The coin counter becomes 2 with no live coin behind it, so the payment has to make both
    // units.
    w.market->IncreaseResource(2, 0);  // a sale at the market
    SceneObject* pointObject = w.world.createObject("Point");
    w.stack->Purchase(ResourceType::Type0, {0, 0, 8}, 2,
                      pointObject->addComponent<stations::PurchasableItem>());
    // One coin has been sent by now, so the counter is 2 - 1 = 1. The dead entries must be dropped
    // and not taken for coins; the list is already empty.
    w.run(0.15f);
    EXPECT_EQ(w.counter(ResourceType::Type0), 1);
    EXPECT_TRUE(w.list(ResourceType::Type0).empty());
    w.run(0.5f);
    EXPECT_EQ(w.counter(ResourceType::Type0), 0);
    EXPECT_EQ(w.stack->TotalCollectedCount, 0);
}

// The trash point asks first: only the player, staying on it for its hold time (the ring
// fills meanwhile), sends the stack off, one item at a time; stepping off stops either.
TEST(TrashPoint, ThePlayerStayingOnItThrowsItsStackAwayAndSteppingOffStopsIt) {
    TrashWorld w;
    TraceScope trace;
    w.carry(ResourceType::Type1, 6);
    w.market->IncreaseResource(4, 0);  // coins from a sale
    SceneObject* point = w.world.createObject("TrashPoint");
    auto* trash = point->addComponent<stack::TrashController>();
    trash->trashPos = w.marker;
    trash->holdSeconds = 1.0f;
    Collider& player = *w.player->addComponent<SphereCollider>();

    SceneObject* walker = w.world.createObject("Walker");
    walker->addComponent<PlayerCollectable>();
    trash->onTriggerEnter(*walker->addComponent<SphereCollider>());
    w.run(1.5f);
    EXPECT_EQ(trash->holdFraction(), 0.0f) << "only the player is asked";

    trash->onTriggerEnter(player);
    w.run(0.5f);
    EXPECT_NEAR(trash->holdFraction(), 0.5f, 0.05f) << "the ring half full";
    EXPECT_FALSE(w.stack->isTrashing);
    trash->onTriggerExit(player);
    EXPECT_EQ(trash->holdFraction(), 0.0f);
    w.run(1.0f);
    EXPECT_EQ(w.stackParent->childCount(), 6u) << "stepped off before the ring was full";
    EXPECT_TRUE(trace.named("trash").empty());

    trash->onTriggerEnter(player);
    w.run(1.05f);
    ASSERT_TRUE(w.stack->isTrashing) << "the ring filled: the items leave";
    ASSERT_EQ(trace.named("trash").size(), 1u);
    w.run(0.08f);
    trash->onTriggerExit(player);
    w.run(0.5f);
    EXPECT_FALSE(w.stack->isTrashing);
    const int left = int(w.stackParent->childCount());
    EXPECT_GT(left, 0) << "stepping off stopped the throw-away";
    EXPECT_LT(left, 6) << "one by one: some had left";
    EXPECT_EQ(w.counter(ResourceType::Type1), left) << "what stays is still counted";
    EXPECT_EQ(w.stack->TotalCollectedCount, left);
    EXPECT_EQ(w.counter(ResourceType::Type0), 4) << "the coins are kept";
    ASSERT_EQ(trace.named("trash_stopped").size(), 1u);
    EXPECT_EQ(trace.named("trash_stopped")[0]["left"], left);

    trash->onTriggerEnter(player);
    w.run(1.5f);
    EXPECT_EQ(w.stackParent->childCount(), 0u) << "a whole stay empties the back";
    EXPECT_EQ(w.counter(ResourceType::Type1), 0);
    EXPECT_EQ(w.counter(ResourceType::Type0), 0) << "and clears the coins, as before";
}

}  // namespace
