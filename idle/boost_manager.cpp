/*
 * Runs one timed income boost at a time. BoostGame starts it at once or asks for a video whose
 * answer arrives in OnVideoResult; both routes end in startBoost. The boost lives in shared data:
 * gameSpeed in data is the multiplier, while isBoostActive and boostTime in boostData say whether
 * it runs and for how long. update counts the time down and puts the multiplier back to 1.
 * showOffers redraws the buttons from that state, so it has to come after the state has changed.
 */
#include "idle/boost_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "ads/sdk.h"
#include "engine/core/to_chars.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "frame/idle_data.h"
#include "frame/reference_manager.h"

namespace idle {

namespace {

/// `value` in decimal with at least `digits` digits (a minus sign before them when negative,
/// as "000" formats -5 as "-005").
char* writePadded(char* p, char* end, int64_t value, int digits) {
    // The sign is not counted in `digits`. Every write checks `end`, so a short buffer cuts the
    // text instead of overrunning.
    if (value < 0) {
        if (p < end) *p++ = '-';
        value = -value;
    }
    char buf[24];
    auto [e, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    const int n = int(e - buf);
    for (int i = n; i < digits && p < end; ++i) *p++ = '0';
    for (int i = 0; i < n && p < end; ++i) *p++ = buf[i];
    return p;
}

}  // namespace

void BoostManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void BoostManager::start() {
    if (data) SetBoostAmount(data->gameSpeed);
    showOffers();
}

void BoostManager::update() {
    if (!data || !boostData) return;
    // Recorded before the early return, so the report has the multiplier even if no boost ever
    // runs.
    reportedBoost = data->gameSpeed;
    if (!boostData->isBoostActive || !data->loadBoost) return;
    // Shown before this frame's time is taken off, so the first frame displays the full length.
    // With 0.01 s left and a 0.02 s frame the label reads 0:01 and the time drops to -0.01; the
    // next frame shows 0:00 and ends the boost.
    SetBoostTimeText(boostData->boostTime);
    if (boostData->boostTime >= 0.0f) {
        // Game seconds, so a boost lasts its length at any frame rate (and stands still while
        // the game is paused).
        boostData->boostTime -= world().time().deltaTime;
        return;
    }
    // Cleared before showOffers, which would otherwise keep the buttons locked.
    boostData->isBoostActive = false;
    boostData->boostTime = boostData->boostLength;
    data->gameSpeed = 1.0f;
    SetBoostAmount(1.0f);
    showOffers();
    engine::traceEvent("boost_end");
}

void BoostManager::BoostGame(int32_t multiply) {
    if (!data || !boostData) return;
    // A running boost is not restarted for nothing, and one video at a time.
    if (boostData->isBoostActive || videoPending()) return;
    if (multiply <= freeFactor) {
        startBoost(multiply);
        return;
    }
    // Set before the video is requested: should the answer come during the call, OnVideoResult's
    // reset to -1 must be the last write.
    videoAskedAt_ = world().time().time;
    engine::traceEvent("boost_video", [&] { return nlohmann::json{{"factor", multiply}}; });
    // The callback can outlive the scene, so it holds a Ref and does nothing once this manager is
    // gone.
    engine::Ref<BoostManager> self(this);
    Pelko::Sdk::showVideo([self, multiply](Pelko::AdState state) {
        if (BoostManager* boosts = self.get())
            boosts->OnVideoResult(multiply, state == Pelko::AdState::SUCC);
    });
}

// A negative time means no video is out. One asked for at 100 s blocks until 160 s, when a new
// request is accepted.
bool BoostManager::videoPending() const {
    return videoAskedAt_ >= 0.0 && world().time().time - videoAskedAt_ < kVideoWaitSeconds;
}

// The wait ends whatever the result, so a failed video can be asked for again at once. The active
// flag is tested anew because a late answer may find another boost already running.
void BoostManager::OnVideoResult(int32_t multiply, bool watched) {
    videoAskedAt_ = -1.0;
    if (watched && boostData && !boostData->isBoostActive) startBoost(multiply);
}

void BoostManager::startBoost(int32_t multiply) {
    boostData->isBoostActive = true;
    data->gameSpeed = float(multiply);
    SetBoostAmount(data->gameSpeed);
    boostData->boostTime = boostData->boostLength;
    reportedBoost = data->gameSpeed;
    showOffers();
    engine::traceEvent("boost", [&] { return nlohmann::json{{"factor", multiply}}; });
}

void BoostManager::showOffers() {
    const bool running = boostData && boostData->isBoostActive;
    // Boost factors are whole numbers, so the cast lets the running offer be found by equality.
    const int32_t factor = data ? int32_t(data->gameSpeed) : 1;
    for (const BoostOffer& offer : offers) {
        if (auto* button = offer.button.get()) button->interactable = !running;
        if (auto* label = offer.label.get()) {
            if (running && offer.factor == factor)
                label->setText(runningText);
            else
                label->setText(offer.factor <= freeFactor ? useText : videoText);
        }
    }
    if (running && boostData)
        SetBoostTimeText(boostData->boostTime);
    else if (auto* label = boostTimeText.get())
        label->setText(idleText);
}

void BoostManager::SetBoostAmount(float value) {
    auto* label = currentBoostAmount.get();
    if (!label) return;
    char buf[48];
    buf[0] = 'x';
    auto [end, ec] = engine::toChars(buf + 1, buf + sizeof buf, value);
    (void)ec;
    label->setText(std::string_view(buf, size_t(end - buf)));
}

void BoostManager::SetBoostTimeText(float value) {
    auto* label = boostTimeText.get();
    if (!label) return;
    char buf[64];
    const size_t n = FormatTimeInto(value, buf, sizeof buf);
    label->setText(std::string_view(buf, n));
}

size_t BoostManager::FormatTimeInto(float time, char* out, size_t size) {
    // What is left, in whole seconds rounded up (a boost of 60 s shows 1:00 on its first frame
    // and 0:00 only once it is over); nothing left is 0:00, never less.
    double left = std::isfinite(time) ? std::ceil(double(time) - 1e-4) : 0.0;
    // The limit keeps the text short and the cast in range: the longest output is 5999:59. Hours
    // are not split off, so 3600 s reads 60:00.
    left = std::clamp(left, 0.0, 359999.0);
    const auto seconds = int64_t(left);
    char* p = out;
    char* end = out + size;
    p = writePadded(p, end, seconds / 60, 1);
    if (p < end) *p++ = ':';
    p = writePadded(p, end, seconds % 60, 2);
    return size_t(p - out);
}

std::string BoostManager::FormatTime(float time) {
    char buf[64];
    return std::string(buf, FormatTimeInto(time, buf, sizeof buf));
}

}  // namespace idle
