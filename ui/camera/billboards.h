// Decorations that face the camera or copy another object's heading.
#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace ui {

/// Turns its forward axis toward the main camera every frame tick.
class CamFacingObject : public engine::Component {
  public:
    void update() override;
};

/// Copies the heading of another object every frame tick. With `reverse` set, the parts are
/// mirrored sideways while the copied heading is past 180 degrees.
class RotateToCamera : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> otherObject;
    std::vector<engine::Ref<engine::SceneObject>> partsOfObject;
    float otherObject_y = 0.0f;
    bool reverse = false;

    void update() override;
};

}  // namespace ui
