#include "ui/start_scene_loader.h"

#include "engine/scene/world.h"

namespace ui {

void StartSceneLoader::update() {
    if (requested_) return;
    ++frames_;
    if (loadingBar && framesBeforeLoad > 0)
        loadingBar->setProgress(float(frames_) / float(framesBeforeLoad));
    if (frames_ < framesBeforeLoad) return;
    requested_ = true;
    world().loadScene(sceneName);
}

}  // namespace ui
