// Scripted taps and presses reach the interface through the same pointer path as a finger.
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../engine/ui_test_world.h"
#include "engine/core/log.h"

namespace {

using namespace uitest;

struct ScriptedButtons : UiWorld {
    int clicks = 0;
    SceneObject* button = nullptr;

    ScriptedButtons() : UiWorld(360, 640) {
        SceneObject* root = canvas("HUD");
        SceneObject* panel = fill(root, "Panel");
        // Top-left corner of the 720x1280 reference: 100x100 canvas pixels at (50, 50).
        button = element(panel, "Button", {0, 0}, {0, 0}, {0, 0}, {50, 50}, {100, 100});
        button->addComponent<Image>();
        button->addComponent<Button>()->onClick.addListener([this] { ++clicks; });
    }

    void play(app::ScriptPlayer& player, int frames) {
        for (int i = 0; i < frames; ++i) {
            player.apply(world, world.time().time, input);
            input.beginFrame();
            world.step(kFrame);
        }
    }
};

app::InputScript parsed(const std::string& text) {
    app::InputScript script;
    std::string error;
    EXPECT_TRUE(script.parse(text, error)) << error;
    return script;
}

TEST(InputScript, TapAndPressClickOnceEach) {
    ScriptedButtons w;
    // The tap is in reference pixels; the screen is half the reference size.
    app::InputScript script = parsed(R"([{"t": 0.1, "tap": [100, 100]},
                                          {"t": 0.5, "press": "HUD/Panel/Button"},
                                          {"t": 0.8, "tap": [600, 1200]}])");
    app::ScriptPlayer player(script);
    w.play(player, 30);
    EXPECT_EQ(w.clicks, 1);
    w.play(player, 30);
    EXPECT_EQ(w.clicks, 2);
    EXPECT_FALSE(w.input.pointerHeld());
}

TEST(InputScript, ATapIsAnInstantClickAndBackIsOneFrameOfTheBackAction) {
    ScriptedButtons w;
    // The second tap comes while a held step has the finger down: it lifts, then taps.
    app::InputScript script = parsed(R"([{"t": 0.1, "tap": [100, 100]},
                                          {"t": 0.2, "back": true},
                                          {"t": 0.3, "pointer": true},
                                          {"t": 0.4, "tap": [100, 100]}])");
    app::ScriptPlayer player(script);
    std::string frames;  // per frame: "T" tap (pressed and released), "B" back, "R", "H", "."
    for (int i = 0; i < 40; ++i) {
        w.play(player, 1);
        const engine::ScriptedInput& in = w.input;
        frames += in.pointerPressed() && in.pointerReleased() ? 'T'
                  : in.backPressed()                          ? 'B'
                  : in.pointerReleased()                      ? 'R'
                  : in.pointerHeld()                          ? 'H'
                                                              : '.';
    }
    EXPECT_EQ(w.clicks, 2) << frames;
    // One frame each: the tap, the back action, the lift before the second tap, the tap.
    EXPECT_EQ(frames.find_first_not_of('.'), frames.find(".T.") + 1) << frames;
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 'T'), 2) << frames;
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 'B'), 1) << frames;
    EXPECT_NE(frames.find("HRT"), std::string::npos) << frames;
}

TEST(InputScript, HeldStepsStillSteerAroundTaps) {
    ScriptedButtons w;
    app::InputScript script = parsed(R"([{"t": 0, "pointer": true, "joystick": [0, 1]},
                                          {"t": 0.2, "tap": [100, 100]}])");
    app::ScriptPlayer player(script);
    w.play(player, 5);
    engine::Vec2 axes;
    EXPECT_TRUE(w.input.joystickOverride(axes));
    w.play(player, 20);
    EXPECT_EQ(w.clicks, 1);
    EXPECT_TRUE(w.input.joystickOverride(axes));
    EXPECT_FLOAT_EQ(axes.y, 1.0f);
}

// A press whose object is not on screen when its time comes stops the script: one error line
// with the step, its line and the path, the finger up, nothing more played, and a quit request.
TEST(InputScript, APressOfAMissingOrHiddenObjectStopsTheScriptAndAsksToQuit) {
    struct Case {
        const char* path;
        bool hidePanel;
        const char* why;
    };
    const Case cases[] = {{"HUD/Nowhere", false, "no such object"},
                          {"HUD/Panel/Button", true, "hidden"},
                          {"HUD/Plain", false, "not an interface element"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedButtons w;
        if (c.hidePanel) w.world.find("HUD/Panel")->setActive(false);
        w.world.createObject("Plain", w.world.find("HUD"));
        engine::LogCapture log;
        app::InputScript script;
        std::string error;
        ASSERT_TRUE(
            script.parse("[{\"t\": 0, \"pointer\": true},\n"
                         " {\"t\": 0.1, \"press\": \"" +
                             std::string(c.path) +
                             "\"},\n"
                             " {\"t\": 0.3, \"tap\": [100, 100]}]",
                         error, "walk.json"))
            << error;
        app::ScriptPlayer player(script);
        w.play(player, 30);
        EXPECT_EQ(w.clicks, 0) << "steps after the failed press were played";
        EXPECT_FALSE(w.input.pointerHeld());
        EXPECT_TRUE(w.world.quitRequested());
        ASSERT_TRUE(player.failed());
        EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
        for (const char* part : {"walk.json:2: step 2", "\"press\"", c.path, c.why})
            EXPECT_NE(player.failure().find(part), std::string::npos) << player.failure();
    }
}

TEST(InputScript, BadStepsAreRefusedWithTheirLineAndKey) {
    struct Case {
        std::string step;  // the second step, on line 3
        std::string mentions;
    };
    const Case cases[] = {
        {R"({"t": 1, "jump": true})", "unknown key \"jump\""},
        {R"({"t": 0.5})", "\"t\" goes back in time"},
        {R"({"pointer": true})", "\"t\""},
        {R"({"t": "soon"})", "\"t\""},
        {R"({"t": -1})", "\"t\""},
        {R"([1, 2])", "object"},
        {R"({"t": 2, "pointer": 1})", "\"pointer\""},
        {R"({"t": 2, "joystick": [0, 1.5]})", "\"joystick\""},
        {R"({"t": 2, "joystick": [0]})", "\"joystick\""},
        {R"({"t": 2, "joystick": ["a", 0]})", "\"joystick\""},
        {R"({"t": 2, "joystick": [1e300, 0]})", "\"joystick\""},
        {R"({"t": 2, "tap": [1]})", "\"tap\""},
        {R"({"t": 2, "tap": "x"})", "\"tap\""},
        {R"({"t": 2, "tap": [-1, 100]})", "\"tap\""},
        {R"({"t": 2, "tap": [100, 1281]})", "\"tap\""},
        {R"({"t": 2, "press": ""})", "\"press\""},
        {R"({"t": 2, "press": 3})", "\"press\""},
        {R"({"t": 2, "press": "HUD//Button"})", "\"press\""},
        {R"({"t": 2, "press": "/HUD"})", "\"press\""},
        {R"({"t": 2, "tap": [1, 2], "press": "HUD/B"})", "not several"},
        {R"({"t": 2, "back": true, "press": "HUD/B"})", "not several"},
        {R"({"t": 2, "back": false})", "\"back\""},
        {R"({"t": 2, "back": true, "joystick": [0, 1]})", "\"joystick\""},
        {R"({"t": 2, "tap": [1, 2], "pointer": true})", "\"pointer\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // A string holding a bracket and a comma on the first line does not upset the count.
        const std::string text =
            "[{\"t\": 1, \"pointer\": true,\n \"joystick\": [0, 1]},\n  " + c.step + "\n]";
        app::InputScript script;
        std::string error;
        EXPECT_FALSE(script.parse(text, error, "walk.json"));
        EXPECT_EQ(error.rfind("walk.json:3: step 2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(script.size(), 0u);
    }
    // A number past the range of a double is refused, not thrown (it used to end the game).
    {
        app::InputScript huge;
        std::string error;
        EXPECT_FALSE(huge.parse(R"([{"t": 1e999}])", error, "walk.json"));
        EXPECT_EQ(error.rfind("walk.json: not valid JSON", 0), 0u) << error;
    }
    // Line counting skips brackets, commas and escaped quotes inside strings.
    app::InputScript script;
    std::string error;
    EXPECT_FALSE(script.parse("[\n{\"t\": 0, \"press\": \"A[,]\\\"{\"},\n\n{\"t\": 0, \"up\": 1}]",
                              error, "x.json"));
    EXPECT_EQ(error.rfind("x.json:4: step 2: unknown key \"up\"", 0), 0u) << error;
    // Values at the edges are fine; a long diagonal is shortened to length 1.
    ASSERT_TRUE(script.parse(R"([{"t": 0, "joystick": [1, -1]}, {"t": 0, "tap": [0, 1280]},
                                 {"t": 0, "tap": [720, 0]}])",
                             error))
        << error;
    EXPECT_NEAR(script.steps()[0].joystick->length(), 1.0f, 1e-6f);
}

TEST(InputScript, NumbersPastTheRangeOfADoubleAreRefusedAsBadJson) {
    // Found by fuzzing: the JSON library reports these as out of range, not as a parse error,
    // and the script reader let the exception end the program.
    for (const char* text : {R"([{"t": 1e400}])", R"([{"t": 0, "joystick": [-18.51e308, 0]}])"}) {
        app::InputScript script;
        std::string error;
        EXPECT_FALSE(script.parse(text, error)) << text;
        EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
    }
}

}  // namespace
