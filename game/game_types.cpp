/*
 * Makes one pass over the game's folders, calling the registration function of each in a fixed
 * order, with the camera types of the UI registered by a call of their own late in the list.
 */
#include "game/game_types.h"

#include "ads/ads_types.h"
#include "areas/areas_types.h"
#include "comfort/comfort_types.h"
#include "frame/frame_types.h"
#include "goals/goals_types.h"
#include "guide/guide_types.h"
#include "helpers/helpers_types.h"
#include "idle/idle_types.h"
#include "levels/levels_types.h"
#include "pads/pads_types.h"
#include "player/player_types.h"
#include "progress/level_progress.h"
#include "saves/save_notice.h"
#include "sound/sound_types.h"
#include "stack/stack_types.h"
#include "stations/counter_bubbles.h"
#include "stations/stations_types.h"
#include "ui/camera/camera_types.h"
#include "ui/ui_types.h"

namespace game {

void registerTypes() {
    static bool done = false;
    if (done) return;
    // Set before the calls below, so a call that came back here while they run would return at
    // once instead of registering everything a second time.
    done = true;
    frame::registerTypes();
    guide::registerTypes();
    sound::registerTypes();
    ui::registerTypes();
    idle::registerTypes();
    levels::registerTypes();
    ads::registerTypes();
    player::registerTypes();
    stack::registerTypes();
    stations::registerTypes();
    helpers::registerTypes();
    progress::registerTypes();
    goals::registerTypes();
    pads::registerTypes();
    areas::registerTypes();
    ui::registerCameraTypes();
    comfort::registerTypes();
    saves::registerTypes();
}

}  // namespace game
