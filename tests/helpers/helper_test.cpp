// Hired helpers on the simulated clock: the loop from a giver to a taker at the stations' own
// paces, waiting at a full taker and resuming, part loads, the upgrade steps, the player's stack
// and counters left alone, and the posts that take their prices from the level.
#include "helpers/helper.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "engine/ui/graphics.h"
#include "helpers/helper_post.h"
#include "levels/game_manager.h"
#include "levels/levels_types.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "tests/stations/station_test_world.h"

namespace {

using namespace stationtest;
using frame::ResourceType;
using helpers::Helper;
using stations::Giver;
using stations::Taker;

struct HelperWorld : StationWorld {
    stations::GiverPrefabs_Data prefabs;
    Giver* giver = nullptr;
    Taker* taker = nullptr;
    Giver* output = nullptr;
    Helper* helper = nullptr;
    SceneObject* sourceStand = nullptr;
    SceneObject* takerStand = nullptr;

    HelperWorld() {
        Trace::get().openInMemory();
        for (auto& p : prefabs.Prefabs) p = giftVariable();
        for (auto& counter : stack->CurrentCollectedCounts)
            counter = variable<frame::IntVariable>(0);
    }
    ~HelperWorld() { Trace::get().close(); }

    /// A giver fed from outside (each GiftGenerate makes one gift), with room for `spots`.
    void makeGiver(int spots) {
        SceneObject* o = world.createObject("Pile");
        giver = o->addComponent<Giver>();
        giver->giverType = ResourceType::Plank;
        giver->collectableType = ResourceType::Plank;
        giver->giverPrefabs = &prefabs;
        giver->isGeneratingWithResource = true;
        for (int i = 0; i < spots; ++i)
            giver->SpesificPositionsList.push_back(world.createObject("Spot", o));
        frame();  // started: its room is known
    }
    void gifts(int n) {
        for (int i = 0; i < n; ++i) giver->GiftGenerate();
        run(0.2f);  // each gift is made 0.1 s after its call
    }
    /// A taker of planks with `slots` slots, 5 m from the source; converting (one item per
    /// second into a giver with room) when `converting`.
    void makeTaker(int slots, bool converting) {
        SceneObject* o = world.createObject("Machine");
        o->setPosition({5, 0, 0});
        taker = o->addComponent<Taker>();
        taker->takerType = ResourceType::Plank;
        taker->CounterText.reset(world.createObject("Count", o)->addComponent<engine::ui::Text>());
        for (int i = 0; i < slots; ++i)
            taker->TakerPositions.push_back(world.createObject("Slot", o));
        if (!converting) return;
        SceneObject* out = world.createObject("Output", o);
        output = out->addComponent<Giver>();
        output->giverType = ResourceType::woodWithoutBark;
        output->collectableType = ResourceType::woodWithoutBark;
        output->giverPrefabs = &prefabs;
        output->isGeneratingWithResource = true;
        for (int i = 0; i < 20; ++i)
            output->SpesificPositionsList.push_back(world.createObject("Spot", out));
        taker->isTakerAndGiver = true;
        taker->ConvertingSpeed = 1.0f;
        taker->giver.reset(output);
        Giver* g = output;
        taker->OnConverted.addListener([g] { g->GiftGenerate(); });
    }
    /// A helper standing at its source stand; no navigation mesh, so it walks straight.
    void makeHelper(int capacity, float speed = 2.5f) {
        sourceStand = world.createObject("Source Stand");
        takerStand = world.createObject("Taker Stand");
        takerStand->setPosition({5, 0, 0});
        SceneObject* o = hidden("Helper");
        helper = o->addComponent<Helper>();
        helper->source.reset(giver);
        helper->sourceStand.reset(sourceStand);
        helper->destinations.push_back({engine::Ref<Taker>(taker), takerStand});
        helper->StackParent.reset(world.createObject("Back", o));
        for (auto& p : helper->ResourcePrefabs) p = giftVariable();
        helper->collectMoveDuration = variable<frame::FloatVariable>(0.3f);
        helper->capacity = capacity;
        helper->speed = speed;
        helper->steps = {
            {capacity + 2, speed + 1}, {capacity + 4, speed + 2}, {capacity + 6, speed + 3}};
        o->setActive(true);
        helper->Hire();
    }

    /// An inactive object: its components wake when it is shown, after their fields are set.
    SceneObject* hidden(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject* o = world.createObject(name, parent);
        o->setActive(false);
        return o;
    }

    std::vector<double> times(const std::string& ev) const {
        std::vector<double> out;
        for (const auto& e : Trace::get().events())
            if (e.value("ev", "") == ev) out.push_back(e["t"].get<double>());
        return out;
    }
};

/// One event per `step` seconds: each gap within a frame of it, and no drift over the run.
void expectPaced(const std::vector<double>& times, double step) {
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], step, 0.021);
    if (times.size() > 1) {
        EXPECT_NEAR(times.back() - times.front(), step * double(times.size() - 1), 0.021);
    }
}

// The whole loop: gifts taken one per give step onto the helper's own back (columns of ten),
// the walk, the items handed over one every 0.1 s, the walk back; the player's stack and its
// counters are never touched.
TEST(Helper, CarriesFromTheGiverToTheTakerAtTheStationsPaces) {
    HelperWorld w;
    w.makeGiver(12);
    w.makeTaker(12, false);
    w.gifts(12);
    w.makeHelper(11);
    w.run(4.0f);
    const auto takes = w.times("helper_take");
    ASSERT_EQ(takes.size(), 11u) << "a full load, then it leaves the last gift";
    expectPaced(takes, Giver::kGiveStepSeconds);
    EXPECT_EQ(w.giver->CurrentGiftCount, 1);
    // Eleven items on its back: a column of ten, the eleventh behind it.
    SceneObject* back = w.helper->StackParent.get();
    ASSERT_EQ(back->childCount(), 11u);
    EXPECT_NEAR(back->child(9)->localPosition().y, 2.88f, 1e-4);
    EXPECT_NEAR(back->child(10)->localPosition().z, -0.3f, 1e-4);
    EXPECT_NEAR(back->child(10)->localPosition().y, 0.0f, 1e-4);

    w.run(3.0f);  // 5 m at 2.5 m/s, eleven hand-overs, and on the way back
    const auto gives = w.times("helper_give");
    ASSERT_EQ(gives.size(), 11u);
    expectPaced(gives, Helper::kGiveStepSeconds);
    EXPECT_NEAR(gives[0] - takes.back(), 2.0 + Helper::kGiveStepSeconds, 0.1);
    EXPECT_EQ(w.taker->TakedObjectsCount, 11);
    EXPECT_EQ(w.helper->delivered(), 11);
    EXPECT_EQ(w.helper->carried(), 0);
    EXPECT_EQ(w.helper->state(), Helper::State::ToSource);

    EXPECT_EQ(w.stack->TotalCollectedCount, 0);
    for (const auto* counter : w.stack->CurrentCollectedCounts) EXPECT_EQ(counter->Value, 0);
    EXPECT_EQ(w.player->childCount(), 0u);
}

// A full taker keeps the helper beside it, still, until a conversion frees a slot; each freed
// slot takes the next item at once.
TEST(Helper, WaitsBesideAFullTakerAndGoesOnAsItFrees) {
    HelperWorld w;
    w.makeGiver(6);
    w.makeTaker(2, true);
    w.gifts(5);
    w.makeHelper(5);
    w.run(1.6f);  // five gifts
    w.run(2.6f);  // the walk and two hand-overs; the first conversion is a second away
    ASSERT_EQ(w.times("helper_give").size(), 2u);
    EXPECT_EQ(w.helper->state(), Helper::State::Giving);
    const Vec3 waiting = w.helper->object()->position();
    EXPECT_NEAR(waiting.x, 5.0f, 0.01f);
    w.run(0.4f);
    EXPECT_EQ(w.times("helper_give").size(), 2u);
    EXPECT_EQ(w.helper->object()->position().x, waiting.x) << "it waits, it does not walk";
    w.run(3.0f);
    const auto gives = w.times("helper_give");
    const auto converted = w.times("converted");
    ASSERT_EQ(gives.size(), 5u);
    ASSERT_GE(converted.size(), 3u);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_GT(gives[i], converted[i - 2]);
        EXPECT_LT(gives[i] - converted[i - 2], Helper::kGiveStepSeconds + 0.05);
    }
    EXPECT_EQ(w.helper->state(), Helper::State::ToSource);
}

// A giver that runs dry: a part load goes after `patience`; with nothing at all the helper
// waits at the giver instead of walking about, and takes the next gift as it comes.
TEST(Helper, APartLoadGoesAfterItsPatienceAndAnEmptyHelperWaits) {
    HelperWorld w;
    w.makeGiver(6);
    w.makeTaker(6, false);
    w.gifts(2);
    w.makeHelper(6);
    w.helper->patience = 3.0f;
    w.run(3.0f);
    EXPECT_EQ(w.helper->carried(), 2);
    EXPECT_EQ(w.helper->state(), Helper::State::Taking);
    w.run(0.9f);
    EXPECT_EQ(w.helper->state(), Helper::State::ToTaker);
    w.run(6.0f);
    EXPECT_EQ(w.taker->TakedObjectsCount, 2);
    EXPECT_EQ(w.helper->state(), Helper::State::Taking);
    const Vec3 at = w.helper->object()->position();
    EXPECT_NEAR(at.x, 0.0f, 0.01f);
    w.run(10.0f);
    EXPECT_EQ(w.helper->object()->position().x, at.x);
    EXPECT_EQ(w.times("helper_give").size(), 2u);
    w.gifts(1);
    w.run(0.3f);
    EXPECT_EQ(w.helper->carried(), 1);
}

// While its taker is not there (a machine not bought yet), the helper leaves the gifts to the
// player; once it is, the helper takes them.
TEST(Helper, TakesNothingWhileItsTakerIsNotThere) {
    HelperWorld w;
    w.makeGiver(6);
    w.makeTaker(6, false);
    w.taker->object()->setActive(false);
    w.gifts(3);
    w.makeHelper(6);
    w.run(3.0f);
    EXPECT_EQ(w.helper->carried(), 0);
    EXPECT_EQ(w.giver->CurrentGiftCount, 3);
    w.taker->object()->setActive(true);
    w.run(1.0f);
    EXPECT_EQ(w.helper->carried(), 3);
}

// Each of the three steps raises the load and the walking speed; a fourth does nothing.
TEST(Helper, StepsRaiseTheLoadAndTheSpeed) {
    struct Case {
        int steps;
        int load;
        double walk;
    };
    for (const Case c :
         {Case{0, 4, 2.0}, Case{1, 6, 5.0 / 3.5}, Case{3, 10, 5.0 / 5.5}, Case{4, 10, 5.0 / 5.5}}) {
        SCOPED_TRACE(c.steps);
        HelperWorld w;
        w.makeGiver(12);
        w.makeTaker(12, false);
        w.gifts(12);
        w.makeHelper(4);
        for (int i = 0; i < c.steps; ++i) w.helper->StepUp();
        EXPECT_EQ(w.helper->step(), std::min(c.steps, 3));
        EXPECT_EQ(w.times("helper_step").size(), size_t(std::min(c.steps, 3)));
        w.run(9.0f);
        const auto takes = w.times("helper_take");
        const auto gives = w.times("helper_give");
        ASSERT_GE(gives.size(), size_t(c.load));
        const auto firstLoad =
            std::count_if(takes.begin(), takes.end(), [&](double t) { return t < gives[0]; });
        EXPECT_EQ(firstLoad, c.load);
        EXPECT_NEAR(gives[0] - takes[size_t(c.load) - 1], c.walk + Helper::kGiveStepSeconds, 0.06);
    }
}

// A post writes the level's prices into its points before they start, and a level without the
// helper shows none of them; the hire sets the helper to work and shows the first step.
TEST(HelperPost, TakesItsPricesFromTheLevelAndHiresTheHelper) {
    for (const bool offered : {true, false}) {
        SCOPED_TRACE(offered);
        HelperWorld w;
        w.makeGiver(6);
        w.makeTaker(6, false);
        levels::GameLevelManager level;
        level.levels.push_back({});
        if (offered) level.helperPrices["LogHelper"] = {7, {3, 4, 5}};
        SceneObject* manager = w.hidden("GameManager");
        auto* gm = manager->addComponent<levels::GameManager>();
        gm->levelsDetails = {&level};
        manager->setActive(true);

        SceneObject* post = w.hidden("Post");
        auto* p = post->addComponent<helpers::HelperPost>();
        SceneObject* h = w.hidden("LogHelper", post);
        auto* helper = h->addComponent<Helper>();
        helper->source.reset(w.giver);
        helper->steps = {{7, 3}, {8, 3.5f}, {9, 4}};
        p->helper.reset(helper);
        auto point = [&](const char* name) {
            auto* item =
                w.world.createObject(name, post)->addComponent<stations::PurchasableItem>();
            item->Price = 99;
            return item;
        };
        p->hirePoint.reset(point("Hire"));
        for (const char* name : {"Step 1", "Step 2", "Step 3"})
            p->stepPoints.push_back(engine::Ref<stations::PurchasableItem>(point(name)));
        post->setActive(true);
        w.run(0.1f);
        EXPECT_EQ(p->offered(), offered);
        EXPECT_EQ(p->hirePoint->object()->activeSelf(), offered);
        EXPECT_EQ(p->hirePoint->Price, offered ? 7 : 99);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(p->stepPoints[i]->object()->activeSelf());
            EXPECT_EQ(p->stepPoints[i]->Price, offered ? int32_t(3 + i) : 99);
        }
        EXPECT_EQ(p->nextPoint(), offered ? p->hirePoint.get() : nullptr);
        if (!offered) continue;
        p->Hire();
        EXPECT_TRUE(h->activeSelf());
        EXPECT_TRUE(helper->hired());
        EXPECT_TRUE(p->stepPoints[0]->object()->activeSelf());
        w.run(1.2f);
        EXPECT_FALSE(p->hirePoint->object()->activeSelf()) << "the bought point goes";
        EXPECT_EQ(p->nextPoint(), p->stepPoints[0].get());
        EXPECT_EQ(p->stepPoints[0]->runtimePrice, 3);
        p->StepUp();
        EXPECT_EQ(helper->step(), 1);
        EXPECT_TRUE(p->stepPoints[1]->object()->activeSelf());
        levels::GameManager::instance.reset(nullptr);
    }
}

}  // namespace

namespace {

// A level asset's helper prices are checked where they are written: the file, the level and the
// field name each problem.
TEST(HelperPrices, BadPricesAreNamedByFileLevelAndField) {
    struct Case {
        const char* prices;
        const char* message;
    };
    const Case cases[] = {
        {R"({"LogHelper": {"hire": 9, "steps": [6, 9]}})",
         "assets/levels/levels.json: Level2: GameLevelManager.helperPrices.LogHelper.steps: "
         "needs the prices of the three steps, has 2"},
        {R"({"LogHelper": {"hire": 0, "steps": [6, 9, 12]}})",
         "GameLevelManager.helperPrices.LogHelper.hire: a hire point needs a price of at least 1"},
        {R"({"LogHelper": {"hire": 9, "steps": [6, -1, 12]}})",
         "GameLevelManager.helperPrices.LogHelper.steps: a step needs a price of at least 1"},
        {R"({"LogHelper": {"hire": "nine", "steps": [6, 9, 12]}})",
         "GameLevelManager.helperPrices.LogHelper.hire: expected an integer"},
        {R"({"LogHelper": {"steps": [6, 9, 12]}})", "helperPrices.LogHelper.hire"},
        {R"([9, 6, 9, 12])", "GameLevelManager.helperPrices: expected an object keyed by name"},
    };
    engine::registerEngineTypes();
    frame::registerTypes();
    stations::registerTypes();
    levels::registerTypes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prices);
        ContentFolder folder{
            {{"assets/levels/levels.json",
              std::string(R"({"Level2": {"type": "GameLevelManager", "levels": [{"maxCounter": 3}],
                                   "helperPrices": )") +
                  c.prices + "}}"}}};
        ContentLibrary library;
        std::vector<std::string> problems;
        EXPECT_FALSE(library.load(folder.dir, problems) && library.validateAll(problems));
        std::string all;
        for (const std::string& p : problems) all += p + "\n";
        EXPECT_NE(all.find(c.message), std::string::npos) << all;
    }
}

}  // namespace
