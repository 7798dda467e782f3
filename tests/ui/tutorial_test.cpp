// The tutorial panel's pages and the guide line: its height, its targets, the stations' reports
// and the "Tutorial" key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/platform/services.h"
#include "engine/render/render_components.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/launch_state.h"
#include "launch_fixture.h"
#include "ui/tutorial_line_manager.h"
#include "ui/tutorial_manager.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

using Save = uitest::Save;
using uitest::Launch;

// --- the panel ---------------------------------------------------------------------------------

struct Panel {
    ui::TutorialManager* manager = nullptr;
    SceneObject* root = nullptr;
    SceneObject* investor = nullptr;
    std::vector<SceneObject*> pages;

    // The root and the investor start inactive and page 0 alone starts active, so a later change
    // in the root or the investor has to come from the manager or from the test itself. The
    // manager's references are filled in after addComponent returns; the tests step their first
    // frame only when this constructor is done, so that frame sees a complete panel.
    explicit Panel(World& world, int pageCount) {
        root = world.createObject("Panel");
        root->setActive(false);
        investor = world.createObject("Investor");
        investor->setActive(false);
        manager = world.createObject("TutorialManager")->addComponent<ui::TutorialManager>();
        manager->tutorialParent = root;
        manager->investorObj = investor;
        for (int i = 0; i < pageCount; ++i) {
            pages.push_back(world.createObject("Page" + std::to_string(i), root));
            pages.back()->setActive(i == 0);
            manager->tutorialSections.emplace_back(pages.back());
        }
    }
    // Gives the index of the one active page, -1 for none and -2 for two or more: with pages 0 and
    // 2 active, shown goes 0, then -2, and a third active page leaves it at -2. It reads each
    // page's own flag, so a page still counts as shown while the root above it is closed.
    int shownPage() const {
        int shown = -1;
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->activeSelf()) shown = shown == -1 ? int(i) : -2;
        return shown;
    }
};

// Two launches share one save file. The first stores HasPlayed and pages to the end; the second
// must find the key and keep the panel shut.
TEST(TutorialPanel, ShowsOnTheFirstRunPagesThroughAndStaysClosed) {
    Save save{"driftwood-tutorial-test"};
    {
        Launch run(save.file);
        Panel panel(run.world, 3);
        run.frames(1);
        EXPECT_TRUE(panel.root->activeSelf());
        EXPECT_FALSE(panel.investor->activeSelf());
        EXPECT_EQ(run.prefs.getInt("HasPlayed"), 1);
        EXPECT_EQ(panel.shownPage(), 0);

        panel.manager->TipsButton();
        EXPECT_EQ(panel.shownPage(), 1);
        panel.manager->TipsButton();
        EXPECT_EQ(panel.shownPage(), 2);
        // Page 2 is the last of three, so this press hides it, closes the root and brings the
        // investor in.
        panel.manager->TipsButton();
        EXPECT_EQ(panel.shownPage(), -1);
        EXPECT_FALSE(panel.root->activeSelf());
        EXPECT_TRUE(panel.investor->activeSelf());

        // Pressed again after the panel closed: nothing changes.
        panel.manager->TipsButton();
        panel.manager->TipsButton();
        // The ID rests at 3, the page count, instead of growing to 5 with the two extra presses.
        EXPECT_EQ(panel.manager->tutorialID, 3);
        EXPECT_EQ(panel.shownPage(), -1);
        EXPECT_FALSE(panel.root->activeSelf());
        EXPECT_TRUE(panel.investor->activeSelf());
        // Writes the preferences to the file, which is how HasPlayed reaches the second launch.
        run.prefs.save();
    }
    {
        Launch run(save.file);
        Panel panel(run.world, 3);
        // Opened by hand, so that finding it closed after the frame proves the manager shuts it on
        // a later run; left inactive, the check would pass without any work done.
        panel.root->setActive(true);
        run.frames(1);
        EXPECT_FALSE(panel.root->activeSelf());
        EXPECT_TRUE(panel.investor->activeSelf());
        panel.manager->TipsButton();
        // On a later run the button does not page at all: the ID stays 0 and page 0 keeps its
        // flag.
        EXPECT_EQ(panel.manager->tutorialID, 0);
        EXPECT_FALSE(panel.root->activeSelf());
        EXPECT_EQ(panel.shownPage(), 0);  // untouched
    }
}

// --- the guide line ----------------------------------------------------------------------------

using uitest::Guide;

TEST(GuideLine, RunsOnTheGroundFromThePlayerToTheCurrentTarget) {
    Save save{"driftwood-tutorial-test"};
    Launch run(save.file);
    // The second target stands at height 2.5 and the player below at 3, to show that both ends of
    // the line are put at 0.1 whatever the heights are.
    Guide guide(run.world, {{4, 0, 2}, {-6, 2.5f, 8}, {1, 0, -3}});
    EXPECT_EQ(ui::TutorialLineManager::_instance.get(), guide.manager);
    guide.player->setPosition({1, 3, 1});
    run.frames(1);
    ASSERT_EQ(guide.line->positionCount(), 2);
    EXPECT_EQ(guide.line->positions[0], (Vec3{1, 0.1f, 1}));
    EXPECT_EQ(guide.line->positions[1], (Vec3{4, 0.1f, 2}));

    // A station hides the line until the next report; the points keep following.
    guide.manager->setDisableLine();
    EXPECT_FALSE(guide.line->enabled());
    guide.player->setPosition({2, 0, 2});
    run.frames(1);
    EXPECT_EQ(guide.line->positions[0], (Vec3{2, 0.1f, 2}));
    // Hiding the line is not progress: the counter moves only on a report.
    EXPECT_EQ(guide.manager->counter, 0);

    guide.manager->setCounter();
    EXPECT_TRUE(guide.line->enabled());
    run.frames(1);
    EXPECT_EQ(guide.manager->counter, 1);
    EXPECT_EQ(guide.line->positions[1], (Vec3{-6, 0.1f, 8}));

    // A later manager does not replace the first.
    auto* second = run.world.createObject("Guide 2")->addComponent<ui::TutorialLineManager>();
    EXPECT_NE(second, guide.manager);
    EXPECT_EQ(ui::TutorialLineManager::_instance.get(), guide.manager);
}

TEST(GuideLine, ReportsPastTheLastTargetStayOnItAndOnlyTheLastTargetEndsTheGuide) {
    Save save{"driftwood-tutorial-test"};
    {
        Launch run(save.file);
        Guide guide(run.world, {{4, 0, 2}, {-6, 0, 8}, {1, 0, -3}});
        run.frames(1);

        guide.manager->doneTutorial();  // not at the last target: nothing happens
        EXPECT_EQ(run.prefs.getInt("Tutorial"), 0);
        EXPECT_TRUE(guide.line->object()->activeSelf());

        // Five reports on three targets: the counter goes 1, 2 and then stays at 2, the last
        // index, so the line keeps a valid target.
        for (int i = 0; i < 5; ++i) guide.manager->setCounter();
        EXPECT_EQ(guide.manager->counter, 2);
        run.frames(1);
        EXPECT_EQ(guide.line->positions[1], (Vec3{1, 0.1f, -3}));

        guide.manager->doneTutorial();
        EXPECT_EQ(run.prefs.getInt("Tutorial"), 1);
        // Ending the guide switches off the line's whole object, while the hiding in the other
        // tests is seen in the line's enabled flag.
        EXPECT_FALSE(guide.line->object()->activeSelf());
        run.prefs.save();
    }
    {
        // Finished for good: the line is never updated again, even while its object is shown.
        Launch run(save.file);
        Guide guide(run.world, {{4, 0, 2}});
        // Marker points no update could produce: following the player and the target would give
        // (1, 0.1, 1) and (4, 0.1, 2).
        guide.line->positions = {Vec3{7, 7, 7}, Vec3{8, 8, 8}};
        guide.player->setPosition({1, 0, 1});
        run.frames(3);
        EXPECT_EQ(guide.line->positions[0], (Vec3{7, 7, 7}));
        EXPECT_EQ(guide.line->positions[1], (Vec3{8, 8, 8}));
    }
}

TEST(GuideLine, OnlyTheTargetItPointsAtOrOneFurtherOnMovesOrHidesIt) {
    Save save{"driftwood-tutorial-test"};
    Launch run(save.file);
    // With four targets, reporting index 2 can lead on to index 3, so the skip below is not mixed
    // up with stopping at the last target.
    Guide guide(run.world, {{4, 0, 2}, {-6, 0, 8}, {1, 0, -3}, {2, 0, 2}});
    SceneObject* stranger = run.world.createObject("Another station");
    run.frames(1);

    guide.manager->reportStep(stranger);  // a station the guide does not point at
    // Hiding asks for the current target exactly. The counter is 0, so index 1 is ignored here
    // although a report from it would count.
    guide.manager->hideAt(guide.targets[1]);
    EXPECT_EQ(guide.manager->counter, 0);
    EXPECT_TRUE(guide.line->enabled());

    guide.manager->reportStep(guide.targets[0]);
    EXPECT_EQ(guide.manager->counter, 1);
    guide.manager->reportStep(guide.targets[0]);  // a step already passed
    EXPECT_EQ(guide.manager->counter, 1);

    // A step done out of order (a machine bought before its pile was visited) skips ahead.
    guide.manager->hideAt(guide.targets[1]);
    EXPECT_FALSE(guide.line->enabled());
    // The counter is 1 and the report comes from index 2; the guide moves to the index after the
    // reported one, 3, and shows the line again that hideAt had switched off.
    guide.manager->reportStep(guide.targets[2]);
    EXPECT_EQ(guide.manager->counter, 3);
    EXPECT_TRUE(guide.line->enabled());
    run.frames(1);
    EXPECT_EQ(guide.manager->target().object.get(), guide.targets[3]);
    EXPECT_STREQ(guide.manager->source(), "tutorial");
}

}  // namespace
