// Authored feature switches and the authored catalogue of window templates.
#pragma once

#include "engine/content/asset.h"

namespace frame {

/// Twenty switches; authored, never changed at run time.
class GamePreferences : public engine::Asset {
  public:
    bool Build = false;
    bool Upgrade = false;
    bool Boost = false;
    bool Rating = false;
    bool Reward = false;
    bool Settings = false;
    bool Ads = false;
    bool Stats = false;
    bool Tutorial = false;
    bool Welcome = false;
    bool World = false;
    bool SFX = false;
    bool VFX = false;
    bool Vibration = false;
    bool CameraFollowActivate = false;
    bool LevelControllerActivate = false;
    bool PanelElements = false;
    bool CoinActivate = false;
    bool LevelBonusActivate = false;
    bool EmojiActivate = false;
};

/// Window templates of the project; nothing in code reads them.
class Prefabs : public engine::Asset {
  public:
    const engine::Template* Canvas = nullptr;
    const engine::Template* TutorialWindow = nullptr;
    const engine::Template* StatsWindow = nullptr;
    const engine::Template* SettingsWindow = nullptr;
    const engine::Template* BoostWindow = nullptr;
    const engine::Template* WorldWindow = nullptr;
    const engine::Template* BuildWindow = nullptr;
    const engine::Template* UpgradeWindow = nullptr;
    const engine::Template* CoreGame = nullptr;
    const engine::Template* SFX = nullptr;
    const engine::Template* VFX = nullptr;
    const engine::Template* RewardManager = nullptr;
};

}  // namespace frame
