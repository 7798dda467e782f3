// What keeps a frame's cost in proportion to what the scene holds: the main camera read from the
// world's list of enabled cameras, placement changes marked once, view-volume culling, an
// interface laid out once a frame, culled interface elements left out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "engine/render/render_frame.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "ui_test_world.h"

using namespace engine;

namespace {

// Compares the stored bytes, so it is stricter than ==: 0.0f and -0.0f differ here, and no
// tolerance hides a last-digit change. T must be plain data without padding, since padding bytes
// would be compared too.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The expected answers follow the order in which cameras were enabled, not the order in which
// objects were created. The untagged camera comes first, so it is what any() returns while main()
// has to look past it for the tag.
TEST(MainCamera, IsTheFirstEnabledTaggedCameraAndFollowsEnableActiveDestroyAndTag) {
    World world;
    EXPECT_EQ(Camera::main(world), nullptr);
    Camera* untagged = world.createObject("Other")->addComponent<Camera>();
    SceneObject* a = world.createObject("A");
    a->setTag("MainCamera");
    Camera* ca = a->addComponent<Camera>();
    SceneObject* b = world.createObject("B");
    b->setTag("MainCamera");
    Camera* cb = b->addComponent<Camera>();
    EXPECT_EQ(Camera::main(world), ca);
    EXPECT_EQ(Camera::any(world), untagged);

    ca->setEnabled(false);
    EXPECT_EQ(Camera::main(world), cb);
    ca->setEnabled(true);  // enabled again: now after B
    EXPECT_EQ(Camera::main(world), cb);
    // Deactivating the object takes its camera out just as disabling the component does, and A,
    // listed behind B since it was enabled again, becomes the main camera.
    b->setActive(false);
    EXPECT_EQ(Camera::main(world), ca);
    world.destroy(a);
    // The step carries out the destroy asked for above. B is still inactive at this point, so no
    // tagged camera is left to find.
    world.step(0.02f);
    EXPECT_EQ(Camera::main(world), nullptr);
    b->setActive(true);
    EXPECT_EQ(Camera::main(world), cb);
    b->setTag("Untagged");
    EXPECT_EQ(Camera::main(world), nullptr);
    // Changing a tag leaves the list of enabled cameras alone: the untagged one and B's are both
    // still in it, and A's went with its object.
    EXPECT_EQ(world.cameras().size(), 2u);
}

TEST(MainCamera, ViewMatrixFollowsTheCameraAndItsParents) {
    World world;
    SceneObject* rig = world.createObject("Rig");
    SceneObject* o = world.createObject("Camera", rig);
    Camera* cam = o->addComponent<Camera>();
    o->setLocalPosition({0, 5, -8});
    // Builds the matrix afresh from the object's current world position and rotation, as the
    // yardstick for a result that may be kept between calls. Unit scale keeps the object's own
    // scale out of it, and the flip of z turns a camera that looks along its +Z into a view that
    // looks along -Z.
    const auto expected = [&] {
        return Mat4::scaling({1, 1, -1}) *
               Mat4::trs(o->position(), o->rotation(), Vec3::one()).inverse();
    };
    EXPECT_EQ(cam->viewMatrix(), expected());
    rig->setPosition({3, 0, 1});  // only the parent moves
    EXPECT_EQ(cam->viewMatrix(), expected());
    // Turning the rig swings the camera around it as well as turning it, so both the position and
    // the rotation behind the matrix change without a write to the camera's own object.
    rig->setRotation(Quat::euler(0, 90, 0));
    EXPECT_EQ(cam->viewMatrix(), expected());
}

TEST(RenderCollect, DrawsTheEnabledRenderersOnActiveObjectsWithoutWalkingTheScene) {
    World world;
    RenderSystem* render = world.addSystem<RenderSystem>(world);
    SceneObject* group = world.createObject("Group");
    MeshRenderer* a = world.createObject("A", group)->addComponent<MeshRenderer>();
    MeshRenderer* b = world.createObject("B")->addComponent<MeshRenderer>();
    b->mesh = render::Primitive::Sphere;
    world.createObject("Sun")->addComponent<DirectionalLight>()->intensity = 0.25f;
    // Collects into a new frame each time, so a count cannot carry over from the frame before. The
    // light is checked along the way: it must come through with every collect, whatever happens to
    // the meshes.
    const auto meshes = [&] {
        render::RenderFrame frame;
        render->collect(frame, 1.0f);
        EXPECT_EQ(frame.light.intensity, 0.25f);
        return frame.meshes.size();
    };
    EXPECT_EQ(meshes(), 2u);
    // Only the parent is switched off. A's renderer is still enabled itself, yet it must drop out
    // because an ancestor is inactive, which leaves B.
    group->setActive(false);
    EXPECT_EQ(meshes(), 1u);
    group->setActive(true);
    b->setEnabled(false);
    EXPECT_EQ(meshes(), 1u);
    b->setEnabled(true);
    world.destroy(a->object());
    // Destruction is deferred, so the step is needed before counting. A is gone afterwards and B,
    // enabled again, is the one mesh left.
    world.step(0.02f);
    EXPECT_EQ(meshes(), 1u);
    world.createObject("C")->addComponent<MeshRenderer>();
    EXPECT_EQ(meshes(), 2u);
}

// Changes one input of the model matrix at a time and compares the drawn matrix with a fresh
// product. The comparison is bitwise, so a matrix served from the cache must be exactly what
// computing it again would give. An input that the cache fails to watch shows up as a stale matrix
// right after its change.
TEST(RenderCollect, AMeshsMatrixFollowsItsObjectItsParentsAndItsOffsets) {
    World world;
    RenderSystem* render = world.addSystem<RenderSystem>(world);
    SceneObject* rig = world.createObject("Rig");
    SceneObject* o = world.createObject("Box", rig);
    o->setLocalPosition({1, 0, 2});
    MeshRenderer* mesh = o->addComponent<MeshRenderer>();
    mesh->offset = {0, 0.5f, 0};
    const auto drawn = [&] {
        render::RenderFrame frame;
        render->collect(frame, 1.0f);
        EXPECT_EQ(frame.meshes.size(), 1u);
        // The size check above does not stop the lambda, so an empty list is answered with a
        // default matrix instead of reading past its end.
        return frame.meshes.empty() ? Mat4{} : frame.meshes[0].model;
    };
    const auto expected = [&] {
        return o->localToWorld() *
               Mat4::trs(mesh->offset, Quat::euler(mesh->rotationOffset), mesh->size);
    };
    EXPECT_TRUE(sameBits(drawn(), expected()));
    EXPECT_TRUE(sameBits(drawn(), expected())) << "unchanged, from the cache";
    o->setLocalRotation(Quat::euler(0, 30, 0));
    EXPECT_TRUE(sameBits(drawn(), expected())) << "the object turned";
    rig->setPosition({-3, 1, 4});
    EXPECT_TRUE(sameBits(drawn(), expected())) << "only an ancestor moved";
    mesh->offset = {0.25f, 0, 0};
    EXPECT_TRUE(sameBits(drawn(), expected())) << "the offset changed";
    mesh->rotationOffset = {0, 0, 45};
    EXPECT_TRUE(sameBits(drawn(), expected())) << "the rotation offset changed";
    mesh->size = {2, 1, 1};
    EXPECT_TRUE(sameBits(drawn(), expected())) << "the size changed";
}

TEST(RenderCollect, AMeshNeitherSeenNorCastingAShadowInViewGetsNoDraw) {
    World world;
    RenderSystem* render = world.addSystem<RenderSystem>(world);
    SceneObject* eye = world.createObject("Camera");
    eye->setTag("MainCamera");
    eye->addComponent<Camera>();  // at the origin, looking along +Z
    // The sun shines along +Z too: its box of shadows reaches back behind the camera.
    world.createObject("Sun")->addComponent<DirectionalLight>();
    // Makes one mesh at a world position; whether it casts shadows is the one property that
    // differs between the boxes.
    const auto box = [&](const char* name, Vec3 at, bool casts) {
        SceneObject* o = world.createObject(name);
        o->setPosition(at);
        MeshRenderer* m = o->addComponent<MeshRenderer>();
        m->castShadows = casts;
        return m;
    };
    MeshRenderer* ahead = box("Ahead", {0, 0, 10}, true);
    box("Behind, casting into view", {0, 0, -5}, true);
    box("Behind, casting nothing", {0, 0, -5}, false);
    box("Far above and behind", {0, 60, -5}, true);
    render::RenderFrame frame;
    render->collect(frame, 1.0f);
    // Kept are the box in front and the caster at z = -5, whose shadow travels along +Z into view.
    // The box at the same place that casts nothing is dropped, and so is the one at y = 60,
    // outside both volumes.
    EXPECT_EQ(frame.meshes.size(), 2u);
    EXPECT_EQ(render->culledLastFrame(), 2u);
    // Moving into view brings a mesh back.
    world.find("Far above and behind")->setPosition({0, 0, 20});
    // The same frame object is filled again, so collect must replace the old draws and not add to
    // them: the count goes from 2 to 3, not to 5.
    render->collect(frame, 1.0f);
    EXPECT_EQ(frame.meshes.size(), 3u);
    EXPECT_EQ(render->culledLastFrame(), 1u);
    // Without shadows only what the camera sees is drawn.
    world.find("Sun")->getComponent<DirectionalLight>()->shadows = false;
    render->collect(frame, 1.0f);
    EXPECT_EQ(frame.meshes.size(), 2u);
    // The draws keep the order of the renderers, so the box ahead, made first, is still at index 0
    // after others were left out.
    EXPECT_TRUE(sameBits(frame.meshes[0].model, ahead->model()));
    // Meshes that stay are decided again when the camera turns (or a mesh stops casting).
    eye->setRotation(Quat::euler(0, 180, 0));
    // None of the meshes moved here, so a decision remembered per mesh would be wrong unless the
    // change of the camera discards it.
    render->collect(frame, 1.0f);
    EXPECT_EQ(frame.meshes.size(), 2u) << "the two behind, now ahead";
    eye->setRotation(Quat::identity());
    world.find("Sun")->getComponent<DirectionalLight>()->shadows = true;
    world.find("Behind, casting into view")->getComponent<MeshRenderer>()->castShadows = false;
    render->collect(frame, 1.0f);
    EXPECT_EQ(frame.meshes.size(), 2u) << "ahead and the one moved into view";
    // Without a camera, nothing is left out.
    eye->setActive(false);
    render->collect(frame, 1.0f);
    EXPECT_EQ(frame.meshes.size(), 4u);
    EXPECT_EQ(render->culledLastFrame(), 0u);
}

// Follows each shadow down to the ground. The light falls at 45 degrees, so a cube 10 m up throws
// its shadow 10 m sideways: from x = -12 it lands at x = -2, in view, and from x = 12 it lands at
// x = 22, out of view. Being inside the light's box is therefore not enough to be drawn.
TEST(RenderCollect, ACasterOutOfViewIsKeptOnlyWhenItsShadowFallsOnWhatTheCameraSees) {
    World world;
    RenderSystem* render = world.addSystem<RenderSystem>(world);
    SceneObject* eye = world.createObject("Camera");
    eye->setTag("MainCamera");
    eye->addComponent<Camera>();
    eye->setPosition({0, 10, -10});
    eye->lookAt({0, 0, 0});  // about 8 m to each side of the origin in view
    SceneObject* sun = world.createObject("Sun");
    sun->addComponent<DirectionalLight>();
    sun->lookAt(Vec3{1, -1, 0});  // the light travels toward +x and down, at 45 degrees
    SceneObject* ground = world.createObject("Ground");
    ground->addComponent<MeshRenderer>()->mesh = render::Primitive::Plane;
    ground->getComponent<MeshRenderer>()->size = {40, 1, 40};
    const auto cube = [&](const char* name, Vec3 at) {
        SceneObject* o = world.createObject(name);
        o->setPosition(at);
        return o->addComponent<MeshRenderer>();
    };
    // Both in the light's box, both out of view; only the first one's shadow lands in view.
    MeshRenderer* into = cube("Shadow on the ground in view", {-12, 10, 0});
    MeshRenderer* away = cube("Shadow on the ground out of view", {12, 10, 0});
    render::RenderFrame frame;
    render->collect(frame, 1.0f);
    // Stops the test on a wrong count, because index 1 is read below. The ground was enabled first
    // and is draw 0, so the caster that was kept is draw 1.
    ASSERT_EQ(frame.meshes.size(), 2u);
    EXPECT_EQ(render->culledLastFrame(), 1u);
    EXPECT_TRUE(sameBits(frame.meshes[1].model, into->model()));
    // Nothing in view takes shadows: no caster out of view is needed (from the next frame on:
    // a frame decides its casters for the floor its predecessor found, unless it went down).
    ground->getComponent<MeshRenderer>()->receiveShadows = false;
    render->collect(frame, 1.0f);
    render->collect(frame, 1.0f);
    EXPECT_EQ(frame.meshes.size(), 1u) << "the ground alone";
    ground->getComponent<MeshRenderer>()->receiveShadows = true;
    // A see-through mesh casts no shadow, and unmoved casters are decided again once the light
    // turns: the shadows now fall toward -x, the other cube's into view.
    into->color.a = 0.5f;
    render->collect(frame, 1.0f);
    EXPECT_EQ(frame.meshes.size(), 1u);
    // Opaque again, so that from here on the direction of the light alone decides which cube is
    // kept. With the light turned toward -x, the first cube's shadow lands at x = -22 and the
    // other's at x = 2.
    into->color.a = 1.0f;
    sun->lookAt(sun->position() + Vec3{-1, -1, 0});
    render->collect(frame, 1.0f);
    ASSERT_EQ(frame.meshes.size(), 2u);
    EXPECT_TRUE(sameBits(frame.meshes[1].model, away->model()));
}

TEST(RenderCollect, DrawsInTheOrderTheRenderersWereEnabledThroughManyDisables) {
    World world;
    RenderSystem* render = world.addSystem<RenderSystem>(world);
    std::vector<MeshRenderer*> meshes;
    for (int i = 0; i < 10; ++i) {
        SceneObject* o = world.createObject("M" + std::to_string(i));
        // The x position doubles as the mesh's number, so the order can be read back from the
        // draws alone.
        o->setPosition({float(i), 0, 0});
        meshes.push_back(o->addComponent<MeshRenderer>());
    }
    const auto order = [&] {
        render::RenderFrame frame;
        render->collect(frame, 1.0f);
        std::vector<int> at;
        // m[3][0] holds the x translation of the model matrix. Small whole numbers are exact as
        // floats, so the cast gives the number back unchanged.
        for (const render::MeshDraw& d : frame.meshes) at.push_back(int(d.model.m[3][0]));
        return at;
    };
    // Enough disables to close the list's holes up, then one enabled again goes last.
    for (int i : {1, 3, 4, 6, 7, 8}) meshes[size_t(i)]->setEnabled(false);
    EXPECT_EQ(order(), (std::vector<int>{0, 2, 5, 9}));
    meshes[3]->setEnabled(true);
    meshes[0]->setEnabled(false);
    // Mesh 3 has moved from the middle to the end, since enabling appends, and disabling mesh 0
    // takes out the head without disturbing the others.
    EXPECT_EQ(order(), (std::vector<int>{2, 5, 9, 3}));
    meshes[0]->setEnabled(true);
    meshes[0]->setEnabled(true);  // twice: listed once
    EXPECT_EQ(order(), (std::vector<int>{2, 5, 9, 3, 0}));
}

// The parent is turned and scaled unevenly, so converting the world values to local ones involves
// real rounding. Both routes must round alike, down to the last bit.
TEST(Placement, PositionAndRotationTogetherEqualOneThenTheOtherAndMarkTheSubtreeOnce) {
    World world;
    SceneObject* parent = world.createObject("Parent");
    parent->setPosition({1, 2, 3});
    parent->setRotation(Quat::euler(10, 70, -20));
    parent->setLocalScale({2, 0.5f, 3});
    SceneObject* a = world.createObject("A", parent);
    SceneObject* b = world.createObject("B", parent);
    SceneObject* under = world.createObject("Under", b);
    const Vec3 p{-4, 7.5f, 0.25f};
    const Quat q = Quat::euler(33, -120, 5);
    a->setRotation(q);
    a->setPosition(p);
    // The version is read on a child of the object about to move, which shows how often the change
    // was passed down. Two separate setters would raise it by two; the combined call must raise it
    // by one.
    const uint32_t before = under->placementVersion();
    b->setPositionAndRotation(p, q);
    EXPECT_TRUE(sameBits(a->localPosition(), b->localPosition()));
    EXPECT_TRUE(sameBits(a->localRotation(), b->localRotation()));
    EXPECT_EQ(under->placementVersion(), before + 1);

    SceneObject* root = world.createObject("Root");
    root->setPositionAndRotation(p, q);
    EXPECT_TRUE(sameBits(root->position(), p));
    // A root object has no parent to convert through, so the position is stored exactly as given,
    // while the rotation is normalized on the way in.
    EXPECT_TRUE(sameBits(root->localRotation(), q.normalized()));
}

TEST(Culling, ViewVolumesKeepWhatTheySeeAndDropTheRest) {
    using render::boundsOf;
    using render::Frustum;
    const Mat4 view = render::viewMatrix({0, 0, 0}, Quat::identity());  // looks along +Z
    // With a 60 degree field of view and aspect 1 the half width is distance times tan 30 degrees,
    // about 5.77 at z = 10.
    const Frustum camera = Frustum::fromMatrix(Mat4::perspective(60, 1, 0.3f, 100) * view);
    // A box 10 wide and 10 high that reaches to z = 50. Its width does not grow with distance, so
    // it disagrees with the camera near the edges.
    const Frustum light = Frustum::fromMatrix(Mat4::ortho(-5, 5, -5, 5, 0.1f, 50) * view);
    struct Case {
        const char* what;
        Vec3 at;
        Vec3 size;
        bool inCamera, inLight;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 10}, {1, 1, 1}, true, true},
        {"behind", {0, 0, -10}, {1, 1, 1}, false, false},
        {"far to the side", {30, 0, 10}, {1, 1, 1}, false, false},
        // At 10 m the view is 5.77 m to each side: the box's corner still pokes in.
        {"across the edge", {6.3f, 0, 10}, {1, 1, 1}, true, false},
        {"just past the light's box", {5.6f, 0, 10}, {1, 1, 1}, true, true},
        {"past the far plane", {0, 0, 150}, {1, 1, 1}, false, false},
        {"a long beam reaching in", {14, 0, 10}, {20, 0.2f, 0.2f}, true, true},
    };
    // The test may keep too much but must not drop what is visible. The unit box at x = 5.6 starts
    // at 5.1, just outside the light's limit of 5, and is still expected to be kept; at x = 6.3 it
    // is far enough out for the light to drop it. The beam's centre at x = 14 is out of view, but
    // its near end reaches x = 4.
    for (const Case& c : cases) {
        render::MeshDraw d;
        d.model = Mat4::trs(c.at, Quat::identity(), c.size);
        EXPECT_EQ(camera.intersects(boundsOf(d)), c.inCamera) << c.what;
        EXPECT_EQ(light.intersects(boundsOf(d)), c.inLight) << c.what;
    }
}

TEST(InterfaceLayout, RunsOnceAFrameUnlessThePointerActs) {
    uitest::UiWorld w;
    SceneObject* canvas = w.canvas();
    uitest::UiWorld::box(canvas, "Panel", {0, 0}, {200, 100});
    w.idle();
    // Counts from after a first frame, so the checks below are about differences and do not depend
    // on how many layouts the setup took.
    const int64_t start = w.ui->layoutsRun();
    for (int i = 0; i < 5; ++i) w.idle();
    EXPECT_EQ(w.ui->layoutsRun() - start, 5);
    w.frame(true, {360, 640});  // a press may change the interface: laid out again
    // Five quiet frames took one layout each and the frame with the press took two, which makes
    // seven.
    EXPECT_EQ(w.ui->layoutsRun() - start, 7);
}

TEST(InterfaceLayout, CulledElementIsNeitherLaidOutHitNorDrawn) {
    uitest::UiWorld w;
    SceneObject* canvas = w.canvas();
    SceneObject* under = uitest::UiWorld::box(canvas, "Under", {0, 0}, {300, 300});
    under->addComponent<ui::Image>();
    SceneObject* card = uitest::UiWorld::box(canvas, "Card", {0, 0}, {200, 200});
    card->addComponent<ui::Image>();
    SceneObject* label = uitest::UiWorld::box(card, "Label", {0, 0}, {100, 50});
    label->addComponent<ui::Image>();
    w.idle();
    // All three boxes cover this point. The label wins because it is the child of the card, which
    // itself comes after the box called Under.
    EXPECT_EQ(w.ui->raycast({360, 640}), label);
    render::UiDrawList all;
    w.ui->draw(all);
    auto* rect = card->getComponent<ui::RectTransform>();
    rect->culled = true;
    w.idle();
    // Taken after a frame that already ran with the flag set. If the number is unchanged after one
    // more frame, the card was skipped, and the label's equal number shows that the whole subtree
    // was skipped with it.
    const int64_t laidOut = rect->layoutFrame();
    w.idle();
    EXPECT_EQ(rect->layoutFrame(), laidOut);
    EXPECT_EQ(label->getComponent<ui::RectTransform>()->layoutFrame(), laidOut);
    EXPECT_EQ(w.ui->raycast({360, 640}), under);
    render::UiDrawList list;
    w.ui->draw(list);
    EXPECT_EQ(all.commands().size() - list.commands().size(), 2u) << "the card and its label";
    rect->culled = false;
    // No frame runs between clearing the flag and this query, so the label must be hit again at
    // once.
    EXPECT_EQ(w.ui->raycast({360, 640}), label);
}

}  // namespace
