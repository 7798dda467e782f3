/*
 * Keeps a pad's level and turns it into an effect and an offer. At start the saved level is read
 * and applied, then offerNext prices the purchase point or hides it. LevelUp saves and applies a
 * bought level at once, but leaves the next offer to a delayed call. Between those calls, update
 * watches for a change in what shown() answers.
 */
#include "pads/upgrade_pad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "effects/effects.h"
#include "engine/core/prefs.h"
#include "engine/core/trace.h"
#include "engine/platform/services.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/text_table.h"
#include "helpers/helper.h"
#include "stations/purchasable_item.h"

namespace pads {

namespace {
// The pad's caption (itself a text of the table) and its level.
const engine::ui::CodeText kLevelText{"{0} 等级 {1}", "pads/upgrade_pad"};
const engine::ui::CodeText kLevelTopText{"{0} 等级 {1} (满级)", "pads/upgrade_pad"};
}  // namespace

namespace {

constexpr const char* kPadKeyPrefix = "pad";

// The name "LogHelper" gives the key "padLogHelper". Pads with equal names would share one saved
// level.
std::string keyOf(const std::string& name) {
    return kPadKeyPrefix + name;
}

}  // namespace

// Sums the first `level` entries, since each entry holds only its own step: capacities 2, 3, 5 at
// level 2 give 5. Level 0 gives an empty effect, and a level past the end adds nothing more.
PadEffect effectOf(const std::vector<PadLevel>& levels, int32_t level) {
    PadEffect e;
    for (int32_t i = 0; i < level && size_t(i) < levels.size(); ++i) {
        e.capacity += levels[size_t(i)].capacity;
        e.speed += levels[size_t(i)].speed;
    }
    return e;
}

void applyPadEffect(const PadEffect& effect, engine::SceneObject* islander,
                    helpers::Helper* helper) {
    if (helper) {
        helper->setPadEffect(effect.capacity, effect.speed);
        return;
    }
    // The islander's pad is one more source of the scene's effects: its share adds to
    // research's, and the stack and the walk read the totals as they do for research.
    if (!islander) return;
    if (effects::Effects* totals = effects::Effects::Instance()) {
        totals->setShare(effects::Source::IslanderPad, effects::Effect::CarryCapacity,
                         effect.capacity);
        totals->setShare(effects::Source::IslanderPad, effects::Effect::WalkSpeed, effect.speed);
    }
}

void UpgradePad::start() {
    started_ = true;
    // The clamp keeps a stored level usable after the list has become shorter: a saved 5 with
    // three levels becomes 3. Without a preference store the level stays 0.
    if (engine::PreferenceStore* prefs = world().services().prefs)
        level_ = std::clamp(prefs->getInt(keyOf(padName), 0), 0, int32_t(levels.size()));
    applyPadEffect(effectOf(levels, level_), islander.get(), helper.get());
    applied_ = true;
    offerNext();
}

bool UpgradePad::shown() const {
    if (size_t(level_) >= levels.size()) return false;
    const helpers::Helper* h = helper.get();
    return !h || h->hired();
}

void UpgradePad::update() {
    // A helper's pad comes out when its helper is hired (and goes with the level).
    const bool want = shown();
    if (want != visible_) offerNext();
}

void UpgradePad::offerNext() {
    visible_ = shown();
    stations::PurchasableItem* p = point.get();
    showLevel();
    if (!p) return;
    if (!visible_) {
        p->object()->setActive(false);
        return;
    }
    // The index is in range because shown() is false once level_ reaches the size of the list.
    p->Offer(levels[size_t(level_)].price);
    p->object()->setActive(true);
}

void UpgradePad::showLevel() {
    engine::ui::Text* t = levelText.get();
    if (!t) return;
    t->setFormatted(size_t(level_) >= levels.size() ? kLevelTopText : kLevelText,
                    {caption, std::to_string(level_)});
}

void UpgradePad::LevelUp() {
    if (size_t(level_) >= levels.size()) return;
    ++level_;
    if (engine::PreferenceStore* prefs = world().services().prefs)
        prefs->setInt(keyOf(padName), level_);
    // Passes the total of all levels bought so far, not just the newest step.
    applyPadEffect(effectOf(levels, level_), islander.get(), helper.get());
    const int32_t now = level_;
    engine::traceEvent("pad_step", [&] {
        return nlohmann::json{{"pad", padName}, {"level", now}};
    });
    showLevel();
    // The delayed call holds a reference and looks it up again when it runs, so a pad that is gone
    // by then is skipped.
    engine::Ref<UpgradePad> self(this);
    invoke(
        [self] {
            if (UpgradePad* pad = self.get()) pad->offerNext();
        },
        offerDelay);
}

stations::PurchasableItem* UpgradePad::nextPoint() const {
    stations::PurchasableItem* p = point.get();
    // isPurchased is tested as well because visible_ does not change at the moment of purchase.
    if (!p || !visible_ || !p->object()->activeInHierarchy() || p->isPurchased) return nullptr;
    return p;
}

}  // namespace pads
