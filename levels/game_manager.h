// Level set-up and the level win: each level asks for the ship's stores; filling them wins.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/resource_type.h"
#include "frame/single_instance.h"

namespace frame {
class ReferenceManager;
}
namespace engine::ui {
class Text;
}
namespace stations {
class Taker;
}
namespace levelgen {
class LevelRule;
}

namespace levels {

/// One store slot of a level: what its store taker takes, how many fill it, and the machine
/// tier that belongs to it.
struct levelData {
    frame::ResourceType takerType = frame::ResourceType::Type1;
    int32_t maxCounter = 0;
    bool basicMachineBothActive = false;
    bool medMachineBothActive = false;
    bool proMachineBothActive = false;
    int32_t purchasablePrice_1 = 0;
    int32_t purchasablePrice_2 = 0;
};

/// What a hired helper costs in a level: its hire point and its three upgrade steps (the kind
/// paid is the points' own).
struct helperPrice {
    int32_t hire = 0;
    std::vector<int32_t> steps;
};

/// A locked area a level offers: the area's name in the scene and its gate's price, either in
/// the gate's own kind of goods (`price`) or in money (`money`).
struct lockedArea {
    std::string area;
    int32_t price = 0;
    int32_t money = 0;
};

/// One level: entry k describes store slot k.
class GameLevelManager : public engine::Asset {
  public:
    std::vector<levelData> levels;
    /// The helpers on offer in this level, by the helper's name in the scene; a helper without
    /// an entry has no hire point in this level.
    std::map<std::string, helperPrice> helperPrices;
    /// The locked areas this level offers, in the order they are meant to open; an area of the
    /// scene not listed stays out of sight in this level.
    std::vector<lockedArea> areas;
};

class GameManager : public engine::Component {
  public:
    /// The first GameManager created; a later one does not replace it.
    static inline engine::Ref<GameManager> instance;

    engine::Ref<frame::ReferenceManager> referenceManager;
    engine::Ref<engine::ui::Text> levelNo;
    /// The win popup's level line ("第 N 关", the level just won).
    engine::Ref<engine::ui::Text> winLevelNo;
    std::vector<engine::Ref<engine::SceneObject>> trainStoreCollection;
    engine::Ref<engine::SceneObject> ship;
    std::vector<engine::Ref<engine::SceneObject>> shipStoreCollection;
    std::vector<engine::Ref<engine::SceneObject>> shipStoreCollectionPoint;
    std::vector<engine::Ref<stations::Taker>> shipTaker;
    std::vector<GameLevelManager*> levelsDetails;
    /// How levels past the last of `levelsDetails` are made (none: the last one is replayed).
    levelgen::LevelRule* levelRule = nullptr;
    GameLevelManager* currentLevelData = nullptr;
    /// The authored layout the current level uses ("Level7"): its own asset, or the one a
    /// generated level is made from.
    std::string currentLayout;
    /// The order in which the current level offers its layout's locked areas, by their index in
    /// the layout (empty: the authored order).
    std::vector<int32_t> currentAreaOrder;
    std::vector<engine::Ref<stations::Taker>> currentLevelTaker;
    engine::Ref<engine::SceneObject> levelWinPopup;
    engine::Ref<engine::SceneObject> levelWinParticle;
    engine::Ref<engine::SceneObject> levelWinFireParticle;
    /// Game seconds between the win and the popup, so the ship is seen sailing off first
    /// (0: the popup opens with the win).
    float winPopupDelay = 0.0f;
    std::vector<engine::Ref<engine::SceneObject>> basicMachineBothActive;
    std::vector<engine::Ref<engine::SceneObject>> medMachineBothActive;
    std::vector<engine::Ref<engine::SceneObject>> proMachineBothActive;

    /// Level set-up runs here, before any component of the scene is enabled.
    void awake() override;
    void OnEnableInit(frame::ReferenceManager* hub);

    /// The win check, run by a store taker when its last slot fills.
    void checkStatusGame();
    /// Bound to the win popup's button: loads the game scene again for the next level.
    void nextBtnClick();
    /// The level is won (its popup may still be waiting for its delay).
    bool won() const { return won_; }

    /// Wins counted since the program started (for the run report).
    static inline int32_t winsThisRun = 0;

  private:
    void SetData(int32_t i);
    bool won_ = false;
    /// The level made by `levelRule` when the level number is past the authored ones.
    GameLevelManager generated_;
};

/// The size of a store slot authored as `authored` in level `level` (0-based) of a game with
/// `assetCount` level assets. Levels up to the last asset use the authored size; each level past
/// it (which replays the last asset) adds a tenth of the authored size (at least one item), up
/// to four times the authored size.
int32_t storeSizeForLevel(int32_t authored, int32_t level, size_t assetCount);

}  // namespace levels
