// The desktop front end on SDL2 and OpenGL: a real window the game can be played in.
#pragma once

#include <memory>

#include "app/frontend.h"
#include "app/input_script.h"
#include "app/options.h"

namespace app {

/// Null when no window can be opened (no display).
std::unique_ptr<Frontend> makeDesktopFrontend(const Options& options, const InputScript* script);

}  // namespace app
