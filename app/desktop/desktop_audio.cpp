#include "app/desktop/desktop_audio.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstring>
#include <utility>

#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"

namespace app {

namespace {

// ALSA writes each step of a failed device look-up to stderr through its error handler (a
// screenful on a machine without a sound card). SDL loads the library itself; loading it first
// lets us swap in a handler that drops those lines: the reason still reaches us through
// SDL_GetError, and the game writes one line about it.
extern "C" void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

void* silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return nullptr;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&quietAlsaErrors);
    return alsa;
}

}  // namespace

bool DesktopAudio::open() {
    if (!alsa_) alsa_ = silenceAlsa();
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
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        failure_ = SDL_GetError();
        mix_ = nullptr;
        return false;
    }
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void DesktopAudio::callback(void* self, unsigned char* stream, int bytes) {
    auto* audio = static_cast<DesktopAudio*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    int frames = bytes / int(sizeof(int16_t));
    if (audio->mix_)
        audio->mix_(out, frames);
    else
        std::memset(stream, 0, size_t(bytes));
}

void DesktopAudio::close() {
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
        dlclose(alsa_);
        alsa_ = nullptr;
    }
}

}  // namespace app
