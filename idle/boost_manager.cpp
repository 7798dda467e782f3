/*
 * Runs a timed multiplier on the idle game's speed and shows its factor and remaining time.
 * BoostGame sets gameSpeed and fills the countdown, update drains it frame by frame, and once it
 * is below zero the speed returns to 1 and the countdown is refilled. The state lives in the data
 * and boostData assets rather than in this component, so start can show a boost that is already
 * active. Both labels are formatted in stack buffers.
 */
#include "idle/boost_manager.h"

#include <charconv>
#include <cstdio>

#include "engine/core/to_chars.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "frame/idle_data.h"
#include "frame/reference_manager.h"

namespace idle {

namespace {

/// `value` in decimal with at least `digits` digits (a minus sign before them when negative,
/// as "000" formats -5 as "-005").
char* writePadded(char* p, char* end, int64_t value, int digits) {
    if (value < 0) {
        if (p < end) *p++ = '-';
        // Callers pass 32-bit values, so negating in 64 bits cannot overflow, even for
        // -2147483648.
        value = -value;
    }
    char buf[24];
    auto [e, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    const int n = int(e - buf);
    // Pads only up to the minimum width: 7 with two digits becomes "07", while a longer number is
    // written whole unless the buffer ends first.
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
    if (boostData && boostData->isBoostActive) SetBoostTimeText(boostData->boostTime);
}

void BoostManager::update() {
    if (!data || !boostData) return;
    // Recorded before the next check returns, so the report follows the speed even while no boost
    // runs.
    reportedBoost = data->gameSpeed;
    // The countdown also waits for loadBoost; until that is set, an active boost loses no time.
    if (!boostData->isBoostActive || !data->loadBoost) return;
    SetBoostTimeText(boostData->boostTime);
    // Tests the time left by the previous frame. With 0.01 s left and a 0.02 s frame, this update
    // leaves -0.01 and the next one ends the boost.
    if (boostData->boostTime >= 0.0f) {
        // Game seconds, so a boost lasts its length at any frame rate (and stands still while
        // the game is paused).
        boostData->boostTime -= world().time().deltaTime;
        return;
    }
    boostData->isBoostActive = false;
    boostData->boostTime = boostData->boostLength;
    data->gameSpeed = 1.0f;
    SetBoostAmount(1.0f);
    engine::traceEvent("boost_end");
}

void BoostManager::BoostGame(int32_t multiply) {
    if (!data || !boostData) return;
    boostData->isBoostActive = true;
    data->gameSpeed = float(multiply);
    SetBoostAmount(data->gameSpeed);
    // A new boost replaces the remaining time instead of adding to it.
    boostData->boostTime = boostData->boostLength;
    reportedBoost = data->gameSpeed;
    engine::traceEvent("boost", [&] { return nlohmann::json{{"factor", multiply}}; });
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
    // Truncation toward zero of values beyond the 32-bit range saturates instead of being
    // undefined.
    auto truncate = [](float v) -> int32_t {
        // NaN is the only value unequal to itself; it becomes 0.
        if (!(v == v)) return 0;
        // As a float this limit rounds to 2147483648, so anything that passes both range tests
        // fits the cast.
        if (v >= 2147483647.0f) return 2147483647;
        if (v <= -2147483648.0f) return -2147483647 - 1;
        return int32_t(v);
    };
    const int32_t t = truncate(time);
    const int32_t m = t / 60;
    const int32_t s = t - m * 60;
    // The fraction is what remains after whole minutes and seconds: 75.25 gives t 75, m 1, s 15,
    // then 0.25 * 1000 = 250. It is truncated, not rounded.
    const float fraction = (time - float(m * 60) - float(s)) * 1000.0f;
    const int32_t f = truncate(fraction);
    char* p = out;
    char* end = out + size;
    p = writePadded(p, end, s, 2);
    if (p < end) *p++ = ':';
    p = writePadded(p, end, f, 3);
    return size_t(p - out);
}

std::string BoostManager::FormatTime(float time) {
    char buf[64];
    return std::string(buf, FormatTimeInto(time, buf, sizeof buf));
}

}  // namespace idle
