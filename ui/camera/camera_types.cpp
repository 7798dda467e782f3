/*
 * Enters the camera enumerations, state assets, record and components into the content registry
 * under string names. A single call does all of it, and later calls return at once. Enumerations
 * go first, then the base state, the states that name it as their base, and finally the record and
 * the components that use them. Each field string repeats the member's exact spelling, deafultFOV
 * included, but is a separate literal: renaming a member does not rename its entry.
 */
#include "ui/camera/camera_types.h"

#include "engine/content/registry.h"
#include "frame/reference_manager.h"
#include "ui/camera/billboards.h"
#include "ui/camera/camera_controller.h"
#include "ui/camera/camera_states.h"
#include "ui/camera/perspective_switcher.h"
#include "ui/camera/smooth_camera.h"

namespace ui {

namespace {

// Adds the base link and the two speeds for the states that have both. Each state declares its own
// speeds instead of inheriting them, so the member pointers must come from the concrete T.
template <class T>
void followFields(engine::Registry::Builder<T>& b) {
    // The template keyword is required because the type of b depends on T; without it the angle
    // bracket would parse as a less-than sign.
    b.template base<BaseCameraState>()
        .field("followSpeed", &T::followSpeed)
        .field("lookSpeed", &T::lookSpeed);
}

}  // namespace

void registerCameraTypes() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call made during registration returns as well.
    done = true;
    auto& r = engine::Registry::get();
    // These numbers repeat the values in the enum declaration by hand, so a change there has to be
    // made here too.
    r.enumeration<UpdateType>("UpdateType",
                              {{"FrameTick", 0}, {"PhysicsTick", 1}, {"LateFrameTick", 2}});
    // The values are single bits that can be combined, X with Z being 5. This is the one
    // enumeration here registered with the extra true.
    r.enumeration<AxisMask>("AxisMask", {{"X", 1}, {"Y", 2}, {"Z", 4}}, true);
    r.enumeration<CameraType>(
        "CameraType", {{"Type1", 0}, {"Type2", 1}, {"Type3", 2}, {"Type4", 3}, {"Type5", 4}});

    // The cam reference is left out because UpdateFOV fills it at run time. Derived states name
    // this type as their base instead of listing these fields again.
    r.asset<BaseCameraState>("BaseCameraState")
        .field("deafultFOV", &BaseCameraState::deafultFOV)
        .field("changeFOV", &BaseCameraState::changeFOV)
        .field("targetFOV", &BaseCameraState::targetFOV)
        .field("fOVChangeSpeed", &BaseCameraState::fOVChangeSpeed)
        .field("defaultFOVChangeSpeed", &BaseCameraState::defaultFOVChangeSpeed)
        .field("posOffset", &BaseCameraState::posOffset)
        .field("lookOffset", &BaseCameraState::lookOffset);
    // followFields takes its builder by non-const reference, so the builder needs a name here; a
    // temporary would not bind.
    auto simple = r.asset<SimpleFollow>("SimpleFollow");
    followFields(simple);
    auto follow = r.asset<FollowCamera>("FollowCamera");
    followFields(follow);
    auto pro = r.asset<FollowCameraPro>("FollowCameraPro");
    followFields(pro);
    auto axis = r.asset<FollowCameraProAxis>("FollowCameraProAxis");
    // The mask is the only field this state adds to the shared set.
    axis.field("_axis", &FollowCameraProAxis::_axis);
    followFields(axis);
    auto rotation = r.asset<FollowCameraRotation>("FollowCameraRotation");
    followFields(rotation);
    // This state has neither followSpeed nor lookSpeed, so followFields would not compile for it
    // and the base is named directly.
    r.asset<RotatorCamera>("RotatorCamera")
        .base<BaseCameraState>()
        .field("rotateSpeed", &RotatorCamera::rotateSpeed)
        .field("angleLerpSpeed", &RotatorCamera::angleLerpSpeed)
        .field("rotateOffset", &RotatorCamera::rotateOffset);
    // Has followSpeed but no lookSpeed, so the helper does not fit here either.
    r.asset<FollowRotatorCamera>("FollowRotatorCamera")
        .base<BaseCameraState>()
        .field("followSpeed", &FollowRotatorCamera::followSpeed)
        .field("rotateSpeed", &FollowRotatorCamera::rotateSpeed)
        .field("angleLerpSpeed", &FollowRotatorCamera::angleLerpSpeed)
        .field("rotateOffset", &FollowRotatorCamera::rotateOffset);
    // The state's UpdateCamera reads just these four values; the inherited offsets and field of
    // view settings do not affect it.
    r.asset<SmoothCameraRotate>("SmoothCameraRotate")
        .base<BaseCameraState>()
        .field("distance", &SmoothCameraRotate::distance)
        .field("height", &SmoothCameraRotate::height)
        .field("heightDamping", &SmoothCameraRotate::heightDamping)
        .field("rotationDamping", &SmoothCameraRotate::rotationDamping);

    // SmoothCamera holds a list of these in cameraStates, each pairing a game state with the
    // camera state to use.
    r.record<CameraStateInfo>("CameraStateInfo")
        .field("cameraState", &CameraStateInfo::cameraState)
        .field("gameState", &CameraStateInfo::gameState);
    r.component<SmoothCamera>("SmoothCamera")
        .field("updateType", &SmoothCamera::updateType)
        .field("pivot", &SmoothCamera::pivot)
        .field("autoFindPlayer", &SmoothCamera::autoFindPlayer)
        .field("targetTag", &SmoothCamera::targetTag)
        .field("target", &SmoothCamera::target)
        .field("cameraStates", &SmoothCamera::cameraStates)
        .field("cameraState", &SmoothCamera::cameraState);

    r.asset<CD_CameraData>("CD_CameraData")
        .field("SpeedFactor", &CD_CameraData::SpeedFactor)
        .field("CameraStartPosition", &CD_CameraData::CameraStartPosition)
        .field("CameraStartRotation", &CD_CameraData::CameraStartRotation)
        .field("CameraType", &CD_CameraData::CameraType)
        .field("LookatTarget", &CD_CameraData::LookatTarget);
    // TargetOffset and velocity are left out because start and update work them out. Of the
    // operations, only ResetCamera has a body that does something.
    r.component<CameraController>("CameraController")
        .field("referenceManager", &CameraController::referenceManager)
        .field("cameraData", &CameraController::cameraData)
        .field("FollowTarget", &CameraController::FollowTarget)
        .field("LookatTarget", &CameraController::LookatTarget)
        .op("ResetCamera", &CameraController::ResetCamera)
        .op("OnGameStart", &CameraController::OnGameStart)
        .op("OnSuccess", &CameraController::OnSuccess)
        .op("OnFail", &CameraController::OnFail)
        .op("OnBonus", &CameraController::OnBonus);

    // Has no fields, since the matrix and duration arrive as arguments to BlendToMatrix.
    r.component<MatrixBlender>("MatrixBlender");
    // Only the inputs are listed; start derives aspect, perspective and blender.
    r.component<PerspectiveSwitcher>("PerspectiveSwitcher")
        .field("fov", &PerspectiveSwitcher::fov)
        .field("near", &PerspectiveSwitcher::near)
        .field("far", &PerspectiveSwitcher::far)
        .field("winView", &PerspectiveSwitcher::winView)
        .field("winTarget", &PerspectiveSwitcher::winTarget)
        .op("winAnimation", &PerspectiveSwitcher::winAnimation);
    r.component<CamFacingObject>("CamFacingObject");
    r.component<RotateToCamera>("RotateToCamera")
        .field("otherObject", &RotateToCamera::otherObject)
        .field("partsOfObject", &RotateToCamera::partsOfObject)
        .field("reverse", &RotateToCamera::reverse);
}

}  // namespace ui
