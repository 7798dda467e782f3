#pragma once

namespace engine {
/// Registers AudioClip (with its tone records) and AudioSource.
void registerAudioTypes();
}  // namespace engine
