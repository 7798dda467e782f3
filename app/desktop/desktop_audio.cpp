#include "app/desktop/desktop_audio.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace app {

bool DesktopAudio::open() { return false; }
void DesktopAudio::attach(engine::World&) {}
void DesktopAudio::close() {}

}  // namespace app
