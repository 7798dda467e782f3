// The resource counters and the market.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/resource_type.h"
#include "frame/single_instance.h"
#include "frame/variables.h"

namespace frame {
class ReferenceManager;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
namespace ui {
class SmoothCamera;
}
namespace stack {
class PlayerCollectable;
}

namespace idle {

class OnResourceCollect;

/// The counters of the market: one integer variable asset per resource kind (index = kind).
class ArcadeData : public engine::Asset {
  public:
    std::array<frame::IntVariable*, frame::kResourceKindCount> CurrentResources{};
    /// Units of kind 1 that make one coin.
    int32_t ResourceToCoinMultiply = 1;
};

class ArcadeManager : public engine::Component, public frame::SingleInstance<ArcadeManager> {
  public:
    static constexpr const char* kFallbackName = "ArcadeManager";

    engine::Ref<frame::ReferenceManager> referenceManager;

    idle::ArcadeData* ArcadeData = nullptr;
    /// One label group per kind, hidden until its counter is first positive.
    std::vector<engine::Ref<engine::SceneObject>> ResourceLabels;
    /// Sprite names, one per kind.
    std::vector<std::string> ResourceSprites;
    std::vector<engine::Ref<engine::ui::Image>> ResourceImages;
    std::vector<engine::Ref<engine::ui::Text>> ResourceTexts;
    engine::Ref<engine::ui::Text> CoinText;
    /// The camera rig; the first tap hands it over to its play view.
    engine::Ref<ui::SmoothCamera> CameraController;
    /// The fly-to effect; skipped while absent.
    engine::Ref<OnResourceCollect> coinsManager;
    engine::Ref<engine::SceneObject> Player;
    engine::Ref<engine::SceneObject> MarketPanel;
    /// Where sold items fly off the back to; without it they fly into the player.
    engine::Ref<engine::SceneObject> SellPoint;
    bool onClicked = false;
    /// The sprite last returned by getResourceSprite.
    std::string resourceSpriteImg;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    void start() override;
    void update() override;

    /// A gain of `_amount` units of a kind (kinds outside 1..6 count as coins).
    void IncreaseResource(int32_t _amount, int32_t _collectableType);
    /// A loss; the counter may go below 0.
    void DecreaseResource(int32_t _amount, int32_t _collectableType);
    void resetResourceData();
    const std::string& getResourceSprite(int32_t _collectableType);
    /// The kind when it is 1 to 6, otherwise 0.
    static int32_t ReturnResourceIndex(int32_t _collectableType);
    /// The value of counter `index` (0 when the asset is missing).
    int32_t Counter(int32_t index) const;

    /// Shown while the player stands in the market's door zone.
    void OpenMarketPanel();
    void CloseMarketPanel();
    /// Turns every unit of kind 1 into coins, ResourceToCoinMultiply units a coin; the rest
    /// is lost. The sold logs fly off the back to SellPoint, then the coins are credited (the
    /// coin label shows). With too few logs for one coin nothing is sold and the player's sign
    /// says so.
    void SellResourceButton();
    /// The carried stack of `Player` (or of the object tagged "Player"); null without one.
    stack::PlayerCollectable* CarriedStack();

    void OnUpdateResource();
    void CheckLabels();
    void InitializeData();
    void PlayGameAction();

  private:
    frame::IntVariable* counter(int32_t index) const;
    engine::Ref<stack::PlayerCollectable> carried_;
};

}  // namespace idle
