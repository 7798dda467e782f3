// Counter bubbles: no two overlap, none covers the islander or its stack, the HUD or the hint
// label, and none is cut by the screen's edge.
#include "stations/counter_bubbles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "station_test_world.h"
#include "stations/screen_anchor.h"

namespace {

using namespace stationtest;
using engine::render::UiRect;
using stations::CounterBubble;
using stations::CounterBubbleLayout;

struct BubbleWorld : StationWorld {
    CounterBubbleLayout* layout = world.addSystem<CounterBubbleLayout>(world);
    SceneObject* canvas = nullptr;

    BubbleWorld() {
        // The play view: behind and above the islander, looking down at it.
        SceneObject* cam = world.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->setPosition({0, 19, -13.3f});
        cam->setRotation(Quat::euler(55, 0, 0));
        cam->addComponent<Camera>()->fieldOfView = 46;
        canvas = world.createObject("Cards");
        canvas->addComponent<engine::ui::Canvas>();
    }

    /// A 180x80 card over `target` + `offset`, belonging to `station`.
    engine::ui::RectTransform* card(SceneObject* target, Vec3 offset, SceneObject* station) {
        SceneObject* o = world.createObject("Card", canvas);
        auto* rect = o->addComponent<engine::ui::RectTransform>();
        rect->sizeDelta = {180, 80};
        auto* anchor = o->addComponent<stations::ScreenAnchor>();
        anchor->target.reset(target);
        anchor->offset = offset;
        o->addComponent<CounterBubble>()->station.reset(station);
        return rect;
    }

    void carry(int items) {
        SceneObject* parent = world.createObject("StackParent", player);
        parent->setLocalPosition({0, 0.55f, -0.5f});
        stack->StackParent.reset(parent);
        for (int i = 0; i < items; ++i) world.createObject("Log", parent);
    }
};

UiRect placed(const engine::ui::RectTransform& r) {
    const Vec2 at = r.offsetMin();
    return {at.x, at.y, r.sizeDelta.x, r.sizeDelta.y};
}

bool overlaps(const UiRect& a, const UiRect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

TEST(CounterBubbles, TwoOfAStationOverTheIslanderEndApartAndAboveItsHeadAndStack) {
    // A machine's two cards anchored side by side just over the pad where the islander stands
    // with a full column of logs on its back.
    BubbleWorld w;
    w.carry(10);
    SceneObject* machine = w.world.createObject("Machine");
    SceneObject* output = w.world.createObject("Output", machine);
    output->setLocalPosition({1.0f, 0, 0});
    auto* intake = w.card(machine, {0, 2.6f, 0}, machine);
    auto* gifts = w.card(output, {0, 1.8f, 0}, machine);
    w.run(1.0f);

    const UiRect player =
        w.layout->playerRect(w.canvas->getComponent<engine::ui::Canvas>()->size());
    ASSERT_GT(player.h, 100) << "the islander and its stack are on screen";
    const UiRect a = placed(*intake), b = placed(*gifts);
    EXPECT_FALSE(overlaps(a, b));
    EXPECT_FALSE(overlaps(a, player));
    EXPECT_FALSE(overlaps(b, player));
    // Over the stack's top, not pushed off somewhere far away.
    EXPECT_LE(a.bottom(), player.y);
    EXPECT_GT(a.bottom(), player.y - 3 * CounterBubbleLayout::kGap);

    // Walking away frees them: they glide back over their stations.
    w.player->setPosition({-12, 0, 0});
    w.frame();
    const Vec2 moving = intake->getComponent<CounterBubble>()->displacement();
    EXPECT_NE(moving, (Vec2{0, 0})) << "eases, does not jump";
    w.run(1.0f);
    EXPECT_NEAR(intake->getComponent<CounterBubble>()->displacement().y, 0, 0.5f);
}

TEST(CounterBubbles, BubblesOfTwoStationsKeepApartAndABubbleClearOfAllStaysAtItsAnchor) {
    BubbleWorld w;
    w.player->setPosition({-12, 0, 0});
    // Two stations side by side whose cards would touch, and one well apart.
    SceneObject* left = w.world.createObject("Left");
    SceneObject* right = w.world.createObject("Right");
    right->setPosition({1.5f, 0, 0});
    SceneObject* far = w.world.createObject("Far");
    far->setPosition({0, 0, 6});
    auto* a = w.card(left, {0, 2, 0}, left);
    auto* b = w.card(right, {0, 2, 0}, right);
    auto* c = w.card(far, {0, 2, 0}, far);
    w.run(0.5f);
    EXPECT_FALSE(overlaps(placed(*a), placed(*b)));
    EXPECT_EQ(c->getComponent<CounterBubble>()->displacement(), (Vec2{0, 0}));
}

TEST(CounterBubbles, ACardKeepsItsCaptionClearOfOtherCards) {
    BubbleWorld w;
    w.player->setPosition({-12, 0, 0});
    SceneObject* pad = w.world.createObject("Pad");
    SceneObject* other = w.world.createObject("Other");
    other->setPosition({0, 0, 0.6f});  // its card lands just over the pad's caption
    auto* padCard = w.card(pad, {0, 2, 0}, pad);
    // A caption over the card, as the purchase points have it: 40 high, 4 above the card.
    SceneObject* label = w.world.createObject("Caption", padCard->object());
    auto* caption = label->addComponent<engine::ui::RectTransform>();
    caption->anchorMin = {0, 0};
    caption->anchorMax = {1, 0};
    caption->pivot = {0.5f, 1};
    caption->anchoredPosition = {0, -4};
    caption->sizeDelta = {-16, 40};
    padCard->getComponent<CounterBubble>()->caption.reset(caption);
    auto* otherCard = w.card(other, {0, 2, 0}, other);
    w.run(0.5f);
    const UiRect card = placed(*padCard);
    const UiRect above{card.x + 8, card.y - 44, card.w - 16, 40};
    EXPECT_FALSE(overlaps(placed(*otherCard), card));
    EXPECT_FALSE(overlaps(placed(*otherCard), above)) << "the caption stays readable";

    label->setActive(false);  // no caption: the room above is free again
    w.run(1.0f);
    EXPECT_FALSE(overlaps(placed(*otherCard), placed(*padCard)));
}

// The placement rule on its own (canvas pixels of a 720x1280 canvas).
TEST(BubblePlacement, KeptInsideTheSafeAreaClearOfTheHudAndOfEachOther) {
    const UiRect safe{8, 8, 704, 1264};
    BubbleWorld w;
    const SceneObject* station = w.world.createObject("Station");
    struct Case {
        const char* name;
        std::vector<stations::BubbleSlot> slots;
        std::vector<UiRect> hud;
        /// Cards left without a free place (the last ones placed).
        size_t hidden = 0;
    };
    std::vector<stations::BubbleSlot> crowd;  // a whole screen's cards over one spot
    for (int i = 0; i < 24; ++i) crowd.push_back({{300.0f + float(i % 3), 600, 180, 80}});
    std::vector<stations::BubbleSlot> tooMany;  // more than a small safe area holds
    for (int i = 0; i < 6; ++i) tooMany.push_back({{300, 600, 180, 80}});
    const Case cases[] = {
        {"a card past the left edge is pushed in, not cut", {{{-60, 600, 180, 80}}}, {}},
        {"a card past the bottom right corner", {{{640, 1250, 180, 80}}}, {}},
        {"a card under the button column gives way to it",
         {{{560, 400, 180, 80}}},
         {{616, 130, 96, 600}}},
        {"a card beside a HUD counter keeps a gap (\"10\" and \"3\" never read \"103\")",
         {{{110, 112, 180, 80}}},
         {{14, 112, 96, 60}}},
        {"three cards of three stations on one spot",
         {{{300, 600, 180, 80}}, {{310, 610, 180, 80}}, {{290, 620, 180, 80}}},
         {}},
        {"two cards of one station",
         {{.base = {300, 600, 180, 80}, .station = station},
          {.base = {320, 600, 180, 80}, .station = station}},
         {}},
        {"a crowd in a corner next to the HUD",
         {{{600, 20, 180, 80}}, {{620, 60, 180, 80}}, {{580, 90, 180, 80}}},
         {{620, 24, 88, 88}, {200, 36, 340, 80}}},
        {"two dozen cards over one spot next to a HUD column", crowd, {{616, 130, 96, 600}}},
        {"where no place is left the cards placed last hide",
         tooMany,
         {{8, 8, 704, 560}, {8, 700, 704, 572}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<stations::BubbleSlot> slots = c.slots;
        stations::placeBubbles(slots, c.hud, UiRect{}, safe);
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(slots[i].hidden, i + c.hidden >= slots.size()) << "card " << i;
        for (size_t i = 0; i < slots.size(); ++i) {
            SCOPED_TRACE("card " + std::to_string(i));
            if (slots[i].hidden) continue;
            const UiRect r{slots[i].base.x + slots[i].goal.x, slots[i].base.y + slots[i].goal.y,
                           slots[i].base.w, slots[i].base.h};
            EXPECT_GE(r.x, safe.x - 0.5f);
            EXPECT_GE(r.y, safe.y - 0.5f);
            EXPECT_LE(r.right(), safe.right() + 0.5f);
            EXPECT_LE(r.bottom(), safe.bottom() + 0.5f);
            for (const UiRect& h : c.hud) {
                const float g = CounterBubbleLayout::kHudGap - 0.5f;
                EXPECT_FALSE(overlaps(r, {h.x - g, h.y - g, h.w + 2 * g, h.h + 2 * g}))
                    << "clear of the HUD by its gap";
            }
            for (size_t j = i + 1; j < slots.size(); ++j) {
                if (slots[j].hidden) continue;
                const UiRect o{slots[j].base.x + slots[j].goal.x, slots[j].base.y + slots[j].goal.y,
                               slots[j].base.w, slots[j].base.h};
                EXPECT_FALSE(overlaps(r, o)) << "apart from card " << j;
            }
        }
    }
}

}  // namespace
