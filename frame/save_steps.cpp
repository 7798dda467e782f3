/*
 * Keeps the save steps as plain function pointers, so a repeated step is found by comparing
 * pointers and a null one is dropped.
 */
#include "frame/save_steps.h"

#include <algorithm>
#include <vector>

namespace frame {

namespace {
std::vector<SaveStep>& steps() {
    // Built on first use, so steps can be added even during static initialisation.
    static std::vector<SaveStep> list;
    return list;
}
}  // namespace

void addSaveStep(SaveStep step) {
    auto& list = steps();
    if (step && std::find(list.begin(), list.end(), step) == list.end()) list.push_back(step);
}

void runSaveSteps(engine::World& world, engine::PreferenceStore& store) {
    for (SaveStep step : steps()) step(world, store);
}

}  // namespace frame
