/*
 * Checks where UI elements end up on the canvas, which element a pointer position hits, and which
 * draw commands come out. Most tests build a small hierarchy in a UiWorld, call idle(), and then
 * read rectangles, raycast or draw into a list; changes to the hierarchy are followed by another
 * idle() before results are read. Canvas coordinates start at the top left with y growing
 * downwards, which the expected numbers rely on.
 */
#include <cmath>
#include <vector>

#include "engine/render/render_frame.h"
#include "engine/render/sprite_registry.h"
#include "tests/engine/ui_test_world.h"

using namespace uitest;

namespace {

// One element's anchors and the rectangle they should give. The height of the canvas differs
// between screens, so y and height are stored as a constant plus a share of H, while x and width
// are plain numbers.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    // Expected rectangle as a function of the canvas height H (the width is always 720).
    float x, y, w, h;
    float yPerH, hPerH;  // y = y + yPerH * H, h = h + hPerH * H
};

// An element's size is the anchor span plus its size value, and its pivot sits at the anchor point
// plus the position. For the margins case the width is 720 - 60 = 660 and the left edge 360 - 10 -
// 330 = 20. With the pivot at the bottom left the top is H / 2 + 5 - 100, hence -95 and 0.5. A
// negative size on a stretched axis shrinks it: the left column is H - 200 high.
const LayoutCase kCases[] = {
    {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 0, 0, 720, 0, 0, 1},
    {"stretch with margins",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {-10, -15},
     {-60, -80},
     20,
     25,
     660,
     -80,
     0,
     1},
    {"top-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 10, 20, 100, 50, 0, 0},
    {"bottom-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, 610, -70, 100, 50, 1, 0},
    {"centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {200, 100},
     260,
     -50,
     200,
     100,
     0.5f,
     0},
    {"centre, pivot bottom-left",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 1},
     {5, 5},
     {100, 100},
     365,
     -95,
     100,
     100,
     0.5f,
     0},
    {"bottom bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-20, 80}, 10, -80, 700, 80, 1, 0},
    {"left column", {0, 0}, {0, 1}, {0, 0.5f}, {30, 0}, {120, -200}, 30, 100, 120, -200, 0, 1},
};

TEST(UiLayout, AnchorsPivotsAndSizesAtTwoScreenSizes) {
    // Width is matched, so both screens are 720 canvas pixels wide; the taller one is 1560.
    for (auto [sw, sh, canvasH] : {std::tuple{720, 1280, 1280.0f}, {1080, 2340, 1560.0f}}) {
        UiWorld w(sw, sh);
        SceneObject* canvas = w.canvas();
        // Kept in the same order as kCases, so that one index finds both the element and its
        // expected rectangle.
        std::vector<RectTransform*> rts;
        for (const LayoutCase& c : kCases)
            rts.push_back(UiWorld::element(canvas, c.name, c.anchorMin, c.anchorMax, c.pivot,
                                           c.position, c.size)
                              ->getComponent<RectTransform>());
        w.idle();
        EXPECT_NEAR(canvas->getComponent<Canvas>()->scaleFactor(), float(sw) / 720.0f, 1e-5f);
        EXPECT_NEAR(w.ui->canvasSize().y, canvasH, 1e-2f);
        for (size_t i = 0; i < rts.size(); ++i) {
            const LayoutCase& c = kCases[i];
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(sw) + "x" +
                         std::to_string(sh));
            expectRect(rts[i]->canvasRect(), c.x, c.y + c.yPerH * canvasH, c.w,
                       c.h + c.hPerH * canvasH, 1e-2f);
        }
    }
}

TEST(UiLayout, OffsetSettersMoveOneCornerOnly) {
    // Used without an object or canvas, since the offsets do not need a parent's size. The pivot
    // is off centre and differs per axis, so a mix-up of the two axes or of a share and its
    // complement would show.
    RectTransform rt;
    rt.anchorMin = {0.2f, 0.1f};
    rt.anchorMax = {0.6f, 0.9f};
    rt.pivot = {0.25f, 0.75f};
    rt.anchoredPosition = {7, -3};
    rt.sizeDelta = {40, 10};
    const Vec2 max = rt.offsetMax();
    // Moving one corner changes both the size and the place of the pivot, so the setter must
    // adjust both to keep the opposite corner still.
    rt.setOffsetMin({-12, 30});
    EXPECT_NEAR(rt.offsetMin().x, -12, 1e-4f);
    EXPECT_NEAR(rt.offsetMin().y, 30, 1e-4f);
    EXPECT_NEAR(rt.offsetMax().x, max.x, 1e-4f);
    EXPECT_NEAR(rt.offsetMax().y, max.y, 1e-4f);
    const Vec2 min = rt.offsetMin();
    rt.setOffsetMax({5, -6});
    EXPECT_NEAR(rt.offsetMax().x, 5, 1e-4f);
    EXPECT_NEAR(rt.offsetMax().y, -6, 1e-4f);
    EXPECT_NEAR(rt.offsetMin().x, min.x, 1e-4f);
    EXPECT_NEAR(rt.offsetMin().y, min.y, 1e-4f);
}

TEST(UiLayout, NestingScaleRotationAndElementsWithoutRectTransform) {
    UiWorld w;
    SceneObject* canvas = w.canvas();
    SceneObject* parent =
        UiWorld::element(canvas, "Parent", {0, 0}, {0, 0}, {0, 0}, {100, 200}, {200, 100});
    // A plain object fills its parent; its RectTransform child anchors to that.
    SceneObject* plain = w.world.createObject("Plain", parent);
    // The plain object spans x 100 to 300 and y 200 to 300 like its parent. The child hangs from
    // the bottom-right corner, so it starts at 300 - 50 = 250 and 300 - 20 = 280.
    SceneObject* child = UiWorld::element(plain, "Child", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 20});
    w.idle();
    expectRect(child->getComponent<RectTransform>()->canvasRect(), 250, 280, 50, 20);

    // Scale 2 about the parent's pivot (its top-left corner) doubles everything below it.
    parent->setLocalScale({2, 2, 1});
    w.idle();
    expectRect(parent->getComponent<RectTransform>()->canvasRect(), 100, 200, 400, 200);
    // The child was 150 and 80 from the pivot at (100, 200). Doubled, that is 300 and 160, which
    // gives 400 and 360.
    expectRect(child->getComponent<RectTransform>()->canvasRect(), 400, 360, 100, 40);

    // A quarter turn (clockwise on screen) about the pivot.
    parent->setLocalScale({1, 1, 1});
    parent->setLocalEulerAngles({0, 0, 90});
    w.idle();
    // The turn swaps width and height and swings the rectangle to the left of its pivot: x runs
    // from 100 - 100 = 0, and y still starts at 200.
    expectRect(parent->getComponent<RectTransform>()->canvasRect(), 0, 200, 100, 200, 1e-2f);
    // Pointer hits follow the rotated shape, not the unrotated one.
    parent->addComponent<Image>();
    EXPECT_EQ(w.ui->raycast({50, 350}), parent);
    EXPECT_EQ(w.ui->raycast({250, 250}), nullptr);
}

TEST(UiLayout, CanvasScaleMatchesWidthHeightOrBlend) {
    const Vec2 ref{720, 1280}, screen{1080, 2340};
    // The width ratio is 1080 / 720 = 1.5 and the height ratio 2340 / 1280, about 1.83. Halfway is
    // their geometric mean, about 1.66, not the arithmetic one.
    EXPECT_NEAR(Canvas::computeScale(screen, ref, 0), 1.5f, 1e-5f);
    EXPECT_NEAR(Canvas::computeScale(screen, ref, 1), 2340.0f / 1280.0f, 1e-5f);
    EXPECT_NEAR(Canvas::computeScale(screen, ref, 0.5f), std::sqrt(1.5f * 2340.0f / 1280.0f),
                1e-5f);

    // The pointer is converted to canvas pixels: a height-matched canvas at 1080x2340.
    UiWorld w(1080, 2340);
    SceneObject* canvas = w.canvas();
    canvas->getComponent<Canvas>()->matchWidthOrHeight = 1;
    SceneObject* corner =
        UiWorld::element(canvas, "Corner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
    corner->addComponent<Image>();
    w.idle();
    EXPECT_NEAR(w.ui->canvasSize().y, 1280, 1e-2f);
    // The 100 pixel corner covers about 183 screen pixels, from x 897 to 1080. The first point is
    // inside; the second, 110 canvas pixels further left at about 869, is outside.
    EXPECT_EQ(w.ui->raycast({1070, 2330}), corner);
    EXPECT_EQ(w.ui->raycast({1070 - 110 * 2340.0f / 1280.0f, 2330}), nullptr);
}

TEST(UiLayout, VerticalLayoutStacksChildrenAndFitsItsHeight) {
    UiWorld w;
    SceneObject* canvas = w.canvas();
    SceneObject* list =
        UiWorld::element(canvas, "List", {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {0, 0});
    auto* layout = list->addComponent<VerticalLayout>();
    layout->spacing = 10;
    layout->padding = {8, 4, 12, 6};  // left, top, right, bottom
    SceneObject* a = UiWorld::box(list, "A", {0, 0}, {0, 100});
    SceneObject* hidden = UiWorld::box(list, "Hidden", {0, 0}, {0, 500});
    // An inactive child takes neither its height nor a gap, so only one spacing of 10 is counted.
    hidden->setActive(false);
    SceneObject* b = UiWorld::box(list, "B", {0, 0}, {0, 60});
    w.idle();
    EXPECT_NEAR(layout->contentHeight(), 4 + 100 + 10 + 60 + 6, 1e-3f);
    // The list was created with height 0 and grows to its content, 180. The children get 720 - 8 -
    // 12 = 700 in width, and B starts at 50 + 4 + 100 + 10 = 164.
    expectRect(list->getComponent<RectTransform>()->canvasRect(), 0, 50, 720, 180);
    expectRect(a->getComponent<RectTransform>()->canvasRect(), 8, 54, 700, 100);
    expectRect(b->getComponent<RectTransform>()->canvasRect(), 8, 164, 700, 60);

    // A set child height replaces the children's own heights, so B moves up to 54 + 40 + 10 = 104.
    layout->childHeight = 40;
    w.idle();
    expectRect(b->getComponent<RectTransform>()->canvasRect(), 8, 54 + 50, 700, 40);
}

// --- drawing ---------------------------------------------------------------------------------

TEST(UiDraw, HierarchyOrderCanvasOrderAndInactiveObjectsSkipped) {
    UiWorld w;
    // The canvas with the higher order is created first, so drawing in creation order would fail.
    // The red value of each image serves as its label in the command list.
    SceneObject* top = w.canvas("Top", 5);
    SceneObject* bottom = w.canvas("Bottom", 1);
    auto colour = [](float r) { return Color{r, 0, 0, 1}; };
    UiWorld::fill(top, "T")->addComponent<Image>()->color = colour(0.5f);
    SceneObject* parent = UiWorld::fill(bottom, "P");
    parent->addComponent<Image>()->color = colour(0.1f);
    SceneObject* child = UiWorld::fill(parent, "C");
    child->addComponent<Image>()->color = colour(0.2f);
    UiWorld::fill(child, "Gone")->addComponent<Image>()->color = colour(0.9f);
    child->child(0)->setActive(false);
    UiWorld::fill(parent, "C2")->addComponent<Image>()->color = colour(0.3f);
    w.idle();

    render::UiDrawList list;
    w.ui->draw(list);
    std::vector<float> order;
    for (const auto& c : list.commands()) order.push_back(c.color.r);
    // A parent is drawn before its children and a child's subtree before the next sibling. The
    // canvas with order 5 comes last and so lies on top.
    EXPECT_EQ(order, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.5f}));
    EXPECT_NEAR(list.canvasSize.x, 720, 1e-3f);
    EXPECT_NEAR(list.canvasSize.y, 1280, 1e-3f);
}

TEST(UiDraw, ImagesTextAndPanelsBecomeCommands) {
    UiWorld w;
    render::SpriteRegistry sprites;
    const render::SpriteId coin = sprites.add("coin", render::SpriteImage(64, 32));
    w.ui->setSprites(&sprites);
    SceneObject* canvas = w.canvas();

    SceneObject* icon = UiWorld::box(canvas, "Icon", {0, 0}, {100, 100});
    auto* image = icon->addComponent<Image>();
    image->sprite = "coin";
    image->preserveAspect = true;
    image->type = ImageType::Filled;
    image->fillMethod = ImageFillMethod::Vertical;
    // Out of range on purpose: the amount must be limited to 1 by the time it reaches the draw
    // command.
    image->setFillAmount(1.7f);

    SceneObject* card = UiWorld::box(canvas, "Card", {0, 300}, {300, 200});
    card->addComponent<Panel>();  // no "panel" sprite registered: rounded rectangle with shadow

    SceneObject* label = UiWorld::box(canvas, "Label", {0, -300}, {100, 40});
    auto* text = label->addComponent<Text>();
    text->text = "Wood x 1000000";
    text->bestFit = true;
    text->fontSize = 40;
    text->alignment = TextAlignment::UpperRight;
    w.idle();

    render::UiDrawList list;
    w.ui->draw(list);
    // One command per element in creation order, which the indices below depend on. It must be an
    // assertion, as a shorter list would be read past its end.
    ASSERT_EQ(list.commands().size(), 3u);
    const auto& s = list.commands()[0];
    EXPECT_EQ(s.kind, render::UiCommandKind::Sprite);
    EXPECT_EQ(s.sprite, coin);
    // A 2:1 sprite in a 100 by 100 box is limited by the width, so it becomes 50 high and stays
    // centred: 640 - 25 = 615.
    expectRect(transformedBounds(s.transform, s.rect), 310, 615, 100, 50);  // 2:1 sprite
    EXPECT_EQ(s.fill.method, render::FillMethod::Vertical);
    EXPECT_EQ(s.fill.amount, 1.0f);

    const auto& p = list.commands()[1];
    EXPECT_EQ(p.kind, render::UiCommandKind::Rect);
    EXPECT_GT(p.cornerRadius, 0);
    EXPECT_GT(p.shadowBlur, 0);

    const auto& t = list.commands()[2];
    EXPECT_EQ(t.kind, render::UiCommandKind::Text);
    EXPECT_EQ(list.textOf(t), "Wood x 1000000");
    EXPECT_EQ(t.hAlign, render::HAlign::Right);
    EXPECT_EQ(t.vAlign, render::VAlign::Top);
    render::ApproxTextMeasurer m;
    // At size 40 the text does not fit the 100 pixel box, so best fit has to shrink it. The bound
    // below allows half a pixel of rounding.
    EXPECT_LT(t.fontSize, 40);
    EXPECT_LE(m.measureWidth("Wood x 1000000", t.fontSize), 100.5f);
}

}  // namespace
