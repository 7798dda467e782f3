// The desktop audio device: SDL2 pulls mixed samples from the world's audio system.
#pragma once

#include <string>

#include "engine/audio/audio_device.h"

namespace engine {
class World;
class AudioSystem;
}  // namespace engine

namespace app {

class DesktopAudio : public engine::AudioDevice {
  public:
    ~DesktopAudio() override { close(); }
    /// Starts the audio subsystem; without an output device the game runs silent. Writes
    /// nothing: the world's audio system says in one line that there is no sound.
    bool open();
    /// Lets this world's audio system feed the device (or note that there is none).
    void attach(engine::World& world);

    bool open(int sampleRate, MixCallback mix) override;
    void close() override;
    int sampleRate() const override { return rate_; }
    std::string failure() const override { return failure_; }

  private:
    static void callback(void* self, unsigned char* stream, int bytes);
    unsigned device_ = 0;
    int rate_ = 0;
    bool subsystem_ = false;
    void* alsa_ = nullptr;
    std::string failure_;
    MixCallback mix_;
    engine::AudioSystem* system_ = nullptr;
};

}  // namespace app
