// Audio clips: 16-bit mono PCM, synthesised from a list of tones when loaded, or read from a
// WAV file by a loader the front end installs (the engine itself reads no audio files).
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

    /// Reads `file` through the installed loader, or renders the tones.
    void onLoaded() override;
    /// Renders `synth` into the clip's samples at kSynthRate.
    void render();
    void setSamples(std::vector<int16_t> pcm, int sampleRate);

    const std::vector<int16_t>& samples() const { return samples_; }
    int sampleRate() const { return sampleRate_; }
    int frames() const { return int(samples_.size()); }
    /// Seconds.
    float length() const {
        return sampleRate_ > 0 ? float(samples_.size()) / float(sampleRate_) : 0.0f;
    }

    /// Reads a clip's "file" (as written in content) into 16-bit mono PCM; returns false when it
    /// cannot. Installed by a front end before content loads.
    using FileLoader =
        std::function<bool(const std::string& file, std::vector<int16_t>& pcm, int& sampleRate)>;
    static void setFileLoader(FileLoader loader);

  private:
    std::vector<int16_t> samples_;
    int sampleRate_ = kSynthRate;
};

}  // namespace engine
