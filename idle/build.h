// The build catalogue: rows of buildings bought with the balance, each copy placed on the
// island at its row's next point, at a price that doubles with every purchase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/math/math.h"
#include "engine/render/render_frame.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
class GamePreferences;
class RD_IdleData;
}  // namespace frame

namespace engine {
class Template;
class SceneObject;
namespace ui {
class RectTransform;
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace idle {

class RD_StatsData;

/// What a catalogue row builds: the building's template and the points its copies stand at
/// (copy k at objPoints[k]; the number of points is the most copies that can be bought).
struct ObjectsModel {
    const engine::Template* objPrefab = nullptr;
    std::vector<engine::Vec3> objPoints;
};

/// One row of the catalogue.
struct BuildModel {
    /// Sprite name of the row icon.
    std::string itemSprite;
    std::string itemTitle;
    std::string itemDesc;
    ObjectsModel itemPrefab;
    /// Money a second each copy standing on the island adds to the idle income.
    double incomePerSecond = 0.0;
};

/// The authored catalogue.
class CD_Build : public engine::Asset {
  public:
    /// The row template (carries a BuildItem).
    const engine::Template* ItemPrefab = nullptr;
    std::vector<BuildModel> buildItems;
    /// What a row's price is multiplied by at each purchase.
    double priceGrowth = 2.0;
};

/// Copies bought and the next price, per row; restored from the preference store.
class RD_Build : public engine::Asset {
  public:
    std::vector<int32_t> buildAmounts;
    /// The authored values are the starting prices.
    std::vector<int32_t> buildPrices;
};

/// One row of the build window.
class BuildItem : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> buildButton;
    engine::Ref<engine::ui::Button> buildButtonGUI;
    engine::Ref<engine::ui::Image> iconImage;
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Text> descText;
    engine::Ref<engine::ui::Image> statusImage;
    engine::Ref<engine::ui::Text> statusText;
    engine::Ref<engine::ui::Text> priceText;
    /// What each copy adds to the income ("+$0.5/秒").
    engine::Ref<engine::ui::Text> effectText;
    int32_t btnNo = 0;

    /// Bound to the row's button: buys one copy of this row.
    void ButtonClick();
};

class Build : public engine::Component, public frame::SingleInstance<Build> {
  public:
    static constexpr const char* kFallbackName = "Build";
    /// Height of a row in the container, and the extra room below the rows.
    static constexpr float kRowHeight = 250.0f;

    engine::Ref<frame::ReferenceManager> referenceManager;
    frame::GamePreferences* gamePreferences = nullptr;
    CD_Build* cd_Build = nullptr;
    RD_Build* rd_Build = nullptr;
    frame::RD_IdleData* data = nullptr;
    RD_StatsData* statsData = nullptr;
    engine::Ref<engine::ui::RectTransform> ShopContainer;

    // Filled when the rows are made, one element per row.
    std::vector<engine::Ref<engine::ui::Button>> buildButtons;
    std::vector<engine::Ref<engine::ui::Image>> statusImages;
    std::vector<engine::Ref<engine::ui::Text>> statusTexts;
    std::vector<engine::Ref<engine::ui::Text>> priceTexts;
    int32_t buildObjectsLength = 0;
    engine::Ref<BuildItem> currentItem;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// The income of the buildings bought in earlier runs counts from the first frame.
    void start() override;

    /// Called by the start screen loader on its 80th frame, after it raised loadBuild: makes
    /// the rows and rebuilds the island's bought buildings.
    void Initialize();
    void GetVariables();
    void CreatePrefabs();
    void LoadIsland();

    /// Buys one copy of row `buttonID` when the balance is strictly greater than its price and
    /// the row has a free point.
    void BuildButton(int32_t buttonID);
    /// Adds to statistic 1 (money spent on buildings) and refreshes its line.
    void AddAmountToTotalBuildSpent(int32_t amount);
    /// A copy of `prefab` at `position`, unrotated, under `parent` (null: the scene root).
    engine::SceneObject* BuildObject(const engine::Template* prefab, engine::Vec3 position,
                                     engine::SceneObject* parent, const std::string& name,
                                     engine::Vec3 scale);
    /// A primitive shape named `name` with a local scale and a colour.
    engine::SceneObject* MakePart(engine::render::Primitive primitiveType, const std::string& name,
                                  engine::Vec3 scale, engine::Color color);

  private:
    void publishReport() const;
    /// The buildings' share of the income: each standing copy's amount.
    void grantIncome() const;
    /// Lists a building on the island for the run report.
    static void noteBuilding(int32_t row, engine::SceneObject* building);
};

/// Doubles a price; a result outside the 32-bit signed range stays at its end
/// (2147483647 upward).
int32_t doublePrice(int32_t price);
/// The next price after a purchase: `price` x `growth`, rounded to the nearest whole amount and
/// at least one more than `price` (a growth of 2 doubles it); it stays at the end of the 32-bit
/// signed range.
int32_t grownPrice(int32_t price, double growth);

}  // namespace idle
