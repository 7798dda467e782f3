/*
 * Plays short effects and lowers the music under them. Play() enforces the spacing and pitch of
 * repeated effects and records when the current one will end; update() compares that time with the
 * clock and moves the music's share. Both use unscaled time, so the game's speed does not alter
 * the pacing.
 */
#include "sound/feedback_sounds.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/scene/world.h"
#include "frame/game_preferences.h"
#include "ui/audio_manager.h"

namespace sound {

engine::AudioSource* FeedbackSounds::sourceOf(Effect effect) const {
    switch (effect) {
        case Effect::Pickup:
            return pickup.get();
        case Effect::HandOver:
            return handOver.get();
        case Effect::Sale:
            return sale.get();
    }
    return nullptr;
}

void FeedbackSounds::request(Effect effect) {
    if (FeedbackSounds* sounds = instance.get()) sounds->Play(effect);
}

void FeedbackSounds::Play(Effect effect) {
    if (!gamePreferences || !gamePreferences->SFX) return;
    engine::AudioSource* source = sourceOf(effect);
    if (!source) return;
    const auto i = size_t(effect);
    const double now = world().time().unscaledTime;
    const double since = now - lastAt_[i];
    if (since < double(minInterval)) return;
    // With the default settings, hits 0.1 s apart count 0, 1, 2 up to 6 and stay there, a pitch of
    // about 1.41; a pause of over 0.5 s returns to 0.
    run_[i] = since > double(runGap) ? 0 : std::min(run_[i] + 1, std::max(pitchSteps, 0));
    lastAt_[i] = now;
    source->pitch = std::pow(2.0f, float(run_[i]) / 12.0f);
    source->Stop();
    source->Play();
    // A raised pitch shortens playback, hence the division.
    duckUntil_ = now + double(source->clip ? source->clip->length() / source->pitch : 0.1f);
}

void FeedbackSounds::update() {
    const double now = world().time().unscaledTime;
    const float dt = world().time().unscaledDeltaTime;
    float target = 1.0f;
    if (now < duckUntil_) target = std::clamp(duck, 0.0f, 1.0f);
    if (target < share_) {
        share_ = target;  // down at once, with the effect
    } else if (share_ < target) {
        // By default 0.55 / 0.4 = 1.375 a second, so the climb from 0.45 to 1 takes 0.4 s.
        const float rate =
            duckRelease > 0 ? (1.0f - std::clamp(duck, 0.0f, 1.0f)) / duckRelease : 1.0f;
        share_ = std::min(target, share_ + rate * dt);
    }
    ui::AudioManager* music = ui::AudioManager::Instance();
    engine::AudioSource* bgm = music ? music->bgmSource.get() : nullptr;
    if (!bgm) return;
    // Read once, before the first write below; read later, it would already include the share.
    if (musicVolume_ < 0) musicVolume_ = bgm->volume;
    bgm->volume = musicVolume_ * share_;
}

}  // namespace sound
