// The authored look of the interface shell: the settings switches' sprites and the game's
// name and logo.
#pragma once

#include <string>

#include "engine/content/asset.h"

namespace ui {

/// Sprites are names in the sprite registry.
class CD_Panel : public engine::Asset {
  public:
    std::string musicSpriteOn;
    std::string musicSpriteOff;
    std::string soundSpriteOn;
    std::string soundSpriteOff;
    std::string vibrationSpriteOn;
    std::string vibrationSpriteOff;
    /// The game's display name.
    std::string gameName;
    std::string gameLogo;
};

}  // namespace ui
