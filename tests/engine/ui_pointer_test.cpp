/*
 * Drives buttons, the interface's claim on the pointer and the on-screen joystick with a scripted
 * pointer, and checks the clicks, tints, draw counts and axis values that come out. PointerScene
 * puts a button and a plain panel over a joystick area that fills the screen, so a press goes to
 * whichever lies on top at that point. A test sets its options first, then calls frame() or
 * drag(), which step the world once per pointer state. CaptureProbe samples the state from a
 * component update, as gameplay would. Taps and flicks shorter than a frame are fed to the input
 * directly, several events before one step.
 */
#include <cmath>
#include <vector>

#include "tests/engine/ui_test_world.h"

using namespace uitest;

namespace {

// A canvas with a full-screen joystick area under a button and a plain panel (720x1280 screen,
// so screen pixels are canvas pixels).
struct PointerScene : UiWorld {
    SceneObject* canvasObject = nullptr;
    Joystick* joystick = nullptr;
    RectTransform* base = nullptr;
    RectTransform* handle = nullptr;
    Button* button = nullptr;
    SceneObject* panel = nullptr;
    int clicks = 0;

    // Boxes are placed from the canvas centre (360,640): the button's offset (0,-300) gives
    // (360,340) and the panel's (0,300) gives (360,940). kEmpty lies outside both, so a press
    // there reaches the joystick area.
    static constexpr Vec2 kButton{360, 340};  // button rectangle (260,290)-(460,390)
    static constexpr Vec2 kPanel{360, 940};
    static constexpr Vec2 kEmpty{200, 700};

    explicit PointerScene(JoystickMode mode = JoystickMode::Floating) {
        world.beginBuild();
        canvasObject = canvas();
        SceneObject* area = fill(canvasObject, "Joystick");
        joystick = area->addComponent<Joystick>();
        // Half the width of 200 is the radius of 100 that finger offsets are divided by. The
        // laid-out centre is (360,940), the same as the panel's.
        SceneObject* baseObject = box(area, "Base", {0, 300}, {200, 200});
        baseObject->addComponent<Image>();
        base = baseObject->getComponent<RectTransform>();
        handle = box(baseObject, "Handle", {0, 0}, {60, 60})->getComponent<RectTransform>();
        joystick->base = base;
        joystick->handle = handle;
        joystick->mode = mode;

        SceneObject* b = box(canvasObject, "Button", {0, -300}, {200, 100});
        b->addComponent<Image>();
        button = b->addComponent<Button>();
        button->onClick.addListener([this] { ++clicks; });
        // A label on the button does not take the press away from it.
        box(b, "Label", {0, 0}, {180, 80})->addComponent<Text>()->text = "Play";

        panel = box(canvasObject, "Panel", {0, 300}, {200, 100});
        panel->addComponent<Image>();
        world.endBuild();
        idle();
    }

    /// Presses at `from`, moves by `offset` and leaves the finger down.
    void drag(Vec2 from, Vec2 offset) {
        // The press needs a frame of its own, because the movement is measured from where it
        // lands.
        frame(true, from);
        frame(true, from + offset);
    }
};

struct ClickCase {
    const char* name;
    std::vector<std::pair<bool, Vec2>> frames;  // pointer down?, position
    bool interactable;
    bool covered;  // another image drawn over the button
    int clicks;
};

TEST(UiButton, ClickNeedsPressAndReleaseOverTheSameInteractableButton) {
    // inner is (450,380), still within the button's edges at 460 and 390; out is at x 600, beyond
    // them.
    const Vec2 in = PointerScene::kButton, inner = in + Vec2{90, 40}, out{600, 340};
    const Vec2 empty = PointerScene::kEmpty;
    // Only the two ends of the press count: leaving and coming back still clicks, while entering
    // with a finger pressed elsewhere does not.
    const ClickCase cases[] = {
        {"press and release inside", {{true, in}, {false, in}}, true, false, 1},
        {"moves inside before release",
         {{true, in}, {true, inner}, {false, inner}},
         true,
         false,
         1},
        {"released outside", {{true, in}, {true, out}, {false, out}}, true, false, 0},
        {"leaves and comes back",
         {{true, in}, {true, out}, {true, in}, {false, in}},
         true,
         false,
         1},
        {"pressed elsewhere, released inside",
         {{true, empty}, {true, in}, {false, in}},
         true,
         false,
         0},
        {"two taps", {{true, in}, {false, in}, {true, in}, {false, in}}, true, false, 2},
        {"not interactable", {{true, in}, {false, in}}, false, false, 0},
        {"covered by an image", {{true, in}, {false, in}}, true, true, 0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerScene s;
        s.button->interactable = c.interactable;
        // The cover is centred on the button, reaches past it on every side and is created last,
        // so it is hit first.
        if (c.covered)
            UiWorld::box(s.canvasObject, "Cover", {0, -300}, {300, 300})->addComponent<Image>();
        for (auto [down, at] : c.frames) s.frame(down, at);
        s.idle();
        EXPECT_EQ(s.clicks, c.clicks);
    }
}

TEST(UiButton, HeldButtonShowsPressedTintAndPopsBack) {
    PointerScene s;
    Image* image = s.button->object()->getComponent<Image>();
    s.frame(true, PointerScene::kButton);
    for (int i = 0; i < 40; ++i) s.frame(true, PointerScene::kButton);
    EXPECT_TRUE(s.button->isPressed());
    EXPECT_EQ(image->tint(), s.button->pressedColor);
    EXPECT_NEAR(s.button->visualScale(), s.button->pressScale, 1e-3f);
    s.frame(false, PointerScene::kButton);
    // The overshoot falls on some frame in the middle of the animation, so the largest scale of a
    // whole second is kept.
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
        s.idle();
        peak = std::max(peak, s.button->visualScale());
    }
    EXPECT_GT(peak, 1.0f);  // the pop overshoots a little
    EXPECT_LT(peak, 1.05f);
    EXPECT_NEAR(s.button->visualScale(), 1.0f, 1e-3f);
    EXPECT_EQ(image->tint(), s.button->normalColor);
}

// Reads the capture flag from a frame tick, which runs before the UiSystem's own update.
class CaptureProbe : public Component {
  public:
    UiSystem* ui = nullptr;
    Joystick* joystick = nullptr;
    bool captured = false;
    bool steering = false;
    void update() override {
        // Both values are overwritten on every tick, so a test reads the state of the last frame
        // it ran. The UiSystem has not updated yet, so the answers must already account for this
        // frame's pointer.
        captured = ui->pointerCapturedByInterface();
        steering = joystick->pressed();
    }
};

TEST(UiCapture, PressOnInterfaceIsCapturedAndEmptySpaceGoesToTheJoystick) {
    struct Case {
        const char* name;
        Vec2 at;
        bool captured, steering;
    };
    for (const Case& c : {Case{"button", PointerScene::kButton, true, false},
                          Case{"button label", PointerScene::kButton + Vec2{80, 0}, true, false},
                          Case{"plain panel", PointerScene::kPanel, true, false},
                          Case{"empty space", PointerScene::kEmpty, false, true}}) {
        SCOPED_TRACE(c.name);
        PointerScene s;
        auto* probe = s.world.createObject("Probe")->addComponent<CaptureProbe>();
        probe->ui = s.ui;
        probe->joystick = s.joystick;
        s.frame(true, c.at);
        EXPECT_EQ(probe->captured, c.captured) << "seen by gameplay in the press frame";
        EXPECT_EQ(probe->steering, c.steering);
        s.frame(true, c.at + Vec2{0, 200});  // dragging off keeps the press where it began
        EXPECT_EQ(s.ui->pointerCapturedByInterface(), c.captured);
        // Gameplay must still see the capture in the release frame, or it could take the lifted
        // finger for its own; the capture ends one frame later.
        s.frame(false, c.at);
        EXPECT_EQ(probe->captured, c.captured) << "release frame";
        s.idle();
        EXPECT_FALSE(s.ui->pointerCapturedByInterface());
        EXPECT_FALSE(s.joystick->pressed());
    }
}

TEST(UiCapture, AnInstantTapWithinOneFrameClicksAndTheJoystickSeesTheTouch) {
    // Where a held press on empty space puts the floating joystick's base.
    PointerScene held;
    held.frame(true, PointerScene::kEmpty);
    ASSERT_TRUE(held.joystick->pressed());
    const Vec2 heldBase = held.joystick->baseCenter();

    PointerScene s;
    auto* probe = s.world.createObject("Probe")->addComponent<CaptureProbe>();
    probe->ui = s.ui;
    probe->joystick = s.joystick;
    // Down and up between two frames, as an instant mouse click or a quick tap arrives.
    const auto instantTap = [&](Vec2 at) {
        // frame() passes one pointer state per step and cannot express this, so both events go in
        // before a single beginFrame().
        s.input.pointerDown(at);
        s.input.pointerUp(at);
        s.input.beginFrame();
        s.world.step(kFrame);
    };
    instantTap(PointerScene::kButton);
    EXPECT_EQ(s.clicks, 1);
    EXPECT_TRUE(probe->captured) << "gameplay sees the press as the interface's";
    instantTap(PointerScene::kEmpty);
    EXPECT_EQ(s.clicks, 1);
    EXPECT_FALSE(probe->captured);
    EXPECT_FALSE(s.joystick->pressed()) << "lifted again";
    EXPECT_FLOAT_EQ(s.joystick->baseCenter().x, heldBase.x) << "the joystick saw the touch";
    EXPECT_FLOAT_EQ(s.joystick->baseCenter().y, heldBase.y);
    s.idle();
    EXPECT_FALSE(s.ui->pointerCapturedByInterface());
}

// --- joystick --------------------------------------------------------------------------------

struct StickCase {
    const char* name;
    Vec2 offset;  // finger movement in pixels from the press (y down); base radius 100
    AxisOptions axes;
    bool snapX, snapY;
    float h, v;  // Horizontal() and Vertical(); Direction() is (h, v) shortened to length 1
};

TEST(UiJoystick, DeadZoneRangeAxisOptionsAndSnapping) {
    const float d = std::sqrt(0.5f);
    // Offsets are divided by 100 and y is flipped: (0,-50) gives v 0.5. (20,0) gives 0.2, so the
    // value is not rescaled from the dead zone's edge. (300,300) is cut to length 1, about 0.707
    // on each axis. Horizontal only drops y before the dead zone test, so (8,-60) leaves 0.08 and
    // reports 0. With snapping, (50,-20) becomes (1,0) and (50,-50) becomes (1,1).
    const StickCase cases[] = {
        {"inside the dead zone", {5, 5}, AxisOptions::Both, false, false, 0, 0},
        {"just outside the dead zone", {20, 0}, AxisOptions::Both, false, false, 0.2f, 0},
        {"finger up is positive", {0, -50}, AxisOptions::Both, false, false, 0, 0.5f},
        {"beyond the radius", {300, 0}, AxisOptions::Both, false, false, 1, 0},
        {"beyond the radius diagonally", {300, 300}, AxisOptions::Both, false, false, d, -d},
        {"horizontal only", {50, -50}, AxisOptions::Horizontal, false, false, 0.5f, 0},
        {"vertical only", {50, -50}, AxisOptions::Vertical, false, false, 0, 0.5f},
        {"dropped axis does not leave the dead zone",
         {8, -60},
         AxisOptions::Horizontal,
         false,
         false,
         0,
         0},
        {"snap: mostly right", {50, -20}, AxisOptions::Both, true, true, 1, 0},
        {"snap: diagonal", {50, -50}, AxisOptions::Both, true, true, 1, 1},
        {"snap: mostly down", {-15, 60}, AxisOptions::Both, true, true, 0, -1},
        {"snap one axis", {-30, 0}, AxisOptions::Horizontal, true, false, -1, 0},
        {"snap x only keeps y analogue", {40, -30}, AxisOptions::Both, true, false, 1, 0.3f},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerScene s;
        s.joystick->axisOptions = c.axes;
        s.joystick->snapX = c.snapX;
        s.joystick->snapY = c.snapY;
        s.drag(PointerScene::kEmpty, c.offset);
        EXPECT_NEAR(s.joystick->Horizontal(), c.h, 1e-4f);
        EXPECT_NEAR(s.joystick->Vertical(), c.v, 1e-4f);
        // Direction is shortened only when longer than 1: (0.2,0) stays, (1,1) becomes about
        // (0.707,0.707).
        const Vec2 expected = Vec2{c.h, c.v} / std::max(1.0f, Vec2{c.h, c.v}.length());
        const Vec2 dir = s.joystick->Direction();
        EXPECT_NEAR(dir.x, expected.x, 1e-4f);
        EXPECT_NEAR(dir.y, expected.y, 1e-4f);
    }
}

TEST(UiJoystick, DirectionNeverExceedsUnitLength) {
    for (bool snap : {false, true}) {
        PointerScene s;
        s.joystick->snapX = s.joystick->snapY = snap;
        // One press is held through the whole sweep, so the offsets keep the same origin. They run
        // from close to the centre to far beyond the radius of 100. With snapping both axes can be
        // 1 at once, which is where Direction has to be shortened.
        s.frame(true, PointerScene::kEmpty);
        for (float x = -260; x <= 260; x += 37)
            for (float y = -260; y <= 260; y += 41) {
                s.frame(true, PointerScene::kEmpty + Vec2{x, y});
                const float h = s.joystick->Horizontal(), v = s.joystick->Vertical();
                ASSERT_LE(std::abs(h), 1.0f);
                ASSERT_LE(std::abs(v), 1.0f);
                ASSERT_LE(s.joystick->Direction().length(), 1.0f + 1e-5f) << x << "," << y;
            }
    }
}

TEST(UiJoystick, FloatingBaseAppearsUnderTheFingerAndHandleStaysInRange) {
    PointerScene s;
    s.joystick->handleRange = 0.5f;
    auto drawn = [&] {
        render::UiDrawList list;
        s.ui->draw(list);
        return list.commands().size();
    };
    // The baseline before a press. Showing the base adds exactly one command, as the base has an
    // Image and the handle has none.
    const size_t withoutBase = drawn();
    EXPECT_FALSE(s.joystick->baseVisible()) << "hidden until pressed";
    const Vec2 at{150, 1000};
    s.frame(true, at);
    ASSERT_TRUE(s.joystick->baseVisible());
    EXPECT_EQ(drawn(), withoutBase + 1);
    const render::UiRect r = s.base->canvasRect();
    EXPECT_NEAR(r.x + r.w / 2, at.x, 1e-3f);
    EXPECT_NEAR(r.y + r.h / 2, at.y, 1e-3f);

    s.frame(true, at + Vec2{30, -40});  // input (0.3, 0.4): handle at 0.5 of that radius
    EXPECT_NEAR(s.handle->anchoredPosition.x, 15, 1e-3f);
    EXPECT_NEAR(s.handle->anchoredPosition.y, -20, 1e-3f);
    s.frame(true, at + Vec2{0, 500});  // far down: clamped to the handle range
    EXPECT_NEAR(s.handle->anchoredPosition.length(), 50, 1e-3f);
    EXPECT_NEAR(s.joystick->Vertical(), -1, 1e-4f);
    // idle() also lifts the pointer where it last was, so the rectangle below is read after the
    // release.
    s.idle();  // the draw shows it where it was laid out before the move
    const render::UiRect moved = s.base->canvasRect();
    EXPECT_NEAR(moved.y + moved.h / 2, at.y, 1e-3f) << "the base stays where the press landed";

    s.frame(false, at);
    EXPECT_FALSE(s.joystick->baseVisible());
    EXPECT_EQ(drawn(), withoutBase);
    EXPECT_EQ(s.joystick->Direction(), (Vec2{0, 0}));
    EXPECT_FALSE(s.joystick->pressed());
}

TEST(UiJoystick, FixedModeSteersFromItsBase) {
    PointerScene s(JoystickMode::Fixed);
    // The panel shares its centre with the base and lies above it, so it would take the press at
    // (410,940).
    s.panel->setActive(false);
    EXPECT_TRUE(s.joystick->baseVisible());
    // The base is laid out at (360, 940); pressing to its right steers right at once.
    s.frame(true, {410, 940});
    // This is 50 pixels right of the base centre over a radius of 100. A floating base would move
    // under the finger instead and report 0 on the press.
    EXPECT_NEAR(s.joystick->Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(s.joystick->Vertical(), 0.0f, 1e-4f);
    s.frame(false, {410, 940});
    EXPECT_TRUE(s.joystick->baseVisible());
    EXPECT_EQ(s.joystick->Horizontal(), 0.0f);
}

TEST(UiJoystick, ScriptOverrideReplacesTheFinger) {
    PointerScene s;
    // The script's values already have y up, so -0.4 is reported as it is and not flipped like a
    // finger offset.
    s.input.setJoystick(Vec2{0.3f, -0.4f});
    s.idle();
    EXPECT_NEAR(s.joystick->Horizontal(), 0.3f, 1e-6f);
    EXPECT_NEAR(s.joystick->Vertical(), -0.4f, 1e-6f);
    s.drag(PointerScene::kEmpty, {100, 0});  // a finger does not change what is reported
    EXPECT_NEAR(s.joystick->Horizontal(), 0.3f, 1e-6f);
    // No frame runs after this call, so the joystick reads the override when asked. (3,4) has
    // length 5 and is shortened to (0.6,0.8).
    s.input.setJoystick(Vec2{3, 4});
    EXPECT_NEAR(s.joystick->Direction().x, 0.6f, 1e-5f);
    EXPECT_NEAR(s.joystick->Direction().y, 0.8f, 1e-5f);
    // The finger from drag() is still down and was tracked meanwhile, so its full offset of 100 is
    // reported at once.
    s.input.setJoystick(std::nullopt);
    EXPECT_NEAR(s.joystick->Horizontal(), 1.0f, 1e-5f);
}

}  // namespace

// At a few frames a second a quick flick (press, drag, release) falls between two frames; the
// joystick still steers along it for a frame, from where the finger landed toward where it went.
TEST(UiJoystick, AFlickWithinOneSlowFrameStillSteers) {
    PointerScene s;
    const Vec2 at{150, 1000};
    // All four events arrive before the first beginFrame(). The final offset (40,-90) over the
    // radius of 100 makes (0.4,0.9), against the limits 0.3 and 0.7 below.
    s.input.pointerDown(at);
    s.input.pointerMove(at + Vec2{20, -50});
    s.input.pointerMove(at + Vec2{40, -90});
    s.input.pointerUp(at + Vec2{40, -90});
    // The flick steers for a frame only and the test does not fix which one, so the strongest
    // direction of four frames is kept.
    Vec2 strongest{0, 0};
    for (int f = 0; f < 4; ++f) {
        s.input.beginFrame();
        s.world.step(1.0f / 6.0f);
        const Vec2 d = s.joystick->Direction();
        if (d.length() > strongest.length()) strongest = d;
    }
    EXPECT_GT(strongest.y, 0.7f) << "up the screen";
    EXPECT_GT(strongest.x, 0.3f) << "and to the right";
    EXPECT_FALSE(s.joystick->pressed()) << "released after the flick";
}
