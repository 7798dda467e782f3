/*
 * Checks the interface widgets through what they change: image fill, draw commands, object
 * activity and listener calls. Each test builds a small tree in its own world, drives it by direct
 * calls, taps, drags or the back action, and steps frames wherever layout or an animation has to
 * advance. Setters such as setFill() and Open() show part of their effect before any frame, while
 * transitions and scroll inertia need several. The last test writes a scene as JSON to a temporary
 * directory, loads it and taps through it, so the same widgets are also covered when set up from
 * content.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/content/library.h"
#include "engine/engine_types.h"
#include "tests/engine/ui_test_world.h"

using namespace uitest;

namespace {

// --- ProgressRing and LoadingBar -------------------------------------------------------------

TEST(UiProgressRing, FillIsClampedAndDrivesARadialImage) {
    UiWorld w;
    SceneObject* canvas = w.canvas();
    w.world.beginBuild();
    SceneObject* o = UiWorld::box(canvas, "Ring", {0, 0}, {100, 100});
    // The ring has no picture of its own; it sets the fill of the Image on the same object.
    Image* image = o->addComponent<Image>();
    auto* ring = o->addComponent<ProgressRing>();
    w.world.endBuild();
    // Exact comparison is fine here, since clamping returns either the input itself or a bound:
    // 1.5 gives 1 and -0.2 gives 0. The first entry names std::pair so that the bare braces after
    // it have a type.
    for (auto [in, out] : {std::pair{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {1.0f, 1.0f}}) {
        ring->setFill(in);
        EXPECT_EQ(ring->fill(), out) << in;
        EXPECT_EQ(image->fillAmount(), out) << in;
    }
    ring->setFill(0.4f);
    render::UiDrawList list;
    w.ui->draw(list);
    // The ring's image is the only thing on the canvas that draws, so it has to be command 0.
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].fill.method, render::FillMethod::Radial360);
    EXPECT_NEAR(list.commands()[0].fill.amount, 0.4f, 1e-6f);

    ring->setFill(0);  // an empty ring draws nothing
    // The list still holds the command from the draw before, which would make the check for
    // emptiness fail.
    list.clear();
    w.ui->draw(list);
    EXPECT_TRUE(list.commands().empty());
}

TEST(UiLoadingBar, ProgressIsClampedAndFillsHorizontally) {
    UiWorld w;
    w.world.beginBuild();
    SceneObject* o = UiWorld::box(w.canvas(), "Bar", {0, 0}, {400, 40});
    Image* image = o->addComponent<Image>();
    auto* bar = o->addComponent<LoadingBar>();
    w.world.endBuild();
    // The test never touches the image's type or method and no frame has run, so the bar set both
    // up while the world was being built.
    EXPECT_EQ(image->type, ImageType::Filled);
    EXPECT_EQ(image->fillMethod, ImageFillMethod::Horizontal);
    EXPECT_EQ(image->fillAmount(), 0.0f);
    bar->setProgress(0.6f);
    EXPECT_EQ(image->fillAmount(), 0.6f);
    bar->setProgress(3);
    EXPECT_EQ(bar->progress(), 1.0f);
}

// --- Window ----------------------------------------------------------------------------------

TEST(UiWindow, OpenAndCloseTransitionsFollowTheSimulatedClock) {
    UiWorld w;
    w.world.beginBuild();
    SceneObject* o = UiWorld::box(w.canvas(), "Shop", {0, 0}, {400, 400});
    o->addComponent<Panel>();
    auto* window = o->addComponent<Window>();
    // Both durations are multiples of the 0.05 s step used below: closing takes three frames and
    // opening five.
    window->openDuration = 0.25f;
    window->closeDuration = 0.15f;
    int opened = 0, closed = 0;
    window->onOpened.addListener([&] { ++opened; });
    window->onClosed.addListener([&] { ++closed; });
    w.world.endBuild();
    w.world.setTimeScale(0);  // a paused game still animates its windows
    w.idle(0.05f);
    ASSERT_TRUE(o->activeSelf());

    // isOpen() tells what was asked for, while the object stays active until the shrinking has
    // finished. Two steps reach 0.10 of 0.15 s, and the third completes it.
    window->Close();
    EXPECT_FALSE(window->isOpen()) << "closed as soon as asked";
    for (int i = 0; i < 2; ++i) w.idle(0.05f);
    EXPECT_TRUE(o->activeSelf()) << "still shrinking at 0.10 s";
    EXPECT_LT(window->visualAlpha(), 1.0f);
    EXPECT_LT(window->visualScale(), 1.0f);
    w.idle(0.05f);
    EXPECT_FALSE(o->activeSelf()) << "gone at 0.15 s";
    EXPECT_EQ(closed, 1);

    // The object has to be active for the transition to run, so Open() activates it at once. Its
    // alpha is still 0 before the first step, and an invisible panel adds no command.
    window->Open();
    EXPECT_TRUE(o->activeSelf());
    EXPECT_TRUE(window->isOpen());
    render::UiDrawList list;
    w.ui->draw(list);
    EXPECT_TRUE(list.commands().empty()) << "fades in from nothing";
    for (int i = 0; i < 4; ++i) w.idle(0.05f);
    EXPECT_TRUE(window->transitioning()) << "0.20 of 0.25 s";
    list.clear();
    w.ui->draw(list);
    ASSERT_EQ(list.commands().size(), 1u);
    // At 80% of the duration only a range is checked, which leaves the exact shape of the fade
    // free.
    const float alpha = list.commands()[0].color.a;
    EXPECT_GT(alpha, 0.5f);
    EXPECT_LT(alpha, 1.0f);
    // Still zero although the window was built open: the event belongs to the end of an opening
    // transition, not to the starting state or the call to Open().
    EXPECT_EQ(opened, 0);
    w.idle(0.05f);
    EXPECT_FALSE(window->transitioning());
    EXPECT_EQ(window->visualScale(), 1.0f);
    EXPECT_EQ(opened, 1);
}

TEST(UiWindow, CloseButtonClosesAndActivatingOpens) {
    UiWorld w;
    w.world.beginBuild();
    SceneObject* o = UiWorld::box(w.canvas(), "Settings", {0, 0}, {400, 400});
    o->addComponent<Panel>();
    auto* window = o->addComponent<Window>();
    SceneObject* x = UiWorld::box(o, "Close", {150, -150}, {60, 60});
    x->addComponent<Image>();
    // The window only needs the reference; the test adds no click listener of its own.
    window->closeButton = x->addComponent<Button>();
    w.world.endBuild();
    window->Close();
    // Thirty frames are half a second, enough for the default transitions to finish.
    for (int i = 0; i < 30; ++i) w.idle();
    EXPECT_FALSE(o->activeSelf());

    window->Open();
    for (int i = 0; i < 30; ++i) w.idle();
    // The window is at full size only once the transition is over; until then its scale also
    // shifts the close button the tap is aimed at.
    ASSERT_FALSE(window->transitioning());
    // The screen centre (360, 640) plus the button's offset inside the centred window, which is
    // (510, 490).
    w.tap({360 + 150, 640 - 150});
    EXPECT_FALSE(window->isOpen());
    for (int i = 0; i < 30; ++i) w.idle();
    EXPECT_FALSE(o->activeSelf());

    // Activating it by other means opens it with the transition.
    o->setActive(true);
    // No frame has run since setActive(), so the activation itself starts the opening.
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(window->transitioning());
}

TEST(UiWindow, TheBackActionClosesTheTopMostOpenWindowOnly) {
    UiWorld w;
    w.world.beginBuild();
    SceneObject* canvas = w.canvas();
    int closeClicks = 0;
    // Windows built later are later siblings and so lie above the earlier ones; the order of the
    // three calls below sets the stacking. Without a close control, closeButton keeps its default.
    auto window = [&](const char* name, bool closeControl) {
        SceneObject* o = UiWorld::box(canvas, name, {0, 0}, {400, 400});
        o->addComponent<Panel>();
        auto* win = o->addComponent<Window>();
        if (closeControl) {
            SceneObject* x = UiWorld::box(o, "Close", {150, -150}, {60, 60});
            x->addComponent<Image>();
            win->closeButton = x->addComponent<Button>();
            win->closeButton->onClick.addListener([&] { ++closeClicks; });
        }
        return win;
    };
    Window* settings = window("Settings", true);
    Window* credits = window("Credits", true);  // drawn above the settings
    Window* popup = window("Popup", false);     // no close control
    w.world.endBuild();
    // The popup is on top and has no close control, so while open it would hold back every back
    // action. It is closed, and given time to finish, before the first one.
    popup->Close();
    for (int i = 0; i < 30; ++i) w.idle();

    // Runs a single frame, so the next back() arrives while the window before it may still be
    // closing.
    const auto back = [&] {
        w.input.pressBack();
        w.idle();
    };
    back();
    EXPECT_FALSE(credits->isOpen());
    EXPECT_TRUE(settings->isOpen()) << "one window per back";
    // The counter hangs on the button's onClick, so it rises only if the back action goes through
    // the button and not straight to Close().
    EXPECT_EQ(closeClicks, 1) << "closed through its close control";
    back();  // the closing credits window no longer counts
    EXPECT_FALSE(settings->isOpen());
    for (int i = 0; i < 30; ++i) w.idle();
    back();  // nothing open: nothing happens
    // Two, one each for credits and settings; the third back() added none.
    EXPECT_EQ(closeClicks, 2);

    // A top-most window without a close control stays, and so does the window under it.
    settings->Open();
    popup->Open();
    for (int i = 0; i < 30; ++i) w.idle();
    back();
    EXPECT_TRUE(popup->isOpen());
    EXPECT_TRUE(settings->isOpen());
}

// --- ScrollView ------------------------------------------------------------------------------

struct ScrollScene : UiWorld {
    ScrollView* scroll = nullptr;
    SceneObject* content = nullptr;
    int clicks = 0;

    // A 400-pixel viewport at the top of the screen over `rows` rows of 100 pixels.
    explicit ScrollScene(int rows) {
        // The viewport hangs from the top edge and covers y = 100 to 500 over the full width. The
        // content starts with no height and gets it from its rows.
        SceneObject* c = canvas();
        SceneObject* view = element(c, "View", {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 400});
        view->addComponent<Image>();
        scroll = view->addComponent<ScrollView>();
        content = element(view, "Content", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0});
        content->addComponent<VerticalLayout>();
        for (int i = 0; i < rows; ++i) {
            // Only the height is given; the layout stacks the rows without gaps, so 10 rows make
            // 1000 pixels.
            SceneObject* row = box(content, "Row", {0, 0}, {0, 100});
            row->addComponent<Image>();
            row->addComponent<Button>()->onClick.addListener([this] { ++clicks; });
        }
        // One frame lets the layout measure the rows, so that maxScroll() is right when a test
        // reads it.
        idle();
    }
};

TEST(UiScrollView, ScrollPositionIsClampedToTheContent) {
    ScrollScene s(10);  // 1000 pixels of content in 400
    EXPECT_NEAR(s.scroll->maxScroll(), 600, 1e-3f);
    // The position is read after a frame, with a limit of 1000 - 400 = 600: 5000 is kept as 600
    // and -50 as 0.
    for (auto [asked, kept] : {std::pair{250.0f, 250.0f}, {5000.0f, 600.0f}, {-50.0f, 0.0f}}) {
        s.scroll->setScrollPosition(asked);
        s.idle();
        EXPECT_NEAR(s.scroll->scrollPosition(), kept, 1e-3f) << asked;
    }
    // Dragging far past either end stops at the end.
    s.frame(true, {360, 450});
    // The finger leaves the viewport and even the screen, yet the drag goes on, because it belongs
    // to the press. It covers 1400 pixels upwards, far more than the 600 available.
    for (float y = 450; y >= -1000; y -= 100) s.frame(true, {360, y});
    EXPECT_NEAR(s.scroll->scrollPosition(), 600, 1e-3f);
    for (float y = -1000; y <= 2000; y += 100) s.frame(true, {360, y});
    EXPECT_NEAR(s.scroll->scrollPosition(), 0, 1e-3f);
    s.frame(false, {360, 2000});

    // 200 pixels of content in 400 would give -200, so the limit is held at 0.
    ScrollScene small(2);  // content shorter than the viewport cannot scroll
    small.scroll->setScrollPosition(100);
    small.idle();
    EXPECT_EQ(small.scroll->scrollPosition(), 0.0f);
    EXPECT_EQ(small.scroll->maxScroll(), 0.0f);
}

TEST(UiScrollView, DragScrollsWithInertiaInsteadOfClickingAndClipsItsContent) {
    ScrollScene s(10);
    // A quick upward flick that starts on a row.
    s.frame(true, {360, 450});
    // Five steps of 30 pixels. The scroll position has to be the full 150, so no part of the
    // movement is lost to a drag threshold.
    for (int i = 1; i <= 5; ++i) s.frame(true, {360, 450 - 30.0f * float(i)});
    EXPECT_NEAR(s.scroll->scrollPosition(), 150, 1e-3f) << "content follows the finger";
    // The same row is still under the finger, since the content moved along with it: 450 - 100 + 0
    // and 300 - 100 + 150 are both 350. Only the rule that a drag is not a click keeps the count
    // at zero.
    s.frame(false, {360, 300});
    EXPECT_EQ(s.clicks, 0) << "a drag is not a click";
    const float released = s.scroll->scrollPosition();
    s.idle();
    EXPECT_GT(s.scroll->scrollPosition(), released) << "keeps moving after release";
    // Five seconds, by which time the velocity has to be exactly zero and not merely small.
    for (int i = 0; i < 300; ++i) s.idle();
    EXPECT_EQ(s.scroll->velocity(), 0.0f) << "comes to rest";
    EXPECT_LE(s.scroll->scrollPosition(), 600.0f);
    const float rest = s.scroll->scrollPosition();

    // Rows move with the scroll position and are clipped to the viewport.
    render::UiDrawList list;
    s.ui->draw(list);
    // The viewport's own image comes first and the ten rows follow. Rows scrolled out of sight
    // still add a command and are cut off by the clip rectangle.
    ASSERT_EQ(list.commands().size(), 11u);
    const auto& row0 = list.commands()[1];
    EXPECT_TRUE(row0.clipped);
    expectRect(row0.clip, 0, 100, 720, 400);
    // The bounds are those of the unclipped row, so its top is the viewport's top at 100 less the
    // scroll position, even when that is above the viewport.
    EXPECT_NEAR(transformedBounds(row0.transform, row0.rect).y, 100 - rest, 1e-3f);

    // A tap (no movement) on a row still clicks it.
    s.tap({360, 450});
    EXPECT_EQ(s.clicks, 1);
}

// --- Toggle ----------------------------------------------------------------------------------

TEST(UiToggle, ClickFlipsTheValueShowsTheGraphicAndNotifies) {
    UiWorld w;
    w.world.beginBuild();
    SceneObject* o = UiWorld::box(w.canvas(), "Sound", {0, 0}, {100, 100});
    o->addComponent<Image>();
    auto* toggle = o->addComponent<Toggle>();
    SceneObject* check = UiWorld::box(o, "Check", {0, 0}, {60, 60});
    toggle->graphic = check;
    w.world.endBuild();
    // There are two kinds of notice: valueChanged passes the new value, onValueChanged only says
    // that something changed.
    std::vector<bool> seen;
    int events = 0;
    toggle->valueChanged.add([&](bool on) { seen.push_back(on); });
    toggle->onValueChanged.addListener([&] { ++events; });
    // The test never hides the check mark; the toggle does so because it starts off.
    EXPECT_FALSE(check->activeSelf());
    w.tap({360, 640});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->activeSelf());
    w.tap({360, 640});
    toggle->setIsOn(false);  // unchanged: no notice
    // Changes the value and the graphic but calls neither kind of listener, so `seen` still ends
    // with false while the check mark is showing.
    toggle->setIsOnWithoutNotify(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(check->activeSelf());
}

// --- content ---------------------------------------------------------------------------------

TEST(UiContent, InterfaceIsAuthoredInContent) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time from sharing a directory.
    const fs::path dir =
        fs::temp_directory_path() / ("driftwood-ui-content-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the library reads the file.
    std::ofstream(dir / "scenes.json") << R"({"scenes": ["Menu"]})";
    // Some values are there to be tested: the ring's fill of 3 has to be clamped, and Play names
    // its target by path although Shop comes later in the file.
    std::ofstream(dir / "scenes" / "Menu.json") << R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "matchWidthOrHeight": 0.5}],
       "children": [
        {"name": "Stick", "components": [
          {"type": "Joystick", "axisOptions": "Horizontal", "snapX": true, "deadZone": 0.2}]},
        {"name": "Play", "components": [
          {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
           "pivot": [0.5, 1], "anchoredPosition": [0, -100], "sizeDelta": [300, 120]},
          {"type": "Image", "color": "#ffcc00", "cornerRadius": 20},
          {"type": "Button", "pressScale": 0.9,
           "onClick": [{"target": "Canvas/Shop", "component": "Window", "op": "Open"}]}],
         "children": [{"name": "Label", "components": [
           {"type": "Text", "text": "Shop", "alignment": "MiddleCenter", "bestFit": true}]}]},
        {"name": "Shop", "components": [
          {"type": "RectTransform", "sizeDelta": [500, 600]},
          {"type": "Panel"},
          {"type": "Window", "isOpen": false, "openDuration": 0.2}]},
        {"name": "Ring", "components": [
          {"type": "RectTransform", "sizeDelta": [100, 100]},
          {"type": "Image", "imageType": "Filled"}, {"type": "ProgressRing", "fill": 3}]}
      ]}]})";

    // Done before the load, because the scene names its components by type.
    registerEngineTypes();
    UiWorld w;
    ContentLibrary library;
    std::vector<std::string> problems;
    ASSERT_TRUE(library.load(dir, problems)) << (problems.empty() ? "" : problems[0]);
    library.attachTo(w.world);
    ASSERT_TRUE(w.world.loadSceneNow("Menu"));
    // The scene is built by now, so nothing below needs the files.
    fs::remove_all(dir);

    SceneObject* shop = w.world.find("Canvas/Shop");
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->activeSelf()) << "starts closed";
    EXPECT_EQ(w.world.find("Canvas/Ring")->getComponent<ProgressRing>()->fill(), 1.0f);
    EXPECT_EQ(w.world.find("Canvas/Stick")->getComponent<Joystick>()->axisOptions,
              AxisOptions::Horizontal);
    // Steps one frame so that the rectangles checked below have been laid out.
    w.idle();
    // The Play button hangs from the bottom edge: 100 px up, 300x120.
    const auto* play = w.world.find("Canvas/Play")->getComponent<RectTransform>();
    // The bottom edge is taken from the canvas, because the button is anchored to it. Its top is
    // then h - 100 - 120, as the pivot sits on the button's lower edge.
    const float h = w.ui->canvasSize().y;
    expectRect(play->canvasRect(), 360 - 150, h - 100 - 120, 300, 120);
    // The middle of the button in screen pixels, (360, 1120). The click runs the authored Open
    // action, which activates the shop at once, so there is no transition to wait for.
    w.tap({360, 1280 - 100 - 60});
    EXPECT_TRUE(shop->activeSelf());
    EXPECT_TRUE(shop->getComponent<Window>()->isOpen());
}

}  // namespace
