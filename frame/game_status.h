// The game's status vocabulary; authored on GameController and PanelController, read by nothing.
#pragma once

#include <cstdint>

namespace frame {

enum class GameStatus : int32_t {
    Menu = 0,
    Game = 1,
    Success = 2,
    Fail = 3,
    Bonus = 4,
    Reloading = 5,
};

}  // namespace frame
