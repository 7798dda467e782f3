// AudioSource: plays AudioClips through the world's AudioSystem.
//
// Play restarts the clip from its start; Stop ends it and the source's one-shots; Pause and
// UnPause hold and resume both. With playOnAwake the clip starts when the source is enabled;
// disabling the source stops it. Volume, pitch, mute and loop may change while playing (they
// reach the voices at the system's next frame update).
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSource : public Component {
  public:
    AudioClip* clip = nullptr;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1);
    /// PlayOneShot at full volume (the bindable op "PlayOneShot").
    void playOneShotOp(AudioClip* oneShot) { PlayOneShot(oneShot, 1); }
    /// The main clip is playing (not paused, not ended).
    bool isPlaying() const;
    /// Playback position of the main clip in seconds (0 when it is not playing).
    float time() const;

    float effectiveVolume() const { return mute ? 0.0f : volume; }

    void onEnable() override;
    void onDisable() override;

  private:
    AudioSystem* audio() const;
    AudioSystem::VoiceId voice_ = 0;
    bool paused_ = false;
};

}  // namespace engine
