// The game's windows over its HUD, in the shipped main scene: each window opens from its control,
// a tap on every HUD button while it is shown does nothing, and a tap where the interface layout
// puts its close control closes it. The loader covers the HUD and the tutorial panel from the
// main scene's first frame after the title screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/game_types.h"
#include "app/host/standin_host.h"
#include "app/startup_watch.h"
#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/headless.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "frame/launch_state.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using engine::Vec2;

/// The shipped game in this process, with the windows' helpers.
struct Game : testsupport::ShippedGame {
    /// `returning`: a player who has finished the guide, with money and rewards waiting.
    explicit Game(bool returning)
        : ShippedGame("window-layer",
                      returning ? testsupport::returningPlayerSave() : nlohmann::json()) {
        host.videoSeconds = 60.0f;  // the video stays up until it is skipped
        newWorld();
    }

    /// The main scene with its loader over.
    void playMain() {
        ASSERT_TRUE(world->loadSceneNow("Main"));
        frames(200);
        SceneObject* splash = world->find("HUD/SplashScreen/SplashPanel");
        ASSERT_TRUE(splash && !splash->activeSelf()) << "the loader is over";
    }
    /// Where the interface layout puts the centre of `object`, in screen pixels.
    Vec2 centre(SceneObject* object) {
        ui().layout();
        auto* rect = object->getComponent<engine::ui::RectTransform>();
        EXPECT_NE(rect, nullptr) << object->name();
        if (!rect) return {-1, -1};
        const engine::render::UiRect r = rect->canvasRect();
        return Vec2{r.x + r.w * 0.5f, r.y + r.h * 0.5f} / ui().screenToCanvas({1, 1}).x;
    }
    /// A finger down on one frame and up on the next, at `at`.
    void tap(Vec2 at) {
        input.setPointer(true, at);
        frames(1);
        input.setPointer(false, at);
        frames(1);
    }
    void tap(const std::string& path) {
        SceneObject* o = world->find(path);
        ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not shown";
        tap(centre(o));
    }
    bool shown(const std::string& path) {
        SceneObject* o = world->find(path);
        return o && o->activeInHierarchy();
    }
    std::string money() {
        SceneObject* amount = world->find("HUD/MoneyHud/Balance/Amount");
        auto* text = amount ? amount->getComponent<engine::ui::Text>() : nullptr;
        return text ? text->text : "";
    }
};

const std::vector<std::string> kHudButtons = {
    "HUD/TapMoneyButton",     "HUD/BuildWindowButton", "HUD/ResearchWindowButton",
    "HUD/BoostWindowButton",  "HUD/WorldWindowButton", "HUD/StatsWindowButton",
    "HUD/RewardWindowButton", "HUD/SettingsButton",    "HUD/CapacityButton",
};

const std::vector<std::string> kWindows = {
    "HUD/BuildWindow",    "HUD/UpgradeWindow", "HUD/BoostWindow",    "HUD/WorldWindow",
    "HUD/StatsWindow",    "HUD/RewardWindow",  "HUD/SettingsWindow", "HUD/CreditsWindow",
    "HUD/LanguageWindow", "HUD/WelcomePanel",  "HUD/RatingPanel",    "HUD/WinPopup",
    "StandinHostVideo",
};

struct WindowCase {
    const char* window;
    /// Taps that open it, in order; none: the game opens it (activates it) by itself.
    std::vector<std::string> openers;
    /// The close control; empty: the window's own closeButton.
    std::string close;
};

TEST(WindowLayerGame, EveryWindowCoversTheHudAndClosesFromItsCloseControl) {
    const std::vector<WindowCase> cases = {
        {"HUD/BuildWindow", {"HUD/BuildWindowButton"}, ""},
        {"HUD/UpgradeWindow", {"HUD/ResearchWindowButton"}, ""},
        {"HUD/BoostWindow", {"HUD/BoostWindowButton"}, ""},
        {"HUD/WorldWindow", {"HUD/WorldWindowButton"}, ""},
        {"HUD/StatsWindow", {"HUD/StatsWindowButton"}, ""},
        {"HUD/RewardWindow", {"HUD/RewardWindowButton"}, ""},
        {"HUD/SettingsWindow", {"HUD/SettingsButton"}, ""},
        {"HUD/CreditsWindow", {"HUD/SettingsButton", "HUD/SettingsWindow/Panel/Credits/Icon"}, ""},
        {"HUD/LanguageWindow",
         {"HUD/SettingsButton", "HUD/SettingsWindow/Panel/Language/Icon"},
         ""},
        {"HUD/WelcomePanel", {}, ""},
        {"HUD/RatingPanel", {}, ""},
        {"HUD/WinPopup", {}, "HUD/WinPopup/NextButton"},
        {"StandinHostVideo", {"HUD/CapacityButton"}, "StandinHostVideo/Skip"},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.window);
        Game g(true);
        g.playMain();
        if (HasFatalFailure()) return;
        for (const std::string& opener : c.openers) {
            g.tap(opener);
            g.frames(30);
        }
        if (c.openers.empty()) g.world->find(c.window)->setActive(true);
        g.frames(30);
        ASSERT_TRUE(g.shown(c.window)) << "opened";
        {
            // Modal: the island behind it is shaded, by the window's own backdrop or a dim.
            engine::render::UiDrawList list;
            g.ui().draw(list);
            bool dimmed = false;
            for (const auto& cmd : list.commands()) {
                if (cmd.kind != engine::render::UiCommandKind::Rect || cmd.color.a < 0.3f) continue;
                const Vec2 a = cmd.transform.apply({cmd.rect.x, cmd.rect.y});
                const Vec2 b = cmd.transform.apply({cmd.rect.right(), cmd.rect.bottom()});
                const bool dark = cmd.color.r + cmd.color.g + cmd.color.b < 0.9f;
                dimmed = dimmed || (dark && a.x <= 1 && a.y <= 1 && b.x >= 719 && b.y >= 1279);
            }
            EXPECT_TRUE(dimmed) << "the island behind the window is dimmed";
        }

        std::vector<std::string> open;
        for (const std::string& w : kWindows)
            if (g.shown(w)) open.push_back(w);
        const std::string money = g.money();
        engine::Trace::get().openInMemory();
        SceneObject* window = g.world->find(c.window);
        for (const std::string& button : kHudButtons) {
            SCOPED_TRACE("a tap on " + button);
            const Vec2 at = g.centre(g.world->find(button));
            SceneObject* top = g.ui().raycast(at);
            ASSERT_TRUE(top && (top == window || top->isChildOf(window)))
                << "the window covers the button (found " << (top ? top->name() : "nothing") << ")";
            // Where the window has a control of its own, the tap is the window's.
            bool windowControl = false;
            for (SceneObject* o = top; o && o != window->parent(); o = o->parent())
                windowControl = windowControl || o->getComponent<engine::ui::Selectable>();
            if (windowControl) continue;
            g.tap(at);
            g.frames(20);
            std::vector<std::string> nowOpen;
            for (const std::string& w : kWindows)
                if (g.shown(w)) nowOpen.push_back(w);
            EXPECT_EQ(nowOpen, open) << "no window opened or closed";
            EXPECT_EQ(g.money(), money);
        }
        for (const auto& e : engine::Trace::get().events())
            EXPECT_TRUE(e["ev"] != "capacity" && e["ev"] != "host")
                << "nothing under the window reacted: " << e.dump();
        engine::Trace::get().close();

        SceneObject* close = nullptr;
        if (c.close.empty()) {
            auto* window = g.world->find(c.window)->getComponent<engine::ui::Window>();
            ASSERT_TRUE(window && window->closeButton) << "a window with a close control";
            close = window->closeButton->object();
        } else {
            close = g.world->find(c.close);
        }
        ASSERT_TRUE(close && close->activeInHierarchy());
        g.tap(g.centre(close));
        g.frames(30);
        EXPECT_FALSE(g.shown(c.window)) << "closed by its close control";
    }
}

TEST(WindowLayerGame, TheLoaderCoversTheHudAndTheGuideFromTheFirstFrameAfterTheTitle) {
    Game g(false);  // a new player: the guide's panel shows at once
    ASSERT_TRUE(g.world->loadSceneNow("Start"));
    int mainFrames = 0;
    bool loaderShown = false;
    for (int frame = 0; frame < 900 && !loaderShown; ++frame) {
        g.frames(1);
        if (g.world->activeSceneName() != "Main") continue;
        SceneObject* splash = g.world->find("HUD/SplashScreen/SplashPanel");
        ASSERT_NE(splash, nullptr);
        if (!splash->activeInHierarchy()) {
            loaderShown = mainFrames > 0;
            ASSERT_TRUE(loaderShown) << "the main scene's first frame shows the HUD bare";
            break;
        }
        ++mainFrames;
        SCOPED_TRACE("frame " + std::to_string(mainFrames) + " of the main scene");
        EXPECT_FLOAT_EQ(splash->getComponent<engine::ui::Window>()->visualAlpha(), 1.0f)
            << "the loader is opaque, the HUD does not show through";
        std::vector<std::string> covered = kHudButtons;
        covered.push_back("HUD/TutorialPanel");
        covered.push_back("HUD/TutorialPanel/TipsButton");
        for (const std::string& path : covered) {
            SceneObject* o = g.world->find(path);
            if (!o || !o->activeInHierarchy()) continue;
            SceneObject* top = g.ui().raycast(g.centre(o));
            ASSERT_NE(top, nullptr) << path;
            EXPECT_TRUE(top == splash || top->isChildOf(splash))
                << path << " is under " << top->name() << ", not under the loader";
        }
        if (HasFailure()) return;
    }
    EXPECT_TRUE(loaderShown);
    EXPECT_GE(mainFrames, 140) << "the loader shows for its 2.5 s";
    EXPECT_TRUE(g.shown("HUD/TutorialPanel")) << "the guide shows once the loader is over";
}

}  // namespace

namespace {

// The start's progress (the browser page's one loading bar runs on with it): it only rises,
// the title takes its first half and says when a tap passes it, and it reaches 1 on the frame
// the player can steer.
TEST(StartProgress, RisesOnceFromTheTitleToASteerablePlayer) {
    Game g(false);
    ASSERT_TRUE(g.world->loadSceneNow("Start"));
    app::StartupWatch watch;
    float last = 0.0f;
    bool passableSeen = false;
    for (int frame = 0; frame < 900 && !watch.done(); ++frame) {
        g.frames(1);
        watch.afterFrame(*g.world);
        EXPECT_GE(watch.progress(), last) << "frame " << frame;
        last = watch.progress();
        if (g.world->activeSceneName() == "Start") {
            EXPECT_LE(watch.progress(), 0.5f);
            passableSeen = passableSeen || watch.passable();
        } else {
            EXPECT_FALSE(watch.passable());
        }
    }
    ASSERT_TRUE(watch.done());
    EXPECT_FLOAT_EQ(watch.progress(), 1.0f);
    EXPECT_TRUE(passableSeen) << "the title said a tap passes it";
}

}  // namespace

namespace {

// At a few frames a second a quick flick of the finger (down, a drag, up) falls between two
// frames; the islander still walks the way it went.
TEST(SlowFrames, AQuickFlickWalksTheIslander) {
    Game g(true);
    g.playMain();
    if (HasFatalFailure()) return;
    SceneObject* player = g.world->findWithTag("Player");
    ASSERT_NE(player, nullptr);
    const engine::Vec3 before = player->position();
    g.input.pointerDown({360, 1000});
    g.input.pointerMove({380, 950});
    g.input.pointerMove({400, 860});
    g.input.pointerUp({400, 860});
    for (int i = 0; i < 6; ++i) {
        g.input.beginFrame();
        g.world->step(1.0f / 5.0f);
    }
    const engine::Vec3 after = player->position();
    const float moved = std::sqrt((after.x - before.x) * (after.x - before.x) +
                                  (after.z - before.z) * (after.z - before.z));
    EXPECT_GT(moved, 0.3f) << "the flick walked the islander";
}

}  // namespace
