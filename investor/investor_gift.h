// The investor badge (shown once the guide is over): a tap offers a money gift for a watched
// rewarded video, worth some minutes of the island's income, then the badge cools down and
// shows how long until the next gift.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace investor {

class InvestorGift : public engine::Component {
  public:
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::ui::Text> label;
    /// The gift: this many seconds of the income as it stands, and never less than minimumGift.
    double incomeSeconds = 300.0;
    int32_t minimumGift = 1000;
    /// Game seconds after a gift before the next is offered.
    double coolDownSeconds = 600.0;
    /// The label while a gift is offered; while cooling down it shows the time left.
    std::string readyText = "投资人";

    void awake() override;
    void onDestroy() override;
    /// The button and the label follow the cool-down (the label's text changes once a second).
    void update() override;

    /// The badge's tap: asks for the video when a gift is offered.
    void OfferGift();
    /// The host's answer: a watched video pays the gift and starts the cool-down.
    void OnVideoResult(bool watched);
    /// What the gift pays now.
    int32_t GiftAmount() const;
    bool Ready() const;

  private:
    void show();
    uint32_t listener_ = 0;
    double readyAt_ = 0.0;
    double videoAskedAt_ = -1.0;
    int64_t shownSeconds_ = -2;
};

void registerTypes();

}  // namespace investor
