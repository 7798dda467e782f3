/*
 * Measures the time from launch until the main scene has finished loading, and keeps a progress
 * value along the way. Each frame reads the title or splash component found at the last scene
 * load. The title fills the first half of the progress and the main scene's loader the second.
 * When loading ends, the time and frame count are stored for the report.
 */
#include "app/startup_watch.h"

#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "ui/splash_manager.h"
#include "ui/start_scene_loader.h"

namespace app {

double StartupWatch::sinceLaunchMs() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - launch_).count();
}

void StartupWatch::afterFrame(engine::World& world) {
    if (done()) return;
    ++frames_;
    if (firstFrameMs_ < 0) firstFrameMs_ = sinceLaunchMs();
    if (world.sceneLoadCount() != seenLoads_) {
        // A scene came up: look for the loader once, not every frame.
        seenLoads_ = world.sceneLoadCount();
        inMain_ = world.activeSceneName() == ui::SplaceScreen::kMainScene;
        loader_.reset();
        title_.reset();
        for (engine::SceneObject* root : world.roots()) {
            if (inMain_) {
                if (auto* found = root->getComponentInChildren<ui::SplashManager>(true)) {
                    loader_.reset(found);
                    break;
                }
            } else if (auto* found = root->getComponentInChildren<ui::SplaceScreen>(true)) {
                title_.reset(found);
                break;
            }
        }
    }
    const ui::SplashManager* loader = loader_.get();
    float now = 0.0f;
    if (!inMain_) {
        const ui::SplaceScreen* title = title_.get();
        passable_ = title && title->ready();
        now = title ? 0.5f * title->progress() : 0.0f;
    } else {
        passable_ = false;
        // The player steers once the loader's splash is gone.
        const engine::SceneObject* splash = loader ? loader->splashPanel.get() : nullptr;
        // A half-filled loader gives 0.5 + 0.5 * 0.5 = 0.75; the 0.99 cap holds the value at 0.995
        // while the splash is still showing.
        now =
            splash && splash->activeInHierarchy()
                ? 0.5f + 0.5f * std::clamp(loader->gameLoadValue / ui::SplashManager::kLoadMaximum,
                                           0.0f, 0.99f)
                : 1.0f;
    }
    // Progress must not fall back when a scene change leaves no title to read, which yields 0.
    progress_ = std::max(progress_, now);
    if (!inMain_) return;
    // A main scene without a loader counts as loaded at once.
    if (loader && loader->gameLoadValue < ui::SplashManager::kLoadMaximum) return;
    progress_ = 1.0f;
    startupMs_ = sinceLaunchMs();
    startupFrames_ = frames_;
}

// The first frame's time is reported even when startup never finished.
void StartupWatch::addTo(nlohmann::json& report) const {
    if (firstFrameMs_ >= 0) report["first_frame_ms"] = firstFrameMs_;
    if (done()) {
        report["startup_ms"] = startupMs_;
        report["startup_frames"] = startupFrames_;
    }
}

int64_t peakResidentKb() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return int64_t(usage.ru_maxrss);  // KiB on Linux
}

}  // namespace app
