// The sound output a front end provides (the desktop one with SDL2). The device pulls mono
// 16-bit samples from a callback, normally AudioSystem::mix, on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class AudioDevice {
  public:
    using MixCallback = std::function<void(int16_t* out, int frames)>;
    virtual ~AudioDevice() = default;
    /// Opens the output (mono, 16-bit) near `sampleRate` and starts pulling from `mix`.
    /// Returns false when there is no sound output.
    virtual bool open(int sampleRate, MixCallback mix) = 0;
    /// Stops pulling; after it returns, the callback is never called again.
    virtual void close() = 0;
    /// The rate actually opened.
    virtual int sampleRate() const = 0;
    /// After a failed open: why there is no sound output (may be empty).
    virtual std::string failure() const { return {}; }
};

}  // namespace engine
