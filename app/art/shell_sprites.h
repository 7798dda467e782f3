// Sprites of the interface shell: the settings switches (on and off), the settings entries,
// the game's logo and the splash spinner frames.
#pragma once

#include <span>
#include <string_view>

#include "engine/render/sprite_registry.h"

namespace app::art {

std::span<const std::string_view> shellSpriteNames();
/// An empty image for a name that is not one of shellSpriteNames().
engine::render::SpriteImage makeShellSprite(std::string_view name, int size);

}  // namespace app::art
