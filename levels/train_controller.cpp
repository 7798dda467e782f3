/*
 * Passes animation events on to the giver, doing nothing without one.
 */
#include "levels/train_controller.h"

#include "engine/scene/scene_object.h"
#include "stations/giver.h"

namespace levels {

void TrainController::trainReached(const std::string& s) {
    // The match is exact: "True" closes the hand-over.
    if (stations::Giver* g = giver.get()) g->isTrainReached = s == "true";
}

void TrainController::generateStack() {
    if (stations::Giver* g = giver.get()) g->GiftGenerate();
}

}  // namespace levels
