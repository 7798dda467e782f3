// Variable assets (reset on load, sharing), GenericReference and the string helper.
#include "frame/variables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/library.h"
#include "engine/engine_types.h"
#include "frame/frame_types.h"
#include "frame/so_utility.h"
#include "frame_test_world.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Two holders of variable assets, as gameplay components hold them.
class CounterHolder : public Component {
  public:
    // Null until a scene load resolves the asset key written in the scene's JSON; the scene below
    // sets only counter, never offset.
    frame::IntVariable* counter = nullptr;
    frame::Vector3Variable* offset = nullptr;
};

// Creates the parent folders first because ofstream makes no directories. The stream is a
// temporary, so it is flushed and closed at the end of its statement and the text is on disk
// before a library reads it.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// gtest builds a new fixture for each test, so a test may add files or change values without the
// next one seeing them.
class VariableAssets : public testing::Test {
  protected:
    // Registration comes before any load because the JSON refers to components and variables by
    // their type names. It runs again before each test of this fixture.
    void SetUp() override {
        registerEngineTypes();
        frame::registerTypes();
        Registry::get()
            .component<CounterHolder>("FrameTestCounterHolder")
            .field("counter", &CounterHolder::counter)
            .field("offset", &CounterHolder::offset);
        // A scene's name in this list is also its file name: "S" is read from scenes/S.json.
        writeFile(dir.path / "scenes.json", R"({"scenes": ["S"]})");
        // Both objects give the same asset key, which is what the sharing test relies on.
        writeFile(dir.path / "scenes" / "S.json", R"({"objects": [
          {"name": "Stack", "components": [{"type": "FrameTestCounterHolder", "counter": "vars/counters/logs"}]},
          {"name": "Market", "components": [{"type": "FrameTestCounterHolder", "counter": "vars/counters/logs"}]}
        ]})");
        // An asset's key is its file's path under assets without the extension, then its name in
        // the file: "logs" in assets/vars/counters.json becomes vars/counters/logs. The logs and
        // planks entries have the same default of 5 on purpose, so a test can tell one shared
        // asset from two assets with equal values.
        writeFile(dir.path / "assets" / "vars" / "counters.json", R"({
          "logs": {"type": "IntVariable", "DeveloperDescription": "carried logs", "_defaultValue": 5},
          "planks": {"type": "IntVariable", "_defaultValue": 5},
          "speed": {"type": "FloatVariable", "_defaultValue": 2.5},
          "input": {"type": "Vector2Variable", "_defaultValue": [0.5, -1]},
          "offset": {"type": "Vector3Variable", "_defaultValue": [1, 2, 3]},
          "turn": {"type": "QuaternionVariable", "_defaultValue": [0, 90, 0]},
          "tint": {"type": "ColorVariable", "_defaultValue": "#ff0000"},
          "flag": {"type": "BoolVariable", "_defaultValue": true},
          "anchor": {"type": "TransformVariable"},
          "prefab": {"type": "GameObjectVariable", "_defaultValue": null},
          "skin": {"type": "MaterialVariable", "_defaultValue": null}
        })");
    }
    frametest::TempDir dir;
};

// The first library lives in its own block and is gone before the second one loads the same
// folder. If the 7 written in the first run were saved to the file or kept in some global state,
// the second run would read 7 instead of 5.
TEST_F(VariableAssets, EveryRunStartsFromTheAuthoredDefault) {
    {
        ContentLibrary run1;
        std::vector<std::string> problems;
        ASSERT_TRUE(run1.load(dir.path, problems)) << problems.front();
        auto* logs = run1.asset<frame::IntVariable>("vars/counters/logs");
        ASSERT_NE(logs, nullptr);
        EXPECT_EQ(logs->Value, 5);
        EXPECT_EQ(logs->DeveloperDescription, "carried logs");
        // Value and _originalValue show the same number, so a write to one is read through the
        // other. The authored _defaultValue must stay at 5, since it is what a run starts from.
        logs->Value = 7;
        EXPECT_EQ(logs->_originalValue, 7);
        EXPECT_EQ(logs->_defaultValue, 5);
    }
    ContentLibrary run2;
    std::vector<std::string> problems;
    ASSERT_TRUE(run2.load(dir.path, problems));
    EXPECT_EQ(run2.asset<frame::IntVariable>("vars/counters/logs")->Value, 5);
    EXPECT_FLOAT_EQ(run2.asset<frame::FloatVariable>("vars/counters/speed")->Value, 2.5f);
    EXPECT_EQ(run2.asset<frame::Vector2Variable>("vars/counters/input")->Value, (Vec2{0.5f, -1}));
    EXPECT_EQ(run2.asset<frame::Vector3Variable>("vars/counters/offset")->Value, (Vec3{1, 2, 3}));
    // The asset gives Euler angles in degrees and the variable holds a rotation, so 90 goes
    // through a conversion each way and is compared with a tolerance.
    EXPECT_NEAR(run2.asset<frame::QuaternionVariable>("vars/counters/turn")->Value.eulerAngles().y,
                90.0f, 1e-3f);
    // The authored colour has no alpha part, and the result must be opaque.
    EXPECT_EQ(run2.asset<frame::ColorVariable>("vars/counters/tint")->Value, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(run2.asset<frame::BoolVariable>("vars/counters/flag")->Value);
    // This entry has no _defaultValue at all, while the two after it give an explicit null; each
    // must load without a problem and end up unset.
    EXPECT_FALSE(run2.asset<frame::TransformVariable>("vars/counters/anchor")->Value);
    EXPECT_EQ(run2.asset<frame::GameObjectVariable>("vars/counters/prefab")->Value.prefab, nullptr);
    EXPECT_EQ(run2.asset<frame::MaterialVariable>("vars/counters/skin")->Value, nullptr);
}

TEST_F(VariableAssets, HoldersShareOneValueAndEqualDefaultsStayIndependent) {
    ContentLibrary content;
    std::vector<std::string> problems;
    ASSERT_TRUE(content.load(dir.path, problems));
    World world;
    Services services;
    world.setServices(&services);
    // The content is attached before the scene is loaded, because the world gets scene "S" from
    // it.
    content.attachTo(world);
    ASSERT_TRUE(world.loadSceneNow("S"));
    auto* stack = world.find("Stack")->getComponent<CounterHolder>();
    auto* market = world.find("Market")->getComponent<CounterHolder>();
    // Compares addresses, not values: equal numbers alone would not prove that the two holders
    // share one asset.
    ASSERT_EQ(stack->counter, market->counter);
    // The default 5 plus 3 must read as 8 through the other holder.
    stack->counter->Value += 3;
    EXPECT_EQ(market->counter->Value, 8);
    market->counter->_originalValue = 1;  // some callers write the field directly
    EXPECT_EQ(stack->counter->Value, 1);
    // Planks started from the same 5 as logs and must not follow the writes of 8 and 1.
    EXPECT_EQ(content.asset<frame::IntVariable>("vars/counters/planks")->Value, 5);
}

TEST_F(VariableAssets, AWrongValueTypeIsReportedWithItsPlace) {
    // Added beside the valid counters.json, so the only faulty entry in the folder is this one and
    // the first problem must be about it.
    writeFile(dir.path / "assets" / "vars" / "bad.json",
              R"({"speed": {"type": "FloatVariable", "_defaultValue": "fast"}})");
    ContentLibrary content;
    std::vector<std::string> problems;
    EXPECT_FALSE(content.load(dir.path, problems));
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("FloatVariable._defaultValue"), std::string::npos)
        << problems.front();
}

TEST(GenericReference, ReadsAndWritesTheHeldValueOrTheLinkedAsset) {
    frame::FloatVariable speed;
    speed._defaultValue = 4.0f;
    // No library loads this variable, so the test makes the call itself; it copies the default 4
    // into Value, which the linked read below expects.
    speed.onLoaded();

    frame::GenericReference<float> ref(2.5f);
    EXPECT_TRUE(ref.UseConstant);
    EXPECT_FLOAT_EQ(ref.Value(), 2.5f);
    // Value() returns a reference that can be assigned to. In constant mode the write lands in
    // ConstantValue.
    ref.Value() = 3.0f;
    EXPECT_FLOAT_EQ(ref.ConstantValue, 3.0f);

    ref.Variable = &speed;
    ref.UseConstant = false;
    EXPECT_FLOAT_EQ(ref.Value(), 4.0f);
    // With the link in use the same assignment goes to the asset, and the reference's own constant
    // keeps its earlier 3.
    ref.Value() = 9.0f;
    EXPECT_FLOAT_EQ(speed.Value, 9.0f);
    EXPECT_FLOAT_EQ(ref.ConstantValue, 3.0f);

    ref.Variable = nullptr;  // no link: the held value, not a crash
    // Capture starts before the read so that its warning is counted. UseConstant is still false
    // here, so the read falls back to the constant 3 and warns once.
    LogCapture log;
    EXPECT_FLOAT_EQ(ref.Value(), 3.0f);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);

    // A default-made reference uses its constant, and that constant is zero-initialised rather
    // than left undefined.
    frame::GenericReference<int32_t> empty;
    EXPECT_TRUE(empty.UseConstant);
    EXPECT_EQ(empty.Value(), 0);
}

TEST(FirstCharToUpper, UpperCasesOnlyTheFirstCharacter) {
    // Pairs of input and expected output. The "wOOD" row shows that the rest of the word is left
    // alone, not lowered.
    const std::pair<const char*, const char*> cases[] = {
        {"wood", "Wood"},
        {"a", "A"},
        {"Plank", "Plank"},
        {"1st log", "1st log"},
        {"wOOD", "WOOD"},
        {"\xe6\x9c\xa8", "\xe6\x9c\xa8"},  // a Chinese character has no case
        // Letters beyond ASCII follow the same case rules, whatever the process locale.
        {"\xc3\xa9lan", "\xc3\x89lan"},            // e acute
        {"\xce\xb1\xce\xb2", "\xce\x91\xce\xb2"},  // Greek alpha, beta
        {"\xc7\x86z", "\xc7\x84z"},                // the dz digraph takes its upper-case form
        // A character outside the basic plane is not one character of the text's 16-bit units:
        // it stays as it is (Deseret small long i).
        {"\xf0\x90\x90\xa8x", "\xf0\x90\x90\xa8x"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(frame::SO_Utility::FirstCharToUpper(in), out) << in;
    // The helper takes a std::string as well as a C string.
    EXPECT_EQ(frame::SO_Utility::FirstCharToUpper(std::string("bark")), "Bark");
}

TEST(FirstCharToUpper, NullAndEmptyInputsRaiseArgumentErrorsNamingInput) {
    try {
        frame::SO_Utility::FirstCharToUpper(static_cast<const char*>(nullptr));
        FAIL() << "no error for a null input";
    } catch (const frame::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName, "input");
    }
    // Handlers are tried in order, so the one for the null error stands first; an empty input must
    // raise the general argument error and not the null one.
    try {
        frame::SO_Utility::FirstCharToUpper("");
        FAIL() << "no error for an empty input";
    } catch (const frame::ArgumentNullException&) {
        FAIL() << "an empty input is not a null one";
    } catch (const frame::ArgumentException& e) {
        EXPECT_EQ(e.ParamName, "input");
        EXPECT_STREQ(e.what(), "input cannot be empty");
    }
}

}  // namespace
