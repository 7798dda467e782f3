// Audio clips: 16-bit mono PCM, synthesised from a list of tones, or read from a WAV file by a
// loader the front end installs (the engine itself reads no audio files). The tones are
// synthesised once, when the samples are first needed (the audio system asks when it first plays
// the clip on a device): a run without a sound device, headless, never synthesises them. The
// clip's length is known from the tones at load.
//
// Content ("type": "AudioClip"):
//   {"synth": [{"freq": 660, "freqEnd": 990, "duration": 0.08, "volume": 0.5,
//               "waveform": "Square", "attack": 0.005, "release": 0.04},
//              {"freq": 990, "duration": 0.12, "at": 0.06}],
//    "volume": 0.8}
// Tones follow one another unless "at" (seconds from the clip's start) places them; overlapping
// tones are summed. "freqEnd" (0 = "freq") sweeps the pitch linearly over the tone. Noise holds
// a new random value "freq" times a second (0: every sample). The envelope rises linearly over
// "attack" and falls over the last "release" seconds.
//   {"file": "audio/music.wav"}  played when a loader is installed (see setFileLoader), else
//                                the "synth" tones are used, else the clip is silent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/asset.h"

namespace engine {

enum class Waveform { Sine = 0, Square = 1, Triangle = 2, Saw = 3, Noise = 4 };

struct AudioTone {
    float freq = 440;
    float freqEnd = 0;
    float duration = 0.1f;
    float volume = 0.5f;
    Waveform waveform = Waveform::Sine;
    float attack = 0.005f;
    float release = 0.02f;
    /// Start in seconds; negative = right after the previous tone.
    float at = -1;
};

class AudioClip : public Asset {
  public:
    static constexpr int kSynthRate = 44100;

    std::string file;
    std::vector<AudioTone> synth;
    /// Gain applied when rendering the tones.
    float volume = 1;

    /// Reads `file` through the installed loader, or prepares the tones (synthesised later).
    void onLoaded() override;
    /// Renders `synth` into the clip's samples at kSynthRate, now.
    void render();
    void setSamples(std::vector<int16_t> pcm, int sampleRate);
    /// Synthesises the tones if that was left for later (main thread only).
    void ensureRendered() const;
    /// Whether the samples are there (false while the tones wait to be synthesised).
    bool rendered() const { return !pending_; }

    /// The samples; synthesises the tones on the first call if they were left for later.
    const std::vector<int16_t>& samples() const {
        ensureRendered();
        return samples_;
    }
    int sampleRate() const { return sampleRate_; }
    int frames() const { return pending_ ? pendingFrames_ : int(samples_.size()); }
    /// Seconds.
    float length() const { return sampleRate_ > 0 ? float(frames()) / float(sampleRate_) : 0.0f; }

    /// Reads a clip's "file" (as written in content) into 16-bit mono PCM; returns false when it
    /// cannot. Installed by a front end before content loads.
    using FileLoader =
        std::function<bool(const std::string& file, std::vector<int16_t>& pcm, int& sampleRate)>;
    static void setFileLoader(FileLoader loader);

  private:
    /// Frames the tones will make, and their start times in seconds.
    int toneFrames(std::vector<double>* starts) const;

    mutable std::vector<int16_t> samples_;
    int sampleRate_ = kSynthRate;
    mutable bool pending_ = false;  // the tones are still to be synthesised
    int pendingFrames_ = 0;
};

}  // namespace engine
