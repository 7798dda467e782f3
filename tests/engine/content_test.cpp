// Content folders: every kind of authoring mistake is reported with file, object path and
// field; templates resolve their references inside each instance; events call operations.
#include <gtest/gtest.h>
#include <unistd.h>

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

enum class ProbeMode { Idle = 0, Chop = 1, Carry = 2 };

class ProbeData : public Asset {
  public:
    float value = 0;
};

// A record with a required field and a check of its own.
struct ProbeRange {
    int min = 0;
    int max = 0;
};

// Covers the kinds of value the tests write into content: number, record, object reference, event,
// asset and enum. The operations Hit and SetSpeed leave visible traces, so a test can tell whether
// a binding ran.
class Probe : public Component {
  public:
    float speed = 1;
    ProbeRange range;
    Ref<SceneObject> target;
    Event onHit;
    // Points at an asset the library owns; null when the document names none.
    ProbeData* data = nullptr;
    ProbeMode mode = ProbeMode::Idle;
    int hits = 0;
    void Hit() { ++hits; }
    void SetSpeed(float s) { speed = s; }
};

// A second type, so a scene can hold an object without the required reference.
class Marker : public Component {
  public:
    std::string label;
};

// required() applies to the field named just before it: max is required and min is not, target is
// required and the other Probe fields may be left out. The names given here are the ones used in
// the JSON and in error paths such as Probe.range.max. Runs before each test, so the same names
// are registered repeatedly.
void registerProbeTypes() {
    auto& r = Registry::get();
    r.enumeration<ProbeMode>("ProbeMode", {{"Idle", 0}, {"Chop", 1}, {"Carry", 2}});
    r.asset<ProbeData>("ProbeData").field("value", &ProbeData::value);
    r.record<ProbeRange>("ProbeRange")
        .field("min", &ProbeRange::min)
        .field("max", &ProbeRange::max)
        .required()
        .check([](const ProbeRange& range, LoadContext& ctx) {
            // Reported against min, so the path in the message ends in Probe.range.min. Equal
            // bounds pass.
            if (range.min > range.max) ctx.fieldError("min", "is above max");
        });
    r.component<Probe>("Probe")
        .field("speed", &Probe::speed)
        .field("range", &Probe::range)
        .field("target", &Probe::target)
        .required()
        .field("onHit", &Probe::onHit)
        .field("data", &Probe::data)
        .field("mode", &Probe::mode)
        .op("Hit", &Probe::Hit)
        .op("SetSpeed", &Probe::SetSpeed);
    r.component<Marker>("Marker").field("label", &Marker::label);
}

class Content : public ::testing::Test {
  protected:
    void SetUp() override {
        registerProbeTypes();
        // Process id and test name keep tests that run side by side in separate folders; the
        // removal clears what an aborted run may have left. items.json gives references a valid
        // target, "items/wood": the file's path below assets, then the key.
        dir = fs::temp_directory_path() /
              ("driftwood_content_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        write("assets/items.json", R"({"wood": {"type": "ProbeData", "value": 2.5}})");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Creates missing folders and replaces an existing file, which lets a test rewrite a document
    // and load again.
    void write(const std::string& name, const std::string& text) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
    }
    // Takes the JSON array as text; its order gives the scene indices that loadScene uses.
    void scenes(const std::string& list) { write("scenes.json", R"({"scenes": )" + list + "}"); }
    /// Loads and validates everything; returns every problem.
    std::vector<std::string> problemsOf() {
        std::vector<std::string> problems;
        // Validation looks at loaded content, so it is skipped when loading fails and the load's
        // own problems are returned.
        if (library.load(dir, problems)) library.validateAll(problems);
        return problems;
    }
    void loadOrFail() {
        std::vector<std::string> problems = problemsOf();
        ASSERT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        // Reached with no problems reported, so the world gets scenes that have passed validation.
        library.attachTo(world);
    }

    fs::path dir;
    // Declared before world and so destroyed after it: components in the world point at assets
    // held here.
    ContentLibrary library;
    World world;
};

TEST_F(Content, EveryMistakeIsReportedWithFileObjectPathAndField) {
    struct Case {
        const char* what;
        std::string object;  // the faulty object, a child "Island/Bad" of the scene's root
        std::vector<std::string> expected;
    };
    // The smallest valid Probe, without its braces, so that a case can append one faulty field.
    // Cases about the type or target itself write the component out.
    const std::string good = R"("type": "Probe", "target": "Island")";
    const Case cases[] = {
        {"unknown component type",
         R"({"name": "Bad", "components": [{"type": "Hovercraft"}]})",
         {"scenes/Main.json", "Island/Bad", "components[0]",
          "unknown component type \"Hovercraft\""}},
        {"unknown field",
         R"({"name": "Bad", "components": [{)" + std::string(good) + R"(, "sped": 2}]})",
         {"scenes/Main.json", "Island/Bad", "Probe.sped", "unknown field"}},
        {"string for a float",
         R"({"name": "Bad", "components": [{)" + good + R"(, "speed": "fast"}]})",
         {"scenes/Main.json", "Island/Bad", "Probe.speed", "expected a number, got a string"}},
        {"dangling object reference",
         R"({"name": "Bad", "components": [{"type": "Probe", "target": "Island/Ghost"}]})",
         {"scenes/Main.json", "Island/Bad", "Probe.target", "no scene object \"Island/Ghost\""}},
        {"dangling asset id",
         R"({"name": "Bad", "components": [{)" + good + R"(, "data": "items/stone"}]})",
         {"scenes/Main.json", "Island/Bad", "Probe.data", "no asset \"items/stone\""}},
        {"unknown operation in an event binding",
         R"({"name": "Bad", "components": [{)" + good +
             R"(, "onHit": [{"target": "Island", "component": "Probe", "op": "Explode"}]}]})",
         {"scenes/Main.json", "Island/Bad", "Probe.onHit[0]",
          "unknown operation \"Explode\" of Probe"}},
        {"missing required reference",
         R"({"name": "Bad", "components": [{"type": "Probe", "speed": 3}]})",
         {"scenes/Main.json", "Island/Bad", "Probe.target", "required scene object is not set"}},
        {"unknown object key",
         R"({"name": "Bad", "colour": "red"})",
         {"scenes/Main.json", "Island/Bad", "colour", "unknown object key"}},
        {"bad enum name",
         R"({"name": "Bad", "components": [{)" + good + R"(, "mode": "Dance"}]})",
         {"scenes/Main.json", "Island/Bad", "Probe.mode", "\"Dance\" is not a ProbeMode", "Chop"}},
        {"a record without its required field",
         R"({"name": "Bad", "components": [{)" + good + R"(, "range": {"min": 1}}]})",
         {"scenes/Main.json", "Island/Bad", "Probe.range.max", "required"}},
        {"a record that fails its own check",
         R"({"name": "Bad", "components": [{)" + good + R"(, "range": {"min": 3, "max": 1}}]})",
         {"scenes/Main.json", "Island/Bad", "Probe.range.min", "is above max"}},
        {"argument of the wrong type for an operation",
         R"({"name": "Bad", "components": [{)" + good +
             R"(, "onHit": [{"target": "Island", "component": "Probe", "op": "SetSpeed", "arg": true}]}]})",
         {"scenes/Main.json", "Island/Bad", "Probe.onHit[0]", "expected a number"}},
    };
    // The library is reused, so a load has to replace the content of the case before. Island is a
    // valid Probe aimed at itself; the fault lies in its child alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scenes(R"(["Main"])");
        write(
            "scenes/Main.json",
            R"({"objects": [{"name": "Island", "components": [{"type": "Probe", "target": "Island"}],
            "children": [)" +
                c.object + "]}]}");
        std::vector<std::string> problems = problemsOf();
        bool found = false;
        for (const std::string& p : problems) {
            bool all = true;
            // One message must hold the whole set of fragments; pieces spread over several
            // messages do not count. For the misspelt field a single message has to name
            // scenes/Main.json, Island/Bad, Probe.sped and "unknown field". Further messages are
            // allowed.
            for (const std::string& part : c.expected)
                all = all && p.find(part) != std::string::npos;
            found = found || all;
        }
        EXPECT_TRUE(found) << ::testing::PrintToString(problems);
    }
}

TEST_F(Content, BadJsonAndBadTemplatesAreReportedByFile) {
    scenes(R"(["Main"])");
    write("scenes/Main.json", R"({"objects": [)");
    std::vector<std::string> problems;
    EXPECT_FALSE(library.load(dir, problems));
    ASSERT_FALSE(problems.empty());
    // rfind with position 0 tests for a prefix, so the message must open with the file's name.
    EXPECT_EQ(problems[0].rfind("scenes/Main.json: not valid JSON", 0), 0u) << problems[0];
    EXPECT_TRUE(library.sceneList().empty()) << "nothing is half-loaded";
    // Found by fuzzing: a number past the range of a double is refused like any bad JSON (the
    // JSON library throws it as out of range, which once ended the program).
    write("scenes/Main.json", R"({"objects": [{"name": "Island", "position": [1e400, 0, 0]}]})");
    problems.clear();
    EXPECT_FALSE(library.load(dir, problems));
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].rfind("scenes/Main.json: not valid JSON", 0), 0u) << problems[0];

    write("scenes/Main.json", R"({"objects": []})");
    write("templates/crate.json", R"({"name": "Crate", "children": [{"name": "Lid",
        "components": [{"type": "Probe", "target": "Hinge"}]}]})");
    // No scene places the crate, so the mistake comes to light because validateAll checks
    // templates by themselves. The path starts at the template's root, Crate, and target is looked
    // up inside the template, where no Hinge exists.
    problems = problemsOf();
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    for (const char* part :
         {"templates/crate.json", "Crate/Lid", "Probe.target", "no scene object \"Hinge\""})
        EXPECT_NE(problems[0].find(part), std::string::npos) << part << " in " << problems[0];
}

TEST_F(Content, ValidSceneReadsEveryKindOfField) {
    scenes(R"(["Main"])");
    // Scene paths start at a root object, so Island names its own child as Island/Door, and the
    // reference resolves although the child is written later. A single number as scale sets the
    // three axes. A binding without a component calls the operation on the scene object itself.
    write("scenes/Main.json", R"({"objects": [
        {"name": "Island", "tag": "Ground", "layer": 3, "position": [1, 2, 3], "scale": 2,
         "components": [{"type": "Probe", "target": "Island/Door", "speed": 4, "data": "items/wood",
                         "mode": "Carry", "onHit": [
                           {"target": "Island/Door", "op": "SetActive", "arg": false},
                           {"target": "Island", "component": "Probe", "op": "SetSpeed", "arg": 7.5},
                           {"target": "Island", "component": "Probe", "op": "Hit"}]}],
         "children": [{"name": "Door", "components": [{"type": "Marker", "label": "front"}]},
                      {"name": "Off", "active": false}]}]})");
    loadOrFail();
    ASSERT_TRUE(world.loadSceneNow("Main"));
    SceneObject* island = world.find("Island");
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->tag(), "Ground");
    EXPECT_EQ(island->layer(), 3);
    EXPECT_EQ(island->localScale(), (Vec3{2, 2, 2}));
    auto* probe = island->getComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    SceneObject* door = world.find("Island/Door");
    EXPECT_EQ(probe->target.get(), door);
    EXPECT_EQ(probe->speed, 4.0f);
    ASSERT_NE(probe->data, nullptr);
    EXPECT_EQ(probe->data->value, 2.5f);
    EXPECT_EQ(probe->mode, ProbeMode::Carry);
    // find reaches inactive objects too.
    EXPECT_FALSE(world.find("Island/Off")->activeSelf());
    EXPECT_EQ(door->getComponent<Marker>()->label, "front");

    ASSERT_EQ(probe->onHit.listenerCount(), 3u);
    // invoke is given no argument: false and 7.5 come from the bindings, and Hit takes none.
    probe->onHit.invoke();
    EXPECT_FALSE(door->activeSelf()) << "SetActive binding";
    EXPECT_EQ(probe->speed, 7.5f) << "the constant argument reaches the operation";
    EXPECT_EQ(probe->hits, 1);
}

TEST_F(Content, TemplateReferencesResolveInsideEachInstance) {
    scenes(R"(["Main"])");
    write("scenes/Main.json", R"({"objects": [{"name": "Yard", "children": [
        {"template": "crate", "name": "Placed", "position": [5, 0, 0]}]}]})");
    // Template paths start inside the template: "Lid" is the root's child and "." the root itself.
    // The scene never writes Yard/Placed/Lid; the path is resolved again for each copy.
    write("templates/crate.json", R"({"name": "Crate", "components": [
        {"type": "Probe", "target": "Lid", "onHit": [{"target": "Lid", "op": "SetActive", "arg": false}]}],
        "children": [{"name": "Lid", "components": [{"type": "Probe", "target": "."}]}]})");
    loadOrFail();
    ASSERT_TRUE(world.loadSceneNow("Main"));

    SceneObject* placed = world.find("Yard/Placed");
    ASSERT_NE(placed, nullptr) << "a template placed in a scene takes the node's name";
    EXPECT_EQ(placed->localPosition(), (Vec3{5, 0, 0}));
    EXPECT_EQ(placed->getComponent<Probe>()->target.get(), world.find("Yard/Placed/Lid"));

    const Template* crate = library.findTemplate("crate");
    ASSERT_NE(crate, nullptr);
    SceneObject* a = library.instantiate(world, *crate, Vec3{1, 0, 0}, Quat{});
    // The position is in world space even with a parent: placed sits at x = 5, so the copy needs a
    // local x of -3 to stand at 2.
    SceneObject* b = library.instantiate(world, *crate, Vec3{2, 0, 0}, Quat{}, placed);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a, b);
    SceneObject* lidA = a->find("Lid");
    SceneObject* lidB = b->find("Lid");
    ASSERT_TRUE(lidA && lidB);
    EXPECT_NE(lidA, lidB);
    EXPECT_EQ(a->getComponent<Probe>()->target.get(), lidA);
    EXPECT_EQ(b->getComponent<Probe>()->target.get(), lidB);
    EXPECT_EQ(lidB->getComponent<Probe>()->target.get(), b) << "\".\" is the instance's root";
    EXPECT_EQ(b->parent(), placed);
    EXPECT_NEAR(b->position().x, 2.0f, 1e-5f);

    a->getComponent<Probe>()->onHit.invoke();
    EXPECT_FALSE(lidA->activeSelf());
    EXPECT_TRUE(lidB->activeSelf()) << "copies are independent";
    // The other copy keeps the class default of 1, since the template sets no speed.
    a->getComponent<Probe>()->speed = 9;
    EXPECT_EQ(b->getComponent<Probe>()->speed, 1.0f);
}

TEST_F(Content, PlacementOverridesReplaceValuesAndAddBindingsInThePlacingDocument) {
    scenes(R"(["Main"])");
    // An override without a path addresses the template's root; "Lid" addresses the child. Plain
    // values such as speed replace the template's, while event bindings are added, so A's onHit
    // has both Hit and the Lamp binding. "Lamp" is looked up in the scene, as the override is
    // written there.
    write("scenes/Main.json", R"({"objects": [
        {"name": "Lamp", "components": [{"type": "Marker", "label": "lamp"}]},
        {"name": "Yard", "children": [
          {"template": "crate", "name": "A", "overrides": [
            {"component": "Probe", "fields": {"speed": 3, "target": "Lamp",
              "onHit": [{"target": "Lamp", "op": "SetActive", "arg": false}]}},
            {"path": "Lid", "component": "Marker", "fields": {"label": "open"}}]},
          {"template": "crate", "name": "B"}]}]})");
    write("templates/crate.json", R"({"name": "Crate", "components": [
        {"type": "Probe", "target": "Lid", "speed": 2,
         "onHit": [{"target": ".", "component": "Probe", "op": "Hit"}]}],
        "children": [{"name": "Lid", "components": [{"type": "Marker", "label": "shut"}]}]})");
    loadOrFail();
    ASSERT_TRUE(world.loadSceneNow("Main"));
    auto* a = world.find("Yard/A")->getComponent<Probe>();
    auto* b = world.find("Yard/B")->getComponent<Probe>();
    EXPECT_EQ(a->speed, 3.0f);
    EXPECT_EQ(a->target.get(), world.find("Lamp")) << "paths of the placing document";
    EXPECT_EQ(world.find("Yard/A/Lid")->getComponent<Marker>()->label, "open");
    a->onHit.invoke();
    EXPECT_EQ(a->hits, 1) << "the template's own binding stays";
    EXPECT_FALSE(world.find("Lamp")->activeSelf()) << "the override's binding is added";
    EXPECT_EQ(b->speed, 2.0f) << "other placements keep the template's values";
    EXPECT_EQ(b->target.get(), world.find("Yard/B/Lid"));
    EXPECT_EQ(world.find("Yard/B/Lid")->getComponent<Marker>()->label, "shut");

    struct Case {
        const char* what;
        std::string overrides;
        std::vector<std::string> expected;
    };
    // Target "Lid" fails because override paths belong to the scene, where the lid is Yard/A/Lid.
    // A null target is found out because the required check sees the values after the overrides,
    // although the template itself supplies a valid one.
    const Case cases[] = {
        {"no such child",
         R"([{"path": "Hinge", "component": "Marker", "fields": {}}])",
         {"scenes/Main.json", "Yard/A", "overrides[0]", "no object \"Hinge\""}},
        {"no such component",
         R"([{"path": "Lid", "component": "Probe", "fields": {}}])",
         {"Yard/A", "overrides[0]", "no Probe on \"Lid\""}},
        {"unknown field",
         R"([{"component": "Probe", "fields": {"sped": 1}}])",
         {"scenes/Main.json", "Yard/A", "Probe.sped", "unknown field"}},
        {"reference resolved in the scene",
         R"([{"component": "Probe", "fields": {"target": "Lid"}}])",
         {"Yard/A", "Probe.target", "no scene object \"Lid\""}},
        {"required value cleared",
         R"([{"component": "Probe", "fields": {"target": null}}])",
         {"Yard/A", "Probe.target"}},
        {"malformed", R"([{"component": "Probe"}])", {"Yard/A", "overrides[0]", "\"fields\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // crate.json from above stays in place; the scene alone changes from case to case.
        write("scenes/Main.json", R"({"objects": [{"name": "Lamp"}, {"name": "Yard", "children": [
            {"template": "crate", "name": "A", "overrides": )" +
                                      c.overrides + "}]}]}");
        std::vector<std::string> problems = problemsOf();
        bool found = false;
        for (const std::string& p : problems) {
            bool all = true;
            for (const std::string& part : c.expected)
                all = all && p.find(part) != std::string::npos;
            found = found || all;
        }
        EXPECT_TRUE(found) << ::testing::PrintToString(problems);
    }
    // Even an empty list is refused on an object that places no template.
    write("scenes/Main.json", R"({"objects": [{"name": "Lamp", "overrides": []}]})");
    std::vector<std::string> problems = problemsOf();
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems[0].find("overrides apply to a template placement"), std::string::npos)
        << problems[0];
}

TEST_F(Content, BrokenTemplateInstantiatedDuringPlayLeavesNothingBehind) {
    scenes(R"(["Main"])");
    write("scenes/Main.json", R"({"objects": [{"name": "Yard"}]})");
    write("templates/bad.json",
          R"({"name": "Bad", "components": [{"type": "Probe", "target": "Nowhere"}],
        "children": [{"name": "Kid", "components": [{"type": "Marker"}]}]})");
    std::vector<std::string> problems;
    ASSERT_TRUE(library.load(dir, problems));  // templates are checked by validateAll
    library.attachTo(world);
    ASSERT_TRUE(world.loadSceneNow("Main"));
    const size_t before = world.objectCount();
    EXPECT_EQ(library.instantiate(world, *library.findTemplate("bad")), nullptr);
    // Counted straight after the refused instantiation, before a frame could clean up, so
    // half-built objects may not linger until the next step. The child Kid makes sure descendants
    // are covered as well.
    EXPECT_EQ(world.objectCount(), before);
    // The step shows that nothing was left queued to appear: Yard is still the single root.
    world.step(0.1f);
    EXPECT_EQ(world.roots().size(), 1u);
}

TEST_F(Content, SceneWithBadContentIsRefusedAndTheRunningSceneStays) {
    scenes(R"(["Good", "Bad"])");
    write("scenes/Good.json",
          R"({"objects": [{"name": "Home", "components": [{"type": "Marker"}]}]})");
    // First is valid and stands before the faulty Second, so building objects while reading would
    // leave it behind.
    write("scenes/Bad.json", R"({"objects": [{"name": "First"},
        {"name": "Second", "components": [{"type": "Probe", "target": "Nowhere"}]}]})");
    std::vector<std::string> problems;
    ASSERT_TRUE(library.load(dir, problems));
    // The library is attached although validation failed: a scene is judged again when it is
    // loaded, so Good runs while Bad is refused.
    EXPECT_FALSE(library.validateAll(problems));
    library.attachTo(world);
    ASSERT_TRUE(world.loadSceneNow("Good"));
    SceneObject* home = world.find("Home");
    EXPECT_FALSE(world.loadSceneNow("Bad"));
    // Index 1 is Bad in scenes.json. This load is carried out in the step, so both the immediate
    // and the deferred way have to refuse it.
    world.loadScene(1);
    world.step(0.1f);
    EXPECT_EQ(world.activeSceneName(), "Good");
    // The pointer taken earlier still matches, so Good was kept and not rebuilt.
    EXPECT_EQ(world.find("Home"), home);
    EXPECT_EQ(world.find("First"), nullptr) << "nothing of the refused scene is built";
    EXPECT_EQ(world.roots().size(), 1u);
    // Checking a scene beforehand must leave World::current where it was, as that is shared by the
    // whole process.
    EXPECT_EQ(World::current(), &world) << "the dry run does not steal the running world";
}

}  // namespace
