/*
 * Shows the balance and a short animated label for each reported change, and passes button presses
 * on to the idle windows and managers. Nothing here alters the balance: it is read from data, and
 * update() rewrites the text when that value differs from the last one written. Amounts are
 * formatted into buffers owned by the caller, and the returned views point into them.
 */
#include "ui/window_manager.h"

#include <charconv>

#include "engine/core/to_chars.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/idle_data.h"
#include "frame/reference_manager.h"
#include "idle/idle_manager.h"
#include "idle/reward_manager.h"
#include "ui/cd_panel.h"

namespace ui {

namespace {

void openWindow(const engine::Ref<engine::ui::Window>& window) {
    if (engine::ui::Window* w = window.get()) w->Open();
}

}  // namespace

void WindowManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

std::string_view WindowManager::FormatMoney(double money, char* buffer) {
    buffer[0] = '$';
    // toChars ignores the locale: always "." and no grouping.
    auto result =
        engine::toChars(buffer + 1, buffer + kMoneyBufferSize, money, std::chars_format::fixed, 1);
    // If the conversion fails, only the "$" already written is returned.
    if (result.ec != std::errc()) return std::string_view(buffer, 1);
    return std::string_view(buffer, size_t(result.ptr - buffer));
}

// The error code needs no test: the longest int64_t takes 20 characters with its sign, 21 with the
// "$", which fits in 24.
std::string_view WindowManager::FormatAmount(int64_t amount, char* buffer) {
    buffer[0] = '$';
    auto result = std::to_chars(buffer + 1, buffer + 24, amount);
    return std::string_view(buffer, size_t(result.ptr - buffer));
}

void WindowManager::SetMoneyText() {
    engine::ui::Text* text = moneyText.get();
    // Returning before shownMoney_ is stored makes update() try again on the next frame, until
    // both the text and the data exist.
    if (!text || !data) return;
    char buffer[kMoneyBufferSize];
    text->setText(FormatMoney(data->moneyAmountDouble, buffer));
    shownMoney_ = data->moneyAmountDouble;
}

void WindowManager::update() {
    // Nothing equals NaN, so the first frame always writes.
    if (data && !(data->moneyAmountDouble == shownMoney_)) SetMoneyText();
}

void WindowManager::IncreaseMoney(int32_t amount) {
    showChange(amount, true);
}

void WindowManager::DecreaseMoney(int32_t amount) {
    showChange(amount, false);
}

// The sign is not derived from `gain`: a loss of 50 passed as 50 reads "$50", and only the colour
// tells it from a gain.
void WindowManager::showChange(int32_t amount, bool gain) {
    SetMoneyText();
    engine::ui::Text* label = moneyStateText.get();
    if (!label) return;
    label->color = engine::Color{1, 1, 1, 1};
    char buffer[24];
    label->setText(FormatAmount(amount, buffer));
    engine::SceneObject* object = label->object();
    // Sets the label upright first, so a tilt left by an earlier shake is not carried into this
    // one.
    object->setLocalRotation(engine::Quat{});
    engine::TweenSystem* tweens = engine::TweenSystem::of(world());
    // Without a tween system the label simply stays white with the new amount.
    if (!tweens) return;
    tweens->shakeRotation(object, 0.5f, engine::Vec3{0, 0, 90}, 10, 90, true);
    const engine::Color first = gain ? engine::Color{0, 1, 0, 1} : engine::Color{1, 0, 0, 1};
    const float firstDuration = gain ? 0.5f : 0.3f;
    auto getColor = [label] { return label->color; };
    auto setColor = [label](engine::Color c) { label->color = c; };
    // The tweens are linked to the label because their lambdas hold a raw pointer to it. The
    // completion handler captures by value, since it runs after this function has returned.
    tweens->to(getColor, setColor, first, firstDuration)
        .setLink(label)
        .onComplete([tweens, label, getColor, setColor] {
            // Fades to fully transparent, so a gain is gone after about 0.8 seconds (0.5 + 0.3)
            // and a loss after 0.6.
            tweens->to(getColor, setColor, engine::Color{0, 0, 0, 0}, 0.3f).setLink(label);
        });
}

void WindowManager::IdleButton() {
    if (idle::IdleManager* idle = idle::IdleManager::Instance()) idle->IdleAction();
}

void WindowManager::OpenRandomRewardWindow() {
    // The reward window shows a reward to collect, or that there is none.
    if (idle::RewardManager* rewards = idle::RewardManager::instance.get()) {
        rewards->OpenRewardWindow();
        return;
    }
    // Reached only when there is no reward manager, so the window is not opened a second time from
    // here.
    openWindow(RandomRewardWindow);
}
void WindowManager::OpenStatsWindow() {
    openWindow(StatsWindow);
}
void WindowManager::OpenSettingsWindow() {
    openWindow(SettingsWindow);
}
void WindowManager::OpenBoostWindow() {
    openWindow(BoostWindow);
}
void WindowManager::OpenWorldWindow() {
    openWindow(WorldWindow);
}
void WindowManager::OpenBuildWindow() {
    openWindow(BuildWindow);
}
void WindowManager::OpenUpgradeWindow() {
    openWindow(UpgradeWindow);
}

void WindowManager::SetGameLogo() {
    // Without panel data the images keep the sprites they have.
    if (!panelData) return;
    for (auto& logo : gameLogos)
        if (engine::ui::Image* image = logo.get()) image->sprite = panelData->gameLogo;
}

}  // namespace ui
