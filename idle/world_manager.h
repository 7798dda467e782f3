// Worlds: the world window pages through the islands of the game and buys the one on its page,
// which becomes the world shown on the island. Every world up to the highest one bought is
// owned ("worldOwned"): the island shows the world chosen last among them from the start of
// every level, an owned world is never charged again, and choosing a lower owned one switches
// the island to it for free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace frame {
class ReferenceManager;
class RD_IdleData;
}  // namespace frame
namespace engine {
class SceneObject;
class SkyBox;
class WaterSurface;
class DirectionalLight;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace idle {

/// Prices and profit factors of the worlds, by world index.
class CD_WorldData : public engine::Asset {
  public:
    std::vector<int32_t> worldPrices;
    /// The factor of the idle income and of the market's coins while the world is shown.
    std::vector<int32_t> worldProfits;
};

class WorldManager : public engine::Component {
  public:
    /// The world window of the running scene (the last one started).
    static inline engine::Ref<WorldManager> instance;

    engine::Ref<frame::ReferenceManager> referenceManager;
    frame::RD_IdleData* data = nullptr;
    CD_WorldData* worldData = nullptr;
    /// The world shown in the window; the authored value is the first one shown.
    int32_t slider = 0;
    /// One preview per world.
    std::vector<engine::Ref<engine::SceneObject>> Items;
    engine::Ref<engine::ui::Button> BackButton;
    engine::Ref<engine::ui::Button> NextButton;
    engine::Ref<engine::ui::Button> PurchaseButton;
    /// One whole world per index.
    std::vector<engine::Ref<engine::SceneObject>> worldObjects;
    /// The active world.
    engine::Ref<engine::SceneObject> worldParent;
    engine::Ref<engine::ui::Text> profitText;
    /// Shown while the world on the page is one the player owns ("已拥有").
    engine::Ref<engine::SceneObject> ownedBadge;
    /// The purchase button's label: `buyText` on a world not owned, `chooseText` on an owned
    /// one the island does not show, and `inUseText` on the world shown (the button is then
    /// drawn at `inUseScale` and takes no press).
    engine::Ref<engine::ui::Text> purchaseLabel;
    std::string buyText = "购买";
    std::string chooseText = "选择";
    std::string inUseText = "使用中";
    float inUseScale = 0.72f;

    void OnEnableInit(frame::ReferenceManager* hub);
    /// Shows the owned world chosen last on the island and opens the window's page on it.
    void start() override;

    /// Pages by `value` (1 or -1; other values leave the page).
    void ButtonAction(int32_t value);
    /// On a world not owned: buys it when the balance is strictly greater than its price. On an
    /// owned world: switches the island to it, for free.
    void PurchaseButtonAction();
    /// Sets the interactable states of the back, next and purchase buttons.
    void ButtonChecker();
    /// Makes the world at `slider` the active one.
    void SetWorld();

    /// The highest world bought (0: the first world, which every player has).
    int32_t ownedWorld() const { return owned_; }
    bool owns(int32_t world) const { return world >= 0 && world <= owned_; }
    /// The world on the island now.
    int32_t shownWorld() const;
    /// The profit factor of the world shown (1 without world data).
    int32_t shownProfitFactor() const;

    /// The world shown by the last WorldManager that ran (for the run report; -1: none ran).
    static inline int32_t reportedWorld = -1;

  private:
    void showWorld();
    /// The owned badge, the purchase label and its size for the world on the page.
    void showOwnership();
    /// Number of worlds: the shortest of the per-world lists (content makes them equal).
    int32_t worldCount() const;
    /// The island shows `world`, which the player owns.
    void show(int32_t world);
    int32_t owned_ = 0;
};

/// Adds the report key "world" (the world shown), once.
void registerWorldReport();

/// The profit factor of the world shown on the island (the active one of the world window's
/// worlds), which multiplies the idle income and the market's coins; 1 without a world window.
/// The one place that reads it.
double shownWorldProfitFactor();

/// One colour of a world's look: `target` and every mesh under it take `color`.
struct GroundPaint {
    engine::Ref<engine::SceneObject> target;
    engine::Color color{1, 1, 1, 1};
};

/// The look of one world, applied to the shared sky, sea, sun and ground when the world's
/// object becomes active.
class WorldLook : public engine::Component {
  public:
    engine::Ref<engine::SkyBox> sky;
    engine::Color zenith{0.5f, 0.78f, 0.91f, 1};
    engine::Color horizon{0.85f, 0.95f, 0.96f, 1};
    engine::Color fogColor{0.8f, 0.93f, 0.94f, 1};
    engine::Ref<engine::WaterSurface> sea;
    engine::Color deep{0.12f, 0.62f, 0.68f, 1};
    engine::Color shallow{0.5f, 0.89f, 0.86f, 1};
    engine::Ref<engine::DirectionalLight> sun;
    engine::Color sunColor{1, 0.96f, 0.88f, 1};
    /// Applied in order, so a later entry repaints part of an earlier one.
    std::vector<GroundPaint> ground;

    void onEnable() override;
};

}  // namespace idle
