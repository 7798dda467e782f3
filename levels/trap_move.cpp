#include "levels/trap_move.h"

#include "engine/math/math.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace levels {

void TrapMove::start() {
    legStart_ = world().time().time;
    startTime = float(legStart_);
    if (moveThisObject) objectToUse = object();
    if (pointA && pointB) journeyLength = engine::distance(pointA->position(), pointB->position());
}

void TrapMove::update() {
    engine::SceneObject* moved = objectToUse.get();
    engine::SceneObject* a = pointA.get();
    engine::SceneObject* b = pointB.get();
    if (!moved || !a || !b) return;
    const double now = world().time().time;
    distCovered = float(now - legStart_) * moveSpeed;
    // Ends in the same place have no way between them: the trap stands at the end.
    fracJourney = journeyLength > 0 ? distCovered / journeyLength : 1.0f;
    const engine::Vec3 from = reverseMove ? b->position() : a->position();
    const engine::Vec3 to = reverseMove ? a->position() : b->position();
    const float f = engine::clamp01(fracJourney);
    moved->setPosition(from + (to - from) * f);
    const engine::Vec3 at = moved->position();
    // A leg also ends when its fraction is complete: ends whose coordinates do not add back
    // exactly would otherwise never be reached.
    const bool atEnd = f >= 1.0f || engine::distance(at, b->position()) == 0 ||
                       engine::distance(at, a->position()) == 0;
    if (!atEnd) return;
    const engine::Vec3 euler = moved->rotation().eulerAngles();
    moved->setRotation(
        engine::Quat::euler(euler.x, reverseMove ? kYawTowardB : kYawTowardA, euler.z));
    reverseMove = !reverseMove;
    legStart_ = now;
    startTime = float(now);
}

}  // namespace levels
