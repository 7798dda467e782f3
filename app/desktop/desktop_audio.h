// The desktop audio device: SDL2 pulls mixed samples from the world's audio system.
#pragma once

namespace engine {
class World;
}

namespace app {

class DesktopAudio {
public:
    ~DesktopAudio() { close(); }
    /// Opens the default output device; without one the game runs silent.
    bool open();
    /// Starts feeding the device from this world's audio system.
    void attach(engine::World& world);
    void close();

private:
    unsigned device_ = 0;
    void* system_ = nullptr;
};

}  // namespace app
