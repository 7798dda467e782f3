// Automatic chopping: a periodic sphere check around the character damages the resource nodes
// in front of it.
#pragma once

#include "engine/physics/layer_mask.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "frame/variables.h"

namespace player {

class AnimationMotor;

class PlayerAttack : public engine::Component {
  public:
    /// Shapes looked at per check; further overlaps are not seen in that check.
    static constexpr int kMaxTargets = 10;

    /// Radius of the check sphere.
    frame::FloatVariable* _attackRange = nullptr;
    engine::LayerMask _attackMask = engine::LayerMask::none();
    /// Seconds between two checks; read once, at start.
    frame::FloatVariable* _attackDelay = nullptr;
    /// Damage per hit.
    frame::FloatVariable* _damage = nullptr;
    /// Radius of a second, smaller sphere: a shape inside it is one the woodcutter stands
    /// against, and it is chopped whichever way the woodcutter faces. None: facing only.
    frame::FloatVariable* _touchRange = nullptr;
    /// The wait between checks, made once at start.
    engine::WaitSeconds _attackDelayWait{};
    engine::Ref<AnimationMotor> _animation;

    void start() override;
    /// Seconds to the next check: the authored delay, shortened by the chopping speed effect.
    float CheckSeconds() const;
    /// One check: damages every node in range that the character faces or stands against.
    void FindTargets();

    /// Whether a shape whose object is at `target` lies in front of a character at `position`
    /// facing `forward` (both flattened onto the ground; a shape on the character passes).
    static bool Facing(engine::Vec3 position, engine::Vec3 forward, engine::Vec3 target);

  private:
    engine::Routine checkLoop();
};

}  // namespace player
