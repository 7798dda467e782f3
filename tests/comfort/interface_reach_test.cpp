// The shipped interface in both languages and both text sizes: every label fits its box, every
// control takes a finger, the texts over the island stand out from what is behind them, and a
// language chosen in the language window shows at once and is kept.
//
// Sizes are canvas pixels of the 720-wide reference canvas, which the game scales to the
// screen's width: a phone of 360 to 430 points across shows 88 canvas pixels as 44 to 53
// points, the platforms' smallest comfortable target.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/game_types.h"
#include "app/gl/font.h"
#include "app/host/standin_host.h"
#include "engine/content/library.h"
#include "engine/core/prefs.h"
#include "engine/platform/headless.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_system.h"
#include "frame/launch_state.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using engine::ui::TextTable;

/// The smallest side of a control a finger presses, in canvas pixels (44 points).
constexpr float kFingerSize = 88.0f;

/// The shipped game on a headless 720x1280 screen, measuring text with the game's own font.
struct Game : testsupport::ShippedGame {
    app::gl::Font font;
    std::unique_ptr<app::gl::FontTextMeasurer> measurer;

    /// `returning`: a player past the guide, with money; else a first launch.
    explicit Game(bool returning, int language = 0, int textSize = 0)
        : ShippedGame("reach", returning ? testsupport::returningPlayerSave() : nlohmann::json()) {
        std::vector<std::string> problems;
        TextTable& table = TextTable::get();
        EXPECT_TRUE(table.load(fs::path(app::shippedContentDir()) / "text", problems))
            << testing::PrintToString(problems);
        table.setLanguage(language);
        table.setTextSize(textSize);
        newWorld();
        EXPECT_TRUE(font.load(app::gl::kDefaultFontPath)) << "the interface font is installed";
        measurer = std::make_unique<app::gl::FontTextMeasurer>(font);
        ui().setTextMeasurer(measurer.get());
    }
    ~Game() override {
        world.reset();
        TextTable::get().setLanguage(0);
        TextTable::get().setTextSize(0);
    }

    void playMain() {
        ASSERT_TRUE(world->loadSceneNow("Main"));
        frames(200);
    }
    SceneObject* hud() { return world->find("HUD"); }
};

template <class T>
void gather(SceneObject* o, std::vector<T*>& out, bool activeOnly) {
    if (activeOnly && !o->activeSelf()) return;
    if (T* c = o->getComponent<T>()) out.push_back(c);
    for (SceneObject* child : o->children()) gather(child, out, activeOnly);
}

void activateAll(SceneObject* o) {
    o->setActive(true);
    for (SceneObject* child : o->children()) activateAll(child);
}

/// The HUD's windows and overlays (guide cards, popups): each is a surface of its own.
std::vector<SceneObject*> surfaces(SceneObject* hud) {
    std::vector<engine::ui::Window*> windows;
    std::vector<engine::ui::Overlay*> overlays;
    gather(hud, windows, false);
    gather(hud, overlays, false);
    std::vector<SceneObject*> out;
    for (auto* w : windows) out.push_back(w->object());
    for (auto* o : overlays)
        if (!o->object()->getComponentInParent<engine::ui::Window>()) out.push_back(o->object());
    return out;
}

/// Each shown label whose text, laid out as drawn, leaves its box: "path: "text" needs WxH in
/// a WxH box".
std::vector<std::string> overflowingLabels(Game& game, SceneObject* root) {
    game.ui().layout();
    std::vector<engine::ui::Text*> texts;
    gather(root, texts, true);
    std::vector<std::string> out;
    for (engine::ui::Text* text : texts) {
        if (!text->object()->activeInHierarchy() || text->text.empty()) continue;
        auto* rt = text->object()->getComponent<engine::ui::RectTransform>();
        if (!rt || rt->culled) continue;
        const auto& box = rt->rect();
        float size = 0;
        const std::string lines(text->layout(*game.measurer, box.w, box.h, size));
        int count = 1;
        for (char c : lines) count += c == '\n';
        const float width = game.measurer->measureWidth(lines, size);
        // The last line needs its glyphs' height, not a whole line's spacing.
        const float height = game.measurer->lineHeight(size) * float(count - 1) + size;
        if (width > box.w + 1.0f || height > box.h + 1.0f) {
            std::ostringstream line;
            line << text->object()->path() << ": \"" << text->shown() << "\" needs "
                 << int(std::ceil(width)) << "x" << int(std::ceil(height)) << " in a " << int(box.w)
                 << "x" << int(box.h) << " box";
            out.push_back(line.str());
        }
    }
    return out;
}

/// Each shown control smaller than a finger: "path: WxH".
std::vector<std::string> smallControls(Game& game, SceneObject* root) {
    game.ui().layout();
    std::vector<engine::ui::Selectable*> controls;
    gather(root, controls, true);
    std::vector<std::string> out;
    for (engine::ui::Selectable* control : controls) {
        if (!control->object()->activeInHierarchy()) continue;
        auto* rt = control->object()->getComponent<engine::ui::RectTransform>();
        if (!rt || rt->culled) continue;
        const auto r = rt->canvasRect();
        if (r.w + 0.5f < kFingerSize || r.h + 0.5f < kFingerSize)
            out.push_back(control->object()->path() + ": " + std::to_string(int(r.w)) + "x" +
                          std::to_string(int(r.h)));
    }
    return out;
}

/// Runs `check` over the HUD as it stands and over every window and overlay opened with all of
/// its pages shown.
std::vector<std::string> walkInterface(
    Game& game, const std::function<std::vector<std::string>(Game&, SceneObject*)>& check) {
    std::vector<std::string> found = check(game, game.hud());
    for (SceneObject* surface : surfaces(game.hud())) {
        activateAll(surface);
        game.frames(30);  // open transitions over
        activateAll(surface);
        for (std::string& line : check(game, surface)) found.push_back(std::move(line));
        if (auto* window = surface->getComponent<engine::ui::Window>()) window->Close();
        surface->setActive(false);
        game.frames(2);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::string lines(const std::vector<std::string>& found) {
    std::string out;
    for (const std::string& line : found) out += "  " + line + "\n";
    return out;
}

struct Look {
    const char* name;
    int language;
    int textSize;
};
constexpr Look kLooks[] = {{"Chinese", 0, 0},
                           {"English", 1, 0},
                           {"Chinese, large text", 0, 1},
                           {"English, large text", 1, 1}};

TEST(InterfaceReach, EveryLabelFitsItsBoxInEveryLanguageAndTextSize) {
    for (const Look& look : kLooks) {
        for (bool returning : {false, true}) {
            Game game(returning, look.language, look.textSize);
            game.playMain();
            const auto overflowing = walkInterface(game, overflowingLabels);
            EXPECT_TRUE(overflowing.empty())
                << look.name << (returning ? ", returning player" : ", first launch") << ":\n"
                << lines(overflowing);
        }
    }
}

TEST(InterfaceReach, EveryControlTakesAFinger) {
    for (const Look& look : {kLooks[0], kLooks[1]}) {
        for (bool returning : {false, true}) {
            Game game(returning, look.language, look.textSize);
            game.playMain();
            const auto small = walkInterface(game, smallControls);
            EXPECT_TRUE(small.empty())
                << look.name << (returning ? ", returning player" : ", first launch")
                << ": controls under " << kFingerSize << " canvas pixels:\n"
                << lines(small);
        }
    }
}

/// The relative luminance of a colour (sRGB), and the contrast ratio of two (1 to 21).
double luminance(engine::Color c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double contrast(engine::Color a, engine::Color b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// Whether a child's box lies inside its parent's box of fixed `size` (anchors and offsets as
/// the layout places them).
bool insideParent(const engine::ui::RectTransform& child, engine::Vec2 size) {
    for (int axis = 0; axis < 2; ++axis) {
        const float length = axis == 0 ? size.x : size.y;
        const float a0 = (axis == 0 ? child.anchorMin.x : child.anchorMin.y) * length;
        const float a1 = (axis == 0 ? child.anchorMax.x : child.anchorMax.y) * length;
        const float extent = a1 - a0 + (axis == 0 ? child.sizeDelta.x : child.sizeDelta.y);
        const float pivot = axis == 0 ? child.pivot.x : child.pivot.y;
        const float at = a0 + (a1 - a0) * pivot +
                         (axis == 0 ? child.anchoredPosition.x : child.anchoredPosition.y);
        const float low = at - extent * pivot, high = low + extent;
        // A few pixels of slack: a label box a little larger than its plate still reads on it.
        if (low < -8.0f || high > length + 8.0f) return false;
    }
    return true;
}

/// What a text over the island is read against: the plain plate behind it (its own image, or
/// an ancestor's whose box holds it), else nothing (the island itself).
const engine::ui::Image* plateBehind(const engine::ui::Text& text) {
    const SceneObject* o = text.object();
    if (auto* own = o->getComponent<engine::ui::Image>(); own && own->color.a >= 0.5f) return own;
    for (const SceneObject* child = o; child->parent(); child = child->parent()) {
        const SceneObject* parent = child->parent();
        auto* childRect = child->getComponent<engine::ui::RectTransform>();
        auto* parentRect = parent->getComponent<engine::ui::RectTransform>();
        if (!childRect || !parentRect || parentRect->anchorMin != parentRect->anchorMax)
            return nullptr;
        if (!insideParent(*childRect, parentRect->sizeDelta)) return nullptr;
        auto* image = parent->getComponent<engine::ui::Image>();
        // Plain plates, and the sprites that are a white shape tinted by the colour.
        if (image && image->color.a >= 0.5f &&
            (image->sprite.empty() || image->sprite == "panel" || image->sprite == "circle"))
            return image;
    }
    return nullptr;
}

/// Each text over the island that does not stand out: its plate (or, without one, its outline)
/// must differ from its colour by a contrast of at least 4.5:1.
std::vector<std::string> faintTexts(SceneObject* root) {
    std::vector<engine::ui::Text*> texts;
    gather(root, texts, false);
    std::vector<std::string> out;
    for (engine::ui::Text* text : texts) {
        std::ostringstream line;
        line << text->object()->path() << " (" << text->shown() << "): ";
        if (const engine::ui::Image* plate = plateBehind(*text)) {
            // A plate that lets the island through is read at its worst, over the brightest
            // and the darkest ground.
            auto over = [&](engine::Color ground) {
                const float a = plate->color.a;
                return contrast(text->color, plate->color * a + ground * (1.0f - a));
            };
            const double ratio = std::min(over({1, 1, 1, 1}), over({0, 0, 0, 1}));
            if (ratio < 4.5) out.push_back(line.str() + "on its plate " + std::to_string(ratio));
        } else if (text->outlineWidth < 1.5f) {
            out.push_back(line.str() + "no plate and no outline over the island");
        } else if (const double ratio = contrast(text->color, text->outlineColor); ratio < 4.5) {
            out.push_back(line.str() + "against its outline " + std::to_string(ratio));
        }
    }
    return out;
}

TEST(InterfaceReach, TextsOverTheIslandStandOutFromWhatIsBehindThem) {
    Game game(true);
    game.playMain();
    // Every canvas over the island in the main scene (cards, the hint label), and those of every
    // template placed on an island (stations, hire and step points, the islander's sign).
    std::vector<SceneObject*> roots;
    for (SceneObject* root : game.world->roots())
        if (root->name() != "HUD" && root->name() != "JoystickCanvas") roots.push_back(root);
    const fs::path templates = fs::path(app::shippedContentDir()) / "templates";
    for (const auto& entry : fs::recursive_directory_iterator(templates)) {
        const fs::path relative = entry.path().lexically_relative(templates);
        if (entry.path().extension() != ".json" || *relative.begin() == "ui") continue;
        const std::string name = (relative.parent_path() / relative.stem()).generic_string();
        const engine::Template* tmpl = game.content.findTemplate(name);
        ASSERT_NE(tmpl, nullptr) << name;
        if (SceneObject* copy = game.content.instantiate(*game.world, *tmpl)) roots.push_back(copy);
    }
    std::vector<engine::ui::Canvas*> canvases;
    for (SceneObject* root : roots) gather(root, canvases, false);
    ASSERT_GT(canvases.size(), 5u) << "the island's cards are found";
    std::vector<std::string> faint;
    for (engine::ui::Canvas* canvas : canvases)
        for (std::string& line : faintTexts(canvas->object())) faint.push_back(std::move(line));
    std::sort(faint.begin(), faint.end());
    faint.erase(std::unique(faint.begin(), faint.end()), faint.end());
    EXPECT_TRUE(faint.empty()) << lines(faint);
}

/// The text a label shows now.
std::string shownText(Game& game, const std::string& path) {
    SceneObject* o = game.world->find(path);
    auto* text = o ? o->getComponent<engine::ui::Text>() : nullptr;
    return text ? std::string(text->shown()) : "(no label " + path + ")";
}

void tap(Game& game, const std::string& path) {
    SceneObject* o = game.world->find(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not shown";
    game.ui().layout();
    const auto r = o->getComponent<engine::ui::RectTransform>()->canvasRect();
    const engine::Vec2 at =
        engine::Vec2{r.x + r.w * 0.5f, r.y + r.h * 0.5f} / game.ui().screenToCanvas({1, 1}).x;
    game.input.setPointer(true, at);
    game.frames(1);
    game.input.setPointer(false, at);
    game.frames(30);
}

TEST(InterfaceReach, TheLanguageWindowSwitchesEveryLabelAtOnceAndKeepsTheChoice) {
    Game game(true);
    game.playMain();
    EXPECT_EQ(shownText(game, "HUD/LevelCaption/Label"), "关卡: 1");
    tap(game, "HUD/SettingsButton");
    tap(game, "HUD/SettingsWindow/Panel/Language/Label");  // the row's text opens it too
    ASSERT_TRUE(game.world->find("HUD/LanguageWindow")->activeSelf());
    SceneObject* rows = game.world->find("HUD/LanguageWindow/Panel/Rows");
    ASSERT_EQ(rows->childCount(), 2u) << "one row per language";
    std::vector<std::string> names;
    for (SceneObject* row : rows->children()) {
        names.push_back(row->find("Label")->getComponent<engine::ui::Text>()->text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"中文", "English"})) << "each in its own name";
    EXPECT_TRUE(rows->child(0)->find("Check")->activeSelf());
    EXPECT_FALSE(rows->child(1)->find("Check")->activeSelf());

    game.ui().layout();
    tap(game, rows->child(1)->path());
    EXPECT_EQ(TextTable::get().language(), 1);
    EXPECT_EQ(game.prefs.getInt("language", -1), 1) << "the choice is saved";
    EXPECT_TRUE(rows->child(1)->find("Check")->activeSelf()) << "the check mark moved";
    EXPECT_FALSE(rows->child(0)->find("Check")->activeSelf());
    EXPECT_EQ(shownText(game, "HUD/SettingsWindow/Panel/Title"), "Settings");
    EXPECT_EQ(shownText(game, "HUD/LanguageWindow/Panel/Title"), "Language");
    EXPECT_EQ(shownText(game, "HUD/SettingsWindow/Panel/Music/Switch/Label"), "On");
    // A text the code built before the switch follows it too.
    EXPECT_EQ(shownText(game, "HUD/LevelCaption/Label"), "Level: 1");

    tap(game, rows->child(0)->path());
    EXPECT_EQ(shownText(game, "HUD/SettingsWindow/Panel/Title"), "设置");
    EXPECT_EQ(shownText(game, "HUD/LevelCaption/Label"), "关卡: 1");
}

TEST(InterfaceReach, TheWholeSettingsRowTogglesAndItsSwitchSaysSo) {
    Game game(true);
    game.playMain();
    tap(game, "HUD/SettingsButton");
    EXPECT_EQ(shownText(game, "HUD/SettingsWindow/Panel/Sound/Switch/Label"), "开");
    tap(game, "HUD/SettingsWindow/Panel/Sound/Label");  // the row's text, not its icon
    EXPECT_EQ(shownText(game, "HUD/SettingsWindow/Panel/Sound/Switch/Label"), "关");
    EXPECT_EQ(game.prefs.getInt("soundOn", -1), 0);
    auto* knob = game.world->find("HUD/SettingsWindow/Panel/Sound/Switch/Knob")
                     ->getComponent<engine::ui::RectTransform>();
    EXPECT_EQ(knob->anchorMin.x, 0.0f) << "off: the knob at the left";
    tap(game, "HUD/SettingsWindow/Panel/Sound/Switch");
    EXPECT_EQ(shownText(game, "HUD/SettingsWindow/Panel/Sound/Switch/Label"), "开");
    EXPECT_EQ(knob->anchorMin.x, 1.0f) << "on: the knob at the right";

    EXPECT_EQ(shownText(game, "HUD/SettingsWindow/Panel/TextSize/Switch/Label"), "标准");
    auto* title =
        game.world->find("HUD/SettingsWindow/Panel/Title")->getComponent<engine::ui::Text>();
    float before = 0, after = 0;
    game.ui().layout();
    auto* rect = title->object()->getComponent<engine::ui::RectTransform>();
    title->layout(*game.measurer, rect->rect().w, rect->rect().h, before);
    tap(game, "HUD/SettingsWindow/Panel/TextSize");
    EXPECT_EQ(shownText(game, "HUD/SettingsWindow/Panel/TextSize/Switch/Label"), "大");
    EXPECT_EQ(game.prefs.getInt("textSize", -1), 1);
    game.ui().layout();
    title->layout(*game.measurer, rect->rect().w, rect->rect().h, after);
    EXPECT_GT(after, before * 1.1f) << "every label grows at once";
}

}  // namespace
