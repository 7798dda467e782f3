// Renderer: frame format, procedural sprites, primitive meshes, font, PNG writer, and a real GL
// render of a small island scene (skipped without a display or GL 3.3 context).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/art/game_icons.h"
#include "app/art/painter.h"
#include "app/art/sprites.h"
#include "app/gl/font.h"
#include "app/gl/gl_renderer.h"
#include "app/gl/primitive_meshes.h"
#include "app/gl/screenshot.h"
#include "engine/render/render_frame.h"
#include "engine/render/sprite_registry.h"
#include "engine/render/text_measure.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

using namespace engine;
using namespace engine::render;
using app::gl::RenderStats;

// ---------------------------------------------------------------------------------------------
// Frame format

TEST(UiDrawList, ClipStackIntersectsAndStampsCommands) {
    // The five drawing calls are made under no clip, the outer clip, both clips, the outer clip
    // again and none. Each command keeps the clip that was in force when it was added, so later
    // pushes and pops do not alter it.
    UiDrawList ui;
    ui.rect({0, 0, 10, 10}, Color{1, 0, 0});
    ui.pushClip({10, 10, 100, 100});
    ui.rect({0, 0, 10, 10}, Color{1, 0, 0});
    ui.pushClip({50, 0, 100, 80});
    ui.text({0, 0, 10, 10}, "hi", 12, Color{});
    ui.popClip();
    ui.sprite({0, 0, 10, 10}, 0);
    ui.popClip();
    ui.popClip();  // unbalanced pops are harmless
    ui.rect({0, 0, 1, 1}, Color{});

    const auto& c = ui.commands();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_FALSE(c[0].clipped);
    ASSERT_TRUE(c[1].clipped);
    EXPECT_EQ(c[1].clip.x, 10);
    ASSERT_TRUE(c[2].clipped);
    // The outer clip covers 10 to 110 on both axes, the inner one x 50 to 150 and y 0 to 80. Their
    // overlap is x 50 to 110 and y 10 to 80, hence 60 wide and 70 high.
    EXPECT_EQ(c[2].clip.x, 50);
    EXPECT_EQ(c[2].clip.y, 10);
    EXPECT_EQ(c[2].clip.w, 60);
    EXPECT_EQ(c[2].clip.h, 70);
    EXPECT_EQ(c[3].clip.x, 10);
    EXPECT_FALSE(c[4].clipped);
}

TEST(UiDrawList, TextLivesInTheArenaAndClearKeepsCapacity) {
    UiDrawList ui;
    ui.text({}, "第1关", 20, Color{});
    ui.text({}, "Level", 20, Color{});
    // The first string is read back after the second was added, so a command must still find its
    // own text once the arena has grown.
    EXPECT_EQ(ui.textOf(ui.commands()[0]), "第1关");
    EXPECT_EQ(ui.textOf(ui.commands()[1]), "Level");

    // A transform and a clip are left set on purpose, so that clear() has drawing state to reset
    // as well as commands.
    ui.setTransform(Affine2::translation({5, 5}));
    ui.pushClip({0, 0, 1, 1});
    ui.clear();
    EXPECT_TRUE(ui.commands().empty());
    EXPECT_TRUE(ui.transform().isIdentity());
    const UiCommand& r = ui.rect({}, Color{});
    EXPECT_FALSE(r.clipped);  // the clip stack went with clear()
    // The address is taken while the list holds one command. Another single command after clear()
    // needs no more room, so the same address shows that the storage was kept.
    const UiCommand* first = ui.commands().data();
    ui.clear();
    ui.rect({}, Color{});
    EXPECT_EQ(ui.commands().data(), first);  // no reallocation once warm
}

TEST(CameraData, ViewLooksAlongTheCameraForwardWithRightOnScreenRight) {
    // Identity rotation looks along +Z: a point ahead lands in front (eye z < 0), +X stays
    // right and +Y up.
    const Mat4 v = viewMatrix({0, 0, 0}, Quat::identity());
    // Only z changes sign, (1, 2, 5) to (1, 2, -5): the world looks along +Z, while eye space
    // looks along -Z.
    const Vec3 e = v.transformPoint({1, 2, 5});
    EXPECT_NEAR(e.x, 1, 1e-5);
    EXPECT_NEAR(e.y, 2, 1e-5);
    EXPECT_NEAR(e.z, -5, 1e-5);
    // Turned to look along +X from (0, 0, -3): a point ahead projects to the middle of the
    // screen and world -Z is on the camera's right.
    const CameraData cam = CameraData::fromTransform({0, 0, -3}, Quat::euler(0, 90, 0),
                                                     Mat4::perspective(60, 1, 0.1f, 100));
    // The point is ten units straight ahead of a camera at (0, 0, -3), so it has no sideways
    // offset and lands at x = 0 after the division by w.
    const Vec4 ahead = cam.projection * (cam.view * Vec4{10, 0, -3, 1});
    EXPECT_NEAR(ahead.x / ahead.w, 0, 1e-4);
    // A positive w means the point is in front. The check is needed because a point straight
    // behind the camera also divides to x = 0.
    EXPECT_GT(ahead.w, 0);
    // The same distance ahead but two units towards -Z, which must come out on the right half of
    // the screen.
    const Vec4 right = cam.projection * (cam.view * Vec4{10, 0, -5, 1});
    EXPECT_GT(right.x / right.w, 0.05f);
    EXPECT_EQ(cam.position, (Vec3{0, 0, -3}));
}

TEST(Affine2, RotatesClockwiseOnScreenAboutThePivot) {
    const Affine2 t = Affine2::aboutPivot({10, 10}, 90.0f, {2, 2});
    const Vec2 pivot = t.apply({10, 10});
    EXPECT_NEAR(pivot.x, 10, 1e-4);
    EXPECT_NEAR(pivot.y, 10, 1e-4);
    // +x from the pivot turns to +y (down on screen), doubled by the scale.
    const Vec2 p = t.apply({11, 10});
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 12, 1e-4);
    // The right-hand factor acts first: (1, 1) becomes (2, 2) and then (5, 2). In the other order
    // x would be (1 + 3) * 2 = 8.
    const Affine2 composed = Affine2::translation({3, 0}) * Affine2::scaling({2, 2});
    EXPECT_NEAR(composed.apply({1, 1}).x, 5, 1e-6);  // scale first, then move
}

TEST(TextMeasure, DecodesUtf8AndRejectsMalformedBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> points;
    };
    // A rejected sequence costs one U+FFFD for each of its bytes, so the two-byte overlong form
    // gives two and the three-byte surrogate three. The stray byte's literal is split in two
    // because A is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"A", {'A'}},
        {"\xC3\xA9", {0xE9}},
        {"第", {0x7B2C}},
        {"\xF0\x9F\x92\xB0", {0x1F4B0}},
        {"\xC3", {0xFFFD}},  // truncated
        {"\x80"
         "A",
         {0xFFFD, 'A'}},                             // stray continuation byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},              // overlong form
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // surrogate
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // decodeUtf8 moves i past what it consumed. It has to advance on malformed bytes too, or
        // this loop would never end.
        for (size_t i = 0; i < c.text.size();) got.push_back(decodeUtf8(c.text, i));
        EXPECT_EQ(got, c.points) << c.text;
    }
}

TEST(TextMeasure, ApproximationCountsWideAndNarrowGlyphs) {
    ApproxTextMeasurer m;
    EXPECT_FLOAT_EQ(m.measureWidth("abc", 20), 3 * 0.55f * 20);
    // The two ideographs count a full em each and the digit 0.55 em: 2.55 * 20 = 51.
    EXPECT_FLOAT_EQ(m.measureWidth("第1关", 20), (2 * 1.0f + 0.55f) * 20);
    // The lines measure 2 * 0.55 * 10 = 11 and 3 * 10 = 30; the width of a text is that of its
    // widest line, not their sum.
    EXPECT_FLOAT_EQ(m.measureWidth("ab\n第一关", 10), 30.0f);  // widest line
    EXPECT_FLOAT_EQ(m.measureWidth("", 10), 0.0f);
}

TEST(SpriteRegistry, ReplacingKeepsTheIdAndBumpsTheVersion) {
    SpriteRegistry reg;
    const SpriteId a = reg.add("a", SpriteImage(2, 2));
    const SpriteId b = reg.add("b", SpriteImage(4, 4));
    EXPECT_NE(a, b);
    EXPECT_EQ(reg.version(a), 1u);
    // Adding under a known name keeps the id, so ids held elsewhere stay good. The version is what
    // tells a holder that the image behind the id has changed.
    EXPECT_EQ(reg.add("a", SpriteImage(8, 8)), a);
    EXPECT_EQ(reg.version(a), 2u);
    EXPECT_EQ(reg.image(a)->width, 8);
    EXPECT_EQ(reg.find("b"), b);
    // A failed lookup ends in kNoSprite, which has no image and version 0. Registered sprites
    // start at version 1, so the two cannot be confused.
    EXPECT_EQ(reg.find("missing"), kNoSprite);
    EXPECT_EQ(reg.image(kNoSprite), nullptr);
    EXPECT_EQ(reg.version(kNoSprite), 0u);
    EXPECT_EQ(reg.name(b), "b");
}

TEST(SpriteRegistry, APaintedSpriteIsPaintedOnceWhenFirstAskedFor) {
    SpriteRegistry reg;
    int paints = 0;
    // The painter counts its own calls, which makes the moment of painting visible: registering,
    // finding and asking for the version must all leave the count at 0.
    const SpriteId a = reg.addPainted("a", [&] {
        ++paints;
        return SpriteImage(3, 5);
    });
    EXPECT_EQ(reg.find("a"), a);
    EXPECT_EQ(reg.version(a), 1u);
    EXPECT_FALSE(reg.painted(a));
    EXPECT_EQ(paints, 0) << "nothing is painted before it is asked for";
    // The first request runs the painter and the second gets the kept image, so the count below is
    // 1.
    EXPECT_EQ(reg.image(a)->height, 5);
    EXPECT_EQ(reg.image(a)->height, 5);
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(reg.painted(a));
    // A new painter replaces the image like add() does, and paints when asked again.
    EXPECT_EQ(reg.addPainted("a", [] { return SpriteImage(7, 7); }), a);
    EXPECT_EQ(reg.version(a), 2u);
    EXPECT_FALSE(reg.painted(a));
    EXPECT_EQ(reg.image(a)->width, 7);
    // An image handed over ready made counts as painted at once, since there is no painter left to
    // run.
    reg.add("a", SpriteImage(2, 2));
    EXPECT_TRUE(reg.painted(a));
    EXPECT_EQ(reg.image(a)->width, 2);
    EXPECT_FALSE(reg.painted(kNoSprite));
}

// ---------------------------------------------------------------------------------------------
// Procedural sprites

struct ImageStats {
    // Visible means alpha above 60 and transparent below 10. Soft edge pixels with alpha 10 to 60
    // fall in neither, so the two counts need not add up to the size of the image.
    int visible = 0, transparent = 0;
    Color mean{0, 0, 0, 0};  // over visible pixels
};

ImageStats stats(const SpriteImage& img) {
    ImageStats s;
    // The colour sums are weighted by alpha, so a faint edge pixel counts little and a clear one
    // nothing. A pixel with red 200 at alpha 255 beside one with red 100 at alpha 0 gives a mean
    // red of 200 / 255, about 0.78.
    double r = 0, g = 0, b = 0, w = 0;
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
        const int a = img.pixels[i + 3];
        if (a > 60) ++s.visible;
        if (a < 10) ++s.transparent;
        r += img.pixels[i] * a;
        g += img.pixels[i + 1] * a;
        b += img.pixels[i + 2] * a;
        w += a;
    }
    // An image with no alpha at all keeps the zero mean instead of dividing by zero.
    if (w > 0) s.mean = Color(float(r / w / 255), float(g / w / 255), float(b / w / 255));
    return s;
}

// The painter looks at a shape once for each tile of pixels first and skips (or covers) a tile
// whose centre lies far out of (or into) the shape. What it paints must be what looking at
// every pixel paints: for smooth shapes, and for the steep and jumping ones the drawings use
// (waves, gear teeth), at small and large image sizes.
TEST(Painter, TilesPaintWhatLookingAtEveryPixelPaints) {
    using app::art::Painter;
    namespace sdf = app::art::sdf;
    // The shapes are given in a drawing space 128 units wide, whatever the size of the image in
    // pixels.
    const std::vector<Vec2> star = {{64, 8},  {78, 50},  {122, 50}, {86, 76}, {100, 120},
                                    {64, 94}, {28, 120}, {42, 76},  {6, 50},  {50, 50}};
    // Each function returns a signed distance to the outline: negative inside, zero on the edge,
    // positive outside.
    const std::vector<std::pair<const char*, std::function<float(Vec2)>>> shapes = {
        {"circle",
         [](Vec2 q) {
             return sdf::circle(q, {60, 70}, 33.0f);
         }},
        {"star", [&](Vec2 q) { return sdf::polygon(q, star); }},
        {"wave", [](Vec2 q) { return std::abs(q.y - 64 + std::sin(q.x * 0.25f) * 2.0f) - 1.5f; }},
        {"teeth",
         [](Vec2 q) {
             const Vec2 d = q - Vec2{64, 62};
             // The cosine of eight times the angle peaks eight times a turn, which makes eight
             // teeth. The outer radius jumps between 34 and 42 without a slope, so the value at a
             // tile's centre says less about its other pixels than it does for a true distance.
             const float tooth = std::cos(std::atan2(d.y, d.x) * 8.0f) > 0.2f ? 8.0f : 0.0f;
             return sdf::subtract(d.length() - (34.0f + tooth), d.length() - 13.0f);
         }},
        {"everything",
         [](Vec2 q) {
             // The corners of the canvas lie about 90.5 units from its centre, so with radius 200
             // each pixel is deep inside the shape and fully covered.
             return sdf::circle(q, {64, 64}, 200.0f);
         }},
        {"nothing",
         [](Vec2 q) {
             // The circle ends at x = 390, far beyond the canvas edge at 128, so nothing may be
             // painted.
             return sdf::circle(q, {400, 64}, 10.0f);
         }},
    };
    // An alpha below one tells coverage and colour alpha apart: a fully covered pixel must read
    // 0.8 * 255 = 204, not 255.
    const Color c{0.2f, 0.6f, 0.9f, 0.8f};
    const auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // One pixel is about 2.67 drawing units at size 48, 1 at 128 and 0.31 at 409. As 409 is prime,
    // tiles of several pixels cannot divide it evenly, so cut-off tiles at the border are tested
    // as well.
    for (int size : {48, 128, 409})
        for (const auto& [name, shape] : shapes)
            for (int kind = 0; kind < 3; ++kind) {  // a fill, a feathered fill, a shadow
                SCOPED_TRACE(std::string(name) + " at " + std::to_string(size) + ", kind " +
                             std::to_string(kind));
                Painter p(size, size);
                // The unit is the width of one pixel in drawing units. It turns pixel positions
                // into shape coordinates and also sets the narrowest soft edge.
                const float unit = 128.0f / float(size), feather = kind == 1 ? 6.0f : 0.0f;
                const Vec2 offset{0, 4};
                if (kind == 2)
                    p.shadow(shape, offset, 4.0f, c);
                else
                    p.fill(shape, c, feather);
                const SpriteImage img = p.image();
                // Mismatches are counted and checked once per image; an expectation for each pixel
                // could print up to 409 * 409 failures.
                int wrong = 0;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) {
                        // The shape is sampled at the middle of the pixel, hence the half added
                        // before scaling.
                        const Vec2 q{(float(x) + 0.5f) * unit, (float(y) + 0.5f) * unit};
                        float cover = 0;
                        if (kind == 2) {
                            // A blur of 4 makes a ramp 8 units wide, centred on the edge of the
                            // moved shape. Two units outside, t is 0.5 - 2 / 8 = 0.25, and the
                            // smooth curve below turns that into a cover of about 0.156.
                            const float t = std::clamp(0.5f - shape(q - offset) / 8.0f, 0.0f, 1.0f);
                            cover = t * t * (3.0f - 2.0f * t);
                        } else {
                            // The soft edge is as wide as the feather but never narrower than a
                            // pixel. At size 128 with feather 6, a pixel 3 units inside is fully
                            // covered, one on the edge half covered and one 3 units outside not at
                            // all.
                            const float aa = std::max(unit, feather), d = shape(q);
                            cover = d > aa ? 0.0f : std::clamp(0.5f - d / aa, 0.0f, 1.0f);
                        }
                        // One paint on a clear image: the colour at the covered share of its
                        // alpha.
                        wrong += img.at(x, y)[3] != byte(c.a * cover);
                    }
                EXPECT_EQ(wrong, 0);
            }
}

TEST(Sprites, EveryNamedSpriteIsDrawnWithShapeAndRegisters) {
    SpriteRegistry reg;
    // Sprites are registered with size 64, but the checks below go by each image's own width and
    // height, because not all of them need have that size.
    app::art::registerSprites(reg, 64);
    ASSERT_GE(app::art::spriteNames().size(), 15u);
    for (std::string_view name : app::art::spriteNames()) {
        SCOPED_TRACE(std::string(name));
        const SpriteId id = reg.find(name);
        ASSERT_NE(id, kNoSprite);
        // Asking for the image is what paints a sprite that was registered with a painter, so this
        // loop also exercises the drawing code behind each name.
        const SpriteImage& img = *reg.image(id);
        ASSERT_FALSE(img.empty());
        ASSERT_EQ(img.pixels.size(), size_t(img.width) * size_t(img.height) * 4);
        const ImageStats s = stats(img);
        // At least a twentieth of the image must be visible; for 64 by 64 that is more than 204
        // pixels.
        EXPECT_GT(s.visible, img.width * img.height / 20);
        if (name != "white") {
            EXPECT_GT(s.transparent, 0) << "a shape, not a filled square";
        }
        // Opposite borders together must be smaller than the image, or a nine-slice drawing would
        // have no middle left to stretch.
        EXPECT_LT(img.border[0] + img.border[2], float(img.width));
        EXPECT_LT(img.border[1] + img.border[3], float(img.height));
    }
    for (const char* required : {"icon_wood", "icon_coin", "button", "panel", "joystick_base",
                                 "joystick_knob", "close_button", "icon_money"})
        EXPECT_TRUE(reg.contains(required)) << required;
    // An unknown name and a size of zero both give an empty image, which a caller can test for.
    EXPECT_TRUE(app::art::makeSprite("no_such_sprite").empty());
    EXPECT_TRUE(app::art::makeSprite("icon_coin", 0).empty());
}

TEST(Sprites, EveryThingOfTheGameHasAPictureOfItsOwn) {
    SpriteRegistry reg;
    app::art::registerSprites(reg, 64);
    // Holds only the pictures already visited, so each pair is compared once and no picture is
    // compared with itself.
    std::vector<std::pair<std::string_view, ImageStats>> seen;
    for (std::string_view name : app::art::gameIconNames()) {
        SCOPED_TRACE(std::string(name));
        const SpriteId id = reg.find(name);
        ASSERT_NE(id, kNoSprite);
        const SpriteImage& img = *reg.image(id);
        const ImageStats s = stats(img);
        if (name.starts_with("world_")) {
            EXPECT_EQ(img.width, 128) << "previews are drawn larger than icons";
            EXPECT_EQ(s.transparent, 0) << "a preview is a whole picture";
        } else {
            EXPECT_GT(s.visible, img.width * img.height / 20);
            EXPECT_GT(s.transparent, 0);
        }
        // No two pictures are the same drawing.
        for (const auto& [other, o] : seen) {
            // Two pictures count as the same only if their mean colours differ by less than 0.02
            // in total and their visible pixel counts are equal. Recolouring a shape or redrawing
            // it with another outline is therefore enough to pass.
            const bool same = std::abs(o.mean.r - s.mean.r) + std::abs(o.mean.g - s.mean.g) +
                                      std::abs(o.mean.b - s.mean.b) <
                                  0.02f &&
                              o.visible == s.visible;
            EXPECT_FALSE(same) << "looks like " << other;
        }
        seen.emplace_back(name, s);
    }
    EXPECT_TRUE(app::art::makeGameIcon("no_such_picture", 64).empty());
}

TEST(Sprites, EachBuildingAndResearchRowShowsAPictureDrawnForIt) {
    const std::vector<std::string_view> drawn(app::art::gameIconNames().begin(),
                                              app::art::gameIconNames().end());
    struct Catalogue {
        const char *file, *list, *field;
    };
    for (auto [file, list, field] :
         {Catalogue{"build.json", "buildItems", "itemSprite"},
          Catalogue{"research.json", "UpgradeItemsCommon", "ItemIcon"}}) {
        std::ifstream in(std::filesystem::path(DRIFTWOOD_SOURCE_DIR) / "content/assets/idle" /
                         file);
        // A file that is missing or is not valid JSON makes parse throw, and the test framework
        // reports that as a failure.
        const nlohmann::json rows = nlohmann::json::parse(in)["catalogue"][list];
        ASSERT_TRUE(rows.is_array()) << file;
        // Starts afresh for each catalogue, so a sprite may serve one row in each file but not two
        // rows in the same file.
        std::vector<std::string> used;
        for (const auto& row : rows) {
            const std::string sprite = row.value(field, "");
            SCOPED_TRACE(std::string(file) + ": " + sprite);
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), sprite), drawn.end());
            EXPECT_EQ(std::find(used.begin(), used.end(), sprite), used.end()) << "used twice";
            used.push_back(sprite);
        }
    }
}

TEST(Sprites, ResourceIconsHaveTheirOwnLook) {
    auto mean = [](const char* name) { return stats(app::art::makeSprite(name, 64)).mean; };
    const Color log = mean("icon_wood"), peeled = mean("icon_peeled_log"),
                plank = mean("icon_plank"), coin = mean("icon_coin"), leaf = mean("icon_leaf"),
                fish = mean("icon_fish"), gem = mean("icon_gem");
    // The weights add up to 1, so brightness stays between 0 and 1 like the channels themselves.
    auto luma = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    EXPECT_LT(luma(log), luma(peeled)) << "bark log is darker than the peeled log";
    // The slack lets the two pale woods come out nearly level: peeled may be brighter than plank
    // by less than 0.05.
    EXPECT_LT(luma(peeled), luma(plank) + 0.05f) << "planks are the palest wood";
    EXPECT_GT(log.r, log.b + 0.15f);                   // brown
    // The factor on blue is what rejects pale colours: pure yellow gives 2 against 0.6, but white
    // gives 2 against 3.1 and fails.
    EXPECT_GT(coin.r + coin.g, 2.5f * coin.b + 0.6f);  // yellow
    EXPECT_GT(leaf.g, leaf.r + 0.1f);                  // green
    EXPECT_GT(fish.b, fish.r + 0.2f);                  // blue
    // Built like the yellow test, with green as the channel to keep low: white gives 2 against 2.3
    // and fails.
    EXPECT_GT(gem.r + gem.b, 2.0f * gem.g + 0.3f);     // purple
    // Icons are drawn to scale: a bigger image has the same proportions of cover.
    const ImageStats small = stats(app::art::makeSprite("icon_coin", 32));
    const ImageStats big = stats(app::art::makeSprite("icon_coin", 128));
    // The counts are divided by 1024 and 16384 pixels, so shares of the image are compared rather
    // than sizes.
    EXPECT_NEAR(float(small.visible) / (32 * 32), float(big.visible) / (128 * 128), 0.05f);
}

// ---------------------------------------------------------------------------------------------
// Primitive meshes

TEST(PrimitiveMeshes, UnitSizedAndFrontFacingFromOutside) {
    // The flat shapes have a zero extent on one axis and are not marked as closed, because the
    // outward test further down needs a body around the origin.
    struct Case {
        Primitive p;
        Vec3 extent;  // half size expected along each axis
        bool convexClosed;
    };
    const Case cases[] = {
        {Primitive::Box, {0.5f, 0.5f, 0.5f}, true},
        {Primitive::Sphere, {0.5f, 0.5f, 0.5f}, true},
        {Primitive::Cylinder, {0.5f, 0.5f, 0.5f}, true},
        {Primitive::Capsule, {0.5f, 0.5f, 0.5f}, true},
        {Primitive::Cone, {0.5f, 0.5f, 0.5f}, true},
        {Primitive::Plane, {0.5f, 0.0f, 0.5f}, false},
        {Primitive::Quad, {0.5f, 0.5f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.p));
        const app::gl::MeshData m = app::gl::buildPrimitiveMesh(c.p);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inside out, so the first vertex replaces all six values.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const auto& v : m.vertices) {
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], v.position[a]);
                hi[a] = std::max(hi[a], v.position[a]);
            }
            EXPECT_NEAR(v.normal.length(), 1.0f, 1e-3f);
        }
        for (int a = 0; a < 3; ++a) {
            // The tolerance leaves room for round shapes built of flat facets, whose vertices need
            // not lie exactly on each axis.
            EXPECT_NEAR(hi[a], c.extent[a], 0.03f) << "axis " << a;
            EXPECT_NEAR(lo[a], -c.extent[a], 0.03f) << "axis " << a;
        }
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& d = m.vertices[m.indices[i + 2]];
            // For corners (0, 0, 0), (1, 0, 0) and (0, 1, 0), seen from the -Z side, the cross
            // product is (0, 0, 1) while the normal is (0, 0, -1). Their dot product is -1, as the
            // check below wants.
            const Vec3 face = cross(b.position - a.position, d.position - a.position);
            // The sum of the corner normals is left unnormalised, since only the sign of the
            // products is used.
            const Vec3 n = a.normal + b.normal + d.normal;
            // Counter-clockwise on screen in this left-handed space: the algebraic cross
            // product points away from the side the triangle is seen from.
            EXPECT_LT(dot(face, n), 0.0f) << "triangle " << i / 3;
            // In a convex body around the origin, the way from the centre to a triangle points
            // outwards. A plane through the origin has its centroids in the plane itself, which
            // makes the product 0, so the flat shapes are left out.
            if (c.convexClosed) {
                const Vec3 centroid = (a.position + b.position + d.position) / 3.0f;
                EXPECT_GT(dot(n, centroid), 0.0f) << "normal points out, triangle " << i / 3;
            }
        }
    }
    // A plane faces up; a quad is visible from both sides.
    EXPECT_GT(app::gl::buildPrimitiveMesh(Primitive::Plane).vertices[0].normal.y, 0.99f);
    const auto quad = app::gl::buildPrimitiveMesh(Primitive::Quad);
    bool front = false, back = false;
    // The conditional picks which flag to set: a normal towards -Z marks the front, any other the
    // back.
    for (const auto& v : quad.vertices) (v.normal.z < 0 ? front : back) = true;
    EXPECT_TRUE(front && back);
}

// ---------------------------------------------------------------------------------------------
// Font and PNG

TEST(Font, MeasuresChineseAndLatinWithTheRealFont) {
    app::gl::Font font;
    if (!font.load(app::gl::kDefaultFontPath)) GTEST_SKIP() << "font not installed";
    EXPECT_TRUE(font.hasGlyph(0x7B2C));  // 第
    EXPECT_TRUE(font.hasGlyph('A'));
    app::gl::FontTextMeasurer m(font);
    // Three ideographs at size 20 come to about 60, with ten percent allowed for the font's own
    // spacing.
    const float cjk = m.measureWidth("第一关", 20);
    EXPECT_NEAR(cjk, 60.0f, 6.0f);  // ideographs are about one em
    const float latin = m.measureWidth("iiii", 20);
    // Four letters against four: only a measure that uses the advance of each glyph can tell them
    // apart.
    EXPECT_LT(latin, m.measureWidth("WWWW", 20));
    EXPECT_FLOAT_EQ(m.measureWidth("ab\nabcd", 20), m.measureWidth("abcd", 20));
    EXPECT_GT(m.lineHeight(20), 20.0f);
    // This is the glyph image the text is drawn from. It stores a distance per pixel rather than
    // ink, so the loop below compares with the edge value instead of with zero.
    const app::gl::SdfGlyph g = font.makeSdf(0x7B2C);
    ASSERT_GT(g.width, int(app::gl::Font::kSdfSize * 0.6f));
    int inside = 0;
    for (uint8_t v : g.pixels) inside += v >= app::gl::Font::kSdfOnEdge;
    EXPECT_GT(inside, g.width * g.height / 10);
    // A space has no outline, so its glyph comes back with no width; callers have to cope with an
    // empty image.
    EXPECT_EQ(font.makeSdf(' ').width, 0);
}

TEST(Screenshot, WritesPngThatReadsBackInTheRightRowOrder) {
    // Four different pixels, so that swapped rows, columns or channels show up. The last one is
    // half transparent, which proves that alpha is written too.
    const std::vector<uint8_t> px = {255, 0, 0,   255, 0,   255, 0,   255,   // top row
                                     0,   0, 255, 255, 255, 255, 255, 128};  // bottom row
    const std::string dir = std::string(DRIFTWOOD_BINARY_DIR) + "/";
    for (bool topFirst : {true, false}) {
        const std::string path = dir + (topFirst ? "png_top.png" : "png_bottom.png");
        ASSERT_TRUE(app::gl::writePng(path, 2, 2, px, topFirst));
        int w = 0, h = 0, n = 0;
        // The loader returns the top row first, and the 4 makes it deliver RGBA whatever the file
        // holds.
        uint8_t* back = stbi_load(path.c_str(), &w, &h, &n, 4);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(w, 2);
        ASSERT_EQ(h, 2);
        // A row is 2 * 4 = 8 bytes. With topFirst false the buffer is taken bottom row first, so
        // the picture's top row has to come from offset 8.
        const size_t top = topFirst ? 0 : 8, bottom = topFirst ? 8 : 0;
        EXPECT_TRUE(std::equal(back, back + 8, px.begin() + long(top)));
        EXPECT_TRUE(std::equal(back + 8, back + 16, px.begin() + long(bottom)));
        stbi_image_free(back);
        std::filesystem::remove(path);
    }
    // A picture of 3 by 2 needs 24 bytes and the buffer holds 16, so the writer must refuse it.
    EXPECT_FALSE(app::gl::writePng(dir + "bad.png", 3, 2, px));  // size mismatch
    EXPECT_FALSE(app::gl::writePng("/nonexistent-dir/x.png", 2, 2, px));
}

// ---------------------------------------------------------------------------------------------
// Real rendering

constexpr int kWidth = 720, kHeight = 1280;

/// The island scene: sand and grass, trees, log stacks, a worker, a ghost, water, particles,
/// a guide line and a small interface.
void buildScene(RenderFrame& f, const SpriteRegistry& sprites) {
    // Emptying the frame first lets a test build the same scene again in one RenderFrame and
    // compare the draws.
    f.clear();
    const Vec3 camPos{0, 30, -25};
    const Quat camRot = Quat::lookRotation(Vec3{0, 0, 1.5f} - camPos);
    f.camera = CameraData::fromTransform(
        camPos, camRot, Mat4::perspective(38.0f, float(kWidth) / kHeight, 0.5f, 400.0f));
    f.shadow.focus = {0, 0, 0};
    f.shadow.radius = 16.0f;
    f.sky.fogDensity = 0.012f;
    f.sky.fogStart = 25.0f;
    f.water.enabled = true;
    f.water.height = -0.1f;
    f.water.shoreRadius = 9.2f;
    f.water.shallowWidth = 5.0f;
    f.water.time = 1.3f;

    // Returns the draw just added, so the caller can set its other fields. The pointer is used
    // before the next put, since adding a mesh may move the earlier ones.
    auto put = [&](Primitive p, Vec3 pos, Vec3 size, Color c, Quat r = Quat::identity()) {
        return &f.mesh(p, Mat4::trs(pos, r, size), c);
    };
    const Color sand = Color::hex(0xf0d9a4), grass = Color::hex(0x7cc653),
                darkGrass = Color::hex(0x5aae3e), trunk = Color::hex(0x8a5a33),
                bark = Color::hex(0x9a6236), peeled = Color::hex(0xe8c890),
                rock = Color::hex(0xa7b0b8), plank = Color::hex(0xe3c78e);
    // The meshes are one unit across, so the scale is the full size. The sand is 0.7 high around y
    // = -0.25 and reaches from -0.6 to 0.1, which puts its top above the water at -0.1.
    put(Primitive::Cylinder, {0, -0.25f, 0}, {19, 0.7f, 19}, sand);
    put(Primitive::Cylinder, {0, 0.1f, 0.3f}, {15, 0.3f, 15}, grass);
    // Trees at the back and sides.
    const Vec3 trees[] = {{-5.5f, 0, 4.5f}, {-3.5f, 0, 6.0f}, {4.8f, 0, 5.2f},
                          {6.2f, 0, 1.0f},  {-6.4f, 0, 0.5f}, {2.0f, 0, 6.5f}};
    for (int i = 0; i < 6; ++i) {
        const Vec3 t = trees[i];
        // The size cycles through 0.85, 0.95 and 1.05. It scales the heights of the parts as well
        // as their sizes, so a crown stays on its trunk.
        const float s = 0.85f + 0.1f * float(i % 3);
        put(Primitive::Cylinder, t + Vec3{0, 0.7f * s, 0}, Vec3{0.45f, 1.4f, 0.45f} * s, trunk);
        if (i % 2 == 0) {
            put(Primitive::Cone, t + Vec3{0, 2.3f * s, 0}, Vec3{2.2f, 2.4f, 2.2f} * s, darkGrass);
            put(Primitive::Cone, t + Vec3{0, 3.3f * s, 0}, Vec3{1.6f, 1.8f, 1.6f} * s, grass);
        } else {
            put(Primitive::Sphere, t + Vec3{0, 2.4f * s, 0}, Vec3{2.4f, 2.2f, 2.4f} * s,
                Color::hex(0x6cc04a));
        }
    }
    // A log pile, a pile of peeled logs and a plank stack.
    const Quat lying = Quat::euler(0, 0, 90);
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3 - row; ++k)
            put(Primitive::Cylinder,
                {-3.0f + 0.55f * float(k) + 0.27f * float(row), 0.42f + 0.48f * float(row), 0.5f},
                {0.5f, 1.8f, 0.5f}, bark, lying);
    for (int k = 0; k < 3; ++k)
        put(Primitive::Cylinder, {1.2f + 0.55f * float(k), 0.42f, -1.0f}, {0.5f, 1.6f, 0.5f},
            peeled, lying);
    for (int k = 0; k < 4; ++k)
        put(Primitive::Box, {3.5f, 0.25f + 0.18f * float(k), 2.2f}, {1.6f, 0.16f, 0.5f}, plank,
            Quat::euler(0, 10, 0));
    // A sawmill station.
    put(Primitive::Box, {-1.0f, 0.75f, 3.5f}, {2.6f, 1.2f, 1.8f}, Color::hex(0xd9734a));
    put(Primitive::Box, {-1.0f, 1.55f, 3.5f}, {3.0f, 0.35f, 2.2f}, Color::hex(0xf2e6d0));
    // Rocks.
    put(Primitive::Sphere, {7.4f, 0.0f, -2.5f}, {1.3f, 0.9f, 1.1f}, rock);
    put(Primitive::Sphere, {-7.8f, 0.0f, -3.0f}, {1.0f, 0.7f, 0.9f}, rock);
    // The worker and a ghost of the next build.
    put(Primitive::Capsule, {0.5f, 0.9f, -3.0f}, {0.8f, 1.6f, 0.8f}, Color::hex(0xff8a3d));
    put(Primitive::Sphere, {0.5f, 2.0f, -3.0f}, {0.7f, 0.7f, 0.7f}, Color::hex(0xffd9b0));
    MeshDraw* ghost = put(Primitive::Box, {4.0f, 0.8f, -3.5f}, {2.0f, 1.5f, 2.0f},
                          Color(0.55f, 0.85f, 1.0f, 0.4f));
    // The ghost is drawn in the scene but not in the shadow pass, so the triangle count in the
    // render test takes it once instead of twice.
    ghost->castsShadow = false;
    ghost->material.emissive = Color(0.1f, 0.2f, 0.25f);
    // A dock out over the water.
    for (int k = 0; k < 5; ++k)
        put(Primitive::Box, {0.5f, 0.15f, -9.0f - 1.0f * float(k)}, {2.2f, 0.15f, 0.85f}, plank);
    put(Primitive::Plane, {-4.0f, 0.17f, -2.5f}, {2.0f, 1, 2.0f}, Color::hex(0xc9a46a));

    LineDraw& guide = f.lines.emplace_back();
    guide.a = {0.5f, 0.35f, -3.0f};
    guide.b = {4.0f, 0.35f, -3.5f};
    guide.width = 0.25f;
    guide.color = Color(1, 1, 1, 0.9f);
    guide.dashLength = 0.8f;
    for (int k = 0; k < 12; ++k) {
        Particle& p = f.particles.emplace_back();
        // The remainder gives the column and the whole division the row: twelve particles in three
        // rows of four.
        p.position = {-1.0f + 0.3f * float(k % 4), 2.2f + 0.25f * float(k / 4), 2.3f};
        p.size = 0.35f;
        p.color = Color(0.95f, 0.8f, 0.55f, 0.9f);
        p.shape = k % 2 ? ParticleShape::Square : ParticleShape::Disc;
        p.rotation = 20.0f * float(k);
    }

    // Interface.
    UiDrawList& ui = f.ui;
    ui.canvasSize = {float(kWidth), float(kHeight)};
    // The returned reference is filled in before the next command is added, because the list may
    // move its commands when it grows. The other references into it below are used the same way.
    UiCommand& bar = ui.rect({20, 40, 260, 72}, Color(1, 1, 1, 0.95f), 36);
    bar.shadowBlur = 8;
    ui.sprite({28, 44, 64, 64}, sprites.find("icon_coin")).shadowBlur = 3;
    ui.text({100, 40, 170, 72}, "1,250", 38, Color::hex(0x3a3f44), HAlign::Left, VAlign::Middle)
        .bold = true;
    UiCommand& level = ui.rect({250, 140, 220, 76}, Color::hex(0xffffff), 24);
    level.shadowBlur = 10;
    level.outlineWidth = 4;
    level.outlineColor = Color::hex(0x2fa9b8);
    ui.text({250, 140, 220, 76}, "第1关", 44, Color::hex(0x2b3a42), HAlign::Center, VAlign::Middle);
    // Progress bar, half full.
    ui.rect({160, 236, 400, 28}, Color(0, 0, 0, 0.25f), 14);
    UiCommand& fill = ui.rect({164, 240, 392, 20}, Color::hex(0x7ed957), 10);
    fill.fill.method = FillMethod::Horizontal;
    // The filled part is 0.6 * 392, about 235 wide, so it ends near x = 399. The pixel checks in
    // the render test depend on these numbers.
    fill.fill.amount = 0.6f;
    // A stack of resource icons with a radial timer.
    const char* icons[] = {"icon_wood", "icon_peeled_log", "icon_plank", "icon_stone",
                           "icon_leaf", "icon_fish",       "icon_gem"};
    // Icons 88 wide stand 96 apart; the seventh ends at 20 + 576 + 88 = 684, inside the 720 wide
    // canvas.
    for (int k = 0; k < 7; ++k)
        ui.sprite({20.0f + 96.0f * float(k), 300, 88, 88}, sprites.find(icons[k]));
    ui.text({20, 392, 680, 30}, "木材 Wood ×12   石头 Stone ×3   鱼 Fish ×5", 20, Color(1, 1, 1),
            HAlign::Center, VAlign::Top)
        .outlineWidth = 2;
    UiCommand& ring = ui.sprite({600, 140, 90, 90}, sprites.find("ring"), Color::hex(0xffb52e));
    ring.fill.method = FillMethod::Radial360;
    // Seven tenths of a turn, 252 degrees, counted from the top.
    ring.fill.amount = 0.7f;
    ring.fill.origin = uint8_t(RadialOrigin::Top);
    UiCommand& panel = ui.sprite({40, 880, 300, 150}, sprites.find("panel"));
    panel.sliced = true;
    ui.text({40, 880, 300, 150}, "升级 Upgrade", 34, Color::hex(0x3a3f44), HAlign::Center,
            VAlign::Middle);
    UiCommand& button =
        ui.sprite({400, 900, 280, 110}, sprites.find("button"), Color::hex(0xffa630));
    button.sliced = true;
    UiCommand& label =
        ui.text({400, 900, 280, 104}, "建造", 44, Color(1, 1, 1), HAlign::Center, VAlign::Middle);
    label.outlineWidth = 3;
    label.outlineColor = Color::hex(0xb86a10);
    ui.sprite({640, 30, 64, 64}, sprites.find("close_button"));
    ui.sprite({210, 1050, 220, 220}, sprites.find("joystick_base"));
    ui.sprite({270, 1110, 100, 100}, sprites.find("joystick_knob"));
    // Clipped and rotated elements.
    ui.pushClip({500, 1120, 100, 60});
    // The rectangle covers x 480 to 680 and y 1100 to 1300, but the clip leaves only x 500 to 600
    // and y 1120 to 1180 of it. The render test reads one pixel on each side of the clip's lower
    // edge.
    ui.rect({480, 1100, 200, 200}, Color::hex(0xe8483c), 20);
    ui.popClip();
    // The pivot is the centre of the 60 by 60 sprite drawn next, so the icon turns in place.
    ui.setTransform(Affine2::aboutPivot({650, 1200}, 30.0f));
    ui.sprite({620, 1170, 60, 60}, sprites.find("icon_money"));
    ui.setTransform(Affine2::identity());
}

// The darkest and brightest values start at the opposite ends, so the first pixel sets both. The
// colour classes are tested one by one and may overlap, so they are not shares of a whole.
struct PixelCounts {
    int water = 0, green = 0, white = 0, total = 0;
    uint8_t minLuma = 255, maxLuma = 0;
};

// Counts the pixels from (x0, y0) up to but not including (x1, y1). The buffer must be a whole
// frame, kWidth pixels to a row with the top row first, and the rectangle must lie inside it, as
// nothing is clamped.
PixelCounts countPixels(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) {
    PixelCounts c;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Four bytes to a pixel; the row is widened to size_t before the multiplication, so
            // the index is worked out in that type.
            const uint8_t* p = &px[(size_t(y) * kWidth + size_t(x)) * 4];
            const int r = p[0], g = p[1], b = p[2];
            ++c.total;
            if (b > r + 40 && g > r + 40) ++c.water;
            if (g > r + 25 && g > b + 25) ++c.green;
            if (r > 235 && g > 235 && b > 235) ++c.white;
            // Brightness in whole numbers, with weights 3, 6 and 1 out of 10, so the result stays
            // within a byte.
            const auto l = uint8_t((r * 3 + g * 6 + b) / 10);
            c.minLuma = std::min(c.minLuma, l);
            c.maxLuma = std::max(c.maxLuma, l);
        }
    return c;
}

/// A hidden window with a GL context, or a reason why there is none.
class GlWindow {
  public:
    // Each step that fails stores a reason and returns, leaving the context null, so ok() is
    // false. A test has to check ok() before it makes a renderer, because the renderer draws
    // through the context made current here.
    GlWindow(bool gles) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            reason_ = std::string("no display: ") + SDL_GetError();
            return;
        }
        // SDL keeps these attributes from one window to the next and reads them when a window is
        // created. Resetting them first keeps a desktop GL window from inheriting what a GL ES one
        // asked for, and the other way round.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow("render test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            reason_ = std::string("cannot open a window: ") + SDL_GetError();
            return;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            reason_ = std::string(gles ? "no OpenGL ES 3.0" : "no OpenGL 3.3 core") +
                      " context: " + SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window_, context_);
    }
    // Takes things down in the reverse order of their creation. Either handle can be null when the
    // constructor gave up early.
    ~GlWindow() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    bool ok() const { return context_ != nullptr; }
    const std::string& reason() const { return reason_; }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string reason_;
};

TEST(GlRenderer, DrawsTheIslandSceneWithInterface) {
    // Declared before the renderer and so destroyed after it, which keeps the context alive for as
    // long as the renderer exists.
    GlWindow window(false);
    if (!window.ok()) GTEST_SKIP() << window.reason();

    SpriteRegistry sprites;
    app::art::registerSprites(sprites);
    app::gl::GlRenderer renderer;
    ASSERT_TRUE(renderer.init(kWidth, kHeight)) << renderer.error();
    RenderFrame frame;
    buildScene(frame, sprites);
    renderer.draw(frame, sprites);
    // A second, warm frame must look the same (cached glyphs and sprite textures).
    buildScene(frame, sprites);
    renderer.draw(frame, sprites);
    std::vector<uint8_t> px;
    // The pixels belong to the second draw, so the image checks below look at a frame made with
    // filled caches.
    renderer.readPixels(px);
    ASSERT_EQ(px.size(), size_t(kWidth) * kHeight * 4);

    const std::string out = std::string(DRIFTWOOD_BINARY_DIR) + "/render_test.png";
    // The picture is left in the build folder and copied to /tmp, so it can be looked at after the
    // run.
    ASSERT_TRUE(app::gl::writePng(out, kWidth, kHeight, px));
    std::filesystem::copy_file(out, "/tmp/render_test.png",
                               std::filesystem::copy_options::overwrite_existing);

    const PixelCounts all = countPixels(px, 0, 0, kWidth, kHeight);
    EXPECT_GT(all.maxLuma - all.minLuma, 100) << "image is not uniform";
    EXPECT_GT(all.water, all.total / 10) << "sea around the island";
    EXPECT_GT(all.green, all.total / 50) << "grass and trees";
    // Instancing and atlases: dozens of meshes and interface elements in a few draw calls.
    EXPECT_LT(renderer.drawCalls(), 30);
    // The level badge: white panel with dark text (the Chinese glyphs rendered).
    const PixelCounts badge = countPixels(px, 260, 150, 460, 206);
    EXPECT_GT(badge.white, badge.total / 4);
    EXPECT_LT(badge.minLuma, 90) << "text drawn in the badge";
    // The progress fill (0x7ed957) stops at 60 %: filled at 50 %, not at 80 %.
    auto isFill = [&](int x, int y) {
        const uint8_t* p = &px[(size_t(y) * kWidth + size_t(x)) * 4];
        return std::abs(p[0] - 0x7e) < 8 && std::abs(p[1] - 0xd9) < 8 && std::abs(p[2] - 0x57) < 8;
    };
    // The track starts at x = 164 and is 392 wide, so x = 355 is about 49 percent along and x =
    // 485 about 82, on either side of the end near 399.
    EXPECT_TRUE(isFill(355, 250));
    EXPECT_FALSE(isFill(485, 250));
    // Clipping: the red rect shows only inside its clip rectangle.
    const uint8_t* inside = &px[(size_t(1150) * kWidth + 550) * 4];
    const uint8_t* outside = &px[(size_t(1250) * kWidth + 550) * 4];
    EXPECT_GT(inside[0], inside[1] + 100);
    EXPECT_LT(outside[0], outside[1] + 100);

    // The counters of what was sent. Without the water (a grid of the renderer's own) every
    // triangle is known: the shadow casters and the scene's meshes, the sky's one, two for each
    // line segment and particle, two for each interface quad.
    const RenderStats warm = renderer.lastFrame();
    EXPECT_EQ(renderer.framesDrawn(), 2);
    // The totals are twice the second frame, so the first frame, which had to fill the glyph and
    // sprite caches, was counted with the same draws and triangles.
    EXPECT_EQ(renderer.totals().drawCalls, 2 * warm.drawCalls);
    EXPECT_EQ(renderer.totals().triangles, 2 * warm.triangles);
    buildScene(frame, sprites);
    frame.water.enabled = false;
    renderer.draw(frame, sprites);
    const RenderStats& dry = renderer.lastFrame();
    int64_t meshTriangles = 0;
    for (const MeshDraw& d : frame.meshes) {
        const auto tris = int64_t(app::gl::buildPrimitiveMesh(d.primitive).indices.size() / 3);
        // A mesh that casts a shadow is sent twice, once for the shadow map and once for the
        // scene: twelve triangles count as 24, or as 12 for the ghost.
        meshTriangles += tris * (d.castsShadow ? 2 : 1);
    }
    const int64_t billboards = int64_t(frame.lines.size() + frame.particles.size());
    // Instances count each visible mesh once, even though shadow casters are drawn in two passes.
    EXPECT_EQ(dry.instances, int64_t(frame.meshes.size()));
    EXPECT_EQ(warm.instances, dry.instances);
    // Rects and sprites are one quad or more each (shadows, nine slices), text a quad a glyph.
    EXPECT_GE(dry.uiQuads, int64_t(frame.ui.commands().size()));
    EXPECT_EQ(dry.uiQuads, warm.uiQuads);
    // The scene has one line and twelve particles, so the billboards add 2 * 13 = 26 triangles.
    // Adding something to buildScene keeps this sum right only if it falls under one of these
    // terms.
    EXPECT_EQ(dry.triangles, meshTriangles + 1 + 2 * billboards + 2 * dry.uiQuads);
    EXPECT_GT(warm.triangles, dry.triangles) << "the water is counted";
    // The water takes exactly one draw call, so leaving it out changes the count by one.
    EXPECT_EQ(dry.drawCalls, warm.drawCalls - 1);
    EXPECT_EQ(renderer.framesDrawn(), 3);
    EXPECT_EQ(dry.culled, 0);

    // A mesh far outside the view and the light's box: neither drawn nor cast, only counted.
    const RenderStats seen = dry;
    buildScene(frame, sprites);
    frame.water.enabled = false;
    // The box is the only difference from the dry scene, so equal instances and triangles below
    // mean that it reached neither pass.
    frame.mesh(Primitive::Box, Mat4::trs({5000, 0, 5000}, Quat::identity(), {1, 1, 1}),
               Color::hex(0xff0000));
    renderer.draw(frame, sprites);
    EXPECT_EQ(renderer.lastFrame().culled, 1);
    EXPECT_EQ(renderer.lastFrame().instances, seen.instances);
    EXPECT_EQ(renderer.lastFrame().triangles, seen.triangles);
}

// A sprite reaches the atlas when it is first drawn: one that is never drawn is never painted,
// and one replaced after it was drawn shows its new image from the next frame on.
TEST(GlRenderer, SpritesArePaintedWhenFirstDrawnAndFollowAReplacement) {
    GlWindow window(false);
    if (!window.ok()) GTEST_SKIP() << window.reason();
    // A single opaque colour, so one pixel from the middle of the drawn sprite is enough to tell
    // which image was used.
    const auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        SpriteImage img(16, 16);
        for (size_t i = 0; i < img.pixels.size(); i += 4) {
            img.pixels[i] = r;
            img.pixels[i + 1] = g;
            img.pixels[i + 2] = b;
            img.pixels[i + 3] = 255;
        }
        return img;
    };
    SpriteRegistry sprites;
    int paints = 0;
    const SpriteId shown = sprites.addPainted("shown", [&] {
        ++paints;
        return solid(230, 20, 20);
    });
    const SpriteId hidden = sprites.addPainted("hidden", [&] {
        ++paints;
        return solid(20, 20, 230);
    });
    app::gl::GlRenderer renderer;
    ASSERT_TRUE(renderer.init(kWidth, kHeight)) << renderer.error();
    // Draws a frame with nothing but the sprite and reads one pixel. The sprite covers x 100 to
    // 300 and y 300 to 500, so (200, 400) is its centre.
    const auto drawAndLook = [&] {
        RenderFrame frame;
        // With the canvas as large as the picture, one interface unit is one pixel.
        frame.ui.canvasSize = {float(kWidth), float(kHeight)};
        frame.ui.sprite({100, 300, 200, 200}, shown);
        renderer.draw(frame, sprites);
        std::vector<uint8_t> px;
        renderer.readPixels(px);
        const uint8_t* p = &px[(size_t(400) * kWidth + 200) * 4];
        // The three channels are copied out, because the pixel buffer ends with the lambda.
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto red = drawAndLook();
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 60);
    drawAndLook();
    EXPECT_EQ(paints, 1) << "painted once, drawn twice";
    // Being registered is not enough: this sprite was in the registry for both draws but in
    // neither frame.
    EXPECT_FALSE(sprites.painted(hidden));
    // The name keeps its id, so drawAndLook still asks for the same sprite. The renderer has to
    // notice the change by itself and put the new image in its atlas.
    sprites.add("shown", solid(20, 220, 20));
    const auto green = drawAndLook();
    EXPECT_GT(green[1], 200);
    EXPECT_LT(green[0], 60);
}

/// The islander behind a wall and in the open, drawn with the silhouette flag: a red wall hides
/// one figure, the other stands free with an arm (also flagged) in front of its body.
struct SilhouetteScene {
    RenderFrame f;
    // Built from the frame's own camera, so at() finds the pixel where the renderer drew a given
    // point.
    Mat4 viewProj;
    // The wall stands at z = -1.2 between the camera and the hidden figure: the line of sight
    // crosses it at about x = -2.1, y = 2.2, within its width and its height of 3. The arm is 0.55
    // nearer to the camera than the free figure's body.
    Vec3 hidden{-2.5f, 0.9f, 0.5f}, open{2.5f, 0.9f, 0}, arm{2.5f, 0.9f, -0.55f};

    explicit SilhouetteScene(bool flagged) {
        f.camera = CameraData::fromTransform(
            {0, 9, -10}, Quat::lookRotation(Vec3{0, 0.5f, 0} - Vec3{0, 9, -10}),
            Mat4::perspective(45.0f, float(kWidth) / kHeight, 0.5f, 100.0f));
        viewProj = f.camera.projection * f.camera.view;
        // Without shadows the surfaces keep colours close to their own, which the simple channel
        // comparisons in the test rely on.
        f.shadow.enabled = false;
        f.mesh(Primitive::Box, Mat4::trs({0, -0.5f, 0}, Quat::identity(), {30, 1, 30}),
               Color::hex(0x7cc653));
        f.mesh(Primitive::Box, Mat4::trs({-2.5f, 1.5f, -1.2f}, Quat::identity(), {2.5f, 3, 0.4f}),
               Color::hex(0xd03a30));
        const Color shirt = Color::hex(0xf06a3c), skin = Color::hex(0xf3c8a0);
        for (Vec3 at : {hidden, open})
            f.mesh(Primitive::Capsule, Mat4::trs(at, Quat::identity(), {0.8f, 1.8f, 0.8f}), shirt)
                .silhouette = flagged;
        f.mesh(Primitive::Box, Mat4::trs(arm, Quat::identity(), {0.3f, 0.6f, 0.3f}), skin)
            .silhouette = flagged;
    }

    // Projects a world point to the pixel that shows it. Clip coordinates are divided by w, and y
    // is flipped because row 0 is the top: (0.5, 0.5) becomes x = 540, y = 320. The point must be
    // in front of the camera and on screen, and the returned pointer is good only while px lives.
    const uint8_t* at(const std::vector<uint8_t>& px, Vec3 world) const {
        const Vec4 c = viewProj * Vec4{world.x, world.y, world.z, 1};
        const int x = int((c.x / c.w * 0.5f + 0.5f) * kWidth);
        const int y = int((0.5f - c.y / c.w * 0.5f) * kHeight);
        return &px[(size_t(y) * kWidth + size_t(x)) * 4];
    }
};

TEST(GlRenderer, SilhouetteShowsTheHiddenIslanderThroughTheWallOnly) {
    for (const bool gles : {false, true}) {
        SCOPED_TRACE(gles ? "OpenGL ES 3.0" : "OpenGL 3.3");
        GlWindow window(gles);
        if (!window.ok()) GTEST_SKIP() << window.reason();
        SpriteRegistry sprites;
        app::gl::RendererOptions options;
        // Has to agree with the kind of context the window was made with, since the two take
        // different shader versions.
        options.gles = gles;
        app::gl::GlRenderer renderer(options);
        ASSERT_TRUE(renderer.init(kWidth, kHeight)) << renderer.error();
        auto draw = [&](const SilhouetteScene& scene) {
            renderer.draw(scene.f, sprites);
            std::vector<uint8_t> px;
            renderer.readPixels(px);
            return px;
        };
        // The tint is told from the figure's own colours by its blue: the shirt and the skin both
        // have more red than blue.
        auto bluish = [](const uint8_t* p) { return p[2] > p[0] + 40 && p[2] > p[1]; };
        auto reddish = [](const uint8_t* p) { return p[0] > p[2] + 60; };

        const SilhouetteScene flagged(true);
        const std::vector<uint8_t> px = draw(flagged);
        // Through the wall: the figure's tint; in the open: its own colours, the body behind its
        // own arm included (flagged meshes never tint one another).
        EXPECT_TRUE(bluish(flagged.at(px, flagged.hidden)));
        EXPECT_TRUE(reddish(flagged.at(px, flagged.open)));
        EXPECT_TRUE(reddish(flagged.at(px, flagged.arm)));
        // This spot is on the body, low and to the right of the arm. A tint here would mean that
        // the flagged arm had marked the body as hidden.
        EXPECT_FALSE(bluish(flagged.at(px, flagged.open + Vec3{0.2f, -0.5f, -0.3f})));
        // The wall beside the hidden figure and the ground under the free one keep their colour.
        EXPECT_TRUE(reddish(flagged.at(px, {-1.5f, 0.6f, -1.45f})));
        // The top of the ground box is at y = 0, and the point lies a little in front of the free
        // figure.
        const uint8_t* ground = flagged.at(px, {2.5f, 0, -1.5f});
        EXPECT_GT(ground[1], ground[2] + 25);

        // Without the flag the wall hides the figure as any wall would.
        const SilhouetteScene plain(false);
        // The same camera and the same wall, so the pixel at the hidden figure differs from the
        // first picture only through the flag.
        const std::vector<uint8_t> hiddenPx = draw(plain);
        EXPECT_TRUE(reddish(plain.at(hiddenPx, plain.hidden)));
    }
}

// Runs the whole island scene through the GL ES variants of the shaders. The limits are the same
// as on desktop GL, but only for sea and greenery, so small differences between the two do not
// matter.
TEST(GlRenderer, ShadersAlsoRunOnOpenGlEs3) {
    GlWindow window(true);
    if (!window.ok()) GTEST_SKIP() << window.reason();
    SpriteRegistry sprites;
    app::art::registerSprites(sprites, 64);
    app::gl::RendererOptions options;
    options.gles = true;
    // Asks for a shadow map size of its own, so the option is used here along with the smaller 64
    // pixel sprites.
    options.shadowMapSize = 1024;
    app::gl::GlRenderer renderer(options);
    ASSERT_TRUE(renderer.init(kWidth, kHeight)) << renderer.error();
    RenderFrame frame;
    buildScene(frame, sprites);
    renderer.draw(frame, sprites);
    std::vector<uint8_t> px;
    renderer.readPixels(px);
    const PixelCounts all = countPixels(px, 0, 0, kWidth, kHeight);
    EXPECT_GT(all.water, all.total / 10);
    EXPECT_GT(all.green, all.total / 50);
}

}  // namespace
