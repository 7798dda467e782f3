/*
 * Sets up a level from the stored level number and handles its win. awake() hides every listed
 * store and machine, picks an authored or generated level, then switches on what each of its slots
 * needs and collects the takers in currentLevelTaker. checkStatusGame() wins once all of those are
 * full: it stores the next level number, then starts the ad, the ship's departure and the popup.
 * nextBtnClick() loads the scene, where awake() reads the new number.
 */
#include "levels/game_manager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "ads/ads_controller.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/text_table.h"
#include "frame/game_events.h"
#include "frame/pref_keys.h"
#include "frame/reference_manager.h"
#include "levelgen/level_rule.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "ui/camera/perspective_switcher.h"

namespace levels {

namespace {
const engine::ui::CodeText kLevelCaption{"关卡: {0}", "levels/game_manager"};
const engine::ui::CodeText kWinLevelLine{"第 {0} 关", "levels/game_manager"};
}  // namespace

namespace {

void setActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.get()) o->setActive(active);
}

// Gives null for an index past the end as well as for an unset entry, so callers need only one
// null check.
template <class T>
T* at(const std::vector<engine::Ref<T>>& list, size_t index) {
    return index < list.size() ? list[index].get() : nullptr;
}

void setPrice(engine::SceneObject* machine, int32_t price) {
    if (!machine) return;
    if (auto* point = machine->getComponent<stations::PurchasableItem>()) point->Price = price;
}

}  // namespace

// Example: authored 12 with 10 assets at level 12 gives past = 12 - 9 = 3 and step = (12 + 9) / 10
// = 2, so the size is 12 + 3 * 2 = 18, below the cap of 48.
int32_t storeSizeForLevel(int32_t authored, int32_t level, size_t assetCount) {
    if (authored <= 0 || assetCount == 0 || level < 0 || size_t(level) < assetCount)
        return authored;
    const int64_t past = int64_t(level) - int64_t(assetCount - 1);
    // Adding 9 before dividing rounds the tenth up: 10 gives 1, while 11 gives 2. The arithmetic
    // is 64-bit so that a very high level number cannot overflow past * step.
    const int64_t step = std::max<int64_t>(1, (int64_t(authored) + 9) / 10);
    const int64_t most = int64_t(authored) * 4;
    return int32_t(std::min(most, int64_t(authored) + past * step));
}

void GameManager::awake() {
    frame::publishIfNone(instance, this);
    // Content checks guarantee the list lengths; the guards keep a broken test scene safe.
    for (size_t i = 0; i < shipStoreCollection.size(); ++i) {
        setActive(shipStoreCollection[i], false);
        if (i < shipStoreCollectionPoint.size()) setActive(shipStoreCollectionPoint[i], false);
        if (i < trainStoreCollection.size()) setActive(trainStoreCollection[i], false);
    }
    for (size_t j = 0; j < basicMachineBothActive.size(); ++j) {
        setActive(basicMachineBothActive[j], false);
        if (j < medMachineBothActive.size()) setActive(medMachineBothActive[j], false);
        if (j < proMachineBothActive.size()) setActive(proMachineBothActive[j], false);
    }
    // The win tween later moves the ship from this local origin to z 30.
    if (engine::SceneObject* s = ship.get()) s->setLocalPosition({0, 0, 0});

    engine::PreferenceStore* prefs = world().services().prefs;
    const int32_t n = prefs ? prefs->getInt(frame::keys::LevelNo, 0) : 0;
    currentLevelData = nullptr;
    currentLayout.clear();
    currentAreaOrder.clear();
    // Past the authored levels the rule makes the level, its store sizes already grown.
    bool grown = false;
    if (!levelsDetails.empty()) {
        if (n >= 0 && size_t(n) < levelsDetails.size()) {
            // The stored number is 0-based, so 0 picks the first asset, while the captions below
            // show it plus one.
            currentLevelData = levelsDetails[size_t(n)];
        } else if (levelRule && n >= 0) {
            const int32_t worldShown = prefs ? prefs->getInt(frame::keys::worldLevel, 0) : 0;
            levelgen::GeneratedLevel made =
                levelRule->generate(n, worldShown, levelsDetails.size());
            if (!made.level.levels.empty()) {
                // The generated data is moved into a member because made ends with this block,
                // while currentLevelData must stay valid for as long as the manager lives.
                generated_.levels = std::move(made.level.levels);
                generated_.helperPrices = std::move(made.level.helperPrices);
                generated_.areas = std::move(made.level.areas);
                currentLevelData = &generated_;
                currentLayout = std::move(made.layout);
                currentAreaOrder = std::move(made.areaOrder);
                grown = true;
            }
        }
        // Reached for a negative number, without a level rule, or when the rule returned no slots:
        // the last authored level is replayed and its stores are grown by storeSizeForLevel().
        if (!currentLevelData) currentLevelData = levelsDetails.back();
        if (currentLayout.empty()) currentLayout = levelgen::layoutName(currentLevelData);
    }
    if (engine::ui::Text* caption = levelNo.get())
        caption->setFormatted(kLevelCaption, {std::to_string(int64_t(n) + 1)});
    if (engine::ui::Text* line = winLevelNo.get())
        line->setFormatted(kWinLevelLine, {std::to_string(int64_t(n) + 1)});

    currentLevelTaker.clear();
    won_ = false;
    if (!currentLevelData) {
        engine::log::warning("GameManager: no level assets in levelsDetails");
        return;
    }
    const auto& slots = currentLevelData->levels;
    for (size_t k = 0; k < slots.size(); ++k) {
        // A slot without a matching list entry passes an empty reference, which setActive()
        // ignores.
        setActive(k < shipStoreCollection.size() ? shipStoreCollection[k]
                                                 : engine::Ref<engine::SceneObject>{},
                  true);
        setActive(k < shipStoreCollectionPoint.size() ? shipStoreCollectionPoint[k]
                                                      : engine::Ref<engine::SceneObject>{},
                  true);
        // Generated slots already carry their final size; passing them through storeSizeForLevel()
        // would grow them a second time. Only takers collected here count toward the win, so those
        // of unused stores cannot hold it up.
        if (stations::Taker* taker = at(shipTaker, k)) {
            taker->MaxTakerCount =
                grown ? slots[k].maxCounter
                      : storeSizeForLevel(slots[k].maxCounter, n, levelsDetails.size());
            taker->takerType = slots[k].takerType;
            currentLevelTaker.emplace_back(taker);
        }
        SetData(int32_t(k));
    }
    engine::traceEvent("level_start", [&] {
        // The stores as set up: kind and size of each (a level past the last asset grows them).
        nlohmann::json stores = nlohmann::json::array();
        for (const auto& taker : currentLevelTaker)
            if (const stations::Taker* t = taker.get())
                stores.push_back(
                    {{"kind", frame::kindIndex(t->takerType)}, {"size", t->MaxTakerCount}});
        nlohmann::json areas = nlohmann::json::array();
        if (currentLevelData)
            for (const lockedArea& a : currentLevelData->areas) areas.push_back(a.area);
        return nlohmann::json{{"level", n},
                              {"slots", slots.size()},
                              {"layout", currentLayout},
                              {"stores", std::move(stores)},
                              {"areas", std::move(areas)}};
    });
}

void GameManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

// The slot index selects the machine tier and also which of the slot's three flags is read: 1
// means the med lists, 2 the pro lists, and any other index the basic ones.
void GameManager::SetData(int32_t i) {
    if (!currentLevelData || i < 0 || size_t(i) >= currentLevelData->levels.size()) return;
    const levelData& slot = currentLevelData->levels[size_t(i)];
    const std::vector<engine::Ref<engine::SceneObject>>* tier = &basicMachineBothActive;
    bool both = slot.basicMachineBothActive;
    if (i == 1) {
        tier = &medMachineBothActive;
        both = slot.medMachineBothActive;
    } else if (i == 2) {
        tier = &proMachineBothActive;
        both = slot.proMachineBothActive;
    }
    engine::SceneObject* first = at(*tier, 0);
    engine::SceneObject* second = at(*tier, 1);
    // The first machine is active and priced either way. The flag decides whether the second one
    // joins it, and only then is purchasablePrice_2 applied.
    if (both) {
        if (second) second->setActive(true);
        if (first) first->setActive(true);
        setPrice(second, slot.purchasablePrice_2);
    } else {
        if (second) second->setActive(false);
        if (first) first->setActive(true);
    }
    setPrice(first, slot.purchasablePrice_1);
}

void GameManager::checkStatusGame() {
    // A single taker that is null or not yet full ends the check, so this can be called after each
    // store fills and acts only on the last one.
    for (const auto& taker : currentLevelTaker)
        if (!taker || !taker->isFull) return;
    if (won_) return;  // the store takers refuse items once full; this guards a double call
    won_ = true;
    engine::PreferenceStore* prefs = world().services().prefs;
    // This is the level just won; both the stored number and the popup's caption are based on it.
    // The trace event below also reports this value, not the increased one.
    const int32_t level = prefs ? prefs->getInt(frame::keys::LevelNo, 0) : 0;
    if (prefs) {
        // The level number stops at the top of its range instead of wrapping to a negative one.
        prefs->setInt(frame::keys::LevelNo,
                      level < std::numeric_limits<int32_t>::max() ? level + 1 : level);
        // Saved before the ad and the popup, so the progress is kept even if the player leaves
        // during either of them.
        prefs->save();
    }
    ++winsThisRun;
    engine::traceEvent("level_won", [&] { return nlohmann::json{{"level", level}}; });
    frame::GameEvents::note({"level_won", -1, 1, {}});

    if (engine::Camera* camera = engine::Camera::main(world()))
        if (auto* switcher = camera->object()->getComponent<ui::PerspectiveSwitcher>())
            switcher->winAnimation();
    if (ads::AdsController* ads = ads::AdsController::_instance.get())
        ads->ShowInterstitialAd();
    else
        engine::log::warning(
            "GameManager: no AdsController registered; the win shows no interstitial");
    if (engine::SceneObject* s = ship.get())
        if (auto* tweens = world().system<engine::TweenSystem>())
            tweens->localMove(s, {0, 0, 30}, 35.0f);
    setActive(levelWinParticle, true);
    setActive(levelWinFireParticle, true);
    // The delayed call captures this manager and opens the popup later; won() already returns true
    // in the meantime.
    if (winPopupDelay > 0.0f)
        invoke([this] { setActive(levelWinPopup, true); }, winPopupDelay);
    else
        setActive(levelWinPopup, true);
}

void GameManager::nextBtnClick() {
    // Nothing is passed along, because the level to play comes from the preferences that
    // checkStatusGame() wrote.
    world().loadScene(1);
}

}  // namespace levels
