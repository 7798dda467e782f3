// The island's feedback sounds: a pick-up, a hand-over to a station and a sale at the market each
// have an effect of their own (a refused pick-up has the sign's), loud enough to stand out of
// the music. While an effect plays the music is mixed under it (its volume drops to `duck` and
// comes back over `duckRelease` seconds), so the effects are heard without the music stopping.
//
// Quick runs of one effect (a pile handing over ten logs a second) are paced: an effect is not
// started again within `minInterval` seconds, and each one of a run is pitched a step higher
// (up to `pitchSteps` steps), so a run reads as a rising series rather than one long buzz.
//
// Effects play only while the SFX switch of GamePreferences is on; the settings' sound switch
// silences them with everything else, and the music switch leaves them alone.
#pragma once

#include <array>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "frame/single_instance.h"

namespace engine {
class AudioSource;
}
namespace frame {
class GamePreferences;
}

namespace sound {

enum class Effect : int { Pickup = 0, HandOver = 1, Sale = 2 };

class FeedbackSounds : public engine::Component, public frame::SingleInstance<FeedbackSounds> {
  public:
    static constexpr const char* kFallbackName = "FeedbackSounds";

    frame::GamePreferences* gamePreferences = nullptr;
    engine::Ref<engine::AudioSource> pickup;
    engine::Ref<engine::AudioSource> handOver;
    engine::Ref<engine::AudioSource> sale;
    /// Share of the music's own volume while an effect plays.
    float duck = 0.45f;
    /// Seconds the music takes to come back after the last effect.
    float duckRelease = 0.4f;
    /// Seconds within which the same effect is not started again.
    float minInterval = 0.07f;
    /// Seconds after which a run of one effect starts again from its own pitch.
    float runGap = 0.5f;
    /// How many semitone steps a run climbs at most.
    int pitchSteps = 6;

    void onEnable() override { PublishInstance(); }
    void update() override;

    /// Plays the effect (if the SFX switch is on and it has a source).
    void Play(Effect effect);
    void PlayPickup() { Play(Effect::Pickup); }
    void PlayHandOver() { Play(Effect::HandOver); }
    void PlaySale() { Play(Effect::Sale); }

    /// Plays `effect` through the published instance, if there is one (callers in other
    /// folders use this; no fallback object is made for it).
    static void request(Effect effect);

    /// The music's volume factor now (1 = its own volume).
    float musicShare() const { return share_; }

  private:
    engine::AudioSource* sourceOf(Effect effect) const;
    std::array<double, 3> lastAt_{-1e9, -1e9, -1e9};
    std::array<int, 3> run_{};
    double duckUntil_ = -1e9;
    float share_ = 1.0f;
    float musicVolume_ = -1.0f;  // the music's own volume, read when first ducked
};

}  // namespace sound
