// The bubbles over the stations: a store shows its need from the start to the end, a purchase
// point its kind and the price still due, and no card is ever up with an empty number. A
// purchase completed in play pops with a burst and the chime; one bought from the start does
// not.
#include <functional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/trace.h"
#include "engine/render/render_components.h"
#include "engine/ui/graphics.h"
#include "idle/arcade_manager.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/station_marker.h"
#include "stations/taker.h"
#include "tests/stations/station_test_world.h"

namespace {

using namespace stationtest;
using frame::ResourceType;

/// A card with an icon and a number, as the station templates have them.
struct Card {
    SceneObject* card = nullptr;
    engine::ui::Image* icon = nullptr;
    engine::ui::Text* count = nullptr;
};

struct MarkerWorld : StationWorld {
    idle::ArcadeManager* arcade = nullptr;
    engine::AudioClip chimeClip;
    engine::ParticleSystem* burst = nullptr;
    engine::AudioSource* chime = nullptr;

    MarkerWorld() {
        world.addSystem<engine::AudioSystem>(world);
        chimeClip.setSamples(std::vector<int16_t>(44100, 0), 44100);
        arcade = world.createObject("ArcadeManager")->addComponent<idle::ArcadeManager>();
        arcade->ResourceSprites = {"icon_coin", "icon_wood",       "icon_stone", "icon_stone",
                                   "icon_leaf", "icon_peeled_log", "icon_plank"};
    }

    Card card(SceneObject* station) {
        Card c;
        SceneObject* canvas = world.createObject("Panel Canvas", station);
        c.card = world.createObject("Card", canvas);
        c.icon = world.createObject("Icon", c.card)->addComponent<engine::ui::Image>();
        c.icon->sprite = "icon_wood";
        c.count = world.createObject("Count", c.card)->addComponent<engine::ui::Text>();
        return c;
    }

    stations::Taker* store(int32_t size, Card& c) {
        SceneObject* o = station("Ship Store");
        auto* t = o->addComponent<stations::Taker>();
        t->takerType = ResourceType::Type1;
        t->isCollectionDone = true;
        t->MaxTakerCount = size;
        t->setFinalObjects = tmpl("Gift");
        t->finalContainerStakeParent.reset(world.createObject("Hold", o));
        c = card(o);
        t->Canvas.reset(c.card);
        t->CounterText.reset(c.count);
        return t;
    }

    stations::PurchasableItem* point(int32_t price, Card& c, bool bought = false) {
        SceneObject* o = station("Point");
        auto* p = o->addComponent<stations::PurchasableItem>();
        p->Price = price;
        p->purchasableType = ResourceType::woodWithoutBark;
        p->isPurchased = bought;
        c = card(o);
        p->text.reset(c.count);
        auto* marker = c.card->parent()->addComponent<stations::StationMarker>();
        marker->purchase.reset(p);
        marker->card.reset(c.card);
        marker->icon.reset(c.icon);
        marker->count.reset(c.count);
        burst = world.createObject("Burst", o)->addComponent<engine::ParticleSystem>();
        marker->burst.reset(burst);
        chime = world.createObject("Chime", o)->addComponent<engine::AudioSource>();
        chime->playOnAwake = false;
        chime->clip = &chimeClip;
        marker->chime.reset(chime);
        return p;
    }

    SceneObject* finalObject() {
        return ContentLibrary::current()->instantiate(world, *tmpl("Gift"), Vec3{}, Quat{});
    }
};

struct StoreCase {
    const char* name;
    int delivered;
    bool playerLeft;
    const char* text;
    bool full;
};

class StoreMarker : public ::testing::TestWithParam<StoreCase> {};

// The card is up from the first frame, before anything was delivered, stays up when the
// player walks away, and counts every delivery up to full.
TEST_P(StoreMarker, ShowsTheNeedAtEveryStage) {
    const StoreCase& c = GetParam();
    MarkerWorld w;
    Card card;
    stations::Taker* t = w.store(8, card);
    w.run(0.6f);
    for (int i = 0; i < c.delivered; ++i) t->GetResource(w.finalObject());
    if (c.playerLeft) t->TriggerExit();
    w.run(0.6f);  // past the panel's 0.5 s shrink, were there one
    EXPECT_TRUE(card.card->activeInHierarchy());
    EXPECT_EQ(card.count->text, c.text);
    EXPECT_EQ(t->isFull, c.full);
}

INSTANTIATE_TEST_SUITE_P(Stages, StoreMarker,
                         ::testing::Values(StoreCase{"AtTheStart", 0, false, "0/8", false},
                                           StoreCase{"AfterADelivery", 1, true, "1/8", false},
                                           StoreCase{"Full", 8, true, "8/8", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PurchaseMarker, ShowsKindAndPriceDueThenHidesAndPopsOnPurchase) {
    MarkerWorld w;
    Card card;
    stations::PurchasableItem* p = w.point(5, card);
    w.frame();
    // At the start: the paying kind's icon beside the full price.
    EXPECT_EQ(card.icon->sprite, "icon_peeled_log");
    EXPECT_TRUE(card.card->activeSelf());
    EXPECT_EQ(card.count->text, "5");
    // Part-paid: the rest.
    p->DecreasePrice();
    p->DecreasePrice();
    w.frame();
    EXPECT_TRUE(card.card->activeSelf());
    EXPECT_EQ(card.count->text, "3");
    EXPECT_FALSE(w.burst->isPlaying());

    Trace::get().openInMemory();
    for (int i = 0; i < 3; ++i) p->DecreasePrice();
    w.frame();
    // Bought: no price left, so no card; a burst and the chime, once.
    EXPECT_TRUE(p->isPurchased);
    EXPECT_FALSE(card.card->activeSelf());
    EXPECT_GT(w.burst->aliveCount(), 0u);
    EXPECT_TRUE(w.chime->isPlaying());
    w.run(0.5f);
    int pops = 0;
    for (auto& e : Trace::get().events()) pops += e["ev"] == "purchase_fx" ? 1 : 0;
    Trace::get().close();
    EXPECT_EQ(pops, 1);
}

TEST(PurchaseMarker, BoughtFromTheStartShowsNoCardAndNoPop) {
    MarkerWorld w;
    Card card;
    stations::PurchasableItem* p = w.point(5, card, true);
    w.frame();
    EXPECT_TRUE(p->isPurchased);
    EXPECT_FALSE(card.card->activeSelf());
    EXPECT_FALSE(w.burst->isPlaying());
    EXPECT_FALSE(w.chime->isPlaying());
}

// A giver's card counts the gifts waiting there and is hidden while there are none, whatever
// text the template left in it.
TEST(GiverMarker, CountsWaitingGiftsOrHides) {
    MarkerWorld w;
    SceneObject* o = w.station("Log Pile");
    auto* g = o->addComponent<stations::Giver>();
    g->giverType = ResourceType::Type1;
    Card card = w.card(o);
    card.count->text = "";
    auto* marker = card.card->parent()->addComponent<stations::StationMarker>();
    marker->giver.reset(g);
    marker->card.reset(card.card);
    marker->count.reset(card.count);
    w.frame();
    EXPECT_FALSE(card.card->activeSelf());
    for (const int gifts : {3, 12, 0}) {
        g->CurrentGiftCount = gifts;
        w.frame();
        EXPECT_EQ(card.card->activeSelf(), gifts > 0) << gifts;
        EXPECT_EQ(card.count->text, gifts > 0 ? "x" + std::to_string(gifts) : "") << gifts;
    }
}

}  // namespace
