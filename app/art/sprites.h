// The game's interface art, drawn in code at load: resource icons, coins, buttons, panels,
// joystick and small symbols, as antialiased RGBA sprites.
#pragma once

#include <span>
#include <string_view>

#include "engine/render/sprite_registry.h"

namespace app::art {

/// Every sprite name makeSprite() knows, e.g. "icon_wood", "icon_coin", "button", "panel",
/// "window_frame", "joystick_base", "joystick_knob", "close_button", "icon_money".
std::span<const std::string_view> spriteNames();

/// Draws one sprite; icons are `size` pixels square (frames and buttons scale from it too).
/// An unknown name gives an empty image.
engine::render::SpriteImage makeSprite(std::string_view name, int size = 128);

/// Adds (or replaces) every sprite in the registry, each painted when it is first asked for.
void registerSprites(engine::render::SpriteRegistry& registry, int size = 128);

}  // namespace app::art
