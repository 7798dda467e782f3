// Offline earnings: while the game is closed the island keeps earning at its idle rate, up to a
// cap; on return a welcome-back window offers the sum, doubled for a rewarded video.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Text;
class Window;
}  // namespace ui
}  // namespace engine
namespace frame {
class RD_IdleData;
}
namespace ui {
class SplashManager;
}
namespace Pelko {
enum class AdState : int32_t;
}

namespace idle {

/// What a return offers, from the saved time and the clock (pure: no scene, no store).
struct OfflineOffer {
    /// Seconds since the last save (0 when there was none or the clock went backwards).
    double away = 0.0;
    /// The away time was cut to the cap.
    bool capped = false;
    double amount = 0.0;
};

class OfflineEarnings : public engine::Component {
  public:
    frame::RD_IdleData* data = nullptr;
    /// Shorter absences offer nothing.
    double minimumAwaySeconds = 60.0;
    /// The share of the idle income earned while away.
    double earningsFraction = 1.0;
    /// Longer absences earn as much as this many hours.
    double maximumHours = 8.0;
    /// The loader of the main scene: the window waits until it has finished.
    engine::Ref<ui::SplashManager> loader;
    engine::Ref<engine::ui::Window> window;
    engine::Ref<engine::ui::Text> awayText;
    engine::Ref<engine::ui::Text> amountText;
    engine::Ref<engine::ui::Button> collectButton;
    engine::Ref<engine::ui::Button> doubleButton;

    /// The offer for `now` given the saved "lastSeenUtc" (empty: missing or corrupt) and the
    /// income of one step at gameSpeed 1.
    /// `extraHours` lengthens the cap (the welcome-back research).
    OfflineOffer Evaluate(std::optional<double> lastSeen, double now, double moneyPerStep,
                          double extraHours = 0.0) const;

    void awake() override;
    void update() override;
    void onDestroy() override;
    void onApplicationQuit() override;
    void onApplicationPause(bool paused) override;
    void onSceneUnload() override;

    /// "领取": adds the offer once and closes the window.
    void Collect();
    /// "×2": plays a rewarded video; only a success collects the doubled offer.
    void DoubleWithVideo();
    void OnVideoResult(Pelko::AdState state);

    /// The offer waiting in the window (0 once collected).
    double pendingAmount() const { return pending_; }
    const OfflineOffer& lastOffer() const { return offer_; }

    /// "离开了 3小时12分".
    static std::string AwayText(double seconds);

  private:
    void evaluateNow();
    void collect(bool doubled);
    bool loaderDone() const;
    void bind(const engine::Ref<engine::ui::Button>& button, void (OfflineEarnings::*op)(),
              const char* name);
    struct Binding {
        engine::Ref<engine::ui::Button> button;
        uint32_t listener = 0;
    };
    std::vector<Binding> bindings_;
    OfflineOffer offer_;
    double pending_ = 0.0;
    bool evaluated_ = false;
    bool shown_ = false;
};

/// The last offer of the process, for the run report ("offline": away, amount, collected).
struct OfflineReport {
    bool offered = false;
    double away = 0.0;
    double amount = 0.0;
    double collected = 0.0;
    static OfflineReport& get();
};

void registerOfflineReport();

}  // namespace idle
