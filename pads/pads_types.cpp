/*
 * Tells the engine's registry how PadLevel and UpgradePad are written in content: the names of
 * their fields, which of them are required, and which values are reported as errors. The checks
 * run on a whole record, so they can weigh one field against another, as the helper and islander
 * check does.
 */
#include "pads/pads_types.h"

#include "engine/content/registry.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphics.h"
#include "helpers/helper.h"
#include "pads/upgrade_pad.h"
#include "stations/purchasable_item.h"

namespace pads {

void registerTypes() {
    // A second call returns at once, so neither type is registered twice.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::Registry::get();
    r.record<PadLevel>("PadLevel")
        .field("price", &PadLevel::price)
        .required()
        .field("capacity", &PadLevel::capacity)
        .field("speed", &PadLevel::speed)
        .check([](const PadLevel& l, engine::LoadContext& ctx) {
            if (l.price < 1) ctx.fieldError("price", "a level costs at least one item");
            if (l.capacity < 0) ctx.fieldError("capacity", "a level never lowers the capacity");
            // The range is tested in negated form so that a NaN speed, which fails both
            // comparisons, is reported too. Exactly 0 and exactly 1 pass.
            if (!(l.speed >= 0.0f && l.speed <= 1.0f))
                ctx.fieldError("speed", "a level adds 0 to 1 of the walking speed");
        });
    r.component<UpgradePad>("UpgradePad")
        .field("padName", &UpgradePad::padName)
        .required()
        .field("helper", &UpgradePad::helper)
        .field("islander", &UpgradePad::islander)
        .field("point", &UpgradePad::point)
        .required()
        .field("levelText", &UpgradePad::levelText)
        .field("caption", &UpgradePad::caption)
        .field("levels", &UpgradePad::levels)
        .field("offerDelay", &UpgradePad::offerDelay)
        .op("LevelUp", &UpgradePad::LevelUp)
        .check([](const UpgradePad& p, engine::LoadContext& ctx) {
            if (p.levels.empty()) ctx.fieldError("levels", "a pad needs at least one level");
            // One of the two is enough. With both set, applyPadEffect serves the helper alone.
            if (!p.helper && !p.islander)
                ctx.fieldError("islander", "a pad upgrades a helper or the islander");
        });
}

}  // namespace pads
