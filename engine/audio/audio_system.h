// The audio system: the voices that are playing, a global pause and volume, and the mixer.
//
// Each voice plays one clip from a position in the clip's frames, at its pitch (2 = twice as
// fast, so half as long). Without a device (headless) frameUpdate advances every voice by the
// frame's unscaled time, ending non-looping voices when their clip has passed; with a device
// attached the device's pulls (mix) advance them instead. frameUpdate also copies the volume,
// pitch, mute and loop of each voice's AudioSource and removes voices that have ended.
// mix() may be called from the device's thread; voices are guarded by a mutex.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/scene/world.h"

namespace engine {

class AudioSource;

class AudioSystem : public WorldSystem {
  public:
    static constexpr int kOutputRate = 44100;
    static constexpr size_t kMaxVoices = 64;
    using VoiceId = uint32_t;  // 0 = none

    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    /// Halts (true) or resumes every voice.
    void setPaused(bool paused);
    bool paused() const;
    /// Master volume (0..1) applied to the mix.
    void setVolume(float volume);
    float volume() const;

    /// Opens the device and lets it pull the mix; false (null mixer stays) if it cannot open.
    bool attachDevice(AudioDevice& device);
    void detachDevice();
    bool hasDevice() const { return device_ != nullptr; }

    /// Mixes `frames` mono samples at the output rate into `out`, advancing the voices.
    void mix(int16_t* out, int frames);

    // --- voices (AudioSource uses these) ---------------------------------------------------
    /// Starts a clip; `owner` (may be null) keeps its volume, pitch, mute and, for its main
    /// voice, loop in step. Returns 0 when every voice is busy.
    VoiceId play(const AudioClip& clip, float volume, float pitch, bool loop,
                 const AudioSource* owner = nullptr, bool mainVoice = false);
    void stop(VoiceId voice);
    void stopOwner(const AudioSource* owner);
    void pauseOwner(const AudioSource* owner, bool paused);
    /// Playing: exists, has not ended and is not paused.
    bool isPlaying(VoiceId voice) const;
    /// Exists and has not ended (it may be paused).
    bool isAlive(VoiceId voice) const;
    /// Playback position in seconds of the clip.
    float voiceTime(VoiceId voice) const;
    size_t voiceCount() const;

    void frameUpdate() override;
    void onComponentDestroyed(Component& component) override;

  private:
    struct Voice {
        VoiceId id;
        const AudioClip* clip;
        const AudioSource* owner;  // main thread only
        double position;           // in clip frames
        float volume, volumeScale, pitch;
        bool loop, paused, ended, mainVoice;
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    static void advance(Voice& v, double frames);

    World& world_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    bool paused_ = false;
    float volume_ = 1;
    bool warnedFull_ = false;
    AudioDevice* device_ = nullptr;
    int outputRate_ = kOutputRate;
};

}  // namespace engine
