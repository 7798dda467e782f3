// Figures of a run that depend on the machine rather than on the game: how long the launch took
// and how much memory the process held at its peak. They go into the report only; the summary
// line and the trace stay the same from run to run.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/scene/object.h"

namespace engine {
class World;
}
namespace ui {
class SplashManager;
class SplaceScreen;
}  // namespace ui

namespace app {

/// Watches the frames from launch to the first frame of the scene Main in which its loader has
/// run its last stage (the splash manager's frame count reached its maximum; a Main without a
/// loader is done on its first frame).
class StartupWatch {
  public:
    using Clock = std::chrono::steady_clock;
    explicit StartupWatch(Clock::time_point launch = Clock::now()) : launch_(launch) {}
    /// Call at the end of every frame, once it is presented. Does nothing once done.
    void afterFrame(engine::World& world);
    bool done() const { return startupMs_ >= 0; }
    /// Milliseconds from launch to the end of the first frame (negative before it).
    double firstFrameMs() const { return firstFrameMs_; }
    /// Milliseconds from launch to the end of the first frame of Main with the loader done
    /// (negative before it).
    double startupMs() const { return startupMs_; }
    /// Frames run up to and including that frame.
    int64_t startupFrames() const { return startupFrames_; }
    /// How far the start has got, 0..1, for a loading bar that runs from the launch to a
    /// steerable player: the title's half while the island loads behind it, the main scene's
    /// loader the other half; 1 once its splash is gone (the player steers). It never goes
    /// back.
    float progress() const { return progress_; }
    /// The title can be passed with a tap (the island is ready behind it).
    bool passable() const { return passable_; }
    /// `first_frame_ms`, and `startup_ms` with `startup_frames` once reached.
    void addTo(nlohmann::json& report) const;

  private:
    double sinceLaunchMs() const;

    Clock::time_point launch_;
    double firstFrameMs_ = -1;
    double startupMs_ = -1;
    int64_t frames_ = 0;
    int64_t startupFrames_ = 0;
    int seenLoads_ = -1;
    bool inMain_ = false;
    engine::Ref<ui::SplashManager> loader_;
    engine::Ref<ui::SplaceScreen> title_;
    float progress_ = 0.0f;
    bool passable_ = false;
};

/// The process's peak resident memory so far, in KiB (getrusage), or 0 if unknown.
int64_t peakResidentKb();

}  // namespace app
