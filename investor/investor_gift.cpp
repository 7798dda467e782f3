/*
 * Runs the badge as a small cycle: offered, waiting for a video, cooling down. OfferGift() marks a
 * request as pending in `videoAskedAt_` and asks the SDK for a video; OnVideoResult() clears the
 * mark and, if the video was watched, pays the gift and sets `readyAt_`. Ready() derives its
 * answer from those two times, and show() brings the button and label in line with them. Times are
 * in the world's game seconds.
 */
#include "investor/investor_gift.h"

#include <algorithm>
#include <cmath>

#include "ads/sdk.h"
#include "engine/content/registry.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "idle/boost_manager.h"
#include "idle/idle_manager.h"

namespace investor {

namespace {
/// Game seconds after which a video the host never answered no longer holds the badge.
constexpr double kVideoWaitSeconds = 60.0;
}  // namespace

void InvestorGift::awake() {
    // The badge is a template of its own, so its button cannot name this component.
    if (auto* b = button.get()) {
        // The callback holds a reference rather than `this`, and does nothing once the reference
        // no longer resolves.
        engine::Ref<InvestorGift> self(this);
        listener_ = b->onClick.addListener(
            [self] {
                if (InvestorGift* gift = self.get()) gift->OfferGift();
            },
            "InvestorGift.OfferGift");
    }
}

void InvestorGift::onDestroy() {
    if (auto* b = button.get()) b->onClick.removeListener(listener_);
}

// A request made at 100 keeps this false until 160 unless an answer clears it sooner; a negative
// `videoAskedAt_` means none is pending.
bool InvestorGift::Ready() const {
    const double now = world().time().time;
    const bool waiting = videoAskedAt_ >= 0.0 && now - videoAskedAt_ < kVideoWaitSeconds;
    return !waiting && now >= readyAt_;
}

// At the default 300 seconds, an income of 12.5 pays 3750, while an income of 2 gives 600 and is
// raised to the minimum of 1000. The cap of 2.0e9 keeps the result within int32_t.
int32_t InvestorGift::GiftAmount() const {
    const idle::IdleManager* idle = idle::IdleManager::instance.get();
    const double income = idle ? idle->UnboostedIncomePerSecond() : 0.0;
    const double gift = std::max(double(minimumGift), std::round(income * incomeSeconds));
    return int32_t(std::min(gift, 2.0e9));
}

void InvestorGift::OfferGift() {
    if (!Ready()) return;
    // Marked before the video is requested, because OnVideoResult() drops an answer that finds no
    // request pending.
    videoAskedAt_ = world().time().time;
    show();
    engine::Ref<InvestorGift> self(this);
    Pelko::Sdk::showVideo([self](Pelko::AdState state) {
        if (InvestorGift* gift = self.get()) gift->OnVideoResult(state == Pelko::AdState::SUCC);
    });
}

void InvestorGift::OnVideoResult(bool watched) {
    // Only the first answer to a request counts, so a repeated one cannot pay twice.
    if (videoAskedAt_ < 0.0) return;
    videoAskedAt_ = -1.0;
    if (watched) {
        // The gift is computed from the income at the answer, not at the tap. An unwatched video
        // starts no cool-down.
        const int32_t amount = GiftAmount();
        if (idle::IdleManager* idle = idle::IdleManager::Instance())
            idle->IncreaseMoney(amount, frame::MoneyLedger::Rewards);
        readyAt_ = world().time().time + coolDownSeconds;
        engine::traceEvent("investor_gift", [&] { return nlohmann::json{{"amount", amount}}; });
    }
    show();
}

// Redraws only when the rounded-up second changes: 599.2 and 599.9 left both count as 600. The
// initial -2 matches no computed value, so the first update draws.
void InvestorGift::update() {
    const double left = readyAt_ - world().time().time;
    const int64_t seconds = left > 0.0 ? int64_t(std::ceil(left)) : -1;
    if (seconds != shownSeconds_) show();
}

void InvestorGift::show() {
    const double left = readyAt_ - world().time().time;
    shownSeconds_ = left > 0.0 ? int64_t(std::ceil(left)) : -1;
    // Set before the label check, so a badge without a label still updates its button.
    if (auto* b = button.get()) b->interactable = Ready();
    auto* text = label.get();
    if (!text) return;
    if (shownSeconds_ < 0) {
        text->setText(readyText);
        return;
    }
    char buf[32];
    const size_t n = idle::BoostManager::FormatTimeInto(float(left), buf, sizeof buf);
    text->setText(std::string_view(buf, n));
}

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Registry::get()
        .component<InvestorGift>("InvestorGift")
        .field("button", &InvestorGift::button)
        .required()
        .field("label", &InvestorGift::label)
        .field("incomeSeconds", &InvestorGift::incomeSeconds)
        .field("minimumGift", &InvestorGift::minimumGift)
        .field("coolDownSeconds", &InvestorGift::coolDownSeconds)
        .field("readyText", &InvestorGift::readyText)
        .check([](const InvestorGift& g, engine::LoadContext& ctx) {
            // The isfinite test is needed because NaN would pass the comparison with 0.
            if (!std::isfinite(g.incomeSeconds) || g.incomeSeconds < 0.0)
                ctx.fieldError("incomeSeconds", "must be seconds of income, 0 or more");
            if (g.minimumGift < 0) ctx.fieldError("minimumGift", "must be 0 or more");
            if (!std::isfinite(g.coolDownSeconds) || g.coolDownSeconds < 0.0)
                ctx.fieldError("coolDownSeconds", "must be game seconds, 0 or more");
        });
}

}  // namespace investor
