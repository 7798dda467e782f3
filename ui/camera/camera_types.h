// Registers the camera rig, its states and the camera decorations with the content registry.
#pragma once

namespace ui {
void registerCameraTypes();
}
