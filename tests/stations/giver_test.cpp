// Givers: grid layout and refill, spot and train-wood generation with its bounds, the
// five-count giver's timer, and the give step's conditions.
#include "stations/giver.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/trace.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "levels/train_controller.h"
#include "tests/stations/station_test_world.h"

namespace {

using namespace stationtest;
using frame::ResourceType;
using stations::Giver;

// Drives Giver stations through whole frames and checks what they produce, where each gift lands
// and when a gift goes to the player. GiverWorld builds a half-configured giver; a test fills in
// the remaining fields, steps a frame so that the giver works out its capacity, then starts
// generation with GiftGenerate or a train's load. Hand-overs follow one order: SetCurrentPlayer,
// then GiveGift, then enough game time for the scheduled step to run. Checks read the giver's
// public counters and lists, so the run lengths are chosen to fall between one step and the next.
struct GiverWorld : StationWorld {
    stations::GiverPrefabs_Data* prefabs = nullptr;

    // The raw pointer is taken before the move. Moving the unique_ptr into assets changes only the
    // owner, so prefabs stays valid while assets holds the data.
    GiverWorld() {
        auto data = std::make_unique<stations::GiverPrefabs_Data>();
        for (auto& p : data->Prefabs) p = giftVariable();
        prefabs = data.get();
        assets.push_back(std::move(data));
    }

    // No frame is stepped here, so callers can still set counts, spots and train fields before the
    // giver first runs. The 0.1 is the generation interval that the tests' run times are measured
    // against.
    Giver* giver(ResourceType mode, ResourceType kind = ResourceType::Type1) {
        SceneObject* o = station("Giver");
        auto* g = o->addComponent<Giver>();
        g->giverType = mode;
        g->collectableType = kind;
        g->giverPrefabs = prefabs;
        g->GiftParent.reset(world.createObject("Gifts", o));
        g->GenerationSpeed = variable<frame::FloatVariable>(0.1f);
        return g;
    }
    // Spot i sits at x = i, so each spot has its own position and a gift's place identifies its
    // spot. Call it before the first frame: with two spots, MaxGiftCount reads 2 after that frame.
    void spots(Giver* g, int n) {
        for (int i = 0; i < n; ++i) {
            SceneObject* s = world.createObject("Spot " + std::to_string(i), g->object());
            s->setPosition({float(i), 0, 5});
            g->SpesificPositionsList.push_back(s);
        }
    }
};

TEST(GiverGrid, LaysOutRowsAndRefillsTheLastEmptiedPosition) {
    GiverWorld w;
    Giver* g = w.giver(ResourceType::Type1);
    g->xCount = 3;
    g->yCount = 2;
    g->zCount = 1;
    g->solidZ = 0.7f;
    // The z of 9 must not show up in the layout: with one layer, every expected position takes its
    // z from solidZ, 0.7.
    g->Offset = w.variable<frame::Vector3Variable>(Vec3{0.5f, 0.25f, 9});
    w.frame();
    ASSERT_EQ(g->MaxGiftCount, 6);
    // x runs fastest, then y. Index 4, for example, is column 1 of row 1: x = 1 * 0.5 and y = 1 *
    // 0.25.
    const std::vector<Vec3> expected = {{0, 0, 0.7f},     {0.5f, 0, 0.7f},     {1, 0, 0.7f},
                                        {0, 0.25f, 0.7f}, {0.5f, 0.25f, 0.7f}, {1, 0.25f, 0.7f}};
    EXPECT_EQ(g->posList, expected);

    g->GiftGenerate();
    w.run(1.0f);
    ASSERT_EQ(g->CurrentGiftCount, 6);
    EXPECT_TRUE(g->generationCompleted);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(g->GiftList[i]->localPosition(), expected[i]);

    // One gift handed over (newest first): the refill lands where it was taken from.
    g->SetCurrentPlayer();
    EXPECT_EQ(g->playerMaxCapasity, 10);
    g->GiveGift();
    // At 0.3 s the gift has left and its refill has not yet come; the next 0.2 s brings it. A
    // longer first run would hide the drop to 5.
    w.run(0.3f);
    EXPECT_EQ(g->CurrentGiftCount, 5);
    EXPECT_EQ(g->playerCollectionCounter, 1);
    w.run(0.2f);
    ASSERT_EQ(g->CurrentGiftCount, 6);
    EXPECT_EQ(g->GiftList.back()->localPosition(), expected[5]);
}

TEST(GiverGrid, TwoChainsNeverPlaceMoreGiftsThanPositions) {
    GiverWorld w;
    Giver* g = w.giver(ResourceType::Type1);
    g->xCount = 2;
    g->yCount = 1;
    g->zCount = 1;
    w.frame();
    g->GiftGenerate();
    // The second call starts another chain while the first is still running. Both fill the same
    // two positions, and giftsMade shows that no surplus gift was made and dropped.
    g->GiftGenerate();
    w.run(1.0f);
    EXPECT_EQ(g->CurrentGiftCount, 2);
    EXPECT_EQ(g->giftsMade(), 2);
    EXPECT_TRUE(g->generationCompleted);
}

// One load size with the position indices it should use in each row.
struct TrainCase {
    int32_t max;
    std::vector<int> row1, row2;  // indices used, in order
};

class TrainRows : public ::testing::TestWithParam<TrainCase> {};

TEST_P(TrainRows, FillRowOneThenRowTwo) {
    const TrainCase& c = GetParam();
    GiverWorld w;
    Giver* g = w.giver(ResourceType::Type1);
    g->isTrainWood = true;
    g->MaxGiftCount = c.max;
    g->trainWoodPref = w.tmpl("Gift");
    g->trainWoodPrefParent.reset(w.world.createObject("Train"));
    // Each row has eight positions, more than either load needs, so only the load size decides the
    // split. y tells the row and x the index, which is how the check below sorts the gifts.
    for (int i = 0; i < 8; ++i) {
        g->pos_List_TrainWood_1.push_back({float(i), 1, 0});
        g->pos_List_TrainWood_2.push_back({float(i), 2, 0});
    }
    auto* train = w.world.createObject("Loco")->addComponent<levels::TrainController>();
    train->giver.reset(g);
    w.frame();
    // The load starts from the train, not from a direct GiftGenerate call.
    train->generateStack();
    w.run(0.5f);
    ASSERT_EQ(g->CurrentGiftCount, c.max);
    std::vector<int> row1, row2;
    // GiftList keeps the order of making, so the comparison covers the order within each row as
    // well as the indices.
    for (auto& gift : g->GiftList) {
        const Vec3 p = gift->localPosition();
        (p.y == 1 ? row1 : row2).push_back(int(p.x));
    }
    EXPECT_EQ(row1, c.row1);
    EXPECT_EQ(row2, c.row2);
    EXPECT_EQ(g->counter, 0);
}

// A load of 6 puts three in each row, both starting at index 0. A load of 7 puts four in row one,
// and row two carries on at index 4 instead of starting again.
INSTANTIATE_TEST_SUITE_P(Loads, TrainRows,
                         ::testing::Values(TrainCase{6, {0, 1, 2}, {0, 1, 2}},
                                           TrainCase{7, {0, 1, 2, 3}, {4, 5, 6}}));

TEST(GiverTrain, ShortRowEndsTheChainAsIfFullAndArrivalGatesTheHandOver) {
    GiverWorld w;
    Giver* g = w.giver(ResourceType::Type1);
    g->isTrainWood = true;
    g->MaxGiftCount = 6;
    g->trainWoodPref = w.tmpl("Gift");
    g->trainWoodPrefParent.reset(w.world.createObject("Train"));
    g->pos_List_TrainWood_1 = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    g->pos_List_TrainWood_2 = {{0, 2, 0}};  // one short of what a load of 6 needs
    auto* train = w.world.createObject("Loco")->addComponent<levels::TrainController>();
    train->giver.reset(g);
    w.frame();
    train->generateStack();
    w.run(0.5f);
    // Three from row one plus the single position of row two make 4, short of the load of 6.
    EXPECT_EQ(g->CurrentGiftCount, 4);
    EXPECT_TRUE(g->generationCompleted);
    EXPECT_EQ(g->counter, 0);

    g->SetCurrentPlayer();
    train->trainReached("True");  // not exactly "true": closed
    EXPECT_FALSE(g->isTrainReached);
    for (int i = 0; i < 3; ++i) g->GiveGift();
    w.run(0.5f);
    EXPECT_EQ(g->CurrentGiftCount, 4);
    train->trainReached("true");
    g->GiveGift();
    w.run(0.5f);
    EXPECT_EQ(g->CurrentGiftCount, 3);
    // A train-wood giver is refilled only by the next load.
    EXPECT_FALSE(g->generationCompleted);
    // Waits longer than the grid giver needs for its refill, so an unwanted one would be seen.
    w.run(0.5f);
    EXPECT_EQ(g->CurrentGiftCount, 3);
}

TEST(GiverSpot, FedFromOutsideMakesOneGiftPerRequestAndFliesIn) {
    GiverWorld w;
    Giver* g = w.giver(ResourceType::Plank, ResourceType::Plank);
    w.spots(g, 2);
    g->isGeneratingWithResource = true;
    g->withAnimation = true;
    g->AnimateParent.reset(w.world.createObject("Chute"));
    g->AnimateParent->setPosition({0, 3, 0});
    g->localScale = {2, 2, 2};
    w.frame();
    ASSERT_EQ(g->MaxGiftCount, 2);
    Trace::get().openInMemory();
    g->GiftGenerate();
    // Just past the 0.1 interval: the gift exists but is still flying, so it is not yet at its
    // spot.
    w.run(0.12f);
    ASSERT_EQ(g->CurrentGiftCount, 1);
    EXPECT_EQ(g->GiftList[0]->localScale(), (Vec3{2, 2, 2}));
    EXPECT_NE(g->GiftList[0]->position(), g->SpesificPositionsList[0]->position());
    w.run(0.6f);
    EXPECT_EQ(g->GiftList[0]->position(), g->SpesificPositionsList[0]->position());
    EXPECT_EQ(g->CurrentGiftCount, 1);  // one gift per request
    // One spot is free, so the first of these requests fills it and the other two add nothing.
    for (int i = 0; i < 3; ++i) g->GiftGenerate();
    w.run(0.5f);
    EXPECT_EQ(g->CurrentGiftCount, 2);  // ignores requests while full
    int gifts = 0;
    for (auto& e : Trace::get().events())
        if (e["ev"] == "gift") {
            ++gifts;
            EXPECT_EQ(e["giver"], "Giver");
        }
    Trace::get().close();
    EXPECT_EQ(gifts, 2);
}

TEST(GiverFiveCount, TimerCountsGameTimeAndHandsEachGiftOver) {
    GiverWorld w;
    Giver* g = w.giver(ResourceType::Type3, ResourceType::Type3);
    w.spots(g, 1);
    // The threshold lies between four steps (0.04) and five (0.05), so float rounding cannot
    // change which step passes it.
    g->GenerationSpeed->Value = 0.045f;
    g->giver3VariableOfPlayer = w.variable<frame::IntVariable>(5);
    g->Canvas.reset(w.world.createObject("Panel", g->object()));
    auto* label = w.world.createObject("Count", g->Canvas.get())->addComponent<engine::ui::Text>();
    g->countText.reset(label);
    auto* ring =
        w.world.createObject("Ring", g->Canvas.get())->addComponent<engine::ui::ProgressRing>();
    g->hb.reset(ring);
    w.run(0.6f);
    EXPECT_FALSE(g->Canvas->activeSelf());  // hidden from the start

    g->SetCurrentPlayer();
    g->GiveGift();  // count already 5: panel only
    EXPECT_TRUE(g->Canvas->activeSelf());
    EXPECT_FALSE(g->startGiving);

    g->giver3VariableOfPlayer->Value = 2;
    g->GiveGift();
    ASSERT_TRUE(g->startGiving);
    // 0.01 every 1/60 game second.
    for (int i = 0; i < 4; ++i) w.frame(1.0f / 60.0f);
    EXPECT_NEAR(ring->fill(), 0.04f, 1e-5f);
    EXPECT_EQ(g->giftsMade(), 0);
    w.frame(1.0f / 60.0f);  // the fifth step passes 0.045
    EXPECT_EQ(label->text, "2/5");
    EXPECT_FLOAT_EQ(g->currentGenerationTime, 0.0f);
    w.run(0.12f);
    EXPECT_EQ(g->giftsMade(), 1);
    EXPECT_EQ(g->CurrentGiftCount, 0);  // went straight to the player

    // A frame of 1/10 s is six steps: the threshold is passed within it and the count goes on.
    g->giver3VariableOfPlayer->Value = 3;
    // Starting from zero, five steps reach 0.05 and pass 0.045, which resets the time; the sixth
    // step leaves 0.01.
    g->currentGenerationTime = 0.0f;
    w.frame(1.0f / 10.0f);
    EXPECT_EQ(label->text, "3/5");
    EXPECT_NEAR(g->currentGenerationTime, 0.01f, 1e-5f);
    // Short frames add up to whole steps: twenty frames of 1/600 s are two steps.
    const float before = g->currentGenerationTime;
    // The time goes from 0.01 to 0.03, still under the threshold, so no reset disturbs the
    // difference.
    for (int i = 0; i < 20; ++i) w.frame(1.0f / 600.0f);
    EXPECT_NEAR(g->currentGenerationTime - before, 0.02f, 1e-5f);

    g->OnExit();
    EXPECT_FALSE(g->startGiving);
    w.run(0.6f);
    EXPECT_FALSE(g->Canvas->activeSelf());
    // The label follows the value passed in even while the panel is hidden.
    g->OnPlayerResourceDataChanged(4);
    EXPECT_EQ(label->text, "4/5");
}

TEST(GiverFiveCount, WithoutSpotsEndsTheChainInsteadOfReadingPastTheList) {
    GiverWorld w;
    Giver* g = w.giver(ResourceType::Type3, ResourceType::Type3);
    w.frame();
    g->GiftGenerate();
    w.run(0.2f);
    EXPECT_EQ(g->giftsMade(), 0);
    EXPECT_TRUE(g->generationCompleted);
}

TEST(GiverGive, StepsStopAtTheStackCapacityAndStillRunAfterTheStop) {
    GiverWorld w;
    Giver* g = w.giver(ResourceType::Type2, ResourceType::Type2);
    w.spots(g, 4);
    w.frame();
    g->GiftGenerate();
    w.run(0.6f);
    ASSERT_EQ(g->CurrentGiftCount, 4);
    w.stack->MaxCollectableCount->Value = 2;
    g->SetCurrentPlayer();
    int collected = 0;
    g->OnCollectedResource.addListener([&] { ++collected; });
    g->GiveGift();
    g->StopGivingGift();  // a step already scheduled still runs
    w.run(0.3f);
    EXPECT_EQ(collected, 1);
    // Reaching the capacity resets the count of the hand-over, so the steps go on while the
    // stack has room (emptied here between steps, as deliveries elsewhere would).
    for (int i = 0; i < 3; ++i) {
        // The total and the counters per kind are cleared together so that the stack reads as
        // empty; entries without a counter are skipped.
        w.stack->TotalCollectedCount = 0;
        for (auto* counter : w.stack->CurrentCollectedCounts)
            if (counter) counter->Value = 0;
        g->GiveGift();
        w.run(0.3f);
    }
    EXPECT_EQ(collected, 4);
    w.stack->TotalCollectedCount = 2;  // the stack is full: the player is shown the sign
    SceneObject* sign = w.world.createObject("Sign", w.player);
    // Hidden first, so the sign can only be up at the end because the refused hand-over showed it.
    sign->setActive(false);
    w.stack->signPanel = sign;
    g->GiveGift();
    w.run(0.3f);
    EXPECT_EQ(collected, 4);
    EXPECT_TRUE(sign->activeSelf());
}

}  // namespace

TEST(GiverSpares, GiftsAreMadeAheadAndAHandedOverOneIsMadeAgainAsANewCopy) {
    GiverWorld w;
    Giver* g = w.giver(ResourceType::Type1);
    g->xCount = 2;
    g->yCount = 1;
    g->zCount = 1;
    g->Offset = w.variable<frame::Vector3Variable>(Vec3{0.5f, 0.25f, 0});
    w.run(0.1f);
    ASSERT_EQ(g->MaxGiftCount, 2);
    EXPECT_EQ(g->spareCount(), 2u) << "one spare a frame, up to the giver's places";
    // Counted once the spares exist, so any later growth means that a gift was created instead of
    // a spare being used.
    const size_t objects = w.world.objectCount();

    g->GiftGenerate();
    w.run(1.0f);
    ASSERT_EQ(g->CurrentGiftCount, 2);
    EXPECT_EQ(g->spareCount(), 0u);
    EXPECT_EQ(w.world.objectCount(), objects) << "the gifts are the spares";
    engine::SceneObject* last = g->GiftList.back().get();
    ASSERT_TRUE(last && last->activeInHierarchy());
    EXPECT_EQ(last->parent(), g->GiftParent.get());

    // Handed over: references to it read as gone, as after a deletion, once its frame ends.
    const engine::Ref<engine::SceneObject> handed(last);
    // An odd scale is left on the gift so that the later check for 1 proves that reuse restores
    // the template's scale.
    last->setLocalScale({3, 3, 3});
    g->SetCurrentPlayer();
    g->GiveGift();
    // Long enough for the hand-over but too short for the refill, which would bring the same
    // object back into use.
    w.run(0.26f);
    ASSERT_EQ(g->CurrentGiftCount, 1);
    EXPECT_EQ(handed.get(), nullptr);
    // The raw pointer can still be read because the object is kept, inactive, although the Ref to
    // it already reads null.
    EXPECT_FALSE(last->activeSelf());

    // The refill is the same object, placed and scaled as a new copy of the template.
    w.run(0.3f);
    ASSERT_EQ(g->CurrentGiftCount, 2);
    EXPECT_EQ(g->GiftList.back().get(), last);
    EXPECT_TRUE(last->activeInHierarchy());
    EXPECT_EQ(last->parent(), g->GiftParent.get());
    EXPECT_EQ(last->localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(last->localPosition(), (Vec3{0.5f, 0, 0}));
    EXPECT_EQ(w.world.objectCount(), objects + 1) << "only the item on the player's back is new";
}
