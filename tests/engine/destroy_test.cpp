// Destruction: deferred to the end of the frame, children with their parent, onDisable before
// onDestroy, weak references reading null afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/world.h"

using namespace engine;

namespace {

// Appends "id:event" strings to a log that the recorders of one test share, so comparing two
// positions in it gives the order of callbacks across objects. The std::function hooks let a test
// run its own code inside a callback, which is how destruction is requested in the middle of a
// frame.
class Recorder : public Component {
  public:
    Recorder(std::vector<std::string>& log, std::string id) : log_(log), id_(std::move(id)) {}
    // An empty hook is skipped. onDestroyed runs after the ":destroy" entry is written, so
    // whatever it sets off is logged later.
    std::function<void(Recorder&)> onTick, onLate, onDestroyed;
    int ticks = 0;

    void awake() override { log_.push_back(id_ + ":awake"); }
    void update() override {
        ++ticks;
        if (onTick) onTick(*this);
    }
    void lateUpdate() override {
        if (onLate) onLate(*this);
    }
    void onDisable() override { log_.push_back(id_ + ":disable"); }
    void onDestroy() override {
        log_.push_back(id_ + ":destroy");
        if (onDestroyed) onDestroyed(*this);
    }

  private:
    std::vector<std::string>& log_;
    std::string id_;
};

class Destroy : public ::testing::Test {
  protected:
    // Gives the index of the first match or -1, so a larger result means a later event and -1
    // means it has not happened.
    long at(const std::string& what) const {
        auto it = std::find(log.begin(), log.end(), what);
        return it == log.end() ? -1 : long(it - log.begin());
    }
    // The name is both the object's name and the log id: make("Kid") logs "Kid:awake".
    Recorder* make(const std::string& name, SceneObject* parent = nullptr) {
        return world.createObject(name, parent)->addComponent<Recorder>(log, name);
    }
    // Declared before world because members are destroyed in reverse order: recorders hold a
    // reference to this log, so it has to outlive the world.
    std::vector<std::string> log;
    World world;
};

TEST_F(Destroy, ObjectDestroyedInATickLivesUntilTheEndOfTheFrameWithItsChildren) {
    Recorder* parent = make("Target");
    Recorder* child = make("Kid", parent->object());
    Recorder* killer = make("Killer");
    Ref<SceneObject> parentRef(parent->object());
    Ref<SceneObject> childRef(child->object());
    Ref<Recorder> childComp(child);
    const size_t objectsBefore = world.objectCount();

    bool checkedInLate = false;
    killer->onTick = [&](Recorder& self) { self.world().destroy(parentRef.get()); };
    killer->onLate = [&](Recorder& self) {
        // Still there, still valid, nothing called yet.
        EXPECT_EQ(self.world().find("Target/Kid"), childRef.get());
        EXPECT_TRUE(parentRef);
        EXPECT_TRUE(childComp);
        EXPECT_TRUE(parentRef->pendingDestroy());
        EXPECT_EQ(at("Target:disable"), -1);
        checkedInLate = true;
        // Cleared from lateUpdate rather than inside onTick itself, which would destroy the
        // function while it is still running.
        self.onTick = nullptr;
    };
    world.step(0.1f);
    // Without this, a lateUpdate that never ran would skip all the checks in the hook unnoticed.
    ASSERT_TRUE(checkedInLate);

    for (const char* id : {"Target", "Kid"}) {
        long disabled = at(std::string(id) + ":disable"),
             destroyed = at(std::string(id) + ":destroy");
        // Needed beside the next check: a missing disable entry is -1, and any logged destroy
        // would count as later than that.
        EXPECT_GE(disabled, 0) << id;
        EXPECT_GT(destroyed, disabled) << id << ": onDisable before onDestroy";
    }
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(childComp) << "a Ref to a component reads null once its object is gone";
    EXPECT_EQ(world.find("Target"), nullptr);
    // The target and its child are gone, and the killer stays.
    EXPECT_EQ(world.objectCount(), objectsBefore - 2);
    EXPECT_EQ(at("Killer:destroy"), -1);
}

TEST_F(Destroy, DestroyingAComponentLeavesItsObjectAndSiblings) {
    Recorder* a = make("Obj");
    Recorder* b = a->object()->addComponent<Recorder>(log, "second");
    Ref<Recorder> aRef(a);
    world.destroy(a);
    world.destroy(a);  // twice is harmless
    // Both components are Recorders and the look-up gives the first one added, so it returns a now
    // and b after the step.
    EXPECT_EQ(a->object()->getComponent<Recorder>(), a) << "still there until the end of the frame";
    world.step(0.1f);
    EXPECT_FALSE(aRef);
    ASSERT_NE(world.find("Obj"), nullptr);
    EXPECT_EQ(world.find("Obj")->getComponent<Recorder>(), b);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Obj:destroy"), 1);
    EXPECT_EQ(at("second:destroy"), -1);
    world.step(0.1f);
    // One tick in the frame that removed its sibling and one in the frame after.
    EXPECT_EQ(b->ticks, 2);
}

TEST_F(Destroy, ComponentThatNeverWokeGetsNoDisableOrDestroy) {
    SceneObject* off = world.createObject("Off");
    // Switched off before the component is added, so awake never runs. The empty log at the end
    // covers awake as well as disable and destroy.
    off->setActive(false);
    off->addComponent<Recorder>(log, "asleep");
    world.destroy(off);
    world.step(0.1f);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
}

TEST_F(Destroy, DestroyRequestedFromOnDestroyIsAppliedInTheSameFrame) {
    Recorder* first = make("First");
    Recorder* second = make("Second");
    Ref<SceneObject> secondRef(second->object());
    // Runs while the end-of-frame destruction is already under way, so the request has to join the
    // work in progress instead of waiting for the next step.
    first->onDestroyed = [&](Recorder& self) { self.world().destroy(secondRef.get()); };
    world.destroy(first->object());
    world.step(0.1f);
    EXPECT_FALSE(secondRef);
    EXPECT_GT(at("Second:destroy"), at("First:destroy"));
}

TEST_F(Destroy, DestroyedObjectStopsTickingAndReparentedChildSurvives) {
    Recorder* parent = make("P");
    Recorder* stay = make("Stay", parent->object());
    Recorder* go = make("Go", parent->object());
    Ref<Recorder> goRef(go);
    world.destroy(parent->object());
    // Which children go with the parent is settled when the destruction is applied, not when it is
    // requested: Stay has left by then, Go has not.
    stay->object()->setParent(nullptr);  // moved out before the end of the frame
    world.step(0.1f);
    EXPECT_FALSE(goRef);
    ASSERT_NE(world.find("Stay"), nullptr);
    world.step(0.1f);
    EXPECT_EQ(stay->ticks, 2);
}

}  // namespace
