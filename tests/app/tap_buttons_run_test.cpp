// Every button a player sees answers an instant tap (a press and its release within one frame)
// at its place on the screen. The places come from the interface layout of the shipped game,
// built in this process; the taps are then played by the real executable from an input script,
// and the trace, report and save say what each tap did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/game_types.h"
#include "app/headless/headless_frontend.h"
#include "app/input_script.h"
#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_system.h"
#include "idle/arcade_manager.h"
#include "tests/app/game_run.h"
#include "ui/camera/smooth_camera.h"

namespace {

namespace fs = std::filesystem;

/// The shipped game's main scene in this process, on the headless front end (720x1280).
struct ShippedGame {
    engine::ContentLibrary content;
    engine::PreferenceStore prefs;
    engine::Services services;
    app::HeadlessFrontend frontend;
    std::unique_ptr<engine::World> world;

    explicit ShippedGame(const fs::path& saveDir) {
        app::registerAllTypes();
        std::vector<std::string> problems;
        EXPECT_TRUE(content.load(app::shippedContentDir(), problems) &&
                    content.validateAll(problems))
            << testing::PrintToString(problems);
        frontend.init(services);
        fs::create_directories(saveDir);
        prefs.open(saveDir / "driftwood-save.json");
        services.prefs = &prefs;
        world = std::make_unique<engine::World>();
        world->setServices(&services);
        app::installEngineSystems(*world);
        content.attachTo(*world);
        EXPECT_TRUE(world->loadSceneNow("Main"));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            float seconds = 0;
            frontend.beginFrame(*world, seconds);
            world->step(seconds);
        }
    }
    void open(const std::string& window) {
        engine::SceneObject* o = world->find(window);
        ASSERT_NE(o, nullptr) << window;
        o->getComponent<engine::ui::Window>()->Open();
        frames(30);
    }
    void close(const std::string& window) {
        world->find(window)->getComponent<engine::ui::Window>()->Close();
        frames(30);
    }
    /// The screen point of a button's centre, and whether a tap there reaches it (nothing
    /// drawn over it catches the press).
    struct Place {
        engine::Vec2 at;
        bool reachable = false;
    };
    Place place(const std::string& path) {
        Place p;
        engine::SceneObject* button = world->find(path);
        EXPECT_TRUE(app::interfaceObjectCentre(*world, button, p.at)) << path;
        if (!button) return p;
        engine::SceneObject* hit = world->system<engine::ui::UiSystem>()->raycast(p.at);
        for (engine::SceneObject* o = hit; o; o = o->parent())
            if (o == button) p.reachable = true;
        return p;
    }
};

/// A returning player (no tutorial) with money to spend and one reward waiting.
void seedSave(const fs::path& saveDir) {
    fs::create_directories(saveDir);
    std::ofstream(saveDir / "driftwood-save.json") << nlohmann::json{
        {"format", "driftwood-prefs"},
        {"version", 1},
        {"ints", {{"HasPlayed", 1}, {"Tutorial", 1}, {"worldLevel", 0}, {"randomRewardCount", 1}}},
        {"floats",
         {{"money", 200000.0},
          {"farmValue", 0.0},
          {"gameSpeed", 1.0}}}}.dump();
}

/// One step of the run: an instant tap on a button (or the back action, `button` empty) and
/// the trace event it must cause within half a second (`ev` empty: none expected here).
struct Step {
    std::string button;
    std::string ev;
    nlohmann::json fields;  // the event's fields that must match
};

nlohmann::json opened(const std::string& window) {
    return {{"window", window}, {"open", true}};
}
nlohmann::json closed(const std::string& window) {
    return {{"window", window}, {"open", false}};
}

constexpr const char* kBuildRow0 = "HUD/BuildWindow/Panel/Scroll/Content/BuildButton_0/Buy";
constexpr const char* kResearchRow0 = "HUD/UpgradeWindow/Panel/Scroll/Content/UpgradeButton_0/Buy";

TEST(TapButtonsRun, EveryButtonDoesItsJobOnAnInstantTapAndBackClosesTheTopWindow) {
    // The close controls of the settings, credits and language windows are still under HUD
    // buttons drawn over them; the back action closes those windows here instead.
    const std::vector<Step> steps = {
        {"HUD/BuildWindowButton", "window", opened("HUD/BuildWindow")},
        {kBuildRow0, "spend", {{"what", "build"}, {"row", 0}}},
        {"HUD/BuildWindow/Panel/Close", "window", closed("HUD/BuildWindow")},
        {"HUD/ResearchWindowButton", "window", opened("HUD/UpgradeWindow")},
        {kResearchRow0, "spend", {{"what", "research"}, {"row", 0}}},
        {"HUD/UpgradeWindow/Panel/Close", "window", closed("HUD/UpgradeWindow")},
        {"HUD/BoostWindowButton", "window", opened("HUD/BoostWindow")},
        {"HUD/BoostWindow/Use3", "boost", {{"factor", 3}}},
        {"HUD/BoostWindow/Panel/Close", "window", closed("HUD/BoostWindow")},
        {"HUD/RewardButtons/RewardButton", "window", opened("HUD/RewardWindow")},
        {"HUD/RewardWindow/Collect", "reward_collected", {{"amount", 5000}}},
        {"HUD/RewardWindowButton", "window", opened("HUD/RewardWindow")},
        {"HUD/RewardWindow/Panel/Close", "window", closed("HUD/RewardWindow")},
        {"HUD/WorldWindowButton", "window", opened("HUD/WorldWindow")},
        {"HUD/WorldWindow/Next", "", {}},
        {"HUD/WorldWindow/Purchase", "world_bought", {{"index", 1}}},
        {"HUD/WorldWindow/Panel/Close", "window", closed("HUD/WorldWindow")},
        {"HUD/StatsWindowButton", "window", opened("HUD/StatsWindow")},
        {"HUD/StatsWindow/Panel/Close", "window", closed("HUD/StatsWindow")},
        {"HUD/CapacityButton", "capacity", {}},
        {"HUD/SettingsButton", "window", opened("HUD/SettingsWindow")},
        {"HUD/SettingsWindow/Panel/Credits/Icon", "window", opened("HUD/CreditsWindow")},
        {"", "window", closed("HUD/CreditsWindow")},  // back: the top-most window only
        {"HUD/SettingsWindow/Panel/Language/Icon", "window", opened("HUD/LanguageWindow")},
        {"", "window", closed("HUD/LanguageWindow")},  // back
        {"", "window", closed("HUD/SettingsWindow")},  // back
        {"", "", {}},                                  // back with no window open: nothing
        {"HUD/BuildWindowButton", "window", opened("HUD/BuildWindow")},
        {"", "window", closed("HUD/BuildWindow")},  // back
    };
    const std::string name = "tap-buttons";
    const fs::path dir = gamerun::runFolder(name);
    fs::remove_all(dir);

    // Where each button is, from the layout of the shipped game (windows opened to see their
    // buttons), and that nothing drawn over it takes the tap.
    std::map<std::string, engine::Vec2> places;
    {
        seedSave(dir / "layout");
        ShippedGame g(dir / "layout");
        g.frames(200);
        const ShippedGame::Place money = g.place("HUD/TapMoneyButton");
        EXPECT_TRUE(money.reachable);
        places["HUD/TapMoneyButton"] = money.at;
        std::vector<std::string> open;  // windows opened on the way, the top-most last
        for (const Step& s : steps) {
            if (s.button.empty() || places.count(s.button)) continue;
            // A button of the HUD or of a window further down: the windows above it close.
            while (!open.empty() && s.button.rfind(open.back() + "/", 0) != 0) {
                g.close(open.back());
                open.pop_back();
            }
            const ShippedGame::Place p = g.place(s.button);
            engine::SceneObject* hit = g.world->system<engine::ui::UiSystem>()->raycast(p.at);
            EXPECT_TRUE(p.reachable) << s.button << " at " << p.at.x << ", " << p.at.y
                                     << " is covered by " << (hit ? hit->path() : "nothing");
            places[s.button] = p.at;
            if (s.ev == "window" && s.fields["open"] == true) {
                open.push_back(s.fields["window"]);
                g.open(open.back());
            }
        }
        fs::remove_all(dir);
    }

    // Two taps on tap-for-money in the ninth second, then one step every 0.6 s.
    nlohmann::json script = nlohmann::json::array();
    for (const double at : {8.1, 8.4})
        script.push_back(
            {{"t", at}, {"tap", {places["HUD/TapMoneyButton"].x, places["HUD/TapMoneyButton"].y}}});
    std::vector<double> times;
    double t = 9.2;
    for (const Step& s : steps) {
        if (s.button.empty())
            script.push_back({{"t", t}, {"back", true}});
        else
            script.push_back({{"t", t}, {"tap", {places[s.button].x, places[s.button].y}}});
        times.push_back(t);
        t += 0.6;
    }
    seedSave(dir / "save");
    const gamerun::GameRun run =
        gamerun::run(name, "--seconds " + std::to_string(int(t) + 1), script.dump(), false);
    ASSERT_EQ(run.exitCode, 0) << run.log;

    // Tap-for-money: the balance (traced each second) gains the idle income plus 5 per tap.
    std::map<int, double> balance;
    for (const auto& e : run.events("income"))
        balance[int(e["t"].get<double>() + 0.5)] = e["balance"];
    ASSERT_TRUE(balance.count(7) && balance.count(8) && balance.count(9)) << run.log;
    EXPECT_NEAR((balance[9] - balance[8]) - (balance[8] - balance[7]), 10.0, 0.01);

    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " +
                     (s.button.empty() ? std::string("back") : s.button));
        // The trace of the step's own 0.6 s.
        std::vector<nlohmann::json> during;
        for (const auto& e : run.trace) {
            const double at = e.value("t", -1.0);
            const std::string ev = e.value("ev", "");
            if (at >= times[i] && at < times[i] + 0.55 && ev != "income" && ev != "save")
                during.push_back(e);
        }
        if (s.ev.empty()) {
            for (const auto& e : during) EXPECT_NE(e["ev"], "window") << e.dump();
            continue;
        }
        if (s.ev == "window") {
            // That window and no other.
            int windows = 0;
            for (const auto& e : during) windows += e["ev"] == "window";
            EXPECT_EQ(windows, 1) << nlohmann::json(during).dump();
        }
        bool found = false;
        for (const auto& e : during) {
            if (e["ev"] != s.ev) continue;
            bool matches = true;
            for (auto& [key, value] : s.fields.items()) matches = matches && e[key] == value;
            found = found || matches;
        }
        EXPECT_TRUE(found) << "no " << s.ev << " " << s.fields.dump() << " in "
                           << nlohmann::json(during).dump();
    }
    EXPECT_NEAR(run.report["game_seconds"].get<double>(), double(int(t) + 1), 0.02)
        << "no quit on back";
}

TEST(TapButtonsRun, TheFirstInstantTapSwitchesTheCameraAndSteersNothing) {
    const fs::path dir = gamerun::runFolder("tap-camera");
    fs::remove_all(dir);
    seedSave(dir);
    ShippedGame g(dir);
    g.frames(200);
    idle::ArcadeManager* arcade = idle::ArcadeManager::Instance();
    ASSERT_NE(arcade, nullptr);
    ::ui::SmoothCamera* rig = arcade->CameraController.get();
    ASSERT_TRUE(rig && rig->cameraStates.size() >= 2);
    ASSERT_NE(rig->cameraState, rig->cameraStates[1].cameraState);
    engine::SceneObject* stickObject = g.world->find("JoystickCanvas/Joystick");
    ASSERT_NE(stickObject, nullptr);
    auto* stick = stickObject->getComponent<engine::ui::Joystick>();
    const engine::Vec2 base = stick->baseCenter();
    // An instant tap on the island, between two frames.
    g.frontend.input().pointerDown({360, 1000});
    g.frontend.input().pointerUp({360, 1000});
    g.frames(1);
    EXPECT_EQ(rig->cameraState, rig->cameraStates[1].cameraState);
    EXPECT_FALSE(stick->pressed()) << "lifted again";
    EXPECT_NE(stick->baseCenter().y, base.y) << "the joystick saw the touch";
    g.frames(1);
    EXPECT_FALSE(g.world->system<engine::ui::UiSystem>()->pointerCapturedByInterface());
    fs::remove_all(dir);
}

}  // namespace
