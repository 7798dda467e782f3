// The window layer: windows and overlays are drawn and hit-tested above every other element of
// their canvas wherever they sit in the hierarchy, and a modal one lets nothing under it take a
// press (buttons, the joystick of a lower canvas, gameplay).
#include <string>
#include <vector>

#include "tests/engine/ui_test_world.h"

using namespace uitest;

namespace {

Color tag(float r) {
    return {r, 0, 0, 1};
}

/// The red channels of the draw list, in drawing order.
std::vector<float> drawOrder(UiSystem& ui) {
    render::UiDrawList list;
    ui.draw(list);
    std::vector<float> order;
    for (const auto& c : list.commands()) order.push_back(c.color.r);
    return order;
}

// Reads what gameplay sees in the press frame (a frame tick runs before the UiSystem's update).
class PressProbe : public Component {
  public:
    UiSystem* ui = nullptr;
    Joystick* joystick = nullptr;
    bool captured = false;
    bool steering = false;
    void update() override {
        if (!world().services().input->pointerPressed()) return;
        captured = ui->pointerCapturedByInterface();
        steering = joystick->pressed();
    }
};

enum class Layer { ModalWindow, PlainWindow, Overlay, ModalOverlay };

// A joystick canvas under a HUD canvas. In the HUD, the layer element comes first in the
// hierarchy (a 400x400 panel at the centre with a close button at its top right), then a HUD
// button under the panel's centre and one in the top corner, away from the panel.
struct LayerScene : UiWorld {
    static constexpr Vec2 kCentre{360, 640};
    static constexpr Vec2 kClose{520, 480};
    static constexpr Vec2 kCorner{100, 100};
    static constexpr Vec2 kEmpty{360, 1100};

    SceneObject* layer = nullptr;
    Window* window = nullptr;
    Joystick* joystick = nullptr;
    PressProbe* probe = nullptr;
    int hudClicks = 0, cornerClicks = 0, closeClicks = 0;

    explicit LayerScene(Layer kind) {
        world.beginBuild();
        joystick = fill(canvas("Sticks", 0), "Joystick")->addComponent<Joystick>();
        SceneObject* hud = canvas("HUD", 1);
        layer = fill(hud, "Layer");
        if (kind == Layer::ModalWindow || kind == Layer::PlainWindow) {
            window = layer->addComponent<Window>();
            window->modal = kind == Layer::ModalWindow;
        } else {
            layer->addComponent<Overlay>()->modal = kind == Layer::ModalOverlay;
        }
        SceneObject* panel = box(layer, "Panel", {0, 0}, {400, 400});
        panel->addComponent<Image>()->color = tag(0.6f);
        SceneObject* close = box(panel, "Close", {160, -160}, {80, 80});
        close->addComponent<Image>()->color = tag(0.7f);
        auto* closeButton = close->addComponent<Button>();
        closeButton->onClick.addListener([this] { ++closeClicks; });
        if (window) window->closeButton = closeButton;

        SceneObject* under = box(hud, "Under", {0, 0}, {200, 100});
        under->addComponent<Image>()->color = tag(0.2f);
        under->addComponent<Button>()->onClick.addListener([this] { ++hudClicks; });
        SceneObject* corner =
            element(hud, "Corner", {0, 0}, {0, 0}, {0.5f, 0.5f}, kCorner, {120, 120});
        corner->addComponent<Image>()->color = tag(0.3f);
        corner->addComponent<Button>()->onClick.addListener([this] { ++cornerClicks; });

        probe = world.createObject("Probe")->addComponent<PressProbe>();
        probe->ui = ui;
        probe->joystick = joystick;
        world.endBuild();
        idle();
    }
};

TEST(UiWindowLayer, WindowsAndOverlaysDrawAboveHudElementsThatComeLater) {
    for (Layer kind : {Layer::ModalWindow, Layer::Overlay}) {
        SCOPED_TRACE(kind == Layer::ModalWindow ? "window" : "overlay");
        LayerScene s(kind);
        EXPECT_EQ(drawOrder(*s.ui), (std::vector<float>{0.2f, 0.3f, 0.6f, 0.7f}));
        // What is drawn on top takes the press: the panel covers the HUD button.
        EXPECT_EQ(s.ui->raycast(LayerScene::kCentre)->name(), "Panel");
        s.tap(LayerScene::kCentre);
        EXPECT_EQ(s.hudClicks, 0);
    }
}

TEST(UiWindowLayer, PressesWhileAWindowOrOverlayIsShown) {
    struct Case {
        const char* name;
        Layer kind;
        Vec2 at;
        int cornerClicks;
        bool captured, steering;
    };
    const Vec2 corner = LayerScene::kCorner, empty = LayerScene::kEmpty;
    for (const Case& c : {
             Case{"modal window: HUD button beside it", Layer::ModalWindow, corner, 0, true, false},
             Case{"modal window: empty space", Layer::ModalWindow, empty, 0, true, false},
             Case{"modal overlay: HUD button beside it", Layer::ModalOverlay, corner, 0, true,
                  false},
             Case{"plain window: HUD button beside it", Layer::PlainWindow, corner, 1, true, false},
             Case{"overlay: HUD button beside it", Layer::Overlay, corner, 1, true, false},
             Case{"overlay: empty space steers", Layer::Overlay, empty, 0, false, true},
         }) {
        SCOPED_TRACE(c.name);
        LayerScene s(c.kind);
        s.tap(c.at);
        EXPECT_EQ(s.cornerClicks, c.cornerClicks);
        EXPECT_EQ(s.probe->captured, c.captured) << "seen by gameplay";
        EXPECT_EQ(s.probe->steering, c.steering) << "the joystick of the canvas below";
        EXPECT_EQ(s.hudClicks, 0);
        EXPECT_EQ(s.closeClicks, 0);
    }
}

TEST(UiWindowLayer, TheCloseButtonClosesAModalWindowAndTheHudTakesPressesAtOnce) {
    LayerScene s(Layer::ModalWindow);
    s.tap(LayerScene::kClose);
    EXPECT_EQ(s.closeClicks, 1);
    EXPECT_FALSE(s.window->isOpen());
    // While it fades out, it is still drawn but neither it nor its close button takes a press.
    ASSERT_TRUE(s.layer->activeSelf());
    s.tap(LayerScene::kClose);
    EXPECT_EQ(s.closeClicks, 1);
    s.tap(LayerScene::kCentre);
    EXPECT_EQ(s.hudClicks, 1);
    s.tap(LayerScene::kCorner);
    EXPECT_EQ(s.cornerClicks, 1);
    for (int i = 0; i < 30; ++i) s.idle();
    EXPECT_FALSE(s.layer->activeSelf()) << "closed once the transition is over";
    s.tap(LayerScene::kEmpty);
    EXPECT_TRUE(s.probe->steering);
}

TEST(UiWindowLayer, LayerElementsFollowTheirSortingOrderThenTheHierarchy) {
    UiWorld w;
    w.world.beginBuild();
    SceneObject* c = w.canvas();
    auto add = [](SceneObject* parent, const char* name, float r) {
        SceneObject* o = UiWorld::fill(parent, name);
        o->addComponent<Image>()->color = tag(r);
        return o;
    };
    SceneObject* hudGroup = add(c, "Group", 0.1f);
    // A window deep inside a HUD group still joins the layer.
    SceneObject* loader = add(hudGroup, "Loader", 0.9f);
    loader->addComponent<Window>()->sortingOrder = 100;
    loader->getComponent<Image>()->raycastTarget = false;
    add(c, "Hint", 0.4f)->addComponent<Overlay>()->sortingOrder = -1;
    SceneObject* first = add(c, "First", 0.5f);
    first->addComponent<Window>();
    // An overlay inside a window comes right after the window's own elements.
    add(add(first, "Inner", 0.51f), "Popup", 0.55f)->addComponent<Overlay>();
    add(c, "Second", 0.6f)->addComponent<Window>();
    add(c, "Hud", 0.2f);
    w.world.endBuild();
    w.idle();
    EXPECT_EQ(drawOrder(*w.ui),
              (std::vector<float>{0.1f, 0.2f, 0.4f, 0.5f, 0.51f, 0.55f, 0.6f, 0.9f}));
    // The modal loader on top blocks even the windows under it, without an element of its own
    // that catches the pointer.
    SceneObject* hit = w.ui->raycast({360, 640});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "Loader");
}

}  // namespace
