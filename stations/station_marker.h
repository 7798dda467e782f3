// The bubble over a station that tells a player what it holds or asks for. It never shows an
// icon beside an empty number: the card is shown while its count label has text and hidden
// while it has none.
//
// - Over a giver it counts the gifts waiting there ("x6") and is hidden while there are none.
// - Over a purchase point it carries the paying kind's icon beside the price still due (the
//   point writes the price); once the point is bought the price is gone and so is the card,
//   and a purchase completed in play pops with a short particle burst and the purchase chime.
#pragma once

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
namespace frame {
class GamePreferences;
}

namespace stations {

class Giver;
class PurchasableItem;

class StationMarker : public engine::Component {
  public:
    /// The giver whose waiting gifts the card counts (optional).
    engine::Ref<Giver> giver;
    /// The purchase point whose kind the icon shows and whose purchase pops (optional).
    engine::Ref<PurchasableItem> purchase;
    /// The card: shown while `count` has text, hidden while it has none.
    engine::Ref<engine::SceneObject> card;
    engine::Ref<engine::ui::Image> icon;
    /// The icon of a point priced in money (a gate paid from the balance).
    std::string moneySprite;
    engine::Ref<engine::ui::Text> count;
    /// Played when the purchase completes in play.
    engine::Ref<engine::ParticleSystem> burst;
    engine::Ref<engine::AudioSource> chime;
    /// The chime sounds only while its `SFX` switch is on (none: always).
    frame::GamePreferences* gamePreferences = nullptr;

    void start() override;
    void lateUpdate() override;

    /// The card's text for a giver holding `gifts` (empty for none).
    static int formatGifts(int32_t gifts, char* buffer, int size);

  private:
    void celebrate();

    int32_t shownGifts_ = -1;
    bool bought_ = false;
};

}  // namespace stations
