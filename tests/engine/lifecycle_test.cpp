// Lifecycle order of components: scene loads, components added or instantiated during play,
// inactive objects, enabling and disabling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/library.h"
#include "engine/content/registry.h"
#include "engine/scene/world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string what;  // "id:event"
    // The world's frameCount when the call was made; it is 1 during the first step.
    int64_t frame;
};
// Points to the running test's log, and is null outside SetUp and TearDown, when probes record
// nothing.
std::vector<Entry>* gLog = nullptr;

// Records its lifecycle calls (and its frame ticks) into the shared log.
class LifeProbe : public Component {
  public:
    LifeProbe() = default;
    explicit LifeProbe(std::string name) : id(std::move(name)) {}
    std::string id;
    // Lets a test run code of its own inside a frame tick, for example to create objects there.
    std::function<void(LifeProbe&)> onUpdate;

    void awake() override { rec("awake"); }
    void onEnable() override { rec("enable"); }
    void start() override { rec("start"); }
    void update() override {
        // Logged before the hook runs, so whatever the hook causes stands after this entry. The
        // tests that look right behind "spawner:update" rely on this order.
        rec("update");
        if (onUpdate) onUpdate(*this);
    }
    void onDisable() override { rec("disable"); }
    void onDestroy() override { rec("destroy"); }

  private:
    void rec(const char* event) {
        // TearDown clears gLog before the fixture's members are destroyed, so calls made while the
        // world goes away are dropped by this check.
        if (gLog) gLog->push_back({id + ":" + event, world().time().frameCount});
    }
};

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }

    /// Position of the first entry equal to `what`, or -1.
    long at(const std::string& what) const {
        // Finds the first match only; for a repeated event such as update, that is the first tick.
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].what == what) return long(i);
        return -1;
    }
    int64_t frameOf(const std::string& what) const {
        long i = at(what);
        return i < 0 ? -1 : log[size_t(i)].frame;
    }
    long count(const std::string& what) const {
        return long(
            std::count_if(log.begin(), log.end(), [&](const Entry& e) { return e.what == what; }));
    }
    /// Positions of all entries with this event, for "every X before any Y" checks.
    std::vector<long> all(const std::string& event) const {
        // The colon in the match ties it to the whole event name after the id. Positions come out
        // in rising order, so front() is the earliest and back() the latest.
        std::vector<long> out;
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].what.ends_with(":" + event)) out.push_back(long(i));
        return out;
    }
    // Comparing the last of the first event with the first of the second covers every pair. The
    // empty checks keep a missing event from passing unnoticed and protect back() and front();
    // they leave only this helper, and the calling test goes on.
    void expectAllBefore(const std::string& first, const std::string& second) const {
        auto a = all(first), b = all(second);
        ASSERT_FALSE(a.empty()) << first;
        ASSERT_FALSE(b.empty()) << second;
        EXPECT_LT(a.back(), b.front()) << "every " << first << " comes before any " << second;
    }

    // Declared before world, so it is destroyed after it and outlives the components that write to
    // it.
    std::vector<Entry> log;
    World world;
};

TEST_F(Lifecycle, SceneLoadAwakesAllThenEnablesAllThenStartsBeforeFirstTicks) {
    // The outer function picks a scene by name and returns the function that fills the world; here
    // every name gives the same scene.
    world.setSceneBuilder([](const std::string&) {
        return [](World& w) {
            SceneObject* a = w.createObject("A");
            a->addComponent<LifeProbe>("a1");
            a->addComponent<LifeProbe>("a2");
            SceneObject* b = w.createObject("B", a);
            b->addComponent<LifeProbe>("b1");
            SceneObject* off = w.createObject("Off");
            off->setActive(false);
            w.createObject("OffChild", off)->addComponent<LifeProbe>("hidden");
            // The component is switched off only after it was added, yet no enable is expected for
            // it: during a scene load the enable calls wait until the whole scene is built.
            w.createObject("C")->addComponent<LifeProbe>("disabled")->setEnabled(false);
        };
    });
    ASSERT_TRUE(world.loadSceneNow("Main"));
    EXPECT_EQ(all("awake").size(), 4u) << "a1, a2, b1 and the disabled one";
    EXPECT_EQ(all("enable").size(), 3u);
    EXPECT_TRUE(all("start").empty()) << "start waits for the first frame";
    expectAllBefore("awake", "enable");

    // Two steps tell the events apart: start must appear once and update twice for each active
    // probe.
    world.step(0.1f);
    world.step(0.1f);
    expectAllBefore("enable", "start");
    expectAllBefore("start", "update");
    for (const char* id : {"a1", "a2", "b1"}) {
        EXPECT_EQ(count(std::string(id) + ":start"), 1) << id;
        EXPECT_EQ(count(std::string(id) + ":update"), 2) << id;
    }
    EXPECT_EQ(at("hidden:awake"), -1) << "an inactive object's component is not awoken";
    EXPECT_EQ(at("disabled:enable"), -1);
    EXPECT_EQ(at("disabled:update"), -1);
}

TEST_F(Lifecycle, ComponentAddedDuringPlayIsAwokenAndEnabledAtOnceAndStartsBeforeItsFirstTick) {
    auto* spawner = world.createObject("Spawner")->addComponent<LifeProbe>("spawner");
    // Waiting for frame 2 puts the new object into a world that is already running, not into its
    // first frame.
    spawner->onUpdate = [](LifeProbe& self) {
        if (self.world().time().frameCount == 2)
            self.world().createObject("Late")->addComponent<LifeProbe>("late");
    };
    for (int i = 0; i < 3; ++i) world.step(0.1f);

    long spawned = -1;
    // at() would return the spawner's tick of frame 1, so the tick of frame 2 is searched for by
    // its frame number.
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].what == "spawner:update" && log[i].frame == 2) spawned = long(i);
    ASSERT_GE(spawned, 0);
    // Exact positions show that nothing else is logged between the spawner's tick and the two
    // calls.
    EXPECT_EQ(at("late:awake"), spawned + 1) << "awake at once, inside the tick that added it";
    EXPECT_EQ(at("late:enable"), spawned + 2);
    EXPECT_EQ(frameOf("late:start"), 2) << "starts later in the same frame";
    EXPECT_LT(at("late:start"), at("late:update"));
    EXPECT_EQ(frameOf("late:update"), 3) << "its first frame tick is the next frame's";
}

TEST_F(Lifecycle, InactiveObjectAwakesItsComponentsWhenItBecomesActive) {
    SceneObject* parent = world.createObject("Parent");
    // Switched off before the child exists, so the probe is added to an object that is active
    // itself but has an inactive parent.
    parent->setActive(false);
    SceneObject* child = world.createObject("Child", parent);
    child->addComponent<LifeProbe>("child");
    world.step(0.1f);
    EXPECT_TRUE(log.empty()) << "nothing runs while the parent is inactive";

    parent->setActive(true);
    // Awake and enable come inside setActive, without a step. The size check is fatal because both
    // entries are indexed next.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].what, "child:awake");
    EXPECT_EQ(log[1].what, "child:enable");
    world.step(0.1f);
    EXPECT_LT(at("child:start"), at("child:update"));

    // With the first activation this makes two enables and one disable, while awake stays at one.
    parent->setActive(false);
    parent->setActive(true);
    EXPECT_EQ(count("child:awake"), 1) << "awake runs once";
    EXPECT_EQ(count("child:disable"), 1);
    EXPECT_EQ(count("child:enable"), 2);
    world.step(0.1f);
    EXPECT_EQ(count("child:start"), 1) << "start runs once";
}

TEST_F(Lifecycle, DisableAndEnableGiveOnDisableAndOnEnableAndStopTicks) {
    auto* probe = world.createObject("O")->addComponent<LifeProbe>("p");
    world.step(0.1f);
    ASSERT_EQ(count("p:update"), 1);

    // The log is read right after the call, so onDisable has to run inside setEnabled and not at
    // the next step.
    probe->setEnabled(false);
    EXPECT_EQ(log.back().what, "p:disable");
    probe->setEnabled(false);
    EXPECT_EQ(count("p:disable"), 1) << "no second onDisable";
    world.step(0.1f);
    EXPECT_EQ(count("p:update"), 1) << "a disabled component gets no ticks";

    probe->setEnabled(true);
    EXPECT_EQ(log.back().what, "p:enable");
    world.step(0.1f);
    EXPECT_EQ(count("p:update"), 2);
    EXPECT_EQ(count("p:start"), 1);

    // Switching off the object also gives onDisable, although the component's own enabled setting
    // is not touched.
    probe->object()->setActive(false);
    EXPECT_EQ(log.back().what, "p:disable");
    EXPECT_FALSE(probe->isActiveAndEnabled());
    world.step(0.1f);
    EXPECT_EQ(count("p:update"), 2);
}

TEST_F(Lifecycle, ComponentDisabledBeforeItStartedStartsWhenEnabledAgain) {
    auto* probe = world.createObject("O")->addComponent<LifeProbe>("p");
    // The probe was enabled when it was added, so its start is already due; disabling it before
    // the first step must hold that start back, not lose it.
    probe->setEnabled(false);
    world.step(0.1f);
    EXPECT_EQ(at("p:start"), -1);
    probe->setEnabled(true);
    world.step(0.1f);
    EXPECT_EQ(count("p:start"), 1);
    EXPECT_LT(at("p:start"), at("p:update"));
}

// --- templates instantiated during play -----------------------------------------------------

class LifecycleContent : public Lifecycle {
  protected:
    void SetUp() override {
        // The base runs first so that gLog is set before the scene load below can create probes.
        Lifecycle::SetUp();
        // The template names this type and its id field in JSON, so both are registered before the
        // library loads. Probes made from it get their id here, not through the constructor.
        Registry::get().component<LifeProbe>("LifeProbe").field("id", &LifeProbe::id);
        // The process id keeps test runs at the same time apart. Ids are reused, so a folder left
        // by an earlier run is removed first.
        dir = fs::temp_directory_path() / ("driftwood_lifecycle_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        write("scenes.json", R"({"scenes": ["Main"]})");
        write("scenes/Main.json", R"({"objects": [{"name": "Spawner"}]})");
        write("templates/pair.json", R"({"name": "Pair",
            "components": [{"type": "LifeProbe", "id": "root"}],
            "children": [{"name": "Kid", "components": [{"type": "LifeProbe", "id": "kid"}]}]})");
        std::vector<std::string> problems;
        // The message is built only when the load fails, so front() is not called on the empty
        // list of a good load. A fatal failure in SetUp also skips the test body.
        ASSERT_TRUE(library.load(dir, problems)) << problems.front();
        // The world must know the library before it can load "Main", which exists only as JSON.
        library.attachTo(world);
        ASSERT_TRUE(world.loadSceneNow("Main"));
    }
    void TearDown() override {
        Lifecycle::TearDown();
        fs::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) {
        // For "scenes.json" the parent is dir itself, so the first write also creates the folder
        // that SetUp removed.
        fs::create_directories((dir / name).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the library reads it.
        std::ofstream(dir / name) << text;
    }
    fs::path dir;
    ContentLibrary library;
};

TEST_F(LifecycleContent, InstanceMadeInAFrameTickIsAwokenEnabledAndStartedBeforeItsFirstTick) {
    SceneObject* made = nullptr;
    auto* spawner = world.find("Spawner")->addComponent<LifeProbe>("spawner");
    // The hook holds references to locals of this test, so ticks that call it must happen before
    // the test returns.
    spawner->onUpdate = [&](LifeProbe& self) {
        // Without this check the second step would make another instance.
        if (self.world().time().frameCount != 1) return;
        // The template is found by its file name, "pair", not by the "Pair" in its name field.
        made = ContentLibrary::current()->instantiate(self.world(), *library.findTemplate("pair"),
                                                      Vec3{1, 2, 3}, Quat{});
    };
    world.step(0.1f);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->position(), (Vec3{1, 2, 3}));
    long spawned = at("spawner:update");
    // Within the instance: every awake, then every onEnable, right inside the tick.
    std::vector<std::string> order;
    // Takes the four entries after the spawner's tick: two awakes and two enables. If fewer were
    // logged, the loop stops early and the comparison fails instead of reading past the end.
    for (size_t i = size_t(spawned) + 1; i < size_t(spawned) + 5 && i < log.size(); ++i)
        order.push_back(log[i].what);
    // Child first or parent first are both accepted, but the same order must hold for awake and
    // for enable.
    EXPECT_TRUE(
        (order ==
         std::vector<std::string>{"kid:awake", "root:awake", "kid:enable", "root:enable"}) ||
        (order == std::vector<std::string>{"root:awake", "kid:awake", "root:enable", "kid:enable"}))
        << "got " << ::testing::PrintToString(order);
    // The start comes in frame 1, the frame that made the instance, while the first tick waits for
    // frame 2.
    EXPECT_EQ(frameOf("root:start"), 1);
    EXPECT_EQ(frameOf("kid:start"), 1);
    world.step(0.1f);
    EXPECT_LT(at("root:start"), at("root:update"));
    EXPECT_EQ(frameOf("root:update"), 2);
}

}  // namespace
