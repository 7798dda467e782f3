#include "app/autoplay/autoplay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "app/input_script.h"
#include "engine/nav/navigation_system.h"
#include "engine/platform/headless.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_system.h"
#include "frame/idle_data.h"
#include "frame/resource_type.h"
#include "idle/arcade_manager.h"
#include "idle/boost_manager.h"
#include "idle/build.h"
#include "idle/idle_manager.h"
#include "idle/reward_manager.h"
#include "idle/upgrade.h"
#include "levels/game_manager.h"
#include "player/tree_health.h"
#include "stack/player_collectable.h"
#include "stack/trash_controller.h"
#include "stations/giver.h"
#include "stations/purchasable_item.h"
#include "stations/taker.h"
#include "stations/trigger_zones.h"
#include "ui/tutorial_manager.h"
#include "ui/window_manager.h"

namespace app {

namespace {

using engine::SceneObject;
using engine::Vec3;

// Every wait of the demo player is in game seconds, so it plays alike at any frame rate (a
// window's frame rate changes with the machine; the headless clock runs 60 frames a second).
constexpr double kThinkSeconds = 0.2;        // between decisions
constexpr double kCelebrationSeconds = 5.0;  // at the win popup
constexpr double kFirstTapSeconds = 0.5;     // before the first touch
constexpr double kPatienceSeconds = 10.0;    // a kind that has not grown is delivered as it is
constexpr double kChoreSeconds = 8.0;        // between idle chores
constexpr double kWindowSeconds = 0.5;       // for a window to open
constexpr double kStuckSeconds = 1.0;        // without moving before a sidestep
constexpr double kSidestepSeconds = 0.5;     // the length of a sidestep

template <class T>
void gather(SceneObject* o, std::vector<T*>& out, bool hidden = false) {
    if (!o->activeSelf() && !hidden) return;
    if (T* c = o->getComponent<T>(); c && c->enabled()) out.push_back(c);
    for (SceneObject* child : o->children()) gather(child, out, hidden);
}

/// Every component of a type on active objects (or, with `hidden`, on all objects: rows of a
/// closed window, for example).
template <class T>
std::vector<T*> all(engine::World& world, bool hidden = false) {
    std::vector<T*> out;
    for (SceneObject* root : world.roots()) gather(root, out, hidden);
    return out;
}

float flatDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

/// The zone a station is used through: its relay's object, else its own.
template <class Station>
Vec3 zoneOf(const Station* s) {
    if (auto* relay = s->ObjectTrigger.get()) return relay->object()->position();
    return s->object()->position();
}

/// The first button under `root` whose click runs an operation named `op` (active ones only,
/// unless `hidden`).
engine::ui::Button* buttonRunning(SceneObject* root, const std::string& op, bool hidden = false) {
    std::vector<engine::ui::Button*> buttons;
    gather(root, buttons, hidden);
    for (auto* b : buttons)
        for (size_t i = 0; i < b->onClick.listenerCount(); ++i) {
            const std::string& d = b->onClick.description(i);
            if (d.size() >= op.size() + 1 && d.compare(d.size() - op.size(), op.size(), op) == 0 &&
                d[d.size() - op.size() - 1] == '.')
                return b;
        }
    return nullptr;
}

engine::ui::Button* firstButton(SceneObject* root) {
    std::vector<engine::ui::Button*> buttons;
    gather(root, buttons);
    return buttons.empty() ? nullptr : buttons.front();
}

struct Stock {
    stack::PlayerCollectable* stack = nullptr;
    int count(int kind) const {
        if (!stack) return 0;
        auto* v = stack->CurrentCollectedCounts[size_t(std::clamp(kind, 0, 6))];
        return v ? v->Value : 0;
    }
    int capacity() const {
        return stack && stack->MaxCollectableCount ? stack->MaxCollectableCount->Value : 0;
    }
};

}  // namespace

/// A point for the steering finger that no interface element catches.
engine::Vec2 Autoplay::fingerPoint(engine::World& world) {
    if (fingerChosen_) return finger_;
    const engine::Screen* screen = world.services().screen;
    const float w = screen ? float(screen->width()) : 720.0f;
    const float h = screen ? float(screen->height()) : 1280.0f;
    const engine::Vec2 candidates[] = {{0.5f, 0.7f}, {0.5f, 0.55f}, {0.25f, 0.6f}, {0.75f, 0.6f},
                                       {0.5f, 0.4f}, {0.3f, 0.45f}, {0.7f, 0.45f}};
    finger_ = engine::Vec2{w * 0.5f, h * 0.7f};
    if (auto* ui = world.system<engine::ui::UiSystem>()) {
        for (engine::Vec2 c : candidates) {
            const engine::Vec2 p{c.x * w, c.y * h};
            SceneObject* hit = ui->raycast(p);
            if (!hit || hit->getComponentInParent<engine::ui::Joystick>()) {
                finger_ = p;
                break;
            }
        }
    }
    fingerChosen_ = true;
    return finger_;
}

uint32_t Autoplay::nextRandom() {
    rng_ = rng_ * 1664525u + 1013904223u;
    return rng_ >> 8;
}

bool Autoplay::tapInterface(engine::World& world, SceneObject* object,
                            engine::ScriptedInput& input) {
    if (!object || !interfaceObjectCentre(world, object, pressPoint_)) return false;
    input.setJoystick(std::nullopt);
    if (input.pointerHeld()) {
        input.setPointer(false, input.pointerPosition());
        pressPhase_ = 1;  // lift first, press next frame
    } else {
        input.setPointer(true, pressPoint_);
        pressPhase_ = 2;  // release next frame
    }
    return true;
}

void Autoplay::apply(engine::World& world, engine::ScriptedInput& input) {
    ++frame_;
    now_ = world.time().time;
    if (pressPhase_ == 1) {
        input.setPointer(true, pressPoint_);
        pressPhase_ = 2;
        return;
    }
    if (pressPhase_ == 2) {
        input.setPointer(false, pressPoint_);
        pressPhase_ = 0;
        return;
    }
    if (!firstTapDone_ && now_ >= kFirstTapSeconds) {
        // The first touch hands the camera from the island view to the play view.
        const engine::Screen* screen = world.services().screen;
        pressPoint_ = screen ? engine::Vec2{screen->width() * 0.5f, screen->height() * 0.3f}
                             : engine::Vec2{360, 400};
        input.setJoystick(std::nullopt);
        input.setPointer(true, pressPoint_);
        pressPhase_ = 2;
        firstTapDone_ = true;
        return;
    }
    if (!presses_.empty()) {
        SceneObject* next = presses_.front().get();  // null once a scene load took it
        presses_.erase(presses_.begin());
        if (tapInterface(world, next, input)) return;
    }
    if (now_ >= nextThink_) {
        think(world);
        nextThink_ = now_ + kThinkSeconds;
        replan_ = true;
        if (!presses_.empty()) {
            SceneObject* next = presses_.front().get();
            presses_.erase(presses_.begin());
            if (tapInterface(world, next, input)) return;
        }
    }
    steer(world, input);
}

void Autoplay::think(engine::World& world) {
    hasTarget_ = false;
    fingerChosen_ = false;  // windows come and go: find a free spot again
    SceneObject* playerObject = world.findWithTag("Player");
    if (!playerObject) {
        goal_ = "no player";
        return;
    }
    Stock stock{playerObject->getComponent<stack::PlayerCollectable>()};
    const Vec3 me = playerObject->position();

    // Panels that wait for a press come first: the level's win popup, the tutorial.
    if (auto* gm = levels::GameManager::instance.get()) {
        SceneObject* popup = gm->levelWinPopup.get();
        if (popup && (popup->activeInHierarchy() || gm->won())) {
            // Enjoy the celebration (camera, ship, fireworks) for a while, then go on.
            if (popupSince_ < 0) popupSince_ = now_;
            goal_ = "celebrate";
            if (now_ - popupSince_ >= kCelebrationSeconds) {
                goal_ = "next level";
                if (auto* b = buttonRunning(popup, "nextBtnClick"))
                    presses_.emplace_back(b->object());
            }
            return;
        }
        popupSince_ = -1;
    }
    for (auto* tutorial : all<ui::TutorialManager>(world)) {
        SceneObject* panel = tutorial->tutorialParent.get();
        if (panel && panel->activeInHierarchy()) {
            goal_ = "read the tutorial";
            if (auto* b = firstButton(panel)) presses_.emplace_back(b->object());
            return;
        }
    }

    if (idleTurn(world)) return;

    const auto takers = all<stations::Taker>(world);
    const auto givers = all<stations::Giver>(world);
    const auto points = all<stations::PurchasableItem>(world);
    const auto trees = all<player::TreeHealth>(world);
    const auto doors = all<stations::DoorTrigger>(world);
    const auto trashes = all<stack::TrashController>(world);

    auto go = [&](const char* why, SceneObject* object, Vec3 where, float radius, bool pushInto) {
        goal_ = why;
        target_ = Target{object, where, radius, pushInto};
        hasTarget_ = true;
    };

    // What the level still wants: the store takers that are not full.
    struct Need {
        stations::Taker* taker;
        int kind;
        int remaining;
    };
    std::vector<Need> needs;
    auto isStore = [](const stations::Taker* t) { return !t->giver && !t->isTakerAndGiver; };
    if (auto* gm = levels::GameManager::instance.get()) {
        for (const auto& ref : gm->currentLevelTaker)
            if (auto* t = ref.get(); t && !t->isFull && t->object()->activeInHierarchy())
                needs.push_back(
                    {t, frame::kindIndex(t->takerType), t->MaxTakerCount - t->TakedObjectsCount});
    } else {
        for (auto* t : takers)
            if (isStore(t) && !t->isFull)
                needs.push_back(
                    {t, frame::kindIndex(t->takerType), t->MaxTakerCount - t->TakedObjectsCount});
    }
    if (needs.empty()) {
        goal_ = "nothing to do";
        return;
    }
    std::sort(needs.begin(), needs.end(),
              [](const Need& a, const Need& b) { return a.remaining < b.remaining; });

    // How to come by `kind`: recursively through the chain of converters, machines to buy,
    // trees and the market. Returns false when nothing on the island makes it yet.
    std::function<bool(int, int, int)> obtain = [&](int kind, int wanted, int depth) -> bool {
        if (depth > 6) return false;
        const int have = stock.count(kind);
        const int room = std::max(0, stock.capacity() - stock.stack->TotalCollectedCount);
        // Givers of the kind with gifts ready: collect until enough or the stack is full.
        stations::Giver* bestGiver = nullptr;
        float best = std::numeric_limits<float>::max();
        for (auto* g : givers) {
            if (frame::kindIndex(g->collectableType) != kind || g->GiftList.empty()) continue;
            const float d = flatDistance(me, zoneOf(g));
            if (d < best) best = d, bestGiver = g;
        }
        if (bestGiver && have < wanted && room > 0 && have < stock.capacity()) {
            go("collect from a giver", bestGiver->object(), zoneOf(bestGiver), 0.6f, false);
            return true;
        }
        // Converters that make the kind: feed them, or wait at their giver while they work.
        for (auto* t : takers) {
            stations::Giver* out = t->giver.get();
            if (!out || frame::kindIndex(out->collectableType) != kind) continue;
            if (!t->object()->activeInHierarchy() || !out->object()->activeInHierarchy()) continue;
            const int input = frame::kindIndex(t->takerType);
            if (stock.count(input) > 0 && t->TakedObjectsCount < t->MaxTakerCount) {
                go("feed a machine", t->object(), zoneOf(t), 0.6f, false);
                return true;
            }
            if (t->TakedObjectsCount > 0 || t->isConverting) {
                go("wait for a machine", out->object(), zoneOf(out), 0.6f, false);
                return true;
            }
            if (obtain(input, t->MaxTakerCount, depth + 1)) return true;
        }
        // A giver that makes the kind by itself while the player stands there (a counting
        // giver, a pile that refills): go and wait beside it.
        for (auto* g : givers) {
            if (frame::kindIndex(g->collectableType) != kind) continue;
            bool fed = false;
            for (auto* t : takers)
                if (t->giver.get() == g) fed = true;
            if (fed || have >= stock.capacity() || room <= 0) continue;
            go("wait at a giver", g->object(), zoneOf(g), 0.6f, false);
            return true;
        }
        // Raw goods: trees that give the kind.
        player::TreeHealth* bestTree = nullptr;
        best = std::numeric_limits<float>::max();
        for (auto* tree : trees) {
            if (frame::kindIndex(tree->collectableType) != kind || tree->IsDead()) continue;
            const float d = flatDistance(me, tree->object()->position());
            if (d < best) best = d, bestTree = tree;
        }
        if (bestTree && have < stock.capacity()) {
            go("chop a tree", bestTree->object(), bestTree->object()->position(), 1.2f, true);
            return true;
        }
        // Coins come from the market: gather enough logs for what is wanted, then sell there.
        if (kind == 0 && !doors.empty()) {
            auto* am = idle::ArcadeManager::instance.get();
            const int rate =
                am && am->ArcadeData ? std::max(am->ArcadeData->ResourceToCoinMultiply, 1) : 1;
            const int logsWanted = std::max(1, std::min(stock.capacity(), (wanted - have) * rate));
            SceneObject* panel = am ? am->MarketPanel.get() : nullptr;
            const int logs = stock.count(1);
            if (logs >= rate && panel && panel->activeInHierarchy()) {
                if (auto* b = buttonRunning(panel, "SellResourceButton"))
                    presses_.emplace_back(b->object());
                go("sell logs", playerObject, me, 10.0f, false);
                return true;
            }
            if (logs >= logsWanted || (logs >= rate && !obtain(1, logsWanted, depth + 1))) {
                go("walk to the market", doors.front()->object(),
                   doors.front()->object()->position(), 0.5f, false);
                return true;
            }
            return obtain(1, logsWanted, depth + 1);
        }
        return false;
    };

    // Pay for a machine or area that is on offer: bring its kind, then stand on it. The level's
    // machines come first (they make what the stores want), then the rest, cheapest first.
    auto buySomething = [&]() -> bool {
        std::vector<const stations::PurchasableItem*> levelMachines;
        if (auto* gm = levels::GameManager::instance.get())
            for (const auto* tier : {&gm->basicMachineBothActive, &gm->medMachineBothActive,
                                     &gm->proMachineBothActive})
                for (const auto& m : *tier)
                    if (SceneObject* o = m.get())
                        if (auto* p = o->getComponent<stations::PurchasableItem>())
                            levelMachines.push_back(p);
        // What each point would start making: the givers in its tree, hidden until bought.
        std::vector<int> neededKinds;
        for (const Need& n : needs) neededKinds.push_back(n.kind);
        for (size_t i = 0; i < neededKinds.size() && i < 16; ++i)  // and the inputs of their chain
            for (auto* t : all<stations::Taker>(world, true))
                if (stations::Giver* out = t->giver.get();
                    out && frame::kindIndex(out->collectableType) == neededKinds[i]) {
                    const int input = frame::kindIndex(t->takerType);
                    if (std::find(neededKinds.begin(), neededKinds.end(), input) ==
                        neededKinds.end())
                        neededKinds.push_back(input);
                }
        auto producedNow = [&](int kind) {
            for (auto* g : givers)
                if (frame::kindIndex(g->collectableType) == kind) return true;
            return false;
        };
        auto rank = [&](const stations::PurchasableItem* p) {
            std::vector<stations::Giver*> makes;
            gather(p->object(), makes, true);
            int best = 3;
            for (auto* g : makes) {
                const int kind = frame::kindIndex(g->collectableType);
                const bool wanted =
                    std::find(neededKinds.begin(), neededKinds.end(), kind) != neededKinds.end();
                if (wanted && !producedNow(kind))
                    best = std::min(best, 0);
                else if (!producedNow(kind))
                    best = std::min(best, 2);
            }
            const bool machine =
                std::find(levelMachines.begin(), levelMachines.end(), p) != levelMachines.end();
            if (makes.empty()) best = 2;  // an area or a turbine
            if (machine && best > 1) best = best == 3 ? 3 : 1;
            return std::pair<int, int>{best, p->runtimePrice};
        };
        std::vector<stations::PurchasableItem*> forSale;
        for (auto* p : points)
            if (!p->isPurchased && p->runtimePrice > 0) forSale.push_back(p);
        std::stable_sort(forSale.begin(), forSale.end(),
                         [&](auto* a, auto* b) { return rank(a) < rank(b); });
        for (auto* point : forSale) {
            const int kind = frame::kindIndex(point->purchasableType);
            const int due = std::min(point->runtimePrice, std::max(stock.capacity(), 1));
            if (stock.count(kind) >= due) {
                go("pay for a machine", point->object(), zoneOf(point), 0.5f, false);
                return true;
            }
            if (obtain(kind, point->runtimePrice, 1)) return true;
            if (stock.count(kind) > 0) {
                go("pay for a machine", point->object(), zoneOf(point), 0.5f, false);
                return true;
            }
        }
        return false;
    };

    // Items whose counters were sold or spent elsewhere still ride on the back; once they fill
    // the stack the givers refuse more, so empty it (when no coins would be lost).
    if (stock.stack && !trashes.empty()) {
        int counted = 0;
        for (int k = 1; k <= 6; ++k) counted += std::max(stock.count(k), 0);
        const int total = stock.stack->TotalCollectedCount;
        if (total >= stock.capacity() && counted < total && stock.count(0) == 0) {
            go("empty the stack", trashes.front()->object(), trashes.front()->object()->position(),
               0.5f, false);
            return;
        }
    }

    // Patience: a kind that has not grown for ten seconds is delivered as it is.
    for (int k = 0; k < 7; ++k) {
        const int c = stock.count(k);
        if (c > lastCount_[size_t(k)]) lastGain_[size_t(k)] = now_;
        lastCount_[size_t(k)] = c;
    }
    for (const Need& need : needs) {
        const int have = stock.count(need.kind);
        const int enough = std::min(need.remaining, stock.capacity());
        const bool stalled = now_ - lastGain_[size_t(need.kind)] > kPatienceSeconds;
        if (have > 0 && (have >= enough || stalled)) {
            go("deliver to the ship", need.taker->object(), zoneOf(need.taker), 0.5f, false);
            return;
        }
        if (obtain(need.kind, enough, 0)) return;
        if (have > 0) {
            go("deliver to the ship", need.taker->object(), zoneOf(need.taker), 0.5f, false);
            return;
        }
    }
    if (buySomething()) return;
    // Nothing helps: a stack full of goods nobody wants goes to the trash.
    if (stock.stack && stock.stack->TotalCollectedCount > 0 && !trashes.empty()) {
        go("empty the stack", trashes.front()->object(), trashes.front()->object()->position(),
           0.5f, false);
        return;
    }
    goal_ = "wait";
}

namespace {

engine::ui::Button* anyButtonRunning(engine::World& world, const std::string& op,
                                     bool hidden = false) {
    for (SceneObject* root : world.roots())
        if (auto* b = buttonRunning(root, op, hidden)) return b;
    return nullptr;
}

/// The window that holds `object` (its nearest ancestor carrying a Window).
SceneObject* windowOf(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->parent())
        if (o->getComponent<engine::ui::Window>()) return o;
    return nullptr;
}

bool visible(SceneObject* o) {
    return o && o->activeInHierarchy();
}

}  // namespace

bool Autoplay::idleTurn(engine::World& world) {
    // A window opened by the last chore: do its business, then close it.
    if (openWindow_) {
        SceneObject* window = openWindow_.get();
        if (!visible(window)) {
            openWindow_.reset(nullptr);
            return false;
        }
        if (idleWindowStep_ == 0) {
            idleWindowStep_ = 1;
            return true;  // let the opening transition settle
        }
        openWindow_.reset(nullptr);
        engine::ui::Button* close = nullptr;
        if (auto* w = window->getComponent<engine::ui::Window>()) close = w->closeButton.get();
        if (!close) close = buttonRunning(window, "Close");
        if (close && visible(close->object())) {
            presses_.emplace_back(close->object());
            goal_ = "close a window";
            return true;
        }
        return false;
    }
    if (now_ < nextIdle_) return false;
    auto* idle = idle::IdleManager::instance.get();
    const frame::RD_IdleData* data = idle ? idle->data : nullptr;
    if (!data || !data->gameLoaded || !data->loadIdleManager) return false;
    nextIdle_ = now_ + kChoreSeconds;
    const double money = data->moneyAmountDouble;
    const int chore = idleChore_++ % 5;

    auto openAndPress = [&](const char* openOp, SceneObject* rowButton, const char* why) {
        if (!rowButton) return false;
        if (!visible(rowButton)) {
            if (auto* open = anyButtonRunning(world, openOp)) {
                presses_.emplace_back(open->object());
                goal_ = why;
                nextIdle_ = now_ + kWindowSeconds;  // come back once the window is open
                --idleChore_;
                return true;
            }
            return false;
        }
        presses_.emplace_back(rowButton);
        openWindow_.reset(windowOf(rowButton));
        idleWindowStep_ = 0;
        goal_ = why;
        return true;
    };

    switch (chore) {
        case 0: {  // tap for money
            auto* tap = anyButtonRunning(world, "IdleButton");
            if (!tap) tap = anyButtonRunning(world, "IdleAction");
            if (!tap || !visible(tap->object())) return false;
            for (int i = 0; i < 3; ++i) presses_.emplace_back(tap->object());
            goal_ = "tap for money";
            return true;
        }
        case 1: {  // the cheapest building that money buys
            auto* build = idle::Build::instance.get();
            if (!build || !build->rd_Build) return false;
            SceneObject* best = nullptr;
            int32_t bestPrice = 0;
            for (auto* row : all<idle::BuildItem>(world, true)) {
                const auto& prices = build->rd_Build->buildPrices;
                if (row->btnNo < 0 || size_t(row->btnNo) >= prices.size()) continue;
                const int32_t price = prices[size_t(row->btnNo)];
                auto* button = row->buildButtonGUI.get();
                if (!button || !button->interactable || money <= double(price)) continue;
                if (!best || price < bestPrice) best = button->object(), bestPrice = price;
            }
            return openAndPress("OpenBuildWindow", best, "buy a building");
        }
        case 2: {  // the cheapest research level that money buys
            auto* upgrade = idle::Upgrade::instance.get();
            if (!upgrade || !upgrade->rd_Upgrade) return false;
            SceneObject* best = nullptr;
            int32_t bestPrice = 0;
            for (auto* row : all<idle::UpgradeItem>(world, true)) {
                const auto& prices = upgrade->rd_Upgrade->upgradePrices;
                const auto& levels = upgrade->rd_Upgrade->upgradeAmounts;
                const size_t i = size_t(std::max(row->btnNo, 0));
                if (i >= prices.size() || (i < levels.size() && levels[i] >= 10)) continue;
                auto* button = row->upgradeButtonGUI.get();
                if (!button || !button->interactable || money <= double(prices[i])) continue;
                if (!best || prices[i] < bestPrice) best = button->object(), bestPrice = prices[i];
            }
            return openAndPress("OpenUpgradeWindow", best, "research");
        }
        case 3: {  // a boost when none runs
            auto candidates = all<idle::BoostManager>(world);
            auto* boosts = candidates.empty() ? nullptr : candidates.front();
            if (!boosts || !boosts->boostData || boosts->boostData->isBoostActive) return false;
            auto* use = anyButtonRunning(world, "BoostGame", true);
            return openAndPress("OpenBoostWindow", use ? use->object() : nullptr, "start a boost");
        }
        default: {  // collect a pending reward: its button opens the reward window
            if (auto* collect = anyButtonRunning(world, "CollectRewardButton");
                collect && visible(collect->object())) {
                presses_.emplace_back(collect->object());
                openWindow_.reset(windowOf(collect->object()));
                idleWindowStep_ = 1;
                goal_ = "collect a reward";
                return true;
            }
            auto* windows = ui::WindowManager::instance.get();
            SceneObject* row = windows ? windows->rewardButtonsContainer.get() : nullptr;
            auto* reward = visible(row) ? firstButton(row) : nullptr;
            if (!reward) return false;
            presses_.emplace_back(reward->object());
            goal_ = "collect a reward";
            nextIdle_ = now_ + kWindowSeconds;
            --idleChore_;
            return true;
        }
    }
}

void Autoplay::steer(engine::World& world, engine::ScriptedInput& input) {
    SceneObject* playerObject = world.findWithTag("Player");
    if (!playerObject || !hasTarget_) {
        input.setPointer(false);
        input.setJoystick(std::nullopt);
        return;
    }
    const Vec3 me = playerObject->position();
    Vec3 aim = target_.position;
    const float distance = flatDistance(me, target_.position);
    if (distance <= target_.radius && !target_.pushInto) {
        // There: keep the finger down with the stick centred so the character stands still.
        input.setPointer(true, fingerPoint(world));
        input.setJoystick(engine::Vec2{0, 0});
        return;
    }
    // Follow the navigation mesh's path when there is one; straight otherwise.
    if (auto* nav = world.system<engine::NavigationSystem>(); nav && nav->hasMesh()) {
        if (replan_ || path_.empty()) {
            replan_ = false;
            Vec3 end = target_.position;
            Vec3 snapped;
            if (nav->samplePosition(end, 4.0f, snapped)) end = snapped;
            path_.clear();
            pathIndex_ = 1;
            if (!nav->calculatePath(me, end, path_)) path_.clear();
        }
        while (pathIndex_ < path_.size() && flatDistance(me, path_[pathIndex_]) < 0.4f)
            ++pathIndex_;
        if (pathIndex_ + 1 < path_.size()) aim = path_[pathIndex_];
    }
    // Unstick: a walk that has not moved for a second tries a short step to one side.
    if (flatDistance(me, lastPosition_) > 0.05f) {
        lastPosition_ = me;
        stuckSince_ = now_;
    } else if (now_ - stuckSince_ > kStuckSeconds && !target_.pushInto) {
        const float angle = float(nextRandom() % 628) / 100.0f;
        sidestep_ = engine::Vec2{std::cos(angle), std::sin(angle)};
        sidestepUntil_ = now_ + kSidestepSeconds;
        stuckSince_ = now_;
    }
    engine::Vec2 axes{aim.x - me.x, aim.z - me.z};
    if (now_ < sidestepUntil_) axes = sidestep_;
    const float length = axes.length();
    if (length < 1e-4f) {
        input.setPointer(true, fingerPoint(world));
        input.setJoystick(engine::Vec2{0, 0});
        return;
    }
    input.setPointer(true, fingerPoint(world));
    input.setJoystick(axes / length);
}

}  // namespace app
