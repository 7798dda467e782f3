// Tag names of the authored scene.
#pragma once

namespace frame {

// Holds tag strings as constants; their text, not the member names, must match the scene.
struct Tags {
    static constexpr const char* CameraTag = "MainCamera";
    static constexpr const char* PlayerTag = "Player";
    static constexpr const char* FinishTag = "Finish";
    static constexpr const char* SuccessParticleTag = "SuccessParticleArea";
    static constexpr const char* BonusTag = "Bonus";
    static constexpr const char* LevelObjectTag = "LevelObject";
};

namespace Constans {
// Repeats the text of PlayerTag and FinishTag above, so change both places together.
struct Tags {
    static constexpr const char* Player = "Player";
    static constexpr const char* Finish = "Finish";
};
}  // namespace Constans

}  // namespace frame
