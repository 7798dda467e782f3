// Hierarchy and scenes: re-parenting that keeps world placement, look-ups by path and tag,
// sibling order, objects kept across loads, and when scene loads take effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"

using namespace engine;

namespace {

// Allows a small error on each axis, because moving between parents goes through float rotations
// and scales that do not come back bit for bit. The text names the check that failed.
void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}
// Compares the angle between the two and not their components, since q and -q are the same
// rotation and would differ in every component.
void expectSameRotation(Quat a, Quat b) {
    EXPECT_LT(angle(a, b), 0.3f) << "rotation";
}

TEST(Hierarchy, SetParentKeepsWorldPlacementUnderMovedRotatedAndScaledParents) {
    struct Case {
        const char* what;
        Vec3 position;
        Vec3 euler;
        Vec3 scale;
    };
    const Case parents[] = {
        {"moved", {5, -2, 3}, {0, 0, 0}, {1, 1, 1}},
        {"rotated", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}},
        {"rotated on three axes", {1, 2, 3}, {30, -45, 60}, {1, 1, 1}},
        {"uniformly scaled and rotated", {-4, 1, 0}, {10, 200, -35}, {2, 2, 2}},
        {"non-uniformly scaled", {0, 3, 0}, {0, 0, 0}, {2, 0.5f, 4}},
    };
    for (const Case& c : parents) {
        SCOPED_TRACE(c.what);
        World world;
        // Each parent in the table sits under this moved and turned object, so the conversion has
        // to cover two levels of ancestors and not just the nearest.
        SceneObject* grand = world.createObject("Grand");
        grand->setLocalPosition({0, 1, 0});
        grand->setLocalEulerAngles({0, 30, 0});
        SceneObject* parent = world.createObject("Parent", grand);
        parent->setLocalPosition(c.position);
        parent->setLocalEulerAngles(c.euler);
        parent->setLocalScale(c.scale);
        SceneObject* item = world.createObject("Item");
        item->setPosition({7, 8, -9});
        item->setEulerAngles({15, 25, 35});
        item->setLocalScale({3, 3, 3});
        // Taken once, before any re-parenting. Both the move under the parent and the move back
        // are held against these values, so an error cannot build up unseen over the round trip.
        const Vec3 p = item->position(), s = item->lossyScale();
        const Quat r = item->rotation();

        item->setParent(parent);
        EXPECT_EQ(item->parent(), parent);
        expectNear(item->position(), p, "position under the parent");
        expectSameRotation(item->rotation(), r);
        expectNear(item->lossyScale(), s, "scale under the parent");
        // Checks the stored local position on its own: sent through the parent's transform, it
        // must land on the same world point.
        expectNear(parent->transformPoint(item->localPosition()), p, "parent's view of the child");

        item->setParent(nullptr);
        expectNear(item->position(), p, "position back at the root");
        expectNear(item->localPosition(), p, "a root's local position is its world position");
        expectSameRotation(item->rotation(), r);
        expectNear(item->lossyScale(), s, "scale back at the root");
    }
}

TEST(Hierarchy, SetParentWithoutKeepingWorldKeepsLocalPlacementAndRefusesCycles) {
    World world;
    SceneObject* parent = world.createObject("Parent");
    parent->setPosition({10, 0, 0});
    parent->setEulerAngles({0, 90, 0});
    SceneObject* child = world.createObject("Child");
    child->setLocalPosition({0, 0, 1});
    // With false the local numbers stay and the world placement jumps instead. Turned 90 degrees
    // about y, (0, 0, 1) becomes (1, 0, 0), and the parent's (10, 0, 0) makes it (11, 0, 0).
    child->setParent(parent, false);
    expectNear(child->localPosition(), {0, 0, 1}, "local kept");
    expectNear(child->position(), {11, 0, 0}, "forward of a parent turned 90 degrees is +x");
    expectNear(child->forward(), parent->forward(), "child faces like its parent");

    // A refused call changes nothing: the parent stays a root and keeps its child. A loop here
    // would leave any walk up the parents without an end.
    parent->setParent(child);  // would make a cycle
    EXPECT_EQ(parent->parent(), nullptr);
    // The shortest cycle, an object under itself, is refused too and does not detach the child
    // from its present parent.
    child->setParent(child);
    EXPECT_EQ(child->parent(), parent);
    EXPECT_TRUE(child->isChildOf(parent));
    EXPECT_EQ(child->path(), "Parent/Child");
}

TEST(Hierarchy, FindByPathAndSiblingOrder) {
    World world;
    SceneObject* island = world.createObject("Island");
    SceneObject* trees = world.createObject("Trees", island);
    SceneObject* t1 = world.createObject("Tree 1", trees);
    SceneObject* t2 = world.createObject("Tree 2", trees);
    SceneObject* t3 = world.createObject("Tree 3", trees);
    t2->setActive(false);
    EXPECT_EQ(world.find("Island/Trees/Tree 2"), t2) << "inactive objects are found by path";
    EXPECT_EQ(world.find("Island"), island);
    // A path given to an object starts at its children, so its own name is left out.
    EXPECT_EQ(island->find("Trees/Tree 3"), t3);
    EXPECT_EQ(world.find("Island/Trees/Tree 4"), nullptr);
    EXPECT_EQ(world.find("Trees/Tree 1"), nullptr) << "world paths start at a root";
    EXPECT_EQ(world.find("Island/Nope/Tree 1"), nullptr);

    EXPECT_EQ(trees->children(), (std::vector<SceneObject*>{t1, t2, t3}));
    EXPECT_EQ(t3->siblingIndex(), 2u);
    // Moves the last child to the front; the others keep their order and shift back by one.
    t3->setSiblingIndex(0);
    EXPECT_EQ(trees->children(), (std::vector<SceneObject*>{t3, t1, t2}));
    // An index past the end counts as the last place.
    t1->setSiblingIndex(99);
    EXPECT_EQ(trees->children(), (std::vector<SceneObject*>{t3, t2, t1}));
    SceneObject* other = world.createObject("Other");
    // Leaving for another parent and coming back makes it a new child, so it loses the front place
    // it held: t3, t2, t1 becomes t2, t1, t3.
    t3->setParent(other);
    t3->setParent(trees);
    EXPECT_EQ(trees->children().back(), t3) << "a new child goes last";
    EXPECT_EQ(island->siblingIndex(), 0u);
    // Roots have a sibling order as well, here the order of their creation.
    EXPECT_EQ(other->siblingIndex(), 1u);
}

TEST(Hierarchy, FindWithTagSkipsInactiveObjects) {
    World world;
    SceneObject* hiddenParent = world.createObject("Hidden");
    // Its own switch stays on and only the parent is off, while "B" below is switched off itself.
    // The look-up has to skip both kinds.
    SceneObject* underHidden = world.createObject("A", hiddenParent);
    underHidden->setTag("Player");
    hiddenParent->setActive(false);
    SceneObject* off = world.createObject("B");
    off->setTag("Player");
    off->setActive(false);
    EXPECT_EQ(world.findWithTag("Player"), nullptr);
    SceneObject* on = world.createObject("C");
    on->setTag("Player");
    EXPECT_EQ(world.findWithTag("Player"), on);
    hiddenParent->setActive(true);
    // "Hidden" was created before "C", so its child comes first again as soon as the parent is
    // active.
    EXPECT_EQ(world.findWithTag("Player"), underHidden) << "first in hierarchy order";
    std::vector<SceneObject*> all;
    world.findAllWithTag("Player", all);
    EXPECT_EQ(all, (std::vector<SceneObject*>{underHidden, on}));
    // An object that was never given a tag answers to "Untagged", and "Hidden" is the first active
    // one of those.
    EXPECT_EQ(world.findWithTag("Untagged"), hiddenParent);
}

// --- scenes ----------------------------------------------------------------------------------

class Loading : public Component {
  public:
    // Null until the scene builder fills it in after addComponent, hence the check before logging.
    std::vector<std::string>* log = nullptr;
    std::string id;
    void onSceneUnload() override {
        if (log) log->push_back(id + ":unload");
    }
};

class Scenes : public ::testing::Test {
  protected:
    Scenes() {
        // The order here gives the numbers loadScene takes: "Start" is 0, "Main" is 1 and "Broken"
        // is 2.
        world.setSceneList({"Start", "Main", "Broken"});
        // Building takes two stages: this call only picks a function for the name, and that
        // function fills the world. An empty one means the scene cannot be built, which is known
        // while the old scene is still whole.
        world.setSceneBuilder([this](const std::string& name) -> std::function<void(World&)> {
            if (name == "Broken") return {};  // refused before anything is touched
            // The name is captured by value because the returned function is run after this call
            // ends, when the reference parameter may no longer be valid.
            return [this, name](World& w) {
                SceneObject* root = w.createObject(name + " Root");
                auto* l = root->addComponent<Loading>();
                l->log = &log;
                l->id = name;
                w.createObject("Child", root);
            };
        });
    }
    std::vector<std::string> log;
    World world;
};

TEST_F(Scenes, LoadTakesEffectAtTheEndOfTheFrameAndByNumber) {
    // Unlike loadScene, this takes effect during the call, so the name and number can be checked
    // without a step.
    ASSERT_TRUE(world.loadSceneNow("Start"));
    EXPECT_EQ(world.activeSceneName(), "Start");
    EXPECT_EQ(world.activeSceneIndex(), 0);
    world.loadScene(1);
    EXPECT_NE(world.find("Start Root"), nullptr) << "nothing changes before the end of the frame";
    world.step(0.1f);
    EXPECT_EQ(world.activeSceneName(), "Main");
    EXPECT_EQ(world.find("Start Root"), nullptr);
    EXPECT_NE(world.find("Main Root/Child"), nullptr);
    // One entry only: "Start" is told once, and "Main", which is still running, is not told at
    // all.
    EXPECT_EQ(log, std::vector<std::string>{"Start:unload"});

    world.loadScene(7);  // not in the list: ignored
    world.loadScene(-1);
    world.step(0.1f);
    EXPECT_EQ(world.activeSceneName(), "Main");
    // The direct load and the one applied by the first step; the two ignored numbers do not count.
    EXPECT_EQ(world.sceneLoadCount(), 2);
}

TEST_F(Scenes, RefusedSceneLeavesTheRunningOneAsItWas) {
    ASSERT_TRUE(world.loadSceneNow("Main"));
    // Kept to compare identity later: finding an object of the same name would not show that the
    // scene had not been rebuilt.
    SceneObject* root = world.find("Main Root");
    EXPECT_FALSE(world.loadSceneNow("Broken"));
    // Asks again through the deferred call, so that the refusal at the end of a frame is covered
    // as well as the direct one.
    world.loadScene("Broken");
    world.step(0.1f);
    EXPECT_EQ(world.activeSceneName(), "Main");
    EXPECT_EQ(world.find("Main Root"), root);
    EXPECT_TRUE(log.empty()) << "the running scene is not even told to unload";
}

TEST_F(Scenes, DontDestroyOnLoadKeepsAnObjectAndItsChildrenAcrossLoads) {
    ASSERT_TRUE(world.loadSceneNow("Start"));
    SceneObject* keeper = world.createObject("Keeper");
    SceneObject* kept = world.createObject("Kept", keeper);
    // Placed inside the scene that is about to be unloaded, so it survives only if it is taken out
    // of that tree.
    SceneObject* nested = world.createObject("Nested", world.find("Start Root/Child"));
    // Weak references, because a raw pointer could not tell whether its object had outlived the
    // load.
    Ref<SceneObject> keeperRef(keeper), keptRef(kept), nestedRef(nested),
        sceneRef(world.find("Start Root"));
    world.dontDestroyOnLoad(keeper);
    world.dontDestroyOnLoad(nested);
    EXPECT_EQ(nested->parent(), nullptr) << "a child is detached to become a root";
    world.loadScene("Main");
    world.step(0.1f);
    EXPECT_FALSE(sceneRef);
    EXPECT_TRUE(keeperRef && keptRef && nestedRef);
    EXPECT_EQ(world.find("Keeper/Kept"), kept);
    // A second load shows that the keep mark lasts and is not used up by the first.
    world.loadScene("Start");
    world.step(0.1f);
    EXPECT_TRUE(keeperRef && keptRef && nestedRef);
    // "Keeper", "Nested" and "Start Root"; "Kept" is still under its parent and so is no root.
    EXPECT_EQ(world.roots().size(), 3u) << "two kept objects and the new scene's root";
}

}  // namespace
