// Scripted taps and presses reach the interface through the same pointer path as a finger.
#include "app/input_script.h"

#include <gtest/gtest.h>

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

TEST(InputScript, MissingPressTargetIsSkippedWithAWarning) {
    ScriptedButtons w;
    engine::LogCapture log;
    app::InputScript script = parsed(R"([{"t": 0, "press": "HUD/Nowhere"}])");
    app::ScriptPlayer player(script);
    w.play(player, 3);
    EXPECT_EQ(w.clicks, 0);
    EXPECT_TRUE(log.contains("HUD/Nowhere"));
}

TEST(InputScript, BadOneShotStepsAreRefused) {
    const char* bad[] = {
        R"([{"t": 0, "tap": [1]}])",
        R"([{"t": 0, "tap": "x"}])",
        R"([{"t": 0, "press": ""}])",
        R"([{"t": 0, "press": 3}])",
        R"([{"t": 0, "tap": [1, 2], "press": "HUD/B"}])",
        R"([{"t": 0, "tap": [1, 2], "pointer": true}])",
    };
    for (const char* text : bad) {
        app::InputScript script;
        std::string error;
        EXPECT_FALSE(script.parse(text, error)) << text;
        EXPECT_NE(error.find("step 0"), std::string::npos) << error;
    }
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
