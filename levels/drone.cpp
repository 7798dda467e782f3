/*
 * Runs a repeating cycle of hidden waiting and visible flight, held in move and rewardTime.
 * update() counts in fixed game ticks and switches between the two states, while fixedUpdate()
 * moves the object toward pointB only during a flight. A flight ends when the countdown drops
 * below zero or when Collect() runs, and both put the object back at pointA for the next one.
 */
#include "levels/drone.h"

#include "engine/content/library.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/math/math.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "frame/game_ticks.h"
#include "ui/effects.h"

namespace levels {

void Drone::hideAtStart() {
    if (engine::SceneObject* mesh = droneMesh.get()) mesh->setActive(false);
    move = false;
    if (engine::SceneObject* a = pointA.get()) object()->setPosition(a->position());
}

void Drone::update() {
    // One step of the countdown per 1/60 game second, however the frames fall.
    const int64_t steps = frame::ticksThisFrame(world().time());
    for (int64_t i = 0; i < steps; ++i) {
        if (move) {
            rewardTime -= kCountDown;
            if (rewardTime < 0) hideAtStart();
        } else {
            rewardTime += kCountUp;
        }
        // From 0 this takes about 25 / 0.01 = 2500 steps, some 42 game seconds; the flight then
        // lasts about 25 / 0.05 = 500 steps, some 8 seconds.
        if (rewardTime >= kShowAt) {
            if (engine::SceneObject* mesh = droneMesh.get()) mesh->setActive(true);
            move = true;
        }
    }
}

void Drone::fixedUpdate() {
    if (!move) return;
    engine::SceneObject* b = pointB.get();
    if (!b) return;
    object()->setPosition(engine::moveTowards(object()->position(), b->position(), speed));
}

void Drone::Collect() {
    move = false;
    rewardTime = 0;
    if (engine::SceneObject* mesh = droneMesh.get()) mesh->setActive(false);
    // Read before the object goes back to pointA below, so the burst appears where the drone was
    // hit.
    const engine::Vec3 at = object()->position();
    if (!explosionParticle.empty()) {
        const int i = engine::Random::range(0, int(explosionParticle.size()));
        const engine::Template* effect = explosionParticle[size_t(i)];
        if (auto* library = engine::ContentLibrary::current(); library && effect)
            if (engine::SceneObject* burst =
                    library->instantiate(world(), *effect, at, engine::Quat::identity()))
                // A burst that carries a Destroy clears itself away once it has played.
                if (auto* cleanup = burst->getComponent<ui::Destroy>())
                    cleanup->DestroyObj(explosionLifetime);
    }
    if (engine::SceneObject* a = pointA.get()) object()->setPosition(a->position());
    engine::traceEvent("drone_collected");
}

}  // namespace levels
