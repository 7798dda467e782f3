// Upgrade pads: the islander's pad adds capacity and walking speed level by level, shows its
// level and the next price, keeps its level in the save, and stops at its last level; a
// helper's pad waits for its helper to be hired and adds to the helper's own step.
#include "pads/upgrade_pad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/effects.h"
#include "engine/core/trace.h"
#include "engine/ui/graphics.h"
#include "helpers/helper.h"
#include "stations/purchasable_item.h"
#include "tests/stations/station_test_world.h"

namespace {

using namespace stationtest;

// Sets up one upgrade pad with two levels, for the islander or for a helper, and checks what each
// purchase adds. The pad offers its next level through a purchasable point; buying that point and
// then calling LevelUp() raises the level, writes it to the save and adds to the carrying capacity
// and the speed. The pad reads its saved level when it starts, so a test that needs a certain save
// or a helper builds the world without a pad, prepares it and then calls makePad().
struct PadWorld : StationWorld {
    pads::UpgradePad* pad = nullptr;
    stations::PurchasableItem* point = nullptr;
    engine::ui::Text* label = nullptr;
    effects::Effects* totals = nullptr;

    explicit PadWorld(helpers::Helper* forHelper = nullptr, bool make = true) {
        Trace::get().openInMemory();
        totals = world.createObject("Effects")->addComponent<effects::Effects>();
        if (make) makePad(forHelper);
    }
    double walkShare() const { return totals->total(effects::Effect::WalkSpeed); }
    void makePad(helpers::Helper* forHelper) {
        SceneObject* o = world.createObject("Islander Pad");
        pad = o->addComponent<pads::UpgradePad>();
        // The name becomes part of the save key: "islander" is stored under "padislander".
        pad->padName = forHelper ? "LogHelper" : "islander";
        pad->caption = "背包升级";
        if (forHelper)
            pad->helper.reset(forHelper);
        else
            pad->islander.reset(player);
        // Each level holds its price, the capacity it adds and the speed share it adds. The
        // amounts accumulate, so both levels together give 2 + 3 capacity and a share of 0.2.
        pad->levels = {{10, 2, 0.1f}, {15, 3, 0.1f}};
        SceneObject* p = station("Islander Pad/Point");
        p->setParent(o, false);
        point = p->addComponent<stations::PurchasableItem>();
        point->purchasableType = frame::ResourceType::Type1;
        pad->point.reset(point);
        label = world.createObject("Label")->addComponent<engine::ui::Text>();
        pad->levelText.reset(label);
        // The pad starts in this frame, which prices the point and writes the label before a test
        // looks at them.
        frame();
    }
    void buy() {
        // The point is marked as purchased before the pad steps up, because the pad then puts the
        // same point on offer again.
        point->OnPurchased();
        pad->LevelUp();
        run(1.0f);  // the next level is offered after the pop
    }
};

TEST(UpgradePad, EachLevelAddsToTheIslanderAndTheLastHidesThePad) {
    PadWorld w;
    EXPECT_EQ(w.point->runtimePrice, 10);
    EXPECT_EQ(w.label->text, "背包升级 等级 0");
    EXPECT_EQ(w.stack->Capacity(), 10);
    w.buy();
    EXPECT_EQ(w.stack->Capacity(), 12) << "the pad's share is on top of the saved capacity";
    w.totals->setShare(effects::Source::Research, effects::Effect::CarryCapacity, 3);
    w.frame();
    // The base of 10, the pad's 2 and research's 3 add up to 15; a changed share shows after the
    // next frame.
    EXPECT_EQ(w.stack->Capacity(), 15) << "research's share adds to the pad's";
    w.totals->setShare(effects::Source::Research, effects::Effect::CarryCapacity, 0);
    w.frame();
    EXPECT_NEAR(w.walkShare(), 0.1, 1e-6);
    EXPECT_FALSE(w.point->isPurchased) << "the next level is on offer";
    EXPECT_EQ(w.point->runtimePrice, 15);
    EXPECT_EQ(w.label->text, "背包升级 等级 1");
    w.buy();
    EXPECT_EQ(w.stack->Capacity(), 15);
    EXPECT_NEAR(w.walkShare(), 0.2, 1e-6);
    EXPECT_FALSE(w.point->object()->activeSelf()) << "nothing past the last level";
    EXPECT_EQ(w.pad->nextPoint(), nullptr);
    w.pad->LevelUp();  // a stray purchase changes nothing
    EXPECT_EQ(w.pad->level(), 2);
    std::vector<int> levels;
    for (const auto& e : Trace::get().events())
        if (e["ev"] == "pad_step") levels.push_back(e["level"]);
    // The stray call after the last level leaves no event, so the trace holds exactly the two real
    // steps.
    EXPECT_EQ(levels, (std::vector<int>{1, 2}));
}

TEST(UpgradePad, TheLevelComesBackFromTheSaveAndABadOneIsClamped) {
    // With two levels, 99 is cut to 2 and gives 10 + 2 + 3 = 15, while -3 is raised to 0 and
    // leaves the base of 10.
    struct Case {
        int saved;
        int level;
        int capacity;
    } cases[] = {{1, 1, 12}, {-3, 0, 10}, {99, 2, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        PadWorld w(nullptr, false);
        // The save is written before the pad is made, since the pad takes its level from it at the
        // start.
        w.prefs.setInt("padislander", c.saved);
        w.makePad(nullptr);
        EXPECT_EQ(w.pad->level(), c.level);
        EXPECT_EQ(w.stack->Capacity(), c.capacity);
    }
    PadWorld w;
    w.buy();
    EXPECT_EQ(w.prefs.getInt("padislander"), 1);
}

TEST(UpgradePad, AHelpersPadWaitsForTheHireAndAddsToItsStep) {
    PadWorld w(nullptr, false);
    SceneObject* o = w.world.createObject("LogHelper");
    auto* helper = o->addComponent<helpers::Helper>();
    helper->capacity = 6;
    helper->speed = 2.0f;
    w.makePad(helper);
    EXPECT_FALSE(w.point->object()->activeSelf()) << "no pad before the helper is hired";
    helper->Hire();
    // The pad notices the hire in the next frame, not within Hire().
    w.frame();
    EXPECT_TRUE(w.point->object()->activeSelf());
    w.buy();
    // Capacity is added, 6 + 2 = 8, while the speed share multiplies, 2.0 x 1.1 = 2.2.
    EXPECT_EQ(helper->currentCapacity(), 8);
    EXPECT_FLOAT_EQ(helper->currentSpeed(), 2.2f);
    EXPECT_EQ(w.stack->Capacity(), 10) << "the islander is not the one upgraded";
}

}  // namespace
