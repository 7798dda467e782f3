/*
 * Makes the feedback sound component available to content: its fields can be set there, its tuning
 * values are checked, and its three play methods are exposed as named operations that take no
 * argument.
 */
#include "sound/sound_types.h"

#include "engine/audio/audio_source.h"
#include "engine/content/registry.h"
#include "frame/game_preferences.h"
#include "sound/feedback_sounds.h"

namespace sound {

void registerTypes() {
    auto& r = engine::Registry::get();
    r.component<FeedbackSounds>("FeedbackSounds")
        .field("gamePreferences", &FeedbackSounds::gamePreferences)
        .field("pickup", &FeedbackSounds::pickup)
        .field("handOver", &FeedbackSounds::handOver)
        .field("sale", &FeedbackSounds::sale)
        .field("duck", &FeedbackSounds::duck)
        .field("duckRelease", &FeedbackSounds::duckRelease)
        .field("minInterval", &FeedbackSounds::minInterval)
        .field("runGap", &FeedbackSounds::runGap)
        .field("pitchSteps", &FeedbackSounds::pitchSteps)
        .check([](const FeedbackSounds& s, engine::LoadContext& ctx) {
            // The float ranges are written as "not inside" so that NaN, for which every comparison
            // is false, is reported too.
            if (!(s.duck >= 0.0f && s.duck <= 1.0f)) ctx.fieldError("duck", "must be 0 to 1");
            if (!(s.duckRelease >= 0.0f && s.duckRelease <= 5.0f))
                ctx.fieldError("duckRelease", "must be 0 to 5 seconds");
            if (!(s.minInterval >= 0.0f && s.minInterval <= 1.0f))
                ctx.fieldError("minInterval", "must be 0 to 1 second");
            // The upper bound of 24 semitones is two octaves: Play() would reach a pitch of
            // 2^(24/12) = 4.
            if (s.pitchSteps < 0 || s.pitchSteps > 24)
                ctx.fieldError("pitchSteps", "must be 0 to 24");
        })
        .op("PlayPickup", &FeedbackSounds::PlayPickup)
        .op("PlayHandOver", &FeedbackSounds::PlayHandOver)
        .op("PlaySale", &FeedbackSounds::PlaySale);
}

}  // namespace sound
