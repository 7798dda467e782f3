// The hint line after the guide: a finished guide hands its line to the hint planner on the run
// that finishes it and on every later run, with the line's target traced as it changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "frame/launch_state.h"
#include "frame/variables.h"
#include "guide/guide_planner.h"
#include "launch_fixture.h"
#include "player/tree_health.h"
#include "stack/player_collectable.h"
#include "ui/tutorial_line_manager.h"

namespace {

using engine::LineRenderer;
using engine::PreferenceStore;
using engine::SceneObject;
using engine::Services;
using engine::Trace;
using engine::Vec3;
using engine::World;
namespace fs = std::filesystem;

using Save = uitest::Save;
using uitest::Launch;

using uitest::Guide;

/// A hint planner beside the guide, with a carrier and one tree to chop.
struct Hint {
    // Owns the counters whose addresses go to the player's stack. Holding them by unique_ptr keeps
    // those addresses valid while the vector grows, and the Hint has to stay alive for as long as
    // frames are run.
    std::vector<std::unique_ptr<frame::IntVariable>> counts;
    frame::FloatVariable health;
    guide::GuidePlanner* planner = nullptr;
    LineRenderer* line = nullptr;
    engine::ui::Text* label = nullptr;
    SceneObject* card = nullptr;
    SceneObject* tree = nullptr;

    // Takes a finished Guide, because the planner is added to the guide manager's own object and
    // carries for the guide's player. The manager is wired last, once the planner, line, card and
    // label it is given exist.
    Hint(World& world, Guide& guide) {
        // The planner instance is static, so it outlasts a World. Clearing it keeps the second
        // launch of a test from meeting the planner of the first.
        guide::GuidePlanner::instance.reset();
        auto* stack = guide.player->addComponent<stack::PlayerCollectable>();
        for (size_t k = 0; k < stack->CurrentCollectedCounts.size(); ++k) {
            counts.push_back(std::make_unique<frame::IntVariable>());
            stack->CurrentCollectedCounts[k] = counts.back().get();
        }
        // One counter more than the slots: the last entry holds the stack's limit of 10, not a
        // collected count.
        counts.push_back(std::make_unique<frame::IntVariable>());
        counts.back()->Value = 10;
        stack->MaxCollectableCount = counts.back().get();
        tree = world.createObject("Tree");
        tree->setPosition({-3, 0, 5});
        health.Value = 3;
        tree->addComponent<player::TreeHealth>()->maxHealth = &health;
        planner = guide.manager->object()->addComponent<guide::GuidePlanner>();
        planner->carrier = guide.player;
        line = world.createObject("HintLine")->addComponent<LineRenderer>();
        card = world.createObject("HintCard");
        label = world.createObject("Label", card)->addComponent<engine::ui::Text>();
        guide.manager->planner = planner;
        guide.manager->hintLine = line;
        guide.manager->hintCard = card;
        guide.manager->hintLabel = label->object();
    }
};

TEST(GuideHint, AFinishedGuideHandsTheLineToTheHintOnThisRunAndEveryLaterOne) {
    // Declared outside both launch blocks, so the file written by the first launch is still there
    // for the second and is removed only when the test ends.
    Save save{"driftwood-hint-test"};
    Trace::get().openInMemory();
    {
        Launch run(save.file);
        Guide guide(run.world, {{4, 0, 2}, {-6, 0, 8}});
        Hint hint(run.world, guide);
        run.frames(1);
        EXPECT_STREQ(guide.manager->source(), "tutorial");
        EXPECT_FALSE(hint.line->object()->activeSelf());
        // Reporting the first target moves the guide on to Target1, which the next frame puts in
        // the trace.
        guide.manager->reportStep(guide.targets[0]);
        run.frames(1);
        guide.manager->doneTutorial();
        // The key is set as soon as doneTutorial returns, before another frame runs. The change of
        // source to the hint is checked one frame later.
        EXPECT_EQ(run.prefs.getInt("Tutorial"), 1);
        run.frames(1);
        EXPECT_STREQ(guide.manager->source(), "hint");
        EXPECT_EQ(guide.manager->target().object.get(), hint.tree);
        // Writes the key to the file, which is how the second launch learns that the guide is
        // finished.
        run.prefs.save();
    }
    std::vector<std::string> seen;
    // Read before the second launch starts, so the list holds the events of the first one alone.
    for (const auto& e : Trace::get().events())
        if (e["ev"] == "guide")
            seen.push_back(e["source"].get<std::string>() + " " + e["target"].get<std::string>());
        else if (e["ev"] == "tutorial_done")
            seen.push_back("done");
    EXPECT_EQ(seen, (std::vector<std::string>{"tutorial Target0", "tutorial Target1", "done",
                                              "hint Tree"}));
    {
        // "Tutorial" = 1 from the start: the guide line's object is off, the hint line runs
        // from the player to the planner's place, with its label.
        Launch run(save.file);
        Guide guide(run.world, {{4, 0, 2}, {-6, 0, 8}});
        Hint hint(run.world, guide);
        guide.player->setPosition({1, 2, 1});
        run.frames(2);
        EXPECT_FALSE(guide.line->object()->activeSelf());
        EXPECT_STREQ(guide.manager->source(), "hint");
        EXPECT_TRUE(hint.line->object()->activeSelf());
        EXPECT_TRUE(hint.card->activeSelf());
        // Only x and z come from the objects, and the height is fixed at 0.1: the player at (1, 2,
        // 1) gives (1, 0.1, 1), and the tree at (-3, 0, 5) gives (-3, 0.1, 5).
        EXPECT_EQ(hint.line->positions[0], (Vec3{1, 0.1f, 1}));
        EXPECT_EQ(hint.line->positions[1], (Vec3{-3, 0.1f, 5}));
        EXPECT_EQ(hint.label->text, "去砍树");

        // The content switch off: no hint, no line.
        guide.manager->hints = false;
        run.frames(1);
        EXPECT_FALSE(hint.line->object()->activeSelf());
        // With hints off there is no target at all: a finished guide does not take the line back.
        EXPECT_FALSE(guide.manager->target().valid());
    }
    // The trace is shared by the whole process, so it is closed here rather than left open for
    // later tests.
    Trace::get().close();
}

}  // namespace
