/*
 * Keeps one looping music source going: awake claims the shared instance and prepares the source,
 * start begins playback, and the BGM calls act on the source later, doing nothing if there is
 * none.
 */
#include "ui/audio_manager.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/scene_object.h"
#include "frame/reference_manager.h"

namespace ui {

void AudioManager::awake() {
    if (!frame::publishPersistent(instance_, this)) return;
    bgmSource = object()->getComponent<engine::AudioSource>();
    if (auto* source = bgmSource.get()) {
        source->loop = true;
        source->volume = defaultBgmVolume;
    }
}

void AudioManager::start() {
    // A component that lost the claim in awake must not start a second track.
    if (instance_.get() != this) return;
    auto* source = bgmSource.get();
    if (source && source->clip && !source->isPlaying()) source->Play();
}

void AudioManager::OnEnableInit(frame::ReferenceManager* hub) {
    referenceManager = hub;
}

void AudioManager::PlayBGM() {
    if (auto* source = bgmSource.get()) source->Play();
}

void AudioManager::StopBGM() {
    if (auto* source = bgmSource.get()) source->Stop();
}

}  // namespace ui
