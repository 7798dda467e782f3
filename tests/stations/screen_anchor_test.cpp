// A panel kept over a point of the world: placed where the main camera sees the point, culled
// (left out of layout and drawing) while the point is behind the camera or far off the screen.
#include "stations/screen_anchor.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "tests/engine/ui_test_world.h"

namespace {

using namespace engine;

TEST(ScreenAnchor, PlacesThePanelOverItsPointAndCullsItOffTheScreen) {
    uitest::UiWorld w;
    SceneObject* eye = w.world.createObject("Camera");
    eye->setTag("MainCamera");
    eye->addComponent<Camera>();
    eye->setPosition({0, 10, -10});
    eye->lookAt({0, 0, 0});
    SceneObject* point = w.world.createObject("Station");
    SceneObject* card = uitest::UiWorld::box(w.canvas("Cards"), "Card", {0, 0}, {200, 80});
    auto* anchor = card->addComponent<stations::ScreenAnchor>();
    anchor->target = point;
    anchor->offset = {0, 0, 0};
    auto* rect = card->getComponent<ui::RectTransform>();

    struct Case {
        const char* what;
        Vec3 at;
        bool culled;
    };
    const Case cases[] = {
        {"in the middle of the view", {0, 0, 0}, false},
        {"far to the side", {500, 0, 0}, true},
        {"behind the camera", {0, 0, -40}, true},
        {"just off the edge, the panel still showing", {6, 0, 0}, false},
        {"back in view", {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        point->setPosition(c.at);
        w.idle();
        EXPECT_EQ(rect->culled, c.culled) << c.what;
        if (!c.culled) {
            EXPECT_GT(rect->anchoredPosition.x, -200.0f) << c.what;
            EXPECT_LT(rect->anchoredPosition.x, 920.0f) << c.what;
        }
    }
    point->setPosition({0, 0, 0});
    w.idle();
    EXPECT_NEAR(rect->anchoredPosition.x, 360.0f, 1.0f) << "straight ahead: the middle";
    EXPECT_NEAR(rect->anchoredPosition.y, 640.0f, 1.0f);

    point->setPosition({500, 0, 0});
    w.idle();
    ASSERT_TRUE(rect->culled);
    anchor->setEnabled(false);
    EXPECT_FALSE(rect->culled) << "a panel no longer anchored is not left hidden";
}

}  // namespace
