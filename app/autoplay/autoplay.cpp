#include "app/autoplay/autoplay.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/input_script.h"
#include "engine/core/trace.h"
#include "engine/nav/navigation_system.h"
#include "engine/platform/headless.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_system.h"
#include "frame/idle_data.h"
#include "goals/goal_tracker.h"
#include "guide/guide_planner.h"
#include "idle/arcade_manager.h"
#include "idle/boost_manager.h"
#include "idle/build.h"
#include "idle/economy.h"
#include "idle/idle_manager.h"
#include "idle/offline_earnings.h"
#include "idle/reward_manager.h"
#include "idle/upgrade.h"
#include "idle/world_manager.h"
#include "levels/game_manager.h"
#include "stack/player_collectable.h"
#include "stations/purchasable_item.h"
#include "ui/tutorial_line_manager.h"
#include "ui/tutorial_manager.h"
#include "ui/window_manager.h"

namespace app {

namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr double kThinkEvery = 0.2;          // game seconds between decisions
constexpr double kCelebrationSeconds = 5.0;  // at the win popup
constexpr double kFirstTouch = 0.5;          // the first touch, after launch
constexpr double kIdleEvery = 8.0;           // one idle chore every eight seconds of play
constexpr double kWindowOpens = 0.5;         // a chore's window, from the press that opens it
constexpr double kStuckAfter = 1.0;          // a walk that has not moved for this long ...
constexpr double kSidestep = 0.5;            // ... steps aside for this long
// A thumb holds the stick while the way turns by less than this (cosine of 3 degrees), and
// sets it in hundredths: the stick changes a few times a second, not every frame, which keeps
// a recording of the run small.
constexpr float kStickHold = 0.99863f;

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

/// Walks the scene again when it may hold other components of the type than when last walked:
/// after a scene load, when one found is gone, or while none is found and objects come and go
/// (a scene builds its managers, one of each, with the scene).
template <class T>
void refresh(engine::World& world, SceneComponents<T>& cache) {
    bool walk = cache.scene != world.sceneLoadCount() ||
                (cache.found.empty() && cache.objects != world.objectCount());
    for (const auto& c : cache.found) walk = walk || !c;
    if (!walk) return;
    cache.found.clear();
    const auto visit = [&](const auto& self, SceneObject* o) -> void {
        if (T* c = o->getComponent<T>()) cache.found.emplace_back(c);
        for (SceneObject* child : o->children()) self(self, child);
    };
    for (SceneObject* root : world.roots()) visit(visit, root);
    cache.scene = world.sceneLoadCount();
    cache.objects = world.objectCount();
}

/// A found component that all<T>() would give: switched on, on an active object.
template <class T>
T* shown(const engine::Ref<T>& ref) {
    T* c = ref.get();
    return c && c->enabled() && c->object()->activeInHierarchy() ? c : nullptr;
}

float flatDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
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
    fingerFree_ = true;
    if (auto* ui = world.system<engine::ui::UiSystem>()) {
        // A window over the whole screen leaves no free spot: the finger stays up, or it
        // would press whatever of the window lies under it.
        fingerFree_ = false;
        for (engine::Vec2 c : candidates) {
            const engine::Vec2 p{c.x * w, c.y * h};
            SceneObject* hit = ui->raycast(p);
            if (!hit || hit->getComponentInParent<engine::ui::Joystick>()) {
                finger_ = p;
                fingerFree_ = true;
                break;
            }
        }
    }
    fingerChosen_ = true;
    return finger_;
}

double Autoplay::now(engine::World& world) const {
    return world.time().time;
}

uint32_t Autoplay::nextRandom() {
    rng_ = rng_ * 1664525u + 1013904223u;
    return rng_ >> 8;
}

bool Autoplay::tapInterface(engine::World& world, SceneObject* object,
                            engine::ScriptedInput& input) {
    if (!object || !interfaceObjectCentre(world, object, pressPoint_)) return false;
    // Something drawn over it (a window opened since) would take the press instead: a player
    // presses only what can be seen.
    if (auto* ui = world.system<engine::ui::UiSystem>()) {
        SceneObject* hit = ui->raycast(pressPoint_);
        bool onIt = false;
        for (SceneObject* o = hit; o && !onIt; o = o->parent()) onIt = o == object;
        if (!onIt) return false;
    }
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
    const double t = now(world);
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
    if (!firstTapDone_ && mode_ == Mode::Full && t > kFirstTouch) {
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
    if (t >= nextThink_) {
        think(world);
        nextThink_ = t + kThinkEvery;
        if (!presses_.empty()) {
            SceneObject* next = presses_.front().get();
            presses_.erase(presses_.begin());
            if (tapInterface(world, next, input)) return;
        }
    }
    // The line's target is read every frame, so the walk turns the moment the line does.
    if (following_) followLine(world, false);
    steer(world, input);
}

void Autoplay::think(engine::World& world) {
    fingerChosen_ = false;  // windows come and go: find a free spot again
    replanPath_ = true;     // and the path from where the walk has got to
    following_ = false;
    // A goal other than following the line: the next follow writes its goal afresh.
    struct Forget {
        Autoplay& self;
        ~Forget() {
            if (!self.following_) self.goalWhy_ = nullptr;
        }
    } forget{*this};
    const double t = now(world);

    // Panels that wait for a press come first: the level's win popup, the tutorial.
    if (auto* gm = levels::GameManager::instance.get()) {
        SceneObject* popup = gm->levelWinPopup.get();
        if (popup && (popup->activeInHierarchy() || gm->won())) {
            hasTarget_ = false;
            // Enjoy the celebration (camera, ship, fireworks) for a while, then go on.
            if (popupSince_ < 0) popupSince_ = t;
            goal_ = "celebrate";
            if (t - popupSince_ >= kCelebrationSeconds) {
                goal_ = "next level";
                if (auto* b = buttonRunning(popup, "nextBtnClick"))
                    presses_.emplace_back(b->object());
            }
            return;
        }
        popupSince_ = -1.0;
    }
    // The welcome-back window on a returning save: take what the island earned while away.
    refresh(world, offlineEarnings_);
    for (const auto& found : offlineEarnings_.found) {
        idle::OfflineEarnings* offline = shown(found);
        if (!offline) continue;
        engine::ui::Window* window = offline->window.get();
        engine::ui::Button* collect = offline->collectButton.get();
        if (window && window->isOpen() && window->object()->activeInHierarchy() && collect &&
            collect->object()->activeInHierarchy()) {
            hasTarget_ = false;
            goal_ = "collect the earnings while away";
            presses_.emplace_back(collect->object());
            return;
        }
    }
    refresh(world, tutorials_);
    for (const auto& found : tutorials_.found) {
        ui::TutorialManager* tutorial = shown(found);
        if (!tutorial) continue;
        SceneObject* panel = tutorial->tutorialParent.get();
        if (panel && panel->activeInHierarchy()) {
            hasTarget_ = false;
            goal_ = "read the tutorial";
            if (auto* b = firstButton(panel)) presses_.emplace_back(b->object());
            return;
        }
    }
    // A reached goal: take its reward once no window covers the panel (a press on it under a
    // window would go nowhere, and the window's chore would never be done).
    if (mode_ == Mode::Full)
        if (auto* goals = goals::GoalTracker::instance.get(); goals && goals->reached()) {
            SceneObject* claim = goals->claimButton.get();
            bool covered = false;
            for (auto* w : all<engine::ui::Window>(world)) covered = covered || w->isOpen();
            if (claim && claim->activeInHierarchy() && !covered) {
                goal_ = "collect a goal's reward";
                presses_.emplace_back(claim);
                return;
            }
        }
    if (mode_ == Mode::Full && idleTurn(world)) return;
    following_ = true;
    followLine(world, true);
}

void Autoplay::followLine(engine::World& world, bool chores) {
    auto* line = ui::TutorialLineManager::_instance.get();
    const guide::Plan* plan = line ? &line->target() : nullptr;
    if (!plan || !plan->valid()) {
        hasTarget_ = false;
        goal_ = "wait";
        goalWhy_ = nullptr;
        return;
    }
    SceneObject* object = plan->object.get();
    if (!hasTarget_ || target_.object.get() != object) replanPath_ = true;
    target_ = Target{plan->object, plan->position, plan->radius, plan->pushInto};
    hasTarget_ = true;
    if (plan->why != goalWhy_ || line->source() != goalSource_) {
        goalWhy_ = plan->why;
        goalSource_ = line->source();
        goal_ = std::string(goalSource_) + ": " + goalWhy_;
    }
    if (object != tracedTarget_.get()) {
        tracedTarget_.reset(object);
        engine::traceEvent("autoplay", [&] {
            return nlohmann::json{
                {"target", object ? nlohmann::json(object->path()) : nlohmann::json(nullptr)},
                {"goal", plan->why}};
        });
    }
    // The line has led into the market: sell there.
    if (chores && plan->place == guide::Place::Market) {
        auto* am = idle::ArcadeManager::instance.get();
        SceneObject* panel = am ? am->MarketPanel.get() : nullptr;
        SceneObject* me = world.findWithTag("Player");
        auto* stack = me ? me->getComponent<stack::PlayerCollectable>() : nullptr;
        auto* logs = stack ? stack->CurrentCollectedCounts[1] : nullptr;
        if (panel && panel->activeInHierarchy() && logs && logs->Value > 0)
            if (auto* b = buttonRunning(panel, "SellResourceButton"))
                presses_.emplace_back(b->object());
    }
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
        if (buyInWindow(world, window)) return true;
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
    const double t = now(world);
    if (t < nextIdle_) return false;
    auto* idle = idle::IdleManager::instance.get();
    const frame::RD_IdleData* data = idle ? idle->data : nullptr;
    if (!data || !data->gameLoaded || !data->loadIdleManager) return false;
    nextIdle_ = t + kIdleEvery;
    const double money = data->moneyAmountDouble;
    const int chore = idleChore_++ % 5;

    auto openAndPress = [&](const char* openOp, SceneObject* rowButton, const char* why) {
        if (!rowButton) return false;
        if (!visible(rowButton)) {
            if (auto* open = anyButtonRunning(world, openOp)) {
                presses_.emplace_back(open->object());
                goal_ = why;
                nextIdle_ = t + kWindowOpens;  // come back once the window is open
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
        case 1:    // the cheapest useful purchase that money buys: a building, a research level
        case 2: {  // or the next world (saved for once it is within reach)
            purchasesThisVisit_ = 0;
            const auto want = nextPurchase(world, money);
            SceneObject* row = want ? purchaseButton(world, *want) : nullptr;
            if (!row) return false;
            const char* opener = std::string_view(want->what) == "build"      ? "OpenBuildWindow"
                                 : std::string_view(want->what) == "research" ? "OpenUpgradeWindow"
                                                                              : "OpenWorldWindow";
            if (!visible(row)) {
                if (auto* open = anyButtonRunning(world, opener)) {
                    presses_.emplace_back(open->object());
                    goal_ = "open a window to buy";
                    nextIdle_ = t + kWindowOpens;  // come back once the window is open
                    windowAwaited_ = nextIdle_ + kThinkEvery;
                    --idleChore_;
                    return true;
                }
                return false;
            }
            openWindow_.reset(windowOf(row));
            idleWindowStep_ = 1;
            return buyInWindow(world, openWindow_.get());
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
            nextIdle_ = t + kWindowOpens;
            --idleChore_;
            return true;
        }
    }
}

std::optional<idle::Purchase> Autoplay::nextPurchase(engine::World& world, double money) const {
    auto cheapest = idle::cheapestUsefulPurchase(world);
    if (!cheapest) return std::nullopt;
    // The next world is saved for once its price is within reach of the small purchases: then
    // nothing else is bought until it is.
    auto* worlds = idle::WorldManager::instance.get();
    if (worlds && worlds->worldData && worlds->data &&
        cheapest->what != std::string_view("world")) {
        const int32_t next = worlds->ownedWorld() + 1;
        const auto& prices = worlds->worldData->worldPrices;
        if (next >= 1 && size_t(next) < prices.size() &&
            double(prices[size_t(next)]) <= kSaveForWorld * double(cheapest->price))
            cheapest = idle::Purchase{"world", next, prices[size_t(next)]};
    }
    // A gate of the level priced in money is paid first: its area serves the level now.
    double gates = 0.0;
    for (const stations::PurchasableItem* point : all<stations::PurchasableItem>(world))
        if (point->moneyPrice > 0 && !point->isPurchased) gates += double(point->moneyPrice);
    if (!(money > double(cheapest->price) + gates)) return std::nullopt;
    return cheapest;
}

SceneObject* Autoplay::purchaseButton(engine::World& world, const idle::Purchase& want) const {
    const std::string_view what = want.what;
    if (what == "build") {
        for (auto* row : all<idle::BuildItem>(world, true))
            if (row->btnNo == want.row)
                if (auto* b = row->buildButtonGUI.get()) return b->object();
    } else if (what == "research") {
        for (auto* row : all<idle::UpgradeItem>(world, true))
            if (row->btnNo == want.row)
                if (auto* b = row->upgradeButtonGUI.get()) return b->object();
    } else if (auto* worlds = idle::WorldManager::instance.get()) {
        if (auto* b = worlds->PurchaseButton.get()) return b->object();
    }
    return nullptr;
}

bool Autoplay::buyInWindow(engine::World& world, SceneObject* window) {
    // A player with a catalogue open buys what money buys there, a few rows at a time.
    if (purchasesThisVisit_ >= kPurchasesPerVisit) return false;
    auto* idle = idle::IdleManager::instance.get();
    const frame::RD_IdleData* data = idle ? idle->data : nullptr;
    if (!data) return false;
    const auto want = nextPurchase(world, data->moneyAmountDouble);
    SceneObject* button = want ? purchaseButton(world, *want) : nullptr;
    if (!button || !visible(button) || windowOf(button) != window) return false;
    if (want->what == std::string_view("world")) {
        // Page to the world first.
        auto* worlds = idle::WorldManager::instance.get();
        if (worlds->slider != want->row) {
            auto* page =
                worlds->slider < want->row ? worlds->NextButton.get() : worlds->BackButton.get();
            if (!page || !visible(page->object()) || !page->interactable) return false;
            presses_.emplace_back(page->object());
            goal_ = "page to a world";
            return true;
        }
    }
    // A row below the list's fold is scrolled to first, as a finger would.
    if (auto* list = button->getComponentInParent<engine::ui::ScrollView>()) {
        auto* rect = button->getComponent<engine::ui::RectTransform>();
        auto* view = list->object()->getComponent<engine::ui::RectTransform>();
        if (auto* ui = world.system<engine::ui::UiSystem>(); ui && rect && view) {
            ui->layout();
            const auto r = rect->canvasRect(), v = view->canvasRect();
            if (r.y < v.y || r.y + r.h > v.y + v.h)
                list->setScrollPosition(list->scrollPosition() + (r.y + r.h * 0.5f) -
                                        (v.y + v.h * 0.5f));
        }
    }
    presses_.emplace_back(button);
    ++purchasesThisVisit_;
    goal_ = want->what == std::string_view("build")      ? "buy a building"
            : want->what == std::string_view("research") ? "research"
                                                         : "buy a world";
    engine::traceEvent("autoplay_buy", [&] {
        return nlohmann::json{{"what", want->what}, {"row", want->row}, {"price", want->price}};
    });
    return true;
}

void Autoplay::steer(engine::World& world, engine::ScriptedInput& input) {
    // Looked up again only when the player is gone (a new scene): no scene walk per frame.
    if (!player_) player_.reset(world.findWithTag("Player"));
    SceneObject* playerObject = player_.get();
    if (!playerObject || !hasTarget_) {
        input.setPointer(false);
        input.setJoystick(std::nullopt);
        return;
    }
    // A finger that came down on the interface (a window that has closed since) steers
    // nothing: lift it, and put it down again on a free spot next frame.
    if (auto* ui = world.system<engine::ui::UiSystem>();
        ui && input.pointerHeld() && ui->pointerCapturedByInterface()) {
        input.setPointer(false, input.pointerPosition());
        input.setJoystick(std::nullopt);
        fingerChosen_ = false;
        return;
    }
    fingerPoint(world);
    // A chore's window is opening or open: the steering finger stays up, so that it does not
    // press what the window puts under it.
    if (!fingerFree_ || openWindow_ || now(world) < windowAwaited_) {
        input.setPointer(false, input.pointerPosition());
        input.setJoystick(std::nullopt);
        fingerChosen_ = false;  // look again next frame
        return;
    }
    const Vec3 me = playerObject->position();
    const double t = now(world);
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
        if (replanPath_ || path_.empty()) {
            replanPath_ = false;
            Vec3 end = target_.position;
            Vec3 snapped;
            if (nav->samplePosition(end, 4.0f, snapped)) end = snapped;
            path_.clear();
            pathIndex_ = 1;
            // The hint's own way, around the pads it does not lead to.
            if (auto* planner = guide::GuidePlanner::instance.get())
                planner->routeTo(me, target_.object.get(), end, path_);
            else if (!nav->calculatePath(me, end, path_))
                path_.clear();
        }
        while (pathIndex_ < path_.size() && flatDistance(me, path_[pathIndex_]) < 0.4f)
            ++pathIndex_;
        if (pathIndex_ + 1 < path_.size()) aim = path_[pathIndex_];
    }
    // Unstick: a walk that has not moved for a second tries a short step to one side.
    if (flatDistance(me, lastPosition_) > 0.05f) {
        lastPosition_ = me;
        stuckSince_ = t;
    } else if (t - stuckSince_ > kStuckAfter && !target_.pushInto) {
        const float angle = float(nextRandom() % 628) / 100.0f;
        sidestep_ = engine::Vec2{std::cos(angle), std::sin(angle)};
        sidestepUntil_ = t + kSidestep;
        stuckSince_ = t;
    }
    engine::Vec2 axes{aim.x - me.x, aim.z - me.z};
    if (t < sidestepUntil_) axes = sidestep_;
    const float length = axes.length();
    if (length < 1e-4f) {
        input.setPointer(true, fingerPoint(world));
        input.setJoystick(engine::Vec2{0, 0});
        return;
    }
    input.setPointer(true, fingerPoint(world));
    const engine::Vec2 way = axes / length;
    engine::Vec2 held;
    if (input.joystickOverride(held) && held.x * way.x + held.y * way.y > kStickHold) return;
    input.setJoystick(
        engine::Vec2{std::round(way.x * 100.0f) / 100.0f, std::round(way.y * 100.0f) / 100.0f});
}

}  // namespace app
