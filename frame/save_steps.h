// State kept in the store by other parts of the game (the level as the player left it) goes in
// with the idle values: every save of them (periodic, quit, pause, leaving the scene) runs these
// steps first, so one write of the file holds everything.
#pragma once

namespace engine {
class PreferenceStore;
class World;
}  // namespace engine

namespace frame {

using SaveStep = void (*)(engine::World&, engine::PreferenceStore&);

/// Adds a step (once; adding the same step again changes nothing).
void addSaveStep(SaveStep step);
/// Runs every step, in the order they were added.
void runSaveSteps(engine::World& world, engine::PreferenceStore& store);

}  // namespace frame
