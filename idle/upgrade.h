// Research: rows of ten levels each, bought with the balance at a price that doubles with
// every level; each level adds its row's authored effect (a bigger back, faster chopping, more
// income ...) and raises one of the idle record's four upgrade counters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effects/effects.h"
#include "engine/content/asset.h"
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

/// Which upgrade counter of the idle record a research level raises (Default: none).
enum class UpgradeType : int32_t {
    Default = 0,
    Upgrade1 = 1,
    Upgrade2 = 2,
    Upgrade3 = 3,
    Upgrade4 = 4
};

struct UpgradeModel {
    std::string ItemTitle;
    std::string ItemDesc;
    /// Not shown.
    std::string ResearchType;
    /// Not used: prices come from RD_Upgrade.
    float ItemPrice = 0.0f;
    /// Sprite name of the row icon.
    std::string ItemIcon;
    idle::UpgradeType UpgradeType = idle::UpgradeType::Default;
    /// What every level of the row gives, and how much of it.
    effects::Effect Effect = effects::Effect::Income;
    double EffectPerLevel = 0.0;
};

/// The authored research catalogue; the research window shows UpgradeItemsCommon.
class CD_Upgrade : public engine::Asset {
  public:
    std::vector<UpgradeModel> UpgradeItemsCommon;
    std::vector<UpgradeModel> UpgradeItemsPink;
    /// The row template (carries an UpgradeItem).
    const engine::Template* ShopItemPrefab = nullptr;
    const engine::Template* ShopItemPrefabPink = nullptr;
    int32_t MaxRetrievableScores = 0;
    int32_t MaxRetrievableScoresPink = 0;
    bool isGold = false;
    /// What a row's price is multiplied by at each level.
    double priceGrowth = 2.0;
};

/// Level and next price per row; restored from the preference store.
class RD_Upgrade : public engine::Asset {
  public:
    std::vector<int32_t> upgradeAmounts;
    /// The authored values are the starting prices.
    std::vector<int32_t> upgradePrices;
};

/// One row of the research window.
class UpgradeItem : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> upgradeButton;
    engine::Ref<engine::ui::Button> upgradeButtonGUI;
    engine::Ref<engine::ui::Image> iconImage;
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Text> descText;
    engine::Ref<engine::ui::Image> statusImage;
    engine::Ref<engine::ui::Text> statusText;
    engine::Ref<engine::ui::Text> priceText;
    engine::Ref<engine::ui::Text> actionText;
    /// What the row gives now and at its next level.
    engine::Ref<engine::ui::Text> effectText;
    int32_t btnNo = 0;

    /// Bound to the row's button: researches one level of this row.
    void ButtonClick();
};

class Upgrade : public engine::Component, public frame::SingleInstance<Upgrade> {
  public:
    static constexpr const char* kFallbackName = "Upgrade";
    static constexpr float kRowHeight = 250.0f;
    /// Levels per research row.
    static constexpr int32_t kMaxLevel = 10;

    engine::Ref<frame::ReferenceManager> referenceManager;
    frame::GamePreferences* gamePreferences = nullptr;
    CD_Upgrade* cd_Upgrade = nullptr;
    RD_Upgrade* rd_Upgrade = nullptr;
    frame::RD_IdleData* data = nullptr;
    RD_StatsData* statsData = nullptr;
    engine::Ref<engine::ui::RectTransform> ShopContainer;
    /// Not used.
    engine::Ref<engine::ui::RectTransform> ShopContainerPink;

    int32_t upgradeObjectsLength = 0;
    std::vector<engine::Ref<engine::ui::Button>> upgradeButtons;
    std::vector<engine::Ref<engine::ui::Image>> statusImages;
    std::vector<engine::Ref<engine::ui::Text>> statusTexts;
    std::vector<engine::Ref<engine::ui::Text>> priceTexts;
    engine::Ref<UpgradeItem> currentItem;

    /// Publishes this manager as the single instance.
    void onEnable() override { PublishInstance(); }
    void OnEnableInit(frame::ReferenceManager* hub);
    /// Grants the effects of the levels bought in earlier runs at once, before the rows exist.
    void start() override;

    /// Called by the start screen loader on its 100th frame, after it raised loadUpgrade.
    void Initialize();
    void GetVariables();
    void CreateUpgradePrefabs();
    void LoadUpgrades();

    /// Researches one level of row `buttonID` when the balance is strictly greater than its
    /// price and the row is below level 10.
    void ResearchButton(int32_t buttonID);
    /// Adds 1 to the idle record's counter named by `upgradeType`.
    void UpgradeValue(idle::UpgradeType upgradeType);
    /// Adds to statistic 2 (money spent on research) and refreshes its line.
    void AddAmountToTotalUpgradeSpent(int32_t amount);

    /// What row `row` gives at `level` ("容量 +3"), and the row's effect line: what it gives
    /// now and at the next level ("容量 +3 → +4"; at the top level only the first part).
    std::string EffectText(size_t row, int32_t level) const;

  private:
    void publishReport() const;
    /// The research share of every effect, from the rows' levels.
    void grantEffects() const;
    void showEffect(size_t row, int32_t level) const;
    /// The effect line of each row (the description label shows the row's text, then it).
    std::vector<engine::Ref<engine::ui::Text>> effectTexts;
};

}  // namespace idle
