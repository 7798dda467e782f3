/*
 * Makes the audio types known to the content registry, so JSON can name them and set the listed
 * fields by key. It has to run before a content folder is loaded, because ContentLibrary::load
 * reports an asset type it cannot find as a problem.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_source.h"
#include "engine/content/registry.h"

namespace engine {

void registerAudioTypes() {
    auto& r = Registry::get();
    // readEnum looks up these names, so "Square" in JSON becomes 1.
    r.enumeration<Waveform>(
        "Waveform", {{"Sine", 0}, {"Square", 1}, {"Triangle", 2}, {"Saw", 3}, {"Noise", 4}});
    r.record<AudioTone>("AudioTone")
        .field("freq", &AudioTone::freq)
        .field("freqEnd", &AudioTone::freqEnd)
        .field("duration", &AudioTone::duration)
        .field("volume", &AudioTone::volume)
        .field("waveform", &AudioTone::waveform)
        .field("attack", &AudioTone::attack)
        .field("release", &AudioTone::release)
        .field("at", &AudioTone::at);
    r.asset<AudioClip>("AudioClip")
        .field("file", &AudioClip::file)
        .field("synth", &AudioClip::synth)
        .field("volume", &AudioClip::volume);
    // Event bindings match their "op" text against the op names given here, so renaming one breaks
    // content that uses it.
    r.component<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause)
        .op("PlayOneShot", &AudioSource::playOneShotOp);
}

}  // namespace engine
