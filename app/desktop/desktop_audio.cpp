/*
 * Plays the game's sound through SDL2. The plain open() starts the subsystem, attach() hands this
 * device to the world's audio system, and the open() with a rate and a mix function starts
 * playback, refusing until the subsystem is up. From then on SDL calls callback() on its own
 * thread to pull samples, so mix_ is set before the device opens and cleared only after it closes.
 */
#include "app/desktop/desktop_audio.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <utility>

#include "app/platform/platform.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"

namespace app {

bool DesktopAudio::open() {
    if (!alsa_) alsa_ = platform::quietSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    return true;
}

void DesktopAudio::attach(engine::World& world) {
    system_ = world.system<engine::AudioSystem>();
    if (system_ && !system_->attachDevice(*this)) system_ = nullptr;
}

bool DesktopAudio::open(int sampleRate, MixCallback mix) {
    if (!subsystem_) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &DesktopAudio::callback;
    want.userdata = this;
    mix_ = std::move(mix);
    // The last 0 allows no changes to the format: SDL converts for the hardware itself, so mix_
    // can count on mono 16-bit samples at the requested rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        failure_ = SDL_GetError();
        mix_ = nullptr;
        return false;
    }
    rate_ = have.freq;
    // SDL opens a device paused; this lets the callbacks begin.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void DesktopAudio::callback(void* self, unsigned char* stream, int bytes) {
    auto* audio = static_cast<DesktopAudio*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    // One channel, so a frame is one sample: 2048 bytes make 1024 frames.
    int frames = bytes / int(sizeof(int16_t));
    if (audio->mix_)
        audio->mix_(out, frames);
    else
        std::memset(stream, 0, size_t(bytes));
}

void DesktopAudio::close() {
    // system_ is emptied before the call, so a close() reached from within detachDevice() does not
    // detach again.
    if (auto* system = std::exchange(system_, nullptr)) system->detachDevice();
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    mix_ = nullptr;
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    if (alsa_) {
        platform::releaseSoundLibrary(alsa_);
        alsa_ = nullptr;
    }
}

}  // namespace app
