/*
 * Paints the settings switches, menu marks, logo and spinner frames in code instead of loading
 * pictures. A request enters through makeShellSprite, which makes a square canvas, picks a draw
 * function by name and returns the finished image. The draw functions share no state beyond the
 * Painter passed to them and the colour constants. Their coordinates are units of the Painter's
 * default 128-unit canvas with y growing downwards, so the requested size changes the resolution
 * and not the layout. Paint goes on in call order, so shadows and faces come first and symbols
 * last.
 */
#include "app/art/shell_sprites.h"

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

const Color kInk = hex(0xffffff);
const Color kOnFace = hex(0x36b37e);
// Each face colour is the top of a gradient and its dark partner the bottom. The dark values also
// appear as literals in drawSlash, drawCredits and drawMoreGames, so a recolour has to change
// those too.
const Color kOnFaceDark = hex(0x23915f);
const Color kOffFace = hex(0xb4bcc4);
const Color kOffFaceDark = hex(0x8e98a2);

/// A round switch face, green when on and grey when off.
void drawFace(Painter& p, bool on) {
    // The disc spans y 8 to 116. Its shadow, moved down 4 and fading out 4 beyond the edge, ends
    // at 62 + 4 + 54 + 4 = 124, so it still fits the 128-unit canvas.
    auto disc = [](Vec2 q) { return sdf::circle(q, {64, 62}, 54.0f); };
    p.shadow(disc, {0, 4}, 4.0f, hex(0x000000, 0.25f));
    p.fillGradient(disc, on ? kOnFace : kOffFace, on ? kOnFaceDark : kOffFaceDark, 10, 116);
}

/// The diagonal stroke across an "off" symbol.
void drawSlash(Painter& p) {
    // The wider grey stroke goes first; the red one over it leaves a 3-unit grey rim that
    // separates the slash from the white symbol.
    p.fill([](Vec2 q) { return sdf::segment(q, {34, 30}, {94, 94}, 8.0f); }, hex(0x8e98a2));
    p.fill([](Vec2 q) { return sdf::segment(q, {34, 30}, {94, 94}, 5.0f); }, hex(0xe8483c));
}

void drawNote(Painter& p) {
    auto note = [](Vec2 q) {
        // Heads, stems and beam are joined into one distance by taking the smallest, so the note
        // is filled once, with no antialiased seams where the parts overlap.
        const float heads =
            sdf::unite(sdf::ellipse(q, {47, 84}, {13, 10}), sdf::ellipse(q, {83, 76}, {13, 10}));
        const float stems = sdf::unite(sdf::roundBox(q, {57, 60}, {3.5f, 25}, 1.5f),
                                       sdf::roundBox(q, {93, 52}, {3.5f, 25}, 1.5f));
        const std::vector<Vec2> beam = {{54, 32}, {97, 24}, {97, 36}, {54, 44}};
        return sdf::unite(sdf::unite(heads, stems), sdf::polygon(q, beam));
    };
    p.fill(note, kInk);
}

void drawSpeaker(Painter& p, bool waves) {
    const std::vector<Vec2> cone = {{30, 50}, {46, 50}, {68, 30}, {68, 94}, {46, 74}, {30, 74}};
    // Subtracting 2 from the distance grows the cone by 2 units on every side and rounds its
    // corners.
    p.fill([&](Vec2 q) { return sdf::polygon(q, cone) - 2.0f; }, kInk);
    if (!waves) return;
    for (float r : {16.0f, 30.0f})
        p.fill(
            [r](Vec2 q) {
                // Taking the absolute distance to a circle and subtracting 3.5 gives a ring 7
                // units wide.
                const float arc = std::abs(sdf::circle(q, {70, 62}, r)) - 3.5f;
                // Keeps only the part of the ring right of x = 76, with the limit moving outwards
                // away from the middle: at y = 62 it is 76, at y = 82 it is 76 + 20 * 0.15 = 79.
                // Without it the full rings would run across the cone.
                return sdf::intersect(arc, 76.0f - q.x + std::abs(q.y - 62.0f) * 0.15f);
            },
            kInk);
}

void drawPhone(Painter& p, bool waves) {
    p.fill([](Vec2 q) { return sdf::roundBox(q, {64, 62}, {18, 32}, 6.0f); }, kInk);
    // Translucent black darkens the white body into a screen, so it must follow the body.
    p.fill([](Vec2 q) { return sdf::roundBox(q, {64, 58}, {12, 22}, 2.0f); }, hex(0x000000, 0.18f));
    if (!waves) return;
    for (float side : {-1.0f, 1.0f})
        p.fill(
            [side](Vec2 q) {
                // The sign mirrors the mark: the strokes start at x = 34 and 94 and lean outwards
                // to 30 and 98 at the bottom.
                const float x = 64.0f + side * 30.0f;
                return sdf::segment(q, {x, 46}, {x + side * 4.0f, 78}, 3.5f);
            },
            kInk);
}

void drawCredits(Painter& p) {
    drawFace(p, true);
    // A small star above a scroll of lines.
    p.fill([](Vec2 q) { return sdf::roundBox(q, {64, 70}, {26, 22}, 5.0f); }, kInk);
    for (float y : {62.0f, 72.0f, 82.0f})
        p.fill([y](Vec2 q) { return sdf::roundBox(q, {64, y}, {16, 2.2f}, 1.0f); }, hex(0x23915f));
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, alternating between radius 16 and 7, make a five-pointed
        // star. Starting at -90 degrees puts the first corner at the top, (64, 22).
        const float ang = (-90.0f + 36.0f * float(i)) * engine::kDegToRad;
        const float rr = i % 2 == 0 ? 16.0f : 7.0f;
        star.push_back({64 + std::cos(ang) * rr, 38 + std::sin(ang) * rr});
    }
    // The star's lower points reach about y = 51, past the scroll's top edge at 48, so it is
    // painted after the scroll.
    p.fill([&](Vec2 q) { return sdf::polygon(q, star); }, hex(0xffd25a));
}

void drawLanguage(Painter& p) {
    drawFace(p, true);
    p.stroke([](Vec2 q) { return sdf::circle(q, {64, 62}, 30.0f); }, 5.0f, kInk);
    p.stroke([](Vec2 q) { return sdf::ellipse(q, {64, 62}, {13, 30}); }, 4.0f, kInk);
    p.fill([](Vec2 q) { return sdf::roundBox(q, {64, 62}, {30, 2}, 1.0f); }, kInk);
    p.fill(
        [](Vec2 q) {
            // The band at y = 46 is cut by a circle of radius 29, which lies within the globe's
            // outline (27.5 to 32.5), so its ends meet the outline without sticking out.
            return sdf::intersect(std::abs(q.y - 46.0f) - 2.0f, sdf::circle(q, {64, 62}, 29.0f));
        },
        kInk);
    p.fill(
        [](Vec2 q) {
            return sdf::intersect(std::abs(q.y - 78.0f) - 2.0f, sdf::circle(q, {64, 62}, 29.0f));
        },
        kInk);
}

void drawMoreGames(Painter& p) {
    drawFace(p, true);
    p.fill([](Vec2 q) { return sdf::roundBox(q, {64, 66}, {34, 20}, 14.0f); }, kInk);
    // Cross pad and two buttons.
    p.fill(
        [](Vec2 q) {
            return sdf::unite(sdf::roundBox(q, {48, 66}, {10, 3.5f}, 1.5f),
                              sdf::roundBox(q, {48, 66}, {3.5f, 10}, 1.5f));
        },
        hex(0x23915f));
    p.fill(
        [](Vec2 q) {
            return sdf::unite(sdf::circle(q, {78, 62}, 4.5f), sdf::circle(q, {86, 72}, 4.5f));
        },
        hex(0xe8483c));
}

void drawGear(Painter& p) {
    auto gear = [](Vec2 q) {
        const Vec2 d = q - Vec2{64, 62};
        const float ang = std::atan2(d.y, d.x);
        // Eight cosine periods per turn give eight teeth. The scaling and clamp flatten tips and
        // gaps: at angle 0 the value is 1 and the radius 45, at 22.5 degrees it is 0 and the
        // radius 36.
        const float teeth = 0.5f + 0.5f * std::cos(ang * 8.0f);
        const float r = 36.0f + 9.0f * std::clamp((teeth - 0.35f) * 3.0f, 0.0f, 1.0f);
        return sdf::subtract(d.length() - r, sdf::circle(q, {64, 62}, 14.0f));
    };
    p.shadow(gear, {0, 4}, 4.0f, hex(0x000000, 0.28f));
    // Growing the gear by 4 also shrinks its hole from radius 14 to 10, so the dark rim shows
    // outside and inside once the light gear is painted over it.
    p.fill([&](Vec2 q) { return gear(q) - 4.0f; }, hex(0x2e3a44));
    p.fillGradient(gear, hex(0xffffff), hex(0xdfe7ec), 16, 108);
}

void drawLogo(Painter& p) {
    // An island disc with a palm and a floating log, on a turquoise badge.
    auto badge = [](Vec2 q) { return sdf::circle(q, {64, 62}, 58.0f); };
    p.shadow(badge, {0, 4}, 5.0f, hex(0x000000, 0.25f));
    p.fillGradient(badge, hex(0x7fe3dc), hex(0x1d9aa8), 8, 118);
    p.fill([](Vec2 q) { return sdf::ellipse(q, {64, 86}, {40, 14}); }, hex(0xecd9a8));
    p.fill([](Vec2 q) { return sdf::ellipse(q, {64, 82}, {30, 9}); }, hex(0x6cc04a));
    p.fill([](Vec2 q) { return sdf::segment(q, {62, 82}, {70, 40}, 3.5f); }, hex(0x8a5a2b));
    for (float a : {-150.0f, -110.0f, -70.0f, -30.0f}) {
        const float r = a * engine::kDegToRad;
        // The added 10 makes the outer fronds droop: at -150 degrees the tip is near (47.5, 45),
        // below the crown at y = 40, while at -110 degrees it is near y = 38.8, just above.
        const Vec2 tip{70 + std::cos(r) * 26.0f, 42 + std::sin(r) * 14.0f + 10.0f};
        p.fill([&](Vec2 q) { return sdf::segment(q, {70, 40}, tip, 5.0f); }, hex(0x3f9a3a));
    }
    p.fill([](Vec2 q) { return sdf::roundBox(q, {86, 100}, {16, 5}, 5.0f); }, hex(0x9a6236));
    p.fill([](Vec2 q) { return sdf::ellipse(q, {101, 100}, {4, 5}); }, hex(0xf0cf94));
}

/// One frame of a four-dot spinner: the lit dot moves clockwise frame by frame.
void drawSpinner(Painter& p, int frame) {
    for (int i = 0; i < 4; ++i) {
        // Dot 0 is at the top, (64, 28), and dot 1 at the right, (100, 64); since y grows
        // downwards, rising angles run clockwise.
        const float ang = (-90.0f + 90.0f * float(i)) * engine::kDegToRad;
        const Vec2 c{64 + std::cos(ang) * 36.0f, 64 + std::sin(ang) * 36.0f};
        const bool lit = i == frame;
        p.fill([&](Vec2 q) { return sdf::circle(q, c, lit ? 16.0f : 11.0f); },
               lit ? hex(0xffa630) : hex(0xffffff, 0.8f));
    }
}

/// The rewarded-video mark: a film frame with a play triangle.
void drawVideo(Painter& p) {
    auto body = [](Vec2 q) { return sdf::roundBox(q, {64, 64}, {50, 38}, 12.0f); };
    p.shadow(body, {0, 4}, 4.0f, hex(0x000000, 0.25f));
    p.fillGradient(body, hex(0xe8453c), hex(0xb52a22), 26, 102);
    // The corners average to (64, 64), which centres the triangle on the frame by its mass.
    const std::vector<Vec2> play = {{52, 42}, {88, 64}, {52, 86}};
    p.fill([&](Vec2 q) { return sdf::polygon(q, play); }, kInk);
}

/// The text size mark: a large and a small letter A.
void drawTextSize(Painter& p) {
    drawFace(p, true);
    auto letter = [&](Vec2 base, float h, float w) {
        // The base point is the middle of the letter's foot. The crossbar sits 40 percent up the
        // legs: for the large letter, at y = 86 - 19.2 = 66.8, from x = 40 to 64.
        const Vec2 top{base.x, base.y - h}, left{base.x - w, base.y}, right{base.x + w, base.y};
        const float t = h * 0.09f;
        p.fill(
            [&](Vec2 q) {
                return sdf::unite(sdf::unite(sdf::segment(q, left, top, t),
                                             sdf::segment(q, top, right, t)),
                                  sdf::segment(q, left + (top - left) * 0.4f,
                                               right + (top - right) * 0.4f, t * 0.8f));
            },
            kInk);
    };
    letter({52, 86}, 48.0f, 20.0f);
    letter({88, 86}, 28.0f, 12.0f);
}

// Keep this list in step with the branches of makeShellSprite: a name listed here without a branch
// there yields an empty image.
constexpr std::array<std::string_view, 18> kShellNames = {
    "icon_music_on",      "icon_music_off", "icon_sound_on", "icon_sound_off",  "icon_vibration_on",
    "icon_vibration_off", "icon_credits",   "icon_language", "icon_more_games", "icon_settings",
    "game_logo",          "spinner_0",      "spinner_1",     "spinner_2",       "spinner_3",
    "icon_share",         "icon_video",     "icon_text_size"};

void drawShare(Painter& p) {
    drawFace(p, true);
    const Vec2 a{82, 40}, b{44, 62}, c{82, 84};
    p.fill(
        [&](Vec2 q) {
            return sdf::unite(sdf::segment(q, a, b, 3.5f), sdf::segment(q, b, c, 3.5f));
        },
        kInk);
    for (Vec2 d : {a, b, c}) p.fill([&](Vec2 q) { return sdf::circle(q, d, 10.0f); }, kInk);
}

}  // namespace

std::span<const std::string_view> shellSpriteNames() {
    // The span views a constant array with static storage, so callers may keep it.
    return kShellNames;
}

SpriteImage makeShellSprite(std::string_view name, int size) {
    if (size <= 0) return {};
    Painter p(size, size);
    if (name == "icon_music_on" || name == "icon_music_off") {
        const bool on = name == "icon_music_on";
        drawFace(p, on);
        drawNote(p);
        // The slash goes last so that it crosses the symbol.
        if (!on) drawSlash(p);
    } else if (name == "icon_sound_on" || name == "icon_sound_off") {
        const bool on = name == "icon_sound_on";
        drawFace(p, on);
        drawSpeaker(p, on);
        if (!on) drawSlash(p);
    } else if (name == "icon_vibration_on" || name == "icon_vibration_off") {
        const bool on = name == "icon_vibration_on";
        drawFace(p, on);
        drawPhone(p, on);
        if (!on) drawSlash(p);
    } else if (name == "icon_credits") {
        drawCredits(p);
    } else if (name == "icon_language") {
        drawLanguage(p);
    } else if (name == "icon_more_games") {
        drawMoreGames(p);
    } else if (name == "icon_settings") {
        drawGear(p);
    } else if (name == "icon_share") {
        drawShare(p);
    } else if (name == "icon_text_size") {
        drawTextSize(p);
    } else if (name == "icon_video") {
        drawVideo(p);
    } else if (name == "game_logo") {
        drawLogo(p);
    } else if (name.size() == 9 && name.substr(0, 8) == "spinner_" && name[8] >= '0' &&
               name[8] <= '3') {
        // The length test in the condition comes before the last character is read, and the range
        // test keeps the frame within 0 to 3: "spinner_2" gives frame 2, "spinner_4" an empty
        // image.
        drawSpinner(p, name[8] - '0');
    } else {
        return {};
    }
    return p.image();
}

}  // namespace app::art
