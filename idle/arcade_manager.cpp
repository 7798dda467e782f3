/*
 * Keeps the player's resource counters, shows them on screen and sells units of kind 1 for coins.
 * The numbers live in the variable assets of ArcadeData and are reached through counter(), which
 * turns a missing asset or bad index into null. Nothing watches the counters: each method that
 * changes one calls OnUpdateResource itself to rewrite the texts, and gains also call CheckLabels
 * to reveal labels. Callers pass a resource type, which ReturnResourceIndex turns into the index
 * of the counter and its widgets.
 */
#include "idle/arcade_manager.h"

#include <algorithm>

#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "frame/game_events.h"
#include "engine/ui/text_table.h"
#include "frame/reference_manager.h"
#include "idle/on_resource_collect.h"
#include "idle/world_manager.h"
#include "sound/feedback_sounds.h"
#include "stack/player_collectable.h"
#include "ui/camera/smooth_camera.h"

namespace idle {

namespace {
const engine::ui::CodeText kNothingToSellText{"没有可卖的", "idle/arcade_manager"};
}  // namespace

void ArcadeManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void ArcadeManager::start() {
    InitializeData();
    OnUpdateResource();
}

// onClicked latches after the first press, so later taps leave the camera state alone.
void ArcadeManager::update() {
    engine::Input* input = world().services().input;
    if (input && input->pointerPressed() && !onClicked) {
        PlayGameAction();
        onClicked = true;
    }
}

int32_t ArcadeManager::ReturnResourceIndex(int32_t _collectableType) {
    return frame::kindIndex(static_cast<frame::ResourceType>(_collectableType));
}

// Null stands for three cases: no asset, an index out of range, or a slot without a variable.
// Callers test the pointer, and Counter reads each case as 0.
frame::IntVariable* ArcadeManager::counter(int32_t index) const {
    if (!ArcadeData || index < 0 || index >= frame::kResourceKindCount) return nullptr;
    return ArcadeData->CurrentResources[size_t(index)];
}

int32_t ArcadeManager::Counter(int32_t index) const {
    frame::IntVariable* c = counter(index);
    return c ? c->Value : 0;
}

// The reference returned is to the member resourceSpriteImg, so the next call changes what an
// earlier caller holds; copy it to keep it. A type the switch does not list leaves index at -1 and
// returns the sprite of the previous call.
const std::string& ArcadeManager::getResourceSprite(int32_t _collectableType) {
    int index = -1;
    switch (static_cast<frame::ResourceType>(_collectableType)) {
        case frame::ResourceType::Type0:
        case frame::ResourceType::Type3:
        case frame::ResourceType::Type4:
            index = 0;
            break;
        case frame::ResourceType::Type1:
            index = 1;
            break;
        case frame::ResourceType::Type2:
            index = 2;
            break;
        case frame::ResourceType::woodWithoutBark:
            index = 5;
            break;
        case frame::ResourceType::Plank:
            index = 6;
            break;
    }
    // A listed type whose sprite is missing clears the name instead of keeping the last one: with
    // five sprites, woodWithoutBark asks for index 5 and gets an empty name.
    if (index >= 0 && size_t(index) < ResourceSprites.size())
        resourceSpriteImg = ResourceSprites[size_t(index)];
    else if (index >= 0)
        resourceSpriteImg.clear();
    return resourceSpriteImg;
}

void ArcadeManager::IncreaseResource(int32_t _amount, int32_t _collectableType) {
    const std::string& sprite = getResourceSprite(_collectableType);
    const int32_t k = ReturnResourceIndex(_collectableType);
    if (OnResourceCollect* effect = coinsManager.get()) effect->OnCollect(_amount, k, sprite);
    if (frame::IntVariable* c = counter(k)) c->Value += _amount;
    CheckLabels();
    OnUpdateResource();
}

// Labels are not checked on a loss, because CheckLabels only reveals: a label once shown stays
// when its counter falls to 0.
void ArcadeManager::DecreaseResource(int32_t _amount, int32_t _collectableType) {
    if (frame::IntVariable* c = counter(ReturnResourceIndex(_collectableType))) c->Value -= _amount;
    OnUpdateResource();
}

void ArcadeManager::resetResourceData() {
    for (int32_t i = 0; i < frame::kResourceKindCount; ++i)
        if (frame::IntVariable* c = counter(i)) c->Value = 0;
    OnUpdateResource();
}

void ArcadeManager::OpenMarketPanel() {
    if (engine::SceneObject* panel = MarketPanel.get()) panel->setActive(true);
}

void ArcadeManager::CloseMarketPanel() {
    if (engine::SceneObject* panel = MarketPanel.get()) panel->setActive(false);
}

// A found stack is cached, which spares later calls the search by tag; while none is found, each
// call looks again. An assigned Player takes precedence, and if it carries no stack the tagged
// object is not tried.
stack::PlayerCollectable* ArcadeManager::CarriedStack() {
    if (stack::PlayerCollectable* found = carried_.get()) return found;
    engine::SceneObject* player = Player.get();
    if (!player) player = world().findWithTag("Player");
    carried_.reset(player ? player->getComponent<stack::PlayerCollectable>() : nullptr);
    return carried_.get();
}

// Whole coins are counted before the world's factor applies, and the result is cut to an integer.
// With 17 logs, a rate of 5 and a factor of 1.5: 17 / 5 gives 3, times 1.5 is 4.5, so 4 coins are
// paid and all 17 logs go.
void ArcadeManager::SellResourceButton() {
    // A missing asset gives rate 0, which the next step treats as nothing sold instead of dividing
    // by it.
    const int32_t rate = ArcadeData ? ArcadeData->ResourceToCoinMultiply : 0;
    const int32_t logs = Counter(1);
    // The world shown multiplies what the logs fetch.
    const int64_t sold = rate == 0 ? 0 : int64_t(logs) / rate;
    const double paid = double(sold) * shownWorldProfitFactor();
    // The clamp must come before the cast, since converting a double outside the int32_t range is
    // undefined.
    const int32_t coins = int32_t(std::clamp(paid, -2147483648.0, 2147483647.0));
    stack::PlayerCollectable* carried = CarriedStack();
    // Also catches a counter below 0 and a factor that shrinks the pay under one coin. Returning
    // here leaves both counters untouched.
    if (coins <= 0) {
        // No empty coin flight, and no logs lost for nothing: the player is told instead.
        if (carried) carried->ShowSign(kNothingToSellText.key());
        engine::traceEvent("sale_refused", [&] { return nlohmann::json{{"logs", logs}}; });
        return;
    }
    if (carried) {
        engine::SceneObject* point = SellPoint.get();
        carried->SendOff(frame::ResourceType::Type1, logs,
                         point ? point->position() : carried->object()->position());
    }
    if (frame::IntVariable* c = counter(0)) c->Value += coins;
    // logs was read at the top, so the trace and the event below still report the amount sold
    // after this reset.
    if (frame::IntVariable* c = counter(1)) c->Value = 0;
    CheckLabels();
    static const std::string kNoSprite;
    if (OnResourceCollect* effect = coinsManager.get()) effect->OnCollect(coins, 0, kNoSprite);
    OnUpdateResource();
    sound::FeedbackSounds::request(sound::Effect::Sale);
    engine::traceEvent("sale", [&] { return nlohmann::json{{"coins", coins}, {"logs", logs}}; });
    frame::GameEvents::note({"sale", 1, int(logs), {}});
}

// Images and sprites are paired by index; an image beyond the sprite list keeps the picture it
// has.
void ArcadeManager::InitializeData() {
    for (size_t i = 0; i < ResourceImages.size(); ++i)
        if (engine::ui::Image* image = ResourceImages[i].get(); image && i < ResourceSprites.size())
            image->sprite = ResourceSprites[i];
}

// The text list may be shorter than the number of kinds and may have empty slots; kinds without a
// text are simply not shown.
void ArcadeManager::OnUpdateResource() {
    for (int32_t i = 0; i < frame::kResourceKindCount; ++i) {
        if (size_t(i) >= ResourceTexts.size()) break;
        if (engine::ui::Text* text = ResourceTexts[size_t(i)].get())
            text->text = std::to_string(Counter(i));
    }
}

void ArcadeManager::CheckLabels() {
    for (int32_t i = 0; i < frame::kResourceKindCount; ++i) {
        if (size_t(i) >= ResourceLabels.size()) break;
        if (Counter(i) > 0)
            if (engine::SceneObject* label = ResourceLabels[size_t(i)].get())
                label->setActive(true);
    }
}

// Takes the state from the second entry of cameraStates, so a rig with fewer than two is left as
// it is.
void ArcadeManager::PlayGameAction() {
    ui::SmoothCamera* rig = CameraController.get();
    if (!rig || rig->cameraStates.size() < 2) return;
    rig->cameraState = rig->cameraStates[1].cameraState;
}

}  // namespace idle
