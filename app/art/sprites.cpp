/*
 * Draws the resource icons, frames and controls by name and registers the names of three lists
 * with the sprite registry. makeSprite treats the bordered frames and the plain white block apart,
 * and paints the rest on one 128-unit Painter. Names it does not know go on to makeGameIcon and
 * then to makeShellSprite. registerSprites stores small closures that call these makers later,
 * when a picture is first needed. The draw functions build from back to front, in general shadow,
 * grown outline, coloured parts, then details, and changing that order hides or uncovers layers.
 */
#include "app/art/sprites.h"

#include <array>
#include <cmath>
#include <vector>

#include "app/art/game_icons.h"
#include "app/art/painter.h"
#include "app/art/shell_sprites.h"

namespace app::art {
namespace {

using engine::render::SpriteImage;
using engine::render::SpriteRegistry;

Color hex(uint32_t rgb, float a = 1.0f) {
    return Color::hex(rgb, a);
}

constexpr float kOutline = 5.0f;

/// Fills a shape with a dark outline around it (sticker look that reads well when small).
template <class Shape, class Paint>
void outlinedWith(Painter& p, Shape&& shape, Paint&& paint, Color outline, float width = kOutline) {
    // Subtracting width from the distance moves the edge outward by that much. The dark shape is
    // filled whole and the real one covers its middle, so a translucent paint would let the
    // outline show through.
    p.fill([&](Vec2 q) { return shape(q) - width; }, outline);
    p.fillWith(shape, paint);
}
template <class Shape>
void outlined(Painter& p, Shape&& shape, Color c, Color outline, float width = kOutline) {
    outlinedWith(
        p, shape, [c](Vec2) { return c; }, outline, width);
}

/// Soft round shadow under an icon.
void groundShadow(Painter& p, Vec2 c, Vec2 radii) {
    // The feather of 6 replaces the usual one-pixel edge: cover falls from full 3 units inside the
    // rim to none 3 units outside.
    p.fill([&](Vec2 q) { return sdf::ellipse(q, c, radii); }, hex(0x000000, 0.16f), 6.0f);
}

// ---------------------------------------------------------------------------------------------
// Resource icons

void drawLog(Painter& p, Color bark, Color barkDark, Color end, Color ring, Color outline,
             bool stripes) {
    groundShadow(p, {64, 104}, {46, 9});
    const Vec2 endC{96, 62};
    const Vec2 endR{15, 28};
    auto body = [&](Vec2 q) {
        const float box = sdf::roundBox(q, {60, 62}, {36, 28}, 2.0f);
        return sdf::unite(box, sdf::ellipse(q, {24, 62}, endR));
    };
    auto all = [&](Vec2 q) { return sdf::unite(body(q), sdf::ellipse(q, endC, endR)); };
    p.fill([&](Vec2 q) { return all(q) - kOutline; }, outline);
    p.fillGradient(body, engine::lerp(bark, Color{1, 1, 1, 1}, 0.12f), barkDark, 34, 90);
    if (stripes) {
        // Bark ridges: wavy darker lines along the log.
        for (float y : {46.0f, 60.0f, 75.0f}) {
            p.fill(
                [&](Vec2 q) {
                    // Adding y to the phase keeps the three ridges from waving in step. Each
                    // swings 1.6 units and repeats about every 35 units along x.
                    const float wave = std::sin(q.x * 0.18f + y) * 1.6f;
                    const float line = std::abs(q.y - y - wave) - 1.8f;
                    // Adding 4 to the body distance holds the ridges 4 units inside its edge. They
                    // stop at x 86, behind the cut end, which is painted later and hides their
                    // ends.
                    return sdf::intersect(line, sdf::intersect(body(q) + 4.0f, q.x - 86.0f));
                },
                engine::lerp(barkDark, outline, 0.45f));
        }
    } else {
        // Smooth peeled surface: a soft highlight band and a few grain lines.
        p.fill([&](Vec2 q) { return sdf::intersect(std::abs(q.y - 44.0f) - 4.0f, body(q) + 3.0f); },
               engine::lerp(bark, Color{1, 1, 1, 1}, 0.45f));
        for (float y : {62.0f, 76.0f})
            p.fill(
                [&](Vec2 q) {
                    return sdf::intersect(std::abs(q.y - y) - 1.0f,
                                          sdf::intersect(body(q) + 6.0f, q.x - 80.0f));
                },
                engine::lerp(bark, barkDark, 0.7f));
    }
    // Cut end with growth rings.
    p.fill([&](Vec2 q) { return sdf::ellipse(q, endC, endR) - 1.5f; }, outline);
    // The ellipse distance is scaled by the smaller radius, 15, so plus or minus 1.5 means radii
    // of 90 and 110 percent: the rim is 3 units wide at the sides and about 5.6 at top and bottom.
    p.fill([&](Vec2 q) { return sdf::ellipse(q, endC, endR) + 1.5f; }, end);
    for (float k : {0.68f, 0.38f})
        p.stroke([&](Vec2 q) { return sdf::ellipse(q, endC, endR * k); }, 2.4f, ring);
    p.fill([&](Vec2 q) { return sdf::ellipse(q, endC, {2.5f, 4.0f}); }, ring);
}

void drawPlank(Painter& p) {
    groundShadow(p, {64, 104}, {50, 9});
    const Color outline = hex(0x7a5328), face = hex(0xf4e2b0), edge = hex(0xd6b878);
    // Shapes stay written as if the plank lay level; the sample point is turned instead. With -18
    // the right end rises: (116, 64) on the level plank shows up near (113.5, 48).
    auto rot = [](Vec2 q) { return sdf::rotate(q, {64, 64}, -18.0f); };
    auto top = [&](Vec2 q) { return sdf::roundBox(rot(q), {64, 58}, {52, 16}, 4.0f); };
    // Overlaps the top face, which ends at y 74 and is painted after it, so the visible edge is
    // the strip from 74 to 82.
    auto side = [&](Vec2 q) { return sdf::roundBox(rot(q), {64, 76}, {52, 6}, 3.0f); };
    p.fill([&](Vec2 q) { return sdf::unite(top(q), side(q)) - kOutline; }, outline);
    p.fill(side, edge);
    p.fillGradient(top, hex(0xfbefc8), face, 40, 80);
    for (float y : {52.0f, 63.0f}) {
        p.fill(
            [&](Vec2 q) {
                const Vec2 r = rot(q);
                const float wave = std::sin(r.x * 0.12f + y) * 1.5f;
                return sdf::intersect(std::abs(r.y - y - wave) - 1.1f, top(q) + 8.0f);
            },
            hex(0xd9bf85));
    }
    for (float x : {20.0f, 108.0f})
        p.fill([&](Vec2 q) { return sdf::circle(rot(q), {x, 58}, 3.2f); }, hex(0x8c6a3e));
}

void drawStone(Painter& p) {
    groundShadow(p, {64, 106}, {44, 8});
    const std::vector<Vec2> pts = {{30, 54},  {50, 30},  {80, 28},  {104, 48},
                                   {110, 78}, {90, 100}, {42, 102}, {20, 82}};
    // The 4 units taken off round the polygon's corners; the outline grows this already rounded
    // shape by another 5.
    auto rock = [&](Vec2 q) { return sdf::polygon(q, pts) - 4.0f; };
    p.fill([&](Vec2 q) { return rock(q) - kOutline; }, hex(0x3f474f));
    p.fillGradient(rock, hex(0xb7c0c8), hex(0x78838d), 28, 104);
    // Lighter top facet and a crack.
    const std::vector<Vec2> facet = {{36, 56}, {52, 36}, {78, 34}, {94, 50}, {62, 60}};
    p.fill([&](Vec2 q) { return sdf::polygon(q, facet) - 2.0f; }, hex(0xd4dbe1));
    p.fill([&](Vec2 q) { return sdf::segment(q, {72, 68}, {84, 84}, 1.6f); }, hex(0x56606a));
    p.fill([&](Vec2 q) { return sdf::segment(q, {84, 84}, {80, 94}, 1.6f); }, hex(0x56606a));
}

void drawLeaf(Painter& p) {
    groundShadow(p, {64, 108}, {38, 7});
    auto rot = [](Vec2 q) { return sdf::rotate(q, {64, 62}, 40.0f); };
    auto leaf = [&](Vec2 q) {
        const Vec2 r = rot(q);
        // The overlap of two circles whose centres are 48 apart makes a pointed lens, in the
        // leaf's own frame about 44 wide (x 42 to 86) and 78 tall (y 23 to 101).
        return sdf::intersect(sdf::circle(r, {40, 62}, 46.0f), sdf::circle(r, {88, 62}, 46.0f));
    };
    auto stem = [&](Vec2 q) { return sdf::segment(rot(q), {64, 100}, {64, 116}, 3.0f); };
    p.fill([&](Vec2 q) { return sdf::unite(leaf(q), stem(q)) - kOutline; }, hex(0x23602a));
    p.fill(stem, hex(0x4f8f3a));
    p.fillWith(leaf, [&](Vec2 q) {
        const Vec2 r = rot(q);
        // Tested on the turned point, so the change of green runs along the midrib rather than
        // straight down the picture.
        return r.x < 64 ? hex(0x74d05a) : hex(0x55b846);
    });
    const Color vein = hex(0xc4f0a0);
    p.fill([&](Vec2 q) { return sdf::segment(rot(q), {64, 24}, {64, 100}, 2.0f); }, vein);
    for (float y : {46.0f, 64.0f, 82.0f}) {
        p.fill([&](Vec2 q) { return sdf::segment(rot(q), {64, y + 8}, {48, y - 4}, 1.5f); }, vein);
        p.fill([&](Vec2 q) { return sdf::segment(rot(q), {64, y + 8}, {80, y - 4}, 1.5f); }, vein);
    }
}

void drawFish(Painter& p) {
    groundShadow(p, {64, 106}, {46, 8});
    const Color outline = hex(0x1d4f78);
    auto body = [](Vec2 q) { return sdf::ellipse(q, {70, 62}, {40, 24}); };
    const std::vector<Vec2> tailPts = {{36, 62}, {12, 40}, {18, 62}, {12, 84}};
    auto tail = [&](Vec2 q) { return sdf::polygon(q, tailPts) - 2.0f; };
    const std::vector<Vec2> finPts = {{56, 42}, {74, 24}, {84, 42}};
    auto fin = [&](Vec2 q) { return sdf::polygon(q, finPts) - 2.0f; };
    // One outline around the union: outlining each part as it is painted would draw dark lines
    // where tail and fin meet the body. The body is painted last of the three and covers their
    // roots.
    p.fill([&](Vec2 q) { return sdf::unite(body(q), sdf::unite(tail(q), fin(q))) - kOutline; },
           outline);
    p.fill(tail, hex(0x2f8fd0));
    p.fill(fin, hex(0x2f8fd0));
    p.fillWith(body, [](Vec2 q) { return q.y < 66 ? hex(0x4fb4ee) : hex(0xb6e4fa); });
    p.stroke([](Vec2 q) { return sdf::circle(q, {52, 62}, 18.0f); }, 2.0f, hex(0x2f8fd0));
    p.fill([](Vec2 q) { return sdf::circle(q, {92, 56}, 6.5f); }, hex(0xffffff));
    p.fill([](Vec2 q) { return sdf::circle(q, {93, 56}, 3.5f); }, hex(0x14324a));
}

void drawGem(Painter& p) {
    groundShadow(p, {64, 110}, {36, 7});
    const Vec2 a{40, 28}, b{88, 28}, c{114, 52}, tip{64, 108}, d{14, 52};
    const std::vector<Vec2> all = {a, b, c, tip, d};
    p.fill([&](Vec2 q) { return sdf::polygon(q, all) - kOutline; }, hex(0x4a1670));
    // Adding 0.2 shrinks each facet slightly, which lets a thin trace of the dark base show
    // between neighbours. Facets share corners on the line y 52 and at the tip, so a moved corner
    // has to change in each facet that uses it.
    auto poly = [&](std::vector<Vec2> pts, Color col) {
        p.fill([&](Vec2 q) { return sdf::polygon(q, pts) + 0.2f; }, col);
    };
    poly({a, b, c, d}, hex(0xe39cff));
    poly({{52, 28}, {76, 28}, {82, 52}, {46, 52}}, hex(0xf3cfff));
    poly({d, {46, 52}, tip}, hex(0xb453e6));
    poly({{46, 52}, {82, 52}, tip}, hex(0xd07ef5));
    poly({{82, 52}, c, tip}, hex(0x8a2fc0));
    // Sparkle: a four-pointed star.
    std::vector<Vec2> sparkle;
    for (int i = 0; i < 8; ++i) {
        const float ang = 45.0f * float(i) * engine::kDegToRad;
        const float rr = i % 2 == 0 ? 11.0f : 3.0f;
        sparkle.push_back({28 + std::cos(ang) * rr, 30 + std::sin(ang) * rr});
    }
    auto star = [&](Vec2 q) { return sdf::polygon(q, sparkle); };
    p.fill(star, hex(0xffffff));
}

// Sizes and offsets are fractions of r so the coin keeps its look at any radius; the icon uses 48
// and the pile of notes 20. shadow works only as a switch: above zero draws the ground shadow, and
// its amount has no effect.
void drawCoin(Painter& p, Vec2 c, float r, float shadow) {
    if (shadow > 0) groundShadow(p, {c.x, c.y + r * 0.9f}, {r * 0.9f, r * 0.16f});
    const Color outline = hex(0x8a5208);
    p.fill([&](Vec2 q) { return sdf::circle(q, c, r + kOutline * r / 50.0f); }, outline);
    p.fill([&](Vec2 q) { return sdf::circle(q, c, r); }, hex(0xf0a020));
    p.fillGradient(
        [&](Vec2 q) {
            return sdf::circle(q, {c.x, c.y - r * 0.06f}, r * 0.86f);
        },
        hex(0xffe27a), hex(0xffc22e), c.y - r, c.y + r);
    p.stroke([&](Vec2 q) { return sdf::circle(q, c, r * 0.62f); }, r * 0.07f, hex(0xe8951a));
    // Raised star in the middle.
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        const float ang = (-90.0f + 36.0f * float(i)) * engine::kDegToRad;
        const float rr = (i % 2 == 0 ? 0.42f : 0.19f) * r;
        star.push_back({c.x + std::cos(ang) * rr, c.y + std::sin(ang) * rr});
    }
    p.fill([&](Vec2 q) { return sdf::polygon(q, star) - r * 0.02f; }, hex(0xe8951a));
    // Shine.
    p.fill(
        [&](Vec2 q) {
            // Keeps the part of a thin ring that lies within a circle up and left of the centre,
            // which leaves a curved glint.
            return sdf::intersect(std::abs(sdf::circle(q, c, r * 0.74f)) - r * 0.05f,
                                  sdf::circle(q, {c.x - r * 0.6f, c.y - r * 0.6f}, r * 0.55f));
        },
        hex(0xffffff, 0.85f));
}

void drawMoney(Painter& p) {
    groundShadow(p, {64, 106}, {48, 8});
    const Color outline = hex(0x1f5a2c);
    for (int i = 0; i < 2; ++i) {
        // The back note goes first. Each pass paints its own outline, so the front note's dark
        // edge separates it from the one behind.
        const float ang = i == 0 ? -20.0f : -6.0f;
        const Vec2 c = i == 0 ? Vec2{60, 56} : Vec2{66, 72};
        auto rot = [=](Vec2 q) { return sdf::rotate(q, c, ang); };
        auto note = [&](Vec2 q) { return sdf::roundBox(rot(q), c, {46, 26}, 6.0f); };
        p.fill([&](Vec2 q) { return note(q) - kOutline; }, outline);
        p.fill(note, i == 0 ? hex(0x5fb56a) : hex(0x7fd28a));
        p.stroke(
            [&](Vec2 q) {
                return sdf::roundBox(rot(q), c, {38, 18}, 4.0f);
            },
            2.5f, hex(0x3f9550));
        p.fill([&](Vec2 q) { return sdf::circle(rot(q), c, 12.0f); }, hex(0x3f9550));
        p.fill([&](Vec2 q) { return sdf::circle(rot(q), c, 8.0f); }, hex(0xb9ecbf));
    }
    drawCoin(p, {100, 96}, 20.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Interface frames and controls

SpriteImage drawButton(int size) {
    // Three quarters of the asked size, but at least 16 pixels: 128 gives 96, or one pixel per
    // design unit, and 10 still gives 16.
    const int s = std::max(16, size * 3 / 4);
    Painter p(s, s, 96.0f);
    auto face = [](Vec2 q) { return sdf::roundBox(q, {48, 44}, {40, 36}, 26.0f); };
    p.shadow(face, {0, 4}, 4.0f, hex(0x000000, 0.28f));
    p.fill([](Vec2 q) { return sdf::roundBox(q, {48, 48}, {40, 36}, 26.0f); }, hex(0xc9d3da));
    p.fillGradient(face, hex(0xffffff), hex(0xeef2f5), 8, 80);
    SpriteImage img = p.image();
    // The border is in pixels and grows with s, so it covers 36 of the 96 design units at any
    // size. The upper-left corner's curve ends at 8 + 26 = 34 and stays inside it; a larger radius
    // needs a larger border.
    const float b = float(s) * 0.375f;
    img.border[0] = img.border[1] = img.border[2] = img.border[3] = b;
    return img;
}

SpriteImage drawPanel(int size, bool frame) {
    Painter p(size, size, 128.0f);
    auto outer = [](Vec2 q) { return sdf::roundBox(q, {64, 62}, {56, 54}, 30.0f); };
    p.shadow(outer, {0, 4}, 5.0f, hex(0x000000, 0.22f));
    if (frame) {
        p.fill(outer, hex(0x2fa9b8));
        p.fill(
            [](Vec2 q) {
                return sdf::roundBox(q, {64, 62}, {56, 54}, 30.0f) + 3.0f;
            },
            hex(0x4cc3cf));
        p.fill([](Vec2 q) { return sdf::roundBox(q, {64, 64}, {46, 44}, 22.0f); }, hex(0xffffff));
    } else {
        p.fill(outer, hex(0xffffff));
    }
    SpriteImage img = p.image();
    // About 43.5 of the 128 units. The outer curve ends at 8 + 30 = 38 and the inner one at 18 +
    // 22 = 40, so both fit within the border.
    const float b = float(size) * 0.34f;
    img.border[0] = img.border[1] = img.border[2] = img.border[3] = b;
    return img;
}

void drawJoystickBase(Painter& p) {
    // These layers are translucent and mix with those beneath, so changing one alpha shifts the
    // look of the ones above it.
    p.fill([](Vec2 q) { return sdf::circle(q, {64, 64}, 60.0f); }, hex(0x000000, 0.12f));
    p.fill([](Vec2 q) { return sdf::circle(q, {64, 64}, 58.0f); }, hex(0xffffff, 0.30f));
    p.stroke([](Vec2 q) { return sdf::circle(q, {64, 64}, 56.0f); }, 4.0f, hex(0xffffff, 0.75f));
    p.stroke([](Vec2 q) { return sdf::circle(q, {64, 64}, 34.0f); }, 2.0f, hex(0xffffff, 0.35f));
}

void drawJoystickKnob(Painter& p) {
    auto knob = [](Vec2 q) { return sdf::circle(q, {64, 62}, 46.0f); };
    p.shadow(knob, {0, 5}, 5.0f, hex(0x000000, 0.3f));
    p.fillGradient(knob, hex(0xffffff), hex(0xdfe7ec), 16, 108);
    p.stroke([](Vec2 q) { return sdf::circle(q, {64, 62}, 45.0f); }, 2.0f, hex(0xb8c6cf));
    p.stroke([](Vec2 q) { return sdf::circle(q, {64, 62}, 30.0f); }, 2.0f, hex(0xe9eff3));
}

void drawClose(Painter& p) {
    auto disc = [](Vec2 q) { return sdf::circle(q, {64, 62}, 50.0f); };
    p.shadow(disc, {0, 4}, 4.0f, hex(0x000000, 0.28f));
    // Radius 56 against the red disc's 50 leaves a 6-unit white rim.
    p.fill([](Vec2 q) { return sdf::circle(q, {64, 62}, 56.0f); }, hex(0xffffff));
    p.fillGradient(disc, hex(0xff8068), hex(0xe8483c), 12, 112);
    auto cross = [](Vec2 q) {
        return sdf::unite(sdf::segment(q, {44, 42}, {84, 82}, 8.0f),
                          sdf::segment(q, {84, 42}, {44, 82}, 8.0f));
    };
    p.fill(cross, hex(0xffffff));
}

// Plain white shapes meant to be tinted.
void drawArrow(Painter& p) {
    const std::vector<Vec2> head = {{64, 14}, {108, 62}, {20, 62}};
    auto arrow = [&](Vec2 q) {
        return sdf::unite(sdf::polygon(q, head) - 4.0f, sdf::roundBox(q, {64, 84}, {18, 30}, 4.0f));
    };
    p.fill(arrow, hex(0xffffff));
}

void drawCheck(Painter& p) {
    p.fill(
        [](Vec2 q) {
            return sdf::unite(sdf::segment(q, {26, 66}, {52, 92}, 11.0f),
                              sdf::segment(q, {52, 92}, {102, 36}, 11.0f));
        },
        hex(0xffffff));
}

void drawStar(Painter& p) {
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        const float ang = (-90.0f + 36.0f * float(i)) * engine::kDegToRad;
        const float rr = i % 2 == 0 ? 58.0f : 26.0f;
        // The centre sits at y 68, not 64, because a five-pointed star reaches 58 up but only
        // about 47 down: this one spans y 10 to 115.
        star.push_back({64 + std::cos(ang) * rr, 68 + std::sin(ang) * rr});
    }
    p.fill([&](Vec2 q) { return sdf::polygon(q, star) - 4.0f; }, hex(0xa8600a));
    p.fillGradient([&](Vec2 q) { return sdf::polygon(q, star) + 1.0f; }, hex(0xffe680),
                   hex(0xffb52e), 10, 120);
}

void drawLock(Painter& p) {
    const Color outline = hex(0x2e3a44);
    auto shackle = [](Vec2 q) {
        return sdf::intersect(std::abs(sdf::circle(q, {64, 50}, 24.0f)) - 6.0f, q.y - 60.0f);
    };
    auto legs = [](Vec2 q) {
        // The legs' x ranges, 34 to 46 and 82 to 94, match the ring's sides, so the bow runs on
        // straight behind the body.
        return sdf::unite(sdf::roundBox(q, {40, 62}, {6, 8}, 0),
                          sdf::roundBox(q, {88, 62}, {6, 8}, 0));
    };
    auto body = [](Vec2 q) { return sdf::roundBox(q, {64, 84}, {40, 30}, 10.0f); };
    auto all = [&](Vec2 q) { return sdf::unite(sdf::unite(shackle(q), legs(q)), body(q)); };
    p.fill([&](Vec2 q) { return all(q) - kOutline; }, outline);
    p.fill([&](Vec2 q) { return sdf::unite(shackle(q), legs(q)); }, hex(0xaab6c0));
    p.fillGradient(body, hex(0xffd25a), hex(0xf0a020), 54, 114);
    p.fill([](Vec2 q) { return sdf::circle(q, {64, 80}, 8.0f); }, outline);
    p.fill([](Vec2 q) { return sdf::roundBox(q, {64, 94}, {3.5f, 10}, 3.0f); }, outline);
}

// The trash point's bin: a tapering can with a lid and a handle, ribs down its side.
void drawBin(Painter& p) {
    const Color outline = hex(0x22302a);
    groundShadow(p, {64, 112}, {38, 7});
    const std::vector<Vec2> can = {{32, 44}, {96, 44}, {88, 108}, {40, 108}};
    auto body = [&](Vec2 q) { return sdf::polygon(q, can) - 3.0f; };
    auto lid = [](Vec2 q) { return sdf::roundBox(q, {64, 36}, {40, 8}, 5.0f); };
    auto handle = [](Vec2 q) {
        // The lower part is cut at y 28, where the lid begins, so the loop seems to grow out of
        // it.
        return sdf::intersect(std::abs(sdf::roundBox(q, {64, 24}, {14, 8}, 6.0f)) - 3.5f,
                              q.y - 28.0f);
    };
    auto all = [&](Vec2 q) { return sdf::unite(sdf::unite(body(q), lid(q)), handle(q)); };
    p.fill([&](Vec2 q) { return all(q) - kOutline; }, outline);
    p.fillGradient(body, hex(0x6f9a7c), hex(0x4a6e56), 44, 108);
    for (float x : {50.0f, 64.0f, 78.0f})
        p.fill(
            [&](Vec2 q) {
                // Moves the ribs inward with depth to follow the taper: the rib at 50 is at 54.2
                // by y 100 (-14 * 48 / 160 = -4.2), while the one at 64 stays upright.
                const float lean = (x - 64.0f) * (q.y - 52.0f) / 160.0f;
                return sdf::intersect(std::abs(q.x - x + lean) - 3.0f,
                                      sdf::intersect(52.0f - q.y, q.y - 100.0f));
            },
            hex(0x3b5645));
    p.fillGradient(lid, hex(0x86b393), hex(0x5c8468), 28, 44);
    p.fill(handle, hex(0x5c8468));
}

// A name listed here needs a branch in makeSprite, or its lookup ends in the fallbacks.
constexpr std::array<std::string_view, 23> kNames = {
    "icon_wood",     "icon_peeled_log", "icon_plank",   "icon_stone", "icon_leaf", "icon_fish",
    "icon_gem",      "icon_coin",       "icon_money",   "button",     "panel",     "window_frame",
    "joystick_base", "joystick_knob",   "close_button", "arrow",      "check",     "star",
    "icon_lock",     "circle",          "ring",         "white",      "icon_bin"};

}  // namespace

std::span<const std::string_view> spriteNames() {
    return kNames;
}

SpriteImage makeSprite(std::string_view name, int size) {
    if (size <= 0) return {};
    if (name == "button") return drawButton(size);
    if (name == "panel") return drawPanel(size, false);
    if (name == "window_frame") return drawPanel(size, true);
    if (name == "white") {
        // Fixed at 8 by 8 whatever size is asked, as a flat colour needs no more pixels; borders
        // of 2 leave a 4-pixel middle.
        SpriteImage img(8, 8);
        std::fill(img.pixels.begin(), img.pixels.end(), uint8_t(255));
        img.border[0] = img.border[1] = img.border[2] = img.border[3] = 2;
        return img;
    }
    Painter p(size, size);
    if (name == "icon_wood") {
        drawLog(p, hex(0x9a6236), hex(0x6e4222), hex(0xf0cf94), hex(0xc08a52), hex(0x4a2a14), true);
    } else if (name == "icon_peeled_log") {
        drawLog(p, hex(0xe8c890), hex(0xc99e62), hex(0xf8e7c0), hex(0xd8b27a), hex(0x7a5328),
                false);
    } else if (name == "icon_plank") {
        drawPlank(p);
    } else if (name == "icon_stone") {
        drawStone(p);
    } else if (name == "icon_leaf") {
        drawLeaf(p);
    } else if (name == "icon_fish") {
        drawFish(p);
    } else if (name == "icon_gem") {
        drawGem(p);
    } else if (name == "icon_coin") {
        drawCoin(p, {64, 60}, 48.0f, 1.0f);
    } else if (name == "icon_money") {
        drawMoney(p);
    } else if (name == "joystick_base") {
        drawJoystickBase(p);
    } else if (name == "joystick_knob") {
        drawJoystickKnob(p);
    } else if (name == "close_button") {
        drawClose(p);
    } else if (name == "arrow") {
        drawArrow(p);
    } else if (name == "check") {
        drawCheck(p);
    } else if (name == "star") {
        drawStar(p);
    } else if (name == "icon_lock") {
        drawLock(p);
    } else if (name == "icon_bin") {
        drawBin(p);
    } else if (name == "circle") {
        p.fill([](Vec2 q) { return sdf::circle(q, {64, 64}, 62.0f); }, hex(0xffffff));
    } else if (name == "ring") {
        // 12 wide around radius 56 covers 50 to 62, so its outer edge matches that of circle.
        p.stroke([](Vec2 q) { return sdf::circle(q, {64, 64}, 56.0f); }, 12.0f, hex(0xffffff));
    } else {
        // Reached by names without a branch above. A width of zero marks a name makeGameIcon does
        // not know, and if makeShellSprite does not know it either the result is an empty image.
        SpriteImage game = makeGameIcon(name, size);
        return game.width > 0 ? game : makeShellSprite(name, size);
    }
    return p.image();
}

void registerSprites(SpriteRegistry& registry, int size) {
    // Each is painted when first shown: the start screen needs a handful, not all of them.
    for (std::string_view name : kNames)
        registry.addPainted(name, [name, size] { return makeSprite(name, size); });
    // Shell names pass through makeSprite and so reach makeGameIcon first: a name used in both
    // lists would show the game's picture. The closures hold a view, not a copy of the text, so
    // the listed names must outlive them.
    for (std::string_view name : shellSpriteNames())
        registry.addPainted(name, [name, size] { return makeSprite(name, size); });
    // gameIconSize is applied here and not in makeSprite, so asking makeSprite directly for a game
    // icon passes on the plain size.
    for (std::string_view name : gameIconNames())
        registry.addPainted(name,
                            [name, size] { return makeGameIcon(name, gameIconSize(name, size)); });
}

}  // namespace app::art
