// Takers: store slots and the full store, conversion paced by the paired giver (including the
// restart once a full giver has room again), and the carving path.
#include "stations/taker.h"

#include <string>

#include "engine/content/library.h"
#include "engine/core/trace.h"
#include "engine/ui/graphics.h"
#include "stations/giver.h"
#include "stations/station_report.h"
#include "tests/stations/station_test_world.h"

namespace {

using namespace stationtest;
using frame::ResourceType;
using stations::Giver;
using stations::Taker;

// Hands items to takers through GetResource, steps the world and checks where the items sit, what
// the label says and how far conversion has got. For conversion, a giver is paired with the taker:
// each OnConverted event makes the giver produce a gift, and the giver's free spots decide whether
// the taker goes on. Stations must be configured before the first frame, because the tests expect
// the taker's capacity and label to be ready after it.
struct TakerWorld : StationWorld {
    engine::ui::Text* label = nullptr;

    Taker* taker(int slots) {
        SceneObject* o = station("Taker");
        auto* t = o->addComponent<Taker>();
        t->takerType = ResourceType::Type1;
        label = world.createObject("Count", o)->addComponent<engine::ui::Text>();
        t->CounterText.reset(label);
        for (int i = 0; i < slots; ++i) {
            SceneObject* s = world.createObject("Slot " + std::to_string(i), o);
            // Slots lie one unit apart along z, starting at the origin. With zero slots
            // TakerPositions stays empty, which suits the store test with its computed grid.
            s->setPosition({0, 0, float(i)});
            t->TakerPositions.push_back(s);
        }
        return t;
    }
    /// A spot giver fed from outside with `room` spots, bound to the taker's OnConverted.
    Giver* pairedGiver(Taker* t, int room) {
        auto data = std::make_unique<stations::GiverPrefabs_Data>();
        for (auto& p : data->Prefabs) p = giftVariable();
        SceneObject* o = world.createObject("Giver");
        auto* g = o->addComponent<Giver>();
        g->giverType = ResourceType::woodWithoutBark;
        g->collectableType = ResourceType::woodWithoutBark;
        // The giver gets a plain pointer; the data itself moves into assets below, which keeps it
        // alive after this function returns.
        g->giverPrefabs = data.get();
        g->isGeneratingWithResource = true;
        for (int i = 0; i < room; ++i)
            g->SpesificPositionsList.push_back(world.createObject("Spot", o));
        assets.push_back(std::move(data));
        t->isTakerAndGiver = true;
        t->giver.reset(g);
        // The pointer is captured by value, since the listener is called long after this local
        // variable is gone.
        t->OnConverted.addListener([g] { g->GiftGenerate(); });
        return g;
    }
    SceneObject* item(const std::string& tmplName = "Gift") {
        return ContentLibrary::current()->instantiate(world, *tmpl(tmplName), Vec3{}, Quat{});
    }
};

TEST(TakerStore, SlotsFourPerLayerAndTheLastItemFillsTheStore) {
    TakerWorld w;
    Taker* t = w.taker(0);
    t->isCollectionDone = true;
    t->MaxTakerCount = 6;
    t->xOffSet = 0.5f;
    t->yOffSet = 0.4f;
    t->finalContainerStakeParent.reset(w.world.createObject("Hold", t->object()));
    std::string textWhenFull;
    bool fullWhenSignalled = false;
    // Records the state at the moment of the signal, to pin down the order: isFull is already set,
    // but the label still shows the count before the last item.
    t->onStoreFilled.add([&](Taker* self) {
        fullWhenSignalled = self->isFull;
        textWhenFull = w.label->text;
    });
    w.frame();
    // Four items to a layer: z is (i % 4) * 0.5 and y is (i / 4 + 1) * 0.4. Item 5 is therefore
    // the second of the second layer, at y 0.8 and z 0.5.
    const std::vector<Vec3> expected = {{0, 0.4f, 0},    {0, 0.4f, 0.5f}, {0, 0.4f, 1},
                                        {0, 0.4f, 1.5f}, {0, 0.8f, 0},    {0, 0.8f, 0.5f}};
    ASSERT_EQ(t->stackPosition.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(t->stackPosition[i].y, expected[i].y, 1e-6f);
        EXPECT_NEAR(t->stackPosition[i].z, expected[i].z, 1e-6f);
    }
    EXPECT_EQ(w.label->text, "0/6");
    // Opened after the first frame, so the events hold only what the six deliveries cause.
    Trace::get().openInMemory();
    for (int i = 0; i < 6; ++i) {
        SceneObject* it = w.item();
        // The item goes under the hold first, because its place is checked below as a local
        // position.
        it->setParent(t->finalContainerStakeParent.get());
        t->GetResource(it);
        EXPECT_EQ(t->isFull, i == 5);
    }
    EXPECT_TRUE(fullWhenSignalled);
    EXPECT_EQ(textWhenFull, "5/6");
    EXPECT_EQ(w.label->text, "6/6");
    EXPECT_NEAR(t->TakedObjects.back()->localPosition().y, 0.8f, 1e-6f);
    EXPECT_NEAR(t->TakedObjects.back()->localPosition().z, 0.5f, 1e-6f);
    const auto& events = Trace::get().events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["ev"], "taken");
    EXPECT_EQ(events.back()["taker"], "Taker");
    EXPECT_EQ(events.back()["count"], 6);
    EXPECT_EQ(events.back()["max"], 6);
    // The trace is shared by the whole process, so it is closed once its events have been read.
    Trace::get().close();
    const nlohmann::json report = stations::StationReport::takers();
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), (nlohmann::json{{"path", "Taker"}, {"count", 6}, {"max", 6}}));
}

TEST(TakerStore, ZeroCapacityMeansOneSlotPerPosition) {
    TakerWorld w;
    Taker* t = w.taker(5);
    w.frame();
    // The capacity was never set here; the first frame takes it from the five positions.
    EXPECT_EQ(t->MaxTakerCount, 5);
    EXPECT_EQ(w.label->text, "0/5");
    SceneObject* it = w.item();
    t->GetResource(it);
    EXPECT_EQ(it->position(), t->TakerPositions[0]->position());
}

TEST(TakerConvert, StopsWhileTheGiverIsFullAndStartsAgainOnceItHasRoom) {
    TakerWorld w;
    Taker* t = w.taker(5);
    t->ConvertingSpeed = 0.5f;
    t->ConverterObj.reset(w.world.createObject("Mouth"));
    Giver* g = w.pairedGiver(t, 1);
    int converted = 0;
    t->OnConverted.addListener([&] { ++converted; });
    w.frame();
    for (int i = 0; i < 3; ++i) t->GetResource(w.item());
    EXPECT_TRUE(t->isConverting);
    // 26 frames, just past the 0.5 s one conversion takes, so exactly one of the three items is
    // used up.
    w.run(0.52f);
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(t->TakedObjectsCount, 2);
    w.run(0.2f);  // the bark-less log is made
    EXPECT_EQ(g->CurrentGiftCount, 1);
    w.run(0.6f);  // the next routine finds the giver full
    EXPECT_FALSE(t->isConverting);
    EXPECT_EQ(converted, 1);
    // Time for four more conversions; the count staying at 2 shows that a full giver costs the
    // taker no items.
    w.run(2.0f);
    EXPECT_EQ(t->TakedObjectsCount, 2);

    // The player takes the gift: the idle converter notices the room and goes on.
    g->SetCurrentPlayer();
    g->CurrentPlayer.reset(w.player);
    g->CollectGiftWithWait();
    // One frame is enough to restart, with no new item delivered.
    w.frame();
    EXPECT_TRUE(t->isConverting);
    // Again a little over one conversion: the second item is used and one is left.
    w.run(0.6f);
    EXPECT_EQ(converted, 2);
    EXPECT_EQ(t->TakedObjectsCount, 1);
}

TEST(TakerConvert, CarvingPathAtTwoUnitsPerSecondSwapsTheModel) {
    TakerWorld w;
    Taker* t = w.taker(2);
    // Three spots for a single log, so the giver cannot fill up and hold back the carving.
    Giver* g = w.pairedGiver(t, 3);
    // From slot 0 at z 0, the points are 2 units apart and are reached after 1, 2 and 3 s.
    const Vec3 points[3] = {{0, 0, 2}, {0, 0, 4}, {0, 0, 6}};
    for (const Vec3& p : points) {
        SceneObject* o = w.world.createObject("Path", t->object());
        o->setPosition(p);
        t->woodAnimation.push_back(o);
    }
    int converted = 0;
    t->OnConverted.addListener([&] { ++converted; });
    w.frame();
    SceneObject* log = w.item("CarvedLog");
    t->GetResource(log);  // sits at slot 0, (0, 0, 0)
    ASSERT_EQ(log->position(), (Vec3{0, 0, 0}));
    w.run(0.5f);
    // Half a second at 2 units a second is 1 unit; the tolerance allows about two frames of 0.04
    // units.
    EXPECT_NEAR(log->position().z, 1.0f, 0.1f);
    EXPECT_TRUE(log->find("Plain")->activeSelf());
    w.run(1.6f);  // past the second point (2 s)
    EXPECT_FALSE(log->find("Plain")->activeSelf());
    EXPECT_TRUE(log->find("Carved")->activeSelf());
    // At 2.1 s the model has been swapped, yet conversion is reported only at the end of the path.
    EXPECT_EQ(converted, 0);
    w.run(1.0f);  // the third point at 3 s
    EXPECT_EQ(log->position(), (Vec3{0, 0, 6}));
    EXPECT_EQ(converted, 1);
    EXPECT_TRUE(t->isStart);
    EXPECT_FALSE(t->isConverting);
    // The giver needs a moment after the event before the gift counts.
    w.run(0.2f);
    EXPECT_EQ(g->CurrentGiftCount, 1);
}

}  // namespace
