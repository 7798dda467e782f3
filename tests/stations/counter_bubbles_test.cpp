// Counter bubbles: two of one station keep apart, and none covers the islander or its stack.
#include "stations/counter_bubbles.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "station_test_world.h"
#include "stations/screen_anchor.h"

namespace {

using namespace stationtest;
using engine::render::UiRect;
using stations::CounterBubble;
using stations::CounterBubbleLayout;

struct BubbleWorld : StationWorld {
    CounterBubbleLayout* layout = world.addSystem<CounterBubbleLayout>(world);
    SceneObject* canvas = nullptr;

    BubbleWorld() {
        // The play view: behind and above the islander, looking down at it.
        SceneObject* cam = world.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->setPosition({0, 19, -13.3f});
        cam->setRotation(Quat::euler(55, 0, 0));
        cam->addComponent<Camera>()->fieldOfView = 46;
        canvas = world.createObject("Cards");
        canvas->addComponent<engine::ui::Canvas>();
    }

    /// A 180x80 card over `target` + `offset`, belonging to `station`.
    engine::ui::RectTransform* card(SceneObject* target, Vec3 offset, SceneObject* station) {
        SceneObject* o = world.createObject("Card", canvas);
        auto* rect = o->addComponent<engine::ui::RectTransform>();
        rect->sizeDelta = {180, 80};
        auto* anchor = o->addComponent<stations::ScreenAnchor>();
        anchor->target.reset(target);
        anchor->offset = offset;
        o->addComponent<CounterBubble>()->station.reset(station);
        return rect;
    }

    void carry(int items) {
        SceneObject* parent = world.createObject("StackParent", player);
        parent->setLocalPosition({0, 0.55f, -0.5f});
        stack->StackParent.reset(parent);
        for (int i = 0; i < items; ++i) world.createObject("Log", parent);
    }
};

UiRect placed(const engine::ui::RectTransform& r) {
    const Vec2 at = r.offsetMin();
    return {at.x, at.y, r.sizeDelta.x, r.sizeDelta.y};
}

bool overlaps(const UiRect& a, const UiRect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

TEST(CounterBubbles, TwoOfAStationOverTheIslanderEndApartAndAboveItsHeadAndStack) {
    // A machine's two cards anchored side by side just over the pad where the islander stands
    // with a full column of logs on its back.
    BubbleWorld w;
    w.carry(10);
    SceneObject* machine = w.world.createObject("Machine");
    SceneObject* output = w.world.createObject("Output", machine);
    output->setLocalPosition({1.0f, 0, 0});
    auto* intake = w.card(machine, {0, 2.6f, 0}, machine);
    auto* gifts = w.card(output, {0, 1.8f, 0}, machine);
    w.run(1.0f);

    const UiRect player =
        w.layout->playerRect(w.canvas->getComponent<engine::ui::Canvas>()->size());
    ASSERT_GT(player.h, 100) << "the islander and its stack are on screen";
    const UiRect a = placed(*intake), b = placed(*gifts);
    EXPECT_FALSE(overlaps(a, b));
    EXPECT_FALSE(overlaps(a, player));
    EXPECT_FALSE(overlaps(b, player));
    // Over the stack's top, not pushed off somewhere far away.
    EXPECT_LE(a.bottom(), player.y);
    EXPECT_GT(a.bottom(), player.y - 3 * CounterBubbleLayout::kGap);

    // Walking away frees them: they glide back over their stations.
    w.player->setPosition({-12, 0, 0});
    w.frame();
    const Vec2 moving = intake->getComponent<CounterBubble>()->displacement();
    EXPECT_NE(moving, (Vec2{0, 0})) << "eases, does not jump";
    w.run(1.0f);
    EXPECT_NEAR(intake->getComponent<CounterBubble>()->displacement().y, 0, 0.5f);
}

TEST(CounterBubbles, BubblesClearOfTheIslanderOrOfOtherStationsStayAtTheirAnchor) {
    BubbleWorld w;
    w.player->setPosition({-12, 0, 0});
    // Two stations side by side whose cards touch: only a station's own cards keep apart.
    SceneObject* left = w.world.createObject("Left");
    SceneObject* right = w.world.createObject("Right");
    right->setPosition({1.5f, 0, 0});
    auto* a = w.card(left, {0, 2, 0}, left);
    auto* b = w.card(right, {0, 2, 0}, right);
    w.run(0.5f);
    EXPECT_EQ(a->getComponent<CounterBubble>()->displacement(), (Vec2{0, 0}));
    EXPECT_EQ(b->getComponent<CounterBubble>()->displacement(), (Vec2{0, 0}));
    EXPECT_TRUE(overlaps(placed(*a), placed(*b)));
}

}  // namespace
