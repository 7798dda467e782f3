#include "levels/levels_types.h"

#include "engine/content/registry.h"
#include "frame/reference_manager.h"
#include "levels/game_manager.h"
#include "levels/people_manager.h"
#include "levels/train_controller.h"

namespace levels {

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    r.component<GameManager>("GameManager")
        .field("referenceManager", &GameManager::referenceManager);
    r.component<PeopleManager>("PeopleManager")
        .field("referenceManager", &PeopleManager::referenceManager);
    r.component<TrainController>("TrainController")
        .field("giver", &TrainController::giver)
        .op("trainReached", &TrainController::trainReached)
        .op("generateStack", &TrainController::generateStack);
}

}  // namespace levels
