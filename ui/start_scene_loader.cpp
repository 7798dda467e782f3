#include "ui/start_scene_loader.h"

#include "engine/scene/world.h"

namespace ui {

void StartSceneLoader::update() {
    if (requested_) return;
    if (++frames_ < framesBeforeLoad) return;
    requested_ = true;
    world().loadScene(sceneName);
}

}  // namespace ui
