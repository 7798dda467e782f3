/*
 * Drives voices in the world's AudioSystem on behalf of one component. The main clip's voice id is
 * kept in voice_, while one-shots are reachable only through their owner pointer, which is why
 * stopping and pausing go by owner. Without an AudioSystem the calls do nothing to any voice.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

AudioSystem* AudioSource::audio() const {
    AudioSystem* s = world().system<AudioSystem>();
    // Shared by all sources, so the warning appears once per run, not once per source.
    static bool warned = false;
    if (!s && !warned) {
        warned = true;
        log::warning("AudioSource on " + object()->path() +
                     ": the world has no AudioSystem; sounds are not played");
    }
    return s;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        log::warning("AudioSource on " + object()->path() + ": cannot play while disabled");
        return;
    }
    AudioSystem* s = audio();
    if (!s) return;
    if (voice_) s->stop(voice_);
    voice_ = 0;
    paused_ = false;
    // Also resumes one-shots held by an earlier Pause; only the old main voice was stopped above.
    s->pauseOwner(this, false);
    // The scale is 1 because the system multiplies in the source's own volume. A full system
    // returns 0, which leaves the source without a main voice.
    if (clip) voice_ = s->play(*clip, 1.0f, pitch, loop, this, true);
}

void AudioSource::Stop() {
    if (AudioSystem* s = world().system<AudioSystem>()) s->stopOwner(this);
    voice_ = 0;
    paused_ = false;
}

void AudioSource::Pause() {
    if (AudioSystem* s = world().system<AudioSystem>()) s->pauseOwner(this, true);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (AudioSystem* s = world().system<AudioSystem>()) s->pauseOwner(this, false);
    paused_ = false;
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot) return;
    if (!isActiveAndEnabled()) {
        log::warning("AudioSource on " + object()->path() + ": cannot play while disabled");
        return;
    }
    if (AudioSystem* s = audio()) s->play(*oneShot, volumeScale, pitch, false, this, false);
}

bool AudioSource::isPlaying() const {
    AudioSystem* s = world().system<AudioSystem>();
    // The id may outlive its voice, since the system removes ended voices by itself; the lookup
    // then fails and this returns false.
    return s && voice_ && s->isPlaying(voice_);
}

float AudioSource::time() const {
    AudioSystem* s = world().system<AudioSystem>();
    return s && voice_ ? s->voiceTime(voice_) : 0.0f;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::onDisable() {
    Stop();
}

}  // namespace engine
