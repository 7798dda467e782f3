// The camera component: perspective or orthographic projection, or a projection matrix set by
// code (blends between projections). The main camera is the first enabled camera whose object
// is tagged "MainCamera"; the world keeps the list of enabled cameras.
#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  ///< Vertical, degrees (perspective).
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  ///< Half height of the view (orthographic).
    Color backgroundColor = Color::hex(0xbfe6ee);

    /// Width / height of the screen the camera draws to (set by the front end; 720/1280 until).
    float aspect() const { return aspect_; }
    void setAspect(float aspect) { aspect_ = aspect > 0 ? aspect : aspect_; }

    /// The projection from the settings above, unless a matrix was set with setProjectionMatrix.
    Mat4 projectionMatrix() const;
    void setProjectionMatrix(const Mat4& m);
    void resetProjectionMatrix() { customProjection_ = false; }
    bool hasCustomProjection() const { return customProjection_; }
    /// World to eye space in OpenGL's convention (the camera looks down -Z in eye space). Kept
    /// until the camera's placement changes (asked by every screen anchor each frame).
    const Mat4& viewMatrix() const;
    /// Where a world point lands in normalised device coordinates (-1..1 across the screen, y
    /// up); false when it is behind the camera.
    bool worldToNdc(Vec3 point, Vec2& ndc) const;

    /// The main camera of a world: the first enabled camera (in the order they were enabled) on
    /// an active object tagged "MainCamera". Reads the world's camera list: no scene walk.
    static Camera* main(World& world);
    /// The first enabled camera of any tag (null if none).
    static Camera* any(World& world);

    void onEnable() override;
    void onDisable() override;

  private:
    float aspect_ = 720.0f / 1280.0f;
    bool customProjection_ = false;
    Mat4 custom_;
    mutable Mat4 view_;
    mutable uint32_t viewVersion_ = 0;
    mutable bool viewValid_ = false;
};

void registerCameraTypes();

}  // namespace engine
