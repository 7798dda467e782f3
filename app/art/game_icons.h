// Pictures of the game's things, drawn in code at load: the build catalogue's buildings, the
// research rows, the statistics, the capacity and level controls, and the world previews.
#pragma once

#include <span>
#include <string_view>

#include "engine/render/sprite_registry.h"

namespace app::art {

std::span<const std::string_view> gameIconNames();
/// The pixel size a picture is drawn at when icons are `size` (world previews are larger).
int gameIconSize(std::string_view name, int size);
/// An empty image for a name that is not one of gameIconNames().
engine::render::SpriteImage makeGameIcon(std::string_view name, int size);

}  // namespace app::art
