/*
 * Holds a clip's PCM, taken from an installed file loader or synthesised from tones. Loading from
 * tones only computes the frame count and marks the clip pending; the first request for samples
 * then runs render, which mixes the tones in floating point and hands the result to setSamples.
 * That call clears the pending mark, so later requests reuse the samples.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/math.h"

namespace engine {

namespace {
// A function-local static is built on first use, so a loader can be installed during static
// initialisation too.
AudioClip::FileLoader& fileLoader() {
    static AudioClip::FileLoader loader;
    return loader;
}

float wave(Waveform w, double phase, float held) {
    // Keeps only the fraction of the cycle, in [0, 1). Triangle, for example, gives -1 at 0, 0 at
    // 0.25, 1 at 0.5 and 0 at 0.75.
    const double f = phase - std::floor(phase);
    switch (w) {
        case Waveform::Sine:
            return float(std::sin(2.0 * kPi * f));
        case Waveform::Square:
            return f < 0.5 ? 1.0f : -1.0f;
        case Waveform::Triangle:
            return float(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
        case Waveform::Saw:
            return float(2.0 * f - 1.0);
        case Waveform::Noise:
            return held;
    }
    return 0;
}
}  // namespace

void AudioClip::setFileLoader(FileLoader loader) {
    fileLoader() = std::move(loader);
}

void AudioClip::setSamples(std::vector<int16_t> pcm, int sampleRate) {
    samples_ = std::move(pcm);
    sampleRate_ = sampleRate > 0 ? sampleRate : kSynthRate;
    pending_ = false;
}

void AudioClip::ensureRendered() const {
    if (pending_) const_cast<AudioClip*>(this)->render();
}

// An explicit start also moves the cursor. Tones of 0.08 s, then 0.12 s at 0.06, start at 0 and
// 0.06 and end at 0.18 s, about 7938 frames. The total is the latest end, since an earlier tone
// may outlast a later one.
int AudioClip::toneFrames(std::vector<double>* starts) const {
    double cursor = 0, total = 0;
    for (const AudioTone& t : synth) {
        const double start = t.at >= 0 ? t.at : cursor;
        if (starts) starts->push_back(start);
        cursor = start + std::max(0.0f, t.duration);
        total = std::max(total, cursor);
    }
    return int(std::ceil(total * double(kSynthRate)));
}

void AudioClip::onLoaded() {
    if (!file.empty()) {
        std::vector<int16_t> pcm;
        int rate = 0;
        if (fileLoader() && fileLoader()(file, pcm, rate)) {
            setSamples(std::move(pcm), rate);
            return;
        }
        // Stays quiet when no loader is installed but tones exist, as the tones are then the
        // normal source.
        if (fileLoader() || synth.empty())
            log::warning("AudioClip " + id() + ": cannot read \"" + file + "\"" +
                         (synth.empty() ? "; the clip is silent" : "; using its synth tones"));
    }
    // Synthesised when first needed (see samples()).
    samples_.clear();
    // length() divides the pending frame count by this rate, so a rate left by earlier samples
    // must not survive.
    sampleRate_ = kSynthRate;
    pendingFrames_ = toneFrames(nullptr);
    pending_ = true;
}

void AudioClip::render() {
    const double rate = kSynthRate;
    std::vector<double> starts;
    starts.reserve(synth.size());
    std::vector<float> mixBuffer(size_t(toneFrames(&starts)), 0.0f);
    for (size_t k = 0; k < synth.size(); ++k) {
        const AudioTone& t = synth[k];
        const size_t first = size_t(std::llround(starts[k] * rate));
        const size_t count = size_t(std::llround(std::max(0.0f, t.duration) * rate));
        const float endFreq = t.freqEnd > 0 ? t.freqEnd : t.freq;
        // Seeding from the tone's position gives each tone its own noise and makes every render of
        // the clip identical.
        uint32_t seed = 0x9e3779b9u * uint32_t(k + 1);
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 23) - 1.0f;
        };
        float held = next();
        double phase = 0;
        // Start and count are rounded separately and may together pass the end of the buffer,
        // hence the second bound.
        for (size_t i = 0; i < count && first + i < mixBuffer.size(); ++i) {
            const double time = double(i) / rate;
            const double progress = t.duration > 0 ? time / t.duration : 0;
            const double freq = t.freq + (endFreq - t.freq) * progress;
            const double before = phase;
            // Adding up the phase keeps a sweep continuous while the frequency changes. Noise
            // draws a new value when the phase enters a new cycle: at 4410 Hz it grows by 0.1 per
            // sample, so each value lasts about ten samples.
            phase += freq / rate;
            if (t.waveform == Waveform::Noise &&
                (freq <= 0 || std::floor(phase) != std::floor(before)))
                held = next();
            // The lower ramp wins, so overlapping ramps never reach full level: a 0.1 s tone with
            // 0.08 s attack and release peaks at 0.05 / 0.08 = 0.625.
            float env = 1;
            if (t.attack > 0) env = std::min(env, float(time / t.attack));
            if (t.release > 0) env = std::min(env, float((t.duration - time) / t.release));
            env = std::clamp(env, 0.0f, 1.0f);
            mixBuffer[first + i] += wave(t.waveform, phase, held) * env * t.volume;
        }
    }
    std::vector<int16_t> pcm(mixBuffer.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(mixBuffer[i] * volume, -1.0f, 1.0f) * 32767.0f));
    setSamples(std::move(pcm), kSynthRate);
}

}  // namespace engine
