#pragma once

namespace engine {
/// Registers AnimationClip, AnimatorController (with their records) and Animator.
void registerAnimationTypes();
}  // namespace engine
