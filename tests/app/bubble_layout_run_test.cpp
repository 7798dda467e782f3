// The stations' counter bubbles as the demo player plays, on a phone and a tablet screen: no
// two overlap, none covers the HUD elements they give way to (or the hint label), and none is
// cut by the screen's edge.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay/autoplay.h"
#include "app/frontend.h"
#include "app/game_app.h"
#include "app/game_types.h"
#include "app/host/standin_host.h"
#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/platform/headless.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "frame/launch_state.h"
#include "stations/counter_bubbles.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using engine::render::UiRect;

// Two rectangles overlap here only if they share more than slack on both axes. With a slack of 6,
// spans 0..100 and 94..200 share exactly 6 and pass; 0..100 and 93..200 share 7 and count, if the
// other axis agrees.
bool overlaps(const UiRect& a, const UiRect& b, float slack) {
    return a.x + slack < b.right() && b.x + slack < a.right() && a.y + slack < b.bottom() &&
           b.y + slack < a.bottom();
}

// The name labels the trace and the printed faults. For the last two entries it gives the size in
// points while w and h are the pixels: 390x844 at three times is 1170x2532, 768x1024 at twice is
// 1536x2048.
struct Screen {
    const char* name;
    int w, h;
};

TEST(BubbleLayoutRun, BubblesNeverCoverTheHudEachOtherOrTheScreensEdgeOnPhonesAndTablets) {
    for (const Screen& size : {Screen{"720x1280", 720, 1280}, Screen{"390x844 phone", 1170, 2532},
                               Screen{"768x1024 tablet", 1536, 2048}}) {
        SCOPED_TRACE(size.name);
        testsupport::ShippedGame game("bubbles");
        // Size and host mode are in place before the world is made and the scene loaded, so no
        // frame is stepped at another size.
        game.screen.w = size.w;
        game.screen.h = size.h;
        game.host.setMode(app::StandinHost::Mode::Immediate);
        game.newWorld();
        engine::ScriptedInput& input = game.input;
        const std::unique_ptr<engine::World>& world = game.world;
        ASSERT_TRUE(world->loadSceneNow("Main"));
        app::Autoplay player(5);

        // checked counts one per bubble per sampled frame, faults counts every breach, and first
        // keeps the earliest one for the final message.
        int checked = 0, faults = 0;
        std::string first;
        // 9000 steps of 1/60 s make 150 seconds of play for each screen.
        for (int frame = 0; frame < 60 * 150; ++frame) {
            player.apply(*world, input);
            input.beginFrame();
            world->step(1.0f / 60.0f);
            // Frames 0 to 479 (8 s) are only played; after that two frames a second are examined,
            // from 480 to 8970, which makes 284 samples.
            if (frame < 60 * 8 || frame % 30 != 0) continue;
            // The bubbles' canvas (all cover the screen alike) and the HUD's areas in it.
            std::vector<UiRect> bubbles;
            std::vector<std::string> names;
            // Stays zero when no bubble gets as far as the size line below. The HUD areas then
            // scale to nothing, which does no harm because there is no bubble to compare them
            // with.
            engine::Vec2 canvasSize{0, 0};
            std::vector<stations::CounterBubble*> all;
            for (engine::SceneObject* root : world->roots()) {
                // A depth-first walk with its own stack. An inactive object is dropped before its
                // children are pushed, so its whole subtree is left out.
                std::vector<engine::SceneObject*> todo{root};
                while (!todo.empty()) {
                    engine::SceneObject* o = todo.back();
                    todo.pop_back();
                    if (!o->activeInHierarchy()) continue;
                    if (auto* b = o->getComponent<stations::CounterBubble>()) all.push_back(b);
                    for (engine::SceneObject* c : o->children()) todo.push_back(c);
                }
            }
            for (stations::CounterBubble* b : all) {
                auto* rect = b->getComponent<engine::ui::RectTransform>();
                auto* canvas = b->object()->getComponentInParent<engine::ui::Canvas>();
                if (!rect || !canvas || rect->culled) continue;
                canvasSize = canvas->size();
                // Where the rule puts it (it glides there over a fraction of a second).
                const engine::Vec2 at = rect->offsetMin() - b->displacement() + b->goal();
                // Taking off the present shift and adding the goal gives the resting place: an
                // offset of 110 with a shift of 10 and a goal of 30 is tested at 130.
                const UiRect r{at.x, at.y, rect->sizeDelta.x, rect->sizeDelta.y};
                // Wholly off the screen is not drawn; anything that shows must show whole.
                if (r.right() <= 0 || r.x >= canvasSize.x || r.bottom() <= 0 || r.y >= canvasSize.y)
                    continue;
                // bubbles and names grow together, after all the skips, so names[i] belongs to
                // bubbles[i].
                bubbles.push_back(r);
                names.push_back(b->object()->path() + " " + std::to_string(r.w) + "x" +
                                std::to_string(r.h) + " shift " +
                                std::to_string(b->displacement().x) + "," +
                                std::to_string(b->displacement().y));
            }
            // Found again each time: a won level reloads the scene.
            engine::SceneObject* hudObject = world->find("HUD");
            auto* keepOut =
                hudObject ? hudObject->getComponent<stations::BubbleKeepOut>() : nullptr;
            // A failed ASSERT leaves the whole test, so the remaining screens are not played
            // either. The pointer is used right below.
            ASSERT_NE(keepOut, nullptr) << "the HUD names what bubbles give way to";
            std::vector<UiRect> hud;
            // An area that is gone, culled or inactive is not on show, so a bubble may lie there.
            for (const auto& area : keepOut->areas) {
                const engine::ui::RectTransform* rect = area.get();
                if (!rect || rect->culled || !rect->object()->activeInHierarchy()) continue;
                const auto* canvas = rect->object()->getComponentInParent<engine::ui::Canvas>();
                const UiRect r = rect->canvasRect();
                // The HUD's canvas may measure the same screen in other units, so its areas are
                // scaled to the bubbles' canvas: at widths of 720 and 1080 the factor is 1.5, and
                // x 100 becomes 150.
                const float sx = canvasSize.x / canvas->size().x,
                            sy = canvasSize.y / canvas->size().y;
                hud.push_back({r.x * sx, r.y * sy, r.w * sx, r.h * sy});
            }
            // Bubbles glide to their places: a few pixels of a glide in progress are allowed.
            constexpr float kSlack = 6.0f;
            auto fault = [&](const std::string& what) {
                ++faults;
                if (first.empty()) first = "at frame " + std::to_string(frame) + ": " + what;
                // The count was raised just above, so the first 11 faults are printed and later
                // ones are only counted.
                if (faults < 12) std::printf("%s frame %d: %s\n", size.name, frame, what.c_str());
            };
            for (size_t i = 0; i < bubbles.size(); ++i) {
                const UiRect& r = bubbles[i];
                ++checked;
                // Bubbles wholly outside were dropped above, so one that sticks out by more than
                // the slack here is partly visible and therefore cut.
                if (r.x < -kSlack || r.y < -kSlack || r.right() > canvasSize.x + kSlack ||
                    r.bottom() > canvasSize.y + kSlack)
                    fault("a bubble cut by the screen's edge " + std::to_string(r.x) + "," +
                          std::to_string(r.y) + " canvas " + std::to_string(canvasSize.x) + "x" +
                          std::to_string(canvasSize.y));
                for (const UiRect& h : hud)
                    if (overlaps(r, h, kSlack))
                        fault("a bubble " + names[i] + " " + std::to_string(r.x) + "," +
                              std::to_string(r.y) + " over the HUD " + std::to_string(h.x) + "," +
                              std::to_string(h.y) + " " + std::to_string(h.w) + "x" +
                              std::to_string(h.h));
                // Starting at i + 1 tests each pair once and never a bubble against itself.
                for (size_t j = i + 1; j < bubbles.size(); ++j)
                    if (overlaps(r, bubbles[j], kSlack))
                        fault("two bubbles overlap: " + names[i] + " at " + std::to_string(r.x) +
                              "," + std::to_string(r.y) + " and " + names[j] + " at " +
                              std::to_string(bubbles[j].x) + "," + std::to_string(bubbles[j].y));
            }
        }
        // Without this the test would pass with no bubble ever seen, as zero faults would then
        // prove nothing.
        EXPECT_GT(checked, 100) << "bubbles were on the screen";
        EXPECT_EQ(faults, 0) << first;
    }
}

}  // namespace
