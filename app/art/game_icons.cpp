/*
 * Draws the building, research, HUD and world-preview icons in code. Shapes are signed distance
 * functions, negative inside and positive outside, and they are filled one over another from back
 * to front, so the order of the calls decides what is visible. makeGameIcon picks a drawing
 * function by name, runs it on a Painter and returns the image. Coordinates are fixed over a
 * square of 128 by 128 units with y running down, whatever pixel size is asked for. A new icon
 * needs both an entry in kNames and a branch in makeGameIcon.
 */
#include "app/art/game_icons.h"

#include <array>
#include <cmath>
#include <vector>

#include "app/art/painter.h"

namespace app::art {
namespace {

using engine::render::SpriteImage;

Color hex(uint32_t rgb, float a = 1.0f) {
    return Color::hex(rgb, a);
}

// Rim width in design units, used wherever a drawing does not ask for a thinner one.
constexpr float kLine = 4.5f;
const Color kInk = Color::hex(0x3b2a1e);

/// Fills a shape with a dark rim (the sticker look of the other icons).
template <class Shape>
void sticker(Painter& p, Shape&& shape, Color c, float rim = kLine) {
    // Subtracting the rim from the distance moves the outline outward by that much. The enlarged
    // ink shape has to go first, or it would cover the coloured one.
    p.fill([&](Vec2 q) { return shape(q) - rim; }, kInk);
    p.fill(shape, c);
}
// y0 and y1 are the heights at which the top and bottom colours sit. Callers pass the extent of
// the shape: a box centred at 76 with half height 22 takes 54 and 98.
template <class Shape>
void stickerGradient(Painter& p, Shape&& shape, Color top, Color bottom, float y0, float y1) {
    p.fill([&](Vec2 q) { return shape(q) - kLine; }, kInk);
    p.fillGradient(shape, top, bottom, y0, y1);
}

// Callers draw the shadow before the object, so the object covers the part beneath it.
void groundShadow(Painter& p, Vec2 c, Vec2 radii) {
    p.fill([&](Vec2 q) { return sdf::ellipse(q, c, radii); }, hex(0x000000, 0.16f), 6.0f);
}

// Moves the colour towards opaque white by the share k: 0.1 goes a tenth of the way.
Color lighter(Color c, float k = 0.3f) {
    return engine::lerp(c, Color{1, 1, 1, 1}, k);
}

// Sizes are half extents: centre {64, 76} with half {36, 22} covers x 28 to 100 and y 54 to 98.
// The capture is by value, so the returned shape stays valid after the arguments are gone.
auto box(Vec2 c, Vec2 half, float r = 3.0f) {
    return [=](Vec2 q) { return sdf::roundBox(q, c, half, r); };
}
// The corner list is moved into the lambda, which then owns it; a reference to the parameter would
// dangle once this returns.
auto poly(std::vector<Vec2> pts) {
    return [pts = std::move(pts)](Vec2 q) { return sdf::polygon(q, pts); };
}
auto disc(Vec2 c, float r) {
    return [=](Vec2 q) { return sdf::circle(q, c, r); };
}

// The glint is placed relative to the pane, up and to the left, so it scales with it: for half {9,
// 8} its centre is 3.15 left of and 2.8 above the middle.
void window(Painter& p, Vec2 c, Vec2 half) {
    sticker(p, box(c, half, 2.0f), hex(0x9fd8f0), 3.0f);
    p.fill(box({c.x - half.x * 0.35f, c.y - half.y * 0.35f}, {half.x * 0.3f, half.y * 0.25f}, 1),
           hex(0xffffff, 0.7f));
}

// ---------------------------------------------------------------------------------------------
// Buildings of the build catalogue

void drawFishingHut(Painter& p) {
    p.fill(box({64, 108}, {58, 10}, 8), hex(0x4fb6d8));  // the water by the hut
    // The sine shifts the line by up to 2 units around y = 104, and subtracting 1.5 from the
    // absolute distance leaves a ripple 3 units thick.
    p.fill([](Vec2 q) { return std::abs(q.y - 104.0f + std::sin(q.x * 0.25f) * 2.0f) - 1.5f; },
           hex(0xffffff, 0.6f));
    // The posts reach from y 86 to 110 and the wall, drawn next, ends at 98, so only their lower
    // ends stay visible.
    for (float x : {34.0f, 94.0f}) sticker(p, box({x, 98}, {3, 12}, 1), hex(0x7a4a26), 3.0f);
    stickerGradient(p, box({64, 76}, {36, 22}), hex(0xc8925a), hex(0x9a6236), 54, 98);
    for (float y : {66.0f, 78.0f, 90.0f}) p.fill(box({64, y}, {35, 0.8f}, 0), hex(0x7a4a26, 0.6f));
    sticker(p, poly({{18, 58}, {64, 22}, {110, 58}}), hex(0xd0563c));
    p.fill(poly({{30, 54}, {64, 28}, {64, 36}, {38, 56}}), hex(0xe98a6c));
    sticker(p, box({80, 84}, {9, 14}, 2), hex(0x5b3a22), 3.0f);
    window(p, {44, 76}, {9, 8});
    // A fish drying on the wall.
    sticker(
        p,
        [](Vec2 q) {
            return sdf::ellipse(q, {64, 46}, {9, 5});
        },
        hex(0x7fb8d8), 2.5f);
}

void drawWindmill(Painter& p) {
    groundShadow(p, {64, 112}, {36, 7});
    stickerGradient(p, poly({{42, 112}, {86, 112}, {76, 46}, {52, 46}}), hex(0xf4e3c4),
                    hex(0xd8bd92), 46, 112);
    sticker(p, box({64, 100}, {7, 12}, 3), hex(0x7a4a26), 3.0f);
    window(p, {64, 70}, {6, 6});
    const Vec2 hub{64, 44};
    // Four sails a quarter turn apart, set 20 degrees off the axes. Since y runs down, growing
    // angles turn clockwise; the first tip lands near {105.3, 59.0}.
    for (float a : {20.0f, 110.0f, 200.0f, 290.0f}) {
        const float r = a * engine::kDegToRad;
        const Vec2 tip{hub.x + std::cos(r) * 44.0f, hub.y + std::sin(r) * 44.0f};
        const Vec2 mid{hub.x + std::cos(r) * 26.0f, hub.y + std::sin(r) * 26.0f};
        // The arm's direction turned by a quarter and 7 units long. The cloth reaches the full
        // side on one edge but only 0.4 and 0.2 of it on the other, so it lies mostly to one side
        // of the arm.
        const Vec2 side{-std::sin(r) * 7.0f, std::cos(r) * 7.0f};
        sticker(p, poly({mid - side * 0.4f, tip - side * 0.2f, tip + side, mid + side}),
                hex(0xfafafa), 3.0f);
        sticker(
            p, [&](Vec2 q) { return sdf::segment(q, hub, tip, 1.5f); }, hex(0x8a5a32), 2.0f);
    }
    // The hub goes on last to cover the point where the four arms meet.
    sticker(p, disc(hub, 7), hex(0xd0563c), 3.0f);
}

void drawGreenhouse(Painter& p) {
    groundShadow(p, {64, 108}, {50, 8});
    auto glass = [](Vec2 q) {
        // The lower part is a box from y 62 to 106. The dome is an ellipse cut by q.y - 64, which
        // is negative above that height, so only its upper part remains; the overlap from 62 to 64
        // leaves no gap between them.
        return sdf::unite(sdf::roundBox(q, {64, 84}, {44, 22}, 2.0f),
                          sdf::intersect(sdf::ellipse(q, {64, 62}, {44, 34}), q.y - 64.0f));
    };
    p.fill([&](Vec2 q) { return glass(q) - kLine; }, kInk);
    p.fillGradient(glass, hex(0xc8f1f4), hex(0x86d3df), 28, 106);
    // Plants inside.
    for (float x : {40.0f, 58.0f, 76.0f, 92.0f})
        p.fill(disc({x, 92.0f - std::fmod(x, 3.0f) * 2.0f}, 9.0f), hex(0x4caf50));
    p.fill(disc({48, 86}, 4), hex(0xf06292));
    p.fill(disc({84, 84}, 4), hex(0xffd54f));
    // White frame.
    for (float x : {42.0f, 64.0f, 86.0f})
        p.fill([&](Vec2 q) { return sdf::intersect(std::abs(q.x - x) - 1.6f, glass(q)); },
               hex(0xffffff));
    // The bar runs along the joint of box and dome. Intersecting it with the glass shape trims its
    // ends to the outline, as for the three uprights.
    p.fill([&](Vec2 q) { return sdf::intersect(std::abs(q.y - 64.0f) - 1.6f, glass(q)); },
           hex(0xffffff));
    p.stroke(glass, 3.0f, hex(0xffffff));
    p.fill(box({58, 38}, {12, 4}, 4), hex(0xffffff, 0.6f));
}

void drawLighthouse(Painter& p) {
    groundShadow(p, {64, 114}, {30, 6});
    auto tower = poly({{46, 112}, {82, 112}, {74, 40}, {54, 40}});
    p.fill([&](Vec2 q) { return tower(q) - kLine; }, kInk);
    p.fill(tower, hex(0xfafafa));
    // The bands are 12 units high, the first from y 46 to 58. Intersecting them with the tower
    // makes their ends follow its taper.
    for (float y : {52.0f, 78.0f, 104.0f})
        p.fill([&](Vec2 q) { return sdf::intersect(std::abs(q.y - y) - 6.0f, tower(q)); },
               hex(0xd94a3a));
    sticker(p, box({64, 36}, {16, 3}, 1), hex(0x3b3b3b), 3.0f);
    // The lamp and its light.
    p.fill(poly({{64, 27}, {6, 12}, {6, 40}}), hex(0xfff3a0, 0.45f));
    p.fill(poly({{64, 27}, {122, 12}, {122, 40}}), hex(0xfff3a0, 0.45f));
    // Both beams start at the lamp's centre, so the lamp is drawn after them to cover their
    // points.
    sticker(p, box({64, 27}, {10, 7}, 2), hex(0xffe066), 3.0f);
    sticker(p, poly({{50, 20}, {64, 8}, {78, 20}}), hex(0xd94a3a), 3.0f);
    sticker(p, box({64, 100}, {5, 8}, 2), hex(0x5b3a22), 2.5f);
}

void drawVilla(Painter& p) {
    groundShadow(p, {64, 112}, {54, 7});
    stickerGradient(p, box({64, 82}, {46, 28}), hex(0xfbe7b8), hex(0xe8c884), 54, 110);
    sticker(p, poly({{10, 58}, {40, 30}, {88, 30}, {118, 58}}), hex(0x3f7fc2));
    p.fill(poly({{22, 54}, {44, 34}, {84, 34}, {80, 38}, {46, 38}, {28, 55}}), hex(0x6aa5e0));
    for (float x : {32.0f, 50.0f, 78.0f, 96.0f}) window(p, {x, 72}, {6, 6});
    // The lower floor has windows only at the sides because the door takes the middle.
    window(p, {32, 96}, {6, 6});
    window(p, {96, 96}, {6, 6});
    sticker(p, box({64, 98}, {9, 12}, 3), hex(0x7a4a26), 3.0f);
    // Spans y 84 to 88 while the door starts at 86, so it must come after the door to lie across
    // its top.
    sticker(p, box({64, 86}, {24, 2}, 1), hex(0xffffff), 2.0f);  // balcony
}

// ---------------------------------------------------------------------------------------------
// Research

void drawAxe(Painter& p) {
    groundShadow(p, {64, 112}, {34, 6});
    sticker(
        p,
        [](Vec2 q) {
            return sdf::segment(q, {38, 108}, {80, 28}, 6.0f);
        },
        hex(0xb07a48));
    // The head is drawn after the handle so that it covers the handle's upper end. It is kept as a
    // named shape because both the rim and the gradient need it.
    auto blade = poly({{70, 22}, {104, 14}, {112, 50}, {86, 48}, {72, 40}});
    p.fill([&](Vec2 q) { return blade(q) - kLine; }, kInk);
    p.fillGradient(blade, hex(0xdfe6ec), hex(0x9aa8b4), 14, 50);
    p.fill(poly({{102, 16}, {108, 16}, {113, 48}, {107, 48}}), hex(0xffffff, 0.8f));
}

void drawBasket(Painter& p) {
    groundShadow(p, {64, 112}, {40, 7});
    // The absolute value turns the disc into a ring around radius 30, and q.y - 60 keeps the part
    // above that height as the handle. The ink ring is 8 units wide and the brown one after it 4,
    // which leaves 2 units of ink on either side.
    p.fill(
        [](Vec2 q) {
            return sdf::intersect(std::abs(sdf::circle(q, {64, 58}, 30)) - 4.0f, q.y - 60.0f);
        },
        kInk);
    p.fill(
        [](Vec2 q) {
            return sdf::intersect(std::abs(sdf::circle(q, {64, 58}, 30)) - 2.0f, q.y - 60.0f);
        },
        hex(0xb07a48));
    auto body = poly({{24, 56}, {104, 56}, {92, 108}, {36, 108}});
    stickerGradient(p, body, hex(0xd9a464), hex(0xa8703a), 56, 108);
    // Adding 1 to the body's distance shrinks the clipping shape, so the weave stops one unit
    // short of the basket's edge.
    for (float y : {68.0f, 80.0f, 92.0f})
        p.fill([&](Vec2 q) { return sdf::intersect(std::abs(q.y - y) - 1.5f, body(q) + 1.0f); },
               hex(0x8a5a32));
    for (float x : {46.0f, 64.0f, 82.0f})
        p.fill(
            [&](Vec2 q) {
                // Slants the strips towards the middle as the basket narrows. The strip at x = 46
                // has lean -7.8 at y = 108 and so ends at 53.8; the one at 64 stays upright.
                const float lean = (x - 64.0f) * (q.y - 56.0f) / 120.0f;
                return sdf::intersect(std::abs(q.x - x + lean) - 1.5f, body(q) + 1.0f);
            },
            hex(0x8a5a32));
    sticker(p, box({64, 56}, {42, 5}, 4), hex(0xc8925a), 3.0f);
}

void drawSaw(Painter& p) {
    groundShadow(p, {64, 112}, {40, 6});
    const Vec2 c{64, 60};
    auto teeth = [c](Vec2 q) {
        const Vec2 d = q - c;
        const float a = std::atan2(d.y, d.x);
        // Rises from 0 to 1 sixteen times around the disc, giving teeth between radius 40 and 48.
        // Adding 16 keeps the value positive, since atan2 also returns negative angles and fmod
        // keeps the sign of its first argument.
        const float saw = std::fmod(a / (2.0f * engine::kPi) * 16.0f + 16.0f, 1.0f);
        return d.length() - (40.0f + saw * 8.0f);
    };
    p.fill([&](Vec2 q) { return teeth(q) - kLine; }, kInk);
    p.fillGradient(teeth, hex(0xe8eef2), hex(0x9aa8b4), 12, 108);
    p.stroke(disc(c, 26), 3.0f, hex(0xb8c4cc));
    sticker(p, disc(c, 11), hex(0xe2803a), 3.0f);
    p.fill(disc(c, 4), kInk);
}

void drawStall(Painter& p) {
    groundShadow(p, {64, 112}, {50, 7});
    for (float x : {24.0f, 104.0f}) sticker(p, box({x, 74}, {3, 34}, 1), hex(0x8a5a32), 3.0f);
    stickerGradient(p, box({64, 94}, {46, 14}), hex(0xc8925a), hex(0x9a6236), 80, 108);
    // Striped awning.
    auto awning = poly({{16, 48}, {28, 24}, {100, 24}, {112, 48}});
    p.fill([&](Vec2 q) { return awning(q) - kLine; }, kInk);
    p.fillWith(awning, [](Vec2 q) {
        // Stripes 12 units wide. The offset of 200 sets the phase: x = 16 gives 216, a multiple of
        // 24, so red starts at the awning's left corner and white follows at 28.
        return std::fmod(q.x + 200.0f, 24.0f) < 12.0f ? hex(0xe0483a) : hex(0xffffff);
    });
    for (float x : {28.0f, 52.0f, 76.0f, 100.0f})
        sticker(
            p,
            [&](Vec2 q) {
                // 48 - q.y is negative below the awning's edge, so half discs hang from it. With
                // radius 12 and centres 24 apart they just touch and fill x 16 to 112; those at 28
                // and 76 are red, those at 52 and 100 white.
                return sdf::intersect(sdf::circle(q, {x, 48}, 12), 48.0f - q.y);
            },
            std::fmod(x, 48.0f) < 24.0f ? hex(0xffffff) : hex(0xe0483a), 3.0f);
    // Goods on the counter: a coin and a log.
    sticker(p, disc({84, 72}, 9), hex(0xffcc33), 3.0f);
    sticker(p, box({46, 74}, {14, 6}, 5), hex(0x9a6236), 3.0f);
}

void drawBoot(Painter& p) {
    groundShadow(p, {62, 112}, {40, 6});
    // Shaft and foot are united before the rim is added, so no ink line runs between them where
    // they overlap.
    auto boot = [](Vec2 q) {
        return sdf::unite(sdf::roundBox(q, {54, 62}, {18, 40}, 8.0f),
                          sdf::roundBox(q, {70, 96}, {36, 12}, 10.0f));
    };
    stickerGradient(p, boot, hex(0xb07a48), hex(0x7a4a26), 20, 108);
    sticker(p, box({70, 108}, {36, 3}, 2), hex(0x4a2a14), 2.0f);
    sticker(p, box({54, 26}, {20, 5}, 3), hex(0xd9a464), 3.0f);
    for (float y : {46.0f, 60.0f, 74.0f}) p.fill(box({62, y}, {8, 1.5f}, 1), hex(0xf4e3c4));
    // Motion lines.
    for (float y : {56.0f, 72.0f, 88.0f})
        p.fill([&](Vec2 q) { return sdf::segment(q, {6, y}, {24, y}, 2.5f); }, hex(0xffffff, 0.9f));
}

void drawGear(Painter& p) {
    const Vec2 c{64, 62};
    auto gear = [c](Vec2 q) {
        const Vec2 d = q - c;
        const float a = std::atan2(d.y, d.x);
        // The cosine peaks eight times per turn. Where it exceeds 0.2 the radius grows from 34 to
        // 42, so a tooth takes about 20 of every 45 degrees; the subtraction then cuts a hole of
        // radius 13.
        const float tooth = std::cos(a * 8.0f) > 0.2f ? 8.0f : 0.0f;
        return sdf::subtract(d.length() - (34.0f + tooth), d.length() - 13.0f);
    };
    groundShadow(p, {64, 112}, {40, 6});
    // The enlarged shape also narrows the hole, from radius 13 to 8.5, so the ink rim shows inside
    // the hole as well as around the teeth.
    p.fill([&](Vec2 q) { return gear(q) - kLine; }, kInk);
    p.fillGradient(gear, hex(0x9fc3d8), hex(0x5a86a4), 16, 108);
    p.stroke(disc(c, 24), 2.5f, hex(0xffffff, 0.5f));
    // A green leaf: the energy it saves.
    sticker(
        p,
        [](Vec2 q) {
            return sdf::ellipse(q, {98, 98}, {16, 9});
        },
        hex(0x5cbf60), 3.0f);
}

void drawMap(Painter& p) {
    groundShadow(p, {64, 112}, {48, 6});
    auto paper = poly(
        {{14, 30}, {46, 22}, {82, 30}, {114, 22}, {114, 100}, {82, 108}, {46, 100}, {14, 108}});
    stickerGradient(p, paper, hex(0xfaf0d2), hex(0xe8d4a2), 22, 108);
    // The fold lines stand at the corners where the paper's edges change direction, and are
    // clipped to the paper.
    for (float x : {46.0f, 82.0f})
        p.fill([&](Vec2 q) { return sdf::intersect(std::abs(q.x - x) - 1.0f, paper(q)); },
               hex(0xc8b07a));
    p.fill([](Vec2 q) { return sdf::ellipse(q, {40, 56}, {14, 10}); }, hex(0x8cc66a));
    for (int i = 0; i < 5; ++i) {
        // A dotted trail that steps 12 units right and swings by up to 8 up or down, from {36, 72}
        // to about {84, 65.9}, just short of the cross.
        const Vec2 a{36.0f + float(i) * 12.0f, 72.0f + std::sin(float(i)) * 8.0f};
        p.fill(disc(a, 2.5f), hex(0xd94a3a));
    }
    p.fill(
        [](Vec2 q) {
            return sdf::unite(sdf::segment(q, {88, 70}, {102, 84}, 3.5f),
                              sdf::segment(q, {102, 70}, {88, 84}, 3.5f));
        },
        hex(0xd94a3a));
}

void drawBook(Painter& p) {
    groundShadow(p, {64, 112}, {46, 6});
    sticker(p, box({64, 66}, {44, 38}, 6), hex(0x8e3b3b));
    // The pages sit off centre on the cover, which therefore shows 8 units at the left but 4 at
    // the right, and 2 above but 6 below.
    p.fill(box({66, 64}, {38, 34}, 4), hex(0xfaf0d2));
    p.fill(box({64, 64}, {1.5f, 34}, 0), hex(0xc8b07a));
    for (float y : {44.0f, 54.0f, 64.0f, 74.0f, 84.0f}) {
        p.fill(box({46, y}, {12, 1.5f}, 1), hex(0xb8a070));
        p.fill(box({84, y}, {12, 1.5f}, 1), hex(0xb8a070));
    }
    sticker(p, box({100, 30}, {5, 16}, 1), hex(0xe2803a), 2.5f);  // bookmark
}

// ---------------------------------------------------------------------------------------------
// Statistics and HUD

void drawTap(Painter& p) {
    // The rings come before the hand, so the finger covers them. The outer one is fainter, 0.55
    // against 0.9.
    for (float r : {22.0f, 34.0f})
        p.stroke(disc({58, 38}, r), 4.0f, hex(0xffffff, r < 30 ? 0.9f : 0.55f));
    auto hand = [](Vec2 q) {
        // The finger's rounded lower end reaches y 88 and the palm starts at 72; the union hides
        // this overlap and gives both one common rim.
        return sdf::unite(sdf::segment(q, {58, 40}, {58, 78}, 10.0f),
                          sdf::roundBox(q, {68, 92}, {24, 20}, 12.0f));
    };
    sticker(p, hand, hex(0xf6c89a));
    p.fill(box({60, 43}, {4, 4}, 3), hex(0xffffff, 0.6f));
}

void drawHammer(Painter& p) {
    groundShadow(p, {64, 112}, {34, 6});
    sticker(
        p,
        [](Vec2 q) {
            return sdf::segment(q, {40, 106}, {76, 40}, 6.0f);
        },
        hex(0xb07a48));
    auto head = [](Vec2 q) {
        // The sample point is turned about the head's centre instead of the box, which lets a
        // tilted head use the plain upright box distance.
        return sdf::roundBox(sdf::rotate(q, {80, 34}, 28.0f), {80, 34}, {30, 11}, 3.0f);
    };
    p.fill([&](Vec2 q) { return head(q) - kLine; }, kInk);
    p.fillGradient(head, hex(0xc4ced6), hex(0x7d8b96), 18, 52);
}

void drawFlask(Painter& p) {
    groundShadow(p, {64, 112}, {36, 6});
    auto glass = [](Vec2 q) {
        // Subtracting 4 swells the polygon and rounds its corners. The lip is a separate box
        // joined to the neck.
        return sdf::unite(
            sdf::polygon(q, {{54, 24}, {74, 24}, {74, 50}, {102, 102}, {26, 102}, {54, 50}}) - 4.0f,
            sdf::roundBox(q, {64, 22}, {16, 5}, 2.0f));
    };
    sticker(p, glass, hex(0xe8f6f8));
    // Adding 4 keeps the liquid that far inside the glass, and 70 - q.y is negative below y 70, so
    // the liquid's surface lies at that height.
    p.fill([&](Vec2 q) { return sdf::intersect(glass(q) + 4.0f, 70.0f - q.y); }, hex(0x62c96a));
    // Two bubbles are in the liquid; the third, at y 62, floats above its surface.
    for (Vec2 b : {Vec2{54, 86}, Vec2{72, 80}, Vec2{64, 62}})
        p.fill(disc(b, 4), hex(0xffffff, 0.7f));
}

void drawBackpack(Painter& p) {
    groundShadow(p, {64, 112}, {40, 6});
    // The strap is a stroked disc cut off at y 40. Its flat lower edge would show as a bar, but
    // the pack drawn next starts at y 34 and hides it.
    p.stroke(
        [](Vec2 q) {
            return sdf::intersect(sdf::circle(q, {64, 36}, 16), q.y - 40.0f);
        },
        6, kInk);
    stickerGradient(p, box({64, 72}, {36, 38}, 14), hex(0xf0a04a), hex(0xc8742a), 34, 110);
    sticker(p, box({64, 56}, {34, 14}, 10), hex(0xe08a36), 3.0f);
    sticker(p, box({64, 92}, {22, 12}, 6), hex(0xd47c30), 3.0f);
    // The clasp covers y 61 to 71 and so straddles the flap's lower edge at 70; it has to follow
    // the flap and the pocket.
    sticker(p, box({64, 66}, {6, 5}, 2), hex(0xffd54f), 2.5f);
}

void drawFlag(Painter& p) {
    groundShadow(p, {44, 114}, {22, 5});
    sticker(p, box({40, 66}, {4, 48}, 2), hex(0x8a5a32), 3.0f);
    auto flag = [](Vec2 q) {
        const float wave = std::sin(q.x * 0.09f) * 5.0f;
        // Shifting the sample's height by the wave before the box test bends the top and bottom
        // edges alike, by up to 5 units, so the cloth keeps its height of 44.
        return sdf::roundBox({q.x, q.y - wave}, {74, 40}, {32, 22}, 4.0f);
    };
    stickerGradient(p, flag, hex(0xff7043), hex(0xe2483a), 18, 66);
    p.fill(disc({40, 16}, 7), hex(0xffd54f));
}

void drawArrowRight(Painter& p) {
    // Built once here so that the lambda does not create a new list at each evaluation. The head
    // begins at x 64 and the shaft ends at 72, so the two join without a gap.
    const std::vector<Vec2> head = {{112, 64}, {64, 22}, {64, 106}};
    p.fill(
        [&](Vec2 q) {
            return sdf::unite(sdf::polygon(q, head) - 4.0f,
                              sdf::roundBox(q, {42, 64}, {30, 16}, 4));
        },
        hex(0xffffff));
}

// ---------------------------------------------------------------------------------------------
// World previews: a little island in its sea under its sky.

struct WorldLook {
    // The constants below fill this by position, nine colours and then the three flags. Reordering
    // members would silently swap colours, since they share one type.
    Color skyTop, skyBottom, seaTop, seaBottom, sand, land, landDark, foliage, trunk;
    bool snow, sun, palms;
};

// base is the point where the trunk meets the ground and s scales the whole tree. palms chooses
// fronds; otherwise the tree is a two-tier conifer, and only that kind can carry snow.
void tree(Painter& p, const WorldLook& w, Vec2 base, float s) {
    sticker(p, box({base.x, base.y - 6 * s}, {2.5f * s, 7 * s}, 1), w.trunk, 2.5f);
    if (w.palms) {
        for (float a : {-150.0f, -110.0f, -70.0f, -30.0f}) {
            const float r = a * engine::kDegToRad;
            const Vec2 top{base.x, base.y - 14 * s};
            // The angles are negative, which points up here. The vertical reach is smaller than
            // the horizontal one and 4 * s is added to let the tips droop: at s = 1 the frond at
            // -150 degrees ends 12.1 to the left, level with the top of the trunk.
            const Vec2 tip{top.x + std::cos(r) * 14 * s, top.y + std::sin(r) * 8 * s + 4 * s};
            sticker(
                p, [&](Vec2 q) { return sdf::segment(q, top, tip, 3.0f * s); }, w.foliage, 2);
        }
        return;
    }
    for (int i = 0; i < 2; ++i) {
        // At s = 1 the lower tier is centred 12 above the base with half width 11, the upper 20
        // above with 8. The lower is drawn first, so the upper overlaps its point.
        const float y = base.y - (12.0f + float(i) * 8.0f) * s, hw = (11.0f - float(i) * 3.0f) * s;
        sticker(p, poly({{base.x - hw, y + 4 * s}, {base.x, y - 10 * s}, {base.x + hw, y + 4 * s}}),
                w.foliage, 2.5f);
        // The cap takes the top 6 of a tier's 14 units. The factor 0.45 is slightly over 6 / 14,
        // so its sides follow the slope of the tier.
        if (w.snow)
            p.fill(poly({{base.x - hw * 0.45f, y - 4 * s},
                         {base.x, y - 10 * s},
                         {base.x + hw * 0.45f, y - 4 * s}}),
                   hex(0xffffff));
    }
}

// Fills the whole square, so unlike the other icons it has no transparent surround. The sky is
// painted over the full height and the sea then covers it from y 60 down.
void drawWorld(Painter& p, const WorldLook& w) {
    p.fillGradient(
        [](Vec2 q) {
            return sdf::roundBox(q, {64, 64}, {64, 64}, 0);
        },
        w.skyTop, w.skyBottom, 0, 70);
    // Looks without a sun get two clouds made of overlapping discs.
    if (w.sun) {
        p.fill(disc({96, 52}, 22), hex(0xffe29a, 0.5f));
        p.fill(disc({96, 52}, 15), hex(0xfff1c4));
    } else {
        for (Vec2 c : {Vec2{28, 22}, Vec2{38, 18}, Vec2{48, 23}})
            p.fill(disc(c, 8), hex(0xffffff, 0.85f));
        for (Vec2 c : {Vec2{92, 34}, Vec2{101, 30}}) p.fill(disc(c, 6), hex(0xffffff, 0.75f));
    }
    // The flakes are scattered by remainders instead of random numbers, so the picture is the same
    // each time: flake 4 lands at 148 mod 128 = 20 and 92 mod 60 = 32. The second remainder keeps
    // their centres above the sea line.
    if (w.snow)
        for (int i = 0; i < 18; ++i)
            p.fill(disc({std::fmod(float(i) * 37.0f, 128.0f), std::fmod(float(i) * 23.0f, 60.0f)},
                        1.6f),
                   hex(0xffffff, 0.9f));
    p.fillGradient([](Vec2 q) { return 60.0f - q.y; }, w.seaTop, w.seaBottom, 60, 128);
    // Adding y inside the sine gives the three wave lines different phases, so their crests do not
    // line up.
    for (float y : {72.0f, 112.0f, 120.0f})
        p.fill([&](Vec2 q) { return std::abs(q.y - y + std::sin(q.x * 0.2f + y) * 1.5f) - 0.8f; },
               hex(0xffffff, 0.35f));
    // The island: a sand ring, the land, a darker patch and a few trees.
    p.fill([](Vec2 q) { return sdf::ellipse(q, {64, 92}, {50, 20}); }, hex(0xffffff, 0.35f), 3.0f);
    p.fill([](Vec2 q) { return sdf::ellipse(q, {64, 90}, {46, 17}); }, w.sand);
    // The land lies inside the sand ellipse and is drawn after it, which leaves a beach around the
    // edge.
    p.fillGradient(
        [](Vec2 q) {
            return sdf::ellipse(q, {64, 86}, {38, 12});
        },
        lighter(w.land, 0.1f), w.land, 74, 98);
    p.fill([](Vec2 q) { return sdf::ellipse(q, {48, 88}, {12, 5}); }, w.landDark);
    // A hut by the shore.
    sticker(p, box({86, 84}, {7, 5}, 1), hex(0xc8925a), 2.0f);
    sticker(p, poly({{77, 80}, {86, 72}, {95, 80}}), hex(0xd0563c), 2.0f);
    // The trees come last, so they stand in front of the land and the hut. The differing scales
    // keep them from looking alike.
    tree(p, w, {44, 88}, 1.0f);
    tree(p, w, {58, 84}, 1.2f);
    tree(p, w, {70, 90}, 0.9f);
}

const WorldLook kGreen{hex(0x5fb9e8), hex(0xbfe6f7), hex(0x48c2c8), hex(0x1f8aa6),
                       hex(0xf2dcae), hex(0x6cbf4a), hex(0x4e9a38), hex(0x3f9a3a),
                       hex(0x8a5a32), false,         false,         false};
// The snow flag adds both the flakes in the sky and the white caps on the trees.
const WorldLook kSnow{hex(0x8fb2cc), hex(0xe2edf5), hex(0x6fb4c8), hex(0x2f7490),
                      hex(0xe8eef2), hex(0xf6f9fb), hex(0xd8e4ec), hex(0x2f7a5a),
                      hex(0x6a4a32), true,          false,         false};
// The only look with the sun and with palm trees.
const WorldLook kSunset{hex(0xf0805a), hex(0xffd59a), hex(0xe89a7a), hex(0x8a4f7a),
                        hex(0xf6d08a), hex(0xd9a05b), hex(0xb8803e), hex(0x4f9a3a),
                        hex(0x8a5a32), false,         true,          true};

// The names must match the strings tested in makeGameIcon. The array size is written out: too
// small a number does not compile, but too large a one leaves empty names at the end, for which
// makeGameIcon returns an empty image.
constexpr std::array<std::string_view, 23> kNames = {
    "bld_fishing_hut", "bld_windmill",  "bld_greenhouse", "bld_lighthouse", "bld_villa",
    "icon_axe",        "icon_basket",   "icon_saw",       "icon_stall",     "icon_boot",
    "icon_gear",       "icon_map",      "icon_book",      "icon_tap",       "icon_hammer",
    "icon_flask",      "icon_capacity", "icon_level",     "arrow_right",    "world_green",
    "world_snow",      "world_sunset",  "icon_owned"};

void drawOwned(Painter& p) {
    sticker(p, disc({64, 64}, 46), hex(0x3cb371));
    p.fill(
        [](Vec2 q) {
            // The two strokes share the point {58, 82}, and their round ends of radius 8 make a
            // smooth corner there.
            return sdf::unite(sdf::segment(q, {42, 66}, {58, 82}, 8.0f),
                              sdf::segment(q, {58, 82}, {88, 46}, 8.0f));
        },
        hex(0xffffff));
}

}  // namespace

std::span<const std::string_view> gameIconNames() {
    // The span points into a constant that lives as long as the program, so callers may keep it.
    return kNames;
}

int gameIconSize(std::string_view name, int size) {
    // World previews are drawn at twice the size: 64 becomes 128. makeGameIcon does not apply this
    // itself, so a caller who wants it passes the result on as the size.
    return name.starts_with("world_") ? size * 2 : size;
}

SpriteImage makeGameIcon(std::string_view name, int size) {
    // A size of zero or less gives an empty image, as does an unknown name at the end of the
    // chain, so callers should check for one.
    if (size <= 0) return {};
    Painter p(size, size);
    // Two names differ from what is drawn: icon_capacity is the backpack and icon_level the flag.
    if (name == "bld_fishing_hut")
        drawFishingHut(p);
    else if (name == "bld_windmill")
        drawWindmill(p);
    else if (name == "bld_greenhouse")
        drawGreenhouse(p);
    else if (name == "bld_lighthouse")
        drawLighthouse(p);
    else if (name == "bld_villa")
        drawVilla(p);
    else if (name == "icon_axe")
        drawAxe(p);
    else if (name == "icon_basket")
        drawBasket(p);
    else if (name == "icon_saw")
        drawSaw(p);
    else if (name == "icon_stall")
        drawStall(p);
    else if (name == "icon_boot")
        drawBoot(p);
    else if (name == "icon_gear")
        drawGear(p);
    else if (name == "icon_map")
        drawMap(p);
    else if (name == "icon_book")
        drawBook(p);
    else if (name == "icon_tap")
        drawTap(p);
    else if (name == "icon_hammer")
        drawHammer(p);
    else if (name == "icon_flask")
        drawFlask(p);
    else if (name == "icon_capacity")
        drawBackpack(p);
    else if (name == "icon_level")
        drawFlag(p);
    else if (name == "arrow_right")
        drawArrowRight(p);
    else if (name == "icon_owned")
        drawOwned(p);
    else if (name == "world_green")
        drawWorld(p, kGreen);
    else if (name == "world_snow")
        drawWorld(p, kSnow);
    else if (name == "world_sunset")
        drawWorld(p, kSunset);
    else
        return {};
    return p.image();
}

}  // namespace app::art
