/*
 * Turns running game time into pending money rewards and pays them out one by one. update()
 * advances a timer in fixed steps; each full period raises the count in rewardData and calls
 * addRewardButton(), which appends one amount and one button. A press goes through
 * openNewestReward() and CheckReward() to the window, and CollectRewardButton() then pays and
 * removes the entry. RewardItems and RewardButtons share indices and must grow and shrink together
 * with the count, while shown_ decides whether a collect press is accepted.
 */
#include "idle/reward_manager.h"

#include <algorithm>
#include <charconv>

#include "engine/content/library.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/game_ticks.h"
#include "frame/idle_data.h"
#include "frame/reference_manager.h"
#include "idle/idle_manager.h"
#include "ui/window_manager.h"

namespace idle {

namespace {

// Searches depth first, the object itself before its children. Null gives null, so a copy that
// could not be made can be passed straight in.
engine::ui::Button* firstButton(engine::SceneObject* object) {
    if (!object) return nullptr;
    if (auto* b = object->getComponent<engine::ui::Button>()) return b;
    for (engine::SceneObject* child : object->children())
        if (auto* b = firstButton(child)) return b;
    return nullptr;
}

}  // namespace

void RewardManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void RewardManager::update() {
    // The window was closed (by its close control or otherwise): nothing is on show any more.
    if (shown_) {
        auto* window = rewardWindow.get();
        // With no window set, shown_ stays as it is; CollectRewardButton() skips its open check in
        // that case too.
        if (window && !window->isOpen()) shown_ = false;
    }
    if (!data || !rewardData) return;
    // Written before the loading check below, so the report has a count even while the timer is
    // still held back.
    reportedPending = rewardData->randomRewardAmount;
    if (!data->gameLoaded || !data->loadReward) return;
    // One timer step per 1/60 game second, however the frames fall.
    const int64_t steps = frame::ticksThisFrame(world().time());
    for (int64_t i = 0; i < steps; ++i) {
        // Tested inside the loop because an earlier step of the same frame may have reached the
        // maximum. The timer is zeroed and the remaining steps are dropped, so after a collect a
        // full period has to pass.
        if (rewardData->randomRewardAmount >= rewardData->maxRewardAmount) {
            rewardData->rewardTime = 0.0f;
            return;
        }
        rewardData->rewardTime += kTimerStep;
        if (rewardData->rewardTime >= rewardData->rewardStopTime) {
            // Subtracting keeps the overshoot: with a stop time of 0.995, a timer at 1.00 restarts
            // from about 0.005 instead of 0.
            rewardData->rewardTime -= rewardData->rewardStopTime;
            rewardData->randomRewardAmount += 1;
            addRewardButton();
            reportedPending = rewardData->randomRewardAmount;
            engine::traceEvent("reward_added");
        }
    }
}

void RewardManager::Initialize() {
    if (data && data->loadReward) RewardButtonsLoad();
}

void RewardManager::RewardButtonsLoad() {
    if (!rewardData) return;
    // Must come before the cast below: -1 as size_t is a huge number, and the loop would go on
    // adding buttons.
    if (rewardData->randomRewardAmount < 0) rewardData->randomRewardAmount = 0;
    // Only the pending rewards without a button get one: after a level reload the timer may
    // already have added a reward (and its button) before the loader asks for the restore, and
    // that reward must not come back a second time.
    while (RewardButtons.size() < size_t(rewardData->randomRewardAmount)) addRewardButton();
}

// Leaves the count alone: update() has already raised it, and RewardButtonsLoad() is catching up
// with a count that already includes these rewards.
void RewardManager::addRewardButton() {
    RewardItems.push_back(kRewardValue);
    engine::SceneObject* parent = nullptr;
    if (ui::WindowManager* windows = ui::WindowManager::Instance())
        parent = windows->rewardButtonsContainer.get();
    engine::SceneObject* copy = nullptr;
    auto* library = engine::ContentLibrary::current();
    if (library && rewardButtonPrefab)
        copy = library->instantiate(world(), *rewardButtonPrefab, parent);
    // Stored even when null, which keeps the indices parallel to RewardItems and lets the loop in
    // RewardButtonsLoad() reach its end.
    RewardButtons.emplace_back(copy);
    if (engine::ui::Button* button = firstButton(copy)) {
        // The listener keeps a Ref and checks it at the press, since the button sits under another
        // parent and may outlive the manager. It captures no index, because indices shift when a
        // reward is erased.
        engine::Ref<RewardManager> self(this);
        button->onClick.addListener([self] {
            if (RewardManager* m = self.get()) m->openNewestReward();
        });
    }
}

void RewardManager::openNewestReward() {
    if (!rewardData || RewardItems.empty()) return;
    // The newest pending reward; the count and the list agree unless something changed the
    // count behind the manager's back, and then the newest reward that exists is opened.
    const int32_t newest = int32_t(RewardItems.size()) - 1;
    // With 3 items, a count of 3 gives index 2, a count of 5 is held to 2, and a count of 0 gives
    // 0.
    CheckReward(std::clamp(rewardData->randomRewardAmount - 1, 0, newest));
}

void RewardManager::CheckReward(int32_t rewardNo) {
    if (rewardNo < 0 || size_t(rewardNo) >= RewardItems.size()) return;
    currentRewardNo = rewardNo;
    if (auto* text = rewardText.get()) {
        char buf[16];
        buf[0] = '$';
        // The sign plus at most 11 characters of an int32_t fit in 16, so the conversion cannot
        // fail. No terminator is written, hence the explicit length: 5000 becomes the 5 characters
        // "$5000".
        auto [end, ec] = std::to_chars(buf + 1, buf + sizeof buf, RewardItems[size_t(rewardNo)]);
        (void)ec;
        text->setText(std::string_view(buf, size_t(end - buf)));
    }
    shown_ = true;
    if (engine::SceneObject* collect = collectButton.get()) collect->setActive(true);
    if (auto* window = rewardWindow.get()) window->Open();
}

void RewardManager::OpenRewardWindow() {
    if (!RewardItems.empty()) {
        openNewestReward();
        // Still false when rewardData is missing, since nothing was opened; the window then falls
        // through to the empty text.
        if (shown_) return;
    }
    shown_ = false;
    if (auto* text = rewardText.get()) text->setText(noRewardText);
    if (engine::SceneObject* collect = collectButton.get()) collect->setActive(false);
    if (auto* window = rewardWindow.get()) window->Open();
}

void RewardManager::CollectRewardButton() {
    if (!shown_ || !rewardData || rewardData->randomRewardAmount <= 0) return;
    if (currentRewardNo < 0 || size_t(currentRewardNo) >= RewardItems.size()) return;
    if (auto* window = rewardWindow.get(); window && !window->isOpen()) return;
    // Cleared before paying, so a second press stops at the first check and cannot pay the same
    // reward twice.
    shown_ = false;
    rewardData->randomRewardAmount -= 1;
    const int32_t amount = RewardItems[size_t(currentRewardNo)];
    if (IdleManager* idle = IdleManager::Instance())
        idle->IncreaseMoney(amount, frame::MoneyLedger::Rewards);
    // Removes the first entry of equal amount, not the one at currentRewardNo. addRewardButton()
    // gives every entry the same value, so the remaining list is the same either way.
    RewardItems.erase(std::find(RewardItems.begin(), RewardItems.end(), amount));
    if (size_t(currentRewardNo) < RewardButtons.size()) {
        if (engine::SceneObject* button = RewardButtons[size_t(currentRewardNo)].get())
            world().destroy(button);
        RewardButtons.erase(RewardButtons.begin() + currentRewardNo);
    }
    if (auto* window = rewardWindow.get()) window->Close();
    reportedPending = rewardData->randomRewardAmount;
    engine::traceEvent("reward_collected", [&] { return nlohmann::json{{"amount", amount}}; });
}

}  // namespace idle
