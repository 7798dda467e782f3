/*
 * Keeps the list of playing voices and moves each through its clip, either by frame time in
 * frameUpdate or by the device's pulls in mix, not both. Both mark a finished voice as ended, and
 * frameUpdate later erases it. The mutex guards the list because mix may run on the device's
 * thread, while owners are read only outside mix. Tones must therefore be rendered before a device
 * can reach them.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {

AudioSystem::AudioSystem(World& world) : world_(world) {
    // play refuses voices beyond this number, so the list does not reallocate while the mixer
    // waits for the lock.
    voices_.reserve(kMaxVoices);
}

AudioSystem::~AudioSystem() {
    detachDevice();
}

void AudioSystem::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}
bool AudioSystem::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}
void AudioSystem::setVolume(float volume) {
    std::lock_guard lock(mutex_);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}
float AudioSystem::volume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

bool AudioSystem::attachDevice(AudioDevice& device) {
    detachDevice();
    // Voices that started without a device: their tones are made here, not on the device's
    // thread.
    for (const Voice& v : voices_) v.clip->ensureRendered();
    // Opened without holding the mutex, because the device may start pulling at once and mix takes
    // the same lock. On failure device_ stays null and frameUpdate goes on advancing the voices.
    if (!device.open(kOutputRate, [this](int16_t* out, int frames) { mix(out, frames); })) {
        // The one line about it: the device adds its reason, the sound library stays quiet.
        const std::string why = device.failure();
        log::warning("audio: the sound device did not open" +
                     (why.empty() ? "" : " (" + why + ")") + "; playing silently");
        return false;
    }
    std::lock_guard lock(mutex_);
    device_ = &device;
    // mix divides by this rate, so a device reporting zero or less falls back to the requested
    // one.
    outputRate_ = device.sampleRate() > 0 ? device.sampleRate() : kOutputRate;
    return true;
}

void AudioSystem::detachDevice() {
    AudioDevice* device = nullptr;
    {
        // The pointer is taken under the lock but closed outside it: close has to end the
        // callbacks, and one of them may be waiting in mix for this mutex.
        std::lock_guard lock(mutex_);
        device = device_;
        device_ = nullptr;
    }
    if (device) device->close();
}

// Callers hold the mutex, and the pointer is good only until the list changes.
AudioSystem::Voice* AudioSystem::find(VoiceId id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}
const AudioSystem::Voice* AudioSystem::find(VoiceId id) const {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

AudioSystem::VoiceId AudioSystem::play(const AudioClip& clip, float volume, float pitch, bool loop,
                                       const AudioSource* owner, bool mainVoice) {
    // A device mixes on its own thread: the tones are synthesised here first (once), on the
    // main thread. Without a device nothing ever needs the samples.
    if (device_) clip.ensureRendered();
    std::lock_guard lock(mutex_);
    // Ended voices count here until frameUpdate erases them, so the list can be full while
    // voiceCount() is lower.
    if (voices_.size() >= kMaxVoices) {
        if (!warnedFull_)
            log::warning("audio: all " + std::to_string(kMaxVoices) +
                         " voices are busy; a sound is dropped");
        warnedFull_ = true;
        return 0;
    }
    const VoiceId id = nextId_++;
    // Skips 0 when the counter wraps, as 0 means no voice.
    if (nextId_ == 0) nextId_ = 1;
    // A clip without frames still gets an id, but its voice starts out ended and goes at the next
    // frameUpdate.
    voices_.push_back(
        {id, &clip, owner, 0.0, volume, volume, pitch, loop, false, clip.frames() == 0, mainVoice});
    // Applied now because the device may mix before the next frameUpdate; a muted source would
    // otherwise be heard briefly.
    if (owner) voices_.back().volume = owner->effectiveVolume() * volume;
    return id;
}

void AudioSystem::stop(VoiceId voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void AudioSystem::stopOwner(const AudioSource* owner) {
    std::lock_guard lock(mutex_);
    // Removes the main voice and the one-shots alike. A null owner would match every voice started
    // without one.
    std::erase_if(voices_, [&](const Voice& v) { return v.owner == owner; });
}

void AudioSystem::pauseOwner(const AudioSource* owner, bool paused) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.owner == owner) v.paused = paused;
}

bool AudioSystem::isPlaying(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    return v && !v->ended && !v->paused;
}

bool AudioSystem::isAlive(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    return v && !v->ended;
}

float AudioSystem::voiceTime(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    if (!v || v->ended || v->clip->sampleRate() <= 0) return 0;
    // Seconds within the clip, not time elapsed: at pitch 2, one second of playing gives 2. Frame
    // 22050 of a 44100 Hz clip gives 0.5.
    return float(v->position / v->clip->sampleRate());
}

size_t AudioSystem::voiceCount() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (auto& v : voices_) n += v.ended ? 0 : 1;
    return n;
}

// The remainder keeps loops in time even when a step passes the end: 950 + 100 in a 1000-frame
// loop lands on 50. An empty clip ends even if looping, since there is no length to wrap by.
void AudioSystem::advance(Voice& v, double frames) {
    const double length = v.clip->frames();
    v.position += frames;
    if (v.position < length) return;
    if (v.loop && length > 0)
        v.position = std::fmod(v.position, length);
    else
        v.ended = true;
}

void AudioSystem::frameUpdate() {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_) {
        if (v.owner) {
            // Starts from the unchanging volumeScale; multiplying the previous volume would
            // compound every frame.
            v.volume = v.owner->effectiveVolume() * v.volumeScale;
            v.pitch = v.owner->pitch;
            // One-shots keep the loop value they were started with, so a looping source does not
            // make them repeat.
            if (v.mainVoice) v.loop = v.owner->loop;
        }
    }
    // With a device attached mix moves the positions; advancing here as well would play everything
    // too fast.
    if (!device_ && !paused_) {
        const double dt = world_.time().unscaledDeltaTime;
        // At 60 frames a second, a 44100 Hz clip at pitch 2 moves 1470 frames per update. A
        // negative pitch counts as 0 and holds the position.
        for (auto& v : voices_)
            if (!v.paused && !v.ended)
                advance(v, dt * v.clip->sampleRate() * std::max(0.0f, v.pitch));
    }
    std::erase_if(voices_, [](const Voice& v) { return v.ended; });
}

void AudioSystem::onComponentDestroyed(Component& component) {
    // Voices keep a raw owner pointer that frameUpdate reads, so they must go before the source
    // does.
    if (auto* source = dynamic_cast<AudioSource*>(&component)) stopOwner(source);
}

// Works in chunks so that the sum fits a fixed stack buffer, whatever size the device asks for.
// The lock is held for the whole call, so other calls that need it wait until the block is done.
void AudioSystem::mix(int16_t* out, int frames) {
    constexpr int kChunk = 256;
    float acc[kChunk];
    std::lock_guard lock(mutex_);
    for (int done = 0; done < frames;) {
        const int n = std::min(kChunk, frames - done);
        // Cleared even during a global pause, so the device receives silence while the positions
        // stand still.
        std::fill(acc, acc + n, 0.0f);
        if (!paused_) {
            for (auto& v : voices_) {
                if (v.paused || v.ended) continue;
                // Already rendered by play or attachDevice, so this does not synthesise on the
                // device's thread.
                const std::vector<int16_t>& pcm = v.clip->samples();
                const int length = int(pcm.size());
                // Clip frames per output sample, which also converts the rate: a 22050 Hz clip at
                // pitch 1 on a 44100 Hz output steps by 0.5.
                const double step =
                    double(std::max(0.0f, v.pitch)) * v.clip->sampleRate() / outputRate_;
                const float gain = v.volume / 32768.0f;
                for (int i = 0; i < n; ++i) {
                    if (v.position >= length) {
                        if (v.loop && length > 0)
                            v.position = std::fmod(v.position, double(length));
                        else {
                            // The rest of the chunk gets nothing from this voice. It is only
                            // marked here; frameUpdate erases it, so the loop over the list stays
                            // valid.
                            v.ended = true;
                            break;
                        }
                    }
                    const int index = int(v.position);
                    const float frac = float(v.position - index);
                    // The last frame blends into the first when looping, for a smooth seam, and
                    // otherwise into itself. At position 10.5 the result is halfway between frames
                    // 10 and 11.
                    const int nextIndex = index + 1 < length ? index + 1 : (v.loop ? 0 : index);
                    acc[i] += (float(pcm[size_t(index)]) +
                               (float(pcm[size_t(nextIndex)]) - pcm[size_t(index)]) * frac) *
                              gain;
                    v.position += step;
                }
            }
        }
        // Clamped only after all voices are summed and the master volume applied, so loud overlaps
        // flatten at full scale instead of wrapping round.
        for (int i = 0; i < n; ++i)
            out[done + i] =
                int16_t(std::lround(std::clamp(acc[i] * volume_, -1.0f, 1.0f) * 32767.0f));
        done += n;
    }
}

}  // namespace engine
