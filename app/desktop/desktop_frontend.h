// The desktop front end on SDL2 and OpenGL: a real window the game can be played in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/frontend.h"
#include "app/input_script.h"
#include "app/options.h"

namespace app {

std::unique_ptr<Frontend> makeDesktopFrontend(const Options& options, const InputScript* script);

/// The window systems a window could open on, from the environment (`env` reads a variable,
/// null when unset): "x11" when DISPLAY is set, "wayland" when its socket exists. Empty: no
/// display. SDL_VIDEODRIVER, when set, is the player's own choice and is returned as it is.
std::string reachableVideoDrivers(const std::function<const char*(const char*)>& env);
/// The one line (without the program name) for a window run on a machine without a display.
std::string noDisplayMessage(const std::string& why);

}  // namespace app
